#pragma once

// The filter bar, the grouping of lists and the agenda days of the
// assignment workspace: pure values over lists of assignments. The user's
// calendar and the names of adventures and people come from the caller.

#include "tasks/Assignment.h"

#include "core/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <functional>
#include <optional>

namespace kelvast::tasks {

// ---------------------------------------------------------------------------
// AssignmentFilter

/// The criteria of the filter bar; an unset criterion is no restriction.
struct AssignmentFilter {
    /// Whose assignments: one person's (`email`), everybody's (`all`) or
    /// only those without an assignee (`nobody`).
    struct Person {
        enum class Kind { email, all, nobody };
        Kind kind = Kind::all;
        /// The address of `email`, as typed.
        QString address;

        static Person email(const QString& address) { return Person{Kind::email, address}; }
        static Person all() { return Person{Kind::all, {}}; }
        static Person nobody() { return Person{Kind::nobody, {}}; }

        bool operator==(const Person&) const = default;
    };

    /// Library path of the adventure folder.
    std::optional<QString> adventureID;
    Person person;
    std::optional<AssignmentFormat> format;
    std::optional<AssignmentStatus> status;
    std::optional<WorkKind> work;
    std::optional<Platform> platform;
    std::optional<QUuid> brandID;
    /// The free-text query, as typed.
    QString search;

    /// Nothing set: no criterion, everybody, and a blank search.
    bool isEmpty() const;
    /// Every set criterion holds. The search looks for the whole trimmed
    /// query, case folded, as one substring of the title, client, adventure
    /// path and page text; diacritics count.
    bool matches(const Assignment& assignment) const;
    /// The query as `matches` looks for it: trimmed, composed and case
    /// folded. Work it out once when one filter checks many assignments.
    QString foldedSearch() const;
    /// `matches` with the query already folded by `foldedSearch()`.
    bool matches(const Assignment& assignment, const QString& foldedSearch) const;

    bool operator==(const AssignmentFilter&) const = default;
};

size_t qHash(const AssignmentFilter& filter, size_t seed = 0) noexcept;

// ---------------------------------------------------------------------------
// AssignmentGrouping

/// The ways of grouping a list, in the order of the grouping menu.
enum class AssignmentGrouping { none, work, format, adventure, person };

inline constexpr std::array<AssignmentGrouping, 5> allAssignmentGroupings{
    AssignmentGrouping::none, AssignmentGrouping::work, AssignmentGrouping::format, AssignmentGrouping::adventure,
    AssignmentGrouping::person};

/// The stored text, the case name; also the grouping's id.
QString toString(AssignmentGrouping grouping);
/// Exactly one of the five texts (case-sensitive), else absent.
std::optional<AssignmentGrouping> assignmentGroupingFromString(const QString& text);
/// "Ohne Gruppen", "Nach Art", "Nach Format", "Nach Abenteuer", "Nach Person".
QString label(AssignmentGrouping grouping);

/// One titled group of a list, its assignments in the order given.
struct AssignmentGroup {
    QString id;
    QString title;
    QList<Assignment> assignments;

    bool operator==(const AssignmentGroup&) const = default;
};

/// Splits the list into groups. `adventureTitle` names an adventure by its
/// path, `personName` an assignee (absent: the unassigned); both are called
/// during the call only. Adventures and people are ordered by their names in
/// Finder order, the unassigned first and "Ohne Abenteuer" last.
size_t qHash(const AssignmentGroup& group, size_t seed = 0) noexcept;

QList<AssignmentGroup> groups(AssignmentGrouping grouping, const QList<Assignment>& assignments,
                              const std::function<QString(const QString&)>& adventureTitle,
                              const std::function<QString(const std::optional<QString>&)>& personName);

// ---------------------------------------------------------------------------
// AgendaDay

/// One day of the agenda: its start and the due and post dates on it.
struct AgendaDay {
    struct Event {
        enum class Kind { due, post };
        QDateTime date;
        Kind kind = Kind::due;
        Assignment assignment;

        bool operator==(const Event&) const = default;
    };

    /// The start of the day in the calendar that built it.
    QDateTime date;
    /// Ascending by date; events at one moment keep the list's order.
    QList<Event> events;

    bool operator==(const AgendaDay&) const = default;

    /// The `days` days from the day of `from` on, counted in the calendar
    /// (a day it cannot compute is left out), each with the due and post
    /// events of the assignments on that day. Empty for fewer than one day.
    static QList<AgendaDay> make(const QList<Assignment>& assignments, const QDateTime& from, qint64 days,
                                 const Calendar& calendar);
};

size_t qHash(const AgendaDay::Event& event, size_t seed = 0) noexcept;
size_t qHash(const AgendaDay& day, size_t seed = 0) noexcept;

} // namespace kelvast::tasks
