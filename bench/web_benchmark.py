#!/usr/bin/env python3
"""Speed, memory and size of the web page beside the native program.

The page is the download as a user gets it (korvidal-VERSION-web.zip,
unpacked into a temporary folder) opened from file:// in Debian's chromium,
headless, through tests/web/browser_driver.js (npm ci --prefix tests/web
first). For each size it writes a DEFS.CON of the "script" shape
(bench/generate_defs.py), then in rounds:

  native  the native program on it, key "a" on standard input, no terminal:
          the wall time from its start to its end
  page    a fresh page: the file chosen in its file input, then the key "a";
          from the page's own clock (performance.now(), noted by the driver
          before the page's scripts run): "prompt", from the file input's
          change event to data-state "key-wait", and "convert", from the key
          going down to data-state "ended"; the renderer process's resident
          memory before the file is chosen and its peak (VmHWM) at the end,
          from /proc; NAMES.H behind the page's link, its SHA-256 checked
          against the native program's

and prints the medians (and the range) of the rounds, the ratio of the
page's conversion to the native run, and the size of the page's folder.

Usage: bench/web_benchmark.py [--package ZIP] [--binary PATH] [--sizes "64 256"]
                              [--runs N] [--dir DIR]
  --package  the zip (default: the one korvidal-*-web.zip in build/web)
  --binary   the native program (default: build/default/src/korvidal)
  --sizes    sizes of DEFS.CON in MiB (default "64 256")
  --runs     rounds per size (default 3)
  --dir      where the files are made (default: $TMPDIR or /tmp)
"""

import argparse
import glob
import hashlib
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, ROOT)
from tests.web import browser  # noqa: E402

MIB = 1024 * 1024
STEP_TIMEOUT_MS = 600000  # a 256 MiB conversion takes seconds; ten minutes is a page that hangs


def descendants(pid):
    """The processes below pid, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def renderers(pid):
    """{pid: (VmRSS, VmHWM) in KiB} of chromium's renderer processes below pid."""
    found = {}
    for child in descendants(pid):
        try:
            with open("/proc/%d/cmdline" % child, "rb") as cmdline:
                if b"--type=renderer" not in cmdline.read():
                    continue
            with open("/proc/%d/status" % child) as status:
                values = dict(line.split(":", 1) for line in status if ":" in line)
            found[child] = (int(values["VmRSS"].split()[0]), int(values["VmHWM"].split()[0]))
        except (OSError, KeyError, ValueError):
            continue
    return found


def native_run(binary, defs, work):
    folder = os.path.join(work, "native")
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, "DEFS.CON")
    if not os.path.exists(target):
        os.symlink(defs, target)
    started = time.perf_counter()
    completed = subprocess.run([binary], cwd=folder, input=b"a", stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               start_new_session=True, timeout=600)
    wall = time.perf_counter() - started
    if completed.returncode != 0:
        raise SystemExit("the native program ended with %d" % completed.returncode)
    with open(os.path.join(folder, "NAMES.H"), "rb") as names:
        digest = hashlib.sha256(names.read()).hexdigest()
    return wall, digest


def page_run(driver, url, defs):
    driver.open(url)
    idle = renderers(driver.process.pid)
    shown = driver.request("choose", path=defs, timeout=STEP_TIMEOUT_MS)
    if shown["state"] != "key-wait":
        raise SystemExit("the page shows no prompt after the file was chosen: %r" % shown["state"])
    shown = driver.request("press", key="a", timeout=STEP_TIMEOUT_MS, names="none")
    peak = renderers(driver.process.pid)  # before the link's bytes are read back, which takes memory too
    shown["names_digest"] = driver.request("look", names="digest")["names_digest"]
    if (shown["state"], shown["exit_code"]) != ("ended", "0"):
        raise SystemExit("the page's run ended in state %r, exit code %r" % (shown["state"], shown["exit_code"]))
    marks = driver.request("marks")["marks"]

    def first(what, after=0.0):
        return next(mark["at"] for mark in marks if mark["what"] == what and mark["at"] >= after)

    chosen = first("chosen")
    prompt = first("key-wait", chosen)
    key = first("key", prompt)
    ended = first("ended", key)
    live = [pid for pid in peak if pid in idle] or list(peak)
    return {
        "prompt": (prompt - chosen) / 1000,
        "convert": (ended - key) / 1000,
        "idle_kib": max(idle[pid][0] for pid in live if pid in idle) if idle else 0,
        "peak_kib": max(peak[pid][1] for pid in live),
        "names": shown["names_digest"],
    }


