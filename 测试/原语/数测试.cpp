// 整数与小数的运算、转换和随机数。
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>

#include "测试支持.h"

namespace {

constexpr int64_t 最小 = std::numeric_limits<int64_t>::min();
constexpr int64_t 最大 = std::numeric_limits<int64_t>::max();
const double 无穷 = std::numeric_limits<double>::infinity();
const double 非数 = std::numeric_limits<double>::quiet_NaN();

// 原语返回的整数：标签字第 8–63 位是符号位的拷贝。
void 检查原语整数(通用值 v, int64_t 期望) {
  EXPECT_EQ(取整数(v), 期望);
  // The low byte 02 is the integer kind. For a negative value the upper 56 bits are all ones, for
  // zero and above all zeros, so -2 carries 0xFFFFFFFFFFFFFF02 and 7 carries 2.
  EXPECT_EQ(v.标签, 期望 < 0 ? 0xFFFFFFFFFFFFFF02ull : 2ull) << "值 " << 期望;
}

// 参数可能是编译代码写的整数（标签字 2），也可能是原语返回的（符号填充）。
通用值 两种形式之一(int64_t n, bool 原语形式) { return 原语形式 ? 原语整数值(n) : 整数值(n); }

struct 二元情形 {
  int64_t a, b, 期望;
};

// Runs each row twice, with both operands in compiled form and then both in primitive form. An
// operation that compared the whole tag with 2 would go wrong on negative operands in the second
// pass. The result must have the primitive form either way.
void 检查二元(通用值 (*运算)(通用值, 通用值), std::initializer_list<二元情形> 情形表) {
  for (const 二元情形& c : 情形表) {
    for (bool 原语形式 : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.a << " , " << c.b);
      检查原语整数(运算(两种形式之一(c.a, 原语形式), 两种形式之一(c.b, 原语形式)), c.期望);
    }
  }
}

}  // namespace

TEST(整数, 加法按二的六十四次方回绕) {
  // Results are taken modulo 2^64: 最大 + 最大 is 2^64 - 2, read as -2, and 最小 + 最小 is -2^64, read as
  // 0.
  检查二元(Velk_整数加, {
                          {3, 4, 7},
                          {3, -5, -2},
                          {-3, -4, -7},
                          {最大, 1, 最小},
                          {最小, -1, 最大},
                          {最大, 最大, -2},
                          {最小, 最小, 0},
                          {0, 0, 0},
                      });
}

TEST(整数, 乘法按二的六十四次方回绕) {
  // (2^32 + 1)² = 2^64 + 2^33 + 1, and dropping 2^64 leaves 2^33 + 1. 最小 × -1 is 2^63, which wraps
  // back to 最小.
  检查二元(Velk_整数乘, {
                          {6, 7, 42},
                          {-6, 7, -42},
                          {-6, -7, 42},
                          {最大, 2, -2},
                          {最小, -1, 最小},
                          {最小, 2, 0},
                          {1ll << 32, 1ll << 32, 0},
                          {(1ll << 32) + 1, (1ll << 32) + 1, (1ll << 33) + 1},
                          {最大, 0, 0},
                      });
}

TEST(整数, 除法向零截断_除以零得零_最小整数除以负一得最小整数) {
  // -7 / 2 is -3.5 and truncates to -3, where rounding down would give -4. Division by zero and 最小
  // / -1 are undefined for the C++ operator, so the primitive has to handle both before dividing.
  检查二元(Velk_整数除, {
                          {7, 2, 3},
                          {-7, 2, -3},
                          {7, -2, -3},
                          {-7, -2, 3},
                          {7, 0, 0},
                          {0, 0, 0},
                          {最小, 0, 0},
                          {最小, -1, 最小},
                          {最小, 1, 最小},
                          {最大, -1, -最大},
                          {最小, 2, 最小 / 2},
                          {1, 最小, 0},
                          {最小, 最小, 1},
                      });
}

TEST(小数, 四则运算按IEEE754_第一个参数在左) {
  struct 情形 {
    通用值 (*运算)(通用值, 通用值);
    double a, b, 期望;
  };
  // Subtraction and division rows give a different answer when the operands are swapped: 1 - 3 is
  // -2, not 2. 1e300 × 1e10 exceeds the double range and becomes infinity.
  const 情形 情形表[] = {
      {Velk_小数加, 1.5, 2.25, 3.75},   {Velk_小数加, 无穷, 1.0, 无穷},
      {Velk_小数减, 1.0, 3.0, -2.0},    {Velk_小数减, 5.0, 7.5, -2.5},
      {Velk_小数乘, 1.5, -4.0, -6.0},   {Velk_小数乘, 1e300, 1e10, 无穷},
      {Velk_小数除, 1.0, 4.0, 0.25},    {Velk_小数除, 7.0, 2.0, 3.5},
      {Velk_小数除, 1.0, 0.0, 无穷},    {Velk_小数除, -1.0, 0.0, -无穷},
      {Velk_小数除, 1.0, -0.0, -无穷},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(testing::Message() << c.a << " , " << c.b);
    通用值 r = c.运算(小数值(c.a), 小数值(c.b));
    EXPECT_TRUE(是小数(r));
    EXPECT_EQ(取小数(r), c.期望);
  }
  // NaN is unequal to itself and -0.0 equals 0.0, so EXPECT_EQ cannot check these results; isnan
  // and signbit do.
  EXPECT_TRUE(std::isnan(取小数(Velk_小数除(小数值(0.0), 小数值(0.0)))));
  EXPECT_TRUE(std::isnan(取小数(Velk_小数减(小数值(无穷), 小数值(无穷)))));
  EXPECT_TRUE(std::isnan(取小数(Velk_小数加(小数值(非数), 小数值(1.0)))));
  // 0.0 − 0.0 是 +0，−0.0 − 0.0 是 −0。
  EXPECT_FALSE(std::signbit(取小数(Velk_小数减(小数值(0.0), 小数值(0.0)))));
  EXPECT_TRUE(std::signbit(取小数(Velk_小数减(小数值(-0.0), 小数值(0.0)))));
}

