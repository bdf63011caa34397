// 引用、引用数组与不安全转换。
#include <gtest/gtest.h>

#include "测试支持.h"

namespace {

// Compares payload and tag without following pointers, so equality means the same object, not
// equal contents.
bool 同一个值(通用值 a, 通用值 b) { return a.载荷 == b.载荷 && a.标签 == b.标签; }

// Several tests check 已用槽位 against absolute counts and rely on the heap being unused when they
// start.
class 引用测试 : public ::testing::Test {
 protected:
  测试堆 堆{4096};
};

}  // namespace

TEST_F(引用测试, 新引用是一元组_写入后所有持有者都看到新值) {
  通用值 r = Velk_新建引用(整数值(1));
  // The tag holds the element count from bit 16 up and the tuple kind 1 at the bottom: (1 << 16) |
  // 1 = 0x10001.
  EXPECT_EQ(r.标签, 0x10001u);
  EXPECT_EQ(堆.已用槽位(), 1u);
  EXPECT_EQ(取整数(Velk_读取引用(r)), 1);
  // Copying the value copies the pointer, so both copies name the same slot and see the same
  // writes.
  通用值 另一个持有者 = r;
  EXPECT_TRUE(是空值(Velk_写入引用(整数值(2), r)));  // 值在前，引用在后
  EXPECT_EQ(取整数(Velk_读取引用(另一个持有者)), 2);
  // 两个引用互不影响。
  通用值 s = Velk_新建引用(静态文本("乙"));
  Velk_写入引用(整数值(3), r);
  EXPECT_EQ(串内容(Velk_读取引用(s)), "乙");
  EXPECT_EQ(取整数(Velk_读取引用(r)), 3);
}

TEST_F(引用测试, 引用可以持有自己) {
  通用值 r = Velk_新建引用(空值());
  // The slot now holds the pointer to itself; each read follows one level, so two reads still end
  // at r.
  Velk_写入引用(r, r);
  EXPECT_TRUE(同一个值(Velk_读取引用(Velk_读取引用(r)), r));
}

TEST_F(引用测试, 新数组的每个单元都是填充值_写一个单元只改它) {
  通用值 x = 堆串("x");
  // Taken after x is allocated, so the difference below counts the array's slots alone.
  uint64_t 之前 = 堆.已用槽位();
  通用值 a = Velk_新建引用数组(x, 整数值(3));
  EXPECT_EQ(a.标签, (3u << 16) | 1u);
  EXPECT_EQ(堆.已用槽位() - 之前, 3u);
  // All three cells hold the same two words, so they share the one heap string instead of having
  // copies.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(同一个值(Velk_读取引用数组(a, 整数值(i)), x));
  EXPECT_TRUE(是空值(Velk_写入引用数组(整数值(9), 整数值(1), a)));  // 值、序数、数组
  EXPECT_TRUE(同一个值(Velk_读取引用数组(a, 整数值(0)), x));
  EXPECT_EQ(取整数(Velk_读取引用数组(a, 整数值(1))), 9);
  EXPECT_TRUE(同一个值(Velk_读取引用数组(a, 整数值(2)), x));
  // 原语返回的负整数（符号填充的标签字）也是合用的序数。
  EXPECT_EQ(取整数(Velk_读取引用数组(a, 原语整数值(1))), 9);
}

TEST_F(引用测试, 未初始化的数组读作空值_且真的占了槽位) {
  // 测试堆填满了垃圾字节：单元读作空值，是原语把它们写成了空值；这两个槽位也真的被取走了。
  通用值* 起点 = Velk_当前分配指针;
  通用值 a = Velk_新建未初始化引用数组(整数值(2));
  EXPECT_EQ(a.标签, (2u << 16) | 1u);
  EXPECT_EQ(堆.已用槽位(), 2u);
  EXPECT_TRUE(是空值(Velk_读取引用数组(a, 整数值(0))));
  EXPECT_TRUE(是空值(Velk_读取引用数组(a, 整数值(1))));
  // 之后的分配不和它重叠。
  通用值 r = Velk_新建引用(整数值(5));
  // The two cells occupy 起点 and 起点 + 1, so the next allocation begins at 起点 + 2.
  EXPECT_EQ(取指针(r), 起点 + 2);
  // Writing the last cell would change r if the two overlapped; the check below finds 5 still
  // there.
  Velk_写入引用数组(整数值(4), 整数值(1), a);
  EXPECT_EQ(取整数(Velk_读取引用(r)), 5);
}

TEST_F(引用测试, 长度为零的数组是空元组_不占内存) {
  for (通用值 a : {Velk_新建引用数组(整数值(1), 整数值(0)), Velk_新建未初始化引用数组(整数值(0))}) {
    // Payload 0 and tag 1 mean no address, a count of zero and the tuple kind.
    EXPECT_EQ(a.载荷, 0u);
    EXPECT_EQ(a.标签, 1u);
  }
  EXPECT_EQ(堆.已用槽位(), 0u);
}

