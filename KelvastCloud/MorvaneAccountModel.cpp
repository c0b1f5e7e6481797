#include "KelvastCloud/MorvaneAccountModel.h"

#include "KelvastCloud/MorvaneAccountInput.h"
#include "core/Json.h"
#include "core/RunDetached.h"

#include <QMetaObject>
#include <QPromise>
#include <QStringList>

#include <vector>

namespace kelvast {

namespace detail_MorvaneAccountModel {

using Error = MorvaneAccountError;

/// The value of a background job, or its failure.
template <typename R> struct Answer {
    std::optional<R> value;
    std::exception_ptr error;
};

/// The account error of a failure; none for any other error.
std::optional<MorvaneAccountError> accountError(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const MorvaneAccountError& accountError) {
        return accountError;
    } catch (...) {
        return std::nullopt;
    }
}

template <typename T> QFuture<T> finished(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

QFuture<void> finishedVoid()
{
    QPromise<void> promise;
    promise.start();
    promise.finish();
    return promise.future();
}

QFuture<QString> failedWith(const MorvaneAccountError& error)
{
    QPromise<QString> promise;
    promise.start();
    promise.setException(error);
    promise.finish();
    return promise.future();
}

AccountDeletionOutcome outcomeOf(const std::exception_ptr& error)
{
    const std::optional<MorvaneAccountError> known = accountError(error);
    if (known && known->kind() == Error::Kind::signedOut)
        return AccountDeletionOutcome::needsSignIn;
    if (known && known->kind() == Error::Kind::offline)
        return AccountDeletionOutcome::offline;
    return AccountDeletionOutcome::failed;
}

} // namespace detail_MorvaneAccountModel

struct MorvaneAccountModel::TokenFetch {
    std::vector<std::shared_ptr<QPromise<QString>>> waiters;

