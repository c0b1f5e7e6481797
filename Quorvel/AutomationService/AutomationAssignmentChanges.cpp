/*
 * Carries out the assistant's tool calls on assignments: status, assignee, schedule, shot wishes,
 * edits and the handoff to an editor. A call finds its assignment asynchronously, works out the
 * change and packs it into a confirmation whose action performs it; the tool policy then decides
 * whether the action runs at once or is proposed to the user. Calls that name a team post instead
 * are passed to the matching team tool. The lookup may outlast the service, so the continuations
 * after it check a weak pointer before going on. Answers and errors both arrive through the
 * returned future.
 */
#include "Quorvel/AutomationService/AutomationAssignmentChanges.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationAssignments.h"
#include "Quorvel/AutomationService/AutomationHandoffModel.h"
#include "Quorvel/AutomationService/AutomationPromises.h"
#include "Quorvel/AutomationService/AutomationTeam.h"
#include "Quorvel/Handoff/Handoff.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "KelvastCloud/TeamUIError.h"
#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/RelativePath.h"
#include "core/Unicode.h"
#include "mcp/ConfirmationText.h"
#include "mcp/MCPForeignText.h"
#include "mcp/MCPToolPolicy.h"
#include "tasks/AssignmentDocument.h"
#include "workflow/PostTime.h"

#include <QPointer>
#include <QTimeZone>

#include <memory>
#include <utility>

