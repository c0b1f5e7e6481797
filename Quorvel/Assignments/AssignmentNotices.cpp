// The notices after a reload of a team project: an assignment that has just
// come to review, and one that has just been given to the user and waits for
// acceptance. The first load of a project in a run only marks it, so that a
// start does not bring old news; the personal store never notifies.

#include "Quorvel/Assignments/AssignmentService.h"

#include "Quorvel/Notifier/Notifier.h"

namespace quorvel {

void AssignmentService::notifyChanges(const QList<kelvast::tasks::Assignment>& loaded, const AssignmentScope& scope)
{
    if (scope.isSolo() || !m_readScopes.contains(scope)) {
        m_readScopes.insert(scope);
        return;
    }
    // The later entry of an id counts.
    QHash<QUuid, const kelvast::tasks::Assignment*> previous;
    for (const AssignmentEntry& entry : std::as_const(m_entries))
        if (entry.scope == scope)
            previous.insert(entry.assignment.id, &entry.assignment);
    const QString me = myAddress(scope);
    const QString place = title(scope);
    for (const kelvast::tasks::Assignment& assignment : loaded) {
        if (assignment.archived)
            continue;
        const kelvast::tasks::Assignment* before = previous.value(assignment.id, nullptr);
        if (assignment.status == AssignmentStatus::review && (!before || before->status != AssignmentStatus::review))
            Notifier::shared().postReviewNotice(assignment, place);
        if (assignment.needsAcceptance(me) && (!before || before->assignee != assignment.assignee))
            Notifier::shared().postAssignedNotice(assignment, place);
    }
    m_readScopes.insert(scope);
}

} // namespace quorvel