    QFuture<QString> join()
    {
        auto promise = std::make_shared<QPromise<QString>>();
        promise->start();
        waiters.push_back(promise);
        return promise->future();
    }
    void succeed(const QString& token)
    {
        for (const auto& waiter : waiters) {
            waiter->addResult(token);
            waiter->finish();
        }
        waiters.clear();
    }
    void fail(const std::exception_ptr& error)
    {
        for (const auto& waiter : waiters) {
            waiter->setException(error);
            waiter->finish();
        }
        waiters.clear();
    }
};

MorvaneAccountModel::MorvaneAccountModel(MorvaneAccountClient client, std::shared_ptr<MorvaneAccountStore> store,
                                         Now now, AccountDeletionClient deletion, QObject* parent)
    : QObject(parent), m_client(std::move(client)), m_store(std::move(store)), m_now(std::move(now)),
      m_deletion(std::move(deletion))
{
    m_requests.setMaxThreadCount(4);
    m_storage.setMaxThreadCount(1);
}

MorvaneAccountModel::~MorvaneAccountModel()
{
    // Workers post their answers to this object: none may outlive it.
    m_stop.request_stop();
    m_requests.waitForDone();
    m_storage.waitForDone();
}

template <typename Job, typename Done> void MorvaneAccountModel::inBackground(QThreadPool& pool, Job job, Done done)
{
    using R = decltype(job());
    pool.start([this, job, done]() mutable {
        auto answer = std::make_shared<detail_MorvaneAccountModel::Answer<R>>();
        try {
            answer->value = job();
        } catch (...) {
            answer->error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [done, answer]() mutable { done(*answer); }, Qt::QueuedConnection);
    });
}

// ---- observed values --------------------------------------------------------

template <typename T> void MorvaneAccountModel::update(T& field, const T& value, void (MorvaneAccountModel::*signal)())
{
    if (field == value)
        return;
    field = value;
    emit(this->*signal)();
    emit changed();
}

void MorvaneAccountModel::setState(const State& state)
{
    update(m_state, state, &MorvaneAccountModel::stateChanged);
}

void MorvaneAccountModel::setBusy(bool busy)
{
    update(m_isBusy, busy, &MorvaneAccountModel::isBusyChanged);
}

void MorvaneAccountModel::setProblem(const std::optional<QString>& problem)
{
    update(m_problem, problem, &MorvaneAccountModel::problemChanged);
}

void MorvaneAccountModel::setPendingEmail(const std::optional<QString>& email)
{
    update(m_pendingEmail, email, &MorvaneAccountModel::pendingEmailChanged);
}

std::optional<QString> MorvaneAccountModel::accountID() const
{
    if (!isSignedIn() || !m_session)
        return std::nullopt;
    return m_session->userID;
}

// ---- session ---------------------------------------------------------------

void MorvaneAccountModel::adopt(const MorvaneAccountSession& session)
{
    if (!m_session || m_session->userID != session.userID) {
        // Another account: its token is not ours, nor is a fetch under way
        // (which runs on, only nobody joins it any more).
        m_cachedToken.reset();
        m_pendingToken.reset();
    }
    m_session = session;
    setState(State::signedIn(session.email));
}

void MorvaneAccountModel::forget()
{
    m_cachedToken.reset();
    m_pendingToken.reset();
    m_session.reset();
    setState(State::signedOut());
    const std::shared_ptr<MorvaneAccountStore> store = m_store;
    inBackground(
        m_storage,
        [store] {
            try {
                store->remove();
            } catch (...) {
                // The session is forgotten here anyway.
            }
            return true;
        },
        [](const detail_MorvaneAccountModel::Answer<bool>&) {});
}

bool MorvaneAccountModel::holds(const MorvaneAccountSession& session) const
{
    return m_session && m_session->userID == session.userID && m_session->cookieName == session.cookieName
        && m_session->cookieValue == session.cookieValue;
}

void MorvaneAccountModel::saveInBackground(const MorvaneAccountSession& session)
{
    const std::shared_ptr<MorvaneAccountStore> store = m_store;
    inBackground(
        m_storage,
        [store, session] {
            try {
                store->save(session);
            } catch (...) {
                // Then it lives in memory until the program ends.
            }
            return true;
        },
        [](const detail_MorvaneAccountModel::Answer<bool>&) {});
}

bool MorvaneAccountModel::isFresh(const MorvaneAccountSession& session, const QDateTime& now)
{
    if (!session.refreshedAt || *session.refreshedAt > now)
        return false;
    if (session.refreshedAt->msecsTo(now) >= sessionFreshness * 1000)
        return false;
    return !session.expiresAt || *session.expiresAt > now.addSecs(sessionFreshness);
}

// ---- operations ------------------------------------------------------------

QFuture<void> MorvaneAccountModel::restore()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const std::shared_ptr<MorvaneAccountStore> store = m_store;
    inBackground(
        m_storage,
        [store] {
            try {
                return store->load();
            } catch (...) {
                // An unreadable store is no session; the item stays as it is.
                return std::optional<MorvaneAccountSession>();
            }
        },
        [this, promise](const detail_MorvaneAccountModel::Answer<std::optional<MorvaneAccountSession>>& loaded) {
            // A session adopted meanwhile (a sign-in) wins over the stored one.
            if (!loaded.value || !*loaded.value || m_session) {
                promise->finish();
                return;
            }
            const MorvaneAccountSession stored = **loaded.value;
            adopt(stored);
            if (isFresh(stored, m_now())) {
                promise->finish();
                return;
            }
            const MorvaneAccountClient client = m_client;
            const std::stop_token stop = m_stop.get_token();
            inBackground(
                m_requests, [client, stored, stop] { return client.refresh(stored, stop); },
                [this, promise,
                 stored](const detail_MorvaneAccountModel::Answer<std::optional<MorvaneAccountSession>>& checked) {
                    // Signed out, deleted or signed in anew meanwhile: the
                    // answer is about a session the model no longer has.
                    if (!holds(stored)) {
                        promise->finish();
                        return;
                    }
                    if (checked.value) {
                        if (!*checked.value) {
                            forget();
                        } else {
                            MorvaneAccountSession updated = **checked.value;
                            updated.refreshedAt = m_now();
                            saveInBackground(updated);
                            adopt(updated);
                        }
                    } else if (const auto error = detail_MorvaneAccountModel::accountError(checked.error);
                               error && error->kind() == MorvaneAccountError::Kind::signedOut) {
                        forget();
                    }
                    // Any other failure keeps the stored session.
                    promise->finish();
                });
        });
    return promise->future();
}

