// 文件系统原语：整个文件的读写（写之前建好缺的文件夹）、字节串文件、删除、列出文件夹、
// 路径测试、修改时间、当前工作目录、沿 PATH 查找可执行程序。
//
// 这些调用都阻塞，直到系统做完。失败是致命错误（不是语言的异常）：多数先在标准错误写一行
// 带路径的说明，再以固定的消息停止。从系统分配器取来的缓冲区在返回前释放。
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "原语.h"
#include "堆.h"
#include "报错.h"

namespace {

constexpr size_t 目录条目初始容量 = 32;
constexpr size_t 工作目录缓冲区字节数 = 1024;
constexpr size_t 分块读取初始字节数 = 4096;
constexpr const char 默认搜索路径[] = "/usr/local/bin:/usr/bin:/bin";

// 路径参数。系统只认以零结尾的路径：含零字节的路径交给系统时会在第一个零字节处截断，
// 变成另一个文件的名字（"秘密\0.md" 通过了以 ".md" 结尾的检查，打开的却是 "秘密"）。
// 这样的路径不指任何文件，每个操作都把它当作系统调用以 EINVAL 失败，绝不截断后照做。
struct 路径参数 {
  const char* 文本;  // 字节串的字节，后面总有一个零字节
  bool 可用;         // 不含零字节
};

// Stops the process only when the value is not a byte string. A zero byte inside is merely
// recorded in the flag, so each caller must test it before handing the text to the system.
路径参数 读路径(通用值 路径, const char* 不是字符串) {
  if (!是字节串(路径)) 报错并中止(不是字符串);
  const char* 文本 = 字节串字节(路径);
  return {文本, std::memchr(文本, 0, 字节串长度(路径)) == nullptr};
}

const char* 读字节串参数(通用值 值, const char* 不是字符串) {
  if (!是字节串(值)) 报错并中止(不是字符串);
  return 字节串字节(值);
}

// 先写一行 "<说明><路径>\n"，再以 消息 停止。路径只作为数据写出，从不当作格式串。
[[noreturn]] void 路径失败(const char* 说明, const 路径参数& 路径, const char* 消息) {
  std::fputs(说明, stderr);
  std::fputs(路径.文本, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  报错并中止(消息);
}

bool 取状态(const 路径参数& 路径, struct stat* 状态) {
  if (!路径.可用) {
    // Sets errno as a failing stat would, so callers see one kind of failure.
    errno = EINVAL;
    return false;
  }
  return ::stat(路径.文本, 状态) == 0;
}

// 打开要读的文件。fopen 对文件夹也会成功，之后的读取才失败；这里把文件夹当作打不开
// （EISDIR），和以写方式打开文件夹的结果一致，而不是把它读成空串或随机的大小。
std::FILE* 打开读取(const 路径参数& 路径) {
  if (!路径.可用) {
    errno = EINVAL;
    return nullptr;
  }
  std::FILE* 文件 = std::fopen(路径.文本, "rb");
  if (文件 == nullptr) return nullptr;
  struct stat 状态;
  // Checking the open stream rather than the path means the answer concerns the very file that was
  // opened.
  if (::fstat(::fileno(文件), &状态) == 0 && S_ISDIR(状态.st_mode)) {
    std::fclose(文件);
    errno = EISDIR;
    return nullptr;
  }
  return 文件;
}

// Builds the two-slot tuple by which several primitives return a status together with its data.
通用值 二元组(通用值 甲, 通用值 乙) {
  通用值* 对 = 分配槽位(2);
  对[0] = 甲;
  对[1] = 乙;
  return 元组值(对, 2);
}

通用值 空串() { return 新建堆字节串("", 0); }

// ---- 写之前建文件夹 ----------------------------------------------------------

// 建一个文件夹（权限 0777，再由进程的文件创建掩码削减）。已经存在的文件夹算成功；
// 存在但不是文件夹时错误号改为 ENOTDIR。
bool 建一个文件夹(const char* 路径) {
  if (::mkdir(路径, 0777) == 0) return true;
  if (errno != EEXIST) return false;
  struct stat 状态;
  // stat follows symbolic links, so a link to an existing folder counts as a folder.
  if (::stat(路径, &状态) == 0 && S_ISDIR(状态.st_mode)) return true;
  errno = ENOTDIR;
  return false;
}

// 建好路径的文件夹部分（最后一个 "/" 之前的一切）的每一级。开头的 "/" 不是分隔符；
// 没有 "/" 或文件夹部分为空（直接在根下的文件）时什么也不用建。重复的和结尾的分隔符无害：
// 第二个斜线之前的前缀已经存在。失败时 errno 是原因。
bool 递归创建文件夹(const char* 路径, const char* 复制失败消息) {
  size_t n = std::strlen(路径);
  char* 副本 = static_cast<char*>(std::malloc(n + 1));
  if (副本 == nullptr) 报错并中止(复制失败消息);
  std::memcpy(副本, 路径, n + 1);
  bool 成功 = true;
  char* 末斜线 = std::strrchr(副本, '/');
  // Cutting at the last slash drops the file name: "a/b/c.txt" leaves "a/b". The loop then creates
  // "a", and the call after it creates "a/b".
  if (末斜线 != nullptr && 末斜线 != 副本) {
    *末斜线 = 0;
    // Starts at the second character so that a leading slash never yields an empty prefix. Each
    // slash is briefly replaced by a terminator and then restored.
    for (char* q = 副本 + 1; 成功 && *q != 0; ++q) {
      if (*q != '/') continue;
      *q = 0;
      成功 = 建一个文件夹(副本);
      *q = '/';
    }
    if (成功) 成功 = 建一个文件夹(副本);
  }
  // free may change errno on some systems, and the caller is promised the cause of the failure.
  int 错误 = errno;
  std::free(副本);
  errno = 错误;
  return 成功;
}

// 两个写函数的开头：建文件夹，再打开。含零字节的路径什么也不建（建的会是截断后的路径的
// 文件夹），直接按打不开处理。
std::FILE* 建文件夹后打开(const 路径参数& 路径, const char* 模式, const char* 复制失败消息,
                          const char* 打开失败消息) {
  if (!路径.可用) {
    errno = EINVAL;
    路径失败("无法打开文件：", 路径, 打开失败消息);
  }
  // 一次运行往往把许多文件写进同一个文件夹：记住上一次建好的文件夹部分，同一个就不再逐级
  // mkdir。那个文件夹在这之间被别人删掉或换成了别的东西时打开会失败，这时忘掉它，照常建过
  // 再打开一次，所以结果（包括失败时的消息）和每次都建完全一样。
  static std::string 上次建好的文件夹;
  const char* 末斜线 = std::strrchr(路径.文本, '/');
  // Holds the text before the last slash. It is empty for a bare name or a file directly under the
  // root, and an empty value never counts as already built.
  std::string 文件夹 = 末斜线 == nullptr ? std::string() : std::string(路径.文本, 末斜线);
  bool 已建 = !文件夹.empty() && 文件夹 == 上次建好的文件夹;
  if (!已建 && !递归创建文件夹(路径.文本, 复制失败消息))
    路径失败("无法递归创建文件夹：", 路径, "创建文件夹失败");
  std::FILE* 文件 = std::fopen(路径.文本, 模式);
  // Only a skipped creation earns a second attempt. This also covers a relative folder remembered
  // before the working directory changed: if it is missing in the new place, opening fails and it
  // is created there.
  if (文件 == nullptr && 已建) {
    上次建好的文件夹.clear();
    if (!递归创建文件夹(路径.文本, 复制失败消息))
      路径失败("无法递归创建文件夹：", 路径, "创建文件夹失败");
    文件 = std::fopen(路径.文本, 模式);
  }
  if (文件 == nullptr) 路径失败("无法打开文件：", 路径, 打开失败消息);
  // Remembered only after a successful open, so a folder whose file could not be opened is not
  // taken as ready next time.
  上次建好的文件夹 = std::move(文件夹);
  return 文件;
}

// ---- 读取 ------------------------------------------------------------------

// 两种读法的收尾：关文件；读错（而不是读到结尾）以失败停止；否则把读到的字节做成新串，释放缓冲。
通用值 读完收尾(std::FILE* 文件, const 路径参数& 路径, char* 缓冲, size_t 字节数) {
  // The error flag has to be read before fclose, after which the stream may no longer be used.
  bool 读错 = std::ferror(文件) != 0;
  std::fclose(文件);
  if (读错) {
    std::free(缓冲);
    路径失败("无法读取文件：", 路径, "读取文件失败");
  }
  通用值 结果 = 新建堆字节串(缓冲, 字节数);
  std::free(缓冲);
  return 结果;
}

// 量不出大小的东西（管道、设备，以及报告大小为 0 的伪文件）：分块读到结束。
通用值 分块读到结束(std::FILE* 文件, const 路径参数& 路径) {
  size_t 容量 = 分块读取初始字节数, 已读 = 0;
  char* 缓冲 = static_cast<char*>(std::malloc(容量));
  if (缓冲 == nullptr) 报错并中止("读取文件时无法分配内存");
  for (;;) {
    // The requested size is never zero, because a full buffer is enlarged before the next round. A
    // result of 0 therefore means end of file or an error, and the final step tells these apart.
    size_t r = std::fread(缓冲 + 已读, 1, 容量 - 已读, 文件);
    已读 += r;
    if (r == 0) break;
    if (已读 > 字节串长度上限) {
      std::free(缓冲);
      报错并中止("字节串长度超过运行时上限");
    }
    // Doubling keeps the copying proportional to the size: 10000 bytes pass through capacities of
    // 4096, 8192 and 16384.
    if (已读 == 容量) {
      char* 更大 = static_cast<char*>(std::realloc(缓冲, 容量 * 2));
      if (更大 == nullptr) {
        std::free(缓冲);
        报错并中止("读取文件时无法分配内存");
      }
      缓冲 = 更大;
      容量 *= 2;
    }
  }
  return 读完收尾(文件, 路径, 缓冲, 已读);
}

}  // namespace

通用值 Velk_同步读取文件(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "读取文件：路径不是字符串");
  std::FILE* 文件 = 打开读取(路径);
  if (文件 == nullptr) 路径失败("无法打开文件：", 路径, "读取文件失败");
  // Stays at -1 unless the size can be measured and the position reset; -1 and 0 both lead to
  // reading in chunks.
  long 大小 = -1;
  if (std::fseek(文件, 0, SEEK_END) == 0) {
    大小 = std::ftell(文件);
    if (std::fseek(文件, 0, SEEK_SET) != 0) 大小 = -1;
  }
  if (大小 <= 0) return 分块读到结束(文件, 路径);
  if (static_cast<uint64_t>(大小) > 字节串长度上限) {
    std::fclose(文件);
    报错并中止("字节串长度超过运行时上限");
  }
  // 直接读进结果串，一次读取，不经过中间的缓冲区。文件在量过之后变短时，结果就是读到的那些
  // 字节（复制成一个较短的新串，读满的那个丢给回收器）。读错（而不是读到结尾）不是一个较短
  // 的文件，以失败停止。
  size_t n = static_cast<size_t>(大小);
  // The object consists of a header slot followed directly by the bytes, which is why the data
  // begins at header + 1.
  通用值* 头 = 分配字节串对象(n);
  char* 目标 = reinterpret_cast<char*>(头 + 1);
  size_t 读到 = std::fread(目标, 1, n, 文件);
  bool 读错 = std::ferror(文件) != 0;
  std::fclose(文件);
  if (读错) 路径失败("无法读取文件：", 路径, "读取文件失败");
  if (读到 < n) return 新建堆字节串(目标, 读到);
  return 堆字节串值(头, static_cast<uint32_t>(n));
}

