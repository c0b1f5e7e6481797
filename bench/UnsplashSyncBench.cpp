// The originals scan of a second Unsplash sync: `UnsplashService::
// indexOriginals` over 50,000 photo files that the original index already
// knows, unchanged since (the call a sync makes on the pool), beside a plain
// `stat` of the same 50,000 files (the floor: a scan must at least learn
// that the files are still what they were).
//
// The files lie in a temporary folder; the index is written beforehand
// with an entry per file at its listed size and date, most with a pixel
// size and hash (three quarters of the files have the size of some
// Unsplash photo, as a library of one camera has). 300 Unsplash photos.
// Both run in this process on one thread, interleaved; the median ratio
// decides. Run from a Release build:  bench_UnsplashSync
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/UnsplashService/UnsplashService.h"
#include "core/LibraryFile.h"
#include "unsplash/UnsplashHash.h"
#include "unsplash/UnsplashOriginalIndex.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cstdio>
#include <random>

namespace {

using namespace kelvast;
using namespace kelvast::unsplash;

constexpr int kFiles = 50'000;
constexpr int kPhotos = 300;

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    const QString library = folder.filePath(QStringLiteral("Bibliothek"));
    std::mt19937_64 random(46103);
    const QList<PixelSize> cameras{{6000, 4000}, {4000, 6000}, {7952, 5304}, {5304, 7952}};

    quorvel::UnsplashService::OriginalsInput input;
    input.libraryFolder = library;
    input.indexFile = folder.filePath(QStringLiteral("unsplash-originale.json"));
    UnsplashOriginalIndex index;
    std::vector<std::string> paths;
    paths.reserve(kFiles);
    for (int i = 0; i < kFiles; ++i) {
        const QString relative =
            QStringLiteral("%1 Reise %2/DSC%3.ARW").arg(2015 + i % 10).arg(i % 250).arg(i, 5, 10, QLatin1Char('0'));
        const QString file = library + QLatin1Char('/') + relative;
        if (i < 250)
            QDir().mkpath(QFileInfo(file).absolutePath());
        QFile made(file);
        if (!made.open(QIODevice::WriteOnly) || made.write(QByteArray(int(64 + i % 512), 'x')) < 0) {
            std::printf("could not write %s\n", qPrintable(file));
            return 1;
        }
        made.close();
        const QFileInfo info(file);
        const LibraryFile listed{*RelativePath::make(relative), info.size(), info.lastModified().toUTC()};
        input.candidates.append(listed);
        paths.push_back(QFile::encodeName(file).toStdString());
        UnsplashOriginalIndex::Entry entry{listed.size, listed.modified, std::nullopt, std::nullopt};
        if (random() % 20 != 0) {
            entry.pixels = random() % 4 != 0 ? cameras[qsizetype(random() % 4)]
                                             : PixelSize{qint64(800 + random() % 5000), qint64(800 + random() % 5000)};
            entry.hash = UnsplashHash{random()}.hexString();
        }
        index.store(entry, listed);
    }
    for (int i = 0; i < kPhotos; ++i) {
        const PixelSize size = i % 3 == 0 ? PixelSize{qint64(1000 + random() % 5000), qint64(1000 + random() % 5000)}
                                          : cameras[qsizetype(random() % 4)];
        input.sizes.insert(size);
        input.ratios.append(double(size.width) / double(size.height));
    }
    index.save(input.indexFile);
    const QByteArray before = [&] {
        QFile file(input.indexFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    quorvel::UnsplashService::IndexCounts counts;
    const auto check = quorvel::UnsplashService::indexOriginals(input, {}, &counts);
    std::printf(
        "Unsplash originals scan: %d indexed, unchanged files, %d Unsplash photos: %lld reused, %lld measured,\n"
        "%lld hashed, %lld handed to the matcher; beside a stat of every file.\n",
        kFiles, kPhotos, qlonglong(counts.reused), qlonglong(counts.measured), qlonglong(counts.hashed),
        qlonglong(check.size()));
    if (counts.reused != kFiles || counts.measured != 0 || counts.hashed != 0) {
        std::printf("the second run was not a second run\n");
        return 1;
    }

    // How much of it is reading the index file alone (the format's part).
    std::vector<double> loads;
    for (int i = 0; i < 5; ++i)
        loads.push_back(bench::timeMs([&] { (void)UnsplashOriginalIndex::load(input.indexFile); }));
    std::printf("reading the index file alone (%lld bytes): %.1f ms (median of 5)\n",
                qlonglong(QFileInfo(input.indexFile).size()), bench::median(loads));

    const bench::Summary summary = bench::compare(
        "second originals scan of 50,000 files", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                quorvel::UnsplashService::IndexCounts round;
                const auto originals = quorvel::UnsplashService::indexOriginals(input, {}, &round);
                run.ok = originals == check && round.reused == kFiles;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                qint64 bytes = 0;
                struct stat info {};
                for (const std::string& path : paths) {
                    if (::stat(path.c_str(), &info) != 0) {
                        run.ok = false;
                        return;
                    }
                    bytes += info.st_size;
                }
                run.ok = bytes > 0;
            });
        });
    QFile after(input.indexFile);
    const bool kept = after.open(QIODevice::ReadOnly) && after.readAll() == before;
    bench::printTarget("the index of unchanged files is left as it was", kept);
    bench::printTarget("a second scan at most 2 times a stat of every file (median ratio)", summary.ratio <= 2.0);
    return 0;
}
