// 测试用的小工具：截获标准错误、把一段文本变成只匹配它自己的正则（给死亡测试做逐字节比较）。
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

// 在作用域内把文件描述符 2 重定向到临时文件；结束() 取回写出的内容。
class 截获标准错误 {
 public:
  截获标准错误() {
    std::fflush(stderr);
    文件_ = std::tmpfile();
    旧_ = dup(2);
    dup2(fileno(文件_), 2);
  }
  std::string 结束() {
    std::fflush(stderr);
    dup2(旧_, 2);
    close(旧_);
    std::string 内容;
    std::rewind(文件_);
    char 块[4096];
    size_t n;
    while ((n = std::fread(块, 1, sizeof 块, 文件_)) > 0) 内容.append(块, n);
    std::fclose(文件_);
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
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) r += '\\';
    r += c;
  }
  return r + "$";
}

template <typename... A>
std::string 格式(const char* f, A... a) {
  char 缓冲[2048];
  std::snprintf(缓冲, sizeof 缓冲, f, a...);
  return 缓冲;
}
