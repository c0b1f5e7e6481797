// The account half of the Unsplash service: the web sign-in through the
// maker's token exchange, the profile refresh, signing out and the hints of
// the sign-in button.
//
// The sign-in is one coroutine on the GUI thread. The maker account's token
// is asked for on the GUI thread (its model lives there); the exchange, the
// API and the keychain are blocking calls on the pool, awaited one after the
// other. The service is reached through a guarded pointer after every wait.

#include "Quorvel/UnsplashService/UnsplashService.h"

#include "core/KelvastError.h"
#include "platform/Defaults.h"
#include "platform/WebAuthSession.h"
#include "unsplash/UnsplashClient.h"
#include "unsplash/UnsplashConfig.h"
#include "unsplash/UnsplashError.h"
#include "unsplash/UnsplashTokenExchange.h"

#include <QCoroFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace quorvel {

namespace detail_unsplashaccount {

using kelvast::platform::WebAuthSession;

/// The browser ended without a callback: closed ("Abbrechen"), the ten
/// minutes passed, or no browser started.
class UnsplashBrowserEnded : public kelvast::ErrorBase<UnsplashBrowserEnded> {
public:
    explicit UnsplashBrowserEnded(WebAuthSession::Error kind) : m_kind(kind) {}
    WebAuthSession::Error kind() const { return m_kind; }
    QString message() const override { return WebAuthSession::describe(m_kind); }

private:
    WebAuthSession::Error m_kind;
};

QString unsplashSignInImpossible(const QString& description)
{
    return QStringLiteral("Anmeldung nicht möglich: ") + description;
}

// The blocking steps of the sign-in and the refresh, each run on the pool.
// Named functions rather than lambdas: a coroutine keeps what it awaits in
// its frame.

QString unsplashExchangeState(QString base, std::shared_ptr<const kelvast::HTTPClient> http,
                              std::optional<QString> account)
{
    return kelvast::unsplash::MorvaneUnsplashTokenExchange(std::move(base), std::move(http),
                                                           [account] { return account; })
        .state();
}

kelvast::unsplash::UnsplashToken unsplashExchangeCode(QString base, std::shared_ptr<const kelvast::HTTPClient> http,
                                                      std::optional<QString> account, QString code, QString redirect,
                                                      QString state)
{
    return kelvast::unsplash::MorvaneUnsplashTokenExchange(std::move(base), std::move(http),
                                                           [account] { return account; })
        .exchange(code, redirect, state);
}

void unsplashSaveToken(kelvast::unsplash::UnsplashTokenStore store, kelvast::unsplash::UnsplashToken token)
{
    store.save(token);
}

kelvast::unsplash::UnsplashProfile unsplashFetchProfile(std::shared_ptr<kelvast::unsplash::UnsplashClient> client)
{
    return client->me();
}

QList<kelvast::unsplash::UnsplashCollection>
unsplashFetchCollections(std::shared_ptr<kelvast::unsplash::UnsplashClient> client, QString username)
{
    return client->collections(username);
}

/// A session for the browser sign-in whose outcome fulfils `promise`.
WebAuthSession* unsplashBrowserSession(const QString& url, const QString& state,
                                       std::shared_ptr<QPromise<QString>> promise)
{
    auto* session =
        new WebAuthSession(url, QStringLiteral("brevlin"), state, [promise](const WebAuthSession::Outcome& outcome) {
            if (outcome.callbackURL)
                promise->addResult(*outcome.callbackURL);
            else
                promise->setException(
                    UnsplashBrowserEnded(outcome.error.value_or(WebAuthSession::Error::browserUnavailable)));
            promise->finish();
        });
    // A refusal that Unsplash sends without the state still reaches it.
    session->setCallbackHost(QUrl(kelvast::unsplash::UnsplashAuth::redirectURI()).host());
    return session;
}

void unsplashDropSession(WebAuthSession* session)
{
    session->deleteLater();
}

} // namespace detail_unsplashaccount

