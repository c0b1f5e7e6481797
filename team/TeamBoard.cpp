#include "team/TeamBoard.h"

#include "core/Unicode.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelvast::team {

TeamBoard::TeamBoard(QList<TeamPost> posts) : m_posts(std::move(posts))
{
    sortByPlanning(m_posts);
}

QList<TeamBoard::Column> TeamBoard::columns() const
{
    QList<Column> result;
    for (TeamPostStatus status : allTeamPostStatuses) {
        Column column{status, {}};
        for (const TeamPost& post : m_posts)
            if (post.status == status)
                column.posts << post;
        result << column;
    }
    return result;
}

QList<TeamPost> TeamBoard::tasks(const QString& email) const
{
    const QString address = TeamMember::normalized(email);
    QList<TeamPost> result;
    for (const TeamPost& post : m_posts)
        if (isTask(post, address))
            result << post;
    std::stable_sort(result.begin(), result.end(), [](const TeamPost& a, const TeamPost& b) {
        if (a.due.has_value() != b.due.has_value())
            return a.due.has_value();
        if (a.due && *a.due != *b.due)
            return *a.due < *b.due;
        return unicode::compareCodePoints(a.title, b.title) < 0;
    });
    return result;
}

QList<TeamPost> TeamBoard::overdue(const QDateTime& at) const
{
    QList<TeamPost> result;
    for (const TeamPost& post : m_posts)
        if (post.isOverdue(at))
            result << post;
    return result;
}

QList<TeamPost> TeamBoard::newlyAssigned(const QString& email, const QDateTime& since) const
{
    const QString address = TeamMember::normalized(email);
    QList<TeamPost> result;
    for (const TeamPost& post : m_posts)
        if (isNewlyAssigned(post, address, since))
            result << post;
    return result;
}

bool TeamBoard::isTask(const TeamPost& post, const QString& address)
{
    return post.assignee == address
        && (post.status == TeamPostStatus::assigned || post.status == TeamPostStatus::inEdit
            || post.status == TeamPostStatus::edited);
}

bool TeamBoard::isNewlyAssigned(const TeamPost& post, const QString& address, const QDateTime& since)
{
    return post.assignee == address && post.assignedAt && *post.assignedAt > since
        && post.status != TeamPostStatus::published;
}

QList<TeamPost> TeamBoard::scheduled(const QDateTime& day, const Calendar& calendar) const
{
    QList<TeamPost> result;
    for (const TeamPost& post : m_posts)
        if (post.scheduled && calendar.isSameDay(*post.scheduled, day))
            result << post;
    std::stable_sort(result.begin(), result.end(),
                     [](const TeamPost& a, const TeamPost& b) { return *a.scheduled < *b.scheduled; });
    return result;
}

size_t qHash(const TeamBoard::Column& column, size_t seed) noexcept
{
    seed = qHashMulti(seed, int(column.status));
    for (const TeamPost& post : column.posts)
        seed = qHash(post, seed);
    return seed;
}

size_t qHash(const TeamBoard& board, size_t seed) noexcept
{
    for (const TeamPost& post : board.posts())
        seed = qHash(post, seed);
    return seed;
}

} // namespace kelvast::team
