// 通用值：运行时唯一的值表示。
//
// 词汇
//   值（通用值）  两个 64 位字：载荷字在前，标签字在后；16 字节对齐。
//   槽位        一个 16 字节单元。堆、值栈、定义槽位都是槽位数组。
//   种类        标签字的第 0–3 位；只有它决定值的种类。
//   计数        标签字的第 16–47 位：元组的元素数、字节串的字节数（含结尾零字节）、
//               构造器值的构造器编号。
//   字段数      构造器值标签字的第 8–11 位（0–15）。
//   本机号      函数指针值（种类 6）标签字的第 48–63 位：闭包第 0 个元素记下它的函数的本机入口
//               （帧.h 的 闭包本机入口），0 表示没有。它在保留位里，打印、比较（都只看载荷）和
//               回收器（不改写种类 6 的值）都不读它。
//   对象        堆上的一段连续槽位：元组的元素、构造器的字段（都没有头），
//               或者一个字节串头加上它的字节。
//
// 只有这个头文件知道标签字的位。其余代码一律通过下面的访问函数和构造函数。
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Packs a runtime value into two words and supplies the functions that build and read it. Builders
// put a number, truth bit or address in the payload, and the kind with any count in the tag;
// readers mask and shift those fields back out. The readers do not check the kind, so callers test
// it first with functions such as 是元组. A value owns no memory: copying it copies just the address,
// and whatever it points to must be kept alive separately.
struct alignas(16) 通用值 {
  uint64_t 载荷;
  uint64_t 标签;
};
static_assert(sizeof(通用值) == 16, "一个值恰好占一个 16 字节槽位");

// ---- 种类 ----------------------------------------------------------------

inline constexpr uint64_t 种类_空值 = 0;
inline constexpr uint64_t 种类_元组 = 1;
inline constexpr uint64_t 种类_整数 = 2;
inline constexpr uint64_t 种类_小数 = 3;
inline constexpr uint64_t 种类_静态字节串 = 4;
inline constexpr uint64_t 种类_爻 = 5;
inline constexpr uint64_t 种类_函数指针 = 6;
inline constexpr uint64_t 种类_静态对象指针 = 7;
inline constexpr uint64_t 种类_栈指针 = 8;
inline constexpr uint64_t 种类_转移地址 = 9;
inline constexpr uint64_t 种类_堆字节串 = 10;
inline constexpr uint64_t 种类_字节串头 = 11;
// Kind numbers must stay below 16, because 取种类 keeps only four bits.
inline constexpr uint64_t 种类_构造器 = 13;

// 计数占 32 位：元组的元素数、数组值的长度最多这么多。
inline constexpr uint64_t 计数上限 = 0xFFFFFFFFu;
// 字节串的字节数上限（计数是字节数加一，须放得进 32 位）。
inline constexpr uint64_t 字节串长度上限 = 计数上限 - 1;
// 标签字里有意义的位：种类（0–3）、字段数（8–11）、计数（16–47）；其余是保留位。
inline constexpr uint64_t 标签有效位 = 0x0000FFFFFFFF0F0Full;
// 去掉保留位的标签字：回收器改写指向复制过的对象的值时用。
inline constexpr uint64_t 清保留位(uint64_t 标签) { return 标签 & 标签有效位; }

// 本机号占 16 位，0 不用。
inline constexpr uint32_t 本机号上限 = 0xFFFF;

// ---- 读标签字 -------------------------------------------------------------

inline constexpr uint64_t 取种类(通用值 v) { return v.标签 & 0xF; }
// The cast drops bits 48–63, so a stored entry number does not disturb the count. A three-element
// tuple has tag 0x30001, which shifts down to 3.
inline constexpr uint32_t 取计数(通用值 v) { return static_cast<uint32_t>(v.标签 >> 16); }
inline constexpr uint32_t 取字段数(通用值 v) { return static_cast<uint32_t>((v.标签 >> 8) & 0xF); }

