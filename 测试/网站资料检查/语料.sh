#!/bin/bash
# 语料库（规模 1）上的检查：临时目录里造出源码树，运行生成工具，再运行检查工具。错误行和最后的
# 总数行必须与 语料.期望 逐字节相同（72 个悬空的站内链接：指南里的 Velk赋/… 和包系统里改写出来的
# /指南/Velk赋/…，都指向 /指南/Velk赋/ 下不存在的页面），其余的行都是外部链接的 .md 被改成 .html
# 的警告，退出码 1。源码树是仓库里的示例文档树（就是规模 1 的语料库），复制到临时目录里，
# 不带它已经生成过的 网站/。
#
#   语料.sh 检查工具 生成工具 示例文档树 期望文件
set -u
. "$(dirname "$0")/../启动行.sh"
check="$1"
generate="$2"
corpus="$3"
expected="$4"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

mkdir "$tmp/树" && cp -r "$corpus/文档" "$corpus/工具" "$tmp/树/" || { echo "复制源码树失败"; exit 1; }
(cd "$tmp/树" && "$generate" >/dev/null) || { echo "生成失败"; exit 1; }
(cd "$tmp/树" && "$check" >"$tmp/out" 2>"$tmp/err.raw")
rc=$?
去掉启动行 "$tmp/err.raw" >"$tmp/err"  # 标准错误开头的启动行（启动行.sh）

[ "$rc" = 1 ] || { echo "不一致：退出码 $rc，期望 1"; fail=1; }
[ -s "$tmp/err" ] && { echo "不一致：标准错误：$(cat "$tmp/err")"; fail=1; }
{ grep -a ': 错误：' "$tmp/out"; tail -n 1 "$tmp/out"; } >"$tmp/错误"
diff -u "$expected" "$tmp/错误" || { echo "不一致：错误行或总数"; fail=1; }
others=$(grep -av ': 错误：' "$tmp/out" | sed '$d' | grep -avc '^网站/[^:]*:[0-9]*: 警告：外部链接的 \.md 被改成了 \.html：https://github\.com/.*\.html')
[ "$others" = 0 ] || { echo "不一致：$others 行既不是错误也不是这种警告"; fail=1; }
warnings=$(grep -ac ': 警告：' "$tmp/out")
[ "$warnings" = 272 ] || { echo "不一致：$warnings 个警告，期望 272"; fail=1; }

[ $fail -eq 0 ] && echo "网站资料检查：语料库上的报告一致"
exit $fail
