#!/usr/bin/env bash
# 运行一个程序，逐字节比较它的标准输出、标准错误和退出状态。
#
# 用法：比较输出.sh 期望目录 用例名 期望状态 [--虚存上限 KB] [变量=值 ...] -- 程序 [参数 ...]
#   期望目录/用例名.标准输出 与 期望目录/用例名.标准错误 是期望的内容（文件不存在表示期望为空）。
#   期望状态是数字；被信号结束的进程按 shell 的惯例是 128 + 信号号（中止信号为 134）。
#
# 运行时的环境变量只由用例决定，外面设置的一律清除——只有一个例外：压力模式在外面设置
# VK_GC_INITIAL_HEAP_SIZE_MB。用例自己不设这个变量时它照样生效，期望的标准错误前面就多出
# 启动写的那一行 "Velk初始堆已设为 N.00 MB"。
set -u
expected_dir=$1; case_name=$2; expected_status=$3; shift 3
vmem_limit=
if [[ ${1:-} == --虚存上限 ]]; then vmem_limit=$2; shift 2; fi
envs=()
while [[ $# -gt 0 && $1 != -- ]]; do envs+=("$1"); shift; done
shift

stress_heap=${VK_GC_INITIAL_HEAP_SIZE_MB-}
unset VK_GC_INITIAL_HEAP_SIZE_MB VK_GC_MAX_HEAP_SIZE_MB VK_GC_INITIAL_STACK_SIZE_MB VK_GC_DEBUG_FLAG
prefix=
if [[ -n $stress_heap ]]; then
  own=0
  for e in "${envs[@]+"${envs[@]}"}"; do [[ $e == VK_GC_INITIAL_HEAP_SIZE_MB=* ]] && own=1; done
  if [[ $own == 0 ]]; then
    envs+=("VK_GC_INITIAL_HEAP_SIZE_MB=$stress_heap")
    if [[ $stress_heap != 256 ]]; then prefix=$(printf 'Velk初始堆已设为 %.2f MB' "$stress_heap")$'\n'; fi
  fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(
  if [[ -n $vmem_limit ]]; then ulimit -v "$vmem_limit"; fi
  exec env "${envs[@]+"${envs[@]}"}" "$@"
) >"$tmp/out" 2>"$tmp/err"
status=$?

{ printf '%s' "$prefix"; [[ -f $expected_dir/$case_name.标准错误 ]] && cat "$expected_dir/$case_name.标准错误"; } >"$tmp/expected_err"
if [[ -f $expected_dir/$case_name.标准输出 ]]; then cp "$expected_dir/$case_name.标准输出" "$tmp/expected_out"; else : >"$tmp/expected_out"; fi

failed=0
if [[ $status != "$expected_status" ]]; then echo "退出状态 $status，期望 $expected_status"; failed=1; fi
if ! cmp -s "$tmp/out" "$tmp/expected_out"; then echo "标准输出不同（- 期望，+ 实际）："; diff -u "$tmp/expected_out" "$tmp/out"; failed=1; fi
if ! cmp -s "$tmp/err" "$tmp/expected_err"; then echo "标准错误不同（- 期望，+ 实际）："; diff -u "$tmp/expected_err" "$tmp/err"; failed=1; fi
exit $failed
