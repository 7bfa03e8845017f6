#!/usr/bin/env python3
"""Every C++ source in the tree is built: each one is listed in a
CMakeLists.txt, so a file that nobody listed fails here instead of being
silently left out. Usage: sources_listed.py SOURCE_DIR BUILD_DIR"""
import json, os, re, sys

src, build = (os.path.realpath(p) for p in sys.argv[1:3])
built = {os.path.realpath(os.path.join(e['directory'], e['file']))
         for e in json.load(open(os.path.join(build, 'compile_commands.json')))}
# Benchmarks build only in release trees: they are checked against their list.
bench_list = open(os.path.join(src, 'bench', 'CMakeLists.txt')).read()
bench_names = set(re.search(r'set\(_benches\s+([^)]*)\)', bench_list).group(1).split())
missing = []
for top in sorted(os.listdir(src)):
    if top.startswith('.') or top.startswith('build') or not os.path.isdir(os.path.join(src, top)):
        continue
    for d, dirs, files in os.walk(os.path.join(src, top)):
        dirs[:] = [x for x in dirs if x != 'corpus']
        for f in files:
            if not f.endswith(('.cpp', '.c')):
                continue
            path = os.path.realpath(os.path.join(d, f))
            rel = os.path.relpath(path, src)
            if rel.startswith('bench' + os.sep):
                # A benchmark by its name in the list, or a helper program
                # named by its file.
                ok = os.path.splitext(f)[0] in bench_names or re.search(r'(^|\s)' + re.escape(f) + r'[\s)]', bench_list) is not None
            else:
                ok = path in built
            if not ok:
                missing.append(rel)
for rel in missing:
    print(f'not listed in any CMakeLists.txt: {rel}')
print(f'{len(missing)} unlisted sources')
sys.exit(1 if missing else 0)
