// 字符串原语：比较、查找、子串、UTF-8 字符、拼接、JSON 串字面量。
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "测试支持.h"

namespace {

// Gives each test a heap and a way to build one content both as a static string and as a heap
// string, so that a primitive handling one representation differently is noticed.
class 串测试 : public ::testing::Test {
 protected:
  测试堆 堆{4096};

  // 放在恰好 长度 + 1 字节的缓冲区里的静态串：读过结尾零字节的原语在消毒器构建里会被抓到。
  通用值 精确串(const std::string& 内容) {
    auto 缓冲 = std::make_unique<char[]>(内容.size() + 1);
    std::memcpy(缓冲.get(), 内容.data(), 内容.size());
    缓冲[内容.size()] = '\0';
    通用值 v = 静态字节串值(缓冲.get(), static_cast<uint32_t>(内容.size()));
    // The fixture keeps the buffer until the test ends, since v refers to its bytes. Moving the
    // unique_ptr leaves their address unchanged.
    缓冲们_.push_back(std::move(缓冲));
    return v;
  }

  // 同一内容的两种串：恰好大小的静态串和堆串。
  std::vector<通用值> 两种串(const std::string& 内容) { return {精确串(内容), 堆串(内容)}; }

 private:
  std::vector<std::unique_ptr<char[]>> 缓冲们_;
};

// 结果必须是刚分配在调用前的分配指针处的堆串，内容之后是零字节。
std::string 新串内容(通用值 r, 通用值* 调用前指针) {
  EXPECT_EQ(取种类(r), 种类_堆字节串);
  // The failed EXPECT_EQ above does not return, so leaving here avoids reading a value of another
  // kind as string bytes.
  if (取种类(r) != 种类_堆字节串) return "〔不是堆字节串〕";
  EXPECT_EQ(取指针(r), 调用前指针);
  EXPECT_EQ(字节串字节(r)[字节串长度(r)], '\0');
  return 串内容(r);
}

// These primitives return truth values tagged 种类_爻. The tag is checked before the value is read,
// so a plain integer 1 would not pass for true.
bool 真(通用值 r) {
  EXPECT_EQ(r.标签, 种类_爻);
  return 取爻(r);
}

// 长度是 n、字节在 字节 的假静态串：只用于在读任何字节之前就该停止的长度检查。
通用值 假长串(const char* 字节, uint64_t n) {
  // The bytes behind 字节 are far fewer than n claims, so the result must not reach code that copies
  // or prints it.
  return 静态字节串值(字节, static_cast<uint32_t>(n));
}

std::string 逐字(const char* p, size_t n) { return std::string(p, n); }

}  // namespace

TEST_F(串测试, 相等按字节数和全部字节比较) {
  struct 情形 {
    std::string a, b;
    bool 期望;
  };
  // The rows with zero bytes show that the length decides where a string ends: "a\0b" and "a\0c"
  // differ after the zero, and "a" differs from "a\0" in length alone.
  const 情形 情形表[] = {
      {"", "", true},
      {"a", "a", true},
      {"a", "b", false},
      {"ab", "a", false},
      {"a", "ab", false},
      {"中文", "中文", true},
      {"中文", "中人", false},
      {逐字("a\0b", 3), 逐字("a\0b", 3), true},
      {逐字("a\0b", 3), 逐字("a\0c", 3), false},  // 零字节之后也比较
      {"a", 逐字("a\0", 2), false},
  };
  for (const 情形& c : 情形表) {
    // Each row runs in four combinations, static or heap on either side. Equality must depend on
    // the bytes, not on where they are stored.
    for (通用值 a : 两种串(c.a))
      for (通用值 b : 两种串(c.b)) {
        通用值* 之前 = Velk_当前分配指针;
        EXPECT_EQ(真(Velk_字符串相等(a, b)), c.期望) << 可读(c.a) << " / " << 可读(c.b);
        EXPECT_EQ(Velk_当前分配指针, 之前);  // 比较不分配
      }
  }
}

