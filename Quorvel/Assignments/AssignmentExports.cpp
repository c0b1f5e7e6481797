// Assignments and shot wishes meet the library and the export folder here:
// finished exports are recorded in the open personal assignments and move
// them on to ready, shot wishes change through their scope's store, and the
// recordings of an adventure are offered for a wish or listed by rating.

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Assignments/AssignmentWaits.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "library/TripCatalog.h"
#include "workflow/ExportMatcher.h"

#include "core/DistantDates.h"

#include <QDateTime>
#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

namespace quorvel {

namespace detail_assignmentexports {

using kelvast::RelativePath;
using kelvast::tasks::Assignment;

/// How long an export must have stayed unchanged before it counts: an
/// editing program may still be writing a younger one.
constexpr qint64 exportQuietSeconds = 10;

/// The pool for listing export folders: low priority, so the periodic look
/// at the folder never competes with the work the user waits for.
QThreadPool& exportListingPool()
{
    // Created on first use and never deleted, so no pool destructor waits for a running listing
    // when the program ends.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        // Two listings run at the same time at most; further ones queue.
        made->setMaxThreadCount(2);
        made->setThreadPriority(QThread::LowPriority);
        return made;
    }();
    return *pool;
}

/// The modification time of a file (a link followed) in milliseconds since
/// 1970, as QFileInfo gives it; none when it is no regular file or cannot be
/// read.
std::optional<qint64> regularFileModified(const QString& file)
{
    const std::filesystem::path path(QFile::encodeName(file).toStdString());
    std::error_code error;
    // The overloads with an error code do not throw, so a file that vanishes after it was listed
    // simply yields none.
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, error)) || error)
        return std::nullopt;
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path, error);
    if (error)
        return std::nullopt;
    // The file clock may count from another epoch, so the time is converted to the system clock
    // first. Rounding down also holds before 1970: -1.5 ms becomes -2.
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::file_clock::to_sys(modified).time_since_epoch())
        .count();
}

/// The media files of the export folder below `root` (which ends in "/"),
/// as paths relative to it, leaving out the files written to in the last
/// seconds.
QStringList listExports(const QString& folder, const QString& root, const QDateTime& now)
{
    QStringList exports;
    // Compared as instants: no file time is turned into a local time.
    const qint64 settledBefore = now.addSecs(-exportQuietSeconds).toMSecsSinceEpoch();
    for (const QString& file : WorkflowStore::mediaFiles(folder)) {
        const QString standardized = SupportFile::standardizedPath(file);
        // The prefix test works only because the root went through the same standardization. The
        // size check drops the root itself, which would leave an empty relative path.
        if (!standardized.startsWith(root) || standardized.size() == root.size())
            continue;
        const std::optional<qint64> modified = regularFileModified(file);
        // With now at 12:00:00.000 the limit is 11:59:50.000: a file changed exactly then is
        // listed, one changed at 11:59:50.001 is left for a later listing.
        if (!modified || *modified > settledBefore)
            continue;
        // With the root "/lib/Export/", the file "/lib/Export/a/b.mp4" is listed as "a/b.mp4".
        exports.append(standardized.mid(root.size()));
    }
    return exports;
}

} // namespace detail_assignmentexports

// --- Matching exports ------------------------------------------------------------

struct AssignmentService::ExportRun {
    /// Per candidate, in order: the exports new to it.
    QList<std::pair<QUuid, QList<kelvast::RelativePath>>> work;
    // The exports recorded so far; a failed write adds nothing.
    int count = 0;
    // May be empty, so it is tested before each call.
    std::function<void(int)> done;
};

