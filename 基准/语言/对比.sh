#!/bin/bash
# nfib（30、35）和一亿步尾递归循环：我们的程序和同样程序的 C++ 版本在一次运行里并排计时。
#
#   基准/语言/对比.sh [构建目录] [对照程序目录]
#
# 构建目录默认 构建/发布（先 ninja velk_bench_nfib velk_bench_loop）；对照程序目录默认是仓库旁边的
# ../shared/bench-peers，C++ 版本从它的 src/ 用 g++ -O2 编到临时目录（不进仓库）。有 hyperfine 就用它，
# 否则每个程序跑五次取最短的墙钟时间。只打印数字，不判断快慢。
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-构建/发布}"
peers="${2:-../shared/bench-peers}"
nfib="$build/基准/语言/velk_bench_nfib"
loop="$build/基准/语言/velk_bench_loop"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -O2 -std=c++17 "$peers/src/nfib.cpp" -o "$tmp/nfib_cpp"
g++ -O2 -std=c++17 "$peers/src/loop.cpp" -o "$tmp/loop_cpp"

echo "校验：nfib 30 = $(echo 30 | "$nfib")（C++ $("$tmp/nfib_cpp" 30)），nfib 35 = $(echo 35 | "$nfib")（C++ $("$tmp/nfib_cpp" 35)），循环 = $("$loop")（C++ $("$tmp/loop_cpp")）"

if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 2 --runs 10 \
    -n "velk nfib 30" "sh -c 'echo 30 | $nfib'" -n "c++ nfib 30" "$tmp/nfib_cpp 30" \
    -n "velk nfib 35" "sh -c 'echo 35 | $nfib'" -n "c++ nfib 35" "$tmp/nfib_cpp 35" \
    -n "velk loop 1e8" "$loop" -n "c++ loop 1e8" "$tmp/loop_cpp"
else
  best() {
    local b=999
    for _ in 1 2 3 4 5; do
      local s e
      s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
      b=$(echo "$e - $s" | bc -l | awk -v b="$b" '{ print ($1 < b) ? $1 : b }')
    done
    printf '%8.3f s  %s\n' "$b" "$*"
  }
  best sh -c "echo 30 | $nfib"; best "$tmp/nfib_cpp" 30
  best sh -c "echo 35 | $nfib"; best "$tmp/nfib_cpp" 35
  best "$loop"; best "$tmp/loop_cpp"
fi
