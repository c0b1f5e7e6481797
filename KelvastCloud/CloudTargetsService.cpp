#include "KelvastCloud/CloudTargetsService.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/CloudProvider.h"
#include "KelvastCloud/CloudServiceError.h"
#include "KelvastCloud/CloudTargetSync.h"
#include "KelvastCloud/FixedNoToken.h"
#include "KelvastCloud/OAuthError.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/TokenStore.h"
#include "core/GermanFormat.h"
#include "core/RunDetached.h"
#include "files/BatchCopier.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"
#include "platform/WebAuthSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QMetaObject>
#include <QUuid>

#include <atomic>

namespace kelvast {

namespace detail_CloudTargetsService {

bool isNotConfigured(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudServiceError& e) {
        return e.kind() == CloudServiceError::Kind::notConfigured;
    } catch (...) {
        return false;
    }
}

/// The library folder still lies on its volume (an unplugged disk leaves
/// an empty mount point behind); without a known volume, that it exists.
bool libraryThere(const QString& root, const std::optional<QString>& volume)
{
    if (volume)
        return VolumeCheck::liesOnVolume(root, *volume);
    return QFileInfo(root).isDir();
}

} // namespace detail_CloudTargetsService

/// The state of one running pass.
struct CloudTargetsService::Pass {
    QList<CloudConnection> targets;
    int next = 0;
    Listing library;
    QString libraryRoot;
    /// The check's working copy of the book.
    std::shared_ptr<ContentHashBook> book;
    // The copy's inputs.
    UploadSignals signals_;
    std::function<bool()> isCancelled;
    SecuringProgress progress;
    std::optional<QString> libraryVolume;
    std::function<void()> done;
};

CloudTargetsService::CloudTargetsService(QObject* parent) : QObject(parent)
{}

CloudTargetsService::CloudTargetsService(Setup setup, QObject* parent) : QObject(parent), m_setup(std::move(setup))
{
    m_attached = true;
    if (!m_setup.now)
        m_setup.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (m_setup.defaults) {
        if (const std::optional<QByteArray> bytes = m_setup.defaults->data(CloudConnectionList::defaultsKey())) {
            try {
                m_list = CloudConnectionList::decode(*bytes).connections;
            } catch (...) {
                // Kept under a dated key until the next save replaces it.
                if (m_setup.keepDamaged)
                    m_setup.keepDamaged(CloudConnectionList::defaultsKey());
            }
        }
    }
    if (!m_setup.supportFolder.isEmpty())
        m_book = ContentHashBook::load(QDir(m_setup.supportFolder).filePath(bookFile()));
}

CloudTargetsService::~CloudTargetsService()
{
    if (m_authSession)
        delete m_authSession.data();
}

// ---- state -------------------------------------------------------------------

void CloudTargetsService::setPhase(const Phase& phase)
{
    if (std::exchange(m_phase, phase) != phase)
        emit phaseChanged();
}

void CloudTargetsService::setSigningIn(const std::optional<CloudProvider>& provider)
{
    if (std::exchange(m_signingIn, provider) != provider)
        emit signingInChanged();
}

void CloudTargetsService::setStatus(const QString& id, const Status& status)
{
    const auto it = m_statuses.constFind(id);
    if (it != m_statuses.cend() && *it == status)
        return;
    m_statuses.insert(id, status);
    emit statusesChanged();
}

CloudRouting CloudTargetsService::currentRouting() const
{
    return routing ? routing() : CloudRouting::standard();
}

CloudRouting::Context CloudTargetsService::currentContext() const
{
    return context ? context() : CloudRouting::Context{};
}

// ---- the list ------------------------------------------------------------------

QByteArray CloudTargetsService::encodeList(const CloudConnectionList& list) const
{
    return list.encode();
}

void CloudTargetsService::saveList()
{
    if (!m_setup.defaults)
        return;
    try {
        m_setup.defaults->setData(CloudConnectionList::defaultsKey(), encodeList(CloudConnectionList{m_list}));
    } catch (...) {
        // The stored list stays as it was: clearing it would lose every target.
        qWarning("Die Liste der Sicherungsziele ließ sich nicht speichern.");
    }
}

void CloudTargetsService::save(const CloudConnection& connection)
{
    CloudConnectionList list{m_list};
    list.upsert(connection);
    const bool changed = list.connections != m_list;
    m_list = list.connections;
    saveList();
    if (changed)
        emit listChanged();
    m_statuses.insert(connection.id, Status{});
    emit statusesChanged();
    if (onChange)
        onChange();
}

