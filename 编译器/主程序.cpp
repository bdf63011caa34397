// velkc：把一个程序的全部模块源文件编译成 C++。
//
//   velkc --根 源码根 --输出 目录 [--生成 模块路径]… [--模块表] 源文件…
//
// 源文件是源码根下的 <模块路径>.velk（可以写相对于源码根的路径或绝对路径）。编译器一次读入全部
// 源文件（要知道被导入模块的槽位和函数），按模块顺序解析：标准库模块按初始化顺序，其余模块按
// 命令行顺序排在最后。没有 --生成 时为每个模块写一个 C++ 文件，否则只写列出的模块；--模块表
// 另写 模块表.cpp（Velk_程序入口）。输出文件内容不变时不重写。
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "编译器.h"

namespace fs = std::filesystem;
using namespace velk;

namespace velk {

std::string 标识符化(const std::string& 文本) {
  std::string r;
  for (size_t i = 0; i < 文本.size();) {
    unsigned char c = static_cast<unsigned char>(文本[i]);
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0xF0 && i + 3 < 文本.size() + 0) {
      cp = ((c & 0x07u) << 18) | ((文本[i + 1] & 0x3Fu) << 12) | ((文本[i + 2] & 0x3Fu) << 6) | (文本[i + 3] & 0x3Fu);
      len = 4;
    } else if (c >= 0xE0 && i + 2 < 文本.size()) {
      cp = ((c & 0x0Fu) << 12) | ((文本[i + 1] & 0x3Fu) << 6) | (文本[i + 2] & 0x3Fu);
      len = 3;
    } else if (c >= 0xC0 && i + 1 < 文本.size()) {
      cp = ((c & 0x1Fu) << 6) | (文本[i + 1] & 0x3Fu);
      len = 2;
    }
    bool 汉字 = (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF);
    bool 字母数字 = cp < 0x80 && (std::isalnum(static_cast<int>(cp)) || cp == '_');
    if (汉字 || 字母数字) {
      r += 文本.substr(i, len);
    } else if (cp == '/') {
      r += '_';
    } else {
      char b[16];
      std::snprintf(b, sizeof b, "_x%04X_", cp);
      r += b;
    }
    i += len;
  }
  if (!r.empty() && r[0] >= '0' && r[0] <= '9') r = "_" + r;
  return r;
}

}  // namespace velk

static int 用法() {
  std::cerr << "用法：velkc --根 源码根 --输出 目录 [--生成 模块路径]… [--模块表] 源文件…\n";
  return 2;
}

static void 写入(const fs::path& 路径, const std::string& 内容) {
  std::ifstream 旧(路径, std::ios::binary);
  if (旧) {
    std::stringstream ss;
    ss << 旧.rdbuf();
    if (ss.str() == 内容) return;
  }
  std::ofstream 新(路径, std::ios::binary | std::ios::trunc);
  新 << 内容;
  if (!新) {
    std::cerr << "velkc：无法写入 " << 路径.string() << "\n";
    std::exit(1);
  }
}

int main(int argc, char** argv) {
  fs::path 根, 输出;
  std::vector<std::string> 文件们;
  std::set<std::string> 要生成;
  bool 模块表 = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--根" && i + 1 < argc) 根 = argv[++i];
    else if (a == "--输出" && i + 1 < argc) 输出 = argv[++i];
    else if (a == "--生成" && i + 1 < argc) 要生成.insert(argv[++i]);
    else if (a == "--模块表") 模块表 = true;
    else if (!a.empty() && a[0] == '-') return 用法();
    else 文件们.push_back(a);
  }
  if (根.empty() || 输出.empty() || 文件们.empty()) return 用法();
  根 = fs::weakly_canonical(fs::absolute(根));

  std::vector<std::unique_ptr<模块>> 全部;
  std::map<std::string, 模块*> 按路径;
  for (const auto& 文件 : 文件们) {
    fs::path p = fs::weakly_canonical(fs::absolute(fs::path(文件).is_absolute() ? fs::path(文件) : 根 / 文件));
    std::string 相对 = fs::relative(p, 根).generic_string();
    if (相对.size() < 5 || 相对.substr(相对.size() - 5) != ".velk" || 相对.rfind("..", 0) == 0) {
      std::cerr << 文件 << ": 错误：源文件要是源码根下的 <模块路径>.velk\n";
      return 1;
    }
    std::ifstream in(p, std::ios::binary);
    if (!in) {
      std::cerr << 相对 << ": 错误：无法读取源文件\n";
      return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto m = std::make_unique<模块>();
    m->路径 = 相对.substr(0, 相对.size() - 5);
    m->前缀 = 标识符化(m->路径);
    if (按路径.count(m->路径)) {
      std::cerr << 相对 << ": 错误：模块给了两次\n";
      return 1;
    }
    try {
      m->源 = 读取源文件(相对, ss.str());
    } catch (const 编译错误& e) {
      std::cerr << e.位.文件 << ":" << e.位.行 << ":" << e.位.列 << ": 错误：" << e.消息 << "\n";
      return 1;
    }
    按路径[m->路径] = m.get();
    全部.push_back(std::move(m));
  }

  // 模块顺序。
  std::vector<模块*> 顺序;
  for (const auto& 名 : 库模块顺序())
    if (按路径.count(名)) 顺序.push_back(按路径[名]);
  for (const auto& m : 全部)
    if (std::find(库模块顺序().begin(), 库模块顺序().end(), m->路径) == 库模块顺序().end())
      顺序.push_back(m.get());

  std::map<std::string, 模块*> 已解析;
  std::vector<std::pair<fs::path, std::string>> 输出们;
  try {
    for (size_t i = 0; i < 顺序.size(); ++i) {
      顺序[i]->顺序 = static_cast<int>(i);
      解析模块(*顺序[i], 已解析);
      已解析[顺序[i]->路径] = 顺序[i];
    }
    for (模块* m : 顺序)
      if (要生成.empty() || 要生成.count(m->路径)) 输出们.push_back({输出 / (m->前缀 + ".cpp"), 生成模块(*m)});
    if (模块表) 输出们.push_back({输出 / "模块表.cpp", 生成模块表(顺序)});
  } catch (const 编译错误& e) {
    std::cerr << e.位.文件 << ":" << e.位.行 << ":" << e.位.列 << ": 错误：" << e.消息 << "\n";
    return 1;
  }
  for (const auto& 名 : 要生成)
    if (!按路径.count(名)) {
      std::cerr << "velkc：--生成 的模块 " << 名 << " 不在源文件里\n";
      return 1;
    }
  fs::create_directories(输出);
  for (const auto& [路径, 内容] : 输出们) 写入(路径, 内容);
  return 0;
}
