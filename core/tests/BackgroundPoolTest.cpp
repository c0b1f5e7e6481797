#include "core/BackgroundPool.h"

#include "platform/ThreadNice.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace kelvast {
namespace {

struct Seen {
    int nice = -100;
    QThread* thread = nullptr;
};

Seen here()
{
    return {platform::ThreadNice::current(), QThread::currentThread()};
}

TEST(BackgroundPoolTest, ThePassesRunLoweredOnThePoolAndTheCallerKeepsItsWeight)
{
    const int before = platform::ThreadNice::current();
    QFuture<Seen> seen = BackgroundPool::run([] { return here(); });
    seen.waitForFinished();
    ASSERT_EQ(seen.resultCount(), 1);
    EXPECT_EQ(seen.result().nice, std::max(before, BackgroundPool::threadNice));
    EXPECT_NE(seen.result().thread, QThread::currentThread());
    EXPECT_EQ(platform::ThreadNice::current(), before);
}

TEST(BackgroundPoolTest, TheSharedPoolKeepsItsWeightBesideALoweredPool)
{
    // A pool of one thread: the job after the background one runs on the
    // same thread, lowered too; the shared pool's threads are never lowered.
    QThreadPool own;
    own.setMaxThreadCount(1);
    const int before = platform::ThreadNice::current();
    QFuture<Seen> lowered = BackgroundPool::run([] { return here(); }, own);
    lowered.waitForFinished();
    std::optional<int> shared;
    QThreadPool::globalInstance()->start([&] { shared = platform::ThreadNice::current(); });
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(lowered.result().nice, std::max(before, BackgroundPool::threadNice));
    EXPECT_EQ(shared, before);
}

TEST(BackgroundPoolTest, WorkThatCannotBeCopiedCrossesAndTheApplicationWaitsForThePool)
{
    auto value = std::make_unique<int>(7);
    QFuture<int> got = BackgroundPool::run([value = std::move(value)] { return *value * 6; });
    got.waitForFinished();
    EXPECT_EQ(got.result(), 42);
    // The application object holds the pool, so its way out waits for it.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(BackgroundPool::shared().parent(), QCoreApplication::instance());
}

} // namespace
} // namespace kelvast
