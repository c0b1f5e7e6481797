#!/usr/bin/env python3
"""Runs moc for CMake's automatic moc step and keeps what it wrote.

moc is not a compiler, so the compiler cache never sees it: a fresh tree
(a clean clone in CI) ran moc again for each of the project's few hundred
headers with Q_OBJECT, about a quarter of a second each. This wrapper
keeps moc's output and dependency list in a cache folder and hands them
back when the same header is run again with the same arguments and every
file moc read then is unchanged:

- the first key is moc itself (path, size, time), its arguments with the
  tree's source and build folders written as placeholders, where the build
  folder lies from the source folder, and the header's content;
- under that key a few earlier results are kept, each with the files its
  moc read (from its dependency list): files in the source or build folder
  by content, the system's (Qt's, the compiler's) by size and time;
- a result is taken only where all of those match now. Its paths are
  written back with this tree's folders.

moc's own output names the header by a path relative to the output file,
so a result is the same for every clone. Anything unexpected (no cache
folder, a file that cannot be read, an argument form not known here) runs
moc as it is; QUORVEL_MOC_CACHE=0 turns the cache off.

    moc-cache.py --moc MOC --source DIR --build DIR -- <moc arguments>
"""

import hashlib
import json
import os
import random
import re
import subprocess
import sys
import tempfile

SOURCE_MARK = "@SOURCE@"
BUILD_MARK = "@BUILD@"
# A folder name ends where a path goes on, or at the end of a word.
BOUNDARY = r"(?=[/\s\"':]|$)"
# Results kept per header and arguments (older ones are dropped), and the
# size of the whole cache folder before its oldest results go.
ENTRIES_PER_KEY = 6
CACHE_LIMIT_BYTES = 512 * 1024 * 1024


def cache_folder():
    folder = os.environ.get("QUORVEL_MOC_CACHE_DIR")
    if folder:
        return folder
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "quorvel-moc")


class Tree:
    def __init__(self, source, build):
        # The folders as CMake names them in moc's arguments, and as they
        # are on the disk (a folder reached through a link).
        self.source = os.path.abspath(source)
        self.build = os.path.abspath(build)
        self.roots = {os.path.realpath(self.source), os.path.realpath(self.build), self.source, self.build}
        # The build folder usually lies inside the source folder: its mark
        # goes first so that its paths keep their own.
        self.marks = [(re.compile(re.escape(self.build) + BOUNDARY), BUILD_MARK),
                      (re.compile(re.escape(self.source) + BOUNDARY), SOURCE_MARK)]

    def mark(self, text):
        for pattern, mark in self.marks:
            text = pattern.sub(mark, text)
        return text

    def unmark(self, text):
        return text.replace(BUILD_MARK, self.build).replace(SOURCE_MARK, self.source)

    def own(self, path):
        real = os.path.realpath(path)
        return any(real == root or real.startswith(root + os.sep) for root in self.roots)


def digest(*parts):
    h = hashlib.sha256()
    for part in parts:
        data = part if isinstance(part, bytes) else part.encode()
        h.update(len(data).to_bytes(8, "little"))
        h.update(data)
    return h.hexdigest()


def file_sign(tree, path):
    """What a file moc read stands for: its content in the tree, its size
    and time elsewhere. None where it cannot be read."""
    try:
        if tree.own(path):
            with open(path, "rb") as f:
                return "c" + hashlib.sha256(f.read()).hexdigest()
        st = os.stat(path)
        return f"s{st.st_size}:{st.st_mtime_ns}"
    except OSError:
        return None


def parse_arguments(args):
    """The output and the header of a moc run in the form CMake's automatic
    moc step gives (definitions, include folders, the predefined macros'
    file, a dependency list, one output, one header); None for any other
    form, which then runs moc as it is."""
    output = None
    header = None
    depfile = False
    i = 0
    while i < len(args):
        a = args[i]
        if a in ("-o", "--include") and i + 1 < len(args):
            if a == "-o":
                output = args[i + 1]
            i += 2
            continue
        if a == "--output-dep-file":
            depfile = True
        elif a[:2] in ("-D", "-U", "-I") and len(a) > 2:
            pass
        elif not a.startswith("-") and not a.startswith("@") and header is None:
            header = a
        else:
            return None
        i += 1
    if output is None or header is None or not depfile:
        return None
    return output, header


