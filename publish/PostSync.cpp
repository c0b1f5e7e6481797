#include "publish/PostSync.h"

namespace kelvast::publish::PostSync {

bool apply(const PostJobStatus& status, tasks::Assignment& assignment, const QDateTime& now)
{
    using tasks::AssignmentStatus;
    using tasks::PostJobState;
    if (status.assignmentID != assignment.id)
        return false;

    const std::optional<tasks::PostRelease>& current = assignment.release;
    const bool ownJob = current && current->jobID == status.id;
    const bool replaceable =
        !current || current->state == PostJobState::failed || current->state == PostJobState::withdrawn;
    const bool adoptable = tasks::isActive(status.state) || status.state == PostJobState::published;
    if (!ownJob && !(replaceable && adoptable))
        return false;

    const tasks::Assignment before = assignment;
    tasks::PostRelease release;
    if (current) {
        release = *current;
    } else {
        release.by = QString();
        release.at = now;
    }
    release.jobID = status.id;
    release.state = status.state;
    release.mediaID = status.mediaID;
    release.permalink = status.permalink;
    release.error = status.error;
    assignment.release = release;

    switch (status.state) {
    case PostJobState::failed:
    case PostJobState::withdrawn:
        if (assignment.status == AssignmentStatus::readyToPost)
            assignment.status = AssignmentStatus::planned;
        break;
    case PostJobState::published:
        assignment.status = AssignmentStatus::posted;
        if (!assignment.postedAt)
            assignment.postedAt = status.postAt;
        break;
    case PostJobState::uploading:
    case PostJobState::ready:
    case PostJobState::prepared:
    case PostJobState::running:
        if (assignment.status < AssignmentStatus::readyToPost)
            assignment.status = AssignmentStatus::readyToPost;
        break;
    }
    return !(assignment == before);
}

} // namespace kelvast::publish::PostSync
