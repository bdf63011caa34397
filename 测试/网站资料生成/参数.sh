#!/bin/bash
# 网站资料生成的命令行参数：在夹具源码树的副本里带各种参数运行工具，看退出码、标准输出、
# 标准错误，以及什么也没有写——没有 网站/ 的树里没有建出 网站/，已有 网站/ 的树一个文件也没变。
# 不带参数（和只带运行时标志）时照常生成。
#
#   参数.sh 工具 夹具目录
set -u
. "$(dirname "$0")/../启动行.sh"
tool="$1"
fixture="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# 两棵树：光是源码树（"空"），源码树加上预置的 网站/（"预置"）。参照是运行前的样子。
bare="$tmp/空"
preset="$tmp/预置"
cp -R "$fixture/源" "$bare"
cp -R "$fixture/源" "$preset"
cp -R "$fixture/预置/网站" "$preset/网站"
cp -R "$preset" "$tmp/预置参照"

# 在目录 $1 里带其余的参数运行工具，结果在 $tmp/out、$tmp/err、$rc；标准错误开头的启动行去掉
# （启动行.sh）。
run() {
  local dir="$1"
  shift
  (cd "$dir" && "$tool" "$@" >"$tmp/out" 2>"$tmp/err.raw")
  rc=$?
  去掉启动行 "$tmp/err.raw" >"$tmp/err"
}

bad() {
  echo "不一致（$1）：$2"
  fail=1
}

# 运行之后两棵树都和运行前一样。
unchanged() {
  local title="$1"
  [ -e "$bare/网站" ] && bad "$title" "建出了 网站/" && rm -rf "$bare/网站"
  diff -r "$fixture/源" "$bare" >/dev/null || bad "$title" "源码树被改动"
  if ! diff -r "$tmp/预置参照" "$preset" >"$tmp/diff"; then
    bad "$title" "预置的树被改动"
    cat "$tmp/diff"
    rm -rf "$preset"
    cp -R "$tmp/预置参照" "$preset"
  fi
}

# 1. 用法：-h 和 --help 一样，写到标准输出，状态 0，标准错误为空。说明里有源码树的布局、写出的
#    地方、内存的环境变量和退出状态。
for arg in --help -h; do
  for dir in "$bare" "$preset"; do
    run "$dir" "$arg"
    title="$arg，$(basename "$dir")"
    [ "$rc" = 0 ] || bad "$title" "退出码 $rc，期望 0"
    [ -s "$tmp/err" ] && bad "$title" "标准错误：$(cat "$tmp/err")"
    for want in 文档/Velk赋/ X.汉语.md X.文言.md 快速开始 语言规范 包内原生源码 Velk构原生构建设计 \
                设计动机 仓库包构建 工具/Velk构/包系统.汉语.md 包系统.文言.md 网站/教程/ 网站/指南/ \
                旧址-X.汉语.md 旧址-快速开始.汉语.md --version \
                VK_GC_INITIAL_HEAP_SIZE_MB VK_GC_MAX_HEAP_SIZE_MB VK_GC_INITIAL_STACK_SIZE_MB VK_GC_DEBUG_FLAG \
                '退出状态' '^  0  ' '^  1  ' '^  2  '; do
      grep -q -e "$want" "$tmp/out" || bad "$title" "用法里没有 $want"
    done
    cp "$tmp/out" "$tmp/用法$arg"
    unchanged "$title"
  done
done
cmp -s "$tmp/用法--help" "$tmp/用法-h" || bad "-h" "与 --help 的输出不同"

# 2. 版本：一行 "网站资料生成 主.次.修"，状态 0。
run "$bare" --version
[ "$rc" = 0 ] || bad "--version" "退出码 $rc，期望 0"
[ -s "$tmp/err" ] && bad "--version" "标准错误：$(cat "$tmp/err")"
[ "$(wc -l <"$tmp/out")" = 1 ] && grep -Eqx '网站资料生成 [0-9]+\.[0-9]+\.[0-9]+' "$tmp/out" ||
  bad "--version" "标准输出：$(cat "$tmp/out")"
unchanged "--version"

# 3. 用法错误：状态 2，标准输出为空，标准错误两行：说出那个参数，指向 --help。
#    每行：消息里说的部分 | 参数（以 | 分隔；文档 是树里的文件夹）。
usage_errors=(
  '不认识的参数「--bogus」|--bogus'
  '不认识的参数「-x」|-x'
  '不认识的参数「文档」|文档'
  '不认识的参数「文档/Velk赋」|文档/Velk赋'
  '不认识的参数「」|'
  '不认识的参数「--HELP」|--HELP'
  '不认识的参数「--help=1」|--help=1'
  '不认识的参数「-hx」|-hx'
  '不认识的参数「a b」|a b'
  '不认识的参数「甲」|甲|--help'
  '多余的参数「乙」|--help|乙'
  '多余的参数「--version」|-h|--version'
  '多余的参数「--version」|--version|--version'
  '多余的参数「x」|--version|x|y'
)
for row in "${usage_errors[@]}"; do
  IFS='|' read -r -a fields <<<"$row"
  said="${fields[0]}"
  args=("${fields[@]:1}")
  [ ${#args[@]} = 0 ] && args=("")
  title="参数 ${args[*]}"
  for dir in "$bare" "$preset"; do
    run "$dir" "${args[@]}"
    [ "$rc" = 2 ] || bad "$title" "退出码 $rc，期望 2"
    [ -s "$tmp/out" ] && bad "$title" "标准输出：$(cat "$tmp/out")"
    if ! diff -u <(printf '网站资料生成：%s\n用法见 网站资料生成 --help\n' "$said") "$tmp/err"; then
      bad "$title" "标准错误"
    fi
    unchanged "$title"
  done
done

# 4. 运行时的标志在启动时去掉：它和 --version 一起是版本，单独时照常生成。
flag='@Velk:启用性能分析=1'
run "$bare" "$flag" --version
[ "$rc" = 0 ] && grep -Eqx '网站资料生成 [0-9.]+' "$tmp/out" || bad "运行时标志加 --version" "退出码 $rc，$(cat "$tmp/out" "$tmp/err")"
unchanged "运行时标志加 --version"

# 5. 不带参数、只带运行时标志：照常生成，和端到端的期望一样。
for args in "" "$flag"; do
  title="照常生成${args:+，$args}"
  rm -rf "$preset"
  cp -R "$tmp/预置参照" "$preset"
  run "$preset" $args
  [ "$rc" = 0 ] || bad "$title" "退出码 $rc，期望 0：$(cat "$tmp/err")"
  [ "$(cat "$tmp/out")" = 教程与指南页面已生成。 ] || bad "$title" "标准输出：$(cat "$tmp/out")"
  [ -s "$tmp/err" ] && bad "$title" "标准错误：$(cat "$tmp/err")"
  diff -r "$fixture/期望/网站" "$preset/网站" >/dev/null || bad "$title" "生成的 网站/ 与期望不同"
done

[ $fail -eq 0 ] && echo "网站资料生成：参数一致"
exit $fail
