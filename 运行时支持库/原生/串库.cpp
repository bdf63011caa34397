// 串库的原语：字符串术里按 UTF-8 字符定义的操作（前后缀、去除、子串、长度、搜索、查找替换、
// 模糊子序列、文字形式、间合、串组相等、串与字符列的互转），直接在字节上做。
//
// 这些定义原先在单字符串的列上做（串转通字符，在每个位置用 以起否，再 通字符转串），结果
// 由那些写法决定；这里逐字节得到同样的结果。字符按 串内部.h 的切法，字符相等就是字节相同。
// 由此，m（≥ 1）个字节的模式在字符边界 j 处出现，当且仅当 j 起的 m 个字节就是模式，并且
// j + m 也是字符边界（j + m = n，或那里的字节不是续字节）；模式内部的边界随之对齐。单纯
// 按字节找是不对的：".md)" 之后紧跟 0x80 时串的最后一个字符是 ")\x80"，不算出现。模式的首字节
// 不是续字节时，找到的字节偏移本身就是字符边界；以续字节开头的模式只能在 j = 0 处出现。
//
// 原语不引发异常：字符串术报 "索引异常" 的地方，这里返回空值，由库的定义去报。列参数不是由
// 罄 和 缀 的单元组成的真正的列、或元素不是串时，返回 "没有处理"（串组相等 是整数 −1，其余
// 是空值），库的定义改走按列的写法，得到与那种写法相同的停止或模式匹配失败。参数不是串时以
// 那种写法第一个碰到它的原语的消息停止："获取通字符：参数不是字符串"。
#include <string.h>  // memrchr

#include <algorithm>
#include <cstring>
#include <vector>

#include "原语.h"
#include "串内部.h"
#include "字节查找.h"
#include "堆.h"
#include "报错.h"

using namespace 串内部;

