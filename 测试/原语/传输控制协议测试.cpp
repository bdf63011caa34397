// 传输控制协议的原语：只在回环地址上，端口由系统选（监听端口 0，再读本地端口）。
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "测试支持.h"

namespace {

struct 对 {
  // The tests expect 0 for success, 1 when the call would block or a connection is still in
  // progress, 2 at end of stream, and a negative number for an error, mostly a negated errno.
  int64_t 状态;
  通用值 值;
};

对 拆(通用值 r) {
  EXPECT_TRUE(是元组(r));
  EXPECT_EQ(取计数(r), 2u);
  // A result of the wrong shape becomes -99999, a status no test expects, so the caller's own
  // check fails as well and no missing element is read.
  if (!是元组(r) || 取计数(r) != 2) return {-99999, 空值()};
  通用值 状态 = *元素(r, 0);
  EXPECT_TRUE(是整数(状态));
  return {取整数(状态), *元素(r, 1)};
}

int64_t 整(通用值 v) {
  EXPECT_TRUE(是整数(v));
  return 取整数(v);
}

通用值 数(int64_t n) { return 整数值(n); }

bool 非阻塞且执行时关闭(int fd) {
  // The two flags live in different places: O_NONBLOCK is a file status flag read with F_GETFL,
  // FD_CLOEXEC a descriptor flag read with F_GETFD.
  return (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0 && (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0;
}

class 传输控制协议测试 : public ::testing::Test {
 protected:
  测试堆 堆{1 << 16};

  // 127.0.0.1 上的监听套接字和它的端口。
  std::pair<int, int> 监听() {
    对 r = 拆(Velk_传输控制协议_监听(静态文本("127.0.0.1"), 数(0), 数(16)));
    EXPECT_EQ(r.状态, 0);
    int fd = static_cast<int>(整(r.值));
    对 p = 拆(Velk_传输控制协议_获取本地端口(数(fd)));
    EXPECT_EQ(p.状态, 0);
    // The caller owns the descriptor and closes it with 关 at the end of the test.
    return {fd, static_cast<int>(整(p.值))};
  }

  // 连上监听套接字：返回 (客户端, 接受的服务端)。连接在进行时等可写再完成。
  std::pair<int, int> 连接(int 监听fd, int 端口) {
    对 c = 拆(Velk_传输控制协议_开始连接(静态文本("127.0.0.1"), 数(端口)));
    EXPECT_TRUE(c.状态 == 0 || c.状态 == 1) << c.状态;
    int 客户端 = static_cast<int>(整(c.值));
    // A non-blocking connect may finish at once or later. In the later case writability (bit 2)
    // marks the end of the attempt, and only the completing call tells whether it succeeded; it
    // hands back the same descriptor.
    if (c.状态 == 1) {
      对 w = 拆(Velk_传输控制协议_等待(数(客户端), 数(2), 数(-1)));
      EXPECT_EQ(w.状态, 0);
      EXPECT_TRUE(整(w.值) & 2);
      对 f = 拆(Velk_传输控制协议_完成连接(数(客户端)));
      EXPECT_EQ(f.状态, 0);
      EXPECT_EQ(整(f.值), 客户端);
    }
    // The listening socket is non-blocking too, so accepting before the connection is queued would
    // give status 1. Waiting for readability (bit 1) first removes that race.
    对 w = 拆(Velk_传输控制协议_等待(数(监听fd), 数(1), 数(-1)));
    EXPECT_EQ(w.状态, 0);
    EXPECT_EQ(整(w.值) & 1, 1);
    对 a = 拆(Velk_传输控制协议_接受(数(监听fd)));
    EXPECT_EQ(a.状态, 0);
    return {客户端, static_cast<int>(整(a.值))};
  }

  void 关(int fd) { EXPECT_EQ(拆(Velk_传输控制协议_关闭(数(fd))).状态, 0); }
};

}  // namespace

TEST_F(传输控制协议测试, 监听端口零由系统选端口_套接字非阻塞且执行时关闭) {
  auto [fd, 端口] = 监听();
  EXPECT_GT(端口, 0);
  EXPECT_LT(端口, 65536);
  EXPECT_TRUE(非阻塞且执行时关闭(fd));
  int 接受中 = 0;
  socklen_t 长 = sizeof 接受中;
  ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &接受中, &长), 0);
  EXPECT_EQ(接受中, 1);
  // 没有等着的连接：接受得 1。
  对 a = 拆(Velk_传输控制协议_接受(数(fd)));
  EXPECT_EQ(a.状态, 1);
  EXPECT_EQ(整(a.值), -1);
  关(fd);
}

