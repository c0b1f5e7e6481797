// The rules by which an assignment changes: its status flow, assigning and
// accepting, material, cover and crops, steps, and versions with their
// approval and review notes.

#include "tasks/Assignment.h"
#include "tasks/VersionDetection.h"

#include "team/TeamProject.h"

#include <algorithm>

namespace kelvast::tasks {

namespace detail_assignment_flow {

/// The system's own name in the activity, for what it found by itself.
QString systemAuthor()
{
    return QStringLiteral("kelvast");
}

/// Adds the profile to the briefing unless it is absent or empty.
void takeProfile(Briefing& briefing, const std::optional<QString>& profile)
{
    // An absent or empty profile leaves the one already in the briefing untouched.
    if (profile && !profile->isEmpty())
        briefing.safeZoneProfile = profile;
}

} // namespace detail_assignment_flow

// The comparison is strict: at the due moment itself the assignment is not yet overdue. Finished
// and archived assignments never are.
bool Assignment::isOverdue(const QDateTime& at) const
{
    return due && status != AssignmentStatus::readyToPost && status != AssignmentStatus::posted && !archived
        && *due < at;
}

StageSummary::Post Assignment::stageProgress() const
{
    // A posted assignment counts as ready too, so the ready stage does not fall back when the
    // assignment is posted.
    const bool ready = status == AssignmentStatus::readyToPost || status == AssignmentStatus::posted;
    return StageSummary::Post{!material.isEmpty(), ready, status == AssignmentStatus::posted};
}

qint64 Assignment::doneSteps() const
{
    return std::count_if(steps.cbegin(), steps.cend(), [](const AssignmentStep& step) { return step.isDone; });
}

// Searches from the end, where `recordVersions()` puts the highest number. `approve()` leaves at
// most one version approved; should a list hold several, the last one wins. The result is a copy,
// so changing it does not change the assignment.
std::optional<AssignmentVersion> Assignment::approvedVersion() const
{
    for (auto version = versions.crbegin(); version != versions.crend(); ++version)
        if (version->approved)
            return *version;
    return std::nullopt;
}

std::optional<QDateTime> Assignment::nextDate() const
{
    // The due date takes precedence whenever it is set, even over an earlier post date.
    return due ? due : postAt;
}

QString Assignment::formatSummary() const
{
    QStringList parts{label(format)};
    if (length) {
        // A length with neither seconds nor items has an empty label; leaving it out avoids a
        // trailing separator.
        const QString sized = length->label();
        if (!sized.isEmpty())
            parts.append(sized);
    }
    return parts.join(QStringLiteral(" · "));
}

std::optional<Assignment::ProgressPill> Assignment::progressPill() const
{
    using Tone = ProgressPill::Tone;
    switch (status) {
    case AssignmentStatus::inProgress:
        if (steps.isEmpty())
            return std::nullopt;
        // With two of five steps done this reads "2 von 5 Schritten".
        return ProgressPill{QStringLiteral("%1 von %2 Schritten").arg(doneSteps()).arg(steps.size()), Tone::neutral};
    case AssignmentStatus::review:
        if (versions.isEmpty())
            return std::nullopt;
        // `last()` is the version with the highest number, because `recordVersions()` keeps the
        // list sorted.
        return ProgressPill{versions.last().label() + QStringLiteral(" wartet auf Abnahme"), Tone::review};
    case AssignmentStatus::readyToPost:
        // Outside a team, `move()` lets an assignment become ready without an approval, so there
        // may be no version to name and then no pill.
        if (const std::optional<AssignmentVersion> approved = approvedVersion())
            return ProgressPill{approved->label() + QStringLiteral(" abgenommen"), Tone::approved};
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

bool Assignment::needsAcceptance(const QString& by) const
{
    // The stored assignee is already normalized, so only `by` has to be brought into that form.
    return assignee && team::TeamMember::normalized(by) == *assignee && !archived && status != AssignmentStatus::posted
        && !m_acceptedBy;
}

// All checks come before the first change, so an assignment whose move throws keeps its status,
// `postedAt` and log. Moving to the current status does nothing and is not logged.
void Assignment::move(AssignmentStatus to, bool team, const QString& by, const QDateTime& at)
{
    using S = AssignmentStatus;
    const S from = status;
    if (to == from)
        return;
    // Posting can be undone by one stage only; getting from posted to any other status takes a
    // second move from `readyToPost`.
    if (from == S::posted && to != S::readyToPost)
        throw AssignmentError::invalidTransition(from, to);
    if (to == S::posted && from != S::readyToPost)
        throw AssignmentError::invalidTransition(from, to);
    // Holds for each way into `readyToPost`, including the way back from posted: a team assignment
    // whose approval was revoked after posting cannot return there.
    if (to == S::readyToPost && team && !approvedVersion())
        throw AssignmentError::needsApprovedVersion();
    if (to == S::review) {
        if (!team)
            throw AssignmentError::reviewOnlyInTeam();
        if (versions.isEmpty())
            throw AssignmentError::needsVersion();
    }
    status = to;
    // Keeps `postedAt` tied to the status: taking a posted assignment back to `readyToPost` drops
    // the old moment, and posting it again records the new one.
    if (to == S::posted)
        postedAt = at;
    else
        postedAt.reset();
    log(QStringLiteral("Stand: ") + label(to), by, at);
}

void Assignment::assign(const std::optional<QString>& to, const QString& by, const QDateTime& at)
{
    // An absent address and one that normalizes to nothing both end in the branch that removes the
    // assignee.
    const QString person = to ? team::TeamMember::normalized(*to) : QString();
    if (person.isEmpty()) {
        if (assignee) {
            m_acceptedBy.reset();
            m_acceptedAt.reset();
        }
        assignee.reset();
        log(QStringLiteral("Zuweisung aufgehoben"), by, at);
        return;
    }
    // An acceptance belongs to one person, so a change of assignee clears it. Assigning the same
    // person again, even in another spelling that normalizes alike, keeps it and only adds a log
    // entry.
    if (assignee != person) {
        m_acceptedBy.reset();
        m_acceptedAt.reset();
    }
    assignee = person;
    log(QStringLiteral("Zugewiesen an ") + person, by, at);
}

// Once this has run, `needsAcceptance()` is false until `assign()` gives the assignment to someone
// else or to nobody.
void Assignment::accept(const QString& by, const QDateTime& at)
{
    m_acceptedBy = team::TeamMember::normalized(by);
    m_acceptedAt = at;
    log(QStringLiteral("Angenommen"), by, at);
}

qint64 Assignment::addMaterial(QList<RelativePath> paths)
{
    qint64 added = 0;
    for (const RelativePath& path : paths) {
        // Checks against the growing list, so repeats within `paths` are caught too: adding a, b,
        // b to a list that holds a appends one path and returns 1.
        if (material.contains(path))
            continue;
        material.append(path);
        ++added;
    }
    return added;
}

// The path is taken by value, so a caller may pass an element of `material` or the cover's own
// path; a reference would go stale as soon as that element is removed. Cover and crops cut from
// the file go with it.
void Assignment::removeMaterial(RelativePath path)
{
    material.removeAll(path);
    if (briefing.cover && briefing.cover->path == path)
        briefing.cover.reset();
    briefing.crops.removeIf([&path](const BriefingCrop& crop) { return crop.path() == path; });
}

void Assignment::adoptCover(BriefingCover cover, const std::optional<QString>& safeZoneProfile, const QString& by,
                            const QDateTime& at)
{
    briefing.cover = cover;
    // A cover's file always joins the material, which is why `removeMaterial()` has to clear the
    // cover in turn. A file already listed is not added twice.
    addMaterial({cover.path});
    detail_assignment_flow::takeProfile(briefing, safeZoneProfile);
    QString what = QStringLiteral("Cover-Vorschlag: ") + cover.path.name();
    // The note is a throwaway, built only for its way of writing seconds as a timecode. Without a
    // timecode the entry names just the file.
    if (const auto timecode = VersionNote(QUuid(), cover.seconds, QString(), QString(), at).timecode())
        what += QStringLiteral(" bei ") + *timecode;
    log(what, by, at);
}

void Assignment::adoptCrop(BriefingCrop crop, const std::optional<QString>& safeZoneProfile, const QString& by,
                           const QDateTime& at)
{
    // A file has one crop per aspect: a new "4:5" crop replaces the earlier "4:5" one in its
    // place, while a "9:16" crop of the same file is added beside it.
    const auto same = std::find_if(briefing.crops.begin(), briefing.crops.end(), [&crop](const BriefingCrop& held) {
        return held.path() == crop.path() && held.aspect() == crop.aspect();
    });
    if (same != briefing.crops.end())
        *same = crop;
    else
        briefing.crops.append(crop);
    addMaterial({crop.path()});
    detail_assignment_flow::takeProfile(briefing, safeZoneProfile);
    log(QStringLiteral("Ausschnitt ") + crop.aspect() + QStringLiteral(": ") + crop.path().name(), by, at);
}

void Assignment::addStep(const QString& title)
{
    steps.append(AssignmentStep(QUuid::createUuid(), title));
}

void Assignment::toggleStep(const QUuid& id)
{
    const auto step =
        std::find_if(steps.begin(), steps.end(), [&id](const AssignmentStep& held) { return held.id == id; });
    // An unknown id changes nothing and raises no error.
    if (step != steps.end())
        step->isDone = !step->isDone;
}

QList<AssignmentVersion> Assignment::recordVersions(const QStringList& files, const QDateTime& at)
{
    const QList<AssignmentVersion> found = VersionDetection::newVersions(files, versions, at);
    // Returning early keeps a scan that finds nothing from adding an entry to the activity.
    if (found.isEmpty())
        return found;
    versions.append(found);
    // `progressPill()` takes the last version as the newest and `approvedVersion()` searches from
    // the end, so the order must be restored after appending: v1, v3 plus a found v2 becomes v1,
    // v2, v3.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const AssignmentVersion& a, const AssignmentVersion& b) { return a.number < b.number; });
    QStringList labels;
    for (const AssignmentVersion& version : found)
        labels << version.label();
    log(labels.join(QStringLiteral(", ")) + QStringLiteral(" gefunden"), detail_assignment_flow::systemAuthor(), at);
    return found;
}

// An unknown number throws before anything is changed, so the earlier approval survives. The
// status is left alone; moving on to `readyToPost` is a separate call to `move()`.
void Assignment::approve(qint64 version, const QString& by, const QDateTime& at)
{
    if (std::none_of(versions.cbegin(), versions.cend(),
                     [version](const AssignmentVersion& held) { return held.number == version; }))
        throw AssignmentError::versionNotFound(version);
    const QString approver = team::TeamMember::normalized(by);
    for (AssignmentVersion& held : versions) {
        // Approving one version withdraws the others in the same pass: approving 3 while 2 is
        // approved clears the name and moment on 2, so no version keeps approval data without
        // being approved.
        held.approved = held.number == version;
        held.approvedBy = held.approved ? std::optional<QString>(approver) : std::nullopt;
        held.approvedAt = held.approved ? std::optional<QDateTime>(at) : std::nullopt;
    }
    log(QStringLiteral("v") + QString::number(version) + QStringLiteral(" abgenommen"), by, at);
}

void Assignment::revokeApproval(const QString& by, const QDateTime& at)
{
    if (!approvedVersion())
        return;
    for (AssignmentVersion& held : versions) {
        held.approved = false;
        held.approvedBy.reset();
        held.approvedAt.reset();
    }
    // Set directly, because `move()` would add a second log entry and needs to know about the
    // team. An assignment already posted stays posted.
    if (status == AssignmentStatus::readyToPost)
        status = AssignmentStatus::review;
    log(QStringLiteral("Abnahme zurückgenommen"), by, at);
}

void Assignment::addNote(qint64 version, std::optional<double> seconds, const QString& text, const QString& by,
                         const QDateTime& at)
{
    const auto held = std::find_if(versions.begin(), versions.end(),
                                   [version](const AssignmentVersion& v) { return v.number == version; });
    if (held == versions.end())
        throw AssignmentError::versionNotFound(version);
    // The note goes into the version held by the assignment, under a fresh id, and adds no entry
    // to the activity.
    held->notes.append(VersionNote(QUuid::createUuid(), seconds, text, by, at));
}

} // namespace kelvast::tasks
