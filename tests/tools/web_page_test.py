#!/usr/bin/env python3
"""The service's web page in a real browser: Debian's chromium, headless, driven by selenium
through chromium-driver, against the service on a free loopback port with --record.

At a phone's size (390 x 844) and a desktop's (1280 x 800): the layout (also at 360 x 640);
names typed, options picked and each kind's button clicked; the recorded request target is the core's build_request_url path and
query, byte for byte (request_url_tool gives them); the picture box shows the served picture
(its pixels); 保存 leaves 炫耀照.jpg with the served bytes in the download folder. Then: the
page's headers carry its policy and it revalidates with 304; keyboard alone makes a picture;
an error page or, with the service stopped, no answer at all empties the box.

usage: web_page_test.py PICTURE_SERVICE REQUEST_URL_TOOL OUTPUT_DIR
OUTPUT_DIR receives the screenshots. Exits 77 (skipped) without chromium, chromedriver or
selenium."""
import http.client
import os
import shutil
import subprocess
import sys
import tempfile
import time

service, url_tool, out_dir = sys.argv[1:4]
try:
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select
except ImportError:
    print("python3-selenium is not installed: skipped")
    sys.exit(77)
chromium = shutil.which("chromium")
chromedriver = shutil.which("chromedriver")
if not chromium or not chromedriver:
    print("chromium or chromium-driver is not installed: skipped")
    sys.exit(77)

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, flush=True)
    return condition


def wait_for(condition, what, timeout=30):
    """Polls condition until it gives something true; None (and a failure) after timeout."""
    end = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            check(False, "timed out waiting for " + what)
            return None
        time.sleep(0.05)


# Names typed: Chinese, markup with quotes, a right-to-left mark, signs that URLs treat
# specially, characters beyond the Basic Multilingual Plane, and the empty name.
NAMES = [
    "张三丰",
    "<script>alert(\"x\")</script>'引'\"号\"",
    "\u200f右到左 abc\u202e",
    "a b/c+&=?#%~_",
    "emoji 😀🎉 王",
    "墨汀QQ3816059471",
    "",
]
BACKGROUND = (0xE3, 0xE3, 0xE3)  # the picture box without a picture (page.css)

kinds = []
for line in subprocess.run([url_tool, "kinds"], capture_output=True, text=True, check=True).stdout.splitlines():
    button, caption, label, items = line.split("\t")
    kinds.append({"button": button, "caption": caption, "label": None if label == "-" else label, "items": int(items)})


def expected_targets(cases):
    """The core's request URLs for (button, index, name) cases, as path and query."""
    lines = "".join("%s\t%d\t%s\n" % (b, i, n.encode().hex()) for b, i, n in cases)
    urls = subprocess.run([url_tool, "urls"], input=lines, capture_output=True, text=True, check=True).stdout
    return ["/" + url.split("/", 3)[3] for url in urls.splitlines()]


work = tempfile.mkdtemp(prefix="web-page-test-")
record = os.path.join(work, "record.tsv")
os.makedirs(out_dir, exist_ok=True)
FAULT = "画不出"  # the service answers 500 with an HTML page for this name
process = subprocess.Popen([service, "--port", "0", "--record", record, "--test-fault", FAULT],
                           stdout=subprocess.PIPE, text=True)
first = process.stdout.readline()
if "listening on" not in first:
    print("the service did not start:", first)
    sys.exit(1)
port = int(first.strip().rsplit(":", 1)[1])
base = "http://127.0.0.1:%d" % port


def recorded():
    try:
        with open(record, encoding="utf-8") as f:
            return [line.split("\t")[0] for line in f.read().splitlines()]
    except FileNotFoundError:
        return []


def get(target, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    connection.request("GET", target, headers=headers or {})
    answer = connection.getresponse()
    body = answer.read()
    connection.close()
    return answer.status, {k.lower(): v for k, v in answer.getheaders()}, body


def browser(download_dir, width, height):
    options = webdriver.ChromeOptions()
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--lang=zh-CN", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {"download.default_directory": download_dir,
                                              "download.prompt_for_download": False})
    driver = webdriver.Chrome(options=options, service=Service(chromedriver))
    driver.set_page_load_timeout(60)
    driver.set_script_timeout(60)
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": width < 800})
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": download_dir})
    return driver


