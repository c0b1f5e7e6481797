#pragma once

// The remembered fingerprints of one library folder. An entry is trusted
// again only while the file's size and modification time still match
// exactly, and the whole cache is tied to the volume it was taken on, so a
// cache made for one disk is never trusted for another disk mounted at the
// same path.
//
// File format (compact JSON): {"entries": {"<relative path>": {"size": n,
// "modified": seconds since 1970 (optional), "digest": "<hex>"}, …},
// "volume": "<identity>" (optional)}.
//
// `FingerprintStore` serialises every read-merge-write of cache files
// through one process-wide lock, so tasks saving the same file never lose
// each other's entries. It never merges entries that were taken on another
// volume than the cache being saved.

#include "core/QuickXorHash.h"
#include "core/RelativePath.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace kelvast {

struct FingerprintCache {
    struct Entry {
        qint64 size = 0;
        /// Seconds since 1970; absent when the date was unknown.
        std::optional<double> modified;
        QString digest;
        bool operator==(const Entry&) const = default;
    };

    /// Keyed by the text of the file's RelativePath.
    QHash<QString, Entry> entries;
    /// The identity of the volume the entries were taken on.
    std::optional<QString> volume;

    bool operator==(const FingerprintCache&) const = default;

    qsizetype count() const { return entries.size(); }

    /// Ties the cache to a volume: entries of another volume are dropped.
    /// An absent identity changes nothing; an unbound cache keeps its entries.
    void bind(const std::optional<QString>& identity);

    /// The remembered fingerprint when size and date match exactly.
    std::optional<Fingerprint> cached(const RelativePath& path, qint64 size,
                                      const std::optional<QDateTime>& modified) const;

    /// From the cache, or read from the file at `file` and remembered.
    /// Throws PosixError when the file cannot be read.
    Fingerprint fingerprint(const QString& file, const RelativePath& path, qint64 size,
                            const std::optional<QDateTime>& modified);

    /// Remembers a fingerprint, replacing any entry under the path.
    void record(const Fingerprint& fingerprint, const RelativePath& path, const std::optional<QDateTime>& modified);

    /// Remembers verified copies (absolute file path → fingerprint) that lie
    /// below `root`, with their modification dates read from the disk. The
    /// cache is bound to the volume of `root` first.
    void record(const std::map<QString, Fingerprint>& verified, const QString& root);

    /// Renames keys; a moved entry never replaces one already at its new key.
    void relocate(const std::function<QString(const QString&)>& transform);

    /// Takes the other cache's entries that are newer (by date, absent = 0)
    /// or missing here; ties keep this cache's entry. `volume` is untouched.
    void merge(const FingerprintCache& other);

    QByteArray encode() const;
    /// Throws DecodingError.
    static FingerprintCache decode(const QByteArray& bytes);

    /// The largest cache file read (768 MiB): the cache of a library of
    /// 500,000 files takes 75 MB (150 bytes an entry).
    static constexpr qint64 maximumFileSize = qint64(768) << 20;

    /// The cache in `file`; empty when missing, unreadable or damaged. A file
    /// above `limit` bytes counts as damaged and is not read.
    static FingerprintCache load(const QString& file, qint64 limit = maximumFileSize);
    /// Creates the folder and writes atomically. Throws PosixError.
    void save(const QString& file) const;

    /// The date as stored: seconds since 1970.
    static std::optional<double> seconds(const std::optional<QDateTime>& date);
};

namespace VolumeIdentity {

/// The identity text of the volume holding `path`: "uuid:<UUID>" when the
/// volume has one, else the system's fallback identity; absent when the
/// volume cannot be found.
std::optional<QString> identifier(const QString& path);

/// "uuid:" + uuid when it is present and not empty; else absent without a
/// creation date; else "created:" + the date as seconds since 1970 (shortest
/// form, at least one fractional digit) + "|" + the name (empty when absent).
std::optional<QString> identifier(const std::optional<QString>& uuid, const std::optional<QDateTime>& created,
                                  const std::optional<QString>& name);

} // namespace VolumeIdentity

namespace FingerprintStore {

/// The cache file of a library folder inside the support folder:
/// "fingerprints/<hex QuickXorHash of the standardised folder path>.json".
QString cacheFile(const QString& supportFolder, const QString& libraryFolder);

/// The cache in `file`, as FingerprintCache::load gives it. A file this
/// process last read or wrote (FingerprintCache::save) and that is still
/// the same file, unchanged since (device, inode, size, modification and
/// change time), is not decoded again: a cache of 200,000 files takes a
/// second to decode. The last few files are remembered.
FingerprintCache load(const QString& file);

/// Under the store's lock: loads the file, merges its entries into `cache`
/// (newer dates win, entries only in the file are kept) unless they were
/// taken on another volume, and writes the result. Throws PosixError.
void save(const FingerprintCache& cache, const QString& file);

/// Under the store's lock: loads the file, lets `change` modify the cache,
/// writes it. `change` must not call the store. Throws PosixError.
void update(const QString& file, const std::function<void(FingerprintCache&)>& change);

} // namespace FingerprintStore

} // namespace kelvast
