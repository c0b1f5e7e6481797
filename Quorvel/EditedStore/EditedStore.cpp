#include "Quorvel/EditedStore/EditedStore.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "core/BackgroundPool.h"
#include "core/ParallelEach.h"
#include "core/RunDetached.h"
#include "files/PerceptualHasher.h"
#include "platform/LargeBuffer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quorvel {

namespace detail_editedstore {

using kelvast::EditSignals;
using kelvast::PerceptualHash;
using kelvast::RelativePath;

/// The clues of a file nothing is known of: only its name.
EditSignals bareSignals(const RelativePath& path)
{
    EditSignals clues;
    clues.fileName = path.name();
    return clues;
}

/// Whether a candidate captured at `candidate` lies near a version captured
/// at `version`: every candidate is near an undated version; an undated
/// candidate is near no dated one.
bool isNear(const std::optional<QDateTime>& version, const std::optional<QDateTime>& candidate)
{
    if (!version)
        return true;
    if (!candidate)
        return false;
    return std::abs(version->msecsTo(*candidate)) <= qint64(EditedStore::nearSeconds * 1000);
}

} // namespace detail_editedstore

std::optional<EditedStore::OriginalClues> EditedStore::OriginalClues::of(const kelvast::EditSignals& clues)
{
    if (!clues.captured && !clues.cameraSerial && !clues.documentID)
        return std::nullopt;
    return OriginalClues{clues.captured, clues.cameraSerial, clues.documentID};
}

EditedStore::Readers EditedStore::Readers::standard()
{
    return Readers{[](const QString& file) { return kelvast::EditSignalReader::examine(file); },
                   [](const QString& file) { return kelvast::PerceptualHasher::hash(file); }};
}

/// A build's progress as the build after it sees it: whether it has ended,
/// and the reads of files it is in. The next build waits until this one has
/// ended (a cancelled build saves what it gathered first, which the next one
/// then reads, and their tables are never held at once), or until it has
/// been held in its reads for a second without starting another, so that a
/// read that hangs keeps no newer build from running.
class EditedStore::Turn {
public:
    /// A read of a file begins; the guard it gives ends it.
    auto reading()
    {
        {
            const std::lock_guard lock(m_mutex);
            ++m_reading;
            ++m_readsBegun;
        }
        return qScopeGuard([this] {
            const std::lock_guard lock(m_mutex);
            --m_reading;
        });
    }

