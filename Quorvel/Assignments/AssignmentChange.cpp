// The change path of existing assignments: the look-up on the GUI thread,
// the repository's read-change-write on the pool, the put-back by id; and
// the version pick-up of a reload, which writes through the same repository.

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/Assignments/AssignmentWaits.h"

#include "tasks/VersionDetection.h"

#include <QDateTime>

#include <algorithm>
#include <memory>

namespace quorvel {

namespace detail_assignmentchange {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentError;
using kelvast::tasks::AssignmentRepository;

// Only unarchived assignments in progress or in review are searched for finished versions. Both
// the folder list and the walk over the records use this test, so they skip the same ones.
bool eligibleForVersions(const Assignment& assignment)
{
    return !assignment.archived
        && (assignment.status == AssignmentStatus::inProgress || assignment.status == AssignmentStatus::review);
}

} // namespace detail_assignmentchange

// Looks up entry, store and user address first, then lets the repository apply the change on the
// pool and puts the written record back into the entries. An unknown id and an unavailable store
// both give a failed future with the not-found error. When the returned future succeeds, `put` has
// already run, so callers can read the new state through `entry(id)`.
QFuture<kelvast::tasks::Assignment> AssignmentService::update(QUuid id, Change change)
{
    using namespace detail_assignmentchange;
    const std::optional<AssignmentEntry> known = entry(id);
    if (!known)
        return assignment_waits::failed<Assignment>(AssignmentError::notFound(id));
    const std::optional<AssignmentRepository> repository = this->repository(known->scope);
    if (!repository)
        return assignment_waits::failed<Assignment>(AssignmentError::notFound(id));
    const QString me = myAddress(known->scope);
    const AssignmentScope scope = known->scope;
    // The work captures its own copies of repository, change and address, so it reads no member of
    // the service while off the GUI thread.
    return assignment_waits::waitThen(
        this,
        [repository = *repository, id, change = std::move(change), me] {
            return repository.update(id, [&change, &me](Assignment& record) { change(record, me); });
        },
        [this, scope](const QFuture<Assignment>& done) {
            // `result()` rethrows a failed write, which leaves before `put` and keeps the entry as
            // it was.
            Assignment written = done.result(); // the error, unchanged, when it failed
            put(written, scope);
            return written;
        });
}

// Brings the entry list in line with a record just written: a deleted record is taken out, a known
// id is replaced where it stands, and an unknown one is appended. `entriesChangedInPlace` is told
// each time whether the list really differs, so rewriting an identical record passes false.
void AssignmentService::put(const kelvast::tasks::Assignment& assignment, const AssignmentScope& scope)
{
    noteWritten(scope, assignment.id);
    if (assignment.isDeleted()) {
        // Written after the assignment went to the trash: it stays out.
        const qsizetype removed = m_entries.removeIf(
            [&assignment](const AssignmentEntry& entry) { return entry.assignment.id == assignment.id; });
        entriesChangedInPlace(removed > 0);
        return;
    }
    const AssignmentEntry replacement{scope, assignment};
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(), [&assignment](const AssignmentEntry& entry) {
        return entry.assignment.id == assignment.id;
    });
    if (found == m_entries.cend()) {
        m_entries.append(replacement);
        entriesChangedInPlace(true);
        return;
    }
    // Kept as an index because writing through the non-const list may detach its storage, after
    // which the iterator would no longer point into it.
    const qsizetype index = found - m_entries.cbegin();
    // Has to be compared before the assignment below overwrites the old entry.
    const bool differs = !(m_entries.at(index) == replacement);
    m_entries[index] = replacement;
    entriesChangedInPlace(differs);
}

