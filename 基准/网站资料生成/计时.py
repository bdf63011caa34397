#!/usr/bin/env python3
"""交错计时几个命令：每一轮把每个命令各运行一次（顺序每轮轮换），记下墙钟时间和峰值内存
（GNU time 报告的最大常驻集：它从一个很小的进程派生命令，不像从这个 Python 进程派生那样把
解释器的内存也算进去），最后打印每个命令的中位数、最小、最大和对第一个命令的比值。

  计时.py 轮数 名字=命令 [名字=命令 …]

命令由 sh -c 运行，标准输出丢弃；命令失败时停止并报告。每个命令之前可以有准备步骤：
写成 "准备命令 ;; 命令"，准备的时间不算在内（例如删掉上一次生成的 网站/）。
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

内存文件 = tempfile.NamedTemporaryFile(prefix="计时", delete=False).name


def 运行(命令):
    准备, _, 主体 = 命令.rpartition(";;")
    if 准备.strip():
        subprocess.run(["sh", "-c", 准备], check=True)
    开始 = time.perf_counter()
    子 = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", 内存文件, "sh", "-c", 主体.strip()],
                        stdout=subprocess.DEVNULL)
    墙钟 = time.perf_counter() - 开始
    if 子.returncode != 0:
        sys.exit(f"命令失败（{子.returncode}）：{主体.strip()}")
    with open(内存文件) as f:
        千字节 = int(f.read().split()[-1])
    return 墙钟, 千字节 / 1024.0


def main():
    轮数 = int(sys.argv[1])
    项 = [a.split("=", 1) for a in sys.argv[2:]]
    结果 = {名: [] for 名, _ in 项}
    内存 = {名: [] for 名, _ in 项}
    for 轮 in range(轮数):
        次序 = 项[轮 % len(项):] + 项[:轮 % len(项)]
        for 名, 命令 in 次序:
            t, m = 运行(命令)
            结果[名].append(t)
            内存[名].append(m)
    基准名 = 项[0][0]
    基准 = statistics.median(结果[基准名])
    print(f"  {'':24} {'中位数 s':>10} {'最小':>8} {'最大':>8} {'峰值内存 MiB':>13} {'÷' + 基准名:>12}")
    for 名, _ in 项:
        中 = statistics.median(结果[名])
        print(f"  {名:24} {中:10.3f} {min(结果[名]):8.3f} {max(结果[名]):8.3f} "
              f"{max(内存[名]):13.1f} {中 / 基准:12.2f}")
    # 机器可读的一行：名字=中位数，给调用的脚本算比值。
    print("#中位数 " + " ".join(f"{名}={statistics.median(结果[名]):.4f}" for 名, _ in 项))
    print("#峰值内存 " + " ".join(f"{名}={max(内存[名]):.1f}" for 名, _ in 项))
    os.unlink(内存文件)


main()
