#!/usr/bin/env python3
"""Tidies dist/lang/default.lng after merges: one section per name (the platform reads only the first of
repeated sections), keys in numeric order. Reports a key that two sections give different texts.

    scripts/tidy-lang.py [FILE]
"""
import re
import sys

path = sys.argv[1] if len(sys.argv) > 1 else 'dist/lang/default.lng'
sections, order, current = {}, [], None
for line in open(path, encoding='utf-8').read().splitlines():
    header = re.match(r'^\[(.+)\]$', line)
    if header:
        current = header.group(1)
        if current not in sections:
            sections[current] = {}
            order.append(current)
    elif '=' in line and current:
        key, value = line.split('=', 1)
        if key in sections[current] and sections[current][key] != value:
            print(f'{current}/{key} given twice; keeping {sections[current][key]!r}', file=sys.stderr)
        sections[current].setdefault(key, value)
out = []
for name in order:
    out.append(f'[{name}]')
    keys = sorted(sections[name], key=lambda k: (0, int(k)) if k.lstrip('-').isdigit() else (1, k))
    out.extend(f'{k}={sections[name][k]}' for k in keys)
    out.append('')
open(path, 'w', encoding='utf-8').write('\n'.join(out))