def read_depfile(path):
    """The files of moc's dependency list (make syntax, one rule)."""
    with open(path, encoding="utf-8") as f:
        text = f.read().replace("\\\n", " ")
    _, _, deps = text.partition(": ")
    files = []
    current = ""
    for piece in deps.split(" "):
        if piece.endswith("\\"):
            current += piece[:-1] + " "
            continue
        current += piece
        if current.strip():
            files.append(current.strip())
        current = ""
    return files


def write_atomically(path, data):
    folder = os.path.dirname(path) or "."
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=".moc-cache-")
    try:
        with os.fdopen(fd, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def trim(cache):
    results = os.path.join(cache, "results")
    try:
        entries = [os.path.join(results, n) for n in os.listdir(results)]
    except OSError:
        return
    stats = []
    for path in entries:
        try:
            st = os.stat(path)
            stats.append((st.st_mtime, st.st_size, path))
        except OSError:
            pass
    total = sum(size for _, size, _ in stats)
    for _, size, path in sorted(stats):
        if total <= CACHE_LIMIT_BYTES * 3 // 4:
            break
        try:
            os.unlink(path)
            total -= size
        except OSError:
            pass


def run_moc(moc, args):
    return subprocess.run([moc] + args, capture_output=True)


def main(argv):
    try:
        split = argv.index("--")
    except ValueError:
        print("moc-cache.py: usage: --moc MOC --source DIR --build DIR -- <moc arguments>", file=sys.stderr)
        return 2
    own = argv[:split]
    args = argv[split + 1:]
    options = dict(zip(own[0::2], own[1::2]))
    moc = options["--moc"]
    tree = Tree(options["--source"], options["--build"])

    parsed = parse_arguments(args)
    if os.environ.get("QUORVEL_MOC_CACHE") == "0" or parsed is None:
        os.execv(moc, [moc] + args)
    output, header = parsed
    depfile = output + ".d"
    cache = cache_folder()
    manifests = os.path.join(cache, "manifests")
    results = os.path.join(cache, "results")
    try:
        os.makedirs(manifests, exist_ok=True)
        os.makedirs(results, exist_ok=True)
        st = os.stat(moc)
        with open(header, "rb") as f:
            header_content = f.read()
    except OSError:
        os.execv(moc, [moc] + args)

    key = digest(f"{os.path.realpath(moc)}:{st.st_size}:{st.st_mtime_ns}",
                 "\0".join(tree.mark(a) for a in args),
                 os.path.relpath(tree.build, tree.source), header_content)
    manifest_path = os.path.join(manifests, key + ".json")
    try:
        with open(manifest_path, encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError):
        entries = []

    for entry in entries:
        deps = entry.get("deps", {})
        if not deps or any(file_sign(tree, tree.unmark(p)) != sign for p, sign in deps.items()):
            continue
        try:
            with open(os.path.join(results, entry["result"]), encoding="utf-8") as f:
                stored = json.load(f)
            write_atomically(output, tree.unmark(stored["output"]).encode())
            write_atomically(depfile, tree.unmark(stored["depfile"]).encode())
            os.utime(os.path.join(results, entry["result"]))
        except (OSError, ValueError, KeyError):
            break
        sys.stderr.write(tree.unmark(stored.get("stderr", "")))
        return 0

    done = run_moc(moc, args)
    sys.stdout.buffer.write(done.stdout)
    sys.stderr.buffer.write(done.stderr)
    if done.returncode != 0:
        return done.returncode
    try:
        with open(output, encoding="utf-8") as f:
            output_text = f.read()
        with open(depfile, encoding="utf-8") as f:
            depfile_text = f.read()
        deps = {}
        for path in read_depfile(depfile):
            sign = file_sign(tree, path)
            if sign is None:
                return 0
            deps[tree.mark(os.path.abspath(path))] = sign
        stored = json.dumps({"output": tree.mark(output_text), "depfile": tree.mark(depfile_text),
                             "stderr": tree.mark(done.stderr.decode("utf-8", "replace"))})
        result = digest(stored)
        write_atomically(os.path.join(results, result), stored.encode())
        entries = [e for e in entries if e.get("deps") != deps]
        entries.insert(0, {"deps": deps, "result": result})
        write_atomically(manifest_path, json.dumps(entries[:ENTRIES_PER_KEY]).encode())
        if random.randrange(64) == 0:
            trim(cache)
    except (OSError, ValueError):
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
