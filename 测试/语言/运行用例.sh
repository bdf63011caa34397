#!/bin/bash
# 运行一个语言测试程序，把退出码、标准输出和标准错误与期望文件比较。
#
#   运行用例.sh 程序 期望文件
#
# 期望文件的格式：第一行 "退出码 N"，然后 "--- 标准输出" 和 "--- 标准错误" 两段。
# 打印出来的地址（0x 开头的十六进制数）比较前换成 0x…。程序先按默认设置运行；环境里没有
# 设 VK_GC_INITIAL_HEAP_SIZE_MB 时再以 1 MB 的堆（回收频繁）运行一次，输出必须一样。
# 小堆模式在标准错误的第一行写出 "Velk初始堆已设为 1.00 MB"，比较前去掉。
set -u
prog="$1"
expected="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run_once() {
  local title="$1"
  "$prog" </dev/null >"$tmp/out" 2>"$tmp/err"
  local rc=$?
  # 中止（信号 6）在 shell 里是 134。
  {
    echo "退出码 $rc"
    echo "--- 标准输出"
    cat "$tmp/out"
    echo "--- 标准错误"
    grep -v '^Velk初始堆已设为 ' "$tmp/err"
  } | sed -E 's/0x[0-9a-f]+/0x…/g' >"$tmp/actual"
  if ! diff -u "$expected" "$tmp/actual" >"$tmp/diff"; then
    echo "不一致（$title）：$prog"
    cat "$tmp/diff"
    return 1
  fi
}

run_once "默认堆" || exit 1
if [ -z "${VK_GC_INITIAL_HEAP_SIZE_MB:-}" ]; then
  VK_GC_INITIAL_HEAP_SIZE_MB=1 run_once "1 MB 堆" || exit 1
fi
echo "一致：$(basename "$prog")"
