/*
 * Answers tool requests about team posts: it words listings of open work and turns a wish to set a
 * status, assign or schedule into a change of the post. A request first finds its post, in memory
 * or after a refresh, then builds a confirmation, and askOrRun decides whether that runs at once
 * or is put to the user. The confirmed action goes through writeTeamPost, which changes the record
 * off the GUI thread, puts the result into the team state and only then lets the answer be worded.
 * The perform functions enter the same writers directly, without a question. Futures carry both
 * answers and errors, and weak pointers guard the steps that may come after a service is gone.
 */
#include "Quorvel/AutomationService/AutomationTeam.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationAssignments.h"
#include "Quorvel/AutomationService/AutomationPromises.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "KelvastCloud/TeamUIError.h"
#include "core/Calendar.h"
#include "core/GermanFormat.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "mcp/MCPForeignText.h"
#include "mcp/MCPToolPolicy.h"
#include "team/TeamRepository.h"
#include "workflow/PostTime.h"

#include <QPointer>
#include <QStringList>
#include <QTimeZone>

#include <exception>
#include <memory>
#include <variant>

namespace quorvel::AutomationTeam {

namespace detail_AutomationTeam {

using kelvast::ConfirmationDetail;
using kelvast::ConfirmationText;
using kelvast::MCPForeignText;
using kelvast::TeamUIError;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;
using kelvast::team::TeamPlatform;
using kelvast::team::TeamPost;
using kelvast::team::TeamPostStatus;
using ToolError = AutomationService::ToolError;

using namespace automation_promises;

// QUuid writes lower-case letters, so the word is raised to upper case here, without braces.
QString uuidWord(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Falls back step by step: „niemand“ without an assignee, the member's display name, the member's
// email when that name is empty, and the stored assignee itself when the team knows no such
// member.
QString inCharge(const TeamPost& post, const TeamConnection& connection, AutomationModel& model)
{
    if (!post.assignee)
        return QStringLiteral("niemand");
    if (const std::optional<kelvast::team::TeamMember> member = model.team().member(post.assignee, connection))
        return member->displayName.isEmpty() ? member->email : member->displayName;
    return *post.assignee;
}

// ---- team posts ------------------------------------------------------------------

constexpr qsizetype foreignLimit = ConfirmationText::foreignLimit;
/// The limit of a caption shown in a question.
constexpr qsizetype captionLimit = 280;

// Wraps text written by others for use inside a sentence. Callers pass the same tag for all parts
// of one answer, such as the post's title and the member's name in assignOn.
QString fenced(const QString& text, const QString& tag)
{
    return MCPForeignText::inlineSpan(text, tag);
}

// Due days are read in the system's time zone, unlike publishing times, which use the workflow
// store's home time zone.
QString dueText(const QDateTime& date)
{
    return kelvast::GermanFormat::weekdayDayMonth(date, QTimeZone::systemTimeZone());
}

// Keeps the order of the list; an empty list gives an empty text.
QString platformWords(const QList<TeamPlatform>& platforms)
{
    QStringList words;
    for (TeamPlatform platform : platforms)
        words << kelvast::team::label(platform);
    return words.join(QStringLiteral(", "));
}

QString signedOutSentence()
{
    return QStringLiteral("Das Konto ist nicht angemeldet.");
}

QString endingSentence()
{
    return QStringLiteral("Quorvel beendet sich gerade.");
}

/// The wanted status of a status text: a file word exactly, else the first
/// German word equal to it ignoring letter case.
std::optional<TeamPostStatus> wantedStatus(const QString& text)
{
    // Writing the parsed status back and comparing it with the text makes this match exact,
    // whatever else the parser may accept. A text that differs from the file word, even in letter
    // case, has to pass the label search below.
    if (const std::optional<TeamPostStatus> raw = kelvast::team::teamPostStatusFromString(text);
        raw && kelvast::team::toString(*raw) == text)
        return raw;
    for (TeamPostStatus status : kelvast::team::allTeamPostStatuses)
        if (AutomationArguments::equalIgnoringCase(kelvast::team::label(status), text))
            return status;
    return std::nullopt;
}

/// A change applied to the post as read from its file, by the acting
/// member (my address). It may run more than once (a conflicting writer
/// makes the repository read again), so it depends on nothing but the post
/// it is given and the values it holds.
using PostChange = std::function<void(TeamPost& post, const QString& me)>;

/// The steps every confirmed change takes: the connection's repository and
/// my address, the read-modify-write off the GUI thread, then the written
/// post in the team state at once. The future carries the written post or
/// the error of the step that failed (the change's own error unchanged).
QFuture<TeamPost> writeTeamPost(TeamService& team, const TeamConnection& connection, const QUuid& postID,
                                PostChange change)
{
    // Repository and address are fetched before any work starts, so a signed-out account ends in a
    // failed future and nothing is written. The shared pointer keeps the repository alive for the
    // task, even if the team service goes away meanwhile.
    const std::shared_ptr<const kelvast::team::TeamRepository> repository = team.repository(connection);
    if (!repository)
        return failedWith<TeamPost>(std::make_exception_ptr(TeamUIError(signedOutSentence())));
    const std::optional<QString> me = team.myEmail(connection);
    if (!me)
        return failedWith<TeamPost>(std::make_exception_ptr(TeamUIError(signedOutSentence())));
    using Written = std::variant<TeamPost, std::exception_ptr>;
    auto promise = startedPromise<TeamPost>();
    const QString email = *me;
    const QUuid connectionID = connection.id;
    QPointer<TeamService> weak(&team);
    // The worker gets copies only and never touches the team service, which belongs to the GUI
    // thread. The handler below runs with the service as its context and brings the result back.
    kelvast::whenFinished(
        &team,
        kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                             [repository, postID, email, change](const kelvast::DetachedStop&) -> Written {
                                 try {
                                     return repository->update(postID,
                                                               [&](TeamPost& record) { change(record, email); });
                                 } catch (...) {
                                     // The error travels as a value in the variant, so the handler
                                     // can tell it from a written post and pass on the very same
                                     // exception, for example the ToolError that publishedOn
                                     // throws.
                                     return std::current_exception();
                                 }
                             }),
        [promise, weak, connectionID](const QFuture<Written>& done) {
            // A cancelled task may have left no result, and reading one that does not exist is not
            // allowed. This check must stay ahead of done.result().
            if (done.isCanceled() || done.resultCount() == 0)
                return fail(promise, std::make_exception_ptr(TeamUIError(endingSentence())));
            const Written written = done.result();
            if (const std::exception_ptr* error = std::get_if<std::exception_ptr>(&written))
                return fail(promise, *error);
            const TeamPost& post = std::get<TeamPost>(written);
            // The team state is updated before the promise is fulfilled, so whoever waits for the
            // answer already finds the new post there. If the service is gone the write has still
            // happened, and the answer still reports it.
            if (weak)
                weak->applyLocally(post, connectionID);
            fulfil(promise, post);
        });
    return promise->future();
}

/// The written post's answer, worded on the GUI thread while the team
/// service lives.
template <typename Word>
QFuture<QString> writeAndWord(TeamService& team, const TeamConnection& connection, const QUuid& postID,
                              PostChange change, Word word)
{
    auto promise = startedPromise<QString>();
    // done.result() rethrows the error of a failed write, so `word` runs only for a post that was
    // really written. It gets the post as stored, not the copy the question was built from.
    continueWith(&team, writeTeamPost(team, connection, postID, std::move(change)), promise,
                 [promise, word](const QFuture<TeamPost>& done) { fulfil(promise, word(done.result())); });
    return promise->future();
}

QFuture<QString> moveOn(TeamService& team, const TeamPost& post, const TeamConnection& connection,
                        TeamPostStatus status, const QString& tag)
{
    // The time is taken once, outside the change. If the repository has to run the change again
    // after a conflict, the record gets the same time stamp as on the first try.
    const QDateTime at = QDateTime::currentDateTimeUtc();
    return writeAndWord(
        team, connection, post.id, [status, at](TeamPost& record, const QString& me) { record.move(status, me, at); },
        [tag](const TeamPost& written) {
            return fenced(written.title, tag) + QStringLiteral(" steht jetzt auf „")
                + kelvast::team::label(written.status) + QStringLiteral("“.");
        });
}

// Notes a post as published, provided its status is still the one the user saw. The status and
// platforms seen come from the moment the question was built, not from the record now being
// changed.
QFuture<QString> publishedOn(TeamService& team, const TeamPost& post, const TeamConnection& connection,
                             TeamPostStatus seenStatus, const QList<TeamPlatform>& seenPlatforms, const QString& tag)
{
    const QDateTime at = QDateTime::currentDateTimeUtc();
    return writeAndWord(
        team, connection, post.id,
        [seenStatus, seenPlatforms, at](TeamPost& record, const QString& me) {
            // The comparison sits inside the change, so it tests the record as just read and is
            // repeated if the repository reads again. Were it done before the write, another
            // member's change in between would slip through. Throwing leaves the record unwritten.
            if (record.status != seenStatus)
                throw ToolError(QStringLiteral("Der Post hat sich inzwischen geändert. Nichts vermerkt."));
            // The channel of the hand-over as read: planning withdraws it.
            const QString channel = record.handover ? record.handover->channel : QStringLiteral("Claude");
            // An edited post is planned first, with `at` as both the publishing time and the time
            // stamp, on the platforms shown in the question, and is then published. Other statuses
            // go straight to publish().
            if (seenStatus == TeamPostStatus::edited)
                record.schedule(at, seenPlatforms, me, at);
            record.publish(channel, me, at);
        },
        [tag](const TeamPost& written) {
            return fenced(written.title, tag) + QStringLiteral(" ist als veröffentlicht vermerkt.");
        });
}

// Assigns the post to a member already found in the team. Without a due date the empty optional
// goes to assign() as it is, and the answer ends after „zugewiesen“; with one, the day follows.
QFuture<QString> assignOn(TeamService& team, const TeamPost& post, const TeamConnection& connection,
                          const TeamMember& member, const std::optional<QDateTime>& due, const QString& tag)
{
    const QDateTime at = QDateTime::currentDateTimeUtc();
    return writeAndWord(
        team, connection, post.id,
        [member, due, at](TeamPost& record, const QString& me) { record.assign(member, due, me, at); },
        [tag, member, due](const TeamPost& written) {
            return fenced(written.title, tag) + QStringLiteral(" ist ") + fenced(member.name(), tag)
                + QStringLiteral(" zugewiesen")
                + (due ? QStringLiteral(", fällig ") + dueText(*due) + QLatin1Char('.') : QStringLiteral("."));
        });
}

// Plans the post and, if a caption is given, replaces its text in the same write; nullopt leaves
// the text alone. timeText arrives ready-made, so the answer repeats the time from the question,
// while the platforms are read from the written post.
QFuture<QString> scheduleOn(TeamService& team, const TeamPost& post, const TeamConnection& connection,
                            const std::optional<QString>& caption, const QDateTime& publishAt,
                            const QList<TeamPlatform>& platforms, const QString& timeText, const QString& tag)
{
    const QDateTime at = QDateTime::currentDateTimeUtc();
    return writeAndWord(
        team, connection, post.id,
        [caption, publishAt, platforms, at](TeamPost& record, const QString& me) {
            // Both or neither: a plan the post refuses throws, and the
            // repository then writes nothing, the caption included.
            if (caption)
                record.caption = *caption;
            record.schedule(publishAt, platforms, me, at);
        },
        [tag, timeText](const TeamPost& written) {
            return fenced(written.title, tag) + QStringLiteral(" ist geplant: ") + timeText + QStringLiteral(", ")
                + platformWords(written.platforms) + QStringLiteral(". Gepostet wird nur, wenn dann Quorvel auf einem ")
                + kelvast::PlatformWords::word(QStringLiteral("Mac")) + QStringLiteral(" im Team läuft.");
        });
}

/// A confirmed change: it runs while the team service lives.
template <typename Run> std::function<QFuture<QString>()> teamAction(TeamService& team, Run run)
{
    // The action may be called long after the question was built, when the user answers it. It
    // therefore holds the service weakly and looks again at each call; without a service it gives
    // the ending sentence as an error.
    QPointer<TeamService> weak(&team);
    return [weak, run]() -> QFuture<QString> {
        if (!weak)
            return failedWith<QString>(std::make_exception_ptr(TeamUIError(endingSentence())));
        return run(*weak);
    };
}

/// Asks the user unless the tool's policy lets the change run at once.
QFuture<QString> askOrRun(const QString& tool, const AutomationArguments& arguments, AutomationService& service,
                          AutomationModel& model, AutomationService::Confirmation confirmation)
{
    // Without a question the future carries the outcome of the change itself. Otherwise it is
    // ready at once and holds what proposeConfirmation answers, while the change waits in the
    // confirmation's action.
    if (!kelvast::MCPToolPolicy::needsConfirmation(tool, arguments.values(), true))
        return confirmation.action();
    return QtFuture::makeReadyFuture(service.proposeConfirmation(std::move(confirmation), model));
}

/// Resolves the team post, then hands it to `next` on the GUI thread while
/// the team service, the automation service and the model live (the model
/// owns both services).
template <typename R, typename Next>
QFuture<R> withTeamPost(const AutomationArguments& arguments, AutomationService& service, AutomationModel& model,
                        Next next)
{
    // One promise covers both stages, finding the post and whatever `next` does with it, so an
    // error in either reaches the caller through the same future.
    auto promise = startedPromise<R>();
    QPointer<AutomationService> weakService(&service);
    AutomationModel* current = &model;
    continueWith(&model.team(), resolveTeamPost(arguments, model), promise,
                 [promise, weakService, current, next](const QFuture<TeamTarget>& done) {
                     if (!weakService)
                         throw TeamUIError(endingSentence());
                     // Rethrows the error of a post that was not found, so `next` runs only with a
                     // resolved target.
                     const TeamTarget target = done.result();
                     // The second stage hangs on the automation service instead of the team
                     // service. The plain model pointer may be used because the model owns the
                     // service just checked.
                     continueWith(weakService.data(), next(target, *weakService, *current), promise,
                                  [promise](const QFuture<R>& answered) { fulfil(promise, answered.result()); });
                 });
    return promise->future();
}

/// The question's "Claude möchte <title>" opening.
ConfirmationText::Builder claudeWants(const TeamPost& post)
{
    // The builder keeps the app's own words apart from foreign ones: the title is foreign text and
    // is held to foreignLimit. Callers append the rest of the sentence before they build it.
    ConfirmationText::Builder builder;
    builder.own(QStringLiteral("Claude möchte ")).foreign(post.title, foreignLimit);
    return builder;
}

} // namespace detail_AutomationTeam

using namespace detail_AutomationTeam;

// Names where listed text comes from, for the blocks in myWorkOverview.
QString listingOrigin()
{
    return QStringLiteral("solo auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac"))
        + QStringLiteral(" oder aus Team-Projekten, dort kann jedes Mitglied schreiben");
}

