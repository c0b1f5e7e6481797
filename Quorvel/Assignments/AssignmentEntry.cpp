/*
 * Hashes scopes and entries in step with their equality, and condenses an entry into a summary
 * whose overdue test goes back through the assignment record.
 */
#include "Quorvel/Assignments/AssignmentEntry.h"

#include <QHashFunctions>

namespace quorvel {

size_t qHash(const AssignmentScope& scope, size_t seed) noexcept
{
    // Equality ignores the identifier of a personal scope, so the hash leaves it out too.
    if (scope.isSolo())
        return qHashMulti(seed, 0);
    return qHashMulti(seed, 1, scope.teamID());
}

size_t qHash(const AssignmentEntry& entry, size_t seed) noexcept
{
    return qHashMulti(seed, entry.scope, entry.assignment);
}

size_t qHash(const ShotEntry& entry, size_t seed) noexcept
{
    return qHashMulti(seed, entry.scope, entry.request);
}

bool AssignmentSummary::isOverdue(const QDateTime& at) const
{
    // Only these three fields are carried over; the rest of the record keeps its defaults.
    kelvast::tasks::Assignment record;
    record.status = status;
    record.due = due;
    record.archived = archived;
    return record.isOverdue(at);
}

AssignmentSummary AssignmentSummary::of(const AssignmentEntry& entry)
{
    const kelvast::tasks::Assignment& record = entry.assignment;
    // The values are positional and must follow the summary's field order.
    return AssignmentSummary{record.status,        record.material, record.due,   record.archived,
                             entry.scope.isTeam(), record.title,    record.postAt};
}

} // namespace quorvel
