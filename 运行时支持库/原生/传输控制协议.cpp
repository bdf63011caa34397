// 传输控制协议的原语：非阻塞 TCP 套接字上的系统调用，结果一律是 (状态, 值) 二元组。
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "原语.h"
#include "原语内部.h"
#include "堆.h"
#include "报错.h"

using namespace 原语内部;

namespace {

// 向对端已关闭的套接字写入不能产生 SIGPIPE（它会结束整个进程），只能得到 EPIPE：有 MSG_NOSIGNAL
// 的系统每次 send 都带它；没有它的系统靠每个套接字上的 SO_NOSIGPIPE（见 设置套接字选项）。
// 两者都没有的系统上，这里的保证做不到，不编译。
#if defined(MSG_NOSIGNAL)
constexpr int 发送标志 = MSG_NOSIGNAL;
#elif defined(SO_NOSIGPIPE)
constexpr int 发送标志 = 0;
#else
#error "没有 MSG_NOSIGNAL 也没有 SO_NOSIGPIPE：向已关闭的对端写入会产生 SIGPIPE"
#endif

// Status 0 means done, 1 not ready yet, 2 end of the stream when reading; negative values are
// −errno, or a resolver code minus 20000.
通用值 结果(int64_t 状态, 通用值 值) { return 二元组(原语整数值(状态), 值); }
通用值 整数结果(int64_t 状态, int64_t 值) { return 结果(状态, 原语整数值(值)); }

// 串参数里的零字节：主机名以零结尾交给解析器，含零字节的名字不指任何主机，按 EINVAL 拒绝。
bool 含零字节(通用值 串) {
  // Reads the bytes without a type check, so callers run 读串字节 on the value first.
  return std::memchr(字节串字节(串), 0, 字节串长度(串)) != nullptr;
}

// 非阻塞、执行时关闭、不产生 SIGPIPE。成功返回 0，失败返回那一步的 errno；描述符不在这里关闭，
// 由建它的调用者关闭（只关一次：关过的号码可能已经被别的线程或者随后的 open 重新用上）。
int 设置套接字选项(int fd) {
  // The current flags are read and extended, because F_SETFL with O_NONBLOCK alone would clear the
  // others.
  int 标志 = ::fcntl(fd, F_GETFL, 0);
  if (标志 < 0 || ::fcntl(fd, F_SETFL, 标志 | O_NONBLOCK) < 0) return errno;
  int 描述符标志 = ::fcntl(fd, F_GETFD, 0);
  if (描述符标志 < 0 || ::fcntl(fd, F_SETFD, 描述符标志 | FD_CLOEXEC) < 0) return errno;
#ifdef SO_NOSIGPIPE
  int 一 = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &一, sizeof 一) < 0) return errno;
#endif
  // 没有 SO_NOSIGPIPE 的系统：这一步由每次 send 的 MSG_NOSIGNAL 代替。
  return 0;
}

// 解析器给的地址列表：离开原语时释放。
struct 释放地址列表 {
  void operator()(addrinfo* p) const noexcept { ::freeaddrinfo(p); }
};
using 地址列表 = std::unique_ptr<addrinfo, 释放地址列表>;

// 解析主机与端口；返回 0 或解析器的错误码（这时列表为空）。
int 解析(const char* 节点, int64_t 端口, bool 被动, 地址列表* 列表) {
  // Six bytes hold "65535" and the ending zero; callers have already limited the port to 0–65535.
  char 端口文本[6];
  std::snprintf(端口文本, sizeof 端口文本, "%d", static_cast<int>(端口));
  addrinfo 提示;
  std::memset(&提示, 0, sizeof 提示);
  提示.ai_family = AF_UNSPEC;
  提示.ai_socktype = SOCK_STREAM;
  提示.ai_protocol = IPPROTO_TCP;
  提示.ai_flags = 被动 ? AI_PASSIVE : 0;
  addrinfo* 结果 = nullptr;
  int 码 = ::getaddrinfo(节点, 端口文本, &提示, &结果);
  // On failure the list is emptied and 结果 is not used, so freeaddrinfo only sees lists from a
  // successful call.
  列表->reset(码 == 0 ? 结果 : nullptr);
  return 码;
}

