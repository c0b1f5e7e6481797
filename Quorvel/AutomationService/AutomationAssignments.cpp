#include "Quorvel/AutomationService/AutomationAssignments.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationPromises.h"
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
#include "workflow/PostTime.h"

#include <QPromise>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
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
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::AssignmentTemplate;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;

using namespace automation_promises;

QString fenced(const QString& text, const QString& tag)
{
    return MCPForeignText::inlineSpan(text, tag);
}

QString dueText(const QDateTime& date)
{
    return kelvast::GermanFormat::weekdayDayMonth(date, QTimeZone::systemTimeZone());
}

QString lowered(const QString& text)
{
    return text.toLower();
}

/// The non-empty pieces of a name split at spaces.
QStringList nameWords(const QString& name)
{
    return name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QList<TeamMember> connectionMembers(const TeamConnection& connection, AutomationModel& model)
{
    const auto state = model.team().state(connection);
    if (!state || !state->project)
        return {};
    return state->project->members;
}

QString membersList(const QList<TeamMember>& members)
{
    QStringList entries;
    for (const TeamMember& member : members)
        entries << (member.displayName.isEmpty() ? member.email : member.displayName) + QStringLiteral(" <")
                       + member.email + QLatin1Char('>');
    return entries.join(QStringLiteral(", "));
}

QList<kelvast::ConfirmationText> briefingParts(const Assignment& assignment)
{
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("Text"), assignment.caption},
        {QStringLiteral("Stimmung"), assignment.briefing.mood},
        {QStringLiteral("Notizen"), assignment.briefing.notes},
    };
    QList<ConfirmationText> parts;
    for (const auto& [label, value] : fields) {
        if (kelvast::unicode::trimmed(value).isEmpty())
            continue;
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
    static const QStringList names{QStringLiteral("create_assignment"), QStringLiteral("list_assignment_templates")};
    return names;
}

AutomationService::GroupHandler group()
{
    return AutomationService::textGroup(
        [](AutomationService& service, AutomationModel& model,
           const AutomationService::CallContext& context) -> QFuture<std::optional<QString>> {
            if (context.name == QLatin1String("create_assignment")) {
                const AutomationArguments arguments(context.arguments);
                return createAssignment(arguments, service, model, context.answerTag)
                    .then(QtFuture::Launch::Sync, [](const QString& text) { return std::optional<QString>(text); });
            }
            if (context.name == QLatin1String("list_assignment_templates"))
                return QtFuture::makeReadyFuture(std::optional<QString>(listAssignmentTemplates(model)));
            return QtFuture::makeReadyFuture(std::optional<QString>());
        });
}

// ---- create_assignment -------------------------------------------------------------

QFuture<QString> createAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag)
{
    return createAssignment(arguments, service, model, tag, kelvast::Calendar::system());
}

