#!/usr/bin/env python3
"""The style check must pass files in the tree's style and name one that is not."""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, '..', 'check-format.py')
STYLE = os.path.join(HERE, '..', '..', '.clang-format')

KEPT = 'int answer()\n{\n    return 42;\n}\n'
CASES = {
    # name: (text, whether the check must name it)
    'core/Kept.cpp': (KEPT, False),
    'core/Kept.h': ('#pragma once\n\nint answer();\n', False),
    'core/Indented.cpp': ('int answer()\n{\n  return 42;\n}\n', True),
    'core/Brace.cpp': ('int answer() {\n    return 42;\n}\n', True),
    'core/Includes.cpp': ('#include <vector>\n#include <string>\n', True),
}


def run(root, *extra):
    return subprocess.run([sys.executable, CHECKER, '--root', root, *extra], capture_output=True, text=True)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as root:
        shutil.copy(STYLE, os.path.join(root, '.clang-format'))
        for name, (text, _) in CASES.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), 'w', encoding='utf-8') as handle:
                handle.write(text)

        result = run(root)
        if result.returncode != 1:
            failures.append('the whole planted tree: exit %d, expected 1' % result.returncode)
        for name, (_, named) in CASES.items():
            if (name + ':' in result.stdout) != named:
                failures.append('%s: %s' % (name, 'not named' if named else 'named though in style'))

        kept = [n for n, (_, named) in CASES.items() if not named]
        result = run(root, '--files', *kept)
        if result.returncode != 0:
            failures.append('files in style only: exit %d\n%s' % (result.returncode, result.stdout))

    for failure in failures:
        print('FAIL', failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