namespace {

constexpr const char* 不是串 = "获取通字符：参数不是字符串";
// Serves as "not found"; string lengths fit in 32 bits, so no real offset can equal it.
constexpr uint64_t 没有 = UINT64_MAX;

inline unsigned char 字节于(const char* p, uint64_t i) { return static_cast<unsigned char>(p[i]); }

// 读串，不停止：不是串时得假。
bool 试读串(通用值 v, 串视图* s) {
  if (!是字节串(v)) return false;
  uint64_t n = 字节串长度(v);
  // A zero payload is accepted only together with length 0; the view then gets a real pointer, so
  // later memcmp and memcpy calls are not handed null.
  if (v.载荷 == 0 && n != 0) return false;
  *s = {n == 0 && v.载荷 == 0 ? "" : 字节串字节(v), n};
  return true;
}

// ---- 列的形状 ----

inline bool 是罄(通用值 v) { return v.标签 == 无字段构造器值(1).标签; }
// Must hold before 头 or 尾 is called, since both read the fields without testing. List walks
// therefore ask 是罄 first, then 是单元, then take the fields.
inline bool 是单元(通用值 v) {
  return 是构造器(v) && 取计数(v) == 2 && 取字段数(v) == 2 && v.载荷 != 0;
}
inline 通用值 头(通用值 单元) { return *元素(单元, 0); }
inline 通用值 尾(通用值 单元) { return *元素(单元, 1); }

// ---- 字符边界 ----

// k（< n）之后的下一个字符边界。
inline uint64_t 下个边界(const char* s, uint64_t n, uint64_t k) {
  // The step is unconditional, so the result is greater than k and loops built on it always
  // advance.
  ++k;
  while (k < n && 是续字节(字节于(s, k))) ++k;
  return k;
}

// k（> 0）之前的上一个字符边界。位置 0 总是边界，开头零散的续字节也在那里结束。
inline uint64_t 上个边界(const char* s, uint64_t k) {
  // With k = 0 this would wrap, so callers test for the start of the string first.
  --k;
  while (k > 0 && 是续字节(字节于(s, k))) --k;
  return k;
}

// 从边界 起 往右走 k 个字符；字符不够时得 没有。
uint64_t 前进字符(const char* s, uint64_t n, uint64_t 起, uint64_t k) {
  for (uint64_t i = 0; i < k; ++i) {
    // Only a step that is still needed fails at the end: in a three-character string k = 3 gives
    // n, and k = 4 gives 没有. A huge k also ends here, after at most n steps.
    if (起 == n) return 没有;
    起 = 下个边界(s, n, 起);
  }
  return 起;
}

// ---- 匹配 ----

// 模式在边界 j 处出现吗（j 已知是字符边界，m ≥ 1）。
inline bool 在此出现(const char* s, uint64_t n, uint64_t j, const char* p, uint64_t m) {
  // j ≤ n keeps n − j from wrapping, and this test comes first so that memcmp stays inside s.
  return m <= n - j && std::memcmp(s + j, p, m) == 0 &&
         (j + m == n || !是续字节(字节于(s, j + m)));
}

// 边界 起 或它右边第一处出现的字节偏移；没有时得 没有。m ≥ 1。字节查找找到的偏移不合边界条件
// 时从下一个字节再找。
uint64_t 向右找(const char* s, uint64_t n, uint64_t 起, const char* p, uint64_t m) {
  if (是续字节(字节于(p, 0))) return 起 == 0 && 在此出现(s, n, 0, p, m) ? 0 : 没有;
  while (起 + m <= n) {
    // A miss returns the searched length n − 起, which makes j equal n, and the next line turns
    // that into 没有.
    uint64_t j = 起 + 字节查找(s + 起, n - 起, p, m);
    if (j + m > n) return 没有;
    if (j + m == n || !是续字节(字节于(s, j + m))) return j;
    // Searching for ")" in the bytes ")", 0x80, ")" first hits offset 0, which is refused because
    // 0x80 follows; the search resumes at 1 and returns 2.
    起 = j + 1;
  }
  return 没有;
}

// 最后一处出现的字节偏移；没有时得 没有。m ≥ 1。单字节的模式用 memrchr 往左跳；更长的模式
// 用反向的 KMP（模式和串都从右往左读），每个字节只读常数次，不会因为候选多而变成平方。
uint64_t 向左找(const char* s, uint64_t n, const char* p, uint64_t m) {
  if (m > n) return 没有;
  if (是续字节(字节于(p, 0))) return 在此出现(s, n, 0, p, m) ? 0 : 没有;
  if (m == 1) {
    for (uint64_t 界 = n; 界 > 0;) {
      const void* q = memrchr(s, p[0], 界);
      if (q == nullptr) return 没有;
      uint64_t j = static_cast<uint64_t>(static_cast<const char*>(q) - s);
      if (j + 1 == n || !是续字节(字节于(s, j + 1))) return j;
      // The refused hit is left out of the next range, so the range shrinks each time and the loop
      // ends.
      界 = j;
    }
    return 没有;
  }
  // 反模式第 i 个字节是 p[m − 1 − i]；失配[i] 是反模式前 i + 1 个字节最长的真前缀兼后缀。
  auto 反 = [&](uint64_t i) { return p[m - 1 - i]; };
  std::vector<uint64_t> 失配(m, 0);
  // k is the length of the prefix matched so far; on a mismatch it falls back through the table
  // instead of restarting. For "aba" the table is 0, 0, 1.
  for (uint64_t i = 1, k = 0; i < m; ++i) {
    while (k > 0 && 反(i) != 反(k)) k = 失配[k - 1];
    if (反(i) == 反(k)) ++k;
    失配[i] = k;
  }
  uint64_t q = 0;
  for (uint64_t t = 0; t < n; ++t) {
    char c = s[n - 1 - t];
    while (q > 0 && c != 反(q)) q = 失配[q - 1];
    if (c == 反(q)) ++q;
    if (q == m) {
      // Reading from the right makes the first accepted match the rightmost one. For "ab" in
      // "xabab" the match completes at t = 1, so j = 5 − 1 − 1 = 3.
      uint64_t j = n - 1 - t;  // s[j, j + m) 就是模式；模式首字节不是续字节，j 是边界
      if (j + m == n || !是续字节(字节于(s, j + m))) return j;
      // q must drop below m before the next byte, or 反(q) would read in front of the pattern.
      // Falling back, not resetting to 0, keeps candidates that overlap the refused one.
      q = 失配[q - 1];
    }
  }
  return 没有;
}

// ---- 长度检查：与原先那条路上的原语同样的消息 ----

inline uint64_t 饱和加(uint64_t a, uint64_t b) { return std::min<uint64_t>(a + b, 1ull << 40); }

// 通字符拼接 的两道检查：累加和过了 0xFFFFFFFF；和恰为 0xFFFFFFFF。
void 检查通字符拼接长度(uint64_t 和) {
  if (和 > 0xFFFFFFFFull) 报错并中止("通字符拼接结果超过运行时长度上限");
  if (和 > 字节串长度上限) 报错并中止("字节串长度超过运行时上限");
}

// 字符串拼接 的两道检查。
void 检查字符串拼接长度(uint64_t 和) {
  if (和 >= (1ull << 32)) 报错并中止("字符串拼接结果超过运行时长度上限");
  if (和 > 字节串长度上限) 报错并中止("字节串长度超过运行时上限");
}

通用值 复制段(const char* s, uint64_t 开始, uint64_t 结束) { return 新建串(s + 开始, 结束 - 开始); }

// ---- 表示串 ----

constexpr char 换行转义[] = "「：换行：」";
constexpr char 制表转义[] = "「：制表：」";
constexpr char 闭括转义[] = "「：』：」";
constexpr char 开括冒号转义[] = "「：「：：」";
// Like the escapes above, these must stay arrays: sizeof minus one gives their byte length, which
// it would not do for a pointer.
constexpr char 开括[] = "「";
constexpr char 闭括[] = "』";
constexpr char 冒号[] = "：";
constexpr char 开书名号[] = "『";

inline bool 字符是(const char* s, uint64_t a, uint64_t b, const char* 字, uint64_t 长) {
  return b - a == 长 && std::memcmp(s + a, 字, 长) == 0;
}

// 逐个字符交给 写(字节, 长度)：换行、制表、』 和紧接着 ： 的 「 写成转义，其余原样。
template <typename 写函数>
void 走表示(const char* s, uint64_t n, 写函数&& 写) {
  uint64_t a = 0;
  while (a < n) {
    uint64_t b = 下个边界(s, n, a);
    if (字符是(s, a, b, "\n", 1)) {
      写(换行转义, sizeof 换行转义 - 1);
    } else if (字符是(s, a, b, "\t", 1)) {
      写(制表转义, sizeof 制表转义 - 1);
    } else if (字符是(s, a, b, 闭括, sizeof 闭括 - 1)) {
      写(闭括转义, sizeof 闭括转义 - 1);
    } else if (字符是(s, a, b, 开括, sizeof 开括 - 1) && b < n &&
               字符是(s, b, 下个边界(s, n, b), 冒号, sizeof 冒号 - 1)) {
      // Both characters are consumed together, so b is moved past ： below; otherwise it would be
      // written a second time. A 「 followed by anything else, or at the end of the string, goes
      // out unchanged.
      写(开括冒号转义, sizeof 开括冒号转义 - 1);
      b = 下个边界(s, n, b);
    } else {
      写(s + a, b - a);
    }
    a = b;
  }
}

}  // namespace

