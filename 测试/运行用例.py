#!/usr/bin/env python3
# 程序测试的运行器：期望写在测试文件的注释行里。语言和库的测试文件就是测试程序（.velk）本身（编译器的
# 两个程序测试 测试/编译器/名字/程序.velk、字面量/字节.velk 也是：期望写在主模块里）；运行时的场景程序的
# 用例在 测试/运行时/输出用例 里，一个表，只有这些指令行。
#
#   运行用例.py 程序 源文件 [用例]     运行一个测试，退出码 0 表示一致
#   运行用例.py --列出 源文件…          每个测试一行 "源文件<TAB>用例<TAB>标签,…"（CMake 登记测试用）
#
# 源文件里以 "; 键：" 开头的整行是给运行器的指令（对编译器只是注释），习惯上写在程序的最后，
# 这样程序的行号不受影响：
#
#   ; 期望退出码：N          退出状态；被信号结束时是 128 + 信号号（中止是 134）。每个测试恰好一行
#   ; 期望输出：文本          标准输出的一行：文本照原样，加一个换行
#   ; 期望错误：文本          标准错误的一行，同上
#   ; 输入：文本              标准输入的一行（没有输入行时标准输入是 /dev/null）
#   ; 选项：合并              标准错误并进标准输出（检查两者的先后），期望全写成 期望输出
#   ; 选项：环境 变量=值      给程序设一个环境变量（值可以为空；VK_TEST_CASE 由运行器设，
#                             VK_GC_INITIAL_HEAP_SIZE_MB 只能和 不换堆 一起设）
#   ; 选项：参数 甲 乙…       程序的命令行参数（以空格分开）
#   ; 选项：一次              只以默认的堆运行一次（很大的用例用；1 MB 的堆由 CI 的压力模式覆盖）
#   ; 选项：不换堆            输出取决于堆的设置（运行时的配置场景）：只按用例自己的环境运行一次，
#                             外面设的堆也不用，启动行就是期望的一部分；没有标签 编译代码
#   ; 选项：虚存上限 KB       以 ulimit -v 限制虚存运行（制造分配失败）
#   ; 选项：标签 名           CMake 给测试再加一个标签（例如 消毒器不可运行）
#   ; 选项：回收压力跳过      CMake 给测试加上标签 回收压力跳过，回收压力构建（每一次调用前的检查都
#                             回收）里不运行：存活数据或栈很大的用例（百万、千万个元素的列，十万个任务，
#                             上百万层的递归，几千个随机对照）每次回收都要复制或扫描全部，一次调用一次
#                             回收就成了平方的时间
#   ; 用例：名字              表程序：之后的指令属于这个用例，直到下一个 "; 用例："
#
# 期望输出、期望错误、输入 可以加修饰：
#   （转义）  文本里的 \\ \" \n \t \r \0 \xHH 按语言的字符串字面量解释——制表、回车、控制字节、
#             不是 UTF-8 的字节、行尾的空白都这样写（不加修饰的文本里不许有它们）
#   （无换行）这一行后面没有换行；只能是那个流的最后一行
#   两个都要时写（转义、无换行）。
# 空行写作 "; 期望输出："。打印出来的地址（0x 加十六进制数字）比较之前换成 "0x…"，期望里也这样写。
#
# 表程序：有 "; 用例：" 的源文件是一个程序、多个测试（每个用例都结束进程时用）。运行器把用例名放进
# 环境变量 VK_TEST_CASE，程序按它选出要做的事（运行时的场景程序不看它，按 参数 选场景）。
# 第一个 "; 用例：" 之前只能有 选项 和 输入，对每个用例都有效。
#
# 标签：编译代码（压力模式再运行它；不换堆 的除外），再加上 回收压力跳过 和 标签 选项给的。
#
# 运行：没有设 VK_GC_INITIAL_HEAP_SIZE_MB 时程序先以默认的堆运行，再以 1 MB 的堆（几乎每次调用都
# 回收）运行一次，两次都必须与期望一致；外面设了它（CI 的压力模式、回收压力构建）就只以它运行一次。
# 堆不是默认的 256 MB 时运行时在启动时往标准错误写一行 "Velk初始堆已设为 N.00 MB"（它的写法在
# 启动行.py，应用的测试脚本也用那里的规则）：运行器知道这次用的堆，要求这一行正是标准错误（合并时是
# 标准输出）的第一行，比较之前去掉；期望里不写它。别的运行时变量（最大堆、栈、回收报告、VK_TEST_CASE）
# 由用例决定，外面设的一律清除。当前目录不变。
import copy
import difflib
import os
import re
import resource
import shlex
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # 导入 启动行.py 不在源码树里留下 __pycache__
from 启动行 import 启动行, 默认堆兆字节

