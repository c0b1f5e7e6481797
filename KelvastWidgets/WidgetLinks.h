#pragma once

// Opening a widget's link: the desktop's handler of "brevlin:" links
// (xdg-open, which hands it to the registered Quorvel), else the Quorvel
// program beside this one with the link as its argument. Always an
// argument list, never a shell.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace kelvast {

class WidgetLinks {
public:
    /// Starts `program` with `arguments` detached; true when it started.
    using Launcher = std::function<bool(const QString& program, const QStringList& arguments)>;
    /// The full path of a program found on PATH, or empty.
    using Finder = std::function<QString(const QString& name)>;

    /// With the system's launcher and PATH, and the folder of this program.
    WidgetLinks();

    void setLauncher(Launcher launcher) { m_launch = std::move(launcher); }
    void setFinder(Finder finder) { m_find = std::move(finder); }
    /// The folder in which the Quorvel program is looked for.
    void setProgramFolder(const QString& folder) { m_programFolder = folder; }

    /// Opens `url`. Returns the German reason it could not, or an empty text.
    QString open(const QUrl& url) const;

private:
    Launcher m_launch;
    Finder m_find;
    QString m_programFolder;
};

} // namespace kelvast