    void end()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_ended = true;
        }
        m_changed.notify_all();
    }

    /// Returns once the build has ended, is held in its reads (ten looks a
    /// tenth of a second apart found one running and none begun since), or
    /// `stop()` says so.
    void waitForTurn(const std::function<bool()>& stop)
    {
        constexpr int heldLooks = 10;
        std::unique_lock lock(m_mutex);
        quint64 begunAtLastLook = 0;
        int looksHeld = 0;
        while (!m_ended && !stop()) {
            looksHeld = m_reading > 0 && m_readsBegun == begunAtLastLook ? looksHeld + 1 : 0;
            if (looksHeld >= heldLooks)
                return;
            begunAtLastLook = m_readsBegun;
            m_changed.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    int m_reading = 0;
    quint64 m_readsBegun = 0;
};

EditedStore::EditedStore(QObject* parent) : EditedStore(Readers::standard(), parent)
{}

EditedStore::EditedStore(Readers readers, QObject* parent) : QObject(parent), m_readers(std::move(readers))
{}

EditedStore::~EditedStore()
{
    if (m_task.isValid() && !m_task.isFinished()) {
        m_task.cancel();
        m_task.waitForFinished();
    }
}

QString EditedStore::keyOf(const QString& root, qint64 generation, qsizetype fileCount)
{
    return root + QLatin1Char('#') + QString::number(generation) + QLatin1Char('#') + QString::number(fileCount);
}

QList<EditedStore::Entry> EditedStore::entriesOf(const QList<kelvast::Trip>& trips)
{
    QList<Entry> entries;
    qsizetype media = 0;
    for (const kelvast::Trip& trip : trips)
        media += trip.photos.size() + trip.videos.size();
    entries.reserve(media);
    for (const kelvast::Trip& trip : trips) {
        for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
            for (const kelvast::LibraryFile& file : *files) {
                const auto facts = trip.facts.constFind(file.path);
                entries.append(
                    Entry{trip.folder, file, facts == trip.facts.constEnd() ? std::nullopt : facts->captured});
            }
    }
    return entries;
}

QString EditedStore::ledgerPath(const QString& root)
{
    return SupportFile::url(kelvast::EditedLedger::kind(), root);
}

void EditedStore::refresh(const QString& root, const QList<kelvast::LibraryFile>& files,
                          const QList<kelvast::Trip>& trips, qint64 generation)
{
    const QString key = keyOf(root, generation, files.size());
    if (m_key == key)
        return;
    m_key = key;
    if (m_task.isValid())
        m_task.cancel();

    const QString ledger = ledgerPath(root);
    // The entries are made on the build's thread from the shared list; the
    // GUI thread only counts the adventures' media.
    qsizetype media = 0;
    for (const kelvast::Trip& trip : trips)
        media += trip.photos.size() + trip.videos.size();
    const int total = int(media);
    const quint64 run = ++m_run;
    setProgress(Progress{0, total});

    // Reports hop to the GUI thread in an event of their own and change
    // nothing once their build has ended or a newer one has started.
    const QPointer<EditedStore> weak(this);
    std::function<void(int)> reporter = [weak, run, total](int done) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, run, total, done] {
                if (weak && weak->m_progress && weak->m_run == run)
                    weak->setProgress(Progress{done, total});
            },
            Qt::QueuedConnection);
    };
    const std::shared_ptr<Turn> previous = std::exchange(m_turn, std::make_shared<Turn>());
    // The turn ends when the task lets its work go, also when it never ran.
    const std::shared_ptr<void> ending(nullptr, [turn = m_turn](void*) { turn->end(); });
    auto work = [root, trips, ledger, reporter, readers = m_readers, previous, turn = m_turn,
                 ending](const kelvast::DetachedStop& stop) -> std::optional<Built> {
        // A pass nobody waits for, on the background pool's lowered threads.
        kelvast::BackgroundPool::lowerThisThread();
        const auto stopped = [&stop] { return stop.requested(); };
        if (previous)
            previous->waitForTurn(stopped);
        // Cancelled before it began: nothing was gathered that needs saving.
        if (stopped())
            return std::nullopt;
        const Readers tracked{[&readers, &turn](const QString& file) {
                                  const auto read = turn->reading();
                                  return readers.examine(file);
                              },
                              [&readers, &turn](const QString& file) {
                                  const auto read = turn->reading();
                                  return readers.hash(file);
                              }};
        std::optional<Built> built = build(root, entriesOf(trips), ledger, reporter, stopped, tracked);
        // The build's entries, the ledger read back and the clues of
        // every file are gone: their pages go back to the system.
        kelvast::largebuffer::returnFreedPages();
        return built;
    };
    m_task = kelvast::runDetached(kelvast::TaskPriority::utility, std::move(work), &kelvast::BackgroundPool::shared());
    kelvast::whenFinished(
        this, m_task, [this, run, key](const QFuture<std::optional<Built>>& future) { finished(run, key, future); });
}

void EditedStore::finished(quint64 run, const QString& key, const QFuture<std::optional<Built>>& future)
{
    // A cancelled build's progress belongs to the newer refresh by now.
    if (future.isCanceled() || run != m_run)
        return;
    setProgress(std::nullopt);
    if (future.resultCount() == 0)
        return;
    const std::optional<Built> built = future.result();
    if (!built || m_key != key)
        return;
    // The tables shown until now are let go on the pool, not here.
    auto old = std::make_shared<
        std::pair<QHash<kelvast::RelativePath, OriginalClues>, QHash<kelvast::RelativePath, kelvast::PerceptualHash>>>(
        std::exchange(m_clues, built->clues), std::exchange(m_hashes, built->hashes));
    kelvast::BackgroundPool::start([old = std::move(old)]() mutable {
        old.reset();
        kelvast::largebuffer::returnFreedPages();
    });
    setIndex(built->index);
    setReady(true);
}

