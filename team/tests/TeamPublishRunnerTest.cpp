// The publish runner against the fake Microsoft Graph: runners racing for
// one due post, the member's head start, leases that ran out, failing and
// slow channels, results that cannot be saved, and the lease renewal on a
// clock and pauses the test drives.

#include "team/TeamPublishRunner.h"
#include "team/tests/TeamStoreSupport.h"

#include "KelvastCloud/tests/CloudTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace kelvast::team {

using test::failure;
using test_support::march1;
using test_support::samplePost;

namespace team_publish_runner_test {

/// Counts its calls; what it does is up to the test.
class CountingPublisher : public TeamPostPublisher {
public:
    std::function<PublishResult(const TeamPost&)> action = [](const TeamPost&) { return PublishResult::published; };
    std::atomic<int> calls{0};

    QString channel() const override { return QStringLiteral("Edits"); }
    PublishResult publish(const TeamPost& post, std::stop_token) override
    {
        ++calls;
        return action(post);
    }
};

/// A boot clock and pauses under the test's control. Pauses other than the
/// lease renewal pass at once and move the clock on; a renewal wait blocks
/// until the test lets it pass (or the runner stops it).
class FakeTime {
public:
    explicit FakeTime(std::chrono::milliseconds renewal = std::chrono::seconds(200)) : m_renewal(renewal) {}

    void install(TeamPublishRunner& runner)
    {
        runner.setClock([this] {
            const std::lock_guard lock(m_mutex);
            return m_now;
        });
        runner.setSleep(
            [this](std::chrono::milliseconds duration, std::stop_token stop) { return sleep(duration, stop); });
    }

    bool sleep(std::chrono::milliseconds duration, std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        if (duration != m_renewal) {
            m_pauses.push_back(duration);
            m_now += double(duration.count()) / 1000.0;
            return true;
        }
        ++m_renewalWaits;
        m_changed.notify_all();
        const bool released = m_changed.wait(lock, stop, [this] { return m_released > 0; });
        if (!released)
            return false;
        --m_released;
        return true;
    }
    /// Sets the clock and lets the waiting renewal go on.
    void passRenewal(double now)
    {
        const std::lock_guard lock(m_mutex);
        m_now = now;
        ++m_released;
        m_changed.notify_all();
    }
    void setNow(double now)
    {
        const std::lock_guard lock(m_mutex);
        m_now = now;
    }
    /// Waits until the renewal has started its `count`-th wait.
    bool awaitRenewalWaits(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_renewalWaits >= count; });
    }
    std::vector<std::chrono::milliseconds> pauses() const
    {
        const std::lock_guard lock(m_mutex);
        return m_pauses;
    }
    double now() const
    {
        const std::lock_guard lock(m_mutex);
        return m_now;
    }

private:
    std::chrono::milliseconds m_renewal;
    mutable std::mutex m_mutex;
    std::condition_variable_any m_changed;
    double m_now = 1000;
    int m_renewalWaits = 0;
    int m_released = 0;
    std::vector<std::chrono::milliseconds> m_pauses;
};

int countLines(const TeamPost& post, const QString& start)
{
    int count = 0;
    for (const TeamActivity& line : post.activity)
        count += line.what.startsWith(start);
    return count;
}

} // namespace team_publish_runner_test

using team_publish_runner_test::CountingPublisher;
using team_publish_runner_test::countLines;
using team_publish_runner_test::FakeTime;

class TeamPublishRunnerTest : public ::testing::Test, protected test_support::TeamDrive {
protected:
    /// A post scheduled for `when`, stored on the drive.
    TeamPost scheduledPost(const QDateTime& when, std::optional<QString> assignee = std::nullopt)
    {
        TeamPost post = samplePost(QStringLiteral("Gipfel"));
        post.status = TeamPostStatus::scheduled;
        post.scheduled = when;
        post.assignee = std::move(assignee);
        repository().create(post);
        return post;
    }
    TeamPost stored(const QUuid& id) { return repository().loadPost(id)->value; }
    TeamPublishRunner runner(const QString& who = QStringLiteral("anna@x.de"))
    {
        TeamPublishRunner made(repository(), QStringLiteral("Annas Rechner"), who);
        time.install(made);
        return made;
    }

    FakeTime time;
};

