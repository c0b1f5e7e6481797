#pragma once

// The maker's account service inside the test process, for the account
// views: a real account model whose transport is a fake that answers each
// request with what the test chose for its path, and that holds every
// request while the test keeps the gate shut, so a test decides when a
// call resolves and can look at the views while it runs.

#include "KelvastCloud/AccountDeletionClient.h"
#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/HTTPClient.h"
#include "KelvastCloud/MorvaneAccountClient.h"
#include "KelvastCloud/MorvaneAccountModel.h"
#include "KelvastCloud/MorvaneAccountStore.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "Quorvel/Design/Announce.h"
#include "Quorvel/Design/Motion.h"
#include "testsupport/TestHelpers.h"

#include <QAccessible>
#include <QByteArray>
#include <QDateTime>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QUrl>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace quorvel::testing {

class FakeAccountService : public kelvast::HTTPClient {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        /// The transfer fails below HTTP (no connection).
        bool offline = false;

        static Answer ok(QByteArray body = {}) { return {200, std::move(body), {}, false}; }
        static Answer withStatus(int code, QByteArray body = {}) { return {code, std::move(body), {}, false}; }
        static Answer noConnection() { return {0, {}, {}, true}; }
    };

    static inline const QString authBase = QStringLiteral("https://konto.quorvel.test/api/auth");
    static inline const QString origin = QStringLiteral("https://app.quorvel.test");
    static inline const QString serviceBase = QStringLiteral("https://dienst.quorvel.test");

    // The paths the account model asks for.
    static inline const QString sendCode = QStringLiteral("/api/auth/email-otp/send-verification-otp");
    static inline const QString signIn = QStringLiteral("/api/auth/sign-in/email-otp");
    static inline const QString token = QStringLiteral("/api/auth/token");
    static inline const QString signOut = QStringLiteral("/api/auth/sign-out");
    static inline const QString deletion = QStringLiteral("/account/delete");

    /// A sign-in answer for the account `id` with `email`.
    static Answer signedInAs(const QString& id, const QString& email)
    {
        Answer answer = Answer::ok(QStringLiteral(R"({"user":{"id":"%1","email":"%2"}})").arg(id, email).toUtf8());
        answer.headers.append({"Set-Cookie", "better-auth.session_token=cookie-" + id.toUtf8() + "; Path=/"});
        return answer;
    }
    /// A bearer token that holds for an hour.
    static Answer tokenAnswer()
    {
        const QByteArray payload = QStringLiteral(R"({"sub":"u1","exp":%1})")
                                       .arg(QDateTime::currentDateTimeUtc().addSecs(3600).toSecsSinceEpoch())
                                       .toUtf8()
                                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        return Answer::ok(R"({"token":"eyJhbGciOiJIUzI1NiJ9.)" + payload + R"(.c2lnbmF0dXJl"})");
    }

    /// Every request succeeds until the test says otherwise.
    FakeAccountService()
    {
        m_answers.insert(sendCode, Answer::ok());
        m_answers.insert(signIn, signedInAs(QStringLiteral("u1"), QStringLiteral("name@example.com")));
        m_answers.insert(token, tokenAnswer());
        m_answers.insert(signOut, Answer::ok(R"({"success":true})"));
        m_answers.insert(deletion, Answer::ok(R"({"deleted":true})"));
    }

    /// The answer to every later request for `path`.
    void answer(const QString& path, Answer answer)
    {
        std::lock_guard lock(m_mutex);
        m_answers.insert(path, std::move(answer));
    }
    /// Requests wait from now on until `release`.
    void hold()
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_held = false;
        }
        m_opened.notify_all();
    }
    /// How many requests wait at the gate now.
    int waiting() const
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    int count(const QString& path) const
    {
        std::lock_guard lock(m_mutex);
        int n = 0;
        for (const auto& [logged, body] : m_log)
            n += logged == path ? 1 : 0;
        return n;
    }
    /// The bodies sent to `path`, in order.
    QList<QByteArray> bodies(const QString& path) const
    {
        std::lock_guard lock(m_mutex);
        QList<QByteArray> found;
        for (const auto& [logged, body] : m_log)
            if (logged == path)
                found.append(body);
        return found;
    }
    int requestCount() const
    {
        std::lock_guard lock(m_mutex);
        return int(m_log.size());
    }

    kelvast::HTTPReply send(const kelvast::HTTPRequest& request, std::stop_token stop) const override
    {
        const QString path = QUrl(request.url).path();
        std::unique_lock lock(m_mutex);
        m_log.append({path, request.body});
        ++m_waiting;
        m_opened.wait(lock, stop, [this] { return !m_held; });
        --m_waiting;
        if (stop.stop_requested())
            throw kelvast::CancelledError();
        const auto found = m_answers.constFind(path);
        const Answer answer = found == m_answers.cend() ? Answer::withStatus(404) : *found;
        lock.unlock();
        if (answer.offline)
            throw kelvast::TransportError(7); // could not connect
        kelvast::HTTPReply reply;
        reply.body = answer.body;
        reply.response.status = answer.status;
        reply.response.url = request.url;
        for (const auto& [name, value] : answer.headers)
            reply.response.headers.add(name, value);
        return reply;
    }
    kelvast::HTTPDownload download(const kelvast::HTTPRequest&, std::stop_token) const override
    {
        throw kelvast::TransportError(7);
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_opened;
    bool m_held = false;
    mutable int m_waiting = 0;
    QHash<QString, Answer> m_answers;
    mutable QList<std::pair<QString, QByteArray>> m_log;
};

