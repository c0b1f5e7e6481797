// The smart collections' facts on a large library.
//
// 1. A pixel-size read whose every file is a cache hit (a new library
//    generation with unchanged files), through `CollectionStore`, until its
//    result has landed on the GUI thread.
//      project    readPixelSizes() of every photo, waited for
//      reference  PixelSizeCache::load of the same cache file (decoding it
//                 alone)
//    Target: at most 2 times the reference.
// 2. `AppModel::collectionContext()`, built on the GUI thread on every call,
//    with pixel sizes, ratings, copies and a OneDrive comparison known.
//      project    collectionContext()
//      reference  one pass that builds a hash set of the library's paths
//    Target: at most 5 times the reference, and under 50 ms.
//
// Run from a Release build:  bench_OrganizeStores [files]   (200,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
//
// Measured on the shared 2-core build machine under load (Release, 200,000
// photos): the cached read 2.1-3.3 s against 1.4-1.6 s for decoding the
// cache alone (median ratio 1.4-1.95: met); collectionContext() 0.38 s
// against 0.11 s for the hash set (ratio 3.2: met). The 50 ms target is
// missed: the hash set of the paths alone takes 90-180 ms here, as every
// path is hashed by its composed form.

#include "BenchSupport.h"
#include "QuietStores.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "files/PixelSizeCache.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace kelvast;

namespace {

using BenchLibrary = bench::QuietLibrary;
using bench::QuietMonitor;

class BenchProtection : public quorvel::Protection {
public:
    using Protection::Protection;
    using Protection::setCopies;
    using Protection::setLibraryInventory;
    using Protection::setOneDriveContents;
};

class BenchServices : public quorvel::AppServices {
public:
    BenchLibrary* library = nullptr;
    BenchProtection* protection = nullptr;
    std::unique_ptr<quorvel::VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<QuietMonitor>(); }
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<BenchLibrary>();
        library = made.get();
        return made;
    }
    std::unique_ptr<quorvel::Protection> makeProtection(quorvel::LibraryStore& lib, OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<BenchProtection>(lib, oneDrive);
        protection = made.get();
        return made;
    }
};

bool settle(const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(600000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    long long count = 200000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const QString folder = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(folder);

    // 400 adventures of photos; every photo has a cached pixel size.
    QList<LibraryFile> files;
    QList<Trip> trips;
    Listing inventory;
    QHash<RelativePath, qint64> copies;
    QSet<Fingerprint> oneDrive;
    PixelSizeCache cache;
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    files.reserve(count);
    for (long long i = 0; i < count; ++i) {
        if (i % 500 == 0) {
            trips.append(Trip{});
            trips.last().folder = QStringLiteral("%1/Abenteuer %2").arg(2000 + (i / 500) % 25).arg(i / 500);
        }
        const RelativePath path = *RelativePath::make(trips.last().folder + QStringLiteral("/IMG_%1.JPG").arg(i));
        const LibraryFile file{path, 1000000 + i % 5000, modified};
        files.append(file);
        trips.last().photos.append(file);
        trips.last().facts.insert(path, MediaFacts{});
        cache.store(PixelSize{6000, 4000}, file);
        const Fingerprint print(file.size, QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')));
        inventory.insert(path, print);
        copies.insert(path, i % 3);
        if (i % 2 == 0)
            oneDrive.insert(print);
    }
    const QString cacheFile = quorvel::SupportFile::url(QStringLiteral("pixelmasse"), folder);
    cache.save(cacheFile);

    BenchServices services;
    quorvel::AppModel model(&services);
    services.library->open(folder, files, trips);
    services.protection->setLibraryInventory(inventory);
    services.protection->setCopies(copies);
    services.protection->setOneDriveContents(oneDrive);
    quorvel::CollectionStore& collections = model.collections();

    std::printf("Collection facts, %lld photos in %lld adventures, every pixel size cached.\n", count,
                (long long)trips.size());
    qint64 generation = 0;
    const bench::Summary read = bench::compare(
        "pixel-size read, all cache hits", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                collections.readPixelSizes(folder, files, ++generation, true);
                run.ok = settle([&] { return !collections.isReadingSizes(); })
                    && collections.pixelSizes().size() == files.size();
                run.figure("sizes", double(collections.pixelSizes().size()));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const PixelSizeCache loaded = PixelSizeCache::load(cacheFile);
                run.ok = loaded.entries.size() == files.size();
            });
        });

    const bench::Summary context = bench::compare(
        "collectionContext()", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const CollectionContext built = model.collectionContext();
                run.ok = built.candidates.size() == files.size() && built.oneDrive
                    && built.dimensions.size() == files.size();
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                QSet<RelativePath> paths;
                paths.reserve(files.size());
                for (const LibraryFile& file : services.library->files())
                    paths.insert(file.path);
                run.ok = paths.size() == files.size();
            });
        });

    const bool readClose = read.ratio <= 2;
    const bool contextClose = context.ratio <= 5;
    const bool contextQuick = context.projectSeconds < 0.05;
    bench::printTarget("cached pixel-size read at most 2 times decoding its cache (median ratio)", readClose);
    bench::printTarget("collectionContext() at most 5 times one hash set of the paths (median ratio)", contextClose);
    bench::printTarget("collectionContext() under 50 ms", contextQuick);
    platform::Defaults::setStandard(nullptr);
    const bool all = readClose && contextClose && contextQuick && read.ok && context.ok;
    std::printf("\n%s\n", all ? "all targets met" : "some targets missed");
    return 0;
}
