/*
 * Opens a video with FFmpeg, limited to local files and a fixed list of container formats, and
 * answers questions about its main video stream. `open` does the probing and picks the stream; the
 * other methods read what the format context then holds. That context belongs to the container, so
 * stream pointers handed out are valid only while the container lives.
 */
#include "files/VideoContainer.h"

#include "files/MediaLibraries.h"
#include "files/media/PhotoMetadata.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/mem.h>
}

#include <cmath>

namespace kelvast {

namespace detail_videocontainer {

// Demuxers of the container formats cameras and editors write. Anything
// else (playlists, concat scripts, image sequences) is refused.
constexpr const char* allowedFormats = "mov,mp4,m4a,3gp,3g2,mj2,mxf,mpegts,matroska,webm,avi,mpeg,r3d";

} // namespace detail_videocontainer

std::unique_ptr<VideoContainer> VideoContainer::open(const QString& path)
{
    prepareMediaLibraries();
    // A FIFO or device named like a video would block or never end.
    if (!canOpenRegularFile(path))
        return nullptr;
    // Allocated by hand, not by `avformat_open_input`, so that the whitelists are in place before
    // the file is probed.
    AVFormatContext* context = avformat_alloc_context();
    if (!context)
        return nullptr;
    // The context frees these strings with FFmpeg's own allocator, hence `av_strdup` in place of
    // the literals.
    context->format_whitelist = av_strdup(detail_videocontainer::allowedFormats);
    context->protocol_whitelist = av_strdup("file");
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // The "file:" prefix keeps a colon in a file name from naming a protocol.
    const QByteArray url = QByteArrayLiteral("file:") + path.toUtf8();
    const int opened = avformat_open_input(&context, url.constData(), nullptr, &options);
    // Opening leaves the options it did not use in the dictionary, so it is freed on success and
    // failure alike.
    av_dict_free(&options);
    if (opened < 0)
        return nullptr; // avformat_open_input frees the context on failure
    std::unique_ptr<VideoContainer> container(new VideoContainer);
    // From here the destructor closes the input, which is why the early return below needs no
    // clean-up.
    container->m_context = context;
    if (avformat_find_stream_info(context, nullptr) < 0)
        return nullptr;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        const AVStream* stream = context->streams[i];
        // Cover art also appears as a video stream. With a cover as stream 0 and the film as
        // stream 1, the index becomes 1.
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
            && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
            container->m_videoIndex = int(i);
            break;
        }
    }
    // A file without such a stream still gives a container, so callers have to test
    // `videoStream()`.
    return container;
}

VideoContainer::~VideoContainer()
{
    if (m_context)
        avformat_close_input(&m_context);
}

AVStream* VideoContainer::videoStream() const
{
    return m_videoIndex < 0 ? nullptr : m_context->streams[m_videoIndex];
}

std::optional<QSizeF> VideoContainer::naturalSize() const
{
    const AVStream* stream = videoStream();
    if (!stream || stream->codecpar->width <= 0 || stream->codecpar->height <= 0)
        return std::nullopt;
    double width = stream->codecpar->width;
    const double height = stream->codecpar->height;
    AVRational aspect = stream->sample_aspect_ratio;
    // FFmpeg uses 0 for an unknown pixel aspect; the codec parameters may still know it.
    if (aspect.num <= 0 || aspect.den <= 0)
        aspect = stream->codecpar->sample_aspect_ratio;
    // Non-square pixels widen the picture and leave its height: 1440 × 1080 at 4:3 becomes 1920 ×
    // 1080.
    if (aspect.num > 0 && aspect.den > 0)
        width = width * aspect.num / aspect.den;
    return QSizeF(width, height);
}

QTransform VideoContainer::preferredTransform() const
{
    const AVStream* stream = videoStream();
    if (!stream)
        return {};
    size_t size = 0;
    const uint8_t* data = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    // Nine 32-bit values make 36 bytes; without them the identity is returned, meaning no turn.
    if (!data || size < 9 * sizeof(int32_t))
        return {};
    int32_t matrix[9];
    // Copied because a byte buffer need not be aligned for 32-bit reads.
    std::memcpy(matrix, data, sizeof matrix);
    // 16.16 fixed point; rows (a b u), (c d v), (x y w).
    const double a = matrix[0] / 65536.0;
    const double b = matrix[1] / 65536.0;
    const double c = matrix[3] / 65536.0;
    const double d = matrix[4] / 65536.0;
    // The shift is left out, since only turn, flip and scale matter to the users of this
    // transform. Stored values 0, 65536, -65536, 0 give (0, 1, -1, 0), a clockwise quarter turn.
    return QTransform(a, b, c, d, 0, 0);
}

std::optional<double> VideoContainer::durationSeconds() const
{
    // The container's duration is in millionths of a second: 12500000 is 12.5 s. Failing that, the
    // video stream's own is used in its time base: 450000 at 1/90000 is 5 s.
    if (m_context->duration != AV_NOPTS_VALUE && m_context->duration > 0)
        return double(m_context->duration) / AV_TIME_BASE;
    const AVStream* stream = videoStream();
    if (stream && stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && stream->time_base.num > 0
        && stream->time_base.den > 0)
        return double(stream->duration) * av_q2d(stream->time_base);
    return std::nullopt;
}

// Timestamps need not begin at zero; `VideoFrameSampler` adds this offset to the times it is asked
// for.
double VideoContainer::startSeconds() const
{
    if (m_context->start_time == AV_NOPTS_VALUE)
        return 0;
    return double(m_context->start_time) / AV_TIME_BASE;
}

QList<VideoContainer::Item> VideoContainer::metadataItems() const
{
    QList<Item> items;
    auto collect = [&items](const AVDictionary* dictionary, int stream) {
        const AVDictionaryEntry* entry = nullptr;
        // Handing the last entry back continues after it, and the empty key with the ignore-suffix
        // flag matches each entry. Stream -1 marks the tags of the container itself.
        while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)))
            items.push_back({QString::fromUtf8(entry->key), QString::fromUtf8(entry->value), stream});
    };
    collect(m_context->metadata, -1);
    for (unsigned i = 0; i < m_context->nb_streams; ++i)
        collect(m_context->streams[i]->metadata, int(i));
    return items;
}

} // namespace kelvast
