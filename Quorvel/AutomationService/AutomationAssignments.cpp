/*
 * Answers the assignment tools of the automation service with German text. group() picks a handler
 * by tool name; the handler resolves its arguments to a scope, an assignment, a person or
 * material. A creating or page-writing call then asks MCPToolPolicy whether a confirmation is
 * needed: without one the perform function runs at once, otherwise a Confirmation is proposed
 * whose action runs that same function later. Work that waits is chained on futures, and QPointer
 * guards cover services that may be gone by the time a step runs. Listings go through
 * AssignmentLines, which keeps titles, names and a team post index across lines. Wording made here
 * stays separate from text written by others, which is fenced with the call's tag or marked
 * foreign.
 */
#include "Quorvel/AutomationService/AutomationAssignments.h"

#include "Quorvel/AutomationService/AutomationAssignmentChanges.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationPromises.h"
#include "Quorvel/AutomationService/AutomationTeam.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "KelvastCloud/TeamUIError.h"
#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "core/Unicode.h"
#include "mcp/MCPForeignText.h"
#include "mcp/MCPToolPolicy.h"
#include "team/TeamBoard.h"
#include "workflow/PostTime.h"

#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>
#include <memory>

namespace quorvel::AutomationAssignments {

namespace detail_AutomationAssignments {

using kelvast::ConfirmationDetail;
using kelvast::ConfirmationText;
using kelvast::JSONValue;
using kelvast::MCPForeignText;
using kelvast::RelativePath;
using kelvast::TeamUIError;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentPage;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::AssignmentTemplate;
using kelvast::tasks::PageKind;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamPost;

using namespace automation_promises;

// Wraps a short piece of outside text so that it stands apart from this file's own words in an
// answer. The tag belongs to the running call and has to be handed down to wherever the answer is
// put together.
QString fenced(const QString& text, const QString& tag)
{
    return MCPForeignText::inlineSpan(text, tag);
}

// Due dates are shown as a day in the system's time zone. Post times are different: they are
// written for WorkflowStore::homeTimeZone(), so the two must not share a formatter.
QString dueText(const QDateTime& date)
{
    return kelvast::GermanFormat::weekdayDayMonth(date, QTimeZone::systemTimeZone());
}

// Gives the form in which me words and email addresses are compared here. Display names go through
// unicode::caseFold instead.
QString lowered(const QString& text)
{
    return text.toLower();
}

/// Appends the id as `QUuid::toString(QUuid::WithoutBraces)` writes it, in
/// upper case.
void appendUuidWord(QString& text, const QUuid& id)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    // 36 characters are 32 hex digits and 4 hyphens. The buffer has no spare room, so a change to
    // the groups below has to keep that sum.
    char16_t word[36];
    qsizetype at = 0;
    const auto put = [&](quint64 value, int width) {
        // Writes the digits from the highest to the lowest. With width 2 and value 0x2F the shift
        // is first 4, giving 2, then 0, giving F; leading zeros are kept because the width sets
        // the number of rounds.
        for (int shift = (width - 1) * 4; shift >= 0; shift -= 4)
            word[at++] = digits[(value >> shift) & 0xf];
    };
    put(id.data1, 8);
    word[at++] = u'-';
    put(id.data2, 4);
    word[at++] = u'-';
    put(id.data3, 4);
    word[at++] = u'-';
    // The last eight bytes form two groups, of 4 and of 12 digits, so the hyphen goes in before
    // byte 2.
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            word[at++] = u'-';
        put(id.data4[i], 2);
    }
    text.append(QStringView(word, at));
}

QString uuidWord(const QUuid& id)
{
    QString word;
    word.reserve(36);
    appendUuidWord(word, id);
    return word;
}

/// Appends the decimal digits of a number that is not negative.
void appendCount(QString& text, qsizetype number)
{
    // A 64-bit qsizetype has at most 19 decimal digits, so 20 places are enough. The digits are
    // filled from the back: 305 puts 5, 0 and 3 at the places 19, 18 and 17, and the text starts
    // at 17.
    char16_t digits[20];
    qsizetype at = 20;
    // The body runs once before the test, so 0 gives "0" and not an empty text. A negative number
    // would give characters outside the digits, which is why callers have to rule it out.
    do {
        digits[--at] = char16_t(u'0' + number % 10);
        number /= 10;
    } while (number > 0 && at > 0);
    text.append(QStringView(digits + at, 20 - at));
}

std::optional<QUuid> connectionOf(const AssignmentScope& scope)
{
    // No value stands for the solo store; scopeOrigin() reads it as text written on this computer.
    return scope.isTeam() ? std::optional<QUuid>(scope.teamID()) : std::nullopt;
}

/// The current time as the service reads it; the clock when it is gone.
QDateTime nowOf(const QPointer<AutomationService>& service)
{
    return service ? service->now() : QDateTime::currentDateTimeUtc();
}

/// "page muss briefing, script, … sein."
QString pageKindsMessage()
{
    // The words come from the same list of kinds that the code knows, so a kind added to
    // allPageKinds shows up in the message without a change here.
    QStringList words;
    for (const PageKind kind : kelvast::tasks::allPageKinds)
        words << kelvast::tasks::toString(kind);
    return QStringLiteral("page muss ") + words.join(QStringLiteral(", ")) + QStringLiteral(" sein.");
}

/// The assignment block and one block per page.
QString assignmentText(const AssignmentEntry& entry, AutomationModel& model, const QDateTime& now, const QString& tag)
{
    const Assignment& assignment = entry.assignment;
    // The head starts with the same line a listing shows, then adds client, material and steps
    // where there are some. A step reads "[x] " when done and "[ ] " when open.
    QStringList head{assignmentLine(entry, model, now)};
    if (const std::optional<QString>& client = assignment.client())
        head << QStringLiteral("Kunde: ") + *client;
    if (!assignment.material.isEmpty()) {
        QStringList paths;
        for (const RelativePath& path : assignment.material)
            paths << path.string();
        head << QStringLiteral("Material: ") + paths.join(QStringLiteral(", "));
    }
    if (!assignment.steps.isEmpty()) {
        QStringList steps;
        for (const kelvast::tasks::AssignmentStep& step : assignment.steps)
            steps << (step.isDone ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + step.title;
        head << QStringLiteral("Schritte: ") + steps.join(QStringLiteral("; "));
    }
    // The origin is worked out once and given to the head and to the pages alike, since they come
    // from the same store and the same people can write them.
    const QString origin = scopeOrigin(connectionOf(entry.scope), model);
    QStringList pieces{
        MCPForeignText::block(head.join(QLatin1Char('\n')), QStringLiteral("Auftrag"), std::nullopt, origin, tag)};
    qsizetype number = 0;
    // Numbers count from 1 in the order of allPages(). The heading is made of own words and
    // numbers and stays outside the block; the page's title and body, which others may have
    // written, go inside it.
    for (const AssignmentPage& page : assignment.allPages()) {
        QString heading = QStringLiteral("\n## Seite ") + QString::number(++number) + QStringLiteral(" (")
            + kelvast::tasks::toString(page.kind) + QLatin1Char(')');
        // The progress is added when the page has tasks, as in "## Seite 2 (script) · 3 von 5
        // erledigt". A page without tasks would otherwise read "0 von 0".
        if (const kelvast::tasks::MarkdownBlocks::TaskCounts counts = page.taskCounts(); counts.total > 0)
            heading += QStringLiteral(" · ") + QString::number(counts.done) + QStringLiteral(" von ")
                + QString::number(counts.total) + QStringLiteral(" erledigt");
        pieces << heading + QLatin1Char('\n')
                + MCPForeignText::block(page.body, QStringLiteral("Seite"), page.title, origin, tag);
    }
    return pieces.join(QLatin1Char('\n'));
}

/// The non-empty pieces of a name split at spaces.
QStringList nameWords(const QString& name)
{
    // Splits at the space character alone and drops empty pieces, so doubled or leading spaces do
    // not produce an empty first word for matchMember().
    return name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QList<TeamMember> connectionMembers(const TeamConnection& connection, AutomationModel& model)
{
    // Works from the state that is already loaded and starts no request. A connection without a
    // state or without a project gives an empty list, which callers can't tell from a project
    // without members.
    const auto state = model.team().state(connection);
    if (!state || !state->project)
        return {};
    return state->project->members;
}

QString membersList(const QList<TeamMember>& members)
{
    QStringList entries;
    // A member without a display name is listed with the email in its place, so the entry still
    // begins with something a caller can use as assignee.
    for (const TeamMember& member : members)
        entries << (member.displayName.isEmpty() ? member.email : member.displayName) + QStringLiteral(" <")
                + member.email + QLatin1Char('>');
    return entries.join(QStringLiteral(", "));
}

QList<kelvast::ConfirmationText> briefingParts(const Assignment& assignment)
{
    // Pairs of label and value in the order they are shown. briefingDetails() has the same three
    // pairs; a field added to one of them has to be added to the other, or the short text and the
    // details no longer match.
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("Text"), assignment.caption},
        {QStringLiteral("Stimmung"), assignment.briefing.mood},
        {QStringLiteral("Notizen"), assignment.briefing.notes},
    };
    QList<ConfirmationText> parts;
    for (const auto& [label, value] : fields) {
        // The trimmed text is used for this test alone: a value of blanks is left out, while a
        // kept value is shown with its own spacing.
        if (kelvast::unicode::trimmed(value).isEmpty())
            continue;
        // The label and the closing full stop are own words, the value goes in through longText()
        // with briefingLimit. Putting the value into own() would show outside text as if the
        // program had said it.
        parts << ConfirmationText::Builder()
                     .own(label + QStringLiteral(": "))
                     .text(ConfirmationText::longText(value, briefingLimit))
                     .own(QStringLiteral("."))
                     .build();
    }
    return parts;
}

} // namespace detail_AutomationAssignments