// Builds one line for a post, its parts joined by „ · “. Title, status, kind, person in charge and
// ID are always there, the others only when set. The two formatter pointers may be null, and the
// date is then formatted directly. Nothing is fenced here, so that is left to whoever shows the
// line.
QString teamPostLine(const TeamPost& post, const TeamConnection& connection, AutomationModel& model,
                     const QDateTime& now, kelvast::GermanFormat::DateTexts* dueTexts,
                     kelvast::PostTimeTexts* postTexts)
{
    QStringList parts{post.title, kelvast::team::label(post.status), post.kindLine(),
                      QStringLiteral("zuständig: ") + inCharge(post, connection, model)};
    if (post.due)
        parts << QStringLiteral("fällig ")
                + (dueTexts ? dueTexts->weekdayDayMonth(*post.due)
                            : kelvast::GermanFormat::weekdayDayMonth(*post.due, QTimeZone::systemTimeZone()));
    // The publishing time is shown in the home time zone, the due day above in the system's, so
    // the two may differ in zone within one line.
    if (post.scheduled)
        parts << QStringLiteral("Termin ")
                + (postTexts ? postTexts->text(*post.scheduled)
                             : kelvast::postTimeText(*post.scheduled, WorkflowStore::homeTimeZone()));
    if (post.handover)
        parts << QStringLiteral("an ") + post.handover->channel + QStringLiteral(" übergeben, Bestätigung fehlt");
    // `now` comes from the caller, so all lines of one listing can be judged against the same
    // moment.
    if (post.isOverdue(now))
        parts << QStringLiteral("überfällig");
    parts << QStringLiteral("ID ") + uuidWord(post.id);
    return parts.join(QStringLiteral(" · "));
}