QFuture<bool> MorvaneAccountModel::requestCode(const QString& typed)
{
    const std::optional<QString> address = MorvaneAccountInput::email(typed);
    if (!address) {
        setProblem(MorvaneAccountError(MorvaneAccountError::Kind::invalidEmail).message());
        return detail_MorvaneAccountModel::finished(false);
    }
    setBusy(true);
    setProblem(std::nullopt);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const MorvaneAccountClient client = m_client;
    const std::stop_token stop = m_stop.get_token();
    const QString normalised = *address;
    inBackground(
        m_requests,
        [client, normalised, stop] {
            client.requestCode(normalised, stop);
            return true;
        },
        [this, promise, normalised](const detail_MorvaneAccountModel::Answer<bool>& answer) {
            if (answer.value) {
                setPendingEmail(normalised);
            } else {
                setProblem(errorText(answer.error));
            }
            setBusy(false);
            promise->addResult(answer.value.has_value());
            promise->finish();
        });
    return promise->future();
}

QFuture<bool> MorvaneAccountModel::confirm(const QString& typed)
{
    if (!m_pendingEmail)
        return detail_MorvaneAccountModel::finished(false);
    const std::optional<QString> code = MorvaneAccountInput::code(typed);
    if (!code) {
        setProblem(QStringLiteral("Der Code hat sechs Ziffern."));
        return detail_MorvaneAccountModel::finished(false);
    }
    setBusy(true);
    setProblem(std::nullopt);
    auto promise = std::make_shared<QPromise<bool>>();
    promise->start();
    const MorvaneAccountClient client = m_client;
    const std::stop_token stop = m_stop.get_token();
    const QString address = *m_pendingEmail;
    const QString digits = *code;
    inBackground(
        m_requests, [client, address, digits, stop] { return client.signIn(address, digits, stop); },
        [this, promise](const detail_MorvaneAccountModel::Answer<MorvaneAccountSession>& answer) {
            if (answer.value) {
                MorvaneAccountSession session = *answer.value;
                session.refreshedAt = m_now();
                saveInBackground(session);
                adopt(session);
                setPendingEmail(std::nullopt);
            } else {
                // The address stays, so the code can be typed again.
                setProblem(errorText(answer.error));
            }
            setBusy(false);
            promise->addResult(answer.value.has_value());
            promise->finish();
        });
    return promise->future();
}

void MorvaneAccountModel::startOver()
{
    setPendingEmail(std::nullopt);
    setProblem(std::nullopt);
}

QFuture<void> MorvaneAccountModel::signOut()
{
    const std::optional<MorvaneAccountSession> copy = m_session;
    forget();
    if (!copy)
        return detail_MorvaneAccountModel::finishedVoid();
    setBusy(true);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const MorvaneAccountClient client = m_client;
    const std::stop_token stop = m_stop.get_token();
    const MorvaneAccountSession session = *copy;
    inBackground(
        m_requests,
        [client, session, stop] {
            client.signOut(session, stop);
            return true;
        },
        [this, promise](const detail_MorvaneAccountModel::Answer<bool>&) {
            // Signed out here whatever the service said.
            setBusy(false);
            promise->finish();
        });
    return promise->future();
}

void MorvaneAccountModel::forgetDeletedAccount()
{
    forget();
    setPendingEmail(std::nullopt);
    setProblem(std::nullopt);
}