def type_name(driver, name):
    box = driver.find_element(By.ID, "name")
    box.clear()
    if all(ord(c) <= 0xFFFF for c in name):
        box.send_keys(name)
    else:  # chromium-driver types characters of the Basic Multilingual Plane only
        driver.execute_script("arguments[0].value = arguments[1];"
                              "arguments[0].dispatchEvent(new Event('input', {bubbles: true}));", box, name)
    check(box.get_attribute("value") == name, "the name box holds %r" % name)


def kind_button(driver, caption):
    return driver.find_element(By.XPATH, "//button[contains(@class,'kind') and normalize-space()='%s']" % caption)


def list_for(driver, label):
    for element in driver.find_elements(By.TAG_NAME, "label"):
        if element.text == label:
            return Select(driver.find_element(By.ID, element.get_attribute("for")))
    check(False, "a list labelled %s" % label)
    return None


# How far the picture box's pixels lie from the served picture stretched over it, and from the
# empty box: a screenshot of the box and the served bytes, both decoded by the browser, the
# served picture drawn over the box's background at the screenshot's size. The served bytes come
# from the browser's cache.
COMPARE = """
const [shot, target, background, done] = arguments;
(async () => {
  const seen = await createImageBitmap(new Blob([Uint8Array.from(atob(shot), c => c.charCodeAt(0))]));
  const W = seen.width, H = seen.height;
  const pixels = (bitmap) => {
    const g = new OffscreenCanvas(W, H).getContext('2d');
    g.fillStyle = `rgb(${background.join(',')})`;
    g.fillRect(0, 0, W, H);
    if (bitmap) g.drawImage(bitmap, 0, 0, W, H);
    return g.getImageData(0, 0, W, H).data;
  };
  const a = pixels(seen);
  const served = target ? pixels(await createImageBitmap(await (await fetch(target, {cache: 'force-cache'})).blob())) : null;
  let toServed = 0, toEmpty = 0;
  for (let i = 0; i < a.length; i += 4) {
    for (let c = 0; c < 3; ++c) {
      if (served) toServed += Math.abs(a[i + c] - served[i + c]);
      toEmpty += Math.abs(a[i + c] - background[c]);
    }
  }
  done([toServed / (W * H * 3), toEmpty / (W * H * 3)]);
})().catch(e => done(String(e)));
"""


def box_distances(driver, target):
    """The picture when one is shown, else the whole box."""
    shot = driver.find_element(By.ID, "picture" if target else "box").screenshot_as_base64
    return driver.execute_async_script(COMPARE, shot, target, list(BACKGROUND))


def picture_shown(driver, alt):
    state = driver.execute_script(
        "const i = document.getElementById('picture');"
        "return [i.hidden, i.complete && i.naturalWidth > 0, i.alt, i.getAttribute('src') || ''];")
    return not state[0] and state[1] and state[2] == alt and state[3].startswith("blob:")


ELEMENTS = "return document.getElementsByTagName('*').length"


def click_and_check(driver, kind, name, index, what, elements):
    """Clicks a kind's button; the request must be the core's and its picture shown, and the
    name must not have become markup (the document keeps its elements)."""
    expected = expected_targets([(kind["button"], index, name)])[0]
    before = len(recorded())
    button = kind_button(driver, kind["caption"])
    driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", button)
    button.click()
    lines = wait_for(lambda: len(recorded()) > before and recorded(), "the request of " + what)
    if not lines:
        return None
    check(lines[before] == expected, "%s: request %r, the core's %r" % (what, lines[before], expected))
    alt = kind["caption"] + ("：" + name if name else "")
    if not wait_for(lambda: picture_shown(driver, alt), "the picture of " + what):
        return expected
    check(driver.execute_script(ELEMENTS) == elements, "%s: the name added no element" % what)
    driver.execute_script("document.getElementById('box').scrollIntoView({block: 'start'})")
    distances = box_distances(driver, expected)
    if check(isinstance(distances, list), "%s: comparing pixels: %s" % (what, distances)):
        to_served, to_empty = distances
        print("%s: distance %.2f, from empty %.2f" % (what, to_served, to_empty))
        check(to_served < 10 and to_empty > 3 * to_served + 10,
              "%s: the box shows the served picture (mean distance %.1f, from the empty box %.1f)"
              % (what, to_served, to_empty))
    return expected


