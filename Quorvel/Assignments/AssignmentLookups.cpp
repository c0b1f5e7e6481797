// The read-only questions pages and services ask of the assignments: who is
// the user, the board split by scope, look-ups by id, reference and material,
// the open assignments, the user's own work and the team posts waiting for
// the user. Every answer is computed afresh from the current lists.

#include "Quorvel/Assignments/AssignmentService.h"

#include "Quorvel/Team/TeamService.h"
#include "tasks/MyWork.h"
#include "team/TeamBoard.h"
#include "team/TeamProjectState.h"

#include "core/DistantDates.h"

#include <algorithm>

namespace quorvel {

namespace detail_assignmentlookups {

using kelvast::tasks::Assignment;

// An assignment without a next date gets the far future as its key and so sorts behind the dated
// ones.
QDateTime dueKey(const Assignment& assignment)
{
    return assignment.nextDate().value_or(kelvast::distantFuture());
}

/// Blanks and tabs at both ends go; line breaks stay.
QString trimmedReference(const QString& reference)
{
    // QChar::isSpace also accepts line breaks, so each of them is excluded by hand. "\t Reel \n"
    // becomes "Reel \n": the line break stops the trimming from the end, and the blank before it
    // stays.
    const auto blank = [](QChar c) {
        return c.isSpace() && c != u'\n' && c != u'\r' && c != QChar::LineSeparator && c != QChar::ParagraphSeparator
            && c != u'\v' && c != u'\f' && c != QChar(0x85);
    };
    qsizetype begin = 0;
    qsizetype end = reference.size();
    while (begin < end && blank(reference.at(begin)))
        ++begin;
    // The bound on begin matters for a text of blanks only: begin has then reached the end, and
    // the result is empty.
    while (end > begin && blank(reference.at(end - 1)))
        --end;
    return reference.mid(begin, end - begin);
}

} // namespace detail_assignmentlookups

// Sorts in place and stably: assignments with the same key, among them all those without a date,
// keep their previous order.
void AssignmentService::sortInDueOrder(QList<kelvast::tasks::Assignment>& assignments)
{
    using detail_assignmentlookups::dueKey;
    std::stable_sort(
        assignments.begin(), assignments.end(),
        [](const kelvast::tasks::Assignment& a, const kelvast::tasks::Assignment& b) { return dueKey(a) < dueKey(b); });
}

void AssignmentService::sortInDueOrder(QList<AssignmentEntry>& entries)
{
    using detail_assignmentlookups::dueKey;
    std::stable_sort(entries.begin(), entries.end(), [](const AssignmentEntry& a, const AssignmentEntry& b) {
        return dueKey(a.assignment) < dueKey(b.assignment);
    });
}

bool AssignmentService::isMe(const std::optional<QString>& assignee, const AssignmentScope& scope) const
{
    // Without an assignee the work is the user's own in the personal scope, but nobody's in a
    // team.
    if (!assignee)
        return scope.isSolo();
    // The fallback address counts in every scope, beside the address the user has in this one.
    return *assignee == fallbackAddress() || *assignee == myAddress(scope);
}

// Picks the team or the personal half of the assignments and wishes. The teamActive argument only
// decides whether to split at all; when it is false, the whole board is returned and the team
// argument has no effect.
kelvast::tasks::AssignmentBoard AssignmentService::board(bool team, bool teamActive) const
{
    if (!teamActive)
        return board();
    QList<kelvast::tasks::Assignment> assignments;
    for (const AssignmentEntry& entry : m_entries)
        if (entry.scope.isTeam() == team)
            assignments.append(entry.assignment);
    QList<kelvast::tasks::ShotRequest> requests;
    for (const ShotEntry& shot : m_shots)
        if (shot.scope.isTeam() == team)
            requests.append(shot.request);
    // The argument hides the method of the same name, hence the explicit this. The personal half
    // is built with false whatever the teams' state.
    return kelvast::tasks::AssignmentBoard(std::move(assignments), std::move(requests), team && this->teamActive());
}

std::optional<ShotEntry> AssignmentService::shot(const QUuid& id) const
{
    for (const ShotEntry& shot : m_shots)
        if (shot.request.id == id)
            return shot;
    return std::nullopt;
}

std::optional<AssignmentEntry> AssignmentService::entryMatching(const QString& reference) const
{
    // The ids of all entries, archived ones included, are tried before any title. An id match
    // therefore wins over an earlier entry whose title reads the same, and an archived assignment
    // can be reached only by its id.
    const QString wanted = detail_assignmentlookups::trimmedReference(reference);
    for (const AssignmentEntry& entry : m_entries)
        if (entry.assignment.id.toString(QUuid::WithoutBraces).compare(wanted, Qt::CaseInsensitive) == 0)
            return entry;
    for (const AssignmentEntry& entry : m_entries)
        if (!entry.assignment.archived && entry.assignment.title.compare(wanted, Qt::CaseInsensitive) == 0)
            return entry;
    return std::nullopt;
}

QList<AssignmentEntry> AssignmentService::entriesUsing(const kelvast::RelativePath& path) const
{
    // The board answers with bare assignments. Their ids are collected to pick out the matching
    // entries, which still carry the scope.
    QSet<QUuid> ids;
    for (const kelvast::tasks::Assignment& assignment : board().assignments(path))
        ids.insert(assignment.id);
    QList<AssignmentEntry> found;
    for (const AssignmentEntry& entry : m_entries)
        if (ids.contains(entry.assignment.id))
            found.append(entry);
    sortInDueOrder(found);
    return found;
}

QList<kelvast::tasks::Assignment> AssignmentService::openAssignments(const std::optional<QString>& preferring) const
{
    using detail_assignmentlookups::dueKey;
    const kelvast::tasks::AssignmentBoard current = board();
    QList<kelvast::tasks::Assignment> open;
    for (const kelvast::tasks::Assignment& assignment : current.assignments())
        if (assignment.status != AssignmentStatus::posted)
            open.append(assignment);
    std::stable_sort(open.begin(), open.end(),
                     [&preferring](const kelvast::tasks::Assignment& a, const kelvast::tasks::Assignment& b) {
                         // The preferred adventure outweighs the date: with "Alps" preferred, an
                         // Alps assignment due in June comes before a Rome one due in May. Within
                         // each group the due order decides.
                         if (preferring) {
                             const bool aPreferred = a.adventureID == preferring;
                             const bool bPreferred = b.adventureID == preferring;
                             if (aPreferred != bPreferred)
                                 return aPreferred;
                         }
                         return dueKey(a) < dueKey(b);
                     });
    return open;
}

QList<AssignmentEntry> AssignmentService::myWork() const
{
    QList<AssignmentEntry> mine;
    for (const AssignmentEntry& entry : m_entries) {
        // Built per entry because the user's address can differ from scope to scope.
        const QSet<QString> me{myAddress(entry.scope), fallbackAddress()};
        if (kelvast::tasks::MyWork::isMine(entry.assignment, me, entry.scope.isSolo()))
            mine.append(entry);
    }
    sortInDueOrder(mine);
    return mine;
}

// Only the assignments are narrowed to the user; the shot wishes of all scopes go onto the board.
kelvast::tasks::AssignmentBoard AssignmentService::myBoard() const
{
    QList<kelvast::tasks::Assignment> assignments;
    for (const AssignmentEntry& entry : myWork())
        assignments.append(entry.assignment);
    QList<kelvast::tasks::ShotRequest> requests;
    for (const ShotEntry& shot : m_shots)
        requests.append(shot.request);
    return kelvast::tasks::AssignmentBoard(std::move(assignments), std::move(requests), teamActive());
}

QList<AssignmentService::TeamPostPair> AssignmentService::teamPosts() const
{
    const quorvel::TeamService* team = teamService();
    // Without a team service there are no connections to ask, so the answer is empty.
    if (!team)
        return {};
    return teamPosts(m_entries, team->connections(), *team);
}

QList<AssignmentService::TeamPostPair>
AssignmentService::teamPosts(const kelvast::team::TeamConnection& connection) const
{
    const quorvel::TeamService* team = teamService();
    if (!team)
        return {};
    // The full entry list can be passed for a single project, because the covered posts are kept
    // per project.
    return teamPosts(m_entries, {connection}, *team);
}

QList<AssignmentService::TeamPostPair>
AssignmentService::teamPosts(const QList<AssignmentEntry>& entries,
                             const QList<kelvast::team::TeamConnection>& connections, const quorvel::TeamService& team)
{
    // Per project only the post ids its assignments stand for, not copies
    // of the assignments.
    QHash<QUuid, QSet<QUuid>> covered;
    // An archived assignment does not cover its post, so that post can be offered again.
    for (const AssignmentEntry& entry : entries)
        if (entry.scope.isTeam() && !entry.assignment.archived && entry.assignment.teamPostID)
            covered[entry.scope.teamID()].insert(*entry.assignment.teamPostID);
    QList<TeamPostPair> found;
    for (const kelvast::team::TeamConnection& connection : connections) {
        // A project in which the user has no address is passed over.
        const std::optional<QString> me = team.myEmail(connection);
        if (!me)
            continue;
        // Holding the shared pointer keeps the state alive while its posts are read. It may be
        // null, and then no tasks are gathered for the project.
        const std::shared_ptr<const kelvast::team::TeamProjectState> state = team.state(connection);
        // Only the user's tasks go onto the board, which sorts what it holds.
        const QString address = kelvast::team::TeamMember::normalized(*me);
        QList<kelvast::team::TeamPost> mine;
        if (state)
            for (const kelvast::team::TeamPost& post : state->posts)
                if (kelvast::team::TeamBoard::isTask(post, address))
                    mine.append(post);
        const kelvast::team::TeamBoard posts(mine);
        // A project without covered posts yields an empty set here. The results stay grouped by
        // project, in the order of the connections.
        for (const kelvast::team::TeamPost& post :
             kelvast::tasks::MyWork::teamPosts(posts, *me, covered.value(connection.id)))
            found.append(TeamPostPair(connection, post));
    }
    return found;
}

} // namespace quorvel