TEST_F(串测试, 是子字符串在任意偏移处找针) {
  struct 情形 {
    std::string 针, 草堆;
    bool 期望;
  };
  // For "aab" in "aaab", offset 0 compares "aaa" and fails, then offset 1 matches. A search that
  // gave up after its first candidate, or skipped past it, would miss this.
  const 情形 情形表[] = {
      {"", "", true},
      {"", "abc", true},
      {"ab", "a", false},
      {"a", "", false},
      {"a", "banana", true},
      {"nan", "banana", true},
      {"ana", "banana", true},
      {"na", "bana", true},  // 最后一个候选偏移
      {"nab", "banana", false},
      {"banana", "banana", true},
      {"bananas", "banana", false},
      {"aab", "aaab", true},  // 第一个首字节相同的候选不匹配，后面的匹配
      {"ax", "bba", false},   // 首字节只在最后出现，余下的字节不够
      {"文", "中文字", true},
      {逐字("a\0b", 3), 逐字("xa\0by", 5), true},  // 零字节不是结尾
      {逐字("a\0c", 3), 逐字("xa\0by", 5), false},
  };
  for (const 情形& c : 情形表) {
    for (通用值 针 : 两种串(c.针))
      for (通用值 草堆 : 两种串(c.草堆)) {
        EXPECT_EQ(真(Velk_是子字符串(针, 草堆)), c.期望) << 可读(c.针) << " in " << 可读(c.草堆);
      }
  }
}

TEST_F(串测试, 长度是内容的字节数_字节数组就是串本身) {
  struct 情形 {
    std::string 内容;
    int64_t 长度;
  };
  // Lengths here are bytes, so one Chinese character counts 3, and a zero byte inside the content
  // counts like any other.
  const 情形 情形表[] = {{"", 0}, {"a", 1}, {"中", 3}, {逐字("a\0b", 3), 3}};
  for (const 情形& c : 情形表) {
    for (通用值 s : 两种串(c.内容)) {
      通用值 n = Velk_字符串字节长度(s), m = Velk_字符串字节数组长度(s);
      EXPECT_EQ(n.标签, 种类_整数);
      EXPECT_EQ(取整数(n), c.长度);
      EXPECT_EQ(m.标签, 种类_整数);
      EXPECT_EQ(取整数(m), c.长度);
      // Payload and tag must both be unchanged: the string serves as its own byte array, without a
      // copy.
      通用值 同 = Velk_字符串获取字节数组(s);
      EXPECT_EQ(同.载荷, s.载荷);
      EXPECT_EQ(同.标签, s.标签);
    }
  }
}

TEST_F(串测试, 字符转整数读无符号字节_序数等于长度读到结尾零字节) {
  for (通用值 s : 两种串("a\xC3\xA9")) {
    // 0xC3 must come back as 195; read through a signed char it would be −61. The fourth position
    // equals the length and gives the closing zero.
    const int64_t 期望[] = {97, 0xC3, 0xA9, 0};
    for (int64_t i = 0; i < 4; ++i) {
      通用值 r = Velk_字符转整数(s, 整数值(i));
      EXPECT_EQ(r.标签, 种类_整数);
      EXPECT_EQ(取整数(r), 期望[i]) << i;
    }
    EXPECT_EQ(取整数(Velk_字符转整数(s, 原语整数值(3))), 0);
  }
  EXPECT_EQ(取整数(Velk_字符转整数(精确串(""), 整数值(0))), 0);
}

TEST_F(串测试, 字节转字符串造一个字节的新串) {
  // Covers both ends of the accepted range. Bytes from 0x80 up are stored alone, although such a
  // string is not valid UTF-8 by itself.
  for (int64_t b : {1, 65, 0x80, 255}) {
    通用值* 之前 = Velk_当前分配指针;
    EXPECT_EQ(新串内容(Velk_字节转字符串(整数值(b)), 之前),
              std::string(1, static_cast<char>(b)));
  }
}

