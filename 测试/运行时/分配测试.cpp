// 分配：设置当前堆、分配槽位、新建堆字节串、登记根，以及它们的致命路径。
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "辅助.h"
#include "运行时栈.h"

namespace {

// Checks the runtime's allocator: how many slots a request takes, where the result lies, what
// surrounds it and which requests end the process. The fixture installs a fresh 1000-slot heap in
// the runtime's globals before each test and clears it afterwards, along with off-heap blocks and
// the size limit. Tests compare the allocation pointer before and after a call. Requests that do
// not fit move outside the heap, unless a test lowers 最大堆大小 to close that way out.
class 分配 : public testing::Test {
 protected:
  // 堆填满 0xA5：回收器重用旧堆，分配到的槽位不是零，该写的都要由分配者写。
  void 建堆(uint64_t 槽位) {
    // Tests call this again on top of the heap from SetUp, so the old block is freed first; after
    // TearDown the pointer is null and free does nothing.
    std::free(当前堆);
    auto* 堆 = static_cast<通用值*>(std::malloc(槽位 * sizeof(通用值)));
    std::memset(static_cast<void*>(堆), 0xA5, 槽位 * sizeof(通用值));
    设置当前堆(堆, 槽位);
  }
  void SetUp() override { 建堆(1000); }
  void TearDown() override {
    std::free(当前堆);
    当前堆 = 当前堆结束 = nullptr;
    释放堆外分配();
    // Several tests lower this global, and the limit must not carry over into the next one.
    最大堆大小 = 0x80000000ull;
  }
};

TEST_F(分配, 设置当前堆的阈值是九成取整_至多一份分配预算) {
  // 1001 slots give 900.9, cut to 900, and 65536 give 58982. For 4194304, nine tenths would be
  // 3774873, and the budget caps it.
  const std::pair<uint64_t, uint64_t> 用例[] = {{1000, 900},       {1001, 900},
                                                {65536, 58982},    {10, 9},
                                                {2000000, 1800000}, {4194304, 分配预算下限}};
  for (auto [槽位, 阈值] : 用例) {
    建堆(槽位);
    EXPECT_EQ(当前堆结束 - 当前堆, static_cast<ptrdiff_t>(槽位));
    EXPECT_EQ(Velk_当前堆垃圾回收阈值 - 当前堆, static_cast<ptrdiff_t>(阈值)) << 槽位;
    EXPECT_EQ(Velk_当前分配指针, 当前堆);
  }
}

TEST_F(分配, 分配槽位前移分配指针) {
  通用值* a = 分配槽位(3);
  // A request for zero slots returns the current position without moving it, so b equals c.
  通用值* b = 分配槽位(0);
  通用值* c = 分配槽位(997);  // 恰好用到堆尾
  EXPECT_EQ(a, 当前堆);
  EXPECT_EQ(b, 当前堆 + 3);
  EXPECT_EQ(c, 当前堆 + 3);
  EXPECT_EQ(Velk_当前分配指针, 当前堆结束);
}

TEST_F(分配, 新建堆字节串的布局) {
  struct 用例 {
    std::string 字节;
    uint64_t 槽位;
  };
  // Slots are one header plus the bytes and their terminator, rounded up to 16: 15 + 1 fills one
  // data slot, 16 + 1 needs two, and 31 + 1 still fits two.
  const 用例 表[] = {{"", 2}, {"b", 2}, {std::string(15, 'x'), 2}, {std::string(16, 'y'), 3},
                     {std::string(31, 'z'), 3}, {std::string("含\0零", 5), 2}};
  for (const auto& c : 表) {
    SCOPED_TRACE(c.字节.size());
    通用值* 前 = Velk_当前分配指针;
    通用值 v = 新建堆字节串(c.字节.data(), c.字节.size());
    EXPECT_EQ(Velk_当前分配指针 - 前, static_cast<ptrdiff_t>(c.槽位));
    EXPECT_EQ(取指针(v), 前);
    // The length in the tag counts the terminator: "b" is stored as 2 << 16 with the kind in the
    // low bits.
    EXPECT_EQ(v.标签, ((c.字节.size() + 1) << 16) | 种类_堆字节串);
    EXPECT_EQ(前[0].载荷, 0u);
    EXPECT_EQ(前[0].标签, ((c.字节.size() + 1) << 16) | 种类_字节串头);
    EXPECT_EQ(std::string(字节串字节(v), 字节串长度(v)), c.字节);
    // 字节之后直到槽位边界都是零（含结尾零字节），虽然堆里原来是垃圾字节。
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

// Reads the live globals, so call it after the heap is set up and before it is replaced. 偏移 is the
// allocation offset expected at the moment of failure.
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

TEST_F(分配, 放不进堆的请求从溢出块分配并让下一次检查回收) {
  最大堆大小 = 0x80000000ull;
  通用值* a = 分配槽位(990);
  // 990 + 11 is 1001, one more than the heap holds.
  通用值* b = 分配槽位(11);  // 堆里只剩 10 个
  通用值* c = 分配槽位(1500);
  EXPECT_EQ(a, 当前堆);
  EXPECT_EQ(Velk_当前分配指针, 当前堆 + 990);  // 堆里的分配指针不动
  for (通用值* p : {b, c}) EXPECT_TRUE(p < 当前堆 || p >= 当前堆结束);
  for (int i = 0; i < 1500; ++i) EXPECT_EQ(c[i].标签 | c[i].载荷, 0u);
  EXPECT_EQ(c, b + 11);  // 同一个溢出块里接着分配
  EXPECT_EQ(Velk_当前堆垃圾回收阈值, 当前堆 + 900);  // 溢出的还不到堆的两倍：阈值不变
  // Overflow use rises from 11 + 1500 = 1511 slots to 2511, passing twice the heap, 2000.
  分配槽位(1000);
  EXPECT_EQ(读堆外统计().溢出已用槽位, 2511u);
  // 溢出块用掉的超过堆的两倍：下一次调用前的检查就回收。
  EXPECT_EQ(Velk_当前堆垃圾回收阈值, 当前堆);
  释放堆外分配();
}

TEST_F(分配, 大字节串在堆外单独分配) {
  for (uint64_t n : {大串下限字节 - 1, 大串下限字节, 大串下限字节 * 3 + 5}) {
    SCOPED_TRACE(n);
    std::string 字节(n, 'q');
    // A distinct last byte reveals a copy that stops short.
    字节[n - 1] = 'e';
    建堆(100000);  // 小于下限的那个放得进堆
    通用值* 前 = Velk_当前分配指针;
    通用值 v = 新建堆字节串(字节.data(), n);
    bool 在堆外 = 取指针(v) != 前;
    EXPECT_EQ(在堆外, n >= 大串下限字节);
    EXPECT_EQ(Velk_当前分配指针 - 前, 在堆外 ? 0 : static_cast<ptrdiff_t>(字节串对象槽位数(n + 1)));
    EXPECT_EQ(v.标签, ((n + 1) << 16) | 种类_堆字节串);
    EXPECT_EQ(取指针(v)[0].标签, ((n + 1) << 16) | 种类_字节串头);
    EXPECT_EQ(std::string(字节串字节(v), 字节串长度(v)), 字节);
    // 结尾零字节和取整的填充都是零。
    const char* 末 = reinterpret_cast<const char*>(取指针(v) + 字节串对象槽位数(n + 1));
    for (const char* p = 字节串字节(v) + n; p < 末; ++p) EXPECT_EQ(*p, 0);
    释放堆外分配();
  }
}

TEST_F(分配, 堆外放不下的大串分配在堆里) {
  最大堆大小 = 1000;  // 堆已是最大：堆外一个槽位也没有
  std::string 字节(大串下限字节, 'w');
  通用值* 前 = Velk_当前分配指针;
  // The string still fits into the 1000-slot heap, so it lands there and the process goes on.
  通用值 v = 新建堆字节串(字节.data(), 字节.size());
  EXPECT_EQ(取指针(v), 前);
  EXPECT_EQ(Velk_当前分配指针 - 前, static_cast<ptrdiff_t>(字节串对象槽位数(字节.size() + 1)));
  EXPECT_EQ(读堆外统计().大串数, 0u);
  EXPECT_EQ(std::string(字节串字节(v), 字节串长度(v)), 字节);
}

TEST_F(分配死亡, 超过最大堆的分配以堆耗尽停止) {
  最大堆大小 = 1000;  // 正是这个堆的大小：堆外一个槽位也不能再分配
  分配槽位(990);
  std::string 期望 = 堆耗尽报告(990);
  EXPECT_EXIT(分配槽位(11), testing::ExitedWithCode(1), 恰为(期望));
  // The largest count would wrap around if it were added to the pointer before the comparison.
  EXPECT_EXIT(分配槽位(UINT64_MAX), testing::ExitedWithCode(1), 恰为(期望));
  // 比剩余部分大的字节串，和堆外的大串：在复制任何字节之前停止。
  for (size_t n : {size_t{10 * 16}, size_t{大串下限字节}}) {
    // 160 bytes plus the terminator need 11 data slots and a header, 12 in all, with 10 left.
    std::string 大串(n, 'x');
    EXPECT_EXIT(新建堆字节串(大串.data(), 大串.size()), testing::ExitedWithCode(1), 恰为(期望));
  }
  // 编译代码越过了堆尾（分配指针已在堆尾之外）：什么请求都停止。
  Velk_当前分配指针 = 当前堆结束 + 1;
  最大堆大小 = 0x80000000ull;
  EXPECT_EXIT(分配槽位(1), testing::ExitedWithCode(1), "主堆空间已经用尽");
}

TEST_F(分配死亡, 过长的字节串) {
  // The source is an empty literal, so the length has to be refused before a byte is read.
  EXPECT_EXIT(新建堆字节串("", 0xFFFFFFFFull), testing::ExitedWithCode(1),
              恰为("字节串长度超过运行时上限\n"));
}

TEST_F(分配死亡, 根表满) {
  static 通用值 单元;
  // Only the counter is moved; the table entries below it are not filled in by this test.
  垃圾回收根数量 = 垃圾回收根上限 - 1;
  Velk_登记垃圾回收根(静态对象指针值(&单元));  // 第 65536 个仍可登记
  EXPECT_EXIT(Velk_登记垃圾回收根(静态对象指针值(&单元)), testing::ExitedWithCode(1),
              恰为("垃圾回收根数量超过上限\n"));
  垃圾回收根数量 = 0;
}

}  // namespace
