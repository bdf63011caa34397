#!/bin/bash
# 生成代码的黄金测试：生成/ 下每个 <名>.velk 单独编译，输出的 C++ 与 <名>.cpp.期望 逐字节比较。
# 编译器的输出变了，这里就会显示差异，评审时可以看到。
#
#   检查生成.sh velkc 源码根
set -u
velkc="$1"
root="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
for src in "$root"/测试/编译器/生成/*.velk; do
  name=$(basename "$src" .velk)
  rel="测试/编译器/生成/$name.velk"
  if ! "$velkc" --根 "$root" --输出 "$tmp" --生成到 "${rel%.velk}" 生成.cpp "$rel"; then fail=1; continue; fi
  if ! diff -u "$root/测试/编译器/生成/$name.cpp.期望" "$tmp/生成.cpp"; then
    echo "生成的 C++ 变了：$rel"
    fail=1
  fi
done
[ $fail -eq 0 ] && echo "生成的 C++ 全部一致"
exit $fail
