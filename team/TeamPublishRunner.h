#pragma once

// Hands the due posts of one team project to a publishing channel and
// records the result in each post. Runners of several members (or of one
// member on several computers) may work on the same project at once: they
// meet only in the post files, through the publishing lease in the post and
// the eTag check of every write, so only one of them publishes a post.
//
// A publication: claim the post with a lease (a write under its eTag), hand
// it to the publisher while a second thread renews the lease every 200 s,
// stop and join that thread, then save the result, trying up to three times.
// A post the publisher has taken is never handed over a second time by the
// runner, also when its result could not be saved.
//
// Both operations block (store, publisher, pauses) and run off the GUI
// thread. The runner keeps nothing between calls.

#include "team/TeamPost.h"
#include "team/TeamRepository.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>
#include <functional>
#include <stop_token>

namespace kelvast::team {

/// What a publishing channel reports.
enum class PublishResult {
    /// The post is online.
    published,
    /// The channel has it; a person posts it there and confirms it afterwards.
    handedOver,
};

/// The report of one run over the due posts, each list in the order the
/// posts were handled.
struct PublishOutcome {
    struct Failure {
        /// The post as it was claimed.
        TeamPost post;
        /// Why the channel did not take it, as the user reads it.
        QString reason;

        const QString& title() const { return post.title; }
        bool operator==(const Failure&) const = default;
    };

    /// Reported as published: the record as saved, or as claimed when the
    /// save did not succeed.
    QList<TeamPost> published;
    QList<TeamPost> handedOver;
    QList<Failure> failed;
    /// Published or handed over, but the new state was not saved.
    QList<TeamPost> unsaved;

    bool isEmpty() const
    {
        return published.isEmpty() && handedOver.isEmpty() && failed.isEmpty() && unsaved.isEmpty();
    }
    bool operator==(const PublishOutcome&) const = default;
};

size_t qHash(const PublishOutcome::Failure& failure, size_t seed = 0) noexcept;
size_t qHash(const PublishOutcome& outcome, size_t seed = 0) noexcept;

/// The channel that really puts a post online; the application provides it.
class TeamPostPublisher {
public:
    virtual ~TeamPostPublisher() = default;
    /// The channel's name as people read it ("Edits").
    virtual QString channel() const = 0;
    /// Blocking. Receives the claimed post (with its lease); throws when the
    /// post did not reach the channel, the error's message being the reason.
    virtual PublishResult publish(const TeamPost& post, std::stop_token stop) = 0;
};

class TeamPublishRunner {
public:
    /// Seconds on a clock that keeps counting while the computer sleeps.
    using Clock = std::function<double()>;
    /// Waits the duration; false when the stop token ended the wait early.
    using Sleep = std::function<bool(std::chrono::milliseconds, std::stop_token)>;

    /// `holder` names the runner in the leases it takes and in the claim's
    /// log line; `who` is the member it works for, the author of its other
    /// log lines and hand-overs.
    TeamPublishRunner(TeamRepository repository, QString holder, QString who);

    const TeamRepository& repository() const { return m_repository; }
    const QString& holder() const { return m_holder; }
    const QString& who() const { return m_who; }

    /// How long a due post assigned to another member is left to that member
    /// before this runner takes it (seconds; 0 at first).
    double othersWait() const { return m_othersWait; }
    void setOthersWait(double seconds) { m_othersWait = seconds; }
    /// How often the lease is renewed while the publisher works (200 s).
    std::chrono::milliseconds leaseRenewal() const { return m_leaseRenewal; }
    void setLeaseRenewal(std::chrono::milliseconds interval) { m_leaseRenewal = interval; }
    /// The pauses before the second and third attempt to save a result: 2 s, 10 s.
    static QList<std::chrono::milliseconds> statusRetryDelays();

    /// The boot clock (CLOCK_BOOTTIME) and a wait that a stop request ends;
    /// tests put in their own.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setSleep(Sleep sleep) { m_sleep = std::move(sleep); }

    /// Publishes every post whose time has come at `at`, that nobody holds a
    /// lease on and that is not in `excluding`, one after another. Never
    /// throws: a post that cannot be claimed is left out, a failing load
    /// gives an empty outcome.
    PublishOutcome publishDue(const QDateTime& at, TeamPostPublisher& publisher, const QSet<QUuid>& excluding = {},
                              std::stop_token stop = {}) const;
    /// Publishes one post at the user's request: an edited post, or one
    /// planned for later, is first planned for `at` on `platforms` (its own
    /// when empty); an expired lease is taken over. Throws the claim's error
    /// (nothing published), TeamError::publishFailed when the channel
    /// refused it, TeamError::statusNotSaved when its result was not saved.
    PublishResult publishNow(const QUuid& id, const QList<TeamPlatform>& platforms, const QDateTime& at,
                             TeamPostPublisher& publisher, std::stop_token stop = {}) const;

private:
    struct Publication {
        PublishResult result = PublishResult::published;
        bool saved = false;
        /// As saved, or as claimed when nothing was saved.
        TeamPost post;
    };

    /// Throws TeamError::publishFailed after releasing the lease.
    Publication publishClaimed(const TeamPost& claimed, const QDateTime& at, TeamPostPublisher& publisher,
                               std::stop_token stop) const;
    void renewWhilePublishing(const QUuid& id, const QUuid& token, const QDateTime& at, double start,
                              std::stop_token stop) const;
    std::optional<TeamPost> saveResult(const QUuid& id, PublishResult result, const QString& channel,
                                       const std::optional<QUuid>& token, const QDateTime& at,
                                       std::stop_token stop) const;

    TeamRepository m_repository;
    QString m_holder;
    QString m_who;
    double m_othersWait = 0;
    std::chrono::milliseconds m_leaseRenewal{200'000};
    Clock m_clock;
    Sleep m_sleep;
};

} // namespace kelvast::team
