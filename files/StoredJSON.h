#pragma once

// Reading and writing the stores' JSON files. A read tells three situations
// apart: no file (a fresh start), a file that yields a value, and a file
// that cannot be read or decoded. A file that does not decode is first
// copied aside under a dated name ("<stem>.defekt-<UTC stamp>.json") so a
// store that starts empty and later writes its file anew never destroys the
// only copy of what the user had. A file that could not be read at all (or
// not copied aside) is protected as well: writes to it are refused until a
// later read succeeds, because there is no copy to fall back on.
//
// A file larger than `maximumFileSize` is not read at all and counts as
// damaged: it is kept aside under the dated name as well (a hard link: the
// store's later write replaces the name, never the old bytes). A file with
// a NUL byte is damaged, whatever its decoder makes of the bytes before it.
// Kept copies are readable by their owner only (0600).
//
// A damaged file is read, kept aside and reported once per run, however
// many readers ask for it: readers of one file take turns, and a reader that
// finds the file exactly as the one before it left it after keeping a copy
// (same inode, size and change times) is given that outcome again, marked
// as already told, without reading the file or copying it a second time. A
// file of which no copy could be kept is read again by each reader (a
// passing read error or a full disk may be over), and the same failure on
// the same file counts as told. A file that changed since (written anew,
// replaced, made readable) is read afresh.
//
// Writes create the folder and replace the file atomically. The instance
// lock keeps a second running instance away from the same data.

#include "core/KelvastError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <cerrno>
#include <cstddef>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvast {

namespace StoredJSON {

template <typename T> class Outcome {
public:
    enum class Kind {
        loaded, // the file was read and decoded
        unreadable, // it exists but cannot be read or decoded
        missing, // no file at the path
    };

    static Outcome loaded(T value)
    {
        Outcome o(Kind::loaded);
        o.m_value = std::move(value);
        return o;
    }
    static Outcome unreadable(std::optional<QString> keptAs, QString reason, bool alreadyTold = false)
    {
        Outcome o(Kind::unreadable);
        o.m_keptAs = std::move(keptAs);
        o.m_reason = std::move(reason);
        o.m_alreadyTold = alreadyTold;
        return o;
    }
    static Outcome missing() { return Outcome(Kind::missing); }

    Kind kind() const { return m_kind; }
    /// The loaded value; absent in the two other cases.
    const std::optional<T>& value() const { return m_value; }
    bool isMissing() const { return m_kind == Kind::missing; }
    bool isUnreadable() const { return m_kind == Kind::unreadable; }
    /// For `unreadable`: where the copy set aside lies (absent when none was made).
    const std::optional<QString>& keptAs() const { return m_keptAs; }
    /// For `unreadable`: what went wrong.
    const QString& reason() const { return m_reason; }
    /// For `unreadable`: an earlier read in this run found the file in this
    /// very state and kept it (`keptAs` is that read's copy); whoever tells
    /// the user about damage says nothing again.
    bool alreadyTold() const { return m_alreadyTold; }

    bool operator==(const Outcome&) const = default;

private:
    explicit Outcome(Kind kind) : m_kind(kind) {}
    Kind m_kind;
    std::optional<T> m_value;
    std::optional<QString> m_keptAs;
    QString m_reason;
    bool m_alreadyTold = false;
};

/// A write to a file that could not be read and has no copy set aside: it is
/// refused so the only copy stays. Lifted by the next read of the file that
/// loads it, finds it missing or sets it aside.
class WriteBlocked : public ErrorBase<WriteBlocked> {
public:
    explicit WriteBlocked(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }
    QString message() const override;

private:
    QString m_path;
};

/// The largest file a read takes in: far above what any store writes (the
/// largest, the cloud snapshot of a six-figure library, stays in the tens
/// of megabytes), low enough that a runaway or hostile file never fills the
/// memory.
inline constexpr qint64 maximumFileSize = qint64(256) << 20;

/// The name of a set-aside copy: the stem of `fileName` (without its
/// extension), ".defekt-", the UTC stamp "yyyyMMddTHHmmssZ" of `now`,
/// "-<attempt>" for attempts 1…99, ".json".
QString setAsideName(const QString& fileName, const QDateTime& now, int attempt);

/// Copies the bytes of a damaged file beside it under the first free
/// set-aside name (mode 0600); absent when no copy could be made.
std::optional<QString> setAside(const QString& path, const QByteArray& bytes, const QDateTime& now);
/// Keeps a file too large to read beside it under the first free set-aside
/// name, as a second name of the same file made 0600; absent when none
/// could be made (a file system without hard links, a file of another user).
std::optional<QString> keepAsideUnread(const QString& path, const QDateTime& now);

/// Replaces the file atomically with `bytes`, creating its folder first.
/// Throws PosixError, or WriteBlocked (see above).
void write(const QByteArray& bytes, const QString& path);

/// Takes a stored file's bytes piece by piece in order, as they are made:
/// false once a piece could not be written.
using PieceWriter = std::function<bool(const char* data, std::size_t size)>;
/// Makes a stored file's bytes, handing them to the writer it is given;
/// false when it could not make them all.
using FileMaker = std::function<bool(const PieceWriter& write)>;
/// `write` of bytes made while they are written, so that a large file is
/// never held whole. Throws as `write` does; what `make` throws goes on
/// (the old file stays as it was in both cases).
void writeMade(const FileMaker& make, const QString& path);

/// True while writes to `path` are refused.
bool isWriteBlocked(const QString& path);

namespace detail {
enum class RawKind { missing, unreadable, tooLarge, bytes };
struct Raw {
    RawKind kind;
    QByteArray bytes;
    QString reason;
};
/// Reads the whole file; records or lifts the write block of the path.
Raw readRaw(const QString& path);
/// After a failed decode: sets the file aside and blocks writes when that fails.
std::optional<QString> afterDecodeFailure(const QString& path, const QByteArray& bytes, const QDateTime& now);
/// A file over `maximumFileSize`: kept aside unread, writes blocked when
/// that fails.
std::optional<QString> afterTooLarge(const QString& path, const QDateTime& now);
/// The reason for a file with a NUL byte, or empty.
QString nulReason(const QByteArray& bytes);
/// The file loaded: lifts the write block.
void afterLoad(const QString& path);
QString describe(const std::exception& error);

/// One reader's turn at a file: while it is held, other reads of the same
/// file wait. It answers whether the file is still in the state an earlier
/// read kept a copy of, and records what this read found.
class ReadTurn {
public:
    explicit ReadTurn(const QString& path);
    ~ReadTurn();
    ReadTurn(const ReadTurn&) = delete;
    ReadTurn& operator=(const ReadTurn&) = delete;