// Stricter than the text reader: a file that cannot be measured, or that ends before the measured
// size, stops the process. An empty file skips the loop and gives an empty byte string.
通用值 Velk_同步读取文件字节串(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "读取文件字节串：路径不是字符串");
  std::FILE* 文件 = 打开读取(路径);
  if (文件 == nullptr) 路径失败("无法打开文件：", 路径, "读取文件字节串失败");
  if (std::fseek(文件, 0, SEEK_END) != 0) 报错并中止("读取文件字节串时无法确定文件大小");
  long 位置 = std::ftell(文件);
  if (位置 < 0) 报错并中止("读取文件字节串时无法确定文件大小");
  uint64_t n = static_cast<uint64_t>(位置);
  // Must precede the narrowing to 32 bits below, which would otherwise silently drop the upper
  // part of the size.
  if (n > 0xFFFFFFFFull) 报错并中止("文件过大，无法读入字节串");
  if (n > 字节串长度上限) 报错并中止("字节串长度超过运行时上限");
  if (std::fseek(文件, 0, SEEK_SET) != 0) 报错并中止("读取文件字节串时无法回到文件开头");
  // 直接读进字节串：先分配，再填满。
  uint32_t 长度 = static_cast<uint32_t>(n);
  通用值* 头 = 分配字节串对象(n);
  char* 目标 = reinterpret_cast<char*>(头 + 1);
  // fread may deliver fewer bytes than asked for, so the loop continues behind those already
  // stored until n is reached.
  for (uint64_t 已读 = 0; 已读 < n;) {
    size_t r = std::fread(目标 + 已读, 1, n - 已读, 文件);
    if (r == 0) 报错并中止("读取文件字节串时未能读完整个文件");
    已读 += r;
  }
  if (std::fclose(文件) != 0) 报错并中止("关闭已读取文件失败");
  return 堆字节串值(头, 长度);
}

