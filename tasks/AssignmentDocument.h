#pragma once

// The detail page's next step and short lines for one assignment, and the
// workbench headline over all of them. Pure functions; "now" and the
// calendar come from the caller.

#include "tasks/Assignment.h"

#include "core/Calendar.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast::tasks {

namespace AssignmentDocument {

/// What the user should do next, in the order of the detail page.
enum class NextAction {
    plan,
    accept,
    start,
    addMaterial,
    openInEditor,
    finish,
    submitForReview,
    approve,
    planInEdits,
    markPosted
};

/// What the next step depends on, derived by the caller from the assignment
/// and the current user.
struct NextActionFacts {
    /// The assignment belongs to a team project.
    bool team = false;
    bool hasMaterial = false;
    bool hasExports = false;
    bool hasVersions = false;
    bool hasApprovedVersion = false;
    bool isDelivery = false;
    /// `needsAcceptance(by:)` for the current user.
    bool needsAcceptance = false;
    /// `isAssignee(assignment, me)`.
    bool isAssignee = true;
    /// `postedByBackend(assignment)`.
    bool postedByBackend = false;
};

/// The one next step, or none where no step applies.
std::optional<NextAction> nextAction(AssignmentStatus status, const NextActionFacts& facts);
/// The publishing backend is in charge: a release whose job is active or
/// published.
bool postedByBackend(const Assignment& assignment);
/// Unassigned, or assigned to `me` (trimmed and lower-cased).
bool isAssignee(const Assignment& assignment, const QString& me);
/// The sentence saying the assignment waits for somebody else, or none.
std::optional<QString> waiting(const Assignment& assignment, bool team, bool isAssignee,
                               const std::optional<QString>& personName, const QDateTime& now,
                               const Calendar& calendar);
/// "Reel · Alpen · fertig bis morgen · online Freitag, 18 Uhr".
QString line(const Assignment& assignment, const std::optional<QString>& adventure, const QDateTime& now,
             const Calendar& calendar);
/// "18 Uhr", "9:05 Uhr".
QString clock(const QDateTime& date, const Calendar& calendar);
/// "Noch keine fertige Datei", "v2 passt so · 2 Fassungen".
QString versionLine(const Assignment& assignment);
/// The briefing notes with the mood and length lines added unless the notes
/// already hold them.
QString foldedNotes(const Briefing& briefing, const std::optional<AssignmentLength>& length);
/// The safe-zone profile of a format's frames: reels and stories only.
std::optional<QString> safeZone(AssignmentFormat format);

} // namespace AssignmentDocument

namespace WorkbenchHeadline {

struct Line {
    QString title;
    /// At least one assignment is overdue: show the headline as a warning.
    bool isOverdue = false;

    bool operator==(const Line&) const = default;
};

/// The headline over all assignments and the drafts waiting in the inbox.
Line make(const QList<Assignment>& assignments, qint64 drafts, const QDateTime& now, const Calendar& calendar);

} // namespace WorkbenchHeadline

} // namespace kelvast::tasks
