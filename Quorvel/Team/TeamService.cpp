#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/TokenStore.h"
#include "Quorvel/SupportFile/Keychain.h"
#include "Quorvel/SupportFile/DefaultsRecords.h"
#include "Quorvel/Team/TeamUpload.h"
#include "core/DistantDates.h"
#include "core/Json.h"
#include "core/RunDetached.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "tasks/Assignment.h"
#include "team/ProjectLayout.h"
#include "team/TeamRepository.h"

#include <QFileInfo>
#include <QPromise>
#include <QVariantMap>

#include <exception>

namespace quorvel {

namespace detail_teamservice {

const kelvast::platform::DefaultsKeys::Registration registration(
    {QStringLiteral("teamSeen"), QStringLiteral("teamPublishesHere")});

/// How long a failed automatic publish keeps a post out of the next runs.
constexpr qint64 publishRetrySeconds = 900;

/// A future that has finished already.
QFuture<void> finished()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

/// "teamSeen" when it is a dictionary of text to number; else none.
std::optional<QVariantMap> seenDictionary(const kelvast::platform::Defaults& defaults, const QString& key)
{
    const std::optional<QVariantMap> stored = defaults.dictionary(key);
    if (!stored)
        return std::nullopt;
    for (auto it = stored->cbegin(); it != stored->cend(); ++it) {
        const int type = it.value().metaType().id();
        if (type != QMetaType::Double && type != QMetaType::LongLong)
            return std::nullopt;
    }
    return stored;
}

/// One pass of `refreshAll`: the connections still to refresh. A pass whose
/// service is gone drops its promise, which ends the future as cancelled.
struct RefreshRun {
    QPromise<void> promise;
    QList<kelvast::team::TeamConnection> remaining;
};

void refreshNext(QPointer<TeamService> service, std::shared_ptr<RefreshRun> run)
{
    if (!service || run->remaining.isEmpty()) {
        run->promise.finish();
        return;
    }
    const kelvast::team::TeamConnection connection = run->remaining.takeFirst();
    kelvast::whenFinished(service.data(), service->refresh(connection),
                          [service, run](const QFuture<void>&) { refreshNext(service, run); });
}

} // namespace detail_teamservice

QString TeamService::accountsKey()
{
    return QStringLiteral("teamAccounts");
}
QString TeamService::connectionsKey()
{
    return QStringLiteral("teamConnections");
}
QString TeamService::seenKey()
{
    return QStringLiteral("teamSeen");
}
QString TeamService::publishesHereKey()
{
    return QStringLiteral("teamPublishesHere");
}

TeamService::TeamService(kelvast::OneDriveService& oneDrive) : TeamService(oneDrive, Environment())
{}

TeamService::TeamService(kelvast::OneDriveService& oneDrive, Environment environment)
    : m_oneDrive(&oneDrive), m_environment(std::move(environment))
{
    kelvast::platform::Defaults& store = defaults();
    // Only a stored bool counts; anything else under the key reads as true.
    m_publishesHere = store.boolean(publishesHereKey()).value_or(true);

    const std::function<kelvast::CloudAccountList(const QByteArray&)> decodeAccounts =
        [](const QByteArray& bytes) { return kelvast::CloudAccountList::decode(bytes); };
    const kelvast::CloudAccountList stored =
        decodeDefaultsJSON(accountsKey(), store, decodeAccounts, now()).value_or(kelvast::CloudAccountList{});

    bool signedIn = false;
    try {
        const std::shared_ptr<kelvast::TokenStore> tokens =
            m_environment.primaryTokens
                ? m_environment.primaryTokens
                : kelvast::keychainScope::tokenStore(installationKeychain(), kelvast::CloudAccount::primaryID());
        signedIn = tokens && tokens->load().has_value();
    } catch (const std::exception&) {
        // A keychain that fails, is missing or does not answer in time: not
        // signed in, so nothing is adopted.
        signedIn = false;
    }
    m_accounts = stored.adoptingLegacySignIn(signedIn);

    const std::function<QList<kelvast::team::TeamConnection>(const QByteArray&)> decodeConnections =
        [](const QByteArray& bytes) { return kelvast::team::decodeTeamConnections(bytes); };
    m_connections = decodeDefaultsJSON(connectionsKey(), store, decodeConnections, now())
                        .value_or(QList<kelvast::team::TeamConnection>{});

    if (m_accounts != stored)
        saveAccounts();
}

TeamService::~TeamService() = default;

QDateTime TeamService::now() const
{
    return m_environment.now ? m_environment.now() : QDateTime::currentDateTimeUtc();
}

kelvast::platform::Defaults& TeamService::defaults() const
{
    return m_environment.defaults ? *m_environment.defaults : kelvast::platform::Defaults::standard();
}

// ---- observed state ----------------------------------------------------------

void TeamService::setAccounts(const kelvast::CloudAccountList& accounts)
{
    assign(m_accounts, accounts, &TeamService::accountsChanged);
}

void TeamService::setConnections(const QList<kelvast::team::TeamConnection>& connections)
{
    assign(m_connections, connections, &TeamService::connectionsChanged);
}

void TeamService::setStates(const QHash<QUuid, kelvast::team::TeamProjectState>& states)
{
    m_states = states;
    emit statesChanged();
    emit changed();
}

void TeamService::setProgress(const QHash<QUuid, QString>& progress)
{
    assign(m_progress, progress, &TeamService::progressChanged);
}

void TeamService::setSigningIn(bool signingIn)
{
    assign(m_isSigningIn, signingIn, &TeamService::signingInChanged);
}

void TeamService::setSignInError(const std::optional<QString>& error)
{
    assign(m_signInError, error, &TeamService::signInErrorChanged);
}

void TeamService::setMessage(const std::optional<QString>& message)
{
    assign(m_message, message, &TeamService::messageChanged);
}

void TeamService::setConnecting(bool connecting)
{
    assign(m_isConnecting, connecting, &TeamService::connectingChanged);
}

void TeamService::setConnectPrefill(const std::optional<kelvast::team::ConnectPrefill>& prefill)
{
    assign(m_connectPrefill, prefill, &TeamService::connectPrefillChanged);
}

void TeamService::setPendingInvitation(const std::optional<kelvast::TeamInvitation>& invitation)
{
    assign(m_pendingInvitation, invitation, &TeamService::pendingInvitationChanged);
}

void TeamService::setPublishesHere(bool publishesHere)
{
    defaults().setBool(publishesHereKey(), publishesHere);
    assign(m_publishesHere, publishesHere, &TeamService::publishesHereChanged);
}

// ---- bookkeeping -------------------------------------------------------------

void TeamService::markSeen(const QUuid& connectionID)
{
    kelvast::platform::Defaults& store = defaults();
    QVariantMap seen = detail_teamservice::seenDictionary(store, seenKey()).value_or(QVariantMap{});
    seen.insert(kelvast::json::uuidText(connectionID), kelvast::json::secondsSince1970(now()));
    store.setDictionary(seenKey(), seen);
}

QDateTime TeamService::lastSeen(const QUuid& connectionID) const
{
    const std::optional<QVariantMap> seen = defaults().dictionary(seenKey());
    if (!seen)
        return kelvast::distantPast();
    const QVariant value = seen->value(kelvast::json::uuidText(connectionID));
    const int type = value.metaType().id();
    if (type != QMetaType::Double && type != QMetaType::LongLong)
        return kelvast::distantPast();
    return kelvast::json::dateFromSeconds1970(value.toDouble()).value_or(kelvast::distantPast());
}

void TeamService::notePublishFailure(const QUuid& postID)
{
    m_failedAt.insert(postID, now());
}

QSet<QUuid> TeamService::recentPublishFailures() const
{
    QSet<QUuid> recent;
    for (auto it = m_failedAt.cbegin(); it != m_failedAt.cend(); ++it)
        if (it.value() > now().addSecs(-detail_teamservice::publishRetrySeconds))
            recent.insert(it.key());
    return recent;
}

void TeamService::saveAccounts()
{
    try {
        defaults().setData(accountsKey(), m_accounts.encode());
    } catch (const std::exception&) {
        defaults().remove(accountsKey());
    }
}

void TeamService::saveConnections()
{
    try {
        defaults().setData(connectionsKey(), kelvast::team::encodeTeamConnections(m_connections));
    } catch (const std::exception&) {
        defaults().remove(connectionsKey());
    }
}

// ---- lookups -----------------------------------------------------------------

std::optional<kelvast::team::TeamConnection> TeamService::connection(const QUuid& id) const
{
    if (id.isNull())
        return std::nullopt;
    for (const kelvast::team::TeamConnection& connection : m_connections)
        if (connection.id == id)
            return connection;
    return std::nullopt;
}

std::optional<kelvast::team::TeamConnection> TeamService::connection(const QString& adventureID) const
{
    for (const kelvast::team::TeamConnection& connection : m_connections)
        if (connection.adventureID == adventureID)
            return connection;
    return std::nullopt;
}

std::shared_ptr<const kelvast::OneDriveClient> TeamService::oneDriveClient(const QString& accountID,
                                                                           const kelvast::DriveLocation& drive) const
{
    Q_UNUSED(accountID);
    Q_UNUSED(drive);
    // A client authorises with the account's token manager, which team
    // sign-in makes; until then no account has one.
    return nullptr;
}

std::shared_ptr<const kelvast::team::TeamRepository>
TeamService::repository(const kelvast::team::TeamConnection& connection) const
{
    Q_UNUSED(connection);
    // Built over the account's drive client, of which there is none yet.
    return nullptr;
}

std::shared_ptr<const kelvast::team::TeamProjectState>
TeamService::state(const kelvast::team::TeamConnection& connection) const
{
    const auto found = m_states.constFind(connection.id);
    if (found == m_states.cend())
        return nullptr;
    return std::make_shared<const kelvast::team::TeamProjectState>(found.value());
}

std::optional<QString> TeamService::myEmail(const kelvast::team::TeamConnection& connection) const
{
    if (const std::optional<kelvast::CloudAccount> account = m_accounts.account(connection.accountID))
        return account->email;
    if (connection.accountID == kelvast::CloudAccount::primaryID()) {
        const std::optional<kelvast::OneDriveAccount>& personal = m_oneDrive->account();
        if (personal && personal->email)
            return personal->email->toLower();
    }
    return std::nullopt;
}

std::optional<kelvast::team::TeamMember> TeamService::member(const std::optional<QString>& email,
                                                             const kelvast::team::TeamConnection& connection) const
{
    if (!email)
        return std::nullopt;
    const std::shared_ptr<const kelvast::team::TeamProjectState> loaded = state(connection);
    if (!loaded || !loaded->project)
        return std::nullopt;
    const kelvast::team::TeamMember* found = loaded->project->member(*email);
    return found ? std::optional(*found) : std::nullopt;
}

bool TeamService::mayInvite(const kelvast::team::TeamConnection& connection) const
{
    const std::shared_ptr<const kelvast::team::TeamProjectState> loaded = state(connection);
    if (!loaded || !loaded->project)
        return true;
    return loaded->project->mayInvite(myEmail(connection));
}

std::optional<std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>>
TeamService::teamPost(const kelvast::tasks::Assignment& assignment) const
{
    if (assignment.teamPostID)
        for (const kelvast::team::TeamConnection& connection : m_connections)
            if (const std::shared_ptr<const kelvast::team::TeamProjectState> loaded = state(connection))
                for (const kelvast::team::TeamPost& post : loaded->posts)
                    if (post.id == *assignment.teamPostID)
                        return std::pair(connection, post);
    return teamPost(assignment.id);
}

std::optional<std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>>
TeamService::teamPost(const QUuid& sourceID) const
{
    for (const kelvast::team::TeamConnection& connection : m_connections)
        if (const std::shared_ptr<const kelvast::team::TeamProjectState> loaded = state(connection))
            for (const kelvast::team::TeamPost& post : loaded->posts)
                if (post.sourcePostID == sourceID)
                    return std::pair(connection, post);
    return std::nullopt;
}

// ---- changes -----------------------------------------------------------------

void TeamService::disconnect(const QUuid& connectionID)
{
    QList<kelvast::team::TeamConnection> kept = m_connections;
    kept.removeIf([&connectionID](const kelvast::team::TeamConnection& c) { return c.id == connectionID; });
    if (m_states.contains(connectionID)) {
        QHash<QUuid, kelvast::team::TeamProjectState> states = m_states;
        states.remove(connectionID);
        setStates(states);
    }
    setConnections(kept);
    saveConnections();
}

void TeamService::unlinkAdventure(const QString& adventureID)
{
    QList<kelvast::team::TeamConnection> changedList = m_connections;
    for (kelvast::team::TeamConnection& connection : changedList)
        if (connection.adventureID == adventureID)
            connection.adventureID.reset();
    if (changedList == m_connections)
        return;
    setConnections(changedList);
    saveConnections();
}

void TeamService::applyLocally(const kelvast::team::TeamPost& post, const QUuid& connectionID)
{
    m_changeCount[connectionID] += 1;
    QHash<QUuid, kelvast::team::TeamProjectState> states = m_states;
    kelvast::team::TeamProjectState& target = states[connectionID];
    bool replaced = false;
    for (kelvast::team::TeamPost& existing : target.posts)
        if (existing.id == post.id) {
            existing = post;
            replaced = true;
            break;
        }
    if (!replaced)
        target.posts.append(post);
    setStates(states);
}

void TeamService::signOut(const QString& accountID)
{
    if (accountID == kelvast::CloudAccount::primaryID() || !m_accounts.account(accountID))
        return;
    // The keychain may take its bounded time: forget the tokens off the GUI
    // thread; a failure there leaves the account removed all the same.
    const kelvast::KeychainScope scope = installationKeychain();
    kelvast::runDetached(kelvast::TaskPriority::utility, [scope, accountID](const kelvast::DetachedStop&) {
        try {
            if (const std::shared_ptr<kelvast::TokenStore> tokens = kelvast::keychainScope::tokenStore(scope, accountID))
                tokens->remove();
        } catch (const std::exception&) {
        }
        return true;
    });
    m_tokens.erase(accountID);
    kelvast::CloudAccountList accounts = m_accounts;
    accounts.remove(accountID);
    setAccounts(accounts);
    saveAccounts();
    if (onAccountsChange)
        onAccountsChange(accountID);
}

void TeamService::adoptPrimaryAccount()
{
    if (!m_oneDrive->isConnected())
        return;
    const std::optional<kelvast::OneDriveAccount>& personal = m_oneDrive->account();
    if (!personal || !personal->email || personal->email->isEmpty())
        return;
    const QString email = personal->email->toLower();
    const std::optional<kelvast::CloudAccount> primary = m_accounts.primary();
    if (primary && primary->email.toLower() == email)
        return;
    kelvast::CloudAccountList accounts = m_accounts;
    accounts.add(personal->displayName, email, kelvast::CloudAccountKind::personal, true);
    setAccounts(accounts);
    saveAccounts();
}

// ---- network work ------------------------------------------------------------

void TeamService::startPolling()
{
    if (std::exchange(m_polling, true))
        return;
    runPolling();
}

QFuture<void> TeamService::refresh(const kelvast::team::TeamConnection& connection)
{
    Q_UNUSED(connection);
    return detail_teamservice::finished();
}

QFuture<void> TeamService::refreshAll()
{
    auto run = std::make_shared<detail_teamservice::RefreshRun>();
    run->promise.start();
    run->remaining = m_connections;
    QFuture<void> result = run->promise.future();
    detail_teamservice::refreshNext(this, run);
    return result;
}

QFuture<void> TeamService::uploadEdited(QString file, kelvast::team::TeamPost post,
                                        kelvast::team::TeamConnection connection)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();

    const std::shared_ptr<const kelvast::OneDriveClient> drive = oneDriveClient(connection.accountID, connection.drive);
    if (!drive) {
        setMessage(QStringLiteral("Das Konto ist nicht angemeldet."));
        promise->finish();
        return result;
    }
    const QString folder = kelvast::team::ProjectLayout(connection.root).editedFolder(post.folder);
    QPointer<TeamService> self(this);
    kelvast::whenFinished(
        this, uploadFinishedFile(this, drive, file, folder),
        [self, promise, file, post, connection](const QFuture<std::optional<QString>>& done) {
            if (!self) {
                promise->finish();
                return;
            }
            const std::optional<QString> failed =
                done.resultCount() > 0 ? done.result() : std::optional<QString>(QStringLiteral("Abgebrochen."));
            if (failed) {
                self->setMessage(failed);
                promise->finish();
                return;
            }
            self->setMessage(QStringLiteral("„") + QFileInfo(file).fileName() + QStringLiteral("“ liegt jetzt bei ")
                             + post.title + QStringLiteral("."));
            kelvast::whenFinished(self.data(), self->refresh(connection),
                                  [promise](const QFuture<void>&) { promise->finish(); });
        });
    return result;
}

} // namespace quorvel