QFuture<QString> createAssignment(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag, const kelvast::Calendar& calendar)
{
    try {
        AssignmentService& assignments = model.assignments();
        // 1. title
        const std::optional<QString> sentTitle = arguments.string(QStringLiteral("title"));
        const QString title = sentTitle ? kelvast::unicode::trimmedSpaces(*sentTitle) : QString();
        if (title.isEmpty())
            throw TeamUIError(QStringLiteral("Es fehlt der Titel."));
        // 2. adventure
        const std::optional<QString> adventureID = arguments.string(QStringLiteral("adventure"));
        if (adventureID && !model.library().trip(*adventureID))
            throw TeamUIError(QStringLiteral("Kein Abenteuer „") + *adventureID
                              + QStringLiteral("“. list_adventures zeigt alle IDs."));
        // 3. template
        std::optional<AssignmentTemplate> assignmentTemplate;
        if (const std::optional<QString> key = arguments.string(QStringLiteral("template"))) {
            const kelvast::tasks::TemplateCatalog& catalog = assignments.templates();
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
        const QDateTime now = service.now();
        Assignment assignment;
        if (assignmentTemplate) {
            assignment = assignmentTemplate->makeAssignment(title, due, adventureID, assignee, me, now);
        } else {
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
        assignment.postAt = postAt;
        if (const auto mood = arguments.string(QStringLiteral("mood")))
            assignment.briefing.mood = *mood;
        if (const auto notes = arguments.string(QStringLiteral("notes")))
            assignment.briefing.notes = *notes;
        if (const auto caption = arguments.string(QStringLiteral("caption")))
            assignment.caption = *caption;
        // 13. material
        assignment.addMaterial(materialPaths(arguments, adventureID, model));
        // 14.–15.
        const QString person = assignments.personName(assignment.assignee, scope);
        const bool personal = scope == AssignmentScope::solo();
        const qsizetype limit = ConfirmationText::foreignLimit;

        if (!kelvast::MCPToolPolicy::needsConfirmation(QStringLiteral("create_assignment"), arguments.values(),
                                                       !personal))
            return performCreate(assignments, assignment, scope, assignmentTemplate, tag);

        // 16.–18. the confirmation
        AutomationService::Confirmation confirmation;
        confirmation.id = QUuid::createUuid();
        confirmation.title = ConfirmationText::Builder()
                                 .own(QStringLiteral("Claude möchte "))
                                 .foreign(title, limit)
                                 .own(QStringLiteral(" anlegen, für "))
                                 .foreign(person, limit)
                                 .build();
        QList<ConfirmationText> lines;
        lines << ConfirmationText::Builder()
                     .own(QStringLiteral("Neuer Auftrag in "))
                     .foreign(assignments.title(scope), limit)
                     .own(QStringLiteral(", ") + assignment.formatSummary() + QStringLiteral(", für "))
                     .foreign(person, limit)
                     .own((assignment.due ? QStringLiteral(", bis ") + dueText(*assignment.due) : QString())
                          + QStringLiteral("."))
                     .build();
        if (assignmentTemplate)
            lines << ConfirmationText::Builder()
                         .own(QStringLiteral("Vorlage: "))
                         .foreign(assignmentTemplate->name, limit)
                         .own(QStringLiteral("."))
                         .build();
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
        if (const ConfirmationText briefing = briefingText(assignment); !briefing.parts.isEmpty())
            lines << briefing;
        lines << ConfirmationText(QStringLiteral("Das sieht das ganze Team."));
        confirmation.message = ConfirmationText::joined(lines, QStringLiteral("\n"));
        confirmation.confirmTitle = QStringLiteral("Anlegen");
        confirmation.details = briefingDetails(assignment);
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
        return QtFuture::makeExceptionalFuture<QString>(std::current_exception());
    }
}

QString listAssignmentTemplates(AutomationModel& model)
{
    QStringList lines;
    for (const AssignmentTemplate& assignmentTemplate : model.assignments().templates().all())
        lines << templateLine(assignmentTemplate);
    return lines.join(QLatin1Char('\n'));
}

// ---- look-ups ---------------------------------------------------------------------

QFuture<AssignmentEntry> findEntry(const AutomationArguments& arguments, AutomationModel& model)
{
    const std::optional<QString> reference = arguments.string(QStringLiteral("assignment"));
    if (!reference || reference->isEmpty())
        return QtFuture::makeExceptionalFuture<AssignmentEntry>(
            std::make_exception_ptr(TeamUIError(QStringLiteral("Es fehlt assignment (Titel oder ID)."))));
    AssignmentService& assignments = model.assignments();
    if (std::optional<AssignmentEntry> found = assignments.entryMatching(*reference))
        return QtFuture::makeReadyFuture(*found);
    auto promise = startedPromise<AssignmentEntry>();
    QPointer<AssignmentService> weak(&assignments);
    const QString text = *reference;
    continueWith(&assignments, assignments.reloadAll(), promise, [promise, weak, text](const QFuture<void>&) {
        if (weak)
            if (std::optional<AssignmentEntry> found = weak->entryMatching(text))
                return fulfil(promise, *found);
        throw TeamUIError(QStringLiteral("Kein Auftrag „") + text
                          + QStringLiteral("“. list_assignments zeigt Titel und IDs."));
    });
    return promise->future();
}

QFuture<std::optional<AssignmentEntry>> findEntryOrTeamPost(const AutomationArguments& arguments,
                                                            AutomationModel& model)
{
    auto promise = startedPromise<std::optional<AssignmentEntry>>();
    const std::optional<QString> reference = arguments.string(QStringLiteral("assignment"));
    const std::optional<QString> project = arguments.string(QStringLiteral("project"));
    QPointer<TeamService> team(&model.team());
    QFuture<AssignmentEntry> found = findEntry(arguments, model);
    kelvast::whenFinished(&model.assignments(), found,
                          [promise, reference, project, team](QFuture<AssignmentEntry> done) {
                              try {
                                  done.waitForFinished();
                                  fulfil(promise, std::optional<AssignmentEntry>(done.result()));
                              } catch (...) {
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
    for (int i = 0; i <= int(AssignmentFormat::delivery); ++i) {
        const auto format = AssignmentFormat(i);
        if (kelvast::tasks::toString(format) == text)
            return format;
        words << kelvast::tasks::toString(format);
    }
    throw TeamUIError(QStringLiteral("format muss ") + words.join(QStringLiteral(", ")) + QStringLiteral(" sein."));
}

std::optional<QUuid> resolveProject(const AutomationArguments& arguments, const std::optional<QString>& adventureID,
                                    AutomationModel& model, const QString& tag)
{
    const QList<TeamConnection>& connections = model.team().connections();
    if (const std::optional<QString> project = arguments.string(QStringLiteral("project"))) {
        QStringList names;
        for (const TeamConnection& connection : connections) {
            if (AutomationArguments::equalIgnoringCase(connection.projectName, *project))
                return connection.id;
            names << connection.projectName;
        }
        throw TeamUIError(QStringLiteral("Kein Projekt „") + *project + QStringLiteral("“. Verbunden: ")
                          + (names.isEmpty() ? QStringLiteral("keins") : fenced(names.join(QStringLiteral(", ")), tag)));
    }
    const std::optional<QString> assignee = arguments.string(QStringLiteral("assignee"));
    if (!assignee)
        return std::nullopt;
    if (meWords().contains(lowered(*assignee)))
        return std::nullopt;
    for (const TeamConnection& connection : adventureFirst(connections, adventureID))
        if (matchMember(*assignee, connectionMembers(connection, model)))
            return connection.id;
    if (assignee->contains(QLatin1Char('@')))
        return std::nullopt;
    throw TeamUIError(QStringLiteral("„") + *assignee
                      + QStringLiteral("“ gehört zu keinem verbundenen Team-Projekt. Mit project wählen oder "
                                       "E-Mail angeben."));
}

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
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" · "));
}

// ---- team routing ------------------------------------------------------------------

const QStringList& meWords()
{
    static const QStringList words{QStringLiteral("ich"), QStringLiteral("me"), QStringLiteral("mir"),
                                   QStringLiteral("mich"), QStringLiteral("du")};
    return words;
}

std::optional<TeamMember> matchMember(const QString& text, const QList<TeamMember>& members)
{
    const QString blanksTrimmed = kelvast::unicode::trimmedSpaces(text);
    const QString address = lowered(kelvast::unicode::trimmed(blanksTrimmed));
    for (const TeamMember& member : members)
        if (member.email == address)
            return member;
    const QString folded = kelvast::unicode::caseFold(blanksTrimmed);
    for (const TeamMember& member : members)
        if (kelvast::unicode::caseFold(member.displayName) == folded)
            return member;
    for (const TeamMember& member : members) {
        const QStringList words = nameWords(member.displayName);
        if (!words.isEmpty() && kelvast::unicode::caseFold(words.first()) == folded)
            return member;
    }
    return std::nullopt;
}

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
        if (personal)
            return std::nullopt;
        return assignments.myAddress(scope);
    }
    const QList<TeamMember> members = assignments.members(scope);
    if (const std::optional<TeamMember> member = matchMember(person, members))
        return member->email;
    if (personal && person.contains(QLatin1Char('@')))
        return lowered(kelvast::unicode::trimmed(person));
    QString message = person + QStringLiteral(" gehört nicht zu ") + fenced(assignments.title(scope), tag)
        + QLatin1Char('.');
    if (!members.isEmpty())
        message += QStringLiteral(" Mitglieder: ") + fenced(membersList(members), tag);
    throw TeamUIError(message);
}

