/*
 * Gives the primitive tests a heap, conversions between C++ strings and runtime values, and a way
 * to run a function in a forked child. The heap works through process-wide pointers, so the 测试堆
 * built last is the current one. The child runner writes all the input, then gathers output and
 * result through separate pipes until both close, and finally waits for the exit status.
 */
#include "测试支持.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

测试堆::测试堆(uint64_t 槽位数) {
  开始_ = static_cast<通用值*>(std::aligned_alloc(16, 槽位数 * sizeof(通用值)));
  std::memset(static_cast<void*>(开始_), 0xA5, 槽位数 * sizeof(通用值));
  设置当前堆(开始_, 槽位数);
}

测试堆::~测试堆() {
  std::free(开始_);
  释放堆外分配();
  // Clears the shared pointers so that none still points into the freed buffer.
  当前堆 = nullptr;
  当前堆结束 = nullptr;
  Velk_当前分配指针 = nullptr;
  Velk_当前堆垃圾回收阈值 = nullptr;
}

通用值 静态文本(const char* 字面量) {
  return 静态字节串值(字面量, static_cast<uint32_t>(std::strlen(字面量)));
}

通用值 堆串(const std::string& 文本) { return 新建堆字节串(文本.data(), 文本.size()); }

std::string 串内容(通用值 串) { return std::string(字节串字节(串), 字节串长度(串)); }

std::string 可读(const std::string& 字节) {
  std::string 结果;
  for (unsigned char c : 字节) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      结果 += static_cast<char>(c);
    } else {
      char 缓冲[8];
      std::snprintf(缓冲, sizeof 缓冲, "\\x%02X", c);
      结果 += 缓冲;
    }
  }
  return 结果;
}

namespace {

void 全部写出(int fd, const std::string& 字节) {
  size_t 已写 = 0;
  while (已写 < 字节.size()) {
    ssize_t r = ::write(fd, 字节.data() + 已写, 字节.size() - 已写);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;  // 读端已关闭：子进程不再要输入
    已写 += static_cast<size_t>(r);
  }
}

}  // namespace

子进程结果 在子进程中运行(const std::string& 输入, const std::function<std::string()>& 函数) {
  int 输入管道[2], 输出管道[2], 结果管道[2];
  if (::pipe(输入管道) != 0 || ::pipe(输出管道) != 0 || ::pipe(结果管道) != 0) {
    std::perror("pipe");
    std::abort();
  }
  // Bytes still buffered here would be copied into the child and could turn up in its collected
  // output.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("fork");
    std::abort();
  }
  if (pid == 0) {
    ::close(输入管道[1]);
    ::close(输出管道[0]);
    ::close(结果管道[0]);
    ::dup2(输入管道[0], 0);
    ::dup2(输出管道[1], 1);
    ::dup2(输出管道[1], 2);
    ::close(输入管道[0]);
    ::close(输出管道[1]);
    std::string 结果 = 函数();
    全部写出(结果管道[1], 结果);
    ::_exit(0);
  }
  ::close(输入管道[0]);
  ::close(输出管道[1]);
  ::close(结果管道[1]);

  // 子进程可能不读完输入就结束：写入失败时不要被 SIGPIPE 杀掉。
  struct sigaction 忽略{}, 原来{};
  忽略.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &忽略, &原来);
  全部写出(输入管道[1], 输入);
  ::close(输入管道[1]);
  ::sigaction(SIGPIPE, &原来, nullptr);

  子进程结果 结果;
  // Both pipes are watched together: reading one to its end first could leave the child blocked on
  // the other once it is full.
  struct pollfd 等待[2] = {{输出管道[0], POLLIN, 0}, {结果管道[0], POLLIN, 0}};
  std::string* 去处[2] = {&结果.输出, &结果.结果};
  int 开着 = 2;
  while (开着 > 0) {
    if (::poll(等待, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (等待[i].fd < 0 || 等待[i].revents == 0) continue;
      char 缓冲[4096];
      ssize_t r = ::read(等待[i].fd, 缓冲, sizeof 缓冲);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        ::close(等待[i].fd);
        // poll skips entries with a negative descriptor, so a finished pipe stays in the array
        // without waking the loop.
        等待[i].fd = -1;
        --开着;
      } else {
        去处[i]->append(缓冲, static_cast<size_t>(r));
      }
    }
  }
  while (::waitpid(pid, &结果.状态, 0) < 0 && errno == EINTR) {
  }
  return 结果;
}
