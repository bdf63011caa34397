// 分配：设置当前堆、分配槽位、新建堆字节串、登记根，以及它们的致命路径。
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "辅助.h"
#include "运行时栈.h"

namespace {

class 分配 : public testing::Test {
 protected:
  void 建堆(uint64_t 槽位) {
    std::free(当前堆);
    设置当前堆(static_cast<通用值*>(std::calloc(槽位, sizeof(通用值))), 槽位);
  }
  void SetUp() override { 建堆(1000); }
  void TearDown() override {
    std::free(当前堆);
    当前堆 = 当前堆结束 = nullptr;
  }
};

TEST_F(分配, 设置当前堆的阈值是九成取整) {
  const std::pair<uint64_t, uint64_t> 用例[] = {{1000, 900}, {1001, 900}, {65536, 58982}, {10, 9}};
  for (auto [槽位, 阈值] : 用例) {
    建堆(槽位);
    EXPECT_EQ(当前堆结束 - 当前堆, static_cast<ptrdiff_t>(槽位));
    EXPECT_EQ(Velk_当前堆垃圾回收阈值 - 当前堆, static_cast<ptrdiff_t>(阈值)) << 槽位;
    EXPECT_EQ(Velk_当前分配指针, 当前堆);
  }
}

TEST_F(分配, 分配槽位前移分配指针并给出清零的槽位) {
  通用值* a = 分配槽位(3);
  通用值* b = 分配槽位(0);
  通用值* c = 分配槽位(997);  // 恰好用到堆尾
  EXPECT_EQ(a, 当前堆);
  EXPECT_EQ(b, 当前堆 + 3);
  EXPECT_EQ(c, 当前堆 + 3);
  EXPECT_EQ(Velk_当前分配指针, 当前堆结束);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(a[i].标签 | a[i].载荷, 0u);
}

TEST_F(分配, 新建堆字节串的布局) {
  struct 用例 {
    std::string 字节;
    uint64_t 槽位;
  };
  const 用例 表[] = {{"", 2}, {"b", 2}, {std::string(15, 'x'), 2}, {std::string(16, 'y'), 3},
                     {std::string(31, 'z'), 3}, {std::string("含\0零", 5), 2}};
  for (const auto& c : 表) {
    SCOPED_TRACE(c.字节.size());
    通用值* 前 = Velk_当前分配指针;
    通用值 v = 新建堆字节串(c.字节.data(), c.字节.size());
    EXPECT_EQ(Velk_当前分配指针 - 前, static_cast<ptrdiff_t>(c.槽位));
    EXPECT_EQ(取指针(v), 前);
    EXPECT_EQ(v.标签, ((c.字节.size() + 1) << 16) | 种类_堆字节串);
    EXPECT_EQ(前[0].载荷, 0u);
    EXPECT_EQ(前[0].标签, ((c.字节.size() + 1) << 16) | 种类_字节串头);
    EXPECT_EQ(std::string(字节串字节(v), 字节串长度(v)), c.字节);
    // 字节之后直到槽位边界都是零（含结尾零字节）。
    const char* 尾 = 字节串字节(v) + c.字节.size();
    for (const char* p = 尾; p < reinterpret_cast<const char*>(Velk_当前分配指针); ++p) EXPECT_EQ(*p, 0);
  }
}

TEST_F(分配, 登记根原样返回并按顺序记下地址) {
  static 通用值 甲, 乙;
  垃圾回收根数量 = 0;
  通用值 v = Velk_登记垃圾回收根(静态对象指针值(&甲));
  Velk_登记垃圾回收根(静态对象指针值(&乙));
  EXPECT_EQ(v.载荷, reinterpret_cast<uintptr_t>(&甲));
  EXPECT_EQ(v.标签, 种类_静态对象指针);
  ASSERT_EQ(垃圾回收根数量, 2u);
  EXPECT_EQ(垃圾回收根[0], &甲);
  EXPECT_EQ(垃圾回收根[1], &乙);
}

using 分配死亡 = 分配;

std::string 堆耗尽报告(ptrdiff_t 偏移) {
  return 格式(
             "[运行时栈] 堆空间已经用尽，且当前尚不能执行垃圾回收。\n"
             "堆开始 %p，堆结束 %p，垃圾回收阈值 %p，分配指针 %p\n"
             "堆大小 %td，堆偏移 %td，回收点大小 %td\n",
             static_cast<void*>(当前堆), static_cast<void*>(当前堆结束),
             static_cast<void*>(Velk_当前堆垃圾回收阈值), static_cast<void*>(当前堆 + 偏移),
             当前堆结束 - 当前堆, 偏移, Velk_当前堆垃圾回收阈值 - 当前堆) +
         "主堆空间已经用尽；请降低垃圾回收阈值，使回收更早发生\n";
}

TEST_F(分配死亡, 越过堆尾的分配以堆耗尽停止) {
  分配槽位(990);
  std::string 期望 = 堆耗尽报告(990);
  EXPECT_EXIT(分配槽位(11), testing::ExitedWithCode(1), 恰为(期望));
  EXPECT_EXIT(分配槽位(UINT64_MAX), testing::ExitedWithCode(1), 恰为(期望));
  // 比剩余部分大的字节串：在复制任何字节之前停止。
  std::string 大串(10 * 16, 'x');
  EXPECT_EXIT(新建堆字节串(大串.data(), 大串.size()), testing::ExitedWithCode(1), 恰为(期望));
}

TEST_F(分配死亡, 过长的字节串) {
  EXPECT_EXIT(新建堆字节串("", 0xFFFFFFFFull), testing::ExitedWithCode(1),
              恰为("字节串长度超过运行时上限\n"));
}

TEST_F(分配死亡, 根表满) {
  static 通用值 单元;
  垃圾回收根数量 = 垃圾回收根上限 - 1;
  Velk_登记垃圾回收根(静态对象指针值(&单元));  // 第 65536 个仍可登记
  EXPECT_EXIT(Velk_登记垃圾回收根(静态对象指针值(&单元)), testing::ExitedWithCode(1),
              恰为("垃圾回收根数量超过上限\n"));
  垃圾回收根数量 = 0;
}

}  // namespace
