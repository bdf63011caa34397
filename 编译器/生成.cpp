// 生成：把一个解析好的模块写成 C++。
//
// 每个提升函数是一个 C++ 函数 `void f(通用值* 帧, 通用值* 分配指针)`；它的每个恢复点（非尾调用之后、
// 恢复点检查之后的位置）是另一个编译函数 f_续k，调用者把它写进新帧的第 1 槽位，返回直接跳到那里。
// 恢复点不多于 克隆上限 个的函数，f 和每个 f_续k 都是整个函数体的一份，开头 goto 到自己的位置，
// clang 去掉到不了的部分，所以每份只剩下从那个位置往后的代码；恢复点更多的函数（多是模块计算函数）
// 只写一份按 Velk_恢复序数 分派的 f_分派，f 和 f_续k 只是写好序数跳进它的两行，免得代码按恢复点数的
// 平方增长。
// 帧布局（槽位号和上限都在 运行时支持库/原生/帧布局.h，这里只用那里的名字）：0–2 固定，3 是闭包，
// 4… 是参数（多参数函数的直接入口把 n 个参数放在 4…3+n），其后是临时值。模块计算函数没有闭包和参数，
// 临时值从 3 开始。
//
// 生成时保持的不变式（见 运行时支持库/原生/帧.h）：
//   * 跨调用存活的值都在帧槽位里；表达式的“原子”形式（字面量、槽位读、闭包元素读、
//     不分配的内建运算）在使用处才读帧，所以调用或检查之后总是重新读取。
//   * C++ 局部变量只活在一段不经过调用、不经过检查的代码里。
//   * 进入时把临时槽位写成空值；恢复点或会分配的原语（原语表）调用之后要分配的代码段先做恢复点检查（跳到 Velk_检查后跳转，回来时从那里的恢复函数继续）。
//   * 一段代码最多分配 每段分配上限 个槽位，帧最多 帧槽位上限 个槽位，否则是编译错误。
//
// 多参数函数 f a1 … an（n ≥ 2）编译成 n 段加一个直接入口：第 j 段（j < n）收下 aj，
// 返回闭包 [第 j+1 段, 捕获值…, a1…aj]；第 n 段把参数整理到 4…3+n，跳进直接入口。
// 已知函数的满参调用跳过中间闭包，直接把参数写进被调用者的帧、跳进直接入口；
// 直接入口只从第 3 槽位的闭包读捕获值，所有阶段的闭包在 1…C 上是同样的捕获值。
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

#include "编译器.h"
#include "../运行时支持库/原生/帧布局.h"

namespace velk {

namespace {

constexpr int 逃逸序数 = 1000;  // 逃逸目标那次调用之后的恢复点（逃逸跳到它的恢复函数）
// 有逃逸目标的函数（只有一个参数）把 帧_逃逸编号 槽位留给这次激活的逃逸编号，帧_逃逸恢复函数 槽位
// 留给逃逸目标处的恢复函数（帧布局.h）：逃逸目标在调用之前写入两者，逃逸核对编号，所以同一地址上
// 后来的另一次激活不会被当成已经离开的那次，再跳到后者的函数。
constexpr size_t 克隆上限 = 8;  // 恢复点至多这么多个的函数按入口各写一份函数体

struct 内建项 {
  const char* 名;
  int 元数;
  const char* 模板;  // $0 $1 是实参
};

const 内建项 内建表[] = {
    {"整数加", 2, "整数值(static_cast<int64_t>(($0).载荷 + ($1).载荷))"},
    {"整数减", 2, "整数值(static_cast<int64_t>(($0).载荷 - ($1).载荷))"},
    {"整数乘", 2, "整数值(static_cast<int64_t>(($0).载荷 * ($1).载荷))"},
    {"整数除", 2, "vk_整数除($0, $1)"},
    {"等", 2, "爻值(($0).载荷 == ($1).载荷)"},
    {"大于", 2, "爻值(取整数($0) > 取整数($1))"},
    {"小于", 2, "爻值(取整数($0) < 取整数($1))"},
    {"非", 1, "库爻值(!取爻($0))"},
    {"且", 2, "库爻值(取爻($0) && 取爻($1))"},
    {"或者", 2, "库爻值(取爻($0) || 取爻($1))"},
    {"爻相等", 2, "库爻值(取爻($0) == 取爻($1))"},
    {"取元素", 2, "(*元素($0, $1))"},
    {"构造器编号", 1, "整数值(取计数($0))"},
    {"种类", 1, "整数值(static_cast<int64_t>(取种类($0)))"},
};

const 内建项* 找内建(const std::string& 名) {
  for (const auto& i : 内建表)
    if (名 == i.名) return &i;
  return nullptr;
}

std::string 套模板(const char* 模板, const std::vector<std::string>& 实参) {
  std::string r;
  for (const char* p = 模板; *p; ++p) {
    if (*p == '$' && p[1] >= '0' && p[1] <= '9') {
      r += 实参[p[1] - '0'];
      ++p;
    } else {
      r += *p;
    }
  }
  return r;
}

// C++ 字符串字面量：可打印的 ASCII 原样写，其余每个字节都写成转义，所以任何字节串（不是 UTF-8 的、
// 含零字节和控制字节的）都是合法的、不引起编码警告的字面量。换行、制表、回车写成 \n \t \r，其余
// 写成三位八进制转义：八进制转义至多三位，后面紧跟的数字不会被并进去（\x 转义会吞下后面所有的
// 十六进制数字，所以不用）。紧跟在 ? 后面的 ? 写成 \?，源码里就不会有 ?? 开头的三字符组。
std::string 串字面量(const std::string& 字节) {
  std::string r = "\"";
  for (size_t i = 0; i < 字节.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(字节[i]);
    if (c == '"' || c == '\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c == '?' && i > 0 && 字节[i - 1] == '?') {
      r += "\\?";
    } else if (c == '\n') {
      r += "\\n";
    } else if (c == '\t') {
      r += "\\t";
    } else if (c == '\r') {
      r += "\\r";
    } else if (c >= 0x20 && c < 0x7F) {
      r += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\%03o", c);
      r += b;
    }
  }
  r += "\"";
  return r;
}

}  // namespace

size_t 合法字符长度(const std::string& 字节, size_t i) {
  auto 字 = [&](size_t k) { return static_cast<unsigned char>(字节[k]); };
  unsigned char c = 字(i);
  size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0 || i + n > 字节.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((字(i + k) & 0xC0) != 0x80) return 0;
  if (n == 3 && c == 0xE0 && 字(i + 1) < 0xA0) return 0;   // 过长
  if (n == 3 && c == 0xED && 字(i + 1) >= 0xA0) return 0;  // 代理
  if (n == 4 && c == 0xF0 && 字(i + 1) < 0x90) return 0;   // 过长
  if (n == 4 && c == 0xF4 && 字(i + 1) >= 0x90) return 0;  // 超过 U+10FFFF
  return n;
}

namespace {

// 含非 ASCII 字节的字面量在 C++ 里全是八进制转义，读不出来；跟在它后面的行注释写出它可读的样子：
// 语言源码里的写法，放在引号里。合法的 UTF-8 字符（C1 控制字符除外）原样写，换行、制表、回车、
// 零字节、引号、反斜杠写成 \n \t \r \0 \" \\，其余的字节写成 \xHH。所以注释总在这一行里结束
// （行尾是引号，不会是续行的反斜杠），而且本身是合法的 UTF-8。只有 ASCII 的字面量不加注释，
// 它的 C++ 写法已经可读。
std::string 串字面量注释(const std::string& 字节) {
  bool 有非阿斯基 = false;
  for (unsigned char c : 字节) 有非阿斯基 = 有非阿斯基 || c >= 0x80;
  if (!有非阿斯基) return "";
  std::string r = "  // \"";
  for (size_t i = 0; i < 字节.size();) {
    unsigned char c = static_cast<unsigned char>(字节[i]);
    size_t n = 合法字符长度(字节, i);
    bool 丙一控制 = n == 2 && c == 0xC2 && static_cast<unsigned char>(字节[i + 1]) < 0xA0;
    if (n > 1 && !丙一控制) {
      r += 字节.substr(i, n);
      i += n;
      continue;
    }
    if (c == '"' || c == '\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c == '\n') {
      r += "\\n";
    } else if (c == '\t') {
      r += "\\t";
    } else if (c == '\r') {
      r += "\\r";
    } else if (c == 0) {
      r += "\\0";
    } else if (c >= 0x20 && c < 0x7F) {
      r += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\x%02X", c);
      r += b;
    }
    ++i;
  }
  r += "\"";
  return r;
}

struct 去处 {
  enum 种类 { 槽, 全局, 返回, 丢弃, 结果 } 种 = 丢弃;
  int 槽号 = 0;
  std::string 全局式;
  static 去处 到槽(int i) { return {槽, i, ""}; }
  static 去处 到返回() { return {返回, 0, ""}; }
  static 去处 到丢弃() { return {丢弃, 0, ""}; }
  static 去处 到结果() { return {结果, 0, ""}; }
};

class 模块生成器 {
 public:
  explicit 模块生成器(const 模块& 模) : 模_(模) {}

  std::string 运行() {
    判断本机形式();
    std::ostringstream 函数码;
    for (const auto& f : 模_.函数们) 生成提升函数(*f, 函数码);
    生成计算函数(函数码);
    for (const auto& f : 模_.函数们)
      if (原生集_.count(f.get())) {
        生成本机形式(*f, 函数码);
        if (!f->是特化) 写本机入口(*f, 函数码);  // 特化体没有闭包，用不到各段的本机入口
      }

    std::ostringstream o;
    o << "// Generated from " << 模_.源.路径 << " by the Velk compiler — do not edit.\n";
    o << "// 模块 " << 模_.路径 << "：" << 模_.槽.size() << " 个定义槽位。\n";
    o << "#include \"运行时栈.h\"\n#include \"原语.h\"\n\n";
    // 函数体按入口各写一份，每份里别的入口的标号用不到。
    o << "#pragma clang diagnostic ignored \"-Wunused-label\"\n\n";
    o << "namespace {\n"
         "// 整数除法：除以零得 0，最小整数除以 −1 得最小整数（与 Velk_整数除 相同）。\n"
         "[[maybe_unused]] inline 通用值 vk_整数除(通用值 a, 通用值 b) {\n"
         "  int64_t x = 取整数(a), y = 取整数(b);\n"
         "  if (y == 0) return 整数值(0);\n"
         "  if (y == -1) return 整数值(static_cast<int64_t>(0 - static_cast<uint64_t>(x)));\n"
         "  return 整数值(x / y);\n"
         "}\n"
         "// 原样返回 v，但优化器看不透（空的汇编屏障，与 Velk_不透明 相同）。\n"
         "[[maybe_unused]] inline 通用值 vk_不透明(通用值 v) {\n"
         "  __asm__(\"\" : \"+r\"(v.载荷), \"+r\"(v.标签));\n"
         "  return v;\n"
         "}\n"
         "// 本机形式（见 生成.cpp 的 本机形式 一节）放弃时返回的值（帧.h）。\n"
         "[[maybe_unused]] constexpr 通用值 vk_放弃值() { return 本机放弃值(); }\n"
         "[[maybe_unused]] inline bool vk_是放弃(通用值 v) { return 是本机放弃(v); }\n"
         "}  // namespace\n\n";
    if (!原生集_.empty())
      o << "// 本机形式完成时，帧形式同样的计算至多 " << 本机深度预算 << " 层、每层至多 " << 本机帧槽位数_
        << " 个槽位：先试本机形式的入口和闭包的本机入口要值栈至少还有这么多槽位\n"
        << "static constexpr int64_t vk_本机栈余量 = " << static_cast<int64_t>(本机深度预算 + 1) * 本机帧槽位数_
        << ";\n\n";
    // 定义槽位。
    if (!模_.槽.empty()) {
      o << "// 定义槽位（按接口顺序）\n";
      o << "通用值 " << 模_.前缀 << "_0槽[" << 模_.槽.size() << "];\n";
      for (const auto& s : 模_.槽)
        o << "//   " << s->下标 << " " << (s->名.empty() ? "（顶层表达式）" : s->名) << "\n";
    }
    if (!模_.私有槽.empty()) {
      o << "static 通用值 " << 模_.前缀 << "_0私有槽[" << 模_.私有槽.size() << "];\n";
      for (const auto& s : 模_.私有槽) o << "//   私有 " << s->下标 << " " << s->名 << "\n";
    }
    if (!外部本机号_.empty()) {
      o << "\n// 用到的其他模块的函数的本机号\n";
      for (const auto& 号 : 外部本机号_) o << "extern const uint32_t " << 号 << ";\n";
    }
    if (!外部槽_.empty()) {
      o << "\n// 用到的其他模块的定义槽位\n";
      for (const auto& [前缀, 数] : 外部槽_) o << "extern 通用值 " << 前缀 << "_0槽[" << 数 << "];\n";
    }
    if (!串表_.empty()) {
      o << "\n// 静态字节串\n";
      for (size_t i = 0; i < 串表_.size(); ++i)
        o << "static const char vk_串" << i << "[] = " << 串字面量(串表_[i]) << ";" << 串字面量注释(串表_[i])
          << "\n";
    }
    o << "\n// 提升函数\n";
    std::set<std::string> 已声明;
    for (const auto& f : 模_.函数们) {
      for (const auto& s : 全部符号(*f)) {
        o << "void " << s << "(通用值* 帧, 通用值* 分配指针);\n";
        已声明.insert(s);
      }
    }
    o << "void " << 模_.计算->符号 << "(通用值* 帧, 通用值* 分配指针);\n";
    for (const auto& s : 外部函数_)
      if (!已声明.count(s)) o << "void " << s << "(通用值* 帧, 通用值* 分配指针);  // 其他模块\n";
    if (!原生集_.empty()) {
      o << "\n// 本机形式（C 栈上的普通函数，最后一个参数是余下的深度预算）\n";
      for (const auto& f : 模_.函数们)
        if (原生集_.count(f.get())) o << 本机形式签名(*f) << ";\n";
    }
    if (!本机入口序_.empty()) 写本机入口表(o);
    o << "\n" << 函数码.str();
    return o.str();
  }