namespace quorvel::AutomationAssignments {

namespace detail_AutomationAssignmentChanges {

using kelvast::ConfirmationDetail;
using kelvast::ConfirmationText;
using kelvast::JSONValue;
using kelvast::MCPForeignText;
using kelvast::TeamUIError;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;

using namespace automation_promises;

/// The longest caption or wish a question quotes, in characters.
constexpr qsizetype quoteLimit = 280;
// Shared by titles, places and person names in a question, which are shorter than the captions and
// wishes quoted with quoteLimit.
constexpr qsizetype titleLimit = ConfirmationText::foreignLimit;

QString wholeTeamSentence()
{
    return QStringLiteral(" Das sieht das ganze Team.");
}

QString quittingSentence()
{
    return QStringLiteral("Quorvel beendet sich gerade.");
}

QString inlineText(const QString& text, const QString& tag)
{
    return MCPForeignText::inlineSpan(text, tag);
}

// The day depends on the zone, here that of this computer: 23:30 UTC on the 4th is already the 5th
// at two hours ahead.
QString dueDay(const QDateTime& date)
{
    return kelvast::GermanFormat::weekdayDayMonth(date, QTimeZone::systemTimeZone());
}

// Gives a failed future instead of throwing, for places that must return a future and have no
// continuation around them to catch an exception.
QFuture<QString> refusedWith(const QString& sentence)
{
    return failedWith<QString>(std::make_exception_ptr(TeamUIError(sentence)));
}

QFuture<QString> readyAnswer(const QString& text)
{
    return QtFuture::makeReadyFuture(text);
}

/// Fills the promise with the future's answer, or its failure.
void forwardAnswer(QObject* context, const QFuture<QString>& future, const std::shared_ptr<QPromise<QString>>& promise)
{
    // Reading result() of a failed future rethrows its error inside the continuation, and so the
    // failure reaches the promise as well as the answer does.
    continueWith(context, future, promise, [promise](const QFuture<QString>& done) { fulfil(promise, done.result()); });
}

/// The store is the personal store exactly when it is `solo`.
bool inPersonalStore(const AssignmentScope& scope)
{
    return scope == AssignmentScope::solo();
}

/// A confirmation's action that runs `run` with the model while the model
/// (the owner of the assignment service) is there.
template <typename Run> std::function<QFuture<QString>()> whileModelLives(AutomationModel& model, Run run)
{
    // A confirmation may be accepted long after the call. The raw model pointer can't tell whether
    // the model still exists, so the assignment service it owns is watched instead, and the model
    // is touched after that check.
    QPointer<AssignmentService> weak(&model.assignments());
    AutomationModel* current = &model;
    return [weak, current, run]() -> QFuture<QString> {
        if (!weak)
            return refusedWith(quittingSentence());
        return run(*current);
    };
}

/// Proposes the change when the tool's policy asks for consent, else makes
/// it at once with `atOnce` (the confirmation's action without one). The
/// sentence of an accepted change is shown in the window, so an action
/// fences no text with the call's answer tag; one made at once answers the
/// assistant and does.
QFuture<QString> askOrChange(const QString& tool, const AutomationArguments& arguments, bool inTeam,
                             AutomationService& service, AutomationModel& model,
                             AutomationService::Confirmation confirmation,
                             const std::function<QFuture<QString>()>& atOnce = {})
{
    // When no consent is needed the confirmation is dropped unseen. Tools whose answer quotes
    // foreign text pass atOnce, which does the same change but carries the answer tag; the others
    // run the confirmation's own action.
    if (!kelvast::MCPToolPolicy::needsConfirmation(tool, arguments.values(), inTeam))
        return atOnce ? atOnce() : confirmation.action();
    return readyAnswer(service.proposeConfirmation(std::move(confirmation), model));
}

AutomationService::Confirmation makeConfirmation(ConfirmationText title, ConfirmationText message,
                                                 const QString& confirmTitle)
{
    // The action is left empty. Callers must set it before they pass the confirmation on, because
    // askOrChange may run it immediately.
    AutomationService::Confirmation confirmation;
    confirmation.id = QUuid::createUuid();
    confirmation.title = std::move(title);
    confirmation.message = std::move(message);
    confirmation.confirmTitle = confirmTitle;
    return confirmation;
}

/// "Claude möchte " + the title as foreign text.
ConfirmationText::Builder claudeWantsFor(const QString& title)
{
    ConfirmationText::Builder builder;
    builder.own(QStringLiteral("Claude möchte ")).foreign(title, titleLimit);
    return builder;
}

using TeamPostTool = QFuture<QString> (*)(const AutomationArguments&, AutomationService&, AutomationModel&,
                                          const QString&);
using EntryTool = std::function<QFuture<QString>(const AssignmentEntry&, AutomationService&, AutomationModel&)>;

/// The start the status, assignee and schedule tools share: the entry
/// "assignment" names goes to `next`; a team post named instead goes to its
/// team-post tool with `teamArguments`.
QFuture<QString> withEntryOrTeamPost(const AutomationArguments& arguments, AutomationService& service,
                                     AutomationModel& model, const QString& tag, JSONValue::Object teamArguments,
                                     TeamPostTool teamTool, EntryTool next)
{
    // The caller gets this promise's future right away, and the lookup fills it later. The service
    // is held weakly, since the reference may be gone by then.
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weakService(&service);
    AutomationModel* current = &model;
    continueWith(&model.assignments(), findEntryOrTeamPost(arguments, model), promise,
                 [promise, weakService, current, tag, teamArguments, teamTool,
                  next](const QFuture<std::optional<AssignmentEntry>>& found) {
                     if (!weakService)
                         throw TeamUIError(quittingSentence());
                     // A lookup that succeeds without an entry means a team post was named. A
                     // failed lookup rethrows here and becomes the failure of the promise.
                     const std::optional<AssignmentEntry> entry = found.result();
                     const QFuture<QString> answer = entry
                         ? next(*entry, *weakService, *current)
                         : teamTool(AutomationArguments(teamArguments), *weakService, *current, tag);
                     // The chosen tool answers with a future of its own, so its outcome is passed
                     // on instead of being waited for, which would block this thread.
                     forwardAnswer(weakService.data(), answer, promise);
                 });
    return promise->future();
}

// Describes the requested changes in a fixed order, joined by commas: a new title and a due date
// give "Titel, bis " plus the day. The text appears in the question, in the assignment's log and
// in the answer.
QString updateSummary(const UpdateRequest& request)
{
    QStringList parts;
    if (request.title)
        parts << QStringLiteral("Titel");
    if (request.format)
        parts << QStringLiteral("Format ") + kelvast::tasks::label(*request.format);
    if (request.due)
        parts << QStringLiteral("bis ") + dueDay(*request.due);
    if (request.postAt)
        parts << QStringLiteral("Post ")
                + kelvast::GermanFormat::weekdayTime(*request.postAt, QTimeZone::systemTimeZone());
    // An empty text is a real request here, namely to remove the adventure, and is worded as such.
    // The client below follows the same rule.
    if (request.adventure)
        parts << (request.adventure->isEmpty() ? QStringLiteral("ohne Abenteuer")
                                               : QStringLiteral("Abenteuer ") + *request.adventure);
    if (request.client)
        parts << (request.client->isEmpty() ? QStringLiteral("ohne Kunde")
                                            : QStringLiteral("Kunde ") + *request.client);
    if (request.accept)
        parts << QStringLiteral("angenommen");
    return parts.join(QStringLiteral(", "));
}

} // namespace detail_AutomationAssignmentChanges

using namespace detail_AutomationAssignmentChanges;

// ---- set_assignment_status ------------------------------------------------------------

QFuture<QString> setAssignmentStatus(const AutomationArguments& arguments, AutomationService& service,
                                     AutomationModel& model, const QString& tag)
{
    // Runs once the assignment is found, inside the lookup's continuation, so a throw in here ends
    // as the failure of the call. The arguments and tag are copied because the original references
    // are gone by then.
    const EntryTool next = [arguments, tag](const AssignmentEntry& entry, AutomationService& service,
                                            AutomationModel& model) -> QFuture<QString> {
        const std::optional<QString> text = arguments.string(QStringLiteral("status"));
        // A missing status, one of another JSON kind and an unknown word all end in the same
        // refusal, which lists the accepted words.
        const std::optional<AssignmentStatus> status = text ? statusFromText(*text) : std::nullopt;
        if (!status)
            throw TeamUIError(
                QStringLiteral("status muss idea, planned, inProgress, review, readyToPost oder posted sein."));
        const Assignment& assignment = entry.assignment;
        // Setting the present status again is answered directly, without a question and without an
        // update of the record.
        if (assignment.status == *status)
            return readyAnswer(inlineText(assignment.title, tag) + QStringLiteral(" steht schon auf „")
                               + kelvast::tasks::label(*status) + QStringLiteral("“."));
        const bool team = !inPersonalStore(entry.scope);
        AutomationService::Confirmation confirmation = makeConfirmation(
            claudeWantsFor(assignment.title)
                .own(QStringLiteral(" auf „") + kelvast::tasks::label(*status) + QStringLiteral("“ setzen"))
                .build(),
            ConfirmationText(QStringLiteral("Stand jetzt: „") + kelvast::tasks::label(assignment.status)
                             + QStringLiteral("“, danach „") + kelvast::tasks::label(*status) + QStringLiteral("“.")
                             + (team ? wholeTeamSentence() : QString())),
            QStringLiteral("Stand setzen"));
        // The entry is captured as it was found, so the action works on the assignment the
        // question described, even if the user accepts later.
        confirmation.action = whileModelLives(model, [entry, status = *status](AutomationModel& current) {
            return performStatus(current, entry, status);
        });
        return askOrChange(QStringLiteral("set_assignment_status"), arguments, team, service, model,
                           std::move(confirmation));
    };
    // Whatever is thrown before the lookup has a future, for example while the team arguments are
    // built, is turned into a failed future. Callers then meet errors in one form.
    try {
        return withEntryOrTeamPost(arguments, service, model, tag, teamPostArguments(arguments.values()),
                                   &AutomationTeam::setTeamPostStatus, next);
    } catch (...) {
        return failedWith<QString>(std::current_exception());
    }
}

// ---- assign_assignment ----------------------------------------------------------------

QFuture<QString> assignAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag)
{
    // The assignee is resolved only now, since which people can be meant depends on the scope of
    // the assignment found.
    const EntryTool next = [arguments, tag](const AssignmentEntry& entry, AutomationService& service,
                                            AutomationModel& model) -> QFuture<QString> {
        const std::optional<QString> assignee =
            resolveAssignee(arguments.string(QStringLiteral("assignee")), entry.scope, model, tag);
        // The due date is optional. Without it the question names no day, and the action receives
        // none.
        std::optional<QDateTime> due;
        if (const std::optional<QString> text = arguments.string(QStringLiteral("due")))
            due = AutomationService::parseDate(*text, kelvast::Calendar::system());
        // Built once and used in both the title and the message, so the two name the person alike.
        const ConfirmationText person = personObjectText(model, assignee, entry.scope, titleLimit);
        const bool team = !inPersonalStore(entry.scope);
        AutomationService::Confirmation confirmation =
            makeConfirmation(claudeWantsFor(entry.assignment.title)
                                 .own(QStringLiteral(" an "))
                                 .text(person)
                                 .own(QStringLiteral(" geben"))
                                 .build(),
                             ConfirmationText::Builder()
                                 .own(QStringLiteral("Der Auftrag geht an "))
                                 .text(person)
                                 .own((due ? QStringLiteral(", bis ") + dueDay(*due) : QString()) + QStringLiteral(".")
                                      + (team ? wholeTeamSentence() : QString()))
                                 .build(),
                             QStringLiteral("Zuweisen"));
        // Passes the resolved assignee and the parsed date on, not the raw arguments, so that
        // acceptance carries out what the question showed.
        confirmation.action = whileModelLives(model, [entry, assignee, due](AutomationModel& current) {
            return performAssign(current, entry, assignee, due);
        });
        return askOrChange(QStringLiteral("assign_assignment"), arguments, team, service, model,
                           std::move(confirmation));
    };
    try {
        return withEntryOrTeamPost(arguments, service, model, tag, teamPostArguments(arguments.values()),
                                   &AutomationTeam::assignTeamPost, next);
    } catch (...) {
        return failedWith<QString>(std::current_exception());
    }
}

