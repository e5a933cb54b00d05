#!/usr/bin/env python3
"""Fails, naming file and line, where the code and the table of debug
switches (services/debugswitches.hpp) part ways.

Every folder reads a debug switch by its name, kDebug<Name>: a read by a
bare number (pqdebg()(124), debg(47) on a reference to the switches) is a
fault, and so is a name the table has no row for.  Each row's folder column
lists exactly the folders whose code names the switch: a folder that reads
a switch its row does not list, and a listed folder that no longer reads
it, are faults.  Test code, benchmarks and fuzz targets set switches by the
numbers users write and are not scanned.

    check_debug_switches.py <source dir>

The source dir holds services/debugswitches.hpp and the folders; the
test's fixture is such a directory of its own.
"""
import os
import re
import sys

ROW = re.compile(r'X\((\w+),\s*(\d+),\s*"([^"]*)"')
NAME = re.compile(r"\bkDebug([A-Z]\w*)")
# A read by number: the module's call operator, or a reference to the
# module (debg, debug, a parameter of type Pqdebg) called with a literal.
BARE = re.compile(r"\b(?:pqdebg\(\)|debg|debug)\s*\(\s*\d+\s*[)+\-]")
SKIPPED_DIRS = {".git", "tests", "bench", "fuzz", "build", "docs", "cmake", "scripts", "examples"}
TABLE = os.path.join("services", "debugswitches.hpp")


def code_of(line):
    """The line's code: its comment (a // outside a literal) cut off, the
    insides of its string literals blanked."""
    out, quoted = [], False
    i = 0
    while i < len(line):
        c = line[i]
        if quoted:
            if c == "\\":
                i += 2
                continue
            if c == '"':
                quoted = False
                out.append(c)
        elif c == '"':
            quoted = True
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    root = sys.argv[1]
    rows = {}
    with open(os.path.join(root, TABLE), encoding="utf-8") as f:
        for m in ROW.finditer(f.read()):
            rows[m.group(1)] = (int(m.group(2)), set(m.group(3).split()))
    faults = []
    readers = {name: set() for name in rows}
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build"))
        for name in sorted(files):
            if not name.endswith((".cpp", ".hpp")):
                continue
            path = os.path.join(top, name)
            rel = os.path.relpath(path, root)
            if rel == TABLE:
                continue
            folder = rel.split(os.sep)[0]
            with open(path, encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    code = code_of(line)
                    if BARE.search(code):
                        faults.append(f"{rel}:{number}: a debug switch read by its number")
                    for m in NAME.finditer(code):
                        if m.group(1) not in rows:
                            faults.append(f"{rel}:{number}: kDebug{m.group(1)} is no row of the table")
                        else:
                            readers[m.group(1)].add(folder)
    for name, (number, folders) in sorted(rows.items(), key=lambda r: r[1][0]):
        for folder in sorted(readers[name] - folders):
            faults.append(f"{TABLE}: switch {number} ({name}) is read in {folder}, which its row does not list")
        for folder in sorted(folders - readers[name]):
            faults.append(f"{TABLE}: switch {number} ({name}) lists {folder}, whose code does not read it")
    for fault in faults:
        print("FAULT " + fault)
    print(f"{len(rows)} switches, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