 private:
  // ---- 函数 ------------------------------------------------------------------------

  std::vector<std::string> 全部符号(const 函数体& f) const {
    std::vector<std::string> r;
    int n = static_cast<int>(f.参数.size());
    if (n >= 2 && !f.是特化)  // 特化体只有满参的直接调用，没有阶段函数
      for (int j = 1; j <= n; ++j) r.push_back(f.符号 + "_阶" + std::to_string(j));
    r.push_back(f.符号);
    if (先试原生_.count(&f)) r.push_back(帧形符号(f));
    return r;
  }

  static std::string 阶段符号(const 函数体& f, int j) {  // j 从 1 起；单参数函数的第 1 段就是直接入口
    if (f.参数.size() == 1) return f.符号;
    return f.符号 + "_阶" + std::to_string(j);
  }

  std::string 位置注释(const 位置& 位) { return 位.文件 + ":" + std::to_string(位.行); }

  // 闭包第 0 个元素：f 的第 j 段。还差两个以上参数时记下个数，调用处可以一次传齐（阶段函数指针值）；
  // 这一段有本机入口时再记下本机号（帧.h 的 试本机入口）。别的模块的函数（调用者建的部分应用）的本机号
  // 读那个模块为这一段导出的 <段>_本机号：有没有入口由同样的 判断本机形式 从同样的源码定出，两边不一致时
  // 是链接错误，不会用错入口。
  std::string 阶段指针式(const 函数体& f, int j) {
    int 余 = static_cast<int>(f.参数.size()) - j + 1;
    std::string r = 余 >= 2 ? "阶段函数指针值(" + 阶段符号(f, j) + ", " + std::to_string(余) + ")"
                            : "函数指针值(" + 阶段符号(f, j) + ")";
    auto it = 本机入口序_.find({&f, j});
    if (it != 本机入口序_.end())
      return "带本机号(" + r + ", 模块本机号(vk_本机基, " + std::to_string(it->second) + "))";
    const 模块* 属 = 函数所在模块(f);
    if (!属 || 属 == &模_) return r;
    if (!外部本机入口序(*属).count({&f, j})) return r;
    外部本机号_.insert(本机号符号(f, j));
    return "带本机号(" + r + ", " + 本机号符号(f, j) + ")";
  }

  // 本模块读到的模块（沿 导入 一直往下）里，函数们 有 f 的那个。第一次问时把这些模块的函数都记下。
  const 模块* 函数所在模块(const 函数体& f) {
    if (函数所在_.empty()) {
      std::set<const 模块*> 见过;
      std::vector<const 模块*> 待 = {&模_};
      while (!待.empty()) {
        const 模块* m = 待.back();
        待.pop_back();
        if (!见过.insert(m).second) continue;
        for (const auto& g : m->函数们) 函数所在_.emplace(g.get(), m);
        for (const 模块* d : m->依赖) 待.push_back(d);
      }
    }
    auto it = 函数所在_.find(&f);
    return it == 函数所在_.end() ? nullptr : it->second;
  }

  // 别的模块的本机入口序号：对那个模块求同样的不动点（只看它的源码，与编译它时得到的相同）。
  const std::map<std::pair<const 函数体*, int>, int>& 外部本机入口序(const 模块& m) {
    auto it = 外部序缓存_.find(&m);
    if (it != 外部序缓存_.end()) return it->second;
    模块生成器 g(m);
    g.判断本机形式();
    return 外部序缓存_[&m] = std::move(g.本机入口序_);
  }

  void 生成提升函数(const 函数体& f, std::ostringstream& o) {
    int n = static_cast<int>(f.参数.size());
    int C = f.捕获元素数();
    std::string 名注 = f.显示名;
    if (n >= 2 && !f.是特化) {
      for (int j = 1; j < n; ++j) {
        o << "// " << 位置注释(f.位) << " " << 名注 << "：第 " << j << " 段，收下第 " << j
          << " 个参数，返回等下一个参数的闭包\n";
        o << "void " << 阶段符号(f, j) << "(通用值* 帧, 通用值* 分配指针) {\n";
        int 余 = n - j + 1;
        o << "  if (是全参数入口(帧)) {\n";
        o << "    // 余下的 " << 余 << " 个参数已在第 " << 帧_参数 << "… 槽位：前面段收下的参数从闭包补到它们前面，进入直接入口\n";
        for (int i = 余 - 1; j > 1 && i >= 0; --i)
          o << "    VK_写实参(帧, " << (j - 1) + i << ", 帧[" << 帧_参数 + i << "]);\n";
        for (int i = 0; i < j - 1; ++i)
          o << "    VK_写实参(帧, " << i << ", *元素(帧[帧_闭包], " << C + 1 + i << "));\n";
        o << "    VK_跳转(" << f.符号 << ", 帧, 分配指针);\n  }\n";
        int 新长 = C + j + 1;
        o << "  通用值* vk_p = 分配指针;\n  分配指针 += " << 新长 << ";\n";
        o << "  vk_p[0] = " << 阶段指针式(f, j + 1) << ";\n";
        if (C + j - 1 > 0)
          o << "  for (int i = 1; i < " << C + j << "; ++i) 写槽位(&vk_p[i], *元素(帧[帧_闭包], i));\n";
        o << "  写槽位(&vk_p[" << C + j << "], 帧[帧_参数]);\n";
        o << "  VK_返回(帧, 元组值(vk_p, " << 新长 << "), 分配指针);\n}\n\n";
      }
      o << "// " << 位置注释(f.位) << " " << 名注 << "：第 " << n << " 段，把参数整理到第 " << 帧_参数 << "…" << 帧_参数 + n - 1
        << " 槽位，进入直接入口\n";
      o << "void " << 阶段符号(f, n) << "(通用值* 帧, 通用值* 分配指针) {\n";
      o << "  VK_写实参(帧, " << n - 1 << ", 帧[帧_参数]);\n";
      for (int i = 1; i < n; ++i)
        o << "  VK_写实参(帧, " << i - 1 << ", *元素(帧[帧_闭包], " << C + i << "));\n";
      o << "  VK_跳转(" << f.符号 << ", 帧, 分配指针);\n}\n\n";
    }
    函数上下文 c;
    c.f = &f;
    c.符号 = 先试原生_.count(&f) ? 帧形符号(f) : f.符号;
    c.基 = 帧_参数 + n;
    c.下个槽 = c.基;
    c.最大槽 = c.基;
    if (f.有逃逸目标) c.下个槽 = c.最大槽 = 帧_逃逸恢复函数 + 1;  // 逃逸的两个槽位（进入时同样清空）
    for (int i = 0; i < n; ++i) const_cast<变量*>(f.参数[i])->槽 = 帧_参数 + i;
    // 循环（有自身尾调用的函数）的参数放在 C++ 局部变量 vk_参i 里跨过循环（寄存器参数），帧里的参数
    // 只在离开这份函数体之前才写回：
    //   * 叶子循环（体里没有非尾调用和原语）：唯一的回收点是自身尾调用前的检查（体里的分配都在检查之间的
    //     同一段里，不做恢复点检查），检查的慢路径上写回。
    //   * 有调用的循环：按帧调用（连同它之前的检查）和恢复点检查的慢路径之前写回；恢复函数（每个恢复点
    //     一份函数体）开头从帧里读出参数，它们是调用之前写回的、回收移动过的。参数只在自身尾调用时改变，
    //     本机入口算完了（帧.h 的 VK_全参数先试本机）不离开函数体，参数照旧在局部变量里，不写回也不重读。
    //     原语不回收、不读帧，它之前不用写回。有逃逸目标（逃逸回到恢复函数，之前没有写回）、读当前帧、
    //     恢复点多（按序数分派）的函数不这样做。
    // 这样回收时帧里的参数总是当前的，回收之后读到的是移动过的对象。放不放进局部变量要生成完整个函数体
    // 才知道，所以参数的读、自身尾调用和调用处先写成记号（两种写法都备好），生成之后按结果换成一种，只生成一遍。
    for (int i = 0; i < n; ++i) c.替换[f.参数[i]] = 参数记号(i);
    上下文_ = &c;
    生成(*f.体, 去处::到返回());
    上下文_ = nullptr;
    c.寄存器参数 = c.有重入 && (!c.有调用 || (c.序数.size() <= 克隆上限 && !f.有逃逸目标 && !c.用当前帧));
    c.码.str(换掉记号(c.码.str(), c));
    std::string 参数说明;
    for (int i = 0; i < n; ++i) 参数说明 += " " + f.参数[i]->名;
    o << "// " << 位置注释(f.位) << " " << 名注 << "（参数" << 参数说明 << "；捕获 " << C << " 个值）\n";
    if (先试原生_.count(&f)) 写先试本机形式的入口(f, o);
    写函数(c, o);
  }

  void 生成计算函数(std::ostringstream& o) {
    函数上下文 c;
    c.f = 模_.计算.get();
    c.符号 = 模_.计算->符号;
    c.基 = 计算函数帧槽位数;
    c.下个槽 = c.基;
    c.最大槽 = c.基;
    上下文_ = &c;
    for (const auto& 步 : 模_.步骤) {
      std::string 槽式 = 槽表达式(步.槽);
      行注释(步.位);
      码() << "// " << (步.槽->名.empty() ? "顶层表达式" : (步.槽->私有 ? "私有 " : "定义 ") + 步.槽->名) << "\n";
      码() << "VK_进入运行时(帧, 分配指针);\n";
      码() << "Velk_登记垃圾回收根(静态对象指针值(&" << 槽式 << "));\n";
      码() << "VK_离开运行时(分配指针);\n";
      去处 d;
      d.种 = 去处::全局;
      d.全局式 = 槽式;
      if (步.值) 生成(*步.值, d);
      else 码() << 槽式 << " = 空值();\n";
    }
    码() << "VK_返回(帧, 空值(), 分配指针);\n";
    上下文_ = nullptr;
    c.码.str(换掉记号(c.码.str(), c));  // 计算函数没有参数：调用处都是帧形式的写法
    o << "// " << 模_.源.路径 << " 的计算函数：按顺序写定义槽位，再求顶层表达式\n";
    写函数(c, o);
  }

  struct 函数上下文 {
    const 函数体* f = nullptr;
    std::string 符号;
    std::ostringstream 码;
    int 基 = 0, 下个槽 = 0, 最大槽 = 0;  // 由 生成提升函数、生成计算函数 设定
    std::vector<int> 序数;
    int 下个序数 = 2;
    bool 需查 = false;
    int 段分配 = 0;
    int 缩进 = 1;
    int 上次行 = 0;
    bool 有重入 = false;
    bool 有调用 = false;      // 非尾调用或原语（分配不算）
    bool 寄存器参数 = false;  // 循环的参数在局部变量 vk_参i 里（生成之后才定，见 生成提升函数）
    bool 用当前帧 = false;
    int 应用标 = 0;  // 正在生成的应用开始时的 下个槽：这之上的槽位是这次应用的临时值
    std::map<const 变量*, std::string> 替换;
    // 自身尾调用和调用处的两种写法：[参数在帧里, 参数在局部变量里]，第 k 个由 写法记号(k) 代表。
    std::vector<std::array<std::string, 2>> 两写法;
  };

  // 记号由 \x01 和 \x02 括起（生成的 C++ 里别处不会有这两个字节：字符串字面量的控制字节都写成转义）。
  static std::string 参数记号(int i) { return "\x01参" + std::to_string(i) + "\x02"; }
  static std::string 写法记号(size_t k) { return "\x01写" + std::to_string(k) + "\x02"; }