清除的变量 = ("VK_GC_INITIAL_HEAP_SIZE_MB", "VK_GC_MAX_HEAP_SIZE_MB", "VK_GC_INITIAL_STACK_SIZE_MB",
            "VK_GC_DEBUG_FLAG", "VK_TEST_CASE")

指令行 = re.compile(r"^; (期望[^\s：（]*|输入[^\s：（]*|选项[^\s：（]*|用例[^\s：（]*)(?:（([^）]*)）)?：(.*)$")
文本键 = {"期望输出": "输出", "期望错误": "错误", "输入": "输入"}
选项词 = ("合并", "一次", "回收压力跳过")
地址 = re.compile(rb"0x[0-9a-f]+")
转义 = re.compile(rb"\\(x[0-9a-fA-F]{2}|.|$)", re.S)
转义字符 = {b"\\": b"\\", b'"': b'"', b"n": b"\n", b"t": b"\t", b"r": b"\r", b"0": b"\0"}


class 格式错误(Exception):
    pass


class 测试:
    def __init__(self, 源文件, 用例):
        self.源文件 = 源文件
        self.用例 = 用例
        self.退出码 = None
        self.流 = {"输出": [], "错误": [], "输入": []}  # 每个流是 (字节, 有换行) 的列
        self.环境 = []
        self.合并 = False
        self.一次 = False
        self.不换堆 = False
        self.参数 = []
        self.虚存上限 = None
        self.标签 = []  # 编译代码 之外的标签

    def 标签们(self):
        return ([] if self.不换堆 else ["编译代码"]) + self.标签

    def 内容(self, 流):
        return b"".join(行 + (b"\n" if 有换行 else b"") for 行, 有换行 in self.流[流])


def 解转义(文本, 位置):
    def 换(m):
        s = m.group(1)
        if s[:1] == b"x" and len(s) == 3:
            return bytes([int(s[1:], 16)])
        if s in 转义字符:
            return 转义字符[s]
        raise 格式错误(f"{位置}: 不认识的转义 \\{s.decode(errors='replace')}（有 \\\\ \\\" \\n \\t \\r \\0 \\xHH）")
    return 转义.sub(换, 文本)