std::optional<EditedStore::Built> EditedStore::build(const QString& root, const QList<Entry>& entries,
                                                     const QString& ledgerPath,
                                                     const std::function<void(int done)>& progress,
                                                     const std::function<bool()>& cancelled, const Readers& readers)
{
    using kelvast::RelativePath;
    using namespace detail_editedstore;

    std::optional<kelvast::EditedLedger> loaded = SupportFile::load<kelvast::EditedLedger>(
        ledgerPath, [](const QByteArray& bytes) { return kelvast::EditedLedger::decode(bytes); });
    // A ledger read back unchanged is not written again.
    bool changed = !loaded;
    kelvast::EditedLedger ledger = loaded ? std::move(*loaded) : kelvast::EditedLedger{};
    // Room for an entry of every file up front: a table grown entry by entry
    // holds its old and its new room at once each time it grows.
    ledger.entries.reserve(entries.size());

    // Every path of the library once.
    QSet<RelativePath> paths;
    paths.reserve(entries.size());
    for (const Entry& entry : entries)
        paths.insert(entry.file.path);
    QHash<RelativePath, kelvast::PerceptualHash> hashes;
    // Files whose metadata could not be read in this build, with what is
    // known of them: they get no ledger entry, so the next build reads them
    // again.
    QHash<RelativePath, kelvast::EditSignals> unread;
    // Written as it is made: the text of a large library's ledger is never
    // held whole.
    const auto save = [&] {
        if (changed)
            SupportFile::saveMade(
                [&ledger](const kelvast::StoredJSON::PieceWriter& write) { return ledger.encode(write); }, ledgerPath);
    };
    // Entries of files no longer in the library go.
    const auto prune = [&] {
        const qsizetype before = ledger.count();
        ledger.prune(paths);
        changed = changed || ledger.count() != before;
    };
    const auto fileOf = [&root](const RelativePath& path) { return path.url(root).value_or(QString()); };

    // A thread of the side-by-side work below takes at least this many files.
    constexpr qsizetype perThread = 1024;
    const qsizetype threads = kelvast::parallelThreads(entries.size(), 8, perThread);

    // The evidence of every file: from the ledger while size and date are
    // unchanged, else from its metadata. The ledger's entries are looked up
    // side by side first; those answers hold until the ledger first
    // changes, from there on each file is looked up again in turn.
    std::vector<const kelvast::EditedLedger::Entry*> found(std::size_t(entries.size()), nullptr);
    kelvast::parallelEach(entries.size(), threads, 256, [&](qsizetype i) {
        const kelvast::LibraryFile& file = entries[i].file;
        found[std::size_t(i)] = ledger.entry(file.path, file.size, file.modified);
    });
    bool ledgerChanged = false;
    qsizetype kept = 0; // files of the library with a ledger entry
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (cancelled()) {
            prune();
            save();
            return std::nullopt;
        }
        const kelvast::LibraryFile& file = entries[i].file;
        const kelvast::EditedLedger::Entry* known =
            ledgerChanged ? ledger.entry(file.path, file.size, file.modified) : found[std::size_t(i)];
        if (known) {
            if (known->hash)
                hashes.insert(file.path, *known->hash);
            ++kept;
        } else {
            const QString location = fileOf(file.path);
            kelvast::EditSignalReader::Examination read;
            if (!location.isEmpty())
                read = readers.examine(location);
            else
                read.signals_ = bareSignals(file.path);
            ledgerChanged = true;
            if (read.fileOpened) {
                ledger.set(read.signals_, std::nullopt, file.path, file.size, file.modified);
                ++kept;
            } else {
                ledger.entries.remove(file.path.string());
                unread.insert(file.path, read.signals_);
            }
            changed = true;
        }
        if (i % progressStep == 0 && progress)
            progress(int(i));
    }

    // When every path of the library is its own and the ledger holds no
    // more entries than the library files kept in it, no entry is left to
    // prune (the common case, which spares a set of every path).
    if (paths.size() != entries.size() || ledger.count() != kept)
        prune();
    // From here on the clues of each library file are its ledger entry's,
    // made or kept above, or those of a file that could not be read: no
    // second table of them all is held.
    const auto cluesOf = [&ledger, &unread](const RelativePath& path) -> const kelvast::EditSignals* {
        const auto known = ledger.entries.constFind(path.string());
        if (known != ledger.entries.constEnd())
            return &known->signals_;
        const auto other = unread.constFind(path);
        return other == unread.constEnd() ? nullptr : &*other;
    };

    // Matching per adventure, adventures in the order of their folders.
    std::map<QString, QList<qsizetype>> groups;
    for (qsizetype i = 0; i < entries.size(); ++i)
        groups[entries[i].trip].append(i);
    std::vector<const QList<qsizetype>*> members;
    members.reserve(groups.size());
    for (const auto& [trip, group] : groups) {
        Q_UNUSED(trip);
        members.push_back(&group);
    }

    // The first pass of an adventure: its records from the clues and hashes
    // known so far, and what is left to hash.
    struct Pass {
        QList<kelvast::EditedVersionBuilder::Input> inputs;
        QList<kelvast::EditedVersion> records;
        QList<RelativePath> unmatched;
        QList<RelativePath> candidates;
    };
    const auto firstPass = [&](const QList<qsizetype>& group) {
        Pass pass;
        pass.inputs.reserve(group.size());
        for (const qsizetype i : group) {
            const RelativePath& path = entries[i].file.path;
            const kelvast::EditSignals* known = cluesOf(path);
            const auto hash = hashes.constFind(path);
            pass.inputs.append(kelvast::EditedVersionBuilder::Input{
                path, known ? *known : bareSignals(path),
                hash == hashes.constEnd() ? std::nullopt : std::optional<kelvast::PerceptualHash>(*hash)});
        }
        pass.records = kelvast::EditedVersionBuilder::records(pass.inputs, {});
        for (const kelvast::EditedVersion& record : pass.records) {
            if (record.isEdited() && !record.original)
                pass.unmatched.append(record.path);
            else if (!record.isEdited())
                pass.candidates.append(record.path);
        }
        // Kept only while they are needed again (clearing would keep the room).
        if (pass.unmatched.isEmpty())
            pass.inputs = {};
        return pass;
    };

    // While no path belongs to two adventures, an adventure's matching
    // reads and hashes only its own files, so the first passes of all of
    // them can run side by side before the hashing goes through them in
    // order. The first passes only read the tables.
    const bool apart = paths.size() == entries.size();
    paths = {};
    std::vector<Pass> passes(apart ? members.size() : 0);
    kelvast::parallelEach(qsizetype(passes.size()), threads, 1,
                          [&](qsizetype k) { passes[std::size_t(k)] = firstPass(*members[std::size_t(k)]); });

    QList<kelvast::EditedVersion> collected;
    collected.reserve(entries.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
        if (cancelled()) {
            save();
            return std::nullopt;
        }
        Pass pass = apart ? std::move(passes[k]) : firstPass(*members[k]);
        if (pass.unmatched.isEmpty()) {
            collected.append(std::move(pass.records));
            continue;
        }
        QHash<RelativePath, qsizetype> entryOf;
        entryOf.reserve(members[k]->size());
        for (const qsizetype i : *members[k])
            entryOf.insert(entries[i].file.path, i);

        QSet<RelativePath> toHash(pass.unmatched.cbegin(), pass.unmatched.cend());
        for (const RelativePath& version : pass.unmatched) {
            const kelvast::EditSignals* clues = cluesOf(version);
            const std::optional<QDateTime> captured = clues ? clues->captured : std::nullopt;
            int taken = 0;
            for (const RelativePath& candidate : pass.candidates) {
                if (taken == nearLimit)
                    break;
                if (!isNear(captured, entries[entryOf.value(candidate)].captured))
                    continue;
                toHash.insert(candidate);
                ++taken;
            }
        }
        QList<RelativePath> ordered(toHash.cbegin(), toHash.cend());
        std::sort(ordered.begin(), ordered.end());
        for (const RelativePath& path : ordered) {
            if (hashes.contains(path))
                continue;
            if (cancelled()) {
                save();
                return std::nullopt;
            }
            const QString location = fileOf(path);
            const std::optional<kelvast::PerceptualHash> hash =
                location.isEmpty() ? std::nullopt : readers.hash(location);
            if (!hash)
                continue;
            hashes.insert(path, *hash);
            if (unread.contains(path))
                continue;
            const kelvast::LibraryFile& file = entries[entryOf.value(path)].file;
            const kelvast::EditSignals* clues = cluesOf(path);
            ledger.set(clues ? kelvast::EditSignals(*clues) : bareSignals(path), hash, path, file.size, file.modified);
            changed = true;
        }

        for (kelvast::EditedVersionBuilder::Input& input : pass.inputs) {
            const auto hash = hashes.constFind(input.path);
            if (hash != hashes.constEnd())
                input.hash = *hash;
        }
        collected.append(kelvast::EditedVersionBuilder::records(pass.inputs, {}));
    }

    save();
    // Of the clues only what `original` hands on is kept, for the files
    // that have any. The ledger and the whole clues are done with then:
    // they are freed on a thread of their own while the index is built (or
    // here, when no thread can be started).
    QHash<RelativePath, OriginalClues> clues;
    for (const Entry& entry : entries)
        if (const kelvast::EditSignals* known = cluesOf(entry.file.path))
            if (std::optional<OriginalClues> own = OriginalClues::of(*known))
                clues.insert(entry.file.path, std::move(*own));
    const std::jthread freeing = kelvast::releasedAside(std::make_pair(std::move(ledger), std::move(unread)));
    return Built{kelvast::EditedVersionIndex(std::move(collected)), std::move(clues), std::move(hashes)};
}

