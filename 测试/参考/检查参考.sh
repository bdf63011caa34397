#!/bin/bash
# 提交的参考文档是不是与源文件一致：用 velk_reference 重新生成到构建目录，与提交的文件逐字节比较。
#
#   检查参考.sh velk_reference 源码根 提交的文件 生成到 刷新的命令 源文件…
#
# 不一致时写出差异的开头和刷新它的命令，以状态 1 结束。
set -u
reference="$1"
root="$2"
committed="$3"
generated="$4"
refresh="$5"
shift 5
rm -f "$generated"
"$reference" --根 "$root" --输出 "$generated" "$@" || exit 1
if ! diff -u "$committed" "$generated" >"$generated.差异"; then
  head -n 60 "$generated.差异"
  echo "提交的 ${committed#"$root"/} 与源文件不一致（上面是差异的开头，+ 是现在生成的）。"
  echo "刷新：$refresh"
  exit 1
fi
echo "参考文档与源文件一致：${committed#"$root"/}"