  // 按 c.寄存器参数 把记号换成参数的读（帧槽位或 vk_参i）和自身尾调用、调用处的一种写法。
  static std::string 换掉记号(const std::string& 码, const 函数上下文& c) {
    std::string r;
    size_t i = 0;
    for (size_t j; (j = 码.find('\x01', i)) != std::string::npos; i = 码.find('\x02', j) + 1) {
      r.append(码, i, j - i);
      size_t 止 = 码.find('\x02', j);
      std::string 记 = 码.substr(j + 1, 止 - j - 1);
      if (记.rfind("参", 0) == 0) {
        int k = std::stoi(记.substr(std::string("参").size()));
        r += c.寄存器参数 ? "vk_参" + std::to_string(k) : "帧[" + std::to_string(帧_参数 + k) + "]";
      } else {
        size_t k = std::stoul(记.substr(std::string("写").size()));
        r += 换掉记号(c.两写法[k][c.寄存器参数 ? 1 : 0], c);
      }
    }
    r.append(码, i, std::string::npos);
    return r;
  }

  static std::string 续符号(const std::string& 符号, int k) {
    return k == 1 ? 符号 : 符号 + "_续" + std::to_string(k);
  }
  std::string 续符号(int k) const { return 续符号(上下文_->符号, k); }

  void 写函数(函数上下文& c, std::ostringstream& o) {
    int 槽数 = std::max(c.最大槽, c.f->是计算函数 ? 计算函数帧槽位数 : 调用帧槽位数);
    if (槽数 > 帧槽位上限)
      报错(c.f->位, "函数的帧需要 " + std::to_string(槽数) + " 个槽位，超过上限 " + std::to_string(帧槽位上限));
    if (原生集_.count(c.f)) 本机帧槽位数_ = std::max(本机帧槽位数_, 槽数);
    std::vector<int> 入口 = {1};
    入口.insert(入口.end(), c.序数.begin(), c.序数.end());
    for (int k : c.序数) o << "static void " << 续符号(c.符号, k) << "(通用值* 帧, 通用值* 分配指针);\n";
    // 函数体：开头（清空临时槽位，自身尾调用跳回的地方）和生成的代码。
    // 寄存器参数：每份函数体（入口和每个恢复函数）一开始从帧里读出参数。
    auto 读参数 = [&] {
      if (!c.寄存器参数) return;
      for (size_t i = 0; i < c.f->参数.size(); ++i) o << "  通用值 vk_参" << i << " = 帧[" << 帧_参数 + i << "];\n";
    };
    auto 体 = [&] {
      // 自身尾调用跳回这里：临时槽位也要重新清空，回收时扫描到的槽位里不能有过时的指针（叶子循环的
      // 临时值不跨过回收点，进入时清空一次就够了）。
      if (c.寄存器参数 && !c.有调用) {
        if (槽数 > c.基) o << "  for (int i = " << c.基 << "; i < 槽数; ++i) 帧[i] = 空值();\n";
        o << "重入:\n";
      } else {
        if (c.有重入) o << "重入:\n";
        if (槽数 > c.基) o << "  for (int i = " << c.基 << "; i < 槽数; ++i) 帧[i] = 空值();\n";
      }
      o << c.码.str();
    };
    if (c.序数.size() <= 克隆上限) {
      for (int k : 入口) {
        if (k != 1) o << "// 恢复点 " << k << "\n";
        o << (k == 1 ? "void " : "static void ") << 续符号(c.符号, k) << "(通用值* 帧, 通用值* 分配指针) {\n";
        // 不做调用的函数用不到 槽数。
        o << "  [[maybe_unused]] constexpr int 槽数 = " << 槽数 << ";\n";
        读参数();
        if (k != 1) o << "  goto 序数_" << k << ";\n";
        体();
        o << "}\n\n";
      }
      return;
    }
    std::string 分派 = c.符号 + "_分派";
    o << "// 恢复点多：函数体只写一份，按 Velk_恢复序数 分派\n";
    o << "static void " << 分派 << "(通用值* 帧, 通用值* 分配指针) {\n";
    o << "  [[maybe_unused]] constexpr int 槽数 = " << 槽数 << ";\n";
    o << "  switch (Velk_恢复序数) {\n    case 1: break;\n";
    for (int k : c.序数) o << "    case " << k << ": goto 序数_" << k << ";\n";
    o << "    default: VK_跳转(Velk_未知调用序数, 帧, 分配指针);\n  }\n";
    体();
    o << "}\n\n";
    for (int k : 入口) {
      o << (k == 1 ? "void " : "static void ") << 续符号(c.符号, k) << "(通用值* 帧, 通用值* 分配指针) {\n";
      o << "  Velk_恢复序数 = " << k << ";\n";
      o << "  VK_跳转(" << 分派 << ", 帧, 分配指针);\n}\n\n";
    }
  }

  std::ostringstream& 码() {
    for (int i = 0; i < 上下文_->缩进; ++i) 上下文_->码 << "  ";
    return 上下文_->码;
  }

  void 行注释(const 位置& 位) {
    if (位.行 != 上下文_->上次行) {
      码() << "// :" << 位.行 << "\n";
      上下文_->上次行 = 位.行;
    }
  }

  int 新槽() {
    int i = 上下文_->下个槽++;
    上下文_->最大槽 = std::max(上下文_->最大槽, 上下文_->下个槽);
    return i;
  }

  int 新序数() {
    int k = 上下文_->下个序数++;
    if (k == 逃逸序数) k = 上下文_->下个序数++;
    上下文_->序数.push_back(k);
    return k;
  }

  // ---- 名字与原子 ---------------------------------------------------------------------

  std::string 槽表达式(const 槽信息* s) {
    // 特化体的调用处的头（特化.cpp）不是真的槽位，只在满参调用里出现：特化体没有捕获值，闭包槽位写空值。
    if (s->下标 < 0) return "空值()";
    if (s->所属 != &模_) {
      外部槽_[s->所属->前缀] = static_cast<int>(s->所属->槽.size());
      return s->所属->前缀 + "_0槽[" + std::to_string(s->下标) + "]";
    }
    return 模_.前缀 + (s->私有 ? "_0私有槽[" : "_0槽[") + std::to_string(s->下标) + "]";
  }

  std::string 变量式(const 变量* v) {
    auto it = 上下文_->替换.find(v);
    if (it != 上下文_->替换.end()) return it->second;
    const 函数体* f = 上下文_->f;
    if (v->所属 == f) {
      if (v->自身) return "(*元素(*元素(帧[帧_闭包], " + std::to_string(f->捕获.size() + 1) + "), 0))";
      if (v->槽 < 0) 报错(v->位, "内部错误：变量 " + v->名 + " 没有槽位");
      return "帧[" + std::to_string(v->槽) + "]";
    }
    for (size_t j = 0; j < f->捕获.size(); ++j)
      if (f->捕获[j] == v) return "(*元素(帧[帧_闭包], " + std::to_string(j + 1) + "))";
    报错(v->位, "内部错误：变量 " + v->名 + " 没有被捕获");
  }

  std::string 串常量(const std::string& 字节) {
    for (size_t i = 0; i < 串表_.size(); ++i)
      if (串表_[i] == 字节) return 串值式(i);
    串表_.push_back(字节);
    return 串值式(串表_.size() - 1);
  }
  std::string 串值式(size_t i) {
    return "静态字节串值(vk_串" + std::to_string(i) + ", " + std::to_string(串表_[i].size()) + ")";
  }

  static std::string 整数式(int64_t n) {
    if (n == INT64_MIN) return "整数值(INT64_MIN)";
    return "整数值(" + std::to_string(n) + ")";
  }

  static std::string 小数式(double d) {
    if (std::isinf(d)) return d > 0 ? "小数值(__builtin_inf())" : "小数值(-__builtin_inf())";
    char b[64];
    std::snprintf(b, sizeof b, "%a", d);
    return std::string("小数值(") + b + ")";
  }

  // 不经过调用、不分配、没有副作用就能算出的表达式：返回它的 C++ 形式。
  std::optional<std::string> 原子(const 表达式& e) {
    switch (e.种类) {
      case 式种类::整数: return 整数式(e.整数);
      case 式种类::小数: return 小数式(e.小数);
      case 式种类::串: return 串常量(e.文本);
      case 式种类::爻: return std::string(e.爻 ? "库爻值(true)" : "库爻值(false)");
      case 式种类::空: return std::string("空值()");
      case 式种类::局部: return 变量式(e.变);
      case 式种类::全局: return 槽表达式(e.槽);
      case 式种类::当前帧:
        上下文_->用当前帧 = true;
        return std::string("栈指针值(帧)");
      case 式种类::构造:
        if (e.子.empty()) return "无字段构造器值(" + std::to_string(e.构造编号) + ")";
        return std::nullopt;
      case 式种类::组:
        if (e.子.empty()) return std::string("元组值(nullptr, 0)");
        return std::nullopt;
      case 式种类::内建: {
        std::vector<std::string> a;
        for (const auto& c : e.子) {
          auto x = 原子(*c);
          if (!x) return std::nullopt;
          a.push_back(*x);
        }
        if (e.文本 == "取元素") a[1] = std::to_string(e.子[1]->整数);
        return 套模板(找内建(e.文本)->模板, a);
      }
      case 式种类::原语: {
        // 纯原语就地算：写法来自原语表（解析时已经核对过名字和实参个数）。
        const 原语信息* p = 找原语(e.文本);
        if (!p || !p->内联式) return std::nullopt;
        std::vector<std::string> a;
        for (const auto& c : e.子) {
          auto x = 原子(*c);
          if (!x) return std::nullopt;
          a.push_back(*x);
        }
        if (static_cast<int>(a.size()) != p->元数) return std::nullopt;
        return 套模板(p->内联式, a);
      }
      case 式种类::如果: {
        auto c = 原子(*e.子[0]);
        if (!c) return std::nullopt;
        auto a = 原子(*e.子[1]);
        if (!a) return std::nullopt;
        auto b = 原子(*e.子[2]);
        if (!b) return std::nullopt;
        return "(取爻(" + *c + ") ? " + *a + " : " + *b + ")";
      }
      case 式种类::应用: {
        const 表达式& 头 = *e.子[0];
        if (头.种类 != 式种类::全局 || !头.槽->内联体) return std::nullopt;
        const 函数体* f = 头.槽->内联体;
        if (f->参数.size() != e.子.size() - 1) return std::nullopt;
        std::vector<std::string> a;
        for (size_t i = 1; i < e.子.size(); ++i) {
          auto x = 原子(*e.子[i]);
          if (!x) return std::nullopt;
          a.push_back(*x);
        }
        return 内联(f, a);
      }
      default: return std::nullopt;
    }
  }

  std::string 内联(const 函数体* f, const std::vector<std::string>& 实参) {
    auto 旧 = std::move(上下文_->替换);
    上下文_->替换.clear();
    for (size_t i = 0; i < 实参.size(); ++i) 上下文_->替换[f->参数[i]] = "(" + 实参[i] + ")";
    auto r = 原子(*f->体);
    上下文_->替换 = std::move(旧);
    if (!r) 报错(f->位, "内部错误：可内联的函数体不是原子");
    return *r;
  }

  // 原子里读了结果单元（第 2 槽位）：下一次调用返回时它就被覆盖，所以只在下一次调用之前有效。
  // 回收会更新它（它在本帧扫描的范围里），所以检查和分配不影响它。
  static bool 易失(const std::string& a) { return a.find("帧[帧_结果]") != std::string::npos; }

  // 把表达式算成原子。本身是原子就直接用；调用的结果留在结果单元里，不复制到临时槽位；
  // 内建运算的实参算成原子后再套上运算本身；其余的算进一个新的临时槽位。
  // 得到的原子可能是易失的：调用者在算下一个会调用的表达式之前要把它存起来（见 求原子组）。
  std::string 求原子(const 表达式& e) {
    if (auto a = 原子(e)) return *a;
    if (e.种类 == 式种类::内建) {
      std::vector<std::string> a = 求原子组(e.子, 0);
      if (e.文本 == "取元素") a[1] = std::to_string(e.子[1]->整数);
      return 套模板(找内建(e.文本)->模板, a);
    }
    if (e.种类 == 式种类::应用) {
      const 表达式& 头 = *e.子[0];
      if (头.种类 == 式种类::全局 && 头.槽->内联体 && 头.槽->函数 &&
          e.子.size() - 1 == static_cast<size_t>(头.槽->函数->元数))
        return 内联(头.槽->内联体, 求原子组(e.子, 1));
      生成(e, 去处::到结果());
      return "帧[帧_结果]";
    }
    int t = 新槽();
    生成(e, 去处::到槽(t));
    return "帧[" + std::to_string(t) + "]";
  }

