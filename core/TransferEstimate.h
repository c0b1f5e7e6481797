#pragma once

// How fast a transfer goes, measured over a sliding window of recent
// samples, and how long the rest will take.
//
// Feed it the running byte total with a time on one clock of your choice
// (seconds as a double, e.g. a monotonic clock); every sample of one estimate
// must come from the same clock. A byte total or time that goes back means a
// new transfer started: the old samples are dropped.

#include <QList>

#include <optional>

namespace kelvast {

struct TransferEstimate {
    struct Sample {
        /// Seconds on the caller's clock.
        double time = 0;
        /// Running total of bytes transferred at that time.
        qint64 bytes = 0;
        bool operator==(const Sample&) const = default;
    };

    /// How far back samples are kept, in seconds.
    double window = 10.0;
    /// The measurements, oldest first.
    QList<Sample> samples;

    TransferEstimate() = default;
    explicit TransferEstimate(double windowSeconds) : window(windowSeconds) {}

    /// Adds the byte total `bytes` at time `at`. Keeps the last sample at or
    /// before the window's start and everything after it, and always at least
    /// two samples. A time that is not finite is ignored.
    void record(qint64 bytes, double at);
    /// Removes all samples.
    void reset();

    /// Bytes per second between the oldest and the newest sample; absent
    /// until two samples lie at different times.
    std::optional<double> bytesPerSecond() const;
    /// Seconds left for `totalBytes` when `doneBytes` are done: 0 when
    /// nothing is left (even without a speed), absent without a speed above 0.
    std::optional<double> remaining(qint64 doneBytes, qint64 totalBytes) const;

    bool operator==(const TransferEstimate&) const = default;
};

} // namespace kelvast
