#!/bin/bash
# 应用模块 网站资料生成/入口 的槽位：五个定义按顺序，然后是十四个顶层表达式。
#
#   检查接口.sh velkc 源码根
#
# 和库模块的接口检查一样，从生成的 C++ 里的槽位表（"通用值 <前缀>_0槽[N];" 之后的 "//   k 名"）
# 读出实际的槽位。
set -u
velkc="$1"
root="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$root" || exit 2
mapfile -t sources < <(find 标准库 -name '*.velk' | sort)
"$velkc" --根 . --输出 "$tmp" --模块表 --生成 网站资料生成/入口 "${sources[@]}" 网站资料生成/入口.velk || exit 1
want="改链接 写篇 写旧址 复制学篇 复制指南"
for _ in $(seq 14); do want="$want （顶层表达式）"; done
got=$(awk '
  /_0槽\[[0-9]+\];$/ && !done { intab = 1; n = $0; sub(/.*_0槽\[/, "", n); sub(/\];$/, "", n); count = n + 0; next }
  intab && /^\/\/   [0-9]+ / { if ($2 != k + 0) bad = "序号不连续"; name[k++] = $3; next }
  intab { intab = 0; done = 1 }
  END {
    if (k != count) bad = "声明 " count " 个槽位，列出 " k " 个"
    if (bad != "") { print bad; exit }
    for (i = 0; i < k; i++) printf "%s%s", (i ? " " : ""), name[i]
  }' "$tmp/网站资料生成_入口.cpp")
if [ "$got" != "$want" ]; then
  echo "接口不一致：网站资料生成/入口"
  echo "  期望：$want"
  echo "  实际：$got"
  exit 1
fi
echo "网站资料生成/入口 的槽位一致"
