#!/usr/bin/env python3
"""Checks that the C and C++ sources keep the style of .clang-format.

    check-format.py --root <tree> [--clang-format clang-format-14] [--files a.cpp b.h ...]

Without --files it checks every C and C++ file git tracks in the tree (or,
outside a git checkout, every such file under the source folders), in
parallel. A file that clang-format would change is listed with the first
line it would change, and the check fails; `clang-format -i <file>` mends
it. The whole tree was brought to the style once, so checking all of it is
the same as checking what changed, and takes a few seconds.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

SUFFIXES = (".cpp", ".h", ".cc", ".c", ".hpp")
SKIPPED_FOLDERS = {".git", "node_modules"}


def tracked_sources(root):
    if os.path.isdir(os.path.join(root, ".git")) or os.path.isfile(os.path.join(root, ".git")):
        out = subprocess.run(["git", "-C", root, "ls-files", "-z"], check=True, capture_output=True).stdout
        names = [n for n in out.decode().split("\0") if n]
        return [n for n in names if n.endswith(SUFFIXES) and os.path.isfile(os.path.join(root, n))]
    found = []
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = [s for s in subfolders if s not in SKIPPED_FOLDERS and not s.startswith("build")]
        for name in files:
            if name.endswith(SUFFIXES):
                found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


VIOLATION = re.compile(r"^(.*?):(\d+):\d+: (?:error|warning): code should be clang-formatted")


def check(tool, root, names):
    """Runs clang-format over a batch of files without changing them; gives
    (name, why) for each file it would change."""
    result = subprocess.run([tool, "--style=file", "--dry-run", "--Werror", "--ferror-limit=1", *names],
                            capture_output=True, cwd=root, text=True, errors="replace")
    faults = {}
    for line in result.stderr.splitlines():
        match = VIOLATION.match(line)
        if match:
            name = os.path.relpath(os.path.join(root, match.group(1)), root)
            faults.setdefault(name, "line %s would change" % match.group(2))
    if result.returncode != 0 and not faults:
        return [(", ".join(names), "clang-format failed: " + result.stderr.strip())]
    return sorted(faults.items())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--clang-format", default=None)
    parser.add_argument("--files", nargs="*")
    args = parser.parse_args()

    tool = args.clang_format or shutil.which("clang-format-14") or shutil.which("clang-format")
    if not tool:
        print("clang-format is not installed (make deps installs it)", file=sys.stderr)
        return 2
    root = os.path.abspath(args.root)
    names = args.files if args.files else tracked_sources(root)
    batches = [names[i:i + 40] for i in range(0, len(names), 40)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        faults = [fault for found in pool.map(lambda batch: check(tool, root, batch), batches) for fault in found]
    for name, why in sorted(faults):
        print("%s: %s" % (name, why))
    if faults:
        print("%d of %d files differ from .clang-format; `clang-format -i` on them mends it."
              % (len(faults), len(names)), file=sys.stderr)
        return 1
    print("%d files keep the style of .clang-format" % len(names))
    return 0


if __name__ == "__main__":
    sys.exit(main())
