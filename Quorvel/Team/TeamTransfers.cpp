// The team service's work on one team post and its files: changing a post,
// fetching its raw material and edited versions into the library, uploading
// an assignment's material as a new post, and publishing a post now.
//
// Everything that waits on the drive or the disk runs on a pool thread; the
// service's state, `progress` and `message` are written on the GUI thread.

#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/OneDriveClient.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/Team/EditsTeamPublisher.h"
#include "Quorvel/Team/TeamFileTransfer.h"
#include "Quorvel/Team/TeamFutures.h"
#include "core/ErrorMessage.h"
#include "core/PlatformWords.h"
#include "core/RunDetached.h"
#include "platform/ComputerName.h"
#include "platform/FileReveal.h"
#include "tasks/Assignment.h"
#include "team/ProjectLayout.h"
#include "team/TeamPublishRunner.h"
#include "team/TeamRepository.h"
#include "workflow/PostPlan.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QPromise>
#include <QThreadPool>

#include <atomic>
#include <exception>
#include <memory>
#include <variant>

namespace quorvel {

namespace detail_teamtransfers {

using kelvast::team::TeamConnection;
using kelvast::team::TeamPost;

// Told by updatePost and upload when the connection gives no repository, no client or no own
// email. Both then finish with false before any work has started.
const QString signedOutSentence = QStringLiteral("Das Konto ist nicht angemeldet.");

/// The transfer line of one run under its key ("Lade hoch: 2 von 5"). Lines
/// are told from any thread and written on the GUI thread; a line that
/// arrives after the run ended is dropped.
class ProgressRelay {
public:
    ProgressRelay(TeamService* service, const QUuid& key, QString prefix)
        : m_service(service), m_key(key), m_prefix(std::move(prefix))
    {}

