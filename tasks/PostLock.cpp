#include "tasks/PostLock.h"

#include "tasks/Assignment.h"

namespace kelvast::tasks {

QString PostLock::message()
{
    return QStringLiteral("Erst die Freigabe zurücknehmen.");
}

std::optional<QString> PostLock::violation(const Assignment& before, const Assignment& after)
{
    if (!before.isReleased())
        return std::nullopt;
    const bool stillActive = after.isReleased();
    // QDateTime compares instants, so the same moment in another zone is no
    // change.
    const bool published = before.caption != after.caption || before.postAt != after.postAt
        || before.postPages != after.postPages || before.postOptions != after.postOptions || before.title != after.title
        || before.deletedAt != after.deletedAt;
    if (published)
        return message();
    if (!stillActive)
        return std::nullopt;
    if (before.status != after.status)
        return message();
    return std::nullopt;
}

} // namespace kelvast::tasks
