#pragma once

// Work that the window's first frame does not show waits until that frame
// is drawn, so that the start reaches it sooner. The shell says that a
// window's first frame is coming (`expect`) and when it has been drawn, or
// will not come (`drawn`); work handed over meanwhile (`afterward`) then
// runs on the GUI thread, in the order it was handed over. While no frame
// is awaited, work handed over runs at once, in the call.

#include <QObject>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kelvast::platform::FirstFrame {

/// A window's first frame is coming: work handed over from now on waits for it.
void expect();
/// The frame has been drawn, or will not come: the waiting work runs now,
/// and work handed over later runs at once.
void drawn();
/// Whether work handed over now waits for a frame.
bool isAwaited();
/// Runs `work` once the awaited frame has been drawn, or at once when none
/// is awaited; dropped when `context` is gone by then.
void afterward(QObject* context, std::function<void()> work);

/// Notes that the start has reached the step `name` (a literal that lives
/// as long as the program), with the time on the monotonic clock: the
/// parts of the start to the first frame, which the start benchmark
/// measures one by one. Writes nothing; on the GUI thread only.
void mark(const char* name);
/// The steps noted so far, in order: each name with its time in
/// nanoseconds on the monotonic clock (`std::chrono::steady_clock`, which
/// the process that started this one shares).
std::vector<std::pair<const char*, std::int64_t>> marks();

} // namespace kelvast::platform::FirstFrame