    /// Any thread.
    void show(int position, int count) const
    {
        const QString line = m_prefix + QString::number(position) + QStringLiteral(" von ") + QString::number(count);
        // The call is queued to the application object, not to the service, because the service
        // may be gone by the time a pool thread tells a line. The lambda takes copies instead of
        // this, so it does not depend on the relay that queued it. With the prefix "Hole: ",
        // position 2 and count 5, the line reads "Hole: 2 von 5".
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [service = m_service, ended = m_ended, key = m_key, line] {
                if (!service || ended->load())
                    return;
                // The hash holds the lines of all runs under their keys. It is copied, changed at
                // one key and set as a whole, so lines of other transfers stay as they are.
                QHash<QUuid, QString> lines = service->progress();
                lines.insert(key, line);
                service->setProgress(lines);
            },
            Qt::QueuedConnection);
    }
    /// GUI thread: the run's line goes.
    void end() const
    {
        // The flag must be set before the line is removed and even when there is no line yet.
        // Calls from show() may still wait in the event loop; without the flag they would put the
        // line back after the run, and nothing would take it away again.
        m_ended->store(true);
        if (!m_service || !m_service->progress().contains(m_key))
            return;
        QHash<QUuid, QString> lines = m_service->progress();
        lines.remove(m_key);
        m_service->setProgress(lines);
    }

private:
    QPointer<TeamService> m_service;
    QUuid m_key;
    QString m_prefix;
    // Shared by all copies of the relay. The worker's lambda and the finishing callback each hold
    // their own copy, and end() on the one must silence lines queued by the other.
    std::shared_ptr<std::atomic<bool>> m_ended = std::make_shared<std::atomic<bool>>(false);
};

/// The post's format and its platforms when none are given.
std::pair<kelvast::PostFormat, QList<kelvast::team::TeamPlatform>> formatOf(kelvast::tasks::AssignmentFormat format)
{
    using kelvast::tasks::AssignmentFormat;
    using kelvast::team::TeamPlatform;
    // Only carousel, reel and story have a post format of their own. The other cases are listed by
    // name and leave the switch for the fallback below, so a podcast assignment becomes a single
    // post for Instagram.
    switch (format) {
    case AssignmentFormat::carousel:
        return {kelvast::PostFormat::carousel, {TeamPlatform::instagram}};
    case AssignmentFormat::reel:
        return {kelvast::PostFormat::reel, {TeamPlatform::instagram, TeamPlatform::tiktok}};
    case AssignmentFormat::story:
        return {kelvast::PostFormat::story, {TeamPlatform::instagram}};
    case AssignmentFormat::photo:
    case AssignmentFormat::youtube:
    case AssignmentFormat::podcast:
    case AssignmentFormat::stock:
    case AssignmentFormat::delivery:
        break;
    }
    return {kelvast::PostFormat::single, {TeamPlatform::instagram}};
}

/// What making the folders and the post file brought back.
struct CreatedPost {
    // Stays empty when creating the post threw; the exception is then in error. Carrying it as a
    // value lets the callback on the GUI thread put it into words.
    std::optional<TeamPost> post;
    std::exception_ptr error;
};

/// The threads of publishing runs: apart from the global pool, whose
/// threads the run's own fetch of the edited files needs while the run waits.
QThreadPool& publishingPool()
{
    // Built at the first call and then shared by publishNow and publishDue. Were the runs on the
    // global pool, waiting runs could hold all of its threads while the fetches they wait for find
    // none, and neither would go on.
    static QThreadPool pool;
    return pool;
}

/// Blocking, off the GUI thread: the post's edited files as the service
/// fetches them on the GUI thread; empty when the service is gone. Throws
/// the fetch's error.
QStringList editedFilesFromService(QPointer<TeamService> service, const TeamPost& post,
                                   const TeamConnection& connection)
{
    // The promise is the bridge between the waiting thread and the GUI thread. It sits in a shared
    // pointer because QPromise cannot be copied, while the queued lambda and the nested callback
    // both need it. Calling this on the GUI thread would block the very event loop that has to run
    // the queued lambda, so the wait would never end.
    auto relay = std::make_shared<QPromise<QStringList>>();
    relay->start();
    QFuture<QStringList> answer = relay->future();
    const bool queued = QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [service, post, connection, relay] {
            // Checked only once the lambda runs on the GUI thread, since the service may have gone
            // while the call was queued. Finishing without a result makes the waiting side return
            // an empty list.
            if (!service) {
                relay->finish();
                return;
            }
            kelvast::whenFinished(service.data(), service->editedFiles(post, connection),
                                  [relay](QFuture<QStringList> done) {
                                      try {
                                          // Rethrows the fetch's error.
                                          done.waitForFinished();
                                      } catch (...) {
                                          // Passes the fetch's error across to the waiting thread,
                                          // where waitForFinished() throws it again. The promise
                                          // still has to be finished afterwards.
                                          relay->setException(std::current_exception());
                                          relay->finish();
                                          return;
                                      }
                                      // A fetch can end without a result, for example when
                                      // cancelled, and result() may not be called then.
                                      if (done.resultCount() > 0)
                                          relay->addResult(done.result());
                                      relay->finish();
                                  });
        },
        Qt::QueuedConnection);
    // If the call could not be queued, nobody would ever finish the promise, so the wait must not
    // begin.
    if (!queued)
        return {};
    // Dropped with the service's watcher, the promise ends the wait as cancelled.
    relay.reset();
    // The reset above has to come first. A reference kept here would hold the promise alive after
    // the GUI side had dropped its own, and this line would wait forever. A stored exception is
    // thrown from here; a cancelled or empty answer falls through to the empty list.
    answer.waitForFinished();
    return answer.resultCount() > 0 ? answer.result() : QStringList{};
}

/// How long a due post assigned to another member is left to that member.
constexpr double othersWaitSeconds = 600;

