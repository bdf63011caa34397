// velkc：把一个程序的全部模块源文件编译成 C++。
//
//   velkc [--根 源码根]… --输出 目录 [--生成 模块路径 | --生成到 模块路径 文件名]…
//         [--模块表 | --模块表到 文件名] [--清单 文件] [--接口 文件] 源文件…
//
// 源文件是某个源码根下的 <模块路径>.velk（可以写相对于源码根的路径或绝对路径；根下的符号链接
// 文件夹算在根下）。编译器一次读入全部源文件（要知道被导入模块的槽位和函数），按模块顺序解析：
// 标准库模块按初始化顺序（模块表.cpp 的 排定模块顺序 由它们的 导入/转出 排出），其余模块
// 按命令行顺序排在最后。没有 --生成/--生成到 时为每个模块写一个 C++ 文件，否则只写列出的模块；
// --模块表 另写 模块表.cpp（Velk_程序入口）。--接口 写出每个模块的槽位（测试 参考.接口 拿参考文档与它比较）；
// 只要接口时不必给 --输出，什么 C++ 也不写。输出文件内容不变时不重写。
//
// 文件名：构建系统（Velk程序.cmake、velk）用 --生成到 自己给每个模块定文件名（按位置编号），
// 不必知道这里的命名规则；--清单 写出 模块路径 → 文件 → C++ 前缀，供它们核对。
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>

#include "编译器.h"

namespace fs = std::filesystem;
using namespace velk;