// Reads the assignments again, then lists what is open for the user: own assignments first, then
// team posts without one. Each kind gets its own section, and a section without entries is left
// out.
QFuture<QString> myWorkOverview(AutomationService& service, AutomationModel& model, const QString& tag)
{
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weakService(&service);
    AssignmentService& assignments = model.assignments();
    // The model owns both services: while the one that carries the
    // continuation lives, so does the model.
    AutomationModel* current = &model;
    // The continuation does not look at the finished future. It words whatever the assignment
    // service holds by then.
    continueWith(&assignments, AutomationAssignments::readAgain(model), promise,
                 [promise, weakService, current, tag](const QFuture<void>&) {
                     // The service's clock is preferred, so the listing goes by the same time as
                     // the rest of the service. The system clock stands in when the service is
                     // gone.
                     const QDateTime now = weakService ? weakService->now() : QDateTime::currentDateTimeUtc();
                     AssignmentService& assignments = current->assignments();
                     AutomationAssignments::AssignmentLines lines(*current, now);
                     QStringList mine;
                     for (const AssignmentEntry& entry : assignments.myWork())
                         mine << QStringLiteral("• ") + lines.line(entry);
                     QStringList posts;
                     for (const auto& [connection, post] : assignments.teamPosts())
                         posts << QStringLiteral("• ") + connection.projectName + QStringLiteral(": ")
                                 + lines.teamPostLine(post, connection);
                     // This sentence needs both lists to be empty. With only one empty, the answer
                     // consists of the other section alone.
                     if (mine.isEmpty() && posts.isEmpty())
                         return fulfil(promise, QStringLiteral("Nichts für dich offen."));
                     QStringList sections;
                     // The heading is the app's own wording and stays outside the block; the lines
                     // hold titles and names written by others and go inside, together with their
                     // origin and the tag.
                     if (!mine.isEmpty())
                         sections << QStringLiteral("Aufträge für dich:\n")
                                 + MCPForeignText::block(mine.join(QLatin1Char('\n')), QStringLiteral("Aufträge"),
                                                         std::nullopt, listingOrigin(), tag);
                     if (!posts.isEmpty())
                         sections << QStringLiteral("Team-Posts für dich (ohne Auftrag):\n")
                                 + MCPForeignText::block(posts.join(QLatin1Char('\n')), QStringLiteral("Team-Posts"),
                                                         std::nullopt, listingOrigin(), tag);
                     fulfil(promise, sections.join(QStringLiteral("\n\n")));
                 });
    return promise->future();
}

