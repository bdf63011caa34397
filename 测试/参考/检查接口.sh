#!/bin/bash
# 库模块的接口只记在参考文档里：从 参考/标准库.md 读出每个模块的槽位名（按槽位号；没有导出槽位的
# 模块是空的），与 velkc --接口 为整个标准库分的槽位逐行比较。别的模块和两个合集按槽位号读这些槽位，
# 所以槽位的个数和顺序是模块之间的约定：有意改了（或加了模块）就刷新参考文档，改变在提交的文档差异里
# 看得见；不是有意的，就是某个定义的增删或先后改变了槽位号。
#
#   检查接口.sh velkc 源码根 参考文档 刷新的命令
set -u
velkc="$1"
root="$2"
doc="$3"
refresh="$4"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$root" || exit 2
mapfile -t sources < <(find 标准库 -name '*.velk' | LC_ALL=C sort)
"$velkc" --根 . --接口 "$tmp/实际" "${sources[@]}" || exit 1
awk '
  /^## [0-9]+ / { mod = $3; order[++n] = mod; names[mod] = ""; next }
  /^- <a id="[^"]*"><\/a>槽位 [0-9]+ · / {
    s = $0
    sub(/^- <a id="[^"]*"><\/a>槽位 [0-9]+ · /, "", s)
    if (s ~ /^顶层表达式/) name = "（顶层表达式）"
    else { sub(/^`+ ?\(?/, "", s); name = s; sub(/[ `].*$/, "", name) }
    names[mod] = names[mod] == "" ? name : names[mod] " " name
  }
  END { for (i = 1; i <= n; i++) print order[i] "：" names[order[i]] }' "$doc" >"$tmp/文档"
# 两边都按初始化顺序；文档和 velkc 用同一个排序，先后也要一样。
if ! diff -u --label "参考文档（${doc#"$root"/}）" --label "velkc --接口" "$tmp/文档" "$tmp/实际"; then
  echo "参考文档里的接口与 velkc 分的槽位不一致：- 行是文档里的，+ 行是 velkc 现在分的。"
  echo "有意改了接口或加了模块时刷新：$refresh"
  exit 1
fi
echo "参考文档的槽位与 velkc 分的接口一致：$(wc -l <"$tmp/实际") 个模块"
