#!/bin/bash
# velkc 的用法：--help（-h）把用法写到标准输出、状态 0、标准错误为空；用法错误（不认识的选项、
# 缺少参数、没有源文件）写出说明和用法到标准错误、状态 2、标准输出为空。
#
#   检查用法.sh velkc
set -u
velkc="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
for flag in --help -h; do
  "$velkc" "$flag" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  if [ $rc -ne 0 ] || ! grep -q '^用法：velkc' "$tmp/out" || [ -s "$tmp/err" ]; then
    echo "velkc $flag：退出码 $rc，标准输出："; cat "$tmp/out"; echo "标准错误："; cat "$tmp/err"
    fail=1
  fi
done
# 用法错误：参数 | 标准错误里要有的说明
while IFS='|' read -r args want; do
  read -r -a argv <<<"$args"
  "$velkc" "${argv[@]}" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  if [ $rc -ne 2 ] || [ -s "$tmp/out" ] || ! grep -qF "velkc：$want" "$tmp/err" || ! grep -q '^用法：velkc' "$tmp/err"; then
    echo "velkc $args：退出码 $rc（要 2），标准错误："; cat "$tmp/err"
    fail=1
  fi
done <<'CASES'
--不认识 x.velk|不认识的选项 --不认识
--根|--根 缺少参数
--根 . --输出 o --生成到 a|--生成到 缺少参数
--根 . --输出 o --生成到 a b/c x.velk|--生成到 的文件名要是输出目录里的一个名字：b/c
--根 . --输出 o|没有源文件
--输出 o x.velk|缺少 --根
--根 . x.velk|缺少 --输出
--输出 o --模块 /a x.velk|--模块 的模块路径要是用 / 分开的几段：/a
--输出 o --模块 a|--模块 缺少参数
--根 . --接口|--接口 缺少参数
--根 . --接口 i --清单 q x.velk|缺少 --输出
--根 . --接口 i --模块表 x.velk|缺少 --输出
CASES
[ $fail -eq 0 ] && echo "用法一致"
exit $fail
