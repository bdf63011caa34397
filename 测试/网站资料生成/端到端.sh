#!/bin/bash
# 网站资料生成的端到端测试：在夹具源码树的副本里运行工具，逐字节比较生成的 网站/ 和期望的树，
# 以及退出码、标准输出（完成行）和标准错误；再看四种中途停止的情形。
#
#   端到端.sh 工具 夹具目录
#
# 夹具目录：源/（源码树）、预置/（运行前已有的 网站/ 文件：一个要被替换的旧页面、一个不该被
# 删掉的文件）、期望/（运行后的 网站/）。
set -u
. "$(dirname "$0")/../启动行.sh"
tool="$1"
fixture="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# 在目录 $1 里运行工具（其余参数是环境变量设置），结果在 $tmp/out、$tmp/err、$rc。
# 标准错误开头的启动行去掉（启动行.sh）。
run() {
  local dir="$1"
  shift
  (cd "$dir" && env "$@" "$tool" >"$tmp/out" 2>"$tmp/err.raw")
  rc=$?
  去掉启动行 "$tmp/err.raw" >"$tmp/err"
}

# 比较：标题、期望的退出码、期望的标准输出、期望的标准错误。
check() {
  local title="$1" want_rc="$2" want_out="$3" want_err="$4"
  if [ "$rc" != "$want_rc" ]; then
    echo "不一致（$title）：退出码 $rc，期望 $want_rc"
    fail=1
  fi
  if ! diff -u <(printf '%s' "$want_out") "$tmp/out"; then
    echo "不一致（$title）：标准输出"
    fail=1
  fi
  if ! diff -u <(printf '%s' "$want_err") "$tmp/err"; then
    echo "不一致（$title）：标准错误"
    fail=1
  fi
}

# 1. 完整的一次运行，默认堆和 1 MB 的堆（回收频繁）各一次；第二次在第一次的结果上再运行，
#    重复运行得到同样的文件。源码树不被改动。
tree="$tmp/树"
cp -R "$fixture/源" "$tree"
cp -R "$fixture/预置/网站" "$tree/网站"
for heap in "" 1; do
  if [ -n "$heap" ]; then run "$tree" VK_GC_INITIAL_HEAP_SIZE_MB=$heap; title="完整运行，${heap} MB 堆"
  else run "$tree"; title="完整运行"; fi
  check "$title" 0 $'教程与指南页面已生成。\n' ""
  if ! diff -r "$fixture/期望/网站" "$tree/网站"; then
    echo "不一致（$title）：生成的 网站/"
    fail=1
  fi
  if ! diff -r -x 网站 "$fixture/源" "$tree"; then
    echo "不一致（$title）：源码树被改动"
    fail=1
  fi
done

# 2. 没有 文档/Velk赋 的目录：列文件夹的致命错误，什么也不写、不打印。
empty="$tmp/空"
mkdir "$empty"
run "$empty"
check "没有教程文件夹" 1 "" $'无法打开文件夹：文档/Velk赋\n无法读取文件夹\n'
if [ -e "$empty/网站" ]; then
  echo "不一致（没有教程文件夹）：写出了 网站/"
  fail=1
fi

# 3. 今译版存在、文言版缺失的文章：今译页写好之后停止，没有完成行。
half="$tmp/缺文言"
mkdir -p "$half/文档/Velk赋"
printf '[文言原文](缺.文言.md)\n\n正文.md)\n' >"$half/文档/Velk赋/缺.汉语.md"
run "$half"
check "缺少文言版" 1 "" $'无法打开文件：文档/Velk赋/缺.文言.md\n读取文件失败\n'
got=$(find "$half/网站" -type f 2>/dev/null | sed "s|^$half/||" | sort)
want='网站/教程/缺.汉语.md'
if [ "$got" != "$want" ]; then
  echo "不一致（缺少文言版）：写出的文件是"
  echo "$got"
  fail=1
elif [ "$(tail -n 2 "$half/网站/教程/缺.汉语.md")" != $'\n正文.html)' ]; then
  echo "不一致（缺少文言版）：今译页的正文"
  cat "$half/网站/教程/缺.汉语.md"
  fail=1
fi

# 4. 完成行在最后三个旧址页之前打印：第一个旧址页的位置是个文件夹，写不了；完成行已经在
#    标准输出上，后两个旧址页没有写。
late="$tmp/旧址写不了"
cp -R "$fixture/源" "$late"
mkdir -p "$late/网站/指南/旧址-快速开始.汉语.md"
run "$late"
check "旧址页写不了" 1 $'教程与指南页面已生成。\n' \
  $'无法打开文件：网站/指南/旧址-快速开始.汉语.md\n写入文件失败\n'
for f in 旧址-语言规范.汉语.md 旧址-设计动机.汉语.md; do
  if [ -e "$late/网站/指南/$f" ]; then
    echo "不一致（旧址页写不了）：写出了 $f"
    fail=1
  fi
done
if ! cmp -s "$fixture/期望/网站/指南/包系统.文言.md" "$late/网站/指南/包系统.文言.md"; then
  echo "不一致（旧址页写不了）：完成行之前的页面没有写好"
  fail=1
fi

# 5. 标准输出写不进（/dev/full）：完成行丢了就不能以 0 结束——写入失败的消息，状态 1；完成行之前
#    的页面都已写好，之后的旧址页没有写。
full="$tmp/输出写不进"
cp -R "$fixture/源" "$full"
if [ -w /dev/full ]; then
  (cd "$full" && "$tool" >/dev/full 2>"$tmp/err.raw")
  rc=$?
  去掉启动行 "$tmp/err.raw" >"$tmp/err"
  : >"$tmp/out"
  check "标准输出写不进" 1 "" $'写入标准输出失败： No space left on device\n'
  if [ -e "$full/网站/指南/旧址-快速开始.汉语.md" ]; then
    echo "不一致（标准输出写不进）：完成行写不进之后仍写了旧址页"
    fail=1
  fi
  if ! cmp -s "$fixture/期望/网站/指南/包系统.文言.md" "$full/网站/指南/包系统.文言.md"; then
    echo "不一致（标准输出写不进）：完成行之前的页面没有写好"
    fail=1
  fi
else
  echo "跳过（标准输出写不进）：没有 /dev/full"
fi

[ $fail -eq 0 ] && echo "网站资料生成：端到端一致"
exit $fail