TEST_F(串测试, 子字符串从序数到结尾_总是新串) {
  for (通用值 s : 两种串("hello")) {
    // Position 0 also has to give a new string rather than s itself, and position 5, equal to the
    // length, gives a new empty one.
    const std::pair<int64_t, const char*> 情形表[] = {
        {0, "hello"}, {2, "llo"}, {4, "o"}, {5, ""}};
    for (auto [i, 期望] : 情形表) {
      通用值* 之前 = Velk_当前分配指针;
      EXPECT_EQ(新串内容(Velk_子字符串从字节序数开始(s, 整数值(i)), 之前), 期望) << i;
    }
  }
}

TEST_F(串测试, 字符串匹配只看序数处的字节_越界是阴而不停止) {
  struct 情形 {
    int64_t 序数;
    std::string 模式;
    bool 期望;
  };
  // An empty pattern matches at any position up to and including the length, so 5 is true and 6 is
  // false. The INT64_MAX and INT64_MIN rows catch a bounds check whose arithmetic wraps back into
  // range.
  const 情形 情形表[] = {
      {0, "he", true},   {1, "el", true},      {3, "lo", true},    {4, "lo", false},
      {2, "lx", false},  {0, "hello", true},   {0, "hello!", false}, {0, "", true},
      {5, "", true},     {6, "", false},       {-1, "", false},    {-1, "h", false},
      {INT64_MAX, "", false}, {INT64_MIN, "", false},
  };
  for (通用值 s : 两种串("hello")) {
    for (const 情形& c : 情形表) {
      for (通用值 p : 两种串(c.模式)) {
        EXPECT_EQ(真(Velk_字符串匹配(s, 原语整数值(c.序数), p)), c.期望)
            << c.序数 << " " << c.模式;
      }
    }
    EXPECT_FALSE(真(Velk_字符串匹配(s, 静态文本("0"), 静态文本(""))));  // 序数不是整数
  }
  EXPECT_TRUE(真(Velk_字符串匹配(精确串(""), 整数值(0), 精确串(""))));
}

TEST_F(串测试, 当前字符是序数处的字节加紧随的续字节) {
  struct 情形 {
    std::string 串;
    int64_t 序数;
    std::string 期望;
  };
  // "中" is the bytes E4 B8 AD. Starting at byte 1 takes B8, then AD, and stops at "a"; the start
  // byte is accepted without asking whether it begins a character.
  const 情形 情形表[] = {
      {"中a", 0, "中"},
      {"中a", 3, "a"},
      {"中a", 1, "\xB8\xAD"},  // 续字节本身也照取，连同后面的续字节
      {"中a", 2, "\xAD"},
      {"a\xF0\x9F\x98\x80" "b", 1, "\xF0\x9F\x98\x80"},
      {"x\xE4\xB8", 1, "\xE4\xB8"},  // 截断的序列：到串尾为止
      {"\xC3\xA9\xC3\xA9", 0, "\xC3\xA9"},
  };
  for (const 情形& c : 情形表) {
    for (通用值 s : 两种串(c.串)) {
      通用值* 之前 = Velk_当前分配指针;
      EXPECT_EQ(新串内容(Velk_字符串获取字节序数当前字符(s, 整数值(c.序数)), 之前), c.期望)
          << 可读(c.串) << " @" << c.序数;
    }
  }
}

