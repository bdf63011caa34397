#!/usr/bin/env python3
"""参考文档里的注释按原样显示：用 cmark-gfm（GitHub 的 Markdown 写法：表格、删除线、自动链接）把文档
变成 HTML，取出显示的文字；源文件里每一行独占一行的注释，凡是写进了文档的（文档按 CommonMark 去掉
反斜杠转义之后含有它），都要一字不差地出现在显示的文字里——没有被当成强调、列表、标题、HTML 或链接。

    检查显示.py 文档 源码根 源文件…

没有 cmark-gfm 时跳过（状态 77）。
"""
import html.parser
import re
import shutil
import subprocess
import sys


class 文字(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.块 = []

    def handle_data(self, data):
        self.块.append(data)


def 注释行(路径):
    for 行 in open(路径, encoding="utf-8"):
        s = 行.strip()
        if not s.startswith(";"):
            continue
        t = s.lstrip(";")
        t = t[1:] if t.startswith(" ") else t
        t = t.rstrip().lstrip()
        if not t or (len(t) >= 6 and t.startswith("--") and t.endswith("--")):
            continue  # 空行和分节标题
        yield t


def main():
    if len(sys.argv) < 4:
        print(__doc__)
        return 2
    文档, 根, 源文件们 = sys.argv[1], sys.argv[2], sys.argv[3:]
    程序 = shutil.which("cmark-gfm")
    if not 程序:
        print("没有 cmark-gfm，跳过")
        return 77
    md = open(文档, encoding="utf-8").read()
    网页 = subprocess.run([程序, "--unsafe", "-e", "table", "-e", "strikethrough", "-e", "autolink"],
                        input=md, capture_output=True, text=True, check=True).stdout
    p = 文字()
    p.feed(网页)
    显示 = "".join(p.块)
    去转义 = re.sub(r"\\([!-/:-@\[-`{-~])", r"\1", md)
    写进的 = 0
    坏 = []
    for 源 in 源文件们:
        for t in 注释行(源):
            if t not in 去转义:
                continue
            写进的 += 1
            if t not in 显示:
                坏.append((源, t))
    for 源, t in 坏:
        print(f"没有照原样显示：{源}：{t}")
    if 写进的 == 0:
        print("文档里没有找到任何注释")
        return 1
    if 坏:
        return 1
    print(f"{写进的} 行注释都照原样显示")
    return 0


if __name__ == "__main__":
    sys.exit(main())
