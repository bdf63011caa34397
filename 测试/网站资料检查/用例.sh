#!/bin/bash
# 网站资料检查的报告：用例目录里的每个用例在一棵临时的树里运行检查工具，逐字节比较标准输出、
# 标准错误和退出码。
#
#   用例.sh 检查工具 生成工具 测试目录
#
# 测试目录/用例/名字/ 是一个用例：
#   树/        用例自己的文件（网站/ 里手写的页面、源文件……）
#   先生成     有这个文件时：先放进 测试目录/源/（一棵能完整生成的小源码树），再放进 树/，运行生成工具
#   再删       有这个文件时：生成之后删掉其中列出的路径（每行一个，相对树根），再生成一次
#   期望       期望的标准输出
#   状态       期望的退出码
#   期望错误   期望的标准错误（没有这个文件时标准错误应为空）
# 标准错误开头的启动行去掉（启动行.sh）。
set -u
. "$(dirname "$0")/../启动行.sh"
check="$1"
generate="$2"
here="$3"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
count=0

for case in "$here"/用例/*/; do
  name=$(basename "$case")
  count=$((count + 1))
  tree="$tmp/$name"
  mkdir -p "$tree"
  if [ -e "$case/先生成" ]; then
    cp -R "$here/源/." "$tree/"
    [ -d "$case/树" ] && cp -R "$case/树/." "$tree/"
    (cd "$tree" && "$generate" >/dev/null) || { echo "不一致（$name）：生成失败"; fail=1; continue; }
    if [ -e "$case/再删" ]; then
      while IFS= read -r path; do
        [ -n "$path" ] && rm -f "$tree/$path"
      done <"$case/再删"
      (cd "$tree" && "$generate" >/dev/null) || { echo "不一致（$name）：再次生成失败"; fail=1; continue; }
    fi
  else
    cp -R "$case/树/." "$tree/"
  fi
  (cd "$tree" && "$check" >"$tmp/out" 2>"$tmp/err.raw")
  rc=$?
  去掉启动行 "$tmp/err.raw" >"$tmp/err"
  want_rc=$(cat "$case/状态")
  [ "$rc" = "$want_rc" ] || { echo "不一致（$name）：退出码 $rc，期望 $want_rc"; fail=1; }
  diff -u "$case/期望" "$tmp/out" || { echo "不一致（$name）：标准输出"; fail=1; }
  if [ -e "$case/期望错误" ]; then
    diff -u "$case/期望错误" "$tmp/err" || { echo "不一致（$name）：标准错误"; fail=1; }
  else
    [ -s "$tmp/err" ] && { echo "不一致（$name）：标准错误：$(cat "$tmp/err")"; fail=1; }
  fi
done

[ "$count" -gt 0 ] || { echo "没有用例：$here/用例/"; fail=1; }
[ $fail -eq 0 ] && echo "网站资料检查：$count 个用例一致"
exit $fail
