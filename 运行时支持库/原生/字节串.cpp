// 字节串原语：原始数据（文件内容、套接字收发的数据）。表示与串相同，可以含零字节。
#include <cstring>

#include "原语.h"
#include "原语内部.h"
#include "堆.h"
#include "报错.h"

using namespace 原语内部;

// 字节串参数按 读串 读：载荷为 0 而长度不为 0 的值不是字节串。

通用值 Velk_字节串_空(通用值) { return 新建串(nullptr, 0); }

通用值 Velk_字节串_长度(通用值 字节串) {
  // The length comes from the view, not from a terminator, so zero bytes inside the data are
  // counted.
  return 原语整数值(static_cast<int64_t>(读串(字节串, "字节串长度：参数不是字节串").长度));
}

通用值 Velk_字节串_取字节(通用值 字节串, 通用值 序数) {
  串视图 s = 读串(字节串, "字节串取字节：参数不是字节串");
  constexpr const char* 越界 = "字节串取字节：序数越界";
  int64_t i = 读整数(序数, 越界);
  // The negative test must come first, because the unsigned cast would turn -1 into a huge number.
  // For length 3 the accepted indexes are 0 to 2.
  if (i < 0 || static_cast<uint64_t>(i) >= s.长度) 报错并中止(越界);
  // Going through unsigned char keeps byte 0xFF as 255 instead of sign-extending it to -1.
  return 原语整数值(static_cast<unsigned char>(s.字节[i]));
}

通用值 Velk_字节串_从字符串(通用值 串) { return 串; }

通用值 Velk_字节串_单字节(通用值 字节) {
  constexpr const char* 不是字节 = "构造单字节串：字节必须在零至二百五十五之间";
  int64_t b = 读整数(字节, 不是字节);
  if (b < 0 || b > 255) 报错并中止(不是字节);
  char c = static_cast<char>(static_cast<unsigned char>(b));
  return 新建串(&c, 1);
}

通用值 Velk_字节串_拼接(通用值 a, 通用值 b) {
  串视图 x = 读串(a, "拼接字节串：参数不是字节串");
  串视图 y = 读串(b, "拼接字节串：参数不是字节串");
  uint64_t 和 = x.长度 + y.长度;  // 各自至多 2^32 − 2，64 位里不会溢出
  检查计数(和, "拼接字节串：结果长度超过运行时上限");
  检查字节串长度(和);
  char* 目标;
  通用值 结果 = 分配串(和, &目标);
  // An empty operand may have no bytes to point at, and memcpy needs valid pointers even for a
  // zero count.
  if (x.长度 != 0) std::memcpy(目标, x.字节, x.长度);
  if (y.长度 != 0) std::memcpy(目标 + x.长度, y.字节, y.长度);
  return 结果;
}