using namespace detail_AutomationAssignments;

// ---- the group -------------------------------------------------------------------

const QStringList& toolNames()
{
    // These names have to agree with the comparisons in group(). A name listed here without a
    // branch there would end in the empty answer at the end of the handler.
    static const QStringList names{QStringLiteral("list_assignments"),          QStringLiteral("create_assignment"),
                                   QStringLiteral("list_assignment_templates"), QStringLiteral("get_assignment"),
                                   QStringLiteral("write_assignment_page"),     QStringLiteral("set_assignment_status"),
                                   QStringLiteral("assign_assignment"),         QStringLiteral("schedule_assignment"),
                                   QStringLiteral("add_shot_request"),          QStringLiteral("update_assignment")};
    return names;
}

// Builds the handler that maps a tool name to its function. The outcome has three forms: a text, a
// failed future, or an empty optional, which says that the name does not belong to this group.
AutomationService::GroupHandler group()
{
    return AutomationService::textGroup([](AutomationService& service, AutomationModel& model,
                                           const AutomationService::CallContext& context)
                                            -> QFuture<std::optional<QString>> {
        // Lifts a plain text answer to the optional the group has to return. The continuation
        // takes the value and not the future, so a failure skips it and reaches the caller
        // unchanged; Sync runs it where the answer finishes, without a further thread.
        const auto answered = [](QFuture<QString> answer) {
            return answer.then(QtFuture::Launch::Sync,
                               [](const QString& text) { return std::optional<QString>(text); });
        };
        const QString& name = context.name;
        if (name == QLatin1String("list_assignments"))
            return answered(listAssignments(AutomationArguments(context.arguments), service, model, context.answerTag));
        if (name == QLatin1String("create_assignment"))
            return answered(
                createAssignment(AutomationArguments(context.arguments), service, model, context.answerTag));
        if (name == QLatin1String("list_assignment_templates"))
            return QtFuture::makeReadyFuture(std::optional<QString>(listAssignmentTemplates(model)));
        if (name == QLatin1String("get_assignment"))
            return answered(getAssignment(AutomationArguments(context.arguments), service, model, context.answerTag));
        if (name == QLatin1String("write_assignment_page"))
            return answered(
                writeAssignmentPage(AutomationArguments(context.arguments), service, model, context.answerTag));
        using Tool =
            QFuture<QString> (*)(const AutomationArguments&, AutomationService&, AutomationModel&, const QString&);
        // The five changing tools share one signature, so a table of function pointers is enough.
        // It is static and holds no state of a call; service, model and tag are passed in at the
        // call.
        static const std::pair<const char*, Tool> changes[] = {
            {"set_assignment_status", &setAssignmentStatus}, {"assign_assignment", &assignAssignment},
            {"schedule_assignment", &scheduleAssignment},    {"add_shot_request", &addShotRequest},
            {"update_assignment", &updateAssignment},
        };
        for (const auto& [tool, run] : changes)
            if (name == QLatin1String(tool))
                return answered(run(AutomationArguments(context.arguments), service, model, context.answerTag));
        return QtFuture::makeReadyFuture(std::optional<QString>());
    });
}

// ---- create_assignment -------------------------------------------------------------

QFuture<QString> createAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag)
{
    // Uses the system calendar. The overload below takes the calendar as a parameter, so dates can
    // be read against a chosen one.
    return createAssignment(arguments, service, model, tag, kelvast::Calendar::system());
}

// Resolves and checks the arguments before anything is stored or proposed, so a wrong argument
// fails the call before the user is asked. The order of steps matters: the template and the scope
// must be known before the assignment is built, and the scope before the assignee, since members
// belong to a scope.
QFuture<QString> createAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag, const kelvast::Calendar& calendar)
{
    // The steps below throw TeamUIError as plain exceptions. The catch at the end turns them into
    // a failed future, so a caller has one way to learn of a failure and not two.
    try {
        AssignmentService& assignments = model.assignments();
        // 1. title
        const std::optional<QString> sentTitle = arguments.string(QStringLiteral("title"));
        // A missing title becomes an empty text here, so the one test below covers both a missing
        // title and one made of spaces.
        const QString title = sentTitle ? kelvast::unicode::trimmedSpaces(*sentTitle) : QString();
        if (title.isEmpty())
            throw TeamUIError(QStringLiteral("Es fehlt der Titel."));
        // 2. adventure
        const std::optional<QString> adventureID = arguments.string(QStringLiteral("adventure"));
        // The id is checked early because it is used three times later: to rank the projects, as
        // the assignment's adventure and to pick material by rating.
        if (adventureID && !model.library().trip(*adventureID))
            throw TeamUIError(QStringLiteral("Kein Abenteuer „") + *adventureID
                              + QStringLiteral("“. list_adventures zeigt alle IDs."));
        // 3. template
        std::optional<AssignmentTemplate> assignmentTemplate;
        if (const std::optional<QString> key = arguments.string(QStringLiteral("template"))) {
            const kelvast::tasks::TemplateCatalog& catalog = assignments.templates();
            // The template is copied out of the catalog, since the confirmation's action may need
            // it long after this function has returned.
            assignmentTemplate = catalog.find(*key);
            if (!assignmentTemplate) {
                QStringList ids;
                for (const AssignmentTemplate& known : catalog.all())
                    ids << known.id();
                throw TeamUIError(QStringLiteral("Keine Vorlage „") + *key + QStringLiteral("“. Vorhanden: ")
                                  + ids.join(QStringLiteral(", ")));
            }
        }
        // 4. store, 5. assignee
        const std::optional<QUuid> connection = resolveProject(arguments, adventureID, model, tag);
        // No connection means the solo store. The scope decides from here on who can be assignee,
        // whose address counts as "me" and whether others will see the assignment.
        const AssignmentScope scope = connection ? AssignmentScope::team(*connection) : AssignmentScope::solo();
        const std::optional<QString> assignee =
            resolveAssignee(arguments.string(QStringLiteral("assignee")), scope, model, tag);
        // 6., 7. dates
        std::optional<QDateTime> due;
        if (const std::optional<QString> text = arguments.string(QStringLiteral("due")))
            due = AutomationService::parseDate(*text, calendar);
        std::optional<QDateTime> postAt;
        if (const std::optional<QString> text = arguments.string(QStringLiteral("post_at")))
            postAt = AutomationService::parseDate(*text, calendar);
        // 8. my address, 9. the assignment
        const QString me = assignments.myAddress(scope);
        // One moment is taken for the whole assignment, so that its creation time and its log
        // entry agree.
        const QDateTime now = service.now();
        Assignment assignment;
        // A template builds the assignment from the values resolved above. Post time, format and
        // the texts are not handed to it and are set afterwards for both branches.
        if (assignmentTemplate) {
            assignment = assignmentTemplate->makeAssignment(title, due, adventureID, assignee, me, now);
        } else {
            // Without a template the assignment starts as a planned reel, and the log entry that
            // names the creation is written here.
            assignment = Assignment(QUuid::createUuid(), title, AssignmentFormat::reel, now);
            assignment.adventureID = adventureID;
            assignment.assignee = assignee;
            assignment.due = due;
            assignment.status = AssignmentStatus::planned;
            assignment.log(QStringLiteral("Angelegt von Claude"), me, now);
        }
        // 10. format, 11. post time, 12. texts
        if (const std::optional<QString> format = arguments.string(QStringLiteral("format")))
            if (const auto known = kelvast::tasks::assignmentFormatFromString(*format);
                known && kelvast::tasks::toString(*known) == *format)
                assignment.format = *known;
        // Set without a condition: the post time comes from the argument alone, and a missing
        // post_at clears one that might have been there.
        assignment.postAt = postAt;
        // Mood, notes and caption replace what the assignment holds when they were sent. A text
        // that was not sent leaves the assignment's own value, for example one from the template.
        if (const auto mood = arguments.string(QStringLiteral("mood")))
            assignment.briefing.mood = *mood;
        if (const auto notes = arguments.string(QStringLiteral("notes")))
            assignment.briefing.notes = *notes;
        if (const auto caption = arguments.string(QStringLiteral("caption")))
            assignment.caption = *caption;
        // 13. material
        assignment.addMaterial(materialPaths(arguments, adventureID, model));
        // 14.–15.
        const bool personal = scope == AssignmentScope::solo();
        // One limit is used for the foreign pieces of this confirmation, so title, store, template
        // and person are cut by the same measure.
        const qsizetype limit = ConfirmationText::foreignLimit;
        const ConfirmationText person = personObjectText(model, assignment.assignee, scope, limit);

        // The policy is asked with the tool's name, its raw values and whether the store is
        // shared. Without a confirmation the assignment is written right away, with the same
        // values the action below would use.
        if (!kelvast::MCPToolPolicy::needsConfirmation(QStringLiteral("create_assignment"), arguments.values(),
                                                       !personal))
            return performCreate(assignments, assignment, scope, assignmentTemplate, tag);

        // 16.–18. the confirmation
        AutomationService::Confirmation confirmation;
        confirmation.id = QUuid::createUuid();
        // The sentence is put together from own and foreign parts. The title comes from the call
        // and the person may carry a name from a team, so neither may be joined into the own text
        // as a plain string.
        confirmation.title = ConfirmationText::Builder()
                                 .own(QStringLiteral("Claude möchte "))
                                 .foreign(title, limit)
                                 .own(QStringLiteral(" anlegen, für "))
                                 .text(person)
                                 .build();
        QList<ConfirmationText> lines;
        lines << ConfirmationText::Builder()
                     .own(QStringLiteral("Neuer Auftrag in "))
                     .foreign(assignments.title(scope), limit)
                     .own(QStringLiteral(", ") + assignment.formatSummary() + QStringLiteral(", für "))
                     .text(person)
                     .own((assignment.due ? QStringLiteral(", bis ") + dueText(*assignment.due) : QString())
                          + QStringLiteral("."))
                     .build();
        if (assignmentTemplate)
            lines << ConfirmationText::Builder()
                         .own(QStringLiteral("Vorlage: "))
                         .foreign(assignmentTemplate->name, limit)
                         .own(QStringLiteral("."))
                         .build();
        // The post time is written in the home time zone, unlike the due date above, which follows
        // the system's zone.
        if (assignment.postAt)
            lines << ConfirmationText(QStringLiteral("Posttermin: ")
                                      + kelvast::postTimeText(*assignment.postAt, WorkflowStore::homeTimeZone())
                                      + QStringLiteral("."));
        QStringList material;
        for (const RelativePath& path : assignment.material)
            material << path.string();
        lines << ConfirmationText::Builder()
                     .own(QStringLiteral("Material: "))
                     .text(ConfirmationText::material(material, 5))
                     .own(QStringLiteral("."))
                     .build();
        // briefingText() gives a text without parts when caption, mood and notes are blank. Adding
        // it anyway would leave an empty line in the message.
        if (const ConfirmationText briefing = briefingText(assignment); !briefing.parts.isEmpty())
            lines << briefing;
        lines << ConfirmationText(QStringLiteral("Das sieht das ganze Team."));
        confirmation.message = ConfirmationText::joined(lines, QStringLiteral("\n"));
        confirmation.confirmTitle = QStringLiteral("Anlegen");
        // The details carry the texts that the message shows within briefingLimit, so the user can
        // read them before agreeing.
        confirmation.details = briefingDetails(assignment);
        // The action runs when the user agrees, which can be much later, so it holds a guarded
        // pointer and copies. Capturing the local references by reference would leave them
        // dangling once this function returns.
        QPointer<AssignmentService> weak(&assignments);
        confirmation.action = [weak, assignment, scope, assignmentTemplate, tag]() -> QFuture<QString> {
            if (!weak)
                return QtFuture::makeExceptionalFuture<QString>(
                    std::make_exception_ptr(TeamUIError(QStringLiteral("Quorvel beendet sich gerade."))));
            return performCreate(*weak, assignment, scope, assignmentTemplate, tag);
        };
        // 19.–20.
        return QtFuture::makeReadyFuture(service.proposeConfirmation(std::move(confirmation), model));
    } catch (...) {
        // Keeps the exception itself and not just its text, so the caller still sees a TeamUIError
        // as such.
        return QtFuture::makeExceptionalFuture<QString>(std::current_exception());
    }
}

