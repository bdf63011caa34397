// 编译器对原语的全部知识：从运行时的原语表（运行时支持库/原生/原语表.h）建出，不另记清单。
// 解析时用它检查 (原语 Velk_名字 实参…) 的名字和实参个数，生成时用它的性质和就地算的写法。
#include <algorithm>
#include <map>

#include "编译器.h"

namespace velk {

namespace {

// 原语表里写的性质名。
enum : unsigned { 无 = 0, 纯 = 原语_纯, 分配 = 原语_分配, 可停 = 原语_可停 };

// The shared table is expanded into an array by two macros: ordinary primitives keep their stated
// properties and get no inline form, pure ones get 纯 and their inline form. #名 turns the name into
// text, and 参数 is dropped.
constexpr 原语信息 原语们[] = {
#define VK_原语(名, 元数, 性质, 参数) {#名, 元数, 性质, nullptr},
#define VK_纯原语(名, 元数, 内联式, 参数) {#名, 元数, 纯, 内联式},
#include "../运行时支持库/原生/原语表.h"
};

// Written by hand because std::strcmp cannot be used in a constant expression. The loop also stops
// at the end of a, so a mere prefix compares unequal.
constexpr bool 同名(const char* a, const char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// 表自身的规则，在编译 velkc 时核对：名字不重复；纯原语不分配、不停止，并且有就地算的写法，
// 写法里的 $i 都在元数之内；别的原语没有这种写法；分配的原语也可停（堆耗尽）。
constexpr bool 表合规() {
  for (const 原语信息& p : 原语们) {
    // At most 9, because an inline form refers to an argument by a single digit after $.
    if (p.元数 < 0 || p.元数 > 9) return false;
    if (p.性质 & 纯) {
      if ((p.性质 & (分配 | 可停)) || p.内联式 == nullptr) return false;
      // With 元数 2, $0 and $1 pass and $2 fails. A $ at the very end meets the terminating zero and
      // fails too.
      for (const char* c = p.内联式; *c; ++c)
        if (*c == '$' && (c[1] < '0' || c[1] - '0' >= p.元数)) return false;
    } else if (p.内联式 != nullptr) {
      return false;
    }
    if ((p.性质 & 分配) && !(p.性质 & 可停)) return false;
    // Comparing addresses visits each pair once and keeps an entry from matching itself.
    for (const 原语信息& q : 原语们)
      if (&p < &q && 同名(p.名, q.名)) return false;
  }
  return true;
}
static_assert(表合规(), "原语表不合规则：见 运行时支持库/原生/原语表.h 开头的说明");

const std::map<std::string, const 原语信息*>& 按名() {
  // Built on first use. The pointers stay valid because 原语们 lives as long as the program.
  static const std::map<std::string, const 原语信息*> 表 = [] {
    std::map<std::string, const 原语信息*> m;
    for (const 原语信息& p : 原语们) m[p.名] = &p;
    return m;
  }();
  return 表;
}

// UTF-8 文本的码位（名字只比较字符，不比较字节）。
std::vector<uint32_t> 码位(const std::string& s) {
  std::vector<uint32_t> r;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The length comes from the lead byte alone, without validation; the bound in the inner loop
    // keeps a cut-off character from reading past the end.
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    uint32_t v = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n && i + k < s.size(); ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    r.push_back(v);
    i += n;
  }
  return r;
}

// 编辑距离（插入、删除、替换各算一步）。
size_t 编辑距离(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  std::vector<size_t> 行(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) 行[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    // One row serves the whole table. 左上 saves the previous row's value to the left, which 行[j -
    // 1] has already lost. For "ab" against "b" the last cell goes 1, 1, 1: one deletion.
    size_t 左上 = 行[0];
    行[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t 上 = 行[j];
      行[j] = std::min({行[j] + 1, 行[j - 1] + 1, 左上 + (a[i - 1] == b[j - 1] ? 0 : 1)});
      左上 = 上;
    }
  }
  return 行[b.size()];
}

}  // namespace

const 原语信息* 找原语(const std::string& 名) {
  auto it = 按名().find(名);
  return it == 按名().end() ? nullptr : it->second;
}

bool 是纯原语(const std::string& 名) {
  const 原语信息* p = 找原语(名);
  return p && (p->性质 & 原语_纯);
}

std::string 相近原语(const std::string& 名) {
  // 漏写了前缀：Velk_ 加上这个名字就是原语。
  if (找原语("Velk_" + 名)) return "Velk_" + 名;
  // 否则取编辑距离最小（至多 2 个字符）的那个，距离相同时取表里排在前面的。
  std::vector<uint32_t> 这个 = 码位(名);
  const char* 最近 = nullptr;
  size_t 最小 = 3;
  for (const 原语信息& p : 原语们) {
    size_t d = 编辑距离(这个, 码位(p.名));
    if (d < 最小) {
      最小 = d;
      最近 = p.名;
    }
  }
  // Empty when no name is within two edits, so callers have to test for it.
  return 最近 ? 最近 : "";
}

}  // namespace velk