using namespace detail_unsplashaccount;
using kelvast::unsplash::UnsplashAuthError;
using kelvast::unsplash::UnsplashToken;
namespace UnsplashAuth = kelvast::unsplash::UnsplashAuth;
namespace UnsplashConfig = kelvast::unsplash::UnsplashConfig;

void UnsplashService::signIn()
{
    if (m_isSigningIn || !model())
        return;
    if (UnsplashConfig::effectiveAccessKey(m_storedAccessKey).isEmpty()) {
        setAccountMessage(kelvast::unsplash::UnsplashError::missingAccessKey().message());
        return;
    }
    setSigningIn(true);
    setAccountMessage(std::nullopt);
    signInFlow(QPointer<UnsplashService>(this));
}

QCoro::Task<> UnsplashService::signInFlow(QPointer<UnsplashService> self)
{
    if (!self)
        co_return;
    const kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    const QString base = makerServiceBase();
    const QString authorize = UnsplashAuth::authorizeURL(UnsplashConfig::webBase(defaults));
    const std::shared_ptr<const kelvast::HTTPClient> http = self->m_http;
    const QPointer<AppModel> model = self->m_model;

    std::optional<QString> failure;
    bool signedIn = false;
    try {
        std::optional<QString> account = co_await accountToken(model);
        if (!self)
            co_return;
        const QString state = co_await QtConcurrent::run(&unsplashExchangeState, base, http, account);
        if (!self)
            co_return;

        const QString key = UnsplashConfig::effectiveAccessKey(self->m_storedAccessKey);
        const std::optional<kelvast::unsplash::UnsplashAuthRequest> request = UnsplashAuth::request(
            key, kelvast::unsplash::unsplashScope::needed(), UnsplashAuth::redirectURI(), state, authorize);
        if (!request)
            throw UnsplashAuthError::offline();

        const QUrl callback = co_await openBrowser(self, request->url.toString(QUrl::FullyEncoded), request->state);
        if (!self)
            co_return;
        const QString code = UnsplashAuth::code(callback, request->state);

        account = co_await accountToken(model);
        if (!self)
            co_return;
        const QString redirect = request->redirectURI;
        const UnsplashToken token =
            co_await QtConcurrent::run(&unsplashExchangeCode, base, http, account, code, redirect, state);
        if (!self)
            co_return;

        const kelvast::unsplash::UnsplashTokenStore store = self->m_tokenStore;
        co_await QtConcurrent::run(&unsplashSaveToken, store, token);
        if (!self)
            co_return;
        self->setToken(token);
        signedIn = true;
    } catch (const UnsplashAuthError& error) {
        failure = error.message();
    } catch (const UnsplashBrowserEnded& error) {
        // Closing the browser's wait is no failure to tell.
        if (error.kind() != WebAuthSession::Error::canceledLogin)
            failure = unsplashSignInImpossible(error.message());
    } catch (const kelvast::KelvastError& error) {
        failure = unsplashSignInImpossible(error.message());
    } catch (const std::exception& error) {
        failure = unsplashSignInImpossible(QString::fromLocal8Bit(error.what()));
    }
    if (!self)
        co_return;

    if (!signedIn) {
        // The earlier token, profile and collections stay as they were.
        self->setAccountMessage(failure);
        self->setSigningIn(false);
        co_return;
    }
    co_await self->refreshProfile();
    if (!self)
        co_return;
    self->setAccountMessage(std::nullopt);
    co_await self->sync();
    if (!self)
        co_return;
    self->setSigningIn(false);
}

QCoro::Task<QUrl> UnsplashService::openBrowser(QPointer<UnsplashService> self, QString url, QString state)
{
    auto promise = std::make_shared<QPromise<QString>>();
    promise->start();
    QFuture<QString> answered = promise->future();
    // Owned here, not by the service: a service that goes away leaves the
    // session to end by itself, and this wait with it.
    const std::unique_ptr<WebAuthSession, void (*)(WebAuthSession*)> session(
        unsplashBrowserSession(url, state, promise), &unsplashDropSession);
    if (self)
        self->m_authSession = session.get();
    session->start();

    std::optional<QString> callback;
    std::exception_ptr ended;
    try {
        callback = co_await answered;
    } catch (...) {
        ended = std::current_exception();
    }
    if (self && self->m_authSession == session.get())
        self->m_authSession.clear();
    if (ended)
        std::rethrow_exception(ended);
    co_return QUrl(*callback);
}

