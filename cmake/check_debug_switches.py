#!/usr/bin/env python3
"""Every debug switch the library reads has its row in the library's table
(services/debugswitches.hpp), is read by its name, and the row's folders
are the folders whose code reads it.

A read is a switch number or a table name in a read of the switches:
pqdebg()(n), debg(n) or debug(n) of a folder's own helper, or a constant
kDebug<Name> of the table.  Faults, one a line with file and line:
  - a number without a row, a name that is no row's, a read in a folder
    its row does not name;
  - a read by the bare number, not the row's name;
  - (the whole tree only) a row naming a folder whose code does not read it.
Test, benchmark and fuzz code is left out: it sets switches by the numbers
users write.  Comments and the insides of string literals are no reads.

Usage: check_debug_switches.py SOURCE_DIR [FILE...]
With files, only those are scanned (each as in the folder its first path
part names, relative to SOURCE_DIR).  Prints one line a fault and exits 1
when there is any."""
import os
import re
import sys

ROW = re.compile(r'X\((\w+),\s*(\d+),\s*"([a-z ]*)"')
NUMBER = re.compile(r'(?:pqdebg\(\)|\bdebg|\bdebug)\(\s*(\d+)\s*[)+\-]')
NAME = re.compile(r'\bkDebug([A-Z]\w*)\b')
SKIP_PARTS = {"tests", "bench", "fuzz", "build", ".git", "tools"}
TABLE = os.path.join("services", "debugswitches.hpp")


def rows(source):
    text = open(os.path.join(source, TABLE), encoding="utf-8").read()
    by_number, by_name = {}, {}
    for name, number, folders in ROW.findall(text):
        by_number[int(number)] = (name, folders.split())
        by_name[name] = int(number)
    return by_number, by_name


def files(source):
    for folder in sorted(os.listdir(source)):
        top = os.path.join(source, folder)
        if not os.path.isdir(top) or folder in SKIP_PARTS or folder.startswith(("build", ".")):
            continue
        for d, subdirs, names in os.walk(top):
            subdirs[:] = sorted(s for s in subdirs if s not in SKIP_PARTS)
            for n in sorted(names):
                if n.endswith((".cpp", ".hpp")):
                    yield os.path.relpath(os.path.join(d, n), source)


def code_of(line):
    """The line's code: its comment (a // outside a literal) cut off and
    the insides of its string literals blanked."""
    out, quoted, i = [], False, 0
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
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    source = sys.argv[1]
    by_number, by_name = rows(source)
    whole_tree = len(sys.argv) == 2
    paths = sys.argv[2:] or list(files(source))
    readers = {n: set() for n in by_number}
    faults = []
    for rel in paths:
        full = rel if os.path.isabs(rel) else os.path.join(source, rel)
        folder = os.path.relpath(full, source).split(os.sep)[0] if not os.path.isabs(rel) else rel.split(os.sep)[-2]
        if full.endswith(TABLE):
            continue
        for k, line in enumerate(open(full, encoding="utf-8", errors="replace"), 1):
            code = code_of(line)
            numbers = [int(n) for n in NUMBER.findall(code)]
            if numbers:
                faults.append(f"{rel}:{k}: debug switch {numbers[0]} is read by its number, not its name")
            reads = list(numbers)
            for name in NAME.findall(code):
                if name not in by_name:
                    faults.append(f"{rel}:{k}: kDebug{name} is no row of the debug switch table")
                else:
                    reads.append(by_name[name])
            for n in reads:
                if n not in by_number:
                    faults.append(f"{rel}:{k}: debug switch {n} is read but has no row in the table")
                    continue
                readers[n].add(folder)
                if folder not in by_number[n][1]:
                    faults.append(f"{rel}:{k}: debug switch {n} ({by_number[n][0]}) is read in {folder}/, "
                                  f"which its row does not name")
    if whole_tree:
        for n, (name, folders) in sorted(by_number.items()):
            for folder in folders:
                if folder not in readers[n]:
                    faults.append(f"{TABLE}: debug switch {n} ({name}) names {folder}/, whose code does not read it")
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} faults: reads of debug switches the table does not account for")
        return 1
    print("every read of a debug switch has its row and names it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
