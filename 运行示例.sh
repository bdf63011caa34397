#!/usr/bin/env bash
# 构建全部，然后运行示例程序。
set -euo pipefail
cd "$(dirname "$0")"
cmake -S . -B 构建/发布 -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release
cmake --build 构建/发布
# 目前的示例是按编译约定手写的演示程序入口（测试/运行时/手写函数.cpp）。
构建/发布/测试/运行时/vk_runtime_scenarios 演示
