#!/bin/bash
# 安装与 velk 的端到端测试。
#
#   检查安装.sh 构建目录 clang++
#
# 1. cmake --install 装进临时文件夹里的前缀，再把整个前缀搬到别的名字下（装好的树只用相对路径）。
# 2. 源码树之外的一个程序：主文件 主.velk 导入 子/工具（子 是指向别处的符号链接文件夹），读参数，
#    写标准输出和标准错误，以第一个参数为退出状态。
# 3. velk 运行 两次：输出和状态都是程序的；第二次用缓存——没有 C++ 编译器也能运行，只有一个条目，
#    条目里的程序没有被重写（inode 和修改时间不变）。改了被导入的模块之后再运行：新的条目、新的输出。
# 4. velk 编译 -o 写出的程序同样运行；编译错误照 velkc 的写法（文件:行:列: 错误：…，状态 1）；
#    找不到 C++ 编译器时的消息；用法。构建目录里的 velk 也能运行程序。
# 5. 一个 CMake 项目用 find_package(Velk) 和 velk_program 构建同一个程序。
set -u
build="$1"
cxx="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0
bad() { echo "不对：$*"; fail=1; }
# 小堆模式（VK_GC_INITIAL_HEAP_SIZE_MB=1）下程序启动时在标准错误上写一行堆的大小，比较前去掉（启动行.sh）。
. "$(dirname "$0")/../启动行.sh"
# 检查一次运行：名字 期望状态 期望输出 期望标准错误 —— 命令…（输出在 $tmp/out、$tmp/err）
check() {
  local name="$1" want_rc="$2" want_out="$3" want_err="$4"
  shift 5
  "$@" >"$tmp/out" 2>"$tmp/err"
  local rc=$?
  [ $rc -eq "$want_rc" ] || bad "$name：退出状态 $rc，要 $want_rc"
  [ "$(cat "$tmp/out")" = "$want_out" ] || bad "$name：标准输出是 [$(cat "$tmp/out")]，要 [$want_out]"
  [ "$(去掉启动行 "$tmp/err")" = "$want_err" ] || bad "$name：标准错误是 [$(cat "$tmp/err")]，要 [$want_err]"
}

# ---- 1. 安装，然后搬走
cmake --install "$build" --prefix "$tmp/装" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; exit 1; }
mv "$tmp/装" "$tmp/搬过的前缀"
P="$tmp/搬过的前缀"
for f in bin/velk bin/velkc bin/网站资料生成 bin/网站资料检查 lib/libvelk_runtime.a lib/libvelk_stdlib.a lib/libvelk_main.a \
         include/velk/运行时栈.h share/velk/标准库/总集.velk lib/cmake/Velk/VelkConfig.cmake; do
  [ -e "$P/$f" ] || bad "装好的前缀里没有 $f"