QCoro::Task<> UnsplashService::refreshProfile()
{
    return refreshFlow(QPointer<UnsplashService>(this));
}

QCoro::Task<> UnsplashService::refreshFlow(QPointer<UnsplashService> self)
{
    if (!self || !self->m_token)
        co_return;
    const UnsplashToken asked = *self->m_token;
    const std::shared_ptr<kelvast::unsplash::UnsplashClient> client = self->makeClient();

    std::optional<kelvast::unsplash::UnsplashProfile> profile;
    std::optional<QString> message;
    bool expired = false;
    try {
        profile = co_await QtConcurrent::run(&unsplashFetchProfile, client);
    } catch (const kelvast::unsplash::UnsplashError& error) {
        if (error.kind() == kelvast::unsplash::UnsplashError::Kind::requestFailed && error.status() == 401)
            expired = true;
        else
            message = error.message();
    } catch (...) {
        message = QStringLiteral("Unsplash war nicht erreichbar.");
    }
    // Signed out or in again meanwhile: this answer belongs to no one.
    if (!self || self->m_token != asked)
        co_return;

    if (profile) {
        self->setProfile(profile);
        if (profile->username != self->m_username)
            self->setUsername(profile->username);
        QList<kelvast::unsplash::UnsplashCollection> collections;
        const QString name = profile->username;
        try {
            collections = co_await QtConcurrent::run(&unsplashFetchCollections, client, name);
        } catch (...) {
            // No message: the list stays empty.
            collections.clear();
        }
        if (!self || self->m_token != asked)
            co_return;
        self->setCollections(collections);
    } else if (expired) {
        self->signOut();
        self->setAccountMessage(QStringLiteral("Die Anmeldung bei Unsplash gilt nicht mehr. Melde dich neu an."));
    } else {
        self->setAccountMessage(message);
    }
    self->setRateLimit(client->rateLimit());
}

void UnsplashService::signOut()
{
    m_tokenStore.clear();
    setToken(std::nullopt);
    setProfile(std::nullopt);
    setCollections({});
    setAccountMessage(std::nullopt);
    clearSession();
}

bool UnsplashService::canSignIn(bool accountSignedIn) const
{
    if (m_isSigningIn)
        return false;
    if (UnsplashConfig::effectiveAccessKey(m_storedAccessKey).isEmpty())
        return false;
    return accountSignedIn;
}

QString UnsplashService::signInHint(bool accountSignedIn) const
{
    if (!accountSignedIn)
        return QStringLiteral("Zuerst mit dem Quorvel-Konto anmelden (Einstellungen › Allgemein)");
    if (UnsplashConfig::effectiveAccessKey(m_storedAccessKey).isEmpty())
        return QStringLiteral("Access Key fehlt, steht unter Erweitert");
    return QStringLiteral("Für Texte, Sammlungen und Profil");
}

UnsplashAccountReading UnsplashService::accountReading() const
{
    return {m_username, m_storedAccessKey, statusLine(), isSignedIn()};
}

void UnsplashService::connectUsernameChanges(QObject* context, std::function<void()> changed)
{
    QObject::connect(this, &UnsplashService::usernameChanged, context, std::move(changed));
}

void UnsplashService::connectAccountChanges(QObject* context, std::function<void()> changed)
{
    for (auto signal : {&UnsplashService::storedAccessKeyChanged, &UnsplashService::tokenChanged,
                        &UnsplashService::isSigningInChanged, &UnsplashService::statusLineChanged})
        QObject::connect(this, signal, context, changed);
}

void UnsplashService::readNumbers()
{
    // The reading runs as its own task on the GUI thread; whoever asked may
    // go meanwhile.
    if (canSync())
        sync();
}

} // namespace quorvel