TEST_F(TeamPublishRunnerTest, EightRunnersPublishOneDuePostOnce)
{
    const TeamPost post = scheduledPost(march1(10));
    CountingPublisher publisher;
    std::vector<PublishOutcome> outcomes(8);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([this, i, &publisher, &outcome = outcomes[i]] {
                // Each on a connection of its own, with the real clock and waits.
                const TeamPublishRunner own(ownRepository(), QStringLiteral("Lauf %1").arg(i),
                                            QStringLiteral("anna@x.de"));
                outcome = own.publishDue(march1(10), publisher);
            });
    }
    EXPECT_EQ(publisher.calls, 1);
    int published = 0;
    for (const PublishOutcome& outcome : outcomes) {
        published += int(outcome.published.size());
        EXPECT_TRUE(outcome.failed.isEmpty() && outcome.unsaved.isEmpty() && outcome.handedOver.isEmpty());
    }
    EXPECT_EQ(published, 1);
    const TeamPost after = stored(post.id);
    EXPECT_EQ(after.status, TeamPostStatus::published);
    EXPECT_EQ(countLines(after, QStringLiteral("Postet jetzt (Lauf ")), 1);
    EXPECT_EQ(countLines(after, QStringLiteral("Veröffentlicht über Edits")), 1);
    EXPECT_FALSE(after.lease);
}

TEST_F(TeamPublishRunnerTest, WhoTakesWhichDuePost)
{
    const struct {
        const char* who;
        std::optional<QString> assignee;
        double othersWait;
        QDateTime at;
        bool excluded;
        bool taken;
    } cases[] = {
        {"anna@x.de", QStringLiteral("kai@x.de"), 600, march1(10, 5), false, false},
        {"anna@x.de", QStringLiteral("kai@x.de"), 600, march1(10, 10), false, true},
        {"anna@x.de", QStringLiteral("kai@x.de"), 0, march1(10), false, true},
        {"  KAI@x.de\n", QStringLiteral("kai@x.de"), 600, march1(10), false, true},
        {"anna@x.de", std::nullopt, 600, march1(10), false, true},
        {"anna@x.de", std::nullopt, 0, march1(9, 59), false, false},
        {"anna@x.de", std::nullopt, 0, march1(10), true, false},
    };
    for (const auto& c : cases) {
        const TeamPost post = scheduledPost(march1(10), c.assignee);
        const std::string before = content(layout.postFile(post.id));
        TeamPublishRunner made = runner(QString::fromUtf8(c.who));
        made.setOthersWait(c.othersWait);
        CountingPublisher publisher;
        const PublishOutcome outcome =
            made.publishDue(c.at, publisher, c.excluded ? QSet<QUuid>{post.id} : QSet<QUuid>{});
        EXPECT_EQ(publisher.calls, c.taken ? 1 : 0) << c.who << " " << c.at.toString().toStdString();
        EXPECT_EQ(outcome.published.size(), c.taken ? 1 : 0);
        if (c.taken) {
            EXPECT_EQ(outcome.published.at(0), stored(post.id));
            EXPECT_EQ(outcome.published.at(0).publishedAt, c.at);
        } else {
            EXPECT_EQ(content(layout.postFile(post.id)), before);
        }
        // Once published, it is never due again.
        if (c.taken) {
            EXPECT_TRUE(made.publishDue(c.at.addDays(1), publisher).published.isEmpty());
        }
        scripted->resetCounts();
        graph.remove(postPath(post.id));
    }
}

TEST_F(TeamPublishRunnerTest, AnExpiredLeaseIsTakenOverOnlyOnRequest)
{
    TeamPost post = samplePost(QStringLiteral("Gipfel"));
    post.status = TeamPostStatus::scheduled;
    post.scheduled = march1(10);
    post.lease = PublishLease{QStringLiteral("Kais Rechner"), march1(10, 10), QUuid::createUuid()};
    repository().create(post);
    CountingPublisher publisher;
    const TeamPublishRunner made = runner();
    EXPECT_TRUE(made.publishDue(march1(10, 30), publisher).isEmpty());
    EXPECT_EQ(publisher.calls, 0);

    EXPECT_EQ(made.publishNow(post.id, {}, march1(10, 30), publisher), PublishResult::published);
    EXPECT_EQ(publisher.calls, 1);
    const TeamPost after = stored(post.id);
    EXPECT_EQ(after.status, TeamPostStatus::published);
    EXPECT_EQ(countLines(after, QStringLiteral("Posten von Kais Rechner übernommen (Annas Rechner)")), 1);
}

