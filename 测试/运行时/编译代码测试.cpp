// 以手写的编译函数为程序入口运行整个启动过程：调用、返回、尾调用、按序数恢复、闭包调用、
// 回收期间的帧，以及栈和堆的致命路径。这些测试在压力模式（1 MB 的堆）下结果相同。
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "手写函数.h"
#include "辅助.h"

namespace {

// Runs hand-written compiled functions through the complete start-up in Velk_运行 and checks what
// they leave in 手写结果, the collection counter and the stack pointer. Input goes in through 手写参数,
// and heap and stack sizes through environment variables, so both must be set before 运行 is called.
// Runs that end the process sit in death tests, which match exit status and standard error.
char 程序名[] = "测试";
char* 参数表[] = {程序名, nullptr};

int 运行(编译函数 入口) { return Velk_运行(1, 参数表, 入口); }

// 在一个测试里临时设置环境变量，结束时恢复。
class 临时环境 {
 public:
  临时环境(const char* 名, const char* 值) : 名_(名) {
    const char* 旧 = std::getenv(名);
    // Kept apart from the text, so that a variable set to an empty string is not unset at the end.
    有旧_ = 旧 != nullptr;
    if (有旧_) 旧_ = 旧;
    setenv(名, 值, 1);
  }
  ~临时环境() {
    if (有旧_) setenv(名_, 旧_.c_str(), 1);
    else unsetenv(名_);
  }

