/*
 * Carries a relocation of library paths through everything that refers to files or folders by
 * path. The stores on the GUI thread are rewritten first, in one pass; then the fingerprint caches
 * are rewritten on a worker and the solo assignments and shots one by one from the event loop.
 * Folder moves are also queued for OneDrive, and the library is refreshed at once and again after
 * a delay. The futures in `Started` let a caller wait for the three parts that outlast the pass.
 * Values are written back only where the relocation changed them, as far as the comparison is made
 * here.
 */
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"

#include "Quorvel/Assignments/AssignmentWaits.h"
#include "core/RunDetached.h"
#include "files/FingerprintCache.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <exception>
#include <memory>

namespace quorvel {

using kelvast::OrganizeRelocation;

namespace detail_organizefollowup {

/// The carried values of one personal assignment.
struct AssignmentPaths {
    QList<kelvast::RelativePath> material;
    std::optional<QString> adventure;
    std::optional<kelvast::RelativePath> cover;
    QList<kelvast::RelativePath> crops;
    bool operator==(const AssignmentPaths&) const = default;

    // The paths as they stand, the base that `carried` is compared with to tell whether an update
    // is needed.
    static AssignmentPaths of(const kelvast::tasks::Assignment& assignment)
    {
        AssignmentPaths paths{assignment.material, assignment.adventureID, std::nullopt, {}};
        if (assignment.briefing.cover)
            paths.cover = assignment.briefing.cover->path;
        for (const kelvast::tasks::BriefingCrop& crop : assignment.briefing.crops)
            paths.crops.append(crop.path());
        return paths;
    }

    // The adventure is worked out from the material before the move, not from the carried list.
    // Cover and crops are filled the same way as in `of`, since the two results are compared field
    // by field, crops in their order.
    static AssignmentPaths carried(const kelvast::tasks::Assignment& assignment, const OrganizeRelocation& relocation)
    {
        AssignmentPaths paths{relocation.paths(assignment.material),
                              relocation.adventure(assignment.adventureID, assignment.material),
                              std::nullopt,
                              {}};
        if (assignment.briefing.cover)
            paths.cover = relocation.path(assignment.briefing.cover->path);
        for (const kelvast::tasks::BriefingCrop& crop : assignment.briefing.crops)
            paths.crops.append(relocation.path(crop.path()));
        return paths;
    }
};

/// The personal assignments and shot wishes taken when the pass started,
/// rewritten one after the other, each update awaited before the next.
struct AssignmentRun {
    OrganizeFollowUp::Stores* stores = nullptr;
    // Tested before each step; once the context is gone no further record is touched.
    QPointer<QObject> context;
    OrganizeRelocation relocation;
    QList<kelvast::tasks::Assignment> assignments;
    QList<kelvast::tasks::ShotRequest> shots;
    // Runs through both lists as if they were one. With 3 assignments and 2 shots, indexes 0 to 2
    // are assignments, 3 is the first shot, and the run ends at 5.
    qsizetype next = 0;
    QPromise<void> finished;

    // Passes over records that need no change within the loop, and returns as soon as an update
    // has started. Its completion calls `step` again, so two updates never run side by side. The
    // shared pointer in the callback keeps the run alive in between.
    static void step(const std::shared_ptr<AssignmentRun>& run)
    {
        while (run->context && run->next < run->assignments.size() + run->shots.size()) {
            // Advanced before the update starts, so a failed update is not repeated and the run
            // goes on with the next record.
            const qsizetype index = run->next++;
            std::optional<QFuture<void>> update = index < run->assignments.size()
                ? run->assignment(run->assignments[index])
                : run->shot(run->shots[index - run->assignments.size()]);
            if (!update)
                continue;
            // Only failures of assignments reach the message. It is set only when the text
            // differs, so the same failure in a row is not announced again.
            const bool reports = index < run->assignments.size();
            kelvast::whenFinished(run->context.data(), *update, [run, reports](const QFuture<void>& updated) {
                if (reports)
                    if (const std::optional<QString> failure = assignment_waits::failure(updated))
                        if (run->stores->assignmentMessage() != failure)
                            run->stores->setAssignmentMessage(*failure);
                step(run);
            });
            return;
        }
        // Reached when both lists are through or the context is found gone; a run without records
        // ends here at once.
        run->finished.finish();
    }