TEST_F(串测试, JSON串字面量解码八种转义_计数含两个引号) {
  struct 情形 {
    std::string 文本;
    int64_t 开始;
    std::string 期望;
    int64_t 计数;
  };
  // The count covers source bytes, not decoded ones, so a caller can add it to the start to move
  // past the literal. In the first row a, an escaped quote and b take 4 source bytes, plus two
  // quotes makes 6, while the result has 3.
  const 情形 情形表[] = {
      {"\"a\\\"b\"", 0, "a\"b", 6},
      {"\"x\"rest", 0, "x", 3},
      {"ab\"cd\"ef", 2, "cd", 4},
      {"\"\"", 0, "", 2},
      {"\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"", 0, "\"\\/\b\f\n\r\t", 18},
      {"\"a\\\\\"", 0, "a\\", 5},  // 转义的反斜杠之后的引号是闭引号
      {"\"中\n\x01\"", 0, "中\n\x01", 7},  // 控制字符和多字节字符原样复制
      {"\"a\"\"b\"", 3, "b", 3},
      {逐字("\"a\0b\"", 5), 0, 逐字("a\0b", 3), 5},
  };
  for (const 情形& c : 情形表) {
    for (通用值 s : 两种串(c.文本)) {
      通用值* 之前 = Velk_当前分配指针;
      通用值 r = Velk_字符串获取JSON字符串(s, 整数值(c.开始));
      ASSERT_EQ(r.标签, (2u << 16) | 种类_元组);
      通用值 解码 = *元素(r, 0), 计数 = *元素(r, 1);
      // The decoded string must sit at the earlier pointer, so it is allocated before the tuple
      // that holds it.
      EXPECT_EQ(新串内容(解码, 之前), c.期望) << 可读(c.文本);
      EXPECT_EQ(计数.标签, 种类_整数);
      EXPECT_EQ(取整数(计数), c.计数) << 可读(c.文本);
    }
  }
}

TEST_F(串测试, 不合法的JSON串字面量是致命错误_先看引号再看转义) {
  struct 情形 {
    std::string 文本;
    int64_t 开始;
    const char* 消息;
  };
  const char* 越界 = "JSON 字符串开始序数越界";
  const char* 开始 = "JSON字符串必须以引号开始";
  const char* 结束 = "JSON字符串必须以引号结束";
  const char* 转义 = "JSON字符串中的转义字符不合法";
  // The rows fix the order of the checks: start position, opening quote, closing quote, then
  // escapes. A text with both a bad escape and no closing quote therefore reports the missing
  // quote.
  const 情形 情形表[] = {
      {"\"a\"", -1, 越界},
      {"\"a\"", 3, 越界},
      {"", 0, 越界},
      {"a\"b\"", 0, 开始},
      {"\"abc", 0, 结束},
      {"x\"", 1, 结束},          // 开引号是最后一个字节
      {"\"ab\\\"", 0, 结束},     // 转义的引号不是闭引号
      {"\"a\\", 0, 结束},        // 结尾的反斜杠
      {"\"\\u0041\"", 0, 转义},  // 不懂 Unicode 转义
      {"\"\\x\"", 0, 转义},
      {"\"\\\xE4\xB8\xAD\"", 0, 转义},
      {"\"\\q", 0, 结束},        // 坏转义而没有闭引号：闭引号的消息在先
  };
  for (const 情形& c : 情形表) {
    通用值 s = 精确串(c.文本);
    EXPECT_EXIT(Velk_字符串获取JSON字符串(s, 整数值(c.开始)), ::testing::ExitedWithCode(1),
                c.消息)
        << 可读(c.文本);
  }
}

