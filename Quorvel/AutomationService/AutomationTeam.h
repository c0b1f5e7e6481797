#pragma once

// The assistant's view of the user's own work: what is open for the user
// of this computer across the personal store and every team project, and
// the one-line summary of a team post that every listing shares.
//
// Also the team-post variants of the assignment tools: a call whose
// "assignment" names a team post instead of an assignment is re-addressed
// to the post ("post", optionally "project") and lands here. Every change
// of a team post waits for the user's consent; once given, it is applied
// to the post's file as read then (read-modify-write under the eTag, off
// the GUI thread, retried on a conflict), so a change somebody else made
// in the meantime is judged by the post's own rules, and the written post
// is put into the team service's state at once.
//
// Runs on the GUI thread; the overview waits while the team projects and
// the stores are read again, the look-up while they are read once more
// after a miss, the performers while the team folder is read and written.

#include "Quorvel/AutomationService/AutomationArguments.h"
#include "Quorvel/AutomationService/AutomationService.h"

#include "core/DateTexts.h"
#include "mcp/ConfirmationText.h"
#include "team/TeamConnection.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"
#include "workflow/PostTimeTexts.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace quorvel::AutomationTeam {

/// After every team project and store was read again: "Aufträge für dich:"
/// with the user's assignments and "Team-Posts für dich (ohne Auftrag):"
/// with the team posts waiting for the user that no assignment covers,
/// each fenced as one data block; "Nichts für dich offen." without either.
/// Never fails.
QFuture<QString> myWorkOverview(AutomationService& service, AutomationModel& model, const QString& tag);

/// Title, status, kind, the person in charge, due date, planned time,
/// hand-over, overdue mark and id, joined by " · ". Nothing is fenced: the
/// callers put whole lines into a data block. The dates are worded through
/// `dueTexts` and `postTexts` where they are given (the same texts, from
/// the memory of one answer).
QString teamPostLine(const kelvast::team::TeamPost& post, const kelvast::team::TeamConnection& connection,
                     AutomationModel& model, const QDateTime& now, kelvast::GermanFormat::DateTexts* dueTexts = nullptr,
                     kelvast::PostTimeTexts* postTexts = nullptr);

/// The answer's origin line of the listings' data blocks.
QString listingOrigin();

// ---- team posts in place of assignments ------------------------------------------

/// A team post and the connection it was found in.
using TeamTarget = std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>;

/// The team post "post" names (its id or its title, ignoring letter case,
/// never trimmed) in the connections whose project name equals "project"
/// ignoring case (all without one); after one refresh of every team
/// project looked up again. Fails without any team connection before
/// "post" is read.
QFuture<TeamTarget> resolveTeamPost(const AutomationArguments& arguments, AutomationModel& model);

/// set_assignment_status for a team post: "status" is a status's file word
/// or its German word; asks to move the post to "in Bearbeitung" or
/// "bearbeitet", or to mark it published.
QFuture<QString> setTeamPostStatus(const AutomationArguments& arguments, AutomationService& service,
                                   AutomationModel& model, const QString& tag);
/// Moves the post, as read from its file, to `status`.
QFuture<QString> performTeamPostMove(AutomationModel& model, kelvast::team::TeamPost post,
                                     kelvast::team::TeamConnection connection, kelvast::team::TeamPostStatus status,
                                     QString tag);
/// Marks the post published, when its file still has the status seen when
/// the user was asked; an edited post is first planned for now on the
/// platforms seen then.
QFuture<QString> performTeamPostPublished(AutomationModel& model, kelvast::team::TeamPost post,
                                          kelvast::team::TeamConnection connection,
                                          kelvast::team::TeamPostStatus seenStatus,
                                          QList<kelvast::team::TeamPlatform> seenPlatforms, QString tag);

/// assign_assignment for a team post: "assignee" is a member's address or
/// display name, "due" an optional ISO 8601 date.
QFuture<QString> assignTeamPost(const AutomationArguments& arguments, AutomationService& service,
                                AutomationModel& model, const QString& tag);
QFuture<QString> performTeamPostAssign(AutomationModel& model, kelvast::team::TeamPost post,
                                       kelvast::team::TeamConnection connection, kelvast::team::TeamMember member,
                                       std::optional<QDateTime> due, QString tag);

/// The question that plans a team post, in pieces: the schedule tool asks
/// it alone, and an assignment linked to a team post merges it into its
/// own question.
struct TeamSchedulePlan {
    kelvast::ConfirmationText title;
    /// The message, one entry per line.
    QList<kelvast::ConfirmationText> lines;
    QList<kelvast::ConfirmationDetail> details;
    /// Plans the post with the values gathered for the question.
    std::function<QFuture<QString>()> action;
};

/// The plan for "post" at "at" (ISO 8601) on "platforms" ("instagram",
/// "tiktok" in any case; else the post's own, else Instagram), with
/// "caption" as its new text when it differs from the post's.
QFuture<TeamSchedulePlan> teamSchedulePlan(const AutomationArguments& arguments, AutomationService& service,
                                           AutomationModel& model, const QString& tag);
/// schedule_assignment for a team post: asks the plan's question.
QFuture<QString> scheduleTeamPost(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag);
/// Plans the post, as read from its file; the caption changes only
/// together with a successful plan.
QFuture<QString> performTeamPostSchedule(AutomationModel& model, kelvast::team::TeamPost post,
                                         kelvast::team::TeamConnection connection, std::optional<QString> caption,
                                         QDateTime at, QList<kelvast::team::TeamPlatform> platforms, QString timeText,
                                         QString tag);

} // namespace quorvel::AutomationTeam