/// The publisher of this computer's runs: the post's edited files fetched
/// by the service, handed to Edits on the GUI thread.
std::shared_ptr<EditsTeamPublisher> editsPublisher(TeamService* service, const TeamConnection& connection)
{
    // The publisher lives on a publishing thread and can outlast the service, so both callbacks
    // hold a guarded pointer and test it before use.
    QPointer<TeamService> self(service);
    // The stop token is not used, so a fetch that has begun runs to its end.
    EditsTeamPublisher::Files files = [self, connection](const TeamPost& claimed, std::stop_token) {
        return editedFilesFromService(self, claimed, connection);
    };
    EditsTeamPublisher::StartHandOff start = [self](const QStringList& paths, const QString& title,
                                                    const std::optional<QString>& caption) {
        // The hand-off is a hook set from outside. Without the hook or the service, the future is
        // already finished, so the run does not wait for an answer that cannot come.
        if (!self || !self->handOffToEdits)
            return team_futures::finished(QString());
        return self->handOffToEdits(paths, title, caption);
    };
    return std::make_shared<EditsTeamPublisher>(std::move(files), EditsTeamPublisher::onThreadOf(service, start));
}

/// What a publishing run brought back from its thread.
struct PublishRead {
    // Set when the run returned normally; otherwise error holds what it threw. If the future
    // brings no PublishRead at all, publishNow tells no message.
    std::optional<kelvast::team::PublishResult> result;
    std::exception_ptr error;
};

} // namespace detail_teamtransfers

// ---- one post ------------------------------------------------------------------

QFuture<bool> TeamService::updatePost(kelvast::team::TeamPost post, kelvast::team::TeamConnection connection,
                                      PostChange change)
{
    using namespace detail_teamtransfers;
    // The this-> is needed: the local variable has the same name and is already in scope in its
    // own initializer. The own email is required as well as the repository, because the change is
    // told who makes it.
    const std::shared_ptr<const kelvast::team::TeamRepository> repository = this->repository(connection);
    const std::optional<QString> me = myEmail(connection);
    if (!repository || !me) {
        setMessage(signedOutSentence);
        return team_futures::finished(false);
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future();
    // Only the ID goes to the worker. The change is applied to the record that the repository
    // hands to the callback, so other fields edited in the passed post are not saved by this
    // method.
    const QUuid id = post.id;
    const QString email = *me;
    using Saved = std::variant<TeamPost, std::exception_ptr>;
    // The worker answers with either the saved post or the caught exception, so a failed save
    // arrives as an ordinary result and its message can be set on the GUI thread.
    kelvast::whenFinished(this,
                          kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                                               [repository, id, email, change](const kelvast::DetachedStop&) -> Saved {
                                                   try {
                                                       // The change runs here on a pool thread. It must
                                                       // therefore bring along what it needs by value and
                                                       // keep away from the service's state. An empty
                                                       // change leaves the record as it is.
                                                       return repository->update(id, [&](TeamPost& record) {
                                                           if (change)
                                                               change(record, email);
                                                       });
                                                   } catch (...) {
                                                       return std::current_exception();
                                                   }
                                               }),
                          [this, promise, connection](const QFuture<Saved>& done) {
                              // Without a result there is neither a post nor an error to tell, so
                              // the caller gets false and the message stays unchanged.
                              if (done.resultCount() == 0) {
                                  promise->addResult(false);
                                  promise->finish();
                                  return;
                              }
                              const Saved saved = done.result();
                              if (const std::exception_ptr* error = std::get_if<std::exception_ptr>(&saved)) {
                                  setMessage(kelvast::errorMessage(*error));
                                  promise->addResult(false);
                              } else {
                                  // Takes the record that came back from the repository, not the
                                  // one passed in. It is applied before the promise finishes, so
                                  // whoever waits for true already finds the new state in the
                                  // service.
                                  applyLocally(std::get<TeamPost>(saved), connection.id);
                                  promise->addResult(true);
                              }
                              promise->finish();
                          });
    return result;
}

std::optional<QString> TeamService::workFolder(const kelvast::team::TeamPost& post,
                                               const kelvast::team::TeamConnection& connection) const
{
    // No value means that no library is set or that it has no folder. A value says only where the
    // files belong, not that the disk can be read now; callers test the library's state
    // themselves.
    if (!library || !library->folder())
        return std::nullopt;
    return kelvast::team::ProjectLayout::localWorkFolder(*library->folder(), connection.adventureID,
                                                         connection.projectName, post.folder);
}

