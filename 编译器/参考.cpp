// velk_reference：从模块的源文件生成标准库的参考文档（Markdown）。
//
//   velk_reference --根 源码根 --输出 文件 源文件…
//
// 源文件是源码根下的 <模块路径>.velk，和 velkc 的一样。程序用编译器自己的读取、排序和解析（读取.cpp、
// 模块表.cpp、解析.cpp）读入全部模块，所以列出的槽位和它们的顺序就是 velkc 分给它们的：模块按初始化
// 顺序（模块表.cpp 的 排定模块顺序：库模块按它们的 导入/转出 排出，不是库模块的按命令行顺序排在
// 后面；库模块互相读取成环时和 velkc 一样是错误），每个模块里是它导出的槽位，
// 按槽位号（先是按出现顺序的定义，然后是顶层表达式）。私有定义不列出。
//
// 每个模块写出它开头的注释（文件开头、第一个形式之前的那一块 ; 注释），每个写出导出槽位的顶层
// 形式写出它的槽位（名字、参数、是哪一种）和紧接在它上面的注释块（中间没有空行，每行只有注释）。
// 开头的注释紧接着第一个形式时，它同时是那个形式的注释（只在模块开头写一次）。独占一行的 "---- 标题 ----" 注释是源码里
// 的分节，写成小标题，不算任何形式的注释。
//
// 生成的文件放在源码根下的一层文件夹里（参考/标准库.md），所以源文件的链接写作 ../<路径>。
// 内容不变时不重写输出文件。
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "编译器.h"

namespace fs = std::filesystem;
using namespace velk;

namespace velk {
// 解析器给每个函数起一个 C++ 名字（标识符化 在 velkc 的 主程序.cpp 里）。参考文档不写 C++，这些名字
// 用不到，这里原样保留。
std::string 标识符化(const std::string& 文本) { return 文本; }
}  // namespace velk

namespace {

constexpr const char* 源码链接前缀 = "../";

// ---- Markdown 的写法 ----------------------------------------------------------------

// 字节 i 起是不是字母样的字符：ASCII 字母数字或 CJK 汉字（不是空白也不是标点）。
bool 字母样(const std::string& 文本, size_t i) {
  if (i >= 文本.size()) return false;
  unsigned char c = static_cast<unsigned char>(文本[i]);
  if (c < 0x80) return std::isalnum(c) != 0;
  // Both CJK ranges below take three bytes in UTF-8, so any other lead byte, or a character cut
  // off by the end of the text, is answered without decoding.
  if ((c & 0xF0) != 0xE0 || i + 2 >= 文本.size()) return false;
  uint32_t cp = ((c & 0x0Fu) << 12) | ((文本[i + 1] & 0x3Fu) << 6) | (文本[i + 2] & 0x3Fu);
  return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF);
}

// 字节 i 之前的那个字符是不是字母样的。
bool 前一个字母样(const std::string& 文本, size_t i) {
  // Steps back over continuation bytes to the lead byte, at most four bytes, the longest UTF-8
  // character. At i = 0 there is nothing before, and the answer is false.
  size_t j = i;
  while (j > 0 && i - j < 4) {
    --j;
    if ((static_cast<unsigned char>(文本[j]) & 0xC0) != 0x80) return 字母样(文本, j);
  }
  return false;
}