namespace velk {

// ---- C++ 名字 ----------------------------------------------------------------------
//
// 生成的 C++ 名字由模块前缀和后缀拼成，整个名字能唯一地读回它的来源，所以两个不同的模块、
// 两个不同的定义绝不会得到同一个 C++ 名字。
//
// 字符的写法 E：ASCII 字母、数字和 CJK 汉字（U+4E00–9FFF、U+3400–4DBF）照写；别的字符
// （包括 _ 和 /）写成 _x<十六进制码位>_，不是合法 UTF-8 的字节写成 _y<两位十六进制>_。
// 于是 E 的结果里 _ 从不单独出现：它要么开始一个转义（后面是 x 或 y，一直读到下一个 _），
// 要么就是这个转义的结尾。
//
//   模块前缀   = E(第一段) ( "__" E(下一段) )*      模块路径按 / 分段；开头的数字也转义
//   模块的名字 = 前缀 "_0槽" | 前缀 "_0私有槽" | 前缀 "_0计算"
//   定义       = 前缀 "__" E(定义名)                 （定义名里的 / 也转义，所以不会多出一段）
//   后缀       = "_阶" 段号 | "_函数" 计数 | "_局" E(局部函数名) "_" 计数，接在函数的名字后面
//
// 从左往右读一个名字：在转义之外遇到 _ 时看下一个字符——x、y 是转义，_ 是段的分隔，其余
// （0、阶、函、局、数字）结束前缀与名字，开始后缀；转义读到它的结尾 _ 为止。每一步只有一种
// 读法，所以编码是单射：例如 a/b_c 是 a__b_x5F_c，a_b/c 是 a_x5F_b__c；a/x002D_b 是
// a__x002D_x5F_b，a-/b 是 a_x2D___b。读到最后是一串段而没有 _0 后缀的名字是定义：
// 最后一段是定义名，前面是模块。

namespace {

// 读 文本[i] 开始的一个 UTF-8 字符；不是合法的（过长的写法、代理区、截断）时 长度 为 0。
uint32_t 读字符(const std::string& 文本, size_t i, size_t& 长度) {
  长度 = 合法字符长度(文本, i);
  unsigned char c = static_cast<unsigned char>(文本[i]);
  // A zero result with 长度 0 marks a bad byte, not the character U+0000, so callers must test 长度
  // first.
  if (长度 <= 1) return 长度 == 1 ? c : 0;
  // The mask keeps the payload bits of the lead byte, and each later byte adds six. For E4 B8 AD,
  // 长度 is 3 and the mask 0x0F: 0x4, then 0x138, then 0x4E2D.
  uint32_t cp = c & (0x7Fu >> 长度);
  for (size_t k = 1; k < 长度; ++k) cp = (cp << 6) | (static_cast<unsigned char>(文本[i + k]) & 0x3Fu);
  return cp;
}

// 写法 E；开头的数字 开头转义 时也转义（C++ 名字不能以数字开始）。
std::string 编码(const std::string& 文本, bool 开头转义) {
  std::string r;
  char b[16];
  for (size_t i = 0; i < 文本.size();) {
    size_t len;
    uint32_t cp = 读字符(文本, i, len);
    if (len == 0) {
      // Only one byte is consumed, so reading picks up again at the very next byte and a valid
      // character after a bad one is still found.
      std::snprintf(b, sizeof b, "_y%02X_", static_cast<unsigned char>(文本[i]));
      r += b;
      ++i;
      continue;
    }
    bool 汉字 = (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF);
    bool 字母 = (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
    bool 数字 = cp >= '0' && cp <= '9';
    // Only a digit at byte 0 is affected: with 开头转义, "3a" becomes _x33_a, while "a3" stays as it
    // is.
    if (汉字 || 字母 || (数字 && !(开头转义 && i == 0))) {
      r.append(文本, i, len);
    } else {
      std::snprintf(b, sizeof b, "_x%X_", static_cast<unsigned>(cp));
      r += b;
    }
    i += len;
  }
  return r;
}

}  // namespace

// A leading digit is kept, so the result may not be a valid C++ name until something is put in
// front of it.
std::string 标识符化(const std::string& 文本) { return 编码(文本, false); }

std::string 模块前缀(const std::string& 路径) {
  std::string r;
  size_t 起 = 0;
  for (;;) {
    size_t 止 = 路径.find('/', 起);
    // Only the first segment can start the whole name, so only there is a leading digit escaped:
    // a/3b gives a__3b, but 3b/a gives _x33_b__a.
    r += 编码(路径.substr(起, 止 == std::string::npos ? std::string::npos : 止 - 起), 起 == 0);
    if (止 == std::string::npos) break;
    r += "__";
    起 = 止 + 1;
  }
  return r;
}

}  // namespace velk

static const char* const 用法文本 =
    "用法：velkc [--根 源码根]… --输出 目录 [--生成 模块路径 | --生成到 模块路径 文件名]…\n"
    "             [--模块表 | --模块表到 文件名] [--清单 文件] [--接口 文件]\n"
    "             [--模块 模块路径 源文件]… 源文件…\n"
    "       velkc [--根 源码根]… --接口 文件 [--模块 模块路径 源文件]… 源文件…\n"
    "       velkc --help\n"
    "\n"
    "把一个程序的全部模块源文件编译成 C++，每个模块一个文件。\n"
    "  --根 源码根          模块路径是源文件相对于源码根的路径去掉 .velk；可以给几个，按顺序取第一个\n"
    "                       包含这个源文件的（例如标准库的根和程序的根）；相对的源文件在各个根下找\n"
    "  --模块 模块路径 源文件   这个源文件是这个模块，不论它在哪里（不看 --根；符号链接照样跟随）\n"
    "  --输出 目录          生成的 C++ 写到这里（缺的文件夹会建好；内容不变的文件不重写）\n"
    "  --生成 模块路径      只生成这些模块，文件名是 <C++前缀>.cpp；不给 --生成 和 --生成到 时生成全部模块\n"
    "  --生成到 模块路径 文件名   生成这个模块，写到 目录/文件名\n"
    "  --模块表             另写 模块表.cpp（程序入口 Velk_程序入口）；--模块表到 文件名 写到别的名字\n"
    "  --清单 文件          写出生成的文件的清单，每行 模块路径<TAB>文件名<TAB>C++前缀（模块表的模块路径\n"
    "                       是空的，前缀写 Velk_程序入口）；字段里的 \\ 制表符 换行 回车 写成 \\\\ \\t \\n \\r\n"
    "  --接口 文件          写出每个模块的接口，按模块顺序每行 模块路径：名 名 …（导出槽位按槽位号，顶层\n"
    "                       表达式的槽位写作 （顶层表达式））；只给 --接口 时不生成 C++，不必给 --输出\n"
    "  --help               写出这段用法\n"
    "\n"
    "模块的初始化顺序：标准库的模块（模块路径以 标准库/ 开头）按它们的 导入、转出 排定，每个排在它读的\n"
    "库模块之后，同时可排的按模块路径的字节序；互相读取成环是错误。其余模块按给出的顺序排在后面。\n"
    "\n"
    "退出状态：0 成功；1 编译错误（标准错误上是 文件:行:列: 错误：消息）或读写失败；2 用法错误。\n";

// Returns the exit status instead of exiting, so main can return it directly; 要参数, a lambda that
// cannot return from main, passes it to std::exit.
static int 用法错误(const std::string& 说明) {
  std::cerr << "velkc：" << 说明 << "\n" << 用法文本;
  return 2;
}

// A failed write ends the process at once with status 1, and files written earlier in the run stay
// on disk.
static void 写入(const fs::path& 路径, const std::string& 内容) {
  if (!写入若变(路径.string(), 内容)) {
    std::cerr << "velkc：无法写入 " << 路径.string() << "\n";
    std::exit(1);
  }
}

// 清单的字段：\ 制表符 换行 回车转义，别的字节照写。
static std::string 清单字段(const std::string& 文本) {
  std::string r;
  for (char c : 文本) {
    // The backslash itself is escaped so that a real tab and the two characters \t in a path stay
    // distinct when read back.
    if (c == '\\') r += "\\\\";
    else if (c == '\t') r += "\\t";
    else if (c == '\n') r += "\\n";
    else if (c == '\r') r += "\\r";
    else r += c;
  }
  return r;
}

// 源文件相对于根的路径；不在根下时为空。先按字面比较（根下的符号链接文件夹仍算在根下），
// 再比较两边解析了符号链接之后的路径（给的是链接目标的真实路径时）。
static std::string 根下路径(const fs::path& 文件, const fs::path& 根) {
  auto 试 = [](const fs::path& f, const fs::path& r) -> std::string {
    fs::path 相对 = f.lexically_relative(r);
    std::string s = 相对.generic_string();
    // "." is the root itself and a leading "../" lies outside it. The slash is part of the test,
    // so a folder called "..a" under the root is still accepted.
    if (s.empty() || s == "." || s == ".." || s.rfind("../", 0) == 0) return "";
    return s;
  };
  std::string s = 试(fs::absolute(文件).lexically_normal(), fs::absolute(根).lexically_normal());
  if (!s.empty()) return s;
  // weakly_canonical accepts a path whose tail does not exist. An error on either side counts as
  // not being under this root, and the caller goes on to the next one.
  std::error_code ec1, ec2;
  fs::path f = fs::weakly_canonical(fs::absolute(文件), ec1), r = fs::weakly_canonical(fs::absolute(根), ec2);
  if (ec1 || ec2) return "";
  return 试(f, r);
}

// 一个文件名只能是 目录 里的一个名字。
static bool 是文件名(const std::string& 名) {
  // The name is later joined to 输出 with /, where an absolute path would replace the directory and
  // a nested one would need a folder that is not created.
  return !名.empty() && 名 != "." && 名 != ".." && 名.find('/') == std::string::npos &&
         名.find('\0') == std::string::npos;
}

// Works in stages: read the options, settle each source's module path, load, order and parse the
// modules, generate all text in memory, and only then write. A compile error or a clash of output
// names therefore returns before any output file is touched. Usage errors give 2, other failures
// 1.
int main(int argc, char** argv) {
  std::vector<fs::path> 根们;
  fs::path 输出, 清单, 接口;
  // 源文件按给出的顺序（应用模块的顺序就是它）：（--模块 给的模块路径，没有时为空；文件）。
  std::vector<std::pair<std::string, std::string>> 文件们;
  std::map<std::string, std::string> 要生成;  // 模块路径 → 文件名（空：<前缀>.cpp）
  bool 模块表 = false;
  std::string 模块表文件 = "模块表.cpp";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Checks that 个 more arguments follow position i, and ends the program otherwise. i is
    // captured by reference, so the test uses the current position; the argv reads after each call
    // rely on it.
    auto 要参数 = [&](int 个) {
      if (i + 个 >= argc) {
        std::exit(用法错误(a + " 缺少参数"));
      }
    };
    if (a == "--help" || a == "-h") {
      std::cout << 用法文本;
      return 0;
    } else if (a == "--根") {
      要参数(1);
      根们.push_back(argv[++i]);
    } else if (a == "--输出") {
      要参数(1);
      输出 = argv[++i];
    } else if (a == "--生成") {
      要参数(1);
      // Indexing adds the module with an empty name if it is new, but leaves a file name set by an
      // earlier --生成到 in place.
      要生成[argv[i + 1]];
      ++i;
    } else if (a == "--生成到") {
      要参数(2);
      std::string 名 = argv[i + 2];
      if (!是文件名(名)) return 用法错误("--生成到 的文件名要是输出目录里的一个名字：" + 名);
      // Overwrites an earlier entry, so the last --生成到 for a module decides its file name.
      要生成[argv[i + 1]] = 名;
      i += 2;
    } else if (a == "--模块表") {
      模块表 = true;
    } else if (a == "--模块表到") {
      要参数(1);
      模块表 = true;
      模块表文件 = argv[++i];
      if (!是文件名(模块表文件)) return 用法错误("--模块表到 的文件名要是输出目录里的一个名字：" + 模块表文件);
    } else if (a == "--模块") {
      要参数(2);
      std::string 路径 = argv[i + 1];
      if (路径.empty() || 路径[0] == '/' || 路径.back() == '/' || 路径.find("//") != std::string::npos)
        return 用法错误("--模块 的模块路径要是用 / 分开的几段：" + 路径);
      文件们.push_back({路径, argv[i + 2]});
      i += 2;
    } else if (a == "--清单") {
      要参数(1);
      清单 = argv[++i];
    } else if (a == "--接口") {
      要参数(1);
      接口 = argv[++i];
    } else if (!a.empty() && a[0] == '-') {
      // This test comes after the known options, so a source file whose name begins with - has to
      // be written with a folder, as in ./-a.velk.
      return 用法错误("不认识的选项 " + a);
    } else {
      文件们.push_back({"", a});
    }
  }
  // A root is needed only when some source came without --模块. The use of 根们[0] below depends on
  // this check.
  if (根们.empty() && std::any_of(文件们.begin(), 文件们.end(), [](const auto& f) { return f.first.empty(); }))
    return 用法错误("缺少 --根");
  // 只要接口时不生成 C++；要生成什么（--生成、--模块表、--清单）就要有 --输出。
  if (输出.empty() && (接口.empty() || !要生成.empty() || 模块表 || !清单.empty())) return 用法错误("缺少 --输出");
  if (文件们.empty()) return 用法错误("没有源文件");

