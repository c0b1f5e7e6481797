#include "core/ParallelEach.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace kelvast {
namespace {

TEST(ParallelEachTest, EveryIndexIsWorkedOnOnceWhateverTheThreadsAndSteps)
{
    struct Case {
        qsizetype count;
        qsizetype threads;
        qsizetype step;
    };
    const Case cases[] = {{0, 4, 1}, {1, 4, 1}, {7, 1, 3}, {100, 3, 1}, {1000, 8, 4}, {1001, 8, 64}, {5, 16, 0}};
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> seen(size_t(c.count));
        std::mutex lock;
        std::set<std::thread::id> workers;
        parallelEach(c.count, c.threads, c.step, [&](qsizetype index) {
            seen[size_t(index)].fetch_add(1);
            const std::lock_guard guard(lock);
            workers.insert(std::this_thread::get_id());
        });
        for (qsizetype i = 0; i < c.count; ++i)
            EXPECT_EQ(seen[size_t(i)].load(), 1) << c.count << " " << i;
        EXPECT_LE(qsizetype(workers.size()), std::max<qsizetype>(c.threads, 1)) << c.count;
    }
}

TEST(ParallelEachTest, EachThreadKeepsItsScratchFromOneIndexToTheNext)
{
    // Every index appends to its thread's scratch; an index that finds the
    // scratch of another thread, or a fresh one after its thread's first,
    // would break the count below.
    constexpr qsizetype count = 4000;
    std::mutex lock;
    std::vector<qsizetype> lengths;
    std::atomic<qsizetype> total{0};
    parallelEach<QByteArray>(count, 4, 5, [&](QByteArray& scratch, qsizetype) {
        scratch.append('x');
        total.fetch_add(1);
        const std::lock_guard guard(lock);
        lengths.push_back(scratch.size());
    });
    EXPECT_EQ(total.load(), count);
    // Per thread the lengths run 1, 2, 3, …: as many 1s as threads, and each
    // length n appears no more often than length n - 1.
    std::vector<qsizetype> tally(size_t(count) + 2, 0);
    for (const qsizetype length : lengths)
        ++tally[size_t(length)];
    EXPECT_GE(tally[1], 1);
    EXPECT_LE(tally[1], 4);
    for (size_t n = 2; n < tally.size(); ++n)
        EXPECT_LE(tally[n], tally[n - 1]) << n;
}

TEST(ParallelEachTest, ThreadsFollowTheCoresTheCapAndTheItemsPerThread)
{
    const qsizetype cores = qsizetype(std::max(std::thread::hardware_concurrency(), 1u));
    EXPECT_EQ(parallelThreads(0, 8, 16), 1);
    EXPECT_EQ(parallelThreads(15, 8, 16), 1);
    EXPECT_EQ(parallelThreads(32, 8, 16), std::min<qsizetype>(2, cores));
    EXPECT_EQ(parallelThreads(100000, 8, 16), std::min<qsizetype>(8, cores));
    EXPECT_EQ(parallelThreads(100000, 0, 16), 1);
    EXPECT_EQ(parallelThreads(100000, 4, 0), std::min<qsizetype>(4, cores));
}

TEST(ParallelEachTest, AValueReleasedAsideIsGoneOnAnotherThreadOnceThatThreadJoins)
{
    struct Probe {
        std::atomic<std::thread::id>* releasedOn;
        ~Probe() { releasedOn->store(std::this_thread::get_id()); }
    };
    std::atomic<std::thread::id> releasedOn{};
    auto value = std::make_shared<Probe>(&releasedOn);
    std::weak_ptr<Probe> watch = value;
    {
        const std::jthread releasing = releasedAside(std::move(value));
        EXPECT_FALSE(value);
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_NE(releasedOn.load(), std::thread::id());
    EXPECT_NE(releasedOn.load(), std::this_thread::get_id());
}

} // namespace
} // namespace kelvast
