#!/usr/bin/env python3
"""Runs every example of docs/USING.md, so that the guide cannot go stale.

    check_using.py [--only <k>] <USING.md> <examples dir> <work dir> <program>=<binary> ...
    check_using.py --count <USING.md>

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
    cmf=<name>      the Command file's name (default <program>.cmf)
    keep=<folder>   keep a copy of the folder after the run under that name
    in=<folder>     run in a copy of the folder an earlier block wrote or
                    kept instead of a copy of examples/<example>

    ```synthdb out=<folder> [exit=<n>] [file=<name> ...]
    build/standin/synthdb <arguments>
    ```

runs synthdb with the block's arguments (split as a shell would, never
through a shell; "--out <folder>" names a folder under the work dir) and
checks its exit code and files.  The check fails when a block fails or
when the guide holds no block at all.  With --only <k> only the k-th block
runs (after the blocks whose folders it runs in), so that each block can be
a test of its own; --count prints the number of blocks.  The log searched
is the one the Command file's "log file" or "log only" statement names
(<program>.log when it names none).
"""
import os
import re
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


LOG_STATEMENT = re.compile(r"^\s*log\s+(?:file|only)\s*=\s*(\S+)\s*;", re.I)


def log_name(lines, program):
    """The log the Command file's lines name, else <program>.log."""
    for line in lines:
        m = LOG_STATEMENT.match(line.split("!", 1)[0])
        if m:
            return m.group(1)
    return f"{program}.log"


def run_block(line, info, body, ctx):
    """Runs one block; returns its faults."""
    doc, examples, work, programs = ctx
    where = f"{os.path.basename(doc)}:{line}"
    kind, target, keys = parse_info(info)
    if kind == "synthdb":
        out = one(keys, "out")
        args = shlex.split(" ".join(body))
        if not args or os.path.basename(args[0]) != "synthdb" or out is None:
            return [f"{where}: a synthdb block needs out= and a synthdb command"]
        shutil.rmtree(os.path.join(work, out), ignore_errors=True)
        args = [programs["synthdb"]] + [
            os.path.join(work, a) if args[i - 1] == "--out" and a == out else a
            for i, a in enumerate(args[1:], start=1)]
        # Paths of the project (the manifests) are taken from the project's root.
        root = os.path.dirname(examples)
        r = subprocess.run(args, cwd=root, capture_output=True, text=True, errors="replace")
        print(f"{where}: synthdb, exit code {r.returncode}")
        return check_outcome(where, r.returncode, keys, os.path.join(work, out), [r.stdout + r.stderr])
    program = one(keys, "program", (target or "").split("-")[0])
    if program not in programs:
        return [f"{where}: no binary for program {program}"]
    folder = os.path.join(work, f"line{line}-{target}")
    source = os.path.join(work, one(keys, "in")) if "in" in keys else os.path.join(examples, target)
    if not os.path.isdir(source):
        return [f"{where}: no folder {source} to run in"]
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(source, folder)
    try:
        lines = command_file(read(os.path.join(source, f"{program}.cmf")), body, keys)
    except ValueError as e:
        return [f"{where}: {e}"]
    cmf = one(keys, "cmf", f"{program}.cmf")
    with open(os.path.join(folder, cmf), "w") as f:
        f.write("\n".join(lines) + "\n")
    r = subprocess.run([programs[program], "-cmf", cmf], cwd=folder, stdin=subprocess.DEVNULL,
                       capture_output=True, text=True, errors="replace")
    log = read(os.path.join(folder, log_name(lines, program)))
    faults = check_outcome(where, r.returncode, keys, folder, [log, r.stdout + r.stderr])
    if "keep" in keys:
        kept = os.path.join(work, one(keys, "keep"))
        shutil.rmtree(kept, ignore_errors=True)
        shutil.copytree(folder, kept)
    print(f"{where}: {program} on {target}, exit code {r.returncode}")
    return faults


def main(argv):
    args = argv[1:]
    if len(args) == 2 and args[0] == "--count":
        print(len(list(blocks(read(args[1])))))
        return 0
    only = None
    if len(args) >= 2 and args[0] == "--only":
        only = int(args[1])
        args = args[2:]
    if len(args) < 3:
        print(__doc__)
        return 2
    doc, examples, work = (os.path.abspath(a) for a in args[:3])
    programs = {p: os.path.abspath(b) for p, b in (a.split("=", 1) for a in args[3:])}
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    ctx = (doc, examples, work, programs)
    found = list(blocks(read(doc)))
    faults = []
    ran = 0
    if not found:
        faults.append(f"{doc}: no cmf or synthdb block found")
    elif only is not None:
        if not 1 <= only <= len(found):
            faults.append(f"{doc}: no block {only} (it has {len(found)})")
        else:
            # The blocks whose folders this one runs in run first, each
            # after those it needs in turn.
            chain = [found[only - 1]]
            while True:
                keys = parse_info(chain[0][1])[2]
                wanted = one(keys, "in")
                if wanted is None:
                    break
                makers = [b for b in found[:found.index(chain[0])]
                          if wanted in parse_info(b[1])[2].get("keep", []) + parse_info(b[1])[2].get("out", [])]
                if not makers:
                    break
                chain.insert(0, makers[-1])
            for line, info, body in chain:
                faults += run_block(line, info, body, ctx)
                ran += 1
    else:
        for line, info, body in found:
            faults += run_block(line, info, body, ctx)
            ran += 1
    for f in faults:
        print("FAULT " + f)
    print(f"{ran} blocks run, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
