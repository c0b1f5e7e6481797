// The backup step of a securing run beside the plain physical work it has
// to do, and the recording of its verified fingerprints beside one read and
// write of the cache it records them in:
//
//   bench_SecuringRun [work folder] [--full|--small]
//
// The set: 1 file of 512 MiB and 500 of 1 MiB (1 GiB) in a library folder,
// and a cache of 125,000 entries, which runs in about a minute; --full: four
// times each (1 × 2 GiB, 2,000 × 1 MiB, 500,000 entries: about three
// minutes, the earlier default); --small: a tenth of the full set.
//   backup step:  Protection::startSecuring with every file planned for the
//                 backup folder (verified copies two at a time, each proved
//                 against its planned fingerprint, the fingerprints recorded
//                 in both folders' caches), OneDrive signed out;
//   reference:    `cp -a` of the library folder, `sync`, the copies' cached
//                 pages dropped and every copy read back (`xxhsum -H2`).
//   recording:    FingerprintStore::update with FingerprintCache::record of
//                 the 500 verified files into a cache of 125,000 entries;
//   reference:    FingerprintCache::load and save of that cache once.
// Targets: the backup step at most 1.3 times its reference, the recording
// at most 2 times. Before each side the previous copies are removed and
// synced away and the library's pages dropped (not timed). Needs about
// 3 GiB free in the work folder (--full: 9 GiB; default: the system's
// temporary folder).

#include "BenchSupport.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "core/QuickXorHash.h"
#include "files/FileFingerprinter.h"
#include "files/FingerprintCache.h"
#include "files/LibraryScanner.h"
#include "platform/Defaults.h"
#include "platform/VolumeIdentity.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

namespace bench = kelvast::bench;

constexpr std::int64_t kMiB = 1024 * 1024;

