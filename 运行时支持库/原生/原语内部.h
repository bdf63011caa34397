// 原语共用的内部工具：读参数（串、整数、描述符、数组值）、建二元组、长度检查、poll 的事件位、
// 系统缓冲区的释放。只给运行时自己的 .cpp 用。建串的 新建串、分配串（串.cpp）在 原语.h 里声明；
// 串原语另外的工具在 串内部.h，列的形状在 列内部.h。
//
// 读参数的函数在参数不合用时以调用者给的消息停止（报错并中止），从不读不是那种值的内存。
#pragma once

#include <poll.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "堆.h"
#include "报错.h"
#include "通用值.h"

namespace 原语内部 {

// ---- 长度 ----------------------------------------------------------------------

// 结果的计数（元组的格数、数组值的长度、拼接前的总字节数）过了 计数上限 就做不出来：以 消息 停止。
inline void 检查计数(uint64_t n, const char* 消息) {
  if (n > 计数上限) 报错并中止(消息);
}

// n 个字节的串：计数是 n + 1，n 过了 字节串长度上限 就以 "字节串长度超过运行时上限" 停止。
inline void 检查字节串长度(uint64_t n) {
  if (n > 字节串长度上限) 报错并中止("字节串长度超过运行时上限");
}

// ---- 读参数 --------------------------------------------------------------------

struct 串视图 {
  const char* 字节;
  uint64_t 长度;
};

// 读一个串参数，不停止：不是串时得假。载荷为 0 而长度不为 0 的值不是串（它的字节无处可读）。
inline bool 试读串(通用值 v, 串视图* s) {
  if (!是字节串(v)) return false;
  uint64_t n = 字节串长度(v);
  if (v.载荷 == 0 && n != 0) return false;
  *s = {n == 0 && v.载荷 == 0 ? "" : 字节串字节(v), n};
  return true;
}

// 读一个串参数；不是串时以 消息 停止。
inline 串视图 读串(通用值 v, const char* 消息) {
  串视图 s;
  if (!试读串(v, &s)) 报错并中止(消息);
  return s;
}

// 串参数的字节，后面总有结尾零字节：交给读到零字节为止的 C 函数（路径、格式、输出、读数）。
// 不是串时以 消息 停止。
inline const char* 读串字节(通用值 v, const char* 消息) {
  if (!是字节串(v)) 报错并中止(消息);
  return 字节串字节(v);
}

// 整数参数；不是整数时以 消息 停止。
inline int64_t 读整数(通用值 v, const char* 消息) {
  if (!是整数(v)) 报错并中止(消息);
  return 取整数(v);
}

// 交给系统的整数（描述符、毫秒数、积压数）放得进 int。
inline constexpr int64_t 系统整数上限 = 2147483647;

// 描述符参数：必须是整数，否则以 消息 停止。放不进 int 的负数或大数不是描述符：得假，
// 调用者按 EBADF 处理，不做系统调用。
inline bool 读描述符(通用值 v, const char* 消息, int* fd) {
  int64_t n = 读整数(v, 消息);
  if (n < 0 || n > 系统整数上限) return false;
  *fd = static_cast<int>(n);
  return true;
}

// 数组值：两格的元组（元素元组, 整数 n）。
struct 数组视图 {
  通用值 元素们;  // 元组
  int64_t 个数;   // 原样交出；范围由调用者检查（见 个数合用）
};

// 读数组值的形状，不停止：恰好两格、有元素可读、第 0 格是元组、第 1 格是整数时得真。
inline bool 试读数组值(通用值 v, 数组视图* a) {
  if (!是元组(v) || 取计数(v) != 2 || v.载荷 == 0) return false;
  通用值 元素们 = *元素(v, 0);
  通用值 个数 = *元素(v, 1);
  if (!是元组(元素们) || !是整数(个数)) return false;
  *a = {元素们, 取整数(个数)};
  return true;
}

// 0 ≤ 个数 ≤ 元素元组的格数，且有格子时元素元组有载荷：读第 0 到 个数 − 1 格不出界。
inline bool 个数合用(const 数组视图& a) {
  return a.个数 >= 0 && static_cast<uint64_t>(a.个数) <= 取计数(a.元素们) &&
         (a.个数 == 0 || a.元素们.载荷 != 0);
}

// 数组值的第 i 格（i < 个数，个数合用）。
inline 通用值 数组元素(const 数组视图& a, uint64_t i) { return *元素(a.元素们, i); }

// ---- 建结果 --------------------------------------------------------------------

// 新的两格元组 (甲, 乙)。
inline 通用值 二元组(通用值 甲, 通用值 乙) {
  通用值* 对 = 分配槽位(2);
  对[0] = 甲;
  对[1] = 乙;
  return 元组值(对, 2);
}

// ---- poll ----------------------------------------------------------------------

// 关注：1 可读，2 可写，3 两者。
inline short 关注的事件(int64_t 关注) {
  return static_cast<short>(((关注 & 1) ? POLLIN : 0) | ((关注 & 2) ? POLLOUT : 0));
}

// poll 的结果译成事件位：1 可读（POLLIN、POLLPRI），2 可写（POLLOUT），4 出错（POLLERR、
// POLLNVAL），8 挂断（POLLHUP）。
inline int64_t 事件位(short 返回事件) {
  int64_t 位 = 0;
  if (返回事件 & (POLLIN | POLLPRI)) 位 |= 1;
  if (返回事件 & POLLOUT) 位 |= 2;
  if (返回事件 & (POLLERR | POLLNVAL)) 位 |= 4;
  if (返回事件 & POLLHUP) 位 |= 8;
  return 位;
}

// ---- 系统缓冲区 ----------------------------------------------------------------
//
// 从系统分配器取来的缓冲区由 系统缓冲 拥有：每一条返回的路离开作用域时都释放它，不必在每个
// return 之前手写 free。致命停止（报错并中止）不返回，析构不会运行；进程就此结束，也就不用释放。
// 释放保留 errno：失败的路在释放之后还要读它。

struct 用free释放 {
  void operator()(void* p) const noexcept {
    int 错误 = errno;
    std::free(p);
    errno = 错误;
  }
};

template <typename T>
using 系统缓冲 = std::unique_ptr<T[], 用free释放>;

// malloc 来的 个数 个 T（不清零）；失败时为空。
template <typename T>
系统缓冲<T> 分配系统缓冲(size_t 个数) {
  return 系统缓冲<T>(static_cast<T*>(std::malloc(个数 * sizeof(T))));
}

// 把缓冲区改成 个数 个 T（realloc）。失败时得假，缓冲区原样不动。
template <typename T>
bool 重新分配(系统缓冲<T>& 缓冲, size_t 个数) {
  T* 新 = static_cast<T*>(std::realloc(缓冲.get(), 个数 * sizeof(T)));
  if (新 == nullptr) return false;
  (void)缓冲.release();
  缓冲.reset(新);
  return true;
}

}  // namespace 原语内部
