// 堆、根表、分配与两空间复制回收器。
#include "堆.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>

#include "帧.h"
#include "报错.h"

// Hands out slots for runtime values and reclaims them by copying. Requests are cut from the
// current heap by moving Velk_当前分配指针 forward; what does not fit goes to overflow blocks, and long
// byte strings get a malloc block each. A collection copies what the registered roots and the
// value stack reach into a fresh heap, then releases the old heap, the overflow blocks and the
// long strings it did not meet. Allocating never collects, it can only lower the threshold, so raw
// pointers to slots stay valid until Velk_函数调用前垃圾回收 runs.
通用值* 当前堆 = nullptr;
通用值* 当前堆结束 = nullptr;
通用值* 新堆 = nullptr;
通用值* 新堆结束 = nullptr;
bool 应扩展堆 = false;
uint64_t 最大堆大小 = 0x80000000ull;
uint64_t 垃圾回收次数 = 0;
bool 垃圾回收调试标记 = false;

// Holds addresses of cells, not values, so that the collector can rewrite a cell when its object
// moves.
通用值* 垃圾回收根[垃圾回收根上限];
uint64_t 垃圾回收根数量 = 0;

通用值* Velk_当前分配指针 = nullptr;
通用值* Velk_当前堆垃圾回收阈值 = nullptr;

// Puts the allocation pointer at the start of the heap. After a collection 回收一次 must move it past
// the survivors, or new objects would overwrite them. A heap of 16,777,216 slots gets its
// threshold at slot 15,099,494.
void 设置当前堆(通用值* 开始, uint64_t 槽位数) {
  当前堆 = 开始;
  当前堆结束 = 开始 + 槽位数;
  Velk_当前堆垃圾回收阈值 =
      开始 + static_cast<uint64_t>(static_cast<double>(槽位数) * 90.0 / 100.0);
  Velk_当前分配指针 = 开始;
}

// 大串由 malloc 分配、由回收器释放，一次次大小相近。glibc 默认把 128 KiB 以上的请求直接向系统
// 映射、释放时归还，把堆顶 128 KiB 以上的空闲部分也归还：每个新的大串于是落在刚映射、要由内核
// 逐页清零的内存上，缺页比复制字节还费时。这里让 32 MiB 以下的请求都在分配器自己的内存里分配，
// 释放的内存留着给下一批大串（最多 256 MiB 不归还）。更大的请求（整堆、很大的文本）仍直接映射。
void 设置系统分配器() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

通用值* 分配清零的堆(uint64_t 槽位数) {
  void* p = std::calloc(槽位数, sizeof(通用值));
#if defined(MADV_HUGEPAGE)
  // 大的堆由 calloc 直接向系统映射，是按需清零的页。回收把存活数据一口气写进新堆，
  // 每个 4 KiB 的页都要一次缺页；请系统用 2 MiB 的大页，缺页次数少五百倍。这只是提示，
  // 不支持时什么也不改变。
  constexpr uintptr_t 大页 = 2u << 20;
  uint64_t 字节 = 槽位数 * sizeof(通用值);
  if (p != nullptr && 字节 >= 2 * 大页) {
    // The start is rounded up and the end down, so only whole 2 MiB pages inside the block are
    // named. A 5 MiB block that begins 1 MiB past a boundary gets the hint for its last 4 MiB.
    uintptr_t 开始 = (reinterpret_cast<uintptr_t>(p) + 大页 - 1) & ~(大页 - 1);
    uintptr_t 结束 = (reinterpret_cast<uintptr_t>(p) + 字节) & ~(大页 - 1);
    if (结束 > 开始) madvise(reinterpret_cast<void*>(开始), 结束 - 开始, MADV_HUGEPAGE);
  }
#endif
  return static_cast<通用值*>(p);
}

static uint64_t 当前堆槽位数() { return static_cast<uint64_t>(当前堆结束 - 当前堆); }

// 分配指针已经或将要越过堆尾：写出堆耗尽报告，然后停止。
[[noreturn]] void 堆空间用尽() {
  std::fprintf(stderr,
               "[运行时栈] 堆空间已经用尽，且当前尚不能执行垃圾回收。\n"
               "堆开始 %p，堆结束 %p，垃圾回收阈值 %p，分配指针 %p\n"
               "堆大小 %td，堆偏移 %td，回收点大小 %td\n",
               static_cast<void*>(当前堆), static_cast<void*>(当前堆结束),
               static_cast<void*>(Velk_当前堆垃圾回收阈值), static_cast<void*>(Velk_当前分配指针),
               当前堆结束 - 当前堆, Velk_当前分配指针 - 当前堆, Velk_当前堆垃圾回收阈值 - 当前堆);
  报错并中止("主堆空间已经用尽；请降低垃圾回收阈值，使回收更早发生");
}

