// The protection controller's counts on the GUI thread: `recountCopies()`
// (which also evaluates the copy verdict) and `departureCheck()` for a
// library whose files all have fingerprints, against a backup inventory and
// a OneDrive inventory of the same size.
//
//   project    recountCopies() + updateStatus() + departureCheck()
//   reference  one hash set of all fingerprints of the three places (the
//              least any count by content has to do)
//
// Run from a Release build:  bench_ProtectionRecount [files]   (500,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
//
// Measured on the shared 2-core build machine (Release, 500,000 files):
// project 4.0 s, reference 1.19 s, median ratio 3.3, peaks 765 / 736 MiB.
// Both targets (3 times the floor, under 0.3 s) are missed; the floor
// itself takes longer than 0.3 s here.

#include "BenchSupport.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "core/RelativePath.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>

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
    const bench::Summary summary = bench::compare(
        "recount", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                protection.recountCopies();
                protection.updateStatus();
                const auto check = protection.departureCheck();
                singles = check ? check->singleFiles : -1;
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
    const bool quick = summary.projectSeconds < 0.3;
    const bool close = summary.ratio <= 3;
    bench::printTarget("under 0.3 s", quick);
    bench::printTarget("at most 3 times one hash set of all fingerprints (median ratio)", close);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", quick && close && summary.ok ? "all targets met" : "some targets missed");
    return 0;
}
