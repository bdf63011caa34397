// 原始输入模式与按键读取，在真正的伪终端里。
//
// 子进程以伪终端的从端为控制终端和标准输入输出，进入原始模式，逐个读按键；每读到一个键
// 就经管道报告给父进程。父进程从主端“敲”下一个键之前先等上一个键的报告，所以单独的 Esc
// 后面不会紧跟别的字节。只比较字节，不比较时间；等报告的时限只防止测试挂住。
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "测试支持.h"

namespace {

// Checks raw-mode key reading by letting two processes walk the same fixed script: the forked
// child performs the steps and writes one line for each, and the parent expects exactly those
// lines in that order. A step added or moved on one side therefore has to be matched on the other.
// The terminal settings are compared field by field before, during and after raw mode, the last
// time by the parent once the child is gone.
bool 设置相同(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// 原始模式该有的样子（相对于进入前的设置 原）；不对时说明哪一项不对。
std::string 检查原始设置(const termios& 原, const termios& 现) {
  std::string 错;
  // With ISTRIP off the eighth bit survives, which the UTF-8 cases need; with ICRNL off, Enter
  // arrives as 0x0D.
  if (现.c_iflag & (BRKINT | INPCK | ISTRIP | ICRNL | IXON)) 错 += " 输入标志";
  if ((现.c_cflag & CSIZE) != CS8) 错 += " 字符大小";
  // ICANON off hands over bytes without waiting for a line end; ISIG off lets Ctrl-C arrive as
  // byte 3.
  if (现.c_lflag & (ECHO | ICANON | ISIG | IEXTEN)) 错 += " 本地标志";
  if (现.c_cc[VMIN] != 1 || 现.c_cc[VTIME] != 0) 错 += " VMIN/VTIME";
  if (现.c_oflag != 原.c_oflag) 错 += " 输出标志被改";
  return 错.empty() ? "对" : "不对：" + 错;
}

std::string 爻文(通用值 v) {
  if (取种类(v) != 种类_爻) return "〔不是爻〕";
  return 取爻(v) ? "阳" : "阴";
}

std::string 键文(通用值 结果) {
  if (!是元组(结果) || 取计数(结果) != 2) return "〔不是二元组〕";
  通用值 串 = *元素(结果, 1);
  if (取种类(串) != 种类_堆字节串) return "〔不是堆字节串〕";
  return 爻文(*元素(结果, 0)) + "『" + 可读(串内容(串)) + "』";
}

// Short writes resume at 已写. The text must hold no newline of its own, because the reader splits
// reports there.
void 报告(int fd, const std::string& 行) {
  std::string 带换行 = 行 + "\n";
  size_t 已写 = 0;
  while (已写 < 带换行.size()) {
    ssize_t r = ::write(fd, 带换行.data() + 已写, 带换行.size() - 已写);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    已写 += static_cast<size_t>(r);
  }
}

// 子进程：在伪终端里做完整的一轮，每一步写一行报告。按键个数由父进程告诉它。
[[noreturn]] void 子进程(int 从端, int 报告端, size_t 按键数) {
  ::setsid();
  ::ioctl(从端, TIOCSCTTY, 0);
  ::dup2(从端, 0);
  ::dup2(从端, 1);
  // A slave descriptor of 0, 1 or 2 is itself a standard stream, so closing it would take that
  // stream away.
  if (从端 > 2) ::close(从端);
  测试堆 堆;

  termios 原{};
  ::tcgetattr(0, &原);
  Velk_退出终端原始输入模式();
  termios 现{};
  ::tcgetattr(0, &现);
  报告(报告端, std::string("没进入时退出 ") + (设置相同(原, 现) ? "不改设置" : "改了设置"));
  报告(报告端, "输入是终端 " + 爻文(Velk_标准输入是终端()) + " 输出是终端 " +
                   爻文(Velk_标准输出是终端()));
  报告(报告端, "进入 " + 爻文(Velk_进入终端原始输入模式()));
  ::tcgetattr(0, &现);
  报告(报告端, "原始设置 " + 检查原始设置(原, 现));
  报告(报告端, "再进入 " + 爻文(Velk_进入终端原始输入模式()));
  // Sent only once raw mode is on; a key typed earlier would still meet the old line settings.
  报告(报告端, "就绪");
  for (size_t i = 0; i < 按键数; ++i) 报告(报告端, "键 " + 键文(Velk_读取终端按键()));
  Velk_退出终端原始输入模式();
  ::tcgetattr(0, &现);
  报告(报告端, std::string("退出后 ") + (设置相同(原, 现) ? "恢复" : "没有恢复"));
  报告(报告端, "又进入 " + 爻文(Velk_进入终端原始输入模式()));
  // 不退出原始模式就结束进程：atexit 登记的恢复函数要把设置还原。
  std::exit(0);
}

class 报告读取器 {
 public:
  explicit 报告读取器(int fd) : fd_(fd) {}
  // 下一行报告；子进程结束或 30 秒没有回应时返回说明。
  std::string 下一行() {
    for (;;) {
      // One read may bring several lines, so buffered lines are served before polling again.
      size_t 换行 = 缓冲_.find('\n');
      if (换行 != std::string::npos) {
        std::string 行 = 缓冲_.substr(0, 换行);
        缓冲_.erase(0, 换行 + 1);
        return 行;
      }
      struct pollfd 等待{fd_, POLLIN, 0};
      int k = ::poll(&等待, 1, 30000);
      if (k < 0 && errno == EINTR) continue;
      if (k <= 0) return "〔子进程没有回应〕";
      char 块[256];
      ssize_t r = ::read(fd_, 块, sizeof 块);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return "〔报告管道已关闭〕";
      缓冲_.append(块, static_cast<size_t>(r));
    }
  }

 private:
  int fd_;
  std::string 缓冲_;
};

struct 按键情形 {
  const char* 名字;
  std::string 敲入;                 // 一次写进主端的字节
  std::vector<std::string> 期望键;  // 读出的按键，依次
};

}  // namespace

TEST(伪终端, 原始模式读按键_退出时恢复设置) {
  const 按键情形 情形表[] = {
      {"普通字母", "a", {"阳『a』"}},
      {"一次到达的方向键是一个三字节的键", "\x1B[A", {"阳『\\x1B[A』"}},
      {"单独的 Esc 是一个字节", "\x1B", {"阳『\\x1B』"}},
      {"三字节的字符是一个键", "中", {"阳『\\xE4\\xB8\\xAD』"}},
      {"四字节的字符是一个键", "😀", {"阳『\\xF0\\x9F\\x98\\x80』"}},
      {"回车不被改成换行", "\r", {"阳『\\x0D』"}},
      {"Ctrl-C 是普通字节而不是信号", "\x03", {"阳『\\x03』"}},
      {"转义序列最多十六字节", "\x1B" + std::string(16, 'z'),
       {"阳『\\x1B" + std::string(15, 'z') + "』", "阳『z』"}},
  };
  // Eight cases give nine keys, since the last one yields two. The child needs this count before
  // the fork to know when to stop reading.
  size_t 按键数 = 0;
  for (const 按键情形& c : 情形表) 按键数 += c.期望键.size();

  int 主端 = -1, 从端 = -1;
  // 没有伪终端设备（/dev/ptmx）的环境里无从测起；这不是被测代码的错。
  if (::openpty(&主端, &从端, nullptr, nullptr, nullptr) != 0)
    GTEST_SKIP() << "没有可用的伪终端，跳过：openpty 失败：" << std::strerror(errno);
  termios 进入前{};
  ASSERT_EQ(::tcgetattr(从端, &进入前), 0);
  int 报告管道[2];
  ASSERT_EQ(::pipe(报告管道), 0);
  // The child ends with std::exit, which flushes; output still buffered at the fork would be
  // printed twice.
  std::fflush(nullptr);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(主端);
    ::close(报告管道[0]);
    子进程(从端, 报告管道[1], 按键数);
  }
  ::close(报告管道[1]);
  报告读取器 读(报告管道[0]);
  // 测试中途失败（提前返回）时不留下还在等按键的子进程。
  struct 子进程看守 {
    pid_t pid;
    // Once the child has been reaped its pid may be reused, so the destructor must not signal it.
    bool 已收回 = false;
    ~子进程看守() {
      if (已收回) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } 看守{pid};

