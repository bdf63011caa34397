// 字节串原语。
#include <gtest/gtest.h>

#include <string>

#include "测试支持.h"

namespace {

// gtest builds a new fixture for each test, so 堆 starts afresh and allocations do not carry over
// between tests.
class 字节串测试 : public ::testing::Test {
 protected:
  测试堆 堆{4096};
};

// 调用前指针 must be read from Velk_当前分配指针 right before the operation under test, since the result has
// to start exactly there. A value of another kind returns early, because EXPECT does not stop the
// function and the pointer and length reads below assume a heap string.
std::string 新字节串内容(通用值 r, 通用值* 调用前指针) {
  EXPECT_EQ(取种类(r), 种类_堆字节串);
  if (取种类(r) != 种类_堆字节串) return "〔不是堆字节串〕";
  EXPECT_EQ(取指针(r), 调用前指针);
  EXPECT_EQ(字节串字节(r)[字节串长度(r)], '\0');
  return 串内容(r);
}

}  // namespace

TEST_F(字节串测试, 空字节串每次都是新的空堆串) {
  通用值* 之前 = Velk_当前分配指针;
  通用值 a = Velk_字节串_空();
  EXPECT_EQ(新字节串内容(a, 之前), "");
  EXPECT_EQ(取计数(a), 1u);
  EXPECT_EQ(取指针<通用值>(a)->标签, 字节串头值(0).标签);
  之前 = Velk_当前分配指针;
  通用值 b = Velk_字节串_空(整数值(9));  // 参数不看
  EXPECT_EQ(新字节串内容(b, 之前), "");
  // Different payloads mean different addresses, so even a zero-length string takes up room of its
  // own.
  EXPECT_NE(a.载荷, b.载荷);
  EXPECT_EQ(取整数(Velk_字节串_长度(a)), 0);
}

TEST_F(字节串测试, 长度和取字节按字节_零字节也是内容) {
  // The explicit length 4 keeps the bytes after the embedded zero; the plain constructor would
  // stop at "a".
  const std::string 内容("a\0\xFF\x80", 4);
  for (通用值 s : {堆串(内容), 静态字节串值(内容.data(), 4)}) {
    通用值 n = Velk_字节串_长度(s);
    EXPECT_EQ(n.标签, 种类_整数);
    EXPECT_EQ(取整数(n), 4);
    // Bytes read back unsigned: 0xFF is 255 and 0x80 is 128, not -1 and -128.
    const int64_t 期望[] = {97, 0, 255, 128};
    for (int64_t i = 0; i < 4; ++i) {
      通用值 r = Velk_字节串_取字节(s, 原语整数值(i));
      EXPECT_EQ(r.标签, 种类_整数);
      EXPECT_EQ(取整数(r), 期望[i]);
    }
  }
}

TEST_F(字节串测试, 从字符串原样返回_多字节字符按字节计) {
  通用值 s = 静态文本("é");
  通用值 r = Velk_字节串_从字符串(s);
  EXPECT_EQ(r.载荷, s.载荷);
  EXPECT_EQ(r.标签, s.标签);
  EXPECT_EQ(取整数(Velk_字节串_长度(r)), 2);
  // "é" is C3 A9 in UTF-8, so index 1 is its second byte.
  EXPECT_EQ(取整数(Velk_字节串_取字节(r, 整数值(1))), 0xA9);
}

TEST_F(字节串测试, 单字节串接受零到二百五十五) {
  for (int64_t b : {0, 1, 127, 128, 255}) {
    通用值* 之前 = Velk_当前分配指针;
    EXPECT_EQ(新字节串内容(Velk_字节串_单字节(原语整数值(b)), 之前),
              std::string(1, static_cast<char>(b)));
  }
}

TEST_F(字节串测试, 拼接接起两段字节_串与字节串可以混用) {
  const std::pair<std::string, std::string> 情形表[] = {
      {"", ""}, {"ab", ""}, {"", "cd"}, {std::string("\0\0", 2), std::string("\0x", 2)},
      {std::string(33, 'q'), "中"},
  };
  for (auto& [a, b] : 情形表) {
    for (通用值 x : {堆串(a), 静态字节串值(a.data(), static_cast<uint32_t>(a.size()))}) {
      通用值 y = 堆串(b);
      // Read after 堆串(b), which allocates too; a pointer taken earlier would be that of y.
      通用值* 之前 = Velk_当前分配指针;
      EXPECT_EQ(新字节串内容(Velk_字节串_拼接(x, y), 之前), a + b);
    }
  }
}

TEST_F(字节串测试, 越界和超限是致命错误) {
  static const char 字节[] = "ab";
  通用值 s = 静态字节串值(字节, 2);
  // Claims the maximum length over a three-byte array, so length checks must come before any byte
  // is copied.
  通用值 长 = 静态字节串值(字节, static_cast<uint32_t>(字节串长度上限));
  通用值 一 = 静态字节串值(字节, 1), 二 = 静态字节串值(字节, 2);
  const char* 越界 = "字节串取字节：序数越界";
  EXPECT_EXIT(Velk_字节串_取字节(s, 整数值(2)), ::testing::ExitedWithCode(1), 越界);  // 结尾零字节不能读
  EXPECT_EXIT(Velk_字节串_取字节(s, 原语整数值(-1)), ::testing::ExitedWithCode(1), 越界);
  EXPECT_EXIT(Velk_字节串_取字节(Velk_字节串_空(), 整数值(0)), ::testing::ExitedWithCode(1), 越界);
  const char* 范围 = "构造单字节串：字节必须在零至二百五十五之间";
  EXPECT_EXIT(Velk_字节串_单字节(整数值(256)), ::testing::ExitedWithCode(1), 范围);
  EXPECT_EXIT(Velk_字节串_单字节(原语整数值(-1)), ::testing::ExitedWithCode(1), 范围);
  EXPECT_EXIT(Velk_字节串_拼接(长, 二), ::testing::ExitedWithCode(1),
              "拼接字节串：结果长度超过运行时上限");
  EXPECT_EXIT(Velk_字节串_拼接(一, 长), ::testing::ExitedWithCode(1), "字节串长度超过运行时上限");
  // 超过最大堆（设成测试堆的大小）：停在堆耗尽上，一个字节也不读。
  EXPECT_EXIT((最大堆大小 = 4096, Velk_字节串_拼接(长, 静态字节串值(字节, 0))),
              ::testing::ExitedWithCode(1), "主堆空间已经用尽");
  EXPECT_EXIT(Velk_字节串_长度(整数值(3)), ::testing::ExitedWithCode(1), "字节串长度：参数不是字节串");
  EXPECT_EXIT(Velk_字节串_拼接(s, 空值()), ::testing::ExitedWithCode(1), "拼接字节串：参数不是字节串");
}
