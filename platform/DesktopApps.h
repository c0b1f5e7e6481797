#pragma once

// Programs installed on this computer, found by their desktop id the way
// desktops find them: in "$XDG_DATA_HOME/applications", then in
// "applications" below each folder of "$XDG_DATA_DIRS"; the first entry of
// an id wins, and an entry in a subfolder has the folder in its id
// ("kde/x.desktop" is "kde-x.desktop"). An entry counts as an installed
// program only when it is an application that is neither hidden nor meant
// for a terminal and whose program (its TryExec, else its Exec program) is an
// executable file.
//
// A program is started with the files as a list of arguments, never through
// a shell: its Exec value is split by the desktop-entry quoting rules and the
// field codes are filled in, every file code with all files, so every file
// reaches the program in one start.

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace kelvast::platform {

/// A program of a desktop entry, ready to start.
struct DesktopApp {
    QString desktopId;
    /// The desktop entry file.
    QString entryPath;
    QString name;
    QString icon;
    /// The Exec value split into arguments, field codes still in them.
    QStringList exec;
    /// The Exec program as an absolute path.
    QString program;
    /// The Path key: the folder the program starts in (empty: ours).
    QString workingDirectory;

    bool operator==(const DesktopApp&) const = default;
};

class DesktopApps {
public:
    /// Starts a program detached; true when it started.
    using Launcher =
        std::function<bool(const QString& program, const QStringList& arguments, const QString& workingDirectory)>;

    /// The process-wide lookup. Its results are kept until the application
    /// becomes active again (a program may have been installed meanwhile).
    /// Other instances (tests) keep theirs until `refresh()`.
    static DesktopApps& shared();

    /// The folders searched, in order, from the environment at the call.
    static QStringList searchFolders();
    /// The program of one desktop entry file; absent when the entry does not
    /// count as an installed program.
    static std::optional<DesktopApp> readApp(const QString& entryPath, const QString& desktopId);
    /// The program's arguments (without the program itself) for a start
    /// with these files (absolute paths).
    static QStringList launchArguments(const DesktopApp& app, const QStringList& files);

    /// The installed program of a desktop id ("org.gimp.GIMP.desktop").
    std::optional<DesktopApp> find(const QString& desktopId);
    bool isInstalled(const QString& desktopId) { return find(desktopId).has_value(); }

    /// Starts the program with all files in one start, in the folder its
    /// entry names. Relative paths are taken from the current folder. False
    /// when the program could not be started.
    bool open(const DesktopApp& app, const QStringList& files);
    /// Starts the program with one address: a local file or folder as its
    /// absolute path, any other address as written. False when the program
    /// could not be started.
    bool openAddress(const DesktopApp& app, const QUrl& url);

    /// Forgets what was found; the next lookup reads the folders again.
    void refresh();

    /// Replaces how programs are started (tests); an empty one restores
    /// `QProcess::startDetached`.
    void setLauncher(Launcher launcher);

private:
    void watchActivation();
    bool start(const DesktopApp& app, const QStringList& targets);

    QMutex m_mutex;
    bool m_indexed = false;
    bool m_watching = false;
    /// Desktop id → entry file, the first of each id in search order.
    QHash<QString, QString> m_index;
    QHash<QString, std::optional<DesktopApp>> m_found;
    Launcher m_launcher;
};

} // namespace kelvast::platform
