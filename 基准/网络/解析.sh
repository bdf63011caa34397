#!/bin/bash
# 解析响应的时间是否与大小成线性：标头块约 1 MB 和 2 MB 的响应各连续解析二十次，打印秒数
# 和比值（线性时约 2，不超过 2.2）。只打印数字，不判断快慢。
#
#   基准/网络/解析.sh [构建目录]
#
# 构建目录默认 构建/发布（先 ninja velk_bench_http_parse）。
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-构建/发布}"
"$build/基准/网络/velk_bench_http_parse" | awk '
  { print; t[NR] = $3 }
  END {
    if (t[1] <= 0) { print "计时无效"; exit 1 }
    printf "比值（2 MB / 1 MB）：%.2f\n", t[2] / t[1]
  }'