// 读取的共用部分：字节串为真时值是字节串（没有数据时是新的空字节串），否则是串（静态空串）。
通用值 读(通用值 套接字, 通用值 n值, bool 字节串, const char* 名字消息, const char* 数消息) {
  int64_t n = 读整数(n值, 数消息);
  auto 空 = [&] { return 字节串 ? 新建堆字节串("", 0) : 静态串(""); };
  int fd = -1;
  // The descriptor's validity is only noted here: a bad n is reported before a bad descriptor, and
  // n = 0 succeeds without looking at it.
  bool 有效 = 读描述符(套接字, 名字消息, &fd);
  // 读取串的界是 字节串长度上限（4294967294），字节串的是 计数上限（4294967295）；负的 n 也不是字节数。
  uint64_t 界 = 字节串 ? 计数上限 : 字节串长度上限;
  if (n < 0 || static_cast<uint64_t>(n) > 界) return 结果(-EINVAL, 空());
  if (n == 0) return 结果(0, 空());
  if (!有效) return 结果(-EBADF, 空());
  系统缓冲<char> 缓冲 = 分配系统缓冲<char>(static_cast<size_t>(n));
  if (缓冲 == nullptr) return 结果(-ENOMEM, 空());
  ssize_t 收到;
  do {
    收到 = ::recv(fd, 缓冲.get(), static_cast<size_t>(n), 0);
  } while (收到 < 0 && errno == EINTR);
  if (收到 > 0) {
    检查字节串长度(static_cast<uint64_t>(收到));
    return 结果(0, 新建堆字节串(缓冲.get(), static_cast<uint64_t>(收到)));
  }
  // errno is saved at once, because building the empty value may allocate and change it.
  int e = errno;
  // n is above 0 here, so receiving 0 bytes can only mean that the peer has finished sending.
  if (收到 == 0) return 结果(2, 空());
  if (e == EAGAIN || e == EWOULDBLOCK) return 结果(1, 空());
  return 结果(-e, 空());
}

通用值 写(通用值 套接字, 通用值 串, 通用值 起始值, const char* 套接字消息, const char* 串消息,
        const char* 起始消息) {
  int fd = -1;
  bool 有效 = 读描述符(套接字, 套接字消息, &fd);
  // Called only for its type check; the bytes are fetched again when sending.
  读串字节(串, 串消息);
  int64_t 起始 = 读整数(起始值, 起始消息);
  int64_t 长度 = static_cast<int64_t>(字节串长度(串));
  if (起始 < 0 || 起始 > 长度) return 整数结果(-EINVAL, 0);
  // Nothing is left to send, so this succeeds before the descriptor is judged.
  if (起始 == 长度) return 整数结果(0, 0);
  if (!有效) return 整数结果(-EBADF, 0);
  ssize_t 发出;
  do {
    发出 = ::send(fd, 字节串字节(串) + 起始, static_cast<size_t>(长度 - 起始), 发送标志);
  } while (发出 < 0 && errno == EINTR);
  // send may take only part of the data, and the caller continues from there: with 10 bytes from
  // 4, a result of 3 means the next start is 7.
  if (发出 >= 0) return 整数结果(0, 发出);
  if (errno == EAGAIN || errno == EWOULDBLOCK) return 整数结果(1, 0);
  return 整数结果(-errno, 0);
}

}  // namespace

