// 整数与小数的算术、两者之间的转换、随机数。
//
// 整数运算在无符号数上做，再按二进制补码解释回来：按 2^64 取模回绕，没有未定义行为。
// 这些原语从不停止进程：除以零、溢出、越界的转换都得到确定的值。
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "原语.h"

// Arithmetic unpacks its operands, computes on plain 64-bit values and packs the result again.
// Both random functions draw from the same std::rand sequence, and this assertion protects the
// constant divisor used for random fractions.
static_assert(RAND_MAX == 2147483647, "随机整数的范围是 0 到 2147483647");

namespace {

constexpr int64_t 最小整数 = std::numeric_limits<int64_t>::min();
constexpr int64_t 最大整数 = std::numeric_limits<int64_t>::max();

uint64_t 无符号(通用值 v) { return v.载荷; }
通用值 回绕整数(uint64_t u) { return 原语整数值(static_cast<int64_t>(u)); }

}  // namespace

// The largest integer plus 1 wraps to the smallest one.
通用值 Velk_整数加(通用值 a, 通用值 b) { return 回绕整数(无符号(a) + 无符号(b)); }

通用值 Velk_整数乘(通用值 a, 通用值 b) { return 回绕整数(无符号(a) * 无符号(b)); }

通用值 Velk_不透明(通用值 v) { return v; }

通用值 Velk_整数除(通用值 被除数, 通用值 除数) {
  int64_t a = 取整数(被除数);
  int64_t b = 取整数(除数);
  if (b == 0) return 原语整数值(0);
  // 真正的商 2^63 放不进 64 位；回绕后就是最小整数本身。硬件除法在这里会陷入。
  if (a == 最小整数 && b == -1) return 原语整数值(最小整数);
  return 原语整数值(a / b);
}

通用值 Velk_小数加(通用值 a, 通用值 b) { return 小数值(取小数(a) + 取小数(b)); }
通用值 Velk_小数减(通用值 a, 通用值 b) { return 小数值(取小数(a) - 取小数(b)); }
通用值 Velk_小数乘(通用值 a, 通用值 b) { return 小数值(取小数(a) * 取小数(b)); }
通用值 Velk_小数除(通用值 a, 通用值 b) { return 小数值(取小数(a) / 取小数(b)); }

通用值 Velk_整数转小数(通用值 n) { return 小数值(static_cast<double>(取整数(n))); }

通用值 Velk_小数转整数(通用值 x) {
  double d = 取小数(x);
  if (std::isnan(d)) return 原语整数值(0);
  // 2^63 恰好可以表示为小数，它和它以上的值都放不进整数；-2^63 本身还在范围内。
  constexpr double 二的六十三次方 = 9223372036854775808.0;
  // Must be tested before the cast, since converting an out-of-range double to int64_t is
  // undefined. Positive infinity also ends here, and negative infinity at the next test.
  if (d >= 二的六十三次方) return 原语整数值(最大整数);
  if (d < -二的六十三次方) return 原语整数值(最小整数);
  return 原语整数值(static_cast<int64_t>(d));  // 向零截断
}

通用值 Velk_获取随机整数(通用值 上界) {
  int64_t n = 取整数(上界);
  int64_t r = std::rand();
  // A bound of 10 maps a draw of 27 to 7; a zero or negative bound returns the draw itself and
  // avoids a remainder by zero.
  return 原语整数值(n > 0 ? r % n : r);
}

// Dividing by the largest draw makes both 0.0 and 1.0 possible results.
通用值 Velk_获取随机小数(通用值) { return 小数值(static_cast<double>(std::rand()) / 2147483647.0); }
