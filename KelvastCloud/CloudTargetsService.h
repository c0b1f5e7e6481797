#pragma once
// The user's further backup targets besides the own OneDrive: folders in
// Google Drive, Dropbox or Box, or any folder on a disk or share. The
// service keeps the stored list ("cloudConnections" in the user defaults),
// one status per target, the phase of the one pass that may run, the web
// sign-in of a provider, the token managers of signed-in targets and the
// checksum book "ziele/pruefsummen.json" shared by all targets.
//
// Two passes run over all targets: the check lists every target, matches
// it by content with the library and plans the missing uploads; the copy
// uploads them in priority order. Neither ever deletes, moves or replaces
// anything at a target. Only one pass runs at a time; a second request
// while one runs is dropped.
//
// The service lives on the GUI thread; listings, uploads, the keychain and
// the book's file run on pool threads and come back queued. What only the
// application knows (folders, defaults with their set-aside, the provider
// settings, the keychain, the browser) is handed in with `Setup`; a service
// made without one is detached: an empty list that is never stored.

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/CloudConnection.h"
#include "KelvastCloud/CloudProviderConfig.h"
#include "KelvastCloud/CloudSyncRunner.h"
#include "KelvastCloud/ContentHashBook.h"
#include "KelvastCloud/RemoteInventory.h"
#include "KelvastCloud/SecuringValues.h"
#include "sync/CloudRouting.h"
#include "sync/UnionPlanner.h"
#include "sync/UploadPriority.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kelvast {

namespace platform {
class Defaults;
class WebAuthSession;
} // namespace platform

class TokenManager;
class TokenStore;

class CloudTargetsService : public QObject {
    Q_OBJECT
public:
    /// The state of one target; never stored.
    struct Status {
        /// The target folder at the last successful listing.
        std::optional<RemoteInventory> remote;
        /// The uploads still missing there.
        std::optional<SyncPlan> plan;
        std::optional<CloudSyncReport> lastReport;
        /// German text of the last failure.
        std::optional<QString> problem;
        std::optional<QDateTime> lastChecked;

        bool operator==(const Status&) const = default;
    };

    /// What the service is doing.
    struct Phase {
        enum class Kind { idle, listing, copying };
        Kind kind = Kind::idle;
        /// The place name of the target listed or copied to.
        QString place;
        int done = 0;
        int total = 0;

        static Phase idle() { return {}; }
        static Phase listing(QString place) { return {Kind::listing, std::move(place), 0, 0}; }
        static Phase copying(QString place, int done, int total)
        {
            return {Kind::copying, std::move(place), done, total};
        }
        bool operator==(const Phase&) const = default;
    };

    /// What the application hands in.
    struct Setup {
        /// Holds "ziele/pruefsummen.json".
        QString supportFolder;
        /// Holds "ziele/" with the listing caches of folder targets.
        QString cachesFolder;
        /// "cloudConnections".
        platform::Defaults* defaults = nullptr;
        /// Keeps a damaged stored value aside and tells the user.
        std::function<void(const QString& key)> keepDamaged;
        /// A provider's sign-in settings; none when it is not set up.
        std::function<std::optional<CloudProviderConfig::SignIn>(CloudProvider)> signInConfig;
        /// The token store of a target ("com.brevlin.cloud" / id).
        std::function<std::shared_ptr<TokenStore>(const QString& id)> tokenStore;
        /// The retrying transport of the destinations.
        std::shared_ptr<const HTTPClient> http;
        /// The plain transport below `http`, for destinations that retry on
        /// their own terms (Google Drive).
        std::shared_ptr<const HTTPClient> base;
        /// The plain transport of a sign-in's code exchange.
        std::shared_ptr<const HTTPClient> signInHTTP;
        std::function<QDateTime()> now;
        /// Opens an address on the desktop.
        std::function<void(const QUrl&)> openURL;
    };

    template <typename T> struct Result {
        std::optional<T> value;
        std::exception_ptr error;
    };
    /// What a provider sign-in gives: the new target id and the account.
    using SignedIn = std::pair<QString, CloudAccountInfo>;

    /// The upload horizon of the ordering: seven days.
    static constexpr double horizon = 604800;
    /// "ziele/pruefsummen.json".
    static QString bookFile() { return QStringLiteral("ziele/pruefsummen.json"); }

    /// Detached: an empty list that is never stored.
    explicit CloudTargetsService(QObject* parent = nullptr);
    /// Loads the list and the book.
    explicit CloudTargetsService(Setup setup, QObject* parent = nullptr);
    ~CloudTargetsService() override;

