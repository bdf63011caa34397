// Velk 编译器的内部结构：读入的 S 表达式、解析后的表达式树、模块与定义槽位。
//
// 流程：读取（读取.cpp）把源文件读成 节点 树；解析（解析.cpp）按模块顺序把顶层形式变成
// 定义、导入和顶层表达式，把名字解析成局部变量或定义槽位；生成（生成.cpp）为每个模块写出
// 一个 C++ 文件，再写出模块表和 Velk_程序入口（模块表.cpp）。
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velk {

// ---- 位置与错误 -----------------------------------------------------------------

struct 位置 {
  std::string 文件;  // 相对于源码根的路径，例如 标准库/语言核心/异常.velk
  int 行 = 0;
  int 列 = 0;
};

// 编译错误：文件:行:列 和一句说明。主程序写出后以状态 1 结束。
struct 编译错误 {
  位置 位;
  std::string 消息;
};

[[noreturn]] void 报错(const 位置& 位, const std::string& 消息);

// ---- S 表达式 ---------------------------------------------------------------------

enum class 节点种类 { 表, 符号, 整数, 小数, 串 };

struct 节点 {
  节点种类 种类 = 节点种类::表;
  std::string 文本;   // 符号的名字；串的字节（已去掉转义）
  int64_t 整数 = 0;
  double 小数 = 0;
  std::vector<节点> 子;
  位置 位;
  size_t 起 = 0, 止 = 0;  // 在源文件里的字节范围（匹配失败消息用源码原文）

  bool 是表() const { return 种类 == 节点种类::表; }
  bool 是符号() const { return 种类 == 节点种类::符号; }
  bool 是符号(const char* s) const { return 种类 == 节点种类::符号 && 文本 == s; }
  // 以某个关键字开头的表。
  bool 是形式(const char* 关键字) const { return 是表() && !子.empty() && 子[0].是符号(关键字); }
};

// 一行里的 ; 注释。编译器不看它们；参考文档（参考.cpp）用它们找写在定义上面的注释。
struct 注释 {
  int 行 = 0;
  bool 独占一行 = false;  // 注释前面只有空白（不是跟在代码后面的行尾注释）
  std::string 文本;       // 分号之后到行尾，不含开头的分号
};

struct 源文件 {
  std::string 路径;  // 相对路径
  std::string 内容;
  std::vector<节点> 顶层;
  std::vector<注释> 注释们;  // 按出现顺序；不影响 顶层
};

源文件 读取源文件(const std::string& 相对路径, const std::string& 内容);

// ---- 表达式树 ---------------------------------------------------------------------

struct 表达式;
struct 函数体;
struct 模块;
struct 槽信息;
using 式 = std::unique_ptr<表达式>;

// 已知函数：编译时知道它的元数和编译出的函数，调用时可以跳过中间闭包直接进入最后一段。
struct 函数信息 {
  int 元数 = 0;
  函数体* 体 = nullptr;          // 普通函数
  int 构造器编号 = 0;            // >0：带字段的构造器，调用满参时直接分配
  bool 是全局 = false;           // 顶层定义：不捕获任何值，部分应用可以直接建闭包
};

struct 变量 {
  std::string 名;
  函数体* 所属 = nullptr;    // 绑定它的提升函数（模块计算函数为 nullptr 以外的计算体）
  int 槽 = -1;               // 在所属函数帧里的槽位（生成时分配）
  函数信息* 已知 = nullptr;  // 绑定的是函数字面量（或递归函数）时
  函数体* 自身 = nullptr;    // 非空：这是递归函数在自己体内的名字，值从自身单元读
  位置 位;
};

enum class 式种类 {
  整数, 小数, 串, 爻, 空,
  局部, 全局,
  函数, 应用, 令, 依次, 如果, 匹配, 组, 构造, 原语, 内建,
  当前帧, 逃逸目标, 逃逸, 递归
};

struct 分支 {
  enum 种 { 构造器, 元组, 任意 } 种 = 任意;
  int 编号 = 0;                    // 构造器编号
  std::vector<变量*> 字段;         // 空指针表示 _
  式 体;
};

struct 表达式 {
  式种类 种类;
  位置 位;
  int64_t 整数 = 0;
  double 小数 = 0;
  std::string 文本;                // 串的字节；原语/内建的名字
  bool 爻 = false;
  变量* 变 = nullptr;               // 局部
  槽信息* 槽 = nullptr;             // 全局
  函数体* 函 = nullptr;             // 函数字面量
  std::vector<式> 子;               // 应用：子[0] 是函数，其余是实参；其余形式按顺序
  std::vector<变量*> 绑定;          // 令、递归
  std::vector<分支> 分支表;         // 匹配
  int 构造编号 = 0;                 // 构造
  std::string 源码;                 // 匹配：源码原文（失败消息用）
};

struct 函数体 {
  std::string 符号;                 // C++ 名字（直接入口）
  std::string 显示名;               // 注释里用
  位置 位;
  函数体* 外层 = nullptr;           // 外层提升函数；顶层定义为 nullptr
  bool 是计算函数 = false;
  std::vector<变量*> 参数;
  std::vector<变量*> 捕获;          // 外层变量，按首次使用的顺序
  bool 有自身单元 = false;          // 递归的局部函数：最后一个捕获元素是自身单元
  变量* 自身名 = nullptr;           // 体内指向自己的名字
  式 体;
  bool 有逃逸目标 = false;
  int 捕获元素数() const { return static_cast<int>(捕获.size()) + (有自身单元 ? 1 : 0); }
  std::vector<std::string> 阶段符号;  // 元数 ≥ 2：第 1…n 段的函数名（第 n 段整理参数后进入直接入口）
};

// ---- 模块 -------------------------------------------------------------------------

struct 构造器信息 {
  std::string 名;
  int 编号 = 0;
  int 字段数 = 0;
};

// 槽位是由哪一种顶层形式写出的（参考文档按它说明每个导出的名字）。
enum class 槽来源 {
  顶层表达式,
  函数,          // (定义 (名 参数…) 体…)，或值是函数字面量的 (定义 名 (函数 …))
  值,            // (定义 名 式)：模块计算时求出
  类型名,        // (定型 名)：空值
  带参数类型,    // (定型 (名 参数))：返回构造器 1 的单参数函数
  类型值,        // (定型 (名 (构造 编号)))：没有字段的构造器值
  构造器,        // (数据 …) 里的一个构造器（字段数见 构造）
  转出,          // (转出 模块路径 名…) 的一项：原槽 的拷贝
};

struct 槽信息 {
  std::string 名;
  模块* 所属 = nullptr;
  bool 私有 = false;
  int 下标 = 0;
  int 定义序 = 0;                    // 在模块里写入的先后（解析时检查先写后读）
  函数信息* 函数 = nullptr;         // 槽里是已知函数
  构造器信息* 构造 = nullptr;        // 槽里是无字段构造器值或构造函数
  函数体* 内联体 = nullptr;          // 可内联的纯函数（只含内建运算）
  槽来源 来源 = 槽来源::顶层表达式;
  const 节点* 形式 = nullptr;         // 写出它的顶层形式
  const 节点* 项 = nullptr;           // 形式里写出这个名字的部分：定义的名字（或 (名 参数…)）、
                                     // 定型 与 数据 的一项、转出 的一项；顶层表达式就是它自己
  槽信息* 原槽 = nullptr;             // 转出：被拷贝的那个模块的槽位
};

// 计算函数里的一步：写一个定义槽位，或求一个顶层表达式。
struct 计算步骤 {
  槽信息* 槽 = nullptr;
  式 值;                             // 空：槽位写空值
  位置 位;
};

struct 名字项 {
  槽信息* 槽 = nullptr;
  构造器信息* 构造 = nullptr;        // 名字是构造器时（模式里用）
  bool 通配 = false;                 // 由 (导入 模块) 引入
  bool 有歧义 = false;
  位置 位;
};

struct 模块 {
  std::string 路径;                  // 模块路径，例如 标准库/语言核心/异常
  std::string 前缀;                  // C++ 名字前缀
  源文件 源;
  int 顺序 = 0;
  std::vector<std::unique_ptr<槽信息>> 槽;  // 导出槽位（定义和顶层表达式）
  std::vector<std::unique_ptr<槽信息>> 私有槽;
  std::map<std::string, 名字项> 名字表;
  std::map<std::string, 槽信息*> 导出;     // 名字 → 导出槽位
  std::vector<计算步骤> 步骤;
  std::unique_ptr<函数体> 计算;
  std::vector<std::unique_ptr<函数体>> 函数们;   // 模块里所有提升函数，按出现顺序
  std::vector<std::unique_ptr<变量>> 变量们;
  std::vector<std::unique_ptr<函数信息>> 函数信息们;
  std::vector<std::unique_ptr<构造器信息>> 构造器们;
  std::vector<模块*> 依赖;
};

// 名字（定义名、局部函数名）在 C++ 名字里的写法：CJK 汉字和 ASCII 字母数字照写，其余字符
// （包括 _ 和 /）写成 _x<十六进制码位>_，不合法的 UTF-8 字节写成 _y<HH>_。
std::string 标识符化(const std::string& 文本);
// 模块路径的 C++ 前缀：各段按 标识符化 写，段之间是 __，开头的数字也转义。这个编码是单射
// （从左往右只有一种读法，见 主程序.cpp），所以两个模块从不共用一个前缀。
std::string 模块前缀(const std::string& 路径);

// 解析一个模块；它导入的模块必须已经解析过（按模块顺序）。
void 解析模块(模块& 模, const std::map<std::string, 模块*>& 已解析);

// 生成一个模块的 C++ 源文件。
std::string 生成模块(const 模块& 模);

// 生成模块表和 Velk_程序入口。
std::string 生成模块表(const std::vector<模块*>& 模块们);

// 内建运算：名字 → 实参个数（不认识的名字为 -1）。
int 内建元数(const std::string& 名);
// 原语表（原语表.cpp，建自 运行时支持库/原生/原语表.h，性质的意思也写在那里）。
enum : unsigned { 原语_纯 = 1, 原语_分配 = 2, 原语_可停 = 4 };
struct 原语信息 {
  const char* 名;        // Velk_名字
  int 元数;              // 源程序里的实参个数；0 表示不给实参或给一个被忽略的实参
  unsigned 性质;         // 原语_纯 / 原语_分配 / 原语_可停 的组合
  const char* 内联式;    // 纯原语就地算的 C++，$0 $1 是实参；别的原语为空指针
};
// 名字对应的原语；不是原语时为空指针。
const 原语信息* 找原语(const std::string& 名);
// 编译器能就地算的纯原语（不分配、不停止、没有副作用）。
bool 是纯原语(const std::string& 名);
// 不认识的原语名最像的那个原语（漏了 Velk_ 前缀，或至多差两个字符）；没有时为空串。
std::string 相近原语(const std::string& 名);

// 标准库的模块：模块路径以 标准库/ 开头（源码根下 标准库/ 里的源文件）。
bool 是库模块(const std::string& 路径);
// 程序的模块顺序：库模块按它们的 导入/转出 拓扑排序（每个模块排在它读的库模块之后，同时可排的
// 按模块路径的字节序），其余的按 全部 里的顺序排在最后。库模块互相读取成环时报错，报在环上第一个
// 模块读下一个的形式上，消息列出环上的每个模块。
std::vector<模块*> 排定模块顺序(const std::vector<std::unique_ptr<模块>>& 全部);
// 按 顺序 解析每个模块（设好 模块::顺序）。
void 解析全部(const std::vector<模块*>& 顺序);
// 模块的接口：一行 "模块路径：名 名 …"，导出槽位按槽位号，顶层表达式的槽位写作 （顶层表达式）。
// 别的模块和两个合集按槽位号读这些槽位；测试 参考.接口 把库模块的这一行与参考文档列出的槽位比较。
std::string 接口行(const 模块& 模);
// 编译错误的一行："文件:行:列: 错误：消息"，没有行号时 "文件: 错误：消息"。
std::string 错误文本(const 编译错误& e);
// 读入一个源文件，加进 全部 和 按路径：相对 是 <模块路径>.velk（错误消息里的文件名），文件 是真实的
// 路径，前缀 是生成的 C++ 名字的前缀。读不了的文件、给了两次的模块、读取时的编译错误都在标准错误上
// 写一行，返回假。velkc 和 velk_reference 共用。
bool 读入模块(const std::string& 相对, const std::string& 文件, const std::string& 前缀,
             std::vector<std::unique_ptr<模块>>& 全部, std::map<std::string, 模块*>& 按路径);
// 把 内容 写到 路径：文件已经是这个内容时不重写（构建不会因此重编）。写不成时返回假，由调用者报错。
// velkc 和 velk_reference 共用。
bool 写入若变(const std::string& 路径, const std::string& 内容);
// UTF-8 字符在 字节[i] 起的长度；不是合法的 UTF-8 字符（截断、多余的续字节、过长的编码、代理、
// 超过 U+10FFFF）时为 0（生成.cpp；生成的字面量和 C++ 名字的写法都按它判断）。
size_t 合法字符长度(const std::string& 字节, size_t i);

}  // namespace velk
