#pragma once

// The assistant's tools that change one existing assignment: its status,
// its assignee (with a new due date), its post time (with a new caption,
// and the linked team post planned with it), its basic properties, and a
// new shot wish; and the hand-off of an assignment's material to an
// editing program. Each tool reads and checks its arguments first, then
// either makes the change at once or proposes it in the window, as the
// tool policy says; nothing is changed before that question.
//
// Everything runs on the GUI thread; a tool waits only while the stores are
// read again for a look-up and while a change is written.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/AutomationService/AutomationArguments.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/LibraryStore/MediaItem.h"

#include "tasks/AssignmentFormat.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

class EditsBridge;
class HandoffModel;

namespace AutomationAssignments {

// ---- status, assignee, post time ------------------------------------------------

/// set_assignment_status: proposes the move to "status" (a file word or a
/// German status title in any letter case).
QFuture<QString> setAssignmentStatus(const AutomationArguments& arguments, AutomationService& service,
                                     AutomationModel& model, const QString& tag);
/// assign_assignment: proposes giving it to "assignee" (nobody without),
/// with "due" as its new due date when given.
QFuture<QString> assignAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag);
/// schedule_assignment: sets "post_at" (and a changed "caption") at once in
/// the personal store; asks in a team and whenever a linked team post is
/// planned with it.
QFuture<QString> scheduleAssignment(const AutomationArguments& arguments, AutomationService& service,
                                    AutomationModel& model, const QString& tag);

// ---- shot wishes ------------------------------------------------------------------

/// add_shot_request: writes the wish at once in the personal store and
/// proposes it in a team project.
QFuture<QString> addShotRequest(const AutomationArguments& arguments, AutomationService& service,
                                AutomationModel& model, const QString& tag);

// ---- update_assignment --------------------------------------------------------------

/// What update_assignment changes, read and checked before anything changes.
struct UpdateRequest {
    std::optional<QString> title;
    std::optional<kelvast::tasks::AssignmentFormat> format;
    std::optional<QDateTime> due;
    std::optional<QDateTime> postAt;
    /// Empty removes the adventure.
    std::optional<QString> adventure;
    /// Blank removes the client.
    std::optional<QString> client;
    bool accept = false;
    /// "Titel, Format Reel, bis …": what changes, in the fixed order.
    QString summary;

    bool isEmpty() const { return summary.isEmpty(); }
};

/// The request the arguments make of the assignment as it is now; fails
/// with the first unreadable argument.
UpdateRequest readUpdate(const AutomationArguments& arguments, const kelvast::tasks::Assignment& current,
                         AutomationModel& model);
/// update_assignment: ": nichts zu ändern." without a change; otherwise at
/// once in the personal store, after the user agreed in a team and for
/// every acceptance.
QFuture<QString> updateAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag);
/// Applies the request to the assignment as read now, with the user's
/// address `me` in its store, at `now`.
void updateChange(const UpdateRequest& request, kelvast::tasks::Assignment& assignment, const QString& me,
                  const QDateTime& now);
QFuture<QString> performUpdate(AutomationModel& model, AssignmentEntry entry, UpdateRequest request, QString tag);

// ---- hand-off ---------------------------------------------------------------------

/// The two hand-offs the tool starts once the user agreed; tests give
/// their own.
struct HandoffCalls {
    std::function<QFuture<QString>(const AssignmentEntry& entry, const QList<MediaItem>& items, HandoffModel& model)>
        openInEditor;
    std::function<QFuture<QString>(EditsBridge& bridge, const QStringList& files, const QString& title,
                                   const std::optional<QString>& caption)>
        handOffToEdits;

    /// `openInEditor` and `handOffToEdits` of the hand-off.
    static HandoffCalls standard();
};

/// "Eine Aufnahme" or "<n> Aufnahmen".
QString recordingsCount(qsizetype count);
/// handoff: always proposes handing the material to Edits (for "tool"
/// "edits") or to Lightroom Classic or DaVinci Resolve.
QFuture<QString> handoff(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                         const QString& tag, const HandoffCalls& calls);
/// Fills the core tool slot "handoff".
void installHandoff(AutomationService& service, HandoffCalls calls = HandoffCalls::standard());

} // namespace AutomationAssignments

} // namespace quorvel