 private:
  const char* 名_;
  bool 有旧_;
  std::string 旧_;
};

TEST(编译代码, 调用返回闭包和按序数恢复) {
  手写参数 = 20;
  EXPECT_EQ(运行(手写_调用入口), 0);
  EXPECT_EQ(手写结果[0], 42);   // 加一(41)
  EXPECT_EQ(手写结果[1], 142);  // 捕获了 100 的闭包
  // 21891 is 2 × 10946 - 1, the number of calls a naive recursive Fibonacci makes for 20, not the
  // Fibonacci number 6765.
  EXPECT_EQ(手写结果[2], 21891);  // 斐波(20)
  // 程序退出续延收到的是底帧。
  EXPECT_EQ(Velk_栈指针, Velk栈开始);
}

TEST(编译代码, 回收期间帧里的值保持) {
  // 1 MB 的堆：斐波(25) 分配约 48 万个槽位，回收在调用和恢复点之间多次发生。
  临时环境 堆("VK_GC_INITIAL_HEAP_SIZE_MB", "1");
  手写参数 = 25;
  EXPECT_EQ(运行(手写_调用入口), 0);
  EXPECT_GT(垃圾回收次数, 1u);
  EXPECT_EQ(手写结果[2], 242785);
}

TEST(编译代码, 一千万步的尾递归用常量的值栈) {
  手写参数 = 10000000;
  EXPECT_EQ(运行(手写_尾走入口), 0);
  // The sum from 1 to n: 10000000 × 10000001 / 2.
  EXPECT_EQ(手写结果[0], 50000005000000);
  // Equal extremes mean that no step moved the frame.
  EXPECT_EQ(尾走最高帧, 尾走最低帧);
  EXPECT_EQ(尾走最高帧, Velk栈开始 + 5);  // 紧接在入口的 5 个槽位（底帧 4 个加一个临时值）之后
  EXPECT_GT(垃圾回收次数, 0u);  // 两千万个槽位的分配越过了任何允许的堆的阈值
}

TEST(编译代码, 每次回收一行报告) {
  临时环境 堆("VK_GC_INITIAL_HEAP_SIZE_MB", "1");
  临时环境 调试("VK_GC_DEBUG_FLAG", "1");
  手写参数 = 300000;
  截获标准错误 截获;
  ASSERT_EQ(运行(手写_尾走入口), 0);
  std::string 错误 = 截获.结束();
  const std::string 首行 = "Velk初始堆已设为 1.00 MB\n";
  ASSERT_EQ(错误.substr(0, 首行.size()), 首行);
  错误.erase(0, 首行.size());
  ASSERT_GT(垃圾回收次数, 2u);
  size_t 位置 = 0;
  for (uint64_t 次 = 1; 次 <= 垃圾回收次数; ++次) {
    size_t 行尾 = 错误.find('\n', 位置);
    ASSERT_NE(行尾, std::string::npos);
    std::string 行 = 错误.substr(位置, 行尾 - 位置);
    // rfind with position 0 tests only for a prefix; the reports must be numbered from 1 without
    // gaps.
    EXPECT_EQ(行.rfind(格式("第 %llu 次垃圾回收，当前堆偏移 ", static_cast<unsigned long long>(次)), 0), 0u) << 行;
    EXPECT_NE(行.find("。垃圾回收完成："), std::string::npos) << 行;
    EXPECT_NE(行.find("，大小 65536；旧堆 "), std::string::npos) << 行;
    位置 = 行尾 + 1;
  }
  EXPECT_EQ(位置, 错误.size());
}

TEST(编译代码死亡, 正常结束的退出状态为零) {
  手写参数 = 5;
  EXPECT_EXIT(std::exit(运行(手写_调用入口)), testing::ExitedWithCode(0), "");
}

TEST(编译代码死亡, 比栈深的非尾递归以栈溢出停止) {
  临时环境 栈("VK_GC_INITIAL_STACK_SIZE_MB", "1");
  手写参数 = 1000000000;
  EXPECT_EXIT(运行(手写_深递归入口), testing::ExitedWithCode(1),
              "Velk初始栈已设为 16 MB\nVelk栈已溢出，请增大栈空间后重试\n$");
}

TEST(编译代码, 栈容得下的非尾递归正常返回) {
  临时环境 栈("VK_GC_INITIAL_STACK_SIZE_MB", "1");
  // 700,000 slots, against a limit of about 838,860.
  手写参数 = 100000;  // 10 万个 7 槽位的帧，在 1,048,576 槽位的栈的 80% 之内
  EXPECT_EQ(运行(手写_深递归入口), 0);
  EXPECT_EQ(手写结果[0], 100000);
}

TEST(编译代码死亡, 原语要造超过最大堆的串) {
  临时环境 堆("VK_GC_INITIAL_HEAP_SIZE_MB", "1");
  临时环境 最大("VK_GC_MAX_HEAP_SIZE_MB", "1");
  手写参数 = 2 << 20;  // 2 MB 的串，1 MB 的堆，也是最大的堆
  // 1 MB at 16 bytes a slot is 65536 slots, and nine tenths of that is 58982.
  EXPECT_EXIT(运行(手写_长串入口), testing::ExitedWithCode(1),
              "\\[运行时栈\\] 堆空间已经用尽，且当前尚不能执行垃圾回收。\n"
              "堆开始 0x[0-9a-f]+，堆结束 0x[0-9a-f]+，垃圾回收阈值 0x[0-9a-f]+，分配指针 0x[0-9a-f]+\n"
              "堆大小 65536，堆偏移 1，回收点大小 58982\n"
              "主堆空间已经用尽；请降低垃圾回收阈值，使回收更早发生\n$");
}

TEST(编译代码, 比堆还大的串照常造出) {
  临时环境 堆("VK_GC_INITIAL_HEAP_SIZE_MB", "1");
  // The first size needs 65533 slots of text, one for the terminator and one header: 65535, just
  // under the heap's 65536. The others are two and eight times the heap.
  for (int64_t n : {int64_t{65536 * 16 - 3 * 16}, int64_t{2 << 20}, int64_t{8 << 20}}) {
    手写参数 = n;
    EXPECT_EQ(运行(手写_长串入口), 0);
    EXPECT_EQ(手写结果[0], n);
  }
}

TEST(编译代码死亡, 未知调用序数) {
  EXPECT_EXIT(运行(手写_坏序数入口), testing::KilledBySignal(SIGABRT), "不认识的调用序数\n整数：9$");
}

}  // namespace
