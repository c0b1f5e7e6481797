#include "Quorvel/SupportFile/SupportFile.h"

#include "Quorvel/SupportFile/AppNotices.h"
#include "core/QuickXorHash.h"
#include "files/Posix.h"
#include "files/StoredJSON.h"
#include "platform/AppFolders.h"
#include "platform/OwnFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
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

// The writes handed to the writer thread, by standardised path: the number
// of the newest and whether the last one that ran failed.
struct HandedWrites {
    QMutex mutex;
    QHash<QString, quint64> newest;
    QSet<QString> failed;
};

HandedWrites& handedWrites()
{
    // Kept to the very end: the writer reports into it while it writes what
    // still waits as the process ends.
    static HandedWrites* writes = new HandedWrites;
    return *writes;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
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

namespace detail_supportfile {

QString failureMessage(const QString& path, const QString& reason)
{
    return QStringLiteral("„") + fileNameOf(path) + QStringLiteral("“ ließ sich nicht speichern: ") + reason;
}

/// The write itself: empty when the file holds the bytes, else why not.
QString writeNow(const QByteArray& bytes, const QString& path)
{
    try {
        kelvast::StoredJSON::write(bytes, path);
        return QString();
    } catch (const std::exception& error) {
        return kelvast::StoredJSON::detail::describe(error);
    }
}

/// Whether this process may write the file at all: not without the instance
/// lock, not a file that could not be read in this run (both silent).
bool mayWrite(const QString& key)
{
    if (!instanceLock())
        return false;
    {
        auto& set = unreadable();
        QMutexLocker locker(&set.mutex);
        if (set.paths.contains(key))
            return false;
    }
    return true;
}

/// Hands the write to the writer thread; its number.
quint64 handOver(const QByteArray& bytes, const QString& path, const QString& key)
{
    auto& writes = handedWrites();
    // Under the lock, so the number recorded for the file is the newest
    // handed over for it whichever thread posts.
    QMutexLocker locker(&writes.mutex);
    const quint64 number = kelvast::platform::OwnFileWriter::shared().post(
        key, bytes, [path](const QByteArray& written) { return writeNow(written, path); },
        [path, key](const QString& failure) {
            {
                auto& done = handedWrites();
                QMutexLocker doneLocker(&done.mutex);
                if (failure.isEmpty())
                    done.failed.remove(key);
                else
                    done.failed.insert(key);
            }
            if (!failure.isEmpty())
                AppNotices::post(failureMessage(path, failure));
        });
    writes.newest.insert(key, number);
    return number;
}

bool lastWriteFailed(const QString& key)
{
    auto& writes = handedWrites();
    QMutexLocker locker(&writes.mutex);
    return writes.failed.contains(key);
}

} // namespace detail_supportfile

bool waitForWrite(const QString& path)
{
    const QString key = standardizedPath(path);
    quint64 number = 0;
    {
        auto& writes = detail_supportfile::handedWrites();
        QMutexLocker locker(&writes.mutex);
        number = writes.newest.value(key);
    }
    if (number == 0)
        return true;
    kelvast::platform::OwnFileWriter::shared().wait(number);
    return !detail_supportfile::lastWriteFailed(key);
}

void waitForWrites()
{
    kelvast::platform::OwnFileWriter::shared().drain();
}

bool saveBytes(const QByteArray& bytes, const QString& path)
{
    const QString key = standardizedPath(path);
    if (!detail_supportfile::mayWrite(key))
        return false;
    // A write of this file still waiting for the writer goes first, so its
    // older bytes never land over these.
    (void)waitForWrite(path);
    const QString failure = detail_supportfile::writeNow(bytes, path);
    if (failure.isEmpty()) {
        auto& writes = detail_supportfile::handedWrites();
        QMutexLocker locker(&writes.mutex);
        writes.failed.remove(key);
        return true;
    }
    AppNotices::post(detail_supportfile::failureMessage(path, failure));
    return false;
}

bool saveBytesSoon(const QByteArray& bytes, const QString& path)
{
    if (!detail_supportfile::onGuiThread())
        return saveBytes(bytes, path);
    const QString key = standardizedPath(path);
    if (!detail_supportfile::mayWrite(key))
        return false;
    // A file kept from writing refuses now, as a write in the call would.
    if (kelvast::StoredJSON::isWriteBlocked(path)) {
        AppNotices::post(detail_supportfile::failureMessage(
            path, kelvast::StoredJSON::detail::describe(kelvast::StoredJSON::WriteBlocked(path))));
        return false;
    }
    (void)detail_supportfile::handOver(bytes, path, key);
    return true;
}

namespace detail_supportfile {

/// The compact JSON of `value`; nothing (the user told) when it cannot be made.
std::optional<QByteArray> encoded(const nlohmann::json& value, const QString& path)
{
    try {
        const std::string text = value.dump();
        return QByteArray(text.data(), qsizetype(text.size()));
    } catch (const std::exception& error) {
        if (instanceLock())
            AppNotices::post(failureMessage(path, QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

} // namespace detail_supportfile

bool save(const nlohmann::json& value, const QString& path)
{
    const std::optional<QByteArray> bytes = detail_supportfile::encoded(value, path);
    return bytes && saveBytes(*bytes, path);
}

bool saveSoon(const nlohmann::json& value, const QString& path)
{
    const std::optional<QByteArray> bytes = detail_supportfile::encoded(value, path);
    return bytes && saveBytesSoon(*bytes, path);
}

} // namespace quorvel::SupportFile
