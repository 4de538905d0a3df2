#!/usr/bin/env python3
"""The nginx example in front of two picture-service processes, started by scripts/service-cluster
on loopback: a kind's URL is answered through the cache, the second time as a hit whatever the
Host, bad methods are refused at nginx, health is passed through uncached.

usage: nginx_cluster_test.py SOURCE_DIR PICTURE_SERVICE
Exits 77 (skipped) when nginx is not installed."""
import http.client
import os
import shutil
import signal
import socket
import subprocess
import sys
import time

source_dir, service = sys.argv[1], sys.argv[2]
if not (shutil.which("nginx") or os.path.exists("/usr/sbin/nginx")):
    print("nginx is not installed: skipped")
    sys.exit(77)

with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]

cluster = subprocess.Popen(
    [os.path.join(source_dir, "scripts/service-cluster"), "--processes", "2", "--port", str(port), "--service", service],
    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
failures = []
checks = 0


def check(condition, what):
    global checks
    checks += 1
    if not condition:
        failures.append(what)
        print("FAILED:", what)


def request(method, target, host="pics.test", headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.request(method, target, headers={"Host": host, **(headers or {})})
    answer = connection.getresponse()
    body = answer.read()
    connection.close()
    return answer.status, {k.lower(): v for k, v in answer.getheaders()}, body


try:
    line = cluster.stdout.readline()
    if "listening on" not in line:
        print(line + cluster.stdout.read() if cluster.poll() is not None else line)
        sys.exit(1)

    target = "/zb/fc/toutu.php?id=3&name=%E5%BC%A0%E4%B8%89%E4%B8%B0"
    status, first, body = request("GET", target, host="slot-c.test")
    check(status == 200 and first.get("content-type") == "image/jpeg", "the first answer is a JPEG")
    check(body.startswith(b"\xff\xd8\xff"), "the first body is a JPEG")
    check(first.get("x-cache-status") == "MISS", "the first answer comes from a service: %s" % first.get("x-cache-status"))
    status, second, again = request("GET", target, host="other.test:81")
    check(status == 200 and again == body, "the second answer has the same bytes")
    check(second.get("x-cache-status") == "HIT", "the second answer is a cache hit: %s" % second.get("x-cache-status"))
    check(second.get("etag") == first.get("etag") and first.get("etag"), "the tag is kept")
    status, _, _ = request("GET", target, headers={"If-None-Match": first.get("etag", "")})
    check(status == 304, "a known tag gets 304 from the cache: %d" % status)

    status, _, _ = request("POST", target)
    check(status in (403, 405), "POST is refused at nginx: %d" % status)
    status, headers, body = request("GET", "/healthz")
    check(status == 200 and body == b"ok\n", "health passes through")
    check(headers.get("x-cache-status") is None, "health is not cached")
    # The web page passes through with its policy, revalidated by its tag.
    status, headers, body = request("GET", "/")
    check(status == 200 and headers.get("content-type", "").startswith("text/html") and b"/page.js" in body,
          "the web page passes through")
    check("default-src 'self'" in headers.get("content-security-policy", "")
          and headers.get("x-content-type-options") == "nosniff", "the page keeps its policy through nginx")
    status, _, _ = request("GET", "/", headers={"If-None-Match": headers.get("etag", "")})
    check(status == 304, "the page's tag gets 304 through nginx: %d" % status)
    status, _, _ = request("GET", "/../etc/passwd")
    check(status in (400, 404), "a path that leaves gets no file: %d" % status)
finally:
    cluster.send_signal(signal.SIGTERM)
    try:
        cluster.wait(timeout=30)
    except subprocess.TimeoutExpired:
        cluster.kill()
        failures.append("the cluster did not stop")

print("%d passed, %d failed" % (checks - len(failures), len(failures)))
sys.exit(1 if failures else 0)
