// 多路等待：管道的可读、可写与挂断，限时，不合用的参数和坏描述符。
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include <gtest/gtest.h>

#include "测试支持.h"

namespace {

// Each test gets a fresh pipe, with the read end at index 0 and the write end at index 1. The
// helpers turn plain C++ lists into array values and back, so most tests compare only a status and
// a list of events.
class 多路等待测试 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(管道), 0);
  }
  void TearDown() override {
    if (管道[0] >= 0) ::close(管道[0]);
    if (管道[1] >= 0) ::close(管道[1]);
  }
  void 关闭(int 端) {
    ::close(管道[端]);
    // The -1 tells TearDown that this end is gone. Closing the old number twice could hit another
    // descriptor that has since received it.
    管道[端] = -1;
  }

  // (描述符, 关注事件) 列 → 数组值。
  通用值 项们(const std::vector<std::pair<int64_t, int64_t>>& 列) {
    // The list {{3, 1}, {4, 2}} becomes (((3, 1), (4, 2)), 2). An empty list has a null element
    // pointer and count 0.
    通用值* 元素们 = 列.empty() ? nullptr : 分配槽位(列.size());
    for (size_t i = 0; i < 列.size(); ++i) {
      通用值* 对 = 分配槽位(2);
      对[0] = 整数值(列[i].first);
      对[1] = 整数值(列[i].second);
      元素们[i] = 元组值(对, 2);
    }
    通用值* 外层 = 分配槽位(2);
    外层[0] = 元组值(元素们, static_cast<uint32_t>(列.size()));
    外层[1] = 整数值(static_cast<int64_t>(列.size()));
    return 元组值(外层, 2);
  }

  struct 结果 {
    int64_t 状态;
    std::vector<int64_t> 事件;
  };
  // The result has the form (status, (events, n)). The event tuple must have exactly n cells, with
  // no spare ones.
  结果 等(const std::vector<std::pair<int64_t, int64_t>>& 列, int64_t 毫秒) {
    通用值 r = Velk_异步_输入输出多路等待(项们(列), 整数值(毫秒));
    EXPECT_TRUE(是元组(r));
    EXPECT_EQ(取计数(r), 2u);
    结果 得{};
    通用值 状态 = *元素(r, 0);
    EXPECT_TRUE(是整数(状态));
    得.状态 = 取整数(状态);
    通用值 数组 = *元素(r, 1);
    EXPECT_EQ(取计数(数组), 2u);
    通用值 元素们 = *元素(数组, 0);
    int64_t n = 取整数(*元素(数组, 1));
    EXPECT_EQ(static_cast<int64_t>(取计数(元素们)), n);
    for (int64_t i = 0; i < n; ++i) 得.事件.push_back(取整数(*元素(元素们, static_cast<uint64_t>(i))));
    return 得;
  }

  测试堆 堆{4096};
  int 管道[2] = {-1, -1};
};

using 事件们 = std::vector<int64_t>;

TEST_F(多路等待测试, 空管道只有写端就绪_写入之后读端可读) {
  // One descriptor may appear several times, and each entry is answered for its own request. The
  // write end asked for 3 reports only 2, because it can't be read.
  结果 r = 等({{管道[0], 1}, {管道[1], 2}, {管道[1], 3}}, 0);
  EXPECT_EQ(r.状态, 0);
  EXPECT_EQ(r.事件, (事件们{0, 2, 2}));
  ASSERT_EQ(::write(管道[1], "x", 1), 1);
  r = 等({{管道[1], 2}, {管道[0], 1}, {管道[0], 3}}, 0);
  EXPECT_EQ(r.状态, 0);
  EXPECT_EQ(r.事件, (事件们{2, 1, 1}));  // 与输入同序
}

TEST_F(多路等待测试, 关注可读时不报可写) {
  // 可写的写端只关注可读：没有请求 POLLOUT，什么也不报。
  结果 r = 等({{管道[1], 1}}, 0);
  EXPECT_EQ(r.状态, 0);
  EXPECT_EQ(r.事件, (事件们{0}));
}

TEST_F(多路等待测试, 写端关闭后读端报挂断_读端关闭后写端报出错) {
  // With the last writer gone the read end reports hang-up, bit 8. The exact value isn't compared;
  // only the bits that matter are masked out.
  关闭(1);
  结果 r = 等({{管道[0], 1}}, 0);
  EXPECT_EQ(r.状态, 0);
  ASSERT_EQ(r.事件.size(), 1u);
  EXPECT_EQ(r.事件[0] & 8, 8);
  EXPECT_EQ(r.事件[0] & 2, 0);

  int 另一个[2];
  ASSERT_EQ(::pipe(另一个), 0);
  ::close(另一个[0]);
  r = 等({{另一个[1], 2}}, 0);
  ::close(另一个[1]);
  EXPECT_EQ(r.状态, 0);
  ASSERT_EQ(r.事件.size(), 1u);
  EXPECT_EQ(r.事件[0] & 4, 4);
}

