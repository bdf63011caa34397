// SHA-256：velk 的缓存键。一个增量的散列器，和十六进制的摘要。
#pragma once

#include <cstdint>
#include <string>

namespace velk {

// An incremental hasher: call 加 or 加段 any number of times, then 十六进制 once; bytes short of a full
// block wait in 缓冲_.
class 散列器 {
 public:
  散列器();
  void 加(const void* 数据, size_t 长度);
  void 加(const std::string& 文本) { 加(文本.data(), 文本.size()); }
  // 带长度地加一段：几段拼起来的结果不会因为分界不同而相同。
  void 加段(const std::string& 文本);
  // 64 个十六进制数字；之后不能再加。
  std::string 十六进制();

 private:
  void 压缩(const uint8_t* 块);
  uint32_t 状态_[8];
  uint8_t 缓冲_[64];
  size_t 缓冲长_ = 0;
  uint64_t 总长_ = 0;
};

}  // namespace velk
