// 字符串原语：比较、按字节序数查找、子串、UTF-8 字符、拼接、JSON 串字面量。
#include <cstring>

#include "原语.h"
#include "原语内部.h"
#include "字节查找.h"
#include "串内部.h"
#include "堆.h"
#include "报错.h"

using namespace 原语内部;
using namespace 串内部;

namespace {

// 序数参数：不是整数的和越界的一样处理，由调用者决定。
bool 读序数(通用值 v, int64_t* i) {
  // On false *i stays unwritten, so callers test this result first in their || chain and never
  // read an unset variable.
  if (!是整数(v)) return false;
  *i = 取整数(v);
  return true;
}

// 在 草堆[0, n) 里找 针[0, m)（m ≥ 1）。
bool 找到(const char* 草堆, uint64_t n, const char* 针, uint64_t m) {
  // 字节查找 signals a miss by returning n, which a real hit cannot equal because m ≥ 1.
  return m <= n && 字节查找(草堆, n, 针, m) != n;
}

}  // namespace

// ---- 建串 ------------------------------------------------------------------------

通用值 分配串(uint64_t n, char** 字节) {
  // The content starts one 通用值 past the header, and the caller must fill all n bytes. The length
  // is narrowed to 32 bits, so the joins check n first, while JSON decoding only shrinks its
  // input.
  通用值* 头 = 分配字节串对象(n);
  *字节 = reinterpret_cast<char*>(头 + 1);
  return 堆字节串值(头, static_cast<uint32_t>(n));
}

通用值 新建串(const char* 字节, uint64_t n) {
  检查字节串长度(n);
  if (n != 0 && 字节 == nullptr) 报错并中止("复制字节串时收到空指针");
  return 新建堆字节串(字节, n);
}

// ---- 比较与长度 ------------------------------------------------------------------

通用值 Velk_是子字符串(通用值 针, 通用值 草堆) {
  串视图 p = 读串(针, "是子字符串：参数不是字符串");
  串视图 s = 读串(草堆, "是子字符串：参数不是字符串");
  // 找到 needs m ≥ 1, so the empty needle is answered here: it occurs in every string.
  if (p.长度 == 0) return 爻值(true);
  return 爻值(找到(s.字节, s.长度, p.字节, p.长度));
}

通用值 Velk_字符串相等(通用值 a, 通用值 b) {
  串视图 x = 读串(a, "字符串相等：参数不是字符串");
  串视图 y = 读串(b, "字符串相等：参数不是字符串");
  // The lengths are compared first, so memcmp never reads past the shorter string.
  return 爻值(x.长度 == y.长度 && std::memcmp(x.字节, y.字节, x.长度) == 0);
}

通用值 Velk_字符串字节长度(通用值 串) {
  return 原语整数值(static_cast<int64_t>(读串(串, "字符串字节长度：参数不是字符串").长度));
}

通用值 Velk_字符串字节数组长度(通用值 串) {
  return 原语整数值(static_cast<int64_t>(读串(串, "字符串字节数组长度：参数不是字符串").长度));
}

// The string itself serves as its byte array, which is why the two length primitives above give
// the same number.
通用值 Velk_字符串获取字节数组(通用值 串) { return 串; }

// ---- 字节与子串 ------------------------------------------------------------------

通用值 Velk_字符转整数(通用值 串, 通用值 序数) {
  串视图 s = 读串(串, "字符转整数：参数不是字符串");
  int64_t i;
  if (!读序数(序数, &i) || i < 0 || static_cast<uint64_t>(i) > s.长度)
    报错并中止("字符串取字节：序数越界");
  // i = 长度 读到的是内容之后的零字节，静态串和堆串都有。
  return 原语整数值(static_cast<unsigned char>(s.字节[i]));
}

通用值 Velk_字节转字符串(通用值 字节) {
  int64_t b;
  if (!读序数(字节, &b) || b < 1 || b > 255)
    报错并中止("字节转字符串只接受一至二百五十五之间的整数");
  // Values from 128 up give one raw byte, not an encoded character: 233 becomes the single byte
  // 0xE9.
  char c = static_cast<char>(static_cast<unsigned char>(b));
  return 新建串(&c, 1);
}

