// 异步调度的多路等待：把 (描述符, 关注事件) 的数组值交给 poll，把每项的结果译成事件位。
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "原语.h"
#include "堆.h"
#include "报错.h"

namespace {

constexpr int64_t 整数上限 = 2147483647;

通用值 二元组(通用值 甲, 通用值 乙) {
  通用值* 对 = 分配槽位(2);
  对[0] = 甲;
  对[1] = 乙;
  return 元组值(对, 2);
}

// 状态和空的事件数组。
通用值 失败结果(int64_t 状态) {
  return 二元组(原语整数值(状态), 二元组(元组值(nullptr, 0), 原语整数值(0)));
}

int64_t 事件位(short 返回事件) {
  int64_t 位 = 0;
  if (返回事件 & (POLLIN | POLLPRI)) 位 |= 1;
  if (返回事件 & POLLOUT) 位 |= 2;
  if (返回事件 & (POLLERR | POLLNVAL)) 位 |= 4;
  if (返回事件 & POLLHUP) 位 |= 8;
  return 位;
}

}  // namespace

通用值 Velk_异步_输入输出多路等待(通用值 项们, 通用值 限时) {
  if (!是元组(项们) || 取计数(项们) != 2) 报错并中止("输入输出多路等待：参数不是数组值");
  通用值 元素们 = *元素(项们, 0);
  通用值 个数 = *元素(项们, 1);
  if (!是元组(元素们) || !是整数(个数)) 报错并中止("输入输出多路等待：参数不是数组值");
  if (!是整数(限时)) 报错并中止("输入输出多路等待：限时不是整数");
  int64_t n = 取整数(个数);
  int64_t 毫秒 = 取整数(限时);
  if (毫秒 < -1 || 毫秒 > 整数上限) return 失败结果(-EINVAL);
  if (n < 0 || n > 整数上限) return 失败结果(-EINVAL);
  // 计数只有手拼的数组值才会与元素数组不符：不读元素数组之外的格子。
  if (n > static_cast<int64_t>(取计数(元素们))) 报错并中止("输入输出多路等待：数组值的长度超过元素数组");

  pollfd* 表 = nullptr;
  int64_t* 位们 = nullptr;
  if (n > 0) {
    表 = static_cast<pollfd*>(std::calloc(static_cast<size_t>(n), sizeof(pollfd)));
    位们 = static_cast<int64_t*>(std::calloc(static_cast<size_t>(n), sizeof(int64_t)));
    if (表 == nullptr || 位们 == nullptr) {
      std::free(表);
      std::free(位们);
      return 失败结果(-ENOMEM);
    }
  }
  auto 释放 = [&] {
    std::free(表);
    std::free(位们);
  };
  for (int64_t i = 0; i < n; ++i) {
    通用值 项 = *元素(元素们, static_cast<uint64_t>(i));
    if (!是元组(项) || 取计数(项) != 2) {
      释放();
      报错并中止("输入输出多路等待：项不是 (描述符, 关注事件) 二元组");
    }
    通用值 描述符 = *元素(项, 0);
    通用值 关注 = *元素(项, 1);
    if (!是整数(描述符) || !是整数(关注)) {
      释放();
      报错并中止("输入输出多路等待：描述符和关注事件必须是整数");
    }
    int64_t fd = 取整数(描述符);
    int64_t 关注事件 = 取整数(关注);
    if (fd < 0 || fd > 整数上限 || 关注事件 < 1 || 关注事件 > 3) {
      释放();
      return 失败结果(-EINVAL);
    }
    表[i].fd = static_cast<int>(fd);
    表[i].events = static_cast<short>(((关注事件 & 1) ? POLLIN : 0) | ((关注事件 & 2) ? POLLOUT : 0));
  }
  int 结果;
  do {
    结果 = ::poll(表, static_cast<nfds_t>(n), static_cast<int>(毫秒));
  } while (结果 < 0 && errno == EINTR);
  if (结果 < 0) {
    int 错误 = errno;
    释放();
    return 失败结果(-错误);
  }
  for (int64_t i = 0; i < n; ++i) 位们[i] = 事件位(表[i].revents);
  通用值* 事件表 = n == 0 ? nullptr : 分配槽位(static_cast<uint64_t>(n));
  for (int64_t i = 0; i < n; ++i) 事件表[i] = 原语整数值(位们[i]);
  释放();
  return 二元组(原语整数值(0), 二元组(元组值(事件表, static_cast<uint32_t>(n)), 原语整数值(n)));
}
