#!/usr/bin/env python3
"""交替计时：把一组程序轮流各跑一次（A B C A B C …），量每次的墙钟时间和峰值内存，打印中位数和比值。

  基准/交替计时.py [--次数 N] [--预热 W] 标题 名1 命令1 名2 命令2 …

第一个程序是我们的，比值一栏是 它的中位数 ÷ 这一行的中位数（> 1 就是我们慢）。命令交给 sh 执行，
标准输出丢掉；峰值内存是 wait4 报告的子进程树里最大的驻留集。轮流跑让机器速度的漂移落在每个
程序上差不多一样，中位数不受一次偶然的快慢影响。只打印数字，不判断快慢。
"""
import os
import resource
import statistics
import subprocess
import sys
import time


def 跑一次(命令):
    开始 = time.monotonic()
    p = subprocess.Popen(["sh", "-c", 命令], stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    _, 状态, 用量 = os.wait4(p.pid, 0)
    墙钟 = time.monotonic() - 开始
    p.returncode = os.waitstatus_to_exitcode(状态)
    if p.returncode != 0:
        sys.exit(f"{命令!r} 以状态 {p.returncode} 结束")
    return 墙钟, 用量.ru_maxrss / 1024.0


def main():
    参数 = sys.argv[1:]
    次数, 预热 = 7, 1
    while 参数 and 参数[0].startswith("--"):
        if 参数[0] == "--次数":
            次数 = int(参数[1])
        elif 参数[0] == "--预热":
            预热 = int(参数[1])
        else:
            sys.exit(f"不认识的选项 {参数[0]}")
        参数 = 参数[2:]
    标题, 参数 = 参数[0], 参数[1:]
    程序 = list(zip(参数[0::2], 参数[1::2]))
    for _ in range(预热):
        for _, 命令 in 程序:
            跑一次(命令)
    时间 = {名: [] for 名, _ in 程序}
    内存 = {名: [] for 名, _ in 程序}
    for _ in range(次数):
        for 名, 命令 in 程序:
            t, m = 跑一次(命令)
            时间[名].append(t)
            内存[名].append(m)
    我们 = statistics.median(时间[程序[0][0]])
    我们内存 = statistics.median(内存[程序[0][0]])
    # 子进程从本脚本 fork 出来，它的峰值驻留集从本脚本当时的大小算起：这就是能量到的下限。
    下限 = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0
    print(f"{标题}（{次数} 轮交替，中位数；峰值内存不低于 {下限:.0f} MB）")
    print(f"  {'程序':<16}{'墙钟 s':>9}{'最短':>9}{'最长':>9}{'峰值 MB':>10}{'时间比':>9}{'内存比':>9}")
    for 名, _ in 程序:
        中 = statistics.median(时间[名])
        中内存 = statistics.median(内存[名])
        print(f"  {名:<16}{中:9.3f}{min(时间[名]):9.3f}{max(时间[名]):9.3f}{中内存:10.1f}"
              f"{我们 / 中:9.2f}{我们内存 / 中内存:9.2f}")


if __name__ == "__main__":
    main()