TEST_F(串测试, 获取通字符按首字节切_空串得空元组) {
  struct 情形 {
    std::string 串;
    std::vector<std::string> 期望;
  };
  const 情形 情形表[] = {
      {"", {}},
      {"a", {"a"}},
      {"a中b", {"a", "中", "b"}},
      {"\xF0\x9F\x98\x80\xC3\xA9", {"\xF0\x9F\x98\x80", "\xC3\xA9"}},
      {"\xC3\xA9\xB8", {"\xC3\xA9\xB8"}},  // 多余的续字节归前一个字符
      {"\x80\x80" "a", {"\x80\x80", "a"}},  // 开头零散的续字节自成一个元素
      {"\xBF", {"\xBF"}},
      {"\xFF\xFE", {"\xFF", "\xFE"}},
      {逐字("a\0b", 3), {"a", 逐字("\0", 1), "b"}},
  };
  for (const 情形& c : 情形表) {
    for (通用值 s : 两种串(c.串)) {
      通用值 r = Velk_获取通字符(s);
      ASSERT_EQ(r.标签, (2u << 16) | 种类_元组);
      通用值 元素们 = *元素(r, 0), n = *元素(r, 1);
      EXPECT_EQ(n.标签, 种类_整数);
      ASSERT_EQ(取整数(n), static_cast<int64_t>(c.期望.size())) << 可读(c.串);
      // The count is stored in the tuple's tag as well as in the second field, and the two must
      // agree.
      ASSERT_EQ(元素们.标签, (static_cast<uint64_t>(c.期望.size()) << 16) | 种类_元组);
      // An empty tuple has a payload of 0, so nothing may be read through it.
      if (c.期望.empty()) EXPECT_EQ(元素们.载荷, 0u);
      for (size_t k = 0; k < c.期望.size(); ++k) {
        通用值 件 = *元素(元素们, k);
        EXPECT_EQ(取种类(件), 种类_堆字节串);
        EXPECT_EQ(串内容(件), c.期望[k]) << 可读(c.串) << " #" << k;
      }
    }
  }
}

// 按块数首字节的那一遍要和逐字节切的那一遍一致：在各种长度和对齐上，用续字节多的随机串比较。
TEST_F(串测试, 获取通字符在任意长度和对齐上都与切出的件数一致) {
  // Larger than the fixture's heap because a round may make up to 39 separate strings plus their
  // tuple; the end of each round rewinds to its start.
  测试堆 大堆{1 << 16};
  // Three of the eight bytes are continuation bytes, and 0x7F, 0x80, 0xBF and 0xC0 lie right at
  // the edges of that range, where a wrong mask would show.
  const unsigned char 字母表[] = {'a', 0x80, 0xBF, 0xC0, 0xE4, 0xFF, 0x7F, 0xB8};
  uint64_t 状态 = 12345;
  for (int 轮 = 0; 轮 < 300; ++轮) {
    std::string 文本;
    size_t 长 = static_cast<size_t>(轮 % 40);
    for (size_t k = 0; k < 长; ++k) {
      // The step relies on unsigned wrap at 64 bits. The low bits of such a generator repeat after
      // a few steps, so the choice is made from bit 33 upwards.
      状态 = 状态 * 6364136223846793005ull + 1442695040888963407ull;
      文本 += static_cast<char>(字母表[(状态 >> 33) % 8]);
    }
    // 偏移 0–7 的起点，让块读取落在不同的对齐上。
    std::string 带前缀 = std::string(轮 % 8, 'p') + 文本;
    通用值 全 = 堆串(带前缀);
    // s points into the bytes of 全, just past the prefix, so it is valid only while 全 stays in
    // place. In round 9 that is a text of 9 bytes starting one byte in.
    通用值 s = 静态字节串值(字节串字节(全) + 轮 % 8, static_cast<uint32_t>(文本.size()));
    通用值 r = Velk_获取通字符(s);
    通用值 元素们 = *元素(r, 0);
    int64_t n = 取整数(*元素(r, 1));
    ASSERT_EQ(static_cast<int64_t>(取计数(元素们)), n);
    std::string 接回;
    for (int64_t k = 0; k < n; ++k) {
      std::string 件 = 串内容(*元素(元素们, static_cast<uint64_t>(k)));
      ASSERT_FALSE(件.empty());
      // 每件只在开头有首字节（第一件可以以续字节开头）。
      if (k > 0) EXPECT_NE(static_cast<unsigned char>(件[0]) & 0xC0, 0x80) << 可读(文本);
      for (size_t j = 1; j < 件.size(); ++j)
        EXPECT_EQ(static_cast<unsigned char>(件[j]) & 0xC0, 0x80) << 可读(文本);
      接回 += 件;
    }
    // Together with the checks on each piece, this shows that no byte is lost, repeated or moved
    // to the wrong character.
    EXPECT_EQ(接回, 文本);
    Velk_当前分配指针 = 大堆.开始();  // 每轮重用这个堆
  }
}

