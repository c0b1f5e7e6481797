#pragma once

// The status board: one scope's assignments (without archived ones) and shot
// requests in their fixed orders, and the answers the assignment screens
// ask of them. BoardNavigation moves a keyboard selection across columns.

#include "tasks/Assignment.h"
#include "tasks/AssignmentFilter.h"
#include "tasks/ShotRequest.h"

#include "core/Calendar.h"
#include "core/RelativePath.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace kelvast::tasks {

class AssignmentBoard {
public:
    /// The assignments of one status, in board order.
    struct Column {
        AssignmentStatus status = AssignmentStatus::idea;
        QList<Assignment> assignments;

        bool operator==(const Column&) const = default;
    };

    /// Whether a card may be dropped into a column.
    struct DropCheck {
        enum class Kind { refused, allowed, same };
        Kind kind = Kind::allowed;
        /// The short German reason of `refused`.
        QString reason;

        static DropCheck refused(const QString& reason) { return DropCheck{Kind::refused, reason}; }
        static DropCheck allowed() { return DropCheck{Kind::allowed, {}}; }
        static DropCheck same() { return DropCheck{Kind::same, {}}; }

        bool operator==(const DropCheck&) const = default;
    };

    /// Board order: next date (undated last), then title in Finder order,
    /// stable. Shot requests by creation, then text by code points, stable.
    /// Archived assignments are dropped.
    AssignmentBoard(QList<Assignment> assignments, QList<ShotRequest> shotRequests, bool team);
    AssignmentBoard() = default;
    /// The positions of the assignments in the order of a board of copies of
    /// them (without the archived ones): a board's order without the copies.
    static std::vector<qsizetype> order(const std::vector<const Assignment*>& assignments);

    const QList<Assignment>& assignments() const { return m_assignments; }
    const QList<ShotRequest>& shotRequests() const { return m_shotRequests; }
    bool team() const { return m_team; }

    /// One column per status of the flow (five solo, six in a team), empty
    /// ones included.
    QList<Column> columns() const;
    std::optional<Assignment> assignment(const QUuid& id) const;
    std::optional<ShotRequest> shotRequest(const QUuid& id) const;
    /// The board of the assignments that match.
    AssignmentBoard filtered(const AssignmentFilter& filter) const;
    /// The open (not posted) assignments of the person.
    qint64 openCount(const AssignmentFilter::Person& person) const;
    /// Whether the assignment may move to the status, with the reason if not.
    DropCheck dropCheck(const QUuid& id, AssignmentStatus to) const;
    /// A copy of the assignment moved by the board's flow; throws
    /// AssignmentError when the move is refused.
    Assignment moved(const Assignment& assignment, AssignmentStatus to, const QString& by, const QDateTime& at) const;
    /// The shot requests not yet fulfilled.
    QList<ShotRequest> openShotRequests() const;
    /// The assignments before "ready" due in the ISO week of `at`, by due date.
    QList<Assignment> dueThisWeek(const QDateTime& at, const Calendar& calendar) const;
    /// The assignments whose material holds the path.
    QList<Assignment> assignments(const RelativePath& usingPath) const;
    qint64 usage(const RelativePath& path) const;
    /// For every path of any material, how many assignments use it.
    QHash<RelativePath, qint64> usageCounts() const;
    /// The assignments of the adventure: the open ones, then the posted ones.
    QList<Assignment> assignments(const QString& adventureID) const;
    /// For every path of an open assignment's material, the earliest date
    /// (due, else post time, else the distant future) it is needed by.
    QHash<RelativePath, QDateTime> uploadNeeds() const;
    /// The agenda days of the board's assignments.
    QList<AgendaDay> agenda(const QDateTime& from, qint64 days, const Calendar& calendar) const;

    bool operator==(const AssignmentBoard&) const = default;

private:
    QList<Assignment> m_assignments;
    QList<ShotRequest> m_shotRequests;
    bool m_team = false;
};

size_t qHash(const AssignmentBoard& board, size_t seed = 0) noexcept;
size_t qHash(const AssignmentBoard::Column& column, size_t seed = 0) noexcept;
size_t qHash(const AssignmentBoard::DropCheck& check, size_t seed = 0) noexcept;

// ---------------------------------------------------------------------------
// BoardNavigation

enum class BoardDirection { up, down, left, right };

/// Keyboard moves over a layout of columns, each a list of items from top to
/// bottom.
namespace BoardNavigation {

/// The item selected after the arrow key: without a current item (or one on
/// no column) the first item of the first non-empty column; up and down stay
/// at the ends; left and right skip empty columns, keep the row where they
/// can, and keep the current item when nothing lies that way.
template <typename Item>
std::optional<Item> next(const std::optional<Item>& current, BoardDirection direction,
                         const QList<QList<Item>>& columns)
{
    qsizetype c = -1;
    qsizetype r = -1;
    if (current) {
        for (qsizetype i = 0; i < columns.size() && c < 0; ++i) {
            const qsizetype row = columns[i].indexOf(*current);
            if (row >= 0) {
                c = i;
                r = row;
            }
        }
    }
    if (c < 0) {
        for (const QList<Item>& column : columns)
            if (!column.isEmpty())
                return column.first();
        return std::nullopt;
    }
    const QList<Item>& column = columns[c];
    switch (direction) {
    case BoardDirection::up:
        return column[r > 0 ? r - 1 : 0];
    case BoardDirection::down:
        return column[r + 1 < column.size() ? r + 1 : column.size() - 1];
    case BoardDirection::left:
    case BoardDirection::right: {
        const qsizetype step = direction == BoardDirection::left ? -1 : 1;
        for (qsizetype i = c + step; i >= 0 && i < columns.size(); i += step) {
            if (columns[i].isEmpty())
                continue;
            return columns[i][r < columns[i].size() ? r : columns[i].size() - 1];
        }
        return current;
    }
    }
    return current;
}

/// The neighbouring column to move the item into: the index of its first
/// column minus one (left) or plus one (right); none for up and down, for
/// an item on no column and outside the layout.
template <typename Item>
std::optional<qsizetype> column(const Item& item, BoardDirection direction, const QList<QList<Item>>& columns)
{
    if (direction == BoardDirection::up || direction == BoardDirection::down)
        return std::nullopt;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (!columns[i].contains(item))
            continue;
        const qsizetype target = direction == BoardDirection::left ? i - 1 : i + 1;
        if (target < 0 || target >= columns.size())
            return std::nullopt;
        return target;
    }
    return std::nullopt;
}

} // namespace BoardNavigation

} // namespace kelvast::tasks
