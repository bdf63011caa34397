// 传输控制协议的原语在设置套接字选项失败时：结果是那一步的 errno，新建（或接受）的描述符
// 恰好关闭一次。关过的号码可能马上被别的线程或随后的 open 重新用上，再关一次就关掉了别人的文件。
//
// 新建的套接字上 fcntl 不会真的失败，所以这个程序以 --wrap=fcntl、--wrap=close 链接
// （见 CMakeLists.txt）：注入打开时，指定的 fcntl 命令以指定的错误号失败，每次 close 都记下
// 描述符并真的关闭；注入关着时两者原样转给系统。套接字、连接、关闭都是真的。
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "测试支持.h"

extern "C" {
// The linker's --wrap option supplies the __real_ names and sends calls to close and fcntl to the
// __wrap_ versions. C linkage is required because the linker matches plain, unmangled names.
int __real_close(int fd);
int __real_fcntl(int fd, int 命令, ...);
int __wrap_close(int fd);
int __wrap_fcntl(int fd, int 命令, ...);
}

namespace {

// The one global 注入 connects the tests to the wrappers. It has no lock, so while injection is on
// the wrapped calls are expected from a single thread.
struct 注入状态 {
  bool 开着 = false;
  // -1 matches none of the commands used, so with injection on and this default the calls are
  // recorded but none fails.
  int 失败命令 = -1;
  int 失败错误号 = 0;
  std::vector<int> 设置过;  // 注入打开时 fcntl 的描述符
  std::vector<int> 关闭过;  // 注入打开时 close 的描述符
};
注入状态 注入;

}  // namespace

int __wrap_close(int fd) {
  // Recorded before the real close, so a second close that fails with EBADF is counted too.
  if (注入.开着) 注入.关闭过.push_back(fd);
  return __real_close(fd);
}

// 用到的命令（F_GETFL、F_SETFL、F_GETFD、F_SETFD）的第三个参数是整数或者没有；按指针宽度取出，
// 原样交给真的 fcntl。
int __wrap_fcntl(int fd, int 命令, ...) {
  va_list 参数表;
  va_start(参数表, 命令);
  void* 参数 = va_arg(参数表, void*);
  va_end(参数表);
  if (注入.开着) {
    // Recorded before the failure is decided, so the descriptor is known even when the very first
    // command fails.
    注入.设置过.push_back(fd);
    if (命令 == 注入.失败命令) {
      // Mimics a failed system call, errno plus -1, without reaching the kernel.
      errno = 注入.失败错误号;
      return -1;
    }
  }
  return __real_fcntl(fd, 命令, 参数);
}

namespace {

// Results are pairs of status and value. A wrong shape reports a failure and returns -99999, which
// matches no expected status, instead of reading elements that may not exist.
int64_t 状态(通用值 r) {
  EXPECT_TRUE(是元组(r) && 取计数(r) == 2);
  if (!是元组(r) || 取计数(r) != 2) return -99999;
  return 取整数(*元素(r, 0));
}
// Stays silent on a wrong shape; the tests check the same result with 状态 first.
int64_t 值(通用值 r) {
  if (!是元组(r) || 取计数(r) != 2) return -99999;
  return 取整数(*元素(r, 1));
}

// Goes through __real_fcntl so that the probe is neither recorded nor made to fail. F_GETFD fails
// on a closed descriptor.
bool 开着(int fd) { return __real_fcntl(fd, F_GETFD, 0) >= 0; }

// 127.0.0.1 上的监听套接字和它的端口（注入关着）。
std::pair<int, int> 监听() {
  // Port 0 lets the system pick a free port, which is why it has to be asked for afterwards. The
  // caller closes the returned descriptor.
  通用值 r = Velk_传输控制协议_监听(静态文本("127.0.0.1"), 整数值(0), 整数值(16));
  EXPECT_EQ(状态(r), 0);
  int fd = static_cast<int>(值(r));
  通用值 p = Velk_传输控制协议_获取本地端口(整数值(fd));
  EXPECT_EQ(状态(p), 0);
  return {fd, static_cast<int>(值(p))};
}

struct 情形 {
  const char* 名字;
  int 失败命令;
};

// 测试名后面打印的参数：失败的那一步。
[[maybe_unused]] void PrintTo(const 情形& c, std::ostream* 流) { *流 << c.名字; }

constexpr int 注入的错误号 = EIO;  // fcntl 自己从不给出的错误号：结果里的就是注入的那个

}  // namespace

class 传输控制协议故障 : public ::testing::TestWithParam<情形> {
 protected:
  // Runs even when an ASSERT ends the test early, so injection state does not reach the next test.
  void TearDown() override { 注入 = 注入状态{}; }

  // 打开注入运行 操作，返回它的结果；注入在返回前关掉。
  通用值 注入失败后运行(const std::function<通用值()>& 操作) {
    // Clears records of earlier calls first, and switches injection on last, just before 操作.
    注入 = 注入状态{};
    注入.失败命令 = GetParam().失败命令;
    注入.失败错误号 = 注入的错误号;
    注入.开着 = true;
    通用值 r = 操作();
    注入.开着 = false;
    return r;
  }