// Lists the folder on the pool, matches the files once the listing is there, then writes the
// results one assignment at a time through recordExportsFrom. The callback gets the number of
// exports recorded. Without an export folder it gets 0 before this method even returns, so a
// caller must be ready for that.
void AssignmentService::matchExports(const std::optional<QString>& adventure, std::function<void(int)> done)
{
    using namespace detail_assignmentexports;
    const std::optional<QString> folder = exportFolder();
    if (!folder) {
        if (done)
            done(0);
        return;
    }
    QString root = SupportFile::standardizedPath(*folder);
    // The closing slash makes the prefix end at a folder boundary; "/Export" alone would also
    // accept "/Export2/a.mp4".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    // Taken before the job is queued: a file written while the job waits for a thread lies past
    // the limit and is skipped.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QFuture<QStringList> listing = QtConcurrent::run(
        &exportListingPool(), [folder = *folder, root, now] { return listExports(folder, root, now); });
    assignment_waits::then(this, listing, [this, adventure, done](const QFuture<QStringList>& listed) {
        const QStringList exports = listed.result();
        QList<AssignmentEntry> candidates;
        QList<kelvast::ExportMatcher::Candidate> matcherCandidates;
        // The entries are read only now, after the listing, so assignments added or changed in the
        // meantime are taken as they currently stand.
        for (const AssignmentEntry& entry : std::as_const(m_entries)) {
            const Assignment& assignment = entry.assignment;
            // This relies on the declared order of the statuses: posted and whatever follows it
            // take no more exports. The check against ready to post in recordExportsFrom relies on
            // it too.
            if (!entry.scope.isSolo() || assignment.archived || assignment.status >= AssignmentStatus::posted)
                continue;
            // An assignment without an adventure never equals a given one, so it takes part only
            // when no adventure is asked for.
            if (adventure && assignment.adventureID != adventure)
                continue;
            candidates.append(entry);
            QStringList items;
            items.reserve(assignment.material.size());
            for (const RelativePath& path : assignment.material)
                items.append(path.string());
            matcherCandidates.append(kelvast::ExportMatcher::Candidate{assignment.id, assignment.title, items});
        }
        // Shared because the run must live on through the chain of continuations, after this one
        // has returned.
        auto run = std::make_shared<ExportRun>();
        run->done = done;
        // With nothing to match the work stays empty, and the call below reports 0 straight away.
        if (!exports.isEmpty() && !candidates.isEmpty()) {
            const kelvast::ExportMatcher::Result matched = kelvast::ExportMatcher::match(exports, matcherCandidates);
            for (const AssignmentEntry& entry : std::as_const(candidates)) {
                const auto assigned = matched.assigned.constFind(entry.assignment.id);
                if (assigned == matched.assigned.cend())
                    continue;
                // Collects the matched paths that parse strictly, that the assignment does not
                // have yet and that are not repeated in the match itself.
                QList<RelativePath> fresh;
                for (const QString& text : *assigned)
                    if (const std::optional<RelativePath> path = RelativePath::strict(text))
                        if (!entry.assignment.exports.contains(*path) && !fresh.contains(*path))
                            fresh.append(*path);
                if (!fresh.isEmpty())
                    run->work.append({entry.assignment.id, fresh});
            }
        }
        recordExportsFrom(run, 0);
    });
}

// Handles one assignment and calls itself with the next index once that write has finished, so the
// writes of a run never overlap. With two assignments the indexes are 0, 1 and 2; at 2 the work is
// used up and the callback gets the total.
void AssignmentService::recordExportsFrom(std::shared_ptr<ExportRun> run, qsizetype index)
{
    using namespace detail_assignmentexports;
    if (index >= run->work.size()) {
        if (run->done)
            run->done(run->count);
        return;
    }
    const QUuid id = run->work.at(index).first;
    const QList<RelativePath> paths = run->work.at(index).second;
    // The change is applied to the record that update hands in, which need not equal the entry
    // matched earlier. Each path is therefore checked again, or an export could be entered twice.
    const QFuture<Assignment> written = update(id, [paths](Assignment& record, const QString& me) {
        for (const RelativePath& path : paths)
            if (!record.exports.contains(path))
                record.exports.append(path);
        // The status only moves forward here: an assignment that is already ready to post, or
        // further on, keeps its status and just gains the exports.
        if (record.status < AssignmentStatus::readyToPost) {
            try {
                record.move(AssignmentStatus::readyToPost, false, me, QDateTime::currentDateTimeUtc());
            } catch (const kelvast::tasks::AssignmentError&) {
                // The exports stay recorded even when the status cannot move.
            }
        }
    });
    assignment_waits::then(this, written,
                           [this, run, index, count = int(paths.size())](const QFuture<Assignment>& done) {
                               // A failed write shows its message and does not stop the run; the
                               // next assignment is still tried. On success the number of paths
                               // handed over is added, so three fresh paths count as 3.
                               if (const std::optional<QString> failure = assignment_waits::failure(done))
                                   setMessage(*failure);
                               else
                                   run->count += count;
                               recordExportsFrom(run, index + 1);
                           });
}

// --- Shot wishes ------------------------------------------------------------------

std::optional<QFuture<std::optional<QString>>> AssignmentService::createShot(kelvast::tasks::ShotRequest request,
                                                                             AssignmentScope scope)
{
    // Without a repository for the scope nothing is started. The caller sees this as an absent
    // future, distinct from a write that failed with a text.
    const std::optional<kelvast::tasks::AssignmentRepository> repository = this->repository(scope);
    if (!repository)
        return std::nullopt;
    // The file is new under a fresh id, so it is written without a
    // precondition (the store refuses to replace a file that is there).
    QFuture<std::optional<QString>> written = kelvast::runDetached(
        kelvast::TaskPriority::userInitiated,
        [repository = *repository, request](const kelvast::DetachedStop&) -> std::optional<QString> {
            // Exceptions become a text here, so the future carries the outcome as a plain value:
            // none for success, the message for a failure.
            try {
                repository.create(request);
            } catch (...) {
                return kelvast::errorMessage(std::current_exception());
            }
            return std::nullopt;
        });
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> answer = promise->future();
    promise->start();
    // The wish joins the list before the caller hears that it is written.
    kelvast::whenFinished(this, written, [this, promise, scope, request](const QFuture<std::optional<QString>>& done) {
        // The task can finish without a result, for example when it was cancelled, and there is
        // then nothing to read. The answer finishes empty as well, so a caller has to check for a
        // result before taking it.
        if (done.resultCount() == 0) {
            promise->finish();
            return;
        }
        const std::optional<QString> failure = done.result();
        if (!failure) {
            // The list is changed as a copy and handed to setShots as a whole, not edited in
            // place.
            QList<ShotEntry> shots = m_shots;
            shots.append(ShotEntry{scope, request});
            setShots(shots);
        }
        promise->addResult(failure);
        promise->finish();
    });
    return answer;
}