// Marks the record deleted in its store and drops the entry only once that has succeeded. The
// scope travels back in the future because it can no longer be looked up by id afterwards, and
// `restore` needs it.
QFuture<AssignmentScope> AssignmentService::delete_(QUuid id)
{
    using namespace detail_assignmentchange;
    const std::optional<AssignmentEntry> known = entry(id);
    if (!known)
        return assignment_waits::failed<AssignmentScope>(AssignmentError::notFound(id));
    const std::optional<AssignmentRepository> repository = this->repository(known->scope);
    if (!repository)
        return assignment_waits::failed<AssignmentScope>(AssignmentError::notFound(id));
    const AssignmentScope scope = known->scope;
    // Taken at the call, so the deletion time is that of the request and not of the moment a pool
    // thread picks it up.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return assignment_waits::waitThen(
        this, [repository = *repository, id, now] { repository.markDeleted(id, now); },
        [this, id, scope](const QFuture<void>& done) {
            // Does not block, since the future has finished; the call rethrows a stored error. The
            // copy is needed because `waitForFinished` is not const.
            QFuture<void>(done).waitForFinished(); // the error, unchanged, when it failed
            noteWritten(scope, id);
            const qsizetype removed =
                m_entries.removeIf([&id](const AssignmentEntry& entry) { return entry.assignment.id == id; });
            entriesChangedInPlace(removed > 0);
            return scope;
        });
}

// Takes the scope from the caller since a trashed assignment has no entry to read it from. The
// restored record then goes through `put`, which appends it when its id is missing from the list.
QFuture<void> AssignmentService::restore(QUuid id, AssignmentScope scope)
{
    using namespace detail_assignmentchange;
    const std::optional<AssignmentRepository> repository = this->repository(scope);
    if (!repository)
        return assignment_waits::failed(AssignmentError::notFound(id));
    return assignment_waits::waitThen(
        this, [repository = *repository, id] { return repository.restore(id); },
        [this, scope](const QFuture<Assignment>& done) { put(done.result(), scope); });
}

QFuture<void> AssignmentService::setStatus(QUuid id, AssignmentStatus status)
{
    using namespace detail_assignmentchange;
    const std::optional<AssignmentEntry> known = entry(id);
    if (!known)
        return assignment_waits::failed(AssignmentError::notFound(id));
    // Whether the scope is a team's is settled here, because the change itself receives only the
    // record and the user's address.
    const bool team = known->scope.isTeam();
    return assignment_waits::then(this,
                                  update(id,
                                         [status, team](Assignment& record, const QString& me) {
                                             record.move(status, team, me, QDateTime::currentDateTimeUtc());
                                         }),
                                  [](const QFuture<Assignment>& done) { QFuture<Assignment>(done).waitForFinished(); });
}

// --- Version pick-up ----------------------------------------------------------

struct AssignmentService::PickUp {
    QList<kelvast::tasks::Assignment> list;
    AssignmentScope scope;
    kelvast::tasks::AssignmentRepository repository;
    QPromise<QList<kelvast::tasks::Assignment>> promise;
    /// The listings of a personal scope, read ahead in one task; parallel to
    /// `list`. A team scope asks its drive folder by folder.
    std::optional<QList<std::optional<QStringList>>> listed;
};

// Returns the loaded records with newly found versions recorded in them, in the same order and
// number. The entries are not touched: writes go straight to the repository and not through
// `update`, and the caller gets the result from the future.
QFuture<QList<kelvast::tasks::Assignment>>
AssignmentService::pickUpVersions(QList<kelvast::tasks::Assignment> loaded, AssignmentScope scope,
                                  kelvast::tasks::AssignmentRepository repository)
{
    using namespace detail_assignmentchange;
    auto pickUp = std::make_shared<PickUp>(PickUp{std::move(loaded), scope, std::move(repository), {}, {}});
    pickUp->promise.start();
    QFuture<QList<kelvast::tasks::Assignment>> result = pickUp->promise.future();
    // Outside the personal scope `listed` stays empty, which is what makes `pickUpFrom` ask for
    // one folder at a time.
    if (!scope.isSolo()) {
        pickUpFrom(pickUp, 0);
        return result;
    }
    QList<std::optional<QString>> folders;
    folders.reserve(pickUp->list.size());
    // Ineligible records contribute an empty slot instead of being left out, to keep positions
    // aligned. With three records and only the second in review, the list is none, folder, none,
    // and the listing for record 1 is found at index 1.
    for (const Assignment& assignment : std::as_const(pickUp->list))
        folders.append(eligibleForVersions(assignment) ? std::optional<QString>(assignment.folder) : std::nullopt);
    assignment_waits::then(this, localEditedFileNames(std::move(folders)),
                           [this, pickUp](const QFuture<QList<std::optional<QStringList>>>& listed) {
                               pickUp->listed = listed.result();
                               pickUpFrom(pickUp, 0);
                           });
    return result;
}

