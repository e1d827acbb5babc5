#!/usr/bin/env python3
"""The install monitor benchmark's tree: 20 folders of 100 folders of 99 files each, 200,020 entries."""
import os
import sys

root = sys.argv[1]
for top in range(20):
    for sub in range(100):
        folder = os.path.join(root, f"app{top:02d}", f"part{sub:03d}")
        os.makedirs(folder, exist_ok=True)
        for n in range(99):
            with open(os.path.join(folder, f"file{n:02d}.dat"), "w") as f:
                f.write("x")
