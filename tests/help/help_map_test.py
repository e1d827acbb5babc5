#!/usr/bin/env python3
"""Every help topic the program opens resolves to a page of the compiled help file.

Reads the topic numbers from the program's help calls (OpenHelp(owner, N), with N a number, a named
constant or a choice between numbers) and the compiled help file's own context map (#IVB and #STRINGS, read
back with the compiler's companion tool), and checks that each number maps to a page the help file holds.

    help_map_test.py SOURCE_FOLDER HELP_FILE
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

CALL = re.compile(r'\bOpenHelp\s*\(\s*[^,()]+(?:\([^()]*\))?[^,()]*,\s*([^;]+?)\)\s*;')
# A named topic or table of topics: "constexpr int kTopic = 16;" or "constexpr int kTopics[] = {24, 25};".
CONSTANT = re.compile(r'\bconstexpr\s+int\s+(\w+)\s*(?:\[\s*\d*\s*\])?\s*=\s*\{?\s*([\d\s,]+?)\s*\}?\s*;')
NUMBER = re.compile(r'(?<![\w.])(\d+)(?![\w.])')
NAME = re.compile(r'\b([A-Za-z_]\w*)\b')


def source_files(root):
    for folder, _, names in os.walk(root):
        for name in names:
            if name.endswith(('.cpp', '.h')):
                yield os.path.join(folder, name)


def topics_in_code(root):
    """{topic: [where]} for every help call; a call whose topic cannot be read is an error."""
    constants, calls = {}, []
    for path in source_files(root):
        text = open(path, encoding='utf-8', errors='replace').read()
        for name, values in CONSTANT.findall(text):
            constants.setdefault(name, set()).update(int(v) for v in re.findall(r'\d+', values))
        for match in CALL.finditer(text):
            line = text.count('\n', 0, match.start()) + 1
            calls.append((f'{os.path.relpath(path, root)}:{line}', match.group(1)))
    topics, unreadable = {}, []
    for where, argument in calls:
        if re.match(r"\s*(int|topic\s*$)", argument):  # the declaration and definition
            continue
        # In "a == b ? 11 : 10" only the chosen values are topics.
        chosen = argument.split('?', 1)[1] if '?' in argument else argument
        found = {int(n) for n in NUMBER.findall(chosen)}
        for name in NAME.findall(chosen):
            found |= constants.get(name, set())
        if not found:
            unreadable.append(f'{where}: {argument.strip()}')
        for topic in found:
            topics.setdefault(topic, []).append(where)
    return topics, unreadable


def extract(chm, inner):
    with tempfile.TemporaryDirectory() as folder:
        target = os.path.join(folder, 'out')
        subprocess.run(['chmls', 'extract', chm, inner, target], check=True, capture_output=True)
        return open(target, 'rb').read() if os.path.exists(target) else b''


def pages_in_help(chm):
    listing = subprocess.run(['chmls', 'list', chm], check=True, capture_output=True, text=True).stdout
    return {line.split()[-1] for line in listing.splitlines() if re.match(r'\s*\d+\s+\d+\s+\d+\s+/', line)}


def context_map(chm):
    """{topic: page name} as the help file's map holds it."""
    ivb, strings = extract(chm, '/#IVB'), extract(chm, '/#STRINGS')
    if len(ivb) < 4:
        return {}
    size = struct.unpack_from('<I', ivb, 0)[0]
    result = {}
    for at in range(4, min(4 + size, len(ivb)) - 7, 8):
        topic, offset = struct.unpack_from('<II', ivb, at)
        end = strings.find(b'\0', offset)
        result[topic] = strings[offset:end if end >= 0 else len(strings)].decode('utf-8', 'replace')
    return result


def main():
    source, chm = sys.argv[1], sys.argv[2]
    topics, unreadable = topics_in_code(source)
    mapped, pages = context_map(chm), pages_in_help(chm)
    faults = [f'help topic read from nowhere: {u}' for u in unreadable]
    if len(topics) < 5:
        faults.append(f'only {len(topics)} help topics found in the code: the reading of help calls broke')
    for topic in sorted(topics):
        where = ', '.join(topics[topic])
        page = mapped.get(topic)
        if page is None:
            faults.append(f'topic {topic} ({where}) is not in the help file\'s map')
        elif page not in pages:
            faults.append(f'topic {topic} ({where}) maps to "{page}", which the help file does not hold')
    for topic, page in sorted(mapped.items()):
        if page not in pages:
            faults.append(f'the help file maps topic {topic} to "{page}", which it does not hold')
    print(f'{len(topics)} topics in the code, {len(mapped)} in the help file\'s map')
    for fault in faults:
        print('FAULT:', fault)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