inline constexpr uint32_t 取本机号(通用值 v) { return static_cast<uint32_t>(v.标签 >> 48); }

inline constexpr bool 是空值(通用值 v) { return 取种类(v) == 种类_空值; }
inline constexpr bool 是元组(通用值 v) { return 取种类(v) == 种类_元组; }
inline constexpr bool 是整数(通用值 v) { return 取种类(v) == 种类_整数; }
inline constexpr bool 是小数(通用值 v) { return 取种类(v) == 种类_小数; }
inline constexpr bool 是构造器(通用值 v) { return 取种类(v) == 种类_构造器; }
inline constexpr bool 是字节串(通用值 v) {
  // 种类_字节串头 is left out because it marks the header slot inside an object, not a string value.
  return 取种类(v) == 种类_静态字节串 || 取种类(v) == 种类_堆字节串;
}
// 种类 1、10、13 的值指向堆对象（载荷不在当前堆内时另当别论）。
inline constexpr bool 是堆指针种类(uint64_t 种类) {
  return 种类 == 种类_元组 || 种类 == 种类_堆字节串 || 种类 == 种类_构造器;
}

// ---- 读载荷 ---------------------------------------------------------------

inline constexpr int64_t 取整数(通用值 v) { return static_cast<int64_t>(v.载荷); }
inline double 取小数(通用值 v) {
  double d;
  // Copies the bits rather than converting the number: 1.0 is stored as 0x3FF0000000000000. memcpy
  // also avoids reading the integer through a double pointer, which aliasing rules forbid.
  std::memcpy(&d, &v.载荷, sizeof d);
  return d;
}
// 真值只看载荷的第 0 位；两种标签形式（种类 5 与标签字 0）都接受。
inline constexpr bool 取爻(通用值 v) { return (v.载荷 & 1) != 0; }
template <typename T = 通用值>
inline T* 取指针(通用值 v) {
  return reinterpret_cast<T*>(static_cast<uintptr_t>(v.载荷));
}
// 元组元素、构造器字段：第 i 个在载荷 + 16·i。
inline 通用值* 元素(通用值 v, uint64_t i) { return 取指针(v) + i; }

// 字节串：字节数是计数减一；静态串的字节从载荷开始，堆串的字节在载荷 + 16（跳过头槽位）。
inline constexpr uint64_t 字节串长度(通用值 v) { return static_cast<uint64_t>(取计数(v)) - 1; }
inline const char* 字节串字节(通用值 v) {
  const char* p = 取指针<const char>(v);
  return 取种类(v) == 种类_堆字节串 ? p + 16 : p;
}

// 一个字节串对象（头槽位加字节加结尾零字节，向上取整到整槽位）占的槽位数。
inline constexpr uint64_t 字节串对象槽位数(uint64_t 计数) { return 1 + (计数 + 15) / 16; }

// ---- 构造值 ---------------------------------------------------------------

