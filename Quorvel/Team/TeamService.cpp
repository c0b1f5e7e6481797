/*
 * Keeps the team accounts, the connected projects and the last read state of each, and does the
 * network work that keeps them current. Members change on the service's thread through setters
 * that raise signals, while slow work runs detached on copies and reports back in callbacks. A
 * polling pass refreshes the projects one by one, reloads their assignments and, if this computer
 * publishes, publishes what is due. Each refresh reads the project, records newly found edited
 * files, stores the state and announces new posts, unless a local change overtook the read.
 * Accounts and connections persist in the defaults, tokens in the keychain.
 */
#include "Quorvel/Team/TeamService.h"

#include "KelvastCloud/CloudProviderConfig.h"
#include "KelvastCloud/KeychainScope.h"
#include "KelvastCloud/OAuthError.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/RetryingHTTPClient.h"
#include "KelvastCloud/TokenManager.h"
#include "KelvastCloud/TokenStore.h"
#include "Quorvel/Notifier/Notifier.h"
#include "Quorvel/SupportFile/DefaultsRecords.h"
#include "Quorvel/SupportFile/Keychain.h"
#include "Quorvel/Team/TeamFutures.h"
#include "Quorvel/Team/TeamUpload.h"
#include "core/DistantDates.h"
#include "core/ErrorMessage.h"
#include "core/GermanFormat.h"
#include "core/Json.h"
#include "core/RunDetached.h"
#include "platform/BootClock.h"
#include "platform/Defaults.h"
#include "platform/DefaultsKeys.h"
#include "platform/WebAuthSession.h"
#include "tasks/Assignment.h"
#include "team/DriveTeamStore.h"
#include "team/EditedDetection.h"
#include "team/ProjectLayout.h"
#include "team/TeamBoard.h"
#include "team/TeamRepository.h"

#include <QDebug>
#include <QFileInfo>
#include <QPromise>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <algorithm>
#include <exception>

