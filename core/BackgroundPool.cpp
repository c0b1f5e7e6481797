/*
 * Keeps one thread pool for work nobody waits for, made at the first request, and wraps each job
 * so that its thread lowers its own priority before the job runs.
 */
#include "core/BackgroundPool.h"

#include "core/PoolThreads.h"
#include "platform/ThreadNice.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

#include <algorithm>

namespace kelvast::BackgroundPool {

QThreadPool& shared()
{
    // Clears itself when the application object deletes the pool, so the next call makes a new one
    // instead of returning a dangling reference.
    static QPointer<QThreadPool> pool;
    static QThreadPool* unowned = nullptr;
    if (pool)
        return *pool;
    if (unowned)
        return *unowned;
    QCoreApplication* app = QCoreApplication::instance();
    auto* made = new QThreadPool(app);
    made->setObjectName(QStringLiteral("background passes"));
    made->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    PoolThreads::makeThreadsAhead(*made);
    if (app)
        pool = made;
    else
        unowned = made;
    return *made;
}

void lowerThisThread()
{
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    platform::ThreadNice::lowerTo(threadNice);
}

void start(std::function<void()> job, QThreadPool& pool)
{
    pool.start([job = std::move(job)] {
        lowerThisThread();
        job();
    });
}

} // namespace kelvast::BackgroundPool
