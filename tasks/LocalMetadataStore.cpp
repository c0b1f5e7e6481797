/*
 * Keeps records as JSON files below one root folder and guards each change with a tag computed
 * from the file's content. Record paths pass through one check that yields an absolute path or
 * throws, and only then is the disk touched. Reading returns the bytes with their tag; a caller
 * hands that tag back when writing, and the write goes through only while the file still has it.
 * Writers take turns on a lock file, while readers take no lock. Listing and stamps let a folder
 * load find its files and skip the unchanged ones.
 */
#include "tasks/LocalMetadataStore.h"

#include "KelvastCloud/CancelledError.h"

#include "files/Posix.h"
#include "files/RegularFileNames.h"
#include "files/StoredJSON.h"

#include "core/Digest.h"
#include "core/RelativePath.h"
#include "core/Unicode.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvast::tasks {

namespace detail_localmetadatastore {

// Polled only before disk work starts; an operation already past this point runs to its end. In a
// write that includes the wait for the lock.
void checkStop(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw CancelledError();
}

std::string native(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

/// The file's bytes; absent when it cannot be read for any reason (a file
/// above `limit` is refused before a byte is read).
std::optional<QByteArray> readBytes(const std::string& path, qint64 limit)
{
    QByteArray bytes;
    if (posix::readRegularFile(path, limit, bytes, posix::LastLink::follow) != 0)
        return std::nullopt;
    return bytes;
}

} // namespace detail_localmetadatastore

QString LocalMetadataStore::Refused::message() const
{
    return QStringLiteral("Quorvel schreibt dort nicht: ") + m_path;
}

// The root is made absolute once, here, so a later change of the process's working directory does
// not move the store.
LocalMetadataStore::LocalMetadataStore(const QString& root, qint64 recordLimit)
    : m_root(QDir::cleanPath(QDir(root).absolutePath())), m_recordLimit(recordLimit)
{}

// The name does not end in ".json", so checkedPath refuses it and no record can be written over
// the lock; its leading dot keeps it out of fileNames.
QString LocalMetadataStore::lockFileName()
{
    return QStringLiteral(".brevlin-store.lock");
}

bool LocalMetadataStore::isRecordName(const QString& name)
{
    // Lower-casing maps each character on its own (the one rule that looks
    // at neighbours, the Greek final sigma, changes only the sigma), so an
    // ASCII ending decides without the Unicode case mapping of the whole
    // name, which a folder load would pay for every file.
    static constexpr char16_t suffix[] = u".json";
    constexpr qsizetype length = 5;
    if (name.size() >= length) {
        const QChar* tail = name.constData() + (name.size() - length);
        bool ascii = true;
        bool same = true;
        for (qsizetype i = 0; i < length && ascii; ++i) {
            const char16_t unit = tail[i].unicode();
            ascii = unit < 0x80;
            // Only A to Z are folded: "J" is 0x4A, plus 0x20 gives 0x6A, "j", so "A.JSON" matches.
            // A non-ASCII unit ends the loop and leaves the answer to the full lower-casing below.
            same = same && (unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit) == suffix[i];
        }
        if (ascii)
            return same;
    }
    return unicode::lowercase(name).endsWith(QLatin1String(".json"));
}

QString LocalMetadataStore::versionTag(const QByteArray& data)
{
    // Written straight from the digest: a folder load tags every file.
    const QByteArray digest = Digest::hash(Digest::Algorithm::sha256, data);
    static constexpr char16_t digits[] = u"0123456789abcdef";
    // Twenty digest bytes give 40 digits, two per byte: 0xA7 becomes "a" at 2 * i and "7" at 2 * i
    // + 1.
    QString tag(40, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(tag.data());
    for (int i = 0; i < 20; ++i) {
        // Without the unsigned cast a byte of 0x80 or more could be negative, and the shifted
        // value would index before the digit table.
        const auto byte = static_cast<unsigned char>(digest[i]);
        out[2 * i] = digits[byte >> 4];
        out[2 * i + 1] = digits[byte & 0x0f];
    }
    return tag;
}

QString LocalMetadataStore::checkedPath(const QString& path) const
{
    const auto relative = RelativePath::strict(path);
    // The order of the two tests matters: the name may only be asked for once the path has parsed.
    if (!relative || !isRecordName(relative->name()))
        throw Refused(path);
    const auto url = relative->url(m_root, RelativePath::DirectoryHint::inferFromPath);
    if (!url)
        throw Refused(path);
    return *url;
}

std::optional<team::VersionedData> LocalMetadataStore::read(const QString& path, std::stop_token stop) const
{
    QByteArray bytes;
    std::optional<QString> tag = readInto(path, bytes, stop);
    if (!tag)
        return std::nullopt;
    return team::VersionedData{std::move(bytes), std::move(*tag)};
}

std::optional<QString> LocalMetadataStore::readInto(const QString& path, QByteArray& buffer, std::stop_token stop) const
{
    using namespace detail_localmetadatastore;
    const QString file = checkedPath(path);
    checkStop(stop);
    // The tag is computed from the very bytes placed in the buffer, so the two belong together
    // even if the file is replaced right after the read.
    if (posix::readRegularFile(native(file), m_recordLimit, buffer, posix::LastLink::follow) != 0)
        return std::nullopt;
    return versionTag(buffer);
}

// loadFile takes the stamp before it reads. A file changed between the two steps is then
// remembered under its older stamp, which no longer matches at the next load, so it is read again.
std::optional<QByteArray> LocalMetadataStore::stamp(const QString& path) const
{
    using namespace detail_localmetadatastore;
    struct stat info {};
    if (posix::stat(native(checkedPath(path)).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const qint64 changedMs = qint64(info.st_ctim.tv_sec) * 1000 + info.st_ctim.tv_nsec / 1'000'000;
    // A file changed 1500 ms ago gets no stamp, so a load reads it but does not memoise it. A
    // change time ahead of the clock gives a negative difference and is treated the same way.
    if (QDateTime::currentMSecsSinceEpoch() - changedMs < 2000)
        return std::nullopt;
    // The change time is included because a program can set the modification time back, but not
    // this one. Seven 64-bit values leave no padding, so equal fields give equal bytes.
    const qint64 fields[] = {qint64(info.st_dev),         qint64(info.st_ino),          qint64(info.st_size),
                             qint64(info.st_mtim.tv_sec), qint64(info.st_mtim.tv_nsec), qint64(info.st_ctim.tv_sec),
                             qint64(info.st_ctim.tv_nsec)};
    return QByteArray(reinterpret_cast<const char*>(fields), sizeof fields);
}

QString LocalMetadataStore::write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                                  std::stop_token stop) const
{
    using namespace detail_localmetadatastore;
    const std::string file = native(checkedPath(path));
    checkStop(stop);
    // Checked before any folder is made, so oversized data leaves the disk untouched.
    if (data.size() > m_recordLimit)
        throw PosixError(posix::kTooLarge);

    // The program's own records: private to this user, whatever the umask.
    if (const int error = posix::makeFolders(native(m_root), 0700))
        posix::throwError(error);
    // The lock file lies in the root, which is why the root has to exist first. The lock is held
    // until the function returns, covering both the tag check and the write.
    const auto lock = InstanceLock::wait(m_root + QLatin1Char('/') + lockFileName());

    const auto current = readBytes(file, m_recordLimit);
    // With a tag, a missing or unreadable file is a conflict as well as a differing one; without a
    // tag, any readable file is.
    if (ifMatch ? !current || versionTag(*current) != *ifMatch : current.has_value())
        throw team::TeamStoreError::conflict(path);

    // Made only after the condition held, so a conflict leaves no new record folder behind.
    if (const int error = posix::makeFolders(posix::parentOf(file), 0700))
        posix::throwError(error);
    if (current) {
        if (const int error = posix::replaceAtomically(file, data.constData(), size_t(data.size()), 0600))
            posix::throwError(error);
    } else if (const int error = posix::createNew(file, data.constData(), size_t(data.size()), 0600)) {
        // A file that appeared meanwhile, written past the lock, stays.
        if (error == EEXIST)
            throw team::TeamStoreError::conflict(path);
        posix::throwError(error);
    }
    // The same function tags reads, so a caller can pass this value as `ifMatch` for its next
    // write without reading the file again.
    return versionTag(data);
}

QStringList LocalMetadataStore::fileNames(const QString& folder, std::stop_token stop) const
{
    using namespace detail_localmetadatastore;
    checkStop(stop);
    QString directory = m_root;
    if (!folder.isEmpty()) {
        const auto relative = RelativePath::strict(folder);
        // An invalid folder and one that leads outside the root both end as an absent url, giving
        // an empty list where a record path would throw.
        const auto url = relative ? relative->url(m_root, RelativePath::DirectoryHint::isDirectory) : std::nullopt;
        if (!url)
            return {};
        directory = *url;
    }
    // Only regular files: names beginning with "." stay out, and so do
    // links, FIFOs, devices and sockets.
    QStringList names;
    for (const std::string& name : files::regularFileNames(directory))
        names.append(QFile::decodeName(QByteArray::fromStdString(name)));
    // This order carries through to the records a folder load returns; names that compare equal
    // keep the order in which they were listed.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
    return names;
}

} // namespace kelvast::tasks
