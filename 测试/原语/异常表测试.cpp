// 当前异常处理器与续延异常表。
#include <gtest/gtest.h>

#include <vector>

#include "测试支持.h"

namespace {

// 进程里最先发出的那些编号，以及每次之后的表容量。在任何测试之前（全局环境里）取，
// 所以不管测试的顺序和筛选如何，看到的都是一张全新的表。
struct 首批编号记录 : ::testing::Environment {
  // Both are read in SetUp before the first number is issued, so they show the state of an unused
  // table.
  uint64_t 开始时编号 = 0, 开始时容量 = 0;
  std::vector<通用值> 编号;
  std::vector<uint64_t> 容量;
  void SetUp() override {
    开始时编号 = 上个续延异常编号;
    开始时容量 = 续延异常表大小;
    // Forty numbers are enough to pass both doublings, at 16 and at 32.
    for (int i = 0; i < 40; ++i) {
      编号.push_back(Velk_获取下个续延异常编号());
      容量.push_back(续延异常表大小);
    }
  }
};
// gtest takes ownership of the environment and deletes it, so 首批 is a borrowed pointer.
// Registration happens during static initialisation, before the tests run.
首批编号记录* const 首批 =
    static_cast<首批编号记录*>(::testing::AddGlobalTestEnvironment(new 首批编号记录));

// Compares the two raw words, so two separately allocated values with equal contents count as
// different.
bool 同一个值(通用值 a, 通用值 b) { return a.载荷 == b.载荷 && a.标签 == b.标签; }

}  // namespace

TEST(续延异常表, 编号从一开始连续发出) {
  EXPECT_EQ(首批->开始时编号, 0u);
  EXPECT_EQ(首批->开始时容量, 0u);
  for (size_t i = 0; i < 首批->编号.size(); ++i) {
    通用值 n = 首批->编号[i];
    EXPECT_TRUE(是整数(n));
    EXPECT_EQ(取整数(n), static_cast<int64_t>(i + 1));
  }
}

TEST(续延异常表, 容量先是十六_发出十六号和三十二号时加倍) {
  for (size_t i = 0; i < 首批->编号.size(); ++i) {
    uint64_t 编号 = i + 1;
    // The table doubles when the number issued equals its capacity: after 15 it is still 16, after
    // 16 it is 32, after 32 it is 64.
    uint64_t 期望 = 编号 < 16 ? 16 : 编号 < 32 ? 32 : 64;
    EXPECT_EQ(首批->容量[i], 期望) << "发出编号 " << 编号 << " 之后";
  }
}

TEST(续延异常表, 每个编号记住自己的帧_扩表后也在原位) {
  // Only the addresses of these slots matter; their contents are not read.
  通用值 帧[8];
  std::vector<通用值> 编号;
  for (int i = 0; i < 8; ++i) {
    编号.push_back(Velk_获取下个续延异常编号());
    EXPECT_TRUE(是空值(Velk_设置续延异常处理器(编号.back(), 栈指针值(&帧[i]))));
  }
  // 再发足够多的编号，使表至少扩一次。
  uint64_t 扩表前容量 = 续延异常表大小;
  while (续延异常表大小 == 扩表前容量) Velk_获取下个续延异常编号();
  for (int i = 0; i < 8; ++i) {
    通用值 取回 = Velk_获取续延异常处理器(编号[i]);
    EXPECT_TRUE(同一个值(取回, 栈指针值(&帧[i]))) << "第 " << i << " 个";
  }
  // 覆盖一个表项不影响别的表项。
  Velk_设置续延异常处理器(编号[3], 栈指针值(&帧[0]));
  // The overwritten entry 3 gives the new frame while its neighbour 4 keeps its own.
  EXPECT_TRUE(同一个值(Velk_获取续延异常处理器(编号[3]), 栈指针值(&帧[0])));
  EXPECT_TRUE(同一个值(Velk_获取续延异常处理器(编号[4]), 栈指针值(&帧[4])));
}

