/*
 * Asks the desktop's D-Bus services to keep the computer awake while a token is held. Each begin()
 * makes one Hold, which sends two requests side by side: an idle lock from logind and an
 * inhibition from the desktop portal. If the portal fails or refuses, GNOME's session manager is
 * asked, and if that fails, the power management service. Answers arrive through the event loop,
 * so release() can run before them; the Hold therefore stays until it is released and no counted
 * call is pending, and gives late grants back.
 */
#include "platform/SleepGuard.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kelvast::platform {

namespace detail_sleepguard {

// Also bounds how long a released Hold waits: a call without an answer finishes with an error
// after two seconds, which brings m_pending down.
constexpr int callTimeoutMs = 2000;
const QString applicationName = QStringLiteral("Quorvel");
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
constexpr uint suspendFlag = 4;

/// The inhibitions of one token. Lives until it is released and every call
/// it made has been answered (or timed out), so a late answer is released too.
class Hold : public QObject {
    Q_OBJECT
public:
    Hold(const QDBusConnection& system, const QDBusConnection& session, const QString& reason)
        : m_system(system), m_session(session), m_reason(reason)
    {}

    void start()
    {
        askLogind();
        askPortal();
    }

    // May run twice, because a cookie that arrives after the release calls it again. Each grant is
    // cleared once it is given back, so the second pass touches only the new one: released while
    // GNOME's answer is pending, the first pass finds no cookie; the answer then stores 7 and the
    // second pass sends Uninhibit with 7.
    void release()
    {
        m_released = true;
        // There is no call to end a logind lock: it ends when the last copy of its descriptor is
        // closed.
        m_logindLock.reset();
        if (!m_portalHandle.isEmpty()) {
            listenToPortal(m_portalHandle, false);
            closePortalRequest(m_portalHandle);
        }
        m_portalHandle.clear();
        // The answers to these closing calls are not watched or counted in m_pending, so the Hold
        // can go without waiting for them.
        if (m_gnomeCookie)
            m_session.asyncCall(QDBusMessage::createMethodCall(QStringLiteral("org.gnome.SessionManager"),
                                                               QStringLiteral("/org/gnome/SessionManager"),
                                                               QStringLiteral("org.gnome.SessionManager"),
                                                               QStringLiteral("Uninhibit"))
                                    << *m_gnomeCookie,
                                callTimeoutMs);
        m_gnomeCookie.reset();
        if (m_powerCookie)
            m_session.asyncCall(
                QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PowerManagement"),
                                               QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
                                               QStringLiteral("org.freedesktop.PowerManagement.Inhibit"),
                                               QStringLiteral("UnInhibit"))
                    << *m_powerCookie,
                callTimeoutMs);
        m_powerCookie.reset();
        finishIfDone();
    }

public slots:
    void portalResponse(uint response, const QVariantMap&)
    {
        // Response 0 means granted. An empty handle means the request was already given up, so a
        // late signal must not start the fallback again.
        if (response == 0 || m_portalHandle.isEmpty())
            return;
        // The backend refused: ask the session manager instead.
        listenToPortal(m_portalHandle, false);
        m_portalHandle.clear();
        if (!m_released)
            askGnome();
    }

private:
    // Sends a call and runs `answered` on its reply, which may also be an error or a timeout. The
    // Hold is the watcher's parent and the connection's context, so nothing is called once it is
    // destroyed.
    void call(const QDBusConnection& bus, const QDBusMessage& message,
              std::function<void(const QDBusMessage& reply)> answered)
    {
        ++m_pending;
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, callTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, answered = std::move(answered)](QDBusPendingCallWatcher* self) {
                    const QDBusMessage reply = self->reply();
                    self->deleteLater();
                    // Counted down before `answered` runs, so a release() inside it sees the true
                    // number. If `answered` starts a fallback call, the count is back up before
                    // finishIfDone() looks, and the Hold stays.
                    --m_pending;
                    answered(reply);
                    finishIfDone();
                });
    }

    void askLogind()
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        // What to block, who asks, why, and the mode: "block" holds the lock until it is closed,
        // while "delay" would only postpone.
        message << QStringLiteral("idle") << applicationName << m_reason << QStringLiteral("block");
        call(m_system, message, [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                return;
            const auto lock = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
            if (lock.isValid() && !m_released)
                m_logindLock = lock; // a lock that came too late closes with the reply
        });
    }

    void askPortal()
    {
        // The request's path is known before the call, so its answer cannot
        // slip past: "…/request/<sender without ':' and with '_' for '.'>/<token>".
        static int tokens = 0;
        // The counter is shared by the Holds of the process, so two requests open at once get
        // different paths.
        const QString token = QStringLiteral("quorvel%1").arg(++tokens);
        // With the bus name ":1.42" and the first token, the path ends in "/1_42/quorvel1".
        QString sender = m_session.baseService();
        sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
        m_portalHandle = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + QLatin1Char('/') + token;
        listenToPortal(m_portalHandle, true);
        QDBusMessage message =
            QDBusMessage::createMethodCall(portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                           QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
        message << QString() << suspendFlag
                << QVariantMap{{QStringLiteral("reason"), m_reason}, {QStringLiteral("handle_token"), token}};
        call(m_session, message, [this](const QDBusMessage& reply) {
            if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
                // The handle is already empty if release() ran or a refusal was heard first; there
                // is then nothing to stop listening to.
                if (!m_portalHandle.isEmpty())
                    listenToPortal(m_portalHandle, false);
                m_portalHandle.clear();
                if (!m_released)
                    askGnome();
                return;
            }
            const QString handle = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
            // release() has cleared the member by now, so the path comes from the reply. This also
            // closes a request under a path the portal chose itself, which release() could not
            // know.
            if (m_released) {
                closePortalRequest(handle);
                return;
            }
            // The Response signal can overtake this reply; portalResponse() has then cleared the
            // handle and moved on to GNOME.
            if (m_portalHandle.isEmpty())
                return; // refused already
            if (handle != m_portalHandle) {
                // An older portal chose its own path.
                listenToPortal(m_portalHandle, false);
                m_portalHandle = handle;
                listenToPortal(handle, true);
            }
        });
    }

    // The slot is found by its text signature, so renaming portalResponse() or changing its
    // parameters breaks this at run time, not at compile time. Disconnecting needs the same path
    // as connecting, hence the calls with the old handle before it is replaced or cleared.
    void listenToPortal(const QString& handle, bool listen)
    {
        const QString interface = QStringLiteral("org.freedesktop.portal.Request");
        if (listen)
            m_session.connect(portalService, handle, interface, QStringLiteral("Response"), this,
                              SLOT(portalResponse(uint, QVariantMap)));
        else
            m_session.disconnect(portalService, handle, interface, QStringLiteral("Response"), this,
                                 SLOT(portalResponse(uint, QVariantMap)));
    }

    void closePortalRequest(const QString& handle)
    {
        m_session.asyncCall(QDBusMessage::createMethodCall(portalService, handle,
                                                           QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Close")),
                            callTimeoutMs);
    }

    void askGnome()
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.SessionManager"), QStringLiteral("/org/gnome/SessionManager"),
            QStringLiteral("org.gnome.SessionManager"), QStringLiteral("Inhibit"));
        // The types count, because the D-Bus signature is built from them: both numbers must be
        // uint. The 0 stands for no window.
        message << applicationName << uint(0) << m_reason << suspendFlag;
        call(m_session, message, [this](const QDBusMessage& reply) {
            const std::optional<uint> cookie = cookieOf(reply);
            if (!cookie) {
                if (!m_released)
                    askPowerManager();
                return;
            }
            // Stored before release() runs, since release() hands back only what the members hold.
            m_gnomeCookie = cookie;
            if (m_released)
                release();
        });
    }

    // Last in the chain: if this fails too, nothing more is asked, and a logind lock may still be
    // held.
    void askPowerManager()
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.PowerManagement"),
            QStringLiteral("/org/freedesktop/PowerManagement/Inhibit"),
            QStringLiteral("org.freedesktop.PowerManagement.Inhibit"), QStringLiteral("Inhibit"));
        message << applicationName << m_reason;
        call(m_session, message, [this](const QDBusMessage& reply) {
            m_powerCookie = cookieOf(reply);
            if (m_released)
                release();
        });
    }

    // None for an error, an empty reply or a value that is not a number. A cookie of 0 counts as
    // valid, which is why an optional is used and not a special number.
    static std::optional<uint> cookieOf(const QDBusMessage& reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return std::nullopt;
        bool ok = false;
        const uint cookie = reply.arguments().constFirst().toUInt(&ok);
        return ok ? std::optional<uint>(cookie) : std::nullopt;
    }

    // Called from release() and after each answer, as either can come last. Deletion is deferred
    // because the caller is still running inside this object.
    void finishIfDone()
    {
        if (m_released && m_pending == 0)
            deleteLater();
    }

    QDBusConnection m_system;
    QDBusConnection m_session;
    QString m_reason;
    bool m_released = false;
    int m_pending = 0;
    std::optional<QDBusUnixFileDescriptor> m_logindLock;
    // Empty when there is no portal request to listen to or close.
    QString m_portalHandle;
    std::optional<uint> m_gnomeCookie;
    std::optional<uint> m_powerCookie;
};

} // namespace detail_sleepguard

SleepGuard::Token SleepGuard::begin(const QString& reason)
{
    return begin(reason, QDBusConnection::systemBus(), QDBusConnection::sessionBus());
}

SleepGuard::Token SleepGuard::begin(const QString& reason, const QDBusConnection& system,
                                    const QDBusConnection& session)
{
    // Owned by the application object: a hold still held or still waiting
    // for its answers when the event loop has ended goes with it (and its
    // lock closes) instead of outliving the process's last event.
    auto* hold = new detail_sleepguard::Hold(system, session, reason);
    hold->setObjectName(QStringLiteral("sleepGuardHold"));
    QCoreApplication* application = QCoreApplication::instance();
    // Qt allows a parent only in the same thread; a Hold made in another thread stays without one
    // and deletes itself after its release.
    if (application && hold->thread() == application->thread())
        hold->setParent(application);
    hold->start();
    // Turns null if the application object has deleted the Hold first, so a token that outlives it
    // does nothing.
    QPointer<detail_sleepguard::Hold> held(hold);
    return Token(nullptr, [held](void*) {
        if (held)
            held->release();
    });
}

} // namespace kelvast::platform

#include "SleepGuard.moc"