void CloudTargetsService::remove(const QString& id)
{
    CloudConnectionList list{m_list};
    list.remove(id);
    const bool changed = list.connections != m_list;
    m_list = list.connections;
    saveList();
    if (changed)
        emit listChanged();
    if (m_statuses.remove(id) > 0)
        emit statusesChanged();
    dropTokens(id);
    if (onChange)
        onChange();
}

void CloudTargetsService::forgetPending(const QString& id)
{
    if (CloudConnectionList{m_list}.connection(id))
        return;
    dropTokens(id);
}

void CloudTargetsService::dropTokens(const QString& id)
{
    m_tokens.remove(id);
    if (!m_setup.tokenStore)
        return;
    std::shared_ptr<TokenStore> store = m_setup.tokenStore(id);
    if (!store)
        return;
    // The keychain may take a moment; a failure is ignored.
    (void)runDetached(TaskPriority::utility, [store](const DetachedStop&) {
        try {
            store->remove();
        } catch (...) {
        }
    });
}

// ---- destinations and tokens ----------------------------------------------------

std::shared_ptr<TokenManager> CloudTargetsService::tokenManager(const QString& id, CloudProvider provider)
{
    if (const auto cached = m_tokens.constFind(id); cached != m_tokens.cend())
        return *cached;
    if (!m_setup.signInConfig || !m_setup.tokenStore)
        return nullptr;
    const std::optional<CloudProviderConfig::SignIn> config = m_setup.signInConfig(provider);
    if (!config)
        return nullptr;
    std::shared_ptr<TokenStore> store = m_setup.tokenStore(id);
    if (!store)
        return nullptr;
    auto manager = std::make_shared<TokenManager>(OAuthClient(config->configuration, m_setup.http, m_setup.now), store,
                                                  m_setup.now);
    m_tokens.insert(id, manager);
    return manager;
}

std::shared_ptr<CloudDestination> CloudTargetsService::destination(const CloudConnection& connection)
{
    if (connection.provider == CloudProvider::folder) {
        std::optional<QString> cache;
        if (!m_setup.cachesFolder.isEmpty())
            cache = QDir(m_setup.cachesFolder).filePath(QStringLiteral("ziele"));
        return connection.destination(std::make_shared<FixedNoToken>(), m_setup.http, cache);
    }
    std::shared_ptr<TokenManager> tokens = tokenManager(connection.id, connection.provider);
    if (!tokens)
        return nullptr;
    return connection.destination(tokens, m_setup.http, std::nullopt, m_setup.base);
}

QString CloudTargetsService::missingDestinationText(const CloudConnection& connection)
{
    if (connection.provider == CloudProvider::folder)
        return QStringLiteral("Der Ordner für ") + connection.placeName + QStringLiteral(" ist nicht da.");
    return cloudprovider::title(connection.provider) + QStringLiteral(" ist in dieser Fassung nicht eingerichtet.");
}

QList<CloudProvider> CloudTargetsService::offeredProviders(const CloudProviderConfig::Settings& settings)
{
    QList<CloudProvider> offered;
    for (const CloudProvider provider : {CloudProvider::googleDrive, CloudProvider::dropbox, CloudProvider::box})
        if (CloudProviderConfig::isConfigured(provider, settings))
            offered.append(provider);
    return offered;
}

void CloudTargetsService::open(const CloudConnection& connection)
{
    std::shared_ptr<CloudDestination> target = destination(connection);
    if (!target || !m_setup.openURL)
        return;
    // Only the target's own place is ever opened: an https address of the
    // provider, or the folder target's own folder.
    std::optional<QString> ownFolder;
    if (connection.provider == CloudProvider::folder && connection.rootPath)
        ownFolder = QDir::cleanPath(connection.folder.isEmpty() ? *connection.rootPath
                                                                : *connection.rootPath + u'/' + connection.folder);
    const QString folder = connection.folder;
    runDetachedThen(
        this, TaskPriority::userInitiated,
        [target, folder]() -> std::optional<QUrl> {
            try {
                return target->link(folder, {});
            } catch (...) {
                return std::nullopt;
            }
        },
        [this, ownFolder](const std::optional<QUrl>& link) {
            if (!link || !link->isValid())
                return;
            const bool safe = ownFolder ? link->isLocalFile() && QDir::cleanPath(link->toLocalFile()) == *ownFolder
                                        : link->scheme() == QStringLiteral("https") && !link->host().isEmpty();
            if (safe)
                m_setup.openURL(*link);
        });
}

// ---- sign-in -------------------------------------------------------------------

