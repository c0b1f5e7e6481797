#pragma once

// The capture facts the inspector lists for one recording, as the file holds
// them: for a photo its camera, lens and exposure from one exiv2 read plus
// its pixel size (PixelSizeReader: header or RAW data, no pixels decoded);
// for a video its length, first video track's stored size and frame rate
// from FFmpeg (no frame decoded). Blocking and thread-safe; call it off the
// GUI thread. Never fails: what cannot be read stays absent.

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace kelvast {

struct PhotoCaptureFacts {
    /// "Exif.Image.Model" as stored.
    std::optional<QString> model;
    /// "Exif.Photo.LensModel" as stored.
    std::optional<QString> lens;
    /// Millimetres.
    std::optional<double> focalLength;
    std::optional<double> fNumber;
    /// Seconds.
    std::optional<double> exposureTime;
    /// "Exif.Photo.ISOSpeedRatings" in stored order; empty when missing.
    QList<qint64> isoSpeeds;
    std::optional<qint64> pixelWidth;
    std::optional<qint64> pixelHeight;

    /// Absent when exiv2 cannot read the file as an image.
    static std::optional<PhotoCaptureFacts> read(const QString& path);
    bool operator==(const PhotoCaptureFacts&) const = default;
};

struct VideoCaptureFacts {
    /// The container's length in seconds.
    std::optional<double> durationSeconds;
    /// The first video track's size before rotation; absent without one.
    std::optional<QSizeF> naturalSize;
    /// The first video track's average frame rate (its base rate when no
    /// average is stored); absent without a video track or a stored rate.
    std::optional<double> frameRate;

    /// Absent when FFmpeg cannot open the file as a container we read.
    static std::optional<VideoCaptureFacts> read(const QString& path);
    bool operator==(const VideoCaptureFacts&) const = default;
};

} // namespace kelvast
