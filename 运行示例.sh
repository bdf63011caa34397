#!/usr/bin/env bash
# 只构建网站资料生成、网站资料检查和示例程序（测试和基准不构建），运行示例程序，再在示例文档树上
# 运行网站资料生成，最后用网站资料检查看一遍生成的网站。
# 每一步之前写一行 "== …"，说明运行的是什么、在哪里。
set -euo pipefail
cd "$(dirname "$0")"
./准备工具.sh
build=构建/发布
echo "== 构建 网站资料生成、网站资料检查 和示例程序（目标 velk_site、velk_check、velk_example，在 $build/）"
cmake --log-level=WARNING -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --target velk_site velk_check velk_example
# 示例程序：标准库加一个应用模块（示例/你好.velk），由 velkc 编译。
echo "== 示例程序 $build/示例/velk_example（示例/你好.velk）的输出："
"$build/示例/velk_example"
# 网站资料生成：在示例文档树（示例/文档树/，源码树的布局）的根目录运行，页面写到那里的 网站/
# （git 忽略它）。先删掉上一次生成的 网站/，留下的只是这一次的结果。
tool="$build/网站资料生成/网站资料生成"
echo "== 网站资料生成 $tool，在 示例/文档树/ 里运行："
rm -rf 示例/文档树/网站
here=$PWD
(cd 示例/文档树 && "$here/$tool")
tutorials=$(find 示例/文档树/网站/教程 -type f | wc -l)
guides=$(find 示例/文档树/网站/指南 -type f | wc -l)
echo "== 页面在 示例/文档树/网站/：网站/教程/ 里 $tutorials 个文件，网站/指南/ 里 $guides 个"
# 网站资料检查：示例文档树的指南里有指向 /指南/Velk赋/ 的链接，那里没有页面，所以它报告错误、
# 以状态 1 结束；这里只写出它最后的总数行，全部报告由它自己写出（见 README）。
checker="$build/网站资料检查/网站资料检查"
echo "== 网站资料检查 $checker，在 示例/文档树/ 里运行（逐条的报告：在那里直接运行它）："
status=0
(cd 示例/文档树 && "$here/$checker" >"$here/$build/检查报告.txt") || status=$?
tail -n 1 "$build/检查报告.txt"
echo "== 检查的退出状态 $status（0 没有错误，1 有错误）；报告全文在 $build/检查报告.txt"
echo "== 工具的用法：$tool --help、$checker --help"
