// 数与文本之间的转换。
#include <cstdio>
#include <cstdlib>

#include "原语.h"
#include "原语内部.h"
#include "堆.h"
#include "报错.h"

using namespace 原语内部;

namespace {

constexpr const char* 格式化失败 = "复制 C 字符串时长度必须包含结尾零字节";

// 先量出格式化后的长度，格式化进长度加一的临时缓冲区，复制成新的堆字节串（返回时释放缓冲区）。
template <typename T>
通用值 格式化成串(const char* 格式, T 数) {
  int 长度 = std::snprintf(nullptr, 0, 格式, 数);
  if (长度 < 0) 报错并中止(格式化失败);
  size_t 大小 = static_cast<size_t>(长度) + 1;
  系统缓冲<char> 缓冲 = 分配系统缓冲<char>(大小);
  if (缓冲 == nullptr) 报错并中止(格式化失败);
  int 写了 = std::snprintf(缓冲.get(), 大小, 格式, 数);
  // The second call must report the length measured by the first, or the copy would be cut short.
  if (写了 != 长度 || 缓冲[长度] != '\0') 报错并中止(格式化失败);
  return 新建堆字节串(缓冲.get(), static_cast<uint64_t>(长度));
}

}  // namespace

通用值 Velk_整数转字符串(通用值 n) {
  return 格式化成串("%lld", static_cast<long long>(取整数(n)));
}

// %lf prints six decimals, so 0.5 becomes "0.500000".
通用值 Velk_小数转字符串(通用值 x) { return 格式化成串("%lf", 取小数(x)); }

// 字节串总在内容之后跟一个零字节，所以它的字节（读串字节）可以直接交给 C 的读数函数。
通用值 Velk_字符串转整数(通用值 文本) {
  const char* 字节 = 读串字节(文本, "字符串转整数：参数不是字符串");
  // No end pointer is taken, so trailing text is ignored: "12ab" gives 12 and "ab" gives 0. Values
  // out of range are clamped to the nearest long long limit.
  return 原语整数值(static_cast<int64_t>(std::strtoll(字节, nullptr, 10)));
}

通用值 Velk_字符串转小数(通用值 文本) {
  const char* 字节 = 读串字节(文本, "字符串转小数：参数不是字符串");
  return 小数值(std::strtod(字节, nullptr));
}
