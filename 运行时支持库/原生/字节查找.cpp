// 字节查找：一次看 32（或 16）个候选位置。对每个候选位置 i，同时比较 草堆[i] 与针的首字节、
// 草堆[i + m − 1] 与针的末字节；两者都相同的位置才逐字节核对中间的部分。文本里的普通字节
// 很少同时满足首尾两个条件，所以几乎每个块都只花两次加载和几次向量比较。有 AVX2 的处理器
// 用 32 字节的块（运行时判断一次），否则用 x86-64 都有的 SSE2；别的架构交给 memmem。
#include "字节查找.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// 从候选位置 起 开始逐个试到最后一个候选位置（n − m）。
size_t 逐个试(const char* s, size_t n, const char* p, size_t m, size_t 起) {
  // Needs m of at least 2, since m - 2 is the size of the middle part; for m = 2 memcmp compares
  // nothing and the first and last bytes decide.
  for (size_t i = 起; i + m <= n; ++i)
    if (s[i] == p[0] && s[i + m - 1] == p[m - 1] && std::memcmp(s + i + 1, p + 1, m - 2) == 0) return i;
  return n;
}

#if defined(__x86_64__)

__attribute__((target("avx2"))) size_t 查找_avx2(const char* s, size_t n, const char* p, size_t m) {
  const __m256i 首 = _mm256_set1_epi8(p[0]);
  const __m256i 末 = _mm256_set1_epi8(p[m - 1]);
  size_t i = 0;
  // The second load reads up to s + i + m - 1 + 32, so this bound keeps it inside the haystack.
  // With n = 40 and m = 5 only the block at 0 runs, and positions 32 to 35 are left to the scalar
  // loop.
  for (; i + m - 1 + 32 <= n; i += 32) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + m - 1));
    uint32_t 位 = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(a, 首), _mm256_cmpeq_epi8(b, 末))));
    // Bit j stands for candidate i + j. Taking the lowest set bit first makes the returned match
    // the earliest one.
    while (位 != 0) {
      size_t k = i + static_cast<size_t>(__builtin_ctz(位));
      if (std::memcmp(s + k + 1, p + 1, m - 2) == 0) return k;
      // Clears the lowest set bit, so a failed candidate is not tried again: 0b1100 becomes
      // 0b1000.
      位 &= 位 - 1;
    }
  }
  return 逐个试(s, n, p, m, i);
}

size_t 查找_sse2(const char* s, size_t n, const char* p, size_t m) {
  const __m128i 首 = _mm_set1_epi8(p[0]);
  const __m128i 末 = _mm_set1_epi8(p[m - 1]);
  size_t i = 0;
  // Same bound as the AVX2 loop with 16-byte blocks; the mask then uses only its low 16 bits.
  for (; i + m - 1 + 16 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + m - 1));
    uint32_t 位 = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, 首), _mm_cmpeq_epi8(b, 末))));
    while (位 != 0) {
      size_t k = i + static_cast<size_t>(__builtin_ctz(位));
      if (std::memcmp(s + k + 1, p + 1, m - 2) == 0) return k;
      位 &= 位 - 1;
    }
  }
  return 逐个试(s, n, p, m, i);
}

using 查找函数 = size_t (*)(const char*, size_t, const char*, size_t);

// 第一次用时判断一次处理器（这时运行时库的构造函数早已运行过）。
查找函数 块查找() {
  // The AVX2 version may run only on a processor that supports it, so the choice must precede the
  // first call through the pointer.
  static const 查找函数 函数 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2")) ? 查找_avx2 : 查找_sse2;
  return 函数;
}

#endif

}  // namespace

// Deals with needles of length 0 and 1 and with needles longer than the haystack first, because
// the block searches rely on 2 <= m <= n.
size_t 字节查找(const char* 草堆, size_t n, const char* 针, size_t m) {
  if (m == 0) return 0;
  if (m > n) return n;
  if (m == 1) {
    const void* q = std::memchr(草堆, 针[0], n);
    return q == nullptr ? n : static_cast<size_t>(static_cast<const char*>(q) - 草堆);
  }
#if defined(__x86_64__)
  return 块查找()(草堆, n, 针, m);
#else
  const void* q = memmem(草堆, n, 针, m);
  return q == nullptr ? n : static_cast<size_t>(static_cast<const char*>(q) - 草堆);
#endif
}