inline constexpr 通用值 空值() { return {0, 0}; }
// 编译后代码写的整数标签字恰为 2。
inline constexpr 通用值 整数值(int64_t n) { return {static_cast<uint64_t>(n), 种类_整数}; }
// 原语返回的整数：标签字第 8–63 位填载荷的符号位（负数为 0xFFFFFFFFFFFFFF02）。
inline constexpr 通用值 原语整数值(int64_t n) {
  // The low four bits are still 2, so 是整数 holds either way. But 整数值(-1) and 原语整数值(-1) have
  // different tags, so integers must be compared by kind and payload, not by the whole tag word.
  return {static_cast<uint64_t>(n), n < 0 ? 0xFFFFFFFFFFFFFF02ull : 种类_整数};
}
inline 通用值 小数值(double d) {
  通用值 v{0, 种类_小数};
  std::memcpy(&v.载荷, &d, sizeof d);
  return v;
}
// 原语与比较产生的真值（种类 5）。
inline constexpr 通用值 爻值(bool b) { return {b ? 1u : 0u, 种类_爻}; }
// 库的布尔运算与字面量 阳/阴 产生的真值（标签字 0）。
inline constexpr 通用值 库爻值(bool b) { return {b ? 1u : 0u, 0}; }
inline 通用值 函数指针值(const void* f) {
  return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(f)), 种类_函数指针};
}
template <typename R, typename... A>
inline 通用值 函数指针值(R (*f)(A...)) {
  // A function pointer does not convert implicitly to const void*, so this overload accepts it
  // directly.
  return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(f)), 种类_函数指针};
}
// 函数指针值 v 记下本机号 号（不大于 本机号上限）：计数和种类不变。
inline constexpr 通用值 带本机号(通用值 v, uint32_t 号) {
  // The old number is masked off first, so a second call replaces it instead of mixing bits.
  // Number 5 on a plain function pointer gives tag 0x0005000000000006.
  return {v.载荷, (v.标签 & 0x0000FFFFFFFFFFFFull) | (static_cast<uint64_t>(号) << 48)};
}
inline 通用值 静态对象指针值(const 通用值* p) {
  return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)), 种类_静态对象指针};
}
inline 通用值 栈指针值(const 通用值* p) {
  return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)), 种类_栈指针};
}
inline 通用值 转移地址值(const 通用值* p) {
  return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)), 种类_转移地址};
}
// n = 0 的元组载荷为 0，不占内存。
inline 通用值 元组值(const 通用值* 首元素, uint32_t n) {
  // With n = 0 the pointer is ignored, so nullptr is accepted and empty tuples are identical:
  // payload 0, tag 1. Two elements give tag 0x20001.
  return {n == 0 ? 0 : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(首元素)),
          (static_cast<uint64_t>(n) << 16) | 种类_元组};
}
// 没有字段的构造器值载荷为 0，只是一个标签字（空列 罄 为 0x1000D）。
inline 通用值 构造器值(const 通用值* 首字段, uint32_t 编号, uint32_t 字段数) {
  // Number 2 with 3 fields gives tag 0x2030D. The mask keeps a large field count from spilling
  // into neighbouring bits, but 16 would be recorded as 0, so callers must stay within 15.
  return {字段数 == 0 ? 0 : static_cast<uint64_t>(reinterpret_cast<uintptr_t>(首字段)),
          (static_cast<uint64_t>(编号) << 16) | (static_cast<uint64_t>(字段数 & 0xF) << 8) |
              种类_构造器};
}
inline constexpr 通用值 无字段构造器值(uint32_t 编号) {
  return {0, (static_cast<uint64_t>(编号) << 16) | 种类_构造器};
}
// 静态字节串：字节在程序映像里，之后紧跟一个零字节。
inline 通用值 静态字节串值(const char* 字节, uint32_t 长度) {
  // "abc" has length 3 and count 4, so its tag is 0x40004. An empty string has count 1, never 0,
  // which keeps the subtraction in 字节串长度 from wrapping.
  return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(字节)),
          ((static_cast<uint64_t>(长度) + 1) << 16) | 种类_静态字节串};
}
inline 通用值 堆字节串值(const 通用值* 头, uint32_t 长度) {
  // The address is that of the header slot, not the first byte; 字节串字节 adds the 16 bytes when
  // reading.
  return {static_cast<uint64_t>(reinterpret_cast<uintptr_t>(头)),
          ((static_cast<uint64_t>(长度) + 1) << 16) | 种类_堆字节串};
}
inline constexpr 通用值 字节串头值(uint32_t 长度) {
  // The header repeats the count held by the values pointing at it, so the object's size can be
  // found from the header alone: count 4 takes 1 + 19 / 16 = 2 slots, and count 17 takes 3.
  return {0, ((static_cast<uint64_t>(长度) + 1) << 16) | 种类_字节串头};
}