TEST(续延异常表, 作废的表项不再给出帧) {
  通用值 帧[2];
  // 甲 and 乙 are issued back to back, so voiding one checks that the adjacent entry survives.
  通用值 甲 = Velk_获取下个续延异常编号();
  通用值 乙 = Velk_获取下个续延异常编号();
  Velk_设置续延异常处理器(甲, 栈指针值(&帧[0]));
  Velk_设置续延异常处理器(乙, 栈指针值(&帧[1]));
  EXPECT_TRUE(是空值(Velk_作废续延异常处理器(甲)));
  // EXPECT_EXIT runs the call in a child process, so the exit leaves this process and its table
  // intact for the checks that follow.
  EXPECT_EXIT(Velk_获取续延异常处理器(甲), ::testing::ExitedWithCode(1),
              "续延已失效：它所在的调用已经返回");
  // 相邻的表项不受影响。
  EXPECT_TRUE(同一个值(Velk_获取续延异常处理器(乙), 栈指针值(&帧[1])));
}

TEST(续延异常表, 发出了但从未设置的编号同样不给帧) {
  通用值 n = Velk_获取下个续延异常编号();
  EXPECT_EXIT(Velk_获取续延异常处理器(n), ::testing::ExitedWithCode(1),
              "续延已失效：它所在的调用已经返回");
}

TEST(续延异常表, 没有发出的编号是致命错误) {
  通用值 帧[1];
  Velk_获取下个续延异常编号();
  // The smallest number not yet issued, which makes the upper bound exact: 上个续延异常编号 itself would
  // be accepted.
  int64_t 下一个 = static_cast<int64_t>(上个续延异常编号) + 1;
  // Numbers start at 1, so 0 is invalid as well; 1.0 and the null value fail because they are not
  // integers.
  const 通用值 坏编号[] = {整数值(0),        原语整数值(-1),     整数值(下一个),
                          整数值(INT64_MAX), 原语整数值(INT64_MIN), 小数值(1.0),
                          空值()};
  for (通用值 n : 坏编号) {
    SCOPED_TRACE(n.载荷);
    EXPECT_EXIT(Velk_获取续延异常处理器(n), ::testing::ExitedWithCode(1),
                "获取续延异常处理器：编号不是已发出的续延异常编号");
    EXPECT_EXIT(Velk_设置续延异常处理器(n, 栈指针值(帧)), ::testing::ExitedWithCode(1),
                "设置续延异常处理器：编号不是已发出的续延异常编号");
    EXPECT_EXIT(Velk_作废续延异常处理器(n), ::testing::ExitedWithCode(1),
                "作废续延异常处理器：编号不是已发出的续延异常编号");
  }
}

TEST(续延异常表, 表项只收栈上的帧) {
  通用值 n = Velk_获取下个续延异常编号();
  测试堆 堆;
  // The heap reference matters most here: it is a tuple with a real address, yet it is refused
  // because that address is not on the stack.
  const 通用值 不是帧[] = {整数值(5), 空值(), 堆串("帧"), Velk_新建引用(空值())};
  for (通用值 v : 不是帧) {
    EXPECT_EXIT(Velk_设置续延异常处理器(n, v), ::testing::ExitedWithCode(1),
                "设置续延异常处理器：参数不是栈上的帧");
  }
}

TEST(当前异常处理器, 设置后取回同一个闭包) {
  测试堆 堆;
  // The handler is process-wide. It is put back at the end because 闭包 points into this test's 堆,
  // which does not outlive the test.
  通用值 原来 = Velk_获取当前异常处理器();
  通用值* 槽 = 分配槽位(2);
  // Slot 0 of a closure holds a function pointer. Nothing in this test calls it, so the address of
  // 堆 will do.
  槽[0] = 函数指针值(static_cast<const void*>(&堆));
  槽[1] = 整数值(7);
  通用值 闭包 = 元组值(槽, 2);
  EXPECT_TRUE(是空值(Velk_设置当前异常处理器(闭包)));
  EXPECT_TRUE(同一个值(当前异常处理器, 闭包));
  EXPECT_TRUE(同一个值(Velk_获取当前异常处理器(空值()), 闭包));
  当前异常处理器 = 原来;
}

TEST(当前异常处理器, 不是闭包的值是致命错误) {
  测试堆 堆;
  // The empty tuple has the right kind but no slot 0 to hold a function pointer.
  const 通用值 不是闭包[] = {整数值(1), 空值(), 元组值(nullptr, 0), 堆串("处理器"),
                            无字段构造器值(1)};
  for (通用值 v : 不是闭包) {
    EXPECT_EXIT(Velk_设置当前异常处理器(v), ::testing::ExitedWithCode(1),
                "设置当前异常处理器：参数不是闭包");
  }
}