def 读源文件(源文件):
    """源文件里的测试：普通程序一个（用例为 None），表程序每个用例一个。"""
    with open(源文件, "rb") as f:
        行们 = f.read().split(b"\n")
    公共 = 测试(源文件, None)
    测试们 = []
    当前 = 公共
    for 号, 原行 in enumerate(行们, 1):
        位置 = f"{源文件}:{号}"
        try:
            行 = 原行.decode("utf-8")
        except UnicodeDecodeError:
            if 原行.startswith("; ".encode()) and 指令行.match(原行.decode("utf-8", "replace")):
                raise 格式错误(f"{位置}: 指令行不是 UTF-8；别的字节用（转义）写")
            continue
        m = 指令行.match(行)
        if not m:
            continue
        键, 修饰, 值 = m.group(1), m.group(2), m.group(3)
        修饰们 = 修饰.split("、") if 修饰 else []
        if 修饰们 and 键 not in 文本键:
            raise 格式错误(f"{位置}: {键} 不带修饰")
        if 键 == "用例":
            if not re.fullmatch(r"[^\s/\\.;|]+", 值):
                raise 格式错误(f"{位置}: 用例名不能为空，也不能含空白、点、斜杠、分号、竖线")
            if any(t.用例 == 值 for t in 测试们):
                raise 格式错误(f"{位置}: 用例 {值} 重复")
            if 公共.退出码 is not None or 公共.流["输出"] or 公共.流["错误"]:
                raise 格式错误(f"{位置}: 表程序的期望都写在各自的用例里")
            当前 = copy.deepcopy(公共)
            当前.用例 = 值
            测试们.append(当前)
        elif 键 == "期望退出码":
            if 当前.退出码 is not None:
                raise 格式错误(f"{位置}: 期望退出码 写了两次")
            if not re.fullmatch(r"[0-9]+", 值):
                raise 格式错误(f"{位置}: 期望退出码 是一个非负整数")
            当前.退出码 = int(值)
        elif 键 in 文本键:
            流 = 当前.流[文本键[键]]
            if 流 and not 流[-1][1]:
                raise 格式错误(f"{位置}: 无换行 的一行之后不能再有 {键}")
            for 词 in 修饰们:
                if 词 not in ("转义", "无换行"):
                    raise 格式错误(f"{位置}: 不认识的修饰 {词}（只有 转义、无换行）")
            字节 = 值.encode()
            if "转义" in 修饰们:
                字节 = 解转义(字节, 位置)
            elif re.search(r"[\x00-\x1f\x7f]", 值) or re.search(r"\s$", 值):
                raise 格式错误(f"{位置}: 控制字符和行尾的空白看不出来，请写成 {键}（转义）")
            流.append((字节, "无换行" not in 修饰们))
        elif 键 == "选项":
            词们 = 值.split(" ", 1)
            if 词们[0] == "环境" and len(词们) == 2 and re.match(r"[^\s=]+=", 词们[1]):
                名 = 词们[1].split("=", 1)[0]
                if 名 == "VK_TEST_CASE":
                    raise 格式错误(f"{位置}: {名} 由运行器设置")
                当前.环境.append(词们[1])
            elif 词们[0] == "参数" and len(词们) == 2:
                当前.参数 += 词们[1].split()
            elif 词们[0] == "虚存上限" and len(词们) == 2 and re.fullmatch(r"[0-9]+", 词们[1]):
                当前.虚存上限 = int(词们[1])
            elif 词们[0] == "标签" and len(词们) == 2 and re.fullmatch(r"[^\s,;]+", 词们[1]):
                if 词们[1] not in 当前.标签:
                    当前.标签.append(词们[1])
            elif 值 == "不换堆":
                当前.不换堆 = True
            elif 值 == "合并":
                当前.合并 = True
            elif 值 == "一次":
                当前.一次 = True
            elif 值 == "回收压力跳过":
                if "回收压力跳过" not in 当前.标签:
                    当前.标签.append("回收压力跳过")
            else:
                raise 格式错误(f"{位置}: 不认识的选项 {值}（有 合并、一次、不换堆、回收压力跳过、环境 变量=值、"
                            "参数 …、虚存上限 KB、标签 名）")
        else:
            raise 格式错误(f"{位置}: 不认识的指令 {键}（有 期望退出码、期望输出、期望错误、输入、选项、用例）")
    if not 测试们:
        测试们 = [公共]
    for t in 测试们:
        名 = 源文件 if t.用例 is None else f"{源文件} 的用例 {t.用例}"
        if t.退出码 is None:
            raise 格式错误(f"{名}: 没有 期望退出码")
        if t.合并 and t.流["错误"]:
            raise 格式错误(f"{名}: 合并 的输出全写成 期望输出")
        if not t.不换堆 and any(项.startswith("VK_GC_INITIAL_HEAP_SIZE_MB=") for 项 in t.环境):
            raise 格式错误(f"{名}: 堆由运行器设置；自己设 VK_GC_INITIAL_HEAP_SIZE_MB 的用例要写 选项：不换堆")
    return 测试们


def 看得清(字节):
    """差异里一行的写法：UTF-8 照写，别的字节和控制字符写成 \\xHH。"""
    文本 = 字节.decode("utf-8", "backslashreplace")
    return re.sub(r"[\x00-\x09\x0b-\x1f\x7f]", lambda m: f"\\x{ord(m.group()):02x}", 文本)


def 差异(期望, 实际):
    甲 = [看得清(l) for l in 期望.splitlines(keepends=True)]
    乙 = [看得清(l) for l in 实际.splitlines(keepends=True)]
    结果 = []
    for l in difflib.unified_diff(甲, 乙, "期望", "实际", n=3):
        结果.append(l if l.endswith("\n") else l + "\n")
        if not l.endswith("\n") and l[:1] in "-+ ":
            结果.append("\\ （没有换行）\n")
    return "".join(结果)