// ---- 写入与删除 --------------------------------------------------------------

namespace {

// 把 n 个字节全部交给流；流记下写错误时为假。字节按计数写，零字节也照写，不在那里截断。
bool 全部写入(std::FILE* 文件, const char* 字节, uint64_t n) {
  // Zero bytes to write count as success without touching the stream, so empty content leaves an
  // empty file.
  for (uint64_t 已写 = 0; 已写 < n;) {
    size_t r = std::fwrite(字节 + 已写, 1, n - 已写, 文件);
    // 没有进展，或者流已经记下了写错误（缓冲写满后刷新失败时，fwrite 仍可能收下一部分）。
    if (r == 0 || std::ferror(文件) != 0) return false;
    已写 += r;
  }
  return true;
}

}  // namespace

// Opening truncates an existing file before anything is written, so a later write failure does not
// preserve its former content.
通用值 Velk_同步写入文件(通用值 路径值, 通用值 内容) {
  路径参数 路径 = 读路径(路径值, "写入文件：路径不是字符串");
  const char* 文本 = 读字节串参数(内容, "写入文件：内容不是字符串");
  std::FILE* 文件 = 建文件夹后打开(路径, "w", "写入文件时无法复制文件名", "写入文件失败");
  if (!全部写入(文件, 文本, 字节串长度(内容))) {
    std::fclose(文件);
    路径失败("无法写入文件：", 路径, "写入文件失败");
  }
  // 缓冲里的内容在关闭时才写出：关闭失败（比如磁盘已满）就是写入失败，不能当作成功。
  if (std::fclose(文件) != 0) 路径失败("无法写入文件：", 路径, "写入文件失败");
  return 空值();
}