通用值 Velk_子字符串从字节序数开始(通用值 串, 通用值 序数) {
  串视图 s = 读串(串, "取子字符串：参数不是字符串");
  int64_t i;
  if (!读序数(序数, &i) || i < 0 || static_cast<uint64_t>(i) > s.长度)
    报错并中止("取子字符串：序数越界");
  // i = 长度 is accepted and gives an empty string.
  return 新建串(s.字节 + i, s.长度 - static_cast<uint64_t>(i));
}

通用值 Velk_字符串匹配(通用值 串, 通用值 序数, 通用值 模式) {
  串视图 s = 读串(串, "字符串匹配：参数不是字符串");
  串视图 p = 读串(模式, "字符串匹配：参数不是字符串");
  int64_t i;
  // Unlike in the substring primitive above, a bad ordinal is answered with false here and does
  // not stop the program.
  if (!读序数(序数, &i) || i < 0 || static_cast<uint64_t>(i) > s.长度) return 爻值(false);
  // After the range test this subtraction cannot wrap: length 5 and i = 3 leave 2 bytes, too few
  // for a pattern of 3.
  if (s.长度 - static_cast<uint64_t>(i) < p.长度) return 爻值(false);
  return 爻值(std::memcmp(s.字节 + i, p.字节, p.长度) == 0);
}

通用值 Velk_字符串获取字节序数当前字符(通用值 串, 通用值 序数) {
  串视图 s = 读串(串, "取 UTF-8 字符：参数不是字符串");
  int64_t i;
  if (!读序数(序数, &i) || i < 0 || static_cast<uint64_t>(i) >= s.长度)
    报错并中止("取 UTF-8 字符：序数越界");
  // The byte at i is taken untested, so for the bytes C3 A9 ordinal 0 gives both bytes and ordinal
  // 1 gives A9 alone.
  uint64_t 开始 = static_cast<uint64_t>(i), 结束 = 开始 + 1;
  while (结束 < s.长度 && 是续字节(static_cast<unsigned char>(s.字节[结束]))) ++结束;
  return 新建串(s.字节 + 开始, 结束 - 开始);
}

// ---- JSON 串字面量 ---------------------------------------------------------------
//
// 解码不用临时缓冲区：找闭引号的那一遍同时数出转义的个数（解码后的长度因此已知）并记下
// 第一个不合法的转义，然后一次分配结果，直接解码进去。停止的顺序仍是先开始序数、再开引号、
// 再闭引号、最后转义：没有闭引号的字面量即使带着坏转义，也停在闭引号的消息上。

通用值 Velk_字符串获取JSON字符串(通用值 串, 通用值 序数) {
  串视图 s = 读串(串, "取 JSON 字符串：参数不是字符串");
  int64_t 开始序数;
  if (!读序数(序数, &开始序数) || 开始序数 < 0 || static_cast<uint64_t>(开始序数) >= s.长度)
    报错并中止("JSON 字符串开始序数越界");
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.字节);
  uint64_t b = static_cast<uint64_t>(开始序数), n = s.长度;
  if (p[b] != '"') 报错并中止("JSON字符串必须以引号开始");

  uint64_t e = b + 1, 转义数 = 0;
  bool 转义合法 = true;
  for (;;) {
    if (e >= n) 报错并中止("JSON字符串必须以引号结束");
    if (p[e] == '\\') {
      // A backslash in the last byte has no partner to judge; e then moves past n and the loop
      // stops on the missing closing quote.
      if (e + 1 < n) {
        switch (p[e + 1]) {
          case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            break;
          default:
            转义合法 = false;
        }
      }
      ++转义数;
      // Skipping both bytes keeps an escaped quote from ending the literal.
      e += 2;
      continue;
    }
    if (p[e] == '"') break;
    ++e;
  }
  if (!转义合法) 报错并中止("JSON字符串中的转义字符不合法");

  char* 目标;
  // Each escape turns two bytes into one. For "a\nb", six bytes as written, b = 0 and e = 5, so
  // the result has 5 − 0 − 1 − 1 = 3 bytes.
  通用值 结果 = 分配串(e - b - 1 - 转义数, &目标);
  for (uint64_t k = b + 1; k < e; ++k) {
    unsigned char c = p[k];
    if (c == '\\') {
      // The first pass has shown that each backslash has its partner before e, so ++k stays inside
      // the literal.
      switch (p[++k]) {
        case 'b': c = 0x08; break;
        case 'f': c = 0x0C; break;
        case 'n': c = 0x0A; break;
        case 'r': c = 0x0D; break;
        case 't': c = 0x09; break;
        default: c = p[k];  // " \ /
      }
    }
    *目标++ = static_cast<char>(c);
  }
  // The second element is the number of bytes consumed, both quotes included; added to 开始序数 it
  // gives the position just after the literal.
  return 二元组(结果, 原语整数值(static_cast<int64_t>(e - b + 1)));
}

