#!/usr/bin/env python3
"""Prints the compile CPU time of a build tree: the sum of the durations of
its jobs in <tree>/.ninja_log (compiles, the PCH, links), the largest jobs,
and the compiles that needed the most memory (<tree>/.job-memory, written
by scripts/job-memory). Each job is one process on one core, so the sum is what the tree costs
on one core; .ci/run prints it for each tree so that growth shows at every
run.

Usage: compile-cpu.py <tree> [label]
"""

import os
import sys


def jobs(tree):
    # .ninja_log v5: start-ms end-ms mtime output command-hash; a rebuilt
    # output appears again, its last line counts.
    last = {}
    with open(os.path.join(tree, '.ninja_log'), encoding='utf-8') as log:
        for line in log:
            if line.startswith('#'):
                continue
            fields = line.rstrip('\n').split('\t')
            if len(fields) < 5:
                continue
            start, end, _, output, command = fields[:5]
            last[output] = (command, int(start), int(end))
    # The outputs of one job (a custom command's) share its line.
    once = {}
    for output, (command, start, end) in last.items():
        once.setdefault((command, start, end), (end - start, output))
    return list(once.values())


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    tree = sys.argv[1]
    label = sys.argv[2] if len(sys.argv) > 2 else tree
    found = jobs(tree)
    compile_ms = sum(ms for ms, output in found if output.endswith(('.o', '.gch')))
    total_ms = sum(ms for ms, _ in found)
    print(f'== compile CPU of {label}: {compile_ms / 1000:.0f} s in compile jobs, '
          f'{total_ms / 1000:.0f} s in all {len(found)} jobs')
    for ms, output in sorted(found, reverse=True)[:5]:
        print(f'   {ms / 1000:7.1f} s  {output}')
    peaks = memory(tree)
    if peaks:
        print(f'== peak memory of the largest compiles of {label} (of {len(peaks)}):')
        for kib, output in sorted(((kib, output) for output, kib in peaks.items()), reverse=True)[:5]:
            print(f'   {kib / 1024 / 1024:7.2f} GB  {output}')
    return 0


def memory(tree):
    """The last recorded peak of each output; a cache hit needs next to
    nothing, so an output keeps the largest peak it was compiled with."""
    peaks = {}
    try:
        with open(os.path.join(tree, '.job-memory'), encoding='utf-8') as log:
            for line in log:
                kib, _, output = line.rstrip('\n').partition('\t')
                if kib.isdigit():
                    peaks[output] = max(peaks.get(output, 0), int(kib))
    except OSError:
        pass
    return peaks


if __name__ == '__main__':
    sys.exit(main())
