#!/usr/bin/env python3
# 生成代码的测试：生成/ 下每个 <名>.velk 单独编译，生成的 C++ 里要有（或不许有）的几行写在样本自己的
# 注释里。不比较整个文件：只核对每个样本要说明的那几处（直接入口、尾调用、逃逸、字面量、名字、原语之后
# 的检查……），别处的写法变了不用改这里。
#
#   检查生成.py velkc 源码根      每个样本编译并核对，退出码 0 表示全部符合
#   检查生成.py --自测            用一张表检查核对规则本身
#
# 样本里以 "; 键：" 开头的整行是指令（对编译器只是注释），写在程序的最后，行号不受影响：
#
#   ; 生成：文本          生成的 C++ 里在上一个 生成 找到的行之后，有一行含这段文本（前后的空白不算）；
#                         各 生成 行按写出的顺序依次往后找
#   ; 不生成：文本        上一个 生成 找到的行和下一个 生成 找到的行之间（不含两头；在最前面时从文件
#                         开头起，在最后面时到文件末尾）没有一行含这段文本
#   ; 全文不生成：文本    整个生成的 C++ 里没有一行含这段文本
import os
import re
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True

键们 = ("生成", "不生成", "全文不生成")


def 读指令(源文本):
  """源文件的指令：[(行号, 键, 文本)]。像指令而写错了的行（半角冒号、冒号前有空白、没有文本）是格式错误。"""
  指令 = []
  for 行号, 行 in enumerate(源文本.split("\n"), 1):
    if not 行.startswith(";"):
      continue
    身 = 行[1:].strip()
    for 键 in 键们:
      if 身.startswith(键 + "："):
        文本 = 身[len(键) + 1:].strip()
        if not 文本:
          raise ValueError(f"第 {行号} 行：{键} 后面没有文本")
        指令.append((行号, 键, 文本))
        break
    else:
      if re.match(r"(全文不生成|不生成|生成)\s*[:：]", 身):
        raise ValueError(f"第 {行号} 行：看不懂的指令：{行}")
  return 指令


def 核对(输出, 指令):
  """按指令核对生成的 C++（字符串）。返回问题的列表，空的表示符合。"""
  行们 = 输出.split("\n")
  问题 = []
  位置 = 0  # 下一个 生成 从这一行起找
  待查 = []  # 上一个 生成 之后的 不生成：(行号, 文本)
  区间开始 = 0

  def 查区间(开始, 结束):
    for 指令行, 文本 in 待查:
      for i in range(开始, 结束):
        if 文本 in 行们[i]:
          问题.append(f"第 {指令行} 行：不该有 {文本!r}，生成的第 {i + 1} 行是：{行们[i].strip()}")
          break

  for 指令行, 键, 文本 in 指令:
    if 键 == "全文不生成":
      for i, 行 in enumerate(行们):
        if 文本 in 行:
          问题.append(f"第 {指令行} 行：不该有 {文本!r}，生成的第 {i + 1} 行是：{行.strip()}")
          break
    elif 键 == "不生成":
      待查.append((指令行, 文本))
    else:
      找到 = next((i for i in range(位置, len(行们)) if 文本 in 行们[i]), None)
      if 找到 is None:
        问题.append(f"第 {指令行} 行：生成的第 {位置 + 1} 行之后没有 {文本!r}")
        # 找不到时后面的顺序无从说起：只报这一个
        return 问题
      查区间(区间开始, 找到)
      待查 = []
      区间开始 = 找到 + 1
      位置 = 找到 + 1
  查区间(区间开始, len(行们))
  return 问题


def 自测():
  """核对规则的表：(输出, 指令文本, 应当符合)。"""
  输出 = "a 一\nb 二\nc 三\nb 四\n"
  表 = [
    ("; 生成：一\n; 生成：三", True),
    ("; 生成：三\n; 生成：一", False),               # 顺序反了
    ("; 生成：五", False),                           # 没有这一行
    ("; 生成：b\n; 生成：b", True),                  # 同一段文本要两行
    ("; 生成：b\n; 生成：b\n; 生成：b", False),      # 只有两行
    ("; 生成：一\n; 不生成：b\n; 生成：三", False),  # 两个生成之间有
    ("; 生成：一\n; 不生成：c\n; 生成：三", True),   # 不含两头
    ("; 生成：三\n; 不生成：b", False),              # 最后一段到文件末尾
    ("; 不生成：c\n; 生成：二", True),               # 最前一段从文件开头起
    ("; 不生成：a\n; 生成：二", False),
    ("; 全文不生成：四", False),
    ("; 全文不生成：五\n; 生成：  四  ", True),      # 前后的空白不算
  ]
  坏 = 0
  for 指令文本, 应当 in 表:
    结果 = not 核对(输出, 读指令(指令文本))
    if 结果 != 应当:
      print(f"核对规则错了：{指令文本!r} 应当{'符合' if 应当 else '不符合'}")
      坏 += 1
  for 坏指令 in ("; 生成：", "; 生成 ：x", "; 不生成:x"):
    try:
      读指令(坏指令)
      print(f"格式错误没有报出：{坏指令!r}")
      坏 += 1
    except ValueError:
      pass
  if 坏 == 0:
    print(f"核对规则的 {len(表) + 3} 项都对")
  return 1 if 坏 else 0


def main():
  if sys.argv[1:] == ["--自测"]:
    return 自测()
  velkc, 根 = sys.argv[1], sys.argv[2]
  目录 = os.path.join(根, "测试", "编译器", "生成")
  失败 = 0
  with tempfile.TemporaryDirectory() as 临时:
    for 名 in sorted(f[:-5] for f in os.listdir(目录) if f.endswith(".velk")):
      相对 = f"测试/编译器/生成/{名}.velk"
      with open(os.path.join(根, 相对), encoding="utf-8") as f:
        try:
          指令 = 读指令(f.read())
        except ValueError as e:
          print(f"{相对}: {e}")
          失败 = 1
          continue
      if not any(键 == "生成" for _, 键, _ in 指令):
        print(f"{相对}: 没有 生成 指令")
        失败 = 1
        continue
      输出文件 = os.path.join(临时, 名 + ".cpp")
      r = subprocess.run([velkc, "--根", 根, "--输出", 临时, "--生成到", 相对[:-5], 名 + ".cpp", 相对], cwd=根)
      if r.returncode != 0:
        print(f"{相对}: velkc 以 {r.returncode} 结束")
        失败 = 1
        continue
      with open(输出文件, encoding="utf-8") as f:
        问题 = 核对(f.read(), 指令)
      for p in 问题:
        print(f"{相对}: {p}")
      if 问题:
        print(f"{相对}: 生成的 C++ 不符合（重现：{velkc} --根 . --输出 目录 {相对}）")
        失败 = 1
      else:
        print(f"{相对}: {len(指令)} 条都符合")
  return 失败


if __name__ == "__main__":
  sys.exit(main())
