// 数与文本之间的转换。
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "测试支持.h"

namespace {

constexpr int64_t 最小 = std::numeric_limits<int64_t>::min();
constexpr int64_t 最大 = std::numeric_limits<int64_t>::max();
const double 无穷 = std::numeric_limits<double>::infinity();

class 串转换 : public ::testing::Test {
 protected:
  // googletest builds a new fixture object for each test, so every case starts on its own heap and
  // strings left by one test can't move the allocation pointer of another.
  测试堆 堆{4096};
};

// 结果必须是一个刚分配的堆字节串：在调用前的分配指针处，后面紧跟零字节。
std::string 新堆串内容(通用值 r, 通用值* 调用前指针) {
  EXPECT_EQ(取种类(r), 种类_堆字节串);
  // EXPECT_EQ only records a failure and goes on, so the kind is tested again here: the pointer
  // and length reads below are meant for a heap byte string only.
  if (取种类(r) != 种类_堆字节串) return "〔不是堆字节串〕";
  EXPECT_EQ(取指针(r), 调用前指针);
  EXPECT_EQ(字节串字节(r)[字节串长度(r)], '\0');
  return 串内容(r);
}

}  // namespace

TEST_F(串转换, 整数转字符串) {
  struct 情形 {
    int64_t n;
    const char* 期望;
  };
  const 情形 情形表[] = {
      {0, "0"},
      {7, "7"},
      {-42, "-42"},
      {1000000, "1000000"},
      {最大, "9223372036854775807"},
      {最小, "-9223372036854775808"},
  };
  for (const 情形& c : 情形表) {
    // Both integer forms go through the same conversion and must give the same text.
    for (通用值 n : {整数值(c.n), 原语整数值(c.n)}) {
      // The pointer has to be read again before every call, because the previous conversion has
      // already moved it.
      通用值* 之前 = Velk_当前分配指针;
      EXPECT_EQ(新堆串内容(Velk_整数转字符串(n), 之前), c.期望);
    }
  }
}

TEST_F(串转换, 小数转字符串是六位小数的定点写法) {
  struct 情形 {
    double x;
    const char* 期望;
  };
  const 情形 情形表[] = {
      {2.5, "2.500000"},
      {-0.1, "-0.100000"},
      {1.0, "1.000000"},
      {0.1, "0.100000"},
      {0.0, "0.000000"},
      {-0.0, "-0.000000"},
      // 按二进制的真值舍入：5e-7 略小于一半，舍去；1.5e-6 略大于一半，进位。
      {0.0000005, "0.000000"},
      {0.0000015, "0.000002"},
      {1e20, "100000000000000000000.000000"},
      {无穷, "inf"},
      {-无穷, "-inf"},
      {std::nan(""), "nan"},
  };
  for (const 情形& c : 情形表) {
    通用值* 之前 = Velk_当前分配指针;
    EXPECT_EQ(新堆串内容(Velk_小数转字符串(小数值(c.x)), 之前), c.期望) << c.x;
  }
}

TEST_F(串转换, 很大的小数写出全部整数位) {
  通用值* 之前 = Velk_当前分配指针;
  std::string s = 新堆串内容(Velk_小数转字符串(小数值(1e308)), 之前);
  // 1e308 有 309 位整数，然后是小数点和六个零。
  ASSERT_EQ(s.size(), 309u + 7u);
  // 1e308 has no exact double, so the later digits aren't all zero; only the first three are
  // compared.
  EXPECT_EQ(s.substr(0, 3), "100");
  EXPECT_EQ(s.substr(309), ".000000");
  // The first character that is not a digit sits at index 309, which proves that indexes 0 to 308
  // are all digits.
  EXPECT_EQ(s.find_first_not_of("0123456789"), 309u);
}

TEST_F(串转换, 每次转换都是新的字符串) {
  通用值 甲 = Velk_整数转字符串(整数值(5));
  通用值 乙 = Velk_整数转字符串(整数值(5));
  EXPECT_NE(甲.载荷, 乙.载荷);
  EXPECT_EQ(串内容(甲), 串内容(乙));
}

TEST_F(串转换, 字符串转整数按十进制读_越界饱和_没有数字得零) {
  struct 情形 {
    std::string 文本;
    int64_t 期望;
  };
  // The last row splits its literal so that \0 does not join with 34 into one octal escape. The
  // length 5 keeps the zero byte, and reading stops there with 12.
  const 情形 情形表[] = {
      {" 42abc", 42},
      {"abc", 0},
      {"", 0},
      {"12ab", 12},
      {"-17", -17},
      {"+5", 5},
      {"\t\n\v\f\r 7", 7},
      {"- 5", 0},
      {"0x1A", 0},
      {"007", 7},
      {"9223372036854775807", 最大},
      {"9223372036854775808", 最大},
      {"99999999999999999999999", 最大},
      {"-9223372036854775808", 最小},
      {"-99999999999999999999999", 最小},
      {std::string("12\0" "34", 5), 12},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(可读(c.文本));
    通用值 r = Velk_字符串转整数(堆串(c.文本));
    EXPECT_TRUE(是整数(r));
    EXPECT_EQ(取整数(r), c.期望);
    // The tag carries the sign above its low byte: 42 must give 2, while -17 must give
    // 0xFFFFFFFFFFFFFF02, the same low byte with all higher bits set.
    EXPECT_EQ(r.标签, c.期望 < 0 ? 0xFFFFFFFFFFFFFF02ull : 2ull);
  }
  EXPECT_EQ(取整数(Velk_字符串转整数(静态文本("  -3x"))), -3);
}

TEST_F(串转换, 字符串转小数按标准写法读_没有数得零) {
  struct 情形 {
    std::string 文本;
    double 期望;
  };
  // Hexadecimal forms are read too: 0x1p4 is 1 × 2^4 = 16 and 0x1.8 is 1 + 8/16 = 1.5. An exponent
  // without digits is left unread, so "1e" gives 1, and 1e400 overflows to infinity.
  const 情形 情形表[] = {
      {"1e3", 1000.0},      {" 2.5xyz", 2.5},   {"abc", 0.0},       {"", 0.0},
      {"-0.125", -0.125},   {"0x1p4", 16.0},    {"0x1.8", 1.5},     {"inf", 无穷},
      {"-Infinity", -无穷}, {"1e400", 无穷},    {".5", 0.5},        {"+7.", 7.0},
      {"1e", 1.0},          {"e5", 0.0},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.文本);
    通用值 r = Velk_字符串转小数(堆串(c.文本));
    EXPECT_TRUE(是小数(r));
    EXPECT_EQ(取小数(r), c.期望);
  }
  // These two can't go in the table: NaN is unequal to itself, and -0.0 compares equal to 0.0, so
  // only the sign bit tells them apart.
  EXPECT_TRUE(std::isnan(取小数(Velk_字符串转小数(静态文本("nan")))));
  EXPECT_TRUE(std::signbit(取小数(Velk_字符串转小数(静态文本("-0")))));
}

TEST_F(串转换, 读数的参数必须是字符串) {
  EXPECT_EXIT(Velk_字符串转整数(整数值(1)), ::testing::ExitedWithCode(1),
              "字符串转整数：参数不是字符串");
  EXPECT_EXIT(Velk_字符串转小数(空值()), ::testing::ExitedWithCode(1),
              "字符串转小数：参数不是字符串");
}