    struct Damage {
        std::optional<QString> keptAs;
        QString reason;
    };
    /// The damage recorded for the file with its kept copy, when the file
    /// is unchanged since.
    std::optional<Damage> alreadyKept() const;
    /// Records damage (with the file's state now, after any copy was made),
    /// or forgets an earlier record when the file was loaded or is missing.
    /// True when the same damage without a copy was recorded for the file
    /// in this very state before.
    bool settle(bool damaged, const std::optional<QString>& keptAs, const QString& reason);

private:
    QString m_key;
};
} // namespace detail

namespace detail {
template <typename T, typename Decode> Outcome<T> readNow(const QString& path, const QDateTime& now, Decode& decode)
{
    detail::Raw raw = detail::readRaw(path);
    if (raw.kind == detail::RawKind::missing)
        return Outcome<T>::missing();
    if (raw.kind == detail::RawKind::unreadable)
        return Outcome<T>::unreadable(std::nullopt, raw.reason);
    if (raw.kind == detail::RawKind::tooLarge)
        return Outcome<T>::unreadable(detail::afterTooLarge(path, now), raw.reason);
    QString reason = detail::nulReason(raw.bytes);
    if (!reason.isEmpty())
        return Outcome<T>::unreadable(detail::afterDecodeFailure(path, raw.bytes, now), reason);
    try {
        T value = decode(raw.bytes);
        detail::afterLoad(path);
        return Outcome<T>::loaded(std::move(value));
    } catch (const std::exception& error) {
        reason = detail::describe(error);
    } catch (...) {
        reason = QStringLiteral("Unbekannter Fehler beim Lesen");
    }
    return Outcome<T>::unreadable(detail::afterDecodeFailure(path, raw.bytes, now), reason);
}
} // namespace detail

/// Reads the file at `path`. `decode` turns the bytes into the value or
/// throws. Never throws itself. A damaged file kept aside and unchanged
/// since is not read again (`Outcome::alreadyTold`, see above).
template <typename T, typename Decode> Outcome<T> read(const QString& path, const QDateTime& now, Decode&& decode)
{
    detail::ReadTurn turn(path);
    if (std::optional<detail::ReadTurn::Damage> kept = turn.alreadyKept())
        return Outcome<T>::unreadable(std::move(kept->keptAs), std::move(kept->reason), true);
    Outcome<T> outcome = detail::readNow<T>(path, now, decode);
    if (turn.settle(outcome.isUnreadable(), outcome.keptAs(), outcome.reason()))
        return Outcome<T>::unreadable(outcome.keptAs(), outcome.reason(), true);
    return outcome;
}

} // namespace StoredJSON

/// Holding the object means holding the lock: an exclusive `flock` on a
/// newly opened descriptor of the lock file, released when it is destroyed.
/// A second acquire, from another process or from this one through a new
/// open, fails while the first is held. The lock file is never removed and
/// nothing is written into it.
class InstanceLock {
public:
    /// ".lock", the name of the lock file in the support folder.
    static QString fileName();

    /// Takes the lock without waiting; absent when it is held elsewhere or
    /// the file cannot be opened. Creates the folder of the file if needed.
    static std::unique_ptr<InstanceLock> acquire(const QString& path);

    /// The lock, or why there is none: `error` is EWOULDBLOCK when another
    /// holder has it, else the errno of the step that failed (0 on success).
    struct Attempt {
        std::unique_ptr<InstanceLock> lock;
        int error = 0;
        /// With `flushLater`: the folders made for the file, not yet
        /// flushed into the folders above them (`flushFolders`).
        std::vector<std::string> unflushedFolders;
        bool heldElsewhere() const { return !lock && error == EWOULDBLOCK; }
    };
    /// With `flushLater` the folders made for the file are left for the
    /// caller to flush: the lock itself needs no flush, and a start that
    /// takes it must not wait for the disk.
    static Attempt tryAcquire(const QString& path, bool flushLater = false);
    /// Flushes the folders an attempt made into the folders above them.
    static void flushFolders(const std::vector<std::string>& folders);

    /// Takes the lock, waiting as long as another holder has it (no time
    /// limit; only off the GUI thread). The folder of the file must exist.
    /// Throws PosixError when the file cannot be opened or locked.
    static std::unique_ptr<InstanceLock> wait(const QString& path);

    /// Whether another holder has the lock of an existing lock file. A file
    /// that is missing or cannot be opened is held by nobody. Creates nothing.
    static bool isHeldElsewhere(const QString& path);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    int descriptor() const { return m_descriptor; }
    /// When the lock was taken, on the clock the file system stamps files
    /// with: whatever this holder writes is stamped no earlier, so an older
    /// file of its own kind was left by an earlier holder.
    const struct timespec& takenAt() const { return m_takenAt; }

private:
    explicit InstanceLock(int descriptor);
    int m_descriptor;
    struct timespec m_takenAt {};
};

} // namespace kelvast
