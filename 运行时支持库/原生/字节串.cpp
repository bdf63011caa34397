// 字节串原语：原始数据（文件内容、套接字收发的数据）。表示与串相同，可以含零字节。
#include <cstring>

#include "原语.h"
#include "堆.h"
#include "报错.h"

namespace {

// 字节串参数的字节和长度；载荷为 0 而长度不为 0 的值不是字节串。
const char* 读字节串(通用值 v, uint64_t* 长度, const char* 消息) {
  if (!是字节串(v)) 报错并中止(消息);
  *长度 = 字节串长度(v);
  if (v.载荷 == 0) {
    if (*长度 != 0) 报错并中止(消息);
    return "";
  }
  return 字节串字节(v);
}

}  // namespace

通用值 Velk_字节串_空(通用值) { return 新建串(nullptr, 0); }

通用值 Velk_字节串_长度(通用值 字节串) {
  uint64_t n;
  读字节串(字节串, &n, "字节串长度：参数不是字节串");
  return 原语整数值(static_cast<int64_t>(n));
}

通用值 Velk_字节串_取字节(通用值 字节串, 通用值 序数) {
  uint64_t n;
  const char* p = 读字节串(字节串, &n, "字节串取字节：参数不是字节串");
  if (!是整数(序数) || 取整数(序数) < 0 || static_cast<uint64_t>(取整数(序数)) >= n)
    报错并中止("字节串取字节：序数越界");
  return 原语整数值(static_cast<unsigned char>(p[取整数(序数)]));
}

通用值 Velk_字节串_从字符串(通用值 串) { return 串; }

通用值 Velk_字节串_单字节(通用值 字节) {
  if (!是整数(字节) || 取整数(字节) < 0 || 取整数(字节) > 255)
    报错并中止("构造单字节串：字节必须在零至二百五十五之间");
  char c = static_cast<char>(static_cast<unsigned char>(取整数(字节)));
  return 新建串(&c, 1);
}

通用值 Velk_字节串_拼接(通用值 a, 通用值 b) {
  uint64_t la, lb;
  const char* x = 读字节串(a, &la, "拼接字节串：参数不是字节串");
  const char* y = 读字节串(b, &lb, "拼接字节串：参数不是字节串");
  uint64_t 和 = la + lb;  // 各自至多 2^32 − 2，64 位里不会溢出
  if (和 >= (1ull << 32)) 报错并中止("拼接字节串：结果长度超过运行时上限");
  if (和 > 字节串长度上限) 报错并中止("字节串长度超过运行时上限");
  char* 目标;
  通用值 结果 = 分配串(和, &目标);
  if (la != 0) std::memcpy(目标, x, la);
  if (lb != 0) std::memcpy(目标 + la, y, lb);
  return 结果;
}
