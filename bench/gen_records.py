#!/usr/bin/env python3
"""Writes an output file of many records in the engine's format, the same for the same arguments.

gen_records.py FILE [RECORDS] [--blanks]
  RECORDS records (default 200000) of a folder run over 200 folders: 95% same
  pairs, 3% text differences with one small hunk, 1% binary differences,
  1% files missing on the second side. With --blanks the folder and file
  names hold blanks, so that most headers can be divided in more than one way.
"""
import random
import sys


def main():
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 and sys.argv[2] != "--blanks" else 200000
    blanks = "--blanks" in sys.argv[2:]
    rng = random.Random(20261222)
    with open(path, "w", newline="\n") as out:
        for i in range(count):
            if blanks:
                rel = f"d {i % 200:04d}/f {i:07d}.txt"
                a, b = f"/data/old dir/{rel}", f"/data/new dir/{rel}"
            else:
                rel = f"d{i % 200:04d}/f{i:07d}.txt"
                a, b = f"/data/old/{rel}", f"/data/new/{rel}"
            roll = rng.random()
            if roll < 0.95:
                out.write(f"=== Same (text): {a} {b}\n")
            elif roll < 0.98:
                line = rng.randrange(1, 500)
                out.write(f"=== Different (text): {a} {b}\n--- {a}\n+++ {b}\n"
                          f"@@ -{line},3 +{line},3 @@\n context\n-old {i}\n+new {i}\n context\n")
            elif roll < 0.99:
                out.write(f"=== Different (binary): {a} {b}\nsizes: 4096 4096\n"
                          f"first difference at offset: 17\ndiffering bytes in the common length 4096: 1\n"
                          f"offset 17: 41 42\n")
            else:
                out.write(f"=== File2 Open Err. (text): {a} {b}\nfile 2: No such file or directory\n")


if __name__ == "__main__":
    main()
