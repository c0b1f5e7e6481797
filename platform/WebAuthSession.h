#pragma once

// A sign-in through the system browser: the authorization address opens in
// the user's browser, and the provider's redirect comes back as a link of
// the callback scheme ("brevlin://oauth?code=…&state=…"), which the desktop
// hands to the running instance. The application's link router gives every
// link to `route` first; a link of a pending session's scheme whose "state"
// equals that session's goes to it, whatever its host. A sign-in link that
// matches no pending session is dropped, so a link never signs in by itself.
//
// The browser never reports that the user gave up: a session ends as
// cancelled when the caller cancels it ("Abbrechen") or silently after ten
// minutes. The callback carries the authorization code: it is never logged
// or shown. Sessions live on the GUI thread; `route` is called there.

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace kelvast::platform {

class WebAuthSession : public QObject {
    Q_OBJECT
public:
    enum class Error {
        /// The user cancelled, or nothing came back within ten minutes.
        canceledLogin,
        /// The browser could not be started.
        browserUnavailable,
    };

    /// The callback link (as received), or the error that ended the session.
    struct Outcome {
        std::optional<QString> callbackURL;
        std::optional<Error> error;
    };
    using Completion = std::function<void(const Outcome&)>;

    /// What the router did with a link.
    enum class Routing {
        /// Not a sign-in link: deep-link handling takes it.
        notSignIn,
        /// Handed to the pending session whose state it carries.
        delivered,
        /// A sign-in link for no pending session: dropped.
        dropped,
    };

    /// A session gives up this long after it started.
    static constexpr double timeLimitSeconds = 600;

    /// `url`: the complete authorization address; `callbackScheme`: the
    /// scheme of the redirect ("brevlin"); `state`: the state sent in `url`.
    /// `completion` runs once, queued on the session's thread.
    WebAuthSession(QString url, QString callbackScheme, QString state, Completion completion,
                   QObject* parent = nullptr);
    ~WebAuthSession() override;

    /// Opens the browser and waits. When no browser takes the address (at
    /// once, or as soon as the desktop says so), the browser-failure handler
    /// gets the session, which goes on waiting for the address to be opened
    /// by hand; without a handler the session ends as `browserUnavailable`.
    /// False when it ended so at once, or when the session had already
    /// started.
    bool start();
    /// The complete authorization address, for the user to open by hand.
    const QString& url() const { return m_url; }
    /// Whether no browser took the address.
    bool browserFailed() const { return m_browserFailed; }
    /// Ends a waiting session as `canceledLogin`.
    void cancel();
    /// The host of this sign-in's own callback ("unsplash" for
    /// "brevlin://unsplash"). A link of the session's scheme and this host
    /// that no waiting session's state claims (a refusal sent without the
    /// state, or a wrong state) then ends this session too, so its caller
    /// reports it instead of waiting; the caller's check of the state keeps
    /// such a link from signing in. Empty (the default): by state only.
    void setCallbackHost(const QString& host) { m_host = host.toLower(); }
    const QString& callbackHost() const { return m_host; }
    bool isWaiting() const { return m_waiting; }

    /// The router's entry: see above.
    static Routing route(const QString& url);
    /// Ends every session whose time is up; the router and a timer call it.
    static void expireOverdue();

    using Browser = std::function<bool(const QString& url)>;
    using Clock = std::function<double()>;
    /// The browser that opens addresses (default, or empty: the desktop's
    /// through `DesktopHandoff::open`; tests: a fake). Gives the one it
    /// replaces.
    static Browser setBrowser(Browser browser);
    /// What happens with a session whose address no browser took: the
    /// application shows the address to copy and "Abbrechen" (`cancel`).
    /// Gives the handler it replaces.
    using BrowserFailureHandler = std::function<void(WebAuthSession* session)>;
    static BrowserFailureHandler setBrowserFailureHandler(BrowserFailureHandler handler);
    /// Seconds on a clock that counts through suspend (default: the boot
    /// clock; tests: a fake). Gives the one it replaces.
    static Clock setClock(Clock clock);

    /// "Der Browser konnte nicht geöffnet werden." and "Die Anmeldung wurde abgebrochen."
    static QString describe(Error error);

signals:
    /// The session stopped waiting (callback, cancel, time up or error).
    void ended();

private:
    void finish(Outcome outcome);
    bool browserDidNotOpen();

    QString m_url;
    QString m_scheme;
    QString m_state;
    QString m_host;
    Completion m_completion;
    bool m_started = false;
    bool m_waiting = false;
    bool m_browserFailed = false;
    double m_startedAt = 0;
    QTimer m_expiry;
};

} // namespace kelvast::platform
