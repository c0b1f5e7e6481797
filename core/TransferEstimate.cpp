/*
 * Turns running byte totals into a speed taken from the two ends of the sample list, which
 * record() keeps ordered, and that speed into seconds left.
 */
#include "core/TransferEstimate.h"

#include <cmath>

namespace kelvast {

void TransferEstimate::record(qint64 bytes, double at)
{
    // A sample without a real time could never be measured against nor ever
    // leave the window.
    if (!std::isfinite(at))
        return;
    if (!samples.isEmpty() && (bytes < samples.last().bytes || at < samples.last().time))
        samples.clear();
    samples.push_back({at, bytes});
    // With a window of 10, times 0, 4, 12 and a new 15 give the limit 5: 0 goes, 4 stays as the
    // baseline.
    while (samples.size() > 2 && samples[1].time <= at - window)
        samples.removeFirst();
}

void TransferEstimate::reset()
{
    samples.clear();
}

std::optional<double> TransferEstimate::bytesPerSecond() const
{
    if (samples.isEmpty())
        return std::nullopt;
    const Sample& oldest = samples.first();
    const Sample& newest = samples.last();
    if (!(newest.time > oldest.time))
        return std::nullopt;
    return (double(newest.bytes) - double(oldest.bytes)) / (newest.time - oldest.time);
}

std::optional<double> TransferEstimate::remaining(qint64 doneBytes, qint64 totalBytes) const
{
    if (totalBytes <= doneBytes)
        return 0.0;
    const auto speed = bytesPerSecond();
    // A stalled transfer has speed 0, which would divide by zero below.
    if (!speed || !(*speed > 0))
        return std::nullopt;
    return (double(totalBytes) - double(doneBytes)) / *speed;
}

} // namespace kelvast