// ---- 串与字符列 ------------------------------------------------------------------

通用值 Velk_串转通字符(通用值 串) {
  串视图 s = 读串(串, 不是串);
  uint64_t 数 = 字符数(s.字节, s.长度);
  if (数 == 0) return 无字段构造器值(1);
  // All cells share one block: slot 2i holds the character and slot 2i + 1 the rest of the list.
  // "ab" takes four slots: "a", a cell pointing at slot 2, "b", and 罄.
  通用值* 单元 = 分配槽位(2 * 数);
  uint64_t 开始 = 0;
  for (uint64_t i = 0; i < 数; ++i) {
    uint64_t 结束 = 下个边界(s.字节, s.长度, 开始);
    单元[2 * i] = 复制段(s.字节, 开始, 结束);
    // The tail refers to the next pair before that pair is filled; this works because only its
    // address is needed, and the next round fills it.
    单元[2 * i + 1] = i + 1 < 数 ? 构造器值(单元 + 2 * (i + 1), 2, 2) : 无字段构造器值(1);
    开始 = 结束;
  }
  return 构造器值(单元, 2, 2);
}

通用值 Velk_通字符转串(通用值 串列) {
  uint64_t 和 = 0;
  for (通用值 v = 串列; !是罄(v); v = 尾(v)) {
    串视图 e;
    // The whole list is checked in this first pass, before anything is allocated, so a malformed
    // list leaves no half-written result.
    if (!是单元(v) || !试读串(头(v), &e)) return 空值();
    // The sum is capped at 2^40, far above the 32-bit limit, so a long list cannot wrap it round
    // to a small value that would pass the check.
    和 = 饱和加(和, e.长度);
  }
  检查通字符拼接长度(和);
  char* 目标;
  通用值 结果 = 分配串(和, &目标);
  for (通用值 v = 串列; !是罄(v); v = 尾(v)) {
    串视图 e;
    // The result can be ignored because the first pass accepted this same element.
    试读串(头(v), &e);
    if (e.长度 != 0) std::memcpy(目标, e.字节, e.长度);
    目标 += e.长度;
  }
  return 结果;
}

