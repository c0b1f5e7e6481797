#!/usr/bin/env python3
"""The include check must pass a clean tree and name each planted fault."""

import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'check-layers.py')
LAYERS = ['--layer', 'model=AppModel,Store,Service,Road', '--layer', 'design=Design,Views',
          '--layer', 'pages=Today,Cards', '--layer', 'shell=Shell',
          # Design is the design system: it includes no model header; Views,
          # a feature folder of the same layer, may include the model.
          '--design-system', 'Design']
# The model's tiers and their link lines: the roads here use no service, so
# they link only the stores; the composition reaches the stores through the
# tiers it links.
TIERS = ['--tier', 'Stores=Store', '--tier-links', 'Stores=', '--tier', 'Services=Service', '--tier-links',
         'Services=Stores', '--tier', 'Roads=Road', '--tier-links', 'Roads=Stores', '--tier', 'Composition=AppModel',
         '--tier-links', 'Composition=Roads,Services']
# The engines' link lines: platform links no engine, core links platform,
# files links both, mcp links core only.
ENGINES = ['--engine', 'platform=', '--engine', 'core=platform', '--engine', 'files=core,platform',
           '--engine', 'mcp=core']


def tree(root, files):
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, 'w', encoding='utf-8') as handle:
            handle.write(text)


CLEAN = {
    'core/CMakeLists.txt': 'kelvast_module(KelvastCore)\n',
    'platform/CMakeLists.txt': 'kelvast_module(KelvastPlatform)\n',
    'files/CMakeLists.txt': 'kelvast_module(KelvastFiles)\n',
    'mcp/CMakeLists.txt': 'kelvast_module(KelvastMCP)\n',
    'core/Thing.cpp': '#include "core/Thing.h"\n#include "platform/Codes.h"\n#include <QString>\n',
    'platform/Os.cpp': '#include <sys/stat.h>\n#include <unistd.h>\n#include "platform/Codes.h"\n',
    'files/Posix.cpp': '#include <fcntl.h>\n#include "core/Thing.h"\n#include "platform/Os.h"\n',
    'mcp/Server.cpp': '#include "core/Thing.h"\n',
    'platform/tests/OsTest.cpp': '#include "core/Thing.h"\n',
    'core/tests/ThingTest.cpp': '#include <sys/stat.h>\n#include <QWidget>\n',
    'Quorvel/AppModel/AppModel.cpp': '#include "Quorvel/Store/Store.h"\n#include <QObject>\n',
    'Quorvel/AppModel/AppModel.h': '#include "Quorvel/Road/Road.h"\n#include "Quorvel/Service/Service.h"\n',
    'Quorvel/Service/Service.h': '#include "Quorvel/Store/Store.h"\n',
    'Quorvel/Road/Road.h': '#include "Store/Store.h"\n',
    'Quorvel/Store/Store.h': '#include <QObject>\n',
    'Quorvel/Store/PagesModel.h': '#include <QObject>\n',
    'Quorvel/Design/Font.h': '#include <QFont>\n',
    'Quorvel/Today/TodayView.h': '#include "Quorvel/Design/Font.h"\n',
    'files/StoredJSON.h': '#include "core/Thing.h"\n',
    'Quorvel/Design/Font.cpp': '#include "Quorvel/Design/Font.h"\n#include <QWidget>\n',
    'Quorvel/Views/StoreView.cpp': '#include "Quorvel/Design/Font.h"\n#include "Quorvel/AppModel/AppModel.h"\n',
    'Quorvel/Today/TodayPage.cpp': '#include "Quorvel/Design/Font.h"\n#include "Quorvel/AppModel/AppModel.h"\n',
    'Quorvel/Shell/MainWindow.cpp': '#include "Quorvel/Today/TodayPage.h"\n#include "Quorvel/Cards/CardPage.h"\n',
}

