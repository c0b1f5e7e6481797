// The follow-up after an organize run on a large library.
//
// 1. `OrganizeFollowUp::apply` on the GUI thread: 250,000 library files in
//    500 adventures, own ratings on every fifth file, and a relocation of
//    10,000 item moves (20 adventures renamed, as 20 folder moves). Rounds
//    alternate the relocation and its inverse, so every round moves the
//    same number of paths.
//      project    apply(), until it returns
//      reference  carrying the rated paths once through the relocation's
//                 carrier (the rekeying a ratings step cannot do without)
//    Target: at most 6 frames of 16.7 ms (100 ms) on the GUI thread for
//    500,000 files, as many frames a file for another size (3 at the default).
// 2. The rewrite of a 250,000-entry fingerprint cache that `apply` hands to
//    a worker (the library's and the backup folder's caches, each of the
//    same size), timed for one cache.
//      project    FingerprintStore::update with the relocation, as the worker does it
//      reference  FingerprintStore::load plus FingerprintStore::save of the
//                 same cache, unchanged
//    Target: at most 1.5 times the reference.
//
// Run from a Release build:  bench_OrganizeFollowUp [files]   (250,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5). About a minute at the
// default; 500,000 files (40 folder moves), the earlier default, take about
// two: every apply round also waits for the worker's rewrite of both caches.
//
// Measured on the shared 2-core build machine (Release, 500,000 files):
// apply() 79 ms, 4.7 frames, against 45 ms for carrying the rated paths
// (met); the cache rewrite 6.0 s against 6.4 s for loading and saving it
// unchanged (ratio 0.94: met). The model's ratings have no library folder
// here, so writing the ratings file is not in the first figure.

#include "BenchSupport.h"
#include "QuietStores.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/OrganizeStores/OrganizeFollowUp.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "files/FingerprintCache.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace kelvast;

namespace {

class BenchProtection : public quorvel::Protection {
public:
    using Protection::Protection;
    using Protection::setBackupFolder;
};

class BenchServices : public quorvel::AppServices {
public:
    bench::QuietLibrary* library = nullptr;
    BenchProtection* protection = nullptr;
    std::unique_ptr<quorvel::VolumeMonitor> makeVolumeMonitor() override
    {
        return std::make_unique<bench::QuietMonitor>();
    }
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<bench::QuietLibrary>();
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

void waitFor(const QFuture<void>& future)
{
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    long long count = 250000;
    if (argc > 1)
        count = std::max(500LL, std::atoll(argv[1]));
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const QString folder = home.filePath(QStringLiteral("Bibliothek"));
    const QString backup = home.filePath(QStringLiteral("Sicherung"));
    QDir().mkpath(folder);
    QDir().mkpath(backup);

    // Adventures of 500 photos (1,000 for 500,000 files); every 25th of them,
    // at most 40, is renamed by the run.
    QList<LibraryFile> files;
    QList<Trip> trips;
    quorvel::Ratings::Map ratings;
    FingerprintCache cache;
    QList<OrganizeRelocation::Move> moves;
    QList<OrganizeRelocation::Move> folders;
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    files.reserve(count);
    for (long long i = 0; i < count; ++i) {
        const long long trip = i / 500;
        if (i % 500 == 0) {
            trips.append(Trip{});
            trips.last().folder = QStringLiteral("%1/Abenteuer %2").arg(2000 + trip % 25).arg(trip);
            if (trip % 25 == 3 && folders.size() < 40)
                folders.append({trips.last().folder, trips.last().folder + QStringLiteral(" neu")});
        }
        const QString name = QStringLiteral("/IMG_%1.JPG").arg(i);
        const RelativePath path = *RelativePath::make(trips.last().folder + name);
        const LibraryFile file{path, 1000000 + i % 5000, modified};
        files.append(file);
        trips.last().photos.append(file);
        if (i % 5 == 0)
            ratings.insert(path.string(), 1 + i % 5);
        cache.entries.insert(
            path.string(),
            FingerprintCache::Entry{file.size, 1'700'000'000.0, QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0'))});
        if (!folders.isEmpty() && folders.last().from == trips.last().folder)
            moves.append({path.string(), folders.last().to + name});
    }
    const OrganizeRelocation forward(moves, folders);
    const OrganizeRelocation back = forward.inverse();
    const QString support = quorvel::SupportFile::supportFolder();
    const QString libraryCache = FingerprintStore::cacheFile(support, folder);
    const QString backupCache = FingerprintStore::cacheFile(support, backup);
    const QString referenceCache = home.filePath(QStringLiteral("referenz.json"));
    cache.save(libraryCache);
    cache.save(backupCache);
    cache.save(referenceCache);

