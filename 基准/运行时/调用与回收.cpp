// 运行时核心的基准：经过跳转机制的一次非尾调用加返回、一次尾调用的纳秒数，以及复制回收器
// 在堆里有一个 1,000,000 个单元的列时每秒复制的存活数据量。只打印数字，不是测试。
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "运行时栈.h"

namespace {

using 时钟 = std::chrono::steady_clock;

// 测一次 sets this before Velk_运行 and 入口 reads it. It is a global because a 编译函数 receives just the
// frame and the allocation pointer.
int64_t 次数 = 0;

// 被调用者：原样返回参数。
void 恒等(通用值* 帧, 通用值* 分配指针) {
  switch (取整数(帧[帧_序数])) {
    case 1: VK_返回(帧, 帧[帧_参数], 分配指针);
    default: VK_跳转(Velk_未知调用序数, 帧, 分配指针);
  }
}

// 计数循环：剩余次数在第 7 槽位；每一轮一次非尾调用（恒等）和它的返回，在序数 2 处恢复。
constexpr int 循环帧槽位数 = 8;
void 调用循环(通用值* 帧, 通用值* 分配指针) {
  switch (取整数(帧[帧_序数])) {
    // With 次数 = 2, ordinal 1 stores 2 in slot 7 and calls; each return resumes at ordinal 2 and
    // subtracts one, so two calls are made before slot 7 reaches 0.
    case 1: 帧[7] = 帧[帧_参数]; break;
    case 2: 帧[7] = 整数值(取整数(帧[7]) - 1); break;
    default: VK_跳转(Velk_未知调用序数, 帧, 分配指针);
  }
  if (取整数(帧[7]) == 0) VK_返回(帧, 空值(), 分配指针);
  VK_调用(调用循环, 帧, 循环帧槽位数, 2, *元素(帧[帧_闭包], 1), 帧[7], 分配指针);
}

// 尾循环：n 步尾调用自己。
void 尾循环(通用值* 帧, 通用值* 分配指针) {
  switch (取整数(帧[帧_序数])) {
    case 1: {
      int64_t n = 取整数(帧[帧_参数]);
      if (n == 0) VK_返回(帧, 空值(), 分配指针);
      VK_尾调用(帧, 帧[帧_闭包], 整数值(n - 1), 分配指针);
    }
    default: VK_跳转(Velk_未知调用序数, 帧, 分配指针);
  }
}

编译函数 要测的函数 = nullptr;

// 程序入口：以 次数 调用 要测的函数 一次，然后回到程序退出续延。
void 入口(通用值* 帧, 通用值* 分配指针) {
  switch (取整数(帧[帧_序数])) {
    case 1: {
      通用值* p = 分配指针;
      // The three slots form one closure pair: p[0] is the code and p[1] the one-element tuple
      // that 调用循环 reads as element 1. 尾循环 ignores that element, so both loops share this entry.
      分配指针 += 3;
      p[0] = 函数指针值(要测的函数);
      p[1] = 元组值(p + 2, 1);  // 调用循环的闭包捕获恒等的闭包
      p[2] = 函数指针值(恒等);
      VK_调用(入口, 帧, 6, 2, 元组值(p, 2), 整数值(次数), 分配指针);
    }
    default: VK_返回(帧, 空值(), 分配指针);
  }
}

double 测一次(编译函数 f, int64_t n, int argc, char** argv) {
  要测的函数 = f;
  次数 = n;
  auto 开始 = 时钟::now();
  Velk_运行(argc, argv, 入口);
  // The time includes runtime start-up and 入口, spread over n steps.
  return std::chrono::duration<double, std::nano>(时钟::now() - 开始).count() / static_cast<double>(n);
}

}  // namespace

int main(int argc, char** argv) {
  const int64_t n = 200000000;
  double 调用 = 1e9, 尾调用 = 1e9;
  for (int i = 0; i < 3; ++i) {
    double a = 测一次(调用循环, n, argc, argv), b = 测一次(尾循环, n, argc, argv);
    if (a < 调用) 调用 = a;
    if (b < 尾调用) 尾调用 = b;
  }
  std::printf("非尾调用加返回：%.2f ns/次（%lld 次，三轮取最好）\n", 调用, static_cast<long long>(n));
  std::printf("尾调用：        %.2f ns/次\n", 尾调用);

  // 回收：上面最后一次运行留下的堆（默认 16,777,216 槽位）里建一个 1,000,000 个单元的列，
  // 列头放在栈底，反复回收。每个单元两个槽位（头、尾），头是整数。
  const int 单元数 = 1000000;
  通用值 列 = 无字段构造器值(1);
  // Built from the tail up: the first cell ends in the nullary constructor, and the head finally
  // holds 999,999.
  for (int i = 0; i < 单元数; ++i) {
    通用值* p = 分配槽位(2);
    p[0] = 整数值(i);
    p[1] = 列;
    列 = 构造器值(p, 2, 2);
  }
  // The collector moves cells, so this slot is the root, and the list must be read back from it
  // afterwards rather than from 列.
  Velk栈开始[0] = 列;
  const int 轮数 = 20;
  double 最好 = 1e30, 总 = 0;
  ptrdiff_t 存活 = 0;
  for (int i = 0; i < 轮数; ++i) {
    auto 开始 = 时钟::now();
    Velk_函数调用前垃圾回收(Velk栈开始, 1);
    double 秒 = std::chrono::duration<double>(时钟::now() - 开始).count();
    存活 = Velk_当前分配指针 - 当前堆;
    总 += 秒;
    if (秒 < 最好) 最好 = 秒;
  }
  // 检查列完好。
  int64_t 和 = 0;
  // An intact list sums 0 to 999,999, which is 499,999,500,000. The walk stops at the nullary
  // constructor, whose count is not 2.
  for (通用值 c = Velk栈开始[0]; 取计数(c) == 2; c = *元素(c, 1)) 和 += 取整数(*元素(c, 0));
  double 字节 = static_cast<double>(存活) * sizeof(通用值);
  std::printf("回收：存活 %td 槽位（%.1f MB），每次 %.2f ms（最好）/ %.2f ms（平均），"
              "%.2f GB/s（最好）/ %.2f GB/s（平均）；堆 %td 槽位；校验和 %lld\n",
              存活, 字节 / 1e6, 最好 * 1e3, 总 / 轮数 * 1e3, 字节 / 最好 / 1e9, 字节 / (总 / 轮数) / 1e9,
              当前堆结束 - 当前堆, static_cast<long long>(和));
  return 0;
}
