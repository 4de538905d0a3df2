#!/usr/bin/env python3
"""Measurements of the picture service that wrk does not make.

  service_probe.py memory SERVICE
      Starts SERVICE on a free port; its resident memory after 1,000 drawn requests (every kind,
      with every option number from 0 to 9 and a few that are none, varied names) and after
      100,000 requests in all: the rest a mix of one drawn picture in a hundred with health
      checks, unknown paths, refused methods, over-long lines and revalidations (304). Prints
      "rss_1000_kib rss_100000_kib".
  service_probe.py bytes PORT_BEFORE PORT_AFTER
      The mean size of each kind's picture, five names a kind, from two services on 127.0.0.1.
      Prints a Markdown table.
  service_probe.py slow HOST PORT [SECONDS]
      Holds 500 connections that send a request head one byte every 3 s (reopened when the
      server closes them), while a normal client asks for a new picture every 0.5 s. Prints
      "answered total max_seconds slow_connections_cut" (cut by the server's time-out and
      opened again).
All traffic goes to 127.0.0.1, bounded in count and time."""
import http.client
import os
import socket
import subprocess
import sys
import threading
import time

KINDS = [
    "/jk/toutu.php?id=&name=", "/fll/toutu.php?id=&name=", "/bsj/toutu.php?id=&name=",
    "/bc/toutu.php?id=&name=", "/bb/toutu.php?id=1&name=", "/bb/toutu.php?id=&name=",
    "/zb/ly/toutu.php?id=2&name=", "/918/w.php?username=", "/zb/ym/toutu.php?id=3&name=",
    "/php/watermark/airlin.php?str=", "/zb/fc/toutu.php?id=4&name=", "/zb/fc/toutu.php?id=5&name=",
    "/paper/award/img.php?txt1=txt1-2&txt2=", "/fcz/toutu.php?id=&name=1&name=", "/wjj/toutu.php?id=&name=3&name=",
]


CAPTIONS = ["金矿许可证", "法拉利订单", "卡宴订单", "奔驰订单", "美女表白", "帅哥表白", "楼宇表白", "保时捷订单",
            "投资移民生成", "飞机员驾驶证", "房产证", "豪车提车生成", "搞笑奖状生成", "房产协议生成", "挖掘机认购单"]

# Every kind with every option its URL can carry that changes a picture: 0 to 9, and two that
# are no option number.
OPTION_HEADS = ["/zb/ly/toutu.php?id={}&name=", "/zb/ym/toutu.php?id={}&name=", "/zb/fc/toutu.php?id={}&name=",
                "/paper/award/img.php?txt1=txt1-{}&txt2=", "/fcz/toutu.php?id=&name={}&name=",
                "/wjj/toutu.php?id=&name={}&name="]
ALL_HEADS = [k for k in KINDS if "id=&name=" in k and k.count("name=") == 1 or "username" in k or "str=" in k
             or k.startswith("/bb/")]
ALL_HEADS += [h.format(o) for h in OPTION_HEADS for o in [str(i) for i in range(10)] + ["99", "x"]]


def picture_target(n):
    return KINDS[n % len(KINDS)] + "%E7%94%A8%E6%88%B7" + str(n)


def every_option_target(n):
    return ALL_HEADS[n % len(ALL_HEADS)] + "%E7%94%A8%E6%88%B7" + str(n)


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return -1


def raw(port, data):
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(data)
        while s.recv(65536):
            pass


