#!/usr/bin/env python3
"""The web page's weight and its time to the first picture, in Debian's chromium at 390 x 844.

usage: web_page_bench.py PORT RUNS
Against the service on 127.0.0.1:PORT: the bytes of the page's three files, then RUNS times in a
fresh browser: navigation, a click on the first kind's button with a new name as soon as the page
is ready, and the time from the start of navigation until the picture is decoded and shown, with
the page's load time and the click's share of it."""
import http.client
import statistics
import sys
import time

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

port, runs = int(sys.argv[1]), int(sys.argv[2])
weight = 0
for target in ("/", "/page.css", "/page.js"):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    c.request("GET", target)
    weight += len(c.getresponse().read())
    c.close()
print("page weight: %d bytes (%.1f KB) in three files" % (weight, weight / 1024))

# Resolves once the picture is shown; the time since the start of navigation.
SHOWN = """
const done = arguments[arguments.length - 1];
const img = document.getElementById('picture');
const poll = () => (!img.hidden && img.complete) ? done([performance.now(), loaded]) : requestAnimationFrame(poll);
const loaded = performance.getEntriesByType('navigation')[0].loadEventEnd;
poll();
"""

first, loads, clicks = [], [], []
for run in range(runs):
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run"):
        options.add_argument(argument)
    driver = webdriver.Chrome(options=options, service=Service("/usr/bin/chromedriver"))
    try:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        driver.get("http://127.0.0.1:%d/" % port)
        driver.execute_script("const n = document.getElementById('name'); n.value = '测速' + arguments[0];",
                              "%d-%d" % (time.time_ns(), run))
        clicked = driver.execute_script("document.querySelector('button.kind').click(); return performance.now();")
        shown, loaded = driver.execute_async_script(SHOWN)
        first.append(shown)
        loads.append(loaded)
        clicks.append(shown - clicked)
    finally:
        driver.quit()
for what, values in (("navigation to first picture shown", first), ("of which the page's load", loads),
                     ("click to picture shown", clicks)):
    print("%-34s median %.0f ms (min %.0f, max %.0f)" % (what, statistics.median(values), min(values), max(values)))