QString listAssignmentTemplates(AutomationModel& model)
{
    // One line for each template, beginning with its id. That id is what create_assignment lists
    // as a valid template when a key is not found.
    QStringList lines;
    for (const AssignmentTemplate& assignmentTemplate : model.assignments().templates().all())
        lines << templateLine(assignmentTemplate);
    return lines.join(QLatin1Char('\n'));
}

// ---- list_assignments, get_assignment, write_assignment_page ------------------------

QFuture<QString> listAssignments(const AutomationArguments& arguments, AutomationService& service,
                                 AutomationModel& model, const QString& tag)
{
    // The own work overview has its own path and does not get the arguments, so the other filters
    // have no effect together with mine.
    if (arguments.flag(QStringLiteral("mine")))
        return AutomationTeam::myWorkOverview(service, model, tag);
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weakService(&service);
    // The model owns the assignment service that carries the continuation:
    // while it runs, the model is there.
    AutomationModel* current = &model;
    // The listing is made after readAgain() has finished, so it shows what the stores hold now.
    // The arguments are copied into the continuation because the reference ends with this call.
    continueWith(&model.assignments(), readAgain(model), promise,
                 [promise, weakService, current, arguments, tag](const QFuture<void>&) {
                     fulfil(promise, assignmentListing(arguments, *current, nowOf(weakService), tag));
                 });
    return promise->future();
}

// Builds the listing from the loaded state without waiting for anything; a fresh state is up to
// the caller. The steps are: read the filters, keep the matching entries, add team posts without
// an assignment, put them in board order, then write the sections and wrap them in one block.
QString assignmentListing(const AutomationArguments& arguments, AutomationModel& model, const QDateTime& now,
                          const QString& tag)
{
    AssignmentService& assignments = model.assignments();
    // The filters, in their order.
    const std::optional<QString> project = arguments.string(QStringLiteral("project"));
    std::optional<QString> person;
    if (const std::optional<QString> text = arguments.string(QStringLiteral("person"))) {
        // A name that matches a member is turned into that member's address. Other text is taken
        // as an address itself, trimmed and in lower case, so someone who is in none of the team
        // lists can still be filtered for.
        person = personFilterAddress(*text, model);
        if (!person)
            person = lowered(kelvast::unicode::trimmed(*text));
    }
    std::optional<AssignmentFormat> format;
    if (const std::optional<QString> text = arguments.string(QStringLiteral("format")))
        format = kelvast::tasks::assignmentFormatFromString(*text);
    std::optional<AssignmentStatus> status;
    if (const std::optional<QString> text = arguments.string(QStringLiteral("status")))
        status = statusFromText(*text);
    const std::optional<QString> adventure = arguments.string(QStringLiteral("adventure"));

    // One object for the whole listing, so store titles, names and the team post index are worked
    // out once and not again for each line.
    AssignmentLines lines(model, now);
    const QString foldedProject = project ? AutomationArguments::folded(*project) : QString();
    // The answer is the same for entries of one scope, so the title is folded and compared once
    // per scope. With 200 assignments in 3 stores that makes 3 comparisons.
    QHash<AssignmentScope, bool> projectMatches;
    const QList<AssignmentEntry>& entries = assignments.entries();
    // The kept assignments stay where they are: the board's order is worked
    // out over them in place.
    std::vector<const Assignment*> kept;
    // The pointers lead into the service's own list and hold as long as that list is not changed.
    // Nothing between here and the last use may add, remove or reload entries.
    kept.reserve(size_t(entries.size()));
    // Maps an assignment's id to its index in entries. If the entries 2 and 7 are both kept and
    // have the same id, index 2 stays and both lines are written from entry 2.
    QHash<QUuid, qsizetype> firstKept;
    firstKept.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const AssignmentEntry& entry = entries[i];
        const Assignment& assignment = entry.assignment;
        // Archived assignments drop out before the filters, so even a filter that fits them does
        // not bring them back.
        if (assignment.archived)
            continue;
        // Compares two optionals: an assignment without an adventure is unequal to a given one and
        // drops out. The person filter below treats assignments without an assignee the same way.
        if (adventure && assignment.adventureID != adventure)
            continue;
        if (person && assignment.assignee != person)
            continue;
        if (format && assignment.format != *format)
            continue;
        if (status && assignment.status != *status)
            continue;
        if (project) {
            auto known = projectMatches.constFind(entry.scope);
            if (known == projectMatches.cend())
                known = projectMatches.insert(
                    entry.scope, AutomationArguments::folded(lines.storeTitle(entry.scope)) == foldedProject);
            if (!*known)
                continue;
        }
        kept.push_back(&assignment);
        // Each line shows the first kept entry of its id.
        if (!firstKept.contains(assignment.id))
            firstKept.insert(assignment.id, i);
    }

    // Of the filters, these lines follow the project alone. Handing over the line writer lets them
    // use its prepared date formatters.
    const QStringList teamLines = unlinkedTeamPostLines(project, model, now, &lines);
    // An empty list of entries means there is nothing yet; otherwise the filter left nothing over.
    // A store with nothing but archived assignments gets the second message, since its entries
    // still exist.
    if (kept.empty() && teamLines.isEmpty())
        return entries.isEmpty() ? QStringLiteral("Noch keine Aufträge.")
                                 : QStringLiteral("Kein Auftrag passt zu diesem Filter.");

    // Counts assignment lines and team posts: 3 and 2 give "5 Einträge." The wishes further down
    // are not part of the number.
    const qsizetype count = qsizetype(kept.size()) + teamLines.size();
    const std::vector<qsizetype> order = kelvast::tasks::AssignmentBoard::order(kept);
    // The sections, one under the other, written into one text: the
    // assignment lines, the team posts without an assignment, the wishes.
    QString body;
    // A rough guess of 330 characters for an assignment line and 200 for a team post. It spares
    // the text from growing again and again and limits nothing.
    body.reserve(qsizetype(order.size()) * 330 + teamLines.size() * 200);
    for (const qsizetype position : order) {
        if (!body.isEmpty())
            body += QLatin1Char('\n');
        body += u"• ";
        // order() gives positions in kept, not in entries. So the way goes from the position to
        // the kept assignment, from its id to the index of its first entry, and from there to the
        // entry that also knows its scope.
        lines.appendLine(body, entries[firstKept.value(kept[size_t(position)]->id)]);
    }
    if (!teamLines.isEmpty()) {
        if (!body.isEmpty())
            body += QLatin1Char('\n');
        body += u"Team-Posts ohne Auftrag:";
        for (const QString& line : teamLines) {
            body += QLatin1Char('\n');
            body += line;
        }
    }
    // The board orders shot wishes by themselves: a board of the wishes alone
    // lists them as the whole board does.
    QList<kelvast::tasks::ShotRequest> requests;
    for (const ShotEntry& shot : assignments.shots())
        requests << shot.request;
    // The place follows in brackets when there is one, and an empty place counts as none, so no
    // empty brackets appear.
    QStringList wishes;
    for (const kelvast::tasks::ShotRequest& request :
         kelvast::tasks::AssignmentBoard({}, std::move(requests), false).openShotRequests())
        wishes << request.text
                + (request.place && !request.place->isEmpty() ? QStringLiteral(" (") + *request.place + QLatin1Char(')')
                                                              : QString());
    // The wishes come after the early return above: without an assignment line or a team post they
    // are not listed. They are not narrowed by the filters.
    if (!wishes.isEmpty()) {
        if (!body.isEmpty())
            body += QLatin1Char('\n');
        body += u"Offene Shot-Wünsche: ";
        body += wishes.join(QStringLiteral("; "));
    }

    // The count is an own sentence and stands before the block. The body holds titles, names and
    // wishes from others and goes into the block as a whole.
    QString answer =
        count == 1 ? QStringLiteral("Ein Eintrag.") : QString::number(count) + QStringLiteral(" Einträge.");
    answer += QLatin1Char('\n');
    MCPForeignText::appendBlock(answer, body, QStringLiteral("Aufträge"), std::nullopt, AutomationTeam::listingOrigin(),
                                tag);
    return answer;
}