TEST_F(传输控制协议测试, 空主机监听全部本地地址) {
  对 r = 拆(Velk_传输控制协议_监听(静态文本(""), 数(0), 数(4)));
  ASSERT_EQ(r.状态, 0);
  int fd = static_cast<int>(整(r.值));
  对 p = 拆(Velk_传输控制协议_获取本地端口(数(fd)));
  EXPECT_EQ(p.状态, 0);
  EXPECT_GT(整(p.值), 0);
  关(fd);
}

TEST_F(传输控制协议测试, 不合用的参数得负二十二) {
  struct 例 {
    const char* 名;
    通用值 结果;
  };
  // The calls run while the table is being built; the loop only inspects their results. The
  // numbers lie just outside the accepted ranges: 65536 is one above the highest port, and 2^31 is
  // one more than an int can hold.
  const 例 表[] = {
      {"监听端口 65536", Velk_传输控制协议_监听(静态文本("127.0.0.1"), 数(65536), 数(1))},
      {"监听端口为负", Velk_传输控制协议_监听(静态文本("127.0.0.1"), 数(-1), 数(1))},
      {"监听积压 2^31", Velk_传输控制协议_监听(静态文本("127.0.0.1"), 数(0), 数(2147483648ll))},
      {"连接空主机", Velk_传输控制协议_开始连接(静态文本(""), 数(80))},
      {"连接端口 65536", Velk_传输控制协议_开始连接(静态文本("127.0.0.1"), 数(65536))},
  };
  for (const 例& e : 表) {
    对 r = 拆(e.结果);
    EXPECT_EQ(r.状态, -22) << e.名;
    EXPECT_EQ(整(r.值), -1) << e.名;
  }
  // Only event bits 1 and 2 may be requested, so 0 and 4 are refused. A limit of -1 means no
  // limit, which makes -2 the first refused negative. A refused wait carries 0 as its value, not
  // -1.
  const 通用值 等待们[] = {
      Velk_传输控制协议_等待(数(0), 数(0), 数(0)),
      Velk_传输控制协议_等待(数(0), 数(4), 数(0)),
      Velk_传输控制协议_等待(数(0), 数(1), 数(-2)),
      Velk_传输控制协议_等待(数(0), 数(1), 数(2147483648ll)),
  };
  for (通用值 w : 等待们) {
    对 r = 拆(w);
    EXPECT_EQ(r.状态, -22);
    EXPECT_EQ(整(r.值), 0);
  }
  // 4294967295 is 0xFFFFFFFF, one more than the longest byte string allowed, so the request is
  // refused before anything is read from descriptor 0.
  对 读 = 拆(Velk_传输控制协议_读取(数(0), 数(4294967295ll)));
  EXPECT_EQ(读.状态, -22);
  EXPECT_EQ(串内容(读.值), "");
  对 读字节 = 拆(Velk_传输控制协议_读取字节串(数(0), 数(4294967296ll)));
  EXPECT_EQ(读字节.状态, -22);
  EXPECT_EQ(取种类(读字节.值), 种类_堆字节串);
  EXPECT_EQ(串内容(读字节.值), "");
}