// ---- 堆外的分配 ------------------------------------------------------------
//
// 原语不能回收（它手里的裸指针会失效），可是一个原语要的槽位可能比堆里剩下的多：读进一个
// 很大的文件、把长文本切成字符。这样的请求不停止，而是放进两种堆外的区域，下一次回收时处理：
//
//   溢出块   放不进当前堆的槽位请求从这里按指针前移分配（块由 calloc 取得，清零）。下一次回收
//            把溢出块和旧堆一起当作来源：里面的存活对象复制进新堆，块随旧堆释放。新堆的大小
//            至少放得下旧堆和溢出块里用掉的全部槽位，所以复制不会越界。
//   大串     至少 大串下限字节 的字节串各自是一块 malloc 的内存（头槽位加字节，布局与堆里的
//            字节串相同），从不复制：回收时遇到指向它的值就记下它还活着，回收结束时释放没有
//            被记下的。大文本的每一次替换、拼接都产生一个新的大串，放在堆里会把一块块新的
//            清零页填满又丢掉；malloc 回收再用这些内存，进程占的内存也就只比存活的数据多一点。
//
// 溢出块用掉的槽位超过当前堆大小的两倍时，大串自上次回收以来新增的字节超过预算时，下一次调用前
// 的检查立即回收（阈值暂时设为堆开始）：堆外的东西不会无限地积累。在那之前，一个原语造出的
// 大结构（长文本的字符列）留在溢出块里，程序照常在堆里分配，回收按堆的阈值发生。
// 堆的大小加上溢出块的槽位数不超过最大堆大小：超过时按堆耗尽停止——只在真的用到最大堆时。

