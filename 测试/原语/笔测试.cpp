// 控制台笔：输出的顺序与内容、按行读取、按键读取（标准输入是管道时）、非终端时的原始模式。
// 每个情形在子进程里跑，子进程的标准输入、输出都是管道。
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "测试支持.h"

namespace {

// 读取结果 (爻, 串) 的可读形式，如 阳『ab』；形状不对时说明哪里不对。
std::string 描述(通用值 结果) {
  // The shape is checked step by step before anything is decoded, and a mismatch becomes text,
  // which the parent sees as a difference in the result string.
  if (!是元组(结果) || 取计数(结果) != 2) return "〔不是二元组〕";
  通用值 成功 = *元素(结果, 0);
  通用值 串 = *元素(结果, 1);
  if (取种类(成功) != 种类_爻) return "〔第一项不是爻〕";
  if (取种类(串) != 种类_堆字节串) return "〔第二项不是堆字节串〕";
  return std::string(取爻(成功) ? "阳" : "阴") + "『" + 可读(串内容(串)) + "』";
}

// 反复读，直到读到阴（最多 上限 次），把每次的结果连起来。
std::string 读到结束(通用值 (*读)(通用值), int 上限) {
  // The heap is built here, inside the child, because the callers pass this function to 在子进程中运行.
  测试堆 堆;
  std::string 全部;
  for (int i = 0; i < 上限; ++i) {
    通用值 r = 读(空值());
    全部 += 描述(r);
    // The final 阴 is already in the text when the loop ends. The limit keeps a reader that never
    // reports the end from looping forever.
    if (!是元组(r) || !取爻(*元素(r, 0))) break;
  }
  return 全部;
}

struct 读取情形 {
  const char* 名字;
  std::string 输入;
  std::string 期望;
};

}  // namespace

TEST(控制台笔, 标准输出和标准错误按程序顺序出现) {
  子进程结果 r = 在子进程中运行("", [] {
    测试堆 堆;
    Velk_打印字符串(静态文本("一"));
    Velk_标准错误打印行(静态文本("二"));
    Velk_打印行(堆串("三"));
    Velk_打印字符串(堆串(std::string("ab\0cd", 5)));  // 写到第一个零字节为止
    Velk_标准错误打印行(堆串("错"));
    Velk_打印行(堆串(""));
    Velk_打印字符串(静态文本("末"));
    return std::string();
  });
  EXPECT_EQ(r.状态, 0);
  // 子进程以 _exit 结束，没有刷新的输出会丢失或者落到后面。
  EXPECT_EQ(r.输出, "一二\n三\nab错\n\n末");
}

namespace {

// 把描述符 fd 换成 /dev/full。
void 接到写满的设备(int fd) {
  int 满 = ::open("/dev/full", O_WRONLY);
  // 99 differs from the statuses the cases expect, so a failed preparation cannot pass for the
  // write failure being tested.
  if (满 < 0 || ::dup2(满, fd) < 0) ::_exit(99);
  ::close(满);
}

// 把描述符 fd 换成读端已经关闭的管道的写端；SIGPIPE 按 忽略 设置。
void 接到读端已关闭的管道(int fd, bool 忽略) {
  int 管道[2];
  if (::pipe(管道) != 0 || ::dup2(管道[1], fd) < 0) ::_exit(99);
  ::close(管道[0]);
  ::close(管道[1]);
  // The signal setting is made explicitly in both cases, so the outcome does not depend on what
  // the child inherited.
  std::signal(SIGPIPE, 忽略 ? SIG_IGN : SIG_DFL);
}

std::string 描述状态(int 状态) {
  if (WIFEXITED(状态)) return "退出 " + std::to_string(WEXITSTATUS(状态));
  if (WIFSIGNALED(状态)) return "信号 " + std::to_string(WTERMSIG(状态));
  return "状态 " + std::to_string(状态);
}

struct 写失败情形 {
  const char* 名字;
  std::function<void()> 准备;  // 在子进程里改掉标准输出或标准错误
  std::function<void()> 写;
  std::string 期望状态;
  std::string 期望输出;  // 子进程写进（仍是管道的）另一条流的全部字节
};

}  // namespace

