#!/bin/bash
# 网站资料检查的命令行参数：--help/-h 写出说明（两者相同）、--version 写出版本，都是状态 0、
# 标准错误为空；别的参数和多余的参数是用法错误：状态 2，标准输出为空，标准错误两行说出那个参数。
# 这些情形都不检查：在一棵有错误的树里运行，状态也不是 1，输出里没有报告。
#
#   参数.sh 检查工具 测试目录
set -u
. "$(dirname "$0")/../启动行.sh"
tool="$1"
here="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
# 一棵检查起来有错误的树（悬空链接的用例），参数处理必须在检查之前结束进程。
cp -R "$here/用例/悬空/树/." "$tmp/"

# 结果在 $tmp/.out、$tmp/.err、$rc；标准错误开头的启动行去掉（启动行.sh）。
run() {
  (cd "$tmp" && "$tool" "$@" >"$tmp/.out" 2>"$tmp/.err.raw")
  rc=$?
  去掉启动行 "$tmp/.err.raw" >"$tmp/.err"
}
bad() { echo "不一致（$1）：$2"; fail=1; }

# 1. 说明：状态 0，写到标准输出；里面有检查的各种问题、消息的写法和退出状态。
for arg in --help -h; do
  run "$arg"
  [ "$rc" = 0 ] || bad "$arg" "退出码 $rc，期望 0"
  [ -s "$tmp/.err" ] && bad "$arg" "标准错误：$(cat "$tmp/.err")"
  for want in 网站/教程/ 网站/指南/ permalink '链接的页面不存在' '地址重复' 'han_page 的地址没有页面' \
              wen_page target '遗留的页面' '外部链接的 .md 被改成了 .html' '<a href>' '<img src>' \
              '文件:行: 错误：' '文件:行: 警告：' '检查了 N 个页面' --version VK_GC_INITIAL_HEAP_SIZE_MB \
              '退出状态' '^  0  ' '^  1  ' '^  2  '; do
    grep -q -e "$want" "$tmp/.out" || bad "$arg" "说明里没有 $want"
  done
  cp "$tmp/.out" "$tmp/.用法$arg"
done
cmp -s "$tmp/.用法--help" "$tmp/.用法-h" || bad "-h" "与 --help 的输出不同"

# 2. 版本：一行 "网站资料检查 主.次.修"。
run --version
[ "$rc" = 0 ] || bad "--version" "退出码 $rc，期望 0"
[ -s "$tmp/.err" ] && bad "--version" "标准错误：$(cat "$tmp/.err")"
[ "$(wc -l <"$tmp/.out")" = 1 ] && grep -Eqx '网站资料检查 [0-9]+\.[0-9]+\.[0-9]+' "$tmp/.out" ||
  bad "--version" "标准输出：$(cat "$tmp/.out")"

# 3. 用法错误。每行：消息里说的部分 | 参数（以 | 分隔）。
usage_errors=(
  '不认识的参数「--bogus」|--bogus'
  '不认识的参数「-v」|-v'
  '不认识的参数「网站」|网站'
  '不认识的参数「」|'
  '不认识的参数「--help=1」|--help=1'
  '不认识的参数「a b」|a b'
  '多余的参数「乙」|--help|乙'
  '多余的参数「--help」|--version|--help'
)
for row in "${usage_errors[@]}"; do
  IFS='|' read -r -a fields <<<"$row"
  said="${fields[0]}"
  args=("${fields[@]:1}")
  [ ${#args[@]} = 0 ] && args=("")
  run "${args[@]}"
  [ "$rc" = 2 ] || bad "${args[*]}" "退出码 $rc，期望 2"
  [ -s "$tmp/.out" ] && bad "${args[*]}" "标准输出：$(cat "$tmp/.out")"
  diff -u <(printf '网站资料检查：%s\n用法见 网站资料检查 --help\n' "$said") "$tmp/.err" || bad "${args[*]}" "标准错误"
done

# 4. 运行时的标志在启动时去掉：单独时照常检查（这棵树有错误，状态 1）。
run '@Velk:启用性能分析=1'
[ "$rc" = 1 ] && grep -q '^检查了 ' "$tmp/.out" || bad "运行时标志" "退出码 $rc，$(cat "$tmp/.out" "$tmp/.err")"

[ $fail -eq 0 ] && echo "网站资料检查：参数一致"
exit $fail
