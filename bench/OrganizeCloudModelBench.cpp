// The GUI-thread share of the OneDrive order model's refresh on a large
// library: 1,000,000 library files, an OneDrive listing of as many, and a
// move queue of 500 jobs. The check itself is stubbed (it hands back a
// prepared summary at once), so what is timed is what the GUI thread does:
// building and comparing the key, taking the inputs, handing them to a pool
// thread and applying the answer.
//
//   project    OrganizeCloudModel::refresh() for a new compare date; GUI-thread
//              time is the call plus every event handled until its future
//              is done (QCoreApplication::notify timed)
//   reference  the same steps written out with plain Qt: the five inputs read
//              and compared with the last ones, copies of the inventories
//              handed to QtConcurrent::run with the same stub, and the answer
//              stored from a QFutureWatcher, timed the same way
// Target: the project's GUI-thread time at most 0.2 of a 16.7 ms frame.
// Also printed: a refresh whose key is unchanged (answered at once).
//
// Run from a Release build:  bench_OrganizeCloudModel
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "QuietStores.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"
#include "Quorvel/Protection/Protection.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>

using namespace kelvast;

namespace {

/// Sums the time spent handling events while `timing` is on.
class TimedApplication : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!timing)
            return QCoreApplication::notify(receiver, event);
        QElapsedTimer slice;
        slice.start();
        const bool handled = QCoreApplication::notify(receiver, event);
        handledNs += slice.nsecsElapsed();
        return handled;
    }
    bool timing = false;
    qint64 handledNs = 0;
};

using BenchLibrary = bench::QuietLibrary;

class BenchProtection : public quorvel::Protection {
public:
    using Protection::Protection;
    using Protection::setDrive;
    using Protection::setLastChecked;
    using Protection::setLibraryInventory;
    using Protection::setPlannedLibrary;
    void startCompare() override {}
};

class BenchDrive : public OneDriveService {
public:
    using OneDriveService::setQuota;
    using OneDriveService::setRelocations;
    using OneDriveService::setState;
};

