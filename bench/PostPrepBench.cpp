// The post preparation service's two searches, each beside a reference that
// does the same reading with the plain libraries:
// - the cover search of a generated 60-s 1080p H.264 clip beside decoding
//   the same 24 frames scaled to 512 px with FFmpeg in a plain loop (seek,
//   decode up to the time, scale), the decode floor;
// - the crop search of a 24-MP JPEG beside `djpeg -scale 1/4` of the file.
// Both searches do their small measurements on the GUI thread: beside the
// times the benchmark prints the longest stretch of GUI-thread work while a
// search ran (the event loop's longest stall), which must stay below one
// frame of 16.7 ms.

#include "BenchSupport.h"
#include "EventLoopStall.h"
#include "Quorvel/PostPrep/PostPrepService.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "workflow/CoverPicker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFutureWatcher>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThreadPool>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

using namespace kelvast;

namespace {

constexpr int clipWidth = 1920;
constexpr int clipHeight = 1080;
constexpr int clipRate = 30;
constexpr int clipSeconds = 60;

/// Encodes a moving test picture of `clipSeconds` at 1080p30 as H.264 in MP4
/// (a key frame each second, as cameras write them).
bool writeClip(const std::string& path)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    if (!codec)
        codec = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!codec)
        return false;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0 || !format)
        return false;
    AVStream* stream = avformat_new_stream(format, nullptr);
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    encoder->width = clipWidth;
    encoder->height = clipHeight;
    encoder->time_base = AVRational{1, clipRate};
    encoder->framerate = AVRational{clipRate, 1};
    encoder->pix_fmt = AV_PIX_FMT_YUV420P;
    encoder->gop_size = clipRate;
    encoder->max_b_frames = 2;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(encoder->priv_data, "preset", "ultrafast", 0);
    av_opt_set(encoder->priv_data, "crf", "23", 0);
    bool ok = avcodec_open2(encoder, codec, nullptr) >= 0;
    ok = ok && avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
    stream->time_base = encoder->time_base;
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    ok = ok && avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = clipWidth;
    frame->height = clipHeight;
    ok = ok && av_frame_get_buffer(frame, 0) >= 0;
    auto drain = [&] {
        while (avcodec_receive_packet(encoder, packet) >= 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                ok = false;
        }
    };
    QRandomGenerator noise(7);
    for (int index = 0; ok && index < clipSeconds * clipRate; ++index) {
        ok = av_frame_make_writable(frame) >= 0;
        // A diagonal ramp that moves, a bright block crossing the picture and
        // some grain, so the encoder has real work and frames differ.
        const int block = (index * 9) % clipWidth;
        for (int y = 0; y < clipHeight; ++y) {
            uint8_t* row = frame->data[0] + y * frame->linesize[0];
            for (int x = 0; x < clipWidth; ++x) {
                int value = (x + 2 * y + index * 6) & 0xff;
                if (x >= block && x < block + 240 && y > 300 && y < 700)
                    value = 235;
                row[x] = uint8_t(std::clamp(value + int(noise.bounded(9)) - 4, 16, 235));
            }
        }
        for (int plane = 1; plane < 3; ++plane)
            for (int y = 0; y < clipHeight / 2; ++y)
                std::fill_n(frame->data[plane] + y * frame->linesize[plane], clipWidth / 2,
                            uint8_t(128 + (plane == 1 ? 1 : -1) * ((y + index) % 64 - 32)));
        frame->pts = index;
        ok = ok && avcodec_send_frame(encoder, frame) >= 0;
        drain();
    }
    avcodec_send_frame(encoder, nullptr);
    drain();
    ok = ok && av_write_trailer(format) >= 0;
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

/// The decode floor: the frames at `times`, each sought (back to its key
/// frame), decoded up to its time and scaled to `maxSide`, with the same two
/// decoder threads as the sampler. Gives how many frames came out.
int decodeFloor(const std::string& path, const QList<double>& times, int maxSide)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return 0;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVStream* stream = format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, stream->codecpar);
    decoder->thread_count = 2;
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const double scale = double(maxSide) / std::max(stream->codecpar->width, stream->codecpar->height);
    const int width = int(std::lround(stream->codecpar->width * scale));
    const int height = int(std::lround(stream->codecpar->height * scale));
    int made = 0;
    for (const double time : times) {
        const int64_t stamp = int64_t(time / av_q2d(stream->time_base));
        av_seek_frame(format, index, stamp, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(decoder);
        bool found = false;
        while (!found && av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index)
                avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            while (!found && avcodec_receive_frame(decoder, frame) >= 0) {
                if (frame->best_effort_timestamp < stamp) {
                    av_frame_unref(frame);
                    continue;
                }
                SwsContext* scaler = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), width,
                                                    height, AV_PIX_FMT_RGB32, SWS_AREA, nullptr, nullptr, nullptr);
                QImage image(width, height, QImage::Format_RGB32);
                uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
                int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
                if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) > 0)
                    ++made;
                sws_freeContext(scaler);
                av_frame_unref(frame);
                found = true;
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
    return made;
}