    std::optional<QFuture<void>> assignment(const kelvast::tasks::Assignment& assignment) const
    {
        const AssignmentPaths before = AssignmentPaths::of(assignment);
        const AssignmentPaths after = AssignmentPaths::carried(assignment, relocation);
        // Nothing to carry: no update is started, and the loop in `step` goes straight on.
        if (after == before)
            return std::nullopt;
        // The four values are set on the record as it is read again; its
        // cover and crops are carried there, so a crop added meanwhile keeps
        // its own path.
        return stores->updateAssignment(
            assignment.id, [after, relocation = relocation](kelvast::tasks::Assignment& record) {
                record.material = after.material;
                record.adventureID = after.adventure;
                if (record.briefing.cover)
                    record.briefing.cover->path = relocation.path(record.briefing.cover->path);
                // The crop is built anew with its own aspect and rectangle, so only the path
                // differs.
                for (kelvast::tasks::BriefingCrop& crop : record.briefing.crops)
                    crop = kelvast::tasks::BriefingCrop(relocation.path(crop.path()), crop.aspect(), crop.rect());
            });
    }

    // As with assignments, but a shot has just two carried values. Both are computed from the
    // request taken at the start and set on the record when the update runs.
    std::optional<QFuture<void>> shot(const kelvast::tasks::ShotRequest& request) const
    {
        const QList<kelvast::RelativePath> material = relocation.paths(request.material);
        const std::optional<QString> adventure = relocation.adventure(request.adventureID, request.material);
        if (material == request.material && adventure == request.adventureID)
            return std::nullopt;
        return stores->updateShot(request.id, [material, adventure](kelvast::tasks::ShotRequest& record) {
            record.material = material;
            record.adventureID = adventure;
        });
    }
};

} // namespace detail_organizefollowup

using namespace detail_organizefollowup;

OrganizeFollowUp::OrganizeFollowUp(Stores& stores, QObject* parent) : QObject(parent), m_stores(stores)
{
    // Replaceable, so the delay can be driven without a real timer. With the default, a context
    // destroyed before the time is up cancels the call.
    later = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> run) {
        QTimer::singleShot(delay, context, std::move(run));
    };
}

OrganizeFollowUp::~OrganizeFollowUp() = default;

OrganizeFollowUp::Started OrganizeFollowUp::apply(const OrganizeRelocation& relocation)
{
    // Both lists must be empty: a relocation with folders alone still has to go through `carry`.
    // Even without any move the library is read again, now and after the delay.
    if (relocation.moves.isEmpty() && relocation.folders.isEmpty()) {
        m_stores.refreshLibrary();
        return Started{assignment_waits::finished(), assignment_waits::finished(), refreshLater()};
    }
    return carry(relocation);
}

OrganizeFollowUp::Started OrganizeFollowUp::carry(const OrganizeRelocation& relocation)
{
    m_stores.relocateArrangement(relocation);
    m_stores.relocateCollections(relocation);
    m_stores.relocateFolders(relocation);
    m_stores.relocatePlannedAdventures(relocation);
    m_stores.relocateProjects(relocation);

    const QHash<QString, qint64> ratings = m_stores.ownRatings();
    // Ratings are keyed by path, so the whole table is rebuilt and stored only when a key really
    // changed. The scopes and the routing below follow the same pattern.
    const QHash<QString, qint64> rekeyed = relocation.rekeyed(ratings);
    if (rekeyed != ratings)
        m_stores.setOwnRatings(rekeyed);

    m_stores.relocateAdventureNotes(relocation);
    m_stores.relocateRejects(relocation);

    const kelvast::SyncScope backup = m_stores.backupScope();
    if (const kelvast::SyncScope wider = widened(backup, relocation); wider != backup)
        m_stores.setBackupScope(wider);
    const kelvast::SyncScope cloud = m_stores.cloudScope();
    if (const kelvast::SyncScope wider = widened(cloud, relocation); wider != cloud)
        m_stores.setCloudScope(wider);

    const kelvast::CloudRouting routing = m_stores.routing();
    if (const kelvast::CloudRouting moved = carried(routing, relocation); !(moved == routing))
        m_stores.setRouting(moved);

    Started started;
    started.fingerprints = rewriteFingerprints(relocation);
    started.assignments = rewriteAssignments(relocation);

    // OneDrive is given whole folder moves only; a relocation with file moves alone queues nothing
    // there.
    if (!relocation.folders.isEmpty()) {
        QList<kelvast::CloudRelocation::Move> moves;
        moves.reserve(relocation.folders.size());
        for (const OrganizeRelocation::Move& move : relocation.folders)
            moves.append({move.from, move.to});
        m_stores.queueOneDriveRelocation(moves);
    }

    // Comes after the synchronous stores have been rewritten. The assignments have not begun by
    // then, as their first step waits for the event loop.
    m_stores.refreshLibrary();
    started.refresh = refreshLater();
    return started;
}

