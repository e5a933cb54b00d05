#!/usr/bin/env python3
"""Every debug switch the library reads has its row in the library's table
(services/debugswitches.hpp), and the row names the folder that reads it.

A read is a switch number or a table name in a read of the switches:
pqdebg()(n), debg(n) or debug(n) of a folder's own helper, or a constant
kDebug<Name> of the table.  Test, benchmark and fuzz code is left out.

Usage: check_debug_switches.py SOURCE_DIR [FILE...]
With files, only those are scanned (each as in the folder its first path
part names, relative to SOURCE_DIR).  Prints one line a fault and exits 1
when there is any."""
import os
import re
import sys

ROW = re.compile(r'X\((\w+), (\d+), "([a-z ]+)"')
NUMBER = re.compile(r'(?:pqdebg\(\)|\bdebg|\bdebug)\((\d+)\)')
NAME = re.compile(r'\bkDebug([A-Z]\w*)\b')
SKIP_PARTS = {"tests", "bench", "fuzz", "build", ".git", "tools"}


def rows(source):
    text = open(os.path.join(source, "services", "debugswitches.hpp"), encoding="utf-8").read()
    by_number, by_name = {}, {}
    for name, number, folders in ROW.findall(text):
        by_number[int(number)] = (name, folders.split())
        by_name[name] = int(number)
    return by_number, by_name


def files(source):
    for folder in sorted(os.listdir(source)):
        top = os.path.join(source, folder)
        if not os.path.isdir(top) or folder in SKIP_PARTS or folder.startswith("."):
            continue
        for d, subdirs, names in os.walk(top):
            subdirs[:] = [s for s in subdirs if s not in SKIP_PARTS]
            for n in names:
                if n.endswith((".cpp", ".hpp")):
                    yield os.path.relpath(os.path.join(d, n), source)


def main():
    source = sys.argv[1]
    by_number, by_name = rows(source)
    paths = sys.argv[2:] or list(files(source))
    faults = 0
    for rel in paths:
        full = rel if os.path.isabs(rel) else os.path.join(source, rel)
        folder = os.path.relpath(full, source).split(os.sep)[0] if not os.path.isabs(rel) else rel.split(os.sep)[-2]
        if full.endswith(os.path.join("services", "debugswitches.hpp")):
            continue
        for k, line in enumerate(open(full, encoding="utf-8", errors="replace"), 1):
            if line.lstrip().startswith("//"):
                continue
            reads = [int(n) for n in NUMBER.findall(line)]
            for name in NAME.findall(line):
                if name not in by_name:
                    print(f"{rel}:{k}: kDebug{name} is no row of the debug switch table")
                    faults += 1
                else:
                    reads.append(by_name[name])
            for n in reads:
                if n not in by_number:
                    print(f"{rel}:{k}: debug switch {n} is read but has no row in the table")
                    faults += 1
                elif folder not in by_number[n][1]:
                    print(f"{rel}:{k}: debug switch {n} ({by_number[n][0]}) is read in {folder}/, "
                          f"which its row does not name")
                    faults += 1
    if faults:
        print(f"{faults} reads of debug switches the table does not account for")
        return 1
    print("every read of a debug switch has its row")
    return 0


if __name__ == "__main__":
    sys.exit(main())
