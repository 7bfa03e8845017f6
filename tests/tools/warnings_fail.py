#!/usr/bin/env python3
"""A compiler warning in a test source fails the build that takes warnings as
errors, an assertion written as the body of an if without braces among them
(the warning GCC gives of it, which clang gives through
tests/support/UnbracedAssertions.h), while the same assertion in braces
compiles. Each snippet is compiled as the build compiles a test source (its
command in the compile database, the precompiled header included), checked
only. Usage: warnings_fail.py SOURCE_DIR BUILD_DIR"""
import json, os, shlex, subprocess, sys, tempfile

src, build = (os.path.realpath(p) for p in sys.argv[1:3])
tests = os.path.join(src, 'tests') + os.sep
entries = sorted((e for e in json.load(open(os.path.join(build, 'compile_commands.json')))
                  if os.path.realpath(os.path.join(e['directory'], e['file'])).startswith(tests)
                  and 'cmake_pch' in e['command']), key=lambda e: e['file'])
if not entries:
    sys.exit('no test source with the precompiled header in the compile database')
entry = entries[0]

CASES = [
    # (what, the test's body, the warning that must fail it, or None)
    ('an assertion in braces', 'if (Flag()) { EXPECT_EQ(1, Flag()); }', None),
    ('an assertion as an unbraced if\'s body', 'if (Flag()) EXPECT_EQ(1, Flag());', 'dangling-else'),
    ('a fatal assertion under a loop', 'for (int i = 0; i < 2; ++i)\n    if (Flag()) ASSERT_TRUE(Flag());',
     'dangling-else'),
    ('an unused variable', 'int unused = Flag();', 'unused-variable'),
]

failures = 0
with tempfile.TemporaryDirectory() as scratch:
    for what, body, warning in CASES:
        source = os.path.join(scratch, 'snippet.cpp')
        with open(source, 'w') as f:
            f.write('#include <gtest/gtest.h>\nint Flag();\nTEST(Snippet, Body) {\n    %s\n}\n' % body)
        words = shlex.split(entry['command'])
        command = []
        skip = False
        for word in words:
            if skip:
                skip = False
            elif word == '-o':
                skip = True
            elif word != '-c' and os.path.realpath(os.path.join(entry['directory'], word)) != \
                    os.path.realpath(os.path.join(entry['directory'], entry['file'])):
                command.append(word)
        command += ['-fsyntax-only', source]
        run = subprocess.run(command, cwd=entry['directory'], capture_output=True, text=True)
        output = run.stdout + run.stderr
        if warning is None:
            ok = run.returncode == 0
            want = 'compiles'
        else:
            # clang's words for it, then GCC's.
            ok = run.returncode != 0 and ('-Werror,-W%s]' % warning in output or '-Werror=%s]' % warning in output)
            want = 'fails with -W%s as an error' % warning
        if not ok:
            failures += 1
            print('%s: expected it %s; the compiler answered %d:\n%s' % (what, want, run.returncode, output))
        else:
            print('%s: %s' % (what, want))
sys.exit(1 if failures else 0)
