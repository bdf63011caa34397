// velk：一个命令编译并运行 Velk 程序。
//
//   velk 运行 程序.velk 参数…      编译（有缓存就不编译）并运行；退出状态、标准输出和标准错误原样是程序的
//   velk 编译 程序.velk [-o 输出]  写出本机程序
//
// 程序由主文件和它（递归地）导入的别的模块组成：模块根是主文件所在的文件夹，模块 a/b 是根下的
// a/b.velk；标准库的模块来自装好的标准库（velk 从 <前缀>/bin 运行时是 <前缀>/share/velk），从构建
// 目录运行时是源码树里的。velkc 写 C++（编译错误原样由它写出，状态 1），clang++ 把它和装好的
// 运行时、标准库、main 的静态库链接成本机程序。
//
// 缓存：$XDG_CACHE_HOME/velk（没有设时 ~/.cache/velk）下每个程序一个条目，名字是这些内容的
// SHA-256：程序的每个模块（模块路径和内容）、全部标准库源文件、velkc、三个静态库、运行时的头文件、
// 编译生成的 C++ 的选项。内容一样就直接运行条目里的程序，不再编译。条目先在一个临时文件夹里建好再改名，
// 两个 velk 同时编同一个程序也不会看到半个条目；被杀掉的 velk 留下的临时文件夹一天之后删掉。
// C++ 编译器本身不在键里（它不改变程序的意思），所以有缓存的程序在没有 clang++ 的机器上也能运行。
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "散列.h"
#include "编译器.h"

namespace fs = std::filesystem;
using namespace velk;

// Turns a Velk main file into a native executable, then either replaces itself with it or copies
// it out. Both commands go through 准备程序, which locates the tools, gathers the modules, hashes them
// into a cache key and returns the stored executable when there is one. On a miss it runs velkc
// and then the C++ compiler in a temporary folder that becomes the cache entry by a rename.
// Failures that leave no way forward print a message and end the process on the spot, so callers
// do not handle them.
extern char** environ;