  // 从左到右把 es[起…] 算成原子。算一个不是原子的表达式（它可能调用）之前，先把前面易失的
  // 原子存进临时槽位。
  std::vector<std::string> 求原子组(const std::vector<式>& es, size_t 起, size_t 止 = SIZE_MAX) {
    std::vector<std::string> r;
    for (size_t i = 起; i < std::min(止, es.size()); ++i) {
      if (auto a = 原子(*es[i])) {
        r.push_back(*a);
        continue;
      }
      for (auto& 前 : r) {
        if (!易失(前)) continue;
        int t = 新槽();
        码() << "写槽位(&帧[" << t << "], " << 前 << ");\n";
        前 = "帧[" + std::to_string(t) + "]";
      }
      r.push_back(求原子(*es[i]));
    }
    return r;
  }

  // 匹配和字段读取要一个在整个分支里不变的位置。
  std::string 求稳定原子(const 表达式& e) {
    if (e.种类 == 式种类::局部 || e.种类 == 式种类::全局) return *原子(e);
    int t = 新槽();
    生成(e, 去处::到槽(t));
    return "帧[" + std::to_string(t) + "]";
  }

  void 放(const 去处& d, const std::string& 值) {
    switch (d.种) {
      case 去处::槽: 码() << "写槽位(&帧[" << d.槽号 << "], " << 值 << ");\n"; break;
      case 去处::全局: 码() << d.全局式 << " = " << 值 << ";\n"; break;
      case 去处::返回: 码() << "VK_返回(帧, " << 值 << ", 分配指针);\n"; break;
      case 去处::丢弃: break;
      case 去处::结果:
        if (值 != "帧[帧_结果]") 码() << "写槽位(&帧[帧_结果], " << 值 << ");\n";
        break;
    }
  }

  // 在当前段里分配 n 个槽位：必要时先做恢复点检查。返回后 vk_p 指向这些槽位（调用者负责开块）。
  void 分配(int n, const 位置& 位) {
    if (上下文_->需查) {
      // 恢复点检查也是跳转：检查完跳到检查之后那个位置的恢复函数。
      int k = 新序数();
      码() << "if (VK_堆过阈值(分配指针)) {  // 恢复点检查\n";
      ++上下文_->缩进;
      写回参数之处();
      码() << "VK_检查后跳到(" << 续符号(k) << ", 帧, 槽数, 分配指针);\n";
      --上下文_->缩进;
      码() << "}\n";
      --上下文_->缩进;
      码() << "序数_" << k << ":;\n";
      ++上下文_->缩进;
      上下文_->需查 = false;
      上下文_->段分配 = 0;
    }
    // 分配不算调用：叶子循环里分配之后不会有恢复点检查（需查 只在调用和原语之后才设），
    // 回收点仍只有自身尾调用前的那一个。
    上下文_->段分配 += n;
    if (上下文_->段分配 > 每段分配上限)
      报错(位, "一段代码分配了 " + std::to_string(上下文_->段分配) + " 个槽位，超过上限 " + std::to_string(每段分配上限));
    码() << "通用值* vk_p = 分配指针;\n";
    码() << "分配指针 += " << n << ";\n";
  }

  void 调用之后() {
    上下文_->有调用 = true;
    上下文_->需查 = true;
    上下文_->段分配 = 0;
  }

  // ---- 表达式 ----------------------------------------------------------------------

  void 生成(const 表达式& e, const 去处& d) {
    if (auto a = 原子(e)) {
      放(d, *a);
      return;
    }
    switch (e.种类) {
      case 式种类::应用: 生成应用(e, d, 0); return;
      case 式种类::函数: 生成闭包(*e.函, d, e.位); return;
      case 式种类::令: 生成令(e, d); return;
      case 式种类::依次:
        for (size_t i = 0; i + 1 < e.子.size(); ++i) 生成(*e.子[i], 去处::到丢弃());
        生成(*e.子.back(), d);
        return;
      case 式种类::如果: 生成如果(e, d); return;
      case 式种类::匹配: 生成匹配(e, d); return;
      case 式种类::组: 生成分配值(e, d, false); return;
      case 式种类::构造: 生成分配值(e, d, true); return;
      case 式种类::原语: 生成原语(e, d); return;
      case 式种类::内建: {
        int 标 = 上下文_->下个槽;
        std::vector<std::string> a = 求原子组(e.子, 0);
        if (e.文本 == "取元素") a[1] = std::to_string(e.子[1]->整数);
        放(d, 套模板(找内建(e.文本)->模板, a));
        上下文_->下个槽 = 标;
        return;
      }
      case 式种类::逃逸目标: {
        行注释(e.位);
        std::string 编号 = 求原子(*e.子[0]);
        码() << "VK_写逃逸目标(帧, " << 编号 << ", " << 续符号(逃逸序数) << ");  // 这次激活的编号，逃逸到这里时的恢复函数\n";
        if (d.种 == 去处::返回) {
          int t = 新槽();
          生成应用(*e.子[1], 去处::到槽(t), 逃逸序数);
          放(d, "帧[" + std::to_string(t) + "]");
        } else {
          生成应用(*e.子[1], d, 逃逸序数);
        }
        return;
      }
      case 式种类::逃逸: {
        int 标 = 上下文_->下个槽;
        std::vector<std::string> 三 = 求原子组(e.子, 0);
        std::string 目标 = 三[0];
        std::string 编号 = 三[1];
        std::string 值 = 三[2];
        行注释(e.位);
        // 确认目标帧还在运行、编号对得上，写它的结果单元，跳到它记下的恢复函数（帧.h）。
        码() << "VK_逃逸(帧, " << 目标 << ", " << 编号 << ", " << 值 << ", 分配指针);\n";
        上下文_->下个槽 = 标;
        return;
      }
      case 式种类::递归: {
        int 标 = 上下文_->下个槽;
        for (size_t i = 0; i < e.绑定.size(); ++i) {
          变量* v = e.绑定[i];
          v->槽 = 新槽();
          生成闭包(*e.子[i]->函, 去处::到槽(v->槽), e.子[i]->位);
        }
        生成(*e.子.back(), d);
        上下文_->下个槽 = 标;
        return;
      }
      default: 报错(e.位, "内部错误：无法生成的表达式");
    }
  }

  void 生成令(const 表达式& e, const 去处& d) {
    int 标 = 上下文_->下个槽;
    for (size_t i = 0; i < e.绑定.size(); ++i) {
      变量* v = e.绑定[i];
      if (v->名 == "_") {
        生成(*e.子[i], 去处::到丢弃());
        continue;
      }
      v->槽 = 新槽();
      生成(*e.子[i], 去处::到槽(v->槽));
    }
    生成(*e.子.back(), d);
    上下文_->下个槽 = 标;
  }

  void 生成如果(const 表达式& e, const 去处& d) {
    int 标 = 上下文_->下个槽;
    std::string c = 求原子(*e.子[0]);
    行注释(e.位);
    码() << "if (取爻(" << c << ")) {\n";
    bool 查0 = 上下文_->需查;
    int 分0 = 上下文_->段分配;
    ++上下文_->缩进;
    生成(*e.子[1], d);
    --上下文_->缩进;
    bool 查1 = 上下文_->需查;
    int 分1 = 上下文_->段分配;
    上下文_->需查 = 查0;
    上下文_->段分配 = 分0;
    码() << "} else {\n";
    ++上下文_->缩进;
    生成(*e.子[2], d);
    --上下文_->缩进;
    码() << "}\n";
    上下文_->需查 = 上下文_->需查 || 查1;
    上下文_->段分配 = std::max(上下文_->段分配, 分1);
    上下文_->下个槽 = 标;
  }

  void 生成匹配(const 表达式& e, const 去处& d) {
    int 标 = 上下文_->下个槽;
    std::string s = 求稳定原子(*e.子[0]);
    行注释(e.位);
    bool 查0 = 上下文_->需查;
    int 分0 = 上下文_->段分配;
    bool 查合 = false;
    int 分合 = 0;
    bool 有任意 = false;
    bool 首 = true;
    for (const 分支& b : e.分支表) {
      std::string 条件;
      if (b.种 == 分支::构造器) 条件 = "取计数(" + s + ") == " + std::to_string(b.编号);
      else if (b.种 == 分支::元组)
        条件 = "是元组(" + s + ") && 取计数(" + s + ") == " + std::to_string(b.字段.size());
      if (b.种 == 分支::任意) {
        码() << (首 ? "{\n" : "} else {\n");
        有任意 = true;
      } else {
        码() << (首 ? "if (" : "} else if (") << 条件 << ") {\n";
      }
      首 = false;
      for (size_t i = 0; i < b.字段.size(); ++i)
        if (b.字段[i]) 上下文_->替换[b.字段[i]] = "(*元素(" + s + ", " + std::to_string(i) + "))";
      上下文_->需查 = 查0;
      上下文_->段分配 = 分0;
      ++上下文_->缩进;
      生成(*b.体, d);
      --上下文_->缩进;
      查合 = 查合 || 上下文_->需查;
      分合 = std::max(分合, 上下文_->段分配);
      if (有任意) break;  // 之后的分支到不了
    }
    if (!有任意) {
      码() << "} else {\n";
      ++上下文_->缩进;
      std::string 消息 = "模式匹配错误，缺少分支：" + e.源码 + "（" + e.位.文件 + " 第 " +
                       std::to_string(e.位.行) + " 行）";
      码() << "// 没有分支适合：写出诊断行，再以消息尾调用当前异常处理器\n";
      码() << "VK_进入运行时(帧, 分配指针);\n";
      码() << "Velk_打印通用值(" << 串常量("模式匹配失败式") << ", " << s << ");\n";
      码() << "VK_离开运行时(分配指针);\n";
      码() << "VK_尾调用(帧, 当前异常处理器, " << 串常量(消息) << ", 分配指针);\n";
      --上下文_->缩进;
    }
    码() << "}\n";
    上下文_->需查 = 查合;
    上下文_->段分配 = 分合;
    上下文_->下个槽 = 标;
  }

  void 生成分配值(const 表达式& e, const 去处& d, bool 是构造) {
    int 标 = 上下文_->下个槽;
    std::vector<std::string> a = 求原子组(e.子, 0);
    行注释(e.位);
    int n = static_cast<int>(a.size());
    码() << "{\n";
    ++上下文_->缩进;
    分配(n, e.位);
    for (int i = 0; i < n; ++i) 码() << "写槽位(&vk_p[" << i << "], " << a[i] << ");\n";
    if (是构造) 放(d, "构造器值(vk_p, " + std::to_string(e.构造编号) + ", " + std::to_string(n) + ")");
    else 放(d, "元组值(vk_p, " + std::to_string(n) + ")");
    --上下文_->缩进;
    码() << "}\n";
    上下文_->下个槽 = 标;
  }

  void 生成原语(const 表达式& e, const 去处& d) {
    int 标 = 上下文_->下个槽;
    std::vector<std::string> a = 求原子组(e.子, 0);
    行注释(e.位);
    std::string 调用 = e.文本 + "(";
    for (size_t i = 0; i < a.size(); ++i) 调用 += (i ? ", " : "") + a[i];
    调用 += ")";
    码() << "VK_进入运行时(帧, 分配指针);\n";
    if (d.种 == 去处::丢弃) {
      码() << 调用 << ";\n";
      码() << "VK_离开运行时(分配指针);\n";
    } else {
      码() << "{\n";
      ++上下文_->缩进;
      码() << "通用值 vk_结果 = " << 调用 << ";\n";
      码() << "VK_离开运行时(分配指针);\n";
      放(d, "vk_结果");
      --上下文_->缩进;
      码() << "}\n";
    }
    // 会分配的原语可能分配了很多（也可能把回收阈值移到了堆开始）：之后的分配先检查。
    // 原语表说不分配的原语不动分配指针和阈值，之前的检查和这一段已分配的槽数照旧算数。
    上下文_->有调用 = true;
    const 原语信息* p = 找原语(e.文本);
    if (!p || (p->性质 & 原语_分配)) {
      上下文_->需查 = true;
      上下文_->段分配 = 0;
    }
    上下文_->下个槽 = 标;
  }

  // 函数字面量的值：闭包 [第 1 段, 捕获值…]；递归的局部函数前面多一个自身单元。
  void 生成闭包(const 函数体& f, const 去处& d, const 位置& 位) {
    std::vector<std::string> 捕获;
    for (const 变量* v : f.捕获) 捕获.push_back(变量式(v));
    int C = f.捕获元素数();
    行注释(位);
    码() << "{  // 闭包：" << f.显示名 << "\n";
    ++上下文_->缩进;
    if (f.有自身单元) {
      分配(2 + C, 位);
      码() << "vk_p[0] = 元组值(vk_p + 1, " << 1 + C << ");  // 自身单元\n";
      码() << "vk_p[1] = " << 阶段指针式(f, 1) << ";\n";
      for (size_t i = 0; i < 捕获.size(); ++i) 码() << "写槽位(&vk_p[" << i + 2 << "], " << 捕获[i] << ");\n";
      码() << "vk_p[" << 1 + C << "] = 元组值(vk_p, 1);\n";
      放(d, "元组值(vk_p + 1, " + std::to_string(1 + C) + ")");
    } else {
      分配(1 + C, 位);
      码() << "vk_p[0] = " << 阶段指针式(f, 1) << ";\n";
      for (size_t i = 0; i < 捕获.size(); ++i) 码() << "写槽位(&vk_p[" << i + 1 << "], " << 捕获[i] << ");\n";
      放(d, "元组值(vk_p, " + std::to_string(1 + C) + ")");
    }
    --上下文_->缩进;
    码() << "}\n";
  }

