// The export watch's check over export folders whose files are all seen.
//
//      project    ExportWatchStore::check over 4 watched folders holding
//                 10,000 exported photos in subfolders, every one in the
//                 seen book: listing, one stat per file, nothing new
//      reference  find <folders> -maxdepth 2 -type f -printf '%s %T@\n'
//                 to /dev/null on the same tree (package findutils)
//    Target: at most 1.5 times the reference (median ratio).
//
// Run from a Release build:  bench_ExportWatch
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace kelvast;

namespace {

// The three counts multiply to 4 × 25 × 100 = 10,000, the number written out in the target text at
// the end of main; changing one means changing that text too.
constexpr int folderCount = 4;
constexpr int subfoldersPerFolder = 25;
constexpr int filesPerSubfolder = 100;

// Stands in for a library that was read: `ready` sets the protected state by hand, and the empty
// overrides keep a refresh or access check from changing it.
class BenchLibrary : public quorvel::LibraryStore {
public:
    void ready(const QString& folder)
    {
        m_folder = folder;
        m_state = State::ready;
    }
    void refresh() override {}
    void recheckAccess() override {}
};

// With `refresh` empty, the ready flag set by hand is all this store reports; no edited files are
// gathered during a check.
class BenchEdited : public quorvel::EditedStore {
public:
    void refresh(const QString&, const QList<LibraryFile>&, const QList<Trip>&, qint64) override {}
    void makeReady() { m_isReady = true; }
};

class BenchModel : public QObject, public quorvel::ExportWatchModel {
public:
    QObject* exportWatchModelObject() override { return this; }
    quorvel::LibraryStore& library() override { return libraryStore; }
    quorvel::Protection& protection() override { return protectionStore; }
    quorvel::EditedStore& edited() override { return editedStore; }
    quorvel::WorkflowStore& workflow() override { return workflowStore; }
    quorvel::AssignmentService& assignments() override { return service; }
    void showToast(const QString&, const QString&, bool) override {}

    // Declaration order matters from here on: `protectionStore` is built from references to
    // `libraryStore` and `oneDrive`, so both have to stand above it, and they are destroyed after
    // it.
    BenchLibrary libraryStore;
    OneDriveService oneDrive;
    quorvel::Protection protectionStore{libraryStore, oneDrive};
    BenchEdited editedStore;
    quorvel::WorkflowStore workflowStore;
    quorvel::AssignmentService service;
};

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    // Declared before the defaults, the model and the watch, so the temporary home is removed only
    // after all of them are gone.
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    if (!quorvel::SupportFile::instanceLock()) {
        std::printf("no instance lock: nothing can be saved\n");
        return 1;
    }
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);

    // The export folders: subfolders of finished exports, a few bytes each
    // (only their names and stats are read).
    QStringList folders;
    QVariantList stored;
    // Collects the same folders as `stored`, so find walks exactly the tree the watch is given.
    // The paths go in first because find expects its starting points ahead of its tests and
    // actions.
    std::vector<std::string> findCommand{"find"};
    for (int f = 0; f < folderCount; ++f) {
        const QString folder = home.filePath(QStringLiteral("Exporte %1").arg(f));
        folders.append(folder);
        stored.append(folder);
        findCommand.push_back(folder.toStdString());
        for (int s = 0; s < subfoldersPerFolder; ++s) {
            const QString sub = folder + QStringLiteral("/Serie %1").arg(s, 2, 10, QLatin1Char('0'));
            QDir().mkpath(sub);
            for (int i = 0; i < filesPerSubfolder; ++i) {
                QFile file(sub + QStringLiteral("/Export_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
                // The content is a number unique to each file: folder 3, subfolder 24, file 99
                // gives 324099. That holds while a subfolder has at most 1,000 files and a folder
                // at most 100 subfolders. Sizes run from 1 to 6 bytes.
                if (!file.open(QIODevice::WriteOnly)
                    || file.write(QByteArray::number(f * 100000 + s * 1000 + i)) <= 0) {
                    std::printf("an export could not be written\n");
                    return 1;
                }
            }
        }
    }
    // Depth counts from each export folder as 0: the series subfolders are 1 and the photos 2, so
    // `-maxdepth 2` still reaches every file.
    for (const char* arg : {"-maxdepth", "2", "-type", "f", "-printf", "%s %T@\n"})
        findCommand.emplace_back(arg);
    defaults.setArray(quorvel::ExportWatchStore::foldersKey(), stored);

    BenchModel model;
    model.libraryStore.ready(library);
    model.editedStore.makeReady();
    // Readers that read nothing: the first check only fills the seen book.
    quorvel::ExportWatchStore::Readers readers;
    readers.signals_ = [](const QString&) { return EditSignals{}; };
    readers.hash = [](const QString&) { return std::optional<PerceptualHash>(); };
    readers.digest = [](const QString&) { return std::optional<QString>(); };
    readers.pixels = [](const QString&) { return std::optional<PixelSize>(); };
    readers.captured = [](const QString&) { return std::optional<QDateTime>(); };
    readers.duration = [](const QString&) { return std::optional<double>(); };
    // The watch's clock stands still one hour ahead, captured by value. Files written a moment ago
    // thus look about an hour old to it, and the time is the same in every round.
    const QDateTime later = QDateTime::currentDateTimeUtc().addSecs(3600);
    quorvel::ExportWatchStore watch(readers, [later] { return later; });
    watch.start(&model);
    // Starts one check and turns the event loop until its future is finished, so that calls queued
    // to this thread can run meanwhile; blocking on the future here would hold them up.
    const auto runCheck = [&] {
        const QFuture<void> done = watch.check();
        while (!done.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    };
    runCheck();
    // The cast comes first, so the product is computed as qsizetype. The first, untimed check has
    // to have recorded exactly this many files; otherwise the rounds would time the taking in of
    // new files, and the program ends with 1.
    const qsizetype total = qsizetype(folderCount) * subfoldersPerFolder * filesPerSubfolder;
    if (watch.seen().files.size() != total) {
        std::printf("the first check saw %lld of %lld files\n", (long long)watch.seen().files.size(), (long long)total);
        return 1;
    }

    std::printf("Export watch: a check over %d folders with %lld seen files.\n", folderCount, (long long)total);
    const bench::Summary check = bench::compare(
        "check of seen files", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                runCheck();
                // A round counts only if the seen book kept its size and no check is still running
                // when the future has finished.
                r.ok = watch.seen().files.size() == total && !watch.isChecking();
            });
        },
        [&] {
            return bench::runCommands({{findCommand, "/dev/null"}});
        });

    // A failed round voids the result whatever the ratio. With both sides sound, 0.06 s against
    // 0.04 s just meets the target and 0.07 s (1.75) misses it. The outcome is only printed: the
    // exit code stays 0.
    const bool met = check.ok && check.ratio <= 1.5;
    bench::printTarget("a check of 10,000 seen files at most 1.5 times find -printf of them (median ratio)", met);
    // `defaults` is a local of main, so the global pointer to it is cleared before the object
    // goes.
    platform::Defaults::setStandard(nullptr);
    return 0;
}