TEST_F(TeamPublishRunnerTest, PublishNowPlansFirstWhenNeeded)
{
    CountingPublisher publisher;
    const TeamPublishRunner made = runner();
    // Planned for tomorrow: moved to now, then claimed.
    const TeamPost tomorrow = scheduledPost(march1(10).addDays(1));
    EXPECT_EQ(made.publishNow(tomorrow.id, {}, march1(10), publisher), PublishResult::published);
    TeamPost after = stored(tomorrow.id);
    EXPECT_EQ(after.scheduled, march1(10));
    EXPECT_EQ(countLines(after, QStringLiteral("Geplant für Instagram")), 1);

    // Time passed: claimed without a new plan.
    const TeamPost passed = scheduledPost(march1(9));
    made.publishNow(passed.id, {TeamPlatform::tiktok}, march1(10), publisher);
    after = stored(passed.id);
    EXPECT_EQ(after.scheduled, march1(9));
    EXPECT_EQ(countLines(after, QStringLiteral("Geplant")), 0);

    // Edited without platforms: nothing planned, nothing published.
    TeamPost edited = samplePost(QStringLiteral("Leer"));
    edited.status = TeamPostStatus::edited;
    edited.platforms.clear();
    repository().create(edited);
    const std::string before = content(layout.postFile(edited.id));
    const auto error = failure<TeamError>([&] { made.publishNow(edited.id, {}, march1(10), publisher); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, TeamError::noPlatform());
    EXPECT_EQ(content(layout.postFile(edited.id)), before);
    EXPECT_EQ(publisher.calls, 2);
}

TEST_F(TeamPublishRunnerTest, AFailingChannelReleasesTheLease)
{
    const struct {
        std::function<PublishResult(const TeamPost&)> action;
        QString reason;
    } cases[] = {
        {[](const TeamPost&) -> PublishResult {
             throw TeamError::publishFailed(QStringLiteral("Edits antwortet nicht."));
         },
         QStringLiteral("Edits antwortet nicht.")},
        {[](const TeamPost&) -> PublishResult { throw std::runtime_error("kaputt"); },
         QStringLiteral("Der Vorgang konnte nicht abgeschlossen werden.")},
    };
    for (const auto& c : cases) {
        const TeamPost post = scheduledPost(march1(10));
        CountingPublisher publisher;
        publisher.action = c.action;
        const TeamPublishRunner made = runner();
        const PublishOutcome outcome = made.publishDue(march1(10), publisher);
        ASSERT_EQ(outcome.failed.size(), 1);
        EXPECT_EQ(outcome.failed.at(0).reason, c.reason);
        EXPECT_EQ(outcome.failed.at(0).title(), QStringLiteral("Gipfel"));
        EXPECT_TRUE(outcome.failed.at(0).post.lease);
        EXPECT_TRUE(outcome.published.isEmpty() && outcome.unsaved.isEmpty());
        TeamPost after = stored(post.id);
        EXPECT_EQ(after.status, TeamPostStatus::scheduled);
        EXPECT_FALSE(after.lease);
        EXPECT_EQ(countLines(after, QStringLiteral("Posten fehlgeschlagen: ") + c.reason), 1);

        // Due again; asked for directly, the reason is the whole message.
        const auto error = failure<TeamError>([&] { made.publishNow(post.id, {}, march1(10, 1), publisher); });
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, TeamError::publishFailed(c.reason));
        EXPECT_EQ(error->message(), c.reason);
        EXPECT_EQ(publisher.calls, 2);
        graph.remove(postPath(post.id));
    }
}

TEST_F(TeamPublishRunnerTest, AHandOverIsRecordedAndLeavesThePostScheduled)
{
    const TeamPost post = scheduledPost(march1(10));
    CountingPublisher publisher;
    publisher.action = [](const TeamPost&) { return PublishResult::handedOver; };
    const PublishOutcome outcome = runner().publishDue(march1(10), publisher);
    ASSERT_EQ(outcome.handedOver.size(), 1);
    const TeamPost after = stored(post.id);
    EXPECT_EQ(outcome.handedOver.at(0), after);
    EXPECT_EQ(after.status, TeamPostStatus::scheduled);
    EXPECT_FALSE(after.lease);
    ASSERT_TRUE(after.handover);
    EXPECT_EQ(after.handover->channel, QStringLiteral("Edits"));
    EXPECT_EQ(countLines(after, QStringLiteral("An Edits übergeben, wartet auf Bestätigung")), 1);
    EXPECT_TRUE(runner().publishDue(march1(11), publisher).isEmpty());
}