// Finds the assignment, with a reload if needed, and writes it out with head and pages.
// found.result() throws again if the search failed, so there is no text for an assignment that was
// not found.
QFuture<QString> getAssignment(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                               const QString& tag)
{
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weakService(&service);
    AutomationModel* current = &model;
    continueWith(&model.assignments(), findEntry(arguments, model), promise,
                 [promise, weakService, current, tag](const QFuture<AssignmentEntry>& found) {
                     fulfil(promise, assignmentText(found.result(), *current, nowOf(weakService), tag));
                 });
    return promise->future();
}

// Looks the assignment up first and checks the page arguments afterwards, so a wrong reference is
// reported before a wrong page. The write then either happens at once or waits for the user,
// depending on the policy.
QFuture<QString> writeAssignmentPage(const AutomationArguments& arguments, AutomationService& service,
                                     AutomationModel& model, const QString& tag)
{
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weakService(&service);
    AutomationModel* current = &model;
    AssignmentService& assignments = model.assignments();
    // 1. the assignment
    continueWith(
        &assignments, findEntry(arguments, model), promise,
        [promise, weakService, current, arguments, tag](const QFuture<AssignmentEntry>& found) {
            // The entry is copied because the confirmation's action outlives this continuation and
            // the future it came from.
            const AssignmentEntry entry = found.result();
            // 2. the page's kind, 3. the text, 4. the title
            const std::optional<QString> kindText = arguments.string(QStringLiteral("page"));
            const std::optional<PageKind> kind =
                kindText ? kelvast::tasks::pageKindFromString(*kindText) : std::nullopt;
            // A missing page argument and an unknown one both end up without a kind and get the
            // same message, which names the valid words.
            if (!kind)
                throw TeamUIError(pageKindsMessage());
            const std::optional<QString> text = arguments.string(QStringLiteral("text"));
            if (!text)
                throw TeamUIError(QStringLiteral("Es fehlt text."));
            const std::optional<QString> title = arguments.string(QStringLiteral("title"));
            // 5. a page of its own needs a title with more than blanks
            if (*kind == PageKind::custom && (!title || kelvast::unicode::trimmedSpaces(*title).isEmpty()))
                throw TeamUIError(QStringLiteral("Eine eigene Seite braucht title."));
            // 6. append
            const bool append = arguments.flag(QStringLiteral("append"));
            // For messages alone: the page's title if one was sent, else the label of its kind.
            // The optional title itself is passed on unchanged, so the write can still tell that
            // none was given.
            const QString displayTitle = title ? *title : kelvast::tasks::label(*kind);
            // 7.
            const bool inTeam = entry.scope.isTeam();
            // Taken again from the model and not captured, since the outer name is a reference in
            // a function that may have returned long ago.
            AssignmentService& assignments = current->assignments();

            if (!kelvast::MCPToolPolicy::needsConfirmation(QStringLiteral("write_assignment_page"), arguments.values(),
                                                           inTeam)) {
                // The direct way hands the result of the write on to the promise of this call. The
                // return below it is needed, or the same call would go on to propose a
                // confirmation as well.
                continueWith(&assignments,
                             performPageWrite(*current, entry, *kind, title, *text, append, displayTitle, tag), promise,
                             [promise](const QFuture<QString>& written) { fulfil(promise, written.result()); });
                return;
            }
            // The automation service is needed for proposing and not for writing, so its absence
            // matters from here on and not for the direct way above.
            if (!weakService)
                throw TeamUIError(QStringLiteral("Quorvel beendet sich gerade."));

            // 8. the confirmation
            const qsizetype limit = ConfirmationText::foreignLimit;
            const QString label = append ? QStringLiteral("Wird angehängt") : QStringLiteral("Neuer Text");
            AutomationService::Confirmation confirmation;
            confirmation.id = QUuid::createUuid();
            confirmation.title = ConfirmationText::Builder()
                                     .own(QStringLiteral("Claude möchte im Auftrag "))
                                     .foreign(entry.assignment.title, limit)
                                     .own(QStringLiteral(" die Seite "))
                                     .foreign(displayTitle, limit)
                                     .own(append ? QStringLiteral(" ergänzen") : QStringLiteral(" schreiben"))
                                     .build();
            // The text is shown within briefingLimit, and the closing sentence says who will see
            // it. The label tells adding to a page from writing it, and the same label heads the
            // detail below.
            confirmation.message = ConfirmationText::Builder()
                                       .own(label + QStringLiteral(": "))
                                       .text(ConfirmationText::longText(*text, briefingLimit))
                                       .own(QStringLiteral(". Das sieht das ganze Team."))
                                       .build();
            confirmation.confirmTitle = append ? QStringLiteral("Ergänzen") : QStringLiteral("Schreiben");
            // full() may give nothing, in which case no detail is attached. It gets the same text
            // and the same limit as the message, so both speak about the same cut.
            if (std::optional<ConfirmationDetail> detail = ConfirmationDetail::full(label, *text, briefingLimit))
                confirmation.details << *detail;
            QPointer<AssignmentService> weak(&assignments);
            // kind and text are taken out of their optionals here, after the checks above have
            // made sure of them. The rest is copied, as the action runs after this continuation
            // has ended.
            confirmation.action = [weak, current, entry, kind = *kind, title, text = *text, append, displayTitle,
                                   tag]() -> QFuture<QString> {
                if (!weak)
                    return failedWith<QString>(
                        std::make_exception_ptr(TeamUIError(QStringLiteral("Quorvel beendet sich gerade."))));
                // The model owns the assignment service: it is still there.
                return performPageWrite(*current, entry, kind, title, text, append, displayTitle, tag);
            };
            // 9.
            fulfil(promise, weakService->proposeConfirmation(std::move(confirmation), *current));
        });
    return promise->future();
}

// ---- look-ups ---------------------------------------------------------------------

