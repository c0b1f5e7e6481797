/*
 * Runs the publishing of posts against the backend: a timed status loop, the release and
 * withdrawal of posts, and the linking of Instagram accounts. Blocking client calls go to worker
 * threads, and their continuations come back with the service as context, where members change and
 * signals go out. The links given to attach are how the steps reach the account, posts and brands,
 * so attach belongs before start. Uploads resumed by the loop take the same releasePost path as a
 * release by hand, and m_busy keeps a post from having two runs at once.
 */
#include "Quorvel/PublishService/PublishService.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/Notifier/Notifier.h"

#include "KelvastCloud/BackendEndpoint.h"
#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "files/FileFingerprinter.h"
#include "platform/BootClock.h"
#include "platform/Defaults.h"
#include "publish/PostSync.h"
#include "publish/PublishClient.h"
#include "publish/PublishError.h"

#include "core/ErrorMessage.h"
#include "core/RunDetached.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>
#include <QUrl>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>
#include <utility>

namespace quorvel {

using kelvast::publish::PostJobStatus;
using kelvast::publish::PreparedRelease;
using kelvast::publish::PublishClient;
using kelvast::publish::PublishError;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::ExportRef;
using kelvast::tasks::PostJobState;
using kelvast::tasks::PostRelease;

namespace detail_publishservice {

/// The workers of the backend calls and of the release steps. They wait on
/// the network and, in a release's save, on the GUI thread; kept apart from
/// the shared pool, whose workers the assignment service's writes need
/// meanwhile. Never waited for at exit: a worker that waits on the GUI
/// thread is let go when that thread drops the call.
QThreadPool& workers()
{
    // The pool is allocated once and never deleted, because the destructor of QThreadPool waits
    // for its running workers.
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        // Up to eight calls can block at the same time and a ninth queues until a worker is free.
        // Idle threads end after 30 seconds.
        made->setMaxThreadCount(8);
        made->setExpiryTimeout(30'000);
        return made;
    }();
    return *pool;
}

// Gives early returns an already finished future, so callers handle them like the asynchronous
// path.
template <typename T> QFuture<T> done(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

inline QFuture<void> done()
{
    return QtFuture::makeReadyFuture();
}

/// Runs `action` on the GUI thread and waits (on the calling worker) until
/// the future it starts there has finished; its failure is thrown here. A
/// call the GUI thread drops (the program ends) counts as done.
template <typename Start> void onGuiThreadAndWait(Start start)
{
    // The promise is shared because the queued call and the continuation behind it both outlast
    // the scope in which they are created.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> waiting = promise->future();
    promise->start();
    QCoreApplication* application = QCoreApplication::instance();
    // Without an application object there is no event loop to run start on, so the action is
    // skipped.
    if (!application)
        return;
    QMetaObject::invokeMethod(
        application,
        [promise, start]() mutable {
            std::optional<QFuture<void>> started = start();
            // An empty optional means that start found nothing to do, which ends the wait without
            // an error.
            if (!started) {
                promise->finish();
                return;
            }
            kelvast::whenFinished(QCoreApplication::instance(), *started, [promise](const QFuture<void>& finished) {
                try {
                    // The future has finished already, so this does not block; it rethrows a
                    // stored exception. The copy is needed because waitForFinished is not const,
                    // and it shares the same state.
                    QFuture<void>(finished).waitForFinished();
                } catch (...) {
                    promise->setException(std::current_exception());
                }
                promise->finish();
            });
        },
        Qt::QueuedConnection);
    // Must run on a worker: on the GUI thread it would block the very event loop that has to
    // deliver the queued call.
    waiting.waitForFinished();
}

/// Runs `step` for each item in turn, each after the previous one's future
/// finished; stops early when the context is gone.
template <typename Item> struct InTurn {
    QList<Item> items;
    std::function<QFuture<void>(const Item&)> step;
    QPointer<QObject> context;
    // Finished once, by the call of advance that finds no further item or no context.
    QPromise<void> promise;

    static void advance(std::shared_ptr<InTurn> turn, qsizetype index)
    {
        // With two items, index 0 and 1 run their steps and index 2 finishes the promise. An empty
        // list finishes at index 0.
        if (!turn->context || index >= turn->items.size()) {
            turn->promise.finish();
            return;
        }
        // The callback ignores the outcome of the step, so one failed brand or post does not keep
        // the next from its turn. The captured pointer keeps the list and the promise alive
        // between steps.
        kelvast::whenFinished(turn->context.data(), turn->step(turn->items[index]),
                              [turn, index](const QFuture<void>&) { advance(turn, index + 1); });
    }
};

template <typename Item>
QFuture<void> inTurn(QObject* context, QList<Item> items, std::function<QFuture<void>(const Item&)> step)
{
    auto turn = std::make_shared<InTurn<Item>>();
    turn->items = std::move(items);
    turn->step = std::move(step);
    turn->context = context;
    // The promise has to be started before advance, which finishes it within this call when the
    // list is empty.
    turn->promise.start();
    QFuture<void> future = turn->promise.future();
    InTurn<Item>::advance(turn, 0);
    return future;
}

/// What the save of a release step stores on the post. The status never
/// goes back from ready or posted: a release that is under way or online
/// lifts a post before ready to ready; a withdrawn one takes a ready post
/// back to planned.
void storeRelease(Assignment& post, const PostRelease& release, bool lifts)
{
    post.release = release;
    // With lifts false a release never raises the status; only the withdrawn branch below can
    // still change it.
    if (lifts && (release.state == PostJobState::published || kelvast::tasks::isActive(release.state))) {
        // Relies on the order of the enumeration: a status at or beyond readyToPost is left as it
        // is.
        if (post.status < AssignmentStatus::readyToPost)
            post.status = AssignmentStatus::readyToPost;
    } else if (release.state == PostJobState::withdrawn && post.status == AssignmentStatus::readyToPost) {
        // Only a post exactly at readyToPost falls back, so a posted one keeps its status even
        // when its release is withdrawn.
        post.status = AssignmentStatus::planned;
    }
}

} // namespace detail_publishservice

using namespace detail_publishservice;

/// One release between its checks and its end.
struct PublishService::ReleaseRun {
    QUuid id;
    // Copied when the release begins. Edits made to the stored post while it is being prepared do
    // not reach this run.
    Assignment post;
    BrandProfile brand;
    /// Each export reference of the post with its first resolution.
    QHash<ExportRef, std::optional<QString>> pictures;
    bool isTeam = false;
    QString me;
    // Answered in finishRelease only, with the error text or with none on success.
    QPromise<std::optional<QString>> promise;
};

// Two clocks are kept apart: m_clock counts the seconds that pace the loop, while m_now gives the
// UTC time handed to the release and status steps.
PublishService::PublishService(QObject* parent)
    : QObject(parent), m_clock(&kelvast::platform::BootClock::seconds),
      m_now([] { return QDateTime::currentDateTimeUtc(); })
{
    // Accuracy of whole seconds is enough, since a tick only checks whether a pass is due. The
    // timer stays idle until start.
    m_tick.setTimerType(Qt::VeryCoarseTimer);
    m_tick.setInterval(tickMilliseconds);
    connect(&m_tick, &QTimer::timeout, this, [this] { tick(); });
}

PublishService::~PublishService()
{
    // The session is a child of this object. Left to the QObject destructor, it would be deleted
    // only after the members of this class are gone.
    if (m_authSession)
        delete m_authSession.data();
}

// ---- state --------------------------------------------------------------------

kelvast::platform::WebAuthSession* PublishService::authSession() const
{
    return m_authSession.data();
}

void PublishService::setMessage(const std::optional<QString>& message)
{
    // Equal values return early so that listeners hear of real changes only. The setters below
    // follow the same pattern and store before they emit, so a slot that reads back sees the new
    // value.
    if (message == m_message)
        return;
    m_message = message;
    emit messageChanged();
}

void PublishService::setRequestedPost(const std::optional<QUuid>& post)
{
    if (post == m_requestedPost)
        return;
    m_requestedPost = post;
    emit requestedPostChanged();
}

void PublishService::setAccess(const std::optional<PublishAccess>& access)
{
    // Each pass of the loop fetches the access again; an unchanged answer stays silent here.
    if (access == m_access)
        return;
    m_access = access;
    emit accessChanged();
}

void PublishService::insertBusy(const QUuid& id)
{
    // Emits without comparing, because releasePost and withdrawPost have already turned away an id
    // that is in the set.
    m_busy.insert(id);
    emit busyChanged();
}

void PublishService::removeBusy(const QUuid& id)
{
    m_busy.remove(id);
    emit busyChanged();
}

void PublishService::setInstagramBusy(const std::optional<QUuid>& brand)
{
    if (brand == m_instagramBusy)
        return;
    m_instagramBusy = brand;
    emit instagramBusyChanged();
}

void PublishService::setInstagramMessage(const std::optional<InstagramMessage>& message)
{
    if (message == m_instagramMessage)
        return;
    m_instagramMessage = message;
    emit instagramMessageChanged();
}

QDateTime PublishService::now() const
{
    return m_now();
}

void PublishService::setLoopClock(Clock clock, int tickMs)
{
    // Set the clock before start: a due time already stored in m_nextPassAt was measured on the
    // former clock and is not converted.
    m_clock = std::move(clock);
    m_tick.setInterval(tickMs);
    // A very coarse timer keeps time to whole seconds only. A tick of 200 ms therefore gets the
    // coarse type, one of 1000 ms or more the very coarse one.
    m_tick.setTimerType(tickMs >= 1000 ? Qt::VeryCoarseTimer : Qt::CoarseTimer);
}

void PublishService::setTransport(std::shared_ptr<const kelvast::HTTPClient> transport)
{
    // Takes effect with the next client; calls already under way keep the transport they were
    // built with.
    m_transport = std::move(transport);
}

// Builds a new client for each use from the present transport, links and service base. It reads
// members and so belongs on the service's own thread, while the returned copy is what workers use.
PublishClient PublishService::client() const
{
    std::shared_ptr<const kelvast::HTTPClient> transport = m_transport;
    if (!transport)
        transport = std::make_shared<kelvast::URLSessionHTTPClient>();
    // The token is asked for on the worker: the account hands it out on the
    // GUI thread, and the worker waits for it there.
    const Links weak = m_links;
    PublishClient::TokenSource token = [weak]() -> QString {
        auto promise = std::make_shared<QPromise<QString>>();
        QFuture<QString> waiting = promise->future();
        promise->start();
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            throw PublishError(PublishError::Case::signedOut);
        QMetaObject::invokeMethod(
            application,
            [weak, promise] {
                kelvast::MorvaneAccountModel* account = accountOf(weak);
                // The account is looked up only now, on the thread it lives on, because it may
                // have gone or signed out since the client was built.
                if (!account || !account->isSignedIn()) {
                    promise->setException(PublishError(PublishError::Case::signedOut));
                    promise->finish();
                    return;
                }
                kelvast::whenFinished(account, account->token(), [promise](const QFuture<QString>& token) {
                    try {
                        // A canceled or empty future has no result to read. Waiting on it rethrows
                        // its exception if it holds one; otherwise the promise finishes empty and
                        // the worker below reports signedOut.
                        if (token.isCanceled() || token.resultCount() == 0)
                            QFuture<QString>(token).waitForFinished();
                        if (token.resultCount() > 0)
                            promise->addResult(token.result());
                    } catch (...) {
                        promise->setException(std::current_exception());
                    }
                    promise->finish();
                });
            },
            Qt::QueuedConnection);
        // Blocks the worker until the account has answered, and rethrows an exception stored on
        // the promise. The client must therefore ask for its token off the GUI thread.
        waiting.waitForFinished();
        if (waiting.isCanceled() || waiting.resultCount() == 0)
            throw PublishError(PublishError::Case::signedOut);
        return waiting.result();
    };
    return PublishClient(std::move(transport), kelvast::BackendEndpoint{serviceBase()}, std::move(token));
}

// ---- the status loop ------------------------------------------------------------

void PublishService::attach(Links links)
{
    // Token sources and save actions hold their own copy of the links, so work that is already
    // running goes on with the former ones.
    m_links = std::move(links);
}

void PublishService::start()
{
    // Each pass remembers the number it began with. When this goes from 4 to 5, a pass of
    // generation 4 stops at its next check.
    ++m_generation;
    // Due at once; a pass of the old chain still running ends that chain,
    // and the new chain's first pass follows it.
    m_nextPassAt = m_clock();
    m_tick.start();
    // Queued so that the first pass begins neither inside this call nor a whole timer interval
    // later.
    QMetaObject::invokeMethod(
        this, [this] { tick(); }, Qt::QueuedConnection);
}

void PublishService::tick()
{
    // No due time is set before start or while a pass goes on undisturbed. With a due time of 100
    // a tick at 99 returns and one at 100 starts the pass.
    if (m_passRunning || !m_nextPassAt || m_clock() < *m_nextPassAt)
        return;
    runPass(m_generation);
}

void PublishService::runPass(quint64 generation)
{
    // Raised before the first asynchronous step, so that timer ticks in between cannot start a
    // second pass.
    m_passRunning = true;
    m_nextPassAt.reset();
    // Each way out of the pass has to call this, or m_passRunning stays set and no later tick gets
    // through.
    const auto end = [this, generation] {
        m_passRunning = false;
        if (generation == m_generation) {
            // The interval counts from the end of a pass, so a slow pass moves the next one back
            // instead of overlapping it.
            m_nextPassAt = m_clock() + loopSeconds;
        } else {
            // A start during the pass has already stored its own due time. It is left alone and
            // checked at once rather than at the next timer tick.
            QMetaObject::invokeMethod(
                this, [this] { tick(); }, Qt::QueuedConnection);
        }
        emit passFinished();
    };
    kelvast::whenFinished(this, refreshAccess(), [this, generation, end](const QFuture<void>&) {
        // A failed fetch keeps the earlier access, so the pass goes on with the brands known from
        // it. Only without any access does it end here.
        if (generation != m_generation || !m_access) {
            end();
            return;
        }
        // The ids are copied because m_access may be replaced while the brands are worked through.
        QList<QUuid> brands;
        for (const PublishAccess::Connection& connection : m_access->connections)
            brands.append(connection.brandID);
        const QFuture<void> synced = inTurn<QUuid>(this, brands, [this, generation](const QUuid& brand) {
            // A brand whose turn comes after a new start gets a finished future, so the rest of
            // the list runs out without further requests.
            return generation == m_generation ? fetchJobStatuses(brand) : done();
        });
        kelvast::whenFinished(this, synced, [this, generation, end](const QFuture<void>&) {
            if (generation != m_generation) {
                end();
                return;
            }
            // Uploads come last, after the fetched states are written: a post that no longer
            // counts as uploading is then not picked up.
            kelvast::whenFinished(this, resumeUploads(), [end](const QFuture<void>&) { end(); });
        });
    });
}

// ---- access and job states --------------------------------------------------------

QFuture<void> PublishService::refreshAccess()
{
    kelvast::MorvaneAccountModel* account = accountOf(m_links);
    if (!account || !account->isSignedIn()) {
        // Signed out, the former account's access is dropped at once and no request is made.
        setAccess(std::nullopt);
        return done();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const PublishClient backend = client();
    kelvast::whenFinished(this, QtConcurrent::run(&workers(), [backend] { return backend.access(); }),
                          [this, promise](const QFuture<PublishAccess>& fetched) {
                              try {
                                  // Reading the result rethrows what the worker threw, which leads
                                  // to the catch below.
                                  const PublishAccess access = QFuture<PublishAccess>(fetched).result();
                                  setAccess(access);
                                  // Called after each successful fetch, even when the access is
                                  // equal to the one before and no signal went out.
                                  startPostingOf(m_links, now());
                              } catch (...) {
                                  // The old access stays; the next pass tries again.
                              }
                              // Finishes after a failure as well. Callers learn nothing of the
                              // error from the future and have to look at m_access.
                              promise->finish();
                          });
    return promise->future();
}

QFuture<void> PublishService::fetchJobStatuses(QUuid brand)
{
    if (!m_links.owner)
        return done();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const PublishClient backend = client();
    kelvast::whenFinished(this, QtConcurrent::run(&workers(), [backend, brand] { return backend.jobs(brand); }),
                          [this, promise](const QFuture<QList<PostJobStatus>>& fetched) {
                              auto statuses = std::make_shared<QList<PostJobStatus>>();
                              try {
                                  *statuses = QFuture<QList<PostJobStatus>>(fetched).result();
                              } catch (...) {
                                  // A failed fetch ends quietly and leaves the posts as they are.
                                  promise->finish();
                                  return;
                              }
                              // Puts the earliest posting time first; the stable sort keeps the
                              // order of the answer where times are equal.
                              std::stable_sort(
                                  statuses->begin(), statuses->end(),
                                  [](const PostJobStatus& a, const PostJobStatus& b) { return a.postAt < b.postAt; });
                              applyStatuses(statuses, 0, promise);
                          });
    return promise->future();
}

// Works through the list with at most one write under way: the loop skips statuses that change
// nothing, starts a write for the first that does and returns, and the continuation comes back
// with the next index. If only the second of three changes its post, index 0 is skipped, 1 is
// written and the walk resumes at 2.
void PublishService::applyStatuses(std::shared_ptr<QList<PostJobStatus>> statuses, qsizetype index,
                                   std::shared_ptr<QPromise<void>> promise)
{
    AssignmentService* assignments = assignmentsOf(m_links);
    for (; assignments && index < statuses->size(); ++index) {
        const PostJobStatus& status = statuses->at(index);
        const std::optional<AssignmentEntry> entry = assignments->entry(status.assignmentID);
        // Only the personal scope's posts are synchronised here.
        if (!entry || entry->scope.isTeam())
            continue;
        Assignment copy = entry->assignment;
        // A trial on a copy, which spares a write when the status brings nothing new.
        if (!kelvast::publish::PostSync::apply(status, copy, now()))
            continue;
        const Now clock = m_now;
        // Applied again inside the update, to the post as stored at that moment, because it may
        // have changed since the copy was taken.
        const QFuture<Assignment> written =
            assignments->update(status.assignmentID, [status, clock](Assignment& post, const QString&) {
                kelvast::publish::PostSync::apply(status, post, clock());
            });
        // Guarded because the assignment service can be destroyed while its write is pending.
        const QPointer<AssignmentService> weakAssignments(assignments);
        kelvast::whenFinished(this, written,
                              [this, statuses, index, promise, status, weakAssignments](const QFuture<Assignment>& f) {
                                  try {
                                      const Assignment post = QFuture<Assignment>(f).result();
                                      // The notice follows a successful write only. A failure that
                                      // no longer changes the post is skipped by the trial above
                                      // and not announced again.
                                      if (status.state == PostJobState::failed) {
                                          const QString why = status.error && !status.error->isEmpty()
                                              ? *status.error
                                              : QStringLiteral("Unbekannter Fehler.");
                                          Notifier::shared().postTeamNotice(QStringLiteral("Post ging nicht raus"),
                                                                            QStringLiteral("„") + post.title
                                                                                + QStringLiteral("“: ") + why);
                                      }
                                  } catch (...) {
                                      // A failed write is reported at the assignment service, and
                                      // the walk goes on with the next status.
                                      if (weakAssignments)
                                          weakAssignments->setMessage(kelvast::errorMessage(std::current_exception()));
                                  }
                                  applyStatuses(statuses, index + 1, promise);
                              });
        return;
    }
    // Reached at the end of the list, and also at once when the assignment service is gone.
    promise->finish();
}

QFuture<void> PublishService::fetchAllJobStatuses()
{
    if (!m_access)
        return done();
    // Copied for the same reason as in runPass: a refresh may replace the access before the last
    // brand has its turn.
    QList<QUuid> brands;
    for (const PublishAccess::Connection& connection : m_access->connections)
        brands.append(connection.brandID);
    return inTurn<QUuid>(this, brands, [this](const QUuid& brand) { return fetchJobStatuses(brand); });
}

QFuture<void> PublishService::resumeUploads()
{
    AssignmentService* assignments = assignmentsOf(m_links);
    if (!assignments)
        return done();
    // The ids are gathered before any release begins, since each release writes to the entries
    // this loop reads.
    QList<QUuid> halfDone;
    for (const AssignmentEntry& entry : assignments->entries())
        if (entry.assignment.release && entry.assignment.release->state == PostJobState::uploading)
            halfDone.append(entry.id());
    // The conversion drops the returned text; a release that fails while running still shows it
    // through setMessage in failRelease.
    return inTurn<QUuid>(this, halfDone, [this](const QUuid& id) { return QFuture<void>(releasePost(id)); });
}

// ---- releases ---------------------------------------------------------------------

QFuture<std::optional<QString>> PublishService::releasePost(QUuid id)
{
    AssignmentService* assignments = assignmentsOf(m_links);
    BrandService* brands = brandsOf(m_links);
    if (!assignments || !brands)
        return done(std::optional<QString>());
    const std::optional<AssignmentEntry> entry = assignments->entry(id);
    // An unknown post or one with a run under way is answered with no text, which a caller cannot
    // tell from success.
    if (!entry || m_busy.contains(id))
        return done(std::optional<QString>());
    const std::optional<BrandProfile> brand = brands->brand(entry->assignment.brandID);
    // Returns before the post is marked busy, so there is no mark to take back.
    if (!brand)
        return done(std::optional<QString>(QStringLiteral("Der Post gehört zu keiner Marke.")));

    // Set before any asynchronous step, so a second call for this post is turned away until
    // finishRelease removes the mark.
    insertBusy(id);
    auto run = std::make_shared<ReleaseRun>();
    run->id = id;
    run->post = entry->assignment;
    run->brand = *brand;
    // File paths are looked up here and passed on as plain values, so the worker never touches the
    // export store. A picture used on several pages is resolved once, and an unresolved one stays
    // in the map as none.
    for (const kelvast::tasks::PostPage& page : entry->assignment.postPages)
        for (const kelvast::tasks::PostItem& item : page.items)
            if (!run->pictures.contains(item.ref))
                run->pictures.insert(item.ref, exportURLOf(m_links, item.ref));
    run->isTeam = entry->scope.isTeam();
    run->me = assignments->myAddress(entry->scope);
    run->promise.start();
    QFuture<std::optional<QString>> future = run->promise.future();
    prepareRelease(run);
    return future;
}

void PublishService::prepareRelease(std::shared_ptr<ReleaseRun> run)
{
    // Without a fetched access the preparation fails on the missing
    // connection.
    const PublishAccess access = m_access.value_or(PublishAccess{});
    const QDateTime at = now();
    // The worker gets copies of these values and not the run, whose promise is only answered back
    // on this side.
    const Assignment post = run->post;
    const BrandProfile brand = run->brand;
    const bool isTeam = run->isTeam;
    const QHash<ExportRef, std::optional<QString>> pictures = run->pictures;
    // Preparation gets neither a client nor a save action, so it uses the shared pool and leaves
    // the private workers to calls that wait.
    const QFuture<PreparedRelease> prepared =
        QtConcurrent::run(QThreadPool::globalInstance(), [post, brand, access, isTeam, at, pictures] {
            // Holding the map by reference is enough, because prepare returns before the enclosing
            // lambda and its copy end. A reference missing from the map yields none.
            const kelvast::publish::PostRenderer::Resolve resolve =
                [&pictures](const ExportRef& ref) -> std::optional<QString> { return pictures.value(ref); };
            const kelvast::publish::Release::ContentHash contentHash = [](const QString& path) {
                return kelvast::FileFingerprinter::cachedFingerprint(path).digest;
            };
            return kelvast::publish::Release::prepare(post, brand, access, isTeam, at, resolve, contentHash);
        });
    kelvast::whenFinished(this, prepared, [this, run](const QFuture<PreparedRelease>& f) {
        try {
            // An exception from the preparation comes out of result() here and takes the same way
            // as a failed run.
            runRelease(run, QFuture<PreparedRelease>(f).result());
        } catch (...) {
            failRelease(run, kelvast::errorMessage(std::current_exception()));
        }
    });
}

void PublishService::runRelease(std::shared_ptr<ReleaseRun> run, const PreparedRelease& prepared)
{
    const PublishClient backend = client();
    const QString me = run->me;
    const QDateTime at = now();
    // With giveUp false, the steps saved by this run may lift the post to readyToPost.
    const kelvast::publish::Release::Save save = saveAction(run->id, false);
    // Needs the private pool: each save holds its worker until the GUI thread has finished the
    // write.
    const QFuture<void> ran = QtConcurrent::run(&workers(), [prepared, backend, me, at, save] {
        kelvast::publish::Release::run(prepared, backend, me, at, save);
    });
    kelvast::whenFinished(this, ran, [this, run](const QFuture<void>& f) {
        try {
            QFuture<void>(f).waitForFinished();
        } catch (...) {
            failRelease(run, kelvast::errorMessage(std::current_exception()));
            return;
        }
        // Success clears a message that an earlier failure left behind.
        setMessage(std::nullopt);
        finishRelease(run, std::nullopt);
    });
}

void PublishService::failRelease(std::shared_ptr<ReleaseRun> run, const QString& text)
{
    setMessage(text);
    // Read again: the release may have moved on while the steps ran.
    AssignmentService* assignments = assignmentsOf(m_links);
    const std::optional<AssignmentEntry> entry = assignments ? assignments->entry(run->id) : std::nullopt;
    // Only a release still stored as uploading is given up. One that is missing or in another
    // state stays untouched and the run just ends with the text. A resumed post whose preparation
    // fails is also stored as uploading and is given up.
    if (!entry || !entry->assignment.release || entry->assignment.release->state != PostJobState::uploading) {
        finishRelease(run, text);
        return;
    }
    const PostRelease release = *entry->assignment.release;
    const PublishClient backend = client();
    // With giveUp true the save stores the release without raising the status of the post.
    const kelvast::publish::Release::Save save = saveAction(run->id, true);
    const QFuture<void> given = QtConcurrent::run(&workers(), [release, text, backend, save] {
        kelvast::publish::Release::giveUp(release, text, backend, save);
    });
    // The outcome of giving up is ignored, so the caller gets the original error. The post stays
    // busy until then.
    kelvast::whenFinished(this, given, [this, run, text](const QFuture<void>&) { finishRelease(run, text); });
}

void PublishService::finishRelease(std::shared_ptr<ReleaseRun> run, const std::optional<QString>& text)
{
    // The mark goes first, so a caller may release the same post again as soon as the future
    // finishes.
    removeBusy(run->id);
    run->promise.addResult(text);
    run->promise.finish();
}

std::function<void(const PostRelease&)> PublishService::saveAction(const QUuid& post, bool giveUp) const
{
    // Captures the links and not the service, because the action runs on a worker and may still be
    // called when the service is gone.
    const Links weak = m_links;
    return [weak, post, giveUp](const PostRelease& release) {
        onGuiThreadAndWait([weak, post, giveUp, release]() -> std::optional<QFuture<void>> {
            AssignmentService* assignments = assignmentsOf(weak);
            // Without the assignment service nothing is stored and the worker simply goes on.
            if (!assignments)
                return std::nullopt;
            return QFuture<void>(assignments->update(post, [release, giveUp](Assignment& stored, const QString&) {
                storeRelease(stored, release, !giveUp);
            }));
        });
    };
}

// Releases one post after the other and collects a line for each that returns a text, in the order
// of the ids. Two posts of which only the second fails give one line.
QFuture<QStringList> PublishService::releasePosts(QList<QUuid> ids)
{
    auto lines = std::make_shared<QStringList>();
    const QFuture<void> all = inTurn<QUuid>(this, ids, [this, lines](const QUuid& id) {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        kelvast::whenFinished(
            this, releasePost(id), [this, lines, id, promise](const QFuture<std::optional<QString>>& f) {
                // A canceled release has no result and adds no line.
                const std::optional<QString> text = f.resultCount() > 0 ? f.result() : std::nullopt;
                if (text) {
                    AssignmentService* assignments = assignmentsOf(m_links);
                    const std::optional<AssignmentEntry> entry = assignments ? assignments->entry(id) : std::nullopt;
                    // The title is read after the release, so it is the current one; a post
                    // deleted meanwhile appears under a general word.
                    const QString title = entry ? entry->assignment.title : QStringLiteral("Post");
                    lines->append(QStringLiteral("„") + title + QStringLiteral("“: ") + *text);
                }
                // Finished only after the line is added, which is what holds back the next post.
                promise->finish();
            });
        return promise->future();
    });
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    kelvast::whenFinished(this, all, [lines, promise](const QFuture<void>&) {
        promise->addResult(*lines);
        promise->finish();
    });
    return promise->future();
}

QFuture<std::optional<QString>> PublishService::withdrawPost(QUuid id)
{
    AssignmentService* assignments = assignmentsOf(m_links);
    if (!assignments)
        return done(std::optional<QString>());
    const std::optional<AssignmentEntry> entry = assignments->entry(id);
    // A post without a release has no job to withdraw, and a busy one must not change under its
    // running release.
    if (!entry || !entry->assignment.release || m_busy.contains(id))
        return done(std::optional<QString>());
    insertBusy(id);
    const QUuid job = entry->assignment.release->jobID;
    const PublishClient backend = client();
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    // The one exit once the post is marked busy: it sets or clears the message, frees the post and
    // answers the caller, in that order.
    const auto finish = [this, id, promise](const std::optional<QString>& text) {
        if (text)
            setMessage(text);
        else
            setMessage(std::nullopt);
        removeBusy(id);
        promise->addResult(text);
        promise->finish();
    };
    // The service is asked first and the stored post changes only after it agreed, so a refused
    // withdrawal leaves the post as it was.
    kelvast::whenFinished(this, QtConcurrent::run(&workers(), [backend, job] { backend.withdraw(job); }),
                          [this, id, finish](const QFuture<void>& withdrawn) {
                              try {
                                  QFuture<void>(withdrawn).waitForFinished();
                              } catch (...) {
                                  finish(kelvast::errorMessage(std::current_exception()));
                                  return;
                              }
                              AssignmentService* assignments = assignmentsOf(m_links);
                              if (!assignments) {
                                  finish(std::nullopt);
                                  return;
                              }
                              const QFuture<Assignment> written =
                                  assignments->update(id, [](Assignment& post, const QString&) {
                                      // Checked again because the stored post may have lost its
                                      // release while the request ran.
                                      if (post.release) {
                                          post.release->state = PostJobState::withdrawn;
                                          post.release->error.reset();
                                      }
                                      if (post.status == AssignmentStatus::readyToPost)
                                          post.status = AssignmentStatus::planned;
                                  });
                              kelvast::whenFinished(this, written, [finish](const QFuture<Assignment>& f) {
                                  try {
                                      // The service has withdrawn the job by now; what can still
                                      // fail is the local write.
                                      QFuture<Assignment>(f).waitForFinished();
                                  } catch (...) {
                                      finish(kelvast::errorMessage(std::current_exception()));
                                      return;
                                  }
                                  finish(std::nullopt);
                              });
                          });
    return promise->future();
}

// ---- Instagram ----------------------------------------------------------------------

std::optional<QString> PublishService::instagramMessage(const QUuid& brand) const
{
    // One message is kept for all brands, so a brand gets it only if it is about that brand.
    if (m_instagramMessage && m_instagramMessage->brandID == brand)
        return m_instagramMessage->text;
    return std::nullopt;
}

void PublishService::connectInstagram(const BrandProfile& brand)
{
    // One connect or disconnect runs at a time across all brands; a further request is dropped
    // without a message.
    if (m_instagramBusy || !m_links.owner)
        return;
    setInstagramBusy(brand.id);
    setInstagramMessage(std::nullopt);
    runConnection(brand);
}

void PublishService::endConnection(const QUuid& brand, const std::optional<QString>& failure)
{
    // The reason is stored before the busy mark falls, so a listener on the busy signal can
    // already read it. No failure text means a quiet end.
    if (failure)
        setInstagramMessage(InstagramMessage{brand, *failure});
    setInstagramBusy(std::nullopt);
}

// Links a brand in steps: ask the service for the start data, open the sign-in sheet, take the
// code from the callback, have the service link the account, then name the handle and refresh
// access and job states. A step that fails must end in endConnection, or the busy mark would block
// further attempts for all brands.
void PublishService::runConnection(BrandProfile brand)
{
    const QUuid id = brand.id;
    const PublishClient backend = client();
    const QFuture<kelvast::publish::InstagramAuthStart> started =
        QtConcurrent::run(&workers(), [backend, id] { return backend.instagramStart(id); });
    kelvast::whenFinished(this, started, [this, id, backend](const QFuture<kelvast::publish::InstagramAuthStart>& f) {
        kelvast::publish::InstagramAuthStart start;
        try {
            start = QFuture<kelvast::publish::InstagramAuthStart>(f).result();
        } catch (...) {
            endConnection(id, kelvast::errorMessage(std::current_exception()));
            return;
        }
        const std::optional<QString> address = start.authorizeURL(authorizeBase());
        if (!address) {
            endConnection(id, PublishError(PublishError::Case::offline).message());
            return;
        }
        kelvast::whenFinished(
            this, openInstagram(*address), [this, id, backend, start](const QFuture<QString>& opened) {
                QString callback;
                try {
                    QFuture<QString>(opened).waitForFinished();
                    // A future that ended without a callback or an exception counts as a closed
                    // sheet and ends quietly.
                    if (opened.isCanceled() || opened.resultCount() == 0)
                        throw WebSignInError(kelvast::platform::WebAuthSession::Error::canceledLogin);
                    callback = opened.result();
                } catch (const WebSignInError& error) {
                    // The sheet was closed (or left alone for ten minutes): silent.
                    endConnection(id,
                                  error.kind() == kelvast::platform::WebAuthSession::Error::canceledLogin
                                      ? std::nullopt
                                      : std::optional<QString>(error.message()));
                    return;
                } catch (...) {
                    endConnection(id, kelvast::errorMessage(std::current_exception()));
                    return;
                }
                QString code;
                try {
                    // The code is read with the state of this attempt, the same start data the
                    // address was built from; an exception ends the attempt with its message.
                    code = kelvast::publish::InstagramAuth::code(callback, start.state);
                } catch (...) {
                    endConnection(id, kelvast::errorMessage(std::current_exception()));
                    return;
                }
                const QFuture<kelvast::publish::InstagramLink> linked = QtConcurrent::run(
                    &workers(), [backend, code, start, id] { return backend.connectInstagram(code, start, id); });
                kelvast::whenFinished(this, linked, [this, id](const QFuture<kelvast::publish::InstagramLink>& l) {
                    kelvast::publish::InstagramLink link;
                    try {
                        link = QFuture<kelvast::publish::InstagramLink>(l).result();
                    } catch (...) {
                        endConnection(id, kelvast::errorMessage(std::current_exception()));
                        return;
                    }
                    // The handle only where the brand has none: an existing one
                    // is never overwritten.
                    BrandService* brands = brandsOf(m_links);
                    // Read again because the brand may have been edited while the sheet was open.
                    const std::optional<BrandProfile> current = brands ? brands->brand(id) : std::nullopt;
                    const std::optional<QString> handle =
                        current ? current->handle(kelvast::tasks::Platform::instagram) : std::nullopt;
                    // A finished future stands in when no handle is written, so both cases
                    // continue below.
                    QFuture<bool> named = done(false);
                    if (!current || !handle || handle->isEmpty())
                        named = setInstagramHandleOf(m_links, id, link.username);
                    // Whether the handle was stored is not checked, since the link itself already
                    // exists. The busy mark falls only after access and job states have been
                    // fetched.
                    kelvast::whenFinished(this, named, [this, id](const QFuture<bool>&) {
                        kelvast::whenFinished(this, refreshAccess(), [this, id](const QFuture<void>&) {
                            kelvast::whenFinished(this, fetchJobStatuses(id),
                                                  [this](const QFuture<void>&) { setInstagramBusy(std::nullopt); });
                        });
                    });
                });
            });
    });
}

QFuture<QString> PublishService::openInstagram(QString url)
{
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> future = promise->future();
    QString state;
    // The first state parameter of the address is handed to the session in decoded form.
    for (const auto& [name, value] : QUrlQuery(QUrl(url)).queryItems(QUrl::FullyDecoded))
        if (name == QLatin1String("state")) {
            state = value;
            break;
        }
    const QPointer<PublishService> weak(this);
    // The session itself, so that its end clears only its own place.
    auto own = std::make_shared<QPointer<kelvast::platform::WebAuthSession>>();
    // The handler is created before the session exists, so own is filled right after construction
    // and must be set before start.
    auto* session = new kelvast::platform::WebAuthSession(
        url, kelvast::publish::InstagramAuth::callbackScheme(), state,
        [weak, promise, own](const kelvast::platform::WebAuthSession::Outcome& outcome) {
            // An outcome with neither an address nor an error is reported as offline.
            if (outcome.callbackURL)
                promise->addResult(*outcome.callbackURL);
            else if (outcome.error)
                promise->setException(WebSignInError(*outcome.error));
            else
                promise->setException(PublishError(PublishError::Case::offline));
            promise->finish();
            // The handler is called on behalf of the session, so deletion waits for the event loop
            // instead of destroying it in the middle of its call.
            if (*own)
                (*own)->deleteLater();
            // If a newer session has taken the place meanwhile, the end of the older one must not
            // clear it.
            if (weak && weak->m_authSession == *own)
                weak->m_authSession = nullptr;
        },
        this);
    *own = session;
    if (m_authSession)
        m_authSession->deleteLater();
    // Stored before start, so that an outcome reported at once finds the session in place and can
    // clear it.
    m_authSession = session;
    session->start();
    return future;
}

QFuture<std::optional<QString>> PublishService::disconnectInstagram(QUuid brand)
{
    // Shares the busy mark with connectInstagram, so neither can run into the other.
    if (m_instagramBusy)
        return done(std::optional<QString>());
    setInstagramBusy(brand);
    setInstagramMessage(std::nullopt);
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    const PublishClient backend = client();
    kelvast::whenFinished(
        this, QtConcurrent::run(&workers(), [backend, brand] { return backend.disconnectInstagram(brand); }),
        [this, brand, promise](const QFuture<qint64>& f) {
            qint64 withdrawn = 0;
            try {
                // The number of released posts the service withdrew along with the connection; the
                // message below is built from it.
                withdrawn = QFuture<qint64>(f).result();
            } catch (...) {
                const QString text = kelvast::errorMessage(std::current_exception());
                endConnection(brand, text);
                promise->addResult(text);
                promise->finish();
                return;
            }
            // The states are fetched by the brand's id and do not need it among the connections,
            // which the refresh afterwards may no longer list.
            kelvast::whenFinished(
                this, fetchJobStatuses(brand), [this, brand, promise, withdrawn](const QFuture<void>&) {
                    kelvast::whenFinished(
                        this, refreshAccess(), [this, brand, promise, withdrawn](const QFuture<void>&) {
                            // A count of 1 takes the singular sentence and 3 gives the plural with
                            // its number; at 0 no message is set.
                            if (withdrawn == 1)
                                setInstagramMessage(InstagramMessage{
                                    brand, QStringLiteral("Getrennt. 1 freigegebener Post geht nicht raus.")});
                            else if (withdrawn > 1)
                                setInstagramMessage(
                                    InstagramMessage{brand,
                                                     QStringLiteral("Getrennt. ") + QString::number(withdrawn)
                                                         + QStringLiteral(" freigegebene Posts gehen nicht raus.")});
                            setInstagramBusy(std::nullopt);
                            promise->addResult(std::nullopt);
                            promise->finish();
                        });
                });
        });
    return promise->future();
}

// ---- what the service reaches of the application ----------------------------

kelvast::MorvaneAccountModel* PublishService::accountOf(const Links& links)
{
    // The lookups from here on take the links as a parameter, so queued calls can use their own
    // copy without the service. Each gives null or none once the owner is gone, even if the target
    // still lives.
    return links.owner ? links.account.data() : nullptr;
}

AssignmentService* PublishService::assignmentsOf(const Links& links)
{
    return links.owner ? links.assignments.data() : nullptr;
}

BrandService* PublishService::brandsOf(const Links& links)
{
    return links.owner ? links.brands.data() : nullptr;
}

std::optional<QString> PublishService::exportURLOf(const Links& links, const kelvast::tasks::ExportRef& ref)
{
    ExportWatchStore* watch = links.owner ? links.exportWatch.data() : nullptr;
    // A missing store and an unresolved reference look the same to the caller.
    return watch ? watch->url(ref) : std::nullopt;
}

void PublishService::startPostingOf(const Links& links, const QDateTime& at)
{
    if (ExportWatchStore* watch = links.owner ? links.exportWatch.data() : nullptr)
        watch->startPosting(at);
}

QFuture<bool> PublishService::setInstagramHandleOf(const Links& links, const QUuid& brand, const QString& username)
{
    // Answers false at once when there is no owner or no function to write the handle with.
    if (!links.owner || !links.setInstagramHandle)
        return QtFuture::makeReadyFuture(false);
    return links.setInstagramHandle(brand, username);
}

QString PublishService::serviceBase() const
{
    return m_links.serviceBase ? m_links.serviceBase() : QString();
}

QString PublishService::authorizeBase()
{
    // Read from the defaults at each attempt, so a changed setting counts from the next connection
    // on.
    return kelvast::publish::InstagramAuth::authorizeURL(kelvast::platform::Defaults::standard());
}

} // namespace quorvel
