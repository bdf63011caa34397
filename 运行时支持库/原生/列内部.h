// 原语看多态列的形状：和编译代码的 匹配 一样只比较标签字里的构造器编号——编号 1 是罄，编号 2
// 是单元（头、尾两个字段）。编号 2 而载荷为 0 的值没有字段可读，不算单元。只给运行时自己用
// （列.cpp、串库.cpp，和编译代码经 原语.h 包含的 内联原语.h）。
#pragma once

#include "通用值.h"

namespace 列内部 {

inline constexpr uint32_t 罄编号 = 1;
inline constexpr uint32_t 缀编号 = 2;
inline constexpr 通用值 罄值 = 无字段构造器值(罄编号);

inline bool 是罄(通用值 v) { return 取计数(v) == 罄编号; }
inline bool 是单元(通用值 v) { return 取计数(v) == 缀编号 && v.载荷 != 0; }
// 只认 缀 和 罄 造出来的样子（构造器种类、两个字段的单元，标签字恰为 罄 的空列）。串库的原语
// 只处理这样的列，别的一律交还库里按列的写法，由它照 匹配 的规则走完或失败。
inline bool 是原样罄(通用值 v) { return v.标签 == 罄值.标签; }
inline bool 是原样单元(通用值 v) {
  return 是构造器(v) && 取计数(v) == 缀编号 && 取字段数(v) == 2 && v.载荷 != 0;
}
inline 通用值 头(通用值 单元) { return *元素(单元, 0); }
inline 通用值 尾(通用值 单元) { return *元素(单元, 1); }

}  // namespace 列内部
