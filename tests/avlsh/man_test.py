"""The manual page says what avlsh --help says: the same usage line, the
same first paragraph, and in each list (commands, searches, policies,
ranges) the same entries in the same order, each with the same words.

  man_test.py AVLSH PAGE
"""
import os
import re
import subprocess
import sys

# The page's sections that hold the help's lists, in the help's order.
LIST_SECTIONS = ["COMMANDS", "SEARCHES", "POLICIES", "RANGES"]


def words(text):
    return " ".join(text.split())


def plain(roff):
    """A line of roff source as the words it prints."""
    text = re.sub(r"\\f[BIRP]", "", roff)
    text = text.replace("\\-", "-").replace("\\&", "").replace("\\(em", "--")
    return text


def parse_help(text):
    """(usage, first paragraph, [[(head, description) ...] per list])."""
    lines = text.rstrip("\n").split("\n")
    if not lines or not lines[0].startswith("usage: "):
        raise SystemExit("avlsh --help does not begin with 'usage: '")
    usage = lines[0][len("usage: "):]
    rest = lines[1:]
    blank = rest.index("") if "" in rest else len(rest)
    intro = words(" ".join(rest[:blank]))
    lists, entries = [], None
    for line in rest[blank:]:
        if not line.strip():
            continue
        if not line.startswith(" "):  # a list's title
            entries = []
            lists.append(entries)
        elif entries is None:
            raise SystemExit("avlsh --help: an entry before any list title: %r" % line)
        else:
            entries.append(line)
    return usage, intro, [split_entries(e) for e in lists]


def split_entries(lines):
    """The heads and descriptions of one list, whose descriptions all start
    in one column (continuation lines start there too)."""
    candidates = [
        c for c in range(3, max(len(l) for l in lines))
        if all(len(l) > c and l[c - 1] == " " and (l[c] != " " or not l[:c].strip()) for l in lines)
        and any(l[:c].strip() for l in lines)
    ]
    if not candidates:
        raise SystemExit("avlsh --help: no column of descriptions in %r" % lines[0])
    column = candidates[0]
    entries = []
    for line in lines:
        head, description = line[:column].strip(), line[column:].strip()
        if head:
            entries.append([head, description])
        else:
            entries[-1][1] += " " + description
    return [(words(h), words(d)) for h, d in entries]


def parse_page(source):
    """(synopsis's first line, DESCRIPTION's first paragraph, {section:
    [(head, description) ...]}) of the page's roff source."""
    sections, name = {}, None
    for line in source.split("\n"):
        if line.startswith(".\\\""):
            continue
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
            sections[name] = []
        elif name is not None:
            sections[name].append(line)

    def text_of(lines):
        out = []
        for line in lines:
            if line.startswith("."):
                request, _, arg = line.partition(" ")
                if request in (".B", ".I", ".BR", ".IR", ".RB"):
                    out.append(plain(arg).replace('"', ""))
                continue
            out.append(plain(line))
        return words(" ".join(out))

    def paragraphs(lines):
        """Runs of lines between .PP, .TP and .br."""
        runs, run = [], []
        for line in lines:
            if line in (".PP", ".TP", ".br"):
                runs.append(run)
                run = []
            else:
                run.append(line)
        runs.append(run)
        return [r for r in runs if text_of(r)]

    synopsis = paragraphs(sections.get("SYNOPSIS", []))
    description = paragraphs(sections.get("DESCRIPTION", []))
    lists = {}
    for name in LIST_SECTIONS:
        chunks = ("\n" + "\n".join(sections.get(name, []))).split("\n.TP\n")[1:]
        entries = []
        for chunk in chunks:
            head, _, body = chunk.partition("\n")
            entries.append((text_of([head]), text_of(body.split("\n"))))
        lists[name] = entries
    return (text_of(synopsis[0]) if synopsis else "", text_of(description[0]) if description else "", lists)


def main(argv):
    avlsh, page = argv[1], argv[2]
    # A cross build's avlsh runs under its emulator (AVLPATH_EMULATOR, words).
    emulator = os.environ.get("AVLPATH_EMULATOR", "").split()
    help_text = subprocess.run(emulator + [avlsh, "--help"], check=True, capture_output=True, text=True).stdout
    usage, intro, help_lists = parse_help(help_text)
    with open(page, encoding="utf-8") as f:
        synopsis, description, page_lists = parse_page(f.read())
    problems = []
    if synopsis != usage:
        problems.append("SYNOPSIS says %r, the help's usage %r" % (synopsis, usage))
    if description != intro:
        problems.append("DESCRIPTION begins\n  %r\nthe help\n  %r" % (description, intro))
    if len(help_lists) != len(LIST_SECTIONS):
        problems.append("the help has %d lists, the page %d (%s)" % (len(help_lists), len(LIST_SECTIONS),
                                                                      ", ".join(LIST_SECTIONS)))
    for name, help_entries in zip(LIST_SECTIONS, help_lists):
        page_entries = page_lists[name]
        page_heads = [h for h, _ in page_entries]
        help_heads = [h for h, _ in help_entries]
        if page_heads != help_heads:
            problems.append("%s lists\n  %s\nthe help\n  %s" % (name, page_heads, help_heads))
            continue
        for (head, said), (_, page_said) in zip(help_entries, page_entries):
            if said != page_said:
                problems.append("%s %r: the help says %r, the page %r" % (name, head, said, page_said))
    if problems:
        print("avlsh --help and %s differ:" % page)
        print("\n".join(problems))
        return 1
    print("the page says what avlsh --help says: %s entries" % " + ".join(str(len(l)) for l in help_lists))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
