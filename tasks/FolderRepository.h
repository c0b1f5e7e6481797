#pragma once

// One folder of records of one type in a metadata store: every record a JSON
// file named after its upper-case id. Loading lists and decodes the whole
// folder; creating writes a file that must not exist yet; changing is a
// read-modify-write under the read's tag that starts again on the newest
// content when another writer got in between. No record file is ever
// deleted.
//
// A repository is a plain value holding no lock and nothing between calls;
// copies share the store. Every call blocks on the store and runs off the
// GUI thread.

#include "tasks/LocalMetadataStore.h"

#include "team/ProjectLayout.h"
#include "team/TeamMetadataStore.h"

#include "core/Json.h"
#include "core/KelvastError.h"
#include "core/ParallelEach.h"
#include "core/Unicode.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvast::tasks {

/// A record the repository was asked to change has no file.
class FolderRepositoryFailure : public ErrorBase<FolderRepositoryFailure> {
public:
    enum class Case { notFound };

    static FolderRepositoryFailure notFound(const QUuid& id) { return FolderRepositoryFailure(id); }

    Case kind() const { return Case::notFound; }
    const QUuid& id() const { return m_id; }
    /// "Das gibt es nicht (mehr)."
    QString message() const override { return QStringLiteral("Das gibt es nicht (mehr)."); }
    bool operator==(const FolderRepositoryFailure& other) const { return m_id == other.m_id; }

private:
    explicit FolderRepositoryFailure(const QUuid& id) : m_id(id) {}
    QUuid m_id;
};

inline size_t qHash(const FolderRepositoryFailure& failure, size_t seed = 0) noexcept
{
    return qHashMulti(seed, int(failure.kind()), failure.id());
}

