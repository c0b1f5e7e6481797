// The reject suggestion service on a large library.
//
// 1. Refresh of a 200,000-file library (JPEGs, their sidecars and videos)
//    of which 100,000 photos have a valid measurement in the support file;
//    the findings start empty each round, so every measurement is judged
//    and restored.
//      project    RejectService::refresh
//      reference  the same pass with the standard library: each of the
//                 200,000 paths looked up in an std::unordered_map of the
//                 100,000 measurements, the stamp compared and the finding
//                 put into a second map (the floor)
//    Target: at most 3 times the reference and under 100 ms.
// 2. One measurement of a 24-megapixel JPEG.
//      project    RejectService::measure (thumbnail and gray grid at 512
//                 pixels, statistics, aesthetics score)
//      reference  djpeg -scale 1/8 -grayscale of the same file (the decode
//                 floor; package libjpeg-turbo-progs)
//    Target: at most 1.5 times the reference.
//
// Run from a Release build:  bench_RejectService
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/RejectService/RejectService.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "platform/Defaults.h"
#include "workflow/RejectRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <unordered_map>

using namespace kelvast;

namespace {

QString libraryPath(qint64 i)
{
    const char* extension = i % 4 == 3 ? "MP4" : (i % 4 == 2 ? "XMP" : "JPG");
    return QStringLiteral("%1/Abenteuer %2/IMG_%3.%4")
        .arg(2000 + (i / 500) % 25)
        .arg(i / 500)
        .arg(i)
        .arg(QLatin1String(extension));
}

/// A 24-megapixel photo: soft light with fine grain, about as costly to
/// decode as a camera's JPEG.
bool writeLargePhoto(const QString& path)
{
    QImage image(6000, 4000, QImage::Format_RGB32);
    std::mt19937 random(24);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int grain = int(random() % 24);
            line[x] = qRgb((x / 30 + grain) % 256, (y / 20 + grain) % 256, ((x + y) / 45 + grain) % 256);
        }
    }
    return image.save(path, "JPG", 90);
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
    QDir().mkpath(folder);
    if (!quorvel::SupportFile::instanceLock()) {
        std::printf("no instance lock: nothing can be saved\n");
        return 1;
    }

    // 1. Refresh.
    constexpr qint64 fileCount = 200000;
    constexpr qint64 measuredCount = 100000;
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    QList<LibraryFile> files;
    files.reserve(fileCount);
    quorvel::RejectService::Stored stored;
    struct Cached {
        FileStamp stamp;
        quorvel::RejectService::Analysis analysis;
    };
    std::unordered_map<QString, Cached> cachedStd;
    cachedStd.reserve(measuredCount);
    qint64 photos = 0;
    for (qint64 i = 0; i < fileCount; ++i) {
        LibraryFile file;
        file.path = *RelativePath::make(libraryPath(i));
        file.size = 1000 + i;
        file.modified = when.addSecs(i);
        files.append(file);
        if (file.kind() == MediaKind::photo && photos++ < measuredCount) {
            quorvel::RejectService::Analysis analysis;
            analysis.stats.meanLuminance = double(i % 100) / 100;
            analysis.stats.contrast = 0.2;
            analysis.stats.sharpness = i % 3 ? 0.01 : 0.0001;
            analysis.stats.edgeBalance = 0.6;
            const FileStamp stamp(file.size, file.modified);
            stored.cache.store(analysis, file.path.string(), stamp);
            cachedStd.emplace(file.path.string(), Cached{stamp, analysis});
        }
    }
    if (!quorvel::SupportFile::save(stored.toJson(), quorvel::SupportFile::url(QStringLiteral("rejects"), folder))) {
        std::printf("the support file could not be written\n");
        return 1;
    }
    quorvel::RejectService service;
    service.attach(folder);
    std::printf("Reject suggestions: refresh of %lld files with %lld cached measurements.\n", (long long)fileCount,
                (long long)stored.cache.count());
    const bench::Summary refresh = bench::compare(
        "refresh", bench::rounds(),
        [&] {
            service.setFound({});
            return bench::measure([&](bench::Run& r) {
                service.refresh(folder, files);
                r.ok = service.found().size() == measuredCount;
                r.figure("found", double(service.found().size()));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                std::unordered_map<QString, QList<RejectReason>> found;
                found.reserve(measuredCount);
                for (const LibraryFile& file : files) {
                    const auto cached = cachedStd.find(file.path.string());
                    if (cached != cachedStd.end() && cached->second.stamp == FileStamp(file.size, file.modified))
                        found.emplace(cached->first, RejectRules::reasons(cached->second.analysis.input()));
                }
                r.ok = qint64(found.size()) == measuredCount;
            });
        });

    // 2. One measurement.
    const QString large = home.filePath(QStringLiteral("IMG_24MP.JPG"));
    if (!writeLargePhoto(large)) {
        std::printf("the 24-megapixel photo could not be written\n");
        return 1;
    }
    std::printf("\nOne measurement of a 24-megapixel JPEG (%lld bytes).\n", (long long)QFileInfo(large).size());
    const bench::Summary measure = bench::compare(
        "measure", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const auto analysis = quorvel::RejectService::measure(large);
                r.ok = analysis.has_value();
            });
        },
        [&] {
            return bench::runCommands(
                {{{"djpeg", "-scale", "1/8", "-grayscale", "-outfile", "/dev/null", large.toStdString()}, {}}});
        });

    const bool refreshClose = refresh.ratio <= 3 && refresh.projectSeconds < 0.1;
    const bool measureClose = measure.ratio <= 1.5;
    bench::printTarget("refresh at most 3 times the unordered map pass and under 100 ms (medians)", refreshClose);
    bench::printTarget("one measurement at most 1.5 times djpeg at 1/8 in gray (median ratio)", measureClose);
    platform::Defaults::setStandard(nullptr);
    const bool all = refreshClose && measureClose && refresh.ok && measure.ok;
    std::printf("\n%s\n", all ? "all targets met" : "some targets missed");
    return 0;
}
