// 汉字文本转无调拼音和拼音首字母。
//
// 转写服务在程序之外：这里用 ICU（libicuuc 和 libicui18n），在第一次调用时用 dlopen 加载
// （局部、延迟绑定），构建时不需要它的头文件——下面按 ICU 文档里的 C 签名自己声明用到的
// 几个函数，经 dlsym 取得。每个进程只尝试加载一次：加载失败不再重试，以后的调用都走后备。
// 转写器 "Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC" 先把文本转成拉丁字母（汉字得到
// 带声调的拼音，音节之间有空格），再分解并去掉附加符号。加载的库、取得的函数和打开的转写器
// 在整个进程里保留，从不释放。
//
// 转写的任何一步失败（找不到函数、打不开转写器、文本不是合法的 UTF-8、文本太长、缓冲区
// 取不到）都不是错误：静静地改用内置的后备。
//
// 环境变量 VK_PINYIN_FALLBACK 设为非空且不是 "0" 时，每次调用都直接用后备（测试和比较两条路
// 用；每次调用时读取，所以同一个进程里可以切换）。
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "原语.h"
#include "原语内部.h"
#include "报错.h"

using namespace 原语内部;

namespace {

// ---- ICU 的 C 接口（按文档的签名声明） ------------------------------------------------

using UChar = char16_t;
using UErrorCode = int;  // 枚举：0 成功，负数是警告，正数是失败
constexpr UErrorCode U_ZERO_ERROR = 0;
constexpr UErrorCode U_BUFFER_OVERFLOW_ERROR = 15;
constexpr int UTRANS_FORWARD = 0;  // UTransDirection
inline bool 失败(UErrorCode e) { return e > U_ZERO_ERROR; }

struct UTransliterator;

// UTransliterator* utrans_openU(const UChar* id, int32_t idLength, UTransDirection dir,
//     const UChar* rules, int32_t rulesLength, UParseError* parseError, UErrorCode* pErrorCode)
using 打开转写器函数 = UTransliterator* (*)(const UChar*, int32_t, int, const UChar*, int32_t,
                                            void*, UErrorCode*);
// void utrans_transUChars(const UTransliterator* trans, UChar* text, int32_t* textLength,
//     int32_t textCapacity, int32_t start, int32_t* limit, UErrorCode* status)
using 转写函数 = void (*)(const UTransliterator*, UChar*, int32_t*, int32_t, int32_t, int32_t*,
                          UErrorCode*);
// UChar* u_strFromUTF8(UChar* dest, int32_t destCapacity, int32_t* pDestLength,
//     const char* src, int32_t srcLength, UErrorCode* pErrorCode)
using 从UTF8函数 = UChar* (*)(UChar*, int32_t, int32_t*, const char*, int32_t, UErrorCode*);
// char* u_strToUTF8(char* dest, int32_t destCapacity, int32_t* pDestLength,
//     const UChar* src, int32_t srcLength, UErrorCode* pErrorCode)
using 到UTF8函数 = char* (*)(char*, int32_t, int32_t*, const UChar*, int32_t, UErrorCode*);

constexpr char16_t 转写器名[] = u"Any-Latin; NFD; [:Nonspacing Mark:] Remove; NFC";

struct 转写服务 {
  转写函数 转写;
  从UTF8函数 从UTF8;
  到UTF8函数 到UTF8;
  UTransliterator* 转写器;
};

// ICU 的函数名带版本后缀（utrans_openU_72）；不改名构建的 ICU 用不带后缀的名字。
void* 取函数(void* 库, const char* 名, int 版本) {
  if (版本 > 0) {
    char 全名[64];
    std::snprintf(全名, sizeof 全名, "%s_%d", 名, 版本);
    if (void* f = dlsym(库, 全名)) return f;
  }
  return dlsym(库, 名);
}

// 在一对已经打开的库里取函数、打开转写器；缺任何一样返回假。
bool 准备服务(void* 通用库, void* 国际化库, int 版本, 转写服务* 服务) {
  auto 打开 = reinterpret_cast<打开转写器函数>(取函数(国际化库, "utrans_openU", 版本));
  服务->转写 = reinterpret_cast<转写函数>(取函数(国际化库, "utrans_transUChars", 版本));
  服务->从UTF8 = reinterpret_cast<从UTF8函数>(取函数(通用库, "u_strFromUTF8", 版本));
  服务->到UTF8 = reinterpret_cast<到UTF8函数>(取函数(通用库, "u_strToUTF8", 版本));
  if (打开 == nullptr || 服务->转写 == nullptr || 服务->从UTF8 == nullptr || 服务->到UTF8 == nullptr)
    return false;
  UErrorCode e = U_ZERO_ERROR;
  int32_t 名长 = static_cast<int32_t>(sizeof 转写器名 / sizeof 转写器名[0]) - 1;
  服务->转写器 = 打开(转写器名, 名长, UTRANS_FORWARD, nullptr, 0, nullptr, &e);
  return !失败(e) && 服务->转写器 != nullptr;
}

// 打开一对库并准备服务；不成就关掉打开了的库。
bool 试加载(const char* 通用名, const char* 国际化名, int 版本, 转写服务* 服务) {
  void* 通用库 = dlopen(通用名, RTLD_LOCAL | RTLD_LAZY);
  if (通用库 == nullptr) return false;
  void* 国际化库 = dlopen(国际化名, RTLD_LOCAL | RTLD_LAZY);
  if (国际化库 != nullptr && 准备服务(通用库, 国际化库, 版本, 服务)) return true;
  if (国际化库 != nullptr) dlclose(国际化库);
  dlclose(通用库);
  return false;
}

// 先试带版本号的库名（从新到旧），最后试不带版本号的开发用链接。
bool 加载ICU(转写服务* 服务) {
  for (int 版本 = 99; 版本 >= 50; --版本) {
    char 通用名[32], 国际化名[32];
    std::snprintf(通用名, sizeof 通用名, "libicuuc.so.%d", 版本);
    std::snprintf(国际化名, sizeof 国际化名, "libicui18n.so.%d", 版本);
    if (试加载(通用名, 国际化名, 版本, 服务)) return true;
  }
  return 试加载("libicuuc.so", "libicui18n.so", 0, 服务);
}

// 每个进程只加载一次；得到可用的服务或空指针。
const 转写服务* 系统转写服务() {
  static 转写服务 框架存储;
  static const 转写服务* 框架 = nullptr;
  static bool 已尝试加载 = false;
  if (!已尝试加载) {
    已尝试加载 = true;
    if (加载ICU(&框架存储)) 框架 = &框架存储;
  }
  return 框架;
}

bool 只用后备() {
  const char* v = std::getenv("VK_PINYIN_FALLBACK");
  return v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0;
}

// POSIX 默认区域的字母和数字：只有 ASCII。
constexpr bool 是字母数字(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
constexpr char 小写(unsigned char c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
}

// 拉丁文本的过滤，可以就地进行（出 ≤ 入）：字母数字转小写留下，其余字节都去掉；首字母模式下
// 只留每段连续字母数字的第一个字节。返回留下的字节数。
uint64_t 过滤拉丁文本(const char* 入, uint64_t n, char* 出, int 首字母) {
  uint64_t j = 0;
  bool 前一个是字母数字 = false;
  for (uint64_t k = 0; k < n; ++k) {
    unsigned char c = static_cast<unsigned char>(入[k]);
    bool 是 = 是字母数字(c);
    if (是 && !(首字母 && 前一个是字母数字)) 出[j++] = 小写(c);
    前一个是字母数字 = 是;
  }
  return j;
}

// 用系统的转写服务；任何一步失败返回假（调用者改用后备），不留下任何缓冲区。
bool 系统转拼音(const char* 文本, int 首字母, 通用值* 结果) {
  const 转写服务* 框架 = 系统转写服务();
  if (框架 == nullptr) return false;
  size_t 字节数 = std::strlen(文本);
  // ICU 的长度是 32 位；转写可能把每个 UTF-16 单元变长好几倍，太长的文本交给后备。
  if (字节数 > (INT32_MAX - 64) / 8) return false;
  int32_t 源长 = static_cast<int32_t>(字节数);

  UErrorCode e = U_ZERO_ERROR;
  int32_t 单元数 = 0;
  框架->从UTF8(nullptr, 0, &单元数, 文本, 源长, &e);
  if (失败(e) && e != U_BUFFER_OVERFLOW_ERROR) return false;  // 不是合法的 UTF-8

  // 先按四倍加余量试；放不下时 ICU 报出需要的长度，按它从头再做一次。
  int32_t 容量 = 单元数 * 4 + 16;
  系统缓冲<UChar> 缓冲;
  int32_t 长 = 0;
  for (int 次 = 0;; ++次) {
    缓冲 = 分配系统缓冲<UChar>(static_cast<size_t>(容量));
    if (缓冲 == nullptr) return false;
    e = U_ZERO_ERROR;
    框架->从UTF8(缓冲.get(), 容量, &长, 文本, 源长, &e);
    if (失败(e)) break;
    int32_t 界限 = 长;
    框架->转写(框架->转写器, 缓冲.get(), &长, 容量, 0, &界限, &e);
    if (e == U_BUFFER_OVERFLOW_ERROR && 次 == 0 && 长 > 容量 && 长 < INT32_MAX - 16) {
      容量 = 长 + 16;
      continue;
    }
    break;
  }
  if (失败(e)) return false;

  int32_t 拉丁长 = 0;
  e = U_ZERO_ERROR;
  框架->到UTF8(nullptr, 0, &拉丁长, 缓冲.get(), 长, &e);
  if (失败(e) && e != U_BUFFER_OVERFLOW_ERROR) return false;
  系统缓冲<char> 拉丁 = 分配系统缓冲<char>(static_cast<size_t>(拉丁长) + 1);
  if (拉丁 == nullptr) return false;
  e = U_ZERO_ERROR;
  框架->到UTF8(拉丁.get(), 拉丁长 + 1, &拉丁长, 缓冲.get(), 长, &e);
  if (失败(e)) return false;

  uint64_t 留下 = 过滤拉丁文本(拉丁.get(), static_cast<uint64_t>(拉丁长), 拉丁.get(), 首字母);
  *结果 = 新建串(拉丁.get(), 留下);
  return true;
}

// 后备：ASCII 字母数字转小写留下，其余 ASCII 字节去掉；一个非 ASCII 的字节连同它的首位
// 宣告的后续字节一起跳过（110xxxxx 共两个，1110xxxx 三个，11110xxx 四个，其余一个）。
// 宣告的字节数超出文本时（结尾截断的序列）走到结尾就停，不越过结尾的零字节去读。
// 两种模式结果相同。
通用值 后备转拼音(const char* 文本) {
  size_t n = std::strlen(文本);
  系统缓冲<char> 出 = 分配系统缓冲<char>(n + 1);
  if (出 == nullptr) 报错并中止("无法为拉丁拼写分配内存");
  uint64_t j = 0;
  for (size_t k = 0; k < n;) {
    unsigned char c = static_cast<unsigned char>(文本[k]);
    if (c < 0x80) {
      if (是字母数字(c)) 出[j++] = 小写(c);
      ++k;
      continue;
    }
    size_t 跳 = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    k += 跳;  // 越过 n 时循环结束：只读 k < n 处的字节
  }
  return 新建串(出.get(), j);
}

}  // namespace

bool 拼音系统转写可用() { return 系统转写服务() != nullptr; }

通用值 拼写转Velk值(const char* 文本, int 首字母) {
  通用值 结果;
  if (!只用后备() && 系统转拼音(文本, 首字母, &结果)) return 结果;
  return 后备转拼音(文本);
}

通用值 Velk_字符串转无调拼音(通用值 串) {
  return 拼写转Velk值(读串(串, "字符串转无调拼音：参数不是字符串").字节, 0);
}

通用值 Velk_字符串转拼音首字母(通用值 串) {
  return 拼写转Velk值(读串(串, "字符串转拼音首字母：参数不是字符串").字节, 1);
}
