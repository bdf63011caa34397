// 启动与运行时配置：参数过滤、环境变量、堆和值栈、底帧；全局异常处理器由 异常表.cpp 安装。
#include "启动.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "原语.h"
#include "堆.h"
#include "报错.h"

// Brings a run up from nothing: the heap and stack of a previous run are freed and the settings
// put back to their defaults, then come the arguments, the heap variables, the heap, the exception
// handler, the value stack and the bottom frame, and last the call of 入口. The order matters,
// because the variable readers overwrite the defaults and the handler's closure needs a heap to
// live in. Sizes are held in slots of 16 bytes, while the environment gives them in MB or in units
// of 16 MB. A setting outside its range ends the process through 配置无效.
int 全局参数数量 = 0;
char** 全局参数值 = nullptr;
uint64_t 栈大小 = 0;
uint64_t 初始堆大小值 = 0;

namespace {

constexpr uint64_t 默认栈大小 = 0x2000000;      // 33,554,432 槽位 = 512 MiB
constexpr uint64_t 默认初始堆大小 = 0x1000000;  // 16,777,216 槽位 = 256 MiB
constexpr uint64_t 默认最大堆大小 = 0x80000000; // 2,147,483,648 槽位 = 32 GiB
constexpr uint64_t 每兆字节槽位数 = 65536;
constexpr const char 运行时标志[] = "@Velk:启用性能分析=1";

// 启动分配的值栈（再次调用 Velk_运行 时释放；测试会在一个进程里运行多次）。
通用值* 已分配的栈 = nullptr;

// 像 atoi 那样读一个十进制整数：跳过前导空白，可选正负号，然后是前导数字；没有数字时为 0。
// 与 atoi 不同，数字过多时饱和在 ±INT64_MAX，而不是未定义行为：过大的设置不会回绕成一个
// 看似合理的小尺寸，饱和的值超过堆和栈设置的上限，以配置错误停止。
int64_t 读整数(const char* 文本) {
  const char* p = 文本;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool 负 = false;
  if (*p == '+' || *p == '-') 负 = (*p++ == '-');
  int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    int 位 = *p - '0';
    // The test comes before the multiplication, so n * 10 + 位 cannot overflow. With n =
    // 922337203685477580 a digit 7 still gives exactly INT64_MAX, while a digit 8 saturates; once
    // saturated, n stays there for the remaining digits.
    n = n > (INT64_MAX - 位) / 10 ? INT64_MAX : n * 10 + 位;
  }
  return 负 ? -n : n;
}

[[noreturn]] void 配置无效(const char* 变量, const char* 文本, const char* 要求) {
  char 消息[512];
  std::snprintf(消息, sizeof 消息, "Velk运行时配置无效：环境变量 %s 的值“%s”%s", 变量, 文本, 要求);
  报错并中止(消息);
}

// 堆变量：N MB = N × 65536 槽位 = N × 2^20 字节。0、负数和读不出数字的文本以配置错误停止——
// 它们连异常处理器的闭包都放不下。任何 N ≥ 1 都可用：最小的 1 MB 堆在阈值之上仍留有超过
// 每段分配上限 的槽位，回收后也一样（见 堆.cpp）。
//
// 上限是 2^43 − 1 MB（不到 8 EiB）：这样的堆是不到 2^59 个槽位、不到 2^63 个字节，字节数放得进
// 有符号的 64 位（指针之差、ptrdiff_t），回收器把堆加倍时的槽位数也不溢出。更大的设置（包括
// 读整数 饱和的值）以配置错误停止，绝不截成一个看似合理的小尺寸（只取低 44 位的话，
// 2^44 + 1 MB 会变成 1 MB 的堆）。
constexpr int64_t 堆设置上限兆 = (int64_t{1} << 43) - 1;
static_assert(static_cast<uint64_t>(堆设置上限兆) * 每兆字节槽位数 * sizeof(通用值) <= INT64_MAX);

bool 读堆变量(const char* 变量, uint64_t* 槽位) {
  const char* 文本 = std::getenv(变量);
  // An unset variable leaves *槽位 as it was, so the default from 复位运行时状态 stands.
  if (文本 == nullptr) return false;
  int64_t n = 读整数(文本);
  if (n <= 0) 配置无效(变量, 文本, "不是正整数（单位 MB）");
  if (n > 堆设置上限兆) {
    char 要求[64];
    std::snprintf(要求, sizeof 要求, "超过上限 %lld（单位 MB）", static_cast<long long>(堆设置上限兆));
    配置无效(变量, 文本, 要求);
  }
  *槽位 = static_cast<uint64_t>(n) * 每兆字节槽位数;
  return true;
}

// 栈变量：N × 1,048,576 槽位（16·N MB）。32 位移位只对 1–2047 有意义：2048 得到负数，
// 0 和 4096 得到空栈。范围之外的设置都以配置错误停止。
void 读栈变量() {
  const char* 变量 = "VK_GC_INITIAL_STACK_SIZE_MB";
  const char* 文本 = std::getenv(变量);
  if (文本 == nullptr) return;
  int64_t n = 读整数(文本);
  if (n < 1 || n > 2047) 配置无效(变量, 文本, "不在 1 到 2047 之间（单位 16 MB）");
  // For example 32 gives 33,554,432 slots, the same as the default.
  栈大小 = static_cast<uint64_t>(n) << 20;
}

