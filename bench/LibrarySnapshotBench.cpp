// The library store with a library of 250,000 files (400 files per
// adventure, every other one a photo with cached capture metadata):
//   start:  the store is made with a stored library folder and reads its
//           snapshot (decode, metadata lookups from the cache, adventures)
//           on the pool until it is shown, against `jq -c . <snapshot> > /dev/null`;
//           interleaved rounds, the median ratio decides;
//   apply:  a scan result (one file more) is swapped in on the GUI thread,
//           measured from the first property signal of the apply to its last.
// Run from a Release build:  bench_LibrarySnapshot [files]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5). About a minute at the
// default; 500,000 files, the earlier default, take about two. The start's
// time limit is 1 s for 500,000 files, scaled by the number of files.

#include "BenchSupport.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "files/MetadataCache.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace kelvast;
using quorvel::LibraryStore;

QList<LibraryFile> generatedLibrary(qsizetype count)
{
    const QDateTime base = QDateTime(QDate(2018, 1, 1), QTime(9, 0), Qt::UTC);
    QList<LibraryFile> files;
    files.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype trip = i / 400;
        const QString year = QString::number(2018 + trip % 9);
        const QString name = i % 2 == 0 ? QStringLiteral("DSC%1.ARW").arg(i, 7, 10, QLatin1Char('0'))
                                        : QStringLiteral("C%1.MP4").arg(i, 7, 10, QLatin1Char('0'));
        const QString path = year + QStringLiteral("/Reise %1/Tag %2/").arg(trip).arg(i / 50 % 8) + name;
        files.append(LibraryFile{*RelativePath::make(path), 1'000'000 + i,
                                 base.addSecs(qint64(trip) * 86400 * 7 + i % 400 * 60)});
    }
    return files;
}

