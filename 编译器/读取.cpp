// 读取：把源文件读成 S 表达式。
//
// 记号：( ) 括号；; 到行尾是注释；"…" 是字符串，转义 \\ \" \n \t \r \0 和 \xHH（任意字节）；
// 形如 -12、+7、42 的是整数，形如 1.5、-0.25e3、1e300、2.5e-3 的是小数；其余不含空白、括号和引号的连续字符
// 是符号。列按 UTF-8 字符计数，从 1 开始。注释不进节点树，另外按行记在 源文件::注释们 里。
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "编译器.h"

namespace velk {

[[noreturn]] void 报错(const 位置& 位, const std::string& 消息) { throw 编译错误{位, 消息}; }

namespace {

// A recursive descent over the bytes of 文_ with one shared cursor: p_, 行_ and 列_ change together,
// and only in 前进. 文_ is a reference, so the text must outlive the reader.
class 读取器 {
 public:
  读取器(const std::string& 文件, const std::string& 内容) : 文件_(文件), 文_(内容) {}

  // Moves the list out, so call it once, after 读全部 has filled it.
  std::vector<注释> 取注释() { return std::move(注释们_); }

  std::vector<节点> 读全部() {
    std::vector<节点> 结果;
    for (;;) {
      跳过空白();
      if (p_ >= 文_.size()) break;
      // 读一个 consumes the bracket that closes its own list, so one met at this level has no opening
      // partner.
      if (文_[p_] == ')') 报错(当前位置(), "格式错误：多余的右括号");
      结果.push_back(读一个());
    }
    return 结果;
  }

 private:
  位置 当前位置() const { return 位置{文件_, 行_, 列_}; }

  // Moves one byte and needs p_ < 文_.size(). A three-byte UTF-8 character takes three calls but
  // raises 列_ by only 1.
  void 前进() {
    unsigned char c = static_cast<unsigned char>(文_[p_]);
    ++p_;
    if (c == '\n') {
      ++行_;
      列_ = 1;
    } else if ((c & 0xC0) != 0x80) {
      // 一个字符的首字节；后续字节（10xxxxxx）不计列。
      ++列_;
    }
  }

  void 跳过空白() {
    while (p_ < 文_.size()) {
      char c = 文_[p_];
      if (c == ';') {
        // 注释照样跳过；记下它的文本，读出的节点不因此有任何不同。
        注释 z;
        z.行 = 行_;
        size_t 行首 = 文_.rfind('\n', p_);  // 文_[p_] 是分号，找到的是上一行的结尾
        行首 = 行首 == std::string::npos ? 0 : 行首 + 1;
        // The first non-blank byte of the line is this semicolon only when no code stands before
        // it.
        z.独占一行 = 文_.find_first_not_of(" \t\r", 行首) == p_;
        size_t 起 = p_ + 1;
        while (p_ < 文_.size() && 文_[p_] != '\n') 前进();
        // The newline stays unread; the next turn of the loop consumes it and raises 行_.
        z.文本 = 文_.substr(起, p_ - 起);
        注释们_.push_back(std::move(z));
      } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        前进();
      } else {
        break;
      }
    }
  }

  static bool 是分隔(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '(' || c == ')' || c == '"' ||
           c == ';';
  }

  // Callers run 跳过空白 first and rule out the end of the text and ')', so an atom has at least one
  // byte and the cursor moves forward.
  节点 读一个() {
    节点 n;
    n.位 = 当前位置();
    n.起 = p_;
    char c = 文_[p_];
    if (c == '(') {
      前进();
      n.种类 = 节点种类::表;
      for (;;) {
        跳过空白();
        // Reported at the opening bracket, not at the end of the file where the shortage is
        // noticed.
        if (p_ >= 文_.size()) 报错(n.位, "格式错误：括号没有闭合");
        if (文_[p_] == ')') {
          前进();
          break;
        }
        n.子.push_back(读一个());
      }
    } else if (c == '"') {
      读串(n);
    } else {
      size_t 起 = p_;
      while (p_ < 文_.size() && !是分隔(文_[p_])) 前进();
      std::string 词 = 文_.substr(起, p_ - 起);
      分类原子(n, 词);
    }
    // The range is half-open: (a b) at offset 0 gives 起 0 and 止 5.
    n.止 = p_;
    return n;
  }