TEST_F(串测试, 字符串拼接接起两串的字节) {
  // The pair with zero bytes at the join must give "a\0\0b": the closing zero of the first string
  // is not copied, but zeros belonging to the content are.
  const std::pair<std::string, std::string> 情形表[] = {
      {"", ""}, {"a", ""}, {"", "b"}, {"中", "文"}, {逐字("a\0", 2), 逐字("\0b", 2)},
      {std::string(40, 'x'), std::string(23, 'y')},
  };
  for (auto& [a, b] : 情形表) {
    for (通用值 x : 两种串(a))
      for (通用值 y : 两种串(b)) {
        通用值* 之前 = Velk_当前分配指针;
        EXPECT_EQ(新串内容(Velk_字符串拼接(x, y), 之前), a + b);
      }
  }
}

TEST_F(串测试, 通字符拼接按数组顺序接起前n个元素) {
  通用值 件[] = {精确串("甲"), 堆串("b"), 精确串(""), 堆串("丙")};
  struct 情形 {
    通用值 元素元组;
    int64_t n;
    const char* 期望;
  };
  const 情形 情形表[] = {
      {元组值(件, 4), 4, "甲b丙"},
      {元组值(件, 4), 2, "甲b"},  // 只用前 n 个
      {元组值(件, 4), 0, ""},
      {元组值(nullptr, 0), 0, ""},
  };
  for (const 情形& c : 情形表) {
    // The argument is a pair of an element tuple and a count, the same shape 获取通字符 returns, which
    // is why the round trip below can pass its result straight in.
    通用值 数组单元[2] = {c.元素元组, 原语整数值(c.n)};
    通用值* 之前 = Velk_当前分配指针;
    EXPECT_EQ(新串内容(Velk_通字符拼接(元组值(数组单元, 2)), 之前), c.期望);
  }
  // 切开再接起来得到原串。
  const std::string 原文 = "\x80混合 text 与\xFF字节";
  通用值 切 = Velk_获取通字符(精确串(原文));
  通用值* 之前 = Velk_当前分配指针;
  EXPECT_EQ(新串内容(Velk_通字符拼接(切), 之前), 原文);
}

TEST_F(串测试, 超过长度上限的结果在分配之前停止) {
  static const char 字节[4] = "abc";
  const uint64_t 最长 = 字节串长度上限;  // 0xFFFFFFFE
  // The long value is one below 0xFFFFFFFF, so adding 2 overflows 32 bits and adding 1 lands on
  // 0xFFFFFFFF. The two cases are refused by different checks with different messages.
  通用值 长 = 假长串(字节, 最长), 一 = 假长串(字节, 1), 二 = 假长串(字节, 2), 空 = 假长串(字节, 0);
  EXPECT_EXIT(Velk_字符串拼接(长, 二), ::testing::ExitedWithCode(1),
              "字符串拼接结果超过运行时长度上限");
  EXPECT_EXIT(Velk_字符串拼接(长, 长), ::testing::ExitedWithCode(1),
              "字符串拼接结果超过运行时长度上限");
  EXPECT_EXIT(Velk_字符串拼接(一, 长), ::testing::ExitedWithCode(1), "字节串长度超过运行时上限");
  // 放得下上限、超过最大堆（这里设成测试堆的大小）：停在堆耗尽上，一个字节也不写。
  EXPECT_EXIT((最大堆大小 = 4096, Velk_字符串拼接(长, 空)), ::testing::ExitedWithCode(1), "主堆空间已经用尽");

  auto 通字符 = [](std::vector<通用值> 件) {
    // The closure holds its own copy of the elements, so they are still alive when it runs. It is
    // mutable because the tuple is built from a non-const pointer to them.
    return [件]() mutable {
      通用值 数组单元[2] = {元组值(件.data(), static_cast<uint32_t>(件.size())),
                          原语整数值(static_cast<int64_t>(件.size()))};
      Velk_通字符拼接(元组值(数组单元, 2));
    };
  };
  // 累加和过了 0xFFFFFFFF：在加上那个元素之前就停，不会在 32 位上绕回。
  EXPECT_EXIT(通字符({长, 二})(), ::testing::ExitedWithCode(1), "通字符拼接结果超过运行时长度上限");
  EXPECT_EXIT(通字符({长, 长, 长})(), ::testing::ExitedWithCode(1),
              "通字符拼接结果超过运行时长度上限");
  // 和恰为 0xFFFFFFFF：累加的检查放过，最后的长度检查停止。
  EXPECT_EXIT(通字符({长, 一})(), ::testing::ExitedWithCode(1), "字节串长度超过运行时上限");
  // The limit is changed inside the child process that EXPECT_EXIT starts, so the parent keeps its
  // value and nothing has to be restored.
  EXPECT_EXIT((最大堆大小 = 4096, 通字符({空, 长})()), ::testing::ExitedWithCode(1), "主堆空间已经用尽");
}