// ---- team posts in place of assignments ------------------------------------------

QFuture<TeamTarget> resolveTeamPost(const AutomationArguments& arguments, AutomationModel& model)
{
    // Finds the post a tool call means, by the text in `post` and, if given, the project. The
    // checks go from the general to the particular: a connected project, then a reference, then
    // the post itself.
    TeamService& team = model.team();
    if (team.connections().isEmpty())
        return failedWith<TeamTarget>(std::make_exception_ptr(ToolError(
            QStringLiteral("Noch kein Team-Projekt verbunden: In Quorvel links unter Team „Projekt verbinden“."))));
    const std::optional<QString> reference = arguments.string(QStringLiteral("post"));
    // An empty reference counts as a missing one, so it never reaches the search.
    if (!reference || reference->isEmpty())
        return failedWith<TeamTarget>(std::make_exception_ptr(ToolError(QStringLiteral("Es fehlt post."))));
    const std::optional<QString> project = arguments.string(QStringLiteral("project"));
    // A post already in memory is used without a refresh. It may be a little old, which the later
    // write allows for, since it applies its change to the record as read from its file.
    if (std::optional<TeamTarget> found = team.teamPost(*reference, project))
        return QtFuture::makeReadyFuture(std::move(*found));
    auto promise = startedPromise<TeamTarget>();
    QPointer<TeamService> weak(&team);
    const QString text = *reference;
    // Only a failed first search costs a refresh of all projects, after which the same search runs
    // once more. Text and project are held as copies because the arguments may be gone by then.
    continueWith(&team, team.refreshAll(), promise, [promise, weak, text, project](const QFuture<void>&) {
        if (weak)
            if (std::optional<TeamTarget> found = weak->teamPost(text, project))
                return fulfil(promise, std::move(*found));
        throw ToolError(QStringLiteral("Kein Team-Post „") + text
                        + QStringLiteral("“. list_assignments zeigt Titel und IDs."));
    });
    return promise->future();
}

