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
#include "core/DateTexts.h"
#include "mcp/ConfirmationText.h"
#include "tasks/AssignmentPage.h"
#include "tasks/AssignmentTemplate.h"
#include "team/TeamConnection.h"
#include "team/TeamPost.h"
#include "team/TeamProject.h"
#include "workflow/PostTimeTexts.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>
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

/// The assignments of every store, one line each, filtered by "project",
/// "person", "format", "status" and "adventure", then the team posts no
/// assignment stands for and the open shot wishes. With "mine" true the
/// personal work overview instead. Reads only and never fails; it waits
/// for every team project and store to be read again first.
QFuture<QString> listAssignments(const AutomationArguments& arguments, AutomationService& service,
                                 AutomationModel& model, const QString& tag);
/// The listing from what the services hold now.
QString assignmentListing(const AutomationArguments& arguments, AutomationModel& model, const QDateTime& now,
                          const QString& tag);
/// One assignment in full: its line, client, material and steps, then
/// every page with its checklist count.
QFuture<QString> getAssignment(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                               const QString& tag);
/// Writes or appends to one page of an assignment: at once in the personal
/// store, after the user agreed in a team project.
QFuture<QString> writeAssignmentPage(const AutomationArguments& arguments, AutomationService& service,
                                     AutomationModel& model, const QString& tag);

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
/// Every team project read again from its folder, then every store; the
/// failures of either are not reported (the answers show what is loaded).
QFuture<void> readAgain(AutomationModel& model);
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

// ---- lines ---------------------------------------------------------------------

/// A status's file word exactly, else the first status whose German title
/// equals the text ignoring letter case.
std::optional<kelvast::tasks::AssignmentStatus> statusFromText(const QString& text);
/// The address of the team member a person text names, over the members
/// of every connected project; none for a word that stands for the user.
std::optional<QString> personFilterAddress(const QString& text, AutomationModel& model);
/// Title, status, format, person, due, post time, overdue mark, team post,
/// references, versions, adventure, store and id, joined by " · ".
QString assignmentLine(const AssignmentEntry& entry, AutomationModel& model, const QDateTime& now);
/// "• " + project + ": " + the post's line, for every team post that no
/// assignment names (as its team post or as the one it was shared from),
/// in the connections' order and each project's planning order; only the
/// projects of that name when one is given. The lines of one answer word
/// their dates through `lines` where it is given.
class AssignmentLines;
QStringList unlinkedTeamPostLines(const std::optional<QString>& project, AutomationModel& model, const QDateTime& now,
                                  AssignmentLines* lines = nullptr);

/// The assignment lines of one answer. The facts many lines share (a
/// store's title, a person's name, which team post an assignment has) are
/// looked up once per answer; the answer reads the services as they are
/// when it is built, on the GUI thread.
class AssignmentLines {
public:
    AssignmentLines(AutomationModel& model, QDateTime now);
    QString line(const AssignmentEntry& entry);
    /// Appends `line(entry)` to `text`.
    void appendLine(QString& text, const AssignmentEntry& entry);
    /// `AutomationTeam::teamPostLine` of the post, its dates worded with
    /// this answer's memory of date texts.
    QString teamPostLine(const kelvast::team::TeamPost& post, const kelvast::team::TeamConnection& connection);
    /// The store title of a scope, as `AssignmentService::title` gives it.
    const QString& storeTitle(const AssignmentScope& scope);

private:
    const kelvast::team::TeamPost* teamPost(const kelvast::tasks::Assignment& assignment);

    AutomationModel& m_model;
    QDateTime m_now;
    QHash<AssignmentScope, QString> m_titles;
    QHash<AssignmentScope, QHash<QString, QString>> m_names;
    /// The texts of due dates and post times: many assignments share a day
    /// or a minute.
    kelvast::GermanFormat::DateTexts m_dueTexts;
    kelvast::PostTimeTexts m_postTexts;
    bool m_indexed = false;
    /// The first post of each id, and of each assignment it was shared from.
    QHash<QUuid, kelvast::team::TeamPost> m_postsByID;
    QHash<QUuid, kelvast::team::TeamPost> m_postsBySource;
};

// ---- team routing --------------------------------------------------------------

/// The words that stand for the user: "ich", "me", "mir", "mich", "du".
const QStringList& meWords();
/// The first member the text names: by address, else by full name, else by
/// first name.
std::optional<kelvast::team::TeamMember> matchMember(const QString& text,
                                                     const QList<kelvast::team::TeamMember>& members);
/// The person after "für" or "an" (`AssignmentService::personObject`):
/// the user and nobody in the program's own words, anyone else's name as a
/// foreign value of at most `limit` characters.
kelvast::ConfirmationText personObjectText(AutomationModel& model, const std::optional<QString>& address,
                                           const AssignmentScope& scope, qsizetype limit);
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
/// Writes the page through the store (re-read by id) and words what it
/// holds now; `displayTitle` names it when the written page cannot be
/// found again.
QFuture<QString> performPageWrite(AutomationModel& model, AssignmentEntry entry, kelvast::tasks::PageKind kind,
                                  std::optional<QString> title, QString text, bool append, QString displayTitle,
                                  QString tag);
QFuture<QString> performPostTime(AutomationModel& model, AssignmentEntry entry, QDateTime postAt,
                                 std::optional<QString> caption, QString postTimeText, std::optional<FollowUp> followUp,
                                 QString tag);

} // namespace AutomationAssignments

} // namespace quorvel