// ---- schedule_assignment --------------------------------------------------------------

namespace detail_AutomationAssignmentChanges {

/// The question (or the change at once) of schedule_assignment, with the
/// linked team post's plan when there is one.
QFuture<QString> scheduleWith(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                              const QString& tag, const AssignmentEntry& entry, const QDateTime& postAt,
                              const std::optional<QString>& caption, const QString& timeText,
                              const std::optional<AutomationTeam::TeamSchedulePlan>& plan)
{
    // The question is collected as separate lines and joined by line breaks at the end, so that
    // the plan of a team post can add its own.
    QList<ConfirmationText> lines{ConfirmationText(QStringLiteral("Posttermin: ") + timeText + QStringLiteral("."))};
    if (caption)
        lines << ConfirmationText::Builder()
                     .own(QStringLiteral("Text wird geändert: "))
                     .text(ConfirmationText::longText(*caption, quoteLimit))
                     .build();
    if (plan)
        lines << plan->lines;
    else
        lines << ConfirmationText(QStringLiteral("Das sieht das ganze Team."));
    AutomationService::Confirmation confirmation =
        makeConfirmation(claudeWantsFor(entry.assignment.title).own(QStringLiteral(" planen")).build(),
                         ConfirmationText::joined(lines, QStringLiteral("\n")), QStringLiteral("Planen"));
    // The line above quotes at most 280 characters of the caption. When a detail with the full
    // text is given, it is attached so the user can read what would really be stored.
    if (caption)
        if (std::optional<ConfirmationDetail> detail =
                ConfirmationDetail::full(QStringLiteral("Neuer Text"), *caption, quoteLimit))
            confirmation.details << *detail;
    // The plan's action moves the linked team post. It is handed to performPostTime as a
    // follow-up, so assignment and post are changed by one confirmation.
    std::optional<FollowUp> followUp;
    if (plan) {
        confirmation.details << plan->details;
        followUp = plan->action;
    }
    // Builds the same action for a given answer tag, so that the shown and the immediate variant
    // can't drift apart. The model is captured by reference just for the calls below; the action
    // it returns goes through whileModelLives.
    const auto change = [&model, entry, postAt, caption, timeText, followUp](const QString& answerTag) {
        return whileModelLives(
            model, [entry, postAt, caption, timeText, followUp, answerTag](AutomationModel& current) {
                return performPostTime(current, entry, postAt, caption, timeText, followUp, answerTag);
            });
    };
    confirmation.action = change(QString());
    // A linked post makes this a team change for the policy even when the assignment itself lies
    // in the personal store.
    return askOrChange(QStringLiteral("schedule_assignment"), arguments,
                       plan.has_value() || !inPersonalStore(entry.scope), service, model, std::move(confirmation),
                       change(tag));
}

} // namespace detail_AutomationAssignmentChanges

