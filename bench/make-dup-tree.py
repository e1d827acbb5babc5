#!/usr/bin/env python3
"""Lays out the duplicate-search benchmark tree: about 20,000 files and 2 GB in 400 folders, sizes from
1 KB to 50 MB (most small, a few large). About 20% of the files have an exact copy elsewhere in the tree;
about 5% have the size of another file but not its content: half differ from it only in the last byte,
half only in one byte between the offsets an evenly spaced 20-byte sample would read.
    make-dup-tree.py FOLDER [SEED]"""
import os
import random
import sys

root = sys.argv[1]
rng = random.Random(int(sys.argv[2]) if len(sys.argv) > 2 else 13)
FOLDERS = 400
TOTAL = 20000
COPIED = TOTAL * 20 // 100 // 2     # originals with one exact copy (the pairs make 20% of the files)
LOOKALIKE = TOTAL * 5 // 100 // 2   # originals with a same-size twin of other content
SINGLE = TOTAL - 2 * COPIED - 2 * LOOKALIKE


def size():
    r = rng.random()
    if r < 0.90:
        return int(1024 * 64 ** rng.random())              # 1 KB .. 64 KB
    if r < 0.997:
        return int(64 * 1024 * 16 ** rng.random())         # 64 KB .. 1 MB
    return int(1024 * 1024 * 50 ** rng.random())           # 1 MB .. 50 MB


def content(n):
    return rng.randbytes(n)


folders = [os.path.join(root, "d%02d" % (i // 20), "e%03d" % i) for i in range(FOLDERS)]
for folder in folders:
    os.makedirs(folder, exist_ok=True)
count = 0


def write(data):
    global count
    path = os.path.join(rng.choice(folders), "f%05d.bin" % count)
    count += 1
    with open(path, "wb") as f:
        f.write(data)


for _ in range(SINGLE):
    write(content(size()))
for _ in range(COPIED):
    data = content(size())
    write(data)
    write(data)
for i in range(LOOKALIKE):
    data = bytearray(content(size()))
    write(bytes(data))
    if i % 2 == 0:
        data[-1] ^= 0xFF
    else:
        step = len(data) // 21
        at = step // 2 if step > 1 else len(data) - 1
        data[at] ^= 0xFF
    write(bytes(data))
total = sum(os.path.getsize(os.path.join(d, f)) for d in folders for f in os.listdir(d))
print("files %d bytes %d" % (count, total))