namespace quorvel {

namespace detail_teamservice {

// Built during static initialisation. The two texts repeat what `seenKey()` and
// `publishesHereKey()` return, so a change to one side has to be made on the other.
const kelvast::platform::DefaultsKeys::Registration registration({QStringLiteral("teamSeen"),
                                                                  QStringLiteral("teamPublishesHere")});

/// How long a failed automatic publish keeps a post out of the next runs.
constexpr qint64 publishRetrySeconds = 900;
/// From the end of one polling pass to the start of the next.
constexpr double pollingPauseSeconds = 60;
/// The longest single timer wait of the pause; the boot clock decides
/// whether the pause is over, so a suspend does not stretch it.
constexpr int pollingCheckMilliseconds = 10000;

// Becomes a project's last error when no repository can be built for its account.
const QString signedOutSentence = QStringLiteral("Das Konto ist nicht angemeldet.");

/// What one project read brought back from the pool thread.
struct ProjectRead {
    // None while `error` is null means that the read worked but found no project; a failed read
    // sets `error` instead.
    std::optional<kelvast::team::TeamProject> project;
    QList<kelvast::team::TeamPost> posts;
    QStringList problems;
    // The exception travels as a value, so the worker never lets it escape and the callback
    // decides how to tell it.
    std::exception_ptr error;
};

/// What the finishing of a web sign-in learned off the GUI thread. The
/// tokens only pass through memory on their way into the keychain.
struct SignInRead {
    kelvast::OneDriveAccount person;
    kelvast::OAuthTokens tokens;
    // When set, `person` and `tokens` may be unfilled and must not be used.
    std::exception_ptr error;
};

/// "teamSeen" when it is a dictionary of text to number; else none.
std::optional<QVariantMap> seenDictionary(const kelvast::platform::Defaults& defaults, const QString& key)
{
    const std::optional<QVariantMap> stored = defaults.dictionary(key);
    if (!stored)
        return std::nullopt;
    // A single entry of another type rejects the whole dictionary: with 5.0 under one id and a
    // text under another the result is none, and `markSeen` then begins with an empty one. Both
    // number types are accepted because a stored number may read back as either.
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

// Calls itself from the completion callback, so only one project is read at a time, and the
// callback's copy of `run` keeps the promise alive between steps. With two connections the list
// shrinks from 2 to 1 to 0, and the third call finds it empty and ends the future.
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

/// A list of connections taken once, each handed to `step` in turn; one
/// step ends before the next starts. A run whose service is gone ends.
struct InTurnRun {
    QPromise<void> promise;
    QList<kelvast::team::TeamConnection> remaining;
    std::function<QFuture<void>(TeamService&, const kelvast::team::TeamConnection&)> step;
};

// The same chain as `refreshNext`, with the work of each step supplied by the caller.
void stepNext(QPointer<TeamService> service, std::shared_ptr<InTurnRun> run)
{
    if (!service || run->remaining.isEmpty()) {
        run->promise.finish();
        return;
    }
    const kelvast::team::TeamConnection connection = run->remaining.takeFirst();
    // The step gets the service by reference for the duration of its call; work that goes on
    // afterwards needs its own guard, as this callback has in the weak pointer.
    kelvast::whenFinished(service.data(), run->step(*service, connection),
                          [service, run](const QFuture<void>&) { stepNext(service, run); });
}

QFuture<void> inTurn(TeamService* service, QList<kelvast::team::TeamConnection> connections,
                     std::function<QFuture<void>(TeamService&, const kelvast::team::TeamConnection&)> step)
{
    auto run = std::make_shared<InTurnRun>();
    // Must precede `stepNext`: with an empty list that call finishes the promise at once, and the
    // caller receives a future that is already done.
    run->promise.start();
    run->remaining = std::move(connections);
    run->step = std::move(step);
    QFuture<void> result = run->promise.future();
    stepNext(service, run);
    return result;
}

/// Thrown inside a post change that finds nothing to record: nothing is
/// written and the post stays as loaded.
struct NothingRecorded {};

} // namespace detail_teamservice

// The key texts below name data already stored on the user's computer; a changed text would leave
// that data unread.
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

// Fills the members directly instead of through the setters, since nobody can be connected to the
// signals yet. A hook left unset in `environment` makes the methods below fall back to the real
// clock, defaults, keychain and network.
TeamService::TeamService(kelvast::OneDriveService& oneDrive, Environment environment)
    : m_oneDrive(&oneDrive), m_environment(std::move(environment))
{
    kelvast::platform::Defaults& store = defaults();
    // Only a stored bool counts; anything else under the key reads as true.
    m_publishesHere = store.boolean(publishesHereKey()).value_or(true);

    const std::function<kelvast::CloudAccountList(const QByteArray&)> decodeAccounts = [](const QByteArray& bytes) {
        return kelvast::CloudAccountList::decode(bytes);
    };
    // Without a usable stored list this is an empty one. It is kept unchanged beside `m_accounts`,
    // so that the end of the constructor can see whether adopting the earlier sign-in changed
    // anything.
    const kelvast::CloudAccountList stored =
        decodeDefaultsJSON(accountsKey(), store, decodeAccounts, now()).value_or(kelvast::CloudAccountList{});

    bool signedIn = false;
    try {
        // Token stores given in the environment go before the keychain. A null store counts as not
        // signed in, just like a store without tokens.
        const std::shared_ptr<kelvast::TokenStore> tokens = m_environment.primaryTokens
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

    // Written back only when adoption altered the list; an ordinary start leaves the stored
    // accounts untouched.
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
    // Setting does not save. Whoever changes the accounts or the connections calls the matching
    // save method too, and chooses the moment: `finishSignIn`, for one, saves only after the
    // tokens are stored.
    assign(m_accounts, accounts, &TeamService::accountsChanged);
}

void TeamService::setConnections(const QList<kelvast::team::TeamConnection>& connections)
{
    assign(m_connections, connections, &TeamService::connectionsChanged);
}

void TeamService::setStates(const QHash<QUuid, kelvast::team::TeamProjectState>& states)
{
    // Stored without comparing, so a refresh that brought nothing new also raises both signals.
    // Listeners must cope with being told about an unchanged state.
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

void TeamService::setAddingMember(const std::optional<QUuid>& connectionID)
{
    assign(m_addingMember, connectionID, &TeamService::addingMemberChanged);
}

void TeamService::setSelectedPost(const std::optional<TeamPostSelection>& selection)
{
    assign(m_selectedPost, selection, &TeamService::selectedPostChanged);
}

void TeamService::setPublishesHere(bool publishesHere)
{
    // Written before the signal goes out, so a listener that reads the defaults already finds the
    // new value.
    defaults().setBool(publishesHereKey(), publishesHere);
    assign(m_publishesHere, publishesHere, &TeamService::publishesHereChanged);
}

// ---- bookkeeping -------------------------------------------------------------

void TeamService::markSeen(const QUuid& connectionID)
{
    kelvast::platform::Defaults& store = defaults();
    // Reads the whole dictionary, changes one entry and writes it all back, so the moments of the
    // other projects are kept.
    QVariantMap seen = detail_teamservice::seenDictionary(store, seenKey()).value_or(QVariantMap{});
    seen.insert(kelvast::json::uuidText(connectionID), kelvast::json::secondsSince1970(now()));
    store.setDictionary(seenKey(), seen);
}

QDateTime TeamService::lastSeen(const QUuid& connectionID) const
{
    const std::optional<QVariantMap> seen = defaults().dictionary(seenKey());
    if (!seen)
        return kelvast::distantPast();
    // A missing entry yields an invalid variant, whose type is neither of the two numbers, and so
    // ends as the distant past. Only this project's entry is checked here, whereas `markSeen`
    // judges the dictionary as a whole.
    const QVariant value = seen->value(kelvast::json::uuidText(connectionID));
    const int type = value.metaType().id();
    if (type != QMetaType::Double && type != QMetaType::LongLong)
        return kelvast::distantPast();
    return kelvast::json::dateFromSeconds1970(value.toDouble()).value_or(kelvast::distantPast());
}

void TeamService::notePublishFailure(const QUuid& postID)
{
    // Overwrites an earlier moment, so each further failure starts the waiting time again.
    m_failedAt.insert(postID, now());
}

QSet<QUuid> TeamService::recentPublishFailures() const
{
    QSet<QUuid> recent;
    // The comparison is strict: after a failure at 12:00:00 the post counts as recent at 12:14:59
    // and no longer at 12:15:00. Expired entries are passed over, not removed.
    for (auto it = m_failedAt.cbegin(); it != m_failedAt.cend(); ++it)
        if (it.value() > now().addSecs(-detail_teamservice::publishRetrySeconds))
            recent.insert(it.key());
    return recent;
}

void TeamService::saveAccounts()
{
    // If encoding fails, the key is removed so that no older list, which no longer matches the one
    // in memory, is read at the next start.
    try {
        defaults().setData(accountsKey(), m_accounts.encode());
    } catch (const std::exception&) {
        defaults().remove(accountsKey());
    }
}

void TeamService::saveConnections()
{
    // Handles a failed encoding like `saveAccounts`: better no stored list than an outdated one.
    try {
        defaults().setData(connectionsKey(), kelvast::team::encodeTeamConnections(m_connections));
    } catch (const std::exception&) {
        defaults().remove(connectionsKey());
    }
}

// ---- lookups -----------------------------------------------------------------

std::optional<kelvast::team::TeamConnection> TeamService::connection(const QUuid& id) const
{
    // Refused before the search, so a connection that itself carried a null id could not match.
    if (id.isNull())
        return std::nullopt;
    for (const kelvast::team::TeamConnection& connection : m_connections)
        if (connection.id == id)
            return connection;
    return std::nullopt;
}

std::optional<kelvast::team::TeamConnection> TeamService::connection(const QString& adventureID) const
{
    // The connection's adventure id is optional, and an unset one equals no text, not even an
    // empty one. Unlinked projects are therefore never found here.
    for (const kelvast::team::TeamConnection& connection : m_connections)
        if (connection.adventureID == adventureID)
            return connection;
    return std::nullopt;
}

std::shared_ptr<const kelvast::OneDriveClient> TeamService::oneDriveClient(const QString& accountID,
                                                                           const kelvast::DriveLocation& drive) const
{
    std::shared_ptr<kelvast::AccessTokenProvider> tokens = tokenProvider(accountID);
    if (!tokens)
        return nullptr;
    const QString base =
        m_environment.graphBase ? m_environment.graphBase() : QStringLiteral("https://graph.microsoft.com/v1.0");
    // Each call builds a new client, but the token provider inside comes from `tokenProvider`, so
    // clients of one account share their tokens.
    return std::make_shared<const kelvast::OneDriveClient>(http(), std::move(tokens), base, uploadChunkSize, drive);
}

std::shared_ptr<const kelvast::team::TeamRepository>
TeamService::repository(const kelvast::team::TeamConnection& connection) const
{
    const std::shared_ptr<const kelvast::OneDriveClient> client =
        oneDriveClient(connection.accountID, connection.drive);
    // No client means no tokens for the account; callers take the null repository as not signed
    // in.
    if (!client)
        return nullptr;
    auto repository = std::make_shared<kelvast::team::TeamRepository>(
        std::make_shared<const kelvast::team::DriveTeamStore>(*client), kelvast::team::ProjectLayout(connection.root));
    repository->setAttempts(kelvast::team::TeamRepository::defaultAttempts);
    return repository;
}

std::shared_ptr<const kelvast::team::TeamProjectState>
TeamService::state(const kelvast::team::TeamConnection& connection) const
{
    const auto found = m_states.constFind(connection.id);
    if (found == m_states.cend())
        return nullptr;
    // Copied, because a pointer into the hash would dangle as soon as `setStates` replaces it.
    return std::make_shared<const kelvast::team::TeamProjectState>(found.value());
}

std::optional<QString> TeamService::myEmail(const kelvast::team::TeamConnection& connection) const
{
    // The listed account decides. The personal OneDrive account steps in only for the primary id,
    // while that account is not in the list yet, and its address is lowercased just as
    // `adoptPrimaryAccount` does before listing it.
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
    // The pointer leads into the project held by `loaded`, which is released on return, so the
    // member is copied out.
    const kelvast::team::TeamMember* found = loaded->project->member(*email);
    return found ? std::optional(*found) : std::nullopt;
}

bool TeamService::mayInvite(const kelvast::team::TeamConnection& connection) const
{
    const std::shared_ptr<const kelvast::team::TeamProjectState> loaded = state(connection);
    // A project that has not been read answers yes, so a view does not withhold the invitation
    // merely because loading is still under way.
    if (!loaded || !loaded->project)
        return true;
    return loaded->project->mayInvite(myEmail(connection));
}

std::optional<std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>>
TeamService::teamPost(const kelvast::tasks::Assignment& assignment) const
{
    // The id is searched through all loaded projects first. If it matches nowhere, for example
    // because its project is not loaded, the search by source below still gets its turn.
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
    // The stored order of the connections decides when several projects hold a post from the same
    // source; projects without a loaded state are skipped.
    for (const kelvast::team::TeamConnection& connection : m_connections)
        if (const std::shared_ptr<const kelvast::team::TeamProjectState> loaded = state(connection))
            for (const kelvast::team::TeamPost& post : loaded->posts)
                if (post.sourcePostID == sourceID)
                    return std::pair(connection, post);
    return std::nullopt;
}

// Finds a post by its full id or its title, ignoring case, so "launch" matches the title "Launch".
// The first post that matches either way is returned, which means that an earlier title match wins
// over a later id match. With `project` given, only projects of that name are searched.
std::optional<std::pair<kelvast::team::TeamConnection, kelvast::team::TeamPost>>
TeamService::teamPost(const QString& reference, const std::optional<QString>& project) const
{
    for (const kelvast::team::TeamConnection& connection : m_connections) {
        if (project && connection.projectName.compare(*project, Qt::CaseInsensitive) != 0)
            continue;
        // Looks into the hash directly because `state()` would copy each project's whole state
        // just to search it.
        const auto loaded = m_states.constFind(connection.id);
        if (loaded == m_states.cend())
            continue;
        for (const kelvast::team::TeamPost& post : loaded->posts)
            if (kelvast::json::uuidText(post.id).compare(reference, Qt::CaseInsensitive) == 0
                || post.title.compare(reference, Qt::CaseInsensitive) == 0)
                return std::pair(connection, post);
    }
    return std::nullopt;
}

// ---- accounts and sign-in ----------------------------------------------------

std::shared_ptr<const kelvast::HTTPClient> TeamService::http() const
{
    return m_environment.http ? m_environment.http : kelvast::RetryingHTTPClient::standard();
}

kelvast::OAuthClient TeamService::oauthClient(kelvast::CloudAccountKind kind) const
{
    const QStringList scopes = kelvast::cloudAccountKind::scopes(kind);
    kelvast::OAuthConfiguration configuration =
        m_environment.oauth ? m_environment.oauth(scopes) : kelvast::OneDriveConfig::oauth(QString(), scopes);
    // Handed over as a function and not as a moment, since the client needs the time anew whenever
    // it judges or stamps a token. The copy also spares it from reaching back into the service.
    std::function<QDateTime()> clock = m_environment.now;
    if (!clock)
        clock = [] { return QDateTime::currentDateTimeUtc(); };
    return kelvast::OAuthClient(std::move(configuration), http(), std::move(clock));
}

std::shared_ptr<kelvast::AccessTokenProvider> TeamService::tokenProvider(const QString& accountID) const
{
    if (accountID == kelvast::CloudAccount::primaryID())
        return m_oneDrive->tokenManager();
    // One manager is kept per account, so later requests reuse the tokens it holds. `signOut` and
    // a completed sign-in erase the entry; the next call then builds a manager over what the
    // keychain holds by that time.
    if (const auto known = m_tokens.find(accountID); known != m_tokens.end())
        return known->second;
    const std::optional<kelvast::CloudAccount> account = m_accounts.account(accountID);
    // An account that is not listed has no tokens here; `signOut` relies on this to end further
    // requests once it has removed the account.
    if (!account)
        return nullptr;
    std::function<QDateTime()> clock = m_environment.now;
    if (!clock)
        clock = [] { return QDateTime::currentDateTimeUtc(); };
    auto manager = std::make_shared<kelvast::TokenManager>(
        oauthClient(account->kind), kelvast::keychainScope::tokenStore(installationKeychain(), accountID), clock);
    m_tokens[accountID] = manager;
    return manager;
}

QString TeamService::accountName(const kelvast::team::TeamConnection& connection) const
{
    if (const std::optional<kelvast::CloudAccount> account = m_accounts.account(connection.accountID))
        return account->displayName;
    if (const std::optional<kelvast::OneDriveAccount>& personal = m_oneDrive->account())
        return personal->displayName;
    return QString();
}

void TeamService::startSignIn(kelvast::CloudAccountKind kind)
{
    // Only one sign-in runs at a time. The flag is cleared in `endSignIn`, so each way out of the
    // sign-in has to pass through there, or no other could start.
    if (m_isSigningIn)
        return;
    const kelvast::OAuthClient oauth = oauthClient(kind);
    // The request holds the state that the callback is checked against and the PKCE values that
    // redeem the code, so this same object must travel on to `finishSignIn`.
    const kelvast::AuthorizationRequest request = oauth.authorizationRequest(std::nullopt, kelvast::PKCE::generate());
    // The account chooser every time: the browser keeps its own session, and
    // the chooser is what lets the user pick another account than that one.
    QString address = request.url;
    // The parameter is appended with "&", which is right only behind an existing query; an address
    // without one, or one that does not parse, is left as it is.
    const QUrl parsed(address, QUrl::StrictMode);
    if (parsed.isValid() && parsed.hasQuery())
        address += QStringLiteral("&prompt=select_account");
    setSigningIn(true);
    setSignInError(std::nullopt);

    QPointer<TeamService> weak(this);
    auto* session = new kelvast::platform::WebAuthSession(
        address, kelvast::OneDriveConfig::callbackScheme(), request.state,
        [weak, request, oauth, kind](const kelvast::platform::WebAuthSession::Outcome& outcome) {
            if (!weak)
                return;
            if (outcome.callbackURL) {
                weak->finishSignIn(*outcome.callbackURL, request, oauth, kind);
                return;
            }
            // `error` is optional, and an unset one also differs from `canceledLogin`. An outcome
            // with neither address nor error is therefore told as unknown, while a cancel by the
            // user ends without a message.
            if (outcome.error != kelvast::platform::WebAuthSession::Error::canceledLogin) {
                const QString why = outcome.error ? kelvast::platform::WebAuthSession::describe(*outcome.error)
                                                  : QStringLiteral("unbekannter Fehler");
                weak->setSignInError(QStringLiteral("Anmeldung nicht möglich: ") + why);
            }
            weak->endSignIn();
        },
        this);
    if (m_authSession)
        m_authSession->deleteLater();
    // Stored before the start, so that `cancelSignIn` and `endSignIn` find this session even if it
    // reports immediately.
    m_authSession = session;
    session->start();
}

void TeamService::cancelSignIn()
{
    // Cancels only while the session still waits for the browser; once the callback address has
    // arrived, `finishSignIn` runs to its end. The flag is not cleared here but in `endSignIn`.
    if (m_authSession && m_authSession->isWaiting())
        m_authSession->cancel();
}

void TeamService::endSignIn()
{
    // Deleted later and not at once, because this can run inside the session's own callback.
    if (m_authSession)
        m_authSession->deleteLater();
    // Cleared before the flag, so a listener that starts a new sign-in on the signal does not meet
    // the old session here.
    m_authSession = nullptr;
    setSigningIn(false);
}

// Works in two detached steps with a stop on the service's thread between them. The first redeems
// the code and asks whose account it is; then the account joins the list, which yields its id; the
// second stores the tokens in the keychain under that id. Each failure sets the error and ends the
// sign-in.
void TeamService::finishSignIn(QString callbackURL, kelvast::AuthorizationRequest request, kelvast::OAuthClient oauth,
                               kelvast::CloudAccountKind kind)
{
    // Transport, address and clock are fetched before the detached step, which must not touch the
    // service's members.
    const std::shared_ptr<const kelvast::HTTPClient> transport = http();
    const QString base =
        m_environment.graphBase ? m_environment.graphBase() : QStringLiteral("https://graph.microsoft.com/v1.0");
    std::function<QDateTime()> clock = m_environment.now;
    if (!clock)
        clock = [] { return QDateTime::currentDateTimeUtc(); };
    kelvast::runDetachedThen(
        this, kelvast::TaskPriority::userInitiated,
        [callbackURL, request, oauth, transport, base, clock]() {
            detail_teamservice::SignInRead read;
            try {
                // Takes the expected state as well, so that the callback address is matched to the
                // request that was sent.
                const QString code = kelvast::OAuthClient::authorizationCode(callbackURL, request.state);
                // The new tokens stay in memory until the account is known.
                auto store = std::make_shared<kelvast::InMemoryTokenStore>();
                auto manager = std::make_shared<kelvast::TokenManager>(oauth, store, clock);
                manager->signIn(code, request.pkce);
                const kelvast::OneDriveClient client(transport, manager, base, uploadChunkSize,
                                                     kelvast::DriveLocation::personal());
                read.person = client.account();
                // The address is what the account is listed under and what members are looked up
                // by, so a blank one ends the sign-in as a failure.
                if (!read.person.email || read.person.email->trimmed().isEmpty())
                    throw kelvast::OAuthError::invalidTokenResponse();
                // `signIn` left the tokens in the memory store; they are read back here to be
                // carried to the keychain step.
                const std::optional<kelvast::OAuthTokens> tokens = store->load();
                if (!tokens)
                    throw kelvast::OAuthError::invalidTokenResponse();
                read.tokens = *tokens;
            } catch (...) {
                read.error = std::current_exception();
            }
            return read;
        },
        [this, kind](const detail_teamservice::SignInRead& read) {
            if (read.error) {
                setSignInError(QStringLiteral("Anmeldung fehlgeschlagen: ") + kelvast::errorMessage(read.error));
                endSignIn();
                return;
            }
            // Changed on a copy and set as a whole, so that listeners see the finished list with a
            // single change.
            kelvast::CloudAccountList accounts = m_accounts;
            const kelvast::CloudAccount account =
                accounts.add(read.person.displayName, *read.person.email, kind, false);
            setAccounts(accounts);
            const kelvast::KeychainScope scope = installationKeychain();
            const QString accountID = account.id;
            const kelvast::OAuthTokens tokens = read.tokens;
            kelvast::runDetachedThen(
                this, kelvast::TaskPriority::userInitiated,
                [scope, accountID, tokens]() -> std::exception_ptr {
                    try {
                        const std::shared_ptr<kelvast::TokenStore> store =
                            kelvast::keychainScope::tokenStore(scope, accountID);
                        if (!store)
                            throw kelvast::OAuthError::invalidTokenResponse();
                        store->save(tokens);
                        return nullptr;
                    } catch (...) {
                        return std::current_exception();
                    }
                },
                [this, account](const std::exception_ptr& error) {
                    if (error) {
                        // The account stays listed in memory; nothing is stored.
                        setSignInError(QStringLiteral("Anmeldung fehlgeschlagen: ") + kelvast::errorMessage(error));
                        endSignIn();
                        return;
                    }
                    // The next request builds a manager over the stored tokens.
                    m_tokens.erase(account.id);
                    // Saved only now that the tokens are stored, so this path does not leave an
                    // account on record whose tokens never reached the keychain.
                    saveAccounts();
                    // None stands for an account that was added; `signOut` passes the id of the
                    // account that went.
                    if (onAccountsChange)
                        onAccountsChange(std::nullopt);
                    setMessage(account.displayName + QStringLiteral(" (") + account.email
                               + QStringLiteral(") ist angemeldet."));
                    endSignIn();
                });
        });
}

// ---- changes -----------------------------------------------------------------

void TeamService::disconnect(const QUuid& connectionID)
{
    QList<kelvast::team::TeamConnection> kept = m_connections;
    kept.removeIf([&connectionID](const kelvast::team::TeamConnection& c) { return c.id == connectionID; });
    // The state goes before the connection, so a listener told of the new list no longer finds a
    // state for the removed project. A project that was never loaded raises no state signals here.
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
    // One change per unlinked connection; saving is the caller's, which
    // goes on to change the list (connecting another project to the
    // adventure) and saves it then.
    for (qsizetype index = 0; index < m_connections.size(); ++index) {
        // The list is replaced inside the loop, which is why it is walked by index; each
        // replacement has the same length, so the index stays valid.
        if (m_connections.at(index).adventureID != adventureID)
            continue;
        QList<kelvast::team::TeamConnection> changedList = m_connections;
        changedList[index].adventureID.reset();
        setConnections(changedList);
    }
}

void TeamService::applyLocally(const kelvast::team::TeamPost& post, const QUuid& connectionID)
{
    // Tells a read already under way that it is outdated. If `load` noted 3 at its start and finds
    // 4 at its end, it drops what it read, so the older record cannot overwrite this post.
    m_changeCount[connectionID] += 1;
    QHash<QUuid, kelvast::team::TeamProjectState> states = m_states;
    // Creates an empty state for a project that was never loaded. Such a state has posts but no
    // project, and readers have to check `project` separately.
    kelvast::team::TeamProjectState& target = states[connectionID];
    bool replaced = false;
    for (kelvast::team::TeamPost& existing : target.posts)
        if (existing.id == post.id) {
            existing = post;
            replaced = true;
            break;
        }
    // A post the state does not hold yet, such as a newly shared one, goes to the end of the list.
    if (!replaced)
        target.posts.append(post);
    setStates(states);
}

void TeamService::signOut(const QString& accountID)
{
    // The primary account is not signed out through here, and an unknown id changes nothing, not
    // even the stored list.
    if (accountID == kelvast::CloudAccount::primaryID() || !m_accounts.account(accountID))
        return;
    // The keychain may take its bounded time: forget the tokens off the GUI
    // thread; a failure there leaves the account removed all the same.
    const kelvast::KeychainScope scope = installationKeychain();
    kelvast::runDetached(kelvast::TaskPriority::utility, [scope, accountID](const kelvast::DetachedStop&) {
        try {
            if (const std::shared_ptr<kelvast::TokenStore> tokens =
                    kelvast::keychainScope::tokenStore(scope, accountID))
                tokens->remove();
        } catch (const std::exception&) {
        }
        return true;
    });
    // Dropped together with the account: a cached manager would go on serving requests for the id,
    // since the cache is asked before the account list.
    m_tokens.erase(accountID);
    kelvast::CloudAccountList accounts = m_accounts;
    accounts.remove(accountID);
    setAccounts(accounts);
    saveAccounts();
    // Passing the id lets the receiver tell a removal from the sign-in case, which passes none.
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
    // Each polling pass comes through here, so an unchanged address ends the call before anything
    // is written or signalled. Both sides are lowercased for the comparison.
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
    // `std::exchange` sets the flag and returns its former value, so a second call returns here
    // and does not start a second chain of passes.
    if (std::exchange(m_polling, true))
        return;
    runPolling();
}

void TeamService::runPolling()
{
    // The watcher belongs to the service: once it is gone, no pass follows.
    kelvast::whenFinished(this, pollOnce(), [this](const QFuture<void>&) {
        // The pause counts from the end of the pass: one that ends at clock reading 100 makes the
        // next due at 160, however long it took, so passes never overlap.
        schedulePass(pollingSeconds() + detail_teamservice::pollingPauseSeconds);
    });
}

double TeamService::pollingSeconds() const
{
    return m_environment.pollingClock ? m_environment.pollingClock() : kelvast::platform::BootClock::seconds();
}

void TeamService::schedulePass(double due)
{
    const double left = due - pollingSeconds();
    // Checked on each timer tick; a due moment that passed while the computer slept starts the
    // pass at the first check afterwards.
    if (left <= 0) {
        runPolling();
        return;
    }
    // With 25 seconds left and a check interval of 10000 ms the waits are 10 s, 10 s and about 5
    // s. The added millisecond makes up for the cut to a whole number, which could otherwise end
    // the wait just short of the due moment. The lower bound of 1 keeps an interval of zero or
    // less from becoming a timer without any wait.
    const int wait = int(std::min<double>(left * 1000.0 + 1.0, std::max(1, m_environment.pollingCheckMilliseconds)));
    QTimer::singleShot(wait, this, [this, due] { schedulePass(due); });
}

// One pass in fixed order: refresh, reload assignments, publish. The later steps come after the
// refresh so that they can work on freshly read states. The returned future ends after the last
// step that applies, and `runPolling` waits for it before it plans the next pass.
QFuture<void> TeamService::pollOnce()
{
    adoptPrimaryAccount();
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    QPointer<TeamService> self(this);
    // Each step takes the connections present when it begins, so a project
    // connected meanwhile joins the pass from the next step on.
    kelvast::whenFinished(this, refreshAll(), [self, promise](const QFuture<void>&) {
        if (!self) {
            promise->finish();
            return;
        }
        const QFuture<void> reloading =
            detail_teamservice::inTurn(self.data(), self->connections(),
                                       [](TeamService& service, const kelvast::team::TeamConnection& connection) {
                                           return service.reloadTeamAssignments
                                               ? service.reloadTeamAssignments(connection.id)
                                               : team_futures::finished();
                                       });
        kelvast::whenFinished(self.data(), reloading, [self, promise](const QFuture<void>&) {
            // Asked only after the reload, so switching publishing off during the pass still holds
            // the posts back. The future must be finished here as well, or the polling would stop.
            if (!self || !self->publishesHere()) {
                promise->finish();
                return;
            }
            const QFuture<void> publishing =
                detail_teamservice::inTurn(self.data(), self->connections(),
                                           [](TeamService& service, const kelvast::team::TeamConnection& connection) {
                                               return service.publishDue(connection);
                                           });
            kelvast::whenFinished(self.data(), publishing, [promise](const QFuture<void>&) { promise->finish(); });
        });
    });
    return result;
}

QFuture<void> TeamService::refresh(const kelvast::team::TeamConnection& connection)
{
    const QUuid id = connection.id;
    // A second request during a read starts no parallel one: it is noted and gets the running
    // read's future. Because the note is an entry in a set, five such requests still cause a
    // single repeat.
    if (const auto running = m_refreshing.constFind(id); running != m_refreshing.cend()) {
        m_refreshAgain.insert(id);
        return running.value();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();
    const QFuture<void> loading = load(connection);
    m_refreshing.insert(id, loading);
    kelvast::whenFinished(this, loading, [this, connection, promise](const QFuture<void>&) {
        // Removed before the repeat is started; otherwise the call of `refresh` below would find
        // the finished read and join it instead of reading again.
        m_refreshing.remove(connection.id);
        if (!m_refreshAgain.remove(connection.id)) {
            promise->finish();
            return;
        }
        // The first caller's future ends only after the repeat, so what it then finds includes the
        // changes that asked for it.
        kelvast::whenFinished(this, refresh(connection), [promise](const QFuture<void>&) { promise->finish(); });
    });
    return result;
}

void TeamService::noteLoadError(const kelvast::team::TeamConnection& connection, const QString& error)
{
    // Only the error is replaced: the project and posts from the last good read stay visible while
    // the connection fails.
    QHash<QUuid, kelvast::team::TeamProjectState> states = m_states;
    kelvast::team::TeamProjectState& state = states[connection.id];
    // Told once per new sentence, not on every pass that fails alike.
    if (state.lastError != error)
        qWarning().noquote()
            << QStringLiteral("Team-Projekt „%1“ nicht aktualisiert: %2").arg(connection.projectName, error);
    state.lastError = error;
    setStates(states);
}

// Reads a project in stages: the repository read runs detached, edited files are then recorded,
// and the state is stored last, back on the service's thread. The connection is taken by value
// because the callbacks outlive the call. Failures end the future normally and show up as the
// project's last error.
QFuture<void> TeamService::load(kelvast::team::TeamConnection connection)
{
    // Noted before the read begins, so that a post saved here at any time until the state is
    // stored shows as a difference.
    const int noted = m_changeCount.value(connection.id, 0);
    const std::shared_ptr<const kelvast::team::TeamRepository> repository = this->repository(connection);
    if (!repository) {
        noteLoadError(connection, detail_teamservice::signedOutSentence);
        return team_futures::finished();
    }
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> result = promise->future();

    const QFuture<detail_teamservice::ProjectRead> reading =
        kelvast::runDetached(kelvast::TaskPriority::utility, [repository](const kelvast::DetachedStop&) {
            detail_teamservice::ProjectRead read;
            try {
                if (const auto project = repository->loadProject())
                    read.project = project->value;
                // Posts that cannot be read are reported in `problems` beside the readable ones,
                // so they do not fail the whole read.
                const kelvast::team::TeamRepository::PostListing listing = repository->loadPostsReportingProblems();
                for (const kelvast::team::Versioned<kelvast::team::TeamPost>& post : listing.posts)
                    read.posts.append(post.value);
                read.problems = listing.problems;
            } catch (...) {
                read.error = std::current_exception();
            }
            return read;
        });
    kelvast::whenFinished(
        this, reading, [this, connection, noted, promise](const QFuture<detail_teamservice::ProjectRead>& done) {
            // A cancelled read has no result, and asking for one would not be valid; the stored
            // state stays as it was.
            if (done.resultCount() == 0) {
                promise->finish();
                return;
            }
            const detail_teamservice::ProjectRead read = done.result();
            if (read.error) {
                noteLoadError(connection, kelvast::errorMessage(read.error));
                promise->finish();
                return;
            }
            // Starts out as the posts just read, wrapped in a finished future, so that the steps
            // below are the same whether or not edited files can be recorded.
            QFuture<QList<kelvast::team::TeamPost>> kept =
                team_futures::finished<QList<kelvast::team::TeamPost>>(read.posts);
            const std::optional<QString> me = myEmail(connection);
            // Edited files are recorded in the name of this member, so without an address that
            // stage is left out.
            if (me)
                if (std::shared_ptr<const kelvast::OneDriveClient> client =
                        oneDriveClient(connection.accountID, connection.drive))
                    kept = recordEditedFiles(read.posts, connection, std::move(client), *me);
            kelvast::whenFinished(
                this, kept,
                [this, connection, noted, promise, read](const QFuture<QList<kelvast::team::TeamPost>>& edited) {
                    // A post saved here while the read ran is newer than what was
                    // read: the read is dropped and made once more.
                    if (m_changeCount.value(connection.id, 0) != noted) {
                        // Only leaves a note. The callback in `refresh` runs once this promise has
                        // finished, finds the note and starts the second read.
                        m_refreshAgain.insert(connection.id);
                        promise->finish();
                        return;
                    }
                    kelvast::team::TeamProjectState state;
                    state.project = read.project;
                    state.posts = edited.resultCount() > 0 ? edited.result() : read.posts;
                    state.problems = read.problems;
                    state.refreshed = now();
                    QHash<QUuid, kelvast::team::TeamProjectState> states = m_states;
                    states.insert(connection.id, state);
                    setStates(states);
                    // Has to follow `setStates`, because `newlyAssigned` looks at the stored state
                    // and not at what was just read.
                    announceNewPosts(connection);
                    promise->finish();
                });
        });
    return result;
}

// Looks into the folder for edited files of each open post and records names the post does not
// know yet. Returns the full list in its order, with the saved version in place of each post that
// was updated.
QFuture<QList<kelvast::team::TeamPost>>
TeamService::recordEditedFiles(QList<kelvast::team::TeamPost> posts, kelvast::team::TeamConnection connection,
                               std::shared_ptr<const kelvast::OneDriveClient> client, QString me)
{
    using kelvast::team::TeamPost;
    using kelvast::team::TeamPostStatus;
    const std::shared_ptr<const kelvast::team::TeamRepository> repository = this->repository(connection);
    if (!repository || !client)
        return team_futures::finished<QList<TeamPost>>(std::move(posts));
    const kelvast::team::ProjectLayout layout(connection.root);
    const QDateTime at = now();
    const QList<TeamPost> loaded = posts;
    // One listing per post not yet planned, one after another; a post whose
    // folder cannot be listed or whose record cannot be saved stays as loaded.
    const QFuture<QList<TeamPost>> recording = kelvast::runDetached(
        kelvast::TaskPriority::utility, [repository, client, layout, at, me, posts](const kelvast::DetachedStop& stop) {
            QList<TeamPost> kept = posts;
            for (TeamPost& post : kept) {
                // Leaves the loop but not the result: posts updated so far keep their new version,
                // and the others are returned as loaded.
                if (stop.requested())
                    break;
                // The folder is listed only for these four statuses; posts in another status cost
                // no request.
                if (post.status != TeamPostStatus::shared && post.status != TeamPostStatus::assigned
                    && post.status != TeamPostStatus::inEdit && post.status != TeamPostStatus::edited)
                    continue;
                QStringList listed;
                try {
                    listed = client->fileNames(layout.editedFolder(post.folder));
                } catch (const std::exception&) {
                    continue;
                }
                QStringList known;
                // Known files are stored as paths and listed ones come as bare names, so only the
                // part after the last slash is compared: "x/p1/cut.mp4" becomes "cut.mp4".
                for (const QString& path : post.editedAssets)
                    known.append(path.section(u'/', -1));
                const QStringList fresh = kelvast::team::EditedDetection::newFiles(listed, known);
                if (fresh.isEmpty())
                    continue;
                QStringList paths;
                // The recorded path starts at the folder for edited files and leaves out the
                // project's root, unlike the path used for the listing above. A file "cut.mp4" of
                // a post with folder "p1" gives that folder name, then "p1/cut.mp4".
                for (const QString& name : fresh)
                    paths.append(
                        QString(kelvast::team::ProjectLayout::editedFolderName + u'/' + post.folder + u'/' + name));
                try {
                    // The change is applied to the record the repository hands in, which may be
                    // newer than the loaded post. Throwing when `recordEdited` reports nothing new
                    // prevents a needless write, and it also skips the assignment, so `post` keeps
                    // its loaded value.
                    post = repository->update(post.id, [&](TeamPost& record) {
                        if (!record.recordEdited(paths, me, at))
                            throw detail_teamservice::NothingRecorded{};
                    });
                } catch (...) {
                    // Given up after the retries, gone, of a newer schema, or
                    // recorded already by another member: as loaded.
                }
            }
            return kept;
        });
    auto promise = std::make_shared<QPromise<QList<TeamPost>>>();
    promise->start();
    QFuture<QList<TeamPost>> result = promise->future();
    kelvast::whenFinished(this, recording, [promise, loaded](const QFuture<QList<TeamPost>>& done) {
        // Without a result from the task the loaded posts are passed on, so the refresh does not
        // lose its list.
        promise->addResult(done.resultCount() > 0 ? done.result() : loaded);
        promise->finish();
    });
    return result;
}

QList<kelvast::team::TeamPost> TeamService::newlyAssigned(const kelvast::team::TeamConnection& connection,
                                                          const std::optional<QString>& me) const
{
    // An address given by the caller spares the lookup; otherwise the connection's own is used,
    // and without either nothing counts as assigned.
    const std::optional<QString> address = me ? me : myEmail(connection);
    if (!address)
        return {};
    const std::shared_ptr<const kelvast::team::TeamProjectState> loaded = state(connection);
    if (!loaded)
        return {};
    return kelvast::team::TeamBoard(loaded->posts).newlyAssigned(*address, lastSeen(connection.id));
}

void TeamService::announceNewPosts(const kelvast::team::TeamConnection& connection)
{
    const std::optional<QString> me = myEmail(connection);
    if (!me)
        return;
    for (const kelvast::team::TeamPost& post : newlyAssigned(connection, me)) {
        // The same post can turn up in refresh after refresh until the project is looked at, so
        // announced ids are remembered. They are held in memory only, so a new service may
        // announce a post once more.
        if (m_announced.contains(post.id))
            continue;
        m_announced.insert(post.id);
        // Plain texts: the notification service escapes what its markup needs.
        QString body = QStringLiteral("„") + post.title + QStringLiteral("“ wartet auf dich");
        // For a post titled "Trailer" without a due date the text is „Trailer“ wartet auf dich,
        // closed by a full stop; a due date is put in before that stop.
        if (post.due)
            body += QStringLiteral(", fällig ")
                + kelvast::GermanFormat::weekdayDayMonth(*post.due, QTimeZone::systemTimeZone());
        body += u'.';
        Notifier::shared().postTeamNotice(QStringLiteral("Neu für dich in ") + connection.projectName, body);
    }
}

void TeamService::confirmPublished(kelvast::team::TeamPost& post, const QString& by, const QString& via) const
{
    // Supplies the service's clock; the overload below is static, so that a change running off the
    // GUI thread can use it without the service.
    confirmPublished(post, by, via, now());
}

void TeamService::confirmPublished(kelvast::team::TeamPost& post, const QString& by, const QString& via,
                                   const QDateTime& at)
{
    // Worked out on a copy and assigned at the end, so an exception from scheduling or publishing
    // leaves `post` unchanged.
    kelvast::team::TeamPost changed = post;
    // A post that is edited but not planned is first scheduled for the very moment of publishing
    // on its own platforms, and then published like a planned one.
    if (changed.status == kelvast::team::TeamPostStatus::edited)
        changed.schedule(at, changed.platforms, by, at);
    // The channel of an existing handover wins over `via`, so "Hand" is recorded only for a post
    // that was not handed over.
    changed.publish(changed.handover ? changed.handover->channel : via, by, at);
    post = changed;
}

QFuture<void> TeamService::refreshAll()
{
    auto run = std::make_shared<detail_teamservice::RefreshRun>();
    run->promise.start();
    // A copy of the list as it is now: a project connected during the run is not read by it, and
    // one that is removed meanwhile is still visited.
    run->remaining = m_connections;
    QFuture<void> result = run->promise.future();
    detail_teamservice::refreshNext(this, run);
    return result;
}

// Takes its arguments by value because the callbacks use them after the call has returned. The
// future ends normally in each case; success and failure are told in the message.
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
            // The upload's result is an error sentence, so none means success. A future without
            // any result was cancelled and gets a sentence of its own, so it is not mistaken for a
            // success.
            const std::optional<QString> failed =
                done.resultCount() > 0 ? done.result() : std::optional<QString>(QStringLiteral("Abgebrochen."));
            if (failed) {
                self->setMessage(failed);
                promise->finish();
                return;
            }
            self->setMessage(QStringLiteral("„") + QFileInfo(file).fileName() + QStringLiteral("“ liegt jetzt bei ")
                             + post.title + QStringLiteral("."));
            // The post's record is not changed here. The refresh lists the folder, finds the new
            // file and records it through `recordEditedFiles`, so the future ends only after that
            // has had its turn.
            kelvast::whenFinished(self.data(), self->refresh(connection),
                                  [promise](const QFuture<void>&) { promise->finish(); });
        });
    return result;
}

} // namespace quorvel