QFuture<QString> scheduleAssignment(const AutomationArguments& arguments, AutomationService& service,
                                    AutomationModel& model, const QString& tag)
{
    // The post time is read before the assignment is looked up.
    const std::optional<QString> postText = arguments.string(QStringLiteral("post_at"));
    // A missing post_at and one that is no ISO date are refused alike, before any lookup starts.
    const std::optional<QDateTime> postAt =
        postText ? AutomationService::isoDate(*postText, kelvast::Calendar::system()) : std::nullopt;
    if (!postAt)
        return refusedWith(QStringLiteral("post_at fehlt oder ist kein ISO-8601-Datum."));
    // The sent text is kept next to the parsed time: the team tools take arguments, not dates, and
    // read the time from "at" themselves.
    const QString sentTime = *postText;
    const QDateTime time = *postAt;
    const EntryTool next = [arguments, tag, sentTime, time](const AssignmentEntry& entry, AutomationService& service,
                                                            AutomationModel& model) -> QFuture<QString> {
        // A caption equal to the present one is treated as not sent. The question then announces
        // no change of text, and the action gets none to write.
        std::optional<QString> caption = arguments.string(QStringLiteral("caption"));
        if (caption && *caption == entry.assignment.caption)
            caption.reset();
        // The time is worded in the workflow's home zone, unlike the due days, which use this
        // computer's zone.
        const QString timeText = kelvast::postTimeText(time, WorkflowStore::homeTimeZone());
        // An assignment linked to a team post needs that post's plan first, because the question
        // must also say what happens to the post. Without a link the question can be asked
        // straight away.
        const auto linked = model.team().teamPost(entry.assignment);
        if (!linked)
            return scheduleWith(arguments, service, model, tag, entry, time, caption, timeText, std::nullopt);
        // Rebuilds the call as the team tool expects it: the linked post by its id without braces,
        // and the time under "at".
        JSONValue::Object planArguments = teamPostArguments(arguments.values());
        planArguments.insert(QStringLiteral("post"), JSONValue(linked->second.id.toString(QUuid::WithoutBraces)));
        planArguments.insert(QStringLiteral("at"), JSONValue(sentTime));
        auto promise = startedPromise<QString>();
        QPointer<AutomationService> weakService(&service);
        AutomationModel* current = &model;
        continueWith(&service,
                     AutomationTeam::teamSchedulePlan(AutomationArguments(planArguments), service, model, QString()),
                     promise,
                     [promise, weakService, current, arguments, tag, entry, time, caption,
                      timeText](const QFuture<AutomationTeam::TeamSchedulePlan>& planned) {
                         if (!weakService)
                             throw TeamUIError(quittingSentence());
                         // If the plan failed, result() rethrows before scheduleWith is reached,
                         // so neither a question is asked nor the assignment changed.
                         forwardAnswer(weakService.data(),
                                       scheduleWith(arguments, *weakService, *current, tag, entry, time, caption,
                                                    timeText, planned.result()),
                                       promise);
                     });
        return promise->future();
    };
    try {
        // For a team post named directly in the call. Its tool knows the time as "at", so the
        // value sent as post_at is passed under that name.
        JSONValue::Object teamArguments = teamPostArguments(arguments.values());
        teamArguments.insert(QStringLiteral("at"), JSONValue(sentTime));
        return withEntryOrTeamPost(arguments, service, model, tag, std::move(teamArguments),
                                   &AutomationTeam::scheduleTeamPost, next);
    } catch (...) {
        return failedWith<QString>(std::current_exception());
    }
}

