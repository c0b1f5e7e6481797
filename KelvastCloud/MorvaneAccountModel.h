#pragma once

// The one place where the program knows whether its user is signed in to
// the maker's account service. It lives on the GUI thread: it restores the
// stored session at start and checks it with the service when it is old,
// runs the two-step sign-in (a code to an address, then the code), signs
// out, deletes the account, and hands out the bearer token the maker's other
// services require, cached until shortly before it expires, one fetch shared
// by every caller that asks meanwhile.
//
// Requests and store calls run on workers of the model (the store's in the
// order they were made); their results come back queued to the GUI thread.
// A result applies only while the model still holds the session it was made
// with (same user and cookie): a sign-out, a deletion or another sign-in in
// the meantime is never undone by a late answer. The session lives only in
// the store (the keychain, or memory in the sealed scope); it is never
// logged.

#include "KelvastCloud/AccountDeletionClient.h"
#include "KelvastCloud/MorvaneAccountClient.h"
#include "KelvastCloud/MorvaneAccountStore.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace kelvast {

class MorvaneAccountModel : public QObject {
    Q_OBJECT
public:
    using Now = std::function<QDateTime()>;

    /// Signed out, or signed in with the account's e-mail address.
    struct State {
        std::optional<QString> signedInEmail;

        static State signedOut() { return {}; }
        static State signedIn(QString email) { return {std::move(email)}; }
        bool operator==(const State&) const = default;
    };

    /// The last bearer token, the account it belongs to and its expiry (read
    /// from the token itself).
    struct CachedToken {
        QString value;
        QString userID;
        QDateTime expiresAt;
    };

    /// A session confirmed within this many seconds is used without asking
    /// the service.
    static constexpr qint64 sessionFreshness = 86400;
    /// A cached token is handed out only while more than this many seconds
    /// are left.
    static constexpr qint64 tokenMargin = 60;

    /// Signed out, nothing read yet.
    MorvaneAccountModel(MorvaneAccountClient client, std::shared_ptr<MorvaneAccountStore> store, Now now,
                        AccountDeletionClient deletion, QObject* parent = nullptr);
    /// Stops the requests under way and waits for the workers.
    ~MorvaneAccountModel() override;

    const State& state() const { return m_state; }
    /// A code, sign-in, sign-out or deletion request is running.
    bool isBusy() const { return m_isBusy; }
    /// The last German error text of the sign-in flow.
    const std::optional<QString>& problem() const { return m_problem; }
    /// The normalised address a code was sent to, while that code is awaited.
    const std::optional<QString>& pendingEmail() const { return m_pendingEmail; }
    std::optional<QString> email() const { return m_state.signedInEmail; }
    bool isSignedIn() const { return m_state.signedInEmail.has_value(); }
    /// The session's user while signed in.
    std::optional<QString> accountID() const;
    const std::optional<MorvaneAccountSession>& session() const { return m_session; }

    /// Loads the stored session and, when it is not fresh, checks it with
    /// the service. A stored session shows signed in at once; the check
    /// signs out only when the service no longer knows the session.
    QFuture<void> restore();
    /// True when the service accepted to mail a code; `pendingEmail` is then
    /// the normalised address.
    QFuture<bool> requestCode(const QString& typed);
    /// True when signed in with the code sent to `pendingEmail`.
    QFuture<bool> confirm(const QString& typed);
    /// Back to entering an address: no pending address, no problem.
    void startOver();
    /// Signed out at once; the service is told afterwards, its answer is not
    /// reported.
    QFuture<void> signOut();
    /// Forgets the session locally (and in the store) and clears the pending
    /// address and the problem, without calling the service.
    void forgetDeletedAccount();
    /// The bearer token of the signed-in account; fails with
    /// MorvaneAccountError (`signedOut` while signed out) or the transport's
    /// error.
    QFuture<QString> token();
    /// Deletes the account at the maker's web service; never fails.
    QFuture<AccountDeletionOutcome> deleteAccount();

    /// Whether a session may be used without asking the service at `now`.
    static bool isFresh(const MorvaneAccountSession& session, const QDateTime& now);
    /// The "exp" of a JSON Web Token's payload; none when the token does
    /// not have one that can be read. The signature is not examined.
    static std::optional<QDateTime> tokenExpiry(const QString& token);
    /// The German text of a failure: a MorvaneAccountError's own, else the
    /// text of a service that does not answer.
    static QString errorText(const std::exception_ptr& error);

signals:
    void stateChanged();
    void isBusyChanged();
    void problemChanged();
    void pendingEmailChanged();
    /// Any of the observed values changed.
    void changed();

private:
    /// A token fetch and the callers waiting for it.
    struct TokenFetch;

    /// Sets an observed value; only a real change is announced (its own
    /// signal, then `changed`).
    template <typename T> void update(T& field, const T& value, void (MorvaneAccountModel::*signal)());
    void setState(const State& state);
    void setBusy(bool busy);
    void setProblem(const std::optional<QString>& problem);
    void setPendingEmail(const std::optional<QString>& email);

    void adopt(const MorvaneAccountSession& session);
    void forget();
    /// Whether the model still holds `session` (same user and cookie).
    bool holds(const MorvaneAccountSession& session) const;
    void saveInBackground(const MorvaneAccountSession& session);

    /// Runs `job` on `pool` and hands its value or failure to `done` on the
    /// GUI thread, queued.
    template <typename Job, typename Done> void inBackground(QThreadPool& pool, Job job, Done done);

    MorvaneAccountClient m_client;
    std::shared_ptr<MorvaneAccountStore> m_store;
    Now m_now;
    AccountDeletionClient m_deletion;

    State m_state;
    bool m_isBusy = false;
    std::optional<QString> m_problem;
    std::optional<QString> m_pendingEmail;
    std::optional<MorvaneAccountSession> m_session;
    std::optional<CachedToken> m_cachedToken;
    std::shared_ptr<TokenFetch> m_pendingToken;

    std::stop_source m_stop;
    /// Network requests.
    QThreadPool m_requests;
    /// Store calls, one at a time in the order they were made.
    QThreadPool m_storage;
};

} // namespace kelvast
