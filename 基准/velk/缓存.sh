#!/bin/bash
# velk 运行 的两种情形各要多久：第一次（velkc 生成、clang++ 编译链接、放进缓存）和之后（只算缓存键、
# 直接运行）。程序是一个主文件加一个被导入的模块，缓存放在临时文件夹里。各跑五次，打印每次的秒数
# 和中位数。只打印数字，不判断快慢。
#
#   基准/velk/缓存.sh [构建目录]
#
# 构建目录默认 构建/发布（先 ninja velk）。
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-构建/发布}"
velk="$PWD/$build/编译器/velk/velk"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/程序/我的"
echo '(定义 (平方 x) (内建 整数乘 x x))' >"$tmp/程序/我的/工具.velk"
printf '(导入 我的/工具 平方)\n(原语 Velk_打印行 (原语 Velk_整数转字符串 (平方 12)))\n' >"$tmp/程序/主.velk"
秒() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); awk -v s="$s" -v e="$e" 'BEGIN { printf "%.3f\n", e - s }'; }
中位数() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
first=()
cached=()
for i in 1 2 3 4 5; do
  export XDG_CACHE_HOME="$tmp/缓存$i"
  first+=("$(秒 "$velk" 运行 "$tmp/程序/主.velk")")
  cached+=("$(秒 "$velk" 运行 "$tmp/程序/主.velk")")
done
echo "第一次（编译）：${first[*]} 秒；中位数 $(printf '%s\n' "${first[@]}" | 中位数)"
echo "之后（缓存）：  ${cached[*]} 秒；中位数 $(printf '%s\n' "${cached[@]}" | 中位数)"
