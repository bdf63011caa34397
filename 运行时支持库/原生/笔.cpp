// 控制台笔：标准输出和标准错误的写入、标准输入的按行读取、终端测试、原始输入模式与按键读取。
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "原语.h"
#include "原语内部.h"
#include "堆.h"
#include "报错.h"

using namespace 原语内部;

// Carries text between runtime values and the standard streams, and switches the terminal between
// line input and raw key input. Printing goes through 写出, which flushes on each call and stops the
// process on failure, while reads report failure in the first part of a pair. Entering raw mode
// saves the settings in 原终端设置 before raising this flag, and restoring acts only while the flag is
// up. Line reads use the stdin buffer, but key reads go straight to descriptor 0, so they do not
// see bytes that getline has already buffered.
bool 已进入原始输入模式 = false;
struct termios 原终端设置;

namespace {

bool 已登记恢复函数 = false;

// 转义序列最多收集的字节数，以及等后续字节的时间（毫秒）。
constexpr size_t 按键字节上限 = 16;
constexpr int 转义序列等待毫秒 = 5;

// 控制台写入失败就停止："写入标准输出失败： " 或 "写入标准错误失败： " 加系统的错误文本，
// 状态 1。输出丢了（磁盘满的文件、坏的描述符、读端已关闭的管道……）不能当作成功：程序要是照常
// 结束，调用者看到的是状态 0，完成行却不见了。标准错误写不进时这条消息多半也写不出，状态 1 仍在。
//
// SIGPIPE 保持默认：读端关闭的管道（`程序 | head -1`）让进程被这个信号安静地结束，像别的命令行
// 工具一样，不写任何消息，shell 也不报告。只有进程继承了忽略 SIGPIPE 的设置时，写入才以 EPIPE
// 失败，那就和别的写入错误一样报告。
[[noreturn]] void 写出失败(std::FILE* 流, int 错误) {
  char 消息[256];
  std::snprintf(消息, sizeof 消息, "%s： %s", 流 == stdout ? "写入标准输出失败" : "写入标准错误失败",
                std::strerror(错误 != 0 ? 错误 : EIO));
  报错并中止(消息);
}

// 写到第一个零字节为止（通常就是结尾的零字节），立即刷新，使两条流按程序顺序出现。
// 写或刷新报错、或者流已经记下了写错误，都是写入失败。
void 写出(std::FILE* 流, 通用值 文本, bool 换行, const char* 消息) {
  const char* 字节 = 读串字节(文本, 消息);
  // Clearing errno first keeps a stale code out of the message; a failure that leaves it at 0 is
  // reported as EIO.
  errno = 0;
  bool 失败 = std::fputs(字节, 流) == EOF || (换行 && std::fputc('\n', 流) == EOF);
  // Saved before fflush can overwrite errno, so the first error is the one reported.
  int 错误 = 失败 ? errno : 0;
  if (std::fflush(流) != 0) {
    失败 = true;
    if (错误 == 0) 错误 = errno;
  }
  if (失败 || std::ferror(流) != 0) 写出失败(流, 错误);
}

// (成功爻, 字节的新堆串)：串先分配，二元组在它之后。
通用值 读取结果(bool 成功, const char* 字节, uint64_t n) {
  通用值 串 = 新建堆字节串(字节, n);
  return 二元组(爻值(成功), 串);
}

通用值 读取失败() { return 读取结果(false, "", 0); }

// 读一次，被信号打断就重读。
ssize_t 读标准输入(unsigned char* 缓冲, size_t n) {
  for (;;) {
    ssize_t r = ::read(0, 缓冲, n);
    if (r < 0 && errno == EINTR) continue;
    return r;
  }
}

// 一个 UTF-8 首字节之后还有几个字节。
size_t 后续字节数(unsigned char b) {
  if ((b & 0xE0) == 0xC0) return 1;
  // For example 0xE4 & 0xF0 is 0xE0, so two bytes follow. ASCII and stray continuation bytes fall
  // through to 0.
  if ((b & 0xF0) == 0xE0) return 2;
  if ((b & 0xF8) == 0xF0) return 3;
  return 0;
}

}  // namespace

通用值 Velk_打印字符串(通用值 文本) {
  写出(stdout, 文本, false, "打印字符串：参数不是字符串");
  return 空值();
}

通用值 Velk_打印行(通用值 文本) {
  写出(stdout, 文本, true, "打印行：参数不是字符串");
  return 空值();
}