// 一段普通文字：会被当成 Markdown 记号的 ASCII 标点前面加反斜杠（CommonMark 允许转义任何 ASCII
// 标点），行首的标题、列表、引用、分隔线记号也转义。注释里的文字于是照原样显示。为了源文件
// 好读，不会成为记号的不转义：两边都是字母样字符的 _（词中的 _ 不开始强调，如 Velk_打印行），
// 不在 [ 之前的 !，后面不是字母数字或 # 的 &（不成字符引用）。
std::string 转义(const std::string& 文本) {
  std::string r;
  bool 行首 = true;
  for (size_t i = 0; i < 文本.size(); ++i) {
    char c = 文本[i];
    if (行首) {
      // 行首的 "12." 或 "12)" 是有序列表。
      size_t j = i;
      while (j < 文本.size() && 文本[j] >= '0' && 文本[j] <= '9') ++j;
      // "12. x" becomes "12\. x". i is left on the punctuation and the loop moves past it. Digits
      // followed by anything else drop through and are written one at a time.
      if (j > i && j < 文本.size() && (文本[j] == '.' || 文本[j] == ')')) {
        r += 文本.substr(i, j - i);
        r += '\\';
        r += 文本[j];
        i = j;
        行首 = false;
        continue;
      }
    }
    char 下 = i + 1 < 文本.size() ? 文本[i + 1] : '\0';
    bool 要转义 = std::string("\\`*[]<>|~").find(c) != std::string::npos;
    if (c == '_') 要转义 = !(前一个字母样(文本, i) && 字母样(文本, i + 1));
    if (c == '!') 要转义 = 下 == '[';
    if (c == '&') 要转义 = std::isalnum(static_cast<unsigned char>(下)) || 下 == '#';
    // = is included because a line made only of = under a line of text would turn that text into a
    // heading.
    if (行首 && (c == '#' || c == '-' || c == '+' || c == '=')) 要转义 = true;
    if (要转义) r += '\\';
    r += c;
    // Text may hold several lines, so the line-start rules apply again after each newline.
    行首 = c == '\n';
  }
  return r;
}

// 行内代码：用比文本里最长的一串反引号多一个的反引号包起来；文本以反引号或空格开头或结尾时两边
// 各加一个空格（Markdown 会去掉它们）。
std::string 代码(const std::string& 文本) {
  size_t 最长 = 0, 当前 = 0;
  for (char c : 文本) {
    // A run ends at any other character: for a``b the longest run is 2, so the fence is three
    // backticks.
    当前 = c == '`' ? 当前 + 1 : 0;
    最长 = std::max(最长, 当前);
  }
  std::string 围(最长 + 1, '`');
  bool 垫 = !文本.empty() && (文本.front() == '`' || 文本.back() == '`' || 文本.front() == ' ' || 文本.back() == ' ');
  return 围 + (垫 ? " " : "") + 文本 + (垫 ? " " : "") + 围;
}

// 锚点的名字：UTF-8 的非 ASCII 字节、ASCII 字母数字和 - / . 照写，其余写成 _HH（_ 本身也是），
// 所以不同的文本得到不同的名字。
std::string 锚点(const std::string& 文本) {
  std::string r;
  // Read as unsigned char, so that bytes from 0x80 up compare as such. Escaping _ too keeps names
  // apart: "a?" gives a_3F, while the text "a_3F" gives a_5F3F.
  for (unsigned char c : 文本) {
    if (c >= 0x80 || std::isalnum(c) || c == '-' || c == '/' || c == '.') {
      r += static_cast<char>(c);
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "_%02X", c);
      r += b;
    }
  }
  return r;
}

// 锚点 writes a colon as _3A, so the colon put in here can only be the border between path and slot.
// A slot without a name is told apart by its number.
std::string 槽锚点(const 槽信息& 槽) {
  return 锚点(槽.所属->路径) + ":" + (槽.名.empty() ? "槽位" + std::to_string(槽.下标) : 锚点(槽.名));
}

// ---- 注释 ---------------------------------------------------------------------------

