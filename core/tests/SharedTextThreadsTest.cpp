#include "core/Unicode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// One string object read by several pool threads at once, as a survey's or
// a plan's texts are: reading it must not change it. A text made from a
// literal has no buffer of its own, and asking it for a terminated buffer
// gives it one, so two readers at once would each put a buffer in and free
// the other's.
TEST(SharedTextThreadsTest, ALiteralTextReadFromSeveralThreadsAtOnceStaysIntact)
{
    constexpr int readers = 4;
    for (int round = 0; round < 400; ++round) {
        const QString shared = QStringLiteral("Großes Fjordpanorama über den Wolken");
        std::atomic<int> ready{0};
        std::vector<QString> lowered(readers);
        std::vector<QString> composed(readers);
        std::vector<std::thread> threads;
        for (int t = 0; t < readers; ++t) {
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < readers)
                    std::this_thread::yield();
                lowered[t] = kelvast::unicode::lowercase(shared);
                composed[t] = kelvast::unicode::nfc(shared);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int t = 0; t < readers; ++t) {
            ASSERT_EQ(lowered[t], QStringLiteral("großes fjordpanorama über den wolken")) << round;
            ASSERT_EQ(composed[t], shared) << round;
        }
    }
}

} // namespace