  EXPECT_EQ(读.下一行(), "没进入时退出 不改设置");
  EXPECT_EQ(读.下一行(), "输入是终端 阳 输出是终端 阳");
  EXPECT_EQ(读.下一行(), "进入 阳");
  EXPECT_EQ(读.下一行(), "原始设置 对");
  EXPECT_EQ(读.下一行(), "再进入 阳");
  ASSERT_EQ(读.下一行(), "就绪");
  for (const 按键情形& c : 情形表) {
    // One write delivers a whole sequence together. In the last case 17 bytes arrive: Esc and 15 z
    // form the first key, and the remaining z is the second.
    ASSERT_EQ(::write(主端, c.敲入.data(), c.敲入.size()), static_cast<ssize_t>(c.敲入.size()));
    for (const std::string& 键 : c.期望键) EXPECT_EQ(读.下一行(), "键 " + 键) << c.名字;
  }
  // 第二次进入没有覆盖第一次保存的设置，所以退出后回到进入前的样子。
  EXPECT_EQ(读.下一行(), "退出后 恢复");
  EXPECT_EQ(读.下一行(), "又进入 阳");

  // 子进程结束时报告管道关闭；等不到就说明它卡住了，杀掉它，别让 waitpid 挂住。
  if (读.下一行() != "〔报告管道已关闭〕") ::kill(pid, SIGKILL);
  int 状态 = 0;
  while (::waitpid(pid, &状态, 0) < 0 && errno == EINTR) {
  }
  看守.已收回 = true;
  EXPECT_TRUE(WIFEXITED(状态) && WEXITSTATUS(状态) == 0) << "状态 " << 状态;
  // 子进程在原始模式里结束；它登记的退出函数把终端设置还原了。
  termios 结束后{};
  // The parent kept its own slave descriptor open, so the settings can still be read here.
  ASSERT_EQ(::tcgetattr(从端, &结束后), 0) << std::strerror(errno);
  EXPECT_TRUE(设置相同(进入前, 结束后));
  ::close(主端);
  ::close(从端);
  ::close(报告管道[0]);
}
