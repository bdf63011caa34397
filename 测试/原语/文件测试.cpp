// 文件系统原语：读写（含建文件夹）、字节串文件、删除、列出文件夹、路径测试、修改时间、
// 工作目录、查找可执行程序，以及它们的失败。每个测试在自己新建的临时文件夹里运行
// （它也是测试期间的工作目录），结束时整个删掉。
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "测试支持.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Uses raw system calls, so the files a test starts from do not depend on the primitives under
// test. ASSERT returns only from this helper; the calling test goes on after a failure.
void 写原始文件(const std::string& 路径, const std::string& 内容, mode_t 权限 = 0644) {
  int fd = ::open(路径.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 权限);
  ASSERT_GE(fd, 0) << 路径;
  ASSERT_EQ(::write(fd, 内容.data(), 内容.size()), static_cast<ssize_t>(内容.size()));
  ::close(fd);
  // open masks the mode with the umask and ignores it for a file that already exists, so chmod
  // sets the exact bits. The tests for executables depend on 0755 and 0644 being exact.
  ASSERT_EQ(::chmod(路径.c_str(), 权限), 0);
}

// A file that cannot be opened also reads as an empty string, so comparing the result with "" does
// not prove that the file exists.
std::string 读原始文件(const std::string& 路径) {
  std::ifstream 流(路径, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(流), std::istreambuf_iterator<char>());
}

// 堆字节串的内容；不是新的堆字节串时记一个失败。
std::string 堆串内容(通用值 v) {
  EXPECT_EQ(取种类(v), 种类_堆字节串);
  // EXPECT records a failure and goes on, so the check is repeated to keep 串内容 away from a value
  // of another kind. The marker returned instead shows up in the caller's comparison.
  if (取种类(v) != 种类_堆字节串) return "〔不是堆字节串〕";
  return 串内容(v);
}

// 数组值 (n 元组, n) 里的名字；形状不对时记失败。
std::vector<std::string> 数组名字(通用值 数组值) {
  std::vector<std::string> 名字;
  EXPECT_TRUE(是元组(数组值));
  EXPECT_EQ(取计数(数组值), 2u);
  // Leaves before the two elements are read, since EXPECT above does not stop the function.
  if (!是元组(数组值) || 取计数(数组值) != 2) return 名字;
  通用值 元素表 = *元素(数组值, 0);
  通用值 数 = *元素(数组值, 1);
  EXPECT_TRUE(是整数(数));
  EXPECT_TRUE(是元组(元素表));
  EXPECT_EQ(static_cast<int64_t>(取计数(元素表)), 取整数(数));
  // Runs to the table's own count, not to 数, so a wrong number is reported above without reading
  // past the table.
  for (uint32_t i = 0; i < 取计数(元素表); ++i) 名字.push_back(堆串内容(*元素(元素表, i)));
  return 名字;
}

// (爻, 串) 的可读形式：阳〈甲/工具〉。
std::string 描述找到(通用值 对) {
  // A wrong shape comes back as text, not as a recorded failure, so the caller's EXPECT_EQ prints
  // it beside the expected value. A name that was not found reads 阴〈〉.
  if (!是元组(对) || 取计数(对) != 2) return "〔不是二元组〕";
  通用值 找到 = *元素(对, 0);
  if (取种类(找到) != 种类_爻) return "〔第一项不是爻〕";
  return std::string(取爻(找到) ? "阳" : "阴") + "〈" + 堆串内容(*元素(对, 1)) + "〉";
}

// (整数, 串) 的可读形式：2〈No such file or directory〉。
std::string 描述切换(通用值 对) {
  if (!是元组(对) || 取计数(对) != 2) return "〔不是二元组〕";
  通用值 码 = *元素(对, 0);
  if (!是整数(码)) return "〔第一项不是整数〕";
  return std::to_string(取整数(码)) + "〈" + 堆串内容(*元素(对, 1)) + "〉";
}

