#!/usr/bin/env bash
# 安装全新的 Debian 机器上可能缺的构建、测试和基准工具：只在缺少时安装，不是 root 时才用 sudo。
# 运行示例.sh 和 测试全部.sh 开头都调用它。
set -euo pipefail
missing=()
command -v clang++ >/dev/null || missing+=(clang)
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
[[ -f /usr/include/gtest/gtest.h ]] || missing+=(libgtest-dev)  # GoogleTest：只有测试程序用它（配置时要找到）
[[ -f /usr/include/unicode/utrans.h ]] || missing+=(libicu-dev)  # 拼音转写在运行时加载 ICU
command -v python3 >/dev/null || missing+=(python3)               # 大输入的测试造源码树、算期望
python3 -c 'import yaml' 2>/dev/null || missing+=(python3-yaml)  # 前言的测试用真的 YAML 解析器读页面
command -v nginx >/dev/null || [[ -x /usr/sbin/nginx ]] || missing+=(nginx)  # 网络的测试对着真的服务器
# 杰基尔的测试用真的杰基尔构建生成的网站。Debian 的 jekyll 包依赖它用到的每个 Ruby 库（都是
# Debian 的 ruby-* 包），不从网上装 gem。
command -v jekyll >/dev/null || missing+=(jekyll)
command -v cmark-gfm >/dev/null || missing+=(cmark-gfm)  # 参考文档的测试用它看注释显示得对不对
command -v hyperfine >/dev/null || missing+=(hyperfine)  # 基准/ 的对比脚本用它计时
if [[ ${#missing[@]} -gt 0 ]]; then
  as_root=()
  [[ $(id -u) -eq 0 ]] || as_root=(sudo)
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
