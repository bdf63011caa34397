#!/usr/bin/env python3
# 网站资料生成写出的页面由真的杰基尔（Debian 的 jekyll 包）构建成网站：在示例文档树的副本里运行
# 工具，把生成的 网站/ 和夹具里的最小站点（_config.yml，default 和 重定向 两个布局）放在一起，
# 以 jekyll build --safe 构建，然后看 _site：
#
#   - 输出的文件正好是每个生成的页面一个，在它的地址上：有 permalink 的（首页、重定向页）在
#     permalink 上，别的在源文件的路径上（.md 换成 .html）；地址两两不同，没有页面被丢掉或互相覆盖；
#   - 生成的页面本身正好是源码树决定的那些：教程文件夹里每个以 .汉语.md 结尾的名字四个（今译页、
#     文言页、两个重定向页），加上教程首页、七篇指南的两个版本和三个指南旧址；
#   - 每一页用了它的布局，杰基尔读出的前言和 YAML 解析器读出的相同：标题、page.url（解开百分号
#     编码）就是这一页的地址，这个地址又正是前言里这一页语言版本的 han_page 或 wen_page，
#     han_page 和 wen_page 都是某个输出页面的地址；
#   - 每个重定向页的刷新和链接都指向它的 target，target 是某个输出页面的地址。
#
# 第二种情形：教程文件夹里只有总目和几篇名字里有 "、\ 和制表符的文章（工具在前言的双引号里把
# 它们转义成 \"、\\、\t）。杰基尔接受这样的前言，页面落在解码之后的名字上，和别的页面一样检查。
# 杰基尔在这里的做法并不一致：没有 permalink 的页面的 page.url 是百分号编码的路径
# （"/%E6%95%99%E7%A8%8B/%E5%BC%95%22…"），有 permalink 的重定向页的 page.url 却是原样的
# permalink（"/教程/引"号.现代汉语.html"）；输出文件两者都在解码后的路径上。所以这里比较的是
# 解开百分号编码之后的 page.url 和输出文件的位置，而不是 page.url 的写法。（permalink 里原样的
# "%41" 之类也会被杰基尔当作编码解开，文件落在 "A" 上；工具不转义 %，名字里带 "%" 加两个十六进制
# 数字的文章的重定向页会因此落到别处。这里的名字不含 %。）
#
#   杰基尔.py 工具 示例文档树 站点夹具
#
# 前言由 Python 的 YAML 解析器读出，不用工具自己的代码。没有 jekyll 或 Python 的 yaml 模块时
# 跳过（退出码 77）；准备工具.sh 安装两者，CI 里这个测试总是运行。
#
# 杰基尔不连网络：--safe 不加载插件，配置里没有主题；不经 bundler（JEKYLL_NO_BUNDLER_REQUIRE，
# 工作目录里也没有 Gemfile）；代理变量都指向本机的 discard 端口，万一有什么要连出去也只到回环地址。
# 区域设置固定为 C.UTF-8：在 C 区域下杰基尔的 Ruby 把文件名当作 ASCII-8BIT，遇到 重定向.html 这样的
# 布局名就以编码错误停止。
import html.parser
import os
import shutil
import subprocess
import sys
import tempfile
import urllib.parse

sys.dont_write_bytecode = True  # 导入 启动行.py 不在源码树里留下 __pycache__
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from 启动行 import 去掉启动行  # 测试/启动行.py

try:
    import yaml
except ImportError:
    print("跳过：没有 Python 的 yaml 模块（python3-yaml）")
    sys.exit(77)

JEKYLL = shutil.which("jekyll")
if JEKYLL is None:
    print("跳过：没有 jekyll（Debian 的 jekyll 包，准备工具.sh 会安装它）")
    sys.exit(77)

tool, example_tree, site_fixture = sys.argv[1], sys.argv[2], sys.argv[3]

# 工具固定生成的指南（不看源码树里有什么）和三个指南旧址。
GUIDES = ["快速开始", "语言规范", "包内原生源码", "Velk构原生构建设计", "设计动机", "仓库包构建", "包系统"]
GUIDE_REDIRECTS = ["快速开始", "语言规范", "设计动机"]