TEST_F(多路等待测试, 坏描述符报出错位_其他项照常) {
  // Duplicating and closing yields a number that was valid just now and is no longer open. Nothing
  // may open a descriptor before the wait, or the number could be taken again.
  int 坏 = ::dup(管道[0]);
  ASSERT_GE(坏, 0);
  ::close(坏);  // 现在没有打开
  结果 r = 等({{坏, 1}, {管道[1], 2}}, 0);
  EXPECT_EQ(r.状态, 0);
  EXPECT_EQ(r.事件, (事件们{4, 2}));
}

TEST_F(多路等待测试, 不限时的等待在数据到达时返回) {
  // 子进程稍后写一个字节；不限时的等待在数据到达时返回可读。
  pid_t 子 = ::fork();
  ASSERT_GE(子, 0);
  if (子 == 0) {
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes buffers copied from the parent.
    ssize_t 写了 = ::write(管道[1], "y", 1);
    ::_exit(写了 == 1 ? 0 : 1);
  }
  结果 r = 等({{管道[0], 1}}, -1);
  EXPECT_EQ(r.状态, 0);
  EXPECT_EQ(r.事件, (事件们{1}));
  int 状态 = 0;
  // The child must be reaped; its status 0 confirms that the byte was really written.
  ASSERT_EQ(::waitpid(子, &状态, 0), 子);
  EXPECT_EQ(状态, 0);
}

TEST_F(多路等待测试, 限时到了而没有就绪_每项都是零) {
  结果 r = 等({{管道[0], 1}, {管道[0], 3}}, 10);
  EXPECT_EQ(r.状态, 0);
  EXPECT_EQ(r.事件, (事件们{0, 0}));
}

TEST_F(多路等待测试, 空输入只是睡够限时_结果是空数组) {
  结果 r = 等({}, 1);
  EXPECT_EQ(r.状态, 0);
  EXPECT_TRUE(r.事件.empty());
}

TEST_F(多路等待测试, 不合用的限时描述符和关注事件得负EINVAL与空数组) {
  struct 用例 {
    std::vector<std::pair<int64_t, int64_t>> 列;
    int64_t 毫秒;
  };
  const int 读 = 管道[0];
  // Requests may only be 1, 2 or 3, so 0, 4, -1 and 7 are refused. 2147483648 is 2^31, one above
  // the int range. The empty list with -2 shows that the limit is checked even when there is
  // nothing to wait for.
  const std::vector<用例> 用例们 = {
      {{{读, 1}}, -2},
      {{}, -2},
      {{{读, 1}}, 2147483648ll},
      {{{-1, 1}}, 0},
      {{{2147483648ll, 1}}, 0},
      {{{读, 0}}, 0},
      {{{读, 4}}, 0},
      {{{读, -1}}, 0},
      {{{读, 1}, {读, 7}}, 0},  // 后面的项不合用，前面的也不报
  };
  for (size_t i = 0; i < 用例们.size(); ++i) {
    结果 r = 等(用例们[i].列, 用例们[i].毫秒);
    EXPECT_EQ(r.状态, -EINVAL) << "用例 " << i;
    EXPECT_TRUE(r.事件.empty()) << "用例 " << i;
  }
  // 边界上的值是合用的。
  EXPECT_EQ(等({{读, 1}}, 0).状态, 0);
}

TEST_F(多路等待测试, 结果的整数是原语形式) {
  通用值 r = Velk_异步_输入输出多路等待(项们({{管道[1], 2}}), 整数值(0));
  通用值 状态 = *元素(r, 0);
  // The tags are compared because reading the number alone would not tell the two integer forms
  // apart.
  EXPECT_EQ(状态.标签, 原语整数值(0).标签);
  通用值 事件 = *元素(*元素(*元素(r, 1), 0), 0);
  EXPECT_EQ(事件.标签, 原语整数值(2).标签);
  EXPECT_EQ(取整数(事件), 2);
}

TEST_F(多路等待测试, 参数不是数组值时停止) {
  子进程结果 r = 在子进程中运行("", [] {
    Velk_异步_输入输出多路等待(整数值(3), 整数值(0));
    return std::string("返回了");
  });
  // An empty result means the function passed in never returned; the message is then looked for in
  // the child's output.
  EXPECT_EQ(r.结果, "");
  EXPECT_NE(r.输出.find("输入输出多路等待：参数不是数组值"), std::string::npos) << r.输出;
  EXPECT_NE(r.状态, 0);
}

}  // namespace
