#include "platform/WebAuthSession.h"

#include "platform/BootClock.h"
#include "platform/DesktopHandoff.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

#include <utility>

namespace kelvast::platform {

namespace detail_webauthsession {

struct Environment {
    WebAuthSession::Browser browser;
    WebAuthSession::Clock clock;
    /// The sessions that wait, oldest first.
    QList<QPointer<WebAuthSession>> waiting;
    /// Every callback scheme a session has used in this run (lower case).
    QSet<QString> schemes;
};

Environment& environment()
{
    // No browser set: the desktop's, through `DesktopHandoff::open`.
    static Environment instance{{}, &BootClock::seconds, {}, {}};
    return instance;
}

WebAuthSession::BrowserFailureHandler& browserFailureHandler()
{
    static WebAuthSession::BrowserFailureHandler handler;
    return handler;
}

/// The value of the first "state" item of the link's query.
std::optional<QString> stateOf(const QUrl& url)
{
    const QUrlQuery query(url);
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        if (name == QLatin1String("state"))
            return value;
    return std::nullopt;
}

// Checked every so often, also while nothing arrives; a suspended computer
// counts its sleep towards the ten minutes.
constexpr int expiryCheckMs = 15000;

} // namespace detail_webauthsession

WebAuthSession::WebAuthSession(QString url, QString callbackScheme, QString state, Completion completion,
                               QObject* parent)
    : QObject(parent), m_url(std::move(url)), m_scheme(std::move(callbackScheme).toLower()), m_state(std::move(state)),
      m_completion(std::move(completion))
{
    m_expiry.setInterval(detail_webauthsession::expiryCheckMs);
    connect(&m_expiry, &QTimer::timeout, this, [] { expireOverdue(); });
}

WebAuthSession::~WebAuthSession()
{
    detail_webauthsession::environment().waiting.removeAll(QPointer<WebAuthSession>(this));
}

bool WebAuthSession::start()
{
    if (m_started)
        return false;
    m_started = true;
    m_waiting = true;
    auto& environment = detail_webauthsession::environment();
    m_startedAt = environment.clock();
    environment.waiting.append(QPointer<WebAuthSession>(this));
    environment.schemes.insert(m_scheme);
    m_expiry.start();
    if (!environment.browser) {
        DesktopHandoff::open(QUrl::fromEncoded(m_url.toUtf8(), QUrl::StrictMode), this, [this](bool opened) {
            if (!opened && m_waiting)
                browserDidNotOpen();
        });
        return true;
    }
    if (!environment.browser(m_url))
        return browserDidNotOpen();
    return true;
}

bool WebAuthSession::browserDidNotOpen()
{
    m_browserFailed = true;
    // With somewhere to show the address, the session goes on waiting: the
    // user opens it in a browser by hand, or cancels.
    if (const BrowserFailureHandler& handler = detail_webauthsession::browserFailureHandler()) {
        handler(this);
        return true;
    }
    finish({std::nullopt, Error::browserUnavailable});
    return false;
}

WebAuthSession::BrowserFailureHandler WebAuthSession::setBrowserFailureHandler(BrowserFailureHandler handler)
{
    return std::exchange(detail_webauthsession::browserFailureHandler(), std::move(handler));
}

void WebAuthSession::cancel()
{
    if (m_waiting)
        finish({std::nullopt, Error::canceledLogin});
}

void WebAuthSession::finish(Outcome outcome)
{
    m_waiting = false;
    m_expiry.stop();
    detail_webauthsession::environment().waiting.removeAll(QPointer<WebAuthSession>(this));
    emit ended();
    // Queued, never inside the caller's call; dropped with the session.
    QMetaObject::invokeMethod(
        this,
        [this, outcome = std::move(outcome)] {
            if (Completion completion = std::exchange(m_completion, {}))
                completion(outcome);
        },
        Qt::QueuedConnection);
}

WebAuthSession::Routing WebAuthSession::route(const QString& url)
{
    expireOverdue();
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme.isEmpty())
        return Routing::notSignIn;

    auto& environment = detail_webauthsession::environment();
    if (const std::optional<QString> state = detail_webauthsession::stateOf(parsed)) {
        const QList<QPointer<WebAuthSession>> waiting = environment.waiting;
        for (const QPointer<WebAuthSession>& session : waiting) {
            if (session && session->m_waiting && session->m_scheme == scheme && session->m_state == *state) {
                session->finish({url, std::nullopt});
                return Routing::delivered;
            }
        }
    }

    // A link of a sign-in's own callback address that no state claimed ends
    // the oldest session waiting there, which reports it.
    const QString host = parsed.host().toLower();
    if (!host.isEmpty()) {
        const QList<QPointer<WebAuthSession>> waiting = environment.waiting;
        for (const QPointer<WebAuthSession>& session : waiting) {
            if (session && session->m_waiting && session->m_scheme == scheme && session->m_host == host) {
                session->finish({url, std::nullopt});
                return Routing::delivered;
            }
        }
    }

    const QString ownScheme = QStringLiteral("brevlin");
    if (scheme == ownScheme)
        return parsed.host() == QLatin1String("oauth") ? Routing::dropped : Routing::notSignIn;
    return environment.schemes.contains(scheme) ? Routing::dropped : Routing::notSignIn;
}

void WebAuthSession::expireOverdue()
{
    auto& environment = detail_webauthsession::environment();
    const double now = environment.clock();
    const QList<QPointer<WebAuthSession>> waiting = environment.waiting;
    for (const QPointer<WebAuthSession>& session : waiting)
        if (session && session->m_waiting && now - session->m_startedAt >= timeLimitSeconds)
            session->finish({std::nullopt, Error::canceledLogin});
}

WebAuthSession::Browser WebAuthSession::setBrowser(Browser browser)
{
    return std::exchange(detail_webauthsession::environment().browser, std::move(browser));
}

WebAuthSession::Clock WebAuthSession::setClock(Clock clock)
{
    return std::exchange(detail_webauthsession::environment().clock, std::move(clock));
}

QString WebAuthSession::describe(Error error)
{
    switch (error) {
    case Error::canceledLogin:
        return QStringLiteral("Die Anmeldung wurde abgebrochen.");
    case Error::browserUnavailable:
        break;
    }
    return QStringLiteral("Der Browser konnte nicht geöffnet werden.");
}

} // namespace kelvast::platform