def memory(service):
    proc = subprocess.Popen([service, "--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    port = int(proc.stdout.readline().rsplit(":", 1)[1])
    threading.Thread(target=lambda: [None for _ in proc.stdout], daemon=True).start()  # drain the log
    try:
        done = [0]
        lock = threading.Lock()

        def worker(targets):
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
            for method, target, headers in targets:
                c.request(method, target, headers=headers)
                r = c.getresponse()
                r.read()
                if r.getheader("Connection", "").lower() == "close":
                    c.close()
                    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
            c.close()
            with lock:
                done[0] += len(targets)

        def run(requests, threads=2):
            ts = [threading.Thread(target=worker, args=(requests[i::threads],)) for i in range(threads)]
            for t in ts:
                t.start()
            for t in ts:
                t.join()

        run([("GET", every_option_target(n), {}) for n in range(1000)])
        first = rss_kib(proc.pid)
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
        c.request("GET", picture_target(0))
        r = c.getresponse()
        r.read()
        tag = r.getheader("ETag")
        c.close()
        mix = []
        for n in range(1000, 100000):
            k = n % 100
            if k == 0:
                mix.append(("GET", picture_target(n), {}))
            elif k == 1:
                mix.append(("GET", picture_target(0), {"If-None-Match": tag}))
            elif k == 2:
                mix.append(("POST", "/jk/toutu.php?id=&name=x", {"Content-Length": "0"}))
            elif k < 50:
                mix.append(("GET", "/healthz", {}))
            else:
                mix.append(("GET", "/nothing/%d" % n, {}))
        run(mix)
        for n in range(200):  # refused heads, each on a line of its own
            raw(port, b"GET /" + b"a" * 9000 + b" HTTP/1.0\r\n\r\n")
        last = rss_kib(proc.pid)
        print(first, last)
    finally:
        proc.terminate()
        proc.wait(timeout=30)


def fetch(port, target):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    c.request("GET", target)
    r = c.getresponse()
    body = r.read()
    c.close()
    return body


def sizes(port_before, port_after):
    print("| kind | bytes before | bytes now | now / before |")
    print("|---|---|---|---|")
    for caption, head in zip(CAPTIONS, KINDS):
        targets = [head + "%E5%BC%A0%E4%B8%89" + suffix for suffix in ["", "%E4%B8%B0", "abc", "%E6%9D%8E", "Zz"]]
        before = sum(len(fetch(port_before, t)) for t in targets) / len(targets)
        after = sum(len(fetch(port_after, t)) for t in targets) / len(targets)
        print("| %s | %d | %d | %.2f |" % (caption, before, after, after / before))


def slow(host, port, seconds):
    stop = time.monotonic() + seconds
    head = b"GET /jk/toutu.php?id=&name=slow HTTP/1.1\r\nHost: slow\r\nX-Trickle: " + b"a" * 1000
    conns = []
    cut = [0]

    def open_one():
        s = socket.create_connection((host, port), timeout=5)
        s.setblocking(False)
        return [s, 0]

    for _ in range(500):
        conns.append(open_one())
    times = []
    normal_done = threading.Event()

    def normal():
        n = 0
        while time.monotonic() < stop:
            n += 1
            start = time.monotonic()
            try:
                c = http.client.HTTPConnection(host, port, timeout=10)
                c.request("GET", picture_target(10**6 + n))
                r = c.getresponse()
                body = r.read()
                c.close()
                times.append(time.monotonic() - start if r.status == 200 and body else None)
            except OSError:
                times.append(None)
            time.sleep(0.5)
        normal_done.set()

    t = threading.Thread(target=normal)
    t.start()
    while not normal_done.is_set():
        for c in conns:
            try:
                c[0].send(head[c[1] % len(head):c[1] % len(head) + 1])
                c[1] += 1
                try:
                    if c[0].recv(4096) == b"":
                        raise OSError
                except BlockingIOError:
                    pass
            except OSError:
                c[0].close()
                cut[0] += 1
                try:
                    c[:] = open_one()
                except OSError:
                    pass
        normal_done.wait(3)
    t.join()
    for c in conns:
        c[0].close()
    answered = [x for x in times if x is not None]
    print(len(answered), len(times), "%.3f" % max(answered) if answered else "-", cut[0])


if __name__ == "__main__":
    if sys.argv[1] == "memory":
        memory(sys.argv[2])
    elif sys.argv[1] == "bytes":
        sizes(int(sys.argv[2]), int(sys.argv[3]))
    elif sys.argv[1] == "slow":
        slow(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]) if len(sys.argv) > 4 else 30)
