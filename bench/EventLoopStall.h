#pragma once

// The longest stretch of GUI-thread work while a run goes on: benchmarks of
// runs that start on the GUI thread, work off it and come back queued.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace kelvast::bench {

/// Starts the run with a completion and turns the event loop until it is
/// called (at most 30 minutes), the GUI thread asleep between events as in
/// the program (a loop that polls without rest takes a core from the
/// workers it waits for); gives the longest single pass of GUI-thread work
/// in seconds: the call that starts the run, or the longest gap between the
/// ticks of a 1 ms timer less the timer's own millisecond. `ok` tells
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
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    slice.restart();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, double(slice.nsecsElapsed()) / 1e9 - 0.001);
        slice.restart();
        if (done || total.elapsed() > 1'800'000)
            loop.quit();
    });
    if (!done) {
        tick.start();
        loop.exec();
    }
    ok = done;
    return longest;
}

} // namespace kelvast::bench