  // Owns the modules. 按路径 and, later, 顺序 hold bare pointers into it, so it must outlive both.
  std::vector<std::unique_ptr<模块>> 全部;
  std::map<std::string, 模块*> 按路径;
  // 每个源文件：（相对路径 = 模块路径.velk，真实的路径）。
  std::vector<std::pair<std::string, fs::path>> 源们;
  for (const auto& [模块路径, 文件] : 文件们) {
    if (!模块路径.empty()) {
      // The suffix is added so that the loading loop can cut five bytes off every entry alike; the
      // real file's own extension is not looked at here.
      源们.push_back({模块路径 + ".velk", 文件});
      continue;
    }
    // 相对的源文件：在第一个有它的根下（都没有时按第一个根报错）。
    fs::path p = 文件;
    if (p.is_relative()) {
      p = 根们[0] / 文件;
      for (const auto& 根 : 根们)
        if (std::error_code ec; fs::exists(根 / 文件, ec)) {
          p = 根 / 文件;
          break;
        }
    }
    std::string 相对;
    for (const auto& 根 : 根们)
      if (!(相对 = 根下路径(p, 根)).empty()) break;
    // .velk is five bytes, so six is the shortest path with a name before it. The size test comes
    // first: it also catches the empty result for a file under no root and keeps size() - 5 from
    // wrapping.
    if (相对.size() < 6 || 相对.substr(相对.size() - 5) != ".velk") {
      std::cerr << 文件 << ": 错误：源文件要是源码根下的 <模块路径>.velk\n";
      return 1;
    }
    源们.push_back({相对, p});
  }
  // Cutting the suffix turns 标准库/列表.velk into 标准库/列表, whose prefix is 标准库__列表.
  for (const auto& [相对, p] : 源们)
    if (!读入模块(相对, p.string(), 模块前缀(相对.substr(0, 相对.size() - 5)), 全部, 按路径)) return 1;
  // Has to follow the loading loop, since 按路径 is what tells which modules exist.
  for (const auto& [名, _] : 要生成)
    if (!按路径.count(名)) {
      std::cerr << "velkc：--生成 的模块 " << 名 << " 不在源文件里\n";
      return 1;
    }