QFuture<AssignmentEntry> findEntry(const AutomationArguments& arguments, AutomationModel& model)
{
    // Searches twice at most: first in what is loaded, then once more after reloading the
    // assignment stores. A known title or id is answered without waiting, and one created
    // elsewhere a moment ago is still found.
    const std::optional<QString> reference = arguments.string(QStringLiteral("assignment"));
    if (!reference || reference->isEmpty())
        return QtFuture::makeExceptionalFuture<AssignmentEntry>(
            std::make_exception_ptr(TeamUIError(QStringLiteral("Es fehlt assignment (Titel oder ID)."))));
    AssignmentService& assignments = model.assignments();
    if (std::optional<AssignmentEntry> found = assignments.entryMatching(*reference))
        return QtFuture::makeReadyFuture(*found);
    auto promise = startedPromise<AssignmentEntry>();
    QPointer<AssignmentService> weak(&assignments);
    // The text is copied out of the arguments, because the second search runs after this function
    // has returned.
    const QString text = *reference;
    // If the service is gone by now, the search counts as a miss and ends in the same message as
    // an unknown title.
    continueWith(&assignments, assignments.reloadAll(), promise, [promise, weak, text](const QFuture<void>&) {
        if (weak)
            if (std::optional<AssignmentEntry> found = weak->entryMatching(text))
                return fulfil(promise, *found);
        throw TeamUIError(QStringLiteral("Kein Auftrag „") + text
                          + QStringLiteral("“. list_assignments zeigt Titel und IDs."));
    });
    return promise->future();
}

// Has three outcomes: the entry, an empty optional when the reference fits a team post and no
// assignment, or the error of findEntry(). Callers have to treat the empty optional as "go on with
// the team post" and not as a failure.
QFuture<std::optional<AssignmentEntry>> findEntryOrTeamPost(const AutomationArguments& arguments,
                                                            AutomationModel& model)
{
    auto promise = startedPromise<std::optional<AssignmentEntry>>();
    const std::optional<QString> reference = arguments.string(QStringLiteral("assignment"));
    const std::optional<QString> project = arguments.string(QStringLiteral("project"));
    // Guarded, because findEntry() may wait for a reload and the team service can be gone when it
    // is asked.
    QPointer<TeamService> team(&model.team());
    QFuture<AssignmentEntry> found = findEntry(arguments, model);
    // The future is examined by hand here, since a failure is not the end: it is what leads to the
    // search among the team posts.
    kelvast::whenFinished(&model.assignments(), found,
                          [promise, reference, project, team](QFuture<AssignmentEntry> done) {
                              try {
                                  // The future is finished, so this does not block. It is there to
                                  // throw the stored exception, which takes the code to the catch
                                  // branch.
                                  done.waitForFinished();
                                  fulfil(promise, std::optional<AssignmentEntry>(done.result()));
                              } catch (...) {
                                  // Without a reference there is nothing to search a team post by,
                                  // so the first error stands. A given project is passed on to the
                                  // search.
                                  if (reference && team && team->teamPost(*reference, project))
                                      return fulfil(promise, std::optional<AssignmentEntry>());
                                  fail(promise, std::current_exception());
                              }
                          });
    return promise->future();
}

AssignmentFormat parseFormat(const QString& text)
{
    QStringList words;
    // Walks the formats by number, so delivery has to stay the last one and the values have to
    // follow each other without gaps. A format placed after delivery would be neither accepted nor
    // named in the message.
    for (int i = 0; i <= int(AssignmentFormat::delivery); ++i) {
        const auto format = AssignmentFormat(i);
        if (kelvast::tasks::toString(format) == text)
            return format;
        // Collected on the way: by the time the loop ends without a match, the list is complete
        // for the message.
        words << kelvast::tasks::toString(format);
    }
    throw TeamUIError(QStringLiteral("format muss ") + words.join(QStringLiteral(", ")) + QStringLiteral(" sein."));
}

// Chooses the store in a fixed order: a named project, then a project with the assignee as a
// member, else none, which means solo. A named project that is not connected is an error and does
// not fall back to solo, so the assignment does not land in a place the caller did not ask for.
std::optional<QUuid> resolveProject(const AutomationArguments& arguments, const std::optional<QString>& adventureID,
                                    AutomationModel& model, const QString& tag)
{
    const QList<TeamConnection>& connections = model.team().connections();
    if (const std::optional<QString> project = arguments.string(QStringLiteral("project"))) {
        QStringList names;
        for (const TeamConnection& connection : connections) {
            // The first connection with the name wins, in the order of the connections, with upper
            // and lower case treated alike.
            if (AutomationArguments::equalIgnoringCase(connection.projectName, *project))
                return connection.id;
            names << connection.projectName;
        }
        // Project names come from the teams and are fenced in the message. Without connections it
        // says "keins" as an own word.
        throw TeamUIError(
            QStringLiteral("Kein Projekt „") + *project + QStringLiteral("“. Verbunden: ")
            + (names.isEmpty() ? QStringLiteral("keins") : fenced(names.join(QStringLiteral(", ")), tag)));
    }
    const std::optional<QString> assignee = arguments.string(QStringLiteral("assignee"));
    if (!assignee)
        return std::nullopt;
    // An assignment for the user alone, without a project named, needs no team and stays in the
    // solo store.
    if (meWords().contains(lowered(*assignee)))
        return std::nullopt;
    // The adventure's projects are tried first, so someone who is a member of several projects is
    // found in the fitting one. The members come from the loaded state; a project that is not
    // loaded yet does not match.
    for (const TeamConnection& connection : adventureFirst(connections, adventureID))
        if (matchMember(*assignee, connectionMembers(connection, model)))
            return connection.id;
    // An address that no project knows means the solo store, and resolveAssignee() accepts it
    // there. A bare name could not be resolved there, so it is an error.
    if (assignee->contains(QLatin1Char('@')))
        return std::nullopt;
    throw TeamUIError(QStringLiteral("„") + *assignee
                      + QStringLiteral("“ gehört zu keinem verbundenen Team-Projekt. Mit project wählen oder "
                                       "E-Mail angeben."));
}