  // 已知的函数：全局定义（槽里的闭包），或绑定了函数字面量的局部名字。
  函数信息* 已知函数(const 表达式& 头) {
    if (头.种类 == 式种类::全局) return 头.槽->函数;
    if (头.种类 == 式种类::局部) return 头.变->已知;
    return nullptr;
  }

  void 记外部(const 函数体& f, const std::string& 符号) {
    bool 本模块 = false;
    for (const auto& g : 模_.函数们) 本模块 = 本模块 || g.get() == &f;
    if (!本模块) 外部函数_.insert(符号);
  }

  // (f a1 … an)：先算 f，再依次算每个实参、调用；结果是下一次调用的函数。
  void 生成应用(const 表达式& e, const 去处& d, int 末次序数) {
    int 标 = 上下文_->下个槽;
    struct 恢复应用标 {
      函数上下文* c;
      int 旧;
      ~恢复应用标() { c->应用标 = 旧; }
    } 恢复{上下文_, 上下文_->应用标};
    上下文_->应用标 = 标;
    const 表达式& 头 = *e.子[0];
    size_t 实参数 = e.子.size() - 1;
    函数信息* fi = 已知函数(头);
    size_t 已用 = 0;
    std::string 函数值;
    bool 函数值在结果槽 = false;
    行注释(e.位);

    if (fi && 末次序数 == 0 && 头.种类 == 式种类::全局 && 头.槽->内联体 && 实参数 >= static_cast<size_t>(fi->元数)) {
      std::vector<std::string> a = 求原子组(e.子, 1, 1 + fi->元数);
      函数值 = 内联(头.槽->内联体, a);
      函数值在结果槽 = 易失(函数值);
      已用 = fi->元数;
      if (已用 == 实参数) {
        放(d, 函数值);
        上下文_->下个槽 = 标;
        return;
      }
    } else if (fi && 实参数 >= static_cast<size_t>(fi->元数) && !(fi->构造器编号 && 末次序数)) {
      size_t n = fi->元数;
      std::vector<std::string> a = 求原子组(e.子, 1, 1 + n);
      if (fi->构造器编号) {
        码() << "{\n";
        ++上下文_->缩进;
        分配(static_cast<int>(n), e.位);
        for (size_t i = 0; i < n; ++i) 码() << "写槽位(&vk_p[" << i << "], " << a[i] << ");\n";
        std::string v = "构造器值(vk_p, " + std::to_string(fi->构造器编号) + ", " + std::to_string(n) + ")";
        if (n == 实参数) {
          放(d, v);
        } else {
          int t = 新槽();
          放(去处::到槽(t), v);
          函数值 = "帧[" + std::to_string(t) + "]";
        }
        --上下文_->缩进;
        码() << "}\n";
        已用 = n;
        if (已用 == 实参数) {
          上下文_->下个槽 = 标;
          return;
        }
      } else {
        bool 尾 = d.种 == 去处::返回 && n == 实参数 && 末次序数 == 0;
        std::string 闭包;
        bool 是自身 = 头.种类 == 式种类::局部 && 头.变->自身 == 上下文_->f;
        bool 自身全局 = 头.种类 == 式种类::全局 && fi->是全局 && fi->体 == 上下文_->f;
        if (是自身) 闭包 = "帧[帧_闭包]";  // 各阶段闭包的捕获值相同
        else 闭包 = *原子(头);
        // 没有捕获值（也没有自身单元）的函数，直接入口从不读第 3 槽位：写一个常数空值（一次存储），
        // 不用读出再写闭包的两个字。回收器看到的仍是有效值。
        if (fi->体->捕获元素数() == 0) 闭包 = "空值()";
        记外部(*fi->体, fi->体->符号);
        if (尾 && (是自身 || 自身全局)) {
          生成自身尾调用(a);
          上下文_->下个槽 = 标;
          return;
        }
        if (尾) {
          生成直接尾调用(*fi->体, 闭包, a);
          上下文_->下个槽 = 标;
          return;
        }
        int k = (n == 实参数 && 末次序数) ? 末次序数 : 新序数();
        if (k == 逃逸序数) 上下文_->序数.push_back(k);
        生成直接调用(*fi->体, 闭包, a, k);
        已用 = n;
        if (已用 == 实参数) {
          放(d, "帧[帧_结果]");
          上下文_->下个槽 = 标;
          return;
        }
        函数值 = "帧[帧_结果]";
        函数值在结果槽 = true;
      }
    } else if (fi && fi->是全局 && !fi->构造器编号 && 实参数 < static_cast<size_t>(fi->元数) && 末次序数 == 0) {
      // 已知顶层函数的部分应用：直接建第 k+1 段的闭包。
      std::vector<std::string> a = 求原子组(e.子, 1, 1 + 实参数);
      std::string 符号 = 阶段符号(*fi->体, static_cast<int>(实参数) + 1);
      记外部(*fi->体, 符号);
      码() << "{  // 部分应用 " << fi->体->显示名 << "：等第 " << 实参数 + 1 << " 个参数的闭包\n";
      ++上下文_->缩进;
      分配(static_cast<int>(实参数) + 1, e.位);
      码() << "vk_p[0] = " << 阶段指针式(*fi->体, static_cast<int>(实参数) + 1) << ";\n";
      for (size_t i = 0; i < 实参数; ++i) 码() << "写槽位(&vk_p[" << i + 1 << "], " << a[i] << ");\n";
      放(d, "元组值(vk_p, " + std::to_string(实参数 + 1) + ")");
      --上下文_->缩进;
      码() << "}\n";
      上下文_->下个槽 = 标;
      return;
    } else {
      函数值 = 求原子(头);
      函数值在结果槽 = 易失(函数值);
    }

    int 齐序数 = 生成全参数调用(e, d, 末次序数, 已用, 函数值);
    生成闭包调用(e, d, 末次序数, 已用, 函数值, 函数值在结果槽, 齐序数);
    上下文_->下个槽 = 标;
  }

  // 非尾调用已知函数 g 的直接入口，之后在恢复点 k 继续：实参依次写进新帧，其余由 VK_直接调用 写。
  void 生成直接调用(const 函数体& g, const std::string& 闭包, const std::vector<std::string>& a, int k) {
    size_t n = a.size();
    码() << "{  // 调用（已知函数 " << g.显示名 << "，直接入口），之后在恢复点 " << k << " 继续\n";
    ++上下文_->缩进;
    码() << "通用值* vk_新帧 = VK_新帧(帧, 槽数);\n";
    // 先按本机形式算过了（放弃了，或值栈余量不够）就直接进帧形式，不在直接入口里再试一次。
    std::string 目标 = 入口符号(g);
    if (k != 逃逸序数)
      if (auto 本机 = 已知本机式(g, a)) {
        码() << "VK_已知先试本机(序数_" << k << ", 帧, vk_新帧, " << *本机 << ");\n";
        if (先试原生_.count(&g)) 目标 = 帧形符号(g);
      }
    for (size_t i = 0; i < n; ++i) 码() << "VK_写实参(vk_新帧, " << i << ", " << a[i] << ");\n";
    std::string 闭包式 = 清掉用过的临时槽(a, 闭包);
    两种写法([&](bool 寄存器) {
      if (寄存器) 写回参数();
      码() << "VK_直接调用(" << 目标 << ", " << 续符号(k) << ", 帧, vk_新帧, " << 闭包式 << ", "
           << 直接入口槽位数(static_cast<int>(n)) << ", 分配指针);\n";
    });
    --上下文_->缩进;
    码() << "}\n";
    --上下文_->缩进;
    码() << "序数_" << k << ":;\n";
    ++上下文_->缩进;
    调用之后();
  }

  // 帧形式里对已知函数 g 的调用先按 g 的本机形式算（帧.h 的 VK_已知先试本机、VK_已知尾先试本机）：g 是本模块
  // 有本机形式、没有捕获值的函数（特化体里对 G 的调用常是这样，例如 (函数 (x) (加 x 1))），调用者不是先试本机
  // 形式的函数（它们的帧形式照旧直接调用帧形式，深递归不一层层重试）。本机形式是 C++ 的直接调用，clang 可以
  // 就地展开。返回调用的式子；不这样调用时为空。
  std::optional<std::string> 已知本机式(const 函数体& g, const std::vector<std::string>& a) const {
    if (!原生集_.count(&g) || !g.捕获.empty() || 先试原生_.count(上下文_->f)) return std::nullopt;
    if (a.size() != g.参数.size()) return std::nullopt;
    return 本机调用式(g, a, std::to_string(本机深度预算));
  }

  // 尾调用已知函数 g 的直接入口：闭包和实参先全读出（实参可能读本帧），再写回本帧。
  void 生成直接尾调用(const 函数体& g, const std::string& 闭包, const std::vector<std::string>& a) {
    size_t n = a.size();
    码() << "{  // 尾调用（已知函数 " << g.显示名 << "，直接入口）\n";
    ++上下文_->缩进;
    std::string 目标 = 入口符号(g);
    if (auto 本机 = 已知本机式(g, a)) {
      码() << "VK_已知尾先试本机(帧, " << *本机 << ", 分配指针);\n";
      if (先试原生_.count(&g)) 目标 = 帧形符号(g);
    }
    码() << "通用值 vk_闭包 = " << 闭包 << ";\n";
    for (size_t i = 0; i < n; ++i) 码() << "通用值 vk_" << i << " = " << a[i] << ";\n";
    码() << "VK_写闭包(帧, vk_闭包);\n";
    for (size_t i = 0; i < n; ++i) 码() << "VK_写实参(帧, " << i << ", vk_" << i << ");\n";
    码() << "VK_直接尾调用(" << 目标 << ", 帧, " << 直接入口槽位数(static_cast<int>(n)) << ", 分配指针);\n";
    --上下文_->缩进;
    码() << "}\n";
  }

  // 按两种参数放法（帧里、局部变量 vk_参i 里）各写一遍 写(寄存器参数) 的代码，码里只留一个记号，
  // 生成完再选一种（生成提升函数）。写 只往码里写，不改别的状态（它被调用两次）。
  template <typename 写法函数>
  void 两种写法(写法函数 写) {
    std::array<std::string, 2> 写法;
    std::ostringstream 原码;
    原码.swap(上下文_->码);
    for (int 寄存器 = 0; 寄存器 < 2; ++寄存器) {
      写(寄存器 == 1);
      写法[寄存器] = 上下文_->码.str();
      上下文_->码.str("");
    }
    原码.swap(上下文_->码);
    上下文_->码 << 写法记号(上下文_->两写法.size());
    上下文_->两写法.push_back(std::move(写法));
  }

  // 参数在局部变量里时，按帧调用或回收之前把它们写回帧。
  void 写回参数() {
    for (size_t i = 0; i < 上下文_->f->参数.size(); ++i) 码() << "VK_写实参(帧, " << i << ", vk_参" << i << ");\n";
  }
  // 只有这一步在两种写法里不同的地方：参数在帧里时什么也不写。
  void 写回参数之处() {
    两种写法([&](bool 寄存器) {
      if (寄存器) 写回参数();
    });
  }

  // 这次应用的临时槽位（应用标 之上）里的值：返回槽位号，不是临时槽位时返回 -1。
  int 临时槽位(const std::string& x) const {
    const std::string 头 = "帧[";
    if (x.size() <= 头.size() + 1 || x.compare(0, 头.size(), 头) != 0 || x.back() != ']') return -1;
    std::string 数 = x.substr(头.size(), x.size() - 头.size() - 1);
    if (数.find_first_not_of("0123456789") != std::string::npos) return -1;
    int k = std::stoi(数);
    return k >= 上下文_->应用标 && k >= 上下文_->基 ? k : -1;
  }

  // 非尾调用按帧调用之前（实参已写进新帧）：这次应用的临时槽位里作实参或闭包用过的，写成空值。它们在调用
  // 之后不再被读（应用结束时 下个槽 退回 应用标），不清掉的话本帧在整个调用期间让它们引用的对象活着
  // （(态射 (造 …) f) 里 造 出来的列：态射 走过的部分也在每次回收时被复制）。闭包在临时槽位里时先写进
  // 新帧，返回调用宏该用的闭包式子（新帧的闭包槽位）；否则原样返回。
  std::string 清掉用过的临时槽(const std::vector<std::string>& 实参, const std::string& 闭包) {
    std::set<int> 清;
    for (const std::string& x : 实参)
      if (int k = 临时槽位(x); k >= 0) 清.insert(k);
    std::string 闭包式 = 闭包;
    if (int k = 临时槽位(闭包); k >= 0) {
      码() << "VK_写闭包(vk_新帧, " << 闭包 << ");\n";
      闭包式 = "vk_新帧[帧_闭包]";
      清.insert(k);
    }
    for (int k : 清) 码() << "写槽位(&帧[" << k << "], 空值());  // 用过的临时值\n";
    return 闭包式;
  }