// 写进标准输出或标准错误的字节丢了就停止，状态 1，不照常结束；用真的描述符：写满的设备、
// 关掉的描述符、读端关闭的管道。
TEST(控制台笔, 控制台写入失败就停止) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "没有 /dev/full";
  // The system's error text is looked up at run time, so the expectation follows the platform's
  // wording.
  const std::string 满 = std::string("写入标准输出失败： ") + std::strerror(ENOSPC) + "\n";
  const std::string 坏 = std::string("写入标准输出失败： ") + std::strerror(EBADF) + "\n";
  const std::string 断 = std::string("写入标准输出失败： ") + std::strerror(EPIPE) + "\n";
  const std::string 长(100000, 'x');
  // When standard output is broken, the message still arrives through standard error, which
  // remains the pipe. When standard error is broken, no message can arrive, and the status alone
  // shows the failure.
  const 写失败情形 情形表[] = {
      {"打印行到写满的设备", [] { 接到写满的设备(1); }, [] { Velk_打印行(静态文本("完成")); },
       "退出 1", 满},
      {"打印字符串到写满的设备", [] { 接到写满的设备(1); }, [] { Velk_打印字符串(静态文本("x")); },
       "退出 1", 满},
      // 只有换行要写的空行也会丢。
      {"空行到写满的设备", [] { 接到写满的设备(1); }, [] { Velk_打印行(静态文本("")); }, "退出 1", 满},
      // 比流的缓冲大的串在写的时候就失败，不等刷新。
      {"长串到写满的设备", [] { 接到写满的设备(1); }, [&长] { Velk_打印字符串(堆串(长)); },
       "退出 1", 满},
      {"关掉的标准输出", [] { ::close(1); }, [] { Velk_打印行(静态文本("完成")); }, "退出 1", 坏},
      // 继承了忽略 SIGPIPE 的设置：写入以 EPIPE 失败，和别的写入错误一样报告。
      {"读端关闭的管道_忽略信号", [] { 接到读端已关闭的管道(1, true); },
       [] { Velk_打印行(静态文本("完成")); }, "退出 1", 断},
      // 默认的 SIGPIPE：进程被信号安静地结束（像 `程序 | head -1`），不写消息。
      {"读端关闭的管道_默认信号", [] { 接到读端已关闭的管道(1, false); },
       [] { Velk_打印行(静态文本("完成")); }, "信号 " + std::to_string(SIGPIPE), ""},
      // 标准错误写不进：消息本身也写不出，状态仍是 1。
      {"标准错误到写满的设备", [] { 接到写满的设备(2); },
       [] { Velk_标准错误打印行(静态文本("警告")); }, "退出 1", ""},
      {"关掉的标准错误", [] { ::close(2); }, [] { Velk_标准错误打印行(静态文本("警告")); },
       "退出 1", ""},
      // 没有要写的字节就没有丢失：空串照常返回。
      {"空串到写满的设备", [] { 接到写满的设备(1); }, [] { Velk_打印字符串(静态文本("")); },
       "退出 0", ""},
  };
  for (const 写失败情形& c : 情形表) {
    子进程结果 r = 在子进程中运行("", [&c] {
      测试堆 堆;
      // The stream is replaced inside the child, so the test process keeps its own output.
      c.准备();
      c.写();
      return std::string("返回了");
    });
    EXPECT_EQ(描述状态(r.状态), c.期望状态) << c.名字 << "：" << r.输出;
    EXPECT_EQ(r.输出, c.期望输出) << c.名字;
    // Only the empty string may return normally. In the other rows an empty result shows that the
    // process ended inside the write.
    EXPECT_EQ(r.结果, c.期望状态 == "退出 0" ? "返回了" : "") << c.名字;
  }
}

// 失败之前写出的输出都在：每次写入都立即刷新，停止时没有留在缓冲里的字节。
TEST(控制台笔, 写入失败之前的输出都已写出) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "没有 /dev/full";
  子进程结果 r = 在子进程中运行("", [] {
    测试堆 堆;
    Velk_打印行(静态文本("第一行"));
    Velk_标准错误打印行(静态文本("提示"));
    // The first two lines went into the pipe before this switch. Standard error still leads there,
    // so the failure message comes after them.
    接到写满的设备(1);
    Velk_打印行(静态文本("完成"));
    return std::string("返回了");
  });
  EXPECT_EQ(描述状态(r.状态), "退出 1");
  EXPECT_EQ(r.输出, std::string("第一行\n提示\n写入标准输出失败： ") + std::strerror(ENOSPC) + "\n");
  EXPECT_EQ(r.结果, "");
}

TEST(控制台笔, 输出的参数必须是字符串) {
  测试堆 堆;
  EXPECT_EXIT(Velk_打印字符串(整数值(1)), ::testing::ExitedWithCode(1),
              "打印字符串：参数不是字符串");
  EXPECT_EXIT(Velk_打印行(空值()), ::testing::ExitedWithCode(1), "打印行：参数不是字符串");
  // A reference is a heap value as well, so this shows that being on the heap does not make an
  // argument a string.
  EXPECT_EXIT(Velk_标准错误打印行(Velk_新建引用(空值())), ::testing::ExitedWithCode(1),
              "标准错误打印行：参数不是字符串");
}