QList<kelvast::OriginalCandidate> EditedStore::originals(const kelvast::Trip& trip) const
{
    QList<kelvast::OriginalCandidate> result;
    for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *files)
            if (auto candidate = original(file, trip))
                result.append(*candidate);
    return result;
}

std::optional<kelvast::OriginalCandidate> EditedStore::original(const kelvast::LibraryFile& file,
                                                                const kelvast::Trip& trip) const
{
    if (m_index.isEdited(file.path))
        return std::nullopt;
    kelvast::OriginalCandidate candidate;
    candidate.path = file.path;
    const auto clues = m_clues.constFind(file.path);
    if (clues != m_clues.constEnd()) {
        candidate.captured = clues->captured;
        candidate.cameraSerial = clues->cameraSerial;
        candidate.documentID = clues->documentID;
    }
    if (!candidate.captured) {
        const auto facts = trip.facts.constFind(file.path);
        if (facts != trip.facts.constEnd())
            candidate.captured = facts->captured;
    }
    const auto hash = m_hashes.constFind(file.path);
    if (hash != m_hashes.constEnd())
        candidate.hash = *hash;
    return candidate;
}

void EditedStore::setIndex(const kelvast::EditedVersionIndex& index)
{
    if (index == m_index)
        return;
    m_index = index;
    emit indexChanged();
}

void EditedStore::setProgress(const std::optional<Progress>& progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    emit progressChanged();
}

void EditedStore::setReady(bool ready)
{
    if (ready == m_isReady)
        return;
    m_isReady = ready;
    emit readyChanged();
}

void EditedStore::connectIndexChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &EditedStore::indexChanged, context, std::move(changed));
}

void EditedStore::connectProgressChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &EditedStore::progressChanged, context, std::move(changed));
}

} // namespace quorvel