通用值 Velk_标准错误打印行(通用值 文本) {
  写出(stderr, 文本, true, "标准错误打印行：参数不是字符串");
  return 空值();
}

通用值 Velk_尝试读取标准输入行(通用值) {
  char* 行 = nullptr;
  size_t 容量 = 0;
  ssize_t 读到 = ::getline(&行, &容量, stdin);
  系统缓冲<char> 行缓冲(行);  // getline 取来的缓冲区，读不到时也可能有
  if (读到 < 0) return 读取失败();
  size_t n = static_cast<size_t>(读到);
  // "ab\r\n" shrinks from 4 bytes to 3 and then 2. A bare "\n" becomes an empty line with success
  // true, which differs from end of input.
  if (n > 0 && 行[n - 1] == '\n') --n;
  // 没有换行的最后一行也去掉结尾的 "\r"。
  if (n > 0 && 行[n - 1] == '\r') --n;
  检查字节串长度(n);
  return 读取结果(true, 行, n);
}

通用值 Velk_标准输入是终端(通用值) { return 爻值(::isatty(0) == 1); }

通用值 Velk_标准输出是终端(通用值) { return 爻值(::isatty(1) == 1); }

通用值 Velk_进入终端原始输入模式(通用值) {
  // 已经开着：保留第一次保存的设置，否则退出时会“恢复”成原始模式。
  if (已进入原始输入模式) return 爻值(true);
  if (::isatty(0) != 1) return 爻值(false);
  if (::tcgetattr(0, &原终端设置) != 0) return 爻值(false);
  struct termios 原始 = 原终端设置;
  // Without ICRNL the Enter key arrives as 13, and without ISIG Ctrl-C arrives as byte 3 instead
  // of raising a signal.
  原始.c_iflag &= ~static_cast<tcflag_t>(BRKINT | INPCK | ISTRIP | ICRNL | IXON);
  原始.c_cflag |= CS8;
  原始.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  // One byte is enough to end a read and there is no timeout, so the first read of a key blocks
  // until something arrives.
  原始.c_cc[VMIN] = 1;
  原始.c_cc[VTIME] = 0;
  if (::tcsetattr(0, TCSAFLUSH, &原始) != 0) return 爻值(false);
  已进入原始输入模式 = true;
  // Entering, leaving and entering again must not register the handler twice.
  if (!已登记恢复函数) {
    已登记恢复函数 = true;
    std::atexit(恢复终端输入模式);
  }
  return 爻值(true);
}

void 恢复终端输入模式() {
  if (!已进入原始输入模式) return;
  ::tcsetattr(0, TCSAFLUSH, &原终端设置);
  已进入原始输入模式 = false;
}

通用值 Velk_退出终端原始输入模式(通用值) {
  恢复终端输入模式();
  return 空值();
}

通用值 Velk_读取终端按键(通用值) {
  unsigned char 键[按键字节上限];
  if (读标准输入(键, 1) != 1) return 读取失败();
  size_t 数 = 1;
  unsigned char 首 = 键[0];
  if (首 == 27) {
    // 转义序列：后续字节和 27 一起到达（方向键、功能键），单独按下的 Esc 等 5 毫秒后结束。
    while (数 < 按键字节上限) {
      struct pollfd 等待{0, POLLIN, 0};
      int 就绪 = ::poll(&等待, 1, 转义序列等待毫秒);
      if (就绪 < 0 && errno == EINTR) continue;
      if (就绪 <= 0 || (等待.revents & POLLIN) == 0) break;
      // An up arrow sent as 27, '[', 'A' takes one byte from the first read and two here, giving
      // 3.
      ssize_t r = 读标准输入(键 + 数, 按键字节上限 - 数);
      if (r <= 0) break;
      数 += static_cast<size_t>(r);
    }
  } else {
    // UTF-8 字符的其余字节；输入中途结束时，按键就是已经到达的部分。
    size_t 还要 = 后续字节数(首);
    // At most 3 more bytes are wanted, so a character fills no more than 4 of the 16.
    while (还要 > 0) {
      ssize_t r = 读标准输入(键 + 数, 还要);
      if (r <= 0) break;
      数 += static_cast<size_t>(r);
      还要 -= static_cast<size_t>(r);
    }
  }
  return 读取结果(true, reinterpret_cast<const char*>(键), 数);
}
