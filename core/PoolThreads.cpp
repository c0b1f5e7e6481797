#include "core/PoolThreads.h"

#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kelvast::PoolThreads {

namespace {

/// Holds each job until all have been handed to the pool.
struct Gate {
    std::mutex mutex;
    std::condition_variable handedOver;
    bool allHandedOver = false;
    int count = 0;
    int ended = 0;
    QPromise<void> done;

    void hold()
    {
        std::unique_lock lock(mutex);
        handedOver.wait(lock, [this] { return allHandedOver; });
        end();
    }

    void release()
    {
        std::lock_guard lock(mutex);
        allHandedOver = true;
        handedOver.notify_all();
        end();
    }

    void end()
    {
        if (++ended == count)
            done.finish();
    }
};

} // namespace

QFuture<void> makeThreadsAhead(QThreadPool& pool)
{
    pool.setExpiryTimeout(-1);
    auto gate = std::make_shared<Gate>();
    gate->count = std::max(1, pool.maxThreadCount());
    gate->done.start();
    QFuture<void> done = gate->done.future();
    pool.start([&pool, gate] {
        // Handed over from a pool thread, the pool makes the missing threads here.
        for (int i = 1; i < gate->count; ++i)
            pool.start([gate] { gate->hold(); });
        gate->release();
    });
    return done;
}

} // namespace kelvast::PoolThreads
