#!/bin/bash
# 编译错误的测试：错误/ 下每个 .velk 的第一行写着 "; 期望 行:列: 消息"。
# 单独编译它，velkc 必须以状态 1 结束，标准错误恰好是 "<文件>:行:列: 错误：消息"，
# 并且什么 C++ 也没有写（输出目录不存在或是空的）。
# 不在某一行上的错误（整个文件的）写作 "; 期望 文件: 消息"，标准错误恰好是 "文件: 错误：消息"。
# 第二行可以写 "; 一起编译 <相对路径>…"：这些源文件（它导入的模块，放在 错误/辅助/）排在它前面一起编译；
# 其中也可以有 velkc 的选项（--模块 模块路径 文件）。velkc 在源码根里运行。
#
#   检查错误.sh velkc 源码根
set -u
velkc="$1"
root="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$root" || exit 2
fail=0
for src in "$root"/测试/编译器/错误/*.velk; do
  rel="测试/编译器/错误/$(basename "$src")"
  if head -1 "$src" | grep -qE '^; 期望 [0-9]+:[0-9]+: '; then
    want="$rel:$(head -1 "$src" | sed -E 's/^; 期望 ([0-9]+:[0-9]+): /\1: 错误：/')"
  else
    want=$(head -1 "$src" | sed -E 's/^; 期望 ([^ ]+): /\1: 错误：/')
  fi
  read -r -a extra <<<"$(sed -n '2s/^; 一起编译 //p' "$src")"
  rm -rf "$tmp/输出"
  "$velkc" --根 "$root" --输出 "$tmp/输出" "${extra[@]}" "$rel" 2>"$tmp/err" >/dev/null
  rc=$?
  got=$(cat "$tmp/err")
  if [ -n "$(ls -A "$tmp/输出" 2>/dev/null)" ]; then
    echo "报错了还写出了文件：$rel：$(ls -A "$tmp/输出" | tr '\n' ' ')"
    fail=1
  fi
  if [ $rc -ne 1 ] || [ "$got" != "$want" ]; then
    echo "不一致：$rel（退出码 $rc）"
    echo "  期望：$want"
    echo "  实际：$got"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "编译错误全部一致"
exit $fail
