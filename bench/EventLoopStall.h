#pragma once

// The longest stretch of GUI-thread work while a run goes on: benchmarks of
// runs that start on the GUI thread, work off it and come back queued.

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>

namespace kelvast::bench {

/// Starts the run with a completion and turns the event loop until it is
/// called (at most 30 minutes); gives the longest single pass of GUI-thread
/// work in seconds (the call that starts the run counts as one). `ok` tells
/// whether the run finished.
inline double runUntilDone(const std::function<void(std::function<void()>)>& start, bool& ok)
{
    bool done = false;
    QElapsedTimer slice;
    slice.start();
    start([&done] { done = true; });
    double longest = double(slice.nsecsElapsed()) / 1e9;
    QElapsedTimer total;
    total.start();
    while (!done && total.elapsed() < 1'800'000) {
        slice.restart();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, double(slice.nsecsElapsed()) / 1e9);
    }
    ok = done;
    return longest;
}

} // namespace kelvast::bench
