#!/bin/bash
# 网站资料生成的整个工作：我们的工具、同样工作的手写 C++ 版本（g++ -O2）、普通的 Python 脚本和
# 源码树的 cp -r，在一次运行里交错计时（每个至少五次，取中位数），打印各自的时间、比值和峰值内存；
# 语料库按规模 10 和规模 1 各做一遍。然后是一个 50 MB 的单页源码树，和串的基准（10 MB 文本切成
# 字符再接起来；把 ".md)" 换成 ".html)"）与 C++、OCaml 版本并排计时。
#
#   基准/网站资料生成/对比.sh [构建目录] [共享目录] [轮数]
#
# 构建目录默认 构建/发布（先构建 velk_site 和 velk_bench_strings）；共享目录默认是仓库旁边的
# ../shared（bench-peers/ 和 corpus/）。对照程序编到临时目录，不进仓库。只打印数字。
set -euo pipefail
cd "$(dirname "$0")/../.."
build="$(cd "${1:-构建/发布}" && pwd)"
shared="$(cd "${2:-../shared}" && pwd)"
runs="${3:-7}"
tool="$build/网站资料生成/网站资料生成"
strings="$build/基准/库/velk_bench_strings"
here="$PWD/基准/网站资料生成"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

g++ -O2 -std=c++20 "$shared/bench-peers/generation/peer.cpp" -o "$tmp/peer"
natural="$shared/bench-peers/generation/natural.py"

# 取 计时.py 的机器可读行里某个名字的数。
figure() { sed -n "s/^#$1 .*\b$2=\([0-9.]*\).*/\1/p" "$3"; }
ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }

for scale in 10 1; do
  tree="$tmp/树$scale"
  python3 "$shared/corpus/make-tree.py" "$tree" "$scale" >/dev/null
  size=$(du -sm "$tree" | cut -f1)
  # 三种生成得到的 网站/ 必须逐字节相同。
  for impl in tool peer python; do
    rm -rf "$tree/网站"
    case $impl in
      tool) (cd "$tree" && "$tool" >/dev/null) ;;
      peer) (cd "$tree" && "$tmp/peer" >/dev/null) ;;
      python) (cd "$tree" && python3 "$natural" >/dev/null) ;;
    esac
    mv "$tree/网站" "$tmp/网站_$impl"
  done
  diff -r "$tmp/网站_tool" "$tmp/网站_peer" >/dev/null && diff -r "$tmp/网站_tool" "$tmp/网站_python" >/dev/null ||
    { echo "规模 $scale：三种生成的结果不同"; exit 1; }
  pages=$(find "$tmp/网站_tool" -type f | wc -l)
  rm -rf "$tmp"/网站_*
  echo "== 规模 $scale（源码树 $size MB，写出 $pages 个文件；结果逐字节相同）"
  python3 "$here/计时.py" "$runs" \
    "工具=rm -rf $tree/网站 ;; cd $tree && exec $tool" \
    "C++=rm -rf $tree/网站 ;; cd $tree && exec $tmp/peer" \
    "Python=rm -rf $tree/网站 ;; cd $tree && exec python3 $natural" \
    "cp -r=rm -rf $tmp/副本 ;; exec cp -r $tree $tmp/副本" | tee "$tmp/时间$scale"
  t=$(figure 中位数 工具 "$tmp/时间$scale"); c=$(figure 中位数 C++ "$tmp/时间$scale")
  p=$(figure 中位数 Python "$tmp/时间$scale")
  echo "  工具 ÷ C++ = $(ratio "$t" "$c")（目标 ≤ 1.0），Python ÷ 工具 = $(ratio "$p" "$t")（目标 ≥ 2.5），工具峰值内存 $(figure 峰值内存 工具 "$tmp/时间$scale") MiB"
  rm -rf "$tmp/副本" "$tree/网站"
done
t10=$(figure 中位数 工具 "$tmp/时间10"); t1=$(figure 中位数 工具 "$tmp/时间1")
echo "== 线性：规模 10 ÷ 规模 1 = $(ratio "$t10" "$t1")（目标 ≤ 11）"

# 一个 50 MB 的单页：教程系列里只有一篇文章，它的今译版是语料重复到 50 MB。
big="$tmp/大页"
python3 "$shared/corpus/make-tree.py" "$big" 1 >/dev/null
python3 - "$big" <<'PY'
import os, sys
root = sys.argv[1]
series = os.path.join(root, "文档/Velk赋")
text = open(os.path.join(series, "总目.汉语.md"), "rb").read()
unit = b"".join(open(os.path.join(series, n), "rb").read() for n in sorted(os.listdir(series)))
for n in os.listdir(series):
    if n not in ("总目.汉语.md", "总目.文言.md"):
        os.remove(os.path.join(series, n))
big = (unit * (50 * 2**20 // len(unit) + 1))[: 50 * 2**20]
open(os.path.join(series, "总目.汉语.md"), "wb").write(big)
PY
echo "== 50 MB 的单页（默认设置）"
python3 "$here/计时.py" 3 "工具=rm -rf $big/网站 ;; cd $big && exec $tool" "C++=rm -rf $big/网站 ;; cd $big && exec $tmp/peer"
rm -rf "$big"

# 串的基准：我们用标准库写的程序，和对照的 C++、OCaml 版本。
src="$shared/bench-peers/src"
python3 "$src/gen_text.py" "$tmp/text.txt" >/dev/null
g++ -O2 -std=c++17 "$src/strings.cpp" -o "$tmp/strings_cpp"
peers=("C++=$tmp/strings_cpp")
if command -v ocamlfind >/dev/null || command -v ocamlopt >/dev/null; then
  (cd "$tmp" && cp "$src/strings.ml" . && ocamlfind ocamlopt -package str -linkpkg strings.ml -o strings_ml 2>/dev/null ||
     ocamlopt -I +str str.cmxa strings.ml -o strings_ml 2>/dev/null || ocamlopt str.cmxa strings.ml -o strings_ml) && peers+=("OCaml=$tmp/strings_ml")
fi
for op in split replace; do
  echo "== 串：$op（10 MB 文本；校验 工具 $("$strings" $op "$tmp/text.txt")，C++ $("$tmp/strings_cpp" $op "$tmp/text.txt")）"
  args=("工具=exec $strings $op $tmp/text.txt")
  for p in "${peers[@]}"; do args+=("${p%%=*}=exec ${p#*=} $op $tmp/text.txt"); done
  python3 "$here/计时.py" "$runs" "${args[@]}"
done
