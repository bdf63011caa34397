#!/bin/bash
# 应用模块的接口：每个模块的定义槽位的个数和顺序（库模块的接口由 测试/参考/检查接口.sh 拿参考文档
# 核对）。模块之间按槽位号读这些槽位，所以槽位的顺序和个数与名字一样不能随意改。
#
#   检查接口.sh velkc 源码根 期望文件 应用模块的源文件…
#
# 期望文件每行一个模块："模块路径：名 名 …"（槽位 0 起按顺序；顶层表达式的槽位写作 （顶层表达式）），
# 正是 velkc --接口 写出的格式。velkc 读入整个标准库和给出的应用模块，只比较应用模块的行。
# 两边按模块路径排序之后逐行比较（diff），所以期望文件里每个要比较的模块都要有一行、不能多出别的行；
# 行的先后不算。网站资料生成 的在 测试/网站资料生成/接口.期望。
set -u
velkc="$1"
root="$2"
expected="$3"
shift 3
[ $# -gt 0 ] || { echo "检查接口.sh：没有给应用模块" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$root" || exit 2
mapfile -t sources < <(find 标准库 -name '*.velk' | sort)
"$velkc" --根 . --接口 "$tmp/全部" "${sources[@]}" "$@" || exit 1
for app in "$@"; do printf '%s\n' "${app%.velk}"; done >"$tmp/应用"
awk -F '：' 'NR == FNR { want[$0] = 1; next } ($1 in want)' "$tmp/应用" "$tmp/全部" >"$tmp/实际"
export LC_ALL=C
grep -v '^$' "$expected" | sort >"$tmp/期望.排序"
sort "$tmp/实际" >"$tmp/实际.排序"
if ! diff -u --label "期望（$expected）" --label "实际（velkc --接口）" "$tmp/期望.排序" "$tmp/实际.排序"; then
  echo "接口不一致：- 行是期望文件里的，+ 行是 velkc 分的槽位。有意改了接口（或加了模块）时，"
  echo "把 + 行写进 $expected；不是有意的，就是某个定义的增删或先后改变了槽位号。"
  exit 1
fi
echo "接口全部一致：$expected（$(wc -l <"$tmp/实际.排序") 个模块）"
