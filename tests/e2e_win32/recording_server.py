#!/usr/bin/env python3
"""A loopback HTTP server for the Windows program's real-window tests.

It stands in for the picture services of every host slot, one port a slot: each request's
line and Host header are appended to the record file, and the answer is what the answer file
says when the request arrives, read before the request is recorded (a test that rewrites the
answer file once it sees a request in the record changes only later answers), one instruction
a line:

    file NAME     answer 200 with the bytes of NAME (in the answers folder)
    delay MS      wait that long before answering
    drop          close the connection without an answer

Usage: recording_server.py READY_FILE RECORD_FILE ANSWERS_DIR PORT...
It listens on 127.0.0.1 at each PORT and writes READY_FILE once all of them listen.
"""
import http.server
import os
import sys
import threading
import time

ready_file, record_file, answers = sys.argv[1:4]
ports = [int(p) for p in sys.argv[4:]]
record_lock = threading.Lock()


def instructions():
    try:
        with open(os.path.join(answers, "answer"), encoding="utf-8") as f:
            return [line.split(None, 1) for line in f.read().splitlines() if line.strip()]
    except OSError:
        return []


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        answer = instructions()
        with record_lock, open(record_file, "a", encoding="utf-8", errors="surrogateescape") as f:
            f.write(f"{self.requestline}\t{self.headers.get('Host', '')}\n")
        body = b""
        for words in answer:
            if words[0] == "delay":
                time.sleep(int(words[1]) / 1000)
            elif words[0] == "drop":
                self.close_connection = True
                self.connection.close()
                return
            elif words[0] == "file":
                with open(os.path.join(answers, words[1]), "rb") as f:
                    body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


servers = []
for port in ports:
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Handler)
    server.daemon_threads = True
    servers.append(server)
for server in servers[1:]:
    threading.Thread(target=server.serve_forever, daemon=True).start()
with open(ready_file, "w") as f:
    f.write("listening\n")
servers[0].serve_forever()
