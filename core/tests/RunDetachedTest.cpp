#include "core/RunDetached.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPromise>
#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>

#include <sched.h>

namespace kelvast {
namespace {

bool spinUntilRunDetached(const std::function<bool()>& done, int milliseconds = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(RunDetachedTest, TheValueReachesTheOwnerOnItsThreadFromAPoolThreadAtLowPriority)
{
    QThreadPool pool;
    QObject owner;
    QThread* worker = nullptr;
    QThread::Priority seen = QThread::InheritPriority;
    std::optional<int> received;
    QThread* receivedOn = nullptr;
    runDetached(
        TaskPriority::utility,
        [&](const DetachedStop& stop) {
            worker = QThread::currentThread();
            seen = worker->priority();
            return stop.requested() ? -1 : 42;
        },
        &pool)
        .then(&owner, [&](int value) {
            received = value;
            receivedOn = QThread::currentThread();
        });
    ASSERT_TRUE(spinUntilRunDetached([&] { return received.has_value(); }));
    EXPECT_EQ(*received, 42);
    EXPECT_EQ(receivedOn, owner.thread());
    EXPECT_NE(worker, owner.thread());
    EXPECT_EQ(seen, QThread::LowPriority);
}

TEST(RunDetachedTest, MaintenanceLeavesThePoolThreadInTheNormalClassForTheNextTask)
{
    // One thread, so the next task runs where the maintenance ran.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::optional<int> during;
    std::optional<int> after;
    QFuture<void> maintenance = runDetached(
        TaskPriority::background, [&](const DetachedStop&) { during = ::sched_getscheduler(0); }, &pool);
    QFuture<void> next = runDetached(
        TaskPriority::userInitiated, [&](const DetachedStop&) { after = ::sched_getscheduler(0); }, &pool);
    ASSERT_TRUE(spinUntilRunDetached([&] { return maintenance.isFinished() && next.isFinished(); }, 120000));
    EXPECT_EQ(during, SCHED_OTHER);
    EXPECT_EQ(after, SCHED_OTHER);
}

TEST(RunDetachedTest, CancellingTheWaitRaisesTheStopTheWorkReadsAndDropsTheValue)
{
    QThreadPool pool;
    QObject owner;
    QSemaphore started;
    QSemaphore proceed;
    std::atomic<int> stepsDone = 0;
    std::atomic<bool> sawStop = false;
    bool delivered = false;
    QFuture<int> waiting = runDetached(
        TaskPriority::utility,
        [&](const DetachedStop& stop) {
            started.release();
            proceed.acquire();
            for (int step = 0; step < 1000; ++step) {
                if (stop.requested()) {
                    sawStop = true;
                    break;
                }
                ++stepsDone;
            }
            return int(stepsDone);
        },
        &pool);
    waiting.then(&owner, [&](int) { delivered = true; });
    started.acquire();
    waiting.cancel();
    proceed.release();
    pool.waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sawStop);
    EXPECT_EQ(stepsDone, 0);
    EXPECT_FALSE(delivered);
}

TEST(RunDetachedTest, WorkCancelledBeforeItStartsNeverRunsAndALateCancelStillDropsTheValue)
{
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QObject owner;
    QSemaphore proceed;
    std::atomic<bool> secondRan = false;
    bool firstDelivered = false;
    QFuture<int> first = runDetached(
        TaskPriority::userInitiated,
        [&](const DetachedStop&) {
            proceed.acquire();
            return 1;
        },
        &pool);
    first.then(&owner, [&](int) { firstDelivered = true; });
    QFuture<int> second = runDetached(
        TaskPriority::userInitiated,
        [&](const DetachedStop&) {
            secondRan = true;
            return 2;
        },
        &pool);
    second.cancel();
    proceed.release();
    pool.waitForDone();
    // The first work has finished, its value not yet delivered: the owner
    // stops waiting now, before its thread runs the continuation.
    first.cancel();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(secondRan);
    EXPECT_FALSE(firstDelivered);
    EXPECT_TRUE(second.isFinished());
}

TEST(RunDetachedTest, AFinishedFutureReachesALiveOwnerAndNothingReachesAGoneOne)
{
    QThreadPool pool;
    // A finished value, a cancelled future, and an owner gone before the end.
    auto owner = std::make_unique<QObject>();
    std::optional<int> value;
    whenFinished(owner.get(),
                 runDetached(
                     TaskPriority::utility, [](const DetachedStop&) { return 7; }, &pool),
                 [&](const QFuture<int>& finished) { value = finished.result(); });
    QPromise<int> cancelled;
    cancelled.start();
    std::optional<bool> sawCancel;
    whenFinished(owner.get(), cancelled.future(),
                 [&](const QFuture<int>& finished) { sawCancel = finished.isCanceled(); });
    cancelled.future().cancel();
    cancelled.finish();
    EXPECT_TRUE(spinUntilRunDetached([&] { return value && sawCancel; }));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(sawCancel, true);

    QSemaphore release;
    bool delivered = false;
    auto gone = std::make_unique<QObject>();
    QFuture<int> late = runDetached(
        TaskPriority::utility,
        [&](const DetachedStop&) {
            release.acquire();
            return 1;
        },
        &pool);
    whenFinished(gone.get(), late, [&](const QFuture<int>&) { delivered = true; });
    gone.reset();
    release.release();
    late.waitForFinished();
    QCoreApplication::processEvents();
    EXPECT_FALSE(delivered);
}

} // namespace
} // namespace kelvast