// 在测试期间改掉一个环境变量，之后恢复。
class 环境变量暂改 {
 public:
  环境变量暂改(const char* 名字, const char* 值) : 名字_(名字) {
    const char* 原 = std::getenv(名字);
    // The text is copied before the change, because the pointer from getenv may stop being valid
    // after setenv or unsetenv.
    if (原 != nullptr) 原值_ = 原;
    // A null value removes the variable, which is not the same as setting it to an empty string.
    if (值 == nullptr) ::unsetenv(名字);
    else ::setenv(名字, 值, 1);
  }
  ~环境变量暂改() {
    if (原值_) ::setenv(名字_, 原值_->c_str(), 1);
    else ::unsetenv(名字_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the tests pass literals.
  const char* 名字_;
  // Empty means the variable did not exist before, and the destructor then removes it instead of
  // setting it to "".
  std::optional<std::string> 原值_;
};

// gtest builds a new fixture object for each test, so every test starts with an empty folder and
// an unused heap. Tests may use relative paths because SetUp makes that folder the working
// directory.
class 文件测试 : public ::testing::Test {
 protected:
  void SetUp() override {
    原目录_ = fs::current_path();
    std::string 模板 = (fs::temp_directory_path() / "vk文件测试XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's writable buffer,
    // and 模板 holds the real folder name afterwards.
    ASSERT_NE(::mkdtemp(模板.data()), nullptr);
    // Symbolic links are resolved here, because tests compare this path with the working directory
    // the system reports, which contains none.
    临时_ = fs::canonical(模板);
    fs::current_path(临时_);
  }
  void TearDown() override {
    // Goes back first, so the process is not left standing in a deleted folder when the next test
    // asks for its working directory.
    fs::current_path(原目录_);
    std::error_code 错;
    // The overload with an error code reports a failed removal there instead of throwing out of
    // TearDown.
    fs::remove_all(临时_, 错);
  }

  fs::path 原目录_, 临时_;
  测试堆 堆{1 << 16};
};

}  // namespace

// ---- 读与写 ------------------------------------------------------------------

TEST_F(文件测试, 写文件建好缺的文件夹_再写时截断重写) {
  const std::string 绝对 = (临时_ / "绝对" / "下" / "x.txt").string();
  // The paths cover nested folders, no folder at all, repeated slashes, a leading "./" and a ".."
  // part. The last one lands in a/同级.txt but passes through a/b, which the first entry has already
  // made.
  const char* 路径表[] = {"a/b/c.txt", "直接.txt", "多//重///斜线.txt", "./点/文件", "a/b/../同级.txt"};
  for (const char* 路径 : 路径表) {
    SCOPED_TRACE(路径);
    EXPECT_TRUE(是空值(Velk_同步写入文件(堆串(路径), 堆串("第一次写入的较长内容"))));
    EXPECT_EQ(读原始文件(路径), "第一次写入的较长内容");
    // The new content is 3 bytes in UTF-8 and the old one 30, so without truncation 27 old bytes
    // would remain.
    Velk_同步写入文件(堆串(路径), 静态文本("短"));
    EXPECT_EQ(读原始文件(路径), "短");
  }
  EXPECT_TRUE(fs::is_directory("a/b"));
  EXPECT_TRUE(fs::is_directory("多/重"));
  EXPECT_TRUE(fs::is_directory("点"));
  Velk_同步写入文件字节串(堆串(绝对), 堆串("绝对路径"));
  EXPECT_EQ(读原始文件(绝对), "绝对路径");
  // 字节串的写入同样建文件夹、同样截断。
  Velk_同步写入文件字节串(堆串("字/节/串"), 堆串(std::string(100, 'x')));
  Velk_同步写入文件字节串(堆串("字/节/串"), 堆串("y"));
  EXPECT_EQ(读原始文件("字/节/串"), "y");
}

TEST_F(文件测试, 内容按字节往返_两种写法都写全部字节) {
  // The fixed seed gives the same 100000 bytes on each run, so a failure can be repeated.
  std::mt19937 随机(7);
  std::string 大(100000, 0);
  for (char& c : 大) c = static_cast<char>(随机());
  // 一页文本里只有一个零字节：零字节之后的五万多字节也要写出（不只写前面的 184 字节）。
  const std::string 一个零字节的页 = std::string(184, 'a') + '\0' + std::string(52280, 'b');
  // The s suffix keeps the bytes after a zero: "a\0b"s has three bytes, while a string built from
  // the plain literal would stop after "a".
  const std::string 内容表[] = {"",   "abc", "a\0b"s, "\0"s, "末尾零\0"s,
                               "\xFF\xFE\x80", "行一\r\n行二\n", 一个零字节的页, 大};
  for (const std::string& 内容 : 内容表) {
    SCOPED_TRACE(可读(内容.substr(0, 16)) + "…（" + std::to_string(内容.size()) + " 字节）");
    // The same names are used again for each content, so truncation matters here too: the one-byte
    // "\0" follows a three-byte content.
    Velk_同步写入文件字节串(静态文本("字节"), 堆串(内容));
    EXPECT_EQ(读原始文件("字节"), 内容);
    Velk_同步写入文件(静态文本("文本"), 堆串(内容));
    EXPECT_EQ(读原始文件("文本"), 内容);
    // 两种读法都原样读回全部字节（零字节留在串里）。
    写原始文件("原始", 内容);
    EXPECT_EQ(堆串内容(Velk_同步读取文件(静态文本("原始"))), 内容);
    EXPECT_EQ(堆串内容(Velk_同步读取文件字节串(静态文本("原始"))), 内容);
  }
}

TEST_F(文件测试, 读取的结果是恰好占用那么多槽位的新串) {
  写原始文件("十七", std::string(17, 'q'));
  uint64_t 之前 = 堆.已用槽位();
  通用值 甲 = Velk_同步读取文件字节串(静态文本("十七"));
  // 头槽位加 18 字节（含结尾零字节）向上取整到两个槽位。
  EXPECT_EQ(堆.已用槽位() - 之前, 3u);
  // The test heap is filled with 0xA5, so a zero here was written by the primitive and is not left
  // over from fresh memory.
  EXPECT_EQ(字节串字节(甲)[17], 0);
  通用值 乙 = Velk_同步读取文件(静态文本("十七"));
  // The second read takes three more slots, which together with the different payloads shows that
  // it does not reuse the first string.
  EXPECT_EQ(堆.已用槽位() - 之前, 6u);
  EXPECT_NE(甲.载荷, 乙.载荷);
  EXPECT_EQ(字节串字节(乙)[17], 0);
  // 空文件也是新的堆字节串。
  写原始文件("空", "");
  EXPECT_EQ(堆串内容(Velk_同步读取文件(静态文本("空"))), "");
  EXPECT_EQ(堆串内容(Velk_同步读取文件字节串(静态文本("空"))), "");
}

TEST_F(文件测试, 量不出大小的管道读到结束_字节串读法停止) {
  int 管道[2];
  ASSERT_EQ(::pipe(管道), 0);
  std::string 内容(10000, 'p');
  内容 += "末尾";
  // The 10006 bytes fit into a pipe of the usual Linux size, so this write does not block although
  // nobody is reading yet.
  ASSERT_EQ(::write(管道[1], 内容.data(), 内容.size()), static_cast<ssize_t>(内容.size()));
  ::close(管道[1]);
  std::string 路径 = "/dev/fd/" + std::to_string(管道[0]);
  if (!fs::exists(路径)) GTEST_SKIP() << "没有 /dev/fd";
  // The death test runs in a child that shares this pipe, and the next read still expects all the
  // bytes. The byte string read must therefore stop before it consumes anything.
  EXPECT_DEATH(Velk_同步读取文件字节串(堆串(路径)), "^读取文件字节串时无法确定文件大小\n$");
  // This read can reach the end because the write end was closed above; while it stayed open,
  // reading would wait for more.
  EXPECT_EQ(堆串内容(Velk_同步读取文件(堆串(路径))), 内容);
  ::close(管道[0]);
}

TEST_F(文件测试, 放不进堆的内容放在堆外_超过最大堆时停止) {
  // Building this heap makes it the current one in place of the fixture's, and it stays so until
  // the test ends.
  测试堆 小堆{64};
  // 5000 bytes and the ending zero need 313 slots of 16 bytes plus a header, far more than the 64
  // available. The second size lies just above 大串下限字节.
  for (size_t n : {size_t{5000}, size_t{大串下限字节 + 1}}) {
    std::string 内容(n, 'z');
    // One different byte in the middle lets the comparison notice content that was shifted or
    // repeated.
    内容[n / 2] = 'y';
    写原始文件("大", 内容);
    EXPECT_EQ(串内容(Velk_同步读取文件字节串(静态文本("大"))), 内容);
    EXPECT_EQ(串内容(Velk_同步读取文件(静态文本("大"))), 内容);
  }
  释放堆外分配();
  uint64_t 原最大 = 最大堆大小;
  // The limit is a process-wide variable, so it is put back below for the tests that follow. 大
  // still holds the larger content from the last turn of the loop.
  最大堆大小 = 64;
  EXPECT_EXIT(Velk_同步读取文件字节串(静态文本("大")), ::testing::ExitedWithCode(1), "主堆空间已经用尽");
  EXPECT_EXIT(Velk_同步读取文件(静态文本("大")), ::testing::ExitedWithCode(1), "主堆空间已经用尽");
  最大堆大小 = 原最大;
}

TEST_F(文件测试, 超过字节串上限的文件在读之前停止) {
  // 稀疏文件：只设大小，不占磁盘。
  struct 情形 {
    off_t 大小;
    std::function<void()> 读;
    const char* 消息;
  };
  // 0xFFFFFFFF is 4294967295, the largest value 32 bits can hold, and 0x100000000 is one more. At
  // the larger size the two readers stop with different messages, so each has its own row.
  const 情形 情形表[] = {
      {0xFFFFFFFFll, [] { Velk_同步读取文件字节串(静态文本("巨")); }, "^字节串长度超过运行时上限\n$"},
      {0x100000000ll, [] { Velk_同步读取文件字节串(静态文本("巨")); }, "^文件过大，无法读入字节串\n$"},
      {0x100000000ll, [] { Velk_同步读取文件(静态文本("巨")); }, "^字节串长度超过运行时上限\n$"},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.消息);
    int fd = ::open("巨", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // A refusal skips the rest of the test, including the cases not yet tried.
    if (::ftruncate(fd, c.大小) != 0) GTEST_SKIP() << "文件系统不支持这么大的文件";
    ::close(fd);
    EXPECT_EXIT(c.读(), ::testing::ExitedWithCode(1), c.消息);
  }
}

// ---- 删除 --------------------------------------------------------------------

TEST_F(文件测试, 删除文件和空文件夹) {
  写原始文件("文件", "x");
  fs::create_directory("空夹");
  EXPECT_TRUE(是空值(Velk_同步删除文件(静态文本("文件"))));
  // The same primitive removes an empty folder; a folder with something in it is among the
  // failures below.
  EXPECT_TRUE(是空值(Velk_同步删除文件(静态文本("空夹"))));
  EXPECT_FALSE(fs::exists("文件"));
  EXPECT_FALSE(fs::exists("空夹"));
}

// ---- 失败 --------------------------------------------------------------------

TEST_F(文件测试, 失败先写出带路径的一行再停止) {
  // These entries provoke the failures: 普通 stands where a path needs a folder, and 夹 is not empty,
  // so it cannot be deleted.
  写原始文件("普通", "x");
  fs::create_directory("夹");
  写原始文件("夹/里面", "y");
  const std::string 过长(300, 'n');  // 文件名过长：mkdir 的错误不是 EEXIST，立即失败
  struct 情形 {
    std::function<void()> 操作;
    std::string 输出;
  };
  // For 新夹/ the expected error is about opening, not creating: the part before the last slash is
  // made as a folder, and a path ending in a slash then cannot be opened as a file.
  const 情形 情形表[] = {
      {[] { Velk_同步读取文件(静态文本("缺/文件")); }, "无法打开文件：缺/文件\n读取文件失败\n"},
      {[] { Velk_同步读取文件(静态文本("夹")); }, "无法打开文件：夹\n读取文件失败\n"},
      {[] { Velk_同步读取文件字节串(静态文本("缺")); }, "无法打开文件：缺\n读取文件字节串失败\n"},
      {[] { Velk_同步读取文件字节串(静态文本("夹")); }, "无法打开文件：夹\n读取文件字节串失败\n"},
      {[] { Velk_同步删除文件(静态文本("缺")); }, "无法删除文件：缺\n删除文件失败\n"},
      {[] { Velk_同步删除文件(静态文本("夹")); }, "无法删除文件：夹\n删除文件失败\n"},
      {[] { Velk_同步写入文件(静态文本("普通/x.txt"), 静态文本("")); },
       "无法递归创建文件夹：普通/x.txt\n创建文件夹失败\n"},
      {[] { Velk_同步写入文件(静态文本("普通/深/x.txt"), 静态文本("")); },
       "无法递归创建文件夹：普通/深/x.txt\n创建文件夹失败\n"},
      {[] { Velk_同步写入文件字节串(静态文本("夹/里面/x"), 静态文本("")); },
       "无法递归创建文件夹：夹/里面/x\n创建文件夹失败\n"},
      {[&] { Velk_同步写入文件(堆串(过长 + "/x"), 静态文本("")); },
       "无法递归创建文件夹：" + 过长 + "/x\n创建文件夹失败\n"},
      {[] { Velk_同步写入文件(静态文本("夹"), 静态文本("")); }, "无法打开文件：夹\n写入文件失败\n"},
      {[] { Velk_同步写入文件(静态文本("新夹/"), 静态文本("")); }, "无法打开文件：新夹/\n写入文件失败\n"},
      {[] { Velk_同步写入文件字节串(静态文本("夹"), 静态文本("")); },
       "无法打开文件：夹\n写入文件字节串失败\n"},
      {[] { Velk_同步列出文件夹(静态文本("缺")); }, "无法打开文件夹：缺\n无法读取文件夹\n"},
      {[] { Velk_同步列出文件夹(静态文本("普通")); }, "无法打开文件夹：普通\n无法读取文件夹\n"},
      {[] { Velk_路径是文件夹(静态文本("缺")); }, "无法读取路径状态：缺\n判断路径是否为文件夹失败\n"},
      {[] { Velk_路径是普通文件(静态文本("缺")); }, "无法读取路径状态：缺\n判断路径是否为普通文件失败\n"},
      {[] { Velk_路径是文件夹(静态文本("普通/下")); },
       "无法读取路径状态：普通/下\n判断路径是否为文件夹失败\n"},
      {[] { Velk_获取文件修改时间(静态文本("缺")); }, "无法读取文件状态：缺\n获取文件修改时间失败\n"},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.输出);
    // The helper collects both output streams, so the whole text can be compared exactly and paths
    // are not read as regular expressions.
    子进程结果 r = 在子进程中运行("", [&] {
      c.操作();
      return std::string("没有停止");
    });
    EXPECT_TRUE(WIFEXITED(r.状态) && WEXITSTATUS(r.状态) == 1) << r.状态;
    EXPECT_EQ(r.输出, c.输出);
    // An empty result shows that the operation never returned; otherwise "没有停止" would have come
    // back through the result pipe.
    EXPECT_EQ(r.结果, "");
  }
  // 失败的写入什么也没留下：普通文件还是原样，过长的名字没有建出任何东西。
  EXPECT_EQ(读原始文件("普通"), "x");
  EXPECT_EQ(读原始文件("夹/里面"), "y");
}

TEST_F(文件测试, 写满的设备是写入失败_不当作成功) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "没有 /dev/full";
  // 字符串的内容留在缓冲里，关闭时才写出失败；小的字节串也是；大的字节串在写的时候就失败。
  EXPECT_EXIT(Velk_同步写入文件(静态文本("/dev/full"), 静态文本("内容")), ::testing::ExitedWithCode(1),
              "^无法写入文件：/dev/full\n写入文件失败\n$");
  // 大的字符串在写的时候就失败，消息相同。
  通用值 大串 = 堆串(std::string(200000, 't'));
  EXPECT_EXIT(Velk_同步写入文件(静态文本("/dev/full"), 大串), ::testing::ExitedWithCode(1),
              "^无法写入文件：/dev/full\n写入文件失败\n$");
  // The small byte string fails at closing and has a message of its own, one line without the
  // path.
  EXPECT_EXIT(Velk_同步写入文件字节串(静态文本("/dev/full"), 静态文本("内容")),
              ::testing::ExitedWithCode(1), "^关闭已写入文件失败\n$");
  通用值 大 = 堆串(std::string(200000, 'b'));
  EXPECT_EXIT(Velk_同步写入文件字节串(静态文本("/dev/full"), 大), ::testing::ExitedWithCode(1),
              "^无法写入文件：/dev/full\n写入文件字节串失败\n$");
}