void CloudTargetsService::signIn(CloudProvider provider, std::function<void(Result<SignedIn>)> done)
{
    auto fail = [done](std::exception_ptr error) {
        if (done)
            done({std::nullopt, std::move(error)});
    };
    const QString id = QStringLiteral("cloud-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const std::optional<CloudProviderConfig::SignIn> config =
        m_setup.signInConfig ? m_setup.signInConfig(provider) : std::nullopt;
    // An https callback cannot be caught from the system browser here.
    if (!config || config->callback.kind != CloudProviderConfig::Callback::Kind::customScheme)
        return fail(std::make_exception_ptr(CloudServiceError::notConfigured(provider)));
    std::shared_ptr<TokenManager> tokens = tokenManager(id, provider);
    if (!tokens)
        return fail(std::make_exception_ptr(CloudServiceError::notConfigured(provider)));
    const OAuthClient oauth(config->configuration, m_setup.signInHTTP ? m_setup.signInHTTP : m_setup.http, m_setup.now);
    const AuthorizationRequest request = oauth.authorizationRequest(std::nullopt, PKCE::generate());
    setSigningIn(provider);

    QPointer<CloudTargetsService> weak(this);
    std::shared_ptr<const HTTPClient> http = m_setup.http;
    auto finish = [weak, done](Result<SignedIn> result) {
        if (!weak)
            return;
        weak->setSigningIn(std::nullopt);
        if (done)
            done(std::move(result));
    };
    auto* session = new platform::WebAuthSession(
        request.url, config->callback.scheme, request.state,
        [weak, finish, request, tokens, id, provider, http](const platform::WebAuthSession::Outcome& outcome) {
            if (!weak)
                return;
            if (!outcome.callbackURL) {
                std::exception_ptr error = outcome.error == platform::WebAuthSession::Error::canceledLogin
                    ? std::make_exception_ptr(CancelledError())
                    : std::make_exception_ptr(OAuthError::missingCode());
                finish({std::nullopt, error});
                return;
            }
            if (weak->m_authSession)
                weak->m_authSession->deleteLater();
            const QString url = *outcome.callbackURL;
            runDetachedThen(
                weak.data(), TaskPriority::userInitiated,
                [url, request, tokens, id, provider, http]() -> Result<SignedIn> {
                    try {
                        tokens->signIn(OAuthClient::authorizationCode(url, request.state), request.pkce);
                        const CloudConnection probe(id, provider, Realm::personal, {}, {}, {}, std::nullopt);
                        std::shared_ptr<CloudDestination> target = probe.destination(tokens, http, std::nullopt);
                        if (!target)
                            throw CloudServiceError::notConfigured(provider);
                        return {SignedIn{id, target->accountInfo({})}, nullptr};
                    } catch (...) {
                        return {std::nullopt, std::current_exception()};
                    }
                },
                finish);
        },
        this);
    if (m_authSession)
        m_authSession->deleteLater();
    m_authSession = session;
    session->start();
}

// ---- what the rows show ----------------------------------------------------------

std::optional<QSet<Fingerprint>> CloudTargetsService::remoteFingerprints(const QString& id) const
{
    const auto it = m_statuses.constFind(id);
    if (it == m_statuses.cend() || !it->remote)
        return std::nullopt;
    QSet<Fingerprint> prints;
    for (auto file = it->remote->inventory.cbegin(); file != it->remote->inventory.cend(); ++file)
        prints.insert(file.value());
    return prints;
}

QList<Listing> CloudTargetsService::inventories() const
{
    QList<Listing> listings;
    for (const CloudConnection& connection : m_list)
        if (const auto status = m_statuses.constFind(connection.id); status != m_statuses.cend() && status->remote)
            listings.append(status->remote->inventory);
    return listings;
}

QString CloudTargetsService::statusLine(const CloudConnection& connection, const std::optional<Listing>& library) const
{
    const auto status = m_statuses.constFind(connection.id);
    if (status != m_statuses.cend() && status->problem)
        return *status->problem;
    if (!library || status == m_statuses.cend() || !status->remote)
        return QStringLiteral("Noch nicht verglichen.");
    const Listing part = currentRouting().part(*library, connection.realm, currentContext());
    if (part.isEmpty())
        return QStringLiteral("Nach ")
            + (connection.realm == Realm::work ? QStringLiteral("Arbeit") : QStringLiteral("Privat"))
            + QStringLiteral(" geht noch nichts.");
    const QSet<Fingerprint> there = remoteFingerprints(connection.id).value_or(QSet<Fingerprint>{});
    qint64 present = 0;
    for (auto it = part.cbegin(); it != part.cend(); ++it)
        if (there.contains(it.value()))
            ++present;
    if (present == part.size())
        return QStringLiteral("Alles da (") + GermanFormat::number(present) + QStringLiteral(" Dateien).");
    return GermanFormat::number(present) + QStringLiteral(" von ") + GermanFormat::number(part.size())
        + QStringLiteral(" Dateien liegen dort.");
}

// ---- the passes -------------------------------------------------------------------

void CloudTargetsService::saveBook()
{
    if (m_setup.supportFolder.isEmpty())
        return;
    const QString file = QDir(m_setup.supportFolder).filePath(bookFile());
    (void)runDetached(TaskPriority::utility, [book = m_book, file](const DetachedStop&) {
        try {
            book.save(file);
        } catch (...) {
            // Written again after the next pass.
        }
    });
}

void CloudTargetsService::runCheck(const Listing& inventory, const QString& libraryFolder, std::function<void()> done)
{
    if (m_passRunning || m_phase.kind != Phase::Kind::idle || m_list.isEmpty()) {
        if (done)
            done();
        return;
    }
    auto pass = std::make_shared<Pass>();
    pass->targets = m_list;
    pass->library = inventory;
    pass->libraryRoot = libraryFolder;
    pass->book = std::make_shared<ContentHashBook>(m_book);
    pass->done = std::move(done);
    m_passRunning = true;
    checkNext(pass);
}

void CloudTargetsService::checkNext(std::shared_ptr<Pass> pass)
{
    if (pass->next >= pass->targets.size()) {
        m_book = *pass->book;
        endPass(pass);
        return;
    }
    const CloudConnection target = pass->targets[pass->next++];
    std::shared_ptr<CloudDestination> place = destination(target);
    Status status = m_statuses.value(target.id);
    if (!place) {
        status.problem = missingDestinationText(target);
        setStatus(target.id, status);
        checkNext(pass);
        return;
    }
    setPhase(Phase::listing(target.placeName));
    // The routing is read here; the listing, hashing and planning run off
    // the GUI thread, so a large library never stalls it.
    struct Listed {
        Result<RemoteInventory> remote;
        SyncPlan pending;
    };
    const CloudRouting routes = currentRouting();
    const CloudRouting::Context facts = currentContext();
    runDetachedThen(
        this, TaskPriority::userInitiated,
        [place, target, pass, routes, facts]() -> Listed {
            Listed listed;
            try {
                listed.remote.value = CloudTargetSync::compare(
                    *place, target.folder, pass->library, pass->libraryRoot, *pass->book, [](qint64) {},
                    [] { return false; });
                listed.pending =
                    CloudTargetSync::plan(routes, pass->library, target.realm, *listed.remote.value, facts);
            } catch (...) {
                listed.remote.error = std::current_exception();
            }
            return listed;
        },
        [this, target, pass](const Listed& listed) {
            Status status = m_statuses.value(target.id);
            if (!listed.remote.value) {
                // A folder whose disk is gone says so; everything else names
                // the place that could not be reached.
                status.problem = target.provider == CloudProvider::folder
                        && detail_CloudTargetsService::isNotConfigured(listed.remote.error)
                    ? missingDestinationText(target)
                    : target.placeName + QStringLiteral(" war nicht erreichbar: ")
                        + BatchCopier::reasonText(listed.remote.error);
                if (CloudConnectionList{m_list}.connection(target.id))
                    setStatus(target.id, status);
                checkNext(pass);
                return;
            }
            // A target removed or edited while it was listed keeps nothing.
            if (CloudConnectionList{m_list}.connection(target.id) == target)
                setStatus(target.id,
                          Status{listed.remote.value, listed.pending, std::nullopt, std::nullopt, m_setup.now()});
            checkNext(pass);
        });
}

void CloudTargetsService::runSecuring(const SecuringValues& values, const UploadSignals& uploadSignals,
                                      SecuringProgress progress, std::function<void()> done)
{
    if (m_passRunning || m_phase.kind != Phase::Kind::idle || !values.libraryFolder) {
        if (done)
            done();
        return;
    }
    auto pass = std::make_shared<Pass>();
    pass->targets = m_list;
    pass->libraryRoot = *values.libraryFolder;
    pass->signals_ = uploadSignals;
    pass->isCancelled = values.isCancelled;
    pass->progress = std::move(progress);
    pass->libraryVolume = VolumeCheck::identityOf(pass->libraryRoot);
    pass->done = std::move(done);
    m_passRunning = true;
    copyNext(pass);
}

void CloudTargetsService::copyNext(std::shared_ptr<Pass> pass)
{
    while (pass->next < pass->targets.size()) {
        const CloudConnection target = pass->targets[pass->next++];
        if (pass->isCancelled && pass->isCancelled())
            continue;
        const Status status = m_statuses.value(target.id);
        if (!status.remote || !status.plan || status.plan->transfers.isEmpty())
            continue;
        std::shared_ptr<CloudDestination> place = destination(target);
        if (!place)
            continue;
        const SyncPlan admitted =
            target.provider == CloudProvider::folder || !admit ? *status.plan : admit(*status.plan);
        const SyncPlan ordered = UploadPriority::ordered(
            admitted, pass->signals_, m_setup.now ? m_setup.now() : QDateTime::currentDateTimeUtc(), horizon);
        if (ordered.transfers.isEmpty())
            continue;
        const int total = int(ordered.transfers.size());
        setPhase(Phase::copying(target.placeName, 0, total));
        const quint64 run = ++m_run;
        const CloudSyncRunner runner(place, pass->libraryRoot, target.folder, *status.remote);
        QPointer<CloudTargetsService> weak(this);
        auto report = [weak, run, place = target.placeName, progress = pass->progress](const CloudSyncProgress& now) {
            if (!weak)
                return;
            // Posted to the application, which outlives the service.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [weak, run, place, now, progress] {
                    // A report of a finished run leaves the phase alone.
                    if (!weak || weak->m_run != run || weak->m_phase.kind != Phase::Kind::copying)
                        return;
                    weak->setPhase(Phase::copying(place, now.doneFiles, now.totalFiles));
                    if (progress && now.totalFiles > 0)
                        progress(double(now.doneFiles) / double(now.totalFiles));
                },
                Qt::QueuedConnection);
        };
        auto cancelled = [pass] {
            return (pass->isCancelled && pass->isCancelled())
                || !detail_CloudTargetsService::libraryThere(pass->libraryRoot, pass->libraryVolume);
        };
        const bool isFolder = target.provider == CloudProvider::folder;
        const QString folder = target.folder;
        // The report is folded into copies of the listing and the book off
        // the GUI thread: both can hold a hundred thousand entries.
        struct Copied {
            std::optional<CloudSyncReport> report;
            RemoteInventory remote;
            ContentHashBook book;
        };
        const ContentHashKind kind = cloudprovider::hashKind(target.provider);
        runDetachedThen(
            this, TaskPriority::userInitiated,
            [runner, ordered, report, cancelled, place, isFolder, folder, kind, remote = *status.remote,
             book = m_book]() -> Copied {
                Copied copied{std::nullopt, remote, book};
                // A folder target whose disk is gone receives nothing: its
                // mount point would lead onto the system disk.
                if (isFolder) {
                    try {
                        place->ensureFolder(folder, {});
                    } catch (...) {
                        if (detail_CloudTargetsService::isNotConfigured(std::current_exception()))
                            return copied;
                    }
                }
                copied.report = runner.run(ordered, report, cancelled, {});
                CloudTargetSync::apply(*copied.report, copied.remote, copied.book, kind);
                return copied;
            },
            [this, target, pass, run](const Copied& outcome) {
                if (m_run == run)
                    ++m_run;
                Status status = m_statuses.value(target.id);
                if (!outcome.report) {
                    status.problem = missingDestinationText(target);
                    if (CloudConnectionList{m_list}.connection(target.id))
                        setStatus(target.id, status);
                    copyNext(pass);
                    return;
                }
                const CloudSyncReport& done = *outcome.report;
                m_book = outcome.book;
                if (status.remote && status.plan) {
                    const QSet<Transfer> finished(done.done.cbegin(), done.done.cend());
                    status.remote = outcome.remote;
                    status.plan =
                        status.plan->filtered([&finished](const Transfer& t) { return !finished.contains(t); });
                    status.lastReport = done;
                    status.problem = done.failed.isEmpty()
                        ? std::nullopt
                        : std::optional(target.placeName + QStringLiteral(": ") + done.failed.first().reason);
                    if (CloudConnectionList{m_list}.connection(target.id))
                        setStatus(target.id, status);
                }
                copyNext(pass);
            });
        return;
    }
    endPass(pass);
}

void CloudTargetsService::endPass(std::shared_ptr<Pass> pass)
{
    m_passRunning = false;
    setPhase(Phase::idle());
    saveBook();
    if (onChange)
        onChange();
    if (pass->done)
        pass->done();
}

} // namespace kelvast