TEST_F(串测试, 新建串检查空来源和长度) {
  通用值* 之前 = Velk_当前分配指针;
  // A null source is accepted when the length is 0; with length 1 the same pointer is a fatal
  // error.
  EXPECT_EQ(新串内容(新建串(nullptr, 0), 之前), "");
  EXPECT_EXIT(新建串(nullptr, 1), ::testing::ExitedWithCode(1), "复制字节串时收到空指针");
  EXPECT_EXIT(新建串("x", 字节串长度上限 + 1), ::testing::ExitedWithCode(1),
              "字节串长度超过运行时上限");
  // Left unset on purpose for the call below, which has to stop on the length before a buffer
  // exists.
  char* 字节;
  EXPECT_EXIT(分配串(字节串长度上限 + 1, &字节), ::testing::ExitedWithCode(1),
              "字节串长度超过运行时上限");
}

TEST_F(串测试, 越界的序数和字节是致命错误) {
  struct 情形 {
    std::function<void()> 调用;
    const char* 消息;
  };
  通用值 s = 精确串("中a");  // 长度 4
  // The upper bound differs by primitive. Position 4, the length of s, is accepted when reading a
  // byte or taking the rest of the string, so those rows use 5, but a character needs at least one
  // byte, so 4 is refused there.
  const 情形 情形表[] = {
      {[&] { Velk_字符转整数(s, 整数值(5)); }, "字符串取字节：序数越界"},
      {[&] { Velk_字符转整数(s, 原语整数值(-1)); }, "字符串取字节：序数越界"},
      {[&] { Velk_字符转整数(s, 静态文本("1")); }, "字符串取字节：序数越界"},
      {[&] { Velk_子字符串从字节序数开始(s, 整数值(5)); }, "取子字符串：序数越界"},
      {[&] { Velk_子字符串从字节序数开始(s, 原语整数值(-1)); }, "取子字符串：序数越界"},
      {[&] { Velk_字符串获取字节序数当前字符(s, 整数值(4)); }, "取 UTF-8 字符：序数越界"},
      {[&] { Velk_字符串获取字节序数当前字符(s, 原语整数值(-1)); }, "取 UTF-8 字符：序数越界"},
      {[&] { Velk_字符串获取字节序数当前字符(精确串(""), 整数值(0)); }, "取 UTF-8 字符：序数越界"},
      {[] { Velk_字节转字符串(整数值(0)); }, "字节转字符串只接受一至二百五十五之间的整数"},
      {[] { Velk_字节转字符串(原语整数值(-1)); }, "字节转字符串只接受一至二百五十五之间的整数"},
      {[] { Velk_字节转字符串(整数值(256)); }, "字节转字符串只接受一至二百五十五之间的整数"},
  };
  for (const 情形& c : 情形表) EXPECT_EXIT(c.调用(), ::testing::ExitedWithCode(1), c.消息);
}