TEST_F(文件测试, 含零字节的路径不指任何文件_绝不截断后照做) {
  写原始文件("秘密", "原样");
  fs::create_directory("夹");
  // Passed on as a C string, this path would end at the zero and name 秘密, which exists, so a
  // truncated operation would succeed.
  const std::string 带零 = "秘密\0.md"s;
  // Here the truncated path is the existing folder 夹, and the part after the zero must not lead to
  // any folder being made.
  const std::string 带零夹 = "夹\0/下/x"s;
  struct 情形 {
    std::function<void()> 操作;
    std::string 输出前缀;
  };
  // The messages show the path only up to the zero byte.
  const 情形 情形表[] = {
      {[&] { Velk_同步读取文件(堆串(带零)); }, "无法打开文件：秘密\n读取文件失败\n"},
      {[&] { Velk_同步读取文件字节串(堆串(带零)); }, "无法打开文件：秘密\n读取文件字节串失败\n"},
      {[&] { Velk_同步写入文件(堆串(带零), 静态文本("覆盖")); }, "无法打开文件：秘密\n写入文件失败\n"},
      {[&] { Velk_同步写入文件字节串(堆串(带零), 静态文本("覆盖")); },
       "无法打开文件：秘密\n写入文件字节串失败\n"},
      {[&] { Velk_同步写入文件(堆串(带零夹), 静态文本("覆盖")); }, "无法打开文件：夹\n写入文件失败\n"},
      {[&] { Velk_同步删除文件(堆串(带零)); }, "无法删除文件：秘密\n删除文件失败\n"},
      {[&] { Velk_同步列出文件夹(堆串("夹\0"s)); }, "无法打开文件夹：夹\n无法读取文件夹\n"},
      {[&] { Velk_路径是普通文件(堆串(带零)); }, "无法读取路径状态：秘密\n判断路径是否为普通文件失败\n"},
      {[&] { Velk_获取文件修改时间(堆串(带零)); }, "无法读取文件状态：秘密\n获取文件修改时间失败\n"},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.输出前缀);
    子进程结果 r = 在子进程中运行("", [&] {
      c.操作();
      return std::string("没有停止");
    });
    EXPECT_TRUE(WIFEXITED(r.状态) && WEXITSTATUS(r.状态) == 1) << r.状态;
    // The entire output must match, although the field is called a prefix.
    EXPECT_EQ(r.输出, c.输出前缀);
  }
  EXPECT_EQ(读原始文件("秘密"), "原样");
  EXPECT_FALSE(fs::exists("夹/下"));
  // Asking whether a path exists or is executable answers 阴 instead of stopping, so these calls
  // can run in the test process itself.
  EXPECT_FALSE(取爻(Velk_路径存在(堆串(带零))));
  EXPECT_FALSE(取爻(Velk_路径可执行(堆串(带零))));
  // Changing the folder reports the error as a value too: EINVAL with its system text.
  EXPECT_EQ(描述切换(Velk_切换当前工作目录(堆串("夹\0"s))),
            std::to_string(EINVAL) + "〈" + std::strerror(EINVAL) + "〉");
  EXPECT_EQ(fs::current_path(), 临时_);
}

