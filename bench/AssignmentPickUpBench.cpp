// The version pick-up of a reload of the personal assignments: 500
// assignments in progress whose edited folders exist in a local export
// folder with their recorded versions (so nothing new is written, as on
// most reloads), beside `find` reading the same folders.
//   reload:  loading the store (its records written a few seconds before, so
//            each is checked by its file status and taken from the memory of
//            the last load), then listing each edited folder off the GUI
//            thread, one after the other, and looking for new versions
//   find:    one `find` run over the store's record folder, printing each
//            record's time and size (a status read, as the reload's check),
//            and over the 500 folders, printing their names
// Run from a Release build:  bench_AssignmentPickUp [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "AssignmentSamples.h"

#include "Quorvel/Assignments/AssignmentService.h"

#include "tasks/AssignmentRepository.h"
#include "tasks/LocalMetadataStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

/// The service with the benchmark's export folder.
class PickUpService : public quorvel::AssignmentService {
public:
    std::optional<QString> exportFolder() const override { return exports; }
    std::optional<QString> exports;
};

/// Serves events until the future is done.
void serveUntil(const QFuture<void>& future)
{
    QEventLoop loop;
    QFutureWatcher<void> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;

    QTemporaryDir dir;
    const QString library = dir.path() + QStringLiteral("/Bibliothek");
    const QString exports = dir.path() + QStringLiteral("/Export");
    QDir().mkpath(library);
    const AssignmentRepository repository = AssignmentRepository::solo(
        std::make_shared<LocalMetadataStore>(quorvel::AssignmentService::soloRootFor(library)));
    const QString soloRoot = quorvel::AssignmentService::soloRootFor(library);
    std::vector<std::string> editedFolders;
    QString recordFolder;
    for (int i = 0; i < count; ++i) {
        Assignment a = bench::makeAssignment(i);
        a.folder = QStringLiteral("Auftrag %1").arg(i);
        repository.create(a);
        if (recordFolder.isEmpty())
            recordFolder = QFileInfo(soloRoot + u'/' + repository.file(a.id)).absolutePath();
        const QString folder = exports + u'/' + a.folder;
        QDir().mkpath(folder);
        for (const AssignmentVersion& version : a.versions) {
            QFile file(folder + u'/' + version.file);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write("bild");
        }
        editedFolders.push_back(QFile::encodeName(folder).toStdString());
    }
    // find RECORDS EDITED… -mindepth 1 -maxdepth 1
    //      ( -path 'RECORDS/*' -printf '%T@ %s %p\n' ) -o -print
    const std::string records = QFile::encodeName(recordFolder).toStdString();
    std::vector<std::string> findArgs{"find", records};
    findArgs.insert(findArgs.end(), editedFolders.begin(), editedFolders.end());
    for (const char* word : {"-mindepth", "1", "-maxdepth", "1", "(", "-path"})
        findArgs.push_back(word);
    findArgs.push_back(records + "/*");
    for (const char* word : {"-printf", "%T@ %s %p\n", ")", "-o", "-print"})
        findArgs.push_back(word);
    std::printf("Version pick-up: a reload of %d personal assignments in progress whose edited folders\n"
                "exist in a local export folder, beside find reading the record folder and listing the same\n"
                "folders.\n",
                count);

    // A reload finds records written some time before, not within the file
    // system's clock tick: the records are left alone as long as the store
    // needs to trust their file times.
    QThread::msleep(2100);
    PickUpService service;
    service.exports = exports;
    service.setLibrary(library);
    QCoreApplication::processEvents();
    serveUntil(service.reload(quorvel::AssignmentScope::solo()));

    const bench::Summary summary = bench::compare(
        "reload with version pick-up", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                serveUntil(service.reload(quorvel::AssignmentScope::solo()));
                run.ok = service.entries().size() == count;
                for (const quorvel::AssignmentEntry& entry : service.entries())
                    run.ok = run.ok && entry.assignment.versions.size() == 2;
            });
        },
        [&] {
            return bench::runCommands({{findArgs, "/dev/null"}});
        });
    bench::printTarget("reload with version pick-up at most 2 times find (median)", summary.ok && summary.ratio <= 2.0);
    return 0;
}