// 端口为负、积压数为负也是不合用的参数（−22）：它们不是端口号和队列长度。
// 为一个解析结果建非阻塞、执行时关闭的套接字；失败时记下错误号，关掉已建的套接字，返回 -1。
static int 新建非阻塞套接字(const addrinfo* 项, int* 最后错误) {
  int fd = ::socket(项->ai_family, 项->ai_socktype, 项->ai_protocol);
  if (fd < 0) {
    *最后错误 = errno;
    return -1;
  }
  int e = 设置套接字选项(fd);
  // 设置套接字选项 leaves the descriptor open when it fails, so it is closed here; e already holds the
  // error, which close could overwrite in errno.
  if (e != 0) {
    *最后错误 = e;
    ::close(fd);
    return -1;
  }
  return fd;
}

通用值 Velk_传输控制协议_监听(通用值 主机, 通用值 端口值, 通用值 积压值) {
  读串字节(主机, "传输控制协议监听：主机不是字符串");
  int64_t 端口 = 读整数(端口值, "传输控制协议监听：端口不是整数");
  int64_t 积压 = 读整数(积压值, "传输控制协议监听：积压数不是整数");
  // The ranges are checked before resolving, so the later casts of port and backlog to int lose
  // nothing.
  if (积压 < 0 || 积压 > 系统整数上限 || 端口 < 0 || 端口 >= 65536 || 含零字节(主机)) {
    return 整数结果(-EINVAL, -1);
  }
  地址列表 列表;
  // An empty host becomes a null node, which together with AI_PASSIVE makes the resolver return
  // the wildcard address.
  const char* 节点 = 字节串长度(主机) == 0 ? nullptr : 字节串字节(主机);
  int 码 = 解析(节点, 端口, true, &列表);
  // The offset keeps resolver codes apart from errno values: code −2 becomes −20002, which 错误消息
  // turns back.
  if (码 != 0) return 整数结果(static_cast<int64_t>(码) - 20000, -1);
  // Reported only if the list offers no address to try; otherwise the last failure replaces it.
  int 最后错误 = EADDRNOTAVAIL;
  for (addrinfo* 项 = 列表.get(); 项 != nullptr; 项 = 项->ai_next) {
    int fd = 新建非阻塞套接字(项, &最后错误);
    if (fd < 0) continue;
    int 一 = 1;
    // SO_REUSEADDR has to be set before bind to have any effect on it.
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &一, sizeof 一) < 0 ||
        ::bind(fd, 项->ai_addr, 项->ai_addrlen) < 0 || ::listen(fd, static_cast<int>(积压)) < 0) {
      最后错误 = errno;
      ::close(fd);
      continue;
    }
    // The first address that binds and listens wins, and the caller now owns the descriptor and
    // must close it.
    return 整数结果(0, fd);
  }
  return 整数结果(-最后错误, -1);
}

通用值 Velk_传输控制协议_开始连接(通用值 主机, 通用值 端口值) {
  读串字节(主机, "传输控制协议开始连接：主机不是字符串");
  int64_t 端口 = 读整数(端口值, "传输控制协议开始连接：端口不是整数");
  // An empty host is refused here, unlike when listening: there is no wildcard address to connect
  // to.
  if (字节串长度(主机) == 0 || 端口 < 0 || 端口 >= 65536 || 含零字节(主机)) {
    return 整数结果(-EINVAL, -1);
  }
  地址列表 列表;
  int 码 = 解析(字节串字节(主机), 端口, false, &列表);
  if (码 != 0) return 整数结果(static_cast<int64_t>(码) - 20000, -1);
  int 最后错误 = ECONNREFUSED;
  for (addrinfo* 项 = 列表.get(); 项 != nullptr; 项 = 项->ai_next) {
    int fd = 新建非阻塞套接字(项, &最后错误);
    if (fd < 0) continue;
    if (::connect(fd, 项->ai_addr, 项->ai_addrlen) == 0) return 整数结果(0, fd);
    int e = errno;
    // The attempt goes on in the background, even after EINTR, so connect is not repeated. The
    // caller waits for writability and then calls 完成连接. Addresses further down the list are tried
    // only after an immediate failure.
    if (e == EINPROGRESS || e == EALREADY || e == EINTR) return 整数结果(1, fd);
    最后错误 = e;
    ::close(fd);
  }
  return 整数结果(-最后错误, -1);
}