/// A 6000 × 4000 photo with gradients, shapes and grain.
bool writePhoto(const QString& path)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 6000, 4000);
    sky.setColorAt(0, QColor(40, 90, 160));
    sky.setColorAt(1, QColor(230, 180, 120));
    painter.fillRect(image.rect(), sky);
    QRandomGenerator random(11);
    for (int i = 0; i < 400; ++i) {
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 120, 60 + int(random.bounded(180))));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(random.bounded(6000.0), random.bounded(4000.0), 40 + random.bounded(400.0),
                                   40 + random.bounded(400.0)));
    }
    painter.end();
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); x += 3)
            row[x] ^= 0x030303u * (random.generate() & 3);
    }
    return image.save(path, "JPEG", 90);
}

/// One search on a fresh service against a library of its own (so nothing
/// comes from a stored result), timed, with the longest GUI-thread stretch.
bench::Run search(const QString& home, const QString& relative, bool isVideo, bool cover)
{
    return bench::measure([&](bench::Run& run) {
        const QString library = home + QStringLiteral("/Bibliothek");
        QFile::remove(quorvel::SupportFile::url(QStringLiteral("posting"), library));
        const quorvel::MediaItem item(relative, library + u'/' + relative, relative, isVideo, {}, false, relative);
        quorvel::PostPrepService service;
        bool ok = false;
        const double stall = bench::runUntilDone(
            [&](std::function<void()> done) {
                QFuture<void> future =
                    cover ? service.requestCover(item, library) : service.requestCrops(item, library);
                auto* watcher = new QFutureWatcher<void>(&service);
                QObject::connect(watcher, &QFutureWatcher<void>::finished, [done] { done(); });
                watcher->setFuture(future);
            },
            ok);
        run.ok =
            ok && (cover ? service.coverSuggestion(relative).has_value() : service.cropProposal(relative).has_value());
        run.figure("GUI-thread stretch ms", stall * 1e3);
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library + QStringLiteral("/Reise"));
    const QString clip = library + QStringLiteral("/Reise/clip.mp4");
    const QString photo = library + QStringLiteral("/Reise/foto.jpg");
    av_log_set_level(AV_LOG_ERROR);
    std::printf("Writing a %d-s %dp H.264 clip and a 24-MP JPEG...\n", clipSeconds, clipHeight);
    if (!writeClip(clip.toStdString()) || !writePhoto(photo)) {
        std::printf("cannot write the samples\n");
        return 1;
    }
    const int count = bench::rounds(5);
    const QList<double> times = CoverPicker::sampleTimes(clipSeconds);

    const bench::Summary covers = bench::compare(
        "cover search, 60-s 1080p clip (24 frames) vs. FFmpeg decode of the same frames at 512 px", count,
        [&] { return search(home.path(), QStringLiteral("Reise/clip.mp4"), true, true); },
        [&] {
            return bench::measure([&](bench::Run& run) { run.ok = decodeFloor(clip.toStdString(), times, 512) == 24; });
        });
    const bench::Summary crops = bench::compare(
        "crop search, 24-MP JPEG vs. djpeg -scale 1/4", count,
        [&] { return search(home.path(), QStringLiteral("Reise/foto.jpg"), false, false); },
        [&] {
            return bench::runCommands(
                {{{"/usr/bin/djpeg", "-scale", "1/4", "-outfile", "/dev/null", photo.toStdString()}, {}}});
        });
    QThreadPool::globalInstance()->waitForDone();

    const double coverStall = covers.figure("GUI-thread stretch ms");
    const double cropStall = crops.figure("GUI-thread stretch ms");
    std::printf("longest GUI-thread stretch (median): cover search %.2f ms, crop search %.2f ms\n", coverStall,
                cropStall);
    bench::printTarget("cover search within 1.5x of the decode floor", covers.ok && covers.ratio <= 1.5);
    bench::printTarget("crop search within 1.5x of djpeg -scale 1/4", crops.ok && crops.ratio <= 1.5);
    bench::printTarget("no GUI-thread stretch over one 16.7 ms frame", coverStall < 16.7 && cropStall < 16.7);
    return 0;
}