QFuture<void> TeamService::fetchRaw(kelvast::team::TeamPost post, kelvast::team::TeamConnection connection)
{
    using namespace detail_teamtransfers;
    const std::optional<QString> work = workFolder(post, connection);
    // A known folder is not enough, as the library must also be ready before files are written
    // into it. needsAccess() then decides whether the user is asked for permission or told to plug
    // in the disk.
    if (!work || !library || library->state() != LibraryStore::State::ready) {
        setMessage(library && library->needsAccess()
                       ? QStringLiteral("Holen geht, sobald Quorvel die Bibliothek lesen darf. Erlaub sie auf „Heute“.")
                       : QStringLiteral("Holen geht, wenn die SSD mit der Bibliothek angesteckt ist."));
        return team_futures::finished();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    const QString remote = kelvast::team::ProjectLayout(connection.root).rawFolder(post.folder);
    // Cleaning drops a trailing slash, which fileName() below depends on: for "/Lib/Dreh/" it
    // would give an empty name, for "/Lib/Dreh" it gives "Dreh".
    const QString folder = QDir::cleanPath(*work);
    kelvast::whenFinished(this, fetch(remote, *work, connection, post.id),
                          [this, promise, post, connection, folder](const QFuture<FetchResult>& done) {
                              if (done.resultCount() == 0) {
                                  promise->finish();
                                  return;
                              }
                              const FetchResult fetched = done.result();
                              setMessage(summary(fetched, QFileInfo(folder).fileName()));
                              // Files that were already there count too, so a second fetch with 0
                              // new and 5 present files still shows the folder. With neither there
                              // is nothing to show and the library need not be read again.
                              if (fetched.fetched > 0 || fetched.alreadyThere > 0) {
                                  // A reveal hook that is set takes the place of the platform's
                                  // file browser.
                                  if (reveal)
                                      reveal({folder});
                                  else
                                      kelvast::platform::FileReveal::showItems({folder});
                                  if (library)
                                      library->refresh();
                              }
                              const std::optional<QString> me = myEmail(connection);
                              // The post moves on to inEdit only if it is still assigned, its
                              // assignee is this user and nothing is missing. With 4 of 5 files
                              // fetched the folder is shown, but the status stays, and the user
                              // can fetch again.
                              if (post.status != kelvast::team::TeamPostStatus::assigned || !me || post.assignee != *me
                                  || !fetched.notFetched.isEmpty()) {
                                  promise->finish();
                                  return;
                              }
                              // Read here on the GUI thread and captured by value, because the
                              // change itself runs on a pool thread.
                              const QDateTime at = now();
                              // The promise waits for the status change but ignores its outcome.
                              // The files are there either way, and updatePost sets the message
                              // itself if saving fails.
                              kelvast::whenFinished(this,
                                                    updatePost(post, connection,
                                                               [at](TeamPost& record, const QString& by) {
                                                                   record.move(kelvast::team::TeamPostStatus::inEdit,
                                                                               by, at);
                                                               }),
                                                    [promise](const QFuture<bool>&) { promise->finish(); });
                          });
    return result;
}

QString TeamService::leaseHolder(const kelvast::team::TeamConnection& connection) const
{
    const std::optional<QString> computer =
        m_environment.computerName ? m_environment.computerName() : kelvast::platform::ComputerName::localizedName();
    // Joins email and computer, so one member's runs on two computers carry different names as
    // long as the computers do. With no known email and a computer called "Studio" it gives "? ·
    // Studio"; a computer without a name gets the platform's word for it.
    return myEmail(connection).value_or(QStringLiteral("?")) + QStringLiteral(" · ")
        + computer.value_or(kelvast::PlatformWords::word(QStringLiteral("Mac")));
}

QFuture<void> TeamService::publishNow(kelvast::team::TeamPost post, kelvast::team::TeamConnection connection)
{
    using namespace detail_teamtransfers;
    const std::shared_ptr<const kelvast::team::TeamRepository> repository = this->repository(connection);
    const std::optional<QString> me = myEmail(connection);
    if (!repository || !me)
        return team_futures::finished();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();

    // Runner and publisher are held by shared pointers that the worker's lambda copies, so both
    // last until the run has ended, even though this method returns at once.
    const std::shared_ptr<EditsTeamPublisher> publisher = editsPublisher(this, connection);
    auto runner = std::make_shared<kelvast::team::TeamPublishRunner>(*repository, leaseHolder(connection), *me);
    const QDateTime at = now();
    const QUuid id = post.id;
    const QList<kelvast::team::TeamPlatform> platforms = post.platforms;
    kelvast::whenFinished(
        this,
        kelvast::runDetached(
            kelvast::TaskPriority::userInitiated,
            [runner, publisher, id, platforms, at](const kelvast::DetachedStop&) {
                PublishRead read;
                try {
                    // Blocks its thread for the whole run. When the publisher asks for the edited
                    // files, the request goes to the GUI thread and the download to a pool thread,
                    // while this one waits.
                    read.result = runner->publishNow(id, platforms, at, *publisher);
                } catch (...) {
                    // Kept as a value, so the callback can tell the error and still go on to the
                    // refresh.
                    read.error = std::current_exception();
                }
                return read;
            },
            &publishingPool()),
        [this, promise, post, connection](const QFuture<PublishRead>& done) {
            if (done.resultCount() > 0) {
                const PublishRead read = done.result();
                if (read.error)
                    setMessage(kelvast::errorMessage(read.error));
                else if (read.result == kelvast::team::PublishResult::handedOver)
                    setMessage(QStringLiteral("„") + post.title
                               + QStringLiteral("“ liegt in Edits mit Text. Nach dem Posten hier bestätigen."));
                else
                    setMessage(QStringLiteral("„") + post.title + QStringLiteral("“ ist veröffentlicht."));
            }
            // Refreshes after a failure as well as after a success, so the list shows what the
            // project now holds. The promise finishes only after that, so a caller who waits sees
            // the new state.
            kelvast::whenFinished(this, refresh(connection), [promise](const QFuture<void>&) { promise->finish(); });
        });
    return result;
}

QFuture<void> TeamService::publishDue(kelvast::team::TeamConnection connection)
{
    using namespace detail_teamtransfers;
    const std::shared_ptr<const kelvast::team::TeamRepository> repository = this->repository(connection);
    if (!repository)
        return team_futures::finished();
    const std::optional<QString> me = myEmail(connection);
    if (!me)
        return team_futures::finished();
    auto runner = std::make_shared<kelvast::team::TeamPublishRunner>(*repository, leaseHolder(connection), *me);
    // Applies to due runs only; publishNow leaves it unset because there a user has asked for this
    // very post. A post due at 12:00 and assigned to somebody else is left to that member until
    // 12:10.
    runner->setOthersWait(othersWaitSeconds);
    // Taken on the GUI thread and given to the worker as a copy. Posts in this set are skipped by
    // the run, so one that has just failed is not tried again at once.
    const QSet<QUuid> excluding = recentPublishFailures();
    const QDateTime at = now();

    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    kelvast::whenFinished(
        this, runPublishing(runner, at, editsPublisher(this, connection), excluding),
        [this, promise, connection](const QFuture<kelvast::team::PublishOutcome>& done) {
            // A run that ended without a result counts as an empty outcome. It then notes no
            // failures, posts no notices and leaves by the early return below.
            const kelvast::team::PublishOutcome outcome =
                done.resultCount() > 0 ? done.result() : kelvast::team::PublishOutcome{};
            // The quarter of an hour counts from the end of the run.
            for (const kelvast::team::PublishOutcome::Failure& failure : outcome.failed)
                notePublishFailure(failure.post.id);
            for (const TeamPost& post : outcome.handedOver)
                Notifier::shared().postTeamNotice(
                    QStringLiteral("„") + post.title + QStringLiteral("“ ist dran"),
                    QStringLiteral("Dateien und Text liegen in Edits. Nach dem Posten in Quorvel bestätigen."));
            // If nothing was published, handed over or failed, the run changed nothing worth
            // reading back, and the refresh is saved.
            if (outcome.published.isEmpty() && outcome.handedOver.isEmpty() && outcome.failed.isEmpty()) {
                promise->finish();
                return;
            }
            kelvast::whenFinished(this, refresh(connection), [promise](const QFuture<void>&) { promise->finish(); });
        });
    return result;
}

QFuture<kelvast::team::PublishOutcome>
TeamService::runPublishing(std::shared_ptr<const kelvast::team::TeamPublishRunner> runner, QDateTime at,
                           std::shared_ptr<kelvast::team::TeamPostPublisher> publisher, QSet<QUuid> excluding)
{
    using namespace detail_teamtransfers;
    // Due runs use the lower utility priority, as no user is waiting for them, while publishNow
    // runs as userInitiated. Both need the publishing pool, since both may wait for fetched files.
    return kelvast::runDetached(
        kelvast::TaskPriority::utility,
        [runner, at, publisher, excluding](const kelvast::DetachedStop&) {
            return runner->publishDue(at, *publisher, excluding);
        },
        &publishingPool());
}

// ---- transfers -----------------------------------------------------------------

QFuture<bool> TeamService::upload(kelvast::tasks::Assignment assignment, QStringList files,
                                  kelvast::team::TeamConnection connection,
                                  std::optional<kelvast::team::TeamMember> assignee, std::optional<QDateTime> due,
                                  QList<kelvast::team::TeamPlatform> platforms)
{
    using namespace detail_teamtransfers;
    const std::shared_ptr<const kelvast::OneDriveClient> client =
        oneDriveClient(connection.accountID, connection.drive);
    // The repository is asked for only when there is a client; the test below then covers both
    // together with the email.
    const std::shared_ptr<const kelvast::team::TeamRepository> repository =
        client ? this->repository(connection) : nullptr;
    const std::optional<QString> me = myEmail(connection);
    if (!client || !repository || !me) {
        setMessage(signedOutSentence);
        return team_futures::finished(false);
    }
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    QFuture<bool> result = promise->future();

    const kelvast::team::ProjectLayout layout(connection.root);
    // Folder names of the posts known here, so the upload can choose one that is not in use. The
    // list is empty while the project's state has not been loaded.
    QStringList taken;
    if (const std::shared_ptr<const kelvast::team::TeamProjectState> known = state(connection))
        for (const TeamPost& existing : known->posts)
            taken.append(existing.folder);
    // The line is kept under the assignment's ID, since no post exists yet; fetches use the post's
    // ID. The worker and the callback each get a copy, tied together by the shared flag.
    const ProgressRelay progress(this, assignment.id, QStringLiteral("Lade hoch: "));
    const QString title = assignment.title;
    kelvast::whenFinished(
        this,
        kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                             [client, layout, title, taken, files, progress](const kelvast::DetachedStop&) {
                                 // The inner lambda refers to the worker's own copy of the relay,
                                 // which lives as long as this blocking call.
                                 return uploadTeamFiles(
                                     *client, layout, title, taken, files,
                                     [&progress](int position, int count) { progress.show(position, count); });
                             }),
        [this, promise, progress, client, repository, layout, assignment, connection, assignee, due, platforms,
         me](const QFuture<TeamUploadResult>& done) {
            // Comes before every early return, so the transfer line goes away however the upload
            // ended.
            progress.end();
            if (done.resultCount() == 0) {
                promise->addResult(false);
                promise->finish();
                return;
            }
            const TeamUploadResult uploaded = done.result();
            // A post is made only when at least one file has arrived. With none, no post is
            // created and the message names just the first problem; if some files failed and
            // others arrived, the work goes on and the problems are told at the end.
            if (uploaded.rawAssets.isEmpty()) {
                setMessage(QStringLiteral("Nichts freigegeben. ")
                           + (uploaded.problems.isEmpty() ? QString() : uploaded.problems.constFirst()));
                promise->addResult(false);
                promise->finish();
                return;
            }
            const QDateTime at = now();
            // The standard platforms count only if the caller gave none. A reel without a choice
            // goes to Instagram and TikTok; with only Instagram chosen it stays a reel, but for
            // that platform alone.
            auto [format, standardPlatforms] = formatOf(assignment.format);
            std::optional<QUuid> projectID;
            // The state is read again instead of reusing the one from before the upload, which may
            // have taken a while. Without a loaded project the post is shared with no project ID.
            if (const std::shared_ptr<const kelvast::team::TeamProjectState> known = state(connection))
                if (known->project)
                    projectID = known->project->id;
            TeamPost post = TeamPost::share(projectID, assignment.title, format,
                                            platforms.isEmpty() ? standardPlatforms : platforms, uploaded.rawAssets,
                                            uploaded.folderName, *me, at, assignment.caption, assignment.id);
            if (assignee) {
                try {
                    post.assign(*assignee, due, *me, at);
                } catch (const std::exception&) {
                    // The post is shared without an assignee.
                }
            }
            // Both paths use the folder name the upload settled on, not the title, so raw, edited
            // and published files of a post stay under the same name.
            const QString edited = layout.editedFolder(uploaded.folderName);
            const QString published = layout.publishedFolder(uploaded.folderName);
            kelvast::whenFinished(
                this,
                kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                                     [client, repository, edited, published, post](const kelvast::DetachedStop&) {
                                         // Each folder has its own try, so a failure with the
                                         // first does not keep the second from being made, and
                                         // neither keeps the post from being created.
                                         for (const QString& folder : {edited, published}) {
                                             try {
                                                 client->ensureFolder(folder, {});
                                             } catch (const std::exception&) {
                                                 // The post is useful without it; a member makes it later.
                                             }
                                         }
                                         CreatedPost created;
                                         try {
                                             // The post file comes last, after the raw files are
                                             // up, so other members do not find a post whose
                                             // material is still on its way.
                                             created.post = repository->create(post).value;
                                         } catch (...) {
                                             created.error = std::current_exception();
                                         }
                                         return created;
                                     }),
                [this, promise, uploaded, assignment, connection, assignee](const QFuture<CreatedPost>& made) {
                    // The uploaded files remain in the drive here; only the answer to the caller
                    // is false.
                    if (made.resultCount() == 0) {
                        promise->addResult(false);
                        promise->finish();
                        return;
                    }
                    const CreatedPost created = made.result();
                    if (created.error || !created.post) {
                        setMessage(QStringLiteral("Hochgeladen, aber der Post ließ sich nicht anlegen: ")
                                   + kelvast::errorMessage(created.error));
                        promise->addResult(false);
                        promise->finish();
                        return;
                    }
                    // Uses the record the repository returned and puts it into the local state
                    // before the promise reports true, so the new post can be seen without a
                    // refresh.
                    applyLocally(*created.post, connection.id);
                    // The count is of files that arrived, and problems follow after it. With 4
                    // uploaded, 1 failed and no assignee, the sentence ends in "4 Dateien geprüft
                    // hochgeladen. 1 nicht: " and the reason.
                    QString sentence = QStringLiteral("„") + assignment.title + QStringLiteral("“ ist im Projekt ")
                        + connection.projectName + QStringLiteral(": ") + QString::number(uploaded.rawAssets.size())
                        + QStringLiteral(" Dateien geprüft hochgeladen");
                    if (assignee)
                        sentence += QStringLiteral(", zugewiesen an ")
                            + (assignee->displayName.isEmpty() ? assignee->email : assignee->displayName);
                    if (uploaded.problems.isEmpty())
                        sentence += u'.';
                    else
                        sentence += QStringLiteral(". ") + QString::number(uploaded.problems.size())
                            + QStringLiteral(" nicht: ") + uploaded.problems.join(QStringLiteral("; "));
                    setMessage(sentence);
                    promise->addResult(true);
                    promise->finish();
                });
        });
    return result;
}