  // 注入期间设置过的描述符只有一个（新套接字），它恰好关闭了一次，现在是关着的。
  void 检查恰好关闭一次() {
    // front() below needs a non-empty list, hence ASSERT; an empty one would mean the wrappers
    // were not linked in.
    ASSERT_FALSE(注入.设置过.empty()) << "fcntl 没有经过包装函数";
    int fd = 注入.设置过.front();
    EXPECT_TRUE(std::all_of(注入.设置过.begin(), 注入.设置过.end(), [fd](int x) { return x == fd; }));
    EXPECT_EQ(std::count(注入.关闭过.begin(), 注入.关闭过.end(), fd), 1) << "描述符 " << fd;
    // Together with the count above, this rules out closing some other descriptor along the way.
    EXPECT_EQ(注入.关闭过.size(), 1u);
    EXPECT_FALSE(开着(fd)) << "描述符 " << fd << " 没有关闭";
  }

  测试堆 堆{1 << 16};
};

TEST_P(传输控制协议故障, 监听_失败的套接字恰好关闭一次) {
  通用值 r = 注入失败后运行(
      [] { return Velk_传输控制协议_监听(静态文本("127.0.0.1"), 整数值(0), 整数值(16)); });
  EXPECT_EQ(状态(r), -注入的错误号);
  EXPECT_EQ(值(r), -1);
  检查恰好关闭一次();
}

TEST_P(传输控制协议故障, 开始连接_失败的套接字恰好关闭一次) {
  // The listener is made before injection starts, so its own fcntl calls neither fail nor enter
  // the records.
  const std::pair<int, int> 监听结果 = 监听();
  const int l = 监听结果.first, 端口 = 监听结果.second;
  通用值 r = 注入失败后运行(
      [&] { return Velk_传输控制协议_开始连接(静态文本("127.0.0.1"), 整数值(端口)); });
  EXPECT_EQ(状态(r), -注入的错误号);
  EXPECT_EQ(值(r), -1);
  检查恰好关闭一次();
  EXPECT_TRUE(开着(l));
  __real_close(l);
}

TEST_P(传输控制协议故障, 接受_失败的连接恰好关闭一次_监听套接字照旧) {
  const std::pair<int, int> 监听结果 = 监听();
  const int l = 监听结果.first, 端口 = 监听结果.second;
  通用值 c = Velk_传输控制协议_开始连接(静态文本("127.0.0.1"), 整数值(端口));
  // Status 0 and 1 are both accepted, and the value is used as the descriptor in either case.
  ASSERT_TRUE(状态(c) == 0 || 状态(c) == 1) << 状态(c);
  int 客户端 = static_cast<int>(值(c));
  pollfd 等待{l, POLLIN, 0};
  // Waits up to five seconds for the connection to be pending; otherwise accept might find nothing
  // and never get as far as fcntl.
  ASSERT_EQ(::poll(&等待, 1, 5000), 1);
  通用值 r = 注入失败后运行([&] { return Velk_传输控制协议_接受(整数值(l)); });
  EXPECT_EQ(状态(r), -注入的错误号);
  EXPECT_EQ(值(r), -1);
  检查恰好关闭一次();
  // The descriptor being set up is the accepted connection, not the listener, which must stay
  // open.
  EXPECT_NE(注入.设置过.front(), l);
  EXPECT_TRUE(开着(l));
  EXPECT_TRUE(开着(客户端));
  __real_close(客户端);
  __real_close(l);
}

// 注入打开而没有命令失败时一切照常：包装函数确实经过，成功的路径不关闭任何描述符。
TEST(传输控制协议故障_对照, 没有失败时不关闭任何描述符) {
  测试堆 堆{1 << 16};
  注入 = 注入状态{};
  注入.开着 = true;
  通用值 r = Velk_传输控制协议_监听(静态文本("127.0.0.1"), 整数值(0), 整数值(16));
  注入.开着 = false;
  EXPECT_EQ(状态(r), 0);
  EXPECT_FALSE(注入.设置过.empty());
  EXPECT_TRUE(注入.关闭过.empty());
  int fd = static_cast<int>(值(r));
  EXPECT_TRUE(开着(fd));
  // Reads the flags back from the kernel, showing that the wrapper forwarded the commands with
  // their arguments intact.
  EXPECT_NE(__real_fcntl(fd, F_GETFL, 0) & O_NONBLOCK, 0);
  EXPECT_NE(__real_fcntl(fd, F_GETFD, 0) & FD_CLOEXEC, 0);
  __real_close(fd);
  // This test has no fixture, so it resets the state itself.
  注入 = 注入状态{};
}

// 参数名是失败的那一步的 fcntl 命令（参数名只能用 ASCII 字母、数字和下划线）。
INSTANTIATE_TEST_SUITE_P(每一步, 传输控制协议故障,
                         ::testing::Values(情形{"F_GETFL", F_GETFL}, 情形{"F_SETFL", F_SETFL},
                                           情形{"F_GETFD", F_GETFD}, 情形{"F_SETFD", F_SETFD}),
                         [](const ::testing::TestParamInfo<情形>& 信息) {
                           // The name becomes part of the test name; four commands and three
                           // TEST_P bodies give twelve runs.
                           return std::string(信息.param.名字);
                         });