namespace {

struct 溢出块 {
  通用值* 开始;
  通用值* 结束;
};
// 这两张表从不析构：进程退出时还在用的块仍由它们引用（泄漏检查看得到），退出之后运行的
// 静态析构函数也不会碰到已经释放的表。
std::vector<溢出块>& 溢出块们 = *new std::vector<溢出块>;
// Only the last block serves requests. When a new one is started, the rest of the previous block
// stays unused until the next collection frees it.
通用值* 溢出分配指针 = nullptr;  // 最后一个溢出块里的下一个空闲槽位
uint64_t 溢出总槽位 = 0;          // 所有溢出块的槽位数
uint64_t 溢出已用槽位 = 0;        // 其中已经分配出去的

// 最小的溢出块：1 MiB。小的请求（一个个字符串）在一块里接连分配，不为每个请求去向系统要内存。
constexpr uint64_t 溢出块最小槽位 = 65536;

struct 大串项 {
  uint64_t 字节数;  // 整块的字节数（头槽位加内容，取整到槽位）
  uint64_t 周期;    // 最后一次被记为存活的回收次数
};
// The key is the head slot's address, which is also the address a string value carries, so 堆外载荷
// can look a value up directly.
std::unordered_map<const 通用值*, 大串项>& 大串表 = *new std::unordered_map<const 通用值*, 大串项>;
uint64_t 大串新增字节 = 0;   // 上次回收以来新建的大串的字节数
uint64_t 存活大串字节 = 0;   // 上次回收之后还活着的大串的字节数
// 新增的大串超过 大串最小预算（堆.h）和存活的大串两者中较大的那个就回收：存活的大串多时
// 按比例放宽，回收的代价因此均摊到新分配的字节上；死了的大串最多积累这么多，再被释放、
// 由 malloc 再用——进程占的内存和缺页都因此少。

// 算进最大堆大小的槽位：当前堆、溢出块，上次回收后还活着的和之后新建的大串。新建的大串里
// 可能有已经死了的，但预算让回收及早发生，多算的有限。
uint64_t 已占槽位() {
  return static_cast<uint64_t>(当前堆结束 - 当前堆) + 溢出总槽位 +
         (存活大串字节 + 大串新增字节) / sizeof(通用值);
}

// 再占 n 个槽位就超过最大堆大小时按堆耗尽停止。
void 检查最大堆(uint64_t n) {
  uint64_t 已占 = 已占槽位();
  // The first comparison keeps the unsigned subtraction in the second from wrapping.
  if (已占 > 最大堆大小 || n > 最大堆大小 - 已占) 堆空间用尽();
}

// 让下一次调用前的检查回收。回收（设置当前堆）会把阈值恢复成堆的九成。
void 尽快回收() { Velk_当前堆垃圾回收阈值 = 当前堆; }

[[noreturn]] void 无法取得内存() { 报错并中止("无法分配新的主堆"); }

通用值* 溢出分配(uint64_t n) {
  uint64_t 空闲 = 溢出块们.empty() ? 0 : static_cast<uint64_t>(溢出块们.back().结束 - 溢出分配指针);
  if (n > 空闲) {
    检查最大堆(n);
    uint64_t 堆槽位 = static_cast<uint64_t>(当前堆结束 - 当前堆);
    // 块的大小：请求本身，至少 1 MiB，也至少当前堆的八分之一（大量的小请求只要几块），
    // 但不超出最大堆剩下的部分。
    uint64_t 块 = std::max({n, 溢出块最小槽位, 堆槽位 / 8});
    // 检查最大堆 has already shown that n fits in what remains, so this cut never makes the block
    // smaller than the request. With a heap of 16,777,216 slots, a request for 100 normally starts
    // a block of 2,097,152.
    块 = std::min(块, 最大堆大小 - 已占槽位());
    auto* 开始 = static_cast<通用值*>(std::calloc(块, sizeof(通用值)));
    if (开始 == nullptr) 无法取得内存();
    溢出块们.push_back({开始, 开始 + 块});
    溢出分配指针 = 开始;
    溢出总槽位 += 块;
  }
  通用值* p = 溢出分配指针;
  溢出分配指针 += n;
  溢出已用槽位 += n;
  if (溢出已用槽位 > 2 * static_cast<uint64_t>(当前堆结束 - 当前堆)) 尽快回收();
  return p;
}

// 一个对象所在的溢出块；不在任何溢出块里时为空。
const 溢出块* 所在溢出块(uintptr_t 地址) {
  for (const auto& 块 : 溢出块们)
    if (地址 >= reinterpret_cast<uintptr_t>(块.开始) && 地址 < reinterpret_cast<uintptr_t>(块.结束))
      return &块;
  return nullptr;
}

void 释放溢出块() {
  for (const auto& 块 : 溢出块们) std::free(块.开始);
  溢出块们.clear();
  溢出分配指针 = nullptr;
  溢出总槽位 = 0;
  溢出已用槽位 = 0;
}

}  // namespace

// The slots come zeroed, whether from the heap or from an overflow block, so two successive
// results need not be adjacent.
通用值* 分配槽位(uint64_t n) {
  通用值* p = Velk_当前分配指针;
  // 先比较剩余的槽位数，再前移：不做可能溢出的指针加法。分配指针本身已经在堆尾之外
  // （编译代码越界）时剩余为负：那是编译代码的错，照旧停止。
  ptrdiff_t 剩余 = 当前堆结束 - p;
  if (剩余 < 0) 堆空间用尽();
  // The heap pointer does not move here, so later, smaller requests can still use the tail of the
  // heap.
  if (n > static_cast<uint64_t>(剩余)) return 溢出分配(n);
  Velk_当前分配指针 = p + n;
  return p;
}

通用值* 分配字节串对象(uint64_t n) {
  if (n > 字节串长度上限) 报错并中止("字节串长度超过运行时上限");
  uint64_t 槽位 = 字节串对象槽位数(n + 1);
  通用值* 头;
  if (n >= 大串下限字节) {
    uint64_t 字节数 = 槽位 * sizeof(通用值);
    检查最大堆(槽位);
    头 = static_cast<通用值*>(std::aligned_alloc(alignof(通用值), 字节数));
    if (头 == nullptr) 无法取得内存();
    // 内容由调用者写满；最后一个槽位清零，结尾零字节和取整的填充字节因此都是零。
    头[槽位 - 1] = 空值();
    // The entry carries the number of the last collection. The next one raises the number first,
    // so the string is freed then unless a value pointing to it is met.
    大串表.emplace(头, 大串项{字节数, 垃圾回收次数});
    大串新增字节 += 字节数;
    if (大串新增字节 > std::max(大串最小预算, 存活大串字节)) 尽快回收();
  } else {
    头 = 分配槽位(槽位);  // 清零的槽位
  }
  // The header lets the scan in 回收一次 step over the bytes, which it would otherwise read as values.
  头[0] = 字节串头值(static_cast<uint32_t>(n));
  return 头;
}

