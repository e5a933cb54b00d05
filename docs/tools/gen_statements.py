#!/usr/bin/env python3
"""Writes the statement reference of docs/USING.md from the program's tables.

The reference is the part of the guide between the two marker lines below:
every row of the Command file's statement table (command/templates.hpp,
kTemplates) with what the statement does, and the help pages of the options
screen (command/opthelp.hpp) that the rows name.  The rest of the guide is
copied as it is.

    python3 docs/tools/gen_statements.py [output file]

writes the guide with its reference made afresh (default: the committed
docs/USING.md itself).  The CTest Generated.StatementReference runs it into
the build tree and fails when its output differs from the committed guide,
so a row added, or a description or help page changed, without the guide
written again fails.  A row without a description, a help code that no page
has, or a guide without the markers stops the script with an error.
"""

import os
import re
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
GENERATOR = "docs/tools/gen_statements.py"
GUIDE = os.path.join(ROOT, "docs", "USING.md")
TEMPLATES = os.path.join(ROOT, "command", "templates.hpp")
HELP = os.path.join(ROOT, "command", "opthelp.hpp")
BEGIN = "<!-- The statement reference: written by %s from command/templates.hpp and command/opthelp.hpp. -->" % GENERATOR
END = "<!-- End of the statement reference. -->"

TOKEN = re.compile(r'R"([^(]*)\((.*?)\)\1"|"((?:[^"\\]|\\.)*)"|([{},;=\[\]])|([A-Za-z_][\w:]*)|(-?\d+)|(//[^\n]*)|\s+|(.)',
                   re.S)


class Fault(Exception):
    pass


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            out.append({"n": "\n", "t": "\t"}.get(nxt, nxt))
            i += 2
            continue
        out.append(c)
        i += 1
    return "".join(out)


def tokens(text):
    """(kind, value) of the C++ text: adjacent string literals are joined."""
    out = []
    pos = 0
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m:
            raise Fault("cannot read the C++ text at: %r" % text[pos:pos + 40])
        pos = m.end()
        if m.group(2) is not None or m.group(3) is not None:
            value = m.group(2) if m.group(2) is not None else unescape(m.group(3))
            if out and out[-1][0] == "s":
                out[-1] = ("s", out[-1][1] + value)
            else:
                out.append(("s", value))
        elif m.group(4):
            out.append(("p", m.group(4)))
        elif m.group(5):
            out.append(("n", m.group(5)))
        elif m.group(6):
            out.append(("i", m.group(6)))
    return out


def braced(toks, start):
    """The tokens from the brace at start to its matching brace, both included."""
    depth = 0
    for e in range(start, len(toks)):
        if toks[e] == ("p", "{"):
            depth += 1
        elif toks[e] == ("p", "}"):
            depth -= 1
            if depth == 0:
                return toks[start:e + 1]
    raise Fault("unbalanced braces")


def initializer(toks, name):
    """The braced initializer of the first declaration of the name."""
    for k, (kind, value) in enumerate(toks):
        if kind == "n" and value == name:
            j = k + 1
            while j < len(toks) and toks[j] != ("p", "="):
                j += 1
            if j + 1 < len(toks) and toks[j + 1] == ("p", "{"):
                return braced(toks, j + 1)
    raise Fault("no initializer of %s" % name)


def groups(init):
    """The brace groups inside the initializer: its rows (the double braces
    of a std::array taken as one)."""
    inner = init[1:-1]
    if inner and inner[0] == ("p", "{") and len(braced(inner, 0)) == len(inner):
        inner = inner[1:-1]
    out = []
    k = 0
    while k < len(inner):
        if inner[k] == ("p", "{"):
            g = braced(inner, k)
            out.append(g[1:-1])
            k += len(g)
        else:
            k += 1
    return out


def fields(group):
    """The comma-separated fields of a group, nested braces kept whole."""
    out = [[]]
    depth = 0
    for t in group:
        if t == ("p", "{"):
            depth += 1
        elif t == ("p", "}"):
            depth -= 1
        if t == ("p", ",") and depth == 0:
            out.append([])
            continue
        out[-1].append(t)
    return [f for f in out if f]


def string_of(field):
    if len(field) != 1 or field[0][0] != "s":
        raise Fault("expected a text, found %r" % (field,))
    return field[0][1]


def read_templates():
    with open(TEMPLATES, encoding="utf-8") as f:
        toks = tokens(strip_comments(f.read()))
    rows = []
    for g in groups(initializer(toks, "kTemplates")):
        row, does, screen = (string_of(f) for f in fields(g))
        if not does.strip():
            raise Fault('the row "%s" says nothing of what it does' % row)
        rows.append((row, does, screen.split()))
    return rows


