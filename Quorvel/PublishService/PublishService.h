#pragma once

// The application's one owner of publishing through the maker's publishing
// backend. It keeps the posting access of the signed-in maker account,
// releases planned Instagram posts as post jobs and withdraws them, brings
// the backend's job states back onto the posts, picks up releases left half
// done, and connects and disconnects a brand's Instagram account through a
// web sign-in in the system browser.
//
// The service lives on the GUI thread. Its asynchronous operations return
// futures: each wait is blocking work on the pool (the backend, the reading
// and rendering of the pictures), and every change of the service's state
// or of a post happens in a continuation on the GUI thread, so the window
// keeps running meanwhile. Nothing keeps a post across a wait: a post is
// read again after every wait, and every stored change goes through the
// assignment service's update, which applies it to the current record.
//
// A status loop refreshes the access, brings the job states of every
// connected brand onto the posts and picks up half-done releases: the first
// pass at once, each later one 300 seconds after the previous ended, on a
// clock that keeps counting while the computer sleeps (a coarse timer looks
// at it, so a pass after a suspend is not late). Passes never overlap.
//
// Everything the service reads (account, assignments, brands, exports) is
// reached through the application model, held weakly; without it every
// operation does nothing.

#include "publish/InstagramConnection.h"
#include "publish/PublishRecords.h"
#include "publish/Release.h"

#include "platform/WebAuthSession.h"

#include "core/KelvastError.h"

#include "tasks/Brand.h"
#include "tasks/PostRelease.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace kelvast {
class HTTPClient;
class MorvaneAccountModel;
} // namespace kelvast

namespace quorvel {

class AssignmentService;
class BrandService;
class ExportWatchStore;

/// The end of a web sign-in without a callback: closed by the user or left
/// unanswered for ten minutes (`canceledLogin`), or no browser.
class WebSignInError : public kelvast::ErrorBase<WebSignInError> {
public:
    explicit WebSignInError(kelvast::platform::WebAuthSession::Error kind) : m_kind(kind) {}
    kelvast::platform::WebAuthSession::Error kind() const { return m_kind; }
    QString message() const override { return kelvast::platform::WebAuthSession::describe(m_kind); }

private:
    kelvast::platform::WebAuthSession::Error m_kind;
};

class PublishService : public QObject {
    Q_OBJECT
public:
    using PublishAccess = kelvast::publish::PublishAccess;
    using BrandProfile = kelvast::tasks::BrandProfile;

    /// The last Instagram outcome and the brand it belongs to.
    struct InstagramMessage {
        QUuid brandID;
        QString text;
        bool operator==(const InstagramMessage&) const = default;
    };

    /// Seconds on a clock that keeps counting while the computer sleeps.
    using Clock = std::function<double()>;
    /// The current time of the releases and the status sync.
    using Now = std::function<QDateTime()>;

    /// A pass of the status loop starts this long after the previous ended.
    static constexpr double loopSeconds = 300;
    /// How often the loop looks at its clock.
    static constexpr int tickMilliseconds = 10'000;

    /// Every field empty: no access, nothing busy, no message, no model, no
    /// sign-in, no loop.
    explicit PublishService(QObject* parent = nullptr);
    ~PublishService() override;

    // --- State ---------------------------------------------------------------

    /// The posting access last fetched; none when signed out or never fetched.
    const std::optional<PublishAccess>& access() const { return m_access; }
    /// The posts with a release or withdrawal under way.
    const QSet<QUuid>& busy() const { return m_busy; }
    /// The failure text of the last release or withdrawal that failed.
    const std::optional<QString>& message() const { return m_message; }
    void setMessage(const std::optional<QString>& message);
    /// The brand whose Instagram connection or disconnection runs.
    const std::optional<QUuid>& instagramBusy() const { return m_instagramBusy; }
    const std::optional<InstagramMessage>& instagramMessage() const { return m_instagramMessage; }
    /// A post another part of the window asks the post plan to open.
    const std::optional<QUuid>& requestedPost() const { return m_requestedPost; }
    void setRequestedPost(const std::optional<QUuid>& post);
    /// What the service reaches of the application: the maker account, the
    /// assignments, the brands, the export watch, the undoable brand change
    /// and the maker's web service address. Held weakly: once `owner` is gone
    /// nothing is reached.
    struct Links {
        /// The object that owns the services below (the application model).
        QPointer<QObject> owner;
        QPointer<kelvast::MorvaneAccountModel> account;
        QPointer<AssignmentService> assignments;
        QPointer<BrandService> brands;
        QPointer<ExportWatchStore> exportWatch;
        /// The undoable brand change "Handle ändern" to the Instagram user name.
        std::function<QFuture<bool>(const QUuid& brand, const QString& username)> setInstagramHandle;
        /// "makerServiceBase" from the settings, read at each use.
        std::function<QString()> serviceBase;
    };
    /// The owner of what the service reaches; none before `attach` or once it is gone.
    QObject* owner() const { return m_links.owner.data(); }
    /// The web sign-in of a running Instagram connection.
    kelvast::platform::WebAuthSession* authSession() const;
    /// A status loop has been started.
    bool isLooping() const { return m_generation > 0; }

    // --- Running -------------------------------------------------------------

    /// Keeps what the service reaches (the model's construction calls it
    /// before `start`).
    void attach(Links links);
    /// Ends the running status loop and starts a new one; its first pass
    /// runs as soon as the event loop runs.
    void start();