TEST_F(文件测试, 参数不是字符串是致命错误) {
  struct 情形 {
    std::function<void()> 操作;
    const char* 消息;
  };
  const 通用值 数 = 整数值(1);
  // Each row passes one argument of the wrong kind, and the write primitives get a row for either
  // position. The rows with path x also show that the content is checked before a file is created.
  const 情形 情形表[] = {
      {[&] { Velk_同步读取文件(数); }, "读取文件：路径不是字符串"},
      {[&] { Velk_同步读取文件字节串(数); }, "读取文件字节串：路径不是字符串"},
      {[&] { Velk_同步删除文件(空值()); }, "删除文件：路径不是字符串"},
      {[&] { Velk_同步写入文件(数, 静态文本("")); }, "写入文件：路径不是字符串"},
      {[&] { Velk_同步写入文件(静态文本("x"), 数); }, "写入文件：内容不是字符串"},
      {[&] { Velk_同步写入文件字节串(数, 静态文本("")); }, "写入文件字节串：路径不是字符串"},
      {[&] { Velk_同步写入文件字节串(静态文本("x"), 数); }, "写入文件字节串：内容不是字节串"},
      {[&] { Velk_同步列出文件夹(数); }, "列出文件夹：路径不是字符串"},
      {[&] { Velk_路径是文件夹(数); }, "判断路径是否为文件夹：路径不是字符串"},
      {[&] { Velk_路径是普通文件(数); }, "判断路径是否为普通文件：路径不是字符串"},
      {[&] { Velk_路径存在(数); }, "判断路径是否存在：路径不是字符串"},
      {[&] { Velk_获取文件修改时间(数); }, "获取文件修改时间：路径不是字符串"},
      {[&] { Velk_切换当前工作目录(数); }, "切换当前工作目录：路径不是字符串"},
      {[&] { Velk_路径可执行(数); }, "判断路径是否可执行：路径不是字符串"},
      {[&] { Velk_查找可执行程序(数); }, "查找可执行程序：名字不是字符串"},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.消息);
    // The anchors matter because a death test accepts a match anywhere in standard error; with
    // them the message must be all that was written.
    EXPECT_EXIT(c.操作(), ::testing::ExitedWithCode(1), std::string("^") + c.消息 + "\n$");
  }
  // 一个文件也没有建出来。
  EXPECT_FALSE(fs::exists("x"));
}