def strip_comments(text):
    return re.sub(r"^\s*//[^\n]*$", "", text, flags=re.M)


def read_help():
    """The help pages in their order: (codes, heading, title, body lines)."""
    with open(HELP, encoding="utf-8") as f:
        toks = tokens(strip_comments(f.read()))
    bodies = {}
    for k, (kind, value) in enumerate(toks):
        if kind == "n" and k + 2 < len(toks) and toks[k + 1] == ("p", "[") and toks[k + 2] == ("p", "]"):
            lines = []
            for g in groups(initializer(toks, value)):
                parts = [string_of(f) for f in fields(g)]
                lines.append(None if len(parts) > 1 and parts[1] else parts[0])
            bodies[value] = lines
    pages = []
    for table in ("kOptionHelpPages", "kDisplayHelpPages"):
        for g in groups(initializer(toks, table)):
            f = fields(g)
            codes = [string_of([t]) for t in f[0] if t[0] == "s"]
            body = f[4][0][1].split("::")[-1]
            if body not in bodies:
                raise Fault("no help text %s" % body)
            pages.append((codes, string_of(f[1]), string_of(f[2]), bodies[body]))
    return pages


def page_text(lines):
    """The body of a page as Markdown: paragraphs of its text lines, lines
    set in further (a Command-file example) as a block; manual references,
    which cite a manual the suite does not ship, left out."""
    out = []
    para = []
    code = []

    def flush():
        if para:
            out.append(" ".join(para))
            out.append("")
            para.clear()
        if code:
            out.append("```text")
            out.extend(code)
            out.append("```")
            out.append("")
            code.clear()

    for line in lines:
        if line is None:
            continue
        text = line[1:] if line.startswith(" ") else line
        if not text.strip():
            flush()
        elif text.startswith("   "):
            if para:
                flush()
            code.append(text.strip())
        else:
            if code:
                flush()
            para.append(text.strip())
    flush()
    while out and out[-1] == "":
        out.pop()
    return out


def markdown_text(text):
    """A sentence as Markdown shows it: a "<" escaped, so that a placeholder
    such as <logical> is not taken for an HTML tag and dropped."""
    return text.replace("<", "\\<")


def reference():
    rows = read_templates()
    pages = read_help()
    by_code = {}
    for page in pages:
        for code in page[0]:
            by_code[code] = page
    lines = [
        BEGIN,
        "## Every statement",
        "",
        "The %d statement forms the programs accept, in the order of the reader's" % len(rows),
        "table. In a form, `*` stands for one word (a name, a number, a quoted",
        "text), `...` for any number of words up to the `;`, and `a|b` for the",
        "alternatives of a keyword, each of which may be shortened to any leading",
        "part that is unique where it stands. An alternative in capitals is the",
        "documented default of its setting (where the run's default differs, the",
        "description says so). Where the options screen (a run without a Command",
        "file) has a help page for the same setting, its code is named and the page",
        "follows the list.",
        "",
    ]
    used = []
    for row, does, screen in rows:
        for code in screen:
            if code not in by_code:
                raise Fault('the row "%s" names the help code %s, which no page has' % (row, code))
        headings = []
        for code in screen:
            page = by_code[code]
            if page[1] not in headings:
                headings.append(page[1])
            if page not in used:
                used.append(page)
        tail = " (options screen: %s)" % ", ".join("`%s`" % h for h in headings) if headings else ""
        lines.append("- `%s`: %s%s" % (row, markdown_text(does), tail))
    lines += ["", "### The options screen's help", ""]
    for codes, heading, title, body in [p for p in pages if p in used]:
        lines.append("**`%s`** (%s)" % (heading, title.replace("*", "\\*")))
        lines.append("")
        lines += page_text(body)
        lines.append("")
    lines.append(END)
    return lines


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else GUIDE
    if out_path.startswith("-"):
        print("usage: gen_statements.py [output file]  (default: the committed docs/USING.md)", file=sys.stderr)
        return 2
    try:
        with open(GUIDE, encoding="utf-8") as f:
            guide = f.read().split("\n")
        if BEGIN not in guide or END not in guide or guide.index(END) < guide.index(BEGIN):
            raise Fault("docs/USING.md lacks the marker lines of the statement reference:\n  %s\n  %s" % (BEGIN, END))
        text = guide[:guide.index(BEGIN)] + reference() + guide[guide.index(END) + 1:]
    except (Fault, OSError) as e:
        sys.stderr.write("gen_statements: %s\n" % e)
        return 1
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(text))
    return 0


if __name__ == "__main__":
    sys.exit(main())