// ---- add_shot_request -----------------------------------------------------------------

namespace detail_AutomationAssignmentChanges {

// Decides store and adventure of the wish, then adds it or asks. It is shared by calls with and
// without an assignment, which differ in whether an entry is passed.
QFuture<QString> shotWishFor(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                             const QString& tag, const QString& text, const std::optional<AssignmentEntry>& entry)
{
    // The store is chosen in this order: that of the named assignment, else the project the
    // arguments name, else the personal one.
    AssignmentScope scope = AssignmentScope::solo();
    if (entry) {
        scope = entry->scope;
    } else if (const std::optional<QUuid> connection = resolveProject(arguments, std::nullopt, model, tag)) {
        scope = AssignmentScope::team(*connection);
    }
    std::optional<QString> adventure = arguments.string(QStringLiteral("adventure"));
    if (adventure) {
        // Every member's program reads the wish and finds the adventure in
        // its own library: only a library path in its normal form is kept.
        const std::optional<kelvast::RelativePath> path = kelvast::RelativePath::strict(*adventure);
        // Parsing alone is not enough. The parsed path must read exactly like the sent text, so a
        // second spelling of the same path is refused.
        if (!path || path->string() != *adventure)
            throw TeamUIError(QStringLiteral("Kein Abenteuer „") + *adventure
                              + QStringLiteral("“. list_adventures zeigt alle IDs."));
    } else if (entry) {
        // Without an adventure of its own the wish takes over the one of the assignment, which may
        // be none.
        adventure = entry->assignment.adventureID;
    }
    const std::optional<QString> place = arguments.string(QStringLiteral("place"));
    const bool personal = inPersonalStore(scope);
    // The policy is asked before any question is built. The wish added at once answers the
    // assistant and carries the tag; the accepted one further down is shown in the window and
    // passes none.
    if (!kelvast::MCPToolPolicy::needsConfirmation(QStringLiteral("add_shot_request"), arguments.values(), !personal))
        return performShotWish(model, text, place, adventure, scope, tag);

    ConfirmationText::Builder message;
    // Just the quote is limited to 280 characters; the action keeps the whole text.
    message.own(QStringLiteral("Wunsch: ")).foreign(text, quoteLimit).own(QStringLiteral("."));
    // An empty place is stored as none, so the question names none either.
    if (place && !place->isEmpty())
        message.own(QStringLiteral(" Ort: ")).foreign(*place, titleLimit).own(QStringLiteral("."));
    message.own(wholeTeamSentence());
    AutomationService::Confirmation confirmation =
        makeConfirmation(ConfirmationText::Builder()
                             .own(QStringLiteral("Claude möchte einen Shot-Wunsch in "))
                             .foreign(model.assignments().title(scope), titleLimit)
                             .own(QStringLiteral(" anlegen"))
                             .build(),
                         message.build(), QStringLiteral("Anlegen"));
    confirmation.action = whileModelLives(model, [text, place, adventure, scope](AutomationModel& current) {
        return performShotWish(current, text, place, adventure, scope, QString());
    });
    return readyAnswer(service.proposeConfirmation(std::move(confirmation), model));
}

} // namespace detail_AutomationAssignmentChanges

