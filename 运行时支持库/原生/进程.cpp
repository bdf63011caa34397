// 进程、环境、命令行参数、时钟与日期、系统名称的原语。
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "原语.h"
#include "原语内部.h"
#include "启动.h"
#include "堆.h"
#include "报错.h"

using namespace 原语内部;

namespace {

// ctime 的文本是 26 字节（24 个字符、换行、结尾零字节）。
constexpr size_t 时间文本缓冲区字节数 = 26;

// Stands in as the second part of a failed lookup, so callers receive a string whether or not the
// lookup succeeded.
通用值 空串() { return 新建堆字节串("", 0); }

// 进程自己的参数内存里的一个参数，作为静态串（不复制）。
通用值 参数串(const char* 参数) {
  size_t n = std::strlen(参数);
  // Runs before the length is narrowed to 32 bits below.
  检查字节串长度(n);
  return 静态字节串值(参数, static_cast<uint32_t>(n));
}

}  // namespace

通用值 Velk_退出进程(通用值 状态) {
  int64_t n = 读整数(状态, "退出进程：状态不是整数");
  // exit 刷新标准流并运行退出处理函数（比如恢复终端设置）；系统只保留状态的低 8 位。
  std::exit(static_cast<int>(n & 0xFF));
}

通用值 Velk_获取环境变量(通用值 名字) {
  const char* 文本 = 读串字节(名字, "获取环境变量：名字不是字符串");
  // This length comes from the tag, so it counts past an embedded zero byte that strlen would stop
  // at; the memchr test for zero depends on that.
  uint64_t n = 字节串长度(名字);
  // 环境里的一项是 "名字=值"：名字为空、含 "=" 或含零字节时，getenv 会找到另一个变量
  // （"PATH=/usr" 在 PATH 以 "/usr=" 开头时匹配，"HOME\0x" 匹配 HOME）。这样的名字不指任何
  // 变量。
  if (n == 0 || std::memchr(文本, '=', n) != nullptr || std::memchr(文本, 0, n) != nullptr)
    return 二元组(爻值(false), 空串());
  const char* 值 = std::getenv(文本);
  if (值 == nullptr) return 二元组(爻值(false), 空串());
  return 二元组(爻值(true), 新建堆字节串(值, std::strlen(值)));
}

通用值 Velk_获取命令行程序名(通用值) {
  // 参数向量可以是空的（exec 时不给参数）：这时没有程序名，得空串。
  if (全局参数数量 < 1 || 全局参数值 == nullptr || 全局参数值[0] == nullptr) return 参数串("");
  return 参数串(全局参数值[0]);
}

通用值 Velk_获取命令行参数(通用值) {
  // The program name is left out: 3 arguments give n = 2, read from indexes 1 and 2. Testing for
  // more than 1 first keeps 0 - 1 from turning into a huge unsigned count.
  uint32_t n = 全局参数数量 > 1 && 全局参数值 != nullptr ? static_cast<uint32_t>(全局参数数量 - 1) : 0;
  通用值* 元素表 = n == 0 ? nullptr : 分配槽位(n);
  for (uint32_t i = 0; i < n; ++i) 元素表[i] = 参数串(全局参数值[i + 1]);
  return 二元组(元组值(元素表, n), 原语整数值(n));
}

通用值 Velk_获取当前纳秒时间(通用值) {
  struct timespec 时刻;
  ::clock_gettime(CLOCK_MONOTONIC, &时刻);
  // 2 seconds and 5 nanoseconds give 2000000005. The clock is monotonic, so only differences
  // between two readings mean anything, not the date.
  int64_t 纳秒 = static_cast<int64_t>(时刻.tv_sec) * 1000000000 + static_cast<int64_t>(时刻.tv_nsec);
  return 小数值(static_cast<double>(纳秒));
}

通用值 Velk_格式化当前本地日期时间(通用值 格式) {
  const char* 格式文本 = 读串字节(格式, "格式化当前本地日期时间：格式不是字符串");
  // 缓冲区是格式字节数的两倍（含结尾零字节）。strftime 从不写过缓冲区；结果放不下时
  // 它返回 0，这里（和空格式一样）得空串。格式读到第一个零字节为止。
  uint64_t 容量 = 2 * 字节串长度(格式);
  // "%H:%M" is 5 bytes, so the capacity is 10 and "09:05" with its zero byte fits. "%Y" gives 4,
  // too few for four digits and the zero, so the result is empty.
  if (容量 == 0) return 空串();
  系统缓冲<char> 缓冲 = 分配系统缓冲<char>(容量);
  if (缓冲 == nullptr) 报错并中止("格式化当前本地日期时间时无法分配内存");
  std::time_t 现在 = std::time(nullptr);
  // localtime_r 不必重读时区设置（localtime 会）：先 tzset，结果和 localtime 一样跟随 TZ。
  ::tzset();
  struct tm 本地;
  // When the conversion fails n is 0, so the unfilled buffer contributes no bytes.
  size_t n = ::localtime_r(&现在, &本地) == nullptr ? 0 : std::strftime(缓冲.get(), 容量, 格式文本, &本地);
  return 新建堆字节串(缓冲.get(), n);
}

通用值 Velk_获取当前本地日期时间字符串(通用值) {
  char 缓冲[时间文本缓冲区字节数];
  std::time_t 现在 = std::time(nullptr);
  ::tzset();  // ctime_r 同样不必重读时区设置
  // 年份放不进四位数字时 ctime_r 失败（不写过缓冲区），这时得空串。
  if (::ctime_r(&现在, 缓冲) == nullptr) return 空串();
  // The newline that ctime_r writes is kept, so the string normally has 25 bytes.
  return 新建堆字节串(缓冲, std::strlen(缓冲));
}

通用值 Velk_运行于Windows(通用值) {
#if defined(_WIN32)
  return 爻值(true);
#else
  return 爻值(false);
#endif
}

通用值 Velk_运行于MacOS(通用值) {
#if defined(__APPLE__) && defined(__MACH__)
  return 爻值(true);
#else
  return 爻值(false);
#endif
}

通用值 Velk_运行于Linux(通用值) {
#if defined(__linux__)
  return 爻值(true);
#else
  return 爻值(false);
#endif
}