    /// Fetches the posting access.
    QFuture<void> refreshAccess();
    /// Releases one post; none on success or when nothing was done, else
    /// the failure text.
    QFuture<std::optional<QString>> releasePost(QUuid id);
    /// Releases the posts one after the other; one line „title“: text per
    /// post that did not go out.
    QFuture<QStringList> releasePosts(QList<QUuid> ids);
    /// Withdraws a released post; none or the failure text.
    QFuture<std::optional<QString>> withdrawPost(QUuid id);
    /// Brings the backend's job states of the brand onto its personal posts.
    QFuture<void> fetchJobStatuses(QUuid brand);
    /// `fetchJobStatuses` for every connected brand of the access, in order.
    QFuture<void> fetchAllJobStatuses();
    /// Releases again every post whose release still stands at `uploading`.
    QFuture<void> resumeUploads();

    // --- Instagram -----------------------------------------------------------

    /// Starts connecting the brand's Instagram account unless another
    /// Instagram operation runs or the model is gone; returns at once.
    void connectInstagram(const BrandProfile& brand);
    /// Disconnects the brand; none on success or when nothing was done,
    /// else the failure text.
    QFuture<std::optional<QString>> disconnectInstagram(QUuid brand);
    /// The text of `instagramMessage` when it belongs to the brand.
    std::optional<QString> instagramMessage(const QUuid& brand) const;
    /// Runs the web sign-in at the authorize address and gives the callback
    /// address; fails with the cancellation (closed, or no answer within ten
    /// minutes), the browser's failure or `PublishError::offline`.
    QFuture<QString> openInstagram(QString url);

    // --- Seams for tests and benchmarks --------------------------------------

    /// The loop's clock and how often it is looked at; before `start`.
    void setLoopClock(Clock clock, int tickMs = tickMilliseconds);
    void setNow(Now now) { m_now = std::move(now); }
    /// The transport of every backend client (default: a URL session client
    /// over the shared session).
    void setTransport(std::shared_ptr<const kelvast::HTTPClient> transport);

    /// A fresh client of the maker's publishing service with the account's
    /// token; usable on any thread.
    kelvast::publish::PublishClient client() const;

signals:
    void accessChanged();
    void busyChanged();
    void messageChanged();
    void instagramBusyChanged();
    void instagramMessageChanged();
    void requestedPostChanged();
    /// A pass of the status loop ended.
    void passFinished();

private:
    struct ReleaseRun;
    // Reached through the links (none once their owner is gone).
    static kelvast::MorvaneAccountModel* accountOf(const Links& links);
    static AssignmentService* assignmentsOf(const Links& links);
    static BrandService* brandsOf(const Links& links);
    static std::optional<QString> exportURLOf(const Links& links, const kelvast::tasks::ExportRef& ref);
    static void startPostingOf(const Links& links, const QDateTime& at);
    static QFuture<bool> setInstagramHandleOf(const Links& links, const QUuid& brand, const QString& username);
    /// "makerServiceBase" and the Instagram authorization page from the settings.
    QString serviceBase() const;
    static QString authorizeBase();

    void setAccess(const std::optional<PublishAccess>& access);
    void insertBusy(const QUuid& id);
    void removeBusy(const QUuid& id);
    void setInstagramBusy(const std::optional<QUuid>& brand);
    void setInstagramMessage(const std::optional<InstagramMessage>& message);
    QDateTime now() const;

    /// One pass of the loop of `generation`, and the check of the clock.
    void runPass(quint64 generation);
    void tick();
    /// The release after its checks: preparation, run, give-up.
    void prepareRelease(std::shared_ptr<ReleaseRun> run);
    void runRelease(std::shared_ptr<ReleaseRun> run, const kelvast::publish::PreparedRelease& prepared);
    void failRelease(std::shared_ptr<ReleaseRun> run, const QString& text);
    void finishRelease(std::shared_ptr<ReleaseRun> run, const std::optional<QString>& text);
    /// The save of a release step: blocks the worker until the assignment
    /// service stored the release on the GUI thread.
    std::function<void(const kelvast::tasks::PostRelease&)> saveAction(const QUuid& post, bool giveUp) const;
    /// Applies the job states from `index` on, one after the other.
    void applyStatuses(std::shared_ptr<QList<kelvast::publish::PostJobStatus>> statuses, qsizetype index,
                       std::shared_ptr<QPromise<void>> done);
    /// The Instagram flow after its checks.
    void runConnection(BrandProfile brand);
    void endConnection(const QUuid& brand, const std::optional<QString>& failure);

    std::optional<PublishAccess> m_access;
    QSet<QUuid> m_busy;
    std::optional<QString> m_message;
    std::optional<QUuid> m_instagramBusy;
    std::optional<InstagramMessage> m_instagramMessage;
    std::optional<QUuid> m_requestedPost;
    Links m_links;
    QPointer<kelvast::platform::WebAuthSession> m_authSession;

    /// The loop: a new `start` raises the generation, which ends the old
    /// chain at its next step.
    quint64 m_generation = 0;
    bool m_passRunning = false;
    std::optional<double> m_nextPassAt;
    QTimer m_tick;
    Clock m_clock;
    Now m_now;
    std::shared_ptr<const kelvast::HTTPClient> m_transport;
};

} // namespace quorvel
