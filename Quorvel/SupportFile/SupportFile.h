#pragma once

// The application's own storage conventions: the support and caches folders,
// the support file that belongs to one library or backup folder, the
// single-instance lock that decides whether this process may write any of
// them, and the guarded reading and writing of JSON files that tells the user
// when a file cannot be read or written.

#include "files/StoredJSON.h"

#include <QByteArray>
#include <QDateTime>
#include <QFileInfo>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

/// What became of the attempt to take the single-instance lock.
enum class LockState {
    held, // this process holds the lock
    heldElsewhere, // another running instance holds it
    cannotOpen, // the lock file cannot be opened or locked at all
};

struct LockAttempt {
    std::unique_ptr<kelvast::InstanceLock> lock;
    LockState state = LockState::cannotOpen;
    /// For `cannotOpen`: what the system said.
    QString reason;
};

namespace SupportFile {

/// "$XDG_DATA_HOME/Brevlin" (platform/AppFolders), computed once per process.
QString supportFolder();
/// "$XDG_CACHE_HOME/Brevlin" (platform/AppFolders), computed once per process.
QString cachesFolder();

/// The support file of kind `name` for the folder `library`:
/// <support>/<name>/<library digest>.json. Touches no file.
QString url(const QString& name, const QString& library);
/// The digest that names a folder's support files: the QuickXorHash of the
/// UTF-8 of its standardised path, as 40 lower-case hexadecimal digits.
QString libraryDigest(const QString& library);

/// The standardised path of a folder: absolute, "." and ".." resolved, no
/// trailing slash. Links are not resolved.
QString standardizedPath(const QString& path);

/// Takes the lock on the file at `path` without waiting and tells a lock held
/// by another process apart from a lock file that cannot be opened.
LockAttempt tryLock(const QString& path);

/// The process's lock on ".lock" in the support folder, taken at first use
/// and kept for the life of the process; null when it could not be taken.
kelvast::InstanceLock* instanceLock();
/// Why `instanceLock()` is what it is.
LockState instanceLockState();
QString instanceLockProblem();

/// The message for a second running instance.
QString secondInstanceMessage();
/// The message for a lock file that cannot be opened.
QString lockProblemMessage(const QString& reason);

/// The guarded read: the value, or nothing when the file is missing or
/// cannot be read (the user is told in the second case, once per run
/// however many readers find the same damage). Never throws. A write of the
/// file handed to the writer thread is waited for first, so a read sees
/// every save made before it.
template <typename T> std::optional<T> load(const QString& path, const std::function<T(const QByteArray&)>& decode);

/// The guarded write of compact JSON, in the call. False without the
/// instance lock, for a file that could not be read in this run, or when
/// writing failed (the user is told in the last case). A write of the same
/// file still waiting for the writer thread (`saveSoon`) runs first.
bool save(const nlohmann::json& value, const QString& path);
bool saveBytes(const QByteArray& bytes, const QString& path);
/// The same for bytes made while they are written (StoredJSON::writeMade),
/// for a large file that is never held whole.
bool saveMade(const kelvast::StoredJSON::FileMaker& make, const QString& path);

/// The same guarded write for a store on the GUI thread, which never waits
/// for a disk: the bytes go to the program's file writer
/// (platform/OwnFileWriter) and the call returns at once, true when they
/// were handed over. A write that fails there is told to the user as
/// `save` tells it, and `waitForWrite` answers whether it reached the disk.
/// A newer save of the file waiting behind it replaces its bytes. Called on
/// any other thread, it is `save`.
bool saveSoon(const nlohmann::json& value, const QString& path);
bool saveBytesSoon(const QByteArray& bytes, const QString& path);

/// Waits until the write of `path` handed to the writer (if any) has run;
/// false when that write failed.
bool waitForWrite(const QString& path);
/// Waits until every write handed to the writer so far has run.
void waitForWrites();

namespace detail {
/// The notices about a stored file name what it holds in the user's words
/// ("Die Bewertungen der Bibliothek ließen sich nicht lesen. …") and where
/// the file or its kept copy lies; a file of no known store by its name.
QString unreadableMessage(const QString& path);
QString setAsideMessage(const QString& path, const QString& keptAs);
QString saveFailureMessage(const QString& path, const QString& reason);
void markUnreadable(const QString& path);
void noteUnreadable(const QString& path);
void noteSetAside(const QString& path, const QString& keptAs);
} // namespace detail

template <typename T> std::optional<T> load(const QString& path, const std::function<T(const QByteArray&)>& decode)
{
    (void)waitForWrite(path);
    auto outcome = kelvast::StoredJSON::read<T>(path, QDateTime::currentDateTimeUtc(), decode);
    if (outcome.value())
        return outcome.value();
    if (outcome.isMissing() || outcome.alreadyTold())
        return std::nullopt;
    if (outcome.keptAs())
        detail::noteSetAside(path, *outcome.keptAs());
    else {
        detail::markUnreadable(path);
        detail::noteUnreadable(path);
    }
    return std::nullopt;
}

} // namespace SupportFile
} // namespace quorvel
