#include "core/PoolThreads.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QThread>
#include <QThreadPool>

#include <latch>
#include <mutex>

namespace PoolThreads = kelvast::PoolThreads;

namespace {

/// The threads that ran `count` jobs at once, each held until all ran, and
/// the threads that made them (a pool thread is an object of the thread that
/// made it).
struct Ran {
    QSet<QThread*> threads;
    QList<QThread*> makers;
};

Ran runAtOnce(QThreadPool& pool, int count)
{
    Ran ran;
    std::mutex mutex;
    std::latch allRunning(count);
    for (int i = 0; i < count; ++i)
        pool.start([&] {
            {
                std::lock_guard lock(mutex);
                ran.threads.insert(QThread::currentThread());
                ran.makers.append(QThread::currentThread()->thread());
            }
            allRunning.arrive_and_wait();
        });
    pool.waitForDone();
    return ran;
}

} // namespace

TEST(PoolThreadsTest, ThreadsAskedForOnDemandAreMadeByTheThreadThatHandsOverTheJob)
{
    // The reference: what the threads made ahead avoid.
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    const Ran ran = runAtOnce(pool, 4);
    EXPECT_EQ(ran.threads.size(), 4);
    EXPECT_EQ(ran.makers.count(QThread::currentThread()), 4);
}

TEST(PoolThreadsTest, ThePoolsThreadsAreMadeOnItsOwnThreadAndKept)
{
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    PoolThreads::makeThreadsAhead(pool).waitForFinished();
    EXPECT_EQ(pool.expiryTimeout(), -1);
    const Ran ran = runAtOnce(pool, 4);
    EXPECT_EQ(ran.threads.size(), 4);
    // Only the first, which ran the job that made the others, came from here.
    EXPECT_EQ(ran.makers.count(QThread::currentThread()), 1);
}

TEST(PoolThreadsTest, AThreadHeldByOtherWorkLeavesTheRestToEndWithoutIt)
{
    QThreadPool pool;
    pool.setMaxThreadCount(2);
    std::latch release(1);
    pool.start([&] { release.wait(); });
    // The second job cannot start while the other work holds its thread: it
    // runs after the first, on the same thread, and ends at once, all while
    // the other work still holds its own.
    QFuture<void> made = PoolThreads::makeThreadsAhead(pool);
    made.waitForFinished();
    EXPECT_TRUE(made.isFinished());
    release.count_down();
    pool.waitForDone();
}
