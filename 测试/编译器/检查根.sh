#!/bin/bash
# velkc 怎样认源文件的模块路径：
#   1. 根下的符号链接文件夹算在根下：根里的 标准库 是指向源码树的 标准库 的链接，模块路径仍是
#      标准库/…（清单里的第一列），而不是链接目标的路径；
#   2. 不在任何根下的文件是错误（状态 1），给了两个根时取包含它的那个；
#   3. --模块 模块路径 文件：文件在哪里都行，编译错误按 模块路径.velk 报告。
#
#   检查根.sh velkc 源码根
set -u
velkc="$1"
root="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "不对：$*"; fail=1; }
mkdir -p "$tmp/根" "$tmp/别处"
ln -s "$root/标准库" "$tmp/根/标准库"
printf '(导入 标准库/语言核心/异常 发生事故)\n(定义 (f x) x)\n' >"$tmp/根/程序.velk"
cd "$tmp/根"
mapfile -t lib < <(find -L 标准库 -name '*.velk' | sort)

# 1. 符号链接的 标准库
if "$velkc" --根 . --输出 "$tmp/出1" --清单 "$tmp/清单1" --生成 程序 --生成 标准库/语言核心/异常 "${lib[@]}" 程序.velk; then
  got=$(cut -f1 "$tmp/清单1" | sort | tr '\n' ' ')
  [ "$got" = "标准库/语言核心/异常 程序 " ] || bad "符号链接的标准库：清单的模块是 [$got]"
else
  bad "符号链接的标准库：velkc 失败"
fi

# 2. 根外的文件；两个根
cp 程序.velk "$tmp/别处/外面.velk"
"$velkc" --根 . --输出 "$tmp/出2" "${lib[@]}" "$tmp/别处/外面.velk" 2>"$tmp/err"
rc=$?
[ $rc -eq 1 ] && [ "$(cat "$tmp/err")" = "$tmp/别处/外面.velk: 错误：源文件要是源码根下的 <模块路径>.velk" ] ||
  bad "根外的文件：状态 $rc，标准错误 [$(cat "$tmp/err")]"
"$velkc" --根 . --根 "$tmp/别处" --输出 "$tmp/出3" --清单 "$tmp/清单3" --生成 外面 "${lib[@]}" "$tmp/别处/外面.velk" ||
  bad "第二个根下的文件：velkc 失败"
[ "$(cut -f1 "$tmp/清单3" 2>/dev/null)" = "外面" ] || bad "第二个根下的文件：模块路径是 [$(cut -f1 "$tmp/清单3")]"

# 3. --模块
printf '(导入 标准库/语言核心/异常 发生事故)\n(没有这个 1)\n' >"$tmp/别处/坏.velk"
"$velkc" --根 . --输出 "$tmp/出4" --清单 "$tmp/清单4" --生成 甲/乙 "${lib[@]}" --模块 甲/乙 "$tmp/别处/外面.velk" ||
  bad "--模块：velkc 失败"
[ "$(cut -f1 "$tmp/清单4" 2>/dev/null)" = "甲/乙" ] || bad "--模块：模块路径是 [$(cut -f1 "$tmp/清单4")]"
"$velkc" --根 . --输出 "$tmp/出5" "${lib[@]}" --模块 甲/坏 "$tmp/别处/坏.velk" 2>"$tmp/err"
rc=$?
[ $rc -eq 1 ] && [ "$(cat "$tmp/err")" = "甲/坏.velk:2:2: 错误：未知的名字：没有这个" ] ||
  bad "--模块 的编译错误：状态 $rc，标准错误 [$(cat "$tmp/err")]"
[ $fail -eq 0 ] && echo "模块路径都对"
exit $fail
