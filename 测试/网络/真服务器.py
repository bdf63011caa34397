#!/usr/bin/env python3
# 超文本传输协议客户端对着真服务器的测试：在回环地址上起 python3 -m http.server（127.0.0.1 和 ::1）、
# nginx（本测试自己的配置，普通进程，daemon off）和一个脚本服务器（刁难的情形），运行测试程序，
# 先按默认的堆、再以 1 MB 的堆（环境里已设 VK_GC_INITIAL_HEAP_SIZE_MB 时只按它），把标准输出与
# 期望文件逐字节比较；标准错误除了开头的启动行（测试/启动行.py）是空的。服务器都按进程号（脚本服务器是本进程的线程）停掉。
#
#   真服务器.py 程序 期望文件
import os
import shutil
import socket
import socketserver
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # 导入 启动行.py 不在源码树里留下 __pycache__
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from 启动行 import 去掉启动行  # 测试/启动行.py

程序, 期望文件 = sys.argv[1], sys.argv[2]
限时 = 60  # 等服务器起来、等程序跑完的宽裕上限（秒）


def 空闲端口(族=socket.AF_INET, 地址="127.0.0.1"):
    with socket.socket(族, socket.SOCK_STREAM) as s:
        s.bind((地址, 0))
        return s.getsockname()[1]


def 等到能连(地址, 端口, 进程=None):
    终 = time.monotonic() + 限时
    while time.monotonic() < 终:
        if 进程 is not None and 进程.poll() is not None:
            sys.exit(f"服务器提前退出了：{进程.args}")
        try:
            with socket.create_connection((地址, 端口), timeout=1):
                return
        except OSError:
            time.sleep(0.05)
    sys.exit(f"服务器没有起来：{地址}:{端口}")


def 读到标头结束(连接):
    已读 = b""
    while b"\r\n\r\n" not in 已读:
        块 = 连接.recv(4096)
        if not 块:
            break
        已读 += 块
    return 已读


def 读到对端关闭(连接):
    try:
        while 连接.recv(65536):
            pass
    except OSError:
        pass


class 刁难(socketserver.BaseRequestHandler):
    def handle(self):
        c = self.request
        头 = 读到标头结束(c)
        目标 = 头.split(b" ")[1].decode() if b" " in 头 else ""
        if 目标.startswith("%"):
            from urllib.parse import unquote
            目标 = unquote(目标)
        if 目标 == "/续字节":
            c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n\x80abc")
        elif 目标 == "/大标头":
            行们 = b"".join(b"X-%d: v\r\n" % i for i in range(20000))
            大 = b"X-Big: " + b"b" * (1 << 19) + b"\r\n"
            c.sendall(b"HTTP/1.1 200 OK\r\n" + 行们 + 大 + b"\r\n")
        elif 目标 == "/慢慢":
            for b in "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n慢慢来".encode():
                c.sendall(bytes([b]))
                time.sleep(0.002)
        elif 目标 == "/提前":
            c.sendall(b"HTTP/1.1 413 Payload Too Large\r\nContent-Length: 9\r\n\r\ntoo large")
        elif 目标 == "/提前不完整":
            c.sendall(b"HTTP/1.1 413 Payload Too Large\r\nContent-Length: 90\r\n\r\ntoo")
        elif 目标 in ("/不答", "/不关"):
            if 目标 == "/不关":
                c.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")
            读到对端关闭(c)
            return
        elif 目标 == "/重置":
            c.sendall(b"HTTP/1.1 200 OK\r\nContent-")
            time.sleep(0.05)
            c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
        # 其余情形不读请求正文就关闭：正文还没读完时对端收到的是重置。
        c.close()