通用值 Velk_同步写入文件字节串(通用值 路径值, 通用值 字节串) {
  路径参数 路径 = 读路径(路径值, "写入文件字节串：路径不是字符串");
  const char* 字节 = 读字节串参数(字节串, "写入文件字节串：内容不是字节串");
  std::FILE* 文件 = 建文件夹后打开(路径, "wb", "写入文件字节串时无法复制文件名", "写入文件字节串失败");
  if (!全部写入(文件, 字节, 字节串长度(字节串))) 路径失败("无法写入文件：", 路径, "写入文件字节串失败");
  // Closing flushes the remaining buffer, so its result must be checked before success is
  // reported.
  if (std::fclose(文件) != 0) 报错并中止("关闭已写入文件失败");
  return 空值();
}

通用值 Velk_同步删除文件(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "删除文件：路径不是字符串");
  // An unusable path short-circuits the condition and never reaches remove, which would act on the
  // shortened name.
  if (!路径.可用 || std::remove(路径.文本) != 0) 路径失败("无法删除文件：", 路径, "删除文件失败");
  return 空值();
}

// ---- 文件夹 ------------------------------------------------------------------

通用值 Velk_同步列出文件夹(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "列出文件夹：路径不是字符串");
  DIR* 文件夹 = 路径.可用 ? ::opendir(路径.文本) : nullptr;
  if (文件夹 == nullptr) 路径失败("无法打开文件夹：", 路径, "无法读取文件夹");
  size_t 容量 = 目录条目初始容量, 数量 = 0;
  通用值* 名字表 = static_cast<通用值*>(std::malloc(容量 * sizeof(通用值)));
  if (名字表 == nullptr) {
    ::closedir(文件夹);
    报错并中止("无法分配目录条目");
  }
  int 错误;
  for (;;) {
    // 读到结尾和读错都返回空指针，只能靠每次读之前清零的错误号区分。
    errno = 0;
    struct dirent* 条目 = ::readdir(文件夹);
    if (条目 == nullptr) {
      // Saved at once, because closedir and free could overwrite errno before it is examined.
      错误 = errno;
      break;
    }
    if (数量 == 容量) {
      // 数组的元素数占元组计数的 32 位。
      if (容量 * 2 > 0xFFFFFFFFull) {
        ::closedir(文件夹);
        std::free(名字表);
        报错并中止("目录条目过多");
      }
      auto* 更大 = static_cast<通用值*>(std::realloc(名字表, 容量 * 2 * sizeof(通用值)));
      if (更大 == nullptr) {
        ::closedir(文件夹);
        std::free(名字表);
        报错并中止("无法扩展目录条目");
      }
      名字表 = 更大;
      容量 *= 2;
    }
    // 名字直接做成堆字节串；原语不回收，所以表里的值在返回前一直有效。
    名字表[数量++] = 新建堆字节串(条目->d_name, std::strlen(条目->d_name));
  }
  ::closedir(文件夹);
  if (错误 != 0) {
    std::free(名字表);
    报错并中止("读取目录条目失败");
  }
  uint32_t n = static_cast<uint32_t>(数量);
  // The final slots are allocated once the number is known; the growing table is only a temporary
  // malloc buffer and is freed after the copy.
  通用值* 元素表 = n == 0 ? nullptr : 分配槽位(n);
  for (uint32_t i = 0; i < n; ++i) 元素表[i] = 名字表[i];
  std::free(名字表);
  return 二元组(元组值(元素表, n), 原语整数值(n));
}