/// Waits for the future with its own event loop, every handled event timed.
template <typename T> double guiSecondsUntil(TimedApplication& app, qint64 startNs, const QFuture<T>& future)
{
    app.handledNs = 0;
    app.timing = true;
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
    }
    QCoreApplication::processEvents();
    app.timing = false;
    return double(startNs + app.handledNs) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    TimedApplication app(argc, argv);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);

    constexpr int files = 1'000'000;
    constexpr int jobs = 500;
    Listing inventory;
    inventory.reserve(files);
    RemoteInventory drive;
    drive.inventory.reserve(files);
    for (int i = 0; i < files; ++i) {
        const RelativePath path =
            *RelativePath::make(QStringLiteral("%1/Tag %2/IMG_%3.JPG").arg(2015 + i % 10).arg(i / 500).arg(i));
        const Fingerprint print(1'000'000 + i, QStringLiteral("%1").arg(i, 28, 16, QLatin1Char('0')));
        inventory.insert(path, print);
        drive.inventory.insert(path, print);
    }
    CloudRelocationQueue queue;
    const QDateTime at(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    for (int j = 0; j < jobs; ++j) {
        QList<CloudRelocation::Move> moves;
        for (int m = 0; m < 4; ++m)
            moves.append({QStringLiteral("Alt/%1/%2").arg(j).arg(m), QStringLiteral("2024/%1/%2").arg(j).arg(m)});
        CloudRelocation job(QUuid::createUuid(), at.addSecs(j), QStringLiteral("Bilder"), moves);
        job.report = CloudRelocation::Report{4, {}};
        queue.jobs.append(job);
    }

    BenchLibrary library;
    library.open(home.filePath(QStringLiteral("Bibliothek")));
    BenchDrive oneDrive;
    BenchProtection protection(library, oneDrive);
    oneDrive.setState(OneDriveService::State::connected);
    oneDrive.setRelocations(queue);
    oneDrive.setQuota(DriveQuota{5'000'000'000'000, 1'000'000'000'000, 0});
    protection.setPlannedLibrary(library.folder());
    protection.setLibraryInventory(inventory);
    protection.setDrive(drive);
    protection.setLastChecked(at);

    quorvel::OrganizeCloudModel model(protection, oneDrive);
    OrganizeCloudCheck::Summary prepared;
    prepared.uploads = {{QStringLiteral("2024/Alpen"), 10, 1000}};
    prepared.moves = {{QStringLiteral("Alt/1"), QStringLiteral("2024/1")}};
    const auto stub = [prepared](const quorvel::OrganizeCloudModel::CheckInputs& inputs) {
        OrganizeCloudCheck::Summary summary = prepared;
        summary.mirror = inputs.mirror;
        summary.uploadFiles = inputs.library.size() + inputs.drive.inventory.size();
        return summary;
    };
    model.check = stub;

    std::printf("OneDrive order refresh, %d library files, %d OneDrive files, %d move jobs, check stubbed.\n", files,
                files, jobs);
    int step = 0;
    const bench::Summary fresh = bench::compare(
        "refresh() for a new compare, GUI-thread time", bench::rounds(),
        [&] {
            protection.setLastChecked(at.addSecs(++step));
            bench::Run run;
            QElapsedTimer call;
            call.start();
            const QFuture<std::optional<OrganizeCloudCheck::Summary>> future = model.refresh();
            run.seconds = guiSecondsUntil(app, call.nsecsElapsed(), future);
            run.ok = model.summary() && model.summary()->uploadFiles == 2 * files && model.checkedKey() == model.key();
            return run;
        },
        [&] {
            // The same inputs read, compared with the last ones, copied to a
            // pool thread and the answer stored.
            struct Inputs {
                QDateTime checked;
                QString mirror;
                SyncScope scope;
                CloudRelocationQueue relocations;
                std::optional<DriveQuota> quota;
                bool operator==(const Inputs&) const = default;
            };
            static std::optional<Inputs> last;
            static std::optional<OrganizeCloudCheck::Summary> stored;
            protection.setLastChecked(at.addSecs(++step));
            bench::Run run;
            QElapsedTimer call;
            call.start();
            Inputs now{*protection.lastChecked(), oneDrive.mirrorFolder(), protection.cloudScope(),
                       oneDrive.relocations(), oneDrive.quota()};
            const bool same = last == now;
            last = now;
            quorvel::OrganizeCloudModel::CheckInputs copied{*protection.libraryInventory(),
                                                            *protection.drive(),
                                                            now.mirror,
                                                            std::nullopt,
                                                            now.relocations,
                                                            now.quota,
                                                            now.checked};
            auto* watcher = new QFutureWatcher<OrganizeCloudCheck::Summary>(&app);
            QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, [watcher] {
                stored = watcher->result();
                watcher->deleteLater();
            });
            const QFuture<OrganizeCloudCheck::Summary> future =
                QtConcurrent::run([stub, copied] { return stub(copied); });
            watcher->setFuture(future);
            run.seconds = guiSecondsUntil(app, call.nsecsElapsed(), future);
            run.ok = !same && stored && stored->uploadFiles == 2 * files;
            return run;
        });

    const bench::Summary unchanged = bench::compare(
        "refresh() with the key unchanged, GUI-thread time", bench::rounds(),
        [&] {
            bench::Run run;
            QElapsedTimer call;
            call.start();
            const QFuture<std::optional<OrganizeCloudCheck::Summary>> future = model.refresh();
            run.seconds = guiSecondsUntil(app, call.nsecsElapsed(), future);
            run.ok = future.isFinished() && future.result().has_value();
            return run;
        },
        [&] {
            bench::Run run;
            QElapsedTimer call;
            call.start();
            const bool same = model.checkedKey() == model.key();
            run.seconds = double(call.nsecsElapsed()) / 1e9;
            run.ok = same;
            return run;
        },
        bench::RatioUse::informationOnly);

    constexpr double frame = 1.0 / 60;
    std::printf("new compare: %.4f of a 16.7 ms frame; unchanged key: %.4f of a frame\n", fresh.projectSeconds / frame,
                unchanged.projectSeconds / frame);
    const bool quick = fresh.ok && fresh.projectSeconds <= 0.2 * frame;
    const bool instant = unchanged.ok && unchanged.projectSeconds <= 0.2 * frame;
    bench::printTarget("refresh() for a new compare at most 0.2 frame on the GUI thread", quick);
    bench::printTarget("refresh() with an unchanged key at most 0.2 frame on the GUI thread", instant);
    platform::Defaults::setStandard(nullptr);
    return 0;
}
