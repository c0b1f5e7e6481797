#!/usr/bin/env python3
"""Checks the include rules of the tree; run by `make test`.

Every include is resolved to the file of the tree it names, whatever its
spelling: angled or quoted, relative to the including file ("../files/X.h"),
from the root, or below the application's folder without "Quorvel/". The
rules then judge the folder the file lies in, not the text of the include.

Fails (exit 1, one line per finding) on:
  - a Qt Widgets header in any spelling (<QLabel>, <QtWidgets/QLabel>,
    "QtWidgets/QLabel", <QtWidgets>) included by an engine module or by the
    application's model layer (engines and the model never show anything);
  - an include of the application (or the widget program) from an engine;
  - an operating-system header (<sys/...>, <unistd.h>, <fcntl.h>, <dirent.h>,
    <pwd.h>, quoted or angled) outside platform/ and files/ (tests, benchmarks and the test
    support may use them to set up their fixtures);
  - an include from an application folder into a layer above its own, or from
    one page area into another;
  - an include of a model header from the design system (the folders given
    as --design-system);
  - an include from a tier of the model (--tier) into a tier it does not
    link (--tier-links), directly or through the tiers it links: a lower
    tier reaching up;
  - an include cycle between the application's folders;
  - an include from one engine module into another that it does not link,
    directly or through the modules it links (a lower engine reaching up);
  - a cycle in the engines' link order, or an include cycle between engines.

Usage:
  check-layers.py --root DIR --widgets-headers DIR
                  --layer model=A,B --layer design=C --layer pages=D,E --layer shell=F
                  --engine core=platform --engine files=core,platform ...
                  [--tier Stores=A --tier-links Stores= --tier Services=B --tier-links Services=Stores ...]
                  [--design-system Design,Components]
Layers are given from the bottom up; folders of the layer named "pages" may
not include each other. Engine modules are the top-level folders whose
CMakeLists.txt calls kelvast_module(). Each --engine names an engine's folder
and the folders of the engines it links (its CMake link line); an engine
without one links no other engine. Without any --engine the engines' order is
not checked. The model's tiers are checked the same way: each --tier names a
tier and its folders (folders of the model layer), each --tier-links the tiers
it links (its CMake link line).
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
OS_HEADER = re.compile(r'^(sys/.+|unistd\.h|fcntl\.h|dirent\.h|pwd\.h)$')
OS_ALLOWED = ('platform', 'files')
EXEMPT_PARTS = ('tests', 'bench', 'testsupport', 'build')
APP = 'Quorvel'


def sources(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        parts = [] if rel == '.' else rel.split(os.sep)
        dirs[:] = [d for d in dirs if not d.startswith('.') and not (not parts and d.startswith('build'))]
        for name in files:
            if name.endswith(('.h', '.cpp')):
                yield parts, os.path.join(folder, name)


def includes(path):
    with open(path, encoding='utf-8', errors='replace') as handle:
        return [(kind == '<', target) for kind, target in INCLUDE.findall(handle.read())]


def engine_modules(root):
    found = set()
    for name in os.listdir(root):
        cmake = os.path.join(root, name, 'CMakeLists.txt')
        if os.path.isfile(cmake):
            with open(cmake, encoding='utf-8') as handle:
                if 'kelvast_module(' in handle.read():
                    found.add(name)
    return found


def find_cycle(graph):
    state = {}
    stack = []

    def visit(node):
        state[node] = 'open'
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 'open':
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                cycle = visit(nxt)
                if cycle:
                    return cycle
        stack.pop()
        state[node] = 'done'
        return None

    for node in sorted(graph):
        if node not in state:
            cycle = visit(node)
            if cycle:
                return cycle
    return None


def reachable(links, start):
    """The engines `start` links, directly or through the ones it links."""
    seen = set()
    todo = list(links.get(start, ()))
    while todo:
        nxt = todo.pop()
        if nxt not in seen:
            seen.add(nxt)
            todo.extend(links.get(nxt, ()))
    return seen


def resolve(root, path, angled, target, tops):
    """The file of the tree an include names, relative to the root, or None.

    Every spelling counts: a quoted include is looked for beside the file
    first (relative ones, "../files/X.h", included), then, like an angled
    one, from the root (the build's include folder), then below the
    application's folder (an include that leaves out "Quorvel/"). An include
    whose file is not there (yet) still names a place of the tree when its
    first folder is one of the tree's top folders."""
    candidates = []
    if not angled:
        candidates.append(os.path.join(os.path.dirname(path), target))
    candidates.append(os.path.join(root, target))
    candidates.append(os.path.join(root, APP, target))
    for candidate in candidates:
        full = os.path.normpath(candidate)
        if full.startswith(root + os.sep) and os.path.isfile(full):
            return os.path.relpath(full, root).replace(os.sep, '/')
    if not angled and (target.startswith('./') or target.startswith('../')):
        full = os.path.normpath(os.path.join(os.path.dirname(path), target))
        if full.startswith(root + os.sep):
            return os.path.relpath(full, root).replace(os.sep, '/')
        return None
    first = target.split('/')[0]
    if '/' in target and first in tops:
        return os.path.normpath(target).replace(os.sep, '/')
    return None


def is_widgets_header(target, widgets):
    """A Qt Widgets header in any spelling: <QLabel>, <QtWidgets/QLabel>,
    "QtWidgets/QLabel", <QtWidgets>, "qlabel.h"."""
    if target == 'QtWidgets' or target.startswith('QtWidgets/'):
        return True
    return os.path.basename(target) in widgets


def check(root, widgets, layers, engine_links=None, design_system=(), tiers=(), tier_links=None):
    root = os.path.normpath(os.path.abspath(root))
    findings = []
    engines = engine_modules(root)
    tops = {name for name in os.listdir(root) if os.path.isdir(os.path.join(root, name))}
    if engine_links is not None:
        cycle = find_cycle(engine_links)
        if cycle:
            findings.append('link cycle between engines: ' + ' -> '.join(cycle))
        below = {engine: reachable(engine_links, engine) for engine in engines}
    engine_graph = {}
    layer_of = {}
    for rank, (name, folders) in enumerate(layers):
        for folder in folders:
            layer_of[folder] = (rank, name)
    model_folders = set(layers[0][1]) if layers else set()
    tier_of = {folder: name for name, folders in tiers for folder in folders}
    tier_links = tier_links or {}
    tier_cycle = find_cycle(tier_links)
    if tier_cycle:
        findings.append('link cycle between model tiers: ' + ' -> '.join(tier_cycle))
    tier_below = {name: reachable(tier_links, name) for name, _ in tiers}
    design_system = set(design_system)
    graph = {}
    for parts, path in sources(root):
        if any(p in EXEMPT_PARTS for p in parts):
            continue
        rel = os.path.relpath(path, root)
        top = parts[0] if parts else ''
        app_folder = parts[1] if top == APP and len(parts) > 1 else None
        for angled, target in includes(path):
            spelled = f'<{target}>' if angled else f'"{target}"'
            resolved = resolve(root, path, angled, target, tops)
            named = spelled if resolved in (None, target) else f'{spelled} ({resolved})'
            if resolved is None:
                if (top in engines or app_folder in model_folders) and is_widgets_header(target, widgets):
                    findings.append(f'{rel}: includes the Widgets header {spelled}')
                if OS_HEADER.match(target) and top not in OS_ALLOWED:
                    findings.append(f'{rel}: includes the system header {spelled} outside platform/ and files/')
                continue
            target_parts = resolved.split('/')
            other_top = target_parts[0]
            if top in engines and other_top in (APP, 'KelvastWidgets'):
                findings.append(f'{rel}: the engine {top} includes {named} of the application')
                continue
            if engine_links is not None and top in engines and other_top in engines and other_top != top:
                other = other_top
                engine_graph.setdefault(top, set()).add(other)
                if other not in below[top]:
                    if top in below[other]:
                        findings.append(f'{rel}: the engine {top} includes {named} of the higher engine {other}')
                    else:
                        findings.append(f'{rel}: the engine {top} includes {named} of the engine {other}, '
                                        f'which it does not link')
            if app_folder and other_top == APP:
                other = target_parts[1] if len(target_parts) >= 3 else None
                if other is None or other == app_folder:
                    continue
                graph.setdefault(app_folder, set()).add(other)
                if app_folder in design_system and other in model_folders:
                    findings.append(f'{rel}: the design system includes {named} of the model layer')
                my_tier, their_tier = tier_of.get(app_folder), tier_of.get(other)
                if my_tier and their_tier and my_tier != their_tier and their_tier not in tier_below[my_tier]:
                    if my_tier in tier_below.get(their_tier, ()):
                        findings.append(f'{rel}: the model tier {my_tier} includes {named} of the higher tier '
                                        f'{their_tier}')
                    else:
                        findings.append(f'{rel}: the model tier {my_tier} includes {named} of the tier '
                                        f'{their_tier}, which it does not link')
                mine, theirs = layer_of.get(app_folder), layer_of.get(other)
                if mine and theirs:
                    if theirs[0] > mine[0]:
                        findings.append(f'{rel}: the {mine[1]} layer includes {named} of the {theirs[1]} layer')
                    elif mine[1] == 'pages' and theirs[1] == 'pages':
                        findings.append(f'{rel}: the page area {app_folder} includes {named} of the page area {other}')
    cycle = find_cycle(graph)
    if cycle:
        findings.append('include cycle between application folders: ' + ' -> '.join(cycle))
    cycle = find_cycle(engine_graph)
    if cycle:
        findings.append('include cycle between engines: ' + ' -> '.join(cycle))
    return findings


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--widgets-headers', required=True,
                        help='the QtWidgets include folder, whose header names count as Widgets headers')
    parser.add_argument('--layer', action='append', default=[])
    parser.add_argument('--engine', action='append', default=None,
                        help='ENGINE=LINKED,... : the engine folders an engine links')
    parser.add_argument('--tier', action='append', default=[],
                        help='TIER=FOLDER,... : a tier of the model and its folders')
    parser.add_argument('--tier-links', action='append', default=[],
                        help='TIER=LINKED,... : the model tiers a tier links')
    parser.add_argument('--design-system', default='',
                        help='FOLDER,... : the design layer\'s folders that include no model header')
    args = parser.parse_args()
    widgets = set()
    if os.path.isdir(args.widgets_headers):
        widgets = {name for name in os.listdir(args.widgets_headers) if not name.endswith('Depends')}
    if not widgets:
        print(f'no Widgets headers found in {args.widgets_headers}', file=sys.stderr)
        return 2
    layers = []
    for layer_arg in args.layer:
        name, _, folders = layer_arg.partition('=')
        layers.append((name, [f for f in folders.split(',') if f]))
    engine_links = None
    if args.engine is not None:
        engine_links = {}
        for engine_arg in args.engine:
            name, _, linked = engine_arg.partition('=')
            engine_links.setdefault(name, set()).update(f for f in linked.split(',') if f and f != name)
    design_system = [f for f in args.design_system.split(',') if f]
    tiers = []
    for tier_arg in args.tier:
        name, _, folders = tier_arg.partition('=')
        tiers.append((name, [f for f in folders.split(',') if f]))
    tier_links = {name: set() for name, _ in tiers}
    for links_arg in args.tier_links:
        name, _, linked = links_arg.partition('=')
        tier_links.setdefault(name, set()).update(f for f in linked.split(',') if f and f != name)
    findings = check(args.root, widgets, layers, engine_links, design_system, tiers, tier_links)
    for line in findings:
        print(line)
    return 1 if findings else 0


if __name__ == '__main__':
    sys.exit(main())