// 注释的文字：去掉开头的分号（;; 也一样）和其后的一个空格，去掉行尾的空白。
std::string 注释文字(const 注释& z) {
  std::string t = z.文本;
  // A comment made only of semicolons becomes empty text, which later separates paragraphs. Just
  // one space is removed, so deeper indentation survives this step.
  size_t i = t.find_first_not_of(';');
  t = i == std::string::npos ? "" : t.substr(i);
  if (!t.empty() && t[0] == ' ') t.erase(0, 1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.pop_back();
  return t;
}

// "---- 标题 ----"：分节的标题（不是分节时为空）。
std::string 分节标题(const std::string& 文字) {
  if (文字.size() < 6 || 文字.compare(0, 2, "--") != 0 || 文字.compare(文字.size() - 2, 2, "--") != 0) return "";
  size_t 起 = 文字.find_first_not_of("- ");
  size_t 止 = 文字.find_last_not_of("- ");
  // A line made only of dashes has no title. It returns empty and so is kept as an ordinary
  // comment.
  if (起 == std::string::npos || 止 < 起) return "";
  return 文字.substr(起, 止 - 起 + 1);
}

// Sorts a module's own-line comments once, by line number, into section titles and plain text,
// then answers queries by walking neighbouring lines. Since titles are not in 行_, a title ends a
// comment block just as a blank line does. It keeps a reference to the module, which must outlive
// it.
class 模块注释 {
 public:
  explicit 模块注释(const 模块& 模) : 模_(模) {
    for (const 注释& z : 模.源.注释们) {
      // A comment that follows code on its line is left out, so it cannot become part of a block
      // above the next form.
      if (!z.独占一行) continue;
      std::string 文字 = 注释文字(z);
      std::string 标题 = 分节标题(文字);
      if (!标题.empty()) 分节_[z.行] = 标题;
      else 行_[z.行] = 文字;
    }
  }

  // 紧接在节点上面的注释块（节点要在它那一行的开头）。
  std::vector<std::string> 上方(const 节点& n) const {
    std::vector<std::string> r;
    size_t 行首 = 模_.源.内容.rfind('\n', n.起);  // 内容[n.起] 是节点的第一个字符，不是换行
    行首 = 行首 == std::string::npos ? 0 : 行首 + 1;
    // Anything but blanks before the node means it shares its line with other code, and the
    // comment above is then not credited to it.
    for (size_t i = 行首; i < n.起; ++i)
      if (模_.源.内容[i] != ' ' && 模_.源.内容[i] != '\t') return r;
    // Walks upwards until a line holds no plain comment, inserting at the front to keep source
    // order. A bare ; is stored as empty text and does not stop the walk; a blank source line
    // does.
    for (int 行 = n.位.行 - 1; 行_.count(行); --行) r.insert(r.begin(), 行_.at(行));
    return r;
  }

  // 开头的注释：第一个形式之前的第一块注释。
  std::vector<std::string> 开头() const {
    std::vector<std::string> r;
    // 开头止行 extends the block line by line from the first entry, so each number in this range is
    // present and at() cannot throw.
    if (int 止 = 开头止行())
      for (int 行 = 行_.begin()->first; 行 <= 止; ++行) r.push_back(行_.at(行));
    return r;
  }

  // 开头的注释的最后一行（没有开头的注释时为 0）。
  int 开头止行() const {
    // A file without forms gets a line number beyond any real one, so its first comment block
    // still counts as the opening.
    int 首形式行 = 模_.源.顶层.empty() ? 1 << 30 : 模_.源.顶层.front().位.行;
    if (行_.empty() || 行_.begin()->first >= 首形式行) return 0;
    int 行 = 行_.begin()->first;
    while (行_.count(行 + 1)) ++行;
    return 行;
  }

  // 行号在 (起, 止) 之间的最后一个分节标题。
  std::string 分节(int 起, int 止) const {
    // Both ends are excluded and later titles replace earlier ones, so of two titles before a form
    // only the nearer is used.
    std::string r;
    for (auto it = 分节_.upper_bound(起); it != 分节_.end() && it->first < 止; ++it) r = it->second;
    return r;
  }

 private:
  const 模块& 模_;
  std::map<int, std::string> 行_;    // 独占一行的注释（分节标题除外），按行号
  std::map<int, std::string> 分节_;  // 分节标题，按行号
};

// 注释块写成段落：空的注释行分段，每行转义后照原来的换行写出。
std::string 段落(const std::vector<std::string>& 行们) {
  std::string r;
  bool 段中 = false;
  for (const auto& 行 : 行们) {
    // Leading and repeated empty lines add nothing: the lines a, empty, empty, b give "a", one
    // blank line, then "b".
    if (行.empty()) {
      if (段中) r += "\n";
      段中 = false;
      continue;
    }
    // find_first_not_of returns npos when there is nothing but blanks; min turns that into the
    // length, so substr yields empty text instead of throwing. Dropping the indentation also keeps
    // a deeply indented line from becoming a Markdown code block.
    std::string t = 行.substr(std::min(行.size(), 行.find_first_not_of(" \t")));
    r += 转义(t) + "\n";
    段中 = true;
  }
  return r;
}

// 第一句：第一段的各行接起来（两边都是 ASCII 字母数字时中间加空格），到第一个句号为止。
std::string 第一句(const std::vector<std::string>& 行们) {
  std::string s;
  for (const auto& 行 : 行们) {
    if (行.empty()) {
      if (!s.empty()) break;
      continue;
    }
    std::string t = 行.substr(std::min(行.size(), 行.find_first_not_of(" \t")));
    // "use" followed by "map" joins as "use map", while Chinese text broken across lines joins
    // without a gap.
    if (!s.empty() && !t.empty() && std::isalnum(static_cast<unsigned char>(s.back())) &&
        std::isalnum(static_cast<unsigned char>(t.front())))
      s += ' ';
    s += t;
  }
  // The full stop takes several bytes, so its own length is added to keep it whole. Without one,
  // the entire first paragraph is returned.
  size_t 句号 = s.find("。");
  return 句号 == std::string::npos ? s : s.substr(0, 句号 + std::string("。").size());
}

// ---- 槽位的说明 -----------------------------------------------------------------------

class 参考写手 {
 public:
  // Prepares what the writer looks up later: the comments of each module and the direct source of
  // each alias. emplace is used, and at() for reading, because 模块注释 holds a reference and has no
  // default constructor.
  explicit 参考写手(const std::vector<模块*>& 模块们) : 模块们_(模块们) {
    for (const 模块* m : 模块们) {
      注释_.emplace(m, 模块注释(*m));
      // (定义 名 别的名)：槽位是另一个导出槽位的拷贝（别名），和转出一样说明；私有的槽位不在参考里，
      // 它的拷贝只说是值。
      for (const 计算步骤& 步 : m->步骤)
        if (步.槽 && 步.槽->来源 == 槽来源::值 && 步.值 && 步.值->种类 == 式种类::全局 && !步.值->槽->私有)
          别名_[步.槽] = 步.值->槽;
    }
  }

  std::string 运行() {
    std::ostringstream o;
    o << "# 标准库参考\n\n";
    o << "<!-- 由 velk_reference 从模块的源文件生成，不要手改。刷新：cmake --build <构建目录> --target "
         "velk_reference_update -->\n\n";
    o << "标准库的 " << 模块们_.size() << " 个模块，按初始化顺序（velkc 从模块的 `导入`、`转出` 排出：每个模块"
         "排在它读的模块之后，同时可排的按模块路径）。\n"
         "每个模块先是它开头的注释，然后是它导出的槽位，按槽位号：别的模块和两个合集按槽位号读它们，"
         "所以槽位的顺序是模块的接口（测试 `参考.接口` 拿这里的槽位与 velkc 分的核对）。\n"
         "每个槽位写出它的名字、参数和它是什么（函数、值、类型、构造器、转出的槽位……），"
         "下面是源码里写在那个形式上面的注释。\n"
         "私有定义（`私有`）不在这里。函数都是柯里化的：`(f a b)` 先收 a，得到的函数再收 b。\n\n";
    o << "| 序 | 模块 | 槽位 | 说明 |\n|---|---|---|---|\n";
    // The links in this table point at the anchors 写模块 puts before each heading; both sides must
    // go through 锚点 or the links break.
    for (size_t i = 0; i < 模块们_.size(); ++i) {
      const 模块& m = *模块们_[i];
      o << "| " << i + 1 << " | [" << 转义(m.路径) << "](#" << 锚点(m.路径) << ") | " << m.槽.size() << " | "
        << 转义(第一句(注释_.at(&m).开头())) << " |\n";
    }
    for (size_t i = 0; i < 模块们_.size(); ++i) 写模块(o, *模块们_[i], i + 1);
    return o.str();
  }

 private:
  void 写模块(std::ostringstream& o, const 模块& m, size_t 序) {
    const 模块注释& 注 = 注释_.at(&m);
    o << "\n<a id=\"" << 锚点(m.路径) << "\"></a>\n\n";
    o << "## " << 序 << " " << 转义(m.路径) << "\n\n";
    o << "源文件 [" << 代码(m.源.路径) << "](" << 源码链接前缀 << m.源.路径 << ")，";
    if (m.槽.empty()) o << "没有导出的槽位。\n";
    else o << "导出 " << m.槽.size() << " 个槽位。\n";
    std::vector<std::string> 开头 = 注.开头();
    std::string 头 = 段落(开头);
    if (!头.empty()) o << "\n" << 头;

    // 同一个形式写出的槽位是连续的一组。
    int 上一形式行 = 0;
    // Keeps the shared heading from being repeated, as each top-level expression can form a group
    // of its own.
    bool 写过顶层表达式标题 = false;
    // Handles slots in groups [i, j) that share one form. Slots of forms A, A, B give [0, 2) and
    // [2, 3); j passes i at least once, so the loop advances.
    for (size_t i = 0; i < m.槽.size();) {
      const 节点* 形式 = m.槽[i]->形式;
      size_t j = i;
      while (j < m.槽.size() && m.槽[j]->形式 == 形式) ++j;
      const 槽信息& 首 = *m.槽[i];
      if (首.来源 == 槽来源::顶层表达式) {
        if (!写过顶层表达式标题) o << "\n### 顶层表达式\n\n模块计算时在所有定义之后依次求值，各占一个槽位。\n";
        写过顶层表达式标题 = true;
      } else {
        // Looks for a title between the previous listed form and this one. Private forms do not
        // move 上一形式行, so a title placed above a private definition is still found for the next
        // exported one.
        std::string 节 = 注.分节(上一形式行, 形式->位.行);
        if (!节.empty()) o << "\n### " << 转义(节) << "\n";
        上一形式行 = 形式->位.行;
      }
      o << "\n#### " << 转义(组标题(m, i, j)) << "\n\n";
      for (size_t k = i; k < j; ++k) o << "- " << 槽行(*m.槽[k]) << "\n";
      // 开头的注释紧接着第一个形式时，它也是那个形式的注释；它就写在几行之上，不再写一遍。
      std::vector<std::string> 上方 = 注.上方(*形式);
      bool 就是开头 = i == 0 && !开头.empty() && 形式->位.行 == 注.开头止行() + 1;
      std::string 注释 = 就是开头 ? "" : 段落(上方);
      if (!注释.empty()) o << "\n" << 注释;
      i = j;
    }
  }

  static std::string 组标题(const 模块& m, size_t 起, size_t 止) {
    const 槽信息& 首 = *m.槽[起];
    switch (首.来源) {
      case 槽来源::顶层表达式: return "第 " + std::to_string(首.形式->位.行) + " 行";
      case 槽来源::转出: return "转出自 " + 首.形式->子[1].文本;
      case 槽来源::构造器:
      case 槽来源::带参数类型:
      case 槽来源::类型值:
      case 槽来源::类型名:
        // The heading takes the name of the group's first slot. Forms other than 数据 leave the
        // switch and get all their slot names joined with 、 instead.
        if (首.形式->是形式("数据")) return "数据 " + 首.名;
        break;
      default: break;
    }
    std::string r;
    for (size_t k = 起; k < 止; ++k) r += (k > 起 ? "、" : "") + m.槽[k]->名;
    return r;
  }

  // 节点的源码原文。
  static std::string 原文(const 模块& m, const 节点& n) { return m.源.内容.substr(n.起, n.止 - n.起); }

  static std::string 符号表(const 节点& 表, size_t 起) {
    std::string r;
    // A child that is not a symbol has no plain name to show, so a question mark holds its place
    // and the parameter count stays right.
    for (size_t i = 起; i < 表.子.size(); ++i) r += " " + (表.子[i].是符号() ? 表.子[i].文本 : "?");
    return r;
  }

  // 槽位的签名：函数、带字段的构造器和带参数的类型写成 (名 参数…)，其余只是名字。
  static std::string 签名(const 槽信息& 槽) {
    const 节点& 项 = *槽.项;
    switch (槽.来源) {
      case 槽来源::函数:
        // Child 0 is skipped because the name has already been written. When 项 is not a list, the
        // parameters come from the 函数 expression inside the form.
        if (项.是表()) return "(" + 槽.名 + 符号表(项, 1) + ")";
        return "(" + 槽.名 + 符号表(槽.形式->子[2].子[1], 0) + ")";  // (定义 名 (函数 (参数…) …))
      case 槽来源::带参数类型: return "(" + 槽.名 + 符号表(项, 1) + ")";
      case 槽来源::构造器:
        if (项.是表()) return "(" + 槽.名 + 符号表(项, 1) + ")";
        return 槽.名;
      default: return 槽.名;
    }
  }

  // 槽位是什么（不含名字）。
  std::string 种类说明(const 槽信息& 槽) const {
    switch (槽.来源) {
      case 槽来源::函数: return "函数";
      case 槽来源::值: {
        // The limit below counts bytes, not characters: at three bytes each, 26 CJK characters fit
        // into 80.
        std::string 式 = 原文(*槽.所属, 槽.形式->子[2]);
        // 一行写得下的式照写；长的、几行的只说它是值。
        if (式.find('\n') == std::string::npos && 式.size() <= 80) return "值（模块计算时求出）：" + 代码(式);
        return "值（模块计算时求出）";
      }
      case 槽来源::类型名: return "类型名（槽位是空值）";
      case 槽来源::带参数类型: return "带参数的类型：单参数函数，返回以参数为唯一字段的构造器值 1";
      case 槽来源::类型值:
        // The number is read from the source form here, while the constructor cases below take
        // theirs from 构造.
        return "类型值：没有字段的构造器值 " + std::to_string(槽.项->子[1].子[1].整数);
      case 槽来源::构造器:
        if (槽.构造->字段数 == 0) return "构造器 " + std::to_string(槽.构造->编号) + "，没有字段（槽位就是这个值）";
        return "构造器 " + std::to_string(槽.构造->编号) + "，" + std::to_string(槽.构造->字段数) +
               " 个字段（槽位是建值的函数）";
      case 槽来源::转出: return "转出";
      case 槽来源::顶层表达式: return "顶层表达式";
    }
    return "";
  }

  std::string 槽行(const 槽信息& 槽) {
    std::string r = "<a id=\"" + 槽锚点(槽) + "\"></a>槽位 " + std::to_string(槽.下标) + " · ";
    if (槽.来源 == 槽来源::顶层表达式) {
      std::string 式 = 原文(*槽.所属, *槽.项);
      r += "顶层表达式";
      if (式.find('\n') == std::string::npos && 式.size() <= 80) r += "：" + 代码(式);
      return r;
    }
    r += 代码(签名(槽)) + " — ";
    // Separates the direct source from the final one. If A forwards B and B forwards C, the link
    // leads to B, but the kind and parameters described are those of C. Following the chain ends
    // only if it has no cycle.
    const 槽信息* 原 = 拷贝自(槽);
    if (!原) return r + 种类说明(槽);
    r += std::string(槽.来源 == 槽来源::转出 ? "转出" : "别名") + " [" + 代码(原->所属->路径) + " 的 " +
         代码(原->名) + "](#" + 槽锚点(*原) + ")";
    if (槽.来源 == 槽来源::转出 && 原->名 != 槽.名) r += "（改名）";
    // 经过几次转出或别名，说明最初的那个槽位。
    const 槽信息* 终 = 原;
    while (拷贝自(*终)) 终 = 拷贝自(*终);
    r += "：" + 种类说明(*终);
    std::string 终签名 = 签名(*终);
    // A function's signature such as (f a b) differs from its bare name f and is added; for a
    // plain value the two are equal and nothing more is written.
    if (终签名 != 终->名) r += " " + 代码(终签名);  // 有参数或字段时写出它们
    return r;
  }

  // 转出或别名的槽位拷贝的那个槽位；别的槽位为空。
  const 槽信息* 拷贝自(const 槽信息& 槽) const {
    // Gives a single step only. 别名_ holds just the copies of exported slots, so a copy of a
    // private one has no entry and is described as a value.
    if (槽.来源 == 槽来源::转出) return 槽.原槽;
    auto it = 别名_.find(&槽);
    return it == 别名_.end() ? nullptr : it->second;
  }

  const std::vector<模块*>& 模块们_;
  std::map<const 模块*, 模块注释> 注释_;
  std::map<const 槽信息*, const 槽信息*> 别名_;
};

int 用法() {
  std::cerr << "用法：velk_reference --根 源码根 --输出 文件 源文件…\n";
  return 2;
}

}  // namespace

