// 异步调度的多路等待：把 (描述符, 关注事件) 的数组值交给 poll，把每项的结果译成事件位。
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "原语.h"
#include "原语内部.h"
#include "堆.h"
#include "报错.h"

using namespace 原语内部;

namespace {

// 状态和空的事件数组。
通用值 失败结果(int64_t 状态) {
  // Has the same shape as a success, so a caller can take the result apart before looking at the
  // status.
  return 二元组(原语整数值(状态), 二元组(元组值(nullptr, 0), 原语整数值(0)));
}

}  // namespace

// On success gives (0, (events, n)), where entry i belongs to item i. An item with nothing to
// report has 0, so a timeout gives zeros throughout.
通用值 Velk_异步_输入输出多路等待(通用值 项们, 通用值 限时) {
  数组视图 数组;
  if (!试读数组值(项们, &数组)) 报错并中止("输入输出多路等待：参数不是数组值");
  int64_t 毫秒 = 读整数(限时, "输入输出多路等待：限时不是整数");
  int64_t n = 数组.个数;
  if (毫秒 < -1 || 毫秒 > 系统整数上限) return 失败结果(-EINVAL);
  if (n < 0 || n > 系统整数上限) return 失败结果(-EINVAL);
  // 计数只有手拼的数组值才会与元素数组不符：不读元素数组之外的格子。
  if (!个数合用(数组)) 报错并中止("输入输出多路等待：数组值的长度超过元素数组");

  系统缓冲<pollfd> 表;
  // With n = 0 the table stays empty and poll merely waits out the time limit.
  if (n > 0) {
    表.reset(static_cast<pollfd*>(std::calloc(static_cast<size_t>(n), sizeof(pollfd))));
    if (表 == nullptr) return 失败结果(-ENOMEM);
  }
  for (int64_t i = 0; i < n; ++i) {
    通用值 项 = 数组元素(数组, static_cast<uint64_t>(i));
    if (!是元组(项) || 取计数(项) != 2) 报错并中止("输入输出多路等待：项不是 (描述符, 关注事件) 二元组");
    通用值 描述符 = *元素(项, 0);
    通用值 关注 = *元素(项, 1);
    constexpr const char* 不是整数 = "输入输出多路等待：描述符和关注事件必须是整数";
    int64_t fd = 读整数(描述符, 不是整数);
    int64_t 关注事件 = 读整数(关注, 不是整数);
    // One unusable item rejects the whole call before anything is polled.
    if (fd < 0 || fd > 系统整数上限 || 关注事件 < 1 || 关注事件 > 3) return 失败结果(-EINVAL);
    表[i].fd = static_cast<int>(fd);
    表[i].events = 关注的事件(关注事件);
  }
  int 结果;
  do {
    结果 = ::poll(表.get(), static_cast<nfds_t>(n), static_cast<int>(毫秒));
  } while (结果 < 0 && errno == EINTR);
  // The status is the negated errno, which keeps it apart from the 0 of success.
  if (结果 < 0) return 失败结果(-errno);
  通用值* 事件表 = n == 0 ? nullptr : 分配槽位(static_cast<uint64_t>(n));
  for (int64_t i = 0; i < n; ++i) 事件表[i] = 原语整数值(事件位(表[i].revents));
  return 二元组(原语整数值(0), 二元组(元组值(事件表, static_cast<uint32_t>(n)), 原语整数值(n)));
}