PLANTED = [
    ('a Widgets header in an engine', {'core/Bad.cpp': '#include <QLabel>\n'}, 'core/Bad.cpp: includes the Widgets header <QLabel>'),
    ('a Widgets header in the model', {'Quorvel/Store/Bad.cpp': '#include <QtWidgets/QDialog>\n'}, 'Widgets header <QtWidgets/QDialog>'),
    ('a system header in an engine', {'core/Os.cpp': '#include <sys/mman.h>\n'}, 'system header <sys/mman.h>'),
    ('a system header in the application', {'Quorvel/Shell/Socket.cpp': '#include <unistd.h>\n'}, 'system header <unistd.h>'),
    ('the model reaching up', {'Quorvel/Store/Look.cpp': '#include "Quorvel/Design/Font.h"\n'},
     'the model layer includes "Quorvel/Design/Font.h" of the design layer'),
    ('a page reaching into the shell', {'Quorvel/Today/Keys.cpp': '#include "Quorvel/Shell/MainWindow.h"\n'},
     'of the shell layer'),
    ('one page area using another', {'Quorvel/Cards/CardPage.cpp': '#include "Quorvel/Today/TodayPage.h"\n'},
     'the page area Cards includes "Quorvel/Today/TodayPage.h" of the page area Today'),
    ('a cycle inside a layer', {'Quorvel/Store/Back.cpp': '#include "Quorvel/AppModel/AppModel.h"\n'},
     'include cycle between application folders: AppModel -> Road -> Store -> AppModel'),
    ('a lower engine reaching up', {'platform/Posix.h': '#include "core/Thing.h"\n'},
     'platform/Posix.h: the engine platform includes "core/Thing.h" of the higher engine core'),
    ('two engines including each other', {'platform/Posix.h': '#include "core/Thing.h"\n'},
     'include cycle between engines: core -> platform -> core'),
    ('an engine using one it does not link', {'mcp/Files.cpp': '#include "files/Posix.h"\n'},
     'mcp/Files.cpp: the engine mcp includes "files/Posix.h" of the engine files, which it does not link'),
    # Every spelling of an include names the same file: angled, quoted,
    # relative, with or without the application's folder.
    ('an engine reaching up, angled', {'core/Up.cpp': '#include <files/StoredJSON.h>\n'},
     'core/Up.cpp: the engine core includes <files/StoredJSON.h> of the higher engine files'),
    ('an engine reaching up, relative', {'core/Up.cpp': '#include "../files/StoredJSON.h"\n'},
     'core/Up.cpp: the engine core includes "../files/StoredJSON.h" (files/StoredJSON.h) of the higher engine files'),
    ('an engine including the application', {'core/App.cpp': '#include "Quorvel/AppModel/AppModel.h"\n'},
     'core/App.cpp: the engine core includes "Quorvel/AppModel/AppModel.h" of the application'),
    ('an engine including the application, relative', {'files/App.cpp': '#include "../Quorvel/Design/Font.h"\n'},
     'files/App.cpp: the engine files includes "../Quorvel/Design/Font.h" (Quorvel/Design/Font.h) of the application'),
    ('the model reaching up, angled', {'Quorvel/Store/Up.cpp': '#include <Quorvel/Today/TodayView.h>\n'},
     'Quorvel/Store/Up.cpp: the model layer includes <Quorvel/Today/TodayView.h> of the pages layer'),
    ('the model reaching up, without the application folder', {'Quorvel/Store/Up.cpp': '#include "Design/Font.h"\n'},
     'the model layer includes "Design/Font.h" (Quorvel/Design/Font.h) of the design layer'),
    ('the model reaching up, relative', {'Quorvel/Store/Up.cpp': '#include "../Today/TodayView.h"\n'},
     'the model layer includes "../Today/TodayView.h" (Quorvel/Today/TodayView.h) of the pages layer'),
    ('a quoted Widgets header in the model', {'Quorvel/Store/Bad.cpp': '#include "QtWidgets/QWidget"\n'},
     'Quorvel/Store/Bad.cpp: includes the Widgets header "QtWidgets/QWidget"'),
    ('the Widgets module header in an engine', {'files/Bad.cpp': '#include <QtWidgets>\n'},
     'files/Bad.cpp: includes the Widgets header <QtWidgets>'),
    ('a quoted system header', {'Quorvel/Shell/Os.cpp': '#include "sys/stat.h"\n'},
     'Quorvel/Shell/Os.cpp: includes the system header "sys/stat.h"'),
    # The design system includes no model header, not even a store, in any
    # spelling.
    ('the design system including the model', {'Quorvel/Design/Look.cpp': '#include "Quorvel/AppModel/AppModel.h"\n'},
     'Quorvel/Design/Look.cpp: the design system includes "Quorvel/AppModel/AppModel.h" of the model layer'),
    ('the design system including a store', {'Quorvel/Design/Look.cpp': '#include "Quorvel/Store/Store.h"\n'},
     'Quorvel/Design/Look.cpp: the design system includes "Quorvel/Store/Store.h" of the model layer'),
    ('the design system including a face, without the application folder',
     {'Quorvel/Design/Look.cpp': '#include "Store/PagesModel.h"\n'},
     'the design system includes "Store/PagesModel.h" (Quorvel/Store/PagesModel.h) of the model layer'),
    ('the design system including the model, relative', {'Quorvel/Design/Look.cpp': '#include "../Store/PagesModel.h"\n'},
     'the design system includes "../Store/PagesModel.h" (Quorvel/Store/PagesModel.h) of the model layer'),
    ('the design system including the model, angled', {'Quorvel/Design/Look.cpp': '#include <Quorvel/AppModel/AppModel.h>\n'},
     'the design system includes <Quorvel/AppModel/AppModel.h> of the model layer'),
    ('a cycle in the link lines', {}, 'link cycle between engines: core -> platform -> core',
     ['--engine', 'platform=core']),
    # The model's tiers: a lower tier reaching up, in any spelling, and a
    # tier using one it does not link.
    ('a store reaching up to a road', {'Quorvel/Store/Up.cpp': '#include "Quorvel/Road/Road.h"\n'},
     'Quorvel/Store/Up.cpp: the model tier Stores includes "Quorvel/Road/Road.h" of the higher tier Roads'),
    ('a service reaching up to the composition, relative', {'Quorvel/Service/Up.cpp': '#include "../AppModel/AppModel.h"\n'},
     'Quorvel/Service/Up.cpp: the model tier Services includes "../AppModel/AppModel.h" (Quorvel/AppModel/AppModel.h) '
     'of the higher tier Composition'),
    ('a road using a service it does not link', {'Quorvel/Road/Use.cpp': '#include <Service/Service.h>\n'},
     'Quorvel/Road/Use.cpp: the model tier Roads includes <Service/Service.h> (Quorvel/Service/Service.h) of the tier '
     'Services, which it does not link'),
    ('a cycle in the tiers\' link lines', {}, 'link cycle between model tiers: Stores -> Services -> Stores',
     ['--tier-links', 'Stores=Services']),
]


def run(root, widgets, extra_engines=()):
    result = subprocess.run([sys.executable, CHECKER, '--root', root, '--widgets-headers', widgets] + LAYERS
                            + ENGINES + TIERS + list(extra_engines), capture_output=True, text=True)
    return result.returncode, result.stdout


def main():
    failures = []
    with tempfile.TemporaryDirectory() as widgets:
        for name in ('QWidget', 'QLabel', 'QDialog'):
            open(os.path.join(widgets, name), 'w').close()
        with tempfile.TemporaryDirectory() as root:
            tree(root, CLEAN)
            code, out = run(root, widgets)
            if code != 0:
                failures.append(f'clean tree refused: {out}')
        for what, extra, expected, *engines in PLANTED:
            with tempfile.TemporaryDirectory() as root:
                tree(root, {**CLEAN, **extra})
                code, out = run(root, widgets, *engines)
                if code != 1 or expected not in out:
                    failures.append(f'{what}: exit {code}, output {out!r}, expected {expected!r}')
    for line in failures:
        print(line)
    print('check-layers: %d planted faults, %d missed' % (len(PLANTED), len(failures)))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
