#!/bin/bash
# 网站资料生成在大输入上：一棵每页都重复二十遍的源码树（约 70 MB），和一篇 300 MB 的单页。
# 每棵树以默认设置和 1 MB 的起始堆各运行一次：退出码 0、完成行、标准错误除了启动行（和设了最大堆时的
# 那一行）是空的，两次生成的 网站/ 逐字节相同；
# 第一棵树还以稍大于所需的最大堆运行（结果相同），以放不下的最大堆运行（堆耗尽，状态 1）；
# 300 MB 的那页再和 Python 的 bytes.replace 算出的页面逐字节比较（来源是合法的 UTF-8，
# 按字节替换和按字符替换结果相同）。
#
#   大输入.sh 工具 示例源码树
set -u
. "$(dirname "$0")/../启动行.sh"
tool="$1"
example="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail=0

# 在 $1 里运行工具（其余参数是环境变量设置），生成的 网站/ 移到 $tmp/$2。标准错误开头的启动行去掉
# （启动行.sh）之后，只有设了最大堆时运行时写的那一行。
run() {
  local dir="$1" out="$2" want_err="" setting
  shift 2
  for setting in "$@"; do
    case "$setting" in VK_GC_MAX_HEAP_SIZE_MB=*) want_err="Velk最大堆已设为 ${setting#*=}.00 MB" ;; esac
  done
  rm -rf "$dir/网站"
  (cd "$dir" && env "$@" "$tool" >"$tmp/out" 2>"$tmp/err.raw")
  local rc=$?
  去掉启动行 "$tmp/err.raw" >"$tmp/err"
  if [ $rc != 0 ] || [ "$(cat "$tmp/out")" != "教程与指南页面已生成。" ] || [ "$(cat "$tmp/err")" != "$want_err" ]; then
    echo "不一致（$dir $*）：退出码 $rc，标准输出 $(head -c 200 "$tmp/out")，标准错误 $(head -c 500 "$tmp/err")"
    fail=1
  fi
  mv "$dir/网站" "$tmp/$out"
}

same() {
  if ! diff -rq "$tmp/$1" "$tmp/$2" >/dev/null; then
    echo "不一致：$3：默认的堆和 1 MB 的堆生成的 网站/ 不同"
    diff -rq "$tmp/$1" "$tmp/$2" | head -5
    fail=1
  fi
}

# 每页重复二十遍。
cp -r "$example" "$tmp/多"
find "$tmp/多/文档" "$tmp/多/工具" -name '*.md' | while read -r f; do
  python3 -c 'import sys; p = sys.argv[1]; b = open(p, "rb").read(); open(p, "wb").write(b * 20)' "$f"
done
run "$tmp/多" 多_默认
run "$tmp/多" 多_小堆 VK_GC_INITIAL_HEAP_SIZE_MB=1
same 多_默认 多_小堆 "每页二十遍"
pages=$(find "$tmp/多_默认" -type f | wc -l)
[ "$pages" = 466 ] || { echo "不一致：每页二十遍：写出 $pages 个文件，期望 466"; fail=1; }
# 最大堆只比存活的数据稍大：照样生成，结果相同；小得放不下：很快停在堆耗尽上，而不是一再回收。
run "$tmp/多" 多_最大堆 VK_GC_MAX_HEAP_SIZE_MB=32
same 多_默认 多_最大堆 "每页二十遍，最大堆 32 MB"
rm -rf "$tmp/多/网站"
(cd "$tmp/多" && env VK_GC_MAX_HEAP_SIZE_MB=4 "$tool" >"$tmp/out" 2>"$tmp/err")
rc=$?
if [ $rc != 1 ] || [ "$(tail -1 "$tmp/err")" != "主堆空间已经用尽；请降低垃圾回收阈值，使回收更早发生" ]; then
  echo "不一致：最大堆 4 MB：退出码 $rc，标准错误 $(tail -c 300 "$tmp/err")"
  fail=1
fi
rm -rf "$tmp/多" "$tmp/多_小堆" "$tmp/多_最大堆"

# 300 MB 的单页：教程系列只剩总目，它的今译版是所有系列页面接起来再重复到 300 MB。
cp -r "$example" "$tmp/大"
python3 - "$tmp/大" <<'PY'
import os, sys
series = os.path.join(sys.argv[1], "文档/Velk赋")
names = sorted(os.listdir(series))
unit = b"".join(open(os.path.join(series, n), "rb").read() for n in names)
for n in names:
    if n not in ("总目.汉语.md", "总目.文言.md"):
        os.remove(os.path.join(series, n))
size = 300 * 2**20
open(os.path.join(series, "总目.汉语.md"), "wb").write((unit * (size // len(unit) + 1))[:size])
PY
run "$tmp/大" 大_默认
run "$tmp/大" 大_小堆 VK_GC_INITIAL_HEAP_SIZE_MB=1
same 大_默认 大_小堆 "300 MB 的单页"
python3 - "$tmp/大/文档/Velk赋/总目.汉语.md" "$tmp/大_默认/教程/首页.汉语.md" <<'PY' || fail=1
import sys
src, got = sys.argv[1], sys.argv[2]
c = open(src, "rb").read()
c = c.replace("[文言原文](总目.文言.md)\n\n".encode(), b"")
c = c.replace("[今译](总目.汉语.md)\n\n".encode(), b"")
rules = [("../../文档/", "/指南/"), ("../工具/Velk构/包系统", "/指南/包系统"), ("../仓库包构建", "../指南/仓库包构建"),
         ("../语言规范.汉语.md", "../指南/语言规范.汉语.html"), ("../快速开始.汉语.md", "../指南/快速开始.汉语.html"),
         ("../语言规范.文言.md", "../指南/语言规范.文言.html"), ("../快速开始.文言.md", "../指南/快速开始.文言.html"),
         (".md)", ".html)"), (".md#", ".html#")]
for s, r in rules:
    c = c.replace(s.encode(), r.encode())
page = ("---\npermalink: /教程/\nlayout: default\ntitle: Velk教程与指南\nsite_kind: tutorial\nmain_class: 阅读页\n"
        'han_page: "/教程/"\nwen_page: "/教程/总目.文言.html"\n---\n\n').encode() + c
if open(got, "rb").read() != page:
    print("不一致：300 MB 的单页：首页与按字节替换算出的页面不同")
    sys.exit(1)
PY

[ $fail = 0 ] && echo "一致：大输入"
exit $fail