// Walks on from `index` to the next record that needs work, and finishes the promise at the end of
// the list. With listings read ahead it loops without waiting until a record has new versions;
// otherwise it waits for each folder. Every wait resumes here with the next index, so at most one
// write is under way.
void AssignmentService::pickUpFrom(std::shared_ptr<PickUp> pickUp, qsizetype index)
{
    using namespace detail_assignmentchange;
    // A missing listing counts as nothing new, so that record is passed over and left unchanged.
    auto hasNew = [](const Assignment& assignment, const std::optional<QStringList>& names) {
        return names
            && !kelvast::tasks::VersionDetection::newVersions(*names, assignment.versions,
                                                              QDateTime::currentDateTimeUtc())
                    .isEmpty();
    };
    for (;; ++index) {
        while (index < pickUp->list.size() && !eligibleForVersions(pickUp->list.at(index)))
            ++index;
        // Reached for an empty list too, so the future then delivers an empty list. The records
        // are moved out, which is fine because no later step uses them.
        if (index >= pickUp->list.size()) {
            pickUp->promise.addResult(std::move(pickUp->list));
            pickUp->promise.finish();
            return;
        }
        if (!pickUp->listed)
            break;
        const std::optional<QStringList>& names = pickUp->listed->at(index);
        if (hasNew(pickUp->list.at(index), names)) {
            // The loop ends here, and `recordPickedVersions` continues at the following index
            // after its write. If record 2 of 4 has new versions, the walk resumes at 3.
            recordPickedVersions(pickUp, index, *names);
            return;
        }
    }
    const Assignment assignment = pickUp->list.at(index);
    assignment_waits::then(
        this, editedFileNames(assignment, pickUp->scope),
        [this, pickUp, index, assignment, hasNew](const QFuture<std::optional<QStringList>>& listed) {
            const std::optional<QStringList> names = listed.result();
            if (hasNew(assignment, names))
                recordPickedVersions(pickUp, index, *names);
            else
                pickUpFrom(pickUp, index + 1);
        });
}

// Records the names in the stored assignment and resumes the walk whether or not the write
// succeeded, so one failing record cannot keep the reload's future from finishing.
void AssignmentService::recordPickedVersions(std::shared_ptr<PickUp> pickUp, qsizetype index, QStringList names)
{
    using namespace detail_assignmentchange;
    const QUuid id = pickUp->list.at(index).id;
    assignment_waits::waitThen(
        this,
        [repository = pickUp->repository, id, names = std::move(names)] {
            return repository.update(
                id, [&names](Assignment& record) { record.recordVersions(names, QDateTime::currentDateTimeUtc()); });
        },
        [this, pickUp, index](const QFuture<Assignment>& written) {
            try {
                // Replaces the record in its own slot, which keeps `list` parallel to `listed`;
                // `result()` throws before the assignment if the write failed.
                pickUp->list[index] = written.result();
            } catch (const std::exception&) {
                // The loaded record stays; the next reload tries again.
            }
            pickUpFrom(pickUp, index + 1);
        });
}

} // namespace quorvel
