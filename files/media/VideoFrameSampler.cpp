/*
 * Takes still pictures from a video at given times, and tells its duration and shown size.
 * `frames` opens the file and one decoder, then for each time seeks back to a keyframe, decodes
 * forward past the target and chooses between the frames on either side of it. The chosen frame is
 * scaled to a size worked out once, before turning, and then turned as the display matrix says.
 * Demuxer and decoder are shared by all the times, so each search has to reset them first.
 */
#include "files/VideoFrameSampler.h"

#include "files/VideoContainer.h"

#include <QTransform>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace kelvast {

namespace detail_videoframesampler {

// Frames wider or higher than this are not decoded into pictures.
constexpr int largestFrameSide = 16384;
// At most this many packets are read for one requested time.
constexpr int packetBudget = 20000;

// FFmpeg's free functions take the address of a pointer so they can null it; here that is just the
// parameter's copy.
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// Null when no decoder exists or a step fails; `CodecPtr` then frees the half-built context.
CodecPtr openDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return nullptr;
    context->thread_count = 2;
    // No frame larger than 12K video is decoded (FFmpeg refuses it before allocating).
    context->max_pixels = 100'000'000;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

/// Clockwise quarter turns and mirror that make a frame upright, from the
/// display matrix (the matrix turns the stored picture into the shown one).
struct Upright {
    bool mirror = false;
    int clockwiseDegrees = 0; // 0, 90, 180 or 270
};

Upright uprightFrom(const QTransform& t)
{
    Upright result;
    const double det = t.m11() * t.m22() - t.m12() * t.m21();
    result.mirror = det < 0;
    double m11 = t.m11(), m12 = t.m12();
    if (result.mirror)
        m11 = -m11;
    // Angle of the image's x axis after the transform, y pointing down.
    const double angle = std::atan2(m12, m11) * 180.0 / M_PI;
    // Rounds to the nearest quarter. The remainder keeps its sign in C++, so -90 degrees gives -1,
    // which becomes 3 and thus 270.
    int quarter = int(std::lround(angle / 90.0)) % 4;
    if (quarter < 0)
        quarter += 4;
    result.clockwiseDegrees = quarter * 90;
    return result;
}

double seconds(int64_t timestamp, AVRational base)
{
    return double(timestamp) * av_q2d(base);
}

// `width` and `height` are the wanted size before any turn. A null image means the frame was
// unusable, and `frames` then leaves that time out.
QImage toImage(const AVFrame* frame, int width, int height)
{
    if (frame->width <= 0 || frame->height <= 0 || frame->width > largestFrameSide || frame->height > largestFrameSide
        || width <= 0 || height <= 0)
        return {};
    // AV_PIX_FMT_RGB32 follows the machine's byte order just as QImage's Format_RGB32 does, so
    // rows can be written straight into the image. SWS_AREA averages pixels when shrinking.
    SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                        AV_PIX_FMT_RGB32, SWS_AREA, nullptr, nullptr, nullptr);
    if (!scaler)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull()) {
        sws_freeContext(scaler);
        return {};
    }
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const int rows = sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    sws_freeContext(scaler);
    if (rows <= 0)
        return {};
    return image;
}

} // namespace detail_videoframesampler

std::optional<double> VideoFrameSampler::duration(const QString& path)
{
    const auto container = VideoContainer::open(path);
    if (!container || !container->videoStream())
        return std::nullopt;
    const auto length = container->durationSeconds();
    // A length that is zero, endless or not a number is as good as none for spreading times over
    // the video.
    if (!length || !std::isfinite(*length) || *length <= 0)
        return std::nullopt;
    return length;
}

std::optional<QSizeF> VideoFrameSampler::size(const QString& path)
{
    const auto container = VideoContainer::open(path);
    if (!container || !container->videoStream())
        return std::nullopt;
    const auto natural = container->naturalSize();
    if (!natural)
        return std::nullopt;
    // The mapped rectangle may lie left of or above the origin, but only its sides count: 1920 ×
    // 1080 after a quarter turn gives 1080 × 1920.
    const QRectF shown = container->preferredTransform().mapRect(QRectF(QPointF(0, 0), *natural));
    const double width = std::abs(shown.width());
    const double height = std::abs(shown.height());
    if (!std::isfinite(width) || !std::isfinite(height))
        return std::nullopt;
    return QSizeF(width, height);
}

