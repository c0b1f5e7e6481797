// The protection controller's counts: `recountCopies()` (which also
// evaluates the copy verdict), `updateStatus()` and `departureCheck()` for a
// library whose files all have fingerprints, against a backup inventory and
// a OneDrive inventory of the same size. The counting runs on a pool
// thread; the GUI thread only takes the values and assigns the result.
// Every round counts freshly read inventories (two versions of each place
// take turns), so no set of an earlier round is reused.
//
//   project    from the calls until the counts are assigned (wall time);
//              "GUI thread seconds" is the GUI thread's own CPU time in the
//              calls and in assigning the result
//   reference  one hash set of all fingerprints of the three places (the
//              least any count by content has to do)
//
// Run from a Release build:  bench_ProtectionRecount [files]   (500,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
//
// Measured on the shared build machine under load from other builds
// (Release, 500,000 files, 5 rounds): GUI thread 0.07 to 0.10 s (target
// met); until the counts are assigned 4.8 s against 1.5 s for the floor,
// median ratio 3.2 to 3.5 with single rounds from 1.4 to 3.7 (target of
// 3 missed; the floor itself takes longer than 0.3 s here).

#include "BenchSupport.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "core/RelativePath.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <ctime>

#include <cstdio>
#include <cstdlib>

using namespace kelvast;

namespace {

class BenchLibrary : public quorvel::LibraryStore {
public:
    void open(const QString& folder, QList<LibraryFile> files)
    {
        setFolder(folder);
        setFiles(std::move(files));
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchOneDrive : public OneDriveService {
public:
    BenchOneDrive() { m_state = State::connected; }
};

class BenchProtection : public quorvel::Protection {
public:
    using Protection::Protection;
    using Protection::setBackupInventory;
    using Protection::setDrive;
    using Protection::setLibraryInventory;
};

double threadCpuSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

Fingerprint printOf(long long content, qint64 size)
{
    return Fingerprint(size, QStringLiteral("%1").arg(content, 40, 16, QLatin1Char('0')));
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    long long count = 500000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    QTemporaryDir dir;
    platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);

    // The library; the backup holds every second file's content (under other
    // names), OneDrive every third one's plus contents of its own.
    QList<LibraryFile> files;
    Listing library;
    Listing backup;
    RemoteInventory drive;
    files.reserve(count);
    library.reserve(count);
    backup.reserve(count);
    drive.inventory.reserve(count);
    for (long long i = 0; i < count; ++i) {
        const qint64 size = 1000000 + (i % 5000) * 1000;
        const RelativePath path =
            *RelativePath::make(QStringLiteral("%1/%2/IMG_%3.JPG").arg(2000 + i % 25).arg(i % 400).arg(i));
        files.append(LibraryFile{path, size, {}});
        library.insert(path, printOf(i, size));
        const RelativePath elsewhere = *RelativePath::make(QStringLiteral("Kopie/%1.jpg").arg(i));
        backup.insert(elsewhere, i % 2 == 0 ? printOf(i, size) : printOf(count + i, size));
        drive.inventory.insert(elsewhere, i % 3 == 0 ? printOf(i, size) : printOf(3 * count + i, size));
    }
    // A second reading of each place that differs in one file.
    Listing backupAgain = backup;
    backupAgain.insert(*RelativePath::make(QStringLiteral("Kopie/neu.jpg")), printOf(7 * count, 1234));
    RemoteInventory driveAgain = drive;
    driveAgain.inventory.insert(*RelativePath::make(QStringLiteral("Kopie/neu.jpg")), printOf(9 * count, 1234));
    BenchLibrary store;
    store.open(QStringLiteral("/media/bench/SSD/Bibliothek"), files);
    BenchOneDrive oneDrive;
    BenchProtection protection(store, oneDrive);
    protection.setLibraryInventory(library);
    protection.setBackupInventory(backup);
    protection.setDrive(drive);

    std::printf("Protection counts, %lld library files, backup and OneDrive inventories of %lld entries.\n", count,
                count);
    long long singles = 0;
    int round = 0;
    const bench::Summary summary = bench::compare(
        "recount", bench::rounds(),
        [&] {
            // As after a compare pass: the places were read again.
            const bool again = ++round % 2 == 1;
            protection.setBackupInventory(again ? backupAgain : backup);
            protection.setDrive(again ? driveAgain : drive);
            return bench::measure([&](bench::Run& run) {
                const double gui0 = threadCpuSeconds();
                protection.recountCopies();
                protection.updateStatus();
                (void)protection.departureCheck();
                double gui = threadCpuSeconds() - gui0;
                QThreadPool::globalInstance()->waitForDone();
                const double gui1 = threadCpuSeconds();
                while (protection.isCounting())
                    QCoreApplication::processEvents();
                gui += threadCpuSeconds() - gui1;
                const auto check = protection.departureCheck();
                singles = check ? check->singleFiles : -1;
                run.figure("GUI thread seconds", gui);
                run.figure("single files", double(singles));
            });
        },
        [&] {
            return bench::measure([&](bench::Run&) {
                QSet<Fingerprint> all;
                all.reserve(3 * count);
                for (const Fingerprint& print : library)
                    all.insert(print);
                for (const Fingerprint& print : backup)
                    all.insert(print);
                for (const Fingerprint& print : drive.inventory)
                    all.insert(print);
                if (all.isEmpty() && count > 0)
                    std::abort();
            });
        });
    const bool quick = summary.figure("GUI thread seconds") < 0.3;
    const bool close = summary.ratio <= 3;
    bench::printTarget("under 0.3 s on the GUI thread", quick);
    bench::printTarget("at most 3 times one hash set of all fingerprints (median ratio)", close);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", quick && close && summary.ok ? "all targets met" : "some targets missed");
    return 0;
}
