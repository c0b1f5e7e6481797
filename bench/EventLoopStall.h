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

/// Turns the event loop until `finished` holds (at most `limitMs`), the GUI
/// thread asleep between events as in the program (a loop that polls
/// without rest takes a core from the workers it waits for); gives the
/// longest single pass of GUI-thread work in seconds: the longest gap
/// between the ticks of a 1 ms timer less the timer's own millisecond, or
/// `longest` when that is longer (the call that started the work). `ok`
/// tells whether `finished` held in the end.
inline double turnUntil(const std::function<bool()>& finished, bool& ok, double longest = 0, qint64 limitMs = 1'800'000)
{
    QElapsedTimer total;
    total.start();
    QEventLoop loop;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QElapsedTimer slice;
    slice.start();
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        longest = std::max(longest, double(slice.nsecsElapsed()) / 1e9 - 0.001);
        slice.restart();
        if (finished() || total.elapsed() > limitMs)
            loop.quit();
    });
    if (!finished()) {
        tick.start();
        loop.exec();
    }
    ok = finished();
    return longest;
}

/// Starts the run with a completion and turns the event loop until it is
/// called (at most 30 minutes), as `turnUntil`; the call that starts the run
/// counts as one pass.
inline double runUntilDone(const std::function<void(std::function<void()>)>& start, bool& ok)
{
    bool done = false;
    QElapsedTimer slice;
    slice.start();
    start([&done] { done = true; });
    const double first = double(slice.nsecsElapsed()) / 1e9;
    return turnUntil([&done] { return done; }, ok, first);
}

} // namespace kelvast::bench
