// The protection controller's compare pass over a library and a backup
// folder of the same number of small files (the backup holds every file of
// the library under another name), OneDrive signed out.
//
//   warm   a pass with nothing changed and both fingerprint caches full,
//          against  find <library> <backup> -printf '%s %T@ %p\n'
//   cold   a pass with both caches removed (every file is read), against
//          find <library> <backup> -type f -print0 | xargs -0 -P3 sha1sum
//
// Targets: warm at most 2 times, cold at most 1.2 times its reference.
// The page cache is warm for both sides (every round reads the same files).
//
// Measured on the shared build machine (Release): at 20,000 files each
// (3 rounds) warm 1.02 s against find's 0.26 s, ratio 3.95, while every
// pass decoded both cache files; cold 3.96 s against 8.7 s, ratio 0.40.
// With the decoded caches kept in memory, at 200,000 files each (5 rounds)
// warm 3.16 s against 2.76 s, ratio 1.20 (docs/performance.md).
//
// The default of 20,000 files per tree models a library of a few years'
// recordings with its backup disk and finishes within 2 minutes here (5
// rounds); 200,000, a large library, takes about ten.
//
// Run from a Release build:  bench_ComparePass [files]   (20,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "files/LibraryScanner.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace kelvast;

namespace {

class BenchLibrary : public quorvel::LibraryStore {
public:
    void open(const QString& folder)
    {
        setFolder(folder);
        setFiles(LibraryScanner::scan(folder));
        setState(State::ready);
        setFresh(true);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

bool writeTree(const QString& root, long long count, bool renamed)
{
    for (long long i = 0; i < count; ++i) {
        const QString folder = root + QStringLiteral("/%1/%2").arg(2000 + i % 20).arg(i % 200);
        if (i < 4000 && !QDir().mkpath(folder))
            return false;
        QFile file(folder + (renamed ? QStringLiteral("/Kopie_%1.jpg") : QStringLiteral("/IMG_%1.JPG")).arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // 2 to 6 KiB of content of its own.
        QByteArray bytes(2048 + (i % 5) * 1024, char('a' + i % 26));
        std::memcpy(bytes.data(), &i, sizeof i);
        file.write(bytes);
    }
    return true;
}

void runPass(quorvel::Protection& protection)
{
    protection.startCompare();
    while (protection.isBusy() || protection.isCounting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir dir;
    bench::useHome(dir.path().toStdString());
    QCoreApplication app(argc, argv);
    long long count = 20000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);

    const QString library = dir.filePath(QStringLiteral("Bibliothek"));
    const QString backup = dir.filePath(QStringLiteral("Sicherung"));
    std::printf("Compare pass, library and backup of %lld files each.\n", count);
    if (!writeTree(library, count, false) || !writeTree(backup, count, true)) {
        std::printf("could not write the trees\n");
        return 1;
    }
    BenchLibrary store;
    store.open(library);
    OneDriveService oneDrive;
    quorvel::Protection protection(store, oneDrive);
    protection.preventSleep = {};
    // Both trees lie in one temporary folder on one disk; the backup's stands
    // in for another disk, as a backup must be to count as a second copy.
    protection.sameDisk = [](const QString&, const QString&) { return false; };
    protection.chooseBackupFolder(backup); // starts the first pass, which fills the caches
    while (protection.isBusy() || protection.isCounting())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (!protection.copies() || protection.status().verdict != CopyStatus::Verdict::safe) {
        std::printf("the first pass did not count every file twice\n");
        return 1;
    }
    const std::string libraryPath = library.toStdString();
    const std::string backupPath = backup.toStdString();
    const QString caches = quorvel::SupportFile::supportFolder() + QStringLiteral("/fingerprints");

    const bench::Summary warm = bench::compare(
        "warm pass", bench::rounds(), [&] { return bench::measure([&](bench::Run&) { runPass(protection); }); },
        [&] {
            return bench::runCommands(
                {{{"/usr/bin/find", libraryPath, backupPath, "-printf", "%s %T@ %p\\n"}, "/dev/null"}});
        });
    const bench::Summary cold = bench::compare(
        "cold pass", bench::rounds(),
        [&] {
            QDir(caches).removeRecursively();
            return bench::measure([&](bench::Run&) { runPass(protection); });
        },
        [&] {
            return bench::runCommands({{{"/bin/sh", "-c",
                                         "find '" + libraryPath + "' '" + backupPath
                                             + "' -type f -print0 | xargs -0 -P3 -n 200 sha1sum > /dev/null"},
                                        ""}});
        });
    const bool warmMet = warm.ratio <= 2;
    const bool coldMet = cold.ratio <= 1.2;
    bench::printTarget("warm pass at most 2 times find (median ratio)", warmMet);
    bench::printTarget("cold pass at most 1.2 times find | xargs -P3 sha1sum (median ratio)", coldMet);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", warmMet && coldMet && warm.ok && cold.ok ? "all targets met" : "some targets missed");
    return 0;
}