// ---- 文件夹 ------------------------------------------------------------------

TEST_F(文件测试, 列出文件夹_含点和点点_按系统的顺序_不排序不过滤) {
  fs::create_directory("空");
  std::vector<std::string> 空的 = 数组名字(Velk_同步列出文件夹(静态文本("空")));
  // The order comes from the system, so the names are sorted before they are compared with a fixed
  // list.
  std::sort(空的.begin(), 空的.end());
  EXPECT_EQ(空的, (std::vector<std::string>{".", ".."}));

  // 一百个条目：名字表要扩展好几次。
  fs::create_directory("多");
  std::set<std::string> 期望{".", ".."};
  for (int i = 0; i < 100; ++i) {
    std::string 名字 = "条目" + std::to_string(i) + (i % 3 == 0 ? ".汉语.md" : "");
    // Folders and names with an extension are mixed in so that a filter on either would show.
    // Entry 21 is both: a folder called 条目21.汉语.md.
    if (i % 7 == 0) fs::create_directory("多/" + 名字);
    else 写原始文件("多/" + 名字, "");
    期望.insert(名字);
  }
  std::vector<std::string> 名字 = 数组名字(Velk_同步列出文件夹(静态文本("多/")));
  EXPECT_EQ(std::set<std::string>(名字.begin(), 名字.end()), 期望);
  // A set hides duplicates, so the number is compared as well: 100 entries plus "." and ".." make
  // 102.
  EXPECT_EQ(名字.size(), 期望.size());
  // 顺序就是系统给出的顺序。
  std::vector<std::string> 系统顺序;
  DIR* d = ::opendir("多");
  ASSERT_NE(d, nullptr);
  while (struct dirent* e = ::readdir(d)) 系统顺序.push_back(e->d_name);
  ::closedir(d);
  // This holds only while nothing is added to or removed from the folder between the two readings.
  EXPECT_EQ(名字, 系统顺序);
}

