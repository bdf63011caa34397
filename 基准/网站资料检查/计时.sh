#!/bin/bash
# 网站资料检查在语料库上的时间：规模 10 和规模 1 的树各造一次、生成一次，然后交错计时检查工具和
# 只把全部页面读一遍的 cat（读盘的下限），每个至少五次，打印中位数、最小、最大和峰值内存
# （基准/网站资料生成/计时.py）。目标：规模 10 的中位数在 0.5 秒以内。检查工具在语料库上找到错误，
# 以状态 1 结束，这里把 1 当作正常。
#
#   基准/网站资料检查/计时.sh [构建目录] [共享目录] [轮数]
#
# 构建目录默认 构建/发布（先构建 velk_check 和 velk_site）；共享目录默认是仓库旁边的 ../shared
# （里面的 corpus/）。只打印数字。
set -euo pipefail
cd "$(dirname "$0")/../.."
build="$(cd "${1:-构建/发布}" && pwd)"
shared="$(cd "${2:-../shared}" && pwd)"
runs="${3:-9}"
check="$build/网站资料检查/网站资料检查"
generate="$build/网站资料生成/网站资料生成"
timer="$PWD/基准/网站资料生成/计时.py"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for scale in 10 1; do
  tree="$tmp/树$scale"
  python3 "$shared/corpus/make-tree.py" "$tree" "$scale" >/dev/null
  (cd "$tree" && "$generate" >/dev/null)
  size=$(du -sm "$tree/网站" | cut -f1)
  summary=$(cd "$tree" && "$check" | tail -n 1 || true)
  echo "== 规模 $scale（网站/ $size MB）：$summary"
  python3 "$timer" "$runs" \
    "检查=cd $tree && { $check >/dev/null; [ \$? = 1 ]; }" \
    "cat=cd $tree && exec sh -c 'cat 网站/教程/* 网站/指南/* >/dev/null'"
done
