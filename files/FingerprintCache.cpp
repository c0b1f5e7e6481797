#include "files/FingerprintCache.h"

#include "core/Json.h"
#include "files/FileFingerprinter.h"
#include "files/FolderGrant.h"
#include "files/Posix.h"
#include "files/SafeReader.h"
#include "platform/VolumeIdentity.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>

namespace kelvast {

namespace detail_fingerprintcache {

std::mutex storeLock;

double finiteNumber(const Json& value)
{
    if (!value.is_number())
        throw DecodingError(QStringLiteral("Zahl erwartet"));
    const double d = value.get<double>();
    if (!std::isfinite(d))
        throw DecodingError(QStringLiteral("Zahl erwartet"));
    return d;
}

/// The modification date of a file as the library listing gives it
/// (milliseconds, like LibraryFile dates).
std::optional<QDateTime> modificationDate(const QString& path)
{
    struct stat info {};
    if (posix::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + qint64(info.st_mtim.tv_nsec) / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

/// What tells one state of a cache file from another: a new file written
/// in its place has another inode, a rewrite another change time.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileStamp& other) const
    {
        return device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec
            && changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

/// The stamp of a regular file; absent for anything else.
std::optional<FileStamp> stampOf(const QString& file)
{
    struct stat info {};
    if (posix::lstat(QFile::encodeName(file).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

/// Cache files as this process last read or wrote them, newest last.
struct Decoded {
    QString file;
    FileStamp stamp;
    FingerprintCache cache;
};
constexpr qsizetype rememberedFiles = 8;
std::mutex decodedLock;
QList<Decoded> decoded;

/// Call with decodedLock held. An absent stamp forgets the file.
void remember(const QString& file, const std::optional<FileStamp>& stamp, const FingerprintCache& cache)
{
    decoded.removeIf([&file](const Decoded& entry) { return entry.file == file; });
    if (!stamp)
        return;
    if (decoded.size() >= rememberedFiles)
        decoded.removeFirst();
    decoded.append({file, *stamp, cache});
}

} // namespace detail_fingerprintcache

std::optional<double> FingerprintCache::seconds(const std::optional<QDateTime>& date)
{
    if (!date || !date->isValid())
        return std::nullopt;
    return json::secondsSince1970(*date);
}

void FingerprintCache::bind(const std::optional<QString>& identity)
{
    if (!identity)
        return;
    if (volume && *volume != *identity)
        entries.clear();
    volume = identity;
}

std::optional<Fingerprint> FingerprintCache::cached(const RelativePath& path, qint64 size,
                                                    const std::optional<QDateTime>& modified) const
{
    const auto it = entries.constFind(path.string());
    if (it == entries.constEnd() || it->size != size)
        return std::nullopt;
    const std::optional<double> given = seconds(modified);
    if (given.has_value() != it->modified.has_value())
        return std::nullopt;
    if (given && *given != *it->modified)
        return std::nullopt;
    return Fingerprint(size, it->digest); // lower-cases the digest
}

Fingerprint FingerprintCache::fingerprint(const QString& file, const RelativePath& path, qint64 size,
                                          const std::optional<QDateTime>& modified)
{
    if (auto hit = cached(path, size, modified))
        return *hit;
    const Fingerprint measured = FileFingerprinter::fingerprint(file);
    entries.insert(path.string(), Entry{measured.size, seconds(modified), measured.digest});
    return measured;
}

void FingerprintCache::record(const Fingerprint& fingerprint, const RelativePath& path,
                              const std::optional<QDateTime>& modified)
{
    entries.insert(path.string(), Entry{fingerprint.size, seconds(modified), fingerprint.digest});
}

void FingerprintCache::record(const std::map<QString, Fingerprint>& verified, const QString& root)
{
    bind(VolumeIdentity::identifier(root));
    const QString prefix = FolderGrant::normalForm(root) + QLatin1Char('/');
    for (const auto& [file, fingerprint] : verified) {
        const QString standardized = FolderGrant::normalForm(file);
        if (!standardized.startsWith(prefix))
            continue;
        const auto path = RelativePath::make(standardized.mid(prefix.size()));
        if (!path)
            continue;
        const auto modified = detail_fingerprintcache::modificationDate(file);
        entries.insert(path->string(), Entry{fingerprint.size, seconds(modified), fingerprint.digest});
    }
}

void FingerprintCache::relocate(const std::function<QString(const QString&)>& transform)
{
    const QHash<QString, Entry> snapshot = entries;
    for (auto it = snapshot.constBegin(); it != snapshot.constEnd(); ++it) {
        const QString newKey = transform(it.key());
        if (newKey == it.key())
            continue;
        entries.remove(it.key());
        if (!entries.contains(newKey))
            entries.insert(newKey, it.value());
    }
}

void FingerprintCache::merge(const FingerprintCache& other)
{
    for (auto it = other.entries.constBegin(); it != other.entries.constEnd(); ++it) {
        const auto existing = entries.constFind(it.key());
        if (existing != entries.constEnd() && existing->modified.value_or(0) >= it->modified.value_or(0))
            continue;
        entries.insert(it.key(), it.value());
    }
}

QByteArray FingerprintCache::encode() const
{
    // Written by hand: a cache holds one entry per library file, and building
    // a JSON tree of a hundred thousand objects first costs ten times more.
    const auto text = [](const QString& value) {
        return Json(value.toStdString()).dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    std::string out;
    out.reserve(size_t(entries.size()) * 128 + 64);
    out += "{\"entries\":{";
    bool first = true;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (!first)
            out += ',';
        first = false;
        out += text(it.key());
        out += ":{\"digest\":";
        out += text(it->digest);
        if (it->modified) {
            out += ",\"modified\":";
            out += Json(*it->modified).dump();
        }
        out += ",\"size\":";
        out += std::to_string(it->size);
        out += '}';
    }
    out += '}';
    if (volume) {
        out += ",\"volume\":";
        out += text(*volume);
    }
    out += '}';
    return QByteArray(out.data(), qsizetype(out.size()));
}

FingerprintCache FingerprintCache::decode(const QByteArray& bytes)
{
    using namespace detail_fingerprintcache;
    try {
        const Json object = json::parse(bytes);
        const Json& members = json::required(object, "entries");
        if (!members.is_object())
            throw DecodingError(QStringLiteral("\"entries\" ist kein Objekt"));
        FingerprintCache cache;
        cache.entries.reserve(qsizetype(members.size()));
        for (auto it = members.begin(); it != members.end(); ++it) {
            const Json& member = it.value();
            Entry entry;
            entry.size = json::decodeInt64(json::required(member, "size"));
            if (const Json* modified = json::optionalMember(member, "modified"))
                entry.modified = finiteNumber(*modified);
            entry.digest = json::required(member, "digest").get<QString>();
            cache.entries.insert(QString::fromStdString(it.key()), std::move(entry));
        }
        if (const Json* volume = json::optionalMember(object, "volume"))
            cache.volume = volume->get<QString>();
        return cache;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

FingerprintCache FingerprintCache::load(const QString& file, qint64 limit)
{
    try {
        const QFileInfo info(file);
        return decode(SafeReader::readFile(info.path(), info.fileName(), limit));
    } catch (const std::exception&) {
        return {};
    }
}

void FingerprintCache::save(const QString& file) const
{
    const std::string path = QFile::encodeName(file).toStdString();
    if (const int error = posix::makeFolders(posix::parentOf(path), 0700); error != 0)
        posix::throwError(error);
    const QByteArray bytes = encode();
    // Written and stamped under the lock, so the stamp is the one of this
    // very file and no load in between remembers the old content.
    const std::lock_guard lock(detail_fingerprintcache::decodedLock);
    const int error = posix::replaceAtomically(path, bytes.constData(), size_t(bytes.size()), 0600);
    detail_fingerprintcache::remember(file, error == 0 ? detail_fingerprintcache::stampOf(file) : std::nullopt, *this);
    if (error != 0)
        posix::throwError(error);
}

std::optional<QString> VolumeIdentity::identifier(const QString& path)
{
    return platform::volumeIdentity(path);
}

std::optional<QString> VolumeIdentity::identifier(const std::optional<QString>& uuid,
                                                  const std::optional<QDateTime>& created,
                                                  const std::optional<QString>& name)
{
    if (uuid && !uuid->isEmpty())
        return QStringLiteral("uuid:") + *uuid;
    if (!created || !created->isValid())
        return std::nullopt;
    const double seconds = json::secondsSince1970(*created);
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed);
    QString number = ec == std::errc() ? QString::fromLatin1(buffer, end - buffer) : QStringLiteral("0");
    if (!number.contains(QLatin1Char('.')))
        number += QStringLiteral(".0");
    return QStringLiteral("created:") + number + QLatin1Char('|') + name.value_or(QString());
}

QString FingerprintStore::cacheFile(const QString& supportFolder, const QString& libraryFolder)
{
    const QString standardized = FolderGrant::normalForm(libraryFolder);
    return FolderGrant::normalForm(supportFolder) + QStringLiteral("/fingerprints/")
        + QuickXorHash::hash(standardized.toUtf8()).hex() + QStringLiteral(".json");
}

FingerprintCache FingerprintStore::load(const QString& file)
{
    using namespace detail_fingerprintcache;
    // Stamped before reading: a file replaced meanwhile is only read again
    // next time, never remembered under the newer stamp.
    const std::optional<FileStamp> stamp = stampOf(file);
    if (!stamp)
        return FingerprintCache::load(file);
    {
        const std::lock_guard lock(decodedLock);
        for (const Decoded& entry : std::as_const(decoded))
            if (entry.file == file && entry.stamp == *stamp)
                return entry.cache; // shares the entries
    }
    FingerprintCache cache = FingerprintCache::load(file);
    const std::lock_guard lock(decodedLock);
    remember(file, stamp, cache);
    return cache;
}

void FingerprintStore::save(const FingerprintCache& cache, const QString& file)
{
    const std::lock_guard lock(detail_fingerprintcache::storeLock);
    FingerprintCache result = cache;
    const FingerprintCache onDisk = FingerprintCache::load(file);
    // Entries of another volume are never mixed in: they would be trusted
    // for files of this one. A file without a volume holds entries of an
    // unknown volume, which binding keeps as well.
    if (!onDisk.volume || onDisk.volume == cache.volume)
        result.merge(onDisk);
    result.save(file);
}

void FingerprintStore::update(const QString& file, const std::function<void(FingerprintCache&)>& change)
{
    const std::lock_guard lock(detail_fingerprintcache::storeLock);
    FingerprintCache cache = FingerprintCache::load(file);
    change(cache);
    cache.save(file);
}

} // namespace kelvast
