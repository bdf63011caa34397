#!/bin/bash
# 参考文档里的链接都有去处：每个 (#锚点) 都有一个 <a id="锚点">，锚点不重复；每个相对的文件链接
# （源文件）都指向文档所在文件夹旁边存在的文件。
#
#   检查链接.sh 文档…
set -u
fail=0
for doc in "$@"; do
  dir=$(dirname "$doc")
  ids=$(grep -o '<a id="[^"]*"></a>' "$doc" | sed 's/^<a id="//; s/"><\/a>$//' | sort)
  dups=$(uniq -d <<<"$ids")
  if [ -n "$dups" ]; then
    echo "$doc：重复的锚点：$dups"
    fail=1
  fi
  while IFS= read -r target; do
    [ -z "$target" ] && continue
    if ! grep -F -x -q -- "$target" <<<"$ids"; then
      echo "$doc：链接 #$target 没有对应的锚点"
      fail=1
    fi
  done < <(grep -o '](#[^)]*)' "$doc" | sed 's/^](#//; s/)$//' | sort -u)
  while IFS= read -r file; do
    [ -z "$file" ] && continue
    if [ ! -f "$dir/$file" ]; then
      echo "$doc：链接 $file 指向不存在的文件"
      fail=1
    fi
  done < <(grep -o '](\.\./[^)]*)' "$doc" | sed 's/^](//; s/)$//' | sort -u)
  [ $fail -eq 0 ] && echo "$doc：$(wc -l <<<"$ids") 个锚点，链接都有去处"
done
exit $fail