TEST_F(串测试, 不是串的参数和不合形状的通字符数组是致命错误) {
  通用值 串 = 静态文本("a");
  通用值 坏值[] = {整数值(1), 空值(), 元组值(nullptr, 0),
                  // 载荷为 0 却自称有三个字节的串
                  通用值{0, (4ull << 16) | 种类_堆字节串}};
  for (通用值 v : 坏值) {
    EXPECT_EXIT(Velk_字符串相等(串, v), ::testing::ExitedWithCode(1), "字符串相等：参数不是字符串");
    EXPECT_EXIT(Velk_是子字符串(v, 串), ::testing::ExitedWithCode(1), "是子字符串：参数不是字符串");
    EXPECT_EXIT(Velk_字符串字节长度(v), ::testing::ExitedWithCode(1),
                "字符串字节长度：参数不是字符串");
    EXPECT_EXIT(Velk_字符串拼接(v, 串), ::testing::ExitedWithCode(1), "字符串拼接：参数不是字符串");
    EXPECT_EXIT(Velk_获取通字符(v), ::testing::ExitedWithCode(1), "获取通字符：参数不是字符串");
  }

  通用值 件[2] = {串, 整数值(7)};
  // The values are captured by copy and the pair is built inside the call, so its storage lasts as
  // long as the primitive uses it.
  auto 数组 = [](通用值 元素元组, 通用值 n) {
    return [=] {
      通用值 单元[2] = {元素元组, n};
      Velk_通字符拼接(元组值(单元, 2));
    };
  };
  const char* 不是数组 = "通字符拼接：参数不是通字符数组";
  // The count may be smaller than the tuple, as an earlier test shows, but not larger or negative.
  // A bad element inside a well-formed array gets its own message further down.
  EXPECT_EXIT(数组(元组值(件, 1), 整数值(2))(), ::testing::ExitedWithCode(1), 不是数组);
  EXPECT_EXIT(数组(元组值(件, 1), 原语整数值(-1))(), ::testing::ExitedWithCode(1), 不是数组);
  EXPECT_EXIT(数组(元组值(nullptr, 0), 整数值(1))(), ::testing::ExitedWithCode(1), 不是数组);
  EXPECT_EXIT(数组(串, 整数值(0))(), ::testing::ExitedWithCode(1), 不是数组);
  EXPECT_EXIT(Velk_通字符拼接(串), ::testing::ExitedWithCode(1), 不是数组);
  EXPECT_EXIT(数组(元组值(件, 2), 整数值(2))(), ::testing::ExitedWithCode(1),
              "通字符拼接：元素不是字符串");
}

TEST_F(串测试, 原语造的串放不进堆时放在堆外_超过最大堆时停在堆耗尽上) {
  // Far too small for a 200-byte string, so the calls below can succeed only if their results are
  // placed outside it.
  测试堆 小堆{8};
  通用值 长 = 精确串(std::string(200, 'z'));
  EXPECT_EQ(串内容(Velk_子字符串从字节序数开始(长, 整数值(1))), std::string(199, 'z'));
  通用值 字符 = Velk_获取通字符(长);
  EXPECT_EQ(取整数(*元素(字符, 1)), 200);
  EXPECT_EQ(串内容(*元素(*元素(字符, 0), 199)), "z");
  // Releases what the successful calls placed outside the heap before the limit is lowered for the
  // failing ones.
  释放堆外分配();
  // Here the limit is lowered in the test process itself, so that both exit checks inherit it. It
  // has to be put back at the end, or later tests would run with it.
  uint64_t 原最大 = 最大堆大小;
  最大堆大小 = 8;
  EXPECT_EXIT(Velk_子字符串从字节序数开始(长, 整数值(0)), ::testing::ExitedWithCode(1),
              "主堆空间已经用尽");
  EXPECT_EXIT(Velk_获取通字符(长), ::testing::ExitedWithCode(1), "主堆空间已经用尽");
  最大堆大小 = 原最大;
}