通用值 Velk_传输控制协议_完成连接(通用值 套接字) {
  int fd = -1;
  // There is no usable descriptor to return, so the caller gets its own value back.
  if (!读描述符(套接字, "传输控制协议完成连接：连接不是整数", &fd)) return 结果(-EBADF, 套接字);
  int 挂起 = 0;
  socklen_t 长 = sizeof 挂起;
  // Reading SO_ERROR also clears it, so a failure is delivered once. A zero proves a connection
  // only after the socket has become writable.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &挂起, &长) < 0) return 整数结果(-errno, fd);
  if (挂起 == EINPROGRESS || 挂起 == EALREADY) return 整数结果(1, fd);
  return 整数结果(-挂起, fd);
}

通用值 Velk_传输控制协议_接受(通用值 套接字) {
  int fd = -1;
  if (!读描述符(套接字, "传输控制协议接受：连接不是整数", &fd)) return 整数结果(-EBADF, -1);
  int 新 = -1;
  do {
    新 = ::accept(fd, nullptr, nullptr);
  } while (新 < 0 && errno == EINTR);
  if (新 < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 整数结果(1, -1);
    return 整数结果(-errno, -1);
  }
  // The options are set again because an accepted socket does not inherit them on every system; on
  // Linux it starts out blocking.
  int e = 设置套接字选项(新);
  if (e != 0) {
    ::close(新);
    return 整数结果(-e, -1);
  }
  return 整数结果(0, 新);
}

通用值 Velk_传输控制协议_读取(通用值 套接字, 通用值 n) {
  return 读(套接字, n, false, "传输控制协议读取：连接不是整数", "传输控制协议读取：字节数不是整数");
}

通用值 Velk_传输控制协议_读取字节串(通用值 套接字, 通用值 n) {
  return 读(套接字, n, true, "传输控制协议读取字节串：连接不是整数",
           "传输控制协议读取字节串：字节数不是整数");
}

通用值 Velk_传输控制协议_从字节序数写入(通用值 套接字, 通用值 串, 通用值 起始) {
  return 写(套接字, 串, 起始, "传输控制协议写入：连接不是整数", "传输控制协议写入：内容不是字符串",
           "传输控制协议写入：起始序数不是整数");
}

通用值 Velk_传输控制协议_从字节序数写入字节串(通用值 套接字, 通用值 字节串, 通用值 起始) {
  return 写(套接字, 字节串, 起始, "传输控制协议写入字节串：连接不是整数",
           "传输控制协议写入字节串：内容不是字节串", "传输控制协议写入字节串：起始序数不是整数");
}

通用值 Velk_传输控制协议_等待(通用值 套接字, 通用值 关注值, 通用值 限时值) {
  int fd = -1;
  bool 有效 = 读描述符(套接字, "传输控制协议等待：连接不是整数", &fd);
  int64_t 关注 = 读整数(关注值, "传输控制协议等待：关注不是整数");
  int64_t 限时 = 读整数(限时值, "传输控制协议等待：限时不是整数");
  // A limit of −1 waits without end and 0 returns at once; the upper bound keeps the cast to int
  // exact.
  if (关注 < 1 || 关注 > 3 || 限时 < -1 || 限时 > 系统整数上限) return 整数结果(-EINVAL, 0);
  if (!有效) return 整数结果(-EBADF, 0);
  pollfd 项;
  项.fd = fd;
  项.events = 关注的事件(关注);
  项.revents = 0;
  int 个数;
  do {
    个数 = ::poll(&项, 1, static_cast<int>(限时));
  } while (个数 < 0 && errno == EINTR);
  if (个数 < 0) return 整数结果(-errno, 0);
  // A timeout is a success with no events, not an error.
  if (个数 == 0) return 整数结果(0, 0);
  // 无效的描述符不是事件：POLLNVAL 在这里是 EBADF，事件位里的 4 只剩 POLLERR。
  if (项.revents & POLLNVAL) return 整数结果(-EBADF, 0);
  return 整数结果(0, 事件位(项.revents));
}