    BenchServices services;
    quorvel::AppModel model(&services);
    services.library->open(folder, files, trips);
    services.protection->setBackupFolder(backup);
    model.ratings().setOwn(ratings);
    quorvel::OrganizeFollowUp& followUp = model.followUp();
    followUp.later = [](std::chrono::milliseconds, QObject*, std::function<void()>) {};

    std::printf("Follow-up, %lld files in %lld adventures, %lld own ratings, %lld moves in %lld folders.\n", count,
                (long long)trips.size(), (long long)ratings.size(), (long long)moves.size(), (long long)folders.size());
    int round = 0;
    const bench::Summary gui = bench::compare(
        "apply() on the GUI thread", bench::rounds(),
        [&] {
            const OrganizeRelocation& relocation = round++ % 2 == 0 ? forward : back;
            quorvel::OrganizeFollowUp::Started started;
            bench::Run run = bench::measure([&](bench::Run&) { started = followUp.apply(relocation); });
            run.figure("frames", run.seconds / 0.0167);
            // The worker's rewrite and the assignment task end before the next round.
            waitFor(started.fingerprints);
            waitFor(started.assignments);
            run.ok = model.ratings().own().size() == ratings.size();
            return run;
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const OrganizeRelocation::Carrier carrier = forward.carrier();
                qsizetype moved = 0;
                QString carried;
                for (auto it = ratings.cbegin(); it != ratings.cend(); ++it)
                    moved += carrier.carry(it.key(), carried) ? 1 : 0;
                run.ok = moved == moves.size() / 5;
            });
        },
        bench::RatioUse::informationOnly);

    int cacheRound = 0;
    const bench::Summary rewrite = bench::compare(
        "fingerprint cache rewrite", bench::rounds(),
        [&] {
            const OrganizeRelocation& relocation = cacheRound++ % 2 == 0 ? forward : back;
            return bench::measure([&](bench::Run& run) {
                const OrganizeRelocation::Carrier carrier = relocation.carrier();
                qsizetype size = 0;
                FingerprintStore::update(libraryCache, [&](FingerprintCache& stored) {
                    stored.relocate([&carrier](const QString& key) { return carrier.path(key); });
                    size = stored.count();
                });
                run.ok = size == count;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const FingerprintCache loaded = FingerprintStore::load(referenceCache);
                FingerprintStore::save(loaded, referenceCache);
                run.ok = loaded.count() == count;
            });
        });

    const double frames = gui.projectSeconds / 0.0167;
    // 6 frames for a library of 500,000 files, the same time a file for another size.
    const double frameLimit = 6.0 * double(count) / 500000.0;
    std::printf("apply() on the GUI thread: %.1f frames of 16.7 ms (median)\n", frames);
    const bool quick = frames <= frameLimit;
    const bool close = rewrite.ratio <= 1.5;
    char quickText[120];
    std::snprintf(quickText, sizeof quickText,
                  "apply() at most %.1f frames (%.0f ms) on the GUI thread (6 for 500,000 files)", frameLimit,
                  frameLimit * 16.7);
    bench::printTarget(quickText, quick);
    bench::printTarget("cache rewrite at most 1.5 times loading and saving it unchanged (median ratio)", close);
    platform::Defaults::setStandard(nullptr);
    const bool all = quick && close && gui.ok && rewrite.ok;
    std::printf("\n%s\n", all ? "all targets met" : "some targets missed");
    return 0;
}
