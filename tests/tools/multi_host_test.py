#!/usr/bin/env python3
"""Hosts lost behind nginx, by simulation: three network namespaces of this test's own, each a
host with a veth pair to this one and addresses the test gives it (10.213.N.2/30, this side
10.213.N.1), a picture service listening in each, and nginx with the shipped configuration in
front of them on 127.0.0.1 (scripts/service-cluster --upstream). Clients ask for new pictures
(never cached) through nginx; a third of the way in, one host's service is killed. Every request
must still be answered with its picture: nginx asks the next host (proxy_next_upstream).
Every namespace and link is removed at the end, also on failure. No traffic leaves this machine.

usage: multi_host_test.py SOURCE_DIR PICTURE_SERVICE [REQUESTS]
Prints the figure: requests, failures, answers a host. Exits 77 (skipped) without root, ip or
nginx."""
import http.client
import os
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time

source_dir, service = sys.argv[1], sys.argv[2]
total = int(sys.argv[3]) if len(sys.argv) > 3 else 240
clients = 4
if os.geteuid() != 0 or not shutil.which("ip") or not (shutil.which("nginx") or os.path.exists("/usr/sbin/nginx")):
    print("needs root, ip and nginx: skipped")
    sys.exit(77)

tag = "mh%d" % (os.getpid() % 100000)
base = (os.getpid() % 80) * 3  # two runs at once take other subnets
hosts = [{"ns": "%s%s" % (tag, letter), "outer": "%s%s0" % (tag, letter), "inner": "%s%s1" % (tag, letter),
          "here": "10.213.%d.1" % (base + n), "there": "10.213.%d.2" % (base + n)} for n, letter in enumerate("abc", 1)]


def ip(*args, check=True):
    return subprocess.run(["ip", *args], check=check, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)


def remove_hosts():
    for h in hosts:
        pids = ip("netns", "pids", h["ns"], check=False).stdout.split()
        for pid in pids:
            try:
                os.kill(int(pid), signal.SIGKILL)
            except (ProcessLookupError, ValueError):
                pass
        ip("netns", "del", h["ns"], check=False)
        ip("link", "del", h["outer"], check=False)  # gone with the namespace; in case it was not made


def left_over():
    names = ip("netns", "list", check=False).stdout + ip("-o", "link", "show", check=False).stdout
    return [h["ns"] for h in hosts if h["ns"] in names] + [h["outer"] for h in hosts if h["outer"] + "@" in names]


def make_host(h):
    ip("netns", "add", h["ns"])
    ip("link", "add", h["outer"], "type", "veth", "peer", "name", h["inner"])
    ip("link", "set", h["inner"], "netns", h["ns"])
    ip("addr", "add", h["here"] + "/30", "dev", h["outer"])
    ip("link", "set", h["outer"], "up")
    ip("-n", h["ns"], "addr", "add", h["there"] + "/30", "dev", h["inner"])
    ip("-n", h["ns"], "link", "set", h["inner"], "up")
    ip("-n", h["ns"], "link", "set", "lo", "up")


def wait_for(address, port, seconds=30):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            with socket.create_connection((address, port), timeout=1):
                return True
        except OSError:
            time.sleep(0.1)
    return False


services, cluster = [], None
failures = []
status = 1
try:
    remove_hosts()
    for h in hosts:
        make_host(h)
        services.append(subprocess.Popen(["ip", "netns", "exec", h["ns"], service, "--listen", h["there"] + ":8765"],
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True))
    for h, s in zip(hosts, services):
        line = s.stdout.readline()
        if "listening on" not in line:
            raise SystemExit("the service in %s did not start: %r" % (h["ns"], line))
        h["log"] = []
        threading.Thread(target=lambda s=s, h=h: h["log"].extend(s.stdout), daemon=True).start()
        if not wait_for(h["there"], 8765):
            raise SystemExit("%s:8765 cannot be reached" % h["there"])

    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    upstreams = sum((["--upstream", h["there"] + ":8765"] for h in hosts), [])
    cluster = subprocess.Popen([os.path.join(source_dir, "scripts/service-cluster"), "--port", str(port), *upstreams],
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    line = cluster.stdout.readline()
    if "listening on" not in line:
        raise SystemExit("nginx did not start: " + line + (cluster.stdout.read() if cluster.poll() is not None else ""))

    kinds = ["/jk/toutu.php?id=&name=", "/zb/fc/toutu.php?id=3&name=", "/paper/award/img.php?txt1=txt1-2&txt2=",
             "/bb/toutu.php?id=1&name=", "/918/w.php?username="]
    run = str(os.getpid())
    lock = threading.Lock()
    done = [0]
    killed_at = [None]
    victim = hosts[1]

    def client(c):
        for i in range(c, total, clients):
            target = kinds[i % len(kinds)] + "host-%s-%d" % (run, i)
            try:
                connection = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
                connection.request("GET", target, headers={"Host": "pictures.test"})
                answer = connection.getresponse()
                body = answer.read()
                connection.close()
                ok = answer.status == 200 and len(body) > 1000
                what = "%d, %d bytes" % (answer.status, len(body))
            except OSError as e:
                ok, what = False, str(e)
            with lock:
                done[0] += 1
                if not ok:
                    failures.append("%s: %s" % (target, what))
                if killed_at[0] is None and done[0] >= total // 3:
                    killed_at[0] = done[0]
                    os.kill(services[1].pid, signal.SIGKILL)  # ip netns exec runs the service in its place

    started = time.monotonic()
    threads = [threading.Thread(target=client, args=(c,)) for c in range(clients)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    seconds = time.monotonic() - started
    time.sleep(0.5)
    answered = {h["there"]: sum(1 for l in h["log"] if "\" 200 " in l and "/healthz" not in l) for h in hosts}
    print("%d requests through nginx to 3 hosts in %.1f s, %s killed after %d: %d failed; answers a host: %s" % (
        total, seconds, victim["there"], killed_at[0] or 0, len(failures),
        ", ".join("%s %d" % kv for kv in answered.items())))
    for f in failures[:10]:
        print("FAILED:", f)
    status = 0 if not failures and killed_at[0] and services[1].poll() is not None else 1
finally:
    if cluster is not None:
        cluster.send_signal(signal.SIGTERM)
        try:
            cluster.wait(timeout=30)
        except subprocess.TimeoutExpired:
            cluster.kill()
    for s in services:
        if s.poll() is None:
            s.terminate()
            try:
                s.wait(timeout=10)
            except subprocess.TimeoutExpired:
                s.kill()
    remove_hosts()
    rest = left_over()
    if rest:
        print("FAILED: left behind:", rest)
        status = 1
sys.exit(status)