TEST_F(传输控制协议测试, 收发_零字节也照收_从序数写入只发后半) {
  auto [l, 端口] = 监听();
  auto [c, s] = 连接(l, 端口);
  EXPECT_TRUE(非阻塞且执行时关闭(c));
  EXPECT_TRUE(非阻塞且执行时关闭(s));

  // 没有数据：读得 1，等可读（限时 0）得成功而没有事件。
  对 空读 = 拆(Velk_传输控制协议_读取(数(s), 数(16)));
  EXPECT_EQ(空读.状态, 1);
  // An empty text result is a static byte string, whereas the byte-string variant returns a heap
  // one even when empty, as checked further down.
  EXPECT_EQ(取种类(空读.值), 种类_静态字节串);
  EXPECT_EQ(串内容(空读.值), "");
  对 空等 = 拆(Velk_传输控制协议_等待(数(s), 数(1), 数(0)));
  EXPECT_EQ(空等.状态, 0);
  EXPECT_EQ(整(空等.值), 0);

  const std::string 内容("ab\0cd", 5);
  对 w = 拆(Velk_传输控制协议_从字节序数写入(数(c), 堆串(内容), 数(0)));
  EXPECT_EQ(w.状态, 0);
  EXPECT_EQ(整(w.值), 5);
  // Starting at index 1 of "xyz" sends "yz", so the count is 2: it tells the bytes sent by this
  // call, not the position reached.
  对 w2 = 拆(Velk_传输控制协议_从字节序数写入字节串(数(c), 堆串("xyz"), 数(1)));
  EXPECT_EQ(w2.状态, 0);
  EXPECT_EQ(整(w2.值), 2);

  对 e = 拆(Velk_传输控制协议_等待(数(s), 数(3), 数(-1)));
  EXPECT_EQ(e.状态, 0);
  // Bit 2 may be set as well, since the socket is probably writable, so only the readable bit is
  // checked.
  EXPECT_EQ(整(e.值) & 1, 1);
  // 一次至多读 n 字节：分两次收齐。
  std::string 收到;
  对 r1 = 拆(Velk_传输控制协议_读取(数(s), 数(3)));
  EXPECT_EQ(r1.状态, 0);
  EXPECT_EQ(取种类(r1.值), 种类_堆字节串);
  EXPECT_EQ(串内容(r1.值), std::string("ab\0", 3));
  // TCP keeps no message boundaries, so the rest of the first write and the second write may
  // arrive together or apart. Of the 5 + 2 bytes sent, 3 are already read; the loop collects the
  // other 4, "cd" and "yz".
  while (收到.size() < 4) {
    ASSERT_EQ(拆(Velk_传输控制协议_等待(数(s), 数(1), 数(-1))).状态, 0);
    对 r = 拆(Velk_传输控制协议_读取字节串(数(s), 数(100)));
    ASSERT_EQ(r.状态, 0);
    EXPECT_EQ(取种类(r.值), 种类_堆字节串);
    收到 += 串内容(r.值);
  }
  EXPECT_EQ(收到, "cdyz");

  // 读 0 字节不碰套接字。
  对 零 = 拆(Velk_传输控制协议_读取(数(s), 数(0)));
  EXPECT_EQ(零.状态, 0);
  EXPECT_EQ(串内容(零.值), "");
  // The descriptor -5 is invalid, yet the status is 0: a zero length is settled before the
  // descriptor is used.
  对 零字节 = 拆(Velk_传输控制协议_读取字节串(数(-5), 数(0)));
  EXPECT_EQ(零字节.状态, 0);

  // 起始等于长度：不调用 send 就得 (0, 0)；再多一就是 −22；负的也是。
  struct 例 {
    int64_t 起始;
    int64_t 状态;
  };
  for (const 例& k : {例{3, 0}, 例{4, -22}, 例{-1, -22}}) {
    对 a = 拆(Velk_传输控制协议_从字节序数写入(数(c), 静态文本("abc"), 数(k.起始)));
    EXPECT_EQ(a.状态, k.状态) << k.起始;
    EXPECT_EQ(整(a.值), 0);
    对 b = 拆(Velk_传输控制协议_从字节序数写入字节串(数(c), 静态文本("abc"), 数(k.起始)));
    EXPECT_EQ(b.状态, k.状态) << k.起始;
  }

  // 关闭写入之后对端读到流结束：2；字节串的结果是新的空字节串。
  EXPECT_EQ(拆(Velk_传输控制协议_关闭写入(数(c))).状态, 0);
  // The end of the stream also counts as readable, so this wait returns once the peer's shutdown
  // has arrived.
  ASSERT_EQ(拆(Velk_传输控制协议_等待(数(s), 数(1), 数(-1))).状态, 0);
  对 完 = 拆(Velk_传输控制协议_读取(数(s), 数(8)));
  EXPECT_EQ(完.状态, 2);
  EXPECT_EQ(串内容(完.值), "");
  对 完字节 = 拆(Velk_传输控制协议_读取字节串(数(s), 数(8)));
  EXPECT_EQ(完字节.状态, 2);
  EXPECT_EQ(取种类(完字节.值), 种类_堆字节串);
  // 另一个方向仍然通。
  EXPECT_EQ(整(拆(Velk_传输控制协议_从字节序数写入(数(s), 静态文本("ok"), 数(0))).值), 2);
  关(c);
  关(s);
  关(l);
}

