#!/bin/bash
# 参考文档列出的槽位就是模块的接口：从 参考/标准库.md 读出每个模块的槽位名（按槽位号；没有导出
# 槽位的模块是空的），与 测试/库/接口.期望（velkc --接口 写出的槽位）逐个模块比较。
#
#   检查接口.sh 参考文档 期望文件
set -u
doc="$1"
expected="$2"
got=$(awk '
  /^## [0-9]+ / { mod = $3; order[++n] = mod; names[mod] = ""; next }
  /^- <a id="[^"]*"><\/a>槽位 [0-9]+ · / {
    s = $0
    sub(/^- <a id="[^"]*"><\/a>槽位 [0-9]+ · /, "", s)
    if (s ~ /^顶层表达式/) name = "（顶层表达式）"
    else { sub(/^`+ ?\(?/, "", s); name = s; sub(/[ `].*$/, "", name) }
    names[mod] = names[mod] == "" ? name : names[mod] " " name
  }
  END { for (i = 1; i <= n; i++) print order[i] "：" names[order[i]] }' "$doc")
fail=0
while IFS= read -r line; do
  [ -z "$line" ] && continue
  mod="${line%%：*}"
  actual=$(grep -F -- "$mod：" <<<"$got" | grep -F -x -- "$line")
  if [ -z "$actual" ]; then
    echo "参考文档里的接口不一致：$mod"
    echo "  期望：${line#*：}"
    echo "  文档：$(grep -F -- "$mod：" <<<"$got" | head -n 1)"
    fail=1
  fi
done <"$expected"
[ $fail -eq 0 ] && echo "参考文档的槽位与接口一致：$(wc -l <"$expected") 个模块"
exit $fail
