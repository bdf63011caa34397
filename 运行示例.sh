#!/usr/bin/env bash
# 构建全部，然后运行示例程序，再在示例文档树上运行网站资料生成。
set -euo pipefail
cd "$(dirname "$0")"
./准备工具.sh
cmake -S . -B 构建/发布 -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
cmake --build 构建/发布
# 示例程序：标准库加一个应用模块（示例/你好.velk），由 velkc 编译。
构建/发布/示例/velk_example
# 网站资料生成：在示例文档树（示例/文档树/，源码树的布局）的根目录运行，页面写到那里的 网站/
# （git 忽略它）。先删掉上一次生成的 网站/，留下的只是这一次的结果。
tool="$PWD/构建/发布/网站资料生成/网站资料生成"
rm -rf 示例/文档树/网站
(cd 示例/文档树 && "$tool")
echo "生成的页面在 示例/文档树/网站/"
