#include "team/TeamPublishRunner.h"

#include "platform/BootClock.h"

#include "core/ErrorMessage.h"
#include "core/KelvastError.h"

#include <QHashFunctions>

#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kelvast::team {

namespace detail_team_publish_runner {

/// Waits on the steady clock until the time is up or a stop is requested.
bool cancellableSleep(std::chrono::milliseconds duration, std::stop_token stop)
{
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock lock(mutex);
    woken.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

QDateTime plusSeconds(const QDateTime& at, double seconds)
{
    return at.addMSecs(qint64(std::llround(seconds * 1000.0)));
}

} // namespace detail_team_publish_runner

size_t qHash(const PublishOutcome::Failure& failure, size_t seed) noexcept
{
    return qHashMulti(seed, failure.post, failure.reason);
}

size_t qHash(const PublishOutcome& outcome, size_t seed) noexcept
{
    for (const QList<TeamPost>* list : {&outcome.published, &outcome.handedOver, &outcome.unsaved}) {
        seed = ::qHash(list->size(), seed);
        for (const TeamPost& post : *list)
            seed = qHash(post, seed);
    }
    for (const PublishOutcome::Failure& failure : outcome.failed)
        seed = qHash(failure, seed);
    return seed;
}

TeamPublishRunner::TeamPublishRunner(TeamRepository repository, QString holder, QString who)
    : m_repository(std::move(repository)), m_holder(std::move(holder)), m_who(std::move(who)),
      m_clock(platform::BootClock::seconds), m_sleep(detail_team_publish_runner::cancellableSleep)
{}

QList<std::chrono::milliseconds> TeamPublishRunner::statusRetryDelays()
{
    return {std::chrono::seconds(2), std::chrono::seconds(10)};
}

PublishOutcome TeamPublishRunner::publishDue(const QDateTime& at, TeamPostPublisher& publisher,
                                             const QSet<QUuid>& excluding, std::stop_token stop) const
{
    PublishOutcome outcome;
    QList<Versioned<TeamPost>> posts;
    try {
        posts = m_repository.loadPosts(stop);
    } catch (const std::exception&) {
        return outcome;
    }
    const QString own = TeamMember::normalized(m_who);
    for (const Versioned<TeamPost>& entry : std::as_const(posts)) {
        const TeamPost& post = entry.value;
        if (!post.canClaim(at) || excluding.contains(post.id))
            continue;
        // A post assigned to someone else is theirs to publish first.
        if (post.assignee && *post.assignee != own
            && at < detail_team_publish_runner::plusSeconds(*post.scheduled, m_othersWait))
            continue;
        TeamPost claimed;
        try {
            claimed = m_repository.update(
                post.id,
                [this, &at](TeamPost& fresh) {
                    // Another runner may have claimed it since the listing.
                    if (!fresh.canClaim(at))
                        throw TeamError::leaseHeld(fresh.lease ? fresh.lease->holder : QString());
                    fresh.claim(m_holder, at, TeamPost::leaseDurationSeconds);
                },
                stop);
        } catch (const std::exception&) {
            continue;
        }
        try {
            const Publication publication = publishClaimed(claimed, at, publisher, stop);
            (publication.result == PublishResult::handedOver ? outcome.handedOver : outcome.published)
                << publication.post;
            if (!publication.saved)
                outcome.unsaved << publication.post;
        } catch (const TeamError& error) {
            outcome.failed << PublishOutcome::Failure{claimed, error.message()};
        }
    }
    return outcome;
}

PublishResult TeamPublishRunner::publishNow(const QUuid& id, const QList<TeamPlatform>& platforms, const QDateTime& at,
                                            TeamPostPublisher& publisher, std::stop_token stop) const
{
    const TeamPost claimed = m_repository.update(
        id,
        [this, &platforms, &at](TeamPost& post) {
            const QList<TeamPlatform> chosen = platforms.isEmpty() ? post.platforms : platforms;
            if (post.status == TeamPostStatus::edited
                || (post.status == TeamPostStatus::scheduled && post.scheduled && *post.scheduled > at))
                post.schedule(at, chosen, m_who, at);
            post.claim(m_holder, at, TeamPost::leaseDurationSeconds);
        },
        stop);
    const Publication publication = publishClaimed(claimed, at, publisher, stop);
    if (!publication.saved)
        throw TeamError::statusNotSaved(publisher.channel());
    return publication.result;
}

TeamPublishRunner::Publication TeamPublishRunner::publishClaimed(const TeamPost& claimed, const QDateTime& at,
                                                                 TeamPostPublisher& publisher,
                                                                 std::stop_token stop) const
{
    const std::optional<QUuid> token = claimed.lease ? claimed.lease->token : std::nullopt;
    std::optional<PublishResult> result;
    std::exception_ptr failure;
    {
        std::jthread renewal;
        if (token) {
            const double start = m_clock();
            renewal = std::jthread([this, id = claimed.id, token = *token, at, start](std::stop_token renewalStop) {
                renewWhilePublishing(id, token, at, start, renewalStop);
            });
        }
        try {
            result = publisher.publish(claimed, stop);
        } catch (...) {
            failure = std::current_exception();
        }
        // No renewal may write the post while its result is saved.
        if (renewal.joinable()) {
            renewal.request_stop();
            renewal.join();
        }
    }
    if (!result) {
        const QString reason = errorMessage(failure);
        try {
            m_repository.update(claimed.id, [&](TeamPost& post) { post.releaseLease(token, reason, m_who, at); });
        } catch (const std::exception&) {
            // The lease runs out by itself; the failure is reported either way.
        }
        throw TeamError::publishFailed(reason);
    }
    const QString channel = publisher.channel();
    std::optional<TeamPost> saved = saveResult(claimed.id, *result, channel, token, at, stop);
    return Publication{*result, saved.has_value(), saved ? std::move(*saved) : claimed};
}

void TeamPublishRunner::renewWhilePublishing(const QUuid& id, const QUuid& token, const QDateTime& at, double start,
                                             std::stop_token stop) const
{
    while (m_sleep(m_leaseRenewal, stop)) {
        const double elapsed = std::max(0.0, m_clock() - start);
        const QDateTime renewedAt = detail_team_publish_runner::plusSeconds(at, elapsed);
        try {
            m_repository.update(
                id, [&](TeamPost& post) { post.renewLease(token, renewedAt, TeamPost::leaseDurationSeconds); }, stop);
        } catch (const TeamError&) {
            // The lease is no longer this runner's, or the post is gone.
            return;
        } catch (const std::exception&) {
            // Tried again at the next interval.
        }
    }
}

std::optional<TeamPost> TeamPublishRunner::saveResult(const QUuid& id, PublishResult result, const QString& channel,
                                                      const std::optional<QUuid>& token, const QDateTime& at,
                                                      std::stop_token stop) const
{
    const auto change = [&](TeamPost& post) {
        if (result == PublishResult::handedOver)
            post.markHandedOver(channel, token, m_who, at);
        else if (post.status != TeamPostStatus::published)
            post.publish(channel, m_who, at);
    };
    QList<std::chrono::milliseconds> pauses = statusRetryDelays();
    pauses.prepend(std::chrono::milliseconds(0));
    for (const std::chrono::milliseconds pause : std::as_const(pauses)) {
        // A stop request shortens the pause but does not skip the attempt:
        // the post is out, its state must be written.
        if (pause.count() > 0)
            m_sleep(pause, stop);
        try {
            return m_repository.update(id, change);
        } catch (const TeamError&) {
            return std::nullopt;
        } catch (const std::exception&) {
        }
    }
    return std::nullopt;
}

} // namespace kelvast::team