通用值 新建堆字节串(const char* 字节, uint64_t n) {
  通用值* 头 = 分配字节串对象(n);
  if (n != 0) std::memcpy(reinterpret_cast<char*>(头 + 1), 字节, n);
  return 堆字节串值(头, static_cast<uint32_t>(n));
}

堆外统计 读堆外统计() {
  return {溢出块们.size(), 溢出已用槽位, 大串表.size(), 存活大串字节 + 大串新增字节};
}

void 释放堆外分配() {
  释放溢出块();
  for (auto& [块, 项] : 大串表) std::free(const_cast<通用值*>(块));
  大串表.clear();
  大串新增字节 = 0;
  存活大串字节 = 0;
}

// Stores the address that 单元 points to. The collector updates the contents of that cell but never
// the stored address, so the cell itself must lie outside the memory that is collected.
通用值 Velk_登记垃圾回收根(通用值 单元) {
  if (垃圾回收根数量 >= 垃圾回收根上限) 报错并中止("垃圾回收根数量超过上限");
  垃圾回收根[垃圾回收根数量++] = 取指针(单元);
  return 单元;
}

// ---- 复制 ------------------------------------------------------------------

// 旧堆的边界在一次回收期间不变；放在文件级变量里，让内层循环不必每次读全局的 当前堆。
namespace {

struct 回收区 {
  uintptr_t 旧开始, 旧结束;
  通用值* 新开始;
  通用值* 新末;
  // 有溢出块或大串时才为真：旧堆之外的载荷还要再看一眼（是不是溢出块里的对象或大串）。
  bool 有堆外;
};

// 一个堆指针种类的值所指对象的槽位数（只由值本身算出：元组和构造器没有头）。
inline uint64_t 对象槽位数(通用值 v) {
  switch (取种类(v)) {
    case 种类_元组: return 取计数(v);
    case 种类_堆字节串: return (static_cast<uint64_t>(取计数(v)) + 15) / 16 + 1;
    case 种类_构造器: return 取字段数(v);
    default: 报错并中止("获取堆对象占用块数：参数不是堆指针");
  }
}

[[noreturn]] void 新堆不足(const 回收区& 区, 通用值* 自由, uint64_t 大小) {
  std::fprintf(stderr,
               "垃圾回收期间新堆空间不足：新堆大小 %td，堆偏移 %td，请求后偏移 %td，请求大小 %llu\n",
               区.新末 - 区.新开始, 自由 - 区.新开始,
               (自由 - 区.新开始) + static_cast<ptrdiff_t>(大小),
               static_cast<unsigned long long>(大小));
  报错并中止("垃圾回收器未为新堆预留足够空间，或对象头标记不正确");
}

void 复制对象(通用值* 单元, 通用值 v, const 回收区& 区, 通用值** 自由指针);
void 堆外载荷(通用值* 单元, 通用值 v, const 回收区& 区, 通用值** 自由指针);

inline void 复制单元(通用值* 单元, const 回收区& 区, 通用值** 自由指针) {
  通用值 v = *单元;
  if (!是堆指针种类(取种类(v))) return;
  // 只复制来源空间（旧堆和溢出块）里的对象。新堆里的（已经改写过的）与别处的（载荷 0、
  // 静态串、静态单元、大串）都不动。新旧两堆互不重叠，所以“在旧堆里”已经排除了“在新堆里”。
  uintptr_t 地址 = static_cast<uintptr_t>(v.载荷);
  if (地址 < 区.旧开始 || 地址 >= 区.旧结束) {
    if (__builtin_expect(区.有堆外, 0)) 堆外载荷(单元, v, 区, 自由指针);
    return;
  }
  复制对象(单元, v, 区, 自由指针);
}

// 旧堆之外的载荷：溢出块里的对象照常复制；大串记下它还活着。
void 堆外载荷(通用值* 单元, 通用值 v, const 回收区& 区, 通用值** 自由指针) {
  uintptr_t 地址 = static_cast<uintptr_t>(v.载荷);
  // Pointers that were already rewritten into the new heap are dropped first, before the walk over
  // the overflow blocks.
  if (地址 >= reinterpret_cast<uintptr_t>(区.新开始) && 地址 < reinterpret_cast<uintptr_t>(区.新末)) return;
  if (所在溢出块(地址) != nullptr) {
    复制对象(单元, v, 区, 自由指针);
    return;
  }
  if (取种类(v) == 种类_堆字节串) {
    auto 项 = 大串表.find(取指针(v));
    // The string is only marked: it does not move, so the cell keeps its value, and its bytes hold
    // no pointers to follow.
    if (项 != 大串表.end()) 项->second.周期 = 垃圾回收次数;
  }
}

void 复制对象(通用值* 单元, 通用值 v, const 回收区& 区, 通用值** 自由指针) {
  通用值* 旧 = 取指针(v);
  通用值* 新址;
  // A copied object leaves its new address in its first old slot. A second cell pointing to it
  // therefore gets the same copy, which preserves sharing and lets cycles end.
  if (取种类(*旧) == 种类_转移地址) {
    新址 = 取指针(*旧);
  } else {
    uint64_t 大小 = 对象槽位数(v);
    // 计数为 0 却指向堆里的元组没有可复制的内容；它不拥有内存，原样保留。
    if (大小 == 0) return;
    通用值* 自由 = *自由指针;
    if (大小 > static_cast<uint64_t>(区.新末 - 自由)) 新堆不足(区, 自由, 大小);
    // 绝大多数对象只有一到四个槽位：就地复制，不为 32 字节调用一次 memcpy。
    switch (大小) {
      case 1: __builtin_memcpy_inline(自由, 旧, 1 * sizeof(通用值)); break;
      case 2: __builtin_memcpy_inline(自由, 旧, 2 * sizeof(通用值)); break;
      case 3: __builtin_memcpy_inline(自由, 旧, 3 * sizeof(通用值)); break;
      case 4: __builtin_memcpy_inline(自由, 旧, 4 * sizeof(通用值)); break;
      default: std::memcpy(static_cast<void*>(自由), 旧, 大小 * sizeof(通用值)); break;
    }
    *自由指针 = 自由 + 大小;
    *旧 = 转移地址值(自由);
    新址 = 自由;
  }
  单元->载荷 = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(新址));
  // The mask clears bits 4–7, 12–15 and 48–63 of the tag and keeps the others.
  单元->标签 = v.标签 & 0x0000FFFFFFFF0F0Full;
}

}  // namespace