// Writes id and name, format, length, lead time and steps, split by " · ". Templates that are not
// built in end with "eigene".
QString templateLine(const AssignmentTemplate& assignmentTemplate)
{
    QStringList parts{assignmentTemplate.id() + QStringLiteral(": ") + assignmentTemplate.name,
                      kelvast::tasks::label(assignmentTemplate.format)};
    if (assignmentTemplate.length)
        parts << assignmentTemplate.length->label();
    parts << QStringLiteral("Vorlauf ") + QString::number(assignmentTemplate.leadDays) + QStringLiteral(" Tage");
    parts << QStringLiteral("Schritte: ") + assignmentTemplate.steps.join(QStringLiteral(", "));
    if (!assignmentTemplate.isBuiltIn)
        parts << QStringLiteral("eigene");
    // Takes out parts without text, such as an empty format label, which would otherwise leave two
    // separators next to each other.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

// Refreshes the team projects first and reloads the assignments after that; the future finishes
// when both are through. Neither step looks at the result of the one before, so a failed refresh
// does not fail the call and the listing goes on with what is loaded.
QFuture<void> readAgain(AutomationModel& model)
{
    // Shared, because both nested callbacks have to hold it and QPromise can't be copied. When the
    // last holder lets go of it unfinished, its destructor cancels the future.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    TeamService& team = model.team();
    QPointer<AssignmentService> weak(&model.assignments());
    kelvast::whenFinished(&team, team.refreshAll(), [promise, weak](const QFuture<void>&) {
        if (!weak)
            return; // dropping the promise cancels the call: Quorvel is ending
        // Started inside the first callback and not next to it, which is what gives the two steps
        // their order.
        kelvast::whenFinished(weak.data(), weak->reloadAll(), [promise](const QFuture<void>&) { promise->finish(); });
    });
    return promise->future();
}

// ---- lines ---------------------------------------------------------------------------

std::optional<AssignmentStatus> statusFromText(const QString& text)
{
    // The exact word has precedence over the label. So both the stored word, such as "posted", and
    // the label a person reads lead to the same status; other text gives no value.
    if (const std::optional<AssignmentStatus> exact = kelvast::tasks::assignmentStatusFromString(text))
        return exact;
    for (const AssignmentStatus status : kelvast::tasks::allAssignmentStatuses)
        if (AutomationArguments::equalIgnoringCase(kelvast::tasks::label(status), text))
            return status;
    return std::nullopt;
}

std::optional<QString> personFilterAddress(const QString& text, AutomationModel& model)
{
    // Me words give no address here, since the user can have a different one in each team. The
    // caller can't tell this from a name without a match.
    if (meWords().contains(lowered(text)))
        return std::nullopt;
    AssignmentService& assignments = model.assignments();
    // The members of the team projects are joined into one list before the search. As
    // matchMember() tries addresses, full names and first words in turn, an address in the last
    // project goes before a first word in the first one.
    QList<TeamMember> members;
    for (const AssignmentScope& scope : assignments.teamScopes())
        members << assignments.members(scope);
    if (const std::optional<TeamMember> member = matchMember(text, members))
        return member->email;
    return std::nullopt;
}

QString assignmentLine(const AssignmentEntry& entry, AutomationModel& model, const QDateTime& now)
{
    // Meant for a single line. With several lines one AssignmentLines object should be kept,
    // because the team post index is built anew for each object.
    return AssignmentLines(model, now).line(entry);
}

// Gives a line for each loaded team post that no assignment stands for. Archived assignments count
// as well, so putting one into the archive does not make its team post appear here as unlinked.
QStringList unlinkedTeamPostLines(const std::optional<QString>& project, AutomationModel& model, const QDateTime& now,
                                  AssignmentLines* assignmentLines)
{
    QSet<QUuid> linked;
    for (const AssignmentEntry& entry : model.assignments().entries()) {
        if (entry.assignment.teamPostID)
            linked.insert(*entry.assignment.teamPostID);
        // A post shared from an assignment carries that assignment's id as its source. That is why
        // assignment ids and team post ids go into one set, and why a post is tested by its own id
        // and by its source.
        linked.insert(entry.assignment.id);
    }
    TeamService& team = model.team();
    QStringList lines;
    for (const TeamConnection& connection : team.connections()) {
        if (project && !AutomationArguments::equalIgnoringCase(connection.projectName, *project))
            continue;
        const std::shared_ptr<const kelvast::team::TeamProjectState> state = team.state(connection);
        // A project without a loaded state has no posts to show and is passed over without an
        // error.
        if (!state)
            continue;
        const kelvast::team::TeamBoard board(state->posts);
        for (const TeamPost& post : board.posts()) {
            if (linked.contains(post.id) || (post.sourcePostID && linked.contains(*post.sourcePostID)))
                continue;
            // With a line writer at hand its formatters are used again; without one the same line
            // is made from model and time.
            lines << QStringLiteral("• ") + connection.projectName + QStringLiteral(": ")
                    + (assignmentLines ? assignmentLines->teamPostLine(post, connection)
                                       : AutomationTeam::teamPostLine(post, connection, model, now));
        }
    }
    return lines;
}

// The time is fixed here, so that the lines of one listing agree on what is overdue. The model is
// held by reference and has to outlive the object. Due dates use the system's zone, post times are
// worked out for the home zone and the system's zone.
AssignmentLines::AssignmentLines(AutomationModel& model, QDateTime now)
    : m_model(model), m_now(std::move(now)), m_dueTexts(QTimeZone::systemTimeZone()),
      m_postTexts(WorkflowStore::homeTimeZone(), QTimeZone::systemTimeZone())
{}

// Returns a reference into the hash, which a later insertion can move. Use it or copy it before
// asking for the next title, as the callers here do.
const QString& AssignmentLines::storeTitle(const AssignmentScope& scope)
{
    auto known = m_titles.find(scope);
    if (known == m_titles.end())
        known = m_titles.insert(scope, m_model.assignments().title(scope));
    return *known;
}

const TeamPost* AssignmentLines::teamPost(const Assignment& assignment)
{
    // The rule of the team service's look-up (by the team post id, else by
    // the post shared from the assignment, the first in the connections'
    // order), over an index made once for all lines.
    if (!m_indexed) {
        // Set before the loop, so the index counts as built even when there are no posts. It is
        // not renewed: posts that arrive later stay unknown to this object, which should therefore
        // not outlive one answer.
        m_indexed = true;
        TeamService& team = m_model.team();
        for (const TeamConnection& connection : team.connections())
            if (const std::shared_ptr<const kelvast::team::TeamProjectState> state = team.state(connection))
                for (const TeamPost& post : state->posts) {
                    // An id that is there already is left alone, so the first connection wins, as
                    // in the direct look-up. Inserting without the test would let the last one
                    // win.
                    if (!m_postsByID.contains(post.id))
                        m_postsByID.insert(post.id, post);
                    if (post.sourcePostID && !m_postsBySource.contains(*post.sourcePostID))
                        m_postsBySource.insert(*post.sourcePostID, post);
                }
    }
    // An id that is not in the index does not end the search; the post shared from the assignment
    // is tried next. The returned pointer leads into the index and holds as long as this object,
    // because the hashes do not change after they are built.
    if (assignment.teamPostID)
        if (const auto found = m_postsByID.constFind(*assignment.teamPostID); found != m_postsByID.cend())
            return &*found;
    const auto shared = m_postsBySource.constFind(assignment.id);
    return shared == m_postsBySource.cend() ? nullptr : &*shared;
}

// The single line form of appendLine(), for callers that need a text of its own. A listing calls
// appendLine() directly and saves the extra text.
QString AssignmentLines::line(const AssignmentEntry& entry)
{
    QString text;
    text.reserve(320);
    appendLine(text, entry);
    return text;
}

QString AssignmentLines::teamPostLine(const TeamPost& post, const TeamConnection& connection)
{
    return AutomationTeam::teamPostLine(post, connection, m_model, m_now, &m_dueTexts, &m_postTexts);
}

// Adds one line to the end of text: title, status, format and person, then the parts that apply,
// last the store and the id. What is already in text stays untouched, so the caller can put a
// bullet in front.
void AssignmentLines::appendLine(QString& text, const AssignmentEntry& entry)
{
    const Assignment& assignment = entry.assignment;
    QString person;
    if (assignment.assignee) {
        // Names are kept per scope, because the same address can read differently in two stores.
        // The first access creates the empty inner hash.
        QHash<QString, QString>& names = m_names[entry.scope];
        auto known = names.constFind(*assignment.assignee);
        if (known == names.cend())
            known = names.insert(*assignment.assignee,
                                 m_model.assignments().personObject(assignment.assignee, entry.scope));
        person = *known;
    } else {
        // Without an assignee there is no address to keep the name under, so the wording is
        // fetched anew.
        person = m_model.assignments().personObject(std::nullopt, entry.scope);
    }
    // The parts are written one after the other into one text, as joining
    // them by " · " would.
    static const QString separator = QStringLiteral(" · ");
    // Belongs to this line and does not ask whether text is empty. In a listing text already holds
    // earlier lines and the bullet, and the first part would otherwise get a separator in front.
    bool first = true;
    // Writes the separator where one is due, then prefix and piece. The views are read during the
    // call and not kept, so temporary strings can be passed in.
    const auto part = [&](QStringView prefix, QStringView piece) {
        if (!first)
            text += separator;
        first = false;
        text += prefix;
        text += piece;
    };
    part({}, assignment.title);
    part({}, kelvast::tasks::label(assignment.status));
    part({}, assignment.formatSummary());
    part(u"für ", person);
    if (assignment.due)
        part(u"bis ", m_dueTexts.weekdayDayMonth(*assignment.due));
    if (assignment.postAt)
        part(u"Post ", m_postTexts.text(*assignment.postAt));
    // Measured against the time given to the constructor, not against the clock.
    if (assignment.isOverdue(m_now))
        part({}, u"überfällig");
    if (const TeamPost* post = teamPost(assignment))
        part(u"Team-Post: ", kelvast::team::label(post->status));
    if (!assignment.material.isEmpty()) {
        // Two empty views write just the separator; the number then goes straight into text. With
        // three files the part reads " · 3 Verweise".
        part({}, {});
        appendCount(text, assignment.material.size());
        text += u" Verweise";
    }
    if (!assignment.versions.isEmpty()) {
        // Opens the part once, and the versions follow inside it with commas, as in "Versionen v1,
        // v2 ✓". Calling part() for each version would put " · " between them.
        part(u"Versionen ", {});
        for (qsizetype v = 0; v < assignment.versions.size(); ++v) {
            const kelvast::tasks::AssignmentVersion& version = assignment.versions[v];
            if (v > 0)
                text += u", ";
            // The version's label, "v" and its number.
            if (version.number >= 0) {
                text += u'v';
                appendCount(text, version.number);
            } else {
                // appendCount() takes no negative number, so such a version is written by its own
                // label.
                text += version.label();
            }
            if (version.approved)
                text += u" ✓";
        }
    }
    if (assignment.adventureID)
        part({}, *assignment.adventureID);
    part({}, storeTitle(entry.scope));
    part(u"ID ", {});
    // Written in the same form as uuidWord() gives, but straight into the line.
    appendUuidWord(text, assignment.id);
}

// ---- team routing ------------------------------------------------------------------

const QStringList& meWords()
{
    // Kept in lower case; callers have to bring a text through lowered() before they look it up.
    static const QStringList words{QStringLiteral("ich"), QStringLiteral("me"), QStringLiteral("mir"),
                                   QStringLiteral("mich"), QStringLiteral("du")};
    return words;
}

// Goes through the list up to three times: by email, by full display name, by first word of the
// name. An earlier way beats a later one wherever the member stands: with "Kamera Eins" before
// "Kamera", the text "kamera" finds the second by its full name.
std::optional<TeamMember> matchMember(const QString& text, const QList<TeamMember>& members)
{
    const QString blanksTrimmed = kelvast::unicode::trimmedSpaces(text);
    const QString address = lowered(kelvast::unicode::trimmed(blanksTrimmed));
    // The text is in lower case and the member's email is taken as it is, so this relies on emails
    // being kept in lower case.
    for (const TeamMember& member : members)
        if (member.email == address)
            return member;
    const QString folded = kelvast::unicode::caseFold(blanksTrimmed);
    for (const TeamMember& member : members)
        if (kelvast::unicode::caseFold(member.displayName) == folded)
            return member;
    // Where several members share a first word, the first in the list is taken. The order of the
    // list handed in therefore decides.
    for (const TeamMember& member : members) {
        const QStringList words = nameWords(member.displayName);
        if (!words.isEmpty() && kelvast::unicode::caseFold(words.first()) == folded)
            return member;
    }
    return std::nullopt;
}

kelvast::ConfirmationText personObjectText(AutomationModel& model, const std::optional<QString>& address,
                                           const AssignmentScope& scope, qsizetype limit)
{
    const QString object = model.assignments().personObject(address, scope);
    kelvast::ConfirmationText::Builder text;
    // personObject() gives either a person's name or a wording of the program, such as one for the
    // user. If it equals personName(), it came from outside and is marked foreign; otherwise it is
    // own text. performCreate() makes the same distinction for its answer.
    if (object == model.assignments().personName(address, scope))
        text.foreign(object, limit);
    else
        text.own(object);
    return text.build();
}

// Turns the assignee argument into an address; no value means nobody is assigned. In a team
// project the person has to be a member, in the solo store a free address is accepted as well.
std::optional<QString> resolveAssignee(const std::optional<QString>& text, const AssignmentScope& scope,
                                       AutomationModel& model, const QString& tag)
{
    if (!text)
        return std::nullopt;
    const QString person = kelvast::unicode::trimmedSpaces(*text);
    if (person.isEmpty())
        return std::nullopt;
    AssignmentService& assignments = model.assignments();
    const bool personal = scope == AssignmentScope::solo();
    if (meWords().contains(lowered(person))) {
        // In the solo store the user is the case without an address, so no value is returned. In a
        // team the user's address there is needed, because others have to see who is meant.
        if (personal)
            return std::nullopt;
        return assignments.myAddress(scope);
    }
    const QList<TeamMember> members = assignments.members(scope);
    if (const std::optional<TeamMember> member = matchMember(person, members))
        return member->email;
    // Limited to the solo store: in a team an address that belongs to no member goes on to the
    // error below. It is put in lower case, as the comparisons elsewhere expect.
    if (personal && person.contains(QLatin1Char('@')))
        return lowered(kelvast::unicode::trimmed(person));
    QString message =
        person + QStringLiteral(" gehört nicht zu ") + fenced(assignments.title(scope), tag) + QLatin1Char('.');
    // The members are named so that the caller can pick a valid one, and left out when none are
    // loaded. They come from the team and are fenced.
    if (!members.isEmpty())
        message += QStringLiteral(" Mitglieder: ") + fenced(membersList(members), tag);
    throw TeamUIError(message);
}

// True when a belongs to the adventure and b does not. For two connections of the same kind it is
// false both ways, as a sort requires of its comparison.
bool adventureFirstOrder(const std::optional<QString>& adventureID, const TeamConnection& a, const TeamConnection& b)
{
    return a.adventureID == adventureID && b.adventureID != adventureID;
}

QList<TeamConnection> adventureFirst(QList<TeamConnection> connections, const std::optional<QString>& adventureID)
{
    // A stable sort keeps the order of the connections within both groups: if Y alone of X, Y, Z
    // belongs to the adventure, the result is Y, X, Z. The list is a copy, so the team service's
    // own order is untouched.
    std::stable_sort(connections.begin(), connections.end(),
                     [&adventureID](const TeamConnection& a, const TeamConnection& b) {
                         return adventureFirstOrder(adventureID, a, b);
                     });
    return connections;
}

// Rewrites the arguments of an assignment tool for the tool that works on a team post. The input
// is left as it is, and keys other than post and status pass through.
JSONValue::Object teamPostArguments(const JSONValue::Object& arguments)
{
    if (arguments.isEmpty())
        return arguments;
    JSONValue::Object result = arguments;
    const QString post = QStringLiteral("post");
    // A post that was sent has precedence; the assignment's reference fills in when there is none.
    if (!result.contains(post))
        if (const JSONValue* assignment = result.find(QStringLiteral("assignment")))
            result.insert(post, *assignment);
    const QString statusKey = QStringLiteral("status");
    if (const JSONValue* status = result.find(statusKey)) {
        // Team posts use other words for three of the statuses, so "readyToPost" becomes "edited".
        // A status outside the table goes on unchanged, and one that is not a string is left
        // alone.
        static const std::pair<const char*, const char*> translations[] = {
            {"inProgress", "inEdit"}, {"readyToPost", "edited"}, {"posted", "published"}};
        if (const std::optional<QString> text = status->stringValue())
            for (const auto& [from, to] : translations)
                if (*text == QLatin1String(from)) {
                    result.insert(statusKey, JSONValue(QString::fromLatin1(to)));
                    break;
                }
    }
    return result;
}

// Says in words who could have written a text, to go with the block around it. A connection that
// is no longer known still counts as a team, under the plain word "Team", and does not turn into
// the local wording.
QString scopeOrigin(const std::optional<QUuid>& connection, AutomationModel& model)
{
    if (!connection)
        return QStringLiteral("auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
            + QStringLiteral(" geschrieben");
    const std::optional<TeamConnection> known = model.team().connection(*connection);
    return QStringLiteral("Team-Projekt „") + (known ? known->projectName : QStringLiteral("Team"))
        + QStringLiteral("“, jedes Mitglied kann schreiben");
}

// ---- material and briefing ---------------------------------------------------------

QList<RelativePath> materialPaths(const AutomationArguments& arguments, const std::optional<QString>& adventureID,
                                  AutomationModel& model)
{
    // Collects from two sources: the paths that were named, then those chosen by rating. Both may
    // be given, and without either the list stays empty.
    QList<RelativePath> paths;
    if (const std::optional<QStringList> named = arguments.strings(QStringLiteral("paths"))) {
        // The paths of the library go into a set once, so a long list of names does not walk
        // through the files again for each one.
        QSet<QString> library;
        for (const kelvast::LibraryFile& file : model.library().files())
            library.insert(file.path.string());
        QStringList missing;
        for (const QString& text : *named) {
            const std::optional<RelativePath> path = RelativePath::strict(text);
            // A text that is no valid relative path is skipped and not reported as missing, as
            // there is no path to name.
            if (!path)
                continue;
            if (library.contains(path->string()))
                paths << *path;
            else
                missing << path->string();
        }
        // One missing file fails the whole call, so no assignment is made with part of its
        // material. The message names the first five: of seven missing paths, two are left out.
        if (!missing.isEmpty())
            throw TeamUIError(QStringLiteral("Nicht in der Bibliothek: ") + missing.mid(0, 5).join(QStringLiteral(", "))
                              + QStringLiteral(". browse zeigt die Pfade."));
    }
    if (const std::optional<qint64> minRating = arguments.integer(QStringLiteral("min_rating"))) {
        // The rating picks from the files of one adventure, so without an adventure there is
        // nothing to choose from.
        if (!adventureID)
            throw TeamUIError(QStringLiteral("min_rating braucht adventure."));
        // The words "photo" and "video" narrow the choice; without a kind, or with another word,
        // no kind is passed on.
        const std::optional<QString> kindText = arguments.string(QStringLiteral("kind"));
        std::optional<kelvast::MediaKind> kind;
        if (kindText == QLatin1String("photo"))
            kind = kelvast::MediaKind::photo;
        else if (kindText == QLatin1String("video"))
            kind = kelvast::MediaKind::video;
        // Brought into range before the cast: a value of 5000000000 becomes 1000, while a direct
        // cast to int would change it into some other number.
        const int rating = int(std::clamp<qint64>(*minRating, -1000, 1000));
        paths << model.assignments().material(*adventureID, rating, kind);
    }
    return paths;
}

ConfirmationText briefingText(const Assignment& assignment)
{
    const QList<ConfirmationText> parts = briefingParts(assignment);
    // Callers test the parts for emptiness to decide whether to show a briefing line, so nothing
    // else may be put in here for a blank briefing.
    if (parts.isEmpty())
        return ConfirmationText();
    return ConfirmationText::joined(parts, QStringLiteral(" "));
}

QList<ConfirmationDetail> briefingDetails(const Assignment& assignment)
{
    QList<ConfirmationDetail> details;
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("Text"), assignment.caption},
        {QStringLiteral("Stimmung"), assignment.briefing.mood},
        {QStringLiteral("Notizen"), assignment.briefing.notes},
    };
    // Labels and limit are those of briefingParts(), so a detail can be matched to the line it
    // belongs to. Fields for which full() gives nothing are left out.
    for (const auto& [label, value] : fields)
        if (std::optional<ConfirmationDetail> detail = ConfirmationDetail::full(label, value, briefingLimit))
            details << *detail;
    return details;
}