QFuture<TeamService::FetchResult> TeamService::fetch(QString remoteFolder, QString localFolder,
                                                     kelvast::team::TeamConnection connection, QUuid progressKey)
{
    using namespace detail_teamtransfers;
    const std::shared_ptr<const kelvast::OneDriveClient> client =
        oneDriveClient(connection.accountID, connection.drive);
    if (!client) {
        // A missing account is answered as a file that was not fetched, not as a message or an
        // exception. Callers need no extra case for it: fetchRaw shows it in its summary and
        // leaves the status alone, and editedFiles turns it into an error.
        FetchResult none;
        none.notFetched = QStringList{QStringLiteral("Konto nicht angemeldet")};
        return team_futures::finished(none);
    }
    auto promise = std::make_shared<QPromise<FetchResult>>();
    promise->start();
    QFuture<FetchResult> result = promise->future();
    const ProgressRelay progress(this, progressKey, QStringLiteral("Hole: "));
    kelvast::whenFinished(
        this,
        kelvast::runDetached(kelvast::TaskPriority::userInitiated,
                             [client, remoteFolder, localFolder, progress](const kelvast::DetachedStop&) {
                                 return fetchTeamFolder(
                                     *client, remoteFolder, localFolder,
                                     [&progress](int position, int count) { progress.show(position, count); });
                             }),
        [promise, progress](const QFuture<FetchResult>& done) {
            // The line is taken away before the promise finishes, so a following step of the
            // caller does not start with the old line still showing.
            progress.end();
            // Without a result the promise finishes empty, which is why callers test resultCount()
            // before they read the answer.
            if (done.resultCount() > 0)
                promise->addResult(done.result());
            promise->finish();
        });
    return result;
}

