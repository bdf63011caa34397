// 进程、环境变量、命令行参数、时钟与日期、系统名称的原语。
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "启动.h"
#include "测试支持.h"

using namespace std::string_literals;

namespace {

// 在测试期间改掉一个环境变量，之后恢复。改的时候不调 tzset：日期时间的原语自己要跟上 TZ
// 的变化；恢复之后调一次，不让改过的时区留给别的测试。
class 环境变量暂改 {
 public:
  环境变量暂改(const char* 名字, const char* 值) : 名字_(名字) {
    const char* 原 = std::getenv(名字);
    // Copied, because the setenv below may invalidate the pointer from getenv. An unset variable
    // leaves 原值_ without a value and is unset again later, while an empty one is restored as
    // empty.
    if (原 != nullptr) 原值_ = 原;
    设置(值);
  }
  ~环境变量暂改() {
    设置(原值_ ? 原值_->c_str() : nullptr);
    ::tzset();
  }

 private:
  // A null value means removal, which lets the constructor and the destructor share this method.
  void 设置(const char* 值) {
    if (值 == nullptr) ::unsetenv(名字_);
    else ::setenv(名字_, 值, 1);
  }
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* 名字_;
  std::optional<std::string> 原值_;
};

// 改掉启动记下的参数向量，之后恢复。
class 参数暂改 {
 public:
  explicit 参数暂改(std::vector<char*> 参数) : 参数_(std::move(参数)) {
    原数量_ = 全局参数数量;
    原值_ = 全局参数值;
    // Counted before the terminator is added: four arguments give 4, with the null at index 4.
    全局参数数量 = static_cast<int>(参数_.size());
    参数_.push_back(nullptr);
    // Taken after push_back, which may move the array.
    全局参数值 = 参数_.data();
  }
  ~参数暂改() {
    全局参数数量 = 原数量_;
    全局参数值 = 原值_;
  }