static bool 有堆外对象() { return !溢出块们.empty() || !大串表.empty(); }

// Does for a single cell what 回收一次 does for each root. 当前堆 must still be the old heap when this is
// called.
void 复制垃圾回收根(通用值* 单元, 通用值* 新堆开始, 通用值** 自由指针, 通用值* 新堆末) {
  回收区 区{reinterpret_cast<uintptr_t>(当前堆), reinterpret_cast<uintptr_t>(当前堆结束),
           新堆开始, 新堆末, 有堆外对象()};
  复制单元(单元, 区, 自由指针);
}

// 回收结束时：释放这次没有被记为存活的大串，重新开始计新增的字节。
static void 清理大串() {
  存活大串字节 = 0;
  for (auto 项 = 大串表.begin(); 项 != 大串表.end();) {
    if (项->second.周期 != 垃圾回收次数) {
      std::free(const_cast<通用值*>(项->first));
      项 = 大串表.erase(项);
    } else {
      存活大串字节 += 项->second.字节数;
      ++项;
    }
  }
  大串新增字节 = 0;
}

// 回收之后堆尾之上至少要留下一段代码能分配的槽位（每段分配上限），编译代码的分配才不会
// 越过堆尾。存活数据多到连这点余量都不剩时：堆还能长就立即再回收一次（存活超过 45%，
// 这次回收会把堆加倍）；已到最大堆就按堆耗尽停止。
static bool 余量不足() {
  return 当前堆结束 - Velk_当前分配指针 < static_cast<ptrdiff_t>(每段分配上限);
}

