#!/usr/bin/env python3
"""Prints the benchmark goals: ours against the best reference of the same run, from
miaohui-bench's Google Benchmark JSON and miaohui-process-bench's JSON."""
import json
import os
import statistics
import sys


def main(path, process_path, windows_path):
    runs = {}
    for b in json.load(open(path))["benchmarks"]:
        if b.get("error_occurred"):
            continue
        # The median of repetitions where there are some, else the single run.
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        # Options such as UseRealTime add "/real_time" and "/process_time" to the name.
        name = b.get("run_name", b["name"])
        for suffix in ("/real_time", "/process_time"):
            name = name.replace(suffix, "")
        runs[name] = b

    def mps(name):
        b = runs.get(name)
        return b["items_per_second"] / 1e6 if b and "items_per_second" in b else None

    def ms(name, clock="real_time"):
        b = runs.get(name)
        if not b:
            return None
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        return b[clock] * scale

    rows = []

    def speedup(fmt, refs, goal, label):
        ours = mps(f"decode/{fmt}/miaohui")
        best = max((mps(f"decode/{fmt}/{r}") or 0, r) for r in refs)
        if ours is None or not best[0]:
            rows.append((f"decode/{fmt}", "missing", label, "?"))
            return
        ratio = ours / best[0]
        rows.append((f"decode/{fmt}", f"{ours:8.1f} MP/s vs {best[1]} {best[0]:.1f} MP/s = {ratio:.2f} x", label,
                     "met" if ratio >= goal else "NOT MET"))

    speedup("jpeg", ["libjpeg"], 1 / 1.05, "within 5 % of libjpeg")
    speedup("png", ["libpng"], 1 / 1.05, "within 5 % of libpng")
    speedup("bmp24", ["stb"], 3.0, ">= 3 x stb")
    speedup("bmp8", ["stb"], 2.0, ">= 2 x stb")
    speedup("gif", ["giflib", "stb"], 2.0, ">= 2 x giflib")
    # PCX and ICO against the plain decoders written for the benchmark.
    speedup("pcx8", ["plain"], 2.0, ">= 2 x plain")
    speedup("ico256", ["plain"], 2.0, ">= 2 x plain")
    speedup("ico32", ["plain"], 2.0, ">= 2 x plain")
    # The paint's CPU time counts every thread (Qt scales on its thread pool), against one
    # QPainter::drawImage of the same picture into the same rectangle.
    paint, plain = ms("paint/stretch/576x544", "cpu_time"), ms("paint/stretch/576x544/plain", "cpu_time")
    if paint and plain:
        rows.append(("paint/stretch/576x544", f"{paint:.3f} ms vs drawImage {plain:.3f} ms CPU = {paint / plain:.2f}",
                     "within 10 %", "met" if paint <= plain * 1.10 else "NOT MET"))
    else:
        rows.append(("paint/stretch/576x544", "missing", "within 10 %", "?"))
    road, base = ms("road/jpeg"), ms("road/baseline")
    if road and base:
        road_cpu, base_cpu = ms("road/jpeg", "cpu_time"), ms("road/baseline", "cpu_time")
        rows.append(("road/jpeg", f"{road:.2f} ms vs baseline {base:.2f} ms = {road / base:.2f} "
                     f"(CPU {road_cpu:.2f} vs {base_cpu:.2f} = {road_cpu / base_cpu:.2f})", "within 10 %",
                     "met" if road <= base * 1.10 else "NOT MET"))
    else:
        rows.append(("road/jpeg", "missing", "within 10 %", "?"))

    # The whole program against a bare Qt window started alternately on the same display.
    load = None
    if os.path.exists(process_path):
        process = json.load(open(process_path))
        start = {k: statistics.median(v) for k, v in process["startup_ms"].items()}
        rss = {k: statistics.median(v) / 1024 for k, v in process["resident_kb"].items()}
        ratio = start["miaohui"] / start["reference"]
        rows.append(("start-up", f"{start['miaohui']:.1f} ms vs bare Qt {start['reference']:.1f} ms = {ratio:.2f}",
                     "within 1.3 x", "met" if ratio <= 1.3 else "NOT MET"))
        ratio = rss["miaohui_picture"] / rss["reference"]
        rows.append(("memory", f"{rss['miaohui_picture']:.1f} MB vs bare Qt {rss['reference']:.1f} MB = {ratio:.2f}",
                     "within 1.5 x", "met" if ratio <= 1.5 else "NOT MET"))
        load = process["load_average"]
    else:
        rows += [("start-up", "missing", "within 1.3 x", "?"), ("memory", "missing", "within 1.5 x", "?")]

    # The Windows program under Wine against a bare Win32 window, likewise.
    if os.path.exists(windows_path):
        process = json.load(open(windows_path))
        start = {k: statistics.median(v) for k, v in process["startup_ms"].items()}
        rss = {k: statistics.median(v) / 1024 for k, v in process["resident_kb"].items() if v}
        ratio = start["miaohui"] / start["reference"]
        rows.append(("start-up/windows",
                     f"{start['miaohui']:.1f} ms vs bare Win32 {start['reference']:.1f} ms = {ratio:.2f}",
                     "within 1.3 x", "met" if ratio <= 1.3 else "NOT MET"))
        # Under Wine in this virtual machine the starts of both programs fall into two or three
        # groups some 15 to 70 ms apart, by how the host schedules the processes Wine talks
        # between; the median lands in one group or another as the counts fall. The fastest
        # start of each is the program's own cost with the least of that in it.
        fastest = {k: min(v) for k, v in process["startup_ms"].items()}
        ratio = fastest["miaohui"] / fastest["reference"]
        rows.append(("start-up/windows, fastest",
                     f"{fastest['miaohui']:.1f} ms vs bare Win32 {fastest['reference']:.1f} ms = {ratio:.2f}",
                     "within 1.3 x", "met" if ratio <= 1.3 else "NOT MET"))
        ratio = rss["miaohui_welcome"] / rss["reference"]
        rows.append(("memory/windows",
                     f"{rss['miaohui_welcome']:.1f} MB vs bare Win32 {rss['reference']:.1f} MB = {ratio:.2f}",
                     "within 1.5 x", "met" if ratio <= 1.5 else "NOT MET"))
    else:
        rows += [("start-up/windows", "missing", "within 1.3 x", "?"),
                 ("memory/windows", "missing", "within 1.5 x", "?")]

    width = max(len(r[1]) for r in rows)
    for name, value, goal, verdict in rows:
        print(f"{name:26} {value:{width}}  {goal:22} {verdict}")
    if load:
        print(f"load average (1, 5, 15 min) before the process benchmark {load['before']}, after {load['after']}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "bench/last.json",
         sys.argv[2] if len(sys.argv) > 2 else "bench/process.json",
         sys.argv[3] if len(sys.argv) > 3 else "bench/process-windows.json")
