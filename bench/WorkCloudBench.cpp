// The work side's two runs against the fake Graph: a refresh that lists a
// work folder of 200,000 files and plans against a library of 202,000, then
// the copy of the 2,000 files the folder lacks. Beside each run's time it
// prints the longest stretch of GUI-thread work while it ran (the event
// loop's longest stall), since the listing, the planning and the uploads run
// off the GUI thread and only their results are applied on it.

#include "BenchSupport.h"
#include "EventLoopStall.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/RetryingHTTPClient.h"
#include "KelvastCloud/URLSessionHTTPClient.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "platform/Defaults.h"
#include "testsupport/FakeGraph.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>

using namespace kelvast;

namespace {

// Should stay a multiple of 1000: the work folder is filled as workFiles / 1000 folders of 1000
// files each, here 200.
constexpr int workFiles = 200000;
constexpr int uploads = 2000;

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    // Declared first so that it is destroyed last, after the objects below that keep files in it.
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    // Registers a pointer to a local, so it is cleared again at the end of the run, while
    // `defaults` still exists.
    platform::Defaults::setStandard(&defaults);

    test::GraphClientFixture graph;
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    Listing inventory;
    inventory.reserve(workFiles + uploads);
    std::printf("Putting %d files into the work folder and %d more into the library...\n", workFiles, uploads);
    for (int folder = 0; folder < workFiles / 1000; ++folder) {
        // Adding 1000 and cutting the first digit pads to three places: folder 7 gives "1007",
        // then "007". The file names below do the same with 10000, so 42 becomes "0042".
        const std::string name = "Reise " + std::to_string(1000 + folder).substr(1);
        for (int i = 0; i < 1000; ++i) {
            const std::string relative = name + "/IMG_" + std::to_string(10000 + i).substr(1) + ".JPG";
            // Unique per file: folder 3, file 7 gives "3007-inhalt". The fake Graph and the
            // inventory get the same path and content, so these files leave nothing to upload.
            const std::string content = std::to_string(folder * 1000 + i) + "-inhalt";
            graph.graph.addFile("Arbeit/Fotos/" + relative, content);
            inventory.insert(*RelativePath::make(QString::fromStdString(relative)), test::fingerprintOf(content));
        }
    }
    QDir().mkpath(library + QStringLiteral("/Neu"));
    // Only these files are written to disk, since their bytes have to be uploaded; the other
    // 200,000 exist in the library as inventory entries alone.
    for (int i = 0; i < uploads; ++i) {
        const QString relative = QStringLiteral("Neu/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        const std::string content = "neu-" + std::to_string(i) + std::string(256, 'x');
        QFile file(library + u'/' + relative);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(content.data(), qint64(content.size())) != qint64(content.size())) {
            std::printf("cannot write the library\n");
            return 1;
        }
        inventory.insert(*RelativePath::make(relative), test::fingerprintOf(content));
    }

    const auto drive = std::make_shared<const OneDriveClient>(graph.client());
    quorvel::WorkCloudService work(&defaults);
    // Every account and location gets the same client on the fake Graph, and the captured shared
    // pointer keeps it alive as long as the service holds the function.
    work.client = [drive](const QString&, const DriveLocation&) { return drive; };
    work.libraryThere = [](const QString&, const std::optional<QString>&) { return true; };
    CloudRouting routing = CloudRouting::standard();
    routing.defaultRealms = RealmSet{Realm::work};
    work.setRouting(routing);
    work.choose(QStringLiteral("arbeit"), DriveLocation::personal(), QStringLiteral("Arbeit/Fotos"), std::nullopt);

    bool listed = false;
    QElapsedTimer clock;
    clock.start();
    // The stall comes back in seconds, hence the factor 1e3 for milliseconds and the division by
    // 1/60 for frames.
    const double refreshStall =
        bench::runUntilDone([&](std::function<void()> done) { work.refresh(inventory, std::move(done)); }, listed);
    const double refreshSeconds = double(clock.nsecsElapsed()) / 1e9;
    // Without a plan the count is -1, which can't equal `uploads`, so the run counts as failed
    // below.
    const qsizetype planned = work.plan() ? work.plan()->transfers.size() : -1;
    std::printf(
        "refresh of %d work files: %.2f s, %lld uploads planned, longest GUI-thread stretch %.1f ms (%.2f frames)\n",
        workFiles, refreshSeconds, (long long)planned, refreshStall * 1e3, refreshStall / (1.0 / 60));

    bool copied = false;
    clock.restart();
    // Has to follow the refresh: the call names no files to upload, so it depends on the plan the
    // service already holds.
    const double copyStall =
        bench::runUntilDone([&](std::function<void()> done) { work.copy(library, {}, {}, std::move(done)); }, copied);
    const double copySeconds = double(clock.nsecsElapsed()) / 1e9;
    const qsizetype done = work.lastReport() ? work.lastReport()->done.size() : -1;
    std::printf("copy of %d files: %.2f s, %lld done, longest GUI-thread stretch %.1f ms (%.2f frames)\n", uploads,
                copySeconds, (long long)done, copyStall * 1e3, copyStall / (1.0 / 60));
    // Lets remaining pool tasks end before the locals they may still use are destroyed.
    QThreadPool::globalInstance()->waitForDone();

    // The exact counts keep a run that finished quickly because it skipped files from passing.
    const bool ran = listed && copied && planned == uploads && done == uploads;
    const double stall = std::max(refreshStall, copyStall);
    std::printf("both runs: %.2f s, longest GUI-thread stretch %.1f ms\n", refreshSeconds + copySeconds, stall * 1e3);
    bench::printTarget("refresh and copy ran through", ran);
    // The comparison is strict: 48 ms (2.88 frames) passes, exactly 50 ms doesn't.
    bench::printTarget("no GUI-thread stretch over 3 frames (50 ms) during the runs", stall < 0.05);
    std::printf("\n%s\n", ran && stall < 0.05 ? "all targets met" : "some targets missed");
    platform::Defaults::setStandard(nullptr);
    return 0;
}