# 第二种情形的文章名：引号、反斜杠、制表符，各自一个，三者合在一个里。
ODD_NAMES = ['引"号', '反\\斜', '制\t表', '合"\\\t一']

failures = []


def bad(case, where, what):
    failures.append(f"不一致（{case}，{where!r}）：{what}")


def expected_pages(tree):
    """源码树决定的生成页面：网站/ 下的相对路径 → "页面" 或 "重定向"。"""
    pages = {}
    for name in os.listdir(os.path.join(tree, "文档", "Velk赋")):
        if not name.endswith(".汉语.md"):
            continue
        base = name[:-len(".汉语.md")]
        for lang in ("汉语", "文言"):
            pages[f"教程/{base}.{lang}.md"] = "页面"
            pages[f"教程/旧址-{base}.{lang}.md"] = "重定向"
    pages["教程/首页.汉语.md"] = "页面"
    for g in GUIDES:
        pages[f"指南/{g}.汉语.md"] = "页面"
        pages[f"指南/{g}.文言.md"] = "页面"
    for g in GUIDE_REDIRECTS:
        pages[f"指南/旧址-{g}.汉语.md"] = "重定向"
    return pages


def front_matter(path):
    """页面开头 "---\\n" 和下一个 "\\n---\\n" 之间的 YAML 解出的映射与其后的正文；读不出时 (None, 原因)。"""
    data = open(path, "rb").read()
    end = data.find(b"\n---\n", 3)
    if not data.startswith(b"---\n") or end < 0:
        return None, "没有前言"
    try:
        values = yaml.safe_load(data[4:end + 1].decode("utf-8"))
    except (yaml.YAMLError, UnicodeDecodeError) as e:
        return None, f"前言不是合法的 YAML：{e}"
    if not isinstance(values, dict):
        return None, "前言不是映射"
    return values, data[end + 5:].decode("utf-8")


def output_file(address):
    """地址在 _site 里对应的文件（相对路径）：以 / 结尾的地址是那个文件夹的 index.html。"""
    rel = address.lstrip("/")
    return rel + "index.html" if address.endswith("/") else rel


class Page(html.parser.HTMLParser):
    """从布局写出的页面里取出要比较的部分（属性里的实体已由解析器解开）。标题、meta 和 link 只从
    <head> 里取：正文里可能有原样留下的标签（例如 kramdown 没有转换的一段里的 `<title>`）。"""

    def __init__(self):
        super().__init__()
        self.title = None
        self.url = None
        self.alternate = {}
        self.refresh = None
        self.canonical = None
        self.links = []
        self.main_text = ""
        self._head = False
        self._in = None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "head":
            self._head = True
        elif self._head:
            if tag == "title" and self.title is None:
                self._in = "title"
                self.title = ""
            elif tag == "meta" and a.get("name") == "page-url":
                self.url = a.get("content")
            elif tag == "meta" and a.get("http-equiv") == "refresh":
                self.refresh = a.get("content")
            elif tag == "link" and a.get("rel") == "alternate":
                self.alternate[a.get("hreflang")] = a.get("href")
            elif tag == "link" and a.get("rel") == "canonical":
                self.canonical = a.get("href")
        elif tag == "main" and self._in is None:
            self._in = "main"
        elif tag == "a":
            self.links.append(a.get("href"))

    def handle_endtag(self, tag):
        if tag == "head":
            self._head = False
            self._in = None
        elif tag == self._in:
            self._in = None

    def handle_data(self, data):
        if self._in == "title":
            self.title += data
        elif self._in == "main":
            self.main_text += data


def jekyll_env(home):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("BUNDLE_", "GEM_", "RUBY", "JEKYLL_")) and k.lower() != "no_proxy"}
    env.update(LC_ALL="C.UTF-8", HOME=home, JEKYLL_ENV="production", JEKYLL_NO_BUNDLER_REQUIRE="true")
    for k in ("http_proxy", "https_proxy", "all_proxy"):
        env[k] = env[k.upper()] = "http://127.0.0.1:9"
    return env