QString TeamService::summary(const FetchResult& result, const QString& folderName)
{
    return teamFetchSummary(result, folderName);
}

QFuture<QStringList> TeamService::editedFiles(kelvast::team::TeamPost post, kelvast::team::TeamConnection connection)
{
    using namespace detail_teamtransfers;
    const std::optional<QString> work = workFolder(post, connection);
    // Fails with an exception instead of setting a message, because the answer goes to a
    // publishing run. editedFilesFromService carries it to that thread, where it ends the wait as
    // an error.
    if (!work || !library || library->state() != LibraryStore::State::ready)
        return team_futures::failed<QStringList>(kelvast::team::TeamError::publishFailed(
            library && library->needsAccess() ? QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen.")
                                              : QStringLiteral("Die SSD ist nicht angesteckt.")));
    const QString remote = kelvast::team::ProjectLayout(connection.root).editedFolder(post.folder);
    // A subfolder of the post's work folder, which keeps the edited versions apart from the raw
    // files that fetchRaw puts in the work folder itself.
    const QString local = QDir(*work).filePath(QStringLiteral("Bearbeitet"));
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    QFuture<QStringList> result = promise->future();
    kelvast::whenFinished(
        this, fetch(remote, local, connection, post.id), [promise, post](const QFuture<FetchResult>& done) {
            if (done.resultCount() == 0) {
                promise->finish();
                return;
            }
            const FetchResult fetched = done.result();
            // The order of the checks matters: an incomplete fetch is an error even if some files
            // are there. With 3 of 4 files fetched the run gets an exception, not three paths, so
            // no post goes out with parts missing. An empty remote folder is an error of its own.
            if (!fetched.notFetched.isEmpty())
                promise->setException(std::make_exception_ptr(
                    kelvast::team::TeamError::publishFailed(summary(fetched, QStringLiteral("Bearbeitet")))));
            else if (!fetched.localFiles.isEmpty())
                promise->addResult(fetched.localFiles);
            else
                promise->setException(std::make_exception_ptr(kelvast::team::TeamError::publishFailed(
                    QStringLiteral("In „02 Bearbeitet/") + post.folder + QStringLiteral("“ liegt noch nichts."))));
            promise->finish();
        });
    return result;
}

} // namespace quorvel
