// 串库的原语：按 UTF-8 字符的前后缀、去除、子串、长度、搜索、查找替换、模糊子序列、文字形式、
// 间合、串组相等、串与字符列的互转，以及路径按分隔字节的切分。
//
// 参照是字符列上的写法（字符串术原先的定义）：先把串切成字符（首字节连同紧随的续字节，开头
// 零散的续字节自成一个），在字符的向量上照原来的式子做。表格里的情形专挑字符边界：开头、中间、
// 结尾的零散续字节，孤立的首字节，零字节，重叠的模式，比文本长的模式，在两端的模式；另有一个
// 种子固定的随机对照，在几万个由这些片段拼成的串上逐个原语与参照比较。
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "测试支持.h"

namespace {

using 字符列 = std::vector<std::string>;

// ---- 参照：字符列上的写法 ----

constexpr bool 续(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Splits so that joining the pieces gives back s byte for byte, and no piece is empty. The first
// byte is taken whatever it is, which is how leading continuation bytes become one piece:
// "\x80\x80" followed by "ab" gives three pieces, "\x80\x80", "a" and "b".
字符列 切(const std::string& s) {
  字符列 r;
  for (size_t i = 0; i < s.size();) {
    size_t j = i + 1;
    while (j < s.size() && 续(s[j])) ++j;
    r.push_back(s.substr(i, j - i));
    i = j;
  }
  return r;
}

// Joins the half-open range from 起 up to but not including 止; equal bounds give an empty string.
std::string 合(const 字符列& c, size_t 起, size_t 止) {
  std::string r;
  for (size_t i = 起; i < 止; ++i) r += c[i];
  return r;
}

// 以起否：前缀的每个字符依次等于测试列从 i 起的字符。
bool 以起(const 字符列& p, const 字符列& t, size_t i) {
  // The subtraction is unsigned, so i must not exceed t.size(). Callers pass 0, an index inside t,
  // or a difference whose sign they have already checked.
  if (p.size() > t.size() - i) return false;
  for (size_t k = 0; k < p.size(); ++k)
    if (p[k] != t[i + k]) return false;
  return true;
}

std::string 参查找替换(const std::string& 文本, const std::string& 查找, const std::string& 替换) {
  字符列 t = 切(文本), f = 切(查找);
  // An empty pattern would match everywhere and advance i by zero, so the loop below would not
  // end.
  if (f.empty()) return 文本;
  std::string r;
  for (size_t i = 0; i < t.size();) {
    if (以起(f, t, i)) {
      r += 替换;
      // Skipping the whole match and appending 替换 straight to the result keeps matches from
      // overlapping and replacements from being searched again. For "aaa" with "aa" to "b", the
      // match at 0 moves i to 2 and the last "a" is copied, giving "ba".
      i += f.size();
    } else {
      r += t[i++];
    }
  }
  return r;
}

bool 参开头(const std::string& p, const std::string& s) { return 以起(切(p), 切(s), 0); }

bool 参结尾(const std::string& p, const std::string& s) {
  字符列 a = 切(p), b = 切(s);
  // The size test must come first: with a longer suffix, b.size() - a.size() would wrap to a huge
  // index.
  return a.size() <= b.size() && 以起(a, b, b.size() - a.size());
}

// Only the number of characters in p matters, not whether s starts with them: removing "xyz" from
// the three characters of "\x80\x80" "ab" leaves an empty string, while "xyzw" asks for four and
// gives nullopt.
std::optional<std::string> 参去开头(const std::string& p, const std::string& s) {
  size_t k = 切(p).size();
  字符列 c = 切(s);
  if (k > c.size()) return std::nullopt;
  return 合(c, k, c.size());
}

// Mirrors 参去开头 by dropping the same count from the end, again without comparing contents.
std::optional<std::string> 参去结尾(const std::string& p, const std::string& s) {
  size_t k = 切(p).size();
  字符列 c = 切(s);
  if (k > c.size()) return std::nullopt;
  return 合(c, 0, c.size() - k);
}

// 放 始（为负或多于字符数：索引异常），再 取 (终 − 始)：0 得空，为负得全部，多了到末尾。
std::optional<std::string> 参子串(int64_t 始, int64_t 终, const std::string& s) {
  字符列 c = 切(s);
  // Subtracting as unsigned avoids signed overflow. For 始 = 1 and 终 = INT64_MIN the result wraps
  // to INT64_MAX, a large positive count that is then cut at the end of the string.
  int64_t 个数 = static_cast<int64_t>(static_cast<uint64_t>(终) - static_cast<uint64_t>(始));
  // 始 equal to the character count is allowed and gives an empty string; one more is nullopt.
  if (始 < 0 || static_cast<uint64_t>(始) > c.size()) return std::nullopt;
  // 止 starts at the end of the string, so a negative count or one larger than what is left falls
  // through both tests below and keeps the whole remainder.
  size_t 起 = static_cast<size_t>(始), 止 = c.size();
  if (个数 == 0) 止 = 起;
  else if (个数 > 0 && static_cast<uint64_t>(个数) < c.size() - 起) 止 = 起 + static_cast<size_t>(个数);
  return 合(c, 起, 止);
}

// 候选位置 0…n−1（从右时倒过来），第一个以起的得它的序数；没有得 −1。
int64_t 参搜索(bool 从左, const std::string& 模式, const std::string& s) {
  // Candidates are the n character positions, so an empty pattern finds 0 from the left or n − 1
  // from the right, but nothing in an empty string. Offsets too near the end are rejected by the
  // length test in 以起.
  字符列 c = 切(s), p = 切(模式);
  int64_t n = static_cast<int64_t>(c.size());
  for (int64_t k = 0; k < n; ++k) {
    int64_t i = 从左 ? k : n - 1 - k;
    if (以起(p, c, static_cast<size_t>(i))) return i;
  }
  return -1;
}

// Greedy matching is enough for a subsequence: taking the earliest equal character leaves the most
// text for the rest. Whole characters are compared, so "a" does not match "a\x80".
bool 参模糊(const std::string& 查询, const std::string& 目标) {
  字符列 q = 切(查询), t = 切(目标);
  size_t i = 0;
  for (const std::string& x : t)
    if (i < q.size() && q[i] == x) ++i;
  return i == q.size();
}

// Looks at the first byte of each character, so a continuation byte attached to an ASCII letter
// does not count, but one at the very start of the string does.
bool 参非阿斯基(const std::string& s) {
  for (const std::string& c : 切(s))
    if (static_cast<unsigned char>(c[0]) > 127) return true;
  return false;
}

std::string 参表示(const std::string& s) {
  字符列 c = 切(s);
  std::string r = "『";
  for (size_t i = 0; i < c.size(); ++i) {
    // Comparisons are against whole characters. A newline followed by a stray continuation byte is
    // a different character and is copied unchanged.
    if (c[i] == "\n") r += "「：换行：」";
    else if (c[i] == "\t") r += "「：制表：」";
    else if (c[i] == "』") r += "「：』：」";
    else if (c[i] == "「" && i + 1 < c.size() && c[i + 1] == "：") r += "「：「：：」", ++i;
    else r += c[i];
  }
  return r + "』";
}

// ---- 夹具 ----

class 串库测试 : public ::testing::Test {
 protected:
  测试堆 堆{1 << 16};

  // 放在恰好 长度 + 1 字节的缓冲区里的静态串：读过结尾零字节的原语在消毒器构建里会被抓到。
  通用值 精确串(const std::string& 内容) {
    auto 缓冲 = std::make_unique<char[]>(内容.size() + 1);
    if (!内容.empty()) std::memcpy(缓冲.get(), 内容.data(), 内容.size());
    缓冲[内容.size()] = '\0';
    通用值 v = 静态字节串值(缓冲.get(), static_cast<uint32_t>(内容.size()));
    // The fixture owns the bytes that v points to. Growing the vector moves the unique_ptr and not
    // its buffer, so earlier values stay valid until 复位 or the end of the test.
    缓冲们_.push_back(std::move(缓冲));
    return v;
  }

  // 用过的堆清零、分配指针退回开头：随机对照的每一轮从空堆开始。
  void 复位() {
    // Values made before this call must not be used after it: their heap slots are zeroed and
    // reused, and the static buffers are freed below.
    std::memset(static_cast<void*>(堆.开始()), 0, 堆.已用槽位() * sizeof(通用值));
    Velk_当前分配指针 = 堆.开始();
    缓冲们_.clear();
  }

  // 真正的列：单元（构造器 2，两个字段）一个接一个，最后是 罄。
  通用值 列(const std::vector<通用值>& 元素们, 通用值 末尾 = 无字段构造器值(1)) {
    // Cells are built from the last element back so that each tail exists before the cell that
    // points to it. 末尾 lets a test attach something that is not a list; with no elements it is
    // returned as it is.
    通用值 v = 末尾;
    for (size_t i = 元素们.size(); i-- > 0;) {
      通用值* p = 分配槽位(2);
      p[0] = 元素们[i];
      p[1] = v;
      v = 构造器值(p, 2, 2);
    }
    return v;
  }
  通用值 串列(const std::vector<std::string>& 内容们) {
    std::vector<通用值> v;
    for (const std::string& s : 内容们) v.push_back(精确串(s));
    return 列(v);
  }

 private:
  std::vector<std::unique_ptr<char[]>> 缓冲们_;
};

// 结果是新的堆串（在调用前的分配指针处），内容之后是零字节。
std::string 新串(通用值 r, 通用值* 调用前指针) {
  EXPECT_EQ(取种类(r), 种类_堆字节串);
  // EXPECT_EQ does not leave the function, so this return keeps the checks below from reading the
  // bytes of a value that is not a heap string.
  if (取种类(r) != 种类_堆字节串) return "〔不是堆字节串〕";
  // Equality with the earlier pointer shows that the string was the first thing allocated by the
  // call. Callers must therefore build heap arguments before they record the pointer; 精确串 does not
  // move it.
  EXPECT_EQ(取指针(r), 调用前指针);
  EXPECT_EQ(字节串字节(r)[字节串长度(r)], '\0');
  return 串内容(r);
}

// 库的真值：标签字 0。
bool 库真(通用值 r) {
  EXPECT_EQ(r.标签, 0u);
  return 取爻(r);
}

// Compares payload and tag, not content: two strings with equal bytes at different addresses are
// different here. The tests use it to show that an argument came back itself, or that the result
// is exactly a given marker value.
bool 同一值(通用值 a, 通用值 b) { return a.载荷 == b.载荷 && a.标签 == b.标签; }

// The explicit length keeps zero bytes, where building a std::string from a bare literal would
// stop at the first one.
std::string 逐字(const char* p, size_t n) { return std::string(p, n); }

}  // namespace

// ---- 查找替换 ----

TEST_F(串库测试, 查找替换只在字符边界上匹配_不重叠_替换进来的不再查找) {
  struct 情形 {
    std::string 文本, 查找, 替换, 期望;
  };
  // Literals such as "\x80" "ab" are split because a hex escape takes in as many hex digits as
  // follow it, and a and b are hex digits.
  const 情形 情形表[] = {
      {"a.md", ".md", ".html", "a.html"},
      {"x.md)\x80", ".md)", "!", "x.md)\x80"},  // 最后一个字符是 ")\x80"
      {"x.md)\x80.md)", ".md)", "!", "x.md)\x80!"},
      {"aaa", "aa", "b", "ba"},                 // 重叠：从左，不重叠
      {"aaaa", "aa", "b", "bb"},
      {"aa", "a", "aa", "aaaa"},                // 替换进来的不再查找
      {"\x80\x80" "ab", "\x80", "!", "\x80\x80" "ab"},  // 开头的零散续字节是一个字符
      {"\x80\x80" "ab", "\x80\x80", "!", "!ab"},
      {"a\x80" "a\x80", "\x80", "!", "a\x80" "a\x80"},  // 以续字节开头的模式只能在 0 处
      {"a\x80" "ba", "a", "!", "a\x80" "b!"},
      {"ab\x80", "b", "!", "ab\x80"},
      {"\xC3", "\xC3", "!", "!"},                 // 孤立的首字节
      {"a\xC3" "b", "\xC3", "!", "a!b"},
      {"\xE4\xB8" "a", "\xE4", "!", "\xE4\xB8" "a"},  // 不完整的字符
      {逐字("a\0b\0", 4), 逐字("\0", 1), "-", "a-b-"},
      {"中文中", "中", "", "文"},                 // 两端
      {"ab", "abc", "z", "ab"},
      {"", "a", "z", ""},
  };
  for (const 情形& c : 情形表) {
    EXPECT_EQ(参查找替换(c.文本, c.查找, c.替换), c.期望) << 可读(c.文本);  // 表本身与参照一致
    // Searching by bytes alone would give a different answer in several rows: in "x.md)\x80" the
    // bytes of ".md)" are present, but the last character is ")\x80", so nothing may be replaced.
    通用值 r = Velk_串查找替换(精确串(c.文本), 精确串(c.查找), 精确串(c.替换));
    EXPECT_EQ(串内容(r), c.期望) << 可读(c.文本) << " / " << 可读(c.查找);
  }
}

TEST_F(串库测试, 查找替换什么也没换时返回文本本身_换了是一次分配的新串) {
  通用值 文本 = 精确串("x.md)\x80");
  // Recorded once for both calls below, so the later comparison covers the failed search and the
  // empty pattern together.
  通用值* 之前 = Velk_当前分配指针;
  EXPECT_TRUE(同一值(Velk_串查找替换(文本, 精确串(".md)"), 精确串("!")), 文本));
  EXPECT_TRUE(同一值(Velk_串查找替换(文本, 精确串(""), 精确串("!")), 文本));  // 空的查找串
  EXPECT_EQ(Velk_当前分配指针, 之前);  // 没有分配

  通用值 有 = 精确串("a.md b.md");
  之前 = Velk_当前分配指针;
  通用值 r = Velk_串查找替换(有, 精确串(".md"), 精确串(".html"));
  EXPECT_EQ(新串(r, 之前), "a.html b.html");
  // The result has 13 bytes, and 14 counts the closing zero as well. An advance of exactly one
  // such object rules out a temporary string or leftover space.
  EXPECT_EQ(Velk_当前分配指针 - 之前, static_cast<ptrdiff_t>(字节串对象槽位数(14)));
}

// ---- 前后缀、去除 ----

TEST_F(串库测试, 前后缀按字符比较_得库的真值) {
  struct 情形 {
    std::string 缀, 串;
    bool 开头, 结尾;
  };
  const 情形 情形表[] = {
      {"", "abc", true, true},
      {"", "\x80", true, true},
      {"ab", "abc", true, false},
      {"bc", "abc", false, true},
      {"abc", "ab", false, false},
      {"a", "a\x80" "b", false, false},          // "a\x80" 是一个字符
      {"a\x80", "a\x80" "b", true, false},
      {"b", "ab\x80", false, false},             // 最后一个字符是 "b\x80"
      {"\x80", "ab\x80", false, false},          // 以续字节开头的后缀只能是整个串
      {"ab\x80", "ab\x80", true, true},
      {"\x80", "\x80\x80" "a", false, false},
      {"\x80\x80", "\x80\x80" "a", true, false},
      {"\x80", "\x80", true, true},
      {"\xE4", "\xE4\xB8" "a", false, false},
      {逐字("\0", 1), 逐字("\0a\0", 3), true, true},
      {"中", "中文中", true, true},
  };
  for (const 情形& c : 情形表) {
    // The table is checked against the reference with ASSERT, so a wrong row stops the test before
    // the primitives are judged by it. The EXPECT lines that follow let the remaining rows run
    // after a failure.
    ASSERT_EQ(参开头(c.缀, c.串), c.开头) << 可读(c.缀) << " / " << 可读(c.串);
    ASSERT_EQ(参结尾(c.缀, c.串), c.结尾) << 可读(c.缀) << " / " << 可读(c.串);
    EXPECT_EQ(库真(Velk_串开头是它吗(精确串(c.缀), 精确串(c.串))), c.开头) << 可读(c.缀) << " / " << 可读(c.串);
    EXPECT_EQ(库真(Velk_串结尾是它吗(精确串(c.缀), 精确串(c.串))), c.结尾) << 可读(c.缀) << " / " << 可读(c.串);
  }
}

TEST_F(串库测试, 去除前后缀按字符数去掉_字符不够时得空值) {
  struct 情形 {
    std::string 缀, 串;
    std::optional<std::string> 去开头, 去结尾;
  };
  // An empty result and std::nullopt are different outcomes: the first must be a new empty string,
  // the second the null value. Removing exactly as many characters as there are gives the former,
  // one more gives the latter.
  const 情形 情形表[] = {
      {"a", "\x80\x80" "ab", "ab", "\x80\x80" "a"},
      {"xyz", "\x80\x80" "ab", "", ""},
      {"xyzw", "\x80\x80" "ab", std::nullopt, std::nullopt},
      {"\x80\x80\x80", "a\x80" "b", "b", "a\x80"},  // 缀是一个字符
      {"z", "ab\x80", "b\x80", "a"},
      {"中", 逐字("a\0\xC3", 3), 逐字("\0\xC3", 2), 逐字("a\0", 2)},
      {"", "ab", "ab", "ab"},
      {"ab", "\x80", std::nullopt, std::nullopt},
      {"a", "", std::nullopt, std::nullopt},
  };
  for (const 情形& c : 情形表) {
    ASSERT_EQ(参去开头(c.缀, c.串), c.去开头);
    ASSERT_EQ(参去结尾(c.缀, c.串), c.去结尾);
    for (int 哪头 = 0; 哪头 < 2; ++哪头) {
      const std::optional<std::string>& 期望 = 哪头 == 0 ? c.去开头 : c.去结尾;
      // Both arguments are made before the pointer is recorded, because 新串 expects the result at
      // that address.
      通用值 缀 = 精确串(c.缀), 串 = 精确串(c.串);
      通用值* 之前 = Velk_当前分配指针;
      通用值 r = 哪头 == 0 ? Velk_去除串开头(缀, 串) : Velk_去除串结尾(缀, 串);
      if (期望) EXPECT_EQ(新串(r, 之前), *期望) << 哪头 << " " << 可读(c.缀) << " / " << 可读(c.串);
      else EXPECT_TRUE(同一值(r, 空值())) << 哪头 << " " << 可读(c.缀) << " / " << 可读(c.串);
    }
  }
}

// ---- 子串、长度、搜索 ----

TEST_F(串库测试, 子串先放掉始个字符再取终减始个_始越界得空值) {
  struct 情形 {
    int64_t 始, 终;
    std::string 串;
    std::optional<std::string> 期望;
  };
  // Positions count characters, not bytes: in "a\x80" "b\x80" position 1 is byte 2. Rows with 终
  // below 始 pin down that a negative count means the rest of the string, not an empty one.
  const 情形 情形表[] = {
      {0, 2, "\x80\x80" "ab", "\x80\x80" "a"},
      {1, 9, "a\x80" "b\x80", "b\x80"},           // 终超过末尾
      {2, 2, "a\x80" "b\x80", ""},                // 始 = 字符数
      {3, 0, "a\x80" "b\x80", std::nullopt},      // 始 > 字符数
      {1, 0, "a\x80" "b\x80", "b\x80"},           // 个数为负：始之后的全部
      {-1, 2, "abc", std::nullopt},
      {1, 1, "abc", ""},
      {0, 1, 逐字("\xE4\xB8" "a\0", 4), "\xE4\xB8"},
      {3, 4, 逐字("\xE4\xB8" "a\0", 4), ""},
      {1, INT64_MIN, "abc", "bc"},                // 终 − 始 回绕成很大的正数：到末尾
      {INT64_MIN, 0, "abc", std::nullopt},
  };
  for (const 情形& c : 情形表) {
    ASSERT_EQ(参子串(c.始, c.终, c.串), c.期望) << c.始 << " " << c.终;
    通用值 串 = 精确串(c.串);
    通用值* 之前 = Velk_当前分配指针;
    通用值 r = Velk_获取子字符串(原语整数值(c.始), 原语整数值(c.终), 串);
    if (c.期望) EXPECT_EQ(新串(r, 之前), *c.期望) << c.始 << " " << c.终 << " " << 可读(c.串);
    else EXPECT_TRUE(同一值(r, 空值())) << c.始 << " " << c.终 << " " << 可读(c.串);
  }
  // 序数按载荷读：空值和库的阴是 0，库的阳是 1。
  EXPECT_EQ(串内容(Velk_获取子字符串(空值(), 整数值(2), 精确串("abcd"))), "ab");
  // The false value ends the range at 0, so the count is 0 − 1 = −1 and the rest after the first
  // character is returned. On the next line true acts as 1 and gives a count of one.
  EXPECT_EQ(串内容(Velk_获取子字符串(整数值(1), 库爻值(false), 精确串("abcd"))), "bcd");
  EXPECT_EQ(串内容(Velk_获取子字符串(整数值(0), 库爻值(true), 精确串("abcd"))), "a");
}

TEST_F(串库测试, 长度是首字节数_开头有零散续字节时加一) {
  struct 情形 {
    std::string 串;
    int64_t 长度;
  };
  // In the longest row the 16 ASCII bytes count 16, the four stray continuation bytes join "f" and
  // add nothing, and the final character makes 17.
  const 情形 情形表[] = {
      {"", 0}, {"\x80", 1}, {"\x80\x80" "ab", 3}, {"a\x80" "b", 2}, {"ab\x80", 2},
      {"\xC3", 1}, {逐字("\0\0", 2), 2}, {"中a", 2}, {"𝄞é", 2},
      {"0123456789abcdef\x80\x80\x80\x80中", 17},  // 跨过八字节的块
  };
  for (const 情形& c : 情形表) {
    ASSERT_EQ(static_cast<int64_t>(切(c.串).size()), c.长度);
    通用值 r = Velk_串长度(精确串(c.串));
    // The whole tag is compared, not just the kind, so extra bits in it would fail too.
    EXPECT_EQ(r.标签, 种类_整数);
    EXPECT_EQ(取整数(r), c.长度) << 可读(c.串);
  }
}

TEST_F(串库测试, 搜索得模式开头的字符序数_从右得最后一处) {
  struct 情形 {
    std::string 模式, 串;
    int64_t 从左, 从右;
  };
  // For "aba" in "abababa\x80" the last character is "a\x80", so the match at 4 is lost and the
  // rightmost is 2. For "aab" in "aaab\x80" "aab" the result is character 4, although the match
  // starts at byte 5.
  const 情形 情形表[] = {
      {"/", "a/b/c", 1, 3},
      {"", "abc", 0, 2},
      {"", "", -1, -1},
      {"a", "", -1, -1},
      {"aa", "aaa", 0, 1},
      {"aba", "abababa", 0, 4},                    // 重叠，长模式走反向的 KMP
      {"aba", "abababa\x80", 0, 2},
      {"a\x80", "a\x80" "a\x80", 0, 1},
      {"a", "ba\x80" "a", 2, 2},
      {"\x80\x80", "\x80\x80" "ab", 0, 0},
      {"\x80", "\x80\x80" "ab", -1, -1},
      {"\x80", "a\x80", -1, -1},
      {".md)", "x.md)\x80.md)", 5, 5},
      {".md)", ".md)\x80", -1, -1},
      {"中", "中\x80中", 1, 1},
      {逐字("\0", 1), 逐字("a\0b\0", 4), 1, 3},
      {"abc", "ab", -1, -1},
      {"aab", "aaab\x80" "aab", 4, 4},
  };
  for (const 情形& c : 情形表) {
    ASSERT_EQ(参搜索(true, c.模式, c.串), c.从左) << 可读(c.模式) << " / " << 可读(c.串);
    ASSERT_EQ(参搜索(false, c.模式, c.串), c.从右) << 可读(c.模式) << " / " << 可读(c.串);
    通用值 左 = Velk_串从左搜索(精确串(c.模式), 精确串(c.串));
    通用值 右 = Velk_串从右搜索(精确串(c.模式), 精确串(c.串));
    EXPECT_EQ(取整数(左), c.从左) << 可读(c.模式) << " / " << 可读(c.串);
    EXPECT_EQ(取整数(右), c.从右) << 可读(c.模式) << " / " << 可读(c.串);
  }
}

// ---- 模糊子序列、非 ASCII、表示串 ----

TEST_F(串库测试, 模糊子序列与非阿斯基按字符判断_得库的真值) {
  struct 模糊情形 {
    std::string 查询, 目标;
    bool 期望;
  };
  // A query character has to equal a whole target character, so "\x80" is found when it leads the
  // target but not when it follows "a".
  const 模糊情形 模糊表[] = {
      {"ace", "abcde", true}, {"aec", "abcde", false}, {"", "", true}, {"x", "", false},
      {"a", "a\x80", false},     // 目标的字符是 "a\x80"
      {"a\x80", "ba\x80", true}, {"\x80", "\x80" "a", true}, {"\x80", "a\x80", false},
      {"中字", "中文字", true},
  };
  for (const 模糊情形& c : 模糊表) {
    ASSERT_EQ(参模糊(c.查询, c.目标), c.期望);
    EXPECT_EQ(库真(Velk_串是模糊子序列吗(精确串(c.查询), 精确串(c.目标))), c.期望)
        << 可读(c.查询) << " / " << 可读(c.目标);
  }
  struct 非阿斯基情形 {
    std::string 串;
    bool 期望;
  };
  // 0x7F is the largest byte that still counts as ASCII. A lone lead byte such as "\xC3" counts as
  // non-ASCII even though its sequence is incomplete.
  const 非阿斯基情形 非阿斯基表[] = {
      {"", false}, {"abc~\x7f", false}, {"a\x80", false},  // 跟在 ASCII 后面的续字节不算
      {"abcdefgh\xBF\xBF", false}, {"\x80", true}, {"ab\xC3", true}, {"abcdefghij中", true},
  };
  for (const 非阿斯基情形& c : 非阿斯基表) {
    ASSERT_EQ(参非阿斯基(c.串), c.期望);
    EXPECT_EQ(库真(Velk_串含非阿斯基字符吗(精确串(c.串))), c.期望) << 可读(c.串);
  }
}

TEST_F(串库测试, 表示串转义换行制表闭括号和紧接冒号的开括号) {
  // The table holds inputs alone and expected values come from 参表示, which is why the test ends by
  // checking the reference against a result written out by hand.
  const std::string 情形表[] = {
      "", "a\nb", "\t", "」』", "「：", "「a", "「", "『x「「：", "\n\x80", "「\x80：", "』\x80", "「：」",
  };
  for (const std::string& s : 情形表) {
    通用值 串 = 精确串(s);
    通用值* 之前 = Velk_当前分配指针;
    EXPECT_EQ(新串(Velk_表示串(串), 之前), 参表示(s)) << 可读(s);
  }
  EXPECT_EQ(参表示("「：\n"), "『「：「：：」「：换行：」』");  // 参照本身
}

// ---- 列：转换、间合、串组相等 ----

TEST_F(串库测试, 串转通字符造单元和罄_通字符转串接回原串) {
  const std::string 情形表[] = {"", "\x80\x80" "ab", "a\x80" "b", 逐字("\0中\xC3", 5), "𝄞"};
  for (const std::string& s : 情形表) {
    通用值 v = Velk_串转通字符(精确串(s));
    std::vector<std::string> 元素们;
    // The walk consumes v and stops at the first value that is not a two-field cell. The checks
    // after the loop then require that value to be the proper empty list, not some other tail.
    for (; 是构造器(v) && 取计数(v) == 2; v = *元素(v, 1)) {
      EXPECT_EQ(v.标签, 0x2020Du);
      EXPECT_EQ(取种类(*元素(v, 0)), 种类_堆字节串);
      元素们.push_back(串内容(*元素(v, 0)));
    }
    EXPECT_EQ(v.标签, 0x1000Du);
    EXPECT_EQ(v.载荷, 0u);
    EXPECT_EQ(元素们, 切(s)) << 可读(s);

    // A fresh list is needed because v now stands at its end. Joining it must restore s exactly,
    // including malformed bytes.
    通用值 列值 = Velk_串转通字符(精确串(s));
    通用值* 之前 = Velk_当前分配指针;
    EXPECT_EQ(新串(Velk_通字符转串(列值), 之前), s);
  }
}

TEST_F(串库测试, 间合在相邻元素之间放分隔符) {
  struct 情形 {
    std::string 分隔符;
    std::vector<std::string> 元素们;
    std::string 期望;
  };
  // In the last row the empty element still has a separator on each side, so "\x80" appears twice
  // in a row. The bytes are joined without regard to character boundaries.
  const 情形 情形表[] = {
      {",", {}, ""}, {",", {"x"}, "x"}, {", ", {"a", "b", "c"}, "a, b, c"}, {"", {"a", "b"}, "ab"},
      {"\x80", {"a", "", "\xC3"}, "a\x80\x80\xC3"},
  };
  for (const 情形& c : 情形表) {
    通用值 列值 = 串列(c.元素们);
    通用值* 之前 = Velk_当前分配指针;
    EXPECT_EQ(新串(Velk_间合(精确串(c.分隔符), 列值), 之前), c.期望);
  }
}

TEST_F(串库测试, 不合形状的列和不是串的元素得没有处理) {
  通用值 a = 精确串("a"), b = 精确串("b");
  通用值 罄 = 无字段构造器值(1);
  // Holds the same two fields as a real cell, but it is passed as a tuple, so code that checks
  // just the field count would wrongly accept it.
  通用值 二元组单元[2] = {a, 罄};
  const 通用值 坏列[] = {
      整数值(5),
      无字段构造器值(2),                       // 编号对、没有字段
      元组值(二元组单元, 2),                   // 两个元素的元组不是单元
      列({a}, 整数值(9)),                      // 尾巴不是列
      列({a, 整数值(1)}),                      // 元素不是串
      列({a}, 精确串("")),
  };
  通用值 好列 = 列({a, b}), 逗号 = 精确串(",");
  for (通用值 v : 坏列) {
    // Recorded for each bad value, so the check after the three calls shows that none of them
    // allocated before giving up. The joins report this with the null value, the comparison with
    // −1, as its normal answers are truth values.
    通用值* 之前 = Velk_当前分配指针;
    EXPECT_TRUE(同一值(Velk_通字符转串(v), 空值()));
    EXPECT_TRUE(同一值(Velk_间合(逗号, v), 空值()));
    EXPECT_TRUE(同一值(Velk_串组相等(v, 好列), 整数值(-1)));
    EXPECT_EQ(Velk_当前分配指针, 之前);  // 一个字节也没有分配
  }
  // 分隔符不是串：即使只有一个元素也交给按列的写法。
  EXPECT_TRUE(同一值(Velk_间合(整数值(5), 列({a})), 空值()));
}

TEST_F(串库测试, 串组相等逐格比较_第一处不同之后不看) {
  通用值 a = 精确串("a"), b = 精确串("b"), a续 = 精确串("a\x80");
  通用值 罄 = 无字段构造器值(1);
  struct 情形 {
    通用值 甲, 乙;
    std::optional<bool> 期望;  // 没有：没有处理
  };
  // Comparison runs cell by cell and stops at the first difference, so a bad element or tail
  // beyond it is not noticed. With equal heads and a bad tail, the tail is reached and the answer
  // is −1.
  const 情形 情形表[] = {
      {罄, 罄, true},
      {列({a, b}), 列({a, b}), true},
      {列({a, b}), 列({a}), false},
      {列({a}), 列({a, b}), false},
      {列({a续}), 列({a}), false},
      {列({a, 整数值(1)}), 列({b, 整数值(2)}), false},  // 不同在不是串的元素之前
      {列({a}, 整数值(7)), 列({b}), false},              // 不同在坏尾巴之前
      {列({a}, 整数值(7)), 列({a}), std::nullopt},
      {列({a}), 整数值(5), std::nullopt},
      {罄, 整数值(5), std::nullopt},
      {列({整数值(1)}), 罄, false},                       // 乙先完：不看甲的元素
  };
  for (const 情形& c : 情形表) {
    通用值 r = Velk_串组相等(c.甲, c.乙);
    // This tests whether the optional holds a value, not the bool inside it; an expected false
    // also takes this branch.
    if (c.期望) EXPECT_EQ(库真(r), *c.期望);
    else EXPECT_TRUE(同一值(r, 整数值(-1)));
  }
}

// ---- 路径 ----

TEST_F(串库测试, 路径在最后一个分隔字节处切开_不看字符边界) {
  struct 情形 {
    std::string 路径, 前段, 后段;
  };
  // The separator is left out of both halves except when it is the first byte: then the front is
  // empty and the back keeps the whole path. "a//b" splits at the second slash, so the front keeps
  // the first.
  const 情形 情形表[] = {
      {"文档/Velk赋/\x80\x80名.md", "文档/Velk赋", "\x80\x80名.md"},
      {"a/\x80", "a", "\x80"},
      {"a/b/c.md", "a/b", "c.md"},
      {"a/b/", "a/b", ""},
      {"a//b", "a/", "b"},
      {"/c.md", "", "/c.md"},  // 分隔符在开头：后段是整个路径
      {"/", "", "/"},
      {"c.md", "", "c.md"},
      {"", "", ""},
  };
  for (const 情形& c : 情形表) {
    通用值 路径 = 精确串(c.路径), 隔 = 精确串("/");
    EXPECT_EQ(串内容(Velk_串最后字节前段(路径, 隔)), c.前段) << 可读(c.路径);
    EXPECT_EQ(串内容(Velk_串最后字节后段(路径, 隔)), c.后段) << 可读(c.路径);
  }
  通用值 无分隔 = 精确串("c.md");
  // Without a separator the path itself comes back, not a copy.
  EXPECT_TRUE(同一值(Velk_串最后字节后段(无分隔, 精确串("/")), 无分隔));
  // EXPECT_EXIT runs the call in a child process, so the exit with code 1 does not end the test
  // program, and the message is matched against its standard error.
  EXPECT_EXIT(Velk_串最后字节前段(无分隔, 精确串("//")), ::testing::ExitedWithCode(1),
              "分隔符不是单字节的串");
  EXPECT_EXIT(Velk_串最后字节后段(无分隔, 精确串("")), ::testing::ExitedWithCode(1),
              "分隔符不是单字节的串");
}

// ---- 停止 ----

TEST_F(串库测试, 不是串的参数停在获取通字符的消息上) {
  通用值 s = 精确串("ab");
  // The last value carries the heap string tag for three bytes plus the closing zero, but its
  // payload is null. A check of the kind alone would accept it.
  const 通用值 坏值[] = {整数值(1), 空值(), 通用值{0, (4ull << 16) | 种类_堆字节串}};
  for (通用值 v : 坏值) {
    // The bad value moves between argument positions, and each call must end with the same
    // message, whichever primitive was entered.
    const std::function<void()> 调用们[] = {
        [&] { Velk_串转通字符(v); },
        [&] { Velk_串开头是它吗(v, s); },
        [&] { Velk_串结尾是它吗(s, v); },
        [&] { Velk_去除串开头(v, s); },
        [&] { Velk_去除串结尾(s, v); },
        [&] { Velk_获取子字符串(整数值(0), 整数值(1), v); },
        [&] { Velk_串长度(v); },
        [&] { Velk_串从左搜索(v, s); },
        [&] { Velk_串从右搜索(s, v); },
        [&] { Velk_串是模糊子序列吗(s, v); },
        [&] { Velk_串含非阿斯基字符吗(v); },
        [&] { Velk_串查找替换(s, v, s); },
        [&] { Velk_串查找替换(s, 精确串(""), v); },  // 查找串为空也先读替换串
        [&] { Velk_表示串(v); },
        [&] { Velk_串最后字节前段(v, 精确串("/")); },
        [&] { Velk_串最后字节后段(v, 精确串("/")); },
    };
    for (const auto& 调用 : 调用们)
      EXPECT_EXIT(调用(), ::testing::ExitedWithCode(1), "获取通字符：参数不是字符串");
  }
}

TEST_F(串库测试, 合起来超过长度上限时停在通字符拼接的消息上) {
  static const char 字节[4] = "abc";
  // 长度是 n、字节在 字节 的假静态串：只用于在读任何字节之前就该停止的长度检查。
  auto 假长串 = [](uint64_t n) { return 静态字节串值(字节, static_cast<uint32_t>(n)); };
  // 长 has the largest permitted length. Adding 2 bytes passes the 32-bit range and stops in the
  // running sum; adding 1 gives 0xFFFFFFFF, which the sum accepts but the final length check
  // refuses, hence the two messages.
  通用值 长 = 假长串(字节串长度上限), 一 = 假长串(1), 二 = 假长串(2), 空 = 假长串(0);
  EXPECT_EXIT(Velk_通字符转串(列({长, 二})), ::testing::ExitedWithCode(1),
              "通字符拼接结果超过运行时长度上限");
  EXPECT_EXIT(Velk_通字符转串(列({长, 长, 长})), ::testing::ExitedWithCode(1),
              "通字符拼接结果超过运行时长度上限");
  EXPECT_EXIT(Velk_通字符转串(列({长, 一})), ::testing::ExitedWithCode(1), "字节串长度超过运行时上限");
  // The separator counts towards the total: one byte of it beside 长 and an empty string reaches
  // 0xFFFFFFFF, and two bytes go past it.
  EXPECT_EXIT(Velk_间合(一, 列({长, 空})), ::testing::ExitedWithCode(1), "字节串长度超过运行时上限");
  EXPECT_EXIT(Velk_间合(二, 列({长, 空})), ::testing::ExitedWithCode(1),
              "通字符拼接结果超过运行时长度上限");
  // 元素不是串时先交给按列的写法（它决定停在哪条消息上），不在这里停。
  EXPECT_TRUE(同一值(Velk_通字符转串(列({长, 长, 整数值(0)})), 空值()));
}

// ---- 随机对照 ----

TEST_F(串库测试, 随机的串上每个原语都与字符列的写法一致) {
  // 片段：ASCII、两到四字节的字符、表示串 转义的字符、零散的续字节、孤立的首字节、零字节。
  const std::vector<std::string> 片段 = {
      "a", "a", "b", ".", "m", "d", ")", "/", "\n", "\t", "\x80", "\xBF", "\xC3", "\xE4",
      "中", "é", "𝄞", "「", "：", "』", 逐字("\0", 1), "aa", ".md",
  };
  // The fixed seed and plain remainders make the sequence the same with each standard library; the
  // results of the standard distributions may differ between them.
  std::mt19937 随机(20261220);
  auto 取 = [&](size_t n) { return static_cast<size_t>(随机() % n); };
  auto 造串 = [&](size_t 最多片) {
    std::string s;
    for (size_t k = 取(最多片 + 1); k > 0; --k) s += 片段[取(片段.size())];
    return s;
  };
  // 模式：多半是从文本里按字节切下的一段（可能切在字符中间），也有随机的串和空串。
  auto 造模式 = [&](const std::string& 文本) {
    // One case in ten gives an empty pattern, two in ten an unrelated string, and the rest a piece
    // of the text, so that matches are common enough to test.
    size_t 种 = 取(10);
    if (种 == 0) return std::string();
    if (种 <= 2 || 文本.empty()) return 造串(3);
    // j lies between i + 1 and the text size, so the piece is never empty. For size 4 and i = 1,
    // the random part is 0 to 2 and j is 2 to 4.
    size_t i = 取(文本.size()), j = i + 1 + 取(文本.size() - i);
    return 文本.substr(i, j - i);
  };
  for (int 轮 = 0; 轮 < 20000; ++轮) {
    // Without the reset, 20,000 rounds would keep adding to one heap and one list of buffers.
    复位();
    std::string t = 造串(12), p = 造模式(t), r = 造串(2);
    // The same three values serve the whole round, so a primitive that changed its argument would
    // upset the checks after it.
    通用值 T = 精确串(t), P = 精确串(p), R = 精确串(r);
    std::string 在 = "文本 " + 可读(t) + " 模式 " + 可读(p);

    ASSERT_EQ(串内容(Velk_串查找替换(T, P, R)), 参查找替换(t, p, r)) << 在;
    ASSERT_EQ(取爻(Velk_串开头是它吗(P, T)), 参开头(p, t)) << 在;
    ASSERT_EQ(取爻(Velk_串结尾是它吗(P, T)), 参结尾(p, t)) << 在;
    ASSERT_EQ(取整数(Velk_串从左搜索(P, T)), 参搜索(true, p, t)) << 在;
    ASSERT_EQ(取整数(Velk_串从右搜索(P, T)), 参搜索(false, p, t)) << 在;
    ASSERT_EQ(取爻(Velk_串是模糊子序列吗(P, T)), 参模糊(p, t)) << 在;
    ASSERT_EQ(取爻(Velk_串含非阿斯基字符吗(T)), 参非阿斯基(t)) << 在;
    ASSERT_EQ(串内容(Velk_表示串(T)), 参表示(t)) << 在;
    ASSERT_EQ(取整数(Velk_串长度(T)), static_cast<int64_t>(切(t).size())) << 在;
    for (int 哪头 = 0; 哪头 < 2; ++哪头) {
      通用值 v = 哪头 == 0 ? Velk_去除串开头(P, T) : Velk_去除串结尾(P, T);
      std::optional<std::string> 期望 = 哪头 == 0 ? 参去开头(p, t) : 参去结尾(p, t);
      ASSERT_EQ(是空值(v), !期望) << 在;
      if (期望) ASSERT_EQ(串内容(v), *期望) << 在;
    }
    int64_t n = static_cast<int64_t>(切(t).size());
    // The random part is 0 to n + 4, so both bounds run from −2 to n + 2. That covers negative
    // starts, starts past the end, and ends before the start.
    int64_t 始 = static_cast<int64_t>(取(static_cast<size_t>(n) + 5)) - 2;
    int64_t 终 = static_cast<int64_t>(取(static_cast<size_t>(n) + 5)) - 2;
    通用值 子 = Velk_获取子字符串(整数值(始), 整数值(终), T);
    std::optional<std::string> 期望子 = 参子串(始, 终, t);
    ASSERT_EQ(是空值(子), !期望子) << 在 << " 始 " << 始 << " 终 " << 终;
    if (期望子) ASSERT_EQ(串内容(子), *期望子) << 在 << " 始 " << 始 << " 终 " << 终;

    // 列：切开的字符、同一些字符用模式间合、与另一个串的字符列逐格比较。
    字符列 字符们 = 切(t);
    通用值 切出 = Velk_串转通字符(T);
    std::vector<std::string> 读回;
    for (通用值 v = 切出; 是构造器(v) && 取计数(v) == 2; v = *元素(v, 1)) 读回.push_back(串内容(*元素(v, 0)));
    ASSERT_EQ(读回, 字符们) << 在;
    std::string 间合期望;
    // The pattern goes before each character but the first, matching a separator placed between
    // neighbours.
    for (size_t i = 0; i < 字符们.size(); ++i) 间合期望 += (i ? p : "") + 字符们[i];
    ASSERT_EQ(串内容(Velk_间合(P, 切出)), 间合期望) << 在;
    // Splitting is reversible, so the two lists are equal exactly when t and p hold the same
    // bytes.
    ASSERT_EQ(取爻(Velk_串组相等(切出, Velk_串转通字符(P))), 字符们 == 切(p)) << 在;
  }
}
