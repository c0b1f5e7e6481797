#pragma once

// Length, still frames and displayed size of a video file, read with FFmpeg.
// Blocking: call it off the GUI thread. Nothing is written or kept between
// calls; every failure gives an absent answer or a frame left out.

#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>
#include <stop_token>

namespace kelvast {

class VideoFrameSampler {
public:
    /// One sampled frame.
    struct Frame {
        double requested = 0; ///< the time asked for, in seconds
        double actual = 0; ///< the time of the delivered frame, in seconds
        QImage image; ///< upright, no side larger than the maximum asked for
        bool operator==(const Frame&) const = default;
    };

    /// How far (in seconds) a delivered frame may lie from the time asked for.
    static constexpr double tolerance = 0.25;

    /// Length in seconds; absent without a video track or a positive, finite length.
    static std::optional<double> duration(const QString& path);

    /// Frames at the given times (seconds from the start), in that order. A
    /// time without a frame within the tolerance is left out. `maxSide`
    /// bounds both sides of each picture (0 or less: the natural size). A
    /// stop request is honoured before every frame; the frames found so far
    /// are returned.
    static QList<Frame> frames(const QString& path, const QList<double>& times, int maxSide, std::stop_token stop = {});

    /// Displayed size: the first video track's size turned by its display
    /// matrix (a quarter turn swaps the sides). Absent without a video track.
    static std::optional<QSizeF> size(const QString& path);
};

} // namespace kelvast
