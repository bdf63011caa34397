// 子进程原语：捕获、丢弃、传递输出、继承标准流；参数向量不经 shell；退出码；派生失败。
#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "测试支持.h"

using namespace std::string_literals;

namespace {

class 子进程测试 : public ::testing::Test {
 protected:
  // 大输出的两个串加上参数：1 MB 的字节要 65536 个槽位以上。
  测试堆 堆{1 << 18};

  // 字符串的数组值：(n 个元素的元组, n)。
  static 通用值 数组(const std::vector<std::string>& 项们) {
    uint32_t n = static_cast<uint32_t>(项们.size());
    // Without arguments no slots are allocated: the element tuple has a null pointer and count 0,
    // and the outer pair is built as usual.
    通用值* 元素表 = n == 0 ? nullptr : 分配槽位(n);
    for (uint32_t i = 0; i < n; ++i) 元素表[i] = 堆串(项们[i]);
    通用值* 外层 = 分配槽位(2);
    外层[0] = 元组值(元素表, n);
    外层[1] = 原语整数值(n);
    return 元组值(外层, 2);
  }

  struct 捕获 {
    bool 成功;
    std::string 输出, 错误;
  };
  // The primitive returns a triple of success flag, standard output and standard error. Both texts
  // must be heap byte strings, even when the program wrote nothing.
  捕获 获取输出(const std::string& 程序, const std::vector<std::string>& 参数) {
    通用值 r = Velk_同步运行子进程并获取输出(堆串(程序), 数组(参数));
    EXPECT_TRUE(是元组(r));
    EXPECT_EQ(取计数(r), 3u);
    EXPECT_EQ(取种类(*元素(r, 0)), 种类_爻);
    EXPECT_EQ(取种类(*元素(r, 1)), 种类_堆字节串);
    EXPECT_EQ(取种类(*元素(r, 2)), 种类_堆字节串);
    return {取爻(*元素(r, 0)), 串内容(*元素(r, 1)), 串内容(*元素(r, 2))};
  }
};

// 本进程打开着的描述符个数。
int 打开的描述符数() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/fd");
  // The -1 makes the caller's check for a positive count fail, so an unreadable directory isn't
  // mistaken for zero descriptors.
  if (d == nullptr) return -1;
  while (dirent* e = ::readdir(d))
    if (e->d_name[0] != '.') ++n;
  ::closedir(d);
  return n - 1;   // opendir 自己的那个
}

TEST_F(子进程测试, 捕获两个流和成功与否) {
  // The printf program repeats its format for every argument, so five arguments give five bracket
  // pairs, the empty one as <>. In "a\\000b\\000" the program itself turns the escapes into zero
  // bytes; the expected text needs the s suffix to keep all 4 bytes.
  struct 用例 {
    std::string 程序;
    std::vector<std::string> 参数;
    bool 成功;
    std::string 输出, 错误;
  } 用例们[] = {
      {"true", {}, true, "", ""},
      {"false", {}, false, "", ""},
      {"/bin/sh", {"-c", "printf 甲; printf 乙 >&2; printf 丙; exit 3"}, false, "甲丙", "乙"},
      {"sh", {"-c", "exit 0"}, true, "", ""},
      // 参数逐个原样交给程序：空格、引号、分号、$ 和空串都是参数的字节。
      {"printf", {"<%s>", "a b", "c;d", "$HOME", "'\"", ""}, true, "<a b><c;d><$HOME><'\"><>", ""},
      // 没有参数：程序只有第 0 个参数，就是程序名本身。
      {"sh", {"-c", "printf '%s:%s' \"$0\" \"$#\""}, true, "sh:0", ""},
      {"sh", {"-c", "printf '%s' \"$0\"", "零", "一"}, true, "零", ""},
      // 零字节原样留在输出里。
      {"printf", {"a\\000b\\000"}, true, "a\0b\0"s, ""},
      {"sh", {"-c", "printf 'x\\000' >&2"}, true, "", "x\0"s},
      // 标准输入是 /dev/null：读到的是结束。
      {"sh", {"-c", "cat; echo $?"}, true, "0\n", ""},
      // 被信号杀死、退出状态的高位都不算成功。
      {"sh", {"-c", "printf 前; kill -9 $$"}, false, "前", ""},
      {"sh", {"-c", "exit 256"}, true, "", ""},   // 系统只保留低 8 位
      {"sh", {"-c", "exit 128"}, false, "", ""},
  };
  for (const 用例& c : 用例们) {
    SCOPED_TRACE(c.程序 + " " + (c.参数.empty() ? "" : c.参数.back()));
    捕获 r = 获取输出(c.程序, c.参数);
    EXPECT_EQ(r.成功, c.成功);
    EXPECT_EQ(可读(r.输出), 可读(c.输出));
    EXPECT_EQ(可读(r.错误), 可读(c.错误));
  }
}