// Sets a post's status from a tool call. Publishing goes through publishedOn with the state the
// user saw, the other accepted statuses go through moveOn. Statuses that need more than a word are
// sent to their own tools.
QFuture<QString> setTeamPostStatus(const AutomationArguments& arguments, AutomationService& service,
                                   AutomationModel& model, const QString& tag)
{
    return withTeamPost<QString>(
        arguments, service, model,
        [arguments, tag](const TeamTarget& target, AutomationService& service,
                         AutomationModel& model) -> QFuture<QString> {
            // Both are copied out of the target, since the action built below keeps them until the
            // user has answered.
            const TeamConnection connection = target.first;
            const TeamPost post = target.second;
            // A missing status becomes an empty text and meets the same check as an unknown word.
            const QString text = arguments.string(QStringLiteral("status")).value_or(QString());
            const std::optional<TeamPostStatus> wanted = wantedStatus(text);
            const QString unreadable = QStringLiteral("status muss inProgress, readyToPost oder posted sein.");
            // `shared` is a status wantedStatus() can find, but it is refused like an unreadable
            // text because this tool does not set it.
            if (!wanted || *wanted == TeamPostStatus::shared)
                throw ToolError(unreadable);
            // Assigning needs a member and planning needs a time, neither of which this tool
            // takes, so the error names the tool that does.
            if (*wanted == TeamPostStatus::assigned)
                throw ToolError(QStringLiteral("Zuweisen geht mit assign_assignment."));
            if (*wanted == TeamPostStatus::scheduled)
                throw ToolError(QStringLiteral("Planen geht mit schedule_assignment."));

            const QString current = kelvast::team::label(post.status);
            AutomationService::Confirmation confirmation;
            confirmation.id = QUuid::createUuid();
            if (*wanted == TeamPostStatus::published) {
                confirmation.title = claudeWants(post).own(QStringLiteral(" als veröffentlicht vermerken")).build();
                ConfirmationText::Builder message;
                message.own(QStringLiteral("Stand jetzt: „"))
                    .own(current)
                    .own(QStringLiteral("“, danach „veröffentlicht“"));
                // This tells the user of the extra planning step publishedOn takes for an edited
                // post. Both places test the same status and have to change together.
                if (post.status == TeamPostStatus::edited)
                    message.own(QStringLiteral(" (vorher als jetzt geplant für "))
                        .own(platformWords(post.platforms))
                        .own(QStringLiteral(")"));
                message.own(QStringLiteral(". Text und Dateien bleiben, wie sie sind. Das sieht das ganze Team. "
                                           "Vermerke es nur, wenn der Post wirklich draußen ist."));
                confirmation.message = message.build();
                confirmation.confirmTitle = QStringLiteral("Als veröffentlicht vermerken");
                // Kept for the comparison in publishedOn. If the question showed an edited post
                // and a colleague moves it on before the user agrees, the statuses differ and
                // nothing is noted.
                const TeamPostStatus seenStatus = post.status;
                const QList<TeamPlatform> seenPlatforms = post.platforms;
                confirmation.action =
                    teamAction(model.team(), [post, connection, seenStatus, seenPlatforms, tag](TeamService& team) {
                        return publishedOn(team, post, connection, seenStatus, seenPlatforms, tag);
                    });
            } else {
                const QString word = kelvast::team::label(*wanted);
                confirmation.title =
                    claudeWants(post).own(QStringLiteral(" auf „")).own(word).own(QStringLiteral("“ setzen")).build();
                confirmation.message = ConfirmationText::Builder()
                                           .own(QStringLiteral("Stand jetzt: „"))
                                           .own(current)
                                           .own(QStringLiteral("“, danach „"))
                                           .own(word)
                                           .own(QStringLiteral("“. Das sieht das ganze Team."))
                                           .build();
                confirmation.confirmTitle = QStringLiteral("Stand setzen");
                const TeamPostStatus status = *wanted;
                confirmation.action = teamAction(model.team(), [post, connection, status, tag](TeamService& team) {
                    return moveOn(team, post, connection, status, tag);
                });
            }
            // The policy is asked under the tool's name, so this word has to match the tool this
            // function serves.
            return askOrRun(QStringLiteral("set_assignment_status"), arguments, service, model,
                            std::move(confirmation));
        });
}