// ---- performers ---------------------------------------------------------------------

QFuture<QString> performCreate(AssignmentService& assignments, Assignment assignment, AssignmentScope scope,
                               std::optional<AssignmentTemplate> assignmentTemplate, QString tag)
{
    // The parameters are taken by value and copied into the continuation, since this also runs
    // from a confirmation whose own data may be gone before the write has finished.
    auto promise = startedPromise<QString>();
    QPointer<AssignmentService> weak(&assignments);
    continueWith(&assignments, assignments.create(assignment, scope), promise,
                 [promise, weak, assignment, scope, assignmentTemplate, tag](const QFuture<void>&) {
                     // Store title and person name are read from the service, so without it the
                     // answer can't be worded and the call ends with an error.
                     if (!weak)
                         throw TeamUIError(QStringLiteral("Quorvel beendet sich gerade."));
                     QString text = QStringLiteral("Angelegt: ") + fenced(assignment.title, tag) + QStringLiteral(" (")
                         + fenced(weak->title(scope), tag) + QStringLiteral("), ") + assignment.formatSummary();
                     if (assignmentTemplate)
                         text += QStringLiteral(", Vorlage ") + fenced(assignmentTemplate->name, tag);
                     // The number of files comes from the assignment as it was handed in; an empty
                     // list is said in words and not as "0 Verweise".
                     text += assignment.material.isEmpty() ? QStringLiteral(", noch ohne Material")
                                                           : QStringLiteral(", ")
                             + QString::number(assignment.material.size()) + QStringLiteral(" Verweise");
                     if (assignment.due)
                         text += QStringLiteral(", bis ") + dueText(*assignment.due);
                     // The user and nobody in own words; a name came from outside.
                     const QString person = weak->personObject(assignment.assignee, scope);
                     // A name is fenced, a wording of the program is not. The id at the end is in
                     // upper case, as in the listing, and can be used for the next call.
                     text += QStringLiteral(", für ")
                         + (person == weak->personName(assignment.assignee, scope) ? fenced(person, tag) : person)
                         + QStringLiteral(". ID ") + assignment.id.toString(QUuid::WithoutBraces).toUpper()
                         + QLatin1Char('.');
                     fulfil(promise, text);
                 });
    return promise->future();
}

