#!/usr/bin/env python3
"""moc's cache (scripts/moc-cache.py) hands back what moc would write now,
in the tree that asks, and nothing it would not.

    test_moc_cache.py MOC
"""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "moc-cache.py")
MOC = sys.argv.pop(1) if len(sys.argv) > 1 else "/usr/lib/qt6/libexec/moc"

HEADER = """#pragma once
#include <QObject>
#include "signals.h"
class Probe : public QObject {
    Q_OBJECT
public:
    Probe();
signals:
    PROBE_SIGNALS
};
"""


class Tree:
    """A source folder with a header and the header it includes, and a
    build folder inside it, as CMake lays out a clone."""

    def __init__(self, root, signals="void first();"):
        self.source = root
        self.build = os.path.join(root, "build")
        os.makedirs(os.path.join(self.build, "Probe_autogen"), exist_ok=True)
        self.write("probe.h", HEADER)
        self.write("signals.h", f"#pragma once\n#define PROBE_SIGNALS {signals}\n")

    def write(self, name, text):
        with open(os.path.join(self.source, name), "w") as f:
            f.write(text)

    def output(self):
        return os.path.join(self.build, "Probe_autogen", "moc_probe.cpp")

    def arguments(self, *extra):
        return ["-DQT_CORE_LIB", f"-I{self.source}", *extra, "--output-dep-file", "-o", self.output(),
                os.path.join(self.source, "probe.h")]

    def run(self, cache, arguments=None, **environment):
        for name in (self.output(), self.output() + ".d"):
            if os.path.exists(name):
                os.unlink(name)
        env = dict(os.environ, QUORVEL_MOC_CACHE_DIR=cache)
        env.pop("QUORVEL_MOC_CACHE", None)
        env.update(environment)
        done = subprocess.run([sys.executable, SCRIPT, "--moc", MOC, "--source", self.source, "--build", self.build,
                               "--"] + (arguments or self.arguments()), capture_output=True, text=True, env=env)
        if done.returncode != 0:
            raise AssertionError(done.stderr)
        with open(self.output()) as f:
            output = f.read()
        with open(self.output() + ".d") as f:
            depfile = f.read()
        return output, depfile

    def moc(self, arguments=None):
        """What moc itself writes for the same arguments."""
        subprocess.run([MOC] + (arguments or self.arguments()), check=True)
        with open(self.output()) as f:
            output = f.read()
        with open(self.output() + ".d") as f:
            depfile = f.read()
        return output, depfile


def results(cache):
    folder = os.path.join(cache, "results")
    return len(os.listdir(folder)) if os.path.isdir(folder) else 0


class MocCacheTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.cache = os.path.join(self.folder.name, "cache")

    def tearDown(self):
        self.folder.cleanup()

    def tree(self, name, **kwargs):
        return Tree(os.path.join(self.folder.name, name), **kwargs)

    def test_a_second_run_and_another_clone_get_what_moc_writes_for_them(self):
        first = self.tree("first")
        self.assertEqual(first.run(self.cache), first.moc())
        self.assertEqual(results(self.cache), 1)
        self.assertEqual(first.run(self.cache), first.moc())
        clone = self.tree("clone")
        output, depfile = clone.run(self.cache)
        self.assertEqual(results(self.cache), 1, "the clone was served from the cache")
        self.assertEqual((output, depfile), clone.moc())
        self.assertIn(clone.source, depfile)
        self.assertNotIn(first.source + os.sep, depfile)

    def test_a_change_moc_would_see_runs_moc_again(self):
        # Each case changes one thing between a run that filled the cache
        # and the next; the next must be what moc writes after the change.
        cases = {
            "the included header": lambda t: t.write("signals.h", "#pragma once\n#define PROBE_SIGNALS void second();\n"),
            "the header itself": lambda t: t.write("probe.h", HEADER.replace("Probe();", "Probe();\n    int n;")),
        }
        for name, change in cases.items():
            with self.subTest(name):
                tree = self.tree(name.replace(" ", "-"))
                tree.run(self.cache)
                change(tree)
                got = tree.run(self.cache)
                self.assertEqual(got, tree.moc())
                if name == "the included header":
                    self.assertIn("second", got[0])

    def test_other_arguments_are_another_result(self):
        tree = self.tree("arguments")
        tree.run(self.cache)
        arguments = tree.arguments("-DPROBE_EXTRA")
        self.assertEqual(tree.run(self.cache, arguments), tree.moc(arguments))
        self.assertEqual(len(os.listdir(os.path.join(self.cache, "manifests"))), 2)

    def test_forms_it_does_not_know_and_a_cache_turned_off_run_moc_as_it_is(self):
        tree = self.tree("unknown")
        cases = {
            "an argument it does not know": (tree.arguments("--output-json"), {}),
            "no dependency list": ([a for a in tree.arguments() if a != "--output-dep-file"], {}),
            "the cache turned off": (tree.arguments(), {"QUORVEL_MOC_CACHE": "0"}),
        }
        for name, (arguments, environment) in cases.items():
            with self.subTest(name):
                env = dict(os.environ, QUORVEL_MOC_CACHE_DIR=self.cache, **environment)
                done = subprocess.run([sys.executable, SCRIPT, "--moc", MOC, "--source", tree.source, "--build",
                                       tree.build, "--"] + arguments, capture_output=True, text=True, env=env)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertTrue(os.path.exists(tree.output()))
                self.assertEqual(results(self.cache), 0)

    def test_a_damaged_cache_is_passed_by(self):
        tree = self.tree("damaged")
        tree.run(self.cache)
        folder = os.path.join(self.cache, "results")
        for name in os.listdir(folder):
            with open(os.path.join(folder, name), "w") as f:
                f.write("{not json")
        self.assertEqual(tree.run(self.cache), tree.moc())

    def test_a_failing_moc_fails_and_keeps_nothing(self):
        tree = self.tree("failing")
        tree.write("probe.h", "#pragma once\n#include <QObject>\nclass Probe : public QObject {\npublic:\nsignals:\n    void x();\n};\n")
        env = dict(os.environ, QUORVEL_MOC_CACHE_DIR=self.cache)
        done = subprocess.run([sys.executable, SCRIPT, "--moc", MOC, "--source", tree.source, "--build", tree.build,
                               "--"] + tree.arguments(), capture_output=True, text=True, env=env)
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(results(self.cache), 0)


if __name__ == "__main__":
    unittest.main()