// 去掉以运行时标志开头的参数。标志直接跟在程序名之后是惯常的用法；出现在普通参数之后的
// 标志同样只去掉它自己，普通参数一个不丢，顺序不变。程序名移到保留下来的第一个位置。
void 过滤参数(int argc, char** argv) {
  const size_t 标志长度 = std::strlen(运行时标志);
  int j = argc;
  // Kept arguments are packed towards the end, from right to left. j never drops below k, so no
  // unread entry is overwritten. With program, flag, a, flag, b the result is program, a, b in
  // argv[2] to argv[4], and the count is 3.
  for (int k = argc - 1; k >= 1; --k)
    if (std::strncmp(argv[k], 运行时标志, 标志长度) != 0) argv[--j] = argv[k];
  if (argc > 0) argv[--j] = argv[0];
  else j = 0;
  全局参数值 = argv + j;
  全局参数数量 = argc - j;
}

void 复位运行时状态() {
  // On a first run these pointers are null and free does nothing. On a later run, values left over
  // from the previous one that point into its heap or stack become invalid here.
  std::free(当前堆);
  当前堆 = 当前堆结束 = nullptr;
  释放堆外分配();
  std::free(已分配的栈);
  已分配的栈 = nullptr;
  新堆 = 新堆结束 = nullptr;
  应扩展堆 = false;
  垃圾回收次数 = 0;
  垃圾回收根数量 = 0;
  垃圾回收调试标记 = false;
  栈大小 = 默认栈大小;
  初始堆大小值 = 默认初始堆大小;
  最大堆大小 = 默认最大堆大小;
}

}  // namespace

int Velk_运行(int argc, char** argv, 编译函数 入口) {
  复位运行时状态();
  过滤参数(argc, argv);

  读堆变量("VK_GC_INITIAL_HEAP_SIZE_MB", &初始堆大小值);
  读堆变量("VK_GC_MAX_HEAP_SIZE_MB", &最大堆大小);
  if (初始堆大小值 != 默认初始堆大小)
    std::fprintf(stderr, "Velk初始堆已设为 %.2f MB\n",
                 static_cast<double>(初始堆大小值) / static_cast<double>(每兆字节槽位数));
  if (最大堆大小 != 默认最大堆大小)
    std::fprintf(stderr, "Velk最大堆已设为 %.2f MB\n",
                 static_cast<double>(最大堆大小) / static_cast<double>(每兆字节槽位数));

  设置系统分配器();
  // An initial size above the maximum is lowered to the maximum.
  uint64_t 堆槽位 = 初始堆大小值 < 最大堆大小 ? 初始堆大小值 : 最大堆大小;
  通用值* 堆 = 分配清零的堆(堆槽位);
  if (堆 == nullptr) 报错并中止("无法初始化主堆");
  设置当前堆(堆, 堆槽位);
  启用年轻区(年轻区槽位数(堆槽位));

  const char* 调试 = std::getenv("VK_GC_DEBUG_FLAG");
  垃圾回收调试标记 = 调试 != nullptr && std::strcmp(调试, "1") == 0;

  // 全局异常处理器的闭包占堆的第一个槽位，它的单元是第一个根。
  安装全局异常处理器();

  std::srand(static_cast<unsigned>(std::time(nullptr)));

  读栈变量();
  if (栈大小 != 默认栈大小)
    std::fprintf(stderr, "Velk初始栈已设为 %.0f MB\n",
                 static_cast<double>(栈大小) * sizeof(通用值) / (1024.0 * 1024.0));
  // 值栈不清零：编译代码在进入时把自己的临时槽位写成空值。
  已分配的栈 = static_cast<通用值*>(std::aligned_alloc(alignof(通用值), 栈大小 * sizeof(通用值)));
  if (已分配的栈 == nullptr) {
    char 消息[160];
    std::snprintf(消息, sizeof 消息, "无法分配Velk值栈（%.0f MB）；请减小 VK_GC_INITIAL_STACK_SIZE_MB",
                  static_cast<double>(栈大小) * sizeof(通用值) / (1024.0 * 1024.0));
    报错并中止(消息);
  }
  Velk栈开始 = 已分配的栈;
  Velk栈结束 = 已分配的栈 + 栈大小;
  // With the default stack this is slot 26,843,545. Velk_函数调用前垃圾回收 stops the process when it is
  // given a frame at or beyond it.
  Velk栈垃圾回收阈值 =
      已分配的栈 + static_cast<uint64_t>(static_cast<double>(栈大小) * 80.0 / 100.0);
  Velk_栈指针 = Velk栈开始;

  // 底帧：自己是自己的调用者，返回到程序退出续延。第 3 槽位是程序入口帧的空闭包。
  通用值* 底帧 = Velk栈开始;
  底帧[帧_调用者] = 栈指针值(底帧);
  底帧[帧_返回函数] = 函数指针值(Velk程序退出续延);
  底帧[帧_结果] = 空值();
  底帧[帧_闭包] = 空值();

  入口(底帧, Velk_当前分配指针);
  return 0;
}
