// 按字节序数的查找和取段：一遍，不看字符边界。
#include <cstdint>

#include "原语.h"
#include "原语内部.h"
#include "字节查找.h"
#include "堆.h"
#include "报错.h"

using namespace 原语内部;

// Finds a needle at or after a byte offset and cuts out byte ranges. The search returns an
// absolute offset or -1, also for a bad start, whereas a bad range stops the process.
通用值 Velk_字节序数查找(通用值 针, 通用值 草堆, 通用值 起点) {
  串视图 p = 读串(针, "字节序数查找：参数不是字符串");
  串视图 s = 读串(草堆, "字节序数查找：参数不是字符串");
  if (!是整数(起点)) return 原语整数值(-1);
  int64_t i = 取整数(起点);
  if (i < 0 || static_cast<uint64_t>(i) > s.长度) return 原语整数值(-1);
  uint64_t 剩 = s.长度 - static_cast<uint64_t>(i);
  if (p.长度 == 0) return 原语整数值(i);
  if (p.长度 > 剩) return 原语整数值(-1);
  size_t k = 字节查找(s.字节 + i, 剩, p.字节, p.长度);
  // The remaining length means not found; a real match of a non-empty needle starts below it.
  // Searching "bc" in "abcabc" from 2 gives k = 2, hence 4.
  if (k == 剩) return 原语整数值(-1);
  return 原语整数值(i + static_cast<int64_t>(k));
}

通用值 Velk_字节区间子串(通用值 串, 通用值 始, 通用值 终) {
  串视图 s = 读串(串, "取字节区间：参数不是字符串");
  constexpr const char* 越界 = "取字节区间：序数越界";
  int64_t a = 读整数(始, 越界), b = 读整数(终, 越界);
  if (a < 0 || b < a || static_cast<uint64_t>(b) > s.长度) 报错并中止(越界);
  return 新建串(s.字节 + a, static_cast<uint64_t>(b - a));
}
