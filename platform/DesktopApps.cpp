/*
 * Turns a desktop id into a program that can be started, and starts it with files or an address.
 * The first `find` after construction or `refresh` indexes the search folders; `readApp` then vets
 * the entry and the answer is kept. `open` and `openAddress` prepare their targets and meet in
 * `start`, which expands the arguments and calls the launcher. One mutex guards the index, the
 * kept answers and the launcher, and the shared instance refreshes itself when the application
 * becomes active.
 */
#include "platform/DesktopApps.h"

#include "platform/DesktopEntry.h"
#include "platform/OwnFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QProcess>
#include <QStandardPaths>
#include <QtGlobal>

namespace kelvast::platform {

namespace detail_desktopapps {

// Desktop entries are a few KiB; anything far larger is not one.
constexpr qint64 entryCap = 1 << 20;

QStringList absoluteFolders(const QString& list)
{
    QStringList folders;
    for (const QString& folder : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are invalid and ignored.
        if (QDir::isAbsolutePath(folder))
            folders.append(QDir::cleanPath(folder));
    }
    return folders;
}

// The executable file a program name stands for: an absolute path as it is,
// a bare name looked up on PATH; a relative path with a folder in it is none.
std::optional<QString> executable(const QString& program)
{
    if (program.isEmpty())
        return std::nullopt;
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        // The file check matters because folders usually carry the execute permission too.
        if (info.isFile() && info.isExecutable())
            return program;
        return std::nullopt;
    }
    if (program.contains(QLatin1Char('/')))
        return std::nullopt;
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return std::nullopt;
    return found;
}

// The result tells only whether the process started, not how it ended. An empty working directory
// leaves the program in ours.
bool startDetached(const QString& program, const QStringList& arguments, const QString& workingDirectory)
{
    return QProcess::startDetached(program, arguments, workingDirectory);
}

} // namespace detail_desktopapps

DesktopApps& DesktopApps::shared()
{
    static DesktopApps instance;
    // Runs at each call, because the first one may come before the application object exists;
    // `m_watching` keeps it to one connection.
    instance.watchActivation();
    return instance;
}

QStringList DesktopApps::searchFolders()
{
    using detail_desktopapps::absoluteFolders;
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset or relative XDG_DATA_HOME is not an absolute path, so both fall back to the folder
    // below the home directory.
    QStringList dataFolders = {QDir::isAbsolutePath(home) ? QDir::cleanPath(home)
                                                          : QDir::homePath() + QStringLiteral("/.local/share")};
    QStringList shared = absoluteFolders(qEnvironmentVariable("XDG_DATA_DIRS"));
    // Also taken when the variable is set but holds relative entries only, since those were
    // dropped.
    if (shared.isEmpty())
        shared = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& folder : shared) {
        // Keeps the first place of a repeated folder: with "/usr/share:/opt/share:/usr/share" the
        // order stays "/usr/share", "/opt/share", and no folder is walked twice.
        if (!dataFolders.contains(folder))
            dataFolders.append(folder);
    }
    QStringList folders;
    for (const QString& folder : dataFolders)
        folders.append(folder + QStringLiteral("/applications"));
    return folders;
}

std::optional<DesktopApp> DesktopApps::readApp(const QString& entryPath, const QString& desktopId)
{
    QByteArray bytes;
    if (readRegularFile(entryPath, bytes, detail_desktopapps::entryCap) != 0)
        return std::nullopt;
    const std::optional<DesktopEntry::Group> group = DesktopEntry::readGroup(bytes);
    // A missing group counts as no program; the test for it must come first, as the others
    // dereference it.
    if (!group || group->string(QStringLiteral("Type")) != QLatin1String("Application")
        || group->boolean(QStringLiteral("Hidden")) || group->boolean(QStringLiteral("Terminal")))
        return std::nullopt;
    const std::optional<QStringList> exec = DesktopEntry::splitExec(group->values.value(QStringLiteral("Exec")));
    if (!exec || exec->isEmpty())
        return std::nullopt;
    const std::optional<QString> program = detail_desktopapps::executable(exec->first());
    if (!program)
        return std::nullopt;
    const QString tryExec = group->string(QStringLiteral("TryExec"));
    // TryExec is an extra condition: the Exec program was already found above, and both must be
    // executable for the entry to count.
    if (!tryExec.isEmpty() && !detail_desktopapps::executable(tryExec))
        return std::nullopt;
    DesktopApp app;
    app.desktopId = desktopId;
    app.entryPath = entryPath;
    app.name = group->string(QStringLiteral("Name"));
    app.icon = group->string(QStringLiteral("Icon"));
    app.exec = *exec;
    app.program = *program;
    app.workingDirectory = group->string(QStringLiteral("Path"));
    return app;
}