namespace records {

/// `name` inside `folder`; the name alone for the root.
inline QString pathIn(const QString& folder, const QString& name)
{
    return folder.isEmpty() ? name : folder + QLatin1Char('/') + name;
}

/// The file of the record with the id: the upper-case id and ".json".
inline QString file(const QString& folder, const QUuid& id)
{
    return pathIn(folder, json::uuidText(id) + QStringLiteral(".json"));
}

/// Records decoded earlier, by path, each with the stamp its file had then;
/// a load takes a record from here while the store gives the same stamp, so
/// an unchanged file is neither read nor decoded again. One memo serves one
/// folder. Safe across threads.
template <typename T> class RecordMemo {
public:
    std::optional<team::Versioned<T>> find(const QString& path, const QByteArray& stamp) const
    {
        const std::lock_guard guard(m_lock);
        const auto found = m_entries.find(path);
        if (found == m_entries.end() || found->second.stamp != stamp)
            return std::nullopt;
        return found->second.record;
    }
    void keep(const QString& path, QByteArray stamp, team::Versioned<T> record)
    {
        const std::lock_guard guard(m_lock);
        m_entries.insert_or_assign(path, Entry{std::move(stamp), std::move(record)});
    }
    /// Forgets every path that is not in `paths`.
    void keepOnly(const QSet<QString>& paths)
    {
        const std::lock_guard guard(m_lock);
        std::erase_if(m_entries, [&paths](const auto& entry) { return !paths.contains(entry.first); });
    }
    qsizetype size() const
    {
        const std::lock_guard guard(m_lock);
        return qsizetype(m_entries.size());
    }

private:
    struct Entry {
        QByteArray stamp;
        team::Versioned<T> record;
    };
    mutable std::mutex m_lock;
    std::unordered_map<QString, Entry> m_entries;
};

namespace detail_folderload {

/// What became of one listed name.
enum class Outcome : unsigned char { passedOver, loaded, problem };

/// Files a thread takes at a time from a load read side by side, and the
/// fewest files worth a second thread.
inline constexpr qsizetype chunkFiles = 64;
inline constexpr qsizetype sideBySideFiles = 4 * chunkFiles;
/// Threads reading one folder at most, the caller's included.
inline constexpr unsigned maxThreads = 4;

/// Reads and decodes the file `name` of `folder` into `record` (a load's
/// step for one listed name). A store error other than a refused name is
/// thrown; `stamped` tells whether the store gave the file a stamp.
template <typename T>
Outcome loadFile(const team::TeamMetadataStore& store, const QString& folder, const QString& name,
                 team::Versioned<T>& record, QByteArray& bytes, bool& stamped, const std::stop_token& stop,
                 RecordMemo<T>* memo)
{
    if (!LocalMetadataStore::isRecordName(name))
        return Outcome::passedOver;
    const QString path = pathIn(folder, name);
    std::optional<QByteArray> stamp;
    std::optional<QString> tag;
    try {
        if (memo && (stamp = store.stamp(path))) {
            stamped = true;
            if (std::optional<team::Versioned<T>> known = memo->find(path, *stamp)) {
                record = std::move(*known);
                return Outcome::loaded;
            }
        }
        tag = store.readInto(path, bytes, stop);
    } catch (const LocalMetadataStore::Refused&) {
    }
    if (!tag)
        return Outcome::problem;
    try {
        record = team::Versioned<T>{T::decode(bytes), std::move(*tag)};
        if (stamp)
            memo->keep(path, *stamp, record);
    } catch (const std::exception&) {
        return Outcome::problem;
    }
    return Outcome::loaded;
}

/// `loadFolder` for a store whose reads may run at once: the listed names
/// in chunks on up to `maxThreads` threads (the caller's one of them), each
/// record decoded into its place in the listing order. The same records,
/// problems, memo and errors as one thread reading the names in turn: where
/// several loads throw, the one of the first name.
template <typename T>
QList<team::Versioned<T>> loadSideBySide(const team::TeamMetadataStore& store, const QString& folder,
                                         const QStringList& names, QStringList& problems, const std::stop_token& stop,
                                         RecordMemo<T>* memo)
{
    const qsizetype count = names.size();
    QList<team::Versioned<T>> records(count);
    std::vector<Outcome> outcomes(size_t(count), Outcome::passedOver);
    std::vector<unsigned char> stamps(size_t(count), 0);
    team::Versioned<T>* places = records.data();

    // The first listed name whose load threw, and what it threw; names past
    // it are not read any more.
    std::mutex lock;
    qsizetype failedAt = std::numeric_limits<qsizetype>::max();
    std::exception_ptr failure;
    std::atomic<qsizetype> firstFailure{failedAt};
    parallelEach<QByteArray>(
        count, parallelThreads(count, maxThreads, chunkFiles), chunkFiles, [&](QByteArray& bytes, qsizetype index) {
            if (index >= firstFailure.load(std::memory_order_relaxed))
                return;
            try {
                bool stamped = false;
                outcomes[size_t(index)] =
                    loadFile<T>(store, folder, names[index], places[index], bytes, stamped, stop, memo);
                stamps[size_t(index)] = stamped;
            } catch (...) {
                const std::lock_guard guard(lock);
                if (index < failedAt) {
                    failedAt = index;
                    failure = std::current_exception();
                    firstFailure.store(index, std::memory_order_relaxed);
                }
            }
        });
    if (failure)
        std::rethrow_exception(failure);

    QSet<QString> stamped;
    qsizetype kept = 0;
    for (qsizetype index = 0; index < count; ++index) {
        if (stamps[size_t(index)])
            stamped.insert(pathIn(folder, names[index]));
        switch (outcomes[size_t(index)]) {
        case Outcome::passedOver:
            break;
        case Outcome::problem:
            problems.push_back(names[index]);
            break;
        case Outcome::loaded:
            if (kept != index)
                places[kept] = std::move(places[index]);
            ++kept;
            break;
        }
    }
    records.resize(kept);
    if (memo)
        memo->keepOnly(stamped);
    return records;
}

} // namespace detail_folderload

/// Every ".json" file of a folder (any letter case) decoded by `T::decode`,
/// in listing order; the names of vanished and undecodable files are added
/// to `problems`. A store error ends the load. A listed name the store
/// refuses to open (a control character in it) is a problem of that file.
/// A store whose reads may run at once reads a larger folder on several
/// threads.
template <typename T>
QList<team::Versioned<T>> loadFolder(const team::TeamMetadataStore& store, const QString& folder, QStringList& problems,
                                     const std::stop_token& stop, RecordMemo<T>* memo = nullptr)
{
    using namespace detail_folderload;
    const QStringList names = store.fileNames(folder, stop);
    if (names.size() >= sideBySideFiles && store.readsConcurrently())
        return loadSideBySide<T>(store, folder, names, problems, stop, memo);
    QList<team::Versioned<T>> records;
    QSet<QString> stamped;
    records.reserve(names.size());
    // One buffer for every file of the folder: each read reuses its room.
    QByteArray bytes;
    team::Versioned<T> record;
    for (const QString& name : names) {
        bool wasStamped = false;
        const Outcome outcome = loadFile<T>(store, folder, name, record, bytes, wasStamped, stop, memo);
        if (wasStamped)
            stamped.insert(pathIn(folder, name));
        if (outcome == Outcome::problem)
            problems.push_back(name);
        else if (outcome == Outcome::loaded)
            records.push_back(std::move(record));
    }
    if (memo)
        memo->keepOnly(stamped);
    return records;
}

/// Plain text order (code points of the NFC form), stable.
inline void sortNames(QStringList& names)
{
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return unicode::compareCodePoints(a, b) < 0; });
}