QFuture<QString> addShotRequest(const AutomationArguments& arguments, AutomationService& service,
                                AutomationModel& model, const QString& tag)
{
    try {
        const std::optional<QString> sent = arguments.string(QStringLiteral("text"));
        // A missing text, another JSON kind and a text of nothing but spaces all become empty and
        // are refused below.
        const QString text = sent ? kelvast::unicode::trimmedSpaces(*sent) : QString();
        if (text.isEmpty())
            return refusedWith(QStringLiteral("Es fehlt der Text des Wunsches."));
        // An assignment named in any kind of value is looked up, so a wrong
        // kind fails instead of putting the wish into another store.
        if (!arguments.values().contains(QStringLiteral("assignment")))
            return shotWishFor(arguments, service, model, tag, text, std::nullopt);
        // With an assignment the wish has to wait for the lookup, whose failure becomes the
        // failure of the whole call.
        auto promise = startedPromise<QString>();
        QPointer<AutomationService> weakService(&service);
        AutomationModel* current = &model;
        continueWith(&model.assignments(), findEntry(arguments, model), promise,
                     [promise, weakService, current, arguments, tag, text](const QFuture<AssignmentEntry>& found) {
                         if (!weakService)
                             throw TeamUIError(quittingSentence());
                         forwardAnswer(weakService.data(),
                                       shotWishFor(arguments, *weakService, *current, tag, text, found.result()),
                                       promise);
                     });
        return promise->future();
    } catch (...) {
        return failedWith<QString>(std::current_exception());
    }
}

// ---- update_assignment ----------------------------------------------------------------

UpdateRequest readUpdate(const AutomationArguments& arguments, const Assignment& current, AutomationModel& model)
{
    // Collects what was sent into a request without touching the assignment. A field that is not
    // sent stays unset, which updateChange later reads as "leave as it is".
    UpdateRequest request;
    if (const std::optional<QString> text = arguments.string(QStringLiteral("title"))) {
        // Compared after trimming: " Herbst " for an assignment titled "Herbst" is no change. An
        // empty title is ignored, since a title can't be removed this way.
        const QString title = kelvast::unicode::trimmedSpaces(*text);
        if (!title.isEmpty() && title != current.title)
            request.title = title;
    }
    if (const std::optional<QString> text = arguments.string(QStringLiteral("format"))) {
        const AssignmentFormat format = parseFormat(*text);
        if (format != current.format)
            request.format = format;
    }
    // Dates are taken over whenever they are sent, even if they equal the present ones; title and
    // format are the fields compared first.
    if (const std::optional<QString> text = arguments.string(QStringLiteral("due")))
        request.due = AutomationService::parseDate(*text, kelvast::Calendar::system());
    if (const std::optional<QString> text = arguments.string(QStringLiteral("post_at")))
        request.postAt = AutomationService::parseDate(*text, kelvast::Calendar::system());
    if (const std::optional<QString> text = arguments.string(QStringLiteral("adventure"))) {
        // An empty text asks for removal and skips the library. Any other one must name an
        // adventure this library holds.
        if (!text->isEmpty() && !model.library().trip(*text))
            throw TeamUIError(QStringLiteral("Kein Abenteuer „") + *text
                              + QStringLiteral("“. list_adventures zeigt alle IDs."));
        request.adventure = *text;
    }
    // An empty client is kept as an empty text, so that "remove" stays apart from "not sent".
    request.client = arguments.string(QStringLiteral("client"));
    request.accept = arguments.flag(QStringLiteral("accept"));
    // Comes last because the summary is made from the fields filled in above.
    request.summary = updateSummary(request);
    return request;
}