 private:
  // Owns the pointer array that 全局参数值 refers to while the guard lives; the strings stay with the
  // caller.
  std::vector<char*> 参数_;
  int 原数量_;
  char** 原值_;
};

// Flattens the pair into one string such as 阳〈值〉, so one comparison covers flag and bytes. A wrong
// shape gives a text naming the part that is off, not a crash.
std::string 描述(通用值 对) {
  if (!是元组(对) || 取计数(对) != 2) return "〔不是二元组〕";
  通用值 甲 = *元素(对, 0);
  通用值 乙 = *元素(对, 1);
  if (取种类(甲) != 种类_爻) return "〔第一项不是爻〕";
  if (取种类(乙) != 种类_堆字节串) return "〔第二项不是堆字节串〕";
  return std::string(取爻(甲) ? "阳" : "阴") + "〈" + 串内容(乙) + "〉";
}

// 以 UTC 的分解时间，用 t0 到 t1 之间的每一秒各算一次期望，看结果是否是其中之一。
bool 是其中一秒的(const std::string& 结果, std::time_t t0, std::time_t t1, long 偏移秒,
                   std::string (*期望)(const struct tm&)) {
  // Both ends are included: with t0 = 100 and t1 = 101 both seconds are tried, so a clock tick
  // during the call does not fail the test.
  for (std::time_t t = t0; t <= t1; ++t) {
    // Shifting the epoch value and splitting it as UTC gives local time without consulting TZ, so
    // the expectation is independent of the time zone code being tested.
    std::time_t 本地 = t + 偏移秒;
    struct tm 分解;
    ::gmtime_r(&本地, &分解);
    if (期望(分解) == 结果) return true;
  }
  return false;
}

// The attribute makes the compiler check arguments against the format. It has a declaration of its
// own because GCC does not accept it after the declarator of a definition.
std::string 格式(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string 格式(const char* f, ...) {
  char 缓冲[256];
  va_list 参数;
  va_start(参数, f);
  // Results longer than 255 bytes are cut off.
  std::vsnprintf(缓冲, sizeof 缓冲, f, 参数);
  va_end(参数);
  return 缓冲;
}

std::string 日期时间(const struct tm& t) {
  return 格式("%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
              t.tm_min, t.tm_sec);
}

// The layout of asctime: the day is padded with a space and a newline ends the text. With a
// four-digit year that is 3+1+3+1+2+1+8+1+4+1 = 25 bytes, the length checked below.
std::string 时间文本(const struct tm& t) {
  static const char* 星期[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* 月[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return 格式("%s %s %2d %02d:%02d:%02d %d\n", 星期[t.tm_wday], 月[t.tm_mon], t.tm_mday, t.tm_hour,
              t.tm_min, t.tm_sec, t.tm_year + 1900);
}

class 进程测试 : public ::testing::Test {
 protected:
  测试堆 堆{4096};
};

}  // namespace

// ---- 退出 --------------------------------------------------------------------

TEST_F(进程测试, 退出状态只保留低八位) {
  struct 情形 {
    通用值 状态;
    int 期望;
  };
  // The expected code is the state modulo 256: 257 gives 1, -1 gives 255, and 2^40 + 9 gives 9.
  const 情形 情形表[] = {{整数值(0), 0},     {整数值(3), 3},           {整数值(255), 255},
                         {整数值(256), 0},   {整数值(257), 1},         {原语整数值(-1), 255},
                         {整数值(1ll << 40 | 9), 9}};
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(取整数(c.状态));
    EXPECT_EXIT(Velk_退出进程(c.状态), ::testing::ExitedWithCode(c.期望), "");
  }
  EXPECT_EXIT(Velk_退出进程(小数值(1.0)), ::testing::ExitedWithCode(1), "^退出进程：状态不是整数\n$");
}

TEST_F(进程测试, 退出时刷新标准流) {
  子进程结果 r = 在子进程中运行("", [] {
    std::printf("还在缓冲里");  // 没有换行、没有刷新
    Velk_退出进程(整数值(4));
    // Reached only if the primitive returns; the output would then differ as well as the status.
    return std::string("没有退出");
  });
  ASSERT_TRUE(WIFEXITED(r.状态));
  EXPECT_EQ(WEXITSTATUS(r.状态), 4);
  EXPECT_EQ(r.输出, "还在缓冲里");
}

// ---- 环境变量 ----------------------------------------------------------------

TEST_F(进程测试, 环境变量_找到的是值的副本) {
  环境变量暂改 甲("VK测试_甲", "值=带等号 和空格");
  环境变量暂改 空("VK测试_空", "");
  环境变量暂改 无("VK测试_无", nullptr);
  struct 情形 {
    std::string 名字;
    const char* 期望;
  };
  // An empty value and a missing variable differ only in the flag, 阳 against 阴. The s suffix keeps
  // the bytes after the embedded zero, which a plain literal would lose.
  const 情形 情形表[] = {
      {"VK测试_甲", "阳〈值=带等号 和空格〉"},
      {"VK测试_空", "阳〈〉"},
      {"VK测试_无", "阴〈〉"},
      {"VK测试_", "阴〈〉"},
      {"vk测试_甲", "阴〈〉"},
      // 下面这些交给 getenv 会找到 VK测试_甲：名字里的 "=" 和零字节不能改变找的是哪个变量。
      {"VK测试_甲=值", "阴〈〉"},
      {"VK测试_甲\0x"s, "阴〈〉"},
      {"", "阴〈〉"},
      {"=", "阴〈〉"},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(可读(c.名字));
    EXPECT_EQ(描述(Velk_获取环境变量(堆串(c.名字))), c.期望);
  }
  // Held across the setenv: a result that pointed into the environment could change with it.
  通用值 旧 = Velk_获取环境变量(静态文本("VK测试_甲"));
  ::setenv("VK测试_甲", "新值", 1);
  EXPECT_EQ(描述(旧), "阳〈值=带等号 和空格〉");
  EXPECT_EQ(描述(Velk_获取环境变量(静态文本("VK测试_甲"))), "阳〈新值〉");
  EXPECT_EXIT(Velk_获取环境变量(整数值(1)), ::testing::ExitedWithCode(1), "^获取环境变量：名字不是字符串\n$");
}

// ---- 命令行参数 ----------------------------------------------------------------

TEST_F(进程测试, 程序名和参数是指向参数内存的静态串) {
  char 程序[] = "某/程序";
  char 一[] = "一";
  char 空[] = "";
  char 三[] = "三 四";
  struct 情形 {
    std::vector<char*> 向量;
    const char* 程序名;
  };
  const 情形 情形表[] = {
      {{程序, 一, 空, 三}, 程序},
      {{程序}, 程序},
      {{}, ""},  // 不给参数启动的进程：没有程序名
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.向量.size());
    参数暂改 改(c.向量);
    uint64_t 之前 = 堆.已用槽位();
    通用值 名 = Velk_获取命令行程序名();
    EXPECT_EQ(取种类(名), 种类_静态字节串);
    EXPECT_EQ(串内容(名), c.程序名);
    // Equal addresses prove that the string refers to argv memory.
    if (!c.向量.empty()) EXPECT_EQ(字节串字节(名), c.向量[0]);  // 不复制
    EXPECT_EQ(堆.已用槽位(), 之前);

    通用值 数组值 = Velk_获取命令行参数();
    ASSERT_TRUE(是元组(数组值));
    ASSERT_EQ(取计数(数组值), 2u);
    通用值 元素表 = *元素(数组值, 0);
    // The test on size comes first because size() - 1 on an empty vector would wrap to a huge
    // unsigned number.
    uint32_t n = c.向量.size() > 1 ? static_cast<uint32_t>(c.向量.size() - 1) : 0;
    // The outer pair holds the element table and its length.
    EXPECT_EQ(取整数(*元素(数组值, 1)), n);
    ASSERT_EQ(取计数(元素表), n);
    // An empty table carries a zero payload, not a pointer to a heap position.
    if (n == 0) EXPECT_EQ(元素表.载荷, 0u);
    for (uint32_t i = 0; i < n; ++i) {
      通用值 参数 = *元素(元素表, i);
      EXPECT_EQ(取种类(参数), 种类_静态字节串);
      EXPECT_EQ(字节串字节(参数), c.向量[i + 1]);
      EXPECT_EQ(字节串长度(参数), std::strlen(c.向量[i + 1]));
    }
    // 只分配了元素表和外层的两个槽位。
    EXPECT_EQ(堆.已用槽位() - 之前, n + 2u);
  }
}

// ---- 时钟与日期 ----------------------------------------------------------------

TEST_F(进程测试, 纳秒时间读的是单调时钟_从不倒退) {
  auto 单调纳秒 = [] {
    struct timespec t;
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    // Summed as integers and converted once. Above 2^53 ns, about 104 days, a double rounds, but
    // rounding keeps the order, so comparisons that allow equality still hold.
    return static_cast<double>(static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec);
  };
  double 之前 = 单调纳秒();
  double 上次 = 之前;
  for (int i = 0; i < 1000; ++i) {
    通用值 v = Velk_获取当前纳秒时间();
    ASSERT_TRUE(是小数(v));
    double t = 取小数(v);
    ASSERT_GE(t, 上次);
    上次 = t;
  }
  EXPECT_LE(上次, 单调纳秒());
  EXPECT_GE(取小数(Velk_获取当前纳秒时间()), 之前);
}

TEST_F(进程测试, 日期时间用本地时区) {
  struct 情形 {
    const char* 时区;
    long 偏移秒;
  };
  // POSIX TZ offsets count westward, so the sign flips: "<+05>-5" lies five hours east, +18000
  // seconds, and "<-0330>3:30" lies west, -12600.
  const 情形 情形表[] = {{"UTC0", 0}, {"<+05>-5", 5 * 3600}, {"<-0330>3:30", -(3 * 3600 + 1800)}};
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.时区);
    环境变量暂改 改("TZ", c.时区);
    // t0 and t1 bracket both calls, so each result must match some second between them.
    std::time_t t0 = std::time(nullptr);
    std::string 格式化 = 串内容(Velk_格式化当前本地日期时间(静态文本("%Y-%m-%d %H:%M:%S")));
    std::string 文本 = 串内容(Velk_获取当前本地日期时间字符串());
    std::time_t t1 = std::time(nullptr);
    EXPECT_TRUE(是其中一秒的(格式化, t0, t1, c.偏移秒, 日期时间)) << 格式化;
    EXPECT_TRUE(是其中一秒的(文本, t0, t1, c.偏移秒, 时间文本)) << 文本;
    EXPECT_EQ(文本.size(), 25u);
  }
}