# The page's layout at the current size: nothing wider than the screen; on a phone the picture
# box as wide as the screen but for the margins and every control thumb-sized; on a wide screen
# the box at the program's 576 x 544 with the panel to its right.
LAYOUT = """
const box = document.getElementById('box').getBoundingClientRect();
const panel = document.querySelector('.panel').getBoundingClientRect();
const controls = [...document.querySelectorAll('input, select, button:not([hidden]), a.button')];
return [document.documentElement.scrollWidth, innerWidth, box.width, box.height, box.right <= panel.left,
        Math.min(...controls.map(c => c.getBoundingClientRect().height))];
"""


def check_layout(driver, what):
    scroll_width, width, box_width, box_height, side_by_side, lowest = driver.execute_script(LAYOUT)
    check(scroll_width <= width, "%s: nothing is wider than the screen (%d > %d)" % (what, scroll_width, width))
    if width < 800:
        check(box_width >= width - 24 and not side_by_side and lowest >= 44,
              "%s: one column, the box %dpx wide, controls at least %dpx high" % (what, box_width, lowest))
    else:
        check(round(box_width) == 576 and round(box_height) == 544 and side_by_side,
              "%s: the box is %dx%d with the panel beside it" % (what, box_width, box_height))


def downloaded(folder, name):
    path = os.path.join(folder, name)
    partial = [f for f in os.listdir(folder) if f.endswith(".crdownload")]
    return path if os.path.exists(path) and not partial else None


