#!/usr/bin/env bash
# 构建并运行全部测试：发布构建、压力模式（1 MB 的堆）、回收压力构建（每次检查都回收）、
# AddressSanitizer + UndefinedBehaviorSanitizer 构建。
# 任何一步失败都以非零状态结束。构建目录在 构建/ 下（已被 git 忽略）。
set -euo pipefail
cd "$(dirname "$0")"

./准备工具.sh

jobs=$(nproc)
configure() { cmake -S . -B "$1" -G Ninja -DCMAKE_CXX_COMPILER=clang++ "${@:2}"; }

echo "== 发布构建"
configure 构建/发布 -DCMAKE_BUILD_TYPE=Release
cmake --build 构建/发布
ctest --test-dir 构建/发布 --output-on-failure -j "$jobs"

echo "== 压力模式：1 MB 的堆，几乎每次调用都回收"
VK_GC_INITIAL_HEAP_SIZE_MB=1 ctest --test-dir 构建/发布 --output-on-failure -j "$jobs" -L 编译代码

echo "== 回收压力构建：每一次调用前的检查都回收（语言、库和两个工具的黄金用例，1 MB 的堆）"
# 存活数据或栈很大的几个用例在这里跳过（标签 回收压力跳过；语言和库的用例在测试文件里写这个选项，
# 理由见 测试/运行用例.py）。
configure 构建/压力 -DCMAKE_BUILD_TYPE=Release -DVK_GC_STRESS=ON
cmake --build 构建/压力
VK_GC_INITIAL_HEAP_SIZE_MB=1 ctest --test-dir 构建/压力 --output-on-failure -j "$jobs" --timeout 900 \
  -R '^(语言|库|网站资料生成|网站资料检查)\.' -L 编译代码 -LE 回收压力跳过

echo "== 消毒器构建"
configure 构建/消毒 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVK_SANITIZE=ON
cmake --build 构建/消毒
# 标签为 大输入 的用例（几个 300 MB 的串）在消毒器下只是慢，发布构建已经运行过它。
# 另外排除的是标签为 消毒器不可运行 的用例：它们用 ulimit -v 把虚存限制在几 GiB 来制造分配失败，
# 而 AddressSanitizer 启动时要预留数十 TiB 的影子内存，在这种限制下根本起不来。
# allocator_may_return_null=1：分配失败的用例（例如故意请求 8 TiB 的新堆）要看到空指针，
# 而不是消毒器的报告。
ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir 构建/消毒 --output-on-failure -j "$jobs" -LE '消毒器不可运行|大输入'

echo "全部测试通过。"