TEST_F(进程测试, 格式化结果放不进两倍格式长度的缓冲区时为空串) {
  环境变量暂改 改("TZ", "UTC0");
  struct 情形 {
    std::string 格式;
    std::string (*期望)(const struct tm&);
  };
  // The buffer must also hold the terminating zero. "%Y" gets 4 bytes but needs 5 and fails; "%Y "
  // gets 6 and needs exactly 6; "%Y\0zz" counts five format bytes, gets 10 and needs 5.
  const 情形 情形表[] = {
      {"%Y", [](const struct tm&) { return std::string(); }},  // 四个字符放不进四字节
      {"%Y ", [](const struct tm& t) { return 格式("%d ", t.tm_year + 1900); }},
      {"%Y%%", [](const struct tm& t) { return 格式("%d%%", t.tm_year + 1900); }},
      {"%y", [](const struct tm& t) { return 格式("%02d", t.tm_year % 100); }},
      {"%Y-%m-%d", [](const struct tm& t) {
         return 格式("%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
       }},
      {"", [](const struct tm&) { return std::string(); }},
      {"年", [](const struct tm&) { return std::string("年"); }},
      {"%%", [](const struct tm&) { return std::string("%"); }},
      // 格式读到第一个零字节为止；缓冲区按全部字节算。
      {"%Y\0zz"s, [](const struct tm& t) { return 格式("%d", t.tm_year + 1900); }},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(可读(c.格式));
    std::time_t t0 = std::time(nullptr);
    通用值 r = Velk_格式化当前本地日期时间(堆串(c.格式));
    std::time_t t1 = std::time(nullptr);
    // The result that did not fit is still a heap byte string, merely empty.
    EXPECT_EQ(取种类(r), 种类_堆字节串);
    EXPECT_TRUE(是其中一秒的(串内容(r), t0, t1, 0, c.期望)) << 串内容(r);
  }
  EXPECT_EXIT(Velk_格式化当前本地日期时间(空值()), ::testing::ExitedWithCode(1),
              "^格式化当前本地日期时间：格式不是字符串\n$");
}

// ---- 系统名称 ----------------------------------------------------------------

TEST_F(进程测试, 系统名称是构建时的常量) {
  通用值 答案[] = {Velk_运行于Windows(), Velk_运行于MacOS(), Velk_运行于Linux()};
  // Compares the whole tag, so stray bits above the kind would fail too.
  for (通用值 v : 答案) EXPECT_EQ(v.标签, 种类_爻);
  EXPECT_FALSE(取爻(答案[0]));  // 这是 POSIX 构建
  // Exactly one of the two must hold.
  EXPECT_NE(取爻(答案[1]), 取爻(答案[2]));
#if defined(__linux__)
  EXPECT_TRUE(取爻(答案[2]));
#elif defined(__APPLE__)
  EXPECT_TRUE(取爻(答案[1]));
#endif
}