/// The read-modify-write loop: read (absent → `notFound()` thrown), decode,
/// `refuse(record)` may throw, change, `allow(before, after)` may throw,
/// write under the read's tag. A store error of the write starts the next
/// attempt at once; after the last one TeamStoreError::conflict with the
/// path. At least one attempt.
template <typename T, typename NotFound, typename Refuse, typename Allow>
T change(const team::TeamMetadataStore& store, const QString& path, int attempts,
         const std::function<void(T&)>& changeRecord, NotFound&& notFound, Refuse&& refuse, Allow&& allow,
         const std::stop_token& stop)
{
    const int limit = std::max(attempts, 1);
    for (int attempt = 0;; ++attempt) {
        const std::optional<team::VersionedData> read = store.read(path, stop);
        if (!read)
            throw notFound();
        T record = T::decode(read->data);
        refuse(record);
        const T before = record;
        changeRecord(record);
        allow(before, record);
        const QByteArray bytes = record.encode();
        try {
            store.write(bytes, path, read->eTag, stop);
            return record;
        } catch (const team::TeamStoreError&) {
            if (attempt + 1 >= limit)
                throw team::TeamStoreError::conflict(path);
        }
    }
}

} // namespace records

/// The records of type `T` (brands, drafts) in one folder of a store. `T`
/// has an `id`, `encode()`, a static `decode(QByteArray)` and a static
/// `storeFolder()`, the name of its folder.
template <typename T> class FolderRepository {
public:
    using Failure = FolderRepositoryFailure;

    struct Snapshot {
        /// In the order of the store's listing.
        QList<team::Versioned<T>> values;
        /// The names (not paths) of the ".json" files that vanished or do
        /// not decode, in plain text order.
        QStringList problems;

        bool operator==(const Snapshot&) const = default;
    };

    /// Changes a record in place; may throw, which ends the change without a
    /// write. It runs once per attempt, each time on the newest content.
    using Change = std::function<void(T&)>;

    FolderRepository(std::shared_ptr<const team::TeamMetadataStore> store, QString folder, int attempts = 5)
        : m_store(std::move(store)), m_folder(std::move(folder)), attempts(attempts)
    {}

    /// The user's own records: the type's folder below the store's root.
    static FolderRepository solo(std::shared_ptr<const team::TeamMetadataStore> store)
    {
        return FolderRepository(std::move(store), T::storeFolder());
    }
    /// A team project: the type's folder in the project's metadata folder.
    static FolderRepository team(std::shared_ptr<const team::TeamMetadataStore> store,
                                 const team::ProjectLayout& layout)
    {
        return FolderRepository(std::move(store), layout.metadataFolder() + QLatin1Char('/') + T::storeFolder());
    }

    const std::shared_ptr<const team::TeamMetadataStore>& store() const { return m_store; }
    /// Store-relative; empty for the store's root.
    const QString& folder() const { return m_folder; }

    /// The store path of a record: the folder, "/", the upper-case id and
    /// ".json".
    QString file(const QUuid& id) const { return records::file(m_folder, id); }

    /// Reads every record file of the folder, one after the other. A store
    /// error ends the load; a file that vanished or does not decode becomes
    /// a problem and the others still load. A missing folder is empty.
    Snapshot loadAll(std::stop_token stop = {}) const
    {
        Snapshot snapshot;
        snapshot.values = records::loadFolder<T>(*m_store, m_folder, snapshot.problems, stop);
        records::sortNames(snapshot.problems);
        return snapshot;
    }

    /// Writes a new record file; the store's conflict when the file exists
    /// (not retried). The record comes back with the tag written.
    team::Versioned<T> create(const T& value, std::stop_token stop = {}) const
    {
        const QByteArray bytes = value.encode();
        return team::Versioned<T>{value, m_store->write(bytes, file(value.id), std::nullopt, stop)};
    }

    /// Reads, changes and writes back under the read's tag, starting again
    /// at once while another writer got in between, up to `attempts` writes
    /// (below 1 counts as 1); then TeamStoreError::conflict with the file's
    /// path. A missing file: Failure::notFound, nothing written. Returns the
    /// record as written.
    T update(const QUuid& id, const Change& change, std::stop_token stop = {}) const
    {
        return records::change<T>(
            *m_store, file(id), attempts, change, [&id] { return Failure::notFound(id); }, [](const T&) {},
            [](const T&, const T&) {}, stop);
    }

private:
    std::shared_ptr<const team::TeamMetadataStore> m_store;
    QString m_folder;

public:
    /// Writes of one change before it gives up; below 1 counts as 1.
    int attempts = 5;
};

} // namespace kelvast::tasks