def check_case(case, tree, tmp, bodies=None):
    """在 tree 里运行工具，用杰基尔构建生成的页面并检查 _site。bodies：相对路径 → 期望的 <main> 文字。"""
    run = subprocess.run([tool], cwd=tree, capture_output=True)
    err = 去掉启动行(run.stderr)
    if run.returncode != 0 or run.stdout != "教程与指南页面已生成。\n".encode() or err:
        bad(case, "工具", f"退出码 {run.returncode}，标准输出 {run.stdout!r}，标准错误 {err!r}")
        return

    # 1. 生成的页面正好是源码树决定的那些；每一页的前言读得出来，地址两两不同。
    web = os.path.join(tree, "网站")
    got = set()
    for root, _, files in os.walk(web):
        for f in files:
            got.add(os.path.relpath(os.path.join(root, f), web))
    want = expected_pages(tree)
    if got != set(want):
        bad(case, "网站/", f"多出 {sorted(got - set(want))!r}，缺少 {sorted(set(want) - got)!r}")
        return
    if not any(rel.startswith("教程/旧址-") for rel in want):
        bad(case, "文档/Velk赋", "源码树里没有文章，这样的检查说明不了什么")
        return
    pages = {}  # 相对路径 → (前言, 正文, 地址)
    for rel in sorted(want):
        fm, body = front_matter(os.path.join(web, rel))
        if fm is None:
            bad(case, rel, body)
            continue
        address = fm.get("permalink") or "/" + rel[:-len(".md")] + ".html"
        if not isinstance(address, str):
            bad(case, rel, f"permalink 是 {address!r}")
            continue
        pages[rel] = (fm, body, address)
    if len(pages) != len(want):
        return
    by_address = {}
    for rel, (_, _, address) in pages.items():
        by_address.setdefault(address, []).append(rel)
    for address, rels in by_address.items():
        if len(rels) > 1:
            bad(case, address, f"几个页面同一个地址：{rels!r}")
    page_addresses = {a for rel, (fm, _, a) in pages.items() if want[rel] == "页面"}

    # 2. 杰基尔构建：成功，没有警告（缺少的布局、互相覆盖的输出都是标准错误上的警告）。
    site = os.path.join(tmp, "站点")
    out = os.path.join(tmp, "_site")
    shutil.copytree(site_fixture, site)
    shutil.copytree(web, site, dirs_exist_ok=True)
    build = subprocess.run([JEKYLL, "build", "--safe", "-s", site, "-d", out],
                           cwd=tmp, env=jekyll_env(tmp), capture_output=True)
    if build.returncode != 0 or build.stderr:
        bad(case, "jekyll build", f"退出码 {build.returncode}，标准错误：\n{build.stderr.decode(errors='replace')}"
                                  f"标准输出：\n{build.stdout.decode(errors='replace')}")
        return

    # 3. _site 里正好是每个页面一个文件，在它的地址上。
    outputs = set()
    for root, _, files in os.walk(out):
        for f in files:
            outputs.add(os.path.relpath(os.path.join(root, f), out))
    want_outputs = {output_file(a) for a in by_address}
    if outputs != want_outputs or len(outputs) != len(want):
        bad(case, "_site", f"{len(outputs)} 个文件，期望 {len(want)} 个；多出 {sorted(outputs - want_outputs)!r}，"
                           f"缺少 {sorted(want_outputs - outputs)!r}")

    # 4. 每一页的内容：布局、杰基尔读出的前言、重定向的目标。
    for rel, (fm, body, address) in sorted(pages.items()):
        path = os.path.join(out, output_file(address))
        if not os.path.isfile(path):
            continue  # 上面已经报过
        doc = Page()
        doc.feed(open(path, encoding="utf-8").read())
        doc.close()
        if doc.url is None or urllib.parse.unquote(doc.url) != address:
            bad(case, rel, f"杰基尔的 page.url 是 {doc.url!r}，地址是 {address!r}")
        if want[rel] == "页面":
            own = fm.get("han_page") if rel.endswith(".汉语.md") else fm.get("wen_page")
            if fm.get("layout") != "default" or doc.title is None:
                bad(case, rel, f"布局 {fm.get('layout')!r}，输出里的标题 {doc.title!r}")
                continue
            if doc.title != fm.get("title"):
                bad(case, rel, f"标题是 {doc.title!r}，前言里是 {fm.get('title')!r}")
            if own != address:
                bad(case, rel, f"页面在 {address!r}，前言里它自己的地址是 {own!r}")
            for lang, key in (("zh-Hans", "han_page"), ("lzh", "wen_page")):
                if doc.alternate.get(lang) != fm.get(key):
                    bad(case, rel, f"杰基尔读出的 {key} 是 {doc.alternate.get(lang)!r}，YAML 是 {fm.get(key)!r}")
                if fm.get(key) not in page_addresses:
                    bad(case, rel, f"{key} {fm.get(key)!r} 不是任何页面的地址")
            # 正文的转换只看有没有：kramdown 对 mdBook 式的 <figure> 块里含 Option<String> 这类
            # 尖括号的代码处理不好，示例文档树里有六页从那里起的一段原样留在输出里。那是正文的
            # Markdown 方言，不是前言或地址的问题，这里不管。
            if bodies is not None and rel in bodies:
                if doc.main_text.strip() != bodies[rel]:
                    bad(case, rel, f"正文是 {doc.main_text.strip()!r}，期望 {bodies[rel]!r}")
            elif body.strip() and not doc.main_text.strip():
                bad(case, rel, "正文不是空的，输出的 <main> 却是空的")
        else:
            target = fm.get("target")
            if fm.get("layout") != "重定向" or doc.refresh is None:
                bad(case, rel, f"布局 {fm.get('layout')!r}，输出里没有刷新")
                continue
            if doc.refresh != f"0; url={target}" or doc.canonical != target or doc.links != [target]:
                bad(case, rel, f"刷新 {doc.refresh!r}、canonical {doc.canonical!r}、链接 {doc.links!r}，"
                               f"target 是 {target!r}")
            if target not in page_addresses:
                bad(case, rel, f"target {target!r} 不是任何页面的地址")
    print(f"{case}：{len(want)} 个页面（{len(page_addresses)} 个页面、{len(want) - len(page_addresses)} 个重定向页）"
          f"都在 _site 里")