// Adds the new place of each carried folder and keeps the old one: if "A" is carried to "B", a
// scope of {"A"} becomes {"A", "B"}. A scope without a folder set, or with an empty one, is
// returned unchanged.
kelvast::SyncScope OrganizeFollowUp::widened(const kelvast::SyncScope& scope, const OrganizeRelocation& relocation)
{
    if (!scope.folders || scope.folders->isEmpty() || relocation.moves.isEmpty())
        return scope;
    QSet<QString> folders = *scope.folders;
    const OrganizeRelocation::Carrier carry = relocation.carrier();
    QString moved;
    // Walks the original set while inserting into the copy, since an insertion may invalidate
    // iterators of the set it changes. `moved` is read only when `carry` answers true.
    for (const QString& folder : *scope.folders)
        if (carry.carry(folder, moved))
            folders.insert(moved);
    return kelvast::SyncScope(scope.direction, std::move(folders));
}

// Unlike the scopes, a rule's folder is replaced, not added to. Rules of another kind are left as
// they are.
kelvast::CloudRouting OrganizeFollowUp::carried(const kelvast::CloudRouting& routing,
                                                const OrganizeRelocation& relocation)
{
    kelvast::CloudRouting result = routing;
    for (kelvast::UploadRule& rule : result.rules) {
        if (rule.scope.kind != kelvast::UploadRule::Scope::Kind::adventure)
            continue;
        // `trip` is applied only to a path that changed, so a rule the relocation does not touch
        // keeps its exact text and the routing still compares equal.
        const QString path = relocation.path(rule.scope.folder);
        if (path != rule.scope.folder)
            rule.scope.folder = OrganizeRelocation::trip(path);
    }
    return result;
}

QFuture<void> OrganizeFollowUp::rewriteFingerprints(const OrganizeRelocation& relocation)
{
    QStringList files;
    const QString support = m_stores.supportFolder();
    // Library and backup each have their own cache file, found by their folder; one that is not
    // set is left out.
    for (const std::optional<QString>& folder : {m_stores.libraryFolder(), m_stores.backupFolder()})
        if (folder && !folder->isEmpty())
            files.append(kelvast::FingerprintStore::cacheFile(support, *folder));
    if (files.isEmpty() || relocation.moves.isEmpty())
        return assignment_waits::finished();
    // Nothing waits for it; a cache that cannot be read or written stays as
    // it is, and a folder without a cache gets none.
    return kelvast::runDetached(
        kelvast::TaskPriority::utility, [files, carrier = relocation.carrier()](const kelvast::DetachedStop&) {
            const auto carry = [&carrier](const QString& key) { return carrier.path(key); };
            for (const QString& file : files) {
                if (!QFileInfo::exists(file))
                    continue;
                // Caught per file, so that a failure with the library's cache does not keep the
                // backup's from being rewritten.
                try {
                    kelvast::FingerprintStore::update(
                        file, [&carry](kelvast::FingerprintCache& cache) { cache.relocate(carry); });
                } catch (const std::exception&) {
                }
            }
        });
}

QFuture<void> OrganizeFollowUp::rewriteAssignments(const OrganizeRelocation& relocation)
{
    auto run = std::make_shared<AssignmentRun>();
    run->stores = &m_stores;
    run->context = this;
    run->relocation = relocation;
    // Copies are taken now, so entries added after this pass are not visited. Only those with a
    // solo scope are rewritten.
    for (const AssignmentEntry& entry : m_stores.assignments())
        if (entry.scope.isSolo())
            run->assignments.append(entry.assignment);
    for (const ShotEntry& entry : m_stores.shots())
        if (entry.scope.isSolo())
            run->shots.append(entry.request);
    // Started, and its future taken, before the first step can run; a run without records may
    // finish in that very step.
    run->finished.start();
    QFuture<void> finished = run->finished.future();
    // A task of its own: it starts once this pass has returned.
    QMetaObject::invokeMethod(
        this, [run] { AssignmentRun::step(run); }, Qt::QueuedConnection);
    return finished;
}

// Refreshes after `refreshDelay` and then finishes the future. Cancelling the future brings the
// refresh forward instead of dropping it.
QFuture<void> OrganizeFollowUp::refreshLater()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    auto* watcher = new QFutureWatcher<void>(this);
    const auto refresh = [this, promise, watcher] {
        // Timer and cancellation can both get here; the first one finishes the promise and the
        // second finds it finished, so the library is refreshed once.
        if (promise->future().isFinished())
            return;
        m_stores.refreshLibrary();
        promise->finish();
        watcher->deleteLater();
    };
    // A wait cut short still refreshes, at once.
    connect(watcher, &QFutureWatcherBase::canceled, this, refresh);
    // Set after the connection, so that a cancellation cannot slip by unnoticed.
    watcher->setFuture(future);
    // The watcher is the context of the timer: once it is deleted, after an early refresh or
    // together with this object, the default timer no longer fires.
    later(refreshDelay, watcher, refresh);
    return future;
}

} // namespace quorvel