TEST_F(文件测试, 列出的数组值紧接在名字之后_元素和计数一致) {
  fs::create_directory("夹");
  写原始文件("夹/甲", "");
  // The expected growth is 11 slots, so the static path must take none. 甲 is 3 bytes plus a zero,
  // which fits one slot, and its header takes the other.
  uint64_t 之前 = 堆.已用槽位();
  通用值 结果 = Velk_同步列出文件夹(静态文本("夹"));
  // 三个名字各占两个槽位，元素表三个，外层两个。
  EXPECT_EQ(堆.已用槽位() - 之前, 3u * 2 + 3 + 2);
  EXPECT_EQ(数组名字(结果).size(), 3u);
  // The outer tuple's tag carries its element count, 2, from bit 16 upwards, so the expected tag
  // is 131073.
  EXPECT_EQ(结果.标签, (2u << 16) | 1u);
  EXPECT_EQ(元素(结果, 1)->标签, 种类_整数);
}

// ---- 路径测试与修改时间 --------------------------------------------------------

TEST_F(文件测试, 路径测试跟随符号链接) {
  写原始文件("普通", "x", 0644);
  写原始文件("程序", "#!/bin/sh\n", 0755);
  fs::create_directory("夹");
  // The folder gets its execute bits explicitly, so the expected 阴 for 可执行 comes from its being a
  // folder and not from missing permissions.
  ASSERT_EQ(::chmod("夹", 0755), 0);
  fs::create_symlink("程序", "到程序");
  fs::create_symlink("夹", "到夹");
  fs::create_symlink("不存在", "悬空");
  struct 情形 {
    const char* 路径;
    bool 存在, 是文件夹, 是普通文件, 可执行;
  };
  // A slash after a regular file makes the path invalid, so 普通/ does not exist, while 夹/ does.
  // Links get the answers of their targets, and a dangling one counts as missing.
  const 情形 情形表[] = {
      {"普通", true, false, true, false},   {"程序", true, false, true, true},
      {"夹", true, true, false, false},     {"夹/", true, true, false, false},
      {"到程序", true, false, true, true},  {"到夹", true, true, false, false},
      {".", true, true, false, false},      {"普通/", false, false, false, false},
      {"悬空", false, false, false, false}, {"缺", false, false, false, false},
      {"", false, false, false, false},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.路径);
    通用值 p = 堆串(c.路径);
    EXPECT_EQ(Velk_路径存在(p).标签, 种类_爻);
    EXPECT_EQ(取爻(Velk_路径存在(p)), c.存在);
    EXPECT_EQ(取爻(Velk_路径可执行(p)), c.可执行);
    // The two kind tests stop the process when the path is missing, so they must not be called for
    // these rows.
    if (!c.存在) continue;
    EXPECT_EQ(取爻(Velk_路径是文件夹(p)), c.是文件夹);
    EXPECT_EQ(取爻(Velk_路径是普通文件(p)), c.是普通文件);
    EXPECT_EQ(Velk_路径是文件夹(p).标签, 种类_爻);
  }
  EXPECT_EXIT(Velk_路径是文件夹(静态文本("悬空")), ::testing::ExitedWithCode(1), "判断路径是否为文件夹失败");
}