QList<VideoFrameSampler::Frame> VideoFrameSampler::frames(const QString& path, const QList<double>& times, int maxSide,
                                                          std::stop_token stop)
{
    using namespace detail_videoframesampler;
    QList<Frame> result;
    if (times.isEmpty() || stop.stop_requested())
        return result;
    const auto container = VideoContainer::open(path);
    if (!container)
        return result;
    // `stream` and `format` belong to `container`, which must outlive every use of them below.
    AVStream* stream = container->videoStream();
    const auto natural = container->naturalSize();
    if (!stream || !natural)
        return result;
    AVFormatContext* format = container->context();
    CodecPtr decoder = openDecoder(stream);
    if (!decoder)
        return result;

    // Size of the picture before it is turned upright, bounded so that the
    // upright picture fits maxSide × maxSide.
    const Upright upright = uprightFrom(container->preferredTransform());
    double width = natural->width();
    double height = natural->height();
    if (maxSide > 0) {
        // Bounding the longer side works whichever way the picture is turned later. With `maxSide`
        // 960, 3840 × 2160 is scaled by 0.25 to 960 × 540. The 1.0 keeps small videos from being
        // enlarged, and a `maxSide` of 0 or less sets no bound.
        const double longest = std::max(width, height);
        const double scale = std::min(1.0, double(maxSide) / longest);
        width *= scale;
        height *= scale;
    }
    // At least 1, as a very narrow picture could otherwise round down to no pixels.
    const int targetWidth = std::clamp(int(std::lround(width)), 1, largestFrameSide);
    const int targetHeight = std::clamp(int(std::lround(height)), 1, largestFrameSide);

    const AVRational base = stream->time_base;
    if (base.num <= 0 || base.den <= 0)
        return result;
    const double start = container->startSeconds();
    PacketPtr packet(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr before(av_frame_alloc());
    if (!packet || !frame || !before)
        return result;

    for (const double requested : times) {
        if (stop.stop_requested())
            break;
        // Skipped times add no entry, so the result can be shorter than `times`; match by the
        // requested time, not by index.
        if (!std::isfinite(requested))
            continue;
        // Requests count from the start of the video. If it starts at 1.4 s, a request for 2 s
        // looks for 3.4 s, which is stamp 306000 at 1/90000.
        const double target = requested + start;
        const double stamp = target / av_q2d(base);
        // Converting a double outside the range of int64_t is undefined, so such stamps are
        // dropped; the negated test also catches NaN.
        if (!(stamp > double(std::numeric_limits<int64_t>::min() / 2)
              && stamp < double(std::numeric_limits<int64_t>::max() / 2)))
            continue;
        // Decoding can only begin at a keyframe, so the seek goes to one at or before the target.
        // If that fails, the search starts from the beginning of the file.
        if (av_seek_frame(format, stream->index, int64_t(std::floor(stamp)), AVSEEK_FLAG_BACKWARD) < 0
            && av_seek_frame(format, -1, 0, AVSEEK_FLAG_BACKWARD) < 0)
            continue;
        // Drops frames left from the previous time and ends draining; without it the decoder would
        // accept no more packets once the end had been reached.
        avcodec_flush_buffers(decoder.get());

        // The frame shown at the target is the last one starting at or
        // before it; the first one after it is the other candidate.
        bool haveBefore = false;
        double beforeTime = 0;
        std::optional<double> afterTime;
        FramePtr after;
        bool draining = false;
        int packets = 0;
        bool done = false;
        // Each round feeds at most one packet and then collects the frames that are ready.
        while (!done) {
            int sent = 0;
            if (!draining) {
                const int read = av_read_frame(format, packet.get());
                if (read < 0) {
                    draining = true;
                    // A null packet makes the decoder hand out the frames it was still holding
                    // back for reordering.
                    sent = avcodec_send_packet(decoder.get(), nullptr);
                } else {
                    // Packets of other streams, such as sound, are not decoded but do count
                    // towards the budget.
                    if (packet->stream_index == stream->index)
                        sent = avcodec_send_packet(decoder.get(), packet.get());
                    av_packet_unref(packet.get());
                    // Leaves the search, not the request: a frame already kept in `before` can
                    // still be chosen below.
                    if (++packets > packetBudget)
                        break;
                }
            }
            (void)sent;
            // One packet may yield no frame or several. The result of sending is ignored, so a
            // damaged packet does not end the search by itself.
            while (true) {
                const int received = avcodec_receive_frame(decoder.get(), frame.get());
                if (received == AVERROR(EAGAIN))
                    break;
                if (received < 0) {
                    done = true; // end of stream or a broken decoder
                    break;
                }
                const int64_t pts = frame->best_effort_timestamp;
                if (pts == AV_NOPTS_VALUE) {
                    av_frame_unref(frame.get());
                    continue;
                }
                const double time = seconds(pts, base);
                // Frames come out in display order, so each one at or before the target replaces
                // the last, and the first one past it ends the search. The old frame is released
                // first because `av_frame_move_ref` expects an empty destination.
                if (time <= target) {
                    av_frame_unref(before.get());
                    av_frame_move_ref(before.get(), frame.get());
                    haveBefore = true;
                    beforeTime = time;
                } else {
                    afterTime = time;
                    after.reset(av_frame_alloc());
                    if (after)
                        av_frame_move_ref(after.get(), frame.get());
                    // Harmless after the move, and needed when the allocation failed and the frame
                    // still holds its data.
                    av_frame_unref(frame.get());
                    done = true;
                    break;
                }
            }
            // A drained decoder has nothing more to come, so the loop must not go round again.
            if (draining && !done)
                done = true;
        }

        const AVFrame* chosen = nullptr;
        double chosenTime = 0;
        // The earlier frame wins whenever it is within tolerance, even if the later one is nearer:
        // for 3.40 s, a frame at 3.38 is preferred to one at 3.41.
        if (haveBefore && target - beforeTime <= tolerance) {
            chosen = before.get();
            chosenTime = beforeTime;
        } else if (afterTime && after && *afterTime - target <= tolerance) {
            chosen = after.get();
            chosenTime = *afterTime;
        }
        if (chosen) {
            QImage image = toImage(chosen, targetWidth, targetHeight);
            if (!image.isNull()) {
                if (upright.mirror)
                    image = image.mirrored(true, false);
                // The turn comes after scaling, so 960 × 540 ends as 540 × 960.
                if (upright.clockwiseDegrees != 0)
                    image = image.transformed(QTransform().rotate(upright.clockwiseDegrees));
                // The start offset is taken off again, which puts both times on the caller's
                // scale.
                result.push_back({requested, chosenTime - start, image});
            }
        }
        // Releases the picture buffer and leaves `before` empty for the next time.
        av_frame_unref(before.get());
    }
    return result;
}

} // namespace kelvast
