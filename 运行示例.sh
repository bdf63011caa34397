#!/usr/bin/env bash
# 构建全部，然后运行示例程序。
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B 构建/发布 -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
cmake --build 构建/发布
# 示例程序：标准库加一个应用模块（示例/你好.velk），由 velkc 编译。
构建/发布/示例/velk_example