通用值 Velk_间合(通用值 分隔符, 通用值 串列) {
  串视图 隔;
  if (!试读串(分隔符, &隔)) return 空值();
  uint64_t 和 = 0;
  bool 首 = true;
  for (通用值 v = 串列; !是罄(v); v = 尾(v)) {
    串视图 e;
    if (!是单元(v) || !试读串(头(v), &e)) return 空值();
    // The separator is charged to each element but the first: "a", "b", "c" joined by ", " need 3
    // + 2 · 2 = 7 bytes.
    和 = 饱和加(和, e.长度 + (首 ? 0 : 隔.长度));
    首 = false;
  }
  检查通字符拼接长度(和);
  char* 目标;
  通用值 结果 = 分配串(和, &目标);
  // The flag must be reset, so that the copying pass puts separators exactly where the first pass
  // counted them.
  首 = true;
  for (通用值 v = 串列; !是罄(v); v = 尾(v)) {
    串视图 e;
    试读串(头(v), &e);
    if (!首 && 隔.长度 != 0) {
      std::memcpy(目标, 隔.字节, 隔.长度);
      目标 += 隔.长度;
    }
    if (e.长度 != 0) std::memcpy(目标, e.字节, e.长度);
    目标 += e.长度;
    首 = false;
  }
  return 结果;
}

// 与按列的写法一样逐格走，第一处不同就停，之后的格子不看。
通用值 Velk_串组相等(通用值 甲列, 通用值 乙列) {
  const 通用值 没有处理 = 整数值(-1);
  for (;;) {
    if (是罄(甲列)) {
      if (是罄(乙列)) return 库爻值(true);
      // One list has ended: a proper cell in the other means unequal, while anything malformed is
      // left to the caller.
      return 是单元(乙列) ? 库爻值(false) : 没有处理;
    }
    if (!是单元(甲列)) return 没有处理;
    if (是罄(乙列)) return 库爻值(false);
    if (!是单元(乙列)) return 没有处理;
    串视图 a, b;
    // Elements are judged pair by pair, so a non-string further along matters only if all earlier
    // pairs were equal.
    if (!试读串(头(甲列), &a) || !试读串(头(乙列), &b)) return 没有处理;
    if (a.长度 != b.长度 || std::memcmp(a.字节, b.字节, a.长度) != 0) return 库爻值(false);
    甲列 = 尾(甲列);
    乙列 = 尾(乙列);
  }
}

// ---- 前后缀 ----------------------------------------------------------------------