  // 自己的尾调用：参数写回本帧，检查后跳回函数开头（重入）。参数在局部变量 vk_参i 里时只改局部变量，
  // 只在慢路径上写回帧。
  void 生成自身尾调用(const std::vector<std::string>& a) {
    两种写法([&](bool 寄存器) { 写自身尾调用(a, 寄存器); });
    上下文_->有重入 = true;
  }

  void 写自身尾调用(const std::vector<std::string>& a, bool 寄存器参数) {
    size_t n = a.size();
    std::string 检查槽数 = std::to_string(直接入口槽位数(static_cast<int>(n)));
    码() << "{  // 自身尾调用\n";
    ++上下文_->缩进;
    // 先读出全部实参再写回；原样传下去的参数（不在寄存器里时）不用重写，也就不用读出。
    auto 原样 = [&](size_t i) { return !寄存器参数 && a[i] == 参数记号(static_cast<int>(i)); };
    for (size_t i = 0; i < n; ++i)
      if (!原样(i)) 码() << "通用值 vk_" << i << " = " << a[i] << ";\n";
    if (寄存器参数) {
      for (size_t i = 0; i < n; ++i) 码() << "vk_参" << i << " = vk_" << i << ";\n";
      码() << "if (VK_堆过阈值(分配指针)) {\n";
      for (size_t i = 0; i < n; ++i) 码() << "  VK_写实参(帧, " << i << ", vk_参" << i << ");\n";
      码() << "  VK_检查后跳到(" << 上下文_->符号 << ", 帧, " << 检查槽数 << ", 分配指针);\n";
      码() << "}\n";
      码() << "goto 重入;\n";
    } else {
      for (size_t i = 0; i < n; ++i)
        if (!原样(i)) 码() << "VK_写实参(帧, " << i << ", vk_" << i << ");\n";
      码() << "VK_自身尾调用(" << 上下文_->符号 << ", 帧, " << 检查槽数 << ", 分配指针, 重入);\n";
    }
    --上下文_->缩进;
    码() << "}\n";
  }

  // ", vk_0, vk_1, …"：n 个局部值名，接在宏的别的实参后面。
  static std::string 实参表(const std::string& 前缀, size_t n) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += ", " + 前缀 + std::to_string(i);
    return r;
  }

  // 闭包还差的参数个数恰好等于余下的实参个数（都是原子，所以先算它们不改变求值顺序）：一次传齐，
  // 以全参数入口进入；个数不等时走 生成闭包调用 逐个调用的路。非尾调用时两条路在同一个恢复点
  // 恢复：返回它的序数（没有写这条路时是 0）。
  int 生成全参数调用(const 表达式& e, const 去处& d, int 末次序数, size_t 已用, const std::string& 函数值) {
    size_t 实参数 = e.子.size() - 1;
    size_t 余实参 = 实参数 - 已用;
    bool 全原子 = 余实参 >= 2 && 末次序数 == 0;
    for (size_t i = 已用 + 1; 全原子 && i <= 实参数; ++i) 全原子 = 原子(*e.子[i]).has_value();
    if (!全原子) return 0;
    std::vector<std::string> a = 求原子组(e.子, 已用 + 1);
    int 检查槽数 = 直接入口槽位数(static_cast<int>(余实参));
    int 齐序数 = 0;
    码() << "if (闭包余参数(" << 函数值 << ") == " << 余实参 << ") {  // 一次传齐 " << 余实参 << " 个参数\n";
    ++上下文_->缩进;
    if (d.种 == 去处::返回) {
      码() << "通用值 vk_闭包 = " << 函数值 << ";\n";
      for (size_t i = 0; i < 余实参; ++i) 码() << "通用值 vk_" << i << " = " << a[i] << ";\n";
      码() << "VK_全参数尾先试本机(帧, vk_闭包, 分配指针" << 实参表("vk_", 余实参) << ");\n";
      码() << "VK_写全参数入口(帧, vk_闭包);\n";
      for (size_t i = 0; i < 余实参; ++i) 码() << "VK_写实参(帧, " << i << ", vk_" << i << ");\n";
      码() << "VK_全参数尾调用(帧, vk_闭包, " << 检查槽数 << ", 分配指针);\n";
    } else {
      齐序数 = 新序数();
      码() << "通用值* vk_新帧 = VK_新帧(帧, 槽数);\n";
      std::string 实参们;
      for (const auto& x : a) 实参们 += ", " + x;
      码() << "VK_全参数先试本机(序数_" << 齐序数 << ", 帧, vk_新帧, " << 函数值 << ", 分配指针" << 实参们 << ");\n";
      写回参数之处();
      for (size_t i = 0; i < 余实参; ++i) 码() << "VK_写实参(vk_新帧, " << i << ", " << a[i] << ");\n";
      std::string 闭包式 = 清掉用过的临时槽(a, 函数值);
      码() << "VK_全参数调用(" << 续符号(齐序数) << ", 帧, vk_新帧, " << 闭包式 << ", " << 检查槽数
           << ", 分配指针);\n";
    }
    --上下文_->缩进;
    码() << "}\n";
    return 齐序数;
  }

  // 一般情形：从第 已用+1 个实参起逐个调用闭包（VK_调用；最后一个在返回位置时 VK_尾调用），
  // 每次的结果是下一次调用的函数；最后的结果放到 d。
  void 生成闭包调用(const 表达式& e, const 去处& d, int 末次序数, size_t 已用, std::string 函数值,
                    bool 函数值在结果槽, int 齐序数) {
    size_t 实参数 = e.子.size() - 1;
    while (已用 < 实参数) {
      const 表达式& 实参 = *e.子[已用 + 1];
      if (函数值在结果槽 && !原子(实参)) {
        int t = 新槽();
        码() << "写槽位(&帧[" << t << "], " << 函数值 << ");\n";
        函数值 = "帧[" + std::to_string(t) + "]";
      }
      函数值在结果槽 = false;
      std::string a = 求原子(实参);
      ++已用;
      bool 末 = 已用 == 实参数;
      // 闭包的函数有本机入口、只差这一个参数时，先试本机入口（帧.h）。逃逸目标那次调用（末次序数）
      // 照旧建帧：逃逸要回到那个帧。
      if (末 && d.种 == 去处::返回 && 末次序数 == 0) {
        码() << "VK_先试本机尾调用(帧, " << 函数值 << ", " << a << ", 分配指针);\n";
        return;
      }
      int k = (末 && 末次序数) ? 末次序数 : (末 && 齐序数) ? 齐序数 : 新序数();
      if (k == 逃逸序数) 上下文_->序数.push_back(k);
      两种写法([&](bool 寄存器) {
        if (末 && 末次序数) {
          if (寄存器) 写回参数();
          码() << "VK_调用(" << 续符号(k) << ", 帧, 槽数, " << 函数值 << ", " << a << ", 分配指针);\n";
        } else if (!寄存器) {
          码() << "VK_先试本机调用(" << 续符号(k) << ", 序数_" << k << ", 帧, 槽数, " << 函数值 << ", " << a
               << ", 分配指针);\n";
        } else {
          // 和 VK_先试本机调用 一样，只是本机入口没有算完、要按帧调用时先写回参数。
          码() << "if (是闭包(" << 函数值 << ")) VK_全参数先试本机(序数_" << k << ", 帧, VK_新帧(帧, 槽数), "
               << 函数值 << ", 分配指针, " << a << ");\n";
          写回参数();
          码() << "VK_调用(" << 续符号(k) << ", 帧, 槽数, " << 函数值 << ", " << a << ", 分配指针);\n";
        }
      });
      --上下文_->缩进;
      码() << "序数_" << k << ":;\n";
      ++上下文_->缩进;
      调用之后();
      函数值 = "帧[帧_结果]";
      函数值在结果槽 = true;
    }
    放(d, 函数值);
  }

  // ---- 本机形式 ----------------------------------------------------------------------
  //
  // 纯而不分配的函数另有一个本机形式：C 栈上的普通 C++ 函数 `static 通用值 f_原生(通用值 a, …, int 余深)`，
  // 参数和局部值在寄存器里，非尾调用是本机调用，自身尾调用是循环。满足下面几条的函数才有它（判断本机形式，
  // 对模块的函数求不动点）：本模块的顶层定义或函数字面量，没有自身单元和逃逸目标，体里只有参数、捕获值、局部名字、
  // 字面量、定义槽位的读、内建运算、纯原语、如果、令、依次、匹配、没有字段的构造器和元组，和对本模块
  // 这样的函数（或可内联的函数）的满参调用。别的一切（函数字面量、分配、不纯的原语、对不知道的值的调用、
  // 部分应用和多给的参数、当前帧、逃逸、局部递归函数）都让函数只有帧形式。
  //
  // 这样的函数没有副作用，不分配，不读写帧，所以一次本机的运行可以在任何地方放弃、再按帧形式从头算一遍，
  // 看不出区别：放弃时返回 vk_放弃值()，每个本机调用者原样往上传，最外面的入口改跳帧形式。放弃的时候：
  //   * 深度预算用完：余深 每进入一个本机形式减去它的代价（见 本机代价），不够就放弃。预算 本机深度预算
  //     个单位，一个单位算 256 字节的 C 栈（保存的寄存器、返回地址和跨调用存活的局部值，每 16 个局部值
  //     多算一个单位），所以一次本机的运行用的 C 栈约在 1 MiB 之内，远在主线程 8 MiB 的栈之下；编译代码
  //     跑在主线程的栈上很浅的地方（调用都是强制尾调用），原语从不回调编译代码。
  //   * 匹配没有适合的分支：帧形式写出诊断再交给当前异常处理器，这要在帧形式里发生。
  // 帧形式里的深递归（放弃之后）直接调用帧形式（帧形符号），不再试本机形式，所以深递归的代价至多是放弃
  // 之前的那一段加上帧形式的整次运行，不会一层层地重试。栈溢出照旧由帧形式报告：它的消息和状态不变。
  //
  // 帧形式每次调用之前的两项检查在本机形式里没有，这看不出来：
  //   * 堆阈值：调用者在进入入口之前刚检查过（已知函数的调用都检查），本机形式不分配、不调用会分配的
  //     原语，所以分配指针和阈值在整次运行里不变，帧形式的每次检查也都会通过。回收压力构建里帧形式的
  //     每次检查都回收，本机形式不回收；回收只移动对象、不改变任何值，而本机形式手里的值都在寄存器里、
  //     整次运行里没有回收，所以它读到的对象都还在原处。
  //   * 栈界限：本机形式不用值栈。每个本机调用（和尾调用模加法的每一圈，帧形式在那里多一层）至少花一个
  //     单位的预算，所以本机形式完成时，帧形式同样的计算至多 本机深度预算 层、每层至多 本机帧槽位数_ 个
  //     槽位；入口只在值栈在这之上还有余量（vk_本机栈余量）时才试本机形式，帧形式在这些情形里也不会
  //     溢出。余量不够或超过预算就放弃，帧形式照旧在同一个地方报栈溢出，消息和状态不变。
  // 结果逐位相同：内建运算和纯原语用的是同样的 C++（同样的回绕、同样不检查的取元素），求值顺序也相同
  // （尾调用模加法除外，见 本机累加：各项没有副作用，先后看不出来）。
  //
  // 函数值也能走本机形式：这样的函数的每一段有一个本机入口（写本机入口），闭包第 0 个元素的本机号指向它
  // （帧.h 的 试本机入口；闭包都记下，别的模块的函数的部分应用读那个模块导出的 <段>_本机号）。调用不知道的
  // 值的地方（VK_先试本机调用、VK_先试本机尾调用、VK_全参数先试本机、VK_全参数尾先试本机）先试它，算完了
  // 就把结果当作返回值接着走，放弃了就照旧建帧调用——帧形式从头算，上面的道理同样成立：入口看的值栈余量
  // 从调用者要建的新帧算起（余量之内帧形式在这里也不会溢出）；堆过了阈值时帧形式在这里会回收，本机入口
  // 不回收，回收留到下一次检查（调用之后要分配先做恢复点检查，自身尾调用也检查），回收只移动对象，看不出来。有捕获值的函数
  // 字面量的本机形式把捕获值当作开头的几个参数（入口和先试本机形式的入口从闭包里读出）。放弃之后帧形式
  // 的直接入口若先试本机形式，会再试一次（至多多花一次预算的工夫）。
  static constexpr int 本机深度预算 = 4096;