try:
    # The page's headers: its policy, no sniffing, a validator that gives 304, and its weight.
    weight = 0
    for target, kind in (("/", "text/html"), ("/page.css", "text/css"), ("/page.js", "text/javascript")):
        status, headers, body = get(target)
        weight += len(body)
        check(status == 200 and headers.get("content-type", "").startswith(kind), "%s is %s" % (target, kind))
        policy = headers.get("content-security-policy", "")
        check("default-src 'self'" in policy and "img-src 'self' blob:" in policy and "unsafe" not in policy,
              "%s carries the policy: %r" % (target, policy))
        check(headers.get("x-content-type-options") == "nosniff", "%s is not to be sniffed" % target)
        etag = headers.get("etag", "")
        again, _, again_body = get(target, {"If-None-Match": etag})
        check(etag and again == 304 and again_body == b"", "%s revalidates with 304 (%d)" % (target, again))
    status, _, shared = get("/?from=share")
    check(status == 200 and shared == get("/")[2], "a query on the page's address gives the same page")
    check(weight < 40 * 1024, "the page weighs %d bytes, under 40 KB" % weight)
    print("page weight: %d bytes" % weight)

    for size_index, (width, height) in enumerate(((390, 844), (1280, 800))):
        what_size = "%dx%d" % (width, height)
        downloads = os.path.join(work, "downloads-" + what_size)
        os.makedirs(downloads)
        driver = browser(downloads, width, height)
        try:
            driver.get(base + "/")
            check(driver.execute_script("return innerWidth") == width, "%s: the viewport is %d wide" % (what_size, width))
            # Each kind with its own name and option; across both sizes every name and every
            # list's items are sent.
            check_layout(driver, what_size)
            if width < 800:  # the narrowest phones the page is made for
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                       {"width": 360, "height": 640, "deviceScaleFactor": 1, "mobile": True})
                check_layout(driver, "360x640")
                driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                       {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": True})
            elements = driver.execute_script(ELEMENTS)
            last = None
            for i, kind in enumerate(kinds):
                name = NAMES[(i + 3 * size_index) % len(NAMES)]
                type_name(driver, name)
                index = -1
                if kind["label"]:
                    index = (i + size_index) % kind["items"]
                    select = list_for(driver, kind["label"])
                    select.select_by_index(index)
                last = click_and_check(driver, kind, name, index, "%s %s %r" % (what_size, kind["button"], name),
                                       elements)
            # The policy holds: a script put in by hand does not run.
            driver.execute_script("const s = document.createElement('script'); s.textContent = 'window.ran = 1';"
                                  "document.body.append(s);")
            check(driver.execute_script("return window.ran === undefined"), what_size + ": inline script is refused")

            driver.execute_script("window.scrollTo(0, 0)")
            driver.save_screenshot(os.path.join(out_dir, "page-%s.png" % what_size))

            # 保存: the very bytes that were shown, under the program's file name.
            driver.find_element(By.ID, "save").click()
            path = wait_for(lambda: downloaded(downloads, "炫耀照.jpg"), what_size + ": 炫耀照.jpg downloaded")
            if path and last:
                _, _, served = get(last)
                with open(path, "rb") as f:
                    saved = f.read()
                check(saved == served and len(saved) > 0, "%s: 炫耀照.jpg holds the served %d bytes (%d)"
                      % (what_size, len(served), len(saved)))
        finally:
            driver.quit()

    # Keyboard alone: Tab to the name, type, Tab to a list and pick with the arrow keys, Tab to
    # a kind's button and press Enter.
    downloads = os.path.join(work, "downloads-keyboard")
    os.makedirs(downloads)
    driver = browser(downloads, 390, 844)
    try:
        driver.get(base + "/")
        active = lambda: driver.switch_to.active_element.get_attribute("id") or driver.switch_to.active_element.text

        def tab_to(goal):
            for _ in range(40):
                if active() == goal:
                    return True
                ActionChains(driver).send_keys(Keys.TAB).perform()
            return check(False, "Tab reaches %s" % goal)

        if tab_to("name"):
            ActionChains(driver).key_down(Keys.CONTROL).send_keys("a").key_up(Keys.CONTROL).send_keys("李雷").perform()
        tab_to("list-1")
        ActionChains(driver).send_keys(Keys.ARROW_DOWN).send_keys(Keys.ARROW_DOWN).perform()
        kind = next(k for k in kinds if k["button"] == "按钮8")
        tab_to(kind["caption"])
        before = len(recorded())
        ActionChains(driver).send_keys(Keys.ENTER).perform()
        expected = expected_targets([("按钮8", 2, "李雷")])[0]
        lines = wait_for(lambda: len(recorded()) > before and recorded(), "the keyboard's request")
        if lines:
            check(lines[before] == expected, "keyboard: request %r, the core's %r" % (lines[before], expected))
        wait_for(lambda: picture_shown(driver, kind["caption"] + "：李雷"), "the keyboard's picture")

        # An answer that is no picture (the service's error page) empties the box, and 保存
        # still saves its bytes as they came, as the program does.
        before = len(recorded())
        type_name(driver, FAULT)
        kind_button(driver, kind["caption"]).click()
        lines = wait_for(lambda: len(recorded()) > before and recorded(), "the failing request")
        wait_for(lambda: driver.find_element(By.ID, "status").text == "收到的不是图片", "the page to say so")
        check(driver.execute_script("const i = document.getElementById('picture'); return i.hidden && !i.getAttribute('src');"),
              "an error page empties the box")
        driver.find_element(By.ID, "save").click()
        path = wait_for(lambda: downloaded(downloads, "炫耀照.jpg"), "the error page saved")
        if path and lines:
            status, _, served = get(lines[before])
            with open(path, "rb") as f:
                check(status == 500 and f.read() == served, "保存 keeps the error page's bytes as they came")

        # Nothing comes back once the service has stopped: the box empties.
        process.terminate()
        process.wait(timeout=30)
        type_name(driver, "王五")
        kind_button(driver, kind["caption"]).click()
        wait_for(lambda: driver.execute_script(
            "const i = document.getElementById('picture'); return i.hidden && !i.getAttribute('src');"),
            "the box to empty")
        driver.execute_script("document.getElementById('box').scrollIntoView({block: 'start'})")
        distances = box_distances(driver, "")
        check(isinstance(distances, list) and distances[1] < 3, "the empty box shows its background: %s" % distances)
        check(driver.find_element(By.ID, "status").text != "", "the page says that nothing came")
    finally:
        driver.quit()
except WebDriverException as e:
    check(False, "the browser: %s" % e)
finally:
    if process.poll() is None:
        process.terminate()
        process.wait(timeout=30)
    shutil.rmtree(work, ignore_errors=True)

if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("the web page works in chromium")
