#!/usr/bin/env python3
"""Writes docs/ROUTINES.md, the index of the system's routines and shared blocks.

Every free function declared in a header of the library folders and the
model programs whose name is of the system's own naming (lower-case letters,
digits and underscores: zvunit, pqscrs, zvatc2, s00011, verbal_description)
is listed with its folder, the header that declares it, the source file
that defines it and the first sentence of the comment above its
declaration (what it does).  A function
that takes nothing and returns a reference is a shared block's or a module
table's accessor (blocks::pqpf1(), tables::hsinc1()).  C++ helpers that
happen to be one lower-case word (install, padded, trimmed ...) and the BLAS
bindings are left out by name (SKIP below).  A routine whose name in the
error traces is not its C++ name (the main program, "PQPROG" in every
trace, is driver::runProgram) is listed under its trace name (TRACE_NAMES).

A routine has one declaration, in its owner's header: a name declared in two
headers of the library (or twice in one program) stops the script with an
error, so the CTest that compares the index with the committed file fails.
So does a routine or block of the library folders whose row would say
nothing of what it does, or would end in ".." (a sentence cut at a range):
its header wants a comment that says what it does.  The model programs'
numbered routines may go without one: a formula routine (s00001) is then
described by the statement its definition hands the formula frame, any
other (a driver, m00001) by the first sentence of its header's comment.

    python3 docs/tools/gen_routines.py [output file [source tree]]

The source tree (the checkout by default) lets a test show the checks their
faults on a small tree of its own.

The CTest Generated.RoutineIndex runs it into the build tree and fails when
its output differs from the committed docs/ROUTINES.md.
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GENERATOR = "docs/tools/gen_routines.py"
DEFAULT_OUT = os.path.join(ROOT, "docs", "ROUTINES.md")

# The folders in their layers, bottom to top; programs/<name>/ each on its own.
FOLDERS = ["services", "blocks", "manref", "tables", "harray", "command", "statements", "sets",
           "auxfiles", "modelaccess", "closure", "linear", "results", "multistep", "driver", "standin"]
NOT_CODE = re.compile(r"(^|/)(tests|bench|fuzz|tools|main)(/|$)")

# One-word C++ helpers and names of other libraries: not the system's naming.
SKIP = {
    # text and argument helpers
    "assign", "blanks", "padded", "trimmed", "field", "view", "sum", "member", "n", "mp",
    # installers, descriptors and table shorthands of the kit
    "install", "drivers", "storage", "declarations", "formula", "selection", "subset", "divides",
    "routine", "zdz", "ndz", "say", "explain", "validate", "equation", "simple",
    # the main program's failure helpers and stages (driver/mainrun.hpp)
    "found", "hook", "leading", "equations", "backsolves",
    # the stand-in's tools
    "axcheck", "axwrite", "synthdb",
    # the BLAS binding
    "isamax", "sswap", "sscal", "saxpy", "sdot", "sgemv", "strsv", "strsm", "sgemm",
}

# Trace names of routines whose C++ name is of another naming:
# trace name -> (unit, header, C++ name).
TRACE_NAMES = {
    "pqprog": ("driver", "driver/mainprogram.hpp", "runProgram"),
}

DECL = re.compile(
    r"^(?:template\s*<[^>]*>\s*)?(?:(?:inline|constexpr|static|extern|\[\[nodiscard\]\])\s+)*"
    r"(?!return\b|using\b|namespace\b|typedef\b|if\b|else\b|case\b|delete\b)"
    r"([A-Za-z_][\w:<>,\s\*&]*?)([\s\*&]+)([a-z][a-z0-9_]*)\s*\((.*)$")
NAMESPACE = re.compile(r"^namespace\s+([\w:]+)\s*\{")


def units():
    """The folders holding code: (unit directory, whether it is a program)."""
    out = [(f, False) for f in FOLDERS if os.path.isdir(os.path.join(ROOT, f))]
    programs = os.path.join(ROOT, "programs")
    if os.path.isdir(programs):
        for name in sorted(os.listdir(programs)):
            if os.path.isdir(os.path.join(programs, name)):
                out.append(("programs/" + name, True))
    return out


def code_files(unit, suffix):
    """The unit's own code files with the suffix, relative to the root, sorted."""
    found = []
    base = os.path.join(ROOT, unit)
    for dirpath, dirnames, filenames in os.walk(base):
        rel = os.path.relpath(dirpath, base)
        rel = "" if rel == "." else rel
        if NOT_CODE.search(rel + "/"):
            continue
        for name in filenames:
            if name.endswith(suffix):
                found.append(os.path.relpath(os.path.join(dirpath, name), ROOT).replace(os.sep, "/"))
    return sorted(found)