  static int 十六进制(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void 读串(节点& n) {
    n.种类 = 节点种类::串;
    前进();  // "
    std::string 字节;
    for (;;) {
      if (p_ >= 文_.size()) 报错(n.位, "格式错误：字符串没有结束");
      char c = 文_[p_];
      if (c == '"') {
        前进();
        break;
      }
      if (c != '\\') {
        字节.push_back(c);
        前进();
        continue;
      }
      // Taken before the backslash is consumed, so an escape error points at the backslash.
      位置 转义位 = 当前位置();
      前进();
      if (p_ >= 文_.size()) 报错(n.位, "格式错误：字符串没有结束");
      char e = 文_[p_];
      前进();
      switch (e) {
        case '\\': 字节.push_back('\\'); break;
        case '"': 字节.push_back('"'); break;
        case 'n': 字节.push_back('\n'); break;
        case 't': 字节.push_back('\t'); break;
        case 'r': 字节.push_back('\r'); break;
        // Takes one digit only: \012 yields a zero byte followed by the characters 1 and 2.
        case '0': 字节.push_back('\0'); break;
        case 'x': {
          // Both digits are bounds-checked before the cursor moves. \x41 gives 4 * 16 + 1 = 65.
          int 高 = p_ < 文_.size() ? 十六进制(文_[p_]) : -1;
          int 低 = p_ + 1 < 文_.size() ? 十六进制(文_[p_ + 1]) : -1;
          if (高 < 0 || 低 < 0) 报错(转义位, "格式错误：\\x 后面要有两个十六进制数字");
          前进();
          前进();
          字节.push_back(static_cast<char>(高 * 16 + 低));
          break;
        }
        default: 报错(转义位, std::string("格式错误：不认识的转义 \\") + e);
      }
    }
    n.文本 = 字节;
  }

  // Tries integer, then decimal, and otherwise makes a symbol. A lone -, .5 and 12ab become
  // symbols, since no digits lead or nothing numeric follows them.
  void 分类原子(节点& n, const std::string& 词) {
    size_t i = 0;
    if (i < 词.size() && (词[i] == '-' || 词[i] == '+')) ++i;
    size_t 数字起 = i;
    while (i < 词.size() && 词[i] >= '0' && 词[i] <= '9') ++i;
    bool 有数字 = i > 数字起;
    if (有数字 && i == 词.size()) {
      // 整数：在 64 位有符号范围内。
      errno = 0;
      char* 尾 = nullptr;
      long long v = std::strtoll(词.c_str(), &尾, 10);
      // 9223372036854775807 is accepted; one more sets ERANGE and is rejected instead of being
      // clamped.
      if (errno == ERANGE) 报错(n.位, "整数字面量超出 64 位范围：" + 词);
      n.种类 = 节点种类::整数;
      n.整数 = v;
      return;
    }
    // 小数：数字后面跟小数部分（.数字…）或指数（e/E，可带符号，后面是数字），或两者都有。
    // 只有数字后面直接跟 e 而不像指数的词（例如 1e、1ex）仍然是符号。
    auto 是指数起 = [&](size_t j) {
      if (j >= 词.size() || (词[j] != 'e' && 词[j] != 'E')) return false;
      ++j;
      if (j < 词.size() && (词[j] == '-' || 词[j] == '+')) ++j;
      return j < 词.size() && 词[j] >= '0' && 词[j] <= '9';
    };
    // From here the word must be a complete decimal: 1., 1.5e and 1e5x are errors, not symbols.
    if (有数字 && i < 词.size() && (词[i] == '.' || 是指数起(i))) {
      size_t j = i;
      bool 好 = true;
      if (词[j] == '.') {
        size_t 小数起 = ++j;
        while (j < 词.size() && 词[j] >= '0' && 词[j] <= '9') ++j;
        好 = j > 小数起;
      }
      if (好 && j < 词.size() && (词[j] == 'e' || 词[j] == 'E')) {
        ++j;
        if (j < 词.size() && (词[j] == '-' || 词[j] == '+')) ++j;
        size_t 指数起 = j;
        while (j < 词.size() && 词[j] >= '0' && 词[j] <= '9') ++j;
        好 = j > 指数起;
      }
      if (!好 || j != 词.size()) 报错(n.位, "格式错误：小数字面量写法不对：" + 词);
      double v = std::strtod(词.c_str(), nullptr);
      // 太大的字面量不悄悄变成无穷；太小的按双精度舍入（可能得到 0 或非规格化数）。
      if (std::isinf(v)) 报错(n.位, "小数字面量超出双精度范围：" + 词);
      n.种类 = 节点种类::小数;
      n.小数 = v;
      return;
    }
    n.种类 = 节点种类::符号;
    n.文本 = 词;
  }

  std::vector<注释> 注释们_;
  std::string 文件_;
  const std::string& 文_;
  size_t p_ = 0;
  int 行_ = 1;
  int 列_ = 1;
};

}  // namespace

源文件 读取源文件(const std::string& 相对路径, const std::string& 内容) {
  源文件 源;
  源.路径 = 相对路径;
  源.内容 = 内容;
  // The reader gets 源.内容, the stored copy, which is the text that 起 and 止 of the nodes index.
  读取器 r(相对路径, 源.内容);
  源.顶层 = r.读全部();
  源.注释们 = r.取注释();
  return 源;
}

}  // namespace velk