def spread(values, form="%.3f"):
    return (form + " (" + form + "-" + form + ")") % (statistics.median(values), min(values), max(values))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--package")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "default", "src", "korvidal"))
    parser.add_argument("--sizes", default="64 256")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--dir", default=os.environ.get("TMPDIR", "/tmp"))
    options = parser.parse_args()
    package = options.package
    if not package:
        found = glob.glob(os.path.join(ROOT, "build", "web", "korvidal-*-web.zip"))
        if len(found) != 1:
            raise SystemExit("no single korvidal-*-web.zip in build/web (cmake --build --preset web --target package)")
        package = found[0]
    for need in (browser.NEEDS_NODE, browser.NEEDS_CHROMIUM, browser.NEEDS_PLAYWRIGHT):
        if browser.missing() == need:
            raise SystemExit(need)

    work = tempfile.mkdtemp(prefix="korvidal-web-bench-", dir=options.dir)
    driver = None
    try:
        with zipfile.ZipFile(package) as archive:
            archive.extractall(os.path.join(work, "page"))
        [top] = os.listdir(os.path.join(work, "page"))
        folder = os.path.join(work, "page", top)
        files = sorted(os.listdir(folder))
        folder_bytes = sum(os.path.getsize(os.path.join(folder, name)) for name in files)
        print("KORVIDAL web benchmark: %s, %s, %d CPUs" % (time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()),
                                                         platform.platform(), os.cpu_count()))
        print("page: %s (%s)" % (os.path.basename(package), ", ".join(files)))
        print("page folder: %d bytes (%.3f MiB)" % (folder_bytes, folder_bytes / MIB))
        print("chromium: %s" % subprocess.run([browser.chromium(), "--version"], stdout=subprocess.PIPE,
                                              stderr=subprocess.DEVNULL, text=True).stdout.strip())
        print("native: %s; rounds: %d" % (options.binary, options.runs))
        print()
        driver = browser.Browser()
        url = "file://" + os.path.join(folder, "index.html")
        print("%9s  %-16s %-24s %-24s %-22s %-22s %s" % ("DEFS.CON", "native s", "page convert s", "page/native",
                                                         "prompt s", "renderer peak MiB", "peak - idle MiB"))
        for size in (int(word) for word in options.sizes.split()):
            defs = os.path.join(work, "DEFS-%dMiB.CON" % size)
            subprocess.run([sys.executable, os.path.join(HERE, "generate_defs.py"), "--shape", "script",
                            str(size * MIB), defs], check=True)
            natives, pages = [], []
            for _ in range(options.runs):
                wall, digest = native_run(options.binary, defs, work)
                natives.append(wall)
                run = page_run(driver, url, defs)
                if run["names"]["sha256"] != digest:
                    raise SystemExit("the page's NAMES.H differs from the native program's (%d MiB)" % size)
                pages.append(run)
                driver.request("close")
            shutil.rmtree(os.path.join(work, "native"))
            converts = [run["convert"] for run in pages]
            ratios = [run["convert"] / wall for run, wall in zip(pages, natives)]
            peaks = [run["peak_kib"] / 1024 for run in pages]
            grown = [(run["peak_kib"] - run["idle_kib"]) / 1024 for run in pages]
            print("%5d MiB  %-16s %-24s %-24s %-22s %-22s %s" % (
                size, spread(natives), spread(converts), spread(ratios, "%.2f"),
                spread([run["prompt"] for run in pages]), spread(peaks, "%.0f"), spread(grown, "%.0f")))
            print("%9s  limits: page/native under 3; prompt under 0.5 s; memory under %d MiB (2 x size + 32)"
                  % ("", 2 * size + 32))
            os.remove(defs)
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