  static std::string 原生符号(const 函数体& f) { return f.符号 + "_原生"; }
  // 对 f 的本机形式的调用：实参（原子，捕获值在前）之后是深度预算。
  static std::string 本机调用式(const 函数体& f, const std::vector<std::string>& 实参, const std::string& 预算) {
    std::string r = 原生符号(f) + "(";
    for (const auto& x : 实参) r += x + ", ";
    return r + 预算 + ")";
  }
  static std::string 帧形符号(const 函数体& f) { return f.符号 + "_帧形"; }

  // 帧形式里调用已知函数 g 的直接入口：在先试本机形式的函数的帧形式里，对同样的函数直接调用帧形式。
  std::string 入口符号(const 函数体& g) const {
    if (上下文_ && 先试原生_.count(上下文_->f) && 先试原生_.count(&g)) return 帧形符号(g);
    return g.符号;
  }

  // 有捕获值的函数（函数字面量）的本机形式先收捕获值 vk_捕j（按闭包里的顺序），再收参数。
  std::string 本机形式签名(const 函数体& f) const {
    std::string r = "[[maybe_unused]] static 通用值 " + 原生符号(f) + "(";
    for (size_t j = 0; j < f.捕获.size(); ++j) r += "[[maybe_unused]] 通用值 vk_捕" + std::to_string(j) + ", ";
    for (size_t i = 0; i < f.参数.size(); ++i) r += "[[maybe_unused]] 通用值 vk_参" + std::to_string(i) + ", ";
    return r + "int 余深)";
  }

  // 候选：本模块没有自身单元和逃逸目标的函数，顶层的和局部的（函数字面量）都算。局部函数的体里读的是
  // 它自己的参数、局部名字和捕获值（闭包里的值，整次运行里不变，本机形式把它们当作多出的参数），调用的
  // 也只能是顶层函数，所以下面的条件对它和对顶层函数一样成立。捕获的名字若绑定的是函数字面量（已知）
  // 或是递归函数自己，读它就不只是读一个值，这样的函数不算。
  bool 本机候选(const 函数体& f) const {
    return !f.是计算函数 && f.体 && !f.参数.empty() && !f.有自身单元 && !f.有逃逸目标;
  }
  static bool 是捕获(const 函数体* f, const 变量* v) {
    for (const 变量* c : f->捕获)
      if (c == v) return true;
    return false;
  }

  // e 能不能写成本机形式；调用到的本模块函数记进 调用（可内联的函数就地算，不记）。
  bool 本机可写(const 表达式& e, const 函数体* f, const std::set<const 函数体*>& 集,
                std::set<const 函数体*>& 调用, bool& 有调用, bool 尾) const {
    auto 子都可 = [&](size_t 起, size_t 止) {
      for (size_t i = 起; i < 止; ++i)
        if (!本机可写(*e.子[i], f, 集, 调用, 有调用, false)) return false;
      return true;
    };
    switch (e.种类) {
      case 式种类::整数: case 式种类::小数: case 式种类::串: case 式种类::爻: case 式种类::空:
      case 式种类::全局:
        return true;
      case 式种类::局部: return (e.变->所属 == f || 是捕获(f, e.变)) && !e.变->自身 && !e.变->已知;
      case 式种类::构造: case 式种类::组: return e.子.empty();
      case 式种类::内建: return 子都可(0, e.子.size());
      case 式种类::原语: {
        const 原语信息* p = 找原语(e.文本);
        return p && p->内联式 && static_cast<int>(e.子.size()) == p->元数 && 子都可(0, e.子.size());
      }
      case 式种类::如果:
        return 本机可写(*e.子[0], f, 集, 调用, 有调用, false) && 本机可写(*e.子[1], f, 集, 调用, 有调用, 尾) &&
               本机可写(*e.子[2], f, 集, 调用, 有调用, 尾);
      case 式种类::令: case 式种类::依次:
        return 子都可(0, e.子.size() - 1) && 本机可写(*e.子.back(), f, 集, 调用, 有调用, 尾);
      case 式种类::匹配:
        if (!本机可写(*e.子[0], f, 集, 调用, 有调用, false)) return false;
        for (const 分支& b : e.分支表)
          if (!本机可写(*b.体, f, 集, 调用, 有调用, 尾)) return false;
        return true;
      case 式种类::应用: {
        const 表达式& 头 = *e.子[0];
        if (头.种类 != 式种类::全局) return false;
        size_t 实参数 = e.子.size() - 1;
        if (头.槽->内联体 && 头.槽->内联体->参数.size() == 实参数) return 子都可(1, e.子.size());
        const 函数信息* fi = 头.槽->函数;
        if (!fi || fi->构造器编号 || !fi->是全局 || !fi->体 || !集.count(fi->体) ||
            static_cast<size_t>(fi->元数) != 实参数)
          return false;
        调用.insert(fi->体);
        if (!(尾 && fi->体 == f)) 有调用 = true;
        return 子都可(1, e.子.size());
      }
      default: return false;
    }
  }

  // 求不动点：从全部候选开始，去掉体里有别的东西或调用了被去掉的函数的，直到不变。留下的每个函数都有
  // 本机形式和各段的本机入口（闭包不经过帧调用它，见 写本机入口）。直接入口先试本机形式的只是有本机调用
  // （自身尾调用之外的调用）的函数（先试原生_）；没有调用的函数的帧形式本来就只是算完返回（或叶子
  // 循环），先试本机形式只多一次调用。
  void 判断本机形式() {
    std::set<const 函数体*> 集;
    for (const auto& f : 模_.函数们)
      if (本机候选(*f)) 集.insert(f.get());
    std::map<const 函数体*, std::set<const 函数体*>> 调用表;
    std::set<const 函数体*> 有调用的;
    for (bool 变了 = true; 变了;) {
      变了 = false;
      for (auto it = 集.begin(); it != 集.end();) {
        std::set<const 函数体*> 调用;
        bool 有调用 = false;
        if (本机可写(*(*it)->体, *it, 集, 调用, 有调用, true)) {
          调用表[*it] = std::move(调用);
          if (有调用) 有调用的.insert(*it);
          ++it;
        } else {
          it = 集.erase(it);
          变了 = true;
        }
      }
    }
    for (const 函数体* f : 集)
      if (有调用的.count(f)) 先试原生_.insert(f);
    原生集_ = 集;
    // 本机入口按函数在模块里的顺序、段的顺序编号（闭包记下 本机基 + 序号）。
    int 序 = 0;
    for (const auto& f : 模_.函数们)
      if (原生集_.count(f.get()) && !f->是特化)
        for (int j = 1; j <= static_cast<int>(f->参数.size()); ++j) 本机入口序_[{f.get(), j}] = 序++;
  }

  static std::string 本机入口符号(const 函数体& f, int j) { return 阶段符号(f, j) + "_本机入口"; }
  static std::string 本机号符号(const 函数体& f, int j) { return 阶段符号(f, j) + "_本机号"; }

  // 各段本机入口的声明、入口表和登记（静态初始化时），放在函数之前：建闭包的代码读 vk_本机基。
  void 写本机入口表(std::ostringstream& o) {
    std::vector<std::string> 表(本机入口序_.size());
    o << "\n// 闭包的本机入口（帧.h 的 试本机入口）：第 j 段收 新帧、闭包的元素和这一段还差的参数\n";
    for (const auto& f : 模_.函数们) {
      int n = static_cast<int>(f->参数.size());
      for (int j = 1; j <= n; ++j) {
        auto it = 本机入口序_.find({f.get(), j});
        if (it == 本机入口序_.end()) continue;
        o << 本机入口签名(*f, j) << ";\n";
        表[it->second] = 本机入口符号(*f, j);
      }
    }
    o << "static const 本机入口 vk_本机入口表[] = {\n";
    for (const auto& s : 表) o << "    reinterpret_cast<本机入口>(&" << s << "),\n";
    o << "};\n";
    o << "// 第一个入口的本机号（登记不上时是 0，闭包就不记本机号）\n";
    o << "static const uint32_t vk_本机基 = Velk_登记本机入口(vk_本机入口表, " << 表.size() << ");\n";
    o << "// 各段的本机号，导出给别的模块（它们建这个模块的函数的部分应用时用）\n";
    for (const auto& f : 模_.函数们)
      for (int j = 1; j <= static_cast<int>(f->参数.size()); ++j) {
        auto it = 本机入口序_.find({f.get(), j});
        if (it == 本机入口序_.end()) continue;
        o << "extern const uint32_t " << 本机号符号(*f, j) << ";\n";
        o << "const uint32_t " << 本机号符号(*f, j) << " = 模块本机号(vk_本机基, " << it->second << ");\n";
      }
  }

  std::string 本机入口签名(const 函数体& f, int j) const {
    int n = static_cast<int>(f.参数.size());
    std::string r = "static 通用值 " + 本机入口符号(f, j) + "(通用值* 新帧, [[maybe_unused]] const 通用值* 闭包";
    for (int i = j; i <= n; ++i) r += ", 通用值 vk_实" + std::to_string(i - 1);
    return r + ")";
  }

  // f 第 j 段的本机入口：捕获值在闭包的第 1…C 个元素，前面段收下的参数跟在后面，余下的是实参。帧形式从
  // 新帧 起算（调用者会把这一段的帧建在那里，各段和直接入口都用这个帧），值栈的余量与先试本机形式的
  // 入口同样检查。
  void 写本机入口(const 函数体& f, std::ostringstream& o) {
    int n = static_cast<int>(f.参数.size());
    for (int j = 1; j <= n; ++j) {
      o << "// " << 位置注释(f.位) << " " << f.显示名 << " 第 " << j << " 段的本机入口\n";
      o << 本机入口签名(f, j) << " {\n";
      o << "  if (__builtin_expect(新帧 + vk_本机栈余量 >= Velk栈垃圾回收阈值, 0)) return vk_放弃值();\n";
      int C = static_cast<int>(f.捕获.size());
      std::vector<std::string> 实参;
      for (int i = 1; i <= C; ++i) 实参.push_back("闭包[" + std::to_string(i) + "]");
      for (int i = 1; i < j; ++i) 实参.push_back("闭包[" + std::to_string(C + i) + "]");
      for (int i = j; i <= n; ++i) 实参.push_back("vk_实" + std::to_string(i - 1));
      o << "  return " << 本机调用式(f, 实参, std::to_string(本机深度预算)) << ";\n}\n\n";
    }
  }

  // 代价（深度预算的单位，一个单位算 256 字节的 C 栈）：一个单位，每 16 个参数和局部值再加一个。
  int 本机代价(const 函数体& f, int 局部数) const {
    return 1 + (static_cast<int>(f.捕获.size() + f.参数.size()) + 局部数) / 16;
  }

  // 先试本机形式的函数的直接入口：按本机形式算，放弃了才跳进帧形式重新算（帧形式的入口检查由调用者
  // 做过，帧形式开头清空临时槽位）。
  void 写先试本机形式的入口(const 函数体& f, std::ostringstream& o) {
    o << "// 先按本机形式算；放弃了（深度预算用完、匹配没有适合的分支）就按帧形式从头再算\n";
    o << "void " << f.符号 << "(通用值* 帧, 通用值* 分配指针) {\n";
    o << "  if (__builtin_expect(帧 + vk_本机栈余量 < Velk栈垃圾回收阈值, 1)) {\n";
    std::vector<std::string> 实参;
    for (size_t j = 0; j < f.捕获.size(); ++j) 实参.push_back("*元素(帧[帧_闭包], " + std::to_string(j + 1) + ")");
    for (size_t i = 0; i < f.参数.size(); ++i) 实参.push_back("帧[" + std::to_string(帧_参数 + static_cast<int>(i)) + "]");
    o << "    通用值 vk_值 = " << 本机调用式(f, 实参, std::to_string(本机深度预算)) << ";\n";
    o << "    if (__builtin_expect(!vk_是放弃(vk_值), 1)) VK_返回(帧, vk_值, 分配指针);\n";
    o << "  }\n";
    o << "  VK_跳转(" << 帧形符号(f) << ", 帧, 分配指针);\n}\n\n";
  }

  void 生成本机形式(const 函数体& f, std::ostringstream& o) {
    函数上下文 c;
    c.f = &f;
    c.符号 = 原生符号(f);
    for (size_t i = 0; i < f.参数.size(); ++i) c.替换[f.参数[i]] = "vk_参" + std::to_string(i);
    for (size_t j = 0; j < f.捕获.size(); ++j) c.替换[f.捕获[j]] = "vk_捕" + std::to_string(j);
    上下文_ = &c;
    本机局部数_ = 0;
    本机累加_ = 有累加尾调用(*f.体, f);
    本机生成(*f.体, "");
    上下文_ = nullptr;
    o << "// " << 位置注释(f.位) << " " << f.显示名 << " 的本机形式\n";
    o << 本机形式签名(f) << " {\n";
    o << "  if (__builtin_expect((余深 -= " << 本机代价(f, 本机局部数_) << ") < 0, 0)) return vk_放弃值();\n";
    if (本机累加_) o << "  uint64_t vk_累 = 0;  // 加到结果上的和（有累 时）\n  [[maybe_unused]] bool vk_有累 = false;\n";
    o << "重入:;\n";
    o << c.码.str() << "}\n\n";
  }

