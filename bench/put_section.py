#!/usr/bin/env python3
"""Puts a section a benchmark made into its document.

    put_section.py DOCUMENT NAME SECTION

SECTION carries its own markers, <!-- NAME:begin --> and <!-- NAME:end -->; it
takes the place of the text between the document's markers (markers included),
or goes at the end when the document has none yet."""
import os
import sys


def put_section(path, name, section):
    begin, end = "<!-- %s:begin -->" % name, "<!-- %s:end -->" % name
    section = section.rstrip("\n")
    text = open(path).read() if os.path.exists(path) else "# Performance\n"
    if begin in text and end in text:
        head, rest = text.split(begin, 1)
        text = head + section + rest.split(end, 1)[1]
    else:
        text = text.rstrip("\n") + "\n\n" + section + "\n"
    with open(path, "w") as handle:
        handle.write(text)


if __name__ == "__main__":
    put_section(*sys.argv[1:4])
