#!/usr/bin/env python3
"""Runs every example of docs/USING.md, so that the guide cannot go stale.

    check_using.py <USING.md> <examples dir> <work dir> <program>=<binary> ...

Each fenced block whose info string begins "cmf" or "synthdb" is run:

    ```cmf <example> [key=value ...]
    <Command-file lines>
    ```

copies examples/<example> into a fresh folder under the work dir and runs
the example's program there on a Command file made from the block: the
block itself (the default), or the shipped Command file with the block's
lines put after the last line (add), before or after the first line that
begins with a text (before="...", after="..."), or in place of it
(replace="...").  The keys that follow say what the run must do:

    exit=<n>        its exit code (default 0)
    log="<text>"    a text the log or the terminal output holds (repeatable)
    nolog="<text>"  a text neither holds (repeatable)
    file=<name>     a file the folder holds after the run (repeatable)
    nofile=<name>   a file it does not hold (repeatable)
    program=<p>     the program (default: the example's name up to a "-")
    keep=<folder>   keep a copy of the folder after the run under that name
    in=<folder>     run in a copy of the folder an earlier block wrote or
                    kept instead of a copy of examples/<example>

    ```synthdb out=<folder> [exit=<n>] [file=<name> ...]
    build/standin/synthdb <arguments>
    ```

runs synthdb with the block's arguments (split as a shell would, never
through a shell; "--out <folder>" names a folder under the work dir) and
checks its exit code and files.  The whole check fails when a block fails
or when the guide holds no block at all.
"""
import os
import shlex
import shutil
import subprocess
import sys


def parse_info(info):
    words = shlex.split(info)
    kind, rest = words[0], words[1:]
    target = None
    keys = {}
    for w in rest:
        if "=" in w:
            k, v = w.split("=", 1)
            keys.setdefault(k, []).append(v)
        elif target is None:
            target = w
        else:
            keys.setdefault(w, []).append("")
    return kind, target, keys


def blocks(text):
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("```") and line[3:].split(" ")[0] in ("cmf", "synthdb"):
            start = i + 1
            j = start
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            yield start, line[3:], lines[start:j]
            i = j + 1
        else:
            i += 1


def one(keys, name, default=None):
    v = keys.get(name)
    return v[-1] if v else default


def command_file(shipped, body, keys):
    if "add" in keys:
        return shipped.rstrip("\n").split("\n") + body
    for mode in ("before", "after", "replace"):
        anchor = one(keys, mode)
        if anchor is None:
            continue
        old = shipped.rstrip("\n").split("\n")
        for k, line in enumerate(old):
            if line.startswith(anchor):
                if mode == "before":
                    return old[:k] + body + old[k:]
                if mode == "after":
                    return old[:k + 1] + body + old[k + 1:]
                return old[:k] + body + old[k + 1:]
        raise ValueError(f'no line of the shipped Command file begins with "{anchor}"')
    return body


def check_outcome(where, rc, keys, folder, texts):
    faults = []
    want = int(one(keys, "exit", "0"))
    if rc != want:
        faults.append(f"exit code {rc}, not {want}")
    for t in keys.get("log", []):
        if not any(t in x for x in texts):
            faults.append(f'"{t}" is not in the log or the terminal output')
    for t in keys.get("nolog", []):
        if any(t in x for x in texts):
            faults.append(f'"{t}" is in the log or the terminal output')
    for f in keys.get("file", []):
        if not os.path.exists(os.path.join(folder, f)):
            faults.append(f"no file {f}")
    for f in keys.get("nofile", []):
        if os.path.exists(os.path.join(folder, f)):
            faults.append(f"file {f} is there")
    return [f"{where}: {x}" for x in faults]


def read(path):
    try:
        with open(path, encoding="latin-1") as f:
            return f.read()
    except OSError:
        return ""


def main(argv):
    if len(argv) < 4:
        print(__doc__)
        return 2
    doc, examples, work = (os.path.abspath(a) for a in argv[1:4])
    programs = {p: os.path.abspath(b) for p, b in (a.split("=", 1) for a in argv[4:])}
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    text = read(doc)
    faults = []
    count = 0
    for line, info, body in blocks(text):
        count += 1
        where = f"{os.path.basename(doc)}:{line}"
        kind, target, keys = parse_info(info)
        if kind == "synthdb":
            out = one(keys, "out")
            args = shlex.split(" ".join(body))
            if not args or os.path.basename(args[0]) != "synthdb" or out is None:
                faults.append(f"{where}: a synthdb block needs out= and a synthdb command")
                continue
            args = [programs["synthdb"]] + [
                os.path.join(work, a) if i > 0 and args[i] == out and args[i - 1] == "--out" else a
                for i, a in enumerate(args[1:], start=1)]
            # Paths of the project (the manifests) are taken from the project's root.
            root = os.path.dirname(os.path.abspath(examples))
            r = subprocess.run(args, cwd=root, capture_output=True, text=True, errors="replace")
            faults += check_outcome(where, r.returncode, keys, os.path.join(work, out), [r.stdout + r.stderr])
            print(f"{where}: synthdb, exit code {r.returncode}")
            continue
        program = one(keys, "program", (target or "").split("-")[0])
        if program not in programs:
            faults.append(f"{where}: no binary for program {program}")
            continue
        folder = os.path.join(work, f"line{line}-{target}")
        source = os.path.join(work, one(keys, "in")) if "in" in keys else os.path.join(examples, target)
        shipped_cmf = os.path.join(source, f"{program}.cmf")
        if not os.path.isdir(source):
            faults.append(f"{where}: no folder {source} to run in")
            continue
        shutil.copytree(source, folder)
        try:
            lines = command_file(read(shipped_cmf), body, keys)
        except ValueError as e:
            faults.append(f"{where}: {e}")
            continue
        cmf = os.path.join(folder, f"{program}.cmf")
        with open(cmf, "w") as f:
            f.write("\n".join(lines) + "\n")
        r = subprocess.run([programs[program], "-cmf", f"{program}.cmf"], cwd=folder, stdin=subprocess.DEVNULL,
                           capture_output=True, text=True, errors="replace")
        log = read(os.path.join(folder, f"{program}.log"))
        faults += check_outcome(where, r.returncode, keys, folder, [log, r.stdout + r.stderr])
        if "keep" in keys:
            shutil.copytree(folder, os.path.join(work, one(keys, "keep")))
        print(f"{where}: {program} on {target}, exit code {r.returncode}")
    if count == 0:
        faults.append(f"{doc}: no cmf or synthdb block found")
    for f in faults:
        print("FAULT " + f)
    print(f"{count} blocks run, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