def 运行一次(程序, t, 堆, 标题):
    环境 = {k: v for k, v in os.environ.items() if k not in 清除的变量}
    前缀 = b""
    if 堆 is not None:
        环境["VK_GC_INITIAL_HEAP_SIZE_MB"] = 堆
        if not re.fullmatch(r"[0-9]+", 堆):
            print(f"运行器只认十进制整数的 VK_GC_INITIAL_HEAP_SIZE_MB，得到 {堆!r}")
            return False
        if int(堆) != 默认堆兆字节:
            前缀 = 启动行(int(堆))
    if t.用例 is not None:
        环境["VK_TEST_CASE"] = t.用例
    for 项 in t.环境:
        名, 值 = 项.split("=", 1)
        环境[名] = 值
    with tempfile.TemporaryDirectory() as 临时:
        输入 = os.devnull
        if t.流["输入"]:
            输入 = os.path.join(临时, "输入")
            with open(输入, "wb") as f:
                f.write(t.内容("输入"))
        出 = os.path.join(临时, "出")
        错 = os.path.join(临时, "错")
        with open(输入, "rb") as 入, open(出, "wb") as o, open(错, "wb") as e:
            限制 = None
            if t.虚存上限 is not None:
                def 限制():
                    resource.setrlimit(resource.RLIMIT_AS, (t.虚存上限 * 1024, t.虚存上限 * 1024))
            rc = subprocess.call([程序] + t.参数, stdin=入, stdout=o, stderr=subprocess.STDOUT if t.合并 else e,
                                 env=环境, preexec_fn=限制)
        with open(出, "rb") as f:
            输出 = f.read()
        with open(错, "rb") as f:
            错误 = f.read()
    if rc < 0:
        rc = 128 - rc
    一致 = True
    报告 = []
    if rc != t.退出码:
        报告.append(f"退出码 {rc}，期望 {t.退出码}\n")
        一致 = False
    for 名, 实际, 期望 in (("标准输出", 输出, t.内容("输出")), ("标准错误", 错误, t.内容("错误"))):
        if 前缀 and 名 == ("标准输出" if t.合并 else "标准错误"):
            if 实际.startswith(前缀):
                实际 = 实际[len(前缀):]
            else:
                报告.append(f"{名}的第一行不是启动写的 {前缀.decode().strip()!r}\n")
                一致 = False
        实际 = 地址.sub("0x…".encode(), 实际)
        if 实际 != 期望:
            报告.append(f"{名}不同（- 期望，+ 实际）：\n" + 差异(期望, 实际))
            一致 = False
    if not 一致:
        重现 = [f"{k}={shlex.quote(v)}" for k, v in sorted(环境.items())
              if k in 清除的变量 or any(项.startswith(k + "=") for 项 in t.环境)]
        if t.虚存上限 is not None:
            重现.insert(0, f"ulimit -v {t.虚存上限};")
        重现 += [shlex.quote(程序)] + [shlex.quote(a) for a in t.参数]
        if t.流["输入"]:
            重现.append("< 输入")
        print(f"不一致（{标题}）：{t.源文件}" + (f" 的用例 {t.用例}" if t.用例 else ""))
        print("".join(报告), end="")
        print("重现：" + " ".join(重现))
    return 一致


def 主(参数):
    if 参数[:1] == ["--列出"]:
        for 源文件 in 参数[1:]:
            for t in 读源文件(源文件):
                print(f"{源文件}\t{t.用例 or ''}\t{','.join(t.标签们())}")
        return 0
    if len(参数) not in (2, 3):
        print("用法：运行用例.py 程序 源文件 [用例] | 运行用例.py --列出 源文件…")
        return 2
    程序, 源文件 = 参数[0], 参数[1]
    用例 = 参数[2] if len(参数) == 3 else None
    找到 = [t for t in 读源文件(源文件) if t.用例 == 用例]
    if not 找到:
        print(f"{源文件} 里没有用例 {用例}")
        return 2
    t = 找到[0]
    外面的堆 = os.environ.get("VK_GC_INITIAL_HEAP_SIZE_MB")
    if t.不换堆:
        运行 = [(None, "用例自己的堆")]
    elif 外面的堆:
        运行 = [(外面的堆, f"外面设的 {外面的堆} MB 堆")]
    else:
        运行 = [(None, "默认堆")] + ([] if t.一次 else [("1", "1 MB 堆")])
    for 堆, 标题 in 运行:
        if not 运行一次(程序, t, 堆, 标题):
            return 1
    print(f"一致：{os.path.basename(源文件)}" + (f" 的用例 {t.用例}" if t.用例 else "")
          + f"（{'、'.join(标题 for _, 标题 in 运行)}）")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(主(sys.argv[1:]))
    except 格式错误 as e:
        print(f"测试文件的格式错误：{e}")
        sys.exit(2)
