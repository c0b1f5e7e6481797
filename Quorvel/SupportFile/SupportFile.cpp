#include "Quorvel/SupportFile/SupportFile.h"

#include "Quorvel/SupportFile/AppNotices.h"
#include "core/QuickXorHash.h"
#include "files/Posix.h"
#include "files/StoredJSON.h"
#include "platform/AppFolders.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThreadPool>

#include <utility>

namespace quorvel::SupportFile {

namespace detail_supportfile {

struct UnreadableSet {
    QMutex mutex;
    QSet<QString> paths;
};

UnreadableSet& unreadable()
{
    static UnreadableSet set;
    return set;
}

struct ProcessLock {
    LockAttempt attempt;
};

ProcessLock& processLock()
{
    static ProcessLock* lock = [] {
        auto* made = new ProcessLock;
        made->attempt = tryLock(supportFolder() + QLatin1Char('/') + kelvast::InstanceLock::fileName());
        return made;
    }();
    return *lock;
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace detail_supportfile

QString supportFolder()
{
    static const QString folder = kelvast::platform::AppFolders::support();
    return folder;
}

QString cachesFolder()
{
    static const QString folder = kelvast::platform::AppFolders::caches();
    return folder;
}

QString standardizedPath(const QString& path)
{
    QString absolute = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    QString clean = QDir::cleanPath(absolute);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

QString libraryDigest(const QString& library)
{
    return kelvast::QuickXorHash::hash(standardizedPath(library).toUtf8()).hex();
}

QString url(const QString& name, const QString& library)
{
    return supportFolder() + QLatin1Char('/') + name + QLatin1Char('/') + libraryDigest(library)
         + QStringLiteral(".json");
}

LockAttempt tryLock(const QString& path)
{
    LockAttempt attempt;
    kelvast::InstanceLock::Attempt taken = kelvast::InstanceLock::tryAcquire(path, true);
    // The support folder made for the lock at a first start is flushed into
    // the folder above it on the pool: the start does not wait for the disk.
    if (!taken.unflushedFolders.empty())
        QThreadPool::globalInstance()->start(
            [folders = std::move(taken.unflushedFolders)] { kelvast::InstanceLock::flushFolders(folders); });
    if (taken.lock) {
        attempt.lock = std::move(taken.lock);
        attempt.state = LockState::held;
    } else if (taken.heldElsewhere()) {
        attempt.state = LockState::heldElsewhere;
    } else {
        // Not held by anybody, but not usable either: say why, in German.
        attempt.state = LockState::cannotOpen;
        attempt.reason = kelvast::posix::germanText(taken.error);
    }
    return attempt;
}

kelvast::InstanceLock* instanceLock()
{
    return detail_supportfile::processLock().attempt.lock.get();
}

LockState instanceLockState()
{
    return detail_supportfile::processLock().attempt.state;
}

QString instanceLockProblem()
{
    return detail_supportfile::processLock().attempt.reason;
}

QString secondInstanceMessage()
{
    return QStringLiteral(
        "Quorvel läuft schon ein zweites Mal mit denselben Daten. Dieses Fenster speichert nichts, damit sich die "
        "beiden nicht überschreiben. Beende eins davon.");
}

QString lockProblemMessage(const QString& reason)
{
    return QStringLiteral("Quorvel kann seine Sperrdatei „.lock“ nicht öffnen (") + reason
        + QStringLiteral("). Damit nichts überschrieben wird, speichert dieses Fenster nichts, bis das wieder geht.");
}

namespace detail {

void markUnreadable(const QString& path)
{
    auto& set = detail_supportfile::unreadable();
    QMutexLocker locker(&set.mutex);
    set.paths.insert(standardizedPath(path));
}

void noteUnreadable(const QString& path)
{
    AppNotices::post(
        QStringLiteral("„") + detail_supportfile::fileNameOf(path)
        + QStringLiteral("“ ließ sich nicht lesen. Quorvel schreibt sie nicht, bis sie wieder lesbar ist."));
}

void noteSetAside(const QString& path, const QString& keptAs)
{
    AppNotices::post(QStringLiteral("„") + detail_supportfile::fileNameOf(path)
                     + QStringLiteral("“ ließ sich nicht lesen. Die alte Fassung liegt unverändert als „")
                     + detail_supportfile::fileNameOf(keptAs)
                     + QStringLiteral("“ daneben, Quorvel fängt diese Liste neu an."));
}

} // namespace detail

bool saveBytes(const QByteArray& bytes, const QString& path)
{
    if (!instanceLock())
        return false;
    {
        auto& set = detail_supportfile::unreadable();
        QMutexLocker locker(&set.mutex);
        if (set.paths.contains(standardizedPath(path)))
            return false;
    }
    try {
        kelvast::StoredJSON::write(bytes, path);
        return true;
    } catch (const std::exception& error) {
        AppNotices::post(QStringLiteral("„") + detail_supportfile::fileNameOf(path)
                         + QStringLiteral("“ ließ sich nicht speichern: ")
                         + kelvast::StoredJSON::detail::describe(error));
    }
    return false;
}

bool save(const nlohmann::json& value, const QString& path)
{
    QByteArray bytes;
    try {
        const std::string text = value.dump();
        bytes = QByteArray(text.data(), qsizetype(text.size()));
    } catch (const std::exception& error) {
        if (!instanceLock())
            return false;
        AppNotices::post(QStringLiteral("„") + detail_supportfile::fileNameOf(path)
                         + QStringLiteral("“ ließ sich nicht speichern: ") + QString::fromUtf8(error.what()));
        return false;
    }
    return saveBytes(bytes, path);
}

} // namespace quorvel::SupportFile
