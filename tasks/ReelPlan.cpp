#include "tasks/ReelPlan.h"

namespace kelvast::tasks {

QString ReelPlan::readyWord()
{
    return QStringLiteral("Bereit für Edits");
}

bool ReelPlan::isPlannedReel(const Assignment& assignment)
{
    return assignment.format == AssignmentFormat::reel && assignment.platform == Platform::instagram
        && !assignment.postPages.isEmpty();
}

bool ReelPlan::isDue(const Assignment& assignment, const QDateTime& now)
{
    return isPlannedReel(assignment) && !assignment.deletedAt && !assignment.archived
        && assignment.status != AssignmentStatus::posted && assignment.postAt && *assignment.postAt <= now;
}

std::optional<ExportRef> ReelPlan::video(const Assignment& assignment)
{
    if (assignment.postPages.isEmpty() || assignment.postPages.first().items.isEmpty())
        return std::nullopt;
    return assignment.postPages.first().items.first().ref;
}

ReelPlan::Notice ReelPlan::notice(const Assignment& assignment)
{
    return {QStringLiteral("Reel „") + assignment.title + QStringLiteral("“ ist bereit."),
            QStringLiteral("Song wählen und posten.")};
}

void ReelPlan::markPosted(Assignment& assignment, const QString& by, const QDateTime& at)
{
    if (assignment.status == AssignmentStatus::posted)
        return;
    // The solo flow reaches `readyToPost` from every open status and
    // `posted` from there, so neither move can be refused.
    assignment.move(AssignmentStatus::readyToPost, false, by, at);
    assignment.move(AssignmentStatus::posted, false, by, at);
}

QString Assignment::postStateWord(const QDateTime& now) const
{
    if (!release && ReelPlan::isDue(*this, now))
        return ReelPlan::readyWord();
    return postStateWord();
}

} // namespace kelvast::tasks
