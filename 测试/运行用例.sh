#!/bin/bash
# 运行一个测试程序，把退出码、标准输出和标准错误与一个 .期望 文件比较（编译器的两个程序测试还用它；
# 语言和库的测试程序把期望写在程序里，由 运行用例.py 运行）。
#
#   运行用例.sh [--输入 文件] [--合并] [--环境 变量=值]… [--一次] 程序 期望文件
#
# --输入 把文件接到标准输入（否则是 /dev/null）；--合并 把标准错误并进标准输出（检查两者的
# 先后）；--环境 给程序设一个环境变量；--一次 只按当前环境运行一次（很大的用例用，小堆模式
# 由 CI 的压力模式覆盖）。期望文件的格式：第一行 "退出码 N"，然后
# "--- 标准输出" 和 "--- 标准错误" 两段；打印出来的地址（0x…）比较前换成 0x…。
# 程序先按默认设置运行；环境里没有设 VK_GC_INITIAL_HEAP_SIZE_MB 时再以 1 MB 的堆（回收频繁）
# 运行一次，输出必须一样。小堆模式在标准错误写出的 "Velk初始堆已设为 1.00 MB" 比较前去掉。
set -u
input=/dev/null
merge=0
once=0
envs=()
while [ $# -gt 2 ]; do
  case "$1" in
    --输入) input="$2"; shift 2 ;;
    --合并) merge=1; shift ;;
    --环境) envs+=("$2"); shift 2 ;;
    --一次) once=1; shift ;;
    *) echo "不认识的选项：$1"; exit 2 ;;
  esac
done
prog="$1"
expected="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run_once() {
  local title="$1"
  if [ $merge = 1 ]; then
    env "${envs[@]+"${envs[@]}"}" "$prog" <"$input" >"$tmp/out" 2>&1
  else
    env "${envs[@]+"${envs[@]}"}" "$prog" <"$input" >"$tmp/out" 2>"$tmp/err"
  fi
  local rc=$?
  [ $merge = 1 ] && : >"$tmp/err"
  # 中止（信号 6）在 shell 里是 134。
  {
    echo "退出码 $rc"
    echo "--- 标准输出"
    grep -av '^Velk初始堆已设为 ' "$tmp/out"
    echo "--- 标准错误"
    grep -av '^Velk初始堆已设为 ' "$tmp/err"
  } | sed -E 's/0x[0-9a-f]+/0x…/g' >"$tmp/actual"
  if ! diff -u "$expected" "$tmp/actual" >"$tmp/diff"; then
    echo "不一致（$title）：$prog"
    cat "$tmp/diff"
    return 1
  fi
}

run_once "默认堆" || exit 1
if [ $once = 0 ] && [ -z "${VK_GC_INITIAL_HEAP_SIZE_MB:-}" ]; then
  VK_GC_INITIAL_HEAP_SIZE_MB=1 run_once "1 MB 堆" || exit 1
fi
echo "一致：$(basename "$prog")"
