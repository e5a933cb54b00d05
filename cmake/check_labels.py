#!/usr/bin/env python3
"""Fails, naming them, on the CTests of a build tree that do not carry
exactly one of the labels unit, program and model (cmake/zv.cmake).

    check_labels.py <ctest> <build dir>
"""
import json
import subprocess
import sys

LABELS = {"unit", "program", "model"}


def main():
    if len(sys.argv) != 3:
        print("usage: check_labels.py <ctest> <build dir>", file=sys.stderr)
        return 2
    ctest, build = sys.argv[1:]
    run = subprocess.run([ctest, "--show-only=json-v1", "--test-dir", build],
                         capture_output=True, text=True)
    if run.returncode != 0:
        print(run.stdout + run.stderr, file=sys.stderr)
        print("ctest could not list the tests", file=sys.stderr)
        return 1
    tests = json.loads(run.stdout).get("tests", [])
    bad = []
    for test in tests:
        labels = []
        for prop in test.get("properties", []):
            if prop.get("name") == "LABELS":
                labels = prop.get("value", [])
        ours = sorted(LABELS.intersection(labels))
        if len(ours) != 1:
            bad.append("%s: %s" % (test["name"], ", ".join(ours) if ours else "no label"))
    for line in bad:
        print(line)
    if bad:
        print("%d of %d tests do not carry exactly one of unit, program, model "
              "(cmake/zv.cmake says how a test gets its label)" % (len(bad), len(tests)))
        return 1
    print("%d tests, each with one of unit, program, model" % len(tests))
    return 0


if __name__ == "__main__":
    sys.exit(main())