通用值 Velk_传输控制协议_获取本地端口(通用值 套接字) {
  int fd = -1;
  if (!读描述符(套接字, "传输控制协议获取本地端口：连接不是整数", &fd)) return 整数结果(-EBADF, -1);
  // The buffer is aligned for any address type, since it is read below as an IPv4 or IPv6
  // structure depending on the family. After listening on port 0 this reveals the port the system
  // chose.
  alignas(sockaddr_storage) unsigned char 地址[128];
  std::memset(地址, 0, sizeof 地址);
  socklen_t 长 = sizeof 地址;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(地址), &长) < 0) return 整数结果(-errno, -1);
  sa_family_t 族 = reinterpret_cast<sockaddr*>(地址)->sa_family;
  if (族 == AF_INET) return 整数结果(0, ntohs(reinterpret_cast<sockaddr_in*>(地址)->sin_port));
  if (族 == AF_INET6) return 整数结果(0, ntohs(reinterpret_cast<sockaddr_in6*>(地址)->sin6_port));
  return 整数结果(-EAFNOSUPPORT, -1);
}

通用值 Velk_传输控制协议_设置无延迟(通用值 套接字, 通用值 开) {
  int fd = -1;
  if (!读描述符(套接字, "传输控制协议设置无延迟：连接不是整数", &fd)) return 结果(-EBADF, 空值());
  int 值 = 取爻(开) ? 1 : 0;
  if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &值, sizeof 值) < 0) return 结果(-errno, 空值());
  return 结果(0, 空值());
}

通用值 Velk_传输控制协议_关闭写入(通用值 套接字) {
  int fd = -1;
  if (!读描述符(套接字, "传输控制协议关闭写入：连接不是整数", &fd)) return 结果(-EBADF, 空值());
  // Only the sending direction ends: the peer sees end of stream, reading still works, and the
  // descriptor must still be closed.
  if (::shutdown(fd, SHUT_WR) < 0) return 结果(-errno, 空值());
  return 结果(0, 空值());
}

通用值 Velk_传输控制协议_关闭(通用值 套接字) {
  int fd = -1;
  if (!读描述符(套接字, "传输控制协议关闭：连接不是整数", &fd)) return 结果(-EBADF, 空值());
  // Not repeated on EINTR, unlike the other calls: the number may already be free, and a second
  // close could hit a descriptor opened since.
  if (::close(fd) < 0) return 结果(-errno, 空值());
  return 结果(0, 空值());
}

通用值 Velk_传输控制协议_错误消息(通用值 状态值) {
  int64_t 状态 = 读整数(状态值, "传输控制协议错误消息：状态不是整数");
  const char* 文本 = nullptr;
  // One unsigned comparison tests the range −20100 to −19900. −20002 gives 98 and goes to
  // gai_strerror as −2; −22 gives 20078 and goes to strerror as 22. Being unsigned, the addition
  // may wrap without harm.
  uint64_t 偏移 = static_cast<uint64_t>(状态) + 20100u;
  if (偏移 <= 200) {
    文本 = ::gai_strerror(static_cast<int>(状态 + 20000));
  } else {
    // 绝对值放不进 31 位（含最小整数，它没有绝对值）时按 EINVAL 说明。
    int64_t 绝对 = EINVAL;
    if (状态 >= -系统整数上限 && 状态 <= 系统整数上限) 绝对 = 状态 < 0 ? -状态 : 状态;
    文本 = std::strerror(static_cast<int>(绝对));
  }
  if (文本 == nullptr || *文本 == 0) 文本 = "未知传输控制协议错误";
  uint64_t 长 = std::strlen(文本);
  检查字节串长度(长);
  // The text is copied because strerror may reuse its buffer on a later call.
  return 新建堆字节串(文本, 长);
}