TEST(转换, 整数转小数取最近的小数) {
  struct 情形 {
    int64_t n;
    double 期望;
  };
  // Above 2^53 neighbouring doubles are 2 apart. 2^53 + 3 lies midway between 2^53 + 2 and 2^53 +
  // 4 and goes to the latter, whose significand is even. 最大 rounds up to 2^63.
  const 情形 情形表[] = {
      {0, 0.0},
      {-5, -5.0},
      {1ll << 53, 9007199254740992.0},
      {(1ll << 53) + 1, 9007199254740992.0},  // 恰在两者正中，取偶数
      {(1ll << 53) + 3, 9007199254740996.0},
      {最大, 9223372036854775808.0},
      {最小, -9223372036854775808.0},
  };
  for (const 情形& c : 情形表) {
    for (bool 原语形式 : {false, true}) {
      通用值 r = Velk_整数转小数(两种形式之一(c.n, 原语形式));
      EXPECT_TRUE(是小数(r));
      EXPECT_EQ(取小数(r), c.期望) << c.n;
    }
  }
}

TEST(转换, 小数转整数向零截断_越界饱和_非数得零) {
  struct 情形 {
    double x;
    int64_t 期望;
  };
  // Just under 2^63 doubles are 1024 apart, so 2^63 - 1024 is the largest that still fits. Just
  // past -2^63 the step is 2048, and that neighbour already saturates.
  const 情形 情形表[] = {
      {2.9, 2},
      {-2.9, -2},
      {-0.5, 0},
      {-0.0, 0},
      {1e300, 最大},
      {-1e300, 最小},
      {无穷, 最大},
      {-无穷, 最小},
      {非数, 0},
      {-非数, 0},
      {9223372036854775808.0, 最大},    // 2^63：刚好放不下
      {9223372036854774784.0, 9223372036854774784ll},  // 2^63 以下最大的小数
      {-9223372036854775808.0, 最小},   // -2^63 本身在范围内
      {-9223372036854777856.0, 最小},   // -2^63 以下最近的小数
      {4503599627370495.5, 4503599627370495ll},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.x);
    // A plain C++ cast is undefined for NaN and out-of-range values, so these rows depend on the
    // primitive testing the range itself.
    检查原语整数(Velk_小数转整数(小数值(c.x)), c.期望);
  }
}

TEST(随机, 正上界取余_零和负上界得生成器的原值) {
  for (int64_t 上界 : {int64_t{1}, int64_t{6}, int64_t{1000}, int64_t{1} << 40, int64_t{0},
                       int64_t{-5}, 最小}) {
    for (unsigned 种子 : {1u, 42u, 20260101u}) {
      // Seeding twice with the same value replays the sequence, so r predicts the draw the
      // primitive will make. This holds as long as the primitive uses the first rand() after
      // seeding and nothing else draws in between.
      std::srand(种子);
      int64_t r = std::rand();
      std::srand(种子);
      通用值 v = Velk_获取随机整数(原语整数值(上界));
      // With bound 1 the result is 0, and 2^40 is larger than any draw, so the remainder is r
      // itself.
      检查原语整数(v, 上界 > 0 ? r % 上界 : r);
    }
  }
}

TEST(随机, 六面骰子的每一面都出现且不越界) {
  std::srand(7);
  std::set<int64_t> 见过;
  for (int i = 0; i < 600; ++i) {
    int64_t v = 取整数(Velk_获取随机整数(整数值(6)));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    见过.insert(v);
  }
  // Since every value was asserted to lie in 0 to 5, six distinct values mean that every face came
  // up.
  EXPECT_EQ(见过.size(), 6u);
  for (int i = 0; i < 200; ++i) {
    // A negative bound skips the remainder, so the raw range up to 2^31 - 1 applies.
    int64_t v = 取整数(Velk_获取随机整数(原语整数值(-5)));
    ASSERT_GE(v, 0);
    ASSERT_LE(v, 2147483647);
  }
}

TEST(随机, 随机小数是原值除以二的三十一次方减一) {
  for (unsigned 种子 : {3u, 99u}) {
    std::srand(种子);
    int r = std::rand();
    std::srand(种子);
    通用值 v = Velk_获取随机小数();
    EXPECT_TRUE(是小数(v));
    // Exact equality is fair because both sides do the same double division on the same draw.
    EXPECT_EQ(取小数(v), r / 2147483647.0);
  }
  std::srand(11);
  for (int i = 0; i < 500; ++i) {
    double d = 取小数(Velk_获取随机小数(空值()));
    ASSERT_GE(d, 0.0);
    // The upper end is inclusive: a draw of 2147483647 gives exactly 1.0.
    ASSERT_LE(d, 1.0);
  }
}