通用值 Velk_串开头是它吗(通用值 前缀, 通用值 串) {
  串视图 p = 读串(前缀, 不是串);
  串视图 s = 读串(串, 不是串);
  if (p.长度 == 0) return 库爻值(true);
  // Offset 0 is always a boundary, as 在此出现 requires; its end test means ")" is not a prefix of
  // ")\x80".
  return 库爻值(在此出现(s.字节, s.长度, 0, p.字节, p.长度));
}

// 后缀的字节在串的末尾，并且它开始的位置是串的字符边界（以续字节开头的后缀只能是整个串）。
通用值 Velk_串结尾是它吗(通用值 后缀, 通用值 串) {
  串视图 p = 读串(后缀, 不是串);
  串视图 s = 读串(串, 不是串);
  if (p.长度 == 0) return 库爻值(true);
  // Without this test the subtraction below would wrap for a suffix longer than the string.
  if (p.长度 > s.长度) return 库爻值(false);
  uint64_t j = s.长度 - p.长度;
  return 库爻值(std::memcmp(s.字节 + j, p.字节, p.长度) == 0 &&
                (j == 0 || !是续字节(字节于(s.字节, j))));
}

通用值 Velk_去除串开头(通用值 前缀, 通用值 串) {
  串视图 p = 读串(前缀, 不是串);
  串视图 s = 读串(串, 不是串);
  // Only the number of characters in 前缀 counts, its bytes are not compared: taking "ab" off "xyz"
  // gives "z".
  uint64_t 起 = 前进字符(s.字节, s.长度, 0, 字符数(p.字节, p.长度));
  if (起 == 没有) return 空值();
  return 复制段(s.字节, 起, s.长度);
}

通用值 Velk_去除串结尾(通用值 后缀, 通用值 串) {
  串视图 p = 读串(后缀, 不是串);
  串视图 s = 读串(串, 不是串);
  uint64_t 数 = 字符数(p.字节, p.长度), 止 = s.长度;
  for (uint64_t i = 0; i < 数; ++i) {
    // 后缀 has more characters than the string. With equal counts the loop finishes at 止 = 0 and the
    // result is an empty string.
    if (止 == 0) return 空值();
    止 = 上个边界(s.字节, 止);
  }
  return 复制段(s.字节, 0, 止);
}

// ---- 子串与长度 ------------------------------------------------------------------

// 始 和 终 按载荷读作整数（库的写法只用整数减和按载荷的相等比较它们），个数 = 终 − 始 回绕。
通用值 Velk_获取子字符串(通用值 始, 通用值 终, 通用值 串) {
  int64_t 开头 = 取整数(始);
  int64_t 个数 = static_cast<int64_t>(终.载荷 - 始.载荷);
  串视图 s = 读串(串, 不是串);
  if (开头 < 0) return 空值();
  // A start equal to the character count is still valid and gives an empty string; one more gives
  // 空值.
  uint64_t 起 = 前进字符(s.字节, s.长度, 0, static_cast<uint64_t>(开头));
  if (起 == 没有) return 空值();
  if (个数 == 0) return 复制段(s.字节, 起, 起);
  uint64_t 止 = s.长度;
  // For "abcde", 1 to 3 gives "bc". A count beyond the end is cut at the end, and a negative count
  // takes the rest: 3 to 1 gives "de".
  if (个数 > 0) {
    止 = 前进字符(s.字节, s.长度, 起, static_cast<uint64_t>(个数));
    if (止 == 没有) 止 = s.长度;
  }
  return 复制段(s.字节, 起, 止);
}

通用值 Velk_串长度(通用值 串) {
  串视图 s = 读串(串, 不是串);
  return 原语整数值(static_cast<int64_t>(字符数(s.字节, s.长度)));
}

// ---- 搜索 ------------------------------------------------------------------------

