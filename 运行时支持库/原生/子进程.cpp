// 子进程原语：posix_spawnp 派生，管道与 poll 收集输出，waitpid 等待。
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "原语.h"
#include "原语内部.h"
#include "堆.h"
#include "报错.h"

// Runs a child program to its end and hands back captured output, a success flag or an exit code.
// Every entry builds an argument vector from the program and the array value, spawns through
// posix_spawnp with file actions for the child's standard streams, and then waits. When output is
// captured, both pipes are drained before waitpid, because a child blocked on a full pipe would
// not exit. Arguments of the wrong shape stop the process; a failed spawn does so only for the
// capturing entry, while the others return a result.
extern char** environ;

using namespace 原语内部;

namespace {

// 参数向量的字节数（参数个数 + 2 个 8 字节指针）要放得进 64 位。
constexpr uint64_t 参数个数上限 = (uint64_t{1} << 61) - 2;
constexpr size_t 每次读取字节数 = 16384;

// 参数向量：程序、各个参数、空指针；来自 malloc，离开调用它的原语时释放。
struct 参数向量 {
  // Owns only the table of pointers. The bytes belong to the string values, so the vector must be
  // used before a collection can move them.
  系统缓冲<char*> 项;
  bool 含零字节 = false;   // 某一项含零字节：不派生，按 EINVAL 失败
};

const char* 串字节(通用值 串) { return 字节串字节(串); }
// The child reads its arguments up to the first zero byte, so a string with one inside would
// arrive cut short.
bool 含零字节(通用值 串) { return std::memchr(字节串字节(串), 0, 字节串长度(串)) != nullptr; }

// 参数是字符串的数组值。形状不对、元素不是字符串都是致命错误。
参数向量 建参数向量(通用值 程序, 通用值 参数) {
  读串字节(程序, "运行子进程：程序不是字符串");
  数组视图 数组;
  if (!试读数组值(参数, &数组) || 数组.个数 < 0) 报错并中止("运行子进程：参数不是数组");
  uint64_t n = static_cast<uint64_t>(数组.个数);
  // The largest n let through is 2^61 − 3; with the two extra entries the table takes (2^61 − 1) ×
  // 8 = 2^64 − 8 bytes, which still fits.
  if (n >= 参数个数上限) 报错并中止("子进程参数过多");
  if (!个数合用(数组)) 报错并中止("运行子进程：参数不是数组");
  for (uint64_t i = 0; i < n; ++i)
    if (!是字节串(数组元素(数组, i))) 报错并中止("运行子进程：参数不是字符串");
  参数向量 结果;
  // Two arguments need four entries: the program, both arguments and the closing null.
  结果.项 = 分配系统缓冲<char*>(n + 2);
  if (结果.项 == nullptr) 报错并中止("无法分配子进程参数数组");
  结果.含零字节 = 含零字节(程序);
  // execve 不改参数的字节；类型上要的是 char*。
  结果.项[0] = const_cast<char*>(串字节(程序));
  for (uint64_t i = 0; i < n; ++i) {
    通用值 项 = 数组元素(数组, i);
    if (含零字节(项)) 结果.含零字节 = true;
    结果.项[i + 1] = const_cast<char*>(串字节(项));
  }
  结果.项[n + 1] = nullptr;
  return 结果;
}

// Setting the variable to -1 makes a second call harmless, so error paths can close both ends
// without tracking which are open.
void 关闭(int& 描述符) {
  if (描述符 >= 0) ::close(描述符);
  描述符 = -1;
}

// 管道两端都设 close-on-exec（别的子进程不继承），读端不阻塞。两端都放到 3 以上：父进程的
// 标准流关着时 pipe 可能给出 0–2，而写端要 dup2 到 1 和 2 上，落在那里会被另一个管道覆盖。
int 创建捕获管道(int 端[2]) {
  int 原[2];
  if (::pipe(原) != 0) {
    端[0] = 端[1] = -1;
    return errno;
  }
  端[0] = 端[1] = -1;
  int 错误 = 0;
  for (int i = 0; i < 2 && 错误 == 0; ++i) {
    端[i] = ::fcntl(原[i], F_DUPFD_CLOEXEC, 3);
    if (端[i] < 0) 错误 = errno;
  }
  ::close(原[0]);
  ::close(原[1]);
  if (错误 == 0 && ::fcntl(端[0], F_SETFL, ::fcntl(端[0], F_GETFL) | O_NONBLOCK) != 0) 错误 = errno;
  if (错误 != 0) {
    关闭(端[0]);
    关闭(端[1]);
  }
  return 错误;
}

enum class 派生方式 { 捕获, 丢弃 };

// 捕获方式：成功时 输出读端 / 错误读端 是两个管道的读端，失败时是 -1。返回第一个失败的系统错误号。
int 派生进程(派生方式 方式, char** 项, pid_t& 进程号, int& 输出读端, int& 错误读端) {
  输出读端 = 错误读端 = -1;
  int 输出[2] = {-1, -1}, 错误管道[2] = {-1, -1};
  if (方式 == 派生方式::捕获) {
    int e = 创建捕获管道(输出);
    if (e != 0) return e;
    e = 创建捕获管道(错误管道);
    if (e != 0) {
      关闭(输出[0]);
      关闭(输出[1]);
      return e;
    }
  }
  posix_spawn_file_actions_t 动作;
  int e = ::posix_spawn_file_actions_init(&动作);
  if (e == 0) {
    e = ::posix_spawn_file_actions_addopen(&动作, 0, "/dev/null", O_RDONLY, 0);
    if (方式 == 派生方式::捕获) {
      // The copy made by dup2 does not inherit close-on-exec, so descriptor 1 stays open in the
      // new program.
      if (e == 0) e = ::posix_spawn_file_actions_adddup2(&动作, 输出[1], 1);
      if (e == 0) e = ::posix_spawn_file_actions_addclose(&动作, 输出[0]);
      if (e == 0 && 输出[1] != 1) e = ::posix_spawn_file_actions_addclose(&动作, 输出[1]);
      if (e == 0) e = ::posix_spawn_file_actions_adddup2(&动作, 错误管道[1], 2);
      if (e == 0) e = ::posix_spawn_file_actions_addclose(&动作, 错误管道[0]);
      if (e == 0 && 错误管道[1] != 2) e = ::posix_spawn_file_actions_addclose(&动作, 错误管道[1]);
    } else {
      if (e == 0) e = ::posix_spawn_file_actions_addopen(&动作, 1, "/dev/null", O_WRONLY, 0);
      if (e == 0) e = ::posix_spawn_file_actions_addopen(&动作, 2, "/dev/null", O_WRONLY, 0);
    }
    // The error number is the return value here, not errno. The name is looked up in PATH if it
    // has no slash.
    if (e == 0) e = ::posix_spawnp(&进程号, 项[0], &动作, nullptr, 项, environ);
    ::posix_spawn_file_actions_destroy(&动作);
  }
  // The parent must drop its write ends: while one is open, the read side never sees the end of
  // the stream.
  关闭(输出[1]);
  关闭(错误管道[1]);
  if (e != 0) {
    关闭(输出[0]);
    关闭(错误管道[0]);
    return e;
  }
  输出读端 = 输出[0];
  错误读端 = 错误管道[0];
  return 0;
}

// 只有一组给定文件动作的派生（传递输出、继承标准流）。
int 简单派生(bool 标准输入接空设备, char** 项, pid_t& 进程号) {
  posix_spawn_file_actions_t 动作;
  int e = ::posix_spawn_file_actions_init(&动作);
  if (e != 0) return e;
  if (标准输入接空设备) e = ::posix_spawn_file_actions_addopen(&动作, 0, "/dev/null", O_RDONLY, 0);
  if (e == 0) e = ::posix_spawnp(&进程号, 项[0], &动作, nullptr, 项, environ);
  ::posix_spawn_file_actions_destroy(&动作);
  return e;
}

// 含零字节的项不派生：当作 EINVAL。
int 派生(const 参数向量& 向量,派生方式 方式, pid_t& 进程号, int& 输出读端, int& 错误读端) {
  输出读端 = 错误读端 = -1;
  if (向量.含零字节) return EINVAL;
  return 派生进程(方式, 向量.项.get(), 进程号, 输出读端, 错误读端);
}

void 报告派生失败(const char* 程序, int 错误) {
  std::fprintf(stderr, "派生子进程失败： %s: %s\n", 程序, std::strerror(错误));
  std::fflush(stderr);
}

// waitpid，EINTR 时重试。成功返回 0 并填状态，失败返回 errno。
int 等待(pid_t 进程号, int& 状态) {
  for (;;) {
    if (::waitpid(进程号, &状态, 0) == 进程号) return 0;
    if (errno != EINTR) return errno;
  }
}

// An ordinary exit gives the code itself: status 0x0300 becomes 3. A child ended by signal 9 gives
// 128 + 9 = 137.
int64_t 退出码(int 状态) {
  unsigned s = static_cast<unsigned>(状态);
  if ((s & 0x7F) == 0x7F) return 1;
  if ((s & 0x7F) != 0) return 128 + (s & 0x7F);
  return (s >> 8) & 0xFF;
}

// 捕获缓冲区：数据之后总有一个零字节；离开原语时释放。
struct 缓冲区 {
  系统缓冲<char> 字节;
  uint64_t 长度 = 0;
  uint64_t 容量 = 0;
};

bool 建缓冲区(缓冲区& b) {
  b.字节 = 分配系统缓冲<char>(1);
  if (b.字节 == nullptr) return false;
  b.字节[0] = 0;
  // The one byte is the closing zero. Starting at 1 rather than 0 also lets the doubling in 追加
  // make progress.
  b.容量 = 1;
  return true;
}

// 追加 n 字节；长度溢出或扩容失败返回 false，缓冲区不变。
bool 追加(缓冲区& b, const char* 数据, uint64_t n) {
  // The first test keeps the sum in the second from wrapping.
  if (n > UINT64_MAX - 1 - b.长度 || b.长度 + n + 1 > static_cast<uint64_t>(INT64_MAX)) return false;
  uint64_t 需要 = b.长度 + n + 1;
  if (需要 > b.容量) {
    uint64_t 新容量 = b.容量;
    // An empty buffer with capacity 1 that takes 16,384 bytes needs 16,385 and grows to 32,768.
    while (新容量 < 需要) {
      if (新容量 > static_cast<uint64_t>(INT64_MAX) / 2) {
        新容量 = 需要;
        break;
      }
      新容量 *= 2;
    }
    if (!重新分配(b.字节, 新容量)) return false;
    b.容量 = 新容量;
  }
  std::memcpy(b.字节.get() + b.长度, 数据, n);
  b.长度 += n;
  b.字节[b.长度] = 0;
  return true;
}

// 读到暂时没有数据（EAGAIN）或流结束（关闭并置 -1）为止。返回 0 或结束循环的错误号。
int 读完(int& 描述符, 缓冲区& b, char* 暂存) {
  for (;;) {
    ssize_t r = ::read(描述符, 暂存, 每次读取字节数);
    if (r > 0) {
      if (!追加(b, 暂存, static_cast<uint64_t>(r))) return ENOMEM;
      continue;
    }
    if (r == 0) {
      关闭(描述符);
      return 0;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    if (errno == EINTR) continue;
    return errno;
  }
}

// 两个管道一起读：一个写满了的子进程不会因为父进程在等另一个而卡住。
int 收集输出(int 描述符[2], 缓冲区 缓冲[2]) {
  static char 暂存[每次读取字节数];
  int 错误 = 0;
  // 读完 sets a descriptor to -1 at the end of its stream, so the loop ends once both streams are
  // finished.
  while (错误 == 0 && (描述符[0] >= 0 || 描述符[1] >= 0)) {
    struct pollfd 集[2];
    for (int i = 0; i < 2; ++i) 集[i] = {描述符[i], POLLIN, 0};   // -1 的项被 poll 忽略
    if (::poll(集, 2, -1) < 0) {
      if (errno == EINTR) continue;
      错误 = errno;
      break;
    }
    for (int i = 0; i < 2 && 错误 == 0; ++i) {
      if (描述符[i] < 0 || 集[i].revents == 0) continue;
      if (集[i].revents & POLLNVAL) {
        关闭(描述符[0]);
        关闭(描述符[1]);
        错误 = EBADF;
      } else if (集[i].revents & (POLLIN | POLLERR | POLLHUP)) {
        // A hang-up is read as well, because bytes may still be in the pipe after the child has
        // closed its end.
        错误 = 读完(描述符[i], 缓冲[i], 暂存);
      }
    }
  }
  // With the read ends closed, a child that is still writing cannot stay blocked on a full pipe
  // while 等待 waits for it.
  if (错误 != 0) {
    关闭(描述符[0]);
    关闭(描述符[1]);
  }
  return 错误;
}

通用值 缓冲区成串(const 缓冲区& b) { return 新建堆字节串(b.字节.get(), b.长度); }

}  // namespace

通用值 Velk_同步运行子进程并获取输出(通用值 程序, 通用值 参数) {
  参数向量 向量 = 建参数向量(程序, 参数);
  缓冲区 缓冲[2];
  if (!建缓冲区(缓冲[0]) || !建缓冲区(缓冲[1])) 报错并中止("无法分配子进程输出缓冲区");
  pid_t 进程号 = -1;
  int 描述符[2];
  int e = 派生(向量, 派生方式::捕获, 进程号, 描述符[0], 描述符[1]);
  if (e != 0) {
    报告派生失败(串字节(程序), e);
    报错并中止("派生子进程失败");
  }
  int 读错误 = 收集输出(描述符, 缓冲);
  int 状态 = 0;
  // The wait happens even after a read error, so the child is collected before the error is
  // reported.
  int 等待错误 = 等待(进程号, 状态);
  // The mask ignores only bit 7 of the low 16, so success means exit code 0 and no signal. Exit
  // code 3 leaves 0x0300 and counts as failure.
  bool 成功 = 等待错误 == 0 && (static_cast<unsigned>(状态) & 0xFF7F) == 0;
  int 错误 = 读错误 != 0 ? 读错误 : 等待错误;
  if (错误 != 0) {
    std::fprintf(stderr, "子进程输入输出失败： %s\n", std::strerror(错误));
    std::fflush(stderr);
    报错并中止("子进程执行失败");
  }
  // 两个串都放得进才分配结果。
  检查字节串长度(缓冲[0].长度);
  检查字节串长度(缓冲[1].长度);
  // 三个槽位先分配，再建两个串：元组的元素在它们之前，三者都在返回前写好。
  通用值* 组 = 分配槽位(3);
  // 组 stays valid while the strings are built, since allocating does not start a collection.
  组[0] = 爻值(成功);
  组[1] = 缓冲区成串(缓冲[0]);
  组[2] = 缓冲区成串(缓冲[1]);
  return 元组值(组, 3);
}

通用值 Velk_同步运行子进程(通用值 程序, 通用值 参数) {
  参数向量 向量 = 建参数向量(程序, 参数);
  pid_t 进程号 = -1;
  int 甲, 乙;
  int e = 派生(向量, 派生方式::丢弃, 进程号, 甲, 乙);
  if (e != 0) {
    报告派生失败(串字节(程序), e);
    return 爻值(false);
  }
  int 状态 = 0;
  e = 等待(进程号, 状态);
  if (e != 0) {
    std::fprintf(stderr, "等待子进程失败： %s\n", std::strerror(e));
    std::fflush(stderr);
    return 爻值(false);
  }
  return 爻值((static_cast<unsigned>(状态) & 0xFF7F) == 0);
}

namespace {

// 传递输出与继承标准流：只差标准输入接到哪里，以及派生、等待失败时的结果。
通用值 运行取退出码(通用值 程序, 通用值 参数, bool 标准输入接空设备) {
  参数向量 向量 = 建参数向量(程序, 参数);
  pid_t 进程号 = -1;
  int e = 向量.含零字节 ? EINVAL : 简单派生(标准输入接空设备, 向量.项.get(), 进程号);
  if (e != 0) {
    报告派生失败(串字节(程序), e);
    // A program that is not found (ENOENT, 2 on Linux) gives 2 when output is passed through and
    // 127 when the streams are inherited.
    return 原语整数值(标准输入接空设备 ? e : 127);
  }
  int 状态 = 0;
  e = 等待(进程号, 状态);
  if (e != 0) {
    std::fprintf(stderr, "等待子进程失败： %s\n", std::strerror(e));
    std::fflush(stderr);
    return 原语整数值(标准输入接空设备 ? e : 1);
  }
  return 原语整数值(退出码(状态));
}

}  // namespace

通用值 Velk_同步运行子进程并传递输出(通用值 程序, 通用值 参数) {
  return 运行取退出码(程序, 参数, true);
}

通用值 Velk_同步运行子进程并继承标准流(通用值 程序, 通用值 参数) {
  return 运行取退出码(程序, 参数, false);
}