TEST_F(传输控制协议测试, 无延迟选项按爻设置) {
  auto [l, 端口] = 监听();
  auto [c, s] = 连接(l, 端口);
  // Switching on, off and on again shows that the option can also be cleared, and that the result
  // does not just reflect the socket's initial state.
  for (bool 开 : {true, false, true}) {
    对 r = 拆(Velk_传输控制协议_设置无延迟(数(c), 库爻值(开)));
    EXPECT_EQ(r.状态, 0);
    EXPECT_TRUE(是空值(r.值));
    int 值 = -1;
    socklen_t 长 = sizeof 值;
    ASSERT_EQ(::getsockopt(c, IPPROTO_TCP, TCP_NODELAY, &值, &长), 0);
    EXPECT_EQ(值 != 0, 开);
  }
  关(c);
  关(s);
  关(l);
}

TEST_F(传输控制协议测试, 向已关闭的对端写不产生信号而是错误状态) {
  auto [l, 端口] = 监听();
  auto [c, s] = 连接(l, 端口);
  // 对端以复位关闭（linger 0）：复位到达后，第一次写读出挂起的错误，之后的写是 EPIPE——
  // 没有 MSG_NOSIGNAL 时正是这一次写会产生 SIGPIPE、结束测试进程。
  linger 立即{1, 0};
  ASSERT_EQ(::setsockopt(s, SOL_SOCKET, SO_LINGER, &立即, sizeof 立即), 0);
  关(s);
  // The reset must have arrived before the first write, or that write could still succeed. Error
  // (4) and hang-up (8) are reported although only readability was requested.
  对 e = 拆(Velk_传输控制协议_等待(数(c), 数(1), 数(-1)));
  EXPECT_EQ(e.状态, 0);
  EXPECT_NE(整(e.值) & (4 | 8), 0);
  对 第一次 = 拆(Velk_传输控制协议_从字节序数写入(数(c), 静态文本("x"), 数(0)));
  EXPECT_TRUE(第一次.状态 == -EPIPE || 第一次.状态 == -ECONNRESET) << 第一次.状态;
  对 第二次 = 拆(Velk_传输控制协议_从字节序数写入字节串(数(c), 静态文本("y"), 数(0)));
  // The first write has used up the pending error, so this one has a single possible outcome,
  // unlike the first, where either of two errors is accepted.
  EXPECT_EQ(第二次.状态, -EPIPE);
  关(c);
  关(l);
}

TEST_F(传输控制协议测试, 连到没人监听的端口被拒绝) {
  // Listening and closing again yields a port number that was free a moment ago, so nobody should
  // be listening there.
  auto [l, 端口] = 监听();
  关(l);
  对 c = 拆(Velk_传输控制协议_开始连接(静态文本("127.0.0.1"), 数(端口)));
  // The refusal may show up at once or only on completion. On completion the descriptor is still
  // open and must be closed here; an immediate failure returns -1 and leaves nothing to close.
  if (c.状态 == 1) {
    int fd = static_cast<int>(整(c.值));
    ASSERT_EQ(拆(Velk_传输控制协议_等待(数(fd), 数(2), 数(-1))).状态, 0);
    对 f = 拆(Velk_传输控制协议_完成连接(数(fd)));
    EXPECT_EQ(f.状态, -ECONNREFUSED);
    EXPECT_EQ(整(f.值), fd);
    关(fd);
  } else {
    EXPECT_EQ(c.状态, -ECONNREFUSED);
    EXPECT_EQ(整(c.值), -1);
  }
}

TEST_F(传输控制协议测试, 已关闭的描述符_关闭和等待报坏描述符) {
  auto [l, 端口] = 监听();
  (void)端口;
  关(l);
  // No descriptor may be opened between the first close and these calls: the system could hand out
  // the same number again, and the calls would then reach a live descriptor.
  对 再关 = 拆(Velk_传输控制协议_关闭(数(l)));
  EXPECT_EQ(再关.状态, -EBADF);
  EXPECT_TRUE(是空值(再关.值));
  对 w = 拆(Velk_传输控制协议_等待(数(l), 数(1), 数(0)));
  EXPECT_EQ(w.状态, -9);
  EXPECT_EQ(拆(Velk_传输控制协议_获取本地端口(数(l))).状态, -EBADF);
  EXPECT_EQ(拆(Velk_传输控制协议_关闭写入(数(l))).状态, -EBADF);
  EXPECT_EQ(拆(Velk_传输控制协议_读取(数(l), 数(4))).状态, -EBADF);
}