TEST_F(子进程测试, 大输出要靠两个流一起读_完整且各自按顺序) {
  // 两个流交替写，每个都远超管道容量和一次读取的 16384 字节：只读一个流的父进程会卡住。
  std::string 脚本 =
      "i=0; while [ $i -lt 3000 ]; do printf 'o%05d%0100d\\n' $i 0; printf 'e%05d\\n' $i >&2; "
      "i=$((i+1)); done";
  std::string 期望输出, 期望错误;
  for (int i = 0; i < 3000; ++i) {
    char 行[16];
    std::snprintf(行, sizeof 行, "%05d", i);
    期望输出 += "o"s + 行 + std::string(100, '0') + "\n";
    期望错误 += "e"s + 行 + "\n";
  }
  捕获 r = 获取输出("sh", {"-c", 脚本});
  EXPECT_TRUE(r.成功);
  EXPECT_EQ(r.输出.size(), 期望输出.size());
  // Comparing inside EXPECT_TRUE keeps a failure short; EXPECT_EQ would print both large strings.
  EXPECT_TRUE(r.输出 == 期望输出);
  EXPECT_TRUE(r.错误 == 期望错误);

  // 一个流先写满一兆字节、另一个流在它之后才写。
  r = 获取输出("sh", {"-c", "head -c 1048576 /dev/zero; printf 尾 >&2"});
  EXPECT_TRUE(r.成功);
  EXPECT_TRUE(r.输出 == std::string(1048576, '\0'));
  EXPECT_EQ(r.错误, "尾");
}

TEST_F(子进程测试, 不留下描述符_管道不被别的子进程继承) {
  int 之前 = 打开的描述符数();
  ASSERT_GT(之前, 0);
  获取输出("true", {});
  Velk_同步运行子进程(堆串("true"), 数组({}));
  // Both counts are taken in the same way, so a descriptor left open by either call shows up as a
  // difference.
  EXPECT_EQ(打开的描述符数(), 之前);
  // 子进程里，接到标准输出和标准错误的两个管道各只出现一次：读端（同一个管道）没有漏给它。
  捕获 r = 获取输出(
      "sh", {"-c", "for f in /proc/$$/fd/*; do t=$(readlink \"$f\") && echo \"${f##*/} $t\"; done; true"});
  ASSERT_TRUE(r.成功) << r.错误;
  std::vector<std::pair<std::string, std::string>> 项们;   // (描述符, 指向)
  size_t 始 = 0;
  while (始 < r.输出.size()) {
    size_t 行尾 = r.输出.find('\n', 始);
    // A last line without a newline still counts: its end is then the end of the text.
    if (行尾 == std::string::npos) 行尾 = r.输出.size();
    std::string 行 = r.输出.substr(始, 行尾 - 始);
    size_t 空格 = 行.find(' ');
    // A line such as "1 pipe:[77]" splits at the first space into the descriptor "1" and its
    // target "pipe:[77]".
    项们.emplace_back(行.substr(0, 空格), 行.substr(空格 + 1));
    始 = 行尾 + 1;
  }
  auto 指向 = [&](const std::string& 描述符) {
    for (auto& [d, t] : 项们)
      if (d == 描述符) return t;
    return ""s;
  };
  std::string 出 = 指向("1"), 错 = 指向("2");
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  EXPECT_EQ(出.rfind("pipe:", 0), 0u) << r.输出;
  EXPECT_EQ(错.rfind("pipe:", 0), 0u) << r.输出;
  EXPECT_NE(出, 错);
  EXPECT_EQ(指向("0"), "/dev/null");
  // Both ends of a pipe have the same link text. A read end that leaked into the child would
  // therefore appear as a further descriptor with the target of 1 or 2.
  for (auto& [d, t] : 项们) {
    if (d != "1") EXPECT_NE(t, 出) << "描述符 " << d;
    if (d != "2") EXPECT_NE(t, 错) << "描述符 " << d;
  }
}

TEST_F(子进程测试, 父进程的标准流关着时两个管道也不互相覆盖) {
  // With 0, 1 and 2 closed, newly opened descriptors receive just these numbers, the ones the
  // child's standard streams must take over. It runs in a separate process so that the test's own
  // streams stay open.
  子进程结果 r = 在子进程中运行("", [&] {
    ::close(0);
    ::close(1);
    ::close(2);
    捕获 c = 获取输出("sh", {"-c", "printf 出; printf 错 >&2"});
    return (c.成功 ? "阳|"s : "阴|"s) + c.输出 + "|" + c.错误;
  });
  EXPECT_EQ(r.结果, "阳|出|错");
}