COMMENT = re.compile(r"^\s*//+\s?(.*)$")


SECTION_RULE = re.compile(r"^\s*(-{3,}|={3,})")


ABBREVIATION = re.compile(r"\b(e\.g|i\.e|cf|vs)$", re.IGNORECASE)


def sentence_end(text):
    """The index just past the full stop that ends the first sentence, or
    None.  A stop ends it only when a blank or the end follows, outside
    brackets and quotes; the dots of a range ("values(1 .. n)", "x1 ... xn")
    and of an abbreviation ("e.g.") end nothing."""
    depth = 0
    quoted = False
    for i, ch in enumerate(text):
        if ch == '"':
            quoted = not quoted
        elif quoted:
            continue
        elif ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth = max(0, depth - 1)
        elif ch == "." and depth == 0:
            if (i > 0 and text[i - 1] == ".") or text[i + 1:i + 2] == ".":
                continue
            if i + 1 < len(text) and not text[i + 1].isspace():
                continue
            if ABBREVIATION.search(text[:i]):
                continue
            return i + 1
    return None


def first_sentence(comment_lines):
    """The first sentence of a comment block, as one line of a table cell;
    a section rule ("---- Reads ----") is no part of it."""
    text = " ".join(l.strip() for l in comment_lines if l.strip() and not SECTION_RULE.match(l))
    end = sentence_end(text)
    if end is not None:
        text = text[:end]
    return text.replace("|", "\\|").strip()


TRAILING = re.compile(r"//+\s?(.*)$")


def declarations(header):
    """(name, namespace, is accessor, what it does, what the header's first
    comment says) of the namespace-level functions declared.  What it does
    is the first sentence of the comment right above the declaration (a
    section rule there says nothing); else of the comment after it on its
    line; else of the comment above the run of declarations it belongs to
    (no blank line between); for a block's accessor, else of the header's
    first comment, which describes the block; "" when there is none."""
    out = []
    namespace = ""
    comment = []
    header_comment = None
    in_comment = False
    right_above = False
    with open(os.path.join(ROOT, header), encoding="utf-8", errors="replace") as f:
        for line in f:
            c = COMMENT.match(line)
            if c:
                if not in_comment:
                    comment = []
                comment.append(c.group(1))
                in_comment = right_above = True
                continue
            if header_comment is None:
                header_comment = list(comment)
            in_comment = False
            if not line.strip():
                comment = []
                right_above = False
                continue
            m = NAMESPACE.match(line)
            if m:
                namespace = m.group(1)
                comment = []
                right_above = False
                continue
            m = DECL.match(line)
            above, right_above = right_above, False
            if not m or m.group(3) in SKIP:
                continue
            accessor = "&" in m.group(2) + m.group(1)[-1:] and m.group(4).startswith(")")
            trailing = TRAILING.search(line)
            does = first_sentence(comment) if above or not trailing else ""
            if not does and trailing:
                # a section rule right above says nothing of the routine
                does = first_sentence([trailing.group(1)])
            header_does = first_sentence(header_comment or [])
            if not does and accessor:
                does = header_does
            out.append((m.group(3), namespace, accessor, does, header_does))
    return out


def comment_above(header, cxx_name):
    """The first sentence of the comment above the declaration of cxx_name."""
    comment = []
    with open(os.path.join(ROOT, header), encoding="utf-8", errors="replace") as f:
        for line in f:
            c = COMMENT.match(line)
            if c:
                comment.append(c.group(1))
                continue
            if re.search(r"\b%s\s*\(" % re.escape(cxx_name), line):
                return first_sentence(comment)
            comment = []
    return None


def definitions(sources, name):
    """The source files that define the function: a line at the left margin
    naming it, qualified or not, that does not end in a semicolon."""
    pattern = re.compile(r"^[A-Za-z_][^;(]*?[\s\*&:]%s\s*\(" % re.escape(name))
    found = []
    for path in sources:
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            for line in f:
                if pattern.match(line) and not line.rstrip().endswith(";"):
                    found.append(path)
                    break
    return found


def says_nothing(does):
    """Why a library row's text is no description, or ""."""
    if not does:
        return "says nothing"
    if does.endswith(".."):
        return 'is cut off at ".."'
    return ""