通用值 Velk_串从左搜索(通用值 模式, 通用值 串) {
  串视图 s = 读串(串, 不是串);
  串视图 p = 读串(模式, 不是串);
  // This test precedes the one for an empty pattern, so an empty string gives −1 even when the
  // pattern is empty too.
  if (s.长度 == 0) return 原语整数值(-1);
  if (p.长度 == 0) return 原语整数值(0);
  uint64_t j = 向右找(s.字节, s.长度, 0, p.字节, p.长度);
  if (j == 没有) return 原语整数值(-1);
  // The byte offset becomes a character index by counting the characters before it: in "éa", "a"
  // is at byte 2 and the answer is 1.
  return 原语整数值(static_cast<int64_t>(字符数(s.字节, j)));
}

通用值 Velk_串从右搜索(通用值 模式, 通用值 串) {
  串视图 s = 读串(串, 不是串);
  串视图 p = 读串(模式, 不是串);
  if (s.长度 == 0) return 原语整数值(-1);
  // An empty pattern is found at the last character, so "abc" gives 2.
  if (p.长度 == 0) return 原语整数值(static_cast<int64_t>(字符数(s.字节, s.长度)) - 1);
  uint64_t j = 向左找(s.字节, s.长度, p.字节, p.长度);
  if (j == 没有) return 原语整数值(-1);
  return 原语整数值(static_cast<int64_t>(字符数(s.字节, j)));
}

// ---- 其他测试与替换 --------------------------------------------------------------

通用值 Velk_串是模糊子序列吗(通用值 查询, 通用值 目标) {
  串视图 q = 读串(查询, 不是串);
  串视图 t = 读串(目标, 不是串);
  uint64_t a = 0, b = 0;
  while (a < q.长度) {
    if (b == t.长度) return 库爻值(false);
    uint64_t a止 = 下个边界(q.字节, q.长度, a), b止 = 下个边界(t.字节, t.长度, b);
    // Taking the earliest match is enough: b moves on every round, a only on a match. "ac" is
    // found in "abc", but "ca" is not, because the target ends after "c".
    if (a止 - a == b止 - b && std::memcmp(q.字节 + a, t.字节 + b, a止 - a) == 0) a = a止;
    b = b止;
  }
  return 库爻值(true);
}

// 有一个字符的第一个字节大于 127：开头的字节（首字节或零散的续字节）第 7 位为 1，或者别处
// 有一个不小于 0xC0 的首字节。跟在 ASCII 字节后面的续字节不算（那个字符的第一个字节小于 128）。
通用值 Velk_串含非阿斯基字符吗(通用值 串) {
  串视图 s = 读串(串, 不是串);
  if (s.长度 == 0) return 库爻值(false);
  if (字节于(s.字节, 0) & 0x80) return 库爻值(true);
  uint64_t i = 0;
  for (; i + 8 <= s.长度; i += 8) {
    uint64_t w;
    std::memcpy(&w, s.字节 + i, 8);
    // The shift brings bit 6 up to bit 7, so the mask keeps bytes with both bits set, that is 0xC0
    // and above; 0x80–0xBF do not count.
    if (w & (w << 1) & 0x8080808080808080ull) return 库爻值(true);
  }
  for (; i < s.长度; ++i)
    if (字节于(s.字节, i) >= 0xC0) return 库爻值(true);
  return 库爻值(false);
}