TEST_F(传输控制协议测试, 非网际地址族的本地端口不支持) {
  int 两端[2];
  // A local socket pair is open and connected, so the error comes from the address family and not
  // from a bad descriptor.
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, 两端), 0);
  对 p = 拆(Velk_传输控制协议_获取本地端口(数(两端[0])));
  EXPECT_EQ(p.状态, -EAFNOSUPPORT);
  EXPECT_EQ(整(p.值), -1);
  // 不是 TCP 的套接字设不了无延迟：错误状态而不是停止。
  EXPECT_LT(拆(Velk_传输控制协议_设置无延迟(数(两端[0]), 库爻值(true))).状态, 0);
  ::close(两端[0]);
  ::close(两端[1]);
}

TEST_F(传输控制协议测试, 错误消息_系统文本与解析器文本) {
  struct 例 {
    int64_t 状态;
    std::string 期望;
  };
  // An errno is accepted with either sign. Resolver codes are shifted by -20000 to keep them
  // apart: with glibc's EAI_NONAME of -2 the status is -20002. Values that fit neither, such as
  // INT64_MIN, which has no positive counterpart, give the EINVAL text.
  const 例 表[] = {
      {-22, std::strerror(EINVAL)},
      {22, std::strerror(EINVAL)},
      {-ECONNREFUSED, std::strerror(ECONNREFUSED)},
      {INT64_MIN, std::strerror(EINVAL)},
      {-2147483648ll, std::strerror(EINVAL)},
      {static_cast<int64_t>(EAI_NONAME) - 20000, ::gai_strerror(EAI_NONAME)},
      {static_cast<int64_t>(EAI_SERVICE) - 20000, ::gai_strerror(EAI_SERVICE)},
  };
  for (const 例& e : 表) {
    通用值* 之前 = Velk_当前分配指针;
    通用值 m = Velk_传输控制协议_错误消息(数(e.状态));
    EXPECT_EQ(取种类(m), 种类_堆字节串) << e.状态;
    EXPECT_EQ(取指针(m), 之前) << e.状态;
    EXPECT_EQ(串内容(m), e.期望) << e.状态;
  }
}

TEST_F(传输控制协议测试, 对端不读时写入只发出一部分_然后会阻塞) {
  auto [l, 端口] = 监听();
  auto [c, s] = 连接(l, 端口);
  // 两端的缓冲区设小，内容比它们加起来大得多：一次 send 发不完。
  int 小 = 16384;
  ASSERT_EQ(::setsockopt(c, SOL_SOCKET, SO_SNDBUF, &小, sizeof 小), 0);
  ASSERT_EQ(::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &小, sizeof 小), 0);
  std::string 大块(512u << 10, '\0');
  // The pattern repeats every 251 bytes, which does not line up with powers of two: data shifted
  // by 4096 bytes would be off by 80 in the pattern and would not compare equal.
  for (size_t i = 0; i < 大块.size(); ++i) 大块[i] = static_cast<char>(i % 251);
  通用值 内容 = 堆串(大块);
  对 第一次 = 拆(Velk_传输控制协议_从字节序数写入(数(c), 内容, 数(0)));
  ASSERT_EQ(第一次.状态, 0);
  int64_t 已发 = 整(第一次.值);
  EXPECT_GT(已发, 0);
  EXPECT_LT(已发, static_cast<int64_t>(大块.size()));
  // 接着从已发的位置写，直到缓冲区满：会阻塞的结果带 0。
  对 r{0, 空值()};
  // The loop is bounded, so a socket that never reports a full buffer fails the check below
  // instead of hanging the test.
  for (int i = 0; i < 1000; ++i) {
    r = 拆(Velk_传输控制协议_从字节序数写入(数(c), 内容, 数(已发)));
    if (r.状态 != 0) break;
    已发 += 整(r.值);
  }
  EXPECT_EQ(r.状态, 1);
  EXPECT_EQ(整(r.值), 0);
  对 w = 拆(Velk_传输控制协议_等待(数(c), 数(2), 数(0)));
  EXPECT_EQ(w.状态, 0);
  EXPECT_EQ(整(w.值) & 2, 0);
  // 对端读到的正是发出的前缀（抽查前 4096 字节）。
  对 读 = 拆(Velk_传输控制协议_读取(数(s), 数(4096)));
  ASSERT_EQ(读.状态, 0);
  // A read may return fewer bytes than asked for, so the comparison uses the length actually
  // received.
  EXPECT_EQ(串内容(读.值), 大块.substr(0, 字节串长度(读.值)));
  关(c);
  关(s);
  关(l);
}