TEST_F(TeamPublishRunnerTest, AResultThatCannotBeSavedIsNeverPublishedAgain)
{
    const TeamPost post = scheduledPost(march1(10));
    CountingPublisher publisher;
    // Meanwhile a member takes the post back into editing.
    publisher.action = [this, id = post.id](const TeamPost&) {
        ownRepository().update(
            id, [](TeamPost& p) { p.move(TeamPostStatus::inEdit, QStringLiteral("kai@x.de"), march1(10)); });
        return PublishResult::published;
    };
    const TeamPublishRunner made = runner();
    const PublishOutcome outcome = made.publishDue(march1(10), publisher);
    ASSERT_EQ(outcome.published.size(), 1);
    EXPECT_EQ(outcome.unsaved, outcome.published);
    EXPECT_TRUE(outcome.published.at(0).lease); // the claimed record
    EXPECT_TRUE(time.pauses().empty()); // the status error ended the saving at once
    EXPECT_EQ(stored(post.id).status, TeamPostStatus::inEdit);

    // Asked for directly: the member hears that it went out unsaved.
    const TeamPost second = scheduledPost(march1(10));
    publisher.action = [this, id = second.id](const TeamPost&) {
        ownRepository().update(
            id, [](TeamPost& p) { p.move(TeamPostStatus::inEdit, QStringLiteral("kai@x.de"), march1(10)); });
        return PublishResult::published;
    };
    const auto error = failure<TeamError>([&] { made.publishNow(second.id, {}, march1(10), publisher); });
    ASSERT_TRUE(error);
    EXPECT_EQ(*error, TeamError::statusNotSaved(QStringLiteral("Edits")));
    EXPECT_EQ(error->message(),
              QStringLiteral("Über Edits gepostet, aber der Stand ließ sich nicht speichern. Quorvel "
                             "postet ihn nicht noch einmal: Sieh dort nach und bestätige ihn als "
                             "veröffentlicht."));
    EXPECT_EQ(publisher.calls, 2);
}

TEST_F(TeamPublishRunnerTest, SavingRetriesAfterTwoAndTenSeconds)
{
    const TeamPost post = scheduledPost(march1(10));
    CountingPublisher publisher;
    // Two whole save attempts lose every one of their five tries.
    publisher.action = [this](const TeamPost&) {
        scripted->conflictOnNextWrites(10);
        return PublishResult::published;
    };
    const TeamPublishRunner made = runner();
    const double start = time.now();
    const PublishOutcome outcome = made.publishDue(march1(10), publisher);
    ASSERT_EQ(outcome.published.size(), 1);
    EXPECT_TRUE(outcome.unsaved.isEmpty());
    EXPECT_EQ(time.pauses(),
              (std::vector<std::chrono::milliseconds>{std::chrono::seconds(2), std::chrono::seconds(10)}));
    EXPECT_GE(time.now() - start, 12.0);
    EXPECT_EQ(stored(post.id).status, TeamPostStatus::published);

    // Three lost attempts: unsaved, and the lease stays until it runs out.
    const TeamPost second = scheduledPost(march1(10));
    publisher.action = [this](const TeamPost&) {
        scripted->conflictOnNextWrites(15);
        return PublishResult::published;
    };
    const PublishOutcome lost = made.publishDue(march1(10), publisher);
    ASSERT_EQ(lost.unsaved.size(), 1);
    const TeamPost after = stored(second.id);
    EXPECT_EQ(after.status, TeamPostStatus::scheduled);
    EXPECT_TRUE(after.isPublishUnclear(march1(10, 11)));
    EXPECT_TRUE(made.publishDue(march1(11), publisher).isEmpty());
    EXPECT_EQ(publisher.calls, 2);
}

TEST_F(TeamPublishRunnerTest, ALongPublicationKeepsItsLease)
{
    const TeamPost post = scheduledPost(march1(10));
    const double start = time.now();
    std::vector<QDateTime> expiries;
    CountingPublisher publisher;
    // Eleven minutes in the channel; the renewal runs at 200, 400 and 600 s.
    publisher.action = [&](const TeamPost&) {
        for (int renewal = 1; renewal <= 3; ++renewal) {
            EXPECT_TRUE(time.awaitRenewalWaits(renewal));
            time.passRenewal(start + 200.0 * renewal + 0.25);
            EXPECT_TRUE(time.awaitRenewalWaits(renewal + 1));
            expiries.push_back(stored(post.id).lease->expires);
        }
        time.setNow(start + 660);
        return PublishResult::published;
    };
    const PublishOutcome outcome = runner().publishDue(march1(10), publisher);
    ASSERT_EQ(outcome.published.size(), 1);
    ASSERT_EQ(expiries.size(), 3u);
    for (int renewal = 1; renewal <= 3; ++renewal) {
        const QDateTime renewedAt = march1(10).addMSecs(qint64(200'000) * renewal + 250);
        EXPECT_EQ(expiries[renewal - 1], renewedAt.addSecs(TeamPost::leaseDurationSeconds)) << renewal;
    }
    // Never ran out: each renewal came before the lease it renewed expired,
    // and the last one outlasts the publication.
    EXPECT_GT(expiries.back(), march1(10).addSecs(660));
    EXPECT_EQ(stored(post.id).status, TeamPostStatus::published);
}

} // namespace kelvast::team
