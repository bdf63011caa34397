// 致命错误、内部失败与值打印。
#include "报错.h"
#include "原语.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Reports go to stderr and then end the process, either with exit status 1 or, for the runtime
// error entry, through abort. Values are printed by a recursive printer that passes a growing
// depth down through tuples and constructors; the tagged print entry uses the same printer but
// returns to its caller.
[[noreturn]] void 报错并中止(const char* 消息) {
  std::fputs(消息, stderr);
  std::fputc('\n', stderr);
  std::exit(1);
}

通用值 静态串(const char* 文本) {
  return 静态字节串值(文本, static_cast<uint32_t>(std::strlen(文本)));
}

// 写出一个字节串的字节（到结尾零字节为止）。
static void 写串字节(通用值 串) { std::fputs(字节串字节(串), stderr); }

// 元组元素和构造器字段共用：n 个连续槽位，逐个以 深度 打印，以 ", " 分隔。
static void 打印槽位序列(const 通用值* 首, uint64_t n, int 深度) {
  // With n = 0 the loop never touches the pointer, so an empty tuple may carry a null one.
  for (uint64_t i = 0; i < n; ++i) {
    if (i != 0) std::fputs(", ", stderr);
    打印Velk值(首[i], 深度);
  }
}

void 打印Velk值(通用值 值, int 深度) {
  // Depths 0 to 10 are printed and anything deeper becomes "...", which also ends the recursion on
  // cyclic data. A constructor uses two levels per nesting, one for itself and one for its field
  // tuple.
  if (深度 > 10) {
    std::fputs("...", stderr);
    return;
  }
  unsigned long long n = 取计数(值);
  switch (取种类(值)) {
    case 种类_空值: std::fputs("（空值）", stderr); break;
    case 种类_元组:
      std::fprintf(stderr, "元组(%llu): [", n);
      打印槽位序列(取指针(值), n, 深度 + 1);
      std::fputs("]", stderr);
      break;
    case 种类_整数: std::fprintf(stderr, "整数：%lld", static_cast<long long>(取整数(值))); break;
    case 种类_小数: std::fprintf(stderr, "小数：%f", 取小数(值)); break;
    // The count of a byte string includes its terminating zero, hence the subtraction to show the
    // length.
    case 种类_静态字节串: std::fprintf(stderr, "静态字节串（长度：%llu）", n - 1); break;
    case 种类_爻: std::fprintf(stderr, "爻：%s", 值.载荷 != 0 ? "阳" : "阴"); break;
    case 种类_函数指针: std::fprintf(stderr, "函数指针：%p", 取指针<void>(值)); break;
    case 种类_静态对象指针: std::fprintf(stderr, "静态对象指针：%p", 取指针<void>(值)); break;
    case 种类_栈指针: std::fprintf(stderr, "栈指针：%p", 取指针<void>(值)); break;
    case 种类_转移地址: std::fprintf(stderr, "转移地址：%p", 取指针<void>(值)); break;
    case 种类_堆字节串: std::fprintf(stderr, "堆字节串（长度：%llu）", n - 1); break;
    case 种类_字节串头: std::fprintf(stderr, "字节串头（长度：%llu）", n - 1); break;
    case 种类_构造器: {
      // 字段按一个计数为字段数的元组打印，这个元组在下一层。
      std::fprintf(stderr, "<构造器(%llu)：", n);
      uint32_t 字段数 = 取字段数(值);
      打印Velk值(元组值(取指针(值), 字段数), 深度 + 1);
      std::fputs(">", stderr);
      break;
    }
    default:
      std::fprintf(stderr, "未知类型：%llu", static_cast<unsigned long long>(取种类(值)));
      break;
  }
}

[[noreturn]] void 报错值并中止(const char* 消息, 通用值 值) {
  std::fputs(消息, stderr);
  打印Velk值(值, 0);
  std::fputc('\n', stderr);
  std::exit(1);
}

[[noreturn]] void Velk_运行时报错并中止(通用值 消息, 通用值 值) {
  // 消息按约定是字节串；别的种类不当文本读，改用打印形式。
  if (是字节串(消息)) 写串字节(消息);
  else 打印Velk值(消息, 0);
  std::fputc('\n', stderr);
  打印Velk值(值, 0);
  // abort need not flush streams, so the report is pushed out before it.
  std::fflush(stderr);
  std::abort();
}

通用值 Velk_打印通用值(通用值 标签, 通用值 值) {
  std::fputs("[Velk通用值打印] ", stderr);
  if (是字节串(标签)) 写串字节(标签);
  else 打印Velk值(标签, 0);
  std::fputs(": ", stderr);
  打印Velk值(值, 0);
  std::fputc('\n', stderr);
  return 空值();
}