// Moves the post at once, without asking. The parameters are taken by value and the target status
// is not checked here, as setTeamPostStatus does.
QFuture<QString> performTeamPostMove(AutomationModel& model, TeamPost post, TeamConnection connection,
                                     TeamPostStatus status, QString tag)
{
    return moveOn(model.team(), post, connection, status, tag);
}

// Skips the question but not the comparison: seenStatus must still equal the status in the record,
// or the future fails and nothing is noted.
QFuture<QString> performTeamPostPublished(AutomationModel& model, TeamPost post, TeamConnection connection,
                                          TeamPostStatus seenStatus, QList<TeamPlatform> seenPlatforms, QString tag)
{
    return publishedOn(model.team(), post, connection, seenStatus, seenPlatforms, tag);
}

// Gives a post to a member of its project. The assignee may be written as an email address or a
// display name, and anyone outside the member list is refused with the list of those who are in
// it.
QFuture<QString> assignTeamPost(const AutomationArguments& arguments, AutomationService& service,
                                AutomationModel& model, const QString& tag)
{
    return withTeamPost<QString>(
        arguments, service, model,
        [arguments, tag](const TeamTarget& target, AutomationService& service,
                         AutomationModel& model) -> QFuture<QString> {
            const TeamConnection connection = target.first;
            const TeamPost post = target.second;
            const std::optional<QString> assignee = arguments.string(QStringLiteral("assignee"));
            if (!assignee)
                throw ToolError(QStringLiteral("Es fehlt assignee."));
            // The list stays empty when the team state holds no project for this connection.
            // Nobody matches then, and the error below names no members.
            QList<TeamMember> members;
            if (const auto state = model.team().state(connection); state && state->project)
                members = state->project->members;
            // Only the wanted address is normalised. The comparison below takes each member's
            // email as it stands, so it relies on stored addresses having that same form.
            const QString address = TeamMember::normalized(*assignee);
            std::optional<TeamMember> member;
            // The first member that fits wins, in list order, by address or by name. Names ignore
            // letter case, so „mia“ finds a member shown as „Mia“.
            for (const TeamMember& candidate : members)
                // An empty display name names nobody: an empty assignee
                // would otherwise find the first member without one.
                if (candidate.email == address
                    || (!candidate.displayName.isEmpty()
                        && AutomationArguments::equalIgnoringCase(candidate.displayName, *assignee))) {
                    member = candidate;
                    break;
                }
            if (!member) {
                QStringList listed;
                for (const TeamMember& candidate : members)
                    listed << candidate.name() + QStringLiteral(" <") + candidate.email + QLatin1Char('>');
                // Project name and member list are written by others, so each is fenced before it
                // goes into the error text.
                throw ToolError(*assignee + QStringLiteral(" gehört nicht zu ") + fenced(connection.projectName, tag)
                                + QStringLiteral(". Mitglieder: ") + fenced(listed.join(QStringLiteral(", ")), tag));
            }
            std::optional<QDateTime> due;
            // The due date may be left out, but one that is given has to be readable. Dropping a
            // bad date quietly would assign the post without the deadline that was asked for.
            if (const std::optional<QString> text = arguments.string(QStringLiteral("due"))) {
                due = AutomationService::isoDate(*text, kelvast::Calendar::system());
                if (!due)
                    throw ToolError(QStringLiteral("due ist kein ISO-8601-Datum."));
            }
            const QString name = member->name();
            AutomationService::Confirmation confirmation;
            confirmation.id = QUuid::createUuid();
            confirmation.title = claudeWants(post)
                                     .own(QStringLiteral(" an "))
                                     .foreign(name, foreignLimit)
                                     .own(QStringLiteral(" geben"))
                                     .build();
            // Without a due date an empty text is added in its place, and the sentence closes
            // right after the name. With one it reads „…, fällig “ and the day before the full
            // stop.
            confirmation.message = ConfirmationText::Builder()
                                       .own(QStringLiteral("Der Team-Post geht an "))
                                       .foreign(name, foreignLimit)
                                       .own(due ? QStringLiteral(", fällig ") + dueText(*due) : QString())
                                       .own(QStringLiteral(". Das sieht das ganze Team."))
                                       .build();
            confirmation.confirmTitle = QStringLiteral("Zuweisen");
            // The member is settled now, so the action assigns exactly the person named in the
            // question and does not search the list again.
            const TeamMember chosen = *member;
            confirmation.action = teamAction(model.team(), [post, connection, chosen, due, tag](TeamService& team) {
                return assignOn(team, post, connection, chosen, due, tag);
            });
            return askOrRun(QStringLiteral("assign_assignment"), arguments, service, model, std::move(confirmation));
        });
}