TEST(控制台笔, 按行读取标准输入) {
  const std::string 长行(100000, 'x');
  // Each expected text ends with the 阴『』 that reports the end of input. An empty line gives 阳『』
  // instead, so the two can be told apart.
  const 读取情形 情形表[] = {
      {"两行", "a\nb\n", "阳『a』阳『b』阴『』"},
      {"回车换行", "x\r\ny\r\n", "阳『x』阳『y』阴『』"},
      {"最后一行没有换行", "first\nlast", "阳『first』阳『last』阴『』"},
      {"空行", "\n\n", "阳『』阳『』阴『』"},
      {"只有回车换行", "\r\n", "阳『』阴『』"},
      {"没有输入", "", "阴『』"},
      {"没有换行的最后一行也去掉回车", "a\r", "阳『a』阴『』"},
      {"只去掉一个回车", "a\r\r\n", "阳『a\\x0D』阴『』"},
      {"换行前不是回车时保留行内的回车", "a\rb\n", "阳『a\\x0Db』阴『』"},
      {"行内的零字节", std::string("a\0b\n", 4), "阳『a\\x00b』阴『』"},
      {"很长的一行", 长行 + "\n", "阳『" + 长行 + "』阴『』"},
  };
  for (const 读取情形& c : 情形表) {
    // Ten calls are enough for these rows: the longest need three, two lines and the end.
    子进程结果 r = 在子进程中运行(c.输入, [] { return 读到结束(Velk_尝试读取标准输入行, 10); });
    EXPECT_EQ(r.状态, 0) << c.名字 << "：" << r.输出;
    EXPECT_EQ(r.结果, c.期望) << c.名字;
  }
}

TEST(控制台笔, 从非终端的标准输入读按键) {
  // The characters 中, é, 😀 and x take 3, 2, 4 and 1 bytes, and each comes back whole. Esc followed
  // by 17 y makes 18 bytes: the first key takes 16, and the last two y become separate keys.
  const 读取情形 情形表[] = {
      {"单字节", "ab", "阳『a』阳『b』阴『』"},
      {"多字节字符各是一个键", "中é😀x",
       "阳『\\xE4\\xB8\\xAD』阳『\\xC3\\xA9』阳『\\xF0\\x9F\\x98\\x80』阳『x』阴『』"},
      {"输入中途结束的字符", "\xE4\xB8", "阳『\\xE4\\xB8』阴『』"},
      {"单独的续字节和 0xFF 各是一个字节", "\x80\xFF", "阳『\\x80』阳『\\xFF』阴『』"},
      {"方向键", "\x1B[A", "阳『\\x1B[A』阴『』"},
      {"单独的 Esc", "\x1B", "阳『\\x1B』阴『』"},
      {"转义序列最多十六字节", "\x1B" + std::string(17, 'y'),
       "阳『\\x1B" + std::string(15, 'y') + "』阳『y』阳『y』阴『』"},
      {"没有输入", "", "阴『』"},
  };
  for (const 读取情形& c : 情形表) {
    子进程结果 r = 在子进程中运行(c.输入, [] { return 读到结束(Velk_读取终端按键, 10); });
    EXPECT_EQ(r.状态, 0) << c.名字 << "：" << r.输出;
    EXPECT_EQ(r.结果, c.期望) << c.名字;
  }
}

TEST(控制台笔, 标准输入不是终端时不进入原始模式) {
  // Both streams are pipes in the child, so neither counts as a terminal, even when the tests are
  // started from one.
  子进程结果 r = 在子进程中运行("q", [] {
    std::string 记录;
    auto 爻 = [](通用值 v) {
      return 取种类(v) == 种类_爻 ? (取爻(v) ? "阳" : "阴") : "〔不是爻〕";
    };
    记录 += std::string("输入是终端 ") + 爻(Velk_标准输入是终端()) + "；";
    记录 += std::string("输出是终端 ") + 爻(Velk_标准输出是终端()) + "；";
    记录 += std::string("进入 ") + 爻(Velk_进入终端原始输入模式()) + "；";
    // The flag is read directly to show that the refused entry left it off. Leaving the mode is
    // then called without having entered it, and must still return the empty value.
    记录 += std::string("模式 ") + (已进入原始输入模式 ? "开" : "关") + "；";
    记录 += std::string("退出 ") + (是空值(Velk_退出终端原始输入模式()) ? "空值" : "〔不是空值〕");
    记录 += std::string("；模式 ") + (已进入原始输入模式 ? "开" : "关");
    return 记录;
  });
  EXPECT_EQ(r.状态, 0) << r.输出;
  EXPECT_EQ(r.结果, "输入是终端 阴；输出是终端 阴；进入 阴；模式 关；退出 空值；模式 关");
}