QFuture<QString> MorvaneAccountModel::token()
{
    if (!m_session)
        return detail_MorvaneAccountModel::failedWith(MorvaneAccountError(MorvaneAccountError::Kind::signedOut));
    const QDateTime now = m_now();
    if (m_cachedToken && m_cachedToken->userID == m_session->userID
        && now.addSecs(tokenMargin) < m_cachedToken->expiresAt)
        return detail_MorvaneAccountModel::finished(m_cachedToken->value);
    if (m_pendingToken)
        return m_pendingToken->join();

    auto fetch = std::make_shared<TokenFetch>();
    m_pendingToken = fetch;
    QFuture<QString> result = fetch->join();
    const MorvaneAccountClient client = m_client;
    const MorvaneAccountSession session = *m_session;
    const std::stop_token stop = m_stop.get_token();
    inBackground(
        m_requests, [client, session, stop] { return client.token(session, stop); },
        [this, fetch, session](const detail_MorvaneAccountModel::Answer<QString>& answer) {
            const bool stillJoined = m_pendingToken == fetch;
            if (answer.value) {
                // Cached only for the session it was fetched with; a token
                // without a readable expiry is handed out, not cached.
                if (holds(session)) {
                    if (const std::optional<QDateTime> expiresAt = tokenExpiry(*answer.value))
                        m_cachedToken = CachedToken{*answer.value, session.userID, *expiresAt};
                }
                if (stillJoined)
                    m_pendingToken.reset();
                fetch->succeed(*answer.value);
                return;
            }
            const std::optional<MorvaneAccountError> error = detail_MorvaneAccountModel::accountError(answer.error);
            if (error && error->kind() == MorvaneAccountError::Kind::signedOut && holds(session))
                forget();
            else if (stillJoined)
                m_pendingToken.reset();
            fetch->fail(answer.error);
        });
    return result;
}

QFuture<AccountDeletionOutcome> MorvaneAccountModel::deleteAccount()
{
    if (m_isBusy)
        return detail_MorvaneAccountModel::finished(AccountDeletionOutcome::failed);
    const std::optional<QString> account = accountID();
    if (!account)
        return detail_MorvaneAccountModel::finished(AccountDeletionOutcome::needsSignIn);
    setBusy(true);
    auto promise = std::make_shared<QPromise<AccountDeletionOutcome>>();
    promise->start();
    const auto finish = [this, promise](AccountDeletionOutcome outcome) {
        setBusy(false);
        promise->addResult(outcome);
        promise->finish();
    };
    const AccountDeletionClient deletion = m_deletion;
    const std::stop_token stop = m_stop.get_token();
    const QString accountID = *account;
    kelvast::whenFinished(this, token(), [this, finish, deletion, accountID, stop](QFuture<QString> bearer) {
        QString value;
        try {
            if (bearer.resultCount() == 0)
                bearer.waitForFinished(); // rethrows what the fetch failed with
            if (bearer.resultCount() == 0)
                throw MorvaneAccountError(MorvaneAccountError::Kind::unexpectedReply);
            value = bearer.result();
        } catch (...) {
            finish(detail_MorvaneAccountModel::outcomeOf(std::current_exception()));
            return;
        }
        inBackground(
            m_requests,
            [deletion, accountID, value, stop] {
                deletion.deleteAccount(accountID, value, stop);
                return true;
            },
            [this, finish](const detail_MorvaneAccountModel::Answer<bool>& deleted) {
                if (!deleted.value) {
                    finish(detail_MorvaneAccountModel::outcomeOf(deleted.error));
                    return;
                }
                forgetDeletedAccount();
                finish(AccountDeletionOutcome::deleted);
            });
    });
    return promise->future();
}

// ---- helpers ---------------------------------------------------------------

QString MorvaneAccountModel::errorText(const std::exception_ptr& error)
{
    if (const std::optional<MorvaneAccountError> known = detail_MorvaneAccountModel::accountError(error))
        return known->message();
    return MorvaneAccountError(MorvaneAccountError::Kind::unexpectedReply).message();
}

std::optional<QDateTime> MorvaneAccountModel::tokenExpiry(const QString& token)
{
    const QStringList parts = token.split(u'.', Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return std::nullopt;
    QString payload = parts[1];
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4 != 0)
        payload.append(u'=');
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    try {
        const Json object = json::parse(*decoded);
        if (!object.is_object())
            return std::nullopt;
        const Json* exp = json::optionalMember(object, "exp");
        if (!exp || !exp->is_number())
            return std::nullopt;
        return json::dateFromSeconds1970(exp->get<double>());
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

} // namespace kelvast