TEST_F(文件测试, 修改时间是整秒数_小数部分舍去) {
  写原始文件("文件", "");
  struct 情形 {
    time_t 秒;
    long 纳秒;
  };
  // The pair -1 and 500000000 stands for half a second before zero: rounding down gives -1,
  // whereas cutting towards zero would give 0. The second pair would become 1234567891 if it were
  // rounded to the nearest second.
  const 情形 情形表[] = {{0, 0}, {1234567890, 999999999}, {1700000000, 1}, {-1, 500000000}};
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.秒);
    // The first entry is the access time and the second the modification time.
    struct timespec 时间[2] = {{c.秒, c.纳秒}, {c.秒, c.纳秒}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "文件", 时间, 0), 0);
    struct stat 状态;
    ASSERT_EQ(::stat("文件", &状态), 0);
    if (状态.st_mtime != c.秒) continue;  // 文件系统存不下这个时间
    通用值 t = Velk_获取文件修改时间(静态文本("文件"));
    EXPECT_EQ(t.载荷, 原语整数值(c.秒).载荷);
    EXPECT_EQ(t.标签, 原语整数值(c.秒).标签);  // 负数的标签字填符号位
  }
}

// ---- 工作目录 ----------------------------------------------------------------

TEST_F(文件测试, 切换工作目录_成功与失败) {
  fs::create_directory("下");
  写原始文件("普通", "");
  EXPECT_EQ(堆串内容(Velk_获取当前工作目录()), 临时_.string());
  EXPECT_EQ(描述切换(Velk_切换当前工作目录(静态文本("下"))), "0〈〉");
  EXPECT_EQ(堆串内容(Velk_获取当前工作目录()), (临时_ / "下").string());
  // Returns to the temporary folder, which the relative paths and the checks below start from.
  EXPECT_EQ(描述切换(Velk_切换当前工作目录(静态文本(".."))), "0〈〉");
  struct 情形 {
    const char* 路径;
    int 错误;
  };
  const 情形 情形表[] = {{"缺", ENOENT}, {"普通", ENOTDIR}, {"普通/下", ENOTDIR}, {"", ENOENT}};
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.路径);
    EXPECT_EQ(描述切换(Velk_切换当前工作目录(堆串(c.路径))),
              std::to_string(c.错误) + "〈" + std::strerror(c.错误) + "〉");
    // A failed change must leave the working directory where it was.
    EXPECT_EQ(fs::current_path(), 临时_);
  }
}

TEST_F(文件测试, 工作目录至多一千零二十三字节) {
  // 从临时文件夹一级一级往下建（每级的名字都由 字 组成），直到工作目录恰好 目标 字节。
  auto 下到长度 = [&](size_t 目标, char 字) {
    ASSERT_EQ(::chdir(临时_.c_str()), 0);
    std::string 当前 = 临时_.string();
    while (当前.size() < 目标) {
      size_t 剩 = 目标 - 当前.size() - 1;  // 减去分隔符
      // A single name stays at 200 bytes or less, below the usual limit of 255.
      std::string 名字(std::min<size_t>(剩, 200), 字);
      // With 201 left, a 200-byte name would leave one byte, which the separator takes, and the
      // last name would be empty. Using 150 leaves 51: a separator and a 50-byte name.
      if (剩 == 201) 名字.resize(150);  // 别给最后一级只留下零个字节
      ASSERT_EQ(::mkdir(名字.c_str(), 0755), 0);
      // Going down one relative step at a time keeps the long full path out of the system calls.
      ASSERT_EQ(::chdir(名字.c_str()), 0);
      当前 += "/" + 名字;
    }
    ASSERT_EQ(fs::current_path().string().size(), 目标);
  };
  下到长度(1023, 'd');
  通用值 r = Velk_获取当前工作目录();
  EXPECT_EQ(字节串长度(r), 1023u);
  EXPECT_EQ(堆串内容(r), fs::current_path().string());
  // The different letter keeps this descent from meeting the folders of the first, where mkdir
  // would fail. One byte more than before must stop the process.
  下到长度(1024, 'e');
  EXPECT_EXIT(Velk_获取当前工作目录(), ::testing::ExitedWithCode(1), "^无法获取当前工作目录\n$");
}