QFuture<QString> performStatus(AutomationModel& model, AssignmentEntry entry, AssignmentStatus status)
{
    auto promise = startedPromise<QString>();
    AssignmentService& assignments = model.assignments();
    // Writes by id and hands on nothing but the new status. The title in the answer is the one
    // from the look-up, since this step returns no assignment.
    continueWith(&assignments, assignments.setStatus(entry.assignment.id, status), promise,
                 [promise, entry, status](const QFuture<void>&) {
                     fulfil(promise,
                            QStringLiteral("„") + entry.assignment.title + QStringLiteral("“ steht jetzt auf „")
                                + kelvast::tasks::label(status) + QStringLiteral("“."));
                 });
    return promise->future();
}

QFuture<QString> performAssign(AutomationModel& model, AssignmentEntry entry, std::optional<QString> assignee,
                               std::optional<QDateTime> due)
{
    auto promise = startedPromise<QString>();
    AssignmentService& assignments = model.assignments();
    QPointer<AssignmentService> weak(&assignments);
    // The change works on the assignment the service passes in, not on the copy in entry. So it
    // touches assignee and due date alone, and other fields are not set back to what they were at
    // the look-up.
    AssignmentService::Change change = [assignee, due](Assignment& assignment, const QString& me) {
        assignment.assign(assignee, me, QDateTime::currentDateTimeUtc());
        // Without a new due date the old one stays; this function has no way to clear it.
        if (due)
            assignment.due = due;
    };
    const AssignmentScope scope = entry.scope;
    continueWith(&assignments, assignments.update(entry.assignment.id, change), promise,
                 [promise, weak, scope](const QFuture<Assignment>& done) {
                     // The answer speaks from the updated assignment, so a due date that was there
                     // before is named too.
                     const Assignment updated = done.result();
                     const QString person = weak ? weak->personObject(updated.assignee, scope) : QString();
                     fulfil(promise,
                            QStringLiteral("„") + updated.title + QStringLiteral("“ ist jetzt für ") + person
                                + (updated.due ? QStringLiteral(", bis ") + dueText(*updated.due) + QLatin1Char('.')
                                               : QStringLiteral(".")));
                 });
    return promise->future();
}

QFuture<QString> performShotWish(AutomationModel& model, QString text, std::optional<QString> place,
                                 std::optional<QString> adventureID, AssignmentScope scope, QString tag)
{
    AssignmentService& assignments = model.assignments();
    // Fetched before anything is built: when the scope's store can't be reached, the call fails at
    // once and no wish is made.
    const std::optional<kelvast::tasks::AssignmentRepository> repository = assignments.repository(scope);
    if (!repository)
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(TeamUIError(QStringLiteral("Der Ort ist gerade nicht erreichbar."))));
    kelvast::tasks::ShotRequest request(QUuid::createUuid(), text, assignments.myAddress(scope),
                                        QDateTime::currentDateTimeUtc());
    // An empty place is stored as none, so later readers have one case to deal with and not two.
    request.place = (place && !place->isEmpty()) ? place : std::optional<QString>();
    request.adventureID = adventureID;
    auto promise = startedPromise<QString>();
    QPointer<AssignmentService> weak(&assignments);
    // The write goes to a worker thread, with copies of the repository and the wish. The thread
    // touches neither the model nor the service.
    QFuture<void> written = QtConcurrent::run([repository = *repository, request] {
        // A new file under a fresh id: written without precondition.
        repository.create(request);
    });
    continueWith(&assignments, written, promise, [promise, weak, scope, request, text, tag](const QFuture<void>&) {
        if (weak) {
            // The list is fetched now and not before the write, so wishes that came in meanwhile
            // are kept. Adding the new one here makes it show up in the next listing without a
            // reload.
            QList<ShotEntry> shots = weak->shots();
            shots << ShotEntry{scope, request};
            weak->setShots(shots);
        }
        fulfil(promise,
               QStringLiteral("Shot-Wunsch ") + fenced(text, tag)
                   + QStringLiteral(" steht auf der Liste für den nächsten Drehtag."));
    });
    return promise->future();
}

QFuture<QString> performPageWrite(AutomationModel& model, AssignmentEntry entry, PageKind kind,
                                  std::optional<QString> title, QString text, bool append, QString displayTitle,
                                  QString tag)
{
    auto promise = startedPromise<QString>();
    AssignmentService& assignments = model.assignments();
    // The title is passed as the optional it was, so writePage() itself sees whether one was
    // given. The time is taken when the change runs, not when it was proposed, as the user may
    // have agreed much later.
    AssignmentService::Change change = [kind, title, text, append](Assignment& assignment, const QString& me) {
        assignment.writePage(kind, title, text, append, me, QDateTime::currentDateTimeUtc());
    };
    continueWith(&assignments, assignments.update(entry.assignment.id, change), promise,
                 [promise, kind, title, text, append, displayTitle, tag](const QFuture<Assignment>& done) {
                     const Assignment updated = done.result();
                     // Looked up in the updated assignment with the same kind and title as the
                     // write. If it is not found, the answer falls back to the text sent and the
                     // display title.
                     const std::optional<AssignmentPage> page = updated.page(kind, title);
                     // Counts what a reader sees as one character, so an emoji made of several
                     // code units counts once. After appending, the number covers the whole page
                     // and not just the added text.
                     const qsizetype characters = kelvast::unicode::graphemeCount(page ? page->body : text);
                     fulfil(promise,
                            QStringLiteral("Seite ") + fenced(page ? page->title : displayTitle, tag)
                                + QStringLiteral(" im Auftrag ") + fenced(updated.title, tag)
                                + (append ? QStringLiteral(" ergänzt, ") : QStringLiteral(" geschrieben, "))
                                + QString::number(characters) + QStringLiteral(" Zeichen."));
                 });
    return promise->future();
}

QFuture<QString> performPostTime(AutomationModel& model, AssignmentEntry entry, QDateTime postAt,
                                 std::optional<QString> caption, QString postTimeText, std::optional<FollowUp> followUp,
                                 QString tag)
{
    auto promise = startedPromise<QString>();
    AssignmentService& assignments = model.assignments();
    QPointer<AssignmentService> weak(&assignments);
    // Post time and caption go into one change, so they are stored together. Without a caption the
    // old one stays.
    AssignmentService::Change change = [postAt, caption](Assignment& assignment, const QString&) {
        assignment.postAt = postAt;
        if (caption)
            assignment.caption = *caption;
    };
    continueWith(&assignments, assignments.update(entry.assignment.id, change), promise,
                 [promise, weak, postTimeText, followUp, tag](const QFuture<Assignment>& done) {
                     const QString text = fenced(done.result().title, tag) + QStringLiteral(": Posttermin ")
                         + postTimeText + QLatin1Char('.');
                     // Without a further step, or with the service gone, the post time is the
                     // whole answer.
                     if (!followUp || !weak)
                         return fulfil(promise, text);
                     // The further step starts once the update has finished, so it can build on
                     // the stored post time. Its answer is put behind the first one, and the call
                     // still answers once.
                     continueWith(weak.data(), (*followUp)(), promise, [promise, text](const QFuture<QString>& more) {
                         fulfil(promise, text + QLatin1Char(' ') + more.result());
                     });
                 });
    return promise->future();
}

} // namespace quorvel::AutomationAssignments