QFuture<void> AssignmentService::updateShot(QUuid id, ShotChange change)
{
    // The conversion drops the yes or no but still follows the same operation.
    return QFuture<void>(updateShotOutcome(id, std::move(change)));
}

// Answers true once the change is written. An unknown wish or a scope without a repository gives
// false at once and without a message; a failed write gives false and sets the message.
QFuture<bool> AssignmentService::updateShotOutcome(QUuid id, ShotChange change)
{
    const std::optional<ShotEntry> known = shot(id);
    if (!known)
        return assignment_waits::finished(false);
    const std::optional<kelvast::tasks::AssignmentRepository> repository = this->repository(known->scope);
    if (!repository)
        return assignment_waits::finished(false);
    // Address and scope are settled before the work starts, and the work function holds copies, so
    // it does not reach into this service.
    const QString me = myAddress(known->scope);
    const AssignmentScope scope = known->scope;
    return assignment_waits::waitThen(
        this,
        [repository = *repository, id, change = std::move(change), me] {
            return repository.updateShotRequest(
                id, [&change, &me](kelvast::tasks::ShotRequest& request) { change(request, me); });
        },
        [this, scope](const QFuture<kelvast::tasks::ShotRequest>& done) {
            if (const std::optional<QString> failure = assignment_waits::failure(done)) {
                setMessage(*failure);
                return false;
            }
            // The list takes the record as the store returned it, not the entry known before the
            // write.
            const kelvast::tasks::ShotRequest written = done.result();
            QList<ShotEntry> shots = m_shots;
            for (ShotEntry& shot : shots)
                if (shot.request.id == written.id) {
                    shot = ShotEntry{scope, written};
                    setShots(shots);
                    break;
                }
            // The write went through, so this is true even when the wish has left the list
            // meanwhile and nothing was replaced.
            return true;
        });
}

QList<kelvast::RelativePath> AssignmentService::shotSuggestions(const kelvast::tasks::ShotRequest& request) const
{
    if (!request.adventureID)
        return {};
    const std::optional<kelvast::Trip> trip = libraryTrip(*request.adventureID);
    if (!trip)
        return {};
    QList<kelvast::tasks::ShotCandidate> candidates;
    candidates.reserve(trip->photos.size() + trip->videos.size());
    for (const QList<kelvast::LibraryFile>* files : {&trip->photos, &trip->videos})
        for (const kelvast::LibraryFile& file : *files) {
            // A file without facts still becomes a candidate, only without a capture time.
            const auto facts = trip->facts.constFind(file.path);
            candidates.append(
                kelvast::tasks::ShotCandidate{file.path, facts == trip->facts.cend() ? std::nullopt : facts->captured});
        }
    return request.suggestions(candidates);
}

// Gathers photos and then videos that pass the kind and rating filters, and returns their paths by
// capture time, oldest first. An unknown adventure gives an empty list.
QList<kelvast::RelativePath> AssignmentService::material(const QString& adventure, int minRating,
                                                         std::optional<kelvast::MediaKind> kind) const
{
    const std::optional<kelvast::Trip> trip = libraryTrip(adventure);
    if (!trip)
        return {};
    struct Kept {
        kelvast::RelativePath path;
        QDateTime captured;
    };
    QList<Kept> kept;
    for (const QList<kelvast::LibraryFile>* files : {&trip->photos, &trip->videos})
        for (const kelvast::LibraryFile& file : *files) {
            // Without a kind both photos and videos pass.
            if (kind && file.kind() != kind)
                continue;
            const std::optional<kelvast::RatingMerge::Effective> rating = effectiveRating(file.path.string());
            // An unrated file counts as 0: it stays for a minimum of 0 and goes for 1. A file
            // rated 3 passes a minimum of 3 and fails 4.
            if (rating ? rating->value < minRating : minRating > 0)
                continue;
            const auto facts = trip->facts.constFind(file.path);
            const std::optional<QDateTime> captured = facts == trip->facts.cend() ? std::nullopt : facts->captured;
            // Files without a capture time get the earliest date and so come first.
            kept.append(Kept{file.path, captured.value_or(kelvast::distantPast())});
        }
    // Stable, so files with the same time keep the order they were gathered in, photos before
    // videos.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept& a, const Kept& b) { return a.captured < b.captured; });
    QList<kelvast::RelativePath> paths;
    paths.reserve(kept.size());
    for (const Kept& file : std::as_const(kept))
        paths.append(file.path);
    return paths;
}

} // namespace quorvel