// 一遍找出所有不重叠的出现（替换进来的部分不再查找），一次分配结果，再分段复制。
// 查找串为空或一处也没有时返回文本本身。
通用值 Velk_串查找替换(通用值 文本, 通用值 查找, 通用值 替换) {
  串视图 t = 读串(文本, 不是串);
  串视图 f = 读串(查找, 不是串);
  串视图 r = 读串(替换, 不是串);
  if (f.长度 == 0) return 文本;
  std::vector<uint64_t> 处;
  // Each search resumes after the previous hit, so hits cannot overlap: "aa" occurs once in "aaa".
  for (uint64_t j = 向右找(t.字节, t.长度, 0, f.字节, f.长度); j != 没有;
       j = 向右找(t.字节, t.长度, j + f.长度, f.字节, f.长度))
    处.push_back(j);
  if (处.empty()) return 文本;
  // 处数 · 查找长度 ≤ 文本长度 < 2^32，处数 · 替换长度 < 2^64。
  unsigned __int128 和 = static_cast<unsigned __int128>(t.长度 - 处.size() * f.长度) +
                         static_cast<unsigned __int128>(处.size()) * r.长度;
  // The 128-bit sum is capped before it is narrowed, so an oversized result cannot lose its high
  // bits and pass. Replacing X by "yz" in "aXbX" gives 4 − 2 + 4 = 6.
  检查通字符拼接长度(和 > (1ull << 40) ? (1ull << 40) : static_cast<uint64_t>(和));
  char* 目标;
  通用值 结果 = 分配串(static_cast<uint64_t>(和), &目标);
  // 前 is the start of the text not yet copied; it moves past each hit, and whatever is left is
  // copied after the loop.
  uint64_t 前 = 0;
  for (uint64_t j : 处) {
    std::memcpy(目标, t.字节 + 前, j - 前);
    目标 += j - 前;
    if (r.长度 != 0) std::memcpy(目标, r.字节, r.长度);
    目标 += r.长度;
    前 = j + f.长度;
  }
  if (t.长度 != 前) std::memcpy(目标, t.字节 + 前, t.长度 - 前);
  return 结果;
}

// 『…』：先算出长度，一次分配，再写。长度的检查照原先的三步：转义后的字符列合成一个串
// （通字符拼接），再在前后各接一个三字节的书名号（两次字符串拼接）。
通用值 Velk_表示串(通用值 串) {
  串视图 s = 读串(串, 不是串);
  uint64_t 内 = 0;
  // This pass only measures. The writing pass below walks the same bytes with the same rules, so
  // it fills exactly the length counted here.
  走表示(s.字节, s.长度, [&](const char*, uint64_t 长) { 内 = 饱和加(内, 长); });
  constexpr uint64_t 号长 = sizeof 开书名号 - 1;
  检查通字符拼接长度(内);
  检查字符串拼接长度(内 + 号长);
  检查字符串拼接长度(内 + 2 * 号长);
  char* 目标;
  通用值 结果 = 分配串(内 + 2 * 号长, &目标);
  std::memcpy(目标, 开书名号, 号长);
  目标 += 号长;
  走表示(s.字节, s.长度, [&](const char* 字节, uint64_t 长) {
    std::memcpy(目标, 字节, 长);
    目标 += 长;
  });
  // 号长 was measured on 开书名号, so both marks must have the same byte length.
  std::memcpy(目标, 闭括, 号长);
  return 结果;
}

// ---- 路径 ------------------------------------------------------------------------
//
// 在最后一个分隔字节处切开：按字节找，不按字符边界，所以分隔符后面紧跟续字节时也切得开。

namespace {

// 分隔符须是单字节的串；返回 串 里它最后一次出现的字节偏移，没有时得 没有。
uint64_t 最后分隔处(串视图 s, 通用值 分隔符, const char* 消息) {
  串视图 隔 = 读串(分隔符, 消息);
  if (隔.长度 != 1) 报错并中止(消息);
  if (s.长度 == 0) return 没有;
  const void* q = memrchr(s.字节, 隔.字节[0], s.长度);
  return q == nullptr ? 没有 : static_cast<uint64_t>(static_cast<const char*>(q) - s.字节);
}

}  // namespace

通用值 Velk_串最后字节前段(通用值 串, 通用值 分隔符) {
  串视图 s = 读串(串, 不是串);
  uint64_t k = 最后分隔处(s, 分隔符, "串最后字节前段：分隔符不是单字节的串");
  // No separator and a separator at offset 0 both give an empty string; "a/b/c" gives "a/b".
  return 复制段(s.字节, 0, k == 没有 ? 0 : k);
}

通用值 Velk_串最后字节后段(通用值 串, 通用值 分隔符) {
  串视图 s = 读串(串, 不是串);
  uint64_t k = 最后分隔处(s, 分隔符, "串最后字节后段：分隔符不是单字节的串");
  // A separator at offset 0 counts like none: "/a" comes back whole, while "a/b/c" gives "c".
  if (k == 没有 || k == 0) return 串;
  return 复制段(s.字节, k + 1, s.长度);
}
