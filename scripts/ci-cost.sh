#!/usr/bin/env bash
# Prints what the last scripts/run-tests.sh cost: per build the wall time and
# CPU-seconds (user + system, compiler and linker processes included) of its
# configure and build steps, and per test label its wall time, its number of
# tests and the sum of their times; then, from Ninja's log, the seconds spent
# compiling and linking each top folder (a sum of job times, so it counts
# waiting for a loaded machine too).
#
#   scripts/ci-cost.sh [<build dir>...]      (default: build build-sanitize)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- build build-sanitize
exec python3 - "$@" <<'EOF'
import os
import sys
import xml.etree.ElementTree as ET

dirs = sys.argv[1:]


def steps(d):
    out = []
    try:
        with open(os.path.join(d, "ci-cost", "times")) as f:
            for line in f:
                parts = line.split()
                if len(parts) == 4:
                    out.append((parts[0], float(parts[1]), float(parts[2]) + float(parts[3])))
    except OSError:
        pass
    return out


def junit(path):
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    cases = root.iter("testcase")
    n = 0
    total = 0.0
    failed = 0
    for c in cases:
        n += 1
        total += float(c.get("time", "0") or 0)
        if c.find("failure") is not None or c.find("error") is not None:
            failed += 1
    return n, total, failed


found = False
print("%-16s %-16s %10s %12s" % ("build", "step", "wall s", "CPU s"))
for d in dirs:
    rows = steps(d)
    if not rows:
        print("%-16s (no timings: run scripts/run-tests.sh)" % d)
        continue
    found = True
    for name, wall, cpu in rows:
        if name.startswith("test-"):
            continue
        print("%-16s %-16s %10.1f %12.1f" % (d, name, wall, cpu))
    cpu = sum(c for n, w, c in rows if not n.startswith("test-"))
    wall = sum(w for n, w, c in rows if not n.startswith("test-"))
    print("%-16s %-16s %10.1f %12.1f" % (d, "configure+build", wall, cpu))
print()
print("%-16s %-8s %10s %12s %7s %14s" % ("build", "label", "wall s", "CPU s", "tests", "sum of tests s"))
for d in dirs:
    for name, wall, cpu in steps(d):
        if not name.startswith("test-"):
            continue
        label = name[5:]
        j = junit(os.path.join(d, "ci-cost", label + ".xml"))
        n, total, failed = j if j else (0, 0.0, 0)
        extra = " (%d failed)" % failed if failed else ""
        print("%-16s %-8s %10.1f %12.1f %7d %14.1f%s" % (d, label, wall, cpu, n, total, extra))
try:
    with open(os.path.join(dirs[0], "ci-cost", "total")) as f:
        print("\nwhole run (both builds side by side): %s s" % f.read().split()[1])
except (OSError, IndexError):
    pass

for d in dirs:
    log = os.path.join(d, ".ninja_log")
    if not os.path.exists(log):
        continue
    # The last entry of each output: start and end in ms.
    last = {}
    with open(log) as f:
        for line in f:
            if line.startswith("#"):
                continue
            parts = line.rstrip("\n").split("\t")
            if len(parts) >= 4:
                last[parts[3]] = (int(parts[0]), int(parts[1]))
    folders = {}
    for out, (start, end) in last.items():
        if not (out.endswith(".o") or "." not in os.path.basename(out) or out.endswith(".a")):
            continue
        parts = out.split("/")
        folder = parts[0]
        if folder == "programs" and len(parts) > 1:
            folder = "programs/" + parts[1]
        folders[folder] = folders.get(folder, 0.0) + (end - start) / 1000.0
    if folders:
        print("\n%s: compile and link job seconds by folder" % d)
        for folder, secs in sorted(folders.items(), key=lambda kv: -kv[1]):
            print("  %-22s %8.1f" % (folder, secs))
sys.exit(0 if found else 1)
EOF
