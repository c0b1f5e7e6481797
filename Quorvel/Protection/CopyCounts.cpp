/*
 * Keeps the copy counts, the verdict and the departure figures current while the counting itself
 * runs elsewhere. A request packs the stored values and what `gather` adds into one snapshot,
 * `countPlaces` works on that on a pool thread, and the result comes back through `assign` on the
 * GUI thread. The request number drops overtaken results, and the revision tells whether a value
 * was set or dropped in between. The members have no lock, so calls belong on the GUI thread.
 */
#include "Quorvel/Protection/CopyCounts.h"

#include "Quorvel/Protection/PoolWork.h"

#include <tuple>
#include <utility>

namespace quorvel {

CopyCounts::CopyCounts(QObject* parent)
    : QObject(parent), m_status(kelvast::CopyStatus::evaluate({}, std::nullopt, std::nullopt))
{}

std::optional<qint64> CopyCounts::copyCount(const kelvast::RelativePath& path) const
{
    // Absent stands for "never counted" as well as "path not in the counts"; a stored 0 comes back
    // as 0.
    if (!m_copies)
        return std::nullopt;
    const auto found = m_copies->constFind(path);
    if (found == m_copies->constEnd())
        return std::nullopt;
    return *found;
}

void CopyCounts::setBackupContents(const std::optional<QSet<kelvast::Fingerprint>>& contents)
{
    ++m_revision;
    // The listing kept beside the set no longer describes where the set came from, so it goes even
    // when the new set is equal.
    m_backupCounted.reset();
    if (m_backupContents == contents)
        return;
    m_backupContents = contents;
    emit copiesChanged();
}

void CopyCounts::setOneDriveContents(const std::optional<QSet<kelvast::Fingerprint>>& contents)
{
    ++m_revision;
    m_driveCounted.reset();
    if (m_oneDriveContents == contents)
        return;
    m_oneDriveContents = contents;
    emit copiesChanged();
}

void CopyCounts::setCopies(const std::optional<QHash<kelvast::RelativePath, qint64>>& copies)
{
    ++m_revision;
    if (m_copies == copies)
        return;
    m_copies = copies;
    emit copiesChanged();
}

bool CopyCounts::forgetCopies()
{
    ++m_revision;
    if (!m_copies)
        return false;
    m_copies.reset();
    return true;
}

void CopyCounts::afterCounts(std::function<void()> then)
{
    if (m_pending)
        m_after << std::move(then);
    else
        then();
}

void CopyCounts::request(bool recount)
{
    // The flag stays up until a recounted result is assigned. With recount() as request 1 and
    // updateStatus() as request 2, result 1 is dropped, so request 2 has to carry the recount.
    m_recountPending = m_recountPending || recount;
    CountInputs inputs;
    inputs.recount = m_recountPending;
    if (gather)
        gather(inputs);
    // Filled in after `gather`, so the values held here win over anything it wrote to these
    // fields.
    inputs.backupContents = m_backupContents;
    inputs.backupCounted = m_backupCounted;
    inputs.oneDriveContents = m_oneDriveContents;
    inputs.driveCounted = m_driveCounted;
    inputs.copies = m_copies;
    inputs.status = m_status;
    inputs.departure = m_departure;
    const quint64 asked = ++m_request;
    const quint64 revision = m_revision;
    m_pending = true;
    detail_protection::offGuiThread(
        this, [inputs = std::move(inputs)] { return countPlaces(inputs); },
        [this, asked, revision](const Counts& counts) { assign(asked, revision, counts); });
}

void CopyCounts::assign(quint64 asked, quint64 revision, const Counts& counts)
{
    if (asked != m_request)
        return; // a newer request is under way; its result follows
    m_pending = false;
    // Everything is assigned before anyone is told, so no observer sees new
    // counts beside an old verdict.
    QList<void (CopyCounts::*)()> told;
    // With no change since the request, the worker's own change flags still hold and spare this
    // thread comparing large sets; otherwise the result is compared with the values of now.
    const bool unchanged = revision == m_revision;
    if (counts.recounted) {
        m_recountPending = false;
        const bool contentsChanged = unchanged
            ? counts.backupContentsChanged || counts.oneDriveContentsChanged
            : m_backupContents != counts.backupContents || m_oneDriveContents != counts.oneDriveContents;
        const bool copiesChanged = unchanged ? counts.copiesChanged : m_copies != counts.copies;
        // The old sets and counts may be their last holders here: let a pool
        // thread free them rather than this one.
        auto oldBackup = std::exchange(m_backupContents, counts.backupContents);
        auto oldDrive = std::exchange(m_oneDriveContents, counts.oneDriveContents);
        auto oldCopies = std::exchange(m_copies, counts.copies);
        auto oldBackupCounted = std::exchange(m_backupCounted, counts.backupCounted);
        auto oldDriveCounted = std::exchange(m_driveCounted, counts.driveCounted);
        (void)QtConcurrent::run([held = std::make_tuple(std::move(oldBackup), std::move(oldDrive), std::move(oldCopies),
                                                        std::move(oldBackupCounted), std::move(oldDriveCounted))] {});
        if (contentsChanged || copiesChanged) {
            ++m_revision;
            told << &CopyCounts::copiesChanged;
        }
    } else if (!unchanged && m_copies != counts.copies) {
        // The counts were set meanwhile: the verdict must follow them.
        request(false);
        // `request` has set `m_pending` again, so the callbacks in `m_after` stay queued for its
        // result.
        return;
    }
    if (m_status != counts.status) {
        m_status = counts.status;
        told << &CopyCounts::statusChanged;
    }
    if (m_departure != counts.departure) {
        m_departure = counts.departure;
        told << &CopyCounts::departureChanged;
    }
    for (const auto changed : told)
        emit(this->*changed)();
    // The list is taken out first: a callback that asks for a new count and waits for it appends
    // to the fresh list, not to the one being walked.
    const QList<std::function<void()>> after = std::exchange(m_after, {});
    for (const auto& then : after)
        then();
}

} // namespace quorvel
