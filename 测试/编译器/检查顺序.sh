#!/bin/bash
# 库模块的初始化顺序由 velkc 从它们的 导入、转出 排出：每个模块排在它读的库模块之后，同时可排的
# 按模块路径的字节序，与源文件给出的先后无关；应用模块按给出的顺序排在后面。顺序/ 的四个库模块
# （以 标准库/序/… 给出）的依赖与路径的字节序相反（丁 导入 甲，乙 转出 丁；路径的字节序是
# 丁 丙 乙 甲），按几种先后给出，velkc --接口 写出的模块顺序（就是 Velk_程序入口 调用计算函数的
# 顺序）都要是 丙 甲 丁 乙 主。
#
#   检查顺序.sh velkc 源码根
set -u
velkc="$1"
root="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$root" || exit 2
want="标准库/序/丙 标准库/序/甲 标准库/序/丁 标准库/序/乙 测试/编译器/顺序/主"
fail=0
# 每行一种给出的先后。
while read -r -a order; do
  args=()
  for m in "${order[@]}"; do args+=(--模块 "标准库/序/$m" "测试/编译器/顺序/$m.velk"); done
  if ! "$velkc" --根 . --接口 "$tmp/接口" "${args[@]}" 测试/编译器/顺序/主.velk; then
    echo "velkc 失败：给出的先后 ${order[*]}"
    fail=1
    continue
  fi
  got=$(sed 's/：.*//' "$tmp/接口" | tr '\n' ' ' | sed 's/ $//')
  if [ "$got" != "$want" ]; then
    echo "顺序不对：给出的先后 ${order[*]}"
    echo "  期望：$want"
    echo "  实际：$got"
    fail=1
  fi
done <<'表'
甲 乙 丙 丁
丁 丙 乙 甲
乙 丁 甲 丙
表
[ $fail -eq 0 ] && echo "初始化顺序全部一致"
exit $fail
