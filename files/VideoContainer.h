#pragma once

// One opened video container (FFmpeg), shared by the readers that look at
// videos: the frame sampler, the pixel size reader, the capture metadata
// reader and the edit signal reader. Only local files are opened, and only
// by the demuxers of the video formats a camera or an editor writes, so a
// playlist or script disguised as a video cannot make FFmpeg open other
// files or addresses.

#include <QList>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <memory>
#include <optional>

struct AVFormatContext;
struct AVStream;

namespace kelvast {

class VideoContainer {
public:
    /// One metadata entry as FFmpeg names it; `stream` is -1 for the
    /// container's own entries, else the stream's index.
    struct Item {
        QString key;
        QString value;
        int stream = -1;
        bool operator==(const Item&) const = default;
    };

    /// Absent when the file cannot be opened or is no container we read.
    static std::unique_ptr<VideoContainer> open(const QString& path);
    ~VideoContainer();
    VideoContainer(const VideoContainer&) = delete;
    VideoContainer& operator=(const VideoContainer&) = delete;

    AVFormatContext* context() const { return m_context; }
    /// The first real video stream (cover pictures do not count), or null.
    AVStream* videoStream() const;

    /// Stored pixel size of the first video stream with its sample aspect
    /// applied; absent without a video stream or a known size.
    std::optional<QSizeF> naturalSize() const;
    /// The first video stream's display matrix as an affine transform
    /// (x' = m11·x + m21·y, y' = m12·x + m22·y), identity when none is stored.
    QTransform preferredTransform() const;
    /// Length of the container in seconds, absent when unknown.
    std::optional<double> durationSeconds() const;
    /// Where the container's timeline starts, in seconds (0 when unknown).
    double startSeconds() const;

    /// The container's entries first, then each stream's, in stream order.
    QList<Item> metadataItems() const;

private:
    VideoContainer() = default;
    AVFormatContext* m_context = nullptr;
    int m_videoIndex = -1;
};

} // namespace kelvast