done
# 运行时文件夹里的每个头文件都装了。
src=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
for h in "$src"/运行时支持库/原生/*.h; do
  cmp -s "$h" "$P/include/velk/$(basename "$h")" || bad "头文件 $(basename "$h") 没有装或不一样"
done
check "装好的 网站资料生成 --version" 0 "$("$build/网站资料生成/网站资料生成" --version)" "" -- "$P/bin/网站资料生成" --version
check "装好的 网站资料检查 --version" 0 "$("$build/网站资料检查/网站资料检查" --version)" "" -- "$P/bin/网站资料检查" --version

# ---- 2. 源码树之外的程序
mkdir -p "$tmp/别处/子" "$tmp/程序"
ln -s "$tmp/别处/子" "$tmp/程序/子"
cat >"$tmp/别处/子/工具.velk" <<'VELK'
(定义 (加倍 x) (内建 整数乘 2 x))
VELK
cat >"$tmp/程序/主.velk" <<'VELK'
(导入 子/工具 加倍)
(导入 标准库/操作系统/命令行参数 获取参数)
(导入 标准库/操作系统/进程 退出)
(导入 标准库/数据结构/字符串术 间合)
(导入 标准库/数据结构/多态列 缀)
(导入 标准库/输入输出/笔 打印行 标准错误打印行)
(打印行 (原语 Velk_整数转字符串 (加倍 21)))
(令 ((参数 (获取参数 空)))
  (依次
    (打印行 (间合 "," 参数))
    (标准错误打印行 "写到标准错误")
    (匹配 参数
      ((缀 状态 _) (退出 (原语 Velk_字符串转整数 状态)))
      (_ 空))))
VELK
export XDG_CACHE_HOME="$tmp/缓存"
cd "$tmp"

# ---- 3. velk 运行，两次；第二次用缓存
check "velk 运行（第一次）" 7 $'42\n7,甲,乙 丙' "写到标准错误" -- "$P/bin/velk" 运行 程序/主.velk 7 甲 "乙 丙"
entries=("$XDG_CACHE_HOME"/velk/*/程序)
[ ${#entries[@]} -eq 1 ] && [ -x "${entries[0]}" ] || bad "第一次运行之后缓存里要正好一个条目：${entries[*]}"
before=$(stat -c '%i %y' "${entries[0]}")
# 第二次不编译：给一个不存在的 C++ 编译器，要编译就会失败；条目里的程序也没有被重写。
cd "$tmp/程序"
VELK_CXX="$tmp/没有这个编译器" check "velk 运行（第二次，用缓存）" 0 $'42\n0' "写到标准错误" -- \
  "$P/bin/velk" 运行 ./主.velk 0
cd "$tmp"
after=$(stat -c '%i %y' "${entries[0]}")
[ "$before" = "$after" ] || bad "第二次运行重写了缓存里的程序（$before → $after）"
n=$(ls "$XDG_CACHE_HOME/velk" | wc -l)
[ "$n" -eq 1 ] || bad "第二次运行之后缓存里有 $n 个条目"
# 坏了的条目（程序被删掉）换成新编的。
rm "${entries[0]}"
check "velk 运行（条目坏了）" 0 $'42\n0' "写到标准错误" -- "$P/bin/velk" 运行 程序/主.velk 0
[ -x "${entries[0]}" ] || bad "坏了的缓存条目没有换成新编的"
# 改了被导入的模块：键变了，重新编译。编译时删掉被杀掉的 velk 留下的一天以前的临时文件夹，
# 新的（可能正有 velk 在里面建）留着。
mkdir "$XDG_CACHE_HOME/velk/.建造-旧" "$XDG_CACHE_HOME/velk/.建造-新"
touch -d '2 days ago' "$XDG_CACHE_HOME/velk/.建造-旧"
echo '(定义 (加倍 x) (内建 整数乘 3 x))' >"$tmp/别处/子/工具.velk"
check "velk 运行（改了 子/工具）" 5 $'63\n5' "写到标准错误" -- "$P/bin/velk" 运行 程序/主.velk 5
n=$(ls "$XDG_CACHE_HOME/velk" | wc -l)
[ "$n" -eq 2 ] || bad "改了模块之后缓存里要两个条目，有 $n 个"
[ -e "$XDG_CACHE_HOME/velk/.建造-旧" ] && bad "一天以前的临时文件夹没有删掉"
[ -d "$XDG_CACHE_HOME/velk/.建造-新" ] || bad "新的临时文件夹被删掉了"

# 构建目录里的 velk 用构建出来的 velkc、库和源码树里的标准库（另一个缓存，好让它真的编译）。
XDG_CACHE_HOME="$tmp/构建目录的缓存" check "构建目录里的 velk 运行" 6 $'63\n6' "写到标准错误" -- \
  "$build/编译器/velk/velk" 运行 程序/主.velk 6
[ -x "$(echo "$tmp"/构建目录的缓存/velk/*/程序)" ] || bad "构建目录里的 velk 没有用它自己的缓存"

# ---- 4. velk 编译、编译错误、找不到编译器、用法
mkdir -p "$tmp/出"
check "velk 编译" 0 "" "" -- "$P/bin/velk" 编译 程序/主.velk -o "$tmp/出/本机程序"
check "velk 编译 写出的程序" 3 $'63\n3,x' "写到标准错误" -- "$tmp/出/本机程序" 3 x
printf '(导入 子/工具 加倍)\n(加倍 没有这个)\n' >"$tmp/程序/坏.velk"
check "编译错误" 1 "" "坏.velk:2:5: 错误：未知的名字：没有这个" -- "$P/bin/velk" 运行 程序/坏.velk
printf '(定义 (减半 x) (内建 整数除 x 2))\n(减半 没有这个)\n' >"$tmp/别处/子/坏工具.velk"
printf '(导入 子/坏工具 减半)\n' >"$tmp/程序/坏二.velk"
check "被导入的模块里的编译错误" 1 "" "子/坏工具.velk:2:5: 错误：未知的名字：没有这个" -- \
  "$P/bin/velk" 编译 程序/坏二.velk -o "$tmp/出/不该有"
[ -e "$tmp/出/不该有" ] && bad "编译错误时仍写出了程序"
printf '(原语 Velk_打印行 "新")\n' >"$tmp/程序/新.velk"
VELK_CXX="$tmp/没有这个编译器" "$P/bin/velk" 运行 程序/新.velk >"$tmp/out" 2>"$tmp/err"
rc=$?
[ $rc -eq 1 ] && grep -qF "velk：环境变量 VELK_CXX 给的 C++ 编译器 $tmp/没有这个编译器 不存在或不能执行" "$tmp/err" ||
  bad "找不到编译器：状态 $rc，标准错误 [$(cat "$tmp/err")]"
for args in "--help" "运行 --help" "编译 --help"; do
  read -r -a argv <<<"$args"
  "$P/bin/velk" "${argv[@]}" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  [ $rc -eq 0 ] && grep -q '^用法：velk' "$tmp/out" && [ ! -s "$tmp/err" ] || bad "velk $args：状态 $rc"
done
for args in "" "跑 主.velk" "运行" "编译 a.velk b.velk"; do
  read -r -a argv <<<"$args"
  "$P/bin/velk" "${argv[@]+"${argv[@]}"}" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  [ $rc -eq 2 ] && grep -q '^用法：velk' "$tmp/err" && [ ! -s "$tmp/out" ] || bad "velk $args：状态 $rc（要 2）"
done

# ---- 5. find_package(Velk) 的 CMake 项目，同一个程序
mkdir -p "$tmp/项目"
cp "$tmp/程序/主.velk" "$tmp/项目/"
cp -r "$tmp/别处/子" "$tmp/项目/子"
rm "$tmp/项目/子/坏工具.velk"
cat >"$tmp/项目/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(用包的项目 LANGUAGES CXX)
find_package(Velk REQUIRED)
velk_program(shuang MODULES 子/工具.velk 主.velk)
CMAKE
if ! cmake -S "$tmp/项目" -B "$tmp/项目/构建" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$P" \
      >"$tmp/cmake.log" 2>&1 || ! cmake --build "$tmp/项目/构建" >>"$tmp/cmake.log" 2>&1; then
  cat "$tmp/cmake.log"
  bad "find_package(Velk) 的项目没有构建成"
fi
check "find_package(Velk) 构建的程序" 4 $'63\n4,y' "写到标准错误" -- "$tmp/项目/构建/shuang" 4 y

[ $fail -eq 0 ] && echo "安装、velk 和 CMake 包都对"
exit $fail