  struct 输出项 {
    std::string 模块路径, 文件名, 前缀, 内容;
  };
  std::vector<输出项> 输出们;
  std::string 接口文本;
  try {
    // Each step covers all modules before the next begins, so when 生成模块 handles the first module,
    // the last one is already parsed and specialised.
    std::vector<模块*> 顺序 = 排定模块顺序(全部);
    解析全部(顺序);
    for (模块* m : 顺序) 特化模块(*m);
    for (const 模块* m : 顺序) 接口文本 += 接口行(*m) + "\n";
    for (模块* m : 顺序) {
      if (输出.empty()) break;  // 只要接口：不生成 C++
      if (!要生成.empty() && !要生成.count(m->路径)) continue;
      // Indexing 要生成 adds no entry here: it is reached only when the map is non-empty, and the
      // filter above has then found this key.
      std::string 名 = 要生成.empty() || 要生成[m->路径].empty() ? m->前缀 + ".cpp" : 要生成[m->路径];
      输出们.push_back({m->路径, 名, m->前缀, 生成模块(*m)});
    }
    // Built from the full order even when --生成 limits which modules are written, so the table
    // covers modules whose C++ is not produced in this run.
    if (模块表) 输出们.push_back({"", 模块表文件, "Velk_程序入口", 生成模块表(顺序)});
  } catch (const 编译错误& e) {
    std::cerr << 错误文本(e) << "\n";
    return 1;
  }
  // Two modules sent to the same name by --生成到, or one sent to the table's name, would otherwise
  // overwrite each other; insert reports the second.
  std::set<std::string> 用过的名;
  for (const auto& o : 输出们)
    if (!用过的名.insert(o.文件名).second) {
      std::cerr << "velkc：两个输出文件同名：" << o.文件名 << "（用 --生成到 / --模块表到 给它们不同的名字）\n";
      return 1;
    }
  // Written ahead of the output directory because a run with only --接口 ends on the next line.
  if (!接口.empty()) 写入(接口, 接口文本);
  if (输出.empty()) return 0;
  std::error_code ec;
  // create_directories also returns false when the folder already exists, so the error code is
  // tested instead of the result.
  fs::create_directories(输出, ec);
  if (ec) {
    std::cerr << "velkc：无法建立输出目录 " << 输出.string() << "：" << ec.message() << "\n";
    return 1;
  }
  for (const auto& o : 输出们) 写入(输出 / o.文件名, o.内容);
  if (!清单.empty()) {
    std::string 文本;
    for (const auto& o : 输出们)
      文本 += 清单字段(o.模块路径) + "\t" + 清单字段(o.文件名) + "\t" + o.前缀 + "\n";
    // Comes after the files it lists. The prefix goes in unescaped, because 编码 yields only
    // letters, digits, CJK characters and underscores. The path is used as given, not taken
    // relative to 输出.
    写入(清单, 文本);
  }
  return 0;
}