// Assigns at once, without a question and without looking the member up: the caller hands over a
// member it has already found.
QFuture<QString> performTeamPostAssign(AutomationModel& model, TeamPost post, TeamConnection connection,
                                       TeamMember member, std::optional<QDateTime> due, QString tag)
{
    return assignOn(model.team(), post, connection, member, due, tag);
}

// Works out a plan for a post without asking or writing anything: title, lines, details and an
// action to run later. Keeping it apart from the question lets scheduleTeamPost decide how it is
// put to the user.
QFuture<TeamSchedulePlan> teamSchedulePlan(const AutomationArguments& arguments, AutomationService& service,
                                           AutomationModel& model, const QString& tag)
{
    return withTeamPost<TeamSchedulePlan>(
        arguments, service, model,
        [arguments, tag](const TeamTarget& target, AutomationService&,
                         AutomationModel& model) -> QFuture<TeamSchedulePlan> {
            const TeamConnection connection = target.first;
            const TeamPost post = target.second;
            std::optional<QDateTime> at;
            if (const std::optional<QString> text = arguments.string(QStringLiteral("at")))
                at = AutomationService::isoDate(*text, kelvast::Calendar::system());
            // A missing time and an unreadable one end here alike, because `at` stays empty in
            // both cases. There is no default time.
            if (!at)
                throw ToolError(QStringLiteral("at fehlt oder ist kein ISO-8601-Datum."));

            QList<TeamPlatform> platforms;
            // Entries are compared in lower case with the platforms' file words. Unknown words
            // drop out and repeats count once, so the same platform written in two ways gives one
            // entry, in the order first named.
            for (const QString& entry : arguments.strings(QStringLiteral("platforms")).value_or(QStringList())) {
                const QString lowered = entry.toLower();
                for (TeamPlatform platform : kelvast::team::allTeamPlatforms)
                    if (lowered == kelvast::team::toString(platform) && !platforms.contains(platform))
                        platforms << platform;
            }
            // Without a usable platform in the call the post's own are kept. This also applies
            // when entries were given but none was recognised.
            if (platforms.isEmpty())
                platforms = post.platforms;
            // The last resort when the post has no platforms either, so a plan never goes out with
            // an empty list.
            if (platforms.isEmpty())
                platforms = {TeamPlatform::instagram};

            // A caption equal to the present one is no change: it is dropped, the question does
            // not mention it and the write leaves the text alone. An empty caption for a post that
            // has text stays a change and would clear it.
            std::optional<QString> caption = arguments.string(QStringLiteral("caption"));
            if (caption && *caption == post.caption)
                caption.reset();

            // Worded once and used in both the question and the final answer, so the two show the
            // same time.
            const QString timeText = kelvast::postTimeText(*at, WorkflowStore::homeTimeZone());
            TeamSchedulePlan plan;
            plan.title = claudeWants(post).own(QStringLiteral(" planen")).build();
            plan.lines << ConfirmationText(QStringLiteral("Wann: ") + timeText + QLatin1Char('.'))
                       << ConfirmationText(QStringLiteral("Plattformen: ") + platformWords(platforms)
                                           + QLatin1Char('.'));
            // The line shows the new text under captionLimit, 280. The whole text goes along as a
            // detail when ConfirmationDetail::full returns one.
            if (caption) {
                plan.lines << ConfirmationText::Builder()
                                  .own(QStringLiteral("Text wird geändert: "))
                                  .text(ConfirmationText::longText(*caption, captionLimit))
                                  .build();
                if (std::optional<ConfirmationDetail> detail =
                        ConfirmationDetail::full(QStringLiteral("Neuer Text im Team-Post"), *caption, captionLimit))
                    plan.details << *detail;
            }
            plan.lines << ConfirmationText(
                QStringLiteral("Zur Zeit übergibt ein laufendes Quorvel im Team an Edits. Das sieht das ganze Team."));
            // The action holds the values settled above, so what is written is what the lines
            // announce, with the fallbacks for the platforms already applied.
            const QDateTime publishAt = *at;
            plan.action = teamAction(
                model.team(), [post, connection, caption, publishAt, platforms, timeText, tag](TeamService& team) {
                    return scheduleOn(team, post, connection, caption, publishAt, platforms, timeText, tag);
                });
            return QtFuture::makeReadyFuture(std::move(plan));
        });
}

