#pragma once

// The assistant's assignment tools and the small rules they share: finding
// the assignment a call names, choosing the store of a new assignment and
// its assignee, reading its material from the library, wording the
// briefing for the confirmation, and the performers that make a change and
// word its answer. A performer keeps its inputs by value, so it can run at
// once or later, when the user accepted it in the window.
//
// Everything runs on the GUI thread; the performers wait only while a
// store works.

#include "Quorvel/Assignments/AssignmentEntry.h"
#include "Quorvel/AutomationService/AutomationArguments.h"
#include "Quorvel/AutomationService/AutomationService.h"

#include "core/Calendar.h"
#include "mcp/ConfirmationText.h"
#include "tasks/AssignmentTemplate.h"
#include "team/TeamConnection.h"
#include "team/TeamProject.h"

#include <QFuture>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace quorvel {

class AssignmentService;

namespace AutomationAssignments {

/// The tools of the group, in the order a name is compared with them.
const QStringList& toolNames();
/// The assignment group of the dispatch: none for a name that is none of
/// its tools.
AutomationService::GroupHandler group();

// ---- tools -------------------------------------------------------------------

QFuture<QString> createAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag);
/// The same, with bare days read in `calendar`'s zone.
QFuture<QString> createAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag, const kelvast::Calendar& calendar);
/// One line per template, built-in ones first.
QString listAssignmentTemplates(AutomationModel& model);

// ---- look-ups ------------------------------------------------------------------

/// The assignment "assignment" names; after one reload of every store
/// looked up again.
QFuture<AssignmentEntry> findEntry(const AutomationArguments& arguments, AutomationModel& model);
/// As `findEntry`, but none when the text names a team post instead.
QFuture<std::optional<AssignmentEntry>> findEntryOrTeamPost(const AutomationArguments& arguments,
                                                            AutomationModel& model);
/// Exactly one of the format words.
kelvast::tasks::AssignmentFormat parseFormat(const QString& text);
/// The team connection a new item goes to; none for the personal store.
std::optional<QUuid> resolveProject(const AutomationArguments& arguments, const std::optional<QString>& adventureID,
                                    AutomationModel& model, const QString& tag);
/// The template's id and name, format, length, lead time, steps and the
/// custom mark, joined by " · ".
QString templateLine(const kelvast::tasks::AssignmentTemplate& assignmentTemplate);

// ---- team routing --------------------------------------------------------------

/// The words that stand for the user: "ich", "me", "mir", "mich", "du".
const QStringList& meWords();
/// The first member the text names: by address, else by full name, else by
/// first name.
std::optional<kelvast::team::TeamMember> matchMember(const QString& text,
                                                     const QList<kelvast::team::TeamMember>& members);
/// The assignee address a person text names in the store.
std::optional<QString> resolveAssignee(const std::optional<QString>& text, const AssignmentScope& scope,
                                       AutomationModel& model, const QString& tag);
/// Whether `a` sorts before `b`: linked to the adventure while `b` is not.
bool adventureFirstOrder(const std::optional<QString>& adventureID, const kelvast::team::TeamConnection& a,
                         const kelvast::team::TeamConnection& b);
/// The connections, those linked to the adventure first, otherwise in order.
QList<kelvast::team::TeamConnection> adventureFirst(QList<kelvast::team::TeamConnection> connections,
                                                    const std::optional<QString>& adventureID);
/// The arguments of an assignment tool re-addressed to a team post.
kelvast::JSONValue::Object teamPostArguments(const kelvast::JSONValue::Object& arguments);
/// Where an assignment's texts were written and who may write there.
QString scopeOrigin(const std::optional<QUuid>& connection, AutomationModel& model);

// ---- material and briefing -----------------------------------------------------

/// The library paths "paths" names, then those "min_rating" asks for.
QList<kelvast::RelativePath> materialPaths(const AutomationArguments& arguments,
                                           const std::optional<QString>& adventureID, AutomationModel& model);
/// The caption, mood and notes for the confirmation; empty without any.
kelvast::ConfirmationText briefingText(const kelvast::tasks::Assignment& assignment);
/// The full texts the briefing text had to shorten.
QList<kelvast::ConfirmationDetail> briefingDetails(const kelvast::tasks::Assignment& assignment);
/// The limit of each briefing text, in characters.
inline constexpr qsizetype briefingLimit = 280;

// ---- performers ---------------------------------------------------------------

QFuture<QString> performCreate(AssignmentService& assignments, kelvast::tasks::Assignment assignment,
                               AssignmentScope scope,
                               std::optional<kelvast::tasks::AssignmentTemplate> assignmentTemplate, QString tag);
QFuture<QString> performStatus(AutomationModel& model, AssignmentEntry entry, kelvast::tasks::AssignmentStatus status);
QFuture<QString> performAssign(AutomationModel& model, AssignmentEntry entry, std::optional<QString> assignee,
                               std::optional<QDateTime> due);
QFuture<QString> performShotWish(AutomationModel& model, QString text, std::optional<QString> place,
                                 std::optional<QString> adventureID, AssignmentScope scope, QString tag);
using FollowUp = std::function<QFuture<QString>()>;
QFuture<QString> performPostTime(AutomationModel& model, AssignmentEntry entry, QDateTime postAt,
                                 std::optional<QString> caption, QString postTimeText, std::optional<FollowUp> followUp,
                                 QString tag);

} // namespace AutomationAssignments

} // namespace quorvel