// ---- 路径测试与修改时间 --------------------------------------------------------

通用值 Velk_路径是文件夹(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "判断路径是否为文件夹：路径不是字符串");
  struct stat 状态;
  // A missing path is fatal here rather than a negative answer; callers that expect absence need
  // the existence test instead.
  if (!取状态(路径, &状态)) 路径失败("无法读取路径状态：", 路径, "判断路径是否为文件夹失败");
  return 爻值(S_ISDIR(状态.st_mode));
}

通用值 Velk_路径是普通文件(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "判断路径是否为普通文件：路径不是字符串");
  struct stat 状态;
  if (!取状态(路径, &状态)) 路径失败("无法读取路径状态：", 路径, "判断路径是否为普通文件失败");
  return 爻值(S_ISREG(状态.st_mode));
}

通用值 Velk_路径存在(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "判断路径是否存在：路径不是字符串");
  struct stat 状态;
  // Any stat failure gives false, including a denied folder on the way or a symbolic link whose
  // target is gone.
  return 爻值(取状态(路径, &状态));
}

通用值 Velk_获取文件修改时间(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "获取文件修改时间：路径不是字符串");
  struct stat 状态;
  if (!取状态(路径, &状态)) 路径失败("无法读取文件状态：", 路径, "获取文件修改时间失败");
  // 只取修改时间的整秒部分。
  return 原语整数值(static_cast<int64_t>(状态.st_mtime));
}

// ---- 工作目录 ----------------------------------------------------------------

通用值 Velk_获取当前工作目录(通用值) {
  char* 缓冲 = static_cast<char*>(std::malloc(工作目录缓冲区字节数));
  if (缓冲 == nullptr) 报错并中止("无法为当前工作目录分配路径缓冲区");
  if (::getcwd(缓冲, 工作目录缓冲区字节数) == nullptr) {
    std::free(缓冲);
    报错并中止("无法获取当前工作目录");
  }
  通用值 结果 = 新建堆字节串(缓冲, std::strlen(缓冲));
  std::free(缓冲);
  return 结果;
}