  std::string 本机新局部() {
    std::string t = "vk_局" + std::to_string(本机局部数_++);
    码() << "[[maybe_unused]] 通用值 " << t << ";\n";
    return t;
  }

  // 去处为空：返回；否则赋给那个局部值。
  void 本机放(const std::string& 去, const std::string& 值) {
    if (!去.empty()) 码() << 去 << " = " << 值 << ";\n";
    else if (本机累加_ && 是整数值式(值))
      // 值的标签字一定是整数：没有累计时 vk_累 是 0，加上它逐位不变，不必看 vk_有累。
      码() << "return 整数值(static_cast<int64_t>(vk_累 + (" << 值 << ").载荷));\n";
    else if (本机累加_)
      码() << "return vk_有累 ? 整数值(static_cast<int64_t>(vk_累 + (" << 值 << ").载荷)) : " << 值 << ";\n";
    else 码() << "return " << 值 << ";\n";
  }

  // C++ 式子整个是一次 整数值(…)：它的标签字总是整数（原语整数值 的负数另有标签字，不算）。
  static bool 是整数值式(const std::string& 式) {
    const std::string 头 = "整数值(";
    if (式.compare(0, 头.size(), 头) != 0) return false;
    int 深 = 0;
    for (size_t i = 头.size() - 1; i < 式.size(); ++i) {
      if (式[i] == '(') ++深;
      else if (式[i] == ')' && --深 == 0) return i + 1 == 式.size();
    }
    return false;
  }

  // 整数加（内建的、纯原语的，或体就是对两个参数做整数加的可内联函数）：结果是两边载荷按 2^64 回绕之和，
  // 标签字总是整数。加法结合又交换，所以一棵加法树就是它的各项（按求值顺序）载荷之和。
  static bool 是整数加(const 表达式& e) {
    if (e.种类 == 式种类::内建) return e.文本 == "整数加";
    if (e.种类 == 式种类::原语) return e.文本 == "Velk_整数加";
    if (e.种类 != 式种类::应用 || e.子.size() != 3) return false;
    const 表达式& 头 = *e.子[0];
    if (头.种类 != 式种类::全局 || !头.槽->内联体 || 头.槽->内联体->参数.size() != 2) return false;
    const 函数体* g = 头.槽->内联体;
    const 表达式& 体 = *g->体;
    if (!((体.种类 == 式种类::内建 && 体.文本 == "整数加") || (体.种类 == 式种类::原语 && 体.文本 == "Velk_整数加")))
      return false;
    auto 是参 = [&](const 表达式& x, int i) { return x.种类 == 式种类::局部 && x.变 == g->参数[i]; };
    return (是参(*体.子[0], 0) && 是参(*体.子[1], 1)) || (是参(*体.子[0], 1) && 是参(*体.子[1], 0));
  }
  static void 加项(const 表达式& e, std::vector<const 表达式*>& 项) {
    if (!是整数加(e)) {
      项.push_back(&e);
      return;
    }
    size_t 起 = e.种类 == 式种类::应用 ? 1 : 0;
    for (size_t i = 起; i < e.子.size(); ++i) 加项(*e.子[i], 项);
  }
  static bool 是自身满参调用(const 表达式& e, const 函数体& f) {
    if (e.种类 != 式种类::应用 || e.子[0]->种类 != 式种类::全局) return false;
    const 槽信息* 槽 = e.子[0]->槽;
    return !槽->内联体 && 槽->函数 && 槽->函数->体 == &f && static_cast<size_t>(槽->函数->元数) == e.子.size() - 1;
  }
  // 尾位置上的加法树里最后一个对自己的满参调用（没有时为空指针）。
  static const 表达式* 累加的自身调用(const 表达式& e, const 函数体& f) {
    if (!是整数加(e)) return nullptr;
    std::vector<const 表达式*> 项;
    加项(e, 项);
    for (size_t i = 项.size(); i-- > 0;)
      if (是自身满参调用(*项[i], f)) return 项[i];
    return nullptr;
  }
  static bool 有累加尾调用(const 表达式& e, const 函数体& f) {
    switch (e.种类) {
      case 式种类::如果: return 有累加尾调用(*e.子[1], f) || 有累加尾调用(*e.子[2], f);
      case 式种类::令: case 式种类::依次: return 有累加尾调用(*e.子.back(), f);
      case 式种类::匹配:
        for (const 分支& b : e.分支表)
          if (有累加尾调用(*b.体, f)) return true;
        return false;
      default: return 累加的自身调用(e, f) != nullptr;
    }
  }

  // 尾位置的 (加 … (f 新参数…) …)（f 是自己）：别的项照常算，它们的载荷加进 vk_累，再把参数换成新参数
  // 回到开头——对自己的这次调用成了循环（尾调用模加法），每个返回把 vk_累 加到结果上。结果逐位相同：
  // 原来的结果是各项载荷（含这次调用的结果）按 2^64 回绕之和、标签字是整数，这里也是；求值的先后变了，
  // 但各项都没有副作用，放弃也看不出来。
  bool 本机累加(const 表达式& e) {
    const 表达式* 调用 = 累加的自身调用(e, *上下文_->f);
    if (!调用) return false;
    std::vector<const 表达式*> 项;
    加项(e, 项);
    std::string 和;
    for (const 表达式* x : 项) {
      if (x == 调用) continue;
      std::string a = 本机求原子(*x);
      和 += (和.empty() ? "" : " + ") + ("(" + a + ").载荷");
    }
    std::vector<std::string> 新参 = 本机求原子组(调用->子, 1);
    码() << "{  // 尾调用模加法：别的项加进 vk_累，对自己的调用回到开头\n";
    for (size_t i = 0; i < 新参.size(); ++i) 码() << "  通用值 vk_" << i << " = " << 新参[i] << ";\n";
    if (!和.empty()) 码() << "  vk_累 += " << 和 << ";\n";
    码() << "  vk_有累 = true;\n";
    码() << "  if (__builtin_expect(--余深 < 0, 0)) return vk_放弃值();  // 帧形式在这里多一层\n";
    for (size_t i = 0; i < 新参.size(); ++i) 码() << "  vk_参" << i << " = vk_" << i << ";\n";
    码() << "  goto 重入;\n";
    码() << "}\n";
    return true;
  }

  std::string 本机求原子(const 表达式& e) {
    if (auto a = 原子(e)) return *a;
    std::string t = 本机新局部();
    本机生成(e, t);
    return t;
  }

  std::vector<std::string> 本机求原子组(const std::vector<式>& es, size_t 起) {
    std::vector<std::string> r;
    for (size_t i = 起; i < es.size(); ++i) r.push_back(本机求原子(*es[i]));
    return r;
  }

  void 本机生成(const 表达式& e, const std::string& 去) {
    if (auto a = 原子(e)) {
      本机放(去, *a);
      return;
    }
    if (去.empty() && 本机累加_ && 本机累加(e)) return;
    switch (e.种类) {
      case 式种类::内建: {
        std::vector<std::string> a = 本机求原子组(e.子, 0);
        if (e.文本 == "取元素") a[1] = std::to_string(e.子[1]->整数);
        本机放(去, 套模板(找内建(e.文本)->模板, a));
        return;
      }
      case 式种类::原语: 本机放(去, 套模板(找原语(e.文本)->内联式, 本机求原子组(e.子, 0))); return;
      case 式种类::如果: {
        std::string 条件 = 本机求原子(*e.子[0]);
        码() << "if (取爻(" << 条件 << ")) {\n";
        ++上下文_->缩进;
        本机生成(*e.子[1], 去);
        --上下文_->缩进;
        码() << "} else {\n";
        ++上下文_->缩进;
        本机生成(*e.子[2], 去);
        --上下文_->缩进;
        码() << "}\n";
        return;
      }
      case 式种类::令:
        for (size_t i = 0; i < e.绑定.size(); ++i) {
          std::string t = 本机新局部();
          本机生成(*e.子[i], t);
          if (e.绑定[i]->名 != "_") 上下文_->替换[e.绑定[i]] = t;
        }
        本机生成(*e.子.back(), 去);
        return;
      case 式种类::依次:
        for (size_t i = 0; i + 1 < e.子.size(); ++i) 本机生成(*e.子[i], 本机新局部());
        本机生成(*e.子.back(), 去);
        return;
      case 式种类::匹配: {
        std::string s = 本机求原子(*e.子[0]);
        if (s.rfind("vk_", 0) != 0 || s.find('(') != std::string::npos) {  // 不只是一个局部值的原子（如字段读）只算一次
          std::string t = 本机新局部();
          本机放(t, s);
          s = t;
        }
        bool 首 = true, 有任意 = false;
        for (const 分支& b : e.分支表) {
          if (b.种 == 分支::任意) {
            码() << (首 ? "{\n" : "} else {\n");
            有任意 = true;
          } else {
            std::string 条件 = b.种 == 分支::构造器
                                 ? "取计数(" + s + ") == " + std::to_string(b.编号)
                                 : "是元组(" + s + ") && 取计数(" + s + ") == " + std::to_string(b.字段.size());
            码() << (首 ? "if (" : "} else if (") << 条件 << ") {\n";
          }
          首 = false;
          for (size_t i = 0; i < b.字段.size(); ++i)
            if (b.字段[i]) 上下文_->替换[b.字段[i]] = "(*元素(" + s + ", " + std::to_string(i) + "))";
          ++上下文_->缩进;
          本机生成(*b.体, 去);
          --上下文_->缩进;
          if (有任意) break;
        }
        if (!有任意) {
          码() << "} else {\n";
          码() << "  return vk_放弃值();  // 没有适合的分支：帧形式写出诊断、交给异常处理器\n";
        }
        码() << "}\n";
        return;
      }
      case 式种类::应用: {
        const 表达式& 头 = *e.子[0];
        std::vector<std::string> a = 本机求原子组(e.子, 1);
        if (头.槽->内联体 && 头.槽->内联体->参数.size() == a.size()) {
          本机放(去, 内联(头.槽->内联体, a));
          return;
        }
        const 函数体* g = 头.槽->函数->体;
        if (去.empty() && g == 上下文_->f) {  // 自身尾调用：先读出全部实参，再改写参数，回到开头
          码() << "{  // 自身尾调用\n";
          for (size_t i = 0; i < a.size(); ++i) 码() << "  通用值 vk_" << i << " = " << a[i] << ";\n";
          for (size_t i = 0; i < a.size(); ++i) 码() << "  vk_参" << i << " = vk_" << i << ";\n";
          码() << "  goto 重入;\n";
          码() << "}\n";
          return;
        }
        std::string 调用 = 本机调用式(*g, a, "余深");
        if (去.empty() && !本机累加_) {  // 放弃值原样返回
          码() << "return " << 调用 << ";\n";
          return;
        }
        // 结果还要加上 vk_累（尾位置）时，先看它是不是放弃值。
        std::string t = 去.empty() ? 本机新局部() : 去;
        码() << t << " = " << 调用 << ";\n";
        码() << "if (__builtin_expect(vk_是放弃(" << t << "), 0)) return " << t << ";\n";
        if (去.empty()) 本机放("", t);
        return;
      }
      default: 报错(e.位, "内部错误：本机形式里无法生成的表达式");
    }
  }

  std::set<const 函数体*> 原生集_;    // 写出本机形式的函数
  std::set<const 函数体*> 先试原生_;  // 直接入口先试本机形式的函数（有本机调用的）
  std::map<std::pair<const 函数体*, int>, int> 本机入口序_;  // (函数, 段) → 本机入口在本模块的序号
  std::map<const 模块*, std::map<std::pair<const 函数体*, int>, int>> 外部序缓存_;
  std::map<const 函数体*, const 模块*> 函数所在_;  // 函数所在模块 的记录
  std::set<std::string> 外部本机号_;  // 用到的别的模块的函数的段的本机号（符号）
  int 本机局部数_ = 0;
  int 本机帧槽位数_ = 0;   // 有本机形式的函数的帧形式最多的槽位数
  bool 本机累加_ = false;  // 正在写的本机形式有尾调用模加法（vk_累、vk_有累）

  const 模块& 模_;
  函数上下文* 上下文_ = nullptr;
  std::vector<std::string> 串表_;
  std::map<std::string, int> 外部槽_;
  std::set<std::string> 外部函数_;
};

}  // namespace

int 内建元数(const std::string& 名) {
  const 内建项* i = 找内建(名);
  return i ? i->元数 : -1;
}

std::string 生成模块(const 模块& 模) {
  模块生成器 g(模);
  return g.运行();
}

}  // namespace velk
