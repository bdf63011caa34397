// 在字节里找一段字节：串库的查找、替换和 是子字符串 都用它。
#pragma once

#include <cstddef>

// 字节查找：针[0, m) 在 草堆[0, n) 里第一次出现的偏移，找不到时是 n。m 为 0 时是 0。
// 不越过 草堆 + n 读任何字节。
size_t 字节查找(const char* 草堆, size_t n, const char* 针, size_t m);
