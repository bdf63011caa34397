#!/bin/bash
# 模块的接口：每个模块的定义槽位的个数和顺序。别的模块和两个合集按槽位号读这些槽位，
# 所以槽位的顺序和个数是模块之间的约定，与名字一样不能随意改。
#
#   检查接口.sh velkc 源码根 期望文件 [应用模块的源文件…]
#
# 期望文件每行一个模块："模块路径：名 名 …"（槽位 0 起按顺序；顶层表达式的槽位写作 （顶层表达式））。
# 编译全部库源文件（和给出的应用模块），按 velkc 的清单（模块路径 → 文件）找到每个模块生成的
# C++，从其中的槽位表（"通用值 <前缀>_0槽[N];" 之后的
# "//   k 名" 各行）读出实际的接口，逐个模块比较。库的接口在 测试/库/接口.期望，应用的在
# 测试/网站资料生成/接口.期望。
set -u
velkc="$1"
root="$2"
expected="$3"
shift 3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$root" || exit 2
mapfile -t sources < <(find 标准库 -name '*.velk' | sort)
apps=()
for app in "$@"; do apps+=(--生成 "${app%.velk}"); done
[ $# -gt 0 ] && apps=(--模块表 "${apps[@]}")
"$velkc" --根 . --输出 "$tmp" --清单 "$tmp/清单.tsv" "${apps[@]+"${apps[@]}"}" "${sources[@]}" "$@" || exit 1
fail=0
while IFS= read -r line; do
  [ -z "$line" ] && continue
  mod="${line%%：*}"
  want="${line#*：}"
  gen=$(awk -F '\t' -v m="$mod" '$1 == m { print $2; exit }' "$tmp/清单.tsv")
  gen="$tmp/$gen"
  if [ ! -f "$gen" ]; then
    echo "没有这个模块：$mod"
    fail=1
    continue
  fi
  # 槽位表：声明行之后连续的 "//   k 名"；k 必须从 0 起连续。
  got=$(awk '
    BEGIN { k = 0; bad = "" }
    /_0槽\[[0-9]+\];$/ && !done { intab = 1; n = $0; sub(/.*_0槽\[/, "", n); sub(/\];$/, "", n); count = n + 0; next }
    intab && /^\/\/   [0-9]+ / { if ($2 != k) bad = "序号不连续"; name[k++] = $3; next }
    intab { intab = 0; done = 1 }
    END {
      if (k != count) bad = "声明 " count " 个槽位，列出 " k " 个"
      if (bad != "") { print bad; exit }
      for (i = 0; i < k; i++) printf "%s%s", (i ? " " : ""), name[i]
    }' "$gen")
  if [ "$got" != "$want" ]; then
    echo "接口不一致：$mod"
    echo "  期望：$want"
    echo "  实际：$got"
    fail=1
  fi
done < "$expected"
[ $fail -eq 0 ] && echo "接口全部一致：$expected"
exit $fail