TEST_F(引用测试, 越界的序数是致命错误_不读写数组之外) {
  通用值 三 = Velk_新建引用数组(整数值(0), 整数值(3));
  通用值 空 = Velk_新建引用数组(整数值(0), 整数值(0));
  struct 情形 {
    通用值 数组;
    通用值 序数;
  };
  // 1 << 32 and INT64_MIN have all-zero low 32 bits, so an index cut to 32 bits would pass as a
  // valid 0; the comparison has to use the full 64 bits. 空 rejects even index 0, and 1.0 is
  // rejected with the same message although its fault is the kind.
  const 情形 情形表[] = {
      {三, 原语整数值(-1)}, {三, 整数值(3)},         {三, 整数值(4)},
      {三, 整数值(INT64_MAX)}, {三, 原语整数值(INT64_MIN)}, {三, 整数值(1ll << 32)},
      {空, 整数值(0)},      {空, 原语整数值(-1)},     {三, 小数值(1.0)},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(static_cast<int64_t>(c.序数.载荷));
    EXPECT_EXIT(Velk_读取引用数组(c.数组, c.序数), ::testing::ExitedWithCode(1),
                "读取引用数组：序数越界");
    EXPECT_EXIT(Velk_写入引用数组(整数值(1), c.序数, c.数组), ::testing::ExitedWithCode(1),
                "写入引用数组：序数越界");
  }
}

TEST_F(引用测试, 不合用的长度是致命错误_分配指针不动) {
  struct 情形 {
    通用值 长度;
    const char* 消息;
  };
  // Cut to 32 bits, 1 << 32 would become 0 and yield an empty array without complaint. The message
  // tells negative, too large and non-integer lengths apart, and both constructors share the
  // wording.
  const 情形 情形表[] = {
      {原语整数值(-1), "新建引用数组：长度不能为负数"},
      {原语整数值(INT64_MIN), "新建引用数组：长度不能为负数"},
      {整数值(1ll << 32), "新建引用数组：长度超过运行时上限"},
      {整数值(INT64_MAX), "新建引用数组：长度超过运行时上限"},
      {小数值(3.0), "新建引用数组：长度不是整数"},
      {堆串("3"), "新建引用数组：长度不是整数"},
  };
  for (const 情形& c : 情形表) {
    SCOPED_TRACE(c.消息);
    EXPECT_EXIT(Velk_新建引用数组(空值(), c.长度), ::testing::ExitedWithCode(1), c.消息);
    EXPECT_EXIT(Velk_新建未初始化引用数组(c.长度), ::testing::ExitedWithCode(1), c.消息);
  }
}

TEST_F(引用测试, 放不下的数组放在堆外_超过最大堆时停止) {
  // 堆共 4096 槽位：5000 个单元的数组放在溢出块里，不写过堆尾。
  通用值 数组 = Velk_新建引用数组(整数值(1), 整数值(5000));
  EXPECT_EQ(取计数(数组), 5000u);
  // Reading cell 4999 shows that the fill reached the last element.
  EXPECT_EQ(取整数(*元素(数组, 4999)), 1);
  EXPECT_EQ(取种类(*元素(Velk_新建未初始化引用数组(整数值(5000)), 4999)), 种类_空值);
  // Releases the overflow blocks, so it has to come after the last read of the two arrays.
  释放堆外分配();
  // 最大堆就是这个堆：停在堆耗尽上。
  EXPECT_EXIT((最大堆大小 = 4096, Velk_新建引用数组(整数值(1), 整数值(5000))), ::testing::ExitedWithCode(1),
              "主堆空间已经用尽");
  EXPECT_EXIT((最大堆大小 = 4096, Velk_新建未初始化引用数组(整数值(5000))), ::testing::ExitedWithCode(1),
              "主堆空间已经用尽");
}

TEST_F(引用测试, 不是引用或数组的参数是致命错误) {
  const 通用值 不是元组[] = {整数值(1), 空值(), 堆串("引用"), 无字段构造器值(1)};
  for (通用值 v : 不是元组) {
    EXPECT_EXIT(Velk_读取引用(v), ::testing::ExitedWithCode(1), "读取引用：参数不是引用");
    EXPECT_EXIT(Velk_写入引用(整数值(1), v), ::testing::ExitedWithCode(1),
                "写入引用：参数不是引用");
    EXPECT_EXIT(Velk_读取引用数组(v, 整数值(0)), ::testing::ExitedWithCode(1),
                "读取引用数组：参数不是数组");
    EXPECT_EXIT(Velk_写入引用数组(整数值(1), 整数值(0), v), ::testing::ExitedWithCode(1),
                "写入引用数组：参数不是数组");
  }
  // 空元组没有单元，不能当引用读。
  EXPECT_EXIT(Velk_读取引用(元组值(nullptr, 0)), ::testing::ExitedWithCode(1),
              "读取引用：参数不是引用");
}

TEST_F(引用测试, 不安全转换原样返回参数) {
  // -0.0 is told apart from 0.0 here because the comparison is on raw words; a numeric one would
  // treat them as equal.
  const 通用值 值表[] = {堆串("串"),        静态文本("静态"),      原语整数值(-3),
                        小数值(-0.0),       空值(),               库爻值(true),
                        Velk_新建引用(空值()), 无字段构造器值(2),   元组值(nullptr, 0)};
  for (通用值 v : 值表) EXPECT_TRUE(同一个值(Velk_不安全转换(v), v));
}