TEST_F(子进程测试, 丢弃输出只报成功与否) {
  struct 用例 {
    std::string 程序;
    std::vector<std::string> 参数;
    bool 成功;
  } 用例们[] = {
      {"true", {}, true},
      {"false", {}, false},
      {"sh", {"-c", "exit 7"}, false},
      {"sh", {"-c", "kill -9 $$"}, false},
      {"sh", {"-c", "echo 不应出现; echo 不应出现 >&2; read x || exit 0; exit 1"}, true},
  };
  for (const 用例& c : 用例们) {
    SCOPED_TRACE(c.程序);
    // The child is given input on purpose. In the last row the shell's read must still meet the
    // end and exit with 0; if it received the line, the script would exit with 1 and count as a
    // failure.
    子进程结果 r = 在子进程中运行("输入不应被读到\n", [&] {
      通用值 v = Velk_同步运行子进程(堆串(c.程序), 数组(c.参数));
      return std::to_string(取种类(v)) + (取爻(v) ? "阳" : "阴");
    });
    // The leading 5 is the kind of the returned value written as a number, so the type is checked
    // along with the outcome.
    EXPECT_EQ(r.结果, "5"s + (c.成功 ? "阳" : "阴"));
    EXPECT_EQ(r.输出, "");
  }
}

TEST_F(子进程测试, 退出码_信号是128加信号号) {
  struct 用例 {
    std::string 脚本;
    int64_t 退出码;
  } 用例们[] = {
      {"exit 0", 0}, {"exit 5", 5}, {"exit 255", 255}, {"kill -9 $$", 137}, {"kill -15 $$", 143},
  };
  for (const 用例& c : 用例们) {
    SCOPED_TRACE(c.脚本);
    // Both primitives share one signature and must agree on the code: signal 9 gives 128 + 9 = 137
    // and signal 15 gives 143.
    for (auto 原语 : {Velk_同步运行子进程并传递输出, Velk_同步运行子进程并继承标准流}) {
      通用值 v = 原语(堆串("sh"), 数组({"-c", c.脚本}));
      EXPECT_TRUE(是整数(v));
      EXPECT_EQ(取整数(v), c.退出码);
    }
  }
}

TEST_F(子进程测试, 传递输出读不到标准输入_继承标准流读得到) {
  // When read meets the end, x stays empty and the script prints just the fixed characters; with
  // inherited input x holds 入. The captured output contains both streams.
  std::vector<std::string> 参数 = {"-c", "read x; echo \"出$x\"; echo \"错$x\" >&2"};
  子进程结果 传递 = 在子进程中运行("入\n", [&] {
    return std::to_string(取整数(Velk_同步运行子进程并传递输出(堆串("sh"), 数组(参数))));
  });
  EXPECT_EQ(传递.结果, "0");
  EXPECT_EQ(传递.输出, "出\n错\n");
  子进程结果 继承 = 在子进程中运行("入\n", [&] {
    return std::to_string(取整数(Velk_同步运行子进程并继承标准流(堆串("sh"), 数组(参数))));
  });
  EXPECT_EQ(继承.结果, "0");
  EXPECT_EQ(继承.输出, "出入\n错入\n");
}