// Loads, orders and parses the modules, lets 参考写手 build the whole document in memory, and writes
// it as the last step, so an error in a source leaves the previous document in place.
int main(int argc, char** argv) {
  fs::path 根, 输出;
  std::vector<std::string> 文件们;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // An option given last without its value fails this test, falls through to the check for a
    // leading - and ends in the usage text.
    if (a == "--根" && i + 1 < argc) 根 = argv[++i];
    else if (a == "--输出" && i + 1 < argc) 输出 = argv[++i];
    else if (!a.empty() && a[0] == '-') return 用法();
    else 文件们.push_back(a);
  }
  if (根.empty() || 输出.empty() || 文件们.empty()) return 用法();
  // The root is resolved through symbolic links, as each source is below; otherwise the relative
  // path between the two could climb out of the root.
  根 = fs::weakly_canonical(fs::absolute(根));

  std::vector<std::unique_ptr<模块>> 全部;
  std::map<std::string, 模块*> 按路径;
  for (const auto& 文件 : 文件们) {
    fs::path p = fs::weakly_canonical(fs::path(文件).is_absolute() ? fs::path(文件) : 根 / 文件);
    // A file reached through a link inside the root but stored elsewhere gets a path starting with
    // .. and is refused, whereas velkc first compares the paths as written and accepts it.
    std::string 相对 = fs::relative(p, 根).generic_string();
    if (相对.size() < 6 || 相对.substr(相对.size() - 5) != ".velk" || 相对.rfind("..", 0) == 0) {
      std::cerr << 文件 << ": 错误：源文件要是源码根下的 <模块路径>.velk\n";
      return 1;
    }
    // 参考文档不生成 C++：前缀就用模块路径。
    if (!读入模块(相对, p.string(), 相对.substr(0, 相对.size() - 5), 全部, 按路径)) return 1;
  }

  // 排序和解析与 velkc 的相同（模块表.cpp）。
  std::vector<模块*> 顺序;
  try {
    顺序 = 排定模块顺序(全部);
    解析全部(顺序);
  } catch (const 编译错误& e) {
    std::cerr << 错误文本(e) << "\n";
    return 1;
  }

  std::string 内容 = 参考写手(顺序).运行();
  std::error_code ec;
  // A bare file name has no parent part, so there is no folder to create.
  if (输出.has_parent_path()) fs::create_directories(输出.parent_path(), ec);
  if (!写入若变(输出.string(), 内容)) {
    std::cerr << "velk_reference：无法写入 " << 输出.string() << "\n";
    return 1;
  }
  return 0;
}
