#!/bin/bash
# maplist 和 gcstress：我们用标准库写的程序和对照程序在一次运行里轮流计时（基准/交替计时.py：
# 交替跑，墙钟和峰值内存的中位数，我们 ÷ 对照的比值）；再算出单个列操作每个元素的开销。
#
#   基准/库/对比.sh [构建目录] [对照程序目录] [轮数]
#
# 构建目录默认 构建/发布（先 ninja velk_bench_maplist velk_bench_gcstress velk_bench_list_ops）；
# 对照程序目录默认是仓库旁边的 ../shared/bench-peers。C++ 版本从它的 src/ 用 g++ -O2 编到临时目录
# （不进仓库）；机器上装了 guile、csc（CHICKEN，-O5 -fixnum-arithmetic）或 ocamlopt 时也编它们的版本
# 一起计时（Guile 先编成字节码）。每个元素的开销要 hyperfine。
# 只打印数字（和校验和），不判断快慢。
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-构建/发布}"
peers="$(cd "${2:-../shared/bench-peers}" && pwd)"
runs="${3:-7}"
bin="$build/基准/库"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ulimit -s 1048576 2>/dev/null || ulimit -s unlimited 2>/dev/null || true  # 对照程序的非尾递归 map 要深的本机栈

declare -A cmds
for p in maplist gcstress; do
  g++ -O2 -std=c++17 -I"$peers/src" "$peers/src/$p.cpp" -o "$tmp/${p}_cpp"
  cmds["velk $p"]="$bin/velk_bench_$p"
  cmds["c++ $p"]="$tmp/${p}_cpp"
  if command -v ocamlopt >/dev/null; then
    (cd "$tmp" && cp "$peers/src/$p.ml" . && ocamlopt -O3 "$p.ml" -o "${p}_ml" 2>/dev/null || ocamlopt "$p.ml" -o "${p}_ml")
    cmds["ocaml $p"]="$tmp/${p}_ml"
  fi
  if command -v csc >/dev/null; then
    (cd "$tmp" && cp "$peers/src/$p.scm" . && csc -O5 -fixnum-arithmetic "$p.scm" -o "${p}_chicken" >/dev/null)
    cmds["chicken $p"]="$tmp/${p}_chicken"
  fi
  if command -v guile >/dev/null; then
    guile --no-auto-compile -c "(use-modules (system base compile)) (compile-file \"$peers/src/$p.guile.scm\" #:output-file \"$tmp/$p.go\" #:optimization-level 3)" >/dev/null
    cmds["guile $p"]="env GC_MARKERS=1 guile --no-auto-compile -c '(load-compiled \"$tmp/$p.go\")'"
  fi
done

echo "校验和："
for p in maplist gcstress; do
  for impl in velk c++ ocaml chicken guile; do
    c="${cmds["$impl $p"]:-}"
    [ -n "$c" ] && printf '  %-18s %s\n' "$impl $p" "$(sh -c "$c")"
  done
done

for p in maplist gcstress; do
  args=()
  for impl in velk c++ ocaml chicken guile; do
    c="${cmds["$impl $p"]:-}"
    if [ -n "$c" ]; then args+=("$impl" "$c"); fi
  done
  python3 基准/交替计时.py --次数 "$runs" "$p" "${args[@]}"
done

# 单个操作：程序从标准输入读操作号和重复次数；每个元素的时间 = (中位数 − 基线中位数) / (次数 × 元素数)。
echo
echo "每个元素的开销（纳秒）："
ops=(0:基线:1 1:态射:1000000 2:滤:1000000 3:从左折叠:1000000 4:长度:1000000 5:附加:1000000 6:反转:1000000)
reps=10
args=()
for o in "${ops[@]}"; do
  IFS=: read -r code name n <<<"$o"
  r=$reps
  printf '%s\n%s\n' "$code" "$r" >"$tmp/in_$code"
  args+=(-n "$name" "sh -c '$bin/velk_bench_list_ops < $tmp/in_$code'")
done
hyperfine -N --warmup 1 --runs 5 --export-csv "$tmp/ops.csv" "${args[@]}" >/dev/null 2>&1 || \
  hyperfine --warmup 1 --runs 5 --export-csv "$tmp/ops.csv" "${args[@]}" >/dev/null
base=$(awk -F, 'NR==2 { print $4 }' "$tmp/ops.csv")
for o in "${ops[@]:1}"; do
  IFS=: read -r code name n <<<"$o"
  r=$reps
  awk -F, -v name="$name" -v base="$base" -v n="$n" -v r="$r" \
    '$1 == name { printf "  %-10s %10.1f ns/元素（%d 个元素 × %d 次）\n", name, ($4 - base) * 1e9 / (n * r), n, r }' "$tmp/ops.csv"
done