static void 回收一次(通用值* 帧, uint64_t 槽数) {
  // Moves the stack end past the caller's live slots, so that the stack loop below visits them
  // too.
  Velk_栈指针 = 帧 + 槽数;
  // Must be raised before anything is copied: 堆外载荷 writes this number into the strings it meets,
  // and 清理大串 frees those with another.
  ++垃圾回收次数;
  uint64_t 旧大小 = 当前堆槽位数();
  ptrdiff_t 旧偏移 = Velk_当前分配指针 - 当前堆;
  if (垃圾回收调试标记) {
    std::fprintf(stderr, "第 %llu 次垃圾回收，当前堆偏移 %td。",
                 static_cast<unsigned long long>(垃圾回收次数), 旧偏移);
    std::fflush(stderr);
  }

  // With a heap of 16,777,216 slots, 15,100,000 used and 10,000,000 more in overflow blocks, the
  // need is above 25,100,000, so the size doubles once to 33,554,432.
  uint64_t 新大小 = 应扩展堆 ? 2 * 旧大小 : 旧大小;
  // 溢出块里的对象也要复制进来：新堆至少放得下两处用掉的全部槽位，再留一段代码的余量；
  // 不够就再加倍。堆的大小加上溢出块不超过最大堆大小（溢出分配 保证），这里也就放得下。
  uint64_t 所需 = static_cast<uint64_t>(旧偏移) + 溢出已用槽位 + 每段分配上限;
  while (新大小 < 所需 && 新大小 < 最大堆大小) 新大小 *= 2;
  if (新大小 > 最大堆大小) 新大小 = 最大堆大小;
  应扩展堆 = false;
  通用值* 开始 = 分配清零的堆(新大小);
  if (开始 == nullptr) 报错并中止("无法分配新的主堆");
  新堆 = 开始;
  新堆结束 = 开始 + 新大小;

  回收区 区{reinterpret_cast<uintptr_t>(当前堆), reinterpret_cast<uintptr_t>(当前堆结束), 开始,
           开始 + 新大小, 有堆外对象()};
  通用值* 自由 = 开始;
  for (uint64_t i = 0; i < 垃圾回收根数量; ++i) 复制单元(垃圾回收根[i], 区, &自由);
  for (通用值* p = Velk栈开始; p < Velk_栈指针; ++p) 复制单元(p, 区, &自由);
  通用值* 扫描 = 开始;
  // Slots before 扫描 are finished; those from 扫描 to 自由 are copied but may still point to the old
  // space. Copying moves 自由 on, and the work is done when the two meet. The new heap itself serves
  // as the queue, so long lists need no recursion.
  while (扫描 < 自由) {
    if (取种类(*扫描) == 种类_字节串头) {
      扫描 += 字节串对象槽位数(取计数(*扫描));
    } else {
      复制单元(扫描, 区, &自由);
      ++扫描;
    }
  }

  通用值* 旧开始 = 当前堆;
  通用值* 旧结束 = 当前堆结束;
  // The old heap and the overflow blocks can go only after the scan, because the forwarding
  // addresses are stored in them.
  std::free(旧开始);
  释放溢出块();
  清理大串();
  ptrdiff_t 存活 = 自由 - 开始;
  if (垃圾回收调试标记) {
    std::fprintf(stderr,
                 "垃圾回收完成：%td 个存活槽位，原共 %td 个槽位（每槽十六字节）。"
                 "新堆 %p 至 %p，大小 %llu；旧堆 %p 至 %p，大小 %llu。\n",
                 存活, 旧偏移, static_cast<void*>(开始), static_cast<void*>(开始 + 新大小),
                 static_cast<unsigned long long>(新大小), static_cast<void*>(旧开始),
                 static_cast<void*>(旧结束), static_cast<unsigned long long>(旧大小));
    std::fflush(stderr);
  }
  设置当前堆(开始, 新大小);
  Velk_当前分配指针 = 自由;
  新堆 = nullptr;
  新堆结束 = nullptr;
  // The growth takes effect at the next collection. For a new heap of 16,777,216 slots it needs at
  // least 7,549,748 survivors.
  if (static_cast<double>(存活) / static_cast<double>(新大小) > 0.45) 应扩展堆 = true;
}

void Velk_函数调用前垃圾回收(通用值* 帧, uint64_t 槽数) {
  Velk_栈指针 = 帧;
  if (Velk_当前分配指针 > 当前堆结束) 堆空间用尽();
  if (帧 >= Velk栈垃圾回收阈值) 报错并中止("Velk栈已溢出，请增大栈空间后重试");
  回收一次(帧, 槽数);
  if (余量不足()) {
    // The first pass has already rewritten the frame's slots to the new heap, so the same range
    // can be collected again.
    if (应扩展堆 && 当前堆槽位数() < 最大堆大小) 回收一次(帧, 槽数);
    if (余量不足()) 堆空间用尽();
  }
  Velk_栈指针 = 帧;
}
