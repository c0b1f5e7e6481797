/*
 * Selects assignments and team posts for the personal work list and for two stages of an
 * adventure, and words the headlines of those stages. In MyWork, coveredPosts gathers the posts
 * that assignments already stand for, and teamPosts takes these off the board's list. In
 * StageAssignments, handoff and publish choose and order the assignments, while the title
 * functions pick a German sentence from counts, dates and the mode's words. The functions keep no
 * state between calls.
 */
#include "tasks/MyWork.h"

#include "team/TeamProject.h"

#include "core/GermanFormat.h"

#include <algorithm>
#include <optional>

namespace kelvast::tasks {

namespace MyWork {

bool isMine(const Assignment& assignment, const QSet<QString>& me, bool solo)
{
    if (assignment.status == AssignmentStatus::posted || assignment.archived)
        return false;
    if (!assignment.assignee)
        return solo;
    // Both sides are normalised, so the addresses in the set may come in as typed. An empty set
    // matches no assignee.
    const QString assignee = team::TeamMember::normalized(*assignment.assignee);
    return std::any_of(me.cbegin(), me.cend(),
                       [&](const QString& address) { return team::TeamMember::normalized(address) == assignee; });
}

QSet<QUuid> coveredPosts(const QList<Assignment>& assignments)
{
    QSet<QUuid> covered;
    // Archived assignments do not count, so archiving the one that stands for a post brings the
    // post back into teamPosts.
    for (const Assignment& a : assignments)
        if (!a.archived && a.teamPostID)
            covered.insert(*a.teamPostID);
    return covered;
}

QList<team::TeamPost> teamPosts(const team::TeamBoard& board, const QString& me, const QList<Assignment>& assignments)
{
    // The overload taking a set spares a caller that already has the covered ids from collecting
    // them again.
    return teamPosts(board, me, coveredPosts(assignments));
}

QList<team::TeamPost> teamPosts(const team::TeamBoard& board, const QString& me, const QSet<QUuid>& covered)
{
    QList<team::TeamPost> result;
    for (const team::TeamPost& post : board.tasks(me))
        if (!covered.contains(post.id))
            result.append(post);
    return result;
}

} // namespace MyWork

namespace StageAssignments {

QList<Assignment> handoff(const QList<Assignment>& assignments)
{
    QList<Assignment> result;
    // Relies on the declared order of AssignmentStatus, both for "before ready" here and for the
    // descending sort below. A ready delivery stays in this list, while other ready formats leave
    // it.
    for (const Assignment& a : assignments)
        if (a.status < AssignmentStatus::readyToPost
            || (a.status == AssignmentStatus::readyToPost && a.format == AssignmentFormat::delivery))
            result.append(a);
    // The sort must be stable to keep input order among assignments of equal status.
    std::stable_sort(result.begin(), result.end(),
                     [](const Assignment& x, const Assignment& y) { return x.status > y.status; });
    return result;
}

QString handoffTitle(qint64 open, const ModeProfile::Words& words)
{
    // "Abenteuer" and "Projekt" are both neuter.
    if (open == 0)
        return QStringLiteral("Noch kein Auftrag für dieses ") + words.adventure + QLatin1Char('.');
    if (open == 1)
        return QStringLiteral("Ein Auftrag ist offen.");
    return GermanFormat::number(open) + QStringLiteral(" Aufträge sind offen.");
}

QList<Assignment> publish(const QList<Assignment>& assignments, const ModeProfile::Words& words)
{
    // The mode having a word for the client is what marks it as a delivering mode.
    const bool delivering = words.client.has_value();
    QList<Assignment> ready;
    QList<Assignment> timed;
    for (const Assignment& a : assignments) {
        if ((a.format == AssignmentFormat::delivery && !delivering) || a.status == AssignmentStatus::posted)
            continue;
        // Ready is tested first, so a ready assignment that also has a post time is listed once,
        // among the ready ones.
        if (a.status == AssignmentStatus::readyToPost)
            ready.append(a);
        else if (a.postAt)
            timed.append(a);
    }
    return ready + timed;
}

QString publishTitle(const QList<Assignment>& assignments, const QDateTime& now,
                     const std::function<QString(const QDateTime&)>& nextLabel, const ModeProfile::Words& words)
{
    // The step's verb is a noun after "zum": "zum Posten", "zum Abgeben".
    const QString step = QStringLiteral("zum ") + words.publish;
    if (assignments.isEmpty())
        return QStringLiteral("Noch nichts ") + step + QLatin1Char('.');
    // One pass collects what the sentences below need; their order then decides. A coming post
    // time outranks the ready count: two ready assignments, one of them timed for tomorrow, give
    // the "Nächster" sentence.
    std::optional<QDateTime> next;
    bool allPosted = true;
    qint64 ready = 0;
    for (const Assignment& a : assignments) {
        if (a.status == AssignmentStatus::readyToPost)
            ++ready;
        if (a.status == AssignmentStatus::posted)
            continue;
        allPosted = false;
        // Times already past are passed over; if there are no others, the headline falls back to
        // the ready count.
        if (a.postAt && *a.postAt >= now && (!next || *a.postAt < *next))
            next = *a.postAt;
    }
    if (allPosted)
        return QStringLiteral("Alles ") + words.posted.toLower() + QLatin1Char('.');
    if (next)
        return (words.client ? QStringLiteral("Nächster ") + words.postDate : QStringLiteral("Nächster Post"))
            + QStringLiteral(": ") + nextLabel(*next) + QLatin1Char('.');
    if (ready == 0)
        return QStringLiteral("Noch ist nichts fertig.");
    if (ready == 1)
        return QStringLiteral("Ein Auftrag ist fertig ") + step + QLatin1Char('.');
    return GermanFormat::number(ready) + QStringLiteral(" Aufträge sind fertig ") + step + QLatin1Char('.');
}

} // namespace StageAssignments

} // namespace kelvast::tasks
