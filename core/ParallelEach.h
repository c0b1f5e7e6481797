#pragma once

// The items of a list worked on by a few threads at once, the calling thread
// among them: for many independent pieces of work (files to read and decode,
// digests to take) whose results go into places of their own. And a large
// value released on a thread of its own while the caller goes on.

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

namespace kelvast {

/// How many threads suit `count` items: one per core, at most `most`, and
/// no more than give each thread `fewest` items; at least one.
inline qsizetype parallelThreads(qsizetype count, unsigned most, qsizetype fewest)
{
    const unsigned cores = std::clamp(std::thread::hardware_concurrency(), 1u, std::max(most, 1u));
    return std::clamp<qsizetype>(count / std::max<qsizetype>(fewest, 1), 1, qsizetype(cores));
}

/// Calls `work` for every index from 0 to `count - 1`, on up to `threads`
/// threads (the calling thread one of them), which take `step` indices at a
/// time so that they seldom meet on the shared counter. Each thread has a
/// `Scratch` of its own (a read buffer, say) that lives from one of its
/// indices to the next: `work(scratch, index)`, or `work(index)` where it
/// needs none. Returns when every call has returned. A thread that cannot
/// be started leaves its share to the others. `work` is called at the same
/// time for different indices and must not throw.
template <typename Scratch = int, typename Work>
void parallelEach(qsizetype count, qsizetype threads, qsizetype step, Work&& work)
{
    if (count <= 0)
        return;
    step = std::max<qsizetype>(step, 1);
    std::atomic<qsizetype> next{0};
    const auto run = [&] {
        [[maybe_unused]] Scratch scratch{};
        for (qsizetype begin; (begin = next.fetch_add(step, std::memory_order_relaxed)) < count;) {
            const qsizetype end = std::min(count, begin + step);
            for (qsizetype index = begin; index < end; ++index) {
                if constexpr (std::is_invocable_v<Work&, Scratch&, qsizetype>)
                    work(scratch, index);
                else
                    work(index);
            }
        }
    };
    std::vector<std::jthread> helpers;
    helpers.reserve(std::size_t(std::max<qsizetype>(threads - 1, 0)));
    for (qsizetype helper = 1; helper < threads; ++helper) {
        try {
            helpers.emplace_back(run);
        } catch (const std::system_error&) {
            break; // fewer threads do the same work
        }
    }
    run();
}

/// Hands `value` to a thread of its own that destroys it: for a table of a
/// hundred thousand entries and more, whose release is a long walk over
/// scattered memory. The returned thread joins when it goes out of scope;
/// where no thread can be started, `value` is destroyed before this returns.
template <typename T> std::jthread releasedAside(T value)
{
    try {
        return std::jthread([doomed = std::move(value)]() mutable { doomed = T{}; });
    } catch (const std::system_error&) {
        return {}; // `value` went with the thread that could not start
    }
}

} // namespace kelvast
