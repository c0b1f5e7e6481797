#include "platform/MimeApps.h"

#include "platform/DesktopEntry.h"
#include "platform/OwnFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QtGlobal>

namespace kelvast::platform::MimeApps {

namespace detail_mimeapps {

// A mimeapps.list or a mimeinfo.cache is a few KiB; anything far larger is
// not one.
constexpr qint64 listCap = 4 << 20;

QStringList absoluteFolders(const QString& list, const QStringList& fallback)
{
    QStringList folders;
    for (const QString& folder : list.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // Relative entries are invalid and ignored.
        if (QDir::isAbsolutePath(folder) && !folders.contains(QDir::cleanPath(folder)))
            folders.append(QDir::cleanPath(folder));
    }
    return folders.isEmpty() ? fallback : folders;
}

QString homeFolder(const char* variable, const QString& fallback)
{
    const QString value = qEnvironmentVariable(variable);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::homePath() + fallback;
}

/// One level of the associations: a folder whose lists count together, and,
/// for an applications folder, the desktop entries in it.
struct Level {
    QString folder;
    bool applications = false;
};

QList<Level> levels()
{
    QList<Level> all;
    all.append({homeFolder("XDG_CONFIG_HOME", QStringLiteral("/.config")), false});
    for (const QString& folder : absoluteFolders(qEnvironmentVariable("XDG_CONFIG_DIRS"), {QStringLiteral("/etc/xdg")}))
        all.append({folder, false});
    all.append({homeFolder("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/applications"), true});
    for (const QString& folder : absoluteFolders(qEnvironmentVariable("XDG_DATA_DIRS"),
                                                 {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")}))
        all.append({folder + QStringLiteral("/applications"), true});
    return all;
}

/// The names of the current desktop, lower case, in their order.
QStringList desktopNames()
{
    QStringList names;
    for (const QString& name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names.append(name.toLower());
    return names;
}

QByteArray readList(const QString& path)
{
    QByteArray bytes;
    if (readRegularFile(path, bytes, listCap) != 0)
        return {};
    return bytes;
}

/// The desktop ids of a value ("a.desktop;b.desktop;"), in order.
QStringList ids(const std::optional<DesktopEntry::Group>& group, const QString& type)
{
    if (!group)
        return {};
    QStringList found;
    for (const QString& id : group->values.value(type).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = id.trimmed();
        if (!trimmed.isEmpty())
            found.append(trimmed);
    }
    return found;
}

/// The desktop ids that an applications folder's mimeinfo.cache lists for
/// the type.
QStringList cachedEntriesFor(const QString& folder, const QString& type)
{
    return ids(
        DesktopEntry::readGroup(readList(folder + QStringLiteral("/mimeinfo.cache")), QStringLiteral("MIME Cache")),
        type);
}

/// The desktop ids of the entries in an applications folder that name the
/// type, read from the entries themselves.
QStringList entriesFor(const QString& folder, const QString& type)
{
    QStringList found;
    const QDir root(folder);
    QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const std::optional<DesktopEntry::Group> group = DesktopEntry::readGroup(readList(path));
        if (!group)
            continue;
        const QStringList types = group->string(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (!types.contains(type))
            continue;
        QString id = root.relativeFilePath(path);
        id.replace(QLatin1Char('/'), QLatin1Char('-'));
        found.append(id);
    }
    return found;
}

std::optional<DesktopApp> firstInstalled(const QStringList& candidates, const QSet<QString>& removed, DesktopApps& apps)
{
    for (const QString& id : candidates) {
        if (removed.contains(id))
            continue;
        if (std::optional<DesktopApp> app = apps.find(id))
            return app;
    }
    return std::nullopt;
}

} // namespace detail_mimeapps

QStringList listFiles()
{
    QStringList files;
    const QStringList desktops = detail_mimeapps::desktopNames();
    for (const detail_mimeapps::Level& level : detail_mimeapps::levels()) {
        for (const QString& desktop : desktops)
            files.append(level.folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list"));
        files.append(level.folder + QStringLiteral("/mimeapps.list"));
    }
    return files;
}

QStringList typesFor(const QUrl& url)
{
    if (!url.isLocalFile())
        return {QStringLiteral("x-scheme-handler/") + url.scheme().toLower()};
    // A folder's address may end in "/" (and the folder may be gone).
    const QString path = url.toLocalFile();
    if (path.endsWith(QLatin1Char('/')) || QFileInfo(path).isDir())
        return {QStringLiteral("inode/directory")};
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    if (!type.isValid())
        return {};
    QStringList types{type.name()};
    for (const QString& ancestor : type.allAncestors())
        if (!types.contains(ancestor))
            types.append(ancestor);
    return types;
}

namespace detail_mimeapps {

/// What the lists of one level say.
struct Read {
    Level level;
    // The desktop's own lists (defaults only), then the common one.
    QList<std::optional<DesktopEntry::Group>> defaults;
    std::optional<DesktopEntry::Group> added;
    std::optional<DesktopEntry::Group> removed;
};

QList<Read> readLevels()
{
    const QStringList desktops = desktopNames();
    QList<Read> read;
    for (const Level& level : levels()) {
        Read one{level, {}, {}, {}};
        for (const QString& desktop : desktops)
            one.defaults.append(DesktopEntry::readGroup(
                readList(level.folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list")),
                QStringLiteral("Default Applications")));
        const QByteArray common = readList(level.folder + QStringLiteral("/mimeapps.list"));
        one.defaults.append(DesktopEntry::readGroup(common, QStringLiteral("Default Applications")));
        one.added = DesktopEntry::readGroup(common, QStringLiteral("Added Associations"));
        one.removed = DesktopEntry::readGroup(common, QStringLiteral("Removed Associations"));
        read.append(std::move(one));
    }
    return read;
}

std::optional<DesktopApp> handlerIn(const QList<Read>& read, const QString& type, DesktopApps& apps)
{
    if (type.isEmpty())
        return std::nullopt;
    // The first default that is installed and not removed up to its level.
    QSet<QString> removed;
    for (const Read& level : read) {
        for (const QString& id : ids(level.removed, type))
            removed.insert(id);
        for (const std::optional<DesktopEntry::Group>& defaults : level.defaults)
            if (std::optional<DesktopApp> app = firstInstalled(ids(defaults, type), removed, apps))
                return app;
    }
    // Else the first installed association, level by level.
    removed.clear();
    for (const Read& level : read) {
        for (const QString& id : ids(level.removed, type))
            removed.insert(id);
        if (std::optional<DesktopApp> app = firstInstalled(ids(level.added, type), removed, apps))
            return app;
        if (level.level.applications) {
            // The folder's cache first; the entries themselves where it has
            // none or it is out of date (a program installed since).
            if (std::optional<DesktopApp> app =
                    firstInstalled(cachedEntriesFor(level.level.folder, type), removed, apps))
                return app;
            if (std::optional<DesktopApp> app = firstInstalled(entriesFor(level.level.folder, type), removed, apps))
                return app;
        }
    }
    return std::nullopt;
}

} // namespace detail_mimeapps

std::optional<DesktopApp> handler(const QString& type, DesktopApps& apps)
{
    return detail_mimeapps::handlerIn(detail_mimeapps::readLevels(), type, apps);
}

std::optional<DesktopApp> handlerFor(const QUrl& url, DesktopApps& apps)
{
    const QList<detail_mimeapps::Read> read = detail_mimeapps::readLevels();
    for (const QString& type : typesFor(url))
        if (std::optional<DesktopApp> app = detail_mimeapps::handlerIn(read, type, apps))
            return app;
    return std::nullopt;
}

} // namespace kelvast::platform::MimeApps
