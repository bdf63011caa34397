#!/usr/bin/env python3
# 启动行规则的测试：同一张表上检查 启动行.py 的 去掉启动行 和 启动行.sh 的 去掉启动行（bash 里 source
# 它，读一个文件），两者都要得出表里的结果——所以两种语言的规则是同一个。还检查 启动行(兆字节) 的写法
# 正是表里的启动行。
#
#   启动行自测.py
import os
import subprocess
import sys
import tempfile

这里 = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # 导入 启动行.py 不在源码树里留下 __pycache__
sys.path.insert(0, 这里)
from 启动行 import 启动行, 去掉启动行

行1 = "Velk初始堆已设为 1.00 MB\n".encode()
# (名字, 标准错误, 去掉之后)
用例们 = [
    ("只有启动行", 行1, b""),
    ("启动行之后的行留下", 行1 + "乙\n".encode(), "乙\n".encode()),
    ("很大的堆", "Velk初始堆已设为 8796093022207.00 MB\n甲\n".encode(), "甲\n".encode()),
    ("只去掉第一行", 行1 + 行1, 行1),
    ("不在第一行的不去掉", "甲\n".encode() + 行1, "甲\n".encode() + 行1),
    ("空", b"", b""),
    ("没有启动行", "甲\n乙\n".encode(), "甲\n乙\n".encode()),
    ("没有换行的不是启动行", 行1[:-1], 行1[:-1]),
    ("小数位不对", "Velk初始堆已设为 1.0 MB\n".encode(), "Velk初始堆已设为 1.0 MB\n".encode()),
    ("前面有空白", b" " + 行1, b" " + 行1),
    ("后面多了字", 行1[:-1] + "。\n".encode(), 行1[:-1] + "。\n".encode()),
    ("之后的字节原样", 行1 + b"\xff\x00z\r\n\n", b"\xff\x00z\r\n\n"),
    ("之后没有换行", 行1 + "末".encode(), "末".encode()),
]

失败 = 0
if 启动行(1) != 行1 or 启动行(64) != "Velk初始堆已设为 64.00 MB\n".encode():
    print(f"不一致：启动行(1) 是 {启动行(1)!r}，启动行(64) 是 {启动行(64)!r}")
    失败 = 1
with tempfile.TemporaryDirectory() as 临时:
    文件 = os.path.join(临时, "错误")
    for 名, 错误, 期望 in 用例们:
        得 = 去掉启动行(错误)
        if 得 != 期望:
            print(f"不一致（{名}，启动行.py）：得 {得!r}，期望 {期望!r}")
            失败 = 1
        with open(文件, "wb") as f:
            f.write(错误)
        for 区域 in ("C.UTF-8", "C"):
            r = subprocess.run(["bash", "-c", '. "$1" && 去掉启动行 "$2"', "bash", os.path.join(这里, "启动行.sh"), 文件],
                               capture_output=True, env={**os.environ, "LC_ALL": 区域})
            if r.returncode != 0 or r.stdout != 期望 or r.stderr:
                print(f"不一致（{名}，启动行.sh，LC_ALL={区域}）：退出码 {r.returncode}，得 {r.stdout!r}，期望 {期望!r}，"
                      f"标准错误 {r.stderr!r}")
                失败 = 1
print("不一致" if 失败 else f"一致：启动行的 {len(用例们)} 个用例（Python 和 shell）")
sys.exit(失败)
