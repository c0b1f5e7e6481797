#pragma once

// A desktop of the test's own for the life of the object: the XDG folders
// that say which programs exist and which opens what ($XDG_CONFIG_HOME,
// $XDG_CONFIG_DIRS, $XDG_DATA_HOME, $XDG_DATA_DIRS) point into a temporary
// folder holding an empty "mimeapps.list" and no desktop entry, and no
// desktop name is set, so nothing opens anything until the test installs a
// program. The types of files stay the system's (its MIME database is
// linked in). An installed program is a desktop entry whose Exec is a small
// script that writes each argument it gets, one a line, to a file of its
// own. The program lookup (`DesktopApps::shared()`) is read afresh at the
// start, after each install and at the end.

#include "testsupport/ScopedEnvironment.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kelvast::testing {

class TestDesktop {
public:
    TestDesktop();
    ~TestDesktop();
    TestDesktop(const TestDesktop&) = delete;
    TestDesktop& operator=(const TestDesktop&) = delete;

    bool isValid() const { return m_root.isValid(); }
    QString root() const { return m_root.path(); }
    /// $XDG_CONFIG_HOME, the one folder of $XDG_CONFIG_DIRS, $XDG_DATA_HOME
    /// and the one folder of $XDG_DATA_DIRS.
    QString configHome() const;
    QString configDir() const;
    QString dataHome() const;
    QString dataDir() const;

    /// Installs a program as "<id>.desktop" in the applications folder of
    /// $XDG_DATA_DIRS, taking `types` (its MimeType), and with `asDefault`
    /// names it the default for each in the user's "mimeapps.list".
    void installProgram(const QString& id, const QStringList& types, bool asDefault = true);
    /// What the program was started with so far, one argument a line.
    QStringList started(const QString& id) const;

    /// Writes a file below the root ("config/mimeapps.list"), and reads the
    /// programs afresh.
    void write(const QString& relative, const QByteArray& bytes);

private:
    void writeDefaults();

    QTemporaryDir m_root;
    ScopedEnvironment m_environment;
    QList<QPair<QString, QString>> m_defaults; // type, desktop id
};

} // namespace kelvast::testing