MetadataCache generatedCache(const QList<LibraryFile>& files)
{
    MetadataCache cache;
    for (qsizetype i = 0; i < files.size(); i += 2) {
        const LibraryFile& file = files.at(i);
        MediaMetadata metadata;
        metadata.captured = file.modified;
        metadata.make = QStringLiteral("SONY");
        metadata.model = QStringLiteral("ILCE-7M4");
        cache.entries.insert(file.path.string(), {file.size, json::secondsSince1970(*file.modified), metadata});
    }
    return cache;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const qsizetype count = argc > 1 ? std::max<qsizetype>(1, qsizetype(std::atoll(argv[1]))) : 250'000;
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    kelvast::platform::Defaults defaults(home.path() + QStringLiteral("/defaults.json"));
    kelvast::platform::Defaults::setStandard(&defaults);

    const QString library = home.path() + QStringLiteral("/Bibliothek");
    QDir().mkpath(library);
    defaults.setString(LibraryStore::folderKey(), library);
    // The library's disk as choosing the folder records it: without it the
    // store takes the folder for a disk that is not there and never scans.
    defaults.setString(LibraryStore::volumeKey(), kelvast::VolumeCheck::identityOf(library).value_or(QString()));

    const QList<LibraryFile> files = generatedLibrary(count);
    const QString snapshotFile = LibraryStore::snapshotFile(library);
    if (!quorvel::SupportFile::saveBytes(LibraryStore::Snapshot{library, files}.encode(), snapshotFile)) {
        std::fprintf(stderr, "cannot write the snapshot\n");
        return 1;
    }
    generatedCache(files).save(LibraryStore::metadataFile(library));
    std::printf("Library store with %lld files; snapshot %.1f MiB.\n"
                "start: the store reads its snapshot (decode, cached metadata, adventures) on the GUI thread.\n"
                "reference: jq -c . <snapshot> > /dev/null\n",
                static_cast<long long>(count), double(QFileInfo(snapshotFile).size()) / 1048576.0);

    {
        // Where the start's time goes, once.
        using Clock = std::chrono::steady_clock;
        const auto ms = [](Clock::time_point from) {
            return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
        };
        auto at = Clock::now();
        QFile file(snapshotFile);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        const double readMs = ms(at);
        at = Clock::now();
        const LibraryStore::Snapshot snapshot = LibraryStore::Snapshot::decode(bytes);
        const double decodeMs = ms(at);
        at = Clock::now();
        const MetadataCache cache = MetadataCache::load(LibraryStore::metadataFile(library));
        const double cacheMs = ms(at);
        at = Clock::now();
        LibraryStore::Metadata metadata;
        for (const LibraryFile& file : snapshot.files)
            if (auto known = cache.cached(file.path, file.size, file.modified))
                metadata.insert(file.path, *known);
        const double lookupMs = ms(at);
        at = Clock::now();
        const QList<Trip> trips = TripCatalog::trips(snapshot.files, metadata);
        const double tripsMs = ms(at);
        std::printf("phases one after the other: read %.0f ms, decode %.0f ms, cache load %.0f ms (the store reads "
                    "it beside the decode), lookups %.0f ms, adventures %.0f ms\n",
                    readMs, decodeMs, cacheMs, lookupMs, tripsMs);
    }

    LibraryStore::Environment environment = LibraryStore::Environment::standard();
    environment.arrangementFile = home.path() + QStringLiteral("/arrangement.json");

    const int rounds = bench::rounds();
    qsizetype trips = 0;
    const bench::Summary start = bench::compare(
        "start from the snapshot", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                LibraryStore store(environment);
                // Read on the pool; the store has it once it arrived.
                // Asleep between events, as the program: polling would take a
                // core from the pool that reads.
                while (store.isLoadingSnapshot())
                    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
                run.ok = store.files().size() == count && store.generation() == 1;
                trips = store.trips().size();
                run.figure("metadata", double(store.metadata().size()));
            });
        },
        [&] {
            return bench::runCommands({{{"jq", "-c", ".", snapshotFile.toStdString()}, "/dev/null"}});
        });
    std::printf("  %lld adventures, %.0f files with cached metadata\n", static_cast<long long>(trips),
                start.figure("metadata"));

    // Applying a scan result: the list shown is the snapshot's, the scan finds one file more.
    QList<LibraryFile> scanned = files;
    scanned.append(LibraryFile{*RelativePath::make(QStringLiteral("2026/Neu/A.JPG")), 1, std::nullopt});
    environment.list = [scanned](const QString&, const std::optional<QString>&) {
        return LibraryScanner::Scan{scanned, {}};
    };
    std::vector<double> applyMs;
    bool applied = true;
    for (int round = 0; round < rounds; ++round) {
        LibraryStore store(environment);
        while (store.isLoadingSnapshot())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        using Clock = std::chrono::steady_clock;
        Clock::time_point first;
        Clock::time_point last;
        QObject::connect(&store, &LibraryStore::isRefreshingChanged, [&] {
            if (!store.isRefreshing())
                first = Clock::now();
        });
        QObject::connect(&store, &LibraryStore::metadataProgressChanged, [&] {
            if (last == Clock::time_point{})
                last = Clock::now();
        });
        store.refresh();
        QElapsedTimer waited;
        waited.start();
        while (store.generation() != 2 && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (store.generation() != 2 || first == Clock::time_point{} || last == Clock::time_point{}) {
            std::printf("  apply round %d: the scan result was not applied within 60 s\n", round + 1);
            applied = false;
            break;
        }
        const double ms = std::chrono::duration<double, std::milli>(last - first).count();
        std::printf("  apply round %d: %.2f ms\n", round + 1, ms);
        applyMs.push_back(ms);
    }
    const double applyMedian = bench::median(applyMs);
    std::printf("apply a scan result: median %.2f ms\n", applyMedian);

    const bool asFast = start.ratio <= 1.0;
    // 1 s for a library of 500,000 files, the same time a file for another size.
    const double startLimit = double(count) / 500'000.0;
    const bool inTime = start.projectSeconds < startLimit;
    const bool applyFast = applied && applyMedian < 50.0;
    bench::printTarget("start at most as long as jq (median ratio)", asFast);
    char startText[120];
    std::snprintf(startText, sizeof startText, "start under %.2f s (1 s for 500,000 files)", startLimit);
    bench::printTarget(startText, inTime);
    bench::printTarget("applying a scan result under 50 ms", applyFast);
    std::printf("\n%s\n", asFast && inTime && applyFast && start.ok ? "all targets met" : "some targets missed");
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