namespace {

const char* const 总用法 =
    "用法：velk 运行 程序.velk [参数…]\n"
    "      velk 编译 程序.velk [-o 输出]\n"
    "      velk --help | velk 运行 --help | velk 编译 --help\n"
    "\n"
    "编译并运行一个 Velk 程序。程序是主文件和它导入的模块：模块根是主文件所在的文件夹，模块 a/b 是\n"
    "根下的 a/b.velk；标准库用装好的那一份。编译好的程序放在缓存里（$XDG_CACHE_HOME/velk，没有设时\n"
    "~/.cache/velk），源文件、编译器和库都没变时不再编译。\n"
    "\n"
    "  运行   编译（或取缓存），然后运行程序；退出状态、标准输出和标准错误都是程序自己的\n"
    "  编译   写出本机程序（-o 给出路径，默认是当前文件夹里与主文件同名、去掉 .velk 的文件）\n"
    "\n"
    "C++ 编译器：环境变量 VELK_CXX，否则构建时用的那个，否则 PATH 上的 clang++（或 clang++-<版本>）。\n"
    "退出状态：运行时是程序的；编译错误 1（velkc 写出 文件:行:列: 错误：…）；找不到编译器等失败 1；\n"
    "用法错误 2。\n";

const char* const 运行用法 =
    "用法：velk 运行 程序.velk [参数…]\n"
    "\n"
    "编译（源文件、编译器和库都没变时用缓存）并运行程序。程序.velk 之后的一切都是程序的参数；\n"
    "程序看到的程序名是 程序.velk 的写法。退出状态、标准输出和标准错误原样是程序的；编译错误时\n"
    "velkc 的消息写在标准错误上，状态 1。\n";

const char* const 编译用法 =
    "用法：velk 编译 程序.velk [-o 输出]\n"
    "\n"
    "把程序编译成本机程序，写到 输出（默认是当前文件夹里主文件去掉 .velk 的名字）。编译错误时\n"
    "velkc 的消息写在标准错误上，状态 1。\n";

[[noreturn]] void 失败(const std::string& 消息, int 状态 = 1) {
  std::cerr << "velk：" << 消息 << "\n";
  std::exit(状态);
}

[[noreturn]] void 用法错误(const std::string& 消息, const char* 用法) {
  std::cerr << "velk：" << 消息 << "\n" << 用法;
  std::exit(2);
}

std::optional<std::string> 读文件(const fs::path& 路径) {
  std::ifstream in(路径, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  // Copying an empty file sets the fail bit on ss, not on in, so an empty file yields an empty
  // string; only a real read error yields nullopt.
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool 可执行(const fs::path& p) {
  std::error_code ec;
  // The file type is checked as well, because access with X_OK also succeeds on searchable
  // directories.
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// ---- 装好的与构建目录里的 ---------------------------------------------------------------

struct 布局 {
  // 库根 is the parent of the 标准库 folder, so that relative paths below it begin with 标准库/.
  fs::path velkc, 库根, 头文件, 运行时库, 标准库库, 主函数库;
};

fs::path 自己的路径() {
  std::error_code ec;
  // The link names the running binary itself, so the result does not depend on argv[0] or on how
  // PATH found it.
  fs::path p = fs::read_symlink("/proc/self/exe", ec);
  if (ec) 失败("找不到自己的位置（/proc/self/exe）：" + ec.message());
  return p;
}

// 从 <前缀>/bin/velk 运行时用 <前缀> 下装好的；否则是构建目录里的 velk，用构建时记下的路径。
布局 找布局() {
  fs::path 目录 = 自己的路径().parent_path();
  fs::path 前缀 = 目录.parent_path();
  布局 b;
  // Both signs are required. For /usr/local/bin/velk the prefix is /usr/local, with the library
  // looked for in /usr/local/share/velk/标准库.
  if (fs::is_directory(前缀 / "share/velk/标准库") && 可执行(目录 / "velkc")) {
    b.velkc = 目录 / "velkc";
    b.库根 = 前缀 / "share/velk";
    b.头文件 = 前缀 / "include/velk";
    b.运行时库 = 前缀 / "lib/libvelk_runtime.a";
    b.标准库库 = 前缀 / "lib/libvelk_stdlib.a";
    b.主函数库 = 前缀 / "lib/libvelk_main.a";
  } else {
    b.velkc = VELK_BUILD_VELKC;
    b.库根 = VELK_BUILD_LIBRARY_ROOT;
    b.头文件 = VELK_BUILD_INCLUDE;
    b.运行时库 = VELK_BUILD_RUNTIME;
    b.标准库库 = VELK_BUILD_STDLIB;
    b.主函数库 = VELK_BUILD_MAIN;
  }
  // Tested before any hashing or compiling, so a gap is reported by the path of the missing file.
  for (const fs::path& p : {b.velkc, b.运行时库, b.标准库库, b.主函数库})
    if (std::error_code ec; !fs::exists(p, ec)) 失败("缺少 " + p.string() + "（Velk 没有装完整，或者构建目录里还没有构建它）");
  return b;
}

// PATH 上第一个可执行的 名；没有时是空路径。
fs::path 在PATH上找(const fs::path& 名) {
  if (const char* path = std::getenv("PATH")) {
    std::stringstream ss(path);
    // Empty PATH entries, which a shell takes as the current folder, are skipped.
    for (std::string d; std::getline(ss, d, ':');)
      if (!d.empty() && 可执行(fs::path(d) / 名)) return fs::path(d) / 名;
  }
  return {};
}

// 编译生成的 C++ 要 clang++：VELK_CXX，构建时用的编译器，PATH 上的 clang++、clang++-<版本>。
fs::path 找编译器() {
  // An empty value counts as unset. One with a slash is taken as a path, and a bare name is
  // searched on PATH. A value that leads nowhere stops the program instead of falling back to
  // another compiler.
  if (const char* v = std::getenv("VELK_CXX"); v && *v) {
    fs::path p = v;
    if (p.is_absolute() || p.has_parent_path()) {
      if (可执行(p)) return p;
    } else if (fs::path 找到 = 在PATH上找(p); !找到.empty()) {
      return 找到;
    }
    失败(std::string("环境变量 VELK_CXX 给的 C++ 编译器 ") + v + " 不存在或不能执行");
  }
  if (fs::path p = VELK_BUILD_CXX; p.is_absolute() && 可执行(p)) return p;
  std::vector<std::string> 名字 = {"clang++"};
  // Newer versions are tried first, from clang++-30 down to clang++-11, and only after plain
  // clang++.
  for (int v = 30; v >= 11; --v) 名字.push_back("clang++-" + std::to_string(v));
  for (const auto& 名 : 名字)
    if (fs::path 找到 = 在PATH上找(名); !找到.empty()) return 找到;
  失败("找不到 C++ 编译器 clang++：编译生成的 C++ 要用它（代码里有 [[clang::musttail]]）。"
       "请安装 clang（例如 apt-get install clang），或用环境变量 VELK_CXX 给出它的路径");
}

// ---- 程序的模块 --------------------------------------------------------------------------

struct 源 {
  std::string 模块路径;
  fs::path 文件;
  std::string 内容;
};

// 标准库：库根/标准库 下的每个 .velk（模块路径按字面相对于库根），按模块路径排序。
std::vector<源> 标准库源(const fs::path& 库根) {
  std::vector<源> r;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(库根 / "标准库", fs::directory_options::follow_directory_symlink, ec), 尾;
       !ec && it != 尾; it.increment(ec)) {
    if (it->path().extension() != ".velk" || !it->is_regular_file()) continue;
    std::string 相对 = it->path().lexically_relative(库根).generic_string();
    auto 内容 = 读文件(it->path());
    if (!内容) 失败("读不了标准库的源文件 " + it->path().string());
    // Drops the five bytes of ".velk": 标准库/甲.velk becomes module 标准库/甲.
    r.push_back({相对.substr(0, 相对.size() - 5), it->path(), *内容});
  }
  // The loop stops both at the end and on an error; ec tells the two apart, so a partly listed
  // library is not used.
  if (ec) 失败("列不出标准库的文件夹 " + (库根 / "标准库").string() + "：" + ec.message());
  // Directory order is unspecified, and the cache key depends on the order in which the sources
  // are hashed.
  std::sort(r.begin(), r.end(), [](const 源& a, const 源& b) { return a.模块路径 < b.模块路径; });
  return r;
}

// 从主文件起，按 (导入 …) 和 (转出 …) 找到程序的别的模块（根下的 <模块路径>.velk），
// 被导入的排在导入它的前面（velkc 要求应用模块只导入排在前面的）。读不懂的文件照样收下：
// velkc 会读到同样的错误并照原样报告。不存在的模块也留给 velkc 报告。
void 收集(const std::string& 模块路径, const fs::path& 文件, const fs::path& 根, const std::set<std::string>& 库,
          std::set<std::string>& 见过, std::vector<源>& 结果) {
  // Marked before its imports are followed, so a cycle such as a → b → a ends at the second a.
  见过.insert(模块路径);
  auto 内容 = 读文件(文件);
  if (!内容) 失败("读不了源文件 " + 文件.string());
  try {
    源文件 s = 读取源文件(模块路径 + ".velk", *内容);
    for (const 节点& n : s.顶层) {
      // Child 0 is the form's head and child 1 the module name; any other shape is ignored here.
      if (!(n.是形式("导入") || n.是形式("转出")) || n.子.size() < 2 || !n.子[1].是符号()) continue;
      const std::string& 目标 = n.子[1].文本;
      // Library names win: a program file with the same module path is not collected.
      if (库.count(目标) || 见过.count(目标)) continue;
      fs::path f = 根 / (目标 + ".velk");
      if (std::error_code ec; !fs::is_regular_file(f, ec)) continue;
      收集(目标, f, 根, 库, 见过, 结果);
    }
  } catch (const 编译错误&) {
  }
  // Added after its imports: if main imports a and a imports b, the order is b, a, main. The
  // generated file numbers follow this order.
  结果.push_back({模块路径, 文件, *内容});
}

// ---- 缓存 --------------------------------------------------------------------------------

fs::path 缓存根() {
  // A relative XDG_CACHE_HOME is ignored and the home folder is used.
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && x[0] == '/') return fs::path(x) / "velk";
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    if (passwd* pw = ::getpwuid(::getuid())) home = pw->pw_dir;
  }
  if (!home || !*home) 失败("不知道缓存放在哪里：HOME 和 XDG_CACHE_HOME 都没有设");
  return fs::path(home) / ".cache/velk";
}

// 运行一个子进程，等它结束；标准错误接到 错误文件（空路径则继承）。返回退出状态（信号为 128 + 号）。
int 运行(const std::vector<std::string>& 参数, const std::string& 错误文件) {
  std::vector<char*> argv;
  // The pointers borrow from 参数, which must stay unchanged until execv. The first entry must be a
  // path, since execv does not search PATH.
  for (const auto& a : 参数) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) 失败(std::string("fork 失败：") + std::strerror(errno));
  if (pid == 0) {
    if (!错误文件.empty()) {
      int fd = ::open(错误文件.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
      // otherwise run or be written twice.
      if (fd < 0 || ::dup2(fd, 2) < 0) ::_exit(127);
      ::close(fd);
    }
    ::execv(argv[0], argv.data());
    std::fprintf(stderr, "velk：无法运行 %s：%s\n", argv[0], std::strerror(errno));
    ::_exit(127);
  }
  int st = 0;
  while (::waitpid(pid, &st, 0) < 0)
    if (errno != EINTR) 失败(std::string("waitpid 失败：") + std::strerror(errno));
  if (WIFEXITED(st)) return WEXITSTATUS(st);
  // A child killed by signal 9 gives 137, as in a shell.
  if (WIFSIGNALED(st)) return 128 + WTERMSIG(st);
  return 1;
}

// 编译生成的 C++ 的选项（不含 -I 和文件）：基本的，加上构建时的（回收压力、消毒器）。都在缓存键里。
std::vector<std::string> 编译选项() {
  std::vector<std::string> r = {"-std=c++20", "-O2"};
  // Splits at white space, so a single option cannot contain a space.
  std::stringstream ss(VELK_BUILD_FLAGS);
  for (std::string a; ss >> a;) r.push_back(a);
  return r;
}

// 编好（或从缓存取出）程序，返回条目里的本机程序。velkc 的编译错误：它的消息已写在标准错误上，
// 以它的状态结束。
fs::path 准备程序(const fs::path& 主文件) {
  布局 b = 找布局();
  // Normalised by text alone: symbolic links stay unresolved, and the module root is the folder as
  // the user named it.
  fs::path 绝对 = fs::absolute(主文件).lexically_normal();
  if (绝对.extension() != ".velk" || 绝对.stem().empty()) 失败("程序文件要以 .velk 结尾：" + 主文件.string(), 2);
  if (std::error_code ec; !fs::is_regular_file(绝对, ec)) 失败("没有这个程序文件：" + 主文件.string());
  fs::path 根 = 绝对.parent_path();

  std::vector<源> 库 = 标准库源(b.库根);
  std::set<std::string> 库名;
  for (const auto& s : 库) 库名.insert(s.模块路径);
  std::vector<源> 程序;
  std::set<std::string> 见过;
  收集(绝对.stem().string(), 绝对, 根, 库名, 见过, 程序);

  散列器 h;
  // Changing this text changes every key, which leaves all existing entries unused.
  h.加段("velk 缓存 1");
  for (const auto& a : 编译选项()) h.加段(a);
  for (const auto& s : 库) {
    h.加段(s.模块路径);
    h.加段(s.内容);
  }
  // Separates the two lists, so a module moving from the library to the program changes the key.
  h.加段("程序");
  for (const auto& s : 程序) {
    h.加段(s.模块路径);
    h.加段(s.内容);
  }
  for (const fs::path& p : {b.velkc, b.运行时库, b.标准库库, b.主函数库}) {
    auto 内容 = 读文件(p);
    if (!内容) 失败("读不了 " + p.string());
    h.加段(*内容);
  }
  std::vector<fs::path> 头文件;
  std::error_code ec;
  for (fs::directory_iterator it(b.头文件, ec), 尾; !ec && it != 尾; it.increment(ec))
    if (it->path().extension() == ".h") 头文件.push_back(it->path());
  // Sorted for a stable key. Only the file name is hashed along with the content, so the same
  // headers in another folder give the same key.
  std::sort(头文件.begin(), 头文件.end());
  for (const auto& p : 头文件) {
    auto 内容 = 读文件(p);
    if (!内容) 失败("读不了 " + p.string());
    h.加段(p.filename().string());
    h.加段(*内容);
  }
  std::string 键 = h.十六进制();

  fs::path 缓存 = 缓存根();
  fs::path 条目 = 缓存 / 键;
  fs::path 程序文件 = 条目 / "程序";
  // A hit requires the executable itself; an entry folder without it counts as a miss.
  if (可执行(程序文件)) return 程序文件;

  fs::create_directories(缓存, ec);
  if (ec) 失败("无法建立缓存文件夹 " + 缓存.string() + "：" + ec.message());
  // 被中途杀掉的 velk 留下的临时文件夹：一天以前的删掉（正在建的不会那么旧）。
  const auto 一天前 = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (fs::directory_iterator it(缓存, ec), 尾; !ec && it != 尾; it.increment(ec)) {
    std::error_code ec2;
    // On failure last_write_time returns the smallest time, which would look old enough to delete,
    // so ec2 is checked too.
    if (it->path().filename().string().rfind(".建造-", 0) == 0 && fs::last_write_time(it->path(), ec2) < 一天前 && !ec2)
      fs::remove_all(it->path(), ec2);
  }
  ec.clear();
  // Created inside the cache so that the later rename stays on one file system. mkdtemp writes the
  // final name into this string.
  std::string 模板 = (缓存 / ".建造-XXXXXX").string();
  if (!::mkdtemp(模板.data())) 失败("无法在缓存里建临时文件夹：" + std::string(std::strerror(errno)));
  fs::path 临时 = 模板;
  auto 清理 = [&] { fs::remove_all(临时, ec); };

  std::vector<std::string> velkc = {b.velkc.string(), "--根", b.库根.string(), "--输出", (临时 / "生成").string(),
                                    "--清单", (临时 / "清单.tsv").string(), "--模块表到", "模块表.cpp"};
  // Files are numbered because a module path may contain slashes: a/b as the first module becomes
  // 模块1.cpp. The compiler's argument list below must use the same numbers.
  for (size_t i = 0; i < 程序.size(); ++i) {
    velkc.insert(velkc.end(), {"--生成到", 程序[i].模块路径, "模块" + std::to_string(i + 1) + ".cpp"});
  }
  for (const auto& s : 库) velkc.push_back(s.文件.string());
  for (const auto& s : 程序) velkc.insert(velkc.end(), {"--模块", s.模块路径, s.文件.string()});
  if (int st = 运行(velkc, ""); st != 0) {
    清理();
    std::exit(st);
  }

  // Looked up only after a cache miss and a successful velkc run, so neither cached programs nor
  // compile errors need a C++ compiler.
  fs::path 编译器 = 找编译器();
  std::vector<std::string> cxx = {编译器.string(), "-I" + b.头文件.string()};
  for (const auto& a : 编译选项()) cxx.push_back(a);
  for (size_t i = 0; i < 程序.size(); ++i) cxx.push_back((临时 / "生成" / ("模块" + std::to_string(i + 1) + ".cpp")).string());
  cxx.push_back((临时 / "生成" / "模块表.cpp").string());
  // Linkers take static libraries from left to right, so a library has to follow the objects that
  // need it.
  cxx.insert(cxx.end(), {b.标准库库.string(), b.主函数库.string(), b.运行时库.string(), "-ldl", "-o",
                         (临时 / "程序").string()});
  fs::path 错误 = 临时 / "编译器的消息";
  if (int st = 运行(cxx, 错误.string()); st != 0) {
    // Read before 清理 deletes the folder that holds it.
    std::string 消息 = 读文件(错误).value_or("");
    清理();
    std::cerr << "velk：C++ 编译器 " << 编译器.string() << " 没能编译 velkc 生成的代码（状态 " << st
              << "）。这是 Velk 的问题，不是程序的；编译器的消息：\n"
              << 消息;
    std::exit(1);
  }
  fs::remove(错误, ec);
  // 建好的条目改名成键；别的 velk 已经放好同一个条目时用它的。同名的条目坏了（里面没有程序，
  // 例如被人动过）时换成新建的。
  if (::rename(临时.c_str(), 条目.c_str()) != 0) {
    if (!可执行(程序文件)) {
      fs::remove_all(条目, ec);
      if (::rename(临时.c_str(), 条目.c_str()) == 0) return 程序文件;
    }
    int e = errno;
    清理();
    // Reaching this point with a working executable means that another velk placed the entry
    // first, and its copy is used.
    if (!可执行(程序文件)) 失败("无法把编好的程序放进缓存 " + 条目.string() + "：" + std::strerror(e));
  }
  return 程序文件;
}

int 运行命令(int argc, char** argv) {
  // velk 运行 [--help] [--] 程序.velk 参数…
  int i = 2;
  // Only the first argument is tested; a --help after the program file belongs to the program.
  if (i < argc && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
    std::cout << 运行用法;
    return 0;
  }
  if (i < argc && std::strcmp(argv[i], "--") == 0) ++i;
  if (i >= argc) 用法错误("没有给程序文件", 运行用法);
  if (argv[i][0] == '-' && argv[i][1] != '\0') 用法错误(std::string("不认识的选项 ") + argv[i], 运行用法);
  fs::path 程序 = 准备程序(argv[i]);
  std::vector<char*> 参数 = {argv[i]};
  for (int k = i + 1; k < argc; ++k) 参数.push_back(argv[k]);
  参数.push_back(nullptr);
  // execv discards whatever is still buffered in this process.
  std::cout.flush();
  ::execv(程序.c_str(), 参数.data());
  // Reached only when execv fails, since on success this process has become the program.
  失败("无法运行 " + 程序.string() + "：" + std::strerror(errno));
}

int 编译命令(int argc, char** argv) {
  std::optional<std::string> 文件, 输出;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << 编译用法;
      return 0;
    } else if (a == "-o") {
      if (i + 1 >= argc) 用法错误("-o 后面要有输出的路径", 编译用法);
      // If -o is repeated, the last one wins.
      输出 = argv[++i];
    } else if (a.size() > 1 && a[0] == '-') {
      用法错误("不认识的选项 " + a, 编译用法);
    } else if (文件) {
      用法错误("多余的参数 " + a, 编译用法);
    } else {
      文件 = a;
    }
  }
  if (!文件) 用法错误("没有给程序文件", 编译用法);
  fs::path 程序 = 准备程序(*文件);
  // Without -o, 目录/甲.velk is written as 甲 in the current folder.
  fs::path 目标 = 输出 ? fs::path(*输出) : fs::path(fs::path(*文件).stem());
  // 先写到目标旁边的临时文件再改名：写到一半失败时不留下半个程序。
  fs::path 临时 = 目标;
  // Appended to the name, so the temporary file shares the target's folder and the rename replaces
  // the target in one step.
  临时 += ".velk-临时";
  std::error_code ec;
  fs::copy_file(程序, 临时, fs::copy_options::overwrite_existing, ec);
  // Each step runs only if the one before it succeeded, so ec keeps the first cause.
  if (!ec) fs::permissions(临时, fs::perms(0755), ec);
  if (!ec) fs::rename(临时, 目标, ec);
  if (ec) {
    // A separate code, so that removing the leftover does not overwrite the error reported next.
    std::error_code ec2;
    fs::remove(临时, ec2);
    失败("无法写出 " + 目标.string() + "：" + ec.message());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) 用法错误("缺少命令", 总用法);
  std::string 命令 = argv[1];
  if (命令 == "--help" || 命令 == "-h") {
    std::cout << 总用法;
    return 0;
  }
  if (命令 == "运行") return 运行命令(argc, argv);
  if (命令 == "编译") return 编译命令(argc, argv);
  用法错误("不认识的命令 " + 命令, 总用法);
}