/// A session the model takes without asking the service.
inline kelvast::MorvaneAccountSession freshAccountSession(const QString& email,
                                                          const QString& id = QStringLiteral("u1"))
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return {QStringLiteral("better-auth.session_token"),
            QStringLiteral("cookie-") + id,
            id,
            email,
            now.addDays(20),
            now.addSecs(-60)};
}

/// The account model over `service`; signed in with `stored` once restored.
inline std::unique_ptr<kelvast::MorvaneAccountModel>
makeFakeAccount(std::shared_ptr<FakeAccountService> service,
                std::optional<kelvast::MorvaneAccountSession> stored = std::nullopt)
{
    return std::make_unique<kelvast::MorvaneAccountModel>(
        kelvast::MorvaneAccountClient({FakeAccountService::authBase, FakeAccountService::origin}, service),
        std::make_shared<kelvast::InMemoryMorvaneAccountStore>(std::move(stored)),
        [] { return QDateTime::currentDateTimeUtc(); },
        kelvast::AccountDeletionClient(FakeAccountService::serviceBase, service));
}

/// The value of an account call once it has finished (false or a default
/// value when it did not within the tests' usual wait).
template <typename T> T resultOf(QFuture<T> future)
{
    if (!kelvast::testing::waitFor([&] { return future.isFinished(); }) || future.resultCount() == 0)
        return T{};
    return future.result();
}

/// Lets a page change or an arriving outcome finish its spring, so that a
/// picture shows the page as it comes to rest.
inline void letSpringsSettle()
{
    QTest::qWait(Motion::pick(Motion::smooth).durationMs + 100);
}

/// Restores the stored session and waits until it shows.
inline bool restoreSignedIn(kelvast::MorvaneAccountModel& account)
{
    account.restore();
    return kelvast::testing::waitFor([&] { return account.isSignedIn(); });
}

/// The announcements made while it lives: what a screen reader reads of the
/// carrier, and the text.
class AccountAnnouncements {
public:
    AccountAnnouncements()
    {
        Announce::setListener([this](QWidget* carrier, const QString& text) {
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(carrier);
            names << (read ? read->text(QAccessible::Name) : QString());
            texts << text;
        });
    }
    ~AccountAnnouncements() { Announce::setListener({}); }
    AccountAnnouncements(const AccountAnnouncements&) = delete;
    AccountAnnouncements& operator=(const AccountAnnouncements&) = delete;
    QStringList names;
    QStringList texts;
};

} // namespace quorvel::testing
