#!/bin/bash
# nfib（30、35）和一亿步尾递归循环：我们的程序和对照程序（C++，以及装了的 OCaml、CHICKEN、Guile）
# 在一次运行里轮流计时（基准/交替计时.py：各程序交替跑，中位数，我们 ÷ 对照的比值）。
#
#   基准/语言/对比.sh [构建目录] [对照程序目录] [轮数]
#
# 构建目录默认 构建/发布（先 ninja velk_bench_nfib velk_bench_loop）；对照程序目录默认是仓库旁边的
# ../shared/bench-peers，对照程序从它的 src/ 编到临时目录（不进仓库）：C++ 用 g++ -O2，OCaml 用
# ocamlopt，CHICKEN 用 csc -O5 -fixnum-arithmetic（整数不进数塔，和我们一样回绕），Guile 先编成字节码。
# 循环的累加值两边都是不透明的（C++ 是空的 asm，我们是 Velk_不透明），否则编译器算出闭合式。
# 只打印数字，不判断快慢。
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-构建/发布}"
peers="$(cd "${2:-../shared/bench-peers}" && pwd)"
runs="${3:-7}"
nfib="$build/基准/语言/velk_bench_nfib"
loop="$build/基准/语言/velk_bench_loop"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ulimit -s 1048576 2>/dev/null || true  # 对照程序和它们的 README 一样用 1 GiB 的本机栈

declare -A cmd
for p in nfib loop; do
  g++ -O2 -std=c++17 "$peers/src/$p.cpp" -o "$tmp/${p}_cpp"
  if command -v ocamlopt >/dev/null; then
    (cd "$tmp" && cp "$peers/src/$p.ml" . && ocamlopt "$p.ml" -o "${p}_ml" >/dev/null)
    cmd["ocaml $p"]="$tmp/${p}_ml"
  fi
  if command -v csc >/dev/null; then
    (cd "$tmp" && cp "$peers/src/$p.scm" . && csc -O5 -fixnum-arithmetic "$p.scm" -o "${p}_chicken" >/dev/null)
    cmd["chicken $p"]="$tmp/${p}_chicken"
  fi
  if command -v guile >/dev/null; then
    guile --no-auto-compile -c "(use-modules (system base compile)) (compile-file \"$peers/src/$p.guile.scm\" #:output-file \"$tmp/$p.go\" #:optimization-level 3)" >/dev/null
    cmd["guile $p"]="env GC_MARKERS=1 guile --no-auto-compile -c '(load-compiled \"$tmp/$p.go\")'"
  fi
done

组() {  # 标题 我们的命令 对照程序名 对照程序参数
  local title=$1 ours=$2 p=$3 arg=$4
  local a=(velk "$ours" "c++" "$tmp/${p}_cpp$arg")
  for impl in ocaml chicken guile; do
    if [ -n "${cmd["$impl $p"]:-}" ]; then a+=("$impl" "${cmd["$impl $p"]}$arg"); fi
  done
  echo "校验：$(sh -c "$ours")（C++ $(sh -c "$tmp/${p}_cpp$arg")）"
  python3 基准/交替计时.py --次数 "$runs" "$title" "${a[@]}"
}

组 "nfib 30" "echo 30 | $nfib" nfib " 30"
组 "nfib 35" "echo 35 | $nfib" nfib " 35"
组 "循环 1e8（不透明的累加）" "$loop" loop ""
