#include "KelvastCloud/TokenManager.h"

#include "KelvastCloud/CancelledError.h"
#include "KelvastCloud/OAuthError.h"

#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <mutex>
#include <optional>

namespace kelvast {

namespace detail_tokenmanager {

/// What a finished refresh hands its waiters.
struct Outcome {
    OAuthTokens tokens;
    /// A sign-in or sign-out came in between: nothing was saved, and the
    /// waiters start over from the store.
    bool superseded = false;
};

/// Waits for the refresh in flight; gives up with CancelledError when `stop`
/// is requested.
Outcome await(const std::shared_future<Outcome>& refresh, const std::stop_token& stop)
{
    while (refresh.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (stop.stop_requested())
            throw CancelledError();
    }
    return refresh.get();
}

} // namespace detail_tokenmanager

struct TokenManager::Shared {
    Shared(OAuthClient client, std::shared_ptr<TokenStore> tokens, Now clock)
        : oauth(std::move(client)), store(std::move(tokens)), now(std::move(clock))
    {}

    const OAuthClient oauth;
    const std::shared_ptr<TokenStore> store;
    const Now now;

    std::mutex mutex;
    /// The refresh in flight, shared by every caller.
    std::optional<std::shared_future<detail_tokenmanager::Outcome>> refreshing;
    /// Advanced by every sign-in and sign-out.
    std::uint64_t generation = 0;
};

TokenManager::TokenManager(OAuthClient oauth, std::shared_ptr<TokenStore> store, Now now)
    : m_shared(std::make_shared<Shared>(std::move(oauth), std::move(store), std::move(now)))
{}

TokenManager::~TokenManager() = default;

bool TokenManager::isSignedIn() const
{
    try {
        return m_shared->store->load().has_value();
    } catch (const std::exception&) {
        return false;
    }
}

void TokenManager::signIn(const QString& code, const PKCE& pkce, std::stop_token stop)
{
    const OAuthTokens tokens = m_shared->oauth.exchange(code, pkce, std::move(stop));
    std::lock_guard lock(m_shared->mutex);
    ++m_shared->generation;
    m_shared->refreshing.reset();
    m_shared->store->save(tokens);
}

void TokenManager::signOut()
{
    std::lock_guard lock(m_shared->mutex);
    ++m_shared->generation;
    m_shared->refreshing.reset();
    m_shared->store->remove();
}

QString TokenManager::accessToken(std::stop_token stop)
{
    return token(false, std::move(stop));
}

QString TokenManager::refreshedAccessToken(std::stop_token stop)
{
    return token(true, std::move(stop));
}

QString TokenManager::token(bool force, std::stop_token stop)
{
    using detail_tokenmanager::Outcome;
    // Kept for the whole call, also should the manager go meanwhile.
    const std::shared_ptr<Shared> keep = m_shared;
    Shared& shared = *keep;
    for (;;) {
        std::unique_lock lock(shared.mutex);
        const std::optional<OAuthTokens> loaded = shared.store->load();
        if (!loaded)
            throw OAuthError::notSignedIn();
        const double left = double(shared.now().msecsTo(loaded->expiresAt)) / 1000.0;
        if (!force && left > minimumLifetime)
            return loaded->accessToken;

        if (shared.refreshing) {
            // Join the refresh in flight; save nothing here.
            const std::shared_future<Outcome> running = *shared.refreshing;
            lock.unlock();
            Outcome outcome;
            try {
                outcome = detail_tokenmanager::await(running, stop);
            } catch (const CancelledError&) {
                // The caller that started it was cancelled, not this one.
                if (stop.stop_requested())
                    throw;
                continue;
            }
            if (outcome.superseded) {
                force = false;
                continue;
            }
            return outcome.tokens.accessToken;
        }

        std::promise<Outcome> promise;
        shared.refreshing = promise.get_future().share();
        const std::uint64_t generation = shared.generation;
        lock.unlock();

        std::optional<OAuthTokens> fresh;
        std::exception_ptr failure;
        try {
            fresh = shared.oauth.refresh(loaded->refreshToken, stop);
        } catch (...) {
            failure = std::current_exception();
        }

        lock.lock();
        if (shared.generation != generation) {
            // Signed out or in anew meanwhile: these tokens belong to nobody.
            promise.set_value(Outcome{{}, true});
            lock.unlock();
            if (stop.stop_requested())
                throw CancelledError();
            force = false;
            continue;
        }
        shared.refreshing.reset();
        if (failure) {
            // The stored tokens stay as they were; every waiter gets the failure.
            promise.set_exception(failure);
            std::rethrow_exception(failure);
        }
        promise.set_value(Outcome{*fresh, false});
        // A failed save reaches this caller only; the waiters have their tokens.
        shared.store->save(*fresh);
        return fresh->accessToken;
    }
}

} // namespace kelvast
