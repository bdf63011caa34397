// 串原语共用的内部工具：拼接的长度检查、续字节的判断和数首字节（读串参数的 读串、试读串 在
// 原语内部.h）。只给运行时自己的 .cpp 用。
//
// UTF-8 字符的切法与 Velk_获取通字符 相同：一个首字节（0x80–0xBF 之外的任何字节）连同紧随
// 其后的续字节（0x80–0xBF）是一个字符；串开头零散的续字节自成一个字符。所以 n 个字节的串的
// 字符边界是：位置 0、每个字节不是续字节的位置 k（0 < k < n），以及 n。
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "原语内部.h"
#include "报错.h"
#include "通用值.h"

namespace 串内部 {

// 拼接结果的长度检查，两种拼接各有自己的消息：和过了 计数上限（放不进 32 位）时停在自己的消息上；
// 和恰为 0xFFFFFFFF 时放得进 32 位，加上结尾零字节就放不下，两者都停在 "字节串长度超过运行时上限"。
inline void 检查字符串拼接长度(uint64_t 和) {
  原语内部::检查计数(和, "字符串拼接结果超过运行时长度上限");
  原语内部::检查字节串长度(和);
}
inline void 检查通字符拼接长度(uint64_t 和) {
  原语内部::检查计数(和, "通字符拼接结果超过运行时长度上限");
  原语内部::检查字节串长度(和);
}

constexpr bool 是续字节(unsigned char c) { return (c & 0xC0) == 0x80; }

// 块里续字节的个数：续字节是第 7 位为 1、第 6 位为 0 的字节。
// w << 1 把每个字节的第 6 位移到同一字节的第 7 位；跨字节移过去的位落在第 0 位，被掩码去掉。
inline uint64_t 块中续字节数(uint64_t w) {
  return static_cast<uint64_t>(std::popcount(w & ~(w << 1) & 0x8080808080808080ull));
}

// p[0, n) 里首字节（不是续字节的字节）的个数。
inline uint64_t 首字节数(const char* p, uint64_t n) {
  uint64_t 续 = 0, i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    续 += 块中续字节数(w);
  }
  for (; i < n; ++i) 续 += 是续字节(static_cast<unsigned char>(p[i]));
  return n - 续;
}

// 串的字符数：首字节数，串以续字节开头时再加开头那一个零散的字符。
inline uint64_t 字符数(const char* p, uint64_t n) {
  if (n == 0) return 0;
  return 首字节数(p, n) + (是续字节(static_cast<unsigned char>(p[0])) ? 1 : 0);
}

}  // namespace 串内部