class BenchLibrary : public quorvel::LibraryStore {
public:
    void open(const QString& folder)
    {
        setFolder(folder);
        setFiles(kelvast::LibraryScanner::scan(folder));
        setState(State::ready);
        setFresh(true);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

/// The controller with the backup plan a compare pass would leave.
class BenchProtection : public quorvel::Protection {
public:
    using Protection::Protection;
    using Protection::setPlan;
    using Protection::setPlannedLibrary;
};

struct Setup {
    QString library;
    QString backup;
    QString copyList;
    QList<kelvast::Transfer> transfers;
};

void prepare(const Setup& setup)
{
    QDir(setup.backup).removeRecursively();
    QDir().mkpath(setup.backup);
    QDir(quorvel::SupportFile::supportFolder() + QStringLiteral("/fingerprints")).removeRecursively();
    ::sync();
    bench::dropCachedPages(QFile::encodeName(setup.library).toStdString());
}

bench::Run backupStep(const Setup& setup, BenchLibrary& library, kelvast::OneDriveService& oneDrive)
{
    prepare(setup);
    // The backup folder as chosen earlier (choosing it now would start a compare pass).
    kelvast::platform::Defaults& defaults = kelvast::platform::Defaults::standard();
    defaults.setString(quorvel::Protection::backupFolderKey, setup.backup);
    defaults.setString(quorvel::Protection::backupVolumeKey,
                       kelvast::platform::volumeIdentity(setup.backup).value_or(QString()));
    BenchProtection protection(library, oneDrive, new quorvel::NetworkSource);
    protection.preventSleep = {};
    // Library and backup lie in one work folder on one disk; the backup's
    // stands in for another disk, as a backup must be to take copies.
    protection.sameDisk = [](const QString&, const QString&) { return false; };
    kelvast::SyncPlan plan;
    plan.transfers = setup.transfers;
    protection.setPlan(kelvast::ListingPlan::of(plan));
    protection.setPlannedLibrary(setup.library);
    return bench::measure([&](bench::Run& run) {
        protection.startSecuring(std::nullopt, std::nullopt);
        while (protection.isSecuring())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        const auto& report = protection.lastReport();
        run.ok = report && report->failed.isEmpty() && report->copied.size() == setup.transfers.size();
        if (report && !report->failed.isEmpty())
            std::fprintf(stderr, "copy failed: %s\n", qPrintable(report->failed.first().reason));
    });
}

bench::Run copyReference(const Setup& setup)
{
    prepare(setup);
    const auto start = std::chrono::steady_clock::now();
    bench::Run run = bench::runCommands({
        {{"cp", "-a", "-T", setup.library.toStdString(), setup.backup.toStdString()}, {}},
        {{"sync"}, {}},
    });
    if (run.ok) {
        bench::dropCachedPages(QFile::encodeName(setup.backup).toStdString());
        const bench::Run read = bench::runCommands(
            {{{"xargs", "-0", "-a", setup.copyList.toStdString(), "-P", "2", "-n", "100", "xxhsum", "-q", "-H2"},
              "/dev/null"}});
        run.cpuSeconds += read.cpuSeconds;
        run.peakKiB = std::max(run.peakKiB, read.peakKiB);
        run.ok = read.ok;
    }
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    QString base = QDir::tempPath();
    int share = 4;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QStringLiteral("--small"))
            share = 10;
        else if (a == QStringLiteral("--full"))
            share = 1;
        else
            base = a;
    }
    // The full set, or a share of each of its parts.
    const std::int64_t largeSize = 2048 * kMiB / share;
    const int smallCount = 2000 / share;
    const int cacheEntries = 500000 / share;
    const std::int64_t bytes = largeSize + smallCount * kMiB;

    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(base).constData(), &fs) != 0)
        return 1;
    const std::int64_t freeBytes = std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
    if (freeBytes < 2 * bytes + 1024 * kMiB) {
        std::fprintf(stderr, "not enough free space in %s\n", qPrintable(base));
        return 1;
    }
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    QTemporaryDir work(base + QStringLiteral("/securing-run-bench-XXXXXX"));
    if (!work.isValid())
        return 1;
    Setup setup;
    setup.library = work.path() + QStringLiteral("/Bibliothek");
    setup.backup = work.path() + QStringLiteral("/Sicherung");
    setup.copyList = work.path() + QStringLiteral("/copies.list");
    std::printf("writing 1 x %lld MiB and %d x 1 MiB ...\n", static_cast<long long>(largeSize / kMiB), smallCount);
    std::fflush(stdout);
    QStringList names{QStringLiteral("2026/C0001.MP4")};
    for (int i = 0; i < smallCount; ++i)
        names << QStringLiteral("2026/Alpen/DSC%1.ARW").arg(i, 5, 10, QLatin1Char('0'));
    QFile list(setup.copyList);
    if (!list.open(QIODevice::WriteOnly))
        return 1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString file = setup.library + QLatin1Char('/') + names[i];
        if (!bench::writeFile(QFile::encodeName(file).toStdString(), i == 0 ? largeSize : kMiB, std::uint64_t(i) + 1))
            return 1;
        kelvast::Transfer transfer;
        transfer.from = kelvast::Side::local;
        transfer.source = transfer.destination = *kelvast::RelativePath::make(names[i]);
        transfer.fingerprint = kelvast::FileFingerprinter::fingerprint(file);
        setup.transfers << transfer;
        list.write(QFile::encodeName(setup.backup + QLatin1Char('/') + names[i]));
        list.write(QByteArray(1, '\0'));
    }
    list.close();

    BenchLibrary library;
    library.open(setup.library);
    kelvast::OneDriveService oneDrive;
    const QString title = QStringLiteral("backup step of %1 files, %2 GiB, cold library")
                              .arg(names.size())
                              .arg(double(bytes) / double(1024 * kMiB), 0, 'f', 2);
    const bench::Summary copies = bench::compare(
        title.toStdString(), bench::rounds(), [&] { return backupStep(setup, library, oneDrive); },
        [&] { return copyReference(setup); });
    const bool copiesMet = copies.ok && copies.ratio <= 1.3;
    bench::printTarget("backup step within 1.3 times cp -a + sync + cold read-back", copiesMet);

    // The recording: the small files' verified copies (the last round left
    // them in the backup) into a cache of the set's size.
    const QString cacheFile = work.path() + QStringLiteral("/fingerprints.json");
    {
        kelvast::FingerprintCache big;
        big.volume = kelvast::platform::volumeIdentity(setup.backup);
        for (int i = 0; i < cacheEntries; ++i)
            big.entries.insert(QStringLiteral("%1/%2/IMG_%3.JPG").arg(2000 + i % 25).arg(i % 400).arg(i),
                               {2048 + i, 1.7e9 + i, kelvast::QuickXorHash::hash(QByteArray::number(i)).hex()});
        big.save(cacheFile);
    }
    std::map<QString, kelvast::Fingerprint> verified;
    for (const kelvast::Transfer& transfer : std::as_const(setup.transfers).mid(1))
        verified.emplace(setup.backup + QLatin1Char('/') + transfer.destination.string(), transfer.fingerprint);
    const bench::Summary recording = bench::compare(
        "recording " + std::to_string(verified.size()) + " fingerprints in a cache of " + std::to_string(cacheEntries),
        bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run&) {
                kelvast::FingerprintStore::update(
                    cacheFile, [&](kelvast::FingerprintCache& cache) { cache.record(verified, setup.backup); });
            });
        },
        [&] {
            return bench::measure([&](bench::Run&) { kelvast::FingerprintCache::load(cacheFile).save(cacheFile); });
        });
    const bool recordingMet = recording.ok && recording.ratio <= 2;
    bench::printTarget("recording within 2 times one read and write of the cache", recordingMet);
    kelvast::platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", copiesMet && recordingMet ? "all targets met" : "some targets missed");
    return 0;
}
