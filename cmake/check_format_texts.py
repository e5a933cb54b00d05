#!/usr/bin/env python3
"""Fails, naming file and line, on a format text of the output engine that
holds a real control character.

The output engine reads its escapes as two characters written (a backslash
and an n ends the line); a line feed, tab or carriage return that reaches
it as one character is shown as "?" with a note of the replacement.  So
every text handed to the engine (the services::zvto* family and the
helpers that forward to it: say..., print..., report..., refuse...) or to
manref::manreftt must not hold one: an ordinary string literal among the
arguments of such a call may not hold the escapes \\n, \\t or \\r (a raw
literal, R"(\\n)", is the way to write the engine's escape), and no literal
may hold the character itself.

    check_format_texts.py <source dir> [<file> ...]

With files named, only those are scanned (the test's own fixtures);
otherwise every .cpp and .hpp under the source directory but the build
trees.
"""
import os
import re
import sys

# The callees whose text arguments reach the output engine.  The C
# library's printf family writes through stdio, where "\n" is meant.
CALLEE = re.compile(r"^(zvto\w*|zvapw\w*|manreftt|say\w*|print\w*|report\w*|refuse\w*)$")
STDIO = re.compile(r"^(printf|fprintf|sprintf|snprintf|vprintf|vfprintf|vsnprintf|puts|fputs)$")
FORMAT = re.compile(r"%[tsir]")
CONTROL = {"n": "line feed", "t": "tab", "r": "carriage return"}
# Test code hands the engine control characters on purpose, to see them
# replaced.
SKIPPED_DIRS = {".git", "tests"}


def tokens(text):
    """Yields (kind, value, offset): kind "id", "str" (ordinary literal,
    value the text between its quotes), "raw" (raw literal, its body),
    "(" , ")" or "other"."""
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if c in " \t\r\n":
            i += 1
            continue
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j + 1
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            i = n if j < 0 else j + 2
            continue
        if c.isalpha() or c == "_":
            j = i
            while j < n and (text[j].isalnum() or text[j] == "_"):
                j += 1
            word = text[i:j]
            # A raw literal: an encoding prefix ending in R, then a quote.
            if j < n and text[j] == '"' and word in ("R", "u8R", "uR", "UR", "LR"):
                k = text.find("(", j + 1)
                delim = text[j + 1:k]
                end = text.find(")" + delim + '"', k + 1)
                if k < 0 or end < 0:
                    return
                yield ("raw", text[k + 1:end], i)
                i = end + len(delim) + 2
                continue
            if j < n and text[j] in "\"'" and word in ("u8", "u", "U", "L"):
                i = j
                continue
            yield ("id", word, i)
            i = j
            continue
        if c.isdigit():
            # Numbers, with digit separators ('): never a character literal.
            j = i
            while j < n and (text[j].isalnum() or text[j] in "._'" or
                             (text[j] in "+-" and text[j - 1] in "eEpP")):
                j += 1
            yield ("other", text[i:j], i)
            i = j
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            if c == '"':
                yield ("str", text[i + 1:j], i)
            else:
                yield ("other", text[i:j + 1], i)
            i = j + 1
            continue
        if c in "()":
            yield (c, c, i)
        else:
            yield ("other", c, i)
        i += 1


def escapes(body):
    """The control characters an ordinary literal's escapes make."""
    found = []
    i = 0
    while i < len(body):
        if body[i] == "\\" and i + 1 < len(body):
            if body[i + 1] in CONTROL:
                found.append(CONTROL[body[i + 1]])
            i += 2
            continue
        i += 1
    return found


def literal_characters(body):
    return [name for ch, name in (("\n", "line feed"), ("\t", "tab"), ("\r", "carriage return")) if ch in body]


def call_spans(toks, pattern):
    """The token ranges of the argument lists of calls whose callee
    matches `pattern`: (first, last) indices."""
    spans = []
    for k in range(len(toks) - 1):
        kind, value, _ = toks[k]
        if kind != "id" or not pattern(value) or toks[k + 1][0] != "(":
            continue
        depth = 0
        for m in range(k + 1, len(toks)):
            if toks[m][0] == "(":
                depth += 1
            elif toks[m][0] == ")":
                depth -= 1
                if depth == 0:
                    spans.append((k + 1, m))
                    break
    return spans


def inside(spans, k):
    return any(a <= k <= b for a, b in spans)


def scan(text):
    """The faults of one file's text: (line, message)."""
    faults = []
    toks = list(tokens(text))

    def line_of(offset):
        return text.count("\n", 0, offset) + 1

    stdio = call_spans(toks, STDIO.match)
    engine = [(a, b) for a, b in call_spans(toks, lambda v: CALLEE.match(v) and not STDIO.match(v))]
    for k, (kind, value, offset) in enumerate(toks):
        if kind not in ("str", "raw") or inside(stdio, k):
            continue
        here = line_of(offset)
        if inside(engine, k):
            for name in literal_characters(value):
                faults.append((here, "a text handed to the output engine holds a real %s" % name))
            if kind == "str":
                for name in escapes(value):
                    faults.append((here, "an ordinary literal handed to the output engine holds the %s escape "
                                   "(write the engine's escape in a raw literal)" % name))
        elif kind == "str" and FORMAT.search(value):
            # A format text kept in a constant before it is handed over.
            for name in escapes(value):
                faults.append((here, "an ordinary literal with format directives holds the %s escape "
                               "(write the engine's escape in a raw literal)" % name))
    return sorted(set(faults))


def sources(root):
    for base, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith("build")]
        for f in files:
            if f.endswith((".cpp", ".hpp")):
                yield os.path.join(base, f)


def main():
    if len(sys.argv) < 2:
        print("usage: check_format_texts.py <source dir> [<file> ...]", file=sys.stderr)
        return 2
    root = sys.argv[1]
    paths = sys.argv[2:] or sorted(sources(root))
    bad = 0
    for path in paths:
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, message in scan(text):
            print("%s:%d: %s" % (os.path.relpath(path, root), line, message))
            bad += 1
    if bad:
        print("%d format texts hold a control character" % bad)
        return 1
    print("%d files scanned" % len(paths))
    return 0


if __name__ == "__main__":
    sys.exit(main())
