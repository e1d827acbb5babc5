#!/usr/bin/env python3
"""Lays out the junk-scan benchmark tree: 50 x 100 folders (5,050 in all) holding 20 files each
(101,000 files), about 3% of them matching one of the benchmark's ten masks, plus near misses that only a
wildcard search with made-up short names would return (x.tmp1, x.bak2, ~ without a dot).
    make-junk-tree.py FOLDER"""
import os
import sys

MATCHING = ["cache{}.tmp", "setup{}.temp", "inst{}._mp", "work{}.$$$", "help{}.gid", "thumbs.db",
            "report{}.bak", "config{}.old", "~lock{}.docx", "file{:04d}.chk"]
NEAR_MISSES = ["near{}.tmp1", "near{}.bak2", "near{}.olds", "tilde~{}"]
PLAIN = ["photo{}.jpg", "notes{}.txt", "lib{}.dll", "data{}.dat", "page{}.html"]


def main():
    root = sys.argv[1]
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root, "root-level.tmp"), "w") as f:
        f.write("never examined\n")
    n = 0
    for d in range(50):
        top = os.path.join(root, "d%02d" % d)
        for e in range(100):
            folder = os.path.join(top, "e%03d" % e)
            os.makedirs(folder, exist_ok=True)
            for i in range(20):
                n += 1
                if n % 33 == 0:
                    name = MATCHING[(n // 33) % len(MATCHING)].format(n)
                elif n % 50 == 7:
                    name = NEAR_MISSES[(n // 50) % len(NEAR_MISSES)].format(n)
                else:
                    name = PLAIN[n % len(PLAIN)].format(n)
                with open(os.path.join(folder, name), "w") as f:
                    f.write("x" * (n % 200))
    print("made %d files in %s" % (n, root))


main()