# A model program's numbered routine (s00001, m00001) and the statement
# literal its definition hands the formula frame: tag, statement number,
# line of the model file, the coefficient written or the set made, and
# whether it is a set formula.
NUMBERED = re.compile(r"^[sm]\d{5}$")
STATEMENT = re.compile(r'"S\d{5}",\s*(\d+),\s*\d+,\s*"(\w+)"(\s*,\s*(true|false))?')


def statement_of(sources, name):
    """What a numbered formula routine computes, from the statement literal
    in its definition: "The formula for NST (statement 177)."; ""
    when its definition holds none."""
    start = re.compile(r"^void\s+%s\s*\(" % re.escape(name))
    for path in sources:
        with open(os.path.join(ROOT, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        for i, line in enumerate(lines):
            if not start.match(line) or line.rstrip().endswith(";"):
                continue
            body = [line]
            for more in lines[i + 1:]:
                if re.match(r"^(void |\}|//)", more):
                    body.append(more if more.startswith("}") else "")
                    break
                body.append(more)
            m = STATEMENT.search("\n".join(body))
            if not m:
                return ""
            what = "the set" if m.group(4) == "true" else ""
            return "The formula for %s%s (statement %s)." % (what + " " if what else "", m.group(2), m.group(1))
    return ""


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUT
    # An option word is no file to write: "--help" once left a copy of the
    # index under that name.
    if out_path.startswith("-") or len(sys.argv) > 3:
        print("usage: gen_routines.py [output file [source tree]]  (default: the committed docs/ROUTINES.md)",
              file=sys.stderr)
        sys.exit(2)
    if len(sys.argv) > 2:
        global ROOT
        ROOT = os.path.abspath(sys.argv[2])
    rows = []
    owners = {}
    errors = []
    for unit, is_program in units():
        sources = code_files(unit, ".cpp")
        seen_here = {}
        for header in code_files(unit, ".hpp"):
            for name, namespace, accessor, does, header_does in declarations(header):
                key = (unit, name) if is_program else name
                if key in owners and owners[key] != header:
                    errors.append("%s is declared in %s and in %s; a routine has one declaration, in its owner's header"
                                  % (name, owners[key], header))
                    continue
                if key in owners or (name, header) in seen_here:
                    continue   # overloads of one routine, in one header
                owners[key] = header
                seen_here[(name, header)] = True
                defined = definitions(sources, name) or [header]
                kind = "block" if accessor else "routine"
                if not does and is_program and NUMBERED.match(name):
                    # the header's first comment describes its numbered
                    # routines as a whole; a formula's own statement says more
                    does = statement_of(sources, name) or header_does
                if not is_program:
                    fault = says_nothing(does)
                    if fault:
                        errors.append("%s (%s) %s: the comment above its declaration must say what it does"
                                      % (name, header, fault))
                rows.append((name, unit, kind, namespace, header, ", ".join(defined), does))
    for name, (unit, header, cxx_name) in sorted(TRACE_NAMES.items()):
        if not os.path.isdir(os.path.join(ROOT, unit)):
            continue   # a tree without the folder (a test's)
        does = comment_above(header, cxx_name)
        if does is None or name in owners:
            errors.append("%s: %s is not declared in %s, or the name is taken; a routine has one declaration, "
                          "in its owner's header" % (name, cxx_name, header))
            continue
        owners[name] = header
        namespace = unit
        defined = definitions(code_files(unit, ".cpp"), cxx_name) or [header]
        rows.append((name, unit, "routine", namespace, header, ", ".join(defined),
                     "%s (`%s::%s`)" % (does, namespace, cxx_name)))
    if errors:
        for e in errors:
            sys.stderr.write("gen_routines: %s\n" % e)
        return 1
    rows.sort(key=lambda r: (r[0], r[1]))

    lines = [
        "<!-- Generated by %s: edit the generator, not this file. -->" % GENERATOR,
        "# Routines and shared blocks",
        "",
        "Every routine and shared block of the system's own naming, with the folder",
        "that owns it, the header that declares it and the source file that defines",
        "it (the header itself where it is defined there), with the first sentence",
        "of the comment above its declaration (a model program's numbered routine",
        "without one: the statement it computes, or what its header says of it).",
        "A block is reached by its accessor, a function of its name.  Search for",
        "the name as it appears in a message or a trace (in lower case).",
        "",
        "| Name | Kind | Folder | Namespace | Header | Source | What it does |",
        "|------|------|--------|-----------|--------|--------|--------------|",
    ]
    for name, unit, kind, namespace, header, source, does in rows:
        lines.append("| `%s` | %s | %s/ | `%s` | %s | %s | %s |" % (name, kind, unit, namespace or "::", header, source,
                                                                does))
    text = "\n".join(lines) + "\n"
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
