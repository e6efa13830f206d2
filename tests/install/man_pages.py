#!/usr/bin/env python3
"""Each program's man page against its --help: the same options in the OPTIONS section and
the synopsis, and the same exit statuses. usage: man_pages.py MAN_DIR PROGRAM..."""
import os
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])(--?[a-zA-Z][\w-]*)")


def help_facts(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    head, _, statuses = text.partition("Exit status:")
    return set(OPTION.findall(head)), set(re.findall(r"\b(\d+) [a-z]", statuses))


def sections(page):
    """Section name -> its lines, of a man page's source."""
    found, name = {}, None
    for line in page.splitlines():
        if line.startswith(".SH "):
            name = line[4:].strip().strip('"')
            found[name] = []
        elif name:
            found[name].append(line)
    return found


def item_tags(lines):
    """The tag line of every .TP item, with troff's \\- as -."""
    return [lines[i + 1].replace("\\-", "-") for i, line in enumerate(lines[:-1]) if line == ".TP"]


def problems(man_dir, program):
    name = os.path.basename(program)
    with open(os.path.join(man_dir, name + ".1"), encoding="utf-8") as f:
        page = sections(f.read())
    options, statuses = help_facts(program)
    tags = item_tags(page.get("OPTIONS", []))
    listed = {o for tag in tags for o in OPTION.findall(tag)}
    synopsis = {o for line in page.get("SYNOPSIS", []) for o in OPTION.findall(line.replace("\\-", "-"))}
    exits = {tag.split()[-1] for tag in item_tags(page.get("EXIT STATUS", []))}
    found = []
    for what, want, have in (("OPTIONS", options, listed), ("EXIT STATUS", statuses, exits)):
        if want - have:
            found.append(f"{name}.1 {what} lacks what --help names: {sorted(want - have)}")
        if have - want:
            found.append(f"{name}.1 {what} has what --help does not name: {sorted(have - want)}")
    if not statuses:
        found.append(f"{name} --help names no exit status")
    # A synopsis of [OPTION]... names none; one that names options names them all.
    lacking = options - synopsis - {"-h", "--help"}
    if lacking and not any("OPTION" in line for line in page.get("SYNOPSIS", [])):
        found.append(f"{name}.1 SYNOPSIS lacks {sorted(lacking)}")
    return found


def main():
    man_dir, programs = sys.argv[1], sys.argv[2:]
    found = [p for program in programs for p in problems(man_dir, program)]
    for p in found:
        print("FAIL:", p)
    if not found:
        print(f"{len(programs)} man pages agree with --help")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
