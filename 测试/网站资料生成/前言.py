#!/usr/bin/env python3
# 网站资料生成的前言是合法的 YAML：教程文章的文件名里有引号、反斜杠、换行、制表、回车、控制字节
# 时，页面的前言仍由 YAML 解析器读得出来，han_page、wen_page、permalink、target 解回的正是原来的
# 地址，不多出键、不重复键；普通的文件名照旧逐字节不变。
#
#   前言.py 工具 夹具目录
#
# 在夹具源码树（加上预置的 网站/）的副本里放进这些文章再运行工具。没有 Python 的 yaml 模块
# （Debian 的 python3-yaml）时跳过，退出码 77。
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # 导入 启动行.py 不在源码树里留下 __pycache__
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from 启动行 import 去掉启动行  # 测试/启动行.py

try:
    import yaml
except ImportError:
    print("跳过：没有 Python 的 yaml 模块（python3-yaml）")
    sys.exit(77)

tool, fixture = sys.argv[1], sys.argv[2]

# 文章的基名，和它在前言的双引号里应有的写法（None：不看写法，只看解回的值）。
NAMES = [
    ('x"\nlayout: evil\npublished: false\ny: "', 'x\\"\\nlayout: evil\\npublished: false\\ny: \\"'),
    ('引"号', '引\\"号'),
    ('反\\斜', '反\\\\斜'),
    ('斜\\"引', '斜\\\\\\"引'),
    ('换\n行', '换\\n行'),
    ('制\t表', '制\\t表'),
    ('回\r车', '回\\r车'),
    ('控\x01制', '控\\x01制'),
    ('单元\x1f分隔\x1b[31m', '单元\\x1f分隔\\x1b[31m'),
    ('删\x7f除', '删\\x7f除'),
    ("冒号: 井号 #'单引号'", "冒号: 井号 #'单引号'"),
    ('普通的中文名', '普通的中文名'),
]

PAGE_KEYS = ["layout", "title", "site_kind", "main_class", "han_page", "wen_page"]
REDIRECT_KEYS = ["layout", "permalink", "target"]

failures = []


def bad(where, what):
    failures.append(f"不一致（{where!r}）：{what}")


def front_matter(path):
    """页面开头 "---\\n" 和下一个 "\\n---\\n" 之间的文本（字节）与其后的正文；没有前言时 None。"""
    data = open(path, "rb").read()
    if not data.startswith(b"---\n"):
        return None, data
    end = data.find(b"\n---\n", 3)
    if end < 0:
        return None, data
    return data[4:end + 1], data[end + 5:]


def parse(where, text):
    """用 YAML 解析器读前言：键按出现的顺序（重复的键也在内）和解出的值。"""
    try:
        node = yaml.compose(text.decode("utf-8"), Loader=yaml.SafeLoader)
        values = yaml.safe_load(text.decode("utf-8"))
    except (yaml.YAMLError, UnicodeDecodeError) as e:
        bad(where, f"前言不是合法的 YAML：{e}")
        return None, None
    if not isinstance(node, yaml.MappingNode):
        bad(where, "前言不是映射")
        return None, None
    return [k.value for k, _ in node.value], values


def check_page(path, keys, want):
    where = os.path.relpath(path, tree)
    fm, body = front_matter(path)
    if fm is None:
        bad(where, "没有前言")
        return None, None
    got_keys, values = parse(where, fm)
    if got_keys is None:
        return None, None
    if got_keys != keys:
        bad(where, f"键是 {got_keys}，期望 {keys}")
    for k, v in want.items():
        if values.get(k) != v:
            bad(where, f"{k} 解出 {values.get(k)!r}，期望 {v!r}")
    return fm, body


tmp = tempfile.mkdtemp()
try:
    tree = os.path.join(tmp, "树")
    shutil.copytree(os.path.join(fixture, "源"), tree, symlinks=True)
    shutil.copytree(os.path.join(fixture, "预置", "网站"), os.path.join(tree, "网站"), symlinks=True)
    series = os.path.join(tree, "文档", "Velk赋")
    for name, _ in NAMES:
        with open(os.path.join(series, name + ".汉语.md"), "w", encoding="utf-8", newline="") as f:
            f.write(f"[文言原文]({name}.文言.md)\n\n今译正文\n")
        with open(os.path.join(series, name + ".文言.md"), "w", encoding="utf-8", newline="") as f:
            f.write(f"[今译]({name}.汉语.md)\n\n文言正文\n")

    run = subprocess.run([tool], cwd=tree, capture_output=True)
    err = 去掉启动行(run.stderr)
    if run.returncode != 0 or run.stdout != "教程与指南页面已生成。\n".encode() or err:
        print(f"运行失败：退出码 {run.returncode}，标准输出 {run.stdout!r}，标准错误 {err!r}")
        sys.exit(1)

    # 1. 每篇文章的四个页面：今译页、文言页、两个重定向页。
    site = os.path.join(tree, "网站", "教程")
    for name, written in NAMES:
        han = f"/教程/{name}.汉语.html"
        wen = f"/教程/{name}.文言.html"
        for lang, text in (("汉语", "今译正文\n"), ("文言", "文言正文\n")):
            fm, body = check_page(os.path.join(site, f"{name}.{lang}.md"), PAGE_KEYS,
                                  {"layout": "default", "han_page": han, "wen_page": wen})
            if body is not None and body != ("\n" + text).encode():
                bad(f"{name}.{lang}.md", f"正文是 {body!r}")
            if fm is not None and f'han_page: "/教程/{written}.汉语.html"\n'.encode() not in fm:
                bad(f"{name}.{lang}.md", f"han_page 的写法：{fm!r}")
        for lang, old, target in (("汉语", f"/教程/{name}.现代汉语.html", han),
                                  ("文言", f"/教程/{name}.html", wen)):
            fm, _ = check_page(os.path.join(site, f"旧址-{name}.{lang}.md"), REDIRECT_KEYS,
                               {"layout": "重定向", "permalink": old, "target": target})
            if fm is not None and f'target: "{"/教程/" + written}.{lang}.html"\n'.encode() not in fm:
                bad(f"旧址-{name}.{lang}.md", f"target 的写法：{fm!r}")

    # 2. 夹具原有的页面逐字节不变，生成的文件正好是它们加上新文章的四个页面；每个页面的前言
    #    都读得出来。
    expected = os.path.join(fixture, "期望", "网站")
    want_files = set()
    for root, _, files in os.walk(expected):
        for f in files:
            rel = os.path.relpath(os.path.join(root, f), expected)
            want_files.add(rel)
            if open(os.path.join(root, f), "rb").read() != open(os.path.join(tree, "网站", rel), "rb").read():
                bad(rel, "与端到端的期望不同")
    for name, _ in NAMES:
        for f in (f"{name}.汉语.md", f"{name}.文言.md", f"旧址-{name}.汉语.md", f"旧址-{name}.文言.md"):
            want_files.add(os.path.join("教程", f))
    got_files = set()
    for root, _, files in os.walk(os.path.join(tree, "网站")):
        for f in files:
            rel = os.path.relpath(os.path.join(root, f), os.path.join(tree, "网站"))
            got_files.add(rel)
            fm, _ = front_matter(os.path.join(root, f))
            if fm is not None:
                parse(rel, fm)
    if got_files != want_files:
        bad("网站/", f"多出 {sorted(got_files - want_files)!r}，缺少 {sorted(want_files - got_files)!r}")
finally:
    shutil.rmtree(tmp)

for f in failures:
    print(f)
if failures:
    sys.exit(1)
print("网站资料生成：前言都是合法的 YAML")
