// 按字节序数的查找与取段：不看字符边界；序数越界时查找得 −1、取段致命。
#include <gtest/gtest.h>

#include <string>

#include "测试支持.h"

namespace {

class 字节区间测试 : public ::testing::Test {
 protected:
  测试堆 堆{4096};
};

TEST_F(字节区间测试, 查找从起点开始按字节找) {
  struct 情形 {
    const char* 针;
    std::string 草堆;
    int64_t 起点, 结果;
  };
  // The pieces "\x80" "abc" are separate literals because a hex escape would otherwise swallow the
  // letters after it. In "a\r\nb\r\nc" the pairs sit at 1 and 4: starting at 2 lands on the first
  // \n and finds 4, starting at 5 finds none. An empty needle matches at the start itself, up to
  // and including the length 3.
  const 情形 表[] = {
      {"\r\n\r\n", "HTTP/1.1 200 OK\r\n\r\n\x80" "abc", 0, 15},  // 其后是续字节也找得到
      {"\r\n", "a\r\nb\r\nc", 0, 1},   {"\r\n", "a\r\nb\r\nc", 2, 4},  {"\r\n", "a\r\nb\r\nc", 5, -1},
      {"", "abc", 2, 2},               {"", "abc", 3, 3},              {"", "abc", 4, -1},
      {"a", "abc", -1, -1},            {"abcd", "abc", 0, -1},          {"c", "abc", 2, 2},
      {"\x80", "\xe4\xb8\x80", 0, 2},  // 字符中间的字节也算
  };
  for (const auto& c : 表) {
    通用值 r = Velk_字节序数查找(静态文本(c.针), 堆串(c.草堆), 整数值(c.起点));
    EXPECT_EQ(取整数(r), c.结果) << 可读(c.草堆) << " 起点 " << c.起点;
  }
  EXPECT_EQ(取整数(Velk_字节序数查找(静态文本("a"), 静态文本("a"), 空值())), -1);  // 起点不是整数
}

TEST_F(字节区间测试, 取段与越界) {
  通用值 s = 堆串(std::string("ab\0cd", 5));
  // The end is exclusive: [1, 4) of a, b, \0, c, d is b, \0, c. Both ends equal to the length 5
  // give an empty string.
  EXPECT_EQ(串内容(Velk_字节区间子串(s, 整数值(1), 整数值(4))), std::string("b\0c", 3));
  EXPECT_EQ(串内容(Velk_字节区间子串(s, 整数值(5), 整数值(5))), "");
  // In turn: negative start, start after end, end one past the length 5.
  for (auto [始, 终] : {std::pair{-1, 2}, {3, 2}, {0, 6}}) {
    EXPECT_EXIT(Velk_字节区间子串(s, 整数值(始), 整数值(终)), ::testing::ExitedWithCode(1),
                "取字节区间：序数越界");
  }
  EXPECT_EXIT(Velk_字节序数查找(整数值(1), s, 整数值(0)), ::testing::ExitedWithCode(1),
              "字节序数查找：参数不是字符串");
}

}  // namespace
