// The inspector's capture rows of 500 JPEGs and 20 short videos, each round
// beside the command-line tools reading the same files' headers:
//   exiv2 -pt:               every EXIF tag of the 500 JPEGs, one process;
//   ffprobe -show_streams:   the streams of each video, one process a file
//                            (ffprobe comes with the ffmpeg package; where it
//                            is missing, FFmpeg's own stream probe of each
//                            video in this process stands in for it).
// Both sides read headers only; no picture or frame is decoded for display.
// The tools' process starts are part of their time, as they are of any use
// of them. QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "Quorvel/LibraryStore/CaptureInfo.h"
#include "files/MediaLibraries.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <exiv2/exiv2.hpp>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

constexpr int photoCount = 500;
constexpr int videoCount = 20;
QStringList photos;
QStringList videos;

bool makeBenchFiles(const QTemporaryDir& folder)
{
    kelvast::prepareMediaLibraries();
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int i = 0; i < photoCount; ++i) {
        picture.fill(QColor::fromHsv(i % 360, 120, 200));
        const QString path = folder.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        if (!picture.save(path, "JPEG", 80))
            return false;
        try {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            Exiv2::ExifData exif;
            exif["Exif.Image.Make"] = "Kamera";
            exif["Exif.Image.Model"] = "Modell 7";
            exif["Exif.Photo.LensModel"] = "Objektiv 23 mm";
            exif["Exif.Photo.FocalLength"] = Exiv2::URational(237, 10);
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
            exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
            exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(400 + i % 400);
            image->setExifData(exif);
            image->writeMetadata();
        } catch (const Exiv2::AnyError&) {
            return false;
        }
        photos.push_back(path);
    }
    // Short clips made with the ffmpeg tool, kept beside the file tests.
    const QStringList sources{QStringLiteral(QUORVEL_SOURCE_DIR "/files/tests/data/rate-2997.mp4"),
                              QStringLiteral(QUORVEL_SOURCE_DIR "/files/tests/data/sampler-10s.mp4"),
                              QStringLiteral(QUORVEL_SOURCE_DIR "/files/tests/data/phone-portrait.mov"),
                              QStringLiteral(QUORVEL_SOURCE_DIR "/files/tests/data/sampler-1400ms.mp4")};
    for (int i = 0; i < videoCount; ++i) {
        const QString source = sources[i % sources.size()];
        const QString path = folder.filePath(QStringLiteral("CLIP_%1.").arg(i, 2, 10, QLatin1Char('0')))
            + source.section(QLatin1Char('.'), -1);
        if (!QFile::copy(source, path))
            return false;
        videos.push_back(path);
    }
    return true;
}

namespace bench = kelvast::bench;

bench::Run readerRun()
{
    return bench::measure([](bench::Run& run) {
        int found = 0;
        for (const QString& path : photos)
            found += quorvel::CaptureInfo::read(path, false).rows.size() == 5 ? 1 : 0;
        for (const QString& path : videos)
            found += quorvel::CaptureInfo::read(path, true).rows.size() >= 3 ? 1 : 0;
        run.ok = found == photos.size() + videos.size();
    });
}

/// What ffprobe -show_streams does without its process start and printing:
/// open the container and probe its streams.
bench::Run streamProbeRun()
{
    return bench::measure([](bench::Run& run) {
        for (const QString& path : videos) {
            AVFormatContext* context = nullptr;
            if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) {
                run.ok = false;
                continue;
            }
            if (avformat_find_stream_info(context, nullptr) < 0 || context->nb_streams == 0)
                run.ok = false;
            avformat_close_input(&context);
        }
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !makeBenchFiles(folder)) {
        std::fprintf(stderr, "could not make the benchmark files\n");
        return 1;
    }
    std::printf("Capture rows of %d JPEGs and %d short videos.\n", photoCount, videoCount);
    const QString exiv2 = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    const QString ffprobe = QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
    if (exiv2.isEmpty()) {
        std::printf("exiv2 not installed: the comparison is left out\n");
        return 0;
    }
    std::vector<bench::Command> tools;
    bench::Command printTags{{QFile::encodeName(exiv2).toStdString(), "-pt"}, "/dev/null"};
    for (const QString& path : photos)
        printTags.args.push_back(QFile::encodeName(path).toStdString());
    tools.push_back(printTags);
    for (const QString& path : ffprobe.isEmpty() ? QStringList() : videos)
        tools.push_back({{QFile::encodeName(ffprobe).toStdString(), "-v", "error", "-show_streams",
                          QFile::encodeName(path).toStdString()},
                         "/dev/null"});
    if (ffprobe.isEmpty())
        std::printf("ffprobe not installed: FFmpeg's stream probe in this process stands in for it\n");
    const auto reference = [&] {
        bench::Run run = bench::runCommands(tools);
        if (ffprobe.isEmpty()) {
            const bench::Run probe = streamProbeRun();
            run.seconds += probe.seconds;
            run.cpuSeconds += probe.cpuSeconds;
            run.ok = run.ok && probe.ok;
        }
        return run;
    };
    const int rounds = bench::rounds();
    const bench::Summary summary = bench::compare(
        ffprobe.isEmpty() ? "CaptureInfo::read against exiv2 -pt and FFmpeg's stream probe of the same files"
                          : "CaptureInfo::read against exiv2 -pt and ffprobe -show_streams of the same files",
        rounds, readerRun, reference);
    const double files = photoCount + videoCount;
    std::printf("  %.1f µs per file (median), the tools %.1f µs\n", 1e6 * summary.projectSeconds / files,
                1e6 * summary.referenceSeconds / files);
    bench::printTarget("reading at most 1 times the tools' time per file (median ratio)",
                       summary.ok && summary.ratio <= 1.0);
    return 0;
}