// Applies the request to the record it is given and touches just the requested fields, so other
// changes made since the question was asked survive.
void updateChange(const UpdateRequest& request, Assignment& assignment, const QString& me, const QDateTime& now)
{
    if (request.title)
        assignment.title = *request.title;
    if (request.format) {
        assignment.format = *request.format;
        // The safe zone profile in the briefing follows from the format. Both are set together, or
        // the briefing would keep describing the old format.
        assignment.briefing.safeZoneProfile = kelvast::tasks::AssignmentDocument::safeZone(*request.format);
    }
    if (request.due)
        assignment.due = request.due;
    if (request.postAt)
        assignment.postAt = request.postAt;
    // In the record "no adventure" is an absent value, not an empty text, so the request's empty
    // text is translated here.
    if (request.adventure)
        assignment.adventureID = request.adventure->isEmpty() ? std::nullopt : request.adventure;
    if (request.client)
        assignment.setClient(*request.client);
    // Acceptance and the log line below share one person and one time, so the history shows them
    // as a single event.
    if (request.accept)
        assignment.accept(me, now);
    assignment.log(QStringLiteral("Geändert: ") + request.summary, me, now);
}

// Hands the change to the store and answers with the result. It serves both the accepted and the
// immediate variant, which differ in the tag.
QFuture<QString> performUpdate(AutomationModel& model, AssignmentEntry entry, UpdateRequest request, QString tag)
{
    auto promise = startedPromise<QString>();
    AssignmentService& assignments = model.assignments();
    // The store calls this with the record to be changed. Of the entry found earlier just the id
    // is used, so its older field values are not written back.
    const AssignmentService::Change change = [request](Assignment& assignment, const QString& me) {
        updateChange(request, assignment, me, QDateTime::currentDateTimeUtc());
    };
    continueWith(&assignments, assignments.update(entry.assignment.id, change), promise,
                 [promise, summary = request.summary, tag](const QFuture<Assignment>& done) {
                     // The title comes from the stored record: after a rename the answer names the
                     // new title.
                     fulfil(promise,
                            inlineText(done.result().title, tag) + QStringLiteral(" geändert: ") + summary
                                + QStringLiteral("."));
                 });
    return promise->future();
}

// Accepts assignments only, with no way over to a team post, so it starts its own lookup instead
// of using withEntryOrTeamPost.
QFuture<QString> updateAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag)
{
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weakService(&service);
    AutomationModel* current = &model;
    continueWith(&model.assignments(), findEntry(arguments, model), promise,
                 [promise, weakService, current, arguments, tag](const QFuture<AssignmentEntry>& found) {
                     if (!weakService)
                         throw TeamUIError(quittingSentence());
                     const AssignmentEntry entry = found.result();
                     const Assignment& assignment = entry.assignment;
                     // Read against the assignment just found, as title and format are compared
                     // with its values. An unknown format or adventure throws here and fails the
                     // call before anyone is asked.
                     const UpdateRequest request = readUpdate(arguments, assignment, *current);
                     // Nothing left to change is a normal answer, not an error, and causes neither
                     // a question nor a log line.
                     if (request.isEmpty())
                         return fulfil(promise,
                                       inlineText(assignment.title, tag) + QStringLiteral(": nichts zu ändern."));
                     const bool team = entry.scope.isTeam();
                     // Accepting sets the wording of title and button even when other fields
                     // change too; the summary in the message still lists them all.
                     AutomationService::Confirmation confirmation = makeConfirmation(
                         claudeWantsFor(assignment.title)
                             .own(request.accept ? QStringLiteral(" für dich annehmen") : QStringLiteral(" ändern"))
                             .build(),
                         ConfirmationText::Builder()
                             .own(QStringLiteral("Geändert wird: "))
                             .foreign(request.summary, quoteLimit)
                             .own(QStringLiteral(".") + (team ? wholeTeamSentence() : QString()))
                             .build(),
                         request.accept ? QStringLiteral("Annehmen") : QStringLiteral("Ändern"));
                     // One source for both variants of the action: the first use below is for the
                     // window and has no tag, the second answers the assistant and carries it.
                     const auto change = [current, entry, request](const QString& answerTag) {
                         return whileModelLives(*current, [entry, request, answerTag](AutomationModel& model) {
                             return performUpdate(model, entry, request, answerTag);
                         });
                     };
                     confirmation.action = change(QString());
                     forwardAnswer(weakService.data(),
                                   askOrChange(QStringLiteral("update_assignment"), arguments, team, *weakService,
                                               *current, std::move(confirmation), change(tag)),
                                   promise);
                 });
    return promise->future();
}

// ---- handoff --------------------------------------------------------------------------