// ---- 查找可执行程序 ------------------------------------------------------------

TEST_F(文件测试, 查找可执行程序_先工作目录再按搜索列表) {
  fs::create_directories("甲");
  fs::create_directories("乙/工具");  // 和程序同名的文件夹不算
  写原始文件("甲/工具", "#!/bin/sh\n", 0755);
  // 不可执行 can be run in 甲 but not in 乙, so the list 乙:甲 must pass over the first match by name and
  // go on.
  写原始文件("乙/不可执行", "", 0644);
  写原始文件("甲/不可执行", "#!/bin/sh\n", 0755);
  写原始文件("工具", "#!/bin/sh\n", 0755);
  fs::create_symlink("甲/工具", "链接");
  struct 情形 {
    const char* 搜索列表;
    const char* 名字;
    const char* 结果;
  };
  const 情形 情形表[] = {
      // 工作目录里的可执行文件在搜索列表之前，即使列表里也有。
      {"甲", "工具", "阳〈./工具〉"},
      {"乙:甲", "不可执行", "阳〈甲/不可执行〉"},
      {"乙::甲", "不可执行", "阳〈甲/不可执行〉"},
      {"缺:乙", "不可执行", "阴〈〉"},
      {"甲", "缺", "阴〈〉"},
      {"甲", "", "阴〈〉"},
      {"", "链接", "阳〈./链接〉"},
      // 含 "/" 的名字只看它自己，原样给回。
      {"甲", "甲/工具", "阳〈甲/工具〉"},
      {"甲", "./工具", "阳〈./工具〉"},
      {"甲", "乙/工具", "阴〈〉"},
      {"甲", "乙/不可执行", "阴〈〉"},
      {"甲", "/no/such", "阴〈〉"},
      {"甲", "甲/", "阴〈〉"},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(std::string(c.搜索列表) + " " + c.名字);
    // Lives for one turn of the loop, so PATH is restored before the next row sets its own.
    环境变量暂改 改("PATH", c.搜索列表);
    EXPECT_EQ(描述找到(Velk_查找可执行程序(堆串(c.名字))), c.结果);
  }
  // 工作目录里没有时，按搜索列表的顺序。
  fs::remove("工具");
  写原始文件("乙/工具2", "#!/bin/sh\n", 0755);
  写原始文件("甲/工具2", "#!/bin/sh\n", 0755);
  {
    环境变量暂改 改("PATH", "甲:乙");
    EXPECT_EQ(描述找到(Velk_查找可执行程序(静态文本("工具"))), "阳〈甲/工具〉");
    // 工具2 is executable in both folders, so only the order of the list decides the answer.
    EXPECT_EQ(描述找到(Velk_查找可执行程序(静态文本("工具2"))), "阳〈甲/工具2〉");
  }
  {
    // The temporary string lives until the end of this declaration, which is enough because setenv
    // copies the value.
    环境变量暂改 改("PATH", (临时_ / "乙").string().c_str());
    EXPECT_EQ(描述找到(Velk_查找可执行程序(静态文本("工具2"))), "阳〈" + (临时_ / "乙/工具2").string() + "〉");
  }
}

TEST_F(文件测试, 查找可执行程序_没有搜索列表时用默认的三个文件夹) {
  写原始文件("甲工具", "#!/bin/sh\n", 0755);
  fs::create_directory("下");
  // This program lies neither in the working directory nor in a default folder, so it must not be
  // found.
  写原始文件("下/只在这里", "#!/bin/sh\n", 0755);
  环境变量暂改 改("PATH", nullptr);
  EXPECT_EQ(描述找到(Velk_查找可执行程序(静态文本("只在这里"))), "阴〈〉");
  EXPECT_EQ(描述找到(Velk_查找可执行程序(静态文本("甲工具"))), "阳〈./甲工具〉");
  std::string sh = 描述找到(Velk_查找可执行程序(静态文本("sh")));
  // Where sh lives differs between systems, so any of the three default folders is accepted.
  EXPECT_TRUE(sh == "阳〈/usr/local/bin/sh〉" || sh == "阳〈/usr/bin/sh〉" || sh == "阳〈/bin/sh〉") << sh;
}
