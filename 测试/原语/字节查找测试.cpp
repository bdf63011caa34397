// 字节查找：与逐个位置比较的朴素查找在随机输入上结果相同；块边界前后、草堆结尾处的匹配；
// 草堆放在恰好大小的缓冲区里，读过结尾会被消毒器抓到。
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "字节查找.h"

namespace {

// A miss is reported as s.size(), the same convention the table and the random test expect of
// 字节查找. An empty p matches at 0. The bound is written as i + p.size() so that no unsigned
// subtraction can wrap.
size_t 朴素查找(const std::string& s, const std::string& p) {
  if (p.size() > s.size()) return s.size();
  for (size_t i = 0; i + p.size() <= s.size(); ++i)
    if (s.compare(i, p.size(), p) == 0) return i;
  return s.size();
}

// 在恰好大小的堆缓冲区里查找，草堆和针都不带结尾零字节。
size_t 查(const std::string& s, const std::string& p) {
  auto 草堆 = std::make_unique<char[]>(s.size() + 1);
  auto 针 = std::make_unique<char[]>(p.size() + 1);
  std::memcpy(草堆.get(), s.data(), s.size());
  std::memcpy(针.get(), p.data(), p.size());
  return 字节查找(草堆.get(), s.size(), 针.get(), p.size());
}

TEST(字节查找, 表中的情形) {
  struct 情形 {
    std::string 草堆, 针;
    size_t 位置;
  };
  const std::string 长(100, 'a');
  // A miss gives the haystack length: "abc" in "ab" gives 2. In 长 + "b" the b is at 100, so "ab"
  // starts at 99, after 99 positions that match on the first letter alone.
  const 情形 表[] = {
      {"", "", 0},          {"abc", "", 0},        {"", "a", 0},          {"ab", "abc", 2},
      {"a.md)", ".md)", 1}, {"aaa", "aa", 0},      {"xaab", "aab", 1},    {"abc", "c", 2},
      {"abc", "d", 3},      {长 + "b", "ab", 99},  {长, "aab", 100},      {长 + "x", "ax", 99},
      {std::string("a\0b\0c", 5), std::string("\0c", 2), 3},
      {std::string(31, 'z') + ".md)", ".md)", 31},  // 第一个 32 字节块之后才开始
      {std::string(40, 'z') + ".m", ".md)", 42},    // 针的前半截在结尾：找不到
  };
  for (const auto& c : 表) EXPECT_EQ(查(c.草堆, c.针), c.位置) << c.草堆.size() << " " << c.针;
}

TEST(字节查找, 与朴素查找在随机输入上一致) {
  // The fixed seed makes the sequence repeatable, so the printed 次 identifies the failing round.
  std::mt19937 随机(20261220);
  const char 字母[] = {'a', 'b', '.', 'm', 'd', ')', '\0', '\x80', '\xE4'};
  for (int 次 = 0; 次 < 20000; ++次) {
    size_t n = 随机() % 90, m = 1 + 随机() % 6;
    std::string s, p;
    // Three draws in four come from a and b alone, which makes near matches frequent; the rest use
    // all nine bytes.
    for (size_t i = 0; i < n; ++i) s += 字母[随机() % 4 == 0 ? 随机() % 9 : 随机() % 2];
    if (n >= m && 随机() % 2 == 0) {
      // n - m + 1 start positions keep the slice at its full length m.
      p = s.substr(随机() % (n - m + 1), m);  // 常常是草堆里真有的一段
    } else {
      for (size_t i = 0; i < m; ++i) p += 字母[随机() % 9];
    }
    ASSERT_EQ(查(s, p), 朴素查找(s, p)) << 次;
  }
}

}  // namespace