HandoffCalls HandoffCalls::standard()
{
    // The two calls that leave the program are kept as replaceable functions, so whoever installs
    // the tool can pass others. These are the ones that really open the editor or Edits.
    HandoffCalls calls;
    calls.openInEditor = [](const AssignmentEntry& entry, const QList<MediaItem>& items, HandoffModel& model) {
        return quorvel::openInEditor(entry, items, model);
    };
    calls.handOffToEdits = [](EditsBridge& bridge, const QStringList& files, const QString& title,
                              const std::optional<QString>& caption) {
        return quorvel::handOffToEdits(bridge, files, title, caption);
    };
    return calls;
}

QString recordingsCount(qsizetype count)
{
    // Just 1 takes the singular: 0 gives "0 Aufnahmen", 1 gives "Eine Aufnahme" and 3 gives "3
    // Aufnahmen".
    return count == 1 ? QStringLiteral("Eine Aufnahme") : QString::number(count) + QStringLiteral(" Aufnahmen");
}

// Proposes to hand an assignment's material to an editor or to Edits. The files are collected when
// the action runs, and the policy decides on consent as for the other tools.
QFuture<QString> handoff(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                         const QString& tag, const HandoffCalls& calls)
{
    Q_UNUSED(tag);
    // Not every model can hand material over. The cast finds out before the lookup starts, and a
    // model without that side is answered with "nicht bereit".
    auto* itemsModel = dynamic_cast<AutomationHandoffModel*>(&model);
    HandoffModel* handoffModel = itemsModel ? &itemsModel->handoff() : nullptr;
    if (!handoffModel || !itemsModel)
        return failedWith<QString>(
            std::make_exception_ptr(AutomationService::ToolError(QStringLiteral("Quorvel ist nicht bereit."))));
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weakService(&service);
    AutomationModel* current = &model;
    continueWith(
        &model.assignments(), findEntry(arguments, model), promise,
        [promise, weakService, current, handoffModel, itemsModel, arguments,
         calls](const QFuture<AssignmentEntry>& found) {
            if (!weakService)
                throw TeamUIError(quittingSentence());
            const AssignmentEntry entry = found.result();
            const Assignment& assignment = entry.assignment;
            // Only the exact word chooses Edits.
            const JSONValue* tool = arguments.values().find(QStringLiteral("tool"));
            // A missing tool, another JSON kind and any other spelling choose the desktop editor.
            const bool edits = tool && tool->stringValue() == QLatin1String("edits");
            const QString message = edits
                ? QStringLiteral(
                    "Fassungen und Text des Auftrags gehen an Edits. Quorvel öffnet nur, verändert nichts.")
                : recordingsCount(assignment.material.size())
                    + QStringLiteral(" des Auftrags gehen an Lightroom Classic oder DaVinci. Quorvel öffnet nur, "
                                     "verändert nichts.");
            AutomationService::Confirmation confirmation =
                makeConfirmation(claudeWantsFor(assignment.title).own(QStringLiteral(" übergeben")).build(),
                                 ConfirmationText(message), QStringLiteral("Übergeben"));
            // The items and files are asked for in here, not when the question is built, so they
            // reflect the library at the time of acceptance. The two raw model pointers may be
            // used because whileModelLives has checked the model just before.
            confirmation.action = whileModelLives(
                *current, [entry, edits, handoffModel, itemsModel, calls](AutomationModel&) -> QFuture<QString> {
                    if (edits)
                        return calls.handOffToEdits(handoffModel->editsBridge(), materialFiles(entry, *handoffModel),
                                                    entry.assignment.title,
                                                    std::optional<QString>(entry.assignment.caption));
                    return calls.openInEditor(entry, itemsModel->materialItems(entry), *handoffModel);
                });
            // No separate immediate action is passed, so without a needed consent the
            // confirmation's own action runs.
            forwardAnswer(weakService.data(),
                          askOrChange(QStringLiteral("handoff"), arguments, entry.scope.isTeam(), *weakService,
                                      *current, std::move(confirmation)),
                          promise);
        });
    return promise->future();
}

void installHandoff(AutomationService& service, HandoffCalls calls)
{
    // Registers the tool under its name, with a copy of the calls held by the registered function
    // for as long as the service keeps it.
    service.setTool(QStringLiteral("handoff"),
                    [calls](AutomationService& service, AutomationModel& model,
                            const AutomationService::CallContext& context) -> QFuture<kelvast::MCPToolResult> {
                        // Wrapping the arguments checks their caps, so an oversized call throws
                        // before the handoff begins.
                        return handoff(AutomationArguments(context.arguments), service, model, context.answerTag, calls)
                            .then(QtFuture::Launch::Sync, [](const QString& text) {
                                return kelvast::MCPToolResult{{kelvast::MCPContent::text(text)}, false};
                            });
                    });
}

} // namespace quorvel::AutomationAssignments
