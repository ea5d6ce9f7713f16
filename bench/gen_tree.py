#!/usr/bin/env python3
"""Makes two folder trees for the folder-run benchmark, the same for the same arguments.

gen_tree.py DEST [FILES] [FOLDERS]
  DEST/a and DEST/b hold FILES files (default 2000) of 1-8 KB in FOLDERS
  folders (default 200); 2% of the pairs differ in one byte, 1% of the
  files exist in DEST/a only.
"""
import os
import random
import sys


def main():
    dest = sys.argv[1]
    files = int(sys.argv[2]) if len(sys.argv) > 2 else 2000
    folders = int(sys.argv[3]) if len(sys.argv) > 3 else 200
    rng = random.Random(20261222)
    block = bytes(rng.randrange(32, 127) for _ in range(8192))
    for side in ("a", "b"):
        for f in range(folders):
            os.makedirs(os.path.join(dest, side, f"d{f:04d}"), exist_ok=True)
    for i in range(files):
        folder = f"d{i % folders:04d}"
        size = rng.randrange(1024, 8193)
        start = rng.randrange(0, 8192 - size + 1)
        content = block[start:start + size]
        roll = rng.random()
        name = f"f{i:07d}.dat"
        with open(os.path.join(dest, "a", folder, name), "wb") as out:
            out.write(content)
        if roll < 0.01:
            continue  # one-sided
        if roll < 0.03:
            pos = rng.randrange(size)
            content = content[:pos] + bytes([content[pos] ^ 1]) + content[pos + 1:]
        with open(os.path.join(dest, "b", folder, name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    main()