bool adventureFirstOrder(const std::optional<QString>& adventureID, const TeamConnection& a, const TeamConnection& b)
{
    return a.adventureID == adventureID && b.adventureID != adventureID;
}

QList<TeamConnection> adventureFirst(QList<TeamConnection> connections, const std::optional<QString>& adventureID)
{
    std::stable_sort(connections.begin(), connections.end(),
                     [&adventureID](const TeamConnection& a, const TeamConnection& b) {
                         return adventureFirstOrder(adventureID, a, b);
                     });
    return connections;
}

JSONValue::Object teamPostArguments(const JSONValue::Object& arguments)
{
    if (arguments.isEmpty())
        return arguments;
    JSONValue::Object result = arguments;
    const QString post = QStringLiteral("post");
    if (!result.contains(post))
        if (const JSONValue* assignment = result.find(QStringLiteral("assignment")))
            result.insert(post, *assignment);
    const QString statusKey = QStringLiteral("status");
    if (const JSONValue* status = result.find(statusKey)) {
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
    QList<RelativePath> paths;
    if (const std::optional<QStringList> named = arguments.strings(QStringLiteral("paths"))) {
        QSet<QString> library;
        for (const kelvast::LibraryFile& file : model.library().files())
            library.insert(file.path.string());
        QStringList missing;
        for (const QString& text : *named) {
            const std::optional<RelativePath> path = RelativePath::strict(text);
            if (!path)
                continue;
            if (library.contains(path->string()))
                paths << *path;
            else
                missing << path->string();
        }
        if (!missing.isEmpty())
            throw TeamUIError(QStringLiteral("Nicht in der Bibliothek: ") + missing.mid(0, 5).join(QStringLiteral(", "))
                              + QStringLiteral(". browse zeigt die Pfade."));
    }
    if (const std::optional<qint64> minRating = arguments.integer(QStringLiteral("min_rating"))) {
        if (!adventureID)
            throw TeamUIError(QStringLiteral("min_rating braucht adventure."));
        const std::optional<QString> kindText = arguments.string(QStringLiteral("kind"));
        std::optional<kelvast::MediaKind> kind;
        if (kindText == QLatin1String("photo"))
            kind = kelvast::MediaKind::photo;
        else if (kindText == QLatin1String("video"))
            kind = kelvast::MediaKind::video;
        const int rating = int(std::clamp<qint64>(*minRating, -1000, 1000));
        paths << model.assignments().material(*adventureID, rating, kind);
    }
    return paths;
}

ConfirmationText briefingText(const Assignment& assignment)
{
    const QList<ConfirmationText> parts = briefingParts(assignment);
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
    for (const auto& [label, value] : fields)
        if (std::optional<ConfirmationDetail> detail = ConfirmationDetail::full(label, value, briefingLimit))
            details << *detail;
    return details;
}

// ---- performers ---------------------------------------------------------------------

QFuture<QString> performCreate(AssignmentService& assignments, Assignment assignment, AssignmentScope scope,
                               std::optional<AssignmentTemplate> assignmentTemplate, QString tag)
{
    auto promise = startedPromise<QString>();
    QPointer<AssignmentService> weak(&assignments);
    continueWith(&assignments, assignments.create(assignment, scope), promise,
                 [promise, weak, assignment, scope, assignmentTemplate, tag](const QFuture<void>&) {
                     if (!weak)
                         throw TeamUIError(QStringLiteral("Quorvel beendet sich gerade."));
                     QString text = QStringLiteral("Angelegt: ") + fenced(assignment.title, tag)
                         + QStringLiteral(" (") + fenced(weak->title(scope), tag) + QStringLiteral("), ")
                         + assignment.formatSummary();
                     if (assignmentTemplate)
                         text += QStringLiteral(", Vorlage ") + fenced(assignmentTemplate->name, tag);
                     text += assignment.material.isEmpty()
                         ? QStringLiteral(", noch ohne Material")
                         : QStringLiteral(", ") + QString::number(assignment.material.size())
                             + QStringLiteral(" Verweise");
                     if (assignment.due)
                         text += QStringLiteral(", bis ") + dueText(*assignment.due);
                     text += QStringLiteral(", für ") + fenced(weak->personName(assignment.assignee, scope), tag)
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
    continueWith(&assignments, assignments.setStatus(entry.assignment.id, status), promise,
                 [promise, entry, status](const QFuture<void>&) {
                     fulfil(promise, QStringLiteral("„") + entry.assignment.title
                                         + QStringLiteral("“ steht jetzt auf „") + kelvast::tasks::label(status)
                                         + QStringLiteral("“."));
                 });
    return promise->future();
}

QFuture<QString> performAssign(AutomationModel& model, AssignmentEntry entry, std::optional<QString> assignee,
                               std::optional<QDateTime> due)
{
    auto promise = startedPromise<QString>();
    AssignmentService& assignments = model.assignments();
    QPointer<AssignmentService> weak(&assignments);
    AssignmentService::Change change = [assignee, due](Assignment& assignment, const QString& me) {
        assignment.assign(assignee, me, QDateTime::currentDateTimeUtc());
        if (due)
            assignment.due = due;
    };
    const AssignmentScope scope = entry.scope;
    continueWith(&assignments, assignments.update(entry.assignment.id, change), promise,
                 [promise, weak, scope](const QFuture<Assignment>& done) {
                     const Assignment updated = done.result();
                     const QString person = weak ? weak->personName(updated.assignee, scope) : QString();
                     fulfil(promise, QStringLiteral("„") + updated.title + QStringLiteral("“ ist jetzt für ") + person
                                         + (updated.due ? QStringLiteral(", bis ") + dueText(*updated.due)
                                                              + QLatin1Char('.')
                                                        : QStringLiteral(".")));
                 });
    return promise->future();
}

QFuture<QString> performShotWish(AutomationModel& model, QString text, std::optional<QString> place,
                                 std::optional<QString> adventureID, AssignmentScope scope, QString tag)
{
    AssignmentService& assignments = model.assignments();
    const std::optional<kelvast::tasks::AssignmentRepository> repository = assignments.repository(scope);
    if (!repository)
        return QtFuture::makeExceptionalFuture<QString>(
            std::make_exception_ptr(TeamUIError(QStringLiteral("Der Ort ist gerade nicht erreichbar."))));
    kelvast::tasks::ShotRequest request(QUuid::createUuid(), text, assignments.myAddress(scope),
                                        QDateTime::currentDateTimeUtc());
    request.place = (place && !place->isEmpty()) ? place : std::optional<QString>();
    request.adventureID = adventureID;
    auto promise = startedPromise<QString>();
    QPointer<AssignmentService> weak(&assignments);
    QFuture<void> written = QtConcurrent::run([repository = *repository, request] {
        // A new file under a fresh id: written without precondition.
        repository.create(request);
    });
    continueWith(&assignments, written, promise, [promise, weak, scope, request, text, tag](const QFuture<void>&) {
        if (weak) {
            QList<ShotEntry> shots = weak->shots();
            shots << ShotEntry{scope, request};
            weak->setShots(shots);
        }
        fulfil(promise, QStringLiteral("Shot-Wunsch ") + fenced(text, tag)
                            + QStringLiteral(" steht auf der Liste für den nächsten Drehtag."));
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
    AssignmentService::Change change = [postAt, caption](Assignment& assignment, const QString&) {
        assignment.postAt = postAt;
        if (caption)
            assignment.caption = *caption;
    };
    continueWith(&assignments, assignments.update(entry.assignment.id, change), promise,
                 [promise, weak, postTimeText, followUp, tag](const QFuture<Assignment>& done) {
                     const QString text = fenced(done.result().title, tag) + QStringLiteral(": Posttermin ")
                         + postTimeText + QLatin1Char('.');
                     if (!followUp || !weak)
                         return fulfil(promise, text);
                     continueWith(weak.data(), (*followUp)(), promise, [promise, text](const QFuture<QString>& more) {
                         fulfil(promise, text + QLatin1Char(' ') + more.result());
                     });
                 });
    return promise->future();
}

} // namespace quorvel::AutomationAssignments