// Failure is returned, not fatal: the pair holds 0 and an empty string on success, otherwise the
// error number and the system's text for it.
通用值 Velk_切换当前工作目录(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "切换当前工作目录：路径不是字符串");
  int 错误 = 0;
  if (!路径.可用) 错误 = EINVAL;
  else if (::chdir(路径.文本) != 0) 错误 = errno;
  if (错误 == 0) return 二元组(原语整数值(0), 空串());
  const char* 说明 = std::strerror(错误);
  return 二元组(原语整数值(错误), 新建堆字节串(说明, std::strlen(说明)));
}

// ---- 可执行程序 --------------------------------------------------------------

namespace {

bool 是可执行文件(const char* 路径) {
  struct stat 状态;
  // The regular-file test is needed because folders usually carry execute permission too, which
  // there means permission to enter.
  return ::stat(路径, &状态) == 0 && S_ISREG(状态.st_mode) && ::access(路径, X_OK) == 0;
}

// 候选路径：前缀、"/"、名字。
char* 拼候选(const char* 前缀, size_t 前缀长, const char* 名字, size_t 名字长) {
  // Room for the prefix, a slash, the name and the terminator: "." and "ls" need 1 + 1 + 2 + 1 = 5
  // bytes. The caller owns the buffer.
  char* 候选 = static_cast<char*>(std::malloc(前缀长 + 1 + 名字长 + 1));
  if (候选 == nullptr) 报错并中止("查找可执行程序时无法分配内存");
  std::memcpy(候选, 前缀, 前缀长);
  候选[前缀长] = '/';
  // The extra byte copies the terminator of the name, so the candidate needs none of its own.
  std::memcpy(候选 + 前缀长 + 1, 名字, 名字长 + 1);
  return 候选;
}

通用值 找到(const char* 路径) { return 二元组(爻值(true), 新建堆字节串(路径, std::strlen(路径))); }

通用值 没找到() { return 二元组(爻值(false), 空串()); }

// 试一个候选；可执行时给出结果，否则释放它。
bool 试候选(char* 候选, 通用值* 结果) {
  bool 可以 = 是可执行文件(候选);
  // The result copies the path, so it must be built before the candidate is freed.
  if (可以) *结果 = 找到(候选);
  std::free(候选);
  return 可以;
}

}  // namespace

通用值 Velk_路径可执行(通用值 路径值) {
  路径参数 路径 = 读路径(路径值, "判断路径是否可执行：路径不是字符串");
  return 爻值(路径.可用 && 是可执行文件(路径.文本));
}

// Returns a pair of a found flag and a path, with an empty path when nothing matches. The first
// executable candidate wins, so the order of the search decides between programs of the same name.
通用值 Velk_查找可执行程序(通用值 名字值) {
  路径参数 名字 = 读路径(名字值, "查找可执行程序：名字不是字符串");
  if (!名字.可用) return 没找到();
  // 含 "/" 的名字是路径：只看它自己，不搜索。
  if (std::strchr(名字.文本, '/') != nullptr)
    return 是可执行文件(名字.文本) ? 找到(名字.文本) : 没找到();
  size_t 名字长 = std::strlen(名字.文本);
  通用值 结果;
  // 当前工作目录在搜索列表之前。
  if (试候选(拼候选(".", 1, 名字.文本, 名字长), &结果)) return 结果;
  const char* 列表 = std::getenv("PATH");
  // Applies only when PATH is unset. A PATH set to the empty string is one empty entry, meaning
  // the working directory.
  if (列表 == nullptr) 列表 = 默认搜索路径;
  for (const char* 项 = 列表;; ) {
    const char* 冒号 = std::strchr(项, ':');
    // Entries are measured in place, without changing the environment's string: "/bin:/opt" gives
    // lengths 4 and 4.
    size_t 项长 = 冒号 == nullptr ? std::strlen(项) : static_cast<size_t>(冒号 - 项);
    // 空的一项代表当前工作目录。
    char* 候选 = 项长 == 0 ? 拼候选(".", 1, 名字.文本, 名字长) : 拼候选(项, 项长, 名字.文本, 名字长);
    if (试候选(候选, &结果)) return 结果;
    // The last entry has no colon, so the loop ends only after that entry was tried; a trailing
    // colon therefore adds one empty entry.
    if (冒号 == nullptr) break;
    项 = 冒号 + 1;
  }
  return 没找到();
}
