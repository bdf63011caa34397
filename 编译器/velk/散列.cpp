// SHA-256（FIPS 180-4）。
#include "散列.h"

#include <algorithm>
#include <cstring>

namespace velk {

namespace {

// Turns bytes fed in pieces of any length into a SHA-256 digest. 加 gathers input in a 64-byte
// buffer and hands each full block to 压缩, which mixes it into the eight state words; 十六进制 sends
// the padding down the same path and prints those words. The state, the buffer fill and the total
// length carry over between calls, so how the input is split does not change the digest.
constexpr uint32_t 常数[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31: with 0 the left shift would be by 32, which is undefined for a 32-bit value.
inline uint32_t 右转(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

散列器::散列器() {
  static const uint32_t 初值[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                   0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(状态_, 初值, sizeof 状态_);
}

void 散列器::压缩(const uint8_t* 块) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = (uint32_t{块[4 * i]} << 24) | (uint32_t{块[4 * i + 1]} << 16) | (uint32_t{块[4 * i + 2]} << 8) |
           uint32_t{块[4 * i + 3]};
  // Each word needs w[i - 16] to w[i - 2], so the table is filled upwards.
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = 右转(w[i - 15], 7) ^ 右转(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = 右转(w[i - 2], 17) ^ 右转(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = 状态_[0], b = 状态_[1], c = 状态_[2], d = 状态_[3];
  uint32_t e = 状态_[4], f = 状态_[5], g = 状态_[6], h = 状态_[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t S1 = 右转(e, 6) ^ 右转(e, 11) ^ 右转(e, 25);
    uint32_t ch = (e & f) ^ (~e & g);
    uint32_t t1 = h + S1 + ch + 常数[i] + w[i];
    uint32_t S0 = 右转(a, 2) ^ 右转(a, 13) ^ 右转(a, 22);
    uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
    uint32_t t2 = S0 + maj;
    // The moves run from h down to a, so each variable takes its neighbour's value from before
    // this round.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  状态_[0] += a;
  状态_[1] += b;
  状态_[2] += c;
  状态_[3] += d;
  状态_[4] += e;
  状态_[5] += f;
  状态_[6] += g;
  状态_[7] += h;
}

void 散列器::加(const void* 数据, size_t 长度) {
  const uint8_t* p = static_cast<const uint8_t*>(数据);
  总长_ += 长度;
  while (长度 > 0) {
    // With 60 bytes buffered and 10 given, the first pass copies 4 and compresses, the second
    // buffers 6.
    size_t n = std::min(长度, sizeof 缓冲_ - 缓冲长_);
    std::memcpy(缓冲_ + 缓冲长_, p, n);
    缓冲长_ += n;
    p += n;
    长度 -= n;
    if (缓冲长_ == sizeof 缓冲_) {
      压缩(缓冲_);
      缓冲长_ = 0;
    }
  }
}

void 散列器::加段(const std::string& 文本) {
  // "ab" then "c" feeds 2:ab1:c, while "a" then "bc" feeds 1:a2:bc.
  std::string 长度 = std::to_string(文本.size()) + ":";
  加(长度);
  加(文本);
}

std::string 散列器::十六进制() {
  // Taken before the padding, because 加 counts padding bytes into 总长_ too.
  uint64_t 位数 = 总长_ * 8;
  uint8_t 填充 = 0x80;
  加(&填充, 1);
  // Zeros stop at 56 to leave 8 bytes for the length. If the fill is already 60, they complete
  // that block and run on to 56 in the next.
  uint8_t 零 = 0;
  while (缓冲长_ != 56) 加(&零, 1);
  uint8_t 长[8];
  for (int i = 0; i < 8; ++i) 长[i] = static_cast<uint8_t>(位数 >> (56 - 8 * i));
  // Brings the fill to exactly 64, so 加 compresses the last block before the state is read.
  加(长, 8);
  static const char 数字[] = "0123456789abcdef";
  std::string r;
  for (uint32_t v : 状态_)
    for (int k = 28; k >= 0; k -= 4) r += 数字[(v >> k) & 0xF];
  return r;
}

}  // namespace velk
