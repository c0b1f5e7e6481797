/*
 * Keeps damaged JSON files from being lost: a read that finds a file but gets no value either
 * keeps a copy beside it or puts the path on a block list that writes consult. Blocked paths and
 * the readers' turns with their findings are process-wide, each behind its own mutex, and keyed by
 * cleaned absolute path. A read holds its ReadTurn throughout, asks for a copy already kept,
 * otherwise goes through readRaw, and records its finding last. InstanceLock stands apart and
 * builds on flock.
 */
#include "files/StoredJSON.h"

#include "files/Posix.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <sys/file.h>
#include <time.h>

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace kelvast {

namespace detail_storedjson {

std::mutex blockedMutex;
// Callers hold blockedMutex for as long as they use the returned set; the function itself takes no
// lock.
std::set<QString>& blockedPaths()
{
    static std::set<QString> paths;
    return paths;
}

// Works on the text of the path alone: "data/../a.json" under "/home" becomes "/home/a.json",
// while a symbolic link and its target stay two keys. A relative path depends on the working
// directory.
QString key(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

void setBlocked(const QString& path, bool blocked)
{
    const std::lock_guard lock(blockedMutex);
    if (blocked)
        blockedPaths().insert(key(path));
    else
        blockedPaths().erase(key(path));
}

// What a read found damaged, and the state the file was in afterwards.
struct FileState {
    int error = 0; // the errno of a stat that failed; the rest is then zero
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified {};
    // Moves on a chmod or a new link too, so a file that was merely made readable no longer
    // matches its record and is read afresh.
    struct timespec changed {};

    bool operator==(const FileState& other) const
    {
        return error == other.error && device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

FileState fileState(const QString& path)
{
    FileState state;
    struct stat info {};
    if (posix::stat(QFile::encodeName(path).constData(), &info) != 0) {
        state.error = errno;
        return state;
    }
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    state.modified = info.st_mtim;
    state.changed = info.st_ctim;
    return state;
}

struct Found {
    FileState state;
    StoredJSON::detail::ReadTurn::Damage damage;
};

// The readers' turns and what they found, by file. A turn's entry lives as
// long as someone holds or waits for it (std::map keeps its address).
struct Turns {
    std::mutex mutex;
    struct Turn {
        std::mutex reading;
        int users = 0;
    };
    std::map<QString, Turn> turns;
    // Outlives the turns: an entry stays or is replaced until a load, a missing file or a write
    // through writeMade forgets it.
    std::map<QString, Found> found;
};

Turns& turns()
{
    static Turns* all = new Turns; // kept to the end: pool threads may still read at exit
    return *all;
}

void forgetFound(const QString& key)
{
    Turns& all = turns();
    const std::lock_guard lock(all.mutex);
    all.found.erase(key);
}

} // namespace detail_storedjson

// Counts itself as a user before waiting, so the holder's destructor cannot erase the entry this
// thread is about to lock. The wait starts after the map mutex is released, since the holder needs
// that mutex to finish. A decoder must not read the same file again on its own thread: it would
// wait for itself.
StoredJSON::detail::ReadTurn::ReadTurn(const QString& path) : m_key(detail_storedjson::key(path))
{
    detail_storedjson::Turns& all = detail_storedjson::turns();
    detail_storedjson::Turns::Turn* turn = nullptr;
    {
        const std::lock_guard lock(all.mutex);
        turn = &all.turns[m_key];
        ++turn->users;
    }
    turn->reading.lock();
}

// Must run on the thread that took the turn, as std::mutex requires. Unlocking precedes the erase,
// because destroying a locked mutex is undefined; the map mutex keeps new readers out in between.
StoredJSON::detail::ReadTurn::~ReadTurn()
{
    detail_storedjson::Turns& all = detail_storedjson::turns();
    const std::lock_guard lock(all.mutex);
    const auto turn = all.turns.find(m_key);
    turn->second.reading.unlock();
    if (--turn->second.users == 0)
        all.turns.erase(turn);
}

// Copies the record out so that the stat runs without the map mutex and a slow disk does not hold
// up readers of other files. A record without a copy never answers here.
std::optional<StoredJSON::detail::ReadTurn::Damage> StoredJSON::detail::ReadTurn::alreadyKept() const
{
    detail_storedjson::Turns& all = detail_storedjson::turns();
    std::optional<detail_storedjson::Found> found;
    {
        const std::lock_guard lock(all.mutex);
        const auto entry = all.found.find(m_key);
        if (entry == all.found.end() || !entry->second.damage.keptAs)
            return std::nullopt;
        found = entry->second;
    }
    if (!(detail_storedjson::fileState(m_key) == found->state))
        return std::nullopt;
    return found->damage;
}

// Call it while the turn is held and after the copy was made: keepAsideUnread adds a link and
// changes the mode, which moves the change time, and a state taken earlier would not match again.
bool StoredJSON::detail::ReadTurn::settle(bool damaged, const std::optional<QString>& keptAs, const QString& reason)
{
    if (!damaged) {
        detail_storedjson::forgetFound(m_key);
        return false;
    }
    detail_storedjson::Found found{detail_storedjson::fileState(m_key), Damage{keptAs, reason}};
    detail_storedjson::Turns& all = detail_storedjson::turns();
    const std::lock_guard lock(all.mutex);
    const auto before = all.found.find(m_key);
    // A first permission failure finds no record and gives false; a second on the unchanged file
    // finds one and gives true. Damage with a copy gives false here, because alreadyKept answers
    // its repeats.
    const bool told =
        !keptAs && before != all.found.end() && !before->second.damage.keptAs && before->second.state == found.state;
    all.found.insert_or_assign(m_key, std::move(found));
    return told;
}

QString StoredJSON::WriteBlocked::message() const
{
    return QStringLiteral("„%1“ konnte nicht gelesen werden und wird darum nicht überschrieben.")
        .arg(QFileInfo(m_path).fileName());
}

QString StoredJSON::setAsideName(const QString& fileName, const QDateTime& now, int attempt)
{
    // The stem: the name without its last extension ("a.tar.json" → "a.tar").
    QString stem = fileName;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        stem = fileName.left(dot);
    // The C locale keeps the digits ASCII whatever the user's language, and toUTC makes the
    // literal Z true.
    QString name =
        stem + QStringLiteral(".defekt-") + QLocale::c().toString(now.toUTC(), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    // Attempt 0 gets no number, while attempt 2 ends in "Z-2.json".
    if (attempt > 0)
        name += QLatin1Char('-') + QString::number(attempt);
    return name + QStringLiteral(".json");
}

std::optional<QString> StoredJSON::setAside(const QString& path, const QByteArray& bytes, const QDateTime& now)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // Written beside the file and given its name without replacing anything,
    // so no half-written copy ever carries a set-aside name.
    for (int attempt = 0; attempt <= 99; ++attempt) {
        const QString target = folder + QLatin1Char('/') + setAsideName(info.fileName(), now, attempt);
        const int result =
            posix::createNew(QFile::encodeName(target).toStdString(), bytes.constData(), size_t(bytes.size()), 0600);
        if (result == 0)
            return target;
        // Only a taken name is worth another attempt; a full disk or missing permission would fail
        // the same way under the next name.
        if (result != EEXIST)
            break;
    }
    return std::nullopt;
}

std::optional<QString> StoredJSON::keepAsideUnread(const QString& path, const QDateTime& now)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    const QByteArray from = QFile::encodeName(info.absoluteFilePath());
    for (int attempt = 0; attempt <= 99; ++attempt) {
        const QString target = folder + QLatin1Char('/') + setAsideName(info.fileName(), now, attempt);
        const QByteArray to = QFile::encodeName(target);
        if (posix::link(from.constData(), to.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        // One file under two names: its bits are the copy's.
        const int fd = posix::open(to.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        // If the new name turns out to be a symbolic link, O_NOFOLLOW fails the open, and the name
        // is removed again below.
        const bool privateNow = fd >= 0 && posix::fchmod(fd, 0600) == 0;
        if (fd >= 0)
            posix::close(fd);
        if (!privateNow) {
            posix::unlink(to.constData());
            return std::nullopt;
        }
        posix::fsyncParentFolder(to.constData());
        return target;
    }
    return std::nullopt;
}

void StoredJSON::write(const QByteArray& bytes, const QString& path)
{
    writeMade([&bytes](const PieceWriter& write) { return write(bytes.constData(), std::size_t(bytes.size())); }, path);
}

void StoredJSON::writeMade(const FileMaker& make, const QString& path)
{
    if (isWriteBlocked(path))
        throw WriteBlocked(path);
    const QString absolute = detail_storedjson::key(path);
    const std::string target = QFile::encodeName(absolute).toStdString();
    if (const int error = posix::makeFolders(posix::parentOf(target), 0700); error != 0)
        posix::throwError(error);
    const auto made = [&make](const posix::PieceWriter& write) {
        return make([&write](const char* data, std::size_t size) { return write(data, size); });
    };
    if (const int error = posix::replaceAtomicallyMade(target, made, 0600); error != 0)
        posix::throwError(error);
    // What is there now is no longer the damaged file an earlier read found.
    detail_storedjson::forgetFound(absolute);
}

bool StoredJSON::isWriteBlocked(const QString& path)
{
    const std::lock_guard lock(detail_storedjson::blockedMutex);
    return detail_storedjson::blockedPaths().count(detail_storedjson::key(path)) > 0;
}

// Settles the write block itself for a missing or unreadable file. For bytes and tooLarge it
// leaves the block as it was, because that depends on the decoding or the copy that follows.
StoredJSON::detail::Raw StoredJSON::detail::readRaw(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (posix::stat(native.constData(), &info) != 0) {
        const int error = errno;
        // Only "there is nothing" is a fresh start. Any other failure to look
        // (a disk error, no permission) may hide the user's data.
        if (error == ENOENT || error == ENOTDIR) {
            detail_storedjson::setBlocked(path, false);
            return {RawKind::missing, {}, {}};
        }
        detail_storedjson::setBlocked(path, true);
        return {RawKind::unreadable, {}, PosixError(error).message()};
    }
    auto unreadable = [&](int error) {
        detail_storedjson::setBlocked(path, true);
        return Raw{RawKind::unreadable, {}, PosixError(error).message()};
    };
    // O_NONBLOCK lets the open of a named pipe return at once instead of waiting for a writer; the
    // type check below then turns it away.
    const int fd = posix::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return unreadable(errno);
    struct Closer {
        int fd;
        ~Closer() { posix::close(fd); }
    } closer{fd};
    // Asked again on the descriptor, since the path may by now name another file than at the stat
    // above.
    if (posix::fstat(fd, &info) != 0)
        return unreadable(errno);
    if (S_ISDIR(info.st_mode))
        return unreadable(EISDIR);
    if (!S_ISREG(info.st_mode))
        return unreadable(posix::kNotRegularFile);
    const auto tooLarge = [] {
        return Raw{
            RawKind::tooLarge,
            {},
            QStringLiteral("Die Datei ist größer als %1 MB und wird darum nicht gelesen.").arg(maximumFileSize >> 20)};
    };
    // The limit itself is allowed: exactly 256 MiB is read, one byte more is not.
    if (info.st_size > maximumFileSize)
        return tooLarge();
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = posix::read(fd, buffer, sizeof buffer);
        if (n < 0)
            return unreadable(errno);
        if (n == 0)
            break;
        // A file that grows while it is read stops at the limit too.
        if (bytes.size() + n > maximumFileSize)
            return tooLarge();
        bytes.append(buffer, qsizetype(n));
    }
    return {RawKind::bytes, bytes, {}};
}

std::optional<QString> StoredJSON::detail::afterDecodeFailure(const QString& path, const QByteArray& bytes,
                                                              const QDateTime& now)
{
    // A kept copy lifts the block, so the store may start empty and write anew; without one the
    // path is blocked, as the file on disk is then the only copy.
    auto kept = setAside(path, bytes, now);
    detail_storedjson::setBlocked(path, !kept.has_value());
    return kept;
}

std::optional<QString> StoredJSON::detail::afterTooLarge(const QString& path, const QDateTime& now)
{
    auto kept = keepAsideUnread(path, now);
    detail_storedjson::setBlocked(path, !kept.has_value());
    return kept;
}

QString StoredJSON::detail::nulReason(const QByteArray& bytes)
{
    // JSON text never holds a NUL byte (inside a string it is written
    // "\u0000"): such a file is damaged, even where a parser would stop at
    // the first NUL and take what came before for the whole file.
    const qsizetype at = bytes.indexOf('\0');
    if (at < 0)
        return {};
    // The position counts from 0: the bytes "{}" followed by a NUL give 2.
    return QStringLiteral("DecodingError: NUL-Byte an Stelle %1").arg(at);
}

void StoredJSON::detail::afterLoad(const QString& path)
{
    detail_storedjson::setBlocked(path, false);
}

QString StoredJSON::detail::describe(const std::exception& error)
{
    if (const auto* decoding = dynamic_cast<const DecodingError*>(&error)) {
        if (!decoding->detail().isEmpty())
            return QStringLiteral("DecodingError: ") + decoding->detail();
    }
    return QString::fromUtf8(error.what());
}

// ---- InstanceLock ---------------------------------------------------------

QString InstanceLock::fileName()
{
    return QStringLiteral(".lock");
}

std::unique_ptr<InstanceLock> InstanceLock::acquire(const QString& path)
{
    return tryAcquire(path).lock;
}

InstanceLock::Attempt InstanceLock::tryAcquire(const QString& path, bool flushLater)
{
    Attempt attempt;
    const std::string native = QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath())).toStdString();
    // A failure shows in the open below.
    posix::makeFoldersUnflushed(posix::parentOf(native), 0700, attempt.unflushedFolders);
    // The exchange empties the list before flushing, so the caller finds folders there only when
    // it has asked to flush them itself.
    if (!flushLater)
        flushFolders(std::exchange(attempt.unflushedFolders, {}));
    const int fd = posix::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        attempt.error = errno;
        return attempt;
    }
    if (posix::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // heldElsewhere compares with EWOULDBLOCK alone, so EAGAIN is mapped to it where the two
        // differ. The errno is saved before close, which may change it.
        attempt.error = errno == EAGAIN ? EWOULDBLOCK : errno;
        posix::close(fd);
        return attempt;
    }
    attempt.lock = std::unique_ptr<InstanceLock>(new InstanceLock(fd));
    return attempt;
}

void InstanceLock::flushFolders(const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders)
        posix::fsyncParentFolder(folder.c_str());
}

// Blocks inside flock, as LOCK_NB is not given. Unlike tryAcquire it makes no folders, so a
// missing one surfaces as an error from the open.
std::unique_ptr<InstanceLock> InstanceLock::wait(const QString& path)
{
    const std::string native = QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath())).toStdString();
    const int fd = posix::open(native.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        posix::throwError(errno);
    if (posix::flock(fd, LOCK_EX) != 0) {
        const int error = errno;
        posix::close(fd);
        posix::throwError(error);
    }
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

// Tests by trying to take the lock and giving it straight back. A lock held by this very process
// through another open counts as held too, because flock goes by open file description.
bool InstanceLock::isHeldElsewhere(const QString& path)
{
    const std::string native = QFile::encodeName(QDir::cleanPath(QDir(path).absolutePath())).toStdString();
    const int fd = posix::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    bool held = false;
    if (posix::flock(fd, LOCK_EX | LOCK_NB) == 0)
        posix::flock(fd, LOCK_UN);
    else
        held = errno == EWOULDBLOCK || errno == EAGAIN;
    posix::close(fd);
    return held;
}

InstanceLock::InstanceLock(int descriptor) : m_descriptor(descriptor)
{
    // The coarse clock is the one the kernel stamps files with.
    ::clock_gettime(CLOCK_REALTIME_COARSE, &m_takenAt);
}

InstanceLock::~InstanceLock()
{
    // An explicit unlock frees the lock even if a forked child still has a copy of the descriptor;
    // close alone would leave it held until the last copy is gone.
    posix::flock(m_descriptor, LOCK_UN);
    posix::close(m_descriptor);
}

} // namespace kelvast