class 多线程服务器(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


# 机器没有 IPv6 的回环地址（有的容器关掉了它）时，期望里 [::1] 的那几行无从谈起：整个用例以
# 77 退出，CTest 记为跳过（SKIP_RETURN_CODE），而不是失败。
跳过 = 77


def 有IPv6回环():
    try:
        空闲端口(socket.AF_INET6, "::1")
        return True
    except OSError:
        return False


def 主():
    if not 有IPv6回环():
        print("这台机器没有 IPv6 的回环地址 ::1：跳过")
        sys.exit(跳过)
    目录 = tempfile.mkdtemp(prefix="vk_http_")
    os.chmod(目录, 0o755)
    进程们 = []
    try:
        站 = os.path.join(目录, "站")
        os.makedirs(站)
        os.chmod(站, 0o755)
        with open(os.path.join(站, "小.txt"), "wb") as f:
            f.write("你好，世界\n".encode())
        块 = b"0123456789abcdef" * 4096 + b"\n"
        with open(os.path.join(站, "大.bin"), "wb") as f:
            总 = 100 * 1024 * 1024
            while 总 > 0:
                f.write(块[:总])
                总 -= min(总, len(块))
        for 名 in os.listdir(站):
            os.chmod(os.path.join(站, 名), 0o644)

        刁难服务器 = 多线程服务器(("127.0.0.1", 0), 刁难)
        threading.Thread(target=刁难服务器.serve_forever, daemon=True).start()

        py端口 = 空闲端口()
        py6端口 = 空闲端口(socket.AF_INET6, "::1")
        for 地址, 端口 in (("127.0.0.1", py端口), ("::1", py6端口)):
            p = subprocess.Popen([sys.executable, "-m", "http.server", str(端口), "--bind", 地址,
                                  "--directory", 站], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            进程们.append(p)
            等到能连(地址, 端口, p)

        nginx = shutil.which("nginx") or "/usr/sbin/nginx"
        ng端口 = 空闲端口()
        临时 = os.path.join(目录, "nginx")
        os.makedirs(临时)
        配置 = os.path.join(临时, "nginx.conf")
        with open(配置, "w") as f:
            f.write(f"""daemon off;
master_process on;
worker_processes 1;
pid {临时}/nginx.pid;
error_log {临时}/error.log;
events {{ worker_connections 64; }}
http {{
  access_log off;
  client_body_temp_path {临时}/body;
  proxy_temp_path {临时}/proxy;
  fastcgi_temp_path {临时}/fastcgi;
  uwsgi_temp_path {临时}/uwsgi;
  scgi_temp_path {临时}/scgi;
  client_max_body_size 1m;
  server {{
    listen 127.0.0.1:{ng端口};
    root {站};
  }}
}}
""")
        p = subprocess.Popen([nginx, "-p", 临时, "-e", os.path.join(临时, "error.log"), "-c", 配置],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        进程们.append(p)
        等到能连("127.0.0.1", ng端口, p)

        环境 = dict(os.environ)
        环境.update({
            "VK_测试_脚本端口": str(刁难服务器.server_address[1]),
            "VK_测试_空闲端口": str(空闲端口()),
            "VK_测试_PY端口": str(py端口),
            "VK_测试_PY6端口": str(py6端口),
            "VK_测试_NGINX端口": str(ng端口),
            "VK_测试_文件夹": 站,
        })
        with open(期望文件, "rb") as f:
            期望 = f.read()
        设置们 = [{}] if "VK_GC_INITIAL_HEAP_SIZE_MB" in os.environ else [{}, {"VK_GC_INITIAL_HEAP_SIZE_MB": "1"}]
        失败 = False
        for 设置 in 设置们:
            r = subprocess.run([程序], env={**环境, **设置}, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=600)
            说明 = " ".join(f"{k}={v}" for k, v in 设置.items()) or "默认的堆"
            错误 = 去掉启动行(r.stderr)
            if r.returncode != 0 or r.stdout != 期望 or 错误:
                失败 = True
                print(f"--- {说明}：退出码 {r.returncode}")
                sys.stdout.flush()
                subprocess.run(["diff", 期望文件, "-"], input=r.stdout)
                if 错误:
                    print("标准错误除了启动行不是空的：")
                    sys.stdout.flush()
                sys.stdout.buffer.write(r.stderr[-4000:])
        sys.exit(1 if 失败 else 0)
    finally:
        for p in 进程们:
            p.terminate()
        for p in 进程们:
            try:
                p.wait(timeout=10)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()
        shutil.rmtree(目录, ignore_errors=True)


主()
