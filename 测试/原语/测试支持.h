// 原语测试的共用工具：一个小的测试堆、字符串的构造与读取、在子进程里运行一段代码。
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "原语.h"
#include "堆.h"
#include "帧.h"

// 在一个 16 字节对齐的缓冲区上建堆，析构时释放。缓冲区填满 0xA5：运行时的堆不清零（回收器
// 重用旧堆），所以原语不能指望分配到的槽位是零——漏写的填充或单元在这里就读出垃圾。
class 测试堆 {
 public:
  explicit 测试堆(uint64_t 槽位数 = 65536);
  ~测试堆();
  测试堆(const 测试堆&) = delete;
  测试堆& operator=(const 测试堆&) = delete;

  通用值* 开始() const { return 开始_; }
  // 从堆开始到分配指针用掉的槽位数。
  uint64_t 已用槽位() const { return static_cast<uint64_t>(Velk_当前分配指针 - 开始_); }

 private:
  通用值* 开始_;
};

// 静态字节串：字面量的字节在程序映像里，后面有零字节。只用于字面量。
通用值 静态文本(const char* 字面量);
// 在当前堆上新建一个堆字节串（可以含零字节）。
通用值 堆串(const std::string& 文本);
// 字节串的全部内容（按计数，不在零字节处截断）。
std::string 串内容(通用值 串);
// 把字节写成可读的形式：可打印的 ASCII 原样，其余写成 \xHH。
std::string 可读(const std::string& 字节);

struct 子进程结果 {
  std::string 结果;   // 函数返回的字符串
  std::string 输出;   // 子进程写到标准输出和标准错误的全部字节（按到达顺序）
  int 状态 = -1;      // waitpid 的状态
};

// 在子进程里运行 函数：它的标准输入是一个管道，父进程把 输入 写进去后关闭；
// 它的标准输出和标准错误接到同一个管道，由父进程收集。函数的返回值经另一个管道传回。
// 子进程以 _exit(0) 结束，所以没有刷新的输出会丢失。
子进程结果 在子进程中运行(const std::string& 输入, const std::function<std::string()>& 函数);
