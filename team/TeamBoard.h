#pragma once

// All posts of one team project, read-only, in planning order: one column per
// status and the questions the team screens, assignment lists and notices
// ask. Rebuilt from freshly loaded posts whenever they change.

#include "team/TeamPost.h"

#include "core/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kelvast::team {

class TeamBoard {
public:
    struct Column {
        TeamPostStatus status = TeamPostStatus::shared;
        QList<TeamPost> posts;
        bool operator==(const Column&) const = default;
    };

    /// The posts in any order; the board keeps them in planning order.
    explicit TeamBoard(QList<TeamPost> posts = {});

    const QList<TeamPost>& posts() const { return m_posts; }
    /// Six columns, shared to published, also the empty ones.
    QList<Column> columns() const;
    /// What the member with this address works on (assigned, in editing,
    /// edited), by due date (undated last), then title.
    QList<TeamPost> tasks(const QString& email) const;
    /// Posts whose editing was due before `at`.
    QList<TeamPost> overdue(const QDateTime& at) const;
    /// Unpublished posts assigned to the member after `since`.
    QList<TeamPost> newlyAssigned(const QString& email, const QDateTime& since) const;
    /// The rules of `tasks` and `newlyAssigned` for one post; `address` is
    /// already normalised (`TeamMember::normalized`).
    static bool isTask(const TeamPost& post, const QString& address);
    static bool isNewlyAssigned(const TeamPost& post, const QString& address, const QDateTime& since);
    /// Posts planned for the calendar day (in the calendar's time zone) of
    /// `day`, by time.
    QList<TeamPost> scheduled(const QDateTime& day, const Calendar& calendar) const;

    bool operator==(const TeamBoard&) const = default;

private:
    QList<TeamPost> m_posts;
};

size_t qHash(const TeamBoard::Column& column, size_t seed = 0) noexcept;
size_t qHash(const TeamBoard& board, size_t seed = 0) noexcept;

} // namespace kelvast::team