// ---- UTF-8 字符与拼接 ------------------------------------------------------------
//
// 以续字节开头的串：开头那几个零散的续字节自成一个元素，所以元素个数是首字节数加一，
// 各元素接起来恰好还原整个串（一个字节也不丢）。切的一遍在第 1 个字节之后的每个首字节处
// 开一件新的，件数是 1 加上这些首字节的个数，正好等于数出的 n。

通用值 Velk_获取通字符(通用值 串) {
  串视图 s = 读串(串, "获取通字符：参数不是字符串");
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.字节);
  uint64_t n = 首字节数(s.字节, s.长度);
  if (s.长度 != 0 && 是续字节(p[0])) ++n;
  if (n == 0) return 二元组(元组值(nullptr, 0), 原语整数值(0));
  // 字节数至多 0xFFFFFFFE，元素数也就放得进元组的 32 位计数。
  通用值* 元素们 = 分配槽位(n);
  uint64_t 件 = 0, 开始 = 0;
  for (uint64_t k = 1; k < s.长度; ++k) {
    if (是续字节(p[k])) continue;
    元素们[件++] = 新建串(s.字节 + 开始, k - 开始);
    开始 = k;
  }
  // No later first byte closes the last element, so it is cut here; 件 is n − 1 at this point.
  元素们[件] = 新建串(s.字节 + 开始, s.长度 - 开始);
  return 二元组(元组值(元素们, static_cast<uint32_t>(n)), 原语整数值(static_cast<int64_t>(n)));
}

通用值 Velk_字符串拼接(通用值 a, 通用值 b) {
  串视图 x = 读串(a, "字符串拼接：参数不是字符串");
  串视图 y = 读串(b, "字符串拼接：参数不是字符串");
  uint64_t 和 = x.长度 + y.长度;  // 各自至多 2^32 − 2，64 位里不会溢出
  检查字符串拼接长度(和);
  char* 目标;
  通用值 结果 = 分配串(和, &目标);
  if (x.长度 != 0) std::memcpy(目标, x.字节, x.长度);
  if (y.长度 != 0) std::memcpy(目标 + x.长度, y.字节, y.长度);
  return 结果;
}

// 通字符数组是数组值（元素元组，n）：n 必须在 0 和元素元组的计数之间，否则会读到元组之外，
// 所以不合这个形状的参数以致命错误停止。
通用值 Velk_通字符拼接(通用值 数组) {
  数组视图 a;
  if (!试读数组值(数组, &a) || !个数合用(a)) 报错并中止("通字符拼接：参数不是通字符数组");
  uint64_t n = static_cast<uint64_t>(a.个数);

  uint64_t 和 = 0;
  for (uint64_t k = 0; k < n; ++k) {
    uint64_t 长 = 读串(数组元素(a, k), "通字符拼接：元素不是字符串").长度;
    // Tested before adding, so 和 stays within the limit and cannot wrap, however many elements
    // there are.
    检查计数(和 + 长, "通字符拼接结果超过运行时长度上限");
    和 += 长;
  }
  检查通字符拼接长度(和);

  char* 目标;
  通用值 结果 = 分配串(和, &目标);
  for (uint64_t k = 0; k < n; ++k) {
    串视图 s = 读串(数组元素(a, k), "通字符拼接：元素不是字符串");
    if (s.长度 != 0) std::memcpy(目标, s.字节, s.长度);
    目标 += s.长度;
  }
  return 结果;
}