def without_site(folder, names):
    """复制示例文档树时不带它顶层的 网站/（运行示例.sh 生成在那里，不进仓库）。"""
    return ["网站"] if os.path.samefile(folder, example_tree) and "网站" in names else []


# 情形一：示例文档树原样。
with tempfile.TemporaryDirectory() as tmp:
    tree = os.path.join(tmp, "树")
    shutil.copytree(example_tree, tree, symlinks=True, ignore=without_site)
    check_case("示例文档树", tree, tmp)

# 情形二：教程文件夹里只有总目和名字里有 "、\、制表符的文章。
with tempfile.TemporaryDirectory() as tmp:
    tree = os.path.join(tmp, "树")
    shutil.copytree(example_tree, tree, symlinks=True, ignore=without_site)
    series = os.path.join(tree, "文档", "Velk赋")
    for name in os.listdir(series):
        if not name.startswith("总目."):
            os.remove(os.path.join(series, name))
    bodies = {}
    for name in ODD_NAMES:
        with open(os.path.join(series, name + ".汉语.md"), "w", encoding="utf-8", newline="") as f:
            f.write(f"[文言原文]({name}.文言.md)\n\n今译正文\n")
        with open(os.path.join(series, name + ".文言.md"), "w", encoding="utf-8", newline="") as f:
            f.write(f"[今译]({name}.汉语.md)\n\n文言正文\n")
        bodies[f"教程/{name}.汉语.md"] = "今译正文"
        bodies[f"教程/{name}.文言.md"] = "文言正文"
    check_case("引号、反斜杠、制表符", tree, tmp, bodies)

for f in failures:
    print(f)
if failures:
    sys.exit(1)
print("网站资料生成：杰基尔构建的网站里每一页都在它的地址上")
