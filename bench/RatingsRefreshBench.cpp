// The background refresh of sidecar, inbox and camera ratings on a large
// library.
//
// 1. Cold refresh (no camera-marks cache) of 20,000 JPEGs and 5,000 RAW
//    files with XMP sidecars, per file.
//      project    Ratings::load until the refresh has applied everything
//      reference  exiv2 -K Xmp.xmp.Rating -px over the sidecars (-pv
//                 prints only Exif values and finds nothing in a sidecar)
//                 plus exiv2 -K Exif.Image.Rating -pv over the photos
//    Target: at most 1 times the reference.
// 2. Warm refresh of 50,000 media files (everything cached, nothing read):
//    under 200 ms, and no stretch on the GUI thread (the load itself, each
//    applying step) longer than 16 ms.
//
// Run from a Release build:  bench_RatingsRefresh
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "EventLoopStall.h"

#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/LibraryFile.h"
#include "platform/Defaults.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace kelvast;

namespace {

QByteArray smallJpeg()
{
    QImage image(32, 24, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(image);
    return bytes;
}

QByteArray sidecar(int rating)
{
    return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\""
        + QByteArray::number(rating) + "\"/></rdf:RDF></x:xmpmeta>\n";
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Generated {
    QList<LibraryFile> files;
    QStringList sidecars;
    QStringList photos;
};

/// Adds `jpegs` photos (numbered from `first`) and `raws` RAW files with sidecars.
void generate(const QString& folder, qint64 first, qint64 jpegs, qint64 raws, Generated& into)
{
    const QByteArray jpeg = smallJpeg();
    auto add = [&](const QString& path, const QByteArray& bytes) {
        const QString full = folder + QLatin1Char('/') + path;
        if (!writeBytes(full, bytes))
            std::printf("cannot write %s\n", qPrintable(full));
        const QFileInfo info(full);
        into.files.append(LibraryFile{*RelativePath::make(path), info.size(), info.lastModified()});
        return full;
    };
    for (qint64 i = first; i < first + jpegs; ++i)
        into.photos.append(add(QStringLiteral("%1/Tag %2/IMG_%3.JPG").arg(2020 + i % 5).arg(i / 400).arg(i), jpeg));
    for (qint64 i = first; i < first + raws; ++i) {
        const QString stem = QStringLiteral("%1/Tag %2/RAW_%3").arg(2020 + i % 5).arg(i / 400).arg(i);
        add(stem + QStringLiteral(".CR3"), "raw");
        into.sidecars.append(add(stem + QStringLiteral(".xmp"), sidecar(int(1 + i % 5))));
    }
}

/// exiv2 printing one key of each file, 1,000 files per start. exiv2 answers
/// 1 when a file lacks the key, so a shell turns that into success and the
/// rest still runs.
std::vector<bench::Command> exiv2Commands(const QStringList& files, const char* key, const char* print)
{
    std::vector<bench::Command> commands;
    for (qsizetype start = 0; start < files.size(); start += 1000) {
        bench::Command command;
        command.output = "/dev/null";
        command.args = {"sh", "-c", "exiv2 -q \"$@\"; exit 0", "sh", "-K", key, print};
        for (qsizetype i = start; i < std::min(files.size(), start + 1000); ++i)
            command.args.push_back(files.at(i).toStdString());
        commands.push_back(std::move(command));
    }
    return commands;
}

/// Loads and runs the event loop until the refresh has ended, asleep between
/// events as in the program (`bench::turnUntil`); `longestSlice` gets the
/// longest stretch of GUI-thread work (the load or one pass).
bool refresh(quorvel::Ratings& ratings, const QString& folder, const QList<LibraryFile>& files, double& longestSlice)
{
    QElapsedTimer slice;
    slice.start();
    ratings.load(folder, files);
    bool ended = false;
    longestSlice = bench::turnUntil([&ratings] { return ratings.cameraTask()->hasEnded(); }, ended,
                                    double(slice.nsecsElapsed()) / 1e9, 600'000);
    return ended;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const QString folder = home.filePath(QStringLiteral("Bibliothek"));
    if (!quorvel::SupportFile::instanceLock()) {
        std::printf("no instance lock: nothing can be saved\n");
        return 1;
    }

    Generated library;
    generate(folder, 0, 20000, 5000, library);
    const qint64 fileCount = library.photos.size() + library.sidecars.size();
    const QString cacheFile = quorvel::SupportFile::url(QStringLiteral("camera-marks"), folder);
    std::printf("Cold refresh of %lld JPEGs and %lld RAW files with sidecars.\n", (long long)library.photos.size(),
                (long long)library.sidecars.size());
    std::vector<bench::Command> reference = exiv2Commands(library.sidecars, "Xmp.xmp.Rating", "-px");
    for (bench::Command& command : exiv2Commands(library.photos, "Exif.Image.Rating", "-pv"))
        reference.push_back(std::move(command));
    const bench::Summary cold = bench::compare(
        "cold refresh", bench::rounds(),
        [&] {
            QFile::remove(cacheFile);
            quorvel::Ratings ratings;
            double slice = 0;
            bench::Run run = bench::measure([&](bench::Run& r) {
                r.ok = refresh(ratings, folder, library.files, slice) && ratings.sidecar().size() == 5000;
            });
            run.figure("ms per 1000 files", run.seconds * 1e6 / double(fileCount));
            return run;
        },
        [&] {
            bench::Run run = bench::runCommands(reference);
            run.figure("ms per 1000 files", run.seconds * 1e6 / double(fileCount));
            return run;
        });

    // 2. 50,000 media files, all cached.
    generate(folder, 20000, 25000, 0, library);
    quorvel::Ratings warmRatings;
    double ignored = 0;
    refresh(warmRatings, folder, library.files, ignored); // fills the cache
    std::printf("\nWarm refresh of %lld media files.\n", (long long)(library.photos.size() + library.sidecars.size()));
    std::vector<double> warmSeconds;
    std::vector<double> slices;
    for (int round = 0; round < bench::rounds(); ++round) {
        quorvel::Ratings ratings;
        double slice = 0;
        QElapsedTimer clock;
        clock.start();
        const bool ended = refresh(ratings, folder, library.files, slice);
        warmSeconds.push_back(double(clock.nsecsElapsed()) / 1e9);
        slices.push_back(slice);
        std::printf("  round %d: %.1f ms, longest GUI-thread stretch %.2f ms%s\n", round, warmSeconds.back() * 1e3,
                    slice * 1e3, ended ? "" : " (did not end)");
    }
    std::sort(warmSeconds.begin(), warmSeconds.end());
    std::sort(slices.begin(), slices.end());
    const double warmMedian = warmSeconds.at(warmSeconds.size() / 2);
    const double sliceMedian = slices.at(slices.size() / 2);
    std::printf("  median %.1f ms, longest GUI-thread stretch (median) %.2f ms\n", warmMedian * 1e3, sliceMedian * 1e3);

    const bool coldMet = cold.ratio <= 1.0 && cold.ok;
    const bool warmMet = warmMedian < 0.2;
    const bool sliceMet = sliceMedian < 0.016;
    bench::printTarget("cold refresh at most 1 times exiv2 over the same files (median ratio)", coldMet);
    bench::printTarget("warm refresh of 50,000 media files under 200 ms (median)", warmMet);
    bench::printTarget("no GUI-thread stretch of the warm refresh over 16 ms (median)", sliceMet);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", coldMet && warmMet && sliceMet ? "all targets met" : "some targets missed");
    return 0;
}
