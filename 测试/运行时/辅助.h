// 测试用的小工具：截获标准错误、把一段文本变成只匹配它自己的正则（给死亡测试做逐字节比较）。
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "堆.h"
#include "运行时栈.h"
#include "通用值.h"

// 在作用域内把文件描述符 2 重定向到临时文件；结束() 取回写出的内容。
class 截获标准错误 {
 public:
  截获标准错误() {
    // Text buffered earlier must reach the old target before descriptor 2 changes.
    std::fflush(stderr);
    文件_ = std::tmpfile();
    旧_ = dup(2);
    dup2(fileno(文件_), 2);
  }
  std::string 结束() {
    // Must come before descriptor 2 is switched back, or buffered text would miss the file.
    std::fflush(stderr);
    dup2(旧_, 2);
    close(旧_);
    std::string 内容;
    // Descriptor 2 shared this file's offset, which now stands at the end of the written text.
    std::rewind(文件_);
    char 块[4096];
    size_t n;
    while ((n = std::fread(块, 1, sizeof 块, 文件_)) > 0) 内容.append(块, n);
    std::fclose(文件_);
    // Null marks the capture as finished, so the destructor does not restore twice. Call 结束 at
    // most once.
    文件_ = nullptr;
    return 内容;
  }
  ~截获标准错误() {
    if (文件_ != nullptr) 结束();
  }

 private:
  std::FILE* 文件_;
  int 旧_;
};

// 整段匹配 文本 的 POSIX 扩展正则（死亡测试用它比较完整的标准错误）。
inline std::string 恰为(const std::string& 文本) {
  std::string r = "^";
  for (char c : 文本) {
    // For example, "a.b" becomes "^a\.b$"; newlines pass through unchanged.
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) r += '\\';
    r += c;
  }
  return r + "$";
}

template <typename... A>
std::string 格式(const char* f, A... a) {
  char 缓冲[2048];
  // Cuts the text after 2047 bytes.
  std::snprintf(缓冲, sizeof 缓冲, f, a...);
  return 缓冲;
}

// 在堆上（Velk_当前分配指针 处）造一个元组，元素依次是 元素。
inline 通用值 元组(std::initializer_list<通用值> 元素) {
  通用值* p = 分配槽位(元素.size());
  std::copy(元素.begin(), 元素.end(), p);
  return 元组值(p, static_cast<uint32_t>(元素.size()));
}

// 回收器的计数和设置回到启动时的样子；值栈是 栈 的前 槽位 个槽位（清成空值），栈界限在第 界限 个。
inline void 重置回收器与栈(通用值* 栈, int 槽位, int 界限) {
  垃圾回收根数量 = 0;
  垃圾回收次数 = 0;
  应扩展堆 = false;
  最大堆大小 = 0x80000000ull;
  垃圾回收调试标记 = false;
  for (int i = 0; i < 槽位; ++i) 栈[i] = 空值();
  Velk栈开始 = 栈;
  Velk栈结束 = 栈 + 槽位;
  Velk栈垃圾回收阈值 = 栈 + 界限;
}