// Puts a schedule plan to the user as one question, or runs it at once if the policy allows. Both
// stages, making the plan and asking, share a single promise.
QFuture<QString> scheduleTeamPost(const AutomationArguments& arguments, AutomationService& service,
                                  AutomationModel& model, const QString& tag)
{
    auto promise = startedPromise<QString>();
    QPointer<AutomationService> weakService(&service);
    AutomationModel* current = &model;
    continueWith(&service, teamSchedulePlan(arguments, service, model, tag), promise,
                 [promise, weakService, current, arguments](const QFuture<TeamSchedulePlan>& done) {
                     // Rethrows an error from making the plan, such as an unreadable time, so no
                     // question is built for it.
                     TeamSchedulePlan plan = done.result();
                     AutomationService::Confirmation confirmation;
                     confirmation.id = QUuid::createUuid();
                     confirmation.title = plan.title;
                     // The plan's lines become one message with line breaks between them; title,
                     // details and action are taken over unchanged.
                     confirmation.message = ConfirmationText::joined(plan.lines, QStringLiteral("\n"));
                     confirmation.confirmTitle = QStringLiteral("Planen");
                     confirmation.details = plan.details;
                     confirmation.action = plan.action;
                     continueWith(weakService.data(),
                                  askOrRun(QStringLiteral("schedule_assignment"), arguments, *weakService, *current,
                                           std::move(confirmation)),
                                  promise,
                                  [promise](const QFuture<QString>& answered) { fulfil(promise, answered.result()); });
                 });
    return promise->future();
}

// Plans the post at once, without a question. Only `at` is stored; timeText is merely repeated in
// the answer, so the caller has to word it from the same time. A caption of nullopt keeps the
// present text.
QFuture<QString> performTeamPostSchedule(AutomationModel& model, TeamPost post, TeamConnection connection,
                                         std::optional<QString> caption, QDateTime at, QList<TeamPlatform> platforms,
                                         QString timeText, QString tag)
{
    return scheduleOn(model.team(), post, connection, caption, at, platforms, timeText, tag);
}

} // namespace quorvel::AutomationTeam