QStringList DesktopApps::launchArguments(const DesktopApp& app, const QStringList& files)
{
    DesktopEntry::FieldValues values;
    values.icon = app.icon;
    values.name = app.name;
    values.location = app.entryPath;
    values.everyTargetForSingleCodes = true;
    // The first element of `exec` is the program, which `app.program` already holds as a resolved
    // path. For {"gimp", "%F"} only {"%F"} is expanded.
    return DesktopEntry::expandFieldCodes(app.exec.mid(1), files, values);
}

std::optional<DesktopApp> DesktopApps::find(const QString& desktopId)
{
    // Held through the folder walk and the reading of the entry, so a second thread waits for the
    // finished index instead of building its own.
    QMutexLocker locker(&m_mutex);
    if (!m_indexed) {
        for (const QString& folder : searchFolders()) {
            const QDir root(folder);
            QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QString id = root.relativeFilePath(path);
                // The path relative to the search folder makes the id:
                // "/usr/share/applications/kde/x.desktop" becomes "kde/x.desktop", then
                // "kde-x.desktop".
                id.replace(QLatin1Char('/'), QLatin1Char('-'));
                // Folders come in order of precedence, so an id that is already present must not
                // be overwritten by a later folder.
                if (!m_index.contains(id))
                    m_index.insert(id, path);
            }
        }
        m_indexed = true;
    }
    const auto cached = m_found.constFind(desktopId);
    // Failed lookups are kept as well: an id without a usable program answers absent, without
    // reading its file again, until `refresh`.
    if (cached != m_found.constEnd())
        return *cached;
    // The first entry of the id decides, even when it does not count: a
    // hidden entry in the user's folder hides the system's.
    const QString path = m_index.value(desktopId);
    std::optional<DesktopApp> app = path.isEmpty() ? std::nullopt : readApp(path, desktopId);
    m_found.insert(desktopId, app);
    return app;
}

bool DesktopApps::open(const DesktopApp& app, const QStringList& files)
{
    QStringList absolute;
    // Resolved against our current folder before the start, because the program may run in the
    // folder its entry names, where a relative path would mean another file.
    for (const QString& file : files)
        absolute.append(QFileInfo(file).absoluteFilePath());
    return start(app, absolute);
}

bool DesktopApps::openAddress(const DesktopApp& app, const QUrl& url)
{
    return start(
        app, {url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : url.toString(QUrl::FullyEncoded)});
}

bool DesktopApps::start(const DesktopApp& app, const QStringList& targets)
{
    const QStringList arguments = launchArguments(app, targets);
    Launcher launcher;
    {
        // Only the copy is made under the lock. The launcher runs without it, so it may call
        // `find`, `refresh` or `setLauncher` without deadlocking on the non-recursive mutex.
        QMutexLocker locker(&m_mutex);
        launcher = m_launcher;
    }
    const bool started = launcher ? launcher(app.program, arguments, app.workingDirectory)
                                  : detail_desktopapps::startDetached(app.program, arguments, app.workingDirectory);
    if (!started)
        qWarning("Could not start %s", qPrintable(app.program));
    return started;
}

void DesktopApps::refresh()
{
    QMutexLocker locker(&m_mutex);
    // All three go together: a leftover index would keep old paths, as `find` never overwrites an
    // id, and leftover answers would be returned before the new index is consulted.
    m_indexed = false;
    m_index.clear();
    m_found.clear();
}

void DesktopApps::setLauncher(Launcher launcher)
{
    QMutexLocker locker(&m_mutex);
    m_launcher = std::move(launcher);
}

void DesktopApps::watchActivation()
{
    QMutexLocker locker(&m_mutex);
    if (m_watching || !qGuiApp)
        return;
    m_watching = true;
    // With the application object as context, the connection ends when that object is destroyed.
    // The handler runs after this method's lock is released, so `refresh` can take the mutex
    // itself.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, qGuiApp, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            refresh();
    });
}

} // namespace kelvast::platform