    /// Called after `save`, after `remove` and at the end of each pass.
    std::function<void()> onChange;
    /// The routing in force, as the model answers it.
    std::function<CloudRouting()> routing;
    /// The routing context, as the model answers it.
    std::function<CloudRouting::Context()> context;
    /// Which transfers of a provider target's plan may run now.
    std::function<SyncPlan(const SyncPlan&)> admit;

    const QList<CloudConnection>& list() const { return m_list; }
    int connectionCount() const { return int(m_list.size()); }
    /// Keyed by the connection's id.
    const QHash<QString, Status>& statuses() const { return m_statuses; }
    const Phase& phase() const { return m_phase; }
    const std::optional<CloudProvider>& signingIn() const { return m_signingIn; }
    const ContentHashBook& book() const { return m_book; }

    /// Adds the target, or replaces the one with its id in place; its status
    /// starts afresh.
    void save(const CloudConnection& connection);
    /// Removes the target and its tokens; nothing at the target is touched.
    void remove(const QString& id);
    /// Drops the tokens of a signed-in id that never became a target.
    virtual void forgetPending(const QString& id);
    /// Opens the target folder's link: an https address of a provider, or
    /// for a folder target its own folder only.
    void open(const CloudConnection& connection);
    /// The web sign-in of a provider; gives the new id and the account.
    /// `signingIn` names the provider while the browser sign-in runs; an
    /// abandoned or cancelled browser sign-in ends as `CancelledError`.
    virtual void signIn(CloudProvider provider, std::function<void(Result<SignedIn>)> done);

    /// The German line under the target's row.
    QString statusLine(const CloudConnection& connection, const std::optional<Listing>& library) const;
    /// The fingerprints of the target's last listing.
    std::optional<QSet<Fingerprint>> remoteFingerprints(const QString& id) const;
    /// The inventory of every target with a listing, in list order.
    QList<Listing> inventories() const;
    /// "Der Ordner für … ist nicht da." / "… ist in dieser Fassung nicht eingerichtet."
    static QString missingDestinationText(const CloudConnection& connection);
    /// The providers whose sign-in is set up, of Google Drive, Dropbox and Box.
    static QList<CloudProvider> offeredProviders(const CloudProviderConfig::Settings& settings);

    /// The working destination of a target; none without one.
    virtual std::shared_ptr<CloudDestination> destination(const CloudConnection& connection);
    /// The cached token manager of a target; none without a sign-in setting.
    std::shared_ptr<TokenManager> tokenManager(const QString& id, CloudProvider provider);

    /// The check: lists every target and plans its missing uploads; `done`
    /// follows when the pass ended (or was dropped).
    virtual void runCheck(const Listing& inventory, const QString& libraryFolder, std::function<void()> done);
    /// The copy: uploads the planned files of every target.
    virtual void runSecuring(const SecuringValues& values, const UploadSignals& uploadSignals,
                             SecuringProgress progress, std::function<void()> done);

signals:
    void listChanged();
    void statusesChanged();
    void phaseChanged();
    void signingInChanged();

protected:
    /// The stored form of the list; throws when it cannot be encoded.
    virtual QByteArray encodeList(const CloudConnectionList& list) const;
    void setPhase(const Phase& phase);
    void setSigningIn(const std::optional<CloudProvider>& provider);

    QList<CloudConnection> m_list;
    QHash<QString, Status> m_statuses;

private:
    struct Pass;
    void saveList();
    void saveBook();
    void setStatus(const QString& id, const Status& status);
    void dropTokens(const QString& id);
    void checkNext(std::shared_ptr<Pass> pass);
    void copyNext(std::shared_ptr<Pass> pass);
    void endPass(std::shared_ptr<Pass> pass);
    CloudRouting currentRouting() const;
    CloudRouting::Context currentContext() const;

    Setup m_setup;
    bool m_attached = false;
    Phase m_phase;
    std::optional<CloudProvider> m_signingIn;
    QHash<QString, std::shared_ptr<TokenManager>> m_tokens;
    QPointer<platform::WebAuthSession> m_authSession;
    ContentHashBook m_book;
    /// A pass runs (its phase may still be idle before its first target).
    bool m_passRunning = false;
    /// Tags the copy run whose progress may still change `phase`.
    quint64 m_run = 0;
};

} // namespace kelvast
