// The version pick-up of a reload of the personal assignments: 500
// assignments in progress whose edited folders exist in a local export
// folder with their recorded versions (so nothing new is written, as on
// most reloads), beside `ls` listing the same 500 folders.
//   reload:  loading the store (its records written a few seconds before),
//            then listing each edited folder off the GUI thread, one after
//            the other, and looking for new versions
//   ls:      one `ls -1` run over the 500 folders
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
    const AssignmentRepository repository =
        AssignmentRepository::solo(std::make_shared<LocalMetadataStore>(quorvel::AssignmentService::soloRootFor(library)));
    std::vector<std::string> lsArgs{"ls", "-1"};
    for (int i = 0; i < count; ++i) {
        Assignment a = bench::makeAssignment(i);
        a.folder = QStringLiteral("Auftrag %1").arg(i);
        repository.create(a);
        const QString folder = exports + u'/' + a.folder;
        QDir().mkpath(folder);
        for (const AssignmentVersion& version : a.versions) {
            QFile file(folder + u'/' + version.file);
            if (!file.open(QIODevice::WriteOnly))
                return 1;
            file.write("bild");
        }
        lsArgs.push_back(QFile::encodeName(folder).toStdString());
    }
    std::printf("Version pick-up: a reload of %d personal assignments in progress whose edited folders\n"
                "exist in a local export folder, beside ls listing the same folders.\n",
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
        [&] { return bench::runCommands({{lsArgs, "/dev/null"}}); });
    bench::printTarget("reload with version pick-up at most 2 times ls (median)", summary.ok && summary.ratio <= 2.0);
    return 0;
}
