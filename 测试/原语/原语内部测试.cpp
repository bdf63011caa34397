// 原语共用的内部工具：长度检查的边界、数组值的形状。
#include <gtest/gtest.h>

#include <cstdlib>

#include "原语内部.h"
#include "测试支持.h"

using namespace 原语内部;

namespace {

// 长度检查：恰在上限上放得下，过一就以那条消息停止（状态 1）。
TEST(原语内部, 长度检查恰在上限处放得下_过一就停止) {
  struct 用例 {
    const char* 名;
    // Lambdas without captures convert to plain function pointers, so both checks fit in one table
    // despite their different parameters.
    void (*检查)(uint64_t);
    uint64_t 上限;
    const char* 消息;
  } 用例们[] = {
      {"计数", [](uint64_t n) { 检查计数(n, "计数过了上限"); }, 0xFFFFFFFFull, "计数过了上限"},
      {"字节串长度", [](uint64_t n) { 检查字节串长度(n); }, 0xFFFFFFFEull, "字节串长度超过运行时上限"},
  };
  for (const 用例& c : 用例们) {
    SCOPED_TRACE(c.名);
    // The block runs in a child process. Exit status 0 is reached only if neither 0 nor the limit
    // itself stopped it earlier.
    EXPECT_EXIT(
        {
          c.检查(0);
          c.检查(c.上限);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(c.检查(c.上限 + 1), ::testing::ExitedWithCode(1), c.消息);
    // The largest 64-bit value catches a check that cuts down to 32 bits: its low half is
    // 0xFFFFFFFF, which would pass as a count.
    EXPECT_EXIT(c.检查(~0ull), ::testing::ExitedWithCode(1), c.消息);
  }
  EXPECT_EQ(计数上限, 0xFFFFFFFFull);
  EXPECT_EQ(字节串长度上限, 计数上限 - 1);
}

class 数组值测试 : public ::testing::Test {
 protected:
  测试堆 堆{4096};
  通用值 两格(通用值 甲, 通用值 乙) {
    通用值* 格 = 分配槽位(2);
    格[0] = 甲;
    格[1] = 乙;
    return 元组值(格, 2);
  }
};

TEST_F(数组值测试, 形状是两格的元组_元组在前整数在后) {
  // The first two cells already form a valid array value, so the three-cell case is refused for
  // its cell count alone.
  通用值* 三格 = 分配槽位(3);
  三格[0] = 元组值(nullptr, 0);
  三格[1] = 整数值(0);
  通用值 元素们 = 两格(静态文本("a"), 静态文本("b"));
  struct 用例 {
    const char* 名;
    通用值 值;
    bool 是数组值;
  } 用例们[] = {
      {"(元组, 整数)", 两格(元素们, 整数值(2)), true},
      {"(空元组, 0)", 两格(元组值(nullptr, 0), 整数值(0)), true},
      {"原语的整数", 两格(元素们, 原语整数值(-1)), true},
      {"一格", 元组值(三格, 1), false},
      {"三格", 元组值(三格, 3), false},
      {"两格却没有载荷", 元组值(nullptr, 2), false},
      {"第 0 格不是元组", 两格(整数值(1), 整数值(0)), false},
      {"第 1 格不是整数", 两格(元素们, 静态文本("2")), false},
      {"不是元组", 整数值(2), false},
  };
  for (const 用例& c : 用例们) {
    SCOPED_TRACE(c.名);
    // The count starts at 99, a value no row uses, so a successful read that failed to fill in the
    // view would be noticed.
    数组视图 a{空值(), 99};
    EXPECT_EQ(试读数组值(c.值, &a), c.是数组值);
    if (c.是数组值) EXPECT_EQ(a.个数, 取整数(*元素(c.值, 1)));
  }
}

TEST_F(数组值测试, 个数在零和元素元组的格数之间才合用) {
  通用值 两个 = 两格(静态文本("a"), 静态文本("b"));
  struct 用例 {
    通用值 元素们;
    int64_t 个数;
    bool 合用;
  } 用例们[] = {
      {两个, 0, true},          {两个, 1, true},
      {两个, 2, true},          {两个, 3, false},
      {两个, -1, false},        {元组值(nullptr, 0), 0, true},
      {元组值(nullptr, 0), 1, false},
      // 计数说有两格，载荷却是 0：一格也读不了。
      {元组值(nullptr, 2), 1, false},
  };
  for (const 用例& c : 用例们) {
    SCOPED_TRACE(c.个数);
    // The count may be smaller than the number of cells but not larger: with two cells, 0, 1 and 2
    // are usable, 3 and -1 are not.
    EXPECT_EQ(个数合用(数组视图{c.元素们, c.个数}), c.合用);
  }
  数组视图 a{两个, 2};
  EXPECT_EQ(串内容(数组元素(a, 1)), "b");
}

}  // namespace