TEST_F(子进程测试, 派生失败_各方式的结果) {
  // 找不到的程序，以及含零字节的程序名或参数（不派生，当作 EINVAL）。
  struct 用例 {
    std::string 程序;
    std::vector<std::string> 参数;
    int 错误号;
  } 用例们[] = {
      {"没有这个程序", {}, ENOENT},
      {"/没有/这个程序", {"a"}, ENOENT},
      {"printf\0x"s, {}, EINVAL},
      {"printf", {"a", "b\0c"s}, EINVAL},
  };
  for (const 用例& c : 用例们) {
    // Going through c_str cuts the name at its first zero byte, as in the expected message:
    // "printf\0x" is reported as "printf". If the zero byte is in an argument, the message still
    // names only the program.
    std::string 程序名 = c.程序.c_str();
    std::string 消息 = "派生子进程失败： " + 程序名 + ": " + std::strerror(c.错误号) + "\n";
    SCOPED_TRACE(可读(c.程序));
    子进程结果 丢弃 = 在子进程中运行("", [&] {
      return 取爻(Velk_同步运行子进程(堆串(c.程序), 数组(c.参数))) ? "阳"s : "阴"s;
    });
    EXPECT_EQ(丢弃.结果, "阴");
    EXPECT_EQ(丢弃.输出, 消息);
    子进程结果 传递 = 在子进程中运行("", [&] {
      return std::to_string(取整数(Velk_同步运行子进程并传递输出(堆串(c.程序), 数组(c.参数))));
    });
    // Passing output on returns the errno itself, for example 2 for ENOENT on Linux, while
    // inheriting the streams returns 127 whatever the cause.
    EXPECT_EQ(传递.结果, std::to_string(c.错误号));
    EXPECT_EQ(传递.输出, 消息);
    子进程结果 继承 = 在子进程中运行("", [&] {
      return std::to_string(取整数(Velk_同步运行子进程并继承标准流(堆串(c.程序), 数组(c.参数))));
    });
    EXPECT_EQ(继承.结果, "127");
    EXPECT_EQ(继承.输出, 消息);
    子进程结果 捕获 = 在子进程中运行("", [&] {
      Velk_同步运行子进程并获取输出(堆串(c.程序), 数组(c.参数));
      return "返回了"s;
    });
    // The capturing form has no result for a failed spawn: it ends the process with status 1 and a
    // second message, so the result text stays empty.
    EXPECT_TRUE(WIFEXITED(捕获.状态) && WEXITSTATUS(捕获.状态) == 1);
    EXPECT_EQ(捕获.结果, "");
    EXPECT_EQ(捕获.输出, 消息 + "派生子进程失败\n");
  }
}

TEST_F(子进程测试, 参数不合用是致命错误) {
  // This builds outer pairs whose count disagrees with the elements, which the fixture's own
  // helper can't produce.
  auto 外层 = [](通用值 元素们, 通用值 计数) {
    通用值* 格 = 分配槽位(2);
    格[0] = 元素们;
    格[1] = 计数;
    return 元组值(格, 2);
  };
  通用值* 一格 = 分配槽位(1);
  一格[0] = 静态文本("a");
  通用值* 非串 = 分配槽位(1);
  非串[0] = 整数值(1);
  // A count of 2 over one cell and a count of -1 are both refused as not being an array. The last
  // count, 2^61 - 2, plus a program name and a closing null makes 2^61 pointers, or 2^64 bytes at
  // 8 each, which no longer fits in 64 bits. It is reported as too many arguments although the
  // element tuple is empty.
  struct 用例 {
    通用值 程序, 参数;
    const char* 消息;
  } 用例们[] = {
      {整数值(1), 数组({}), "^运行子进程：程序不是字符串\n$"},
      {静态文本("true"), 静态文本("a"), "^运行子进程：参数不是数组\n$"},
      {静态文本("true"), 外层(元组值(一格, 1), 原语整数值(2)), "^运行子进程：参数不是数组\n$"},
      {静态文本("true"), 外层(元组值(一格, 1), 原语整数值(-1)), "^运行子进程：参数不是数组\n$"},
      {静态文本("true"), 外层(元组值(非串, 1), 原语整数值(1)), "^运行子进程：参数不是字符串\n$"},
      {静态文本("true"), 外层(元组值(nullptr, 0), 原语整数值((int64_t{1} << 61) - 2)), "^子进程参数过多\n$"},
  };
  for (const 用例& c : 用例们) {
    SCOPED_TRACE(c.消息);
    // The pattern is anchored at both ends, so the message must be the whole error output. Each
    // call runs in its own child process, since it ends that process.
    EXPECT_EXIT(Velk_同步运行子进程并获取输出(c.程序, c.参数), ::testing::ExitedWithCode(1), c.消息);
    EXPECT_EXIT(Velk_同步运行子进程(c.程序, c.参数), ::testing::ExitedWithCode(1), c.消息);
    EXPECT_EXIT(Velk_同步运行子进程并传递输出(c.程序, c.参数), ::testing::ExitedWithCode(1), c.消息);
    EXPECT_EXIT(Velk_同步运行子进程并继承标准流(c.程序, c.参数), ::testing::ExitedWithCode(1), c.消息);
  }
  // 一个参数也不少：比计数多的元素不传。
  通用值* 两格 = 分配槽位(2);
  两格[0] = 静态文本("%s");
  两格[1] = 静态文本("多余");
  // The count is 1, so printf receives only "%s" and prints nothing; had the second cell been
  // passed as well, its text would appear in the output.
  通用值 r = Velk_同步运行子进程并获取输出(静态文本("printf"), 外层(元组值(两格, 2), 原语整数值(1)));
  EXPECT_EQ(串内容(*元素(r, 1)), "");
}

}  // namespace
