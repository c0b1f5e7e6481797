// The adventure page of an adventure of 20,000 files over 300 days (every
// fifth file rated), on the GUI thread, offscreen:
// building the whole page (mosaic, header and stepper, the back-up station,
// the days and the knowledge section) until it is laid out, and switching its
// step (the hand-off stage and back to the back-up station) until the new
// step's view is laid out. Each against the floor of the same run: what the
// page must read from the model for it — the stage summary with its trail
// and single-copy count, the days and highlights of the adventure's shots
// (the build), and the stage summary with the step index (a switch); median
// of interleaved rounds.
// Targets: the build within 3 frames of 16.7 ms, a switch within 1 frame.
// Run from a Release build:  bench_AdventurePage (offscreen unless
// QT_QPA_PLATFORM names another platform)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AdventurePage/AdventureGlimpse.h"
#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/Calendar.h"
#include "core/UsageMode.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <memory>

namespace detail_adventurepagebench {

using namespace quorvel;

constexpr int kFiles = 20'000;
constexpr int kDays = 300;
constexpr double kFrame = 0.0167;

class PageBenchLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setTrips;
    void refresh() override {}
};

class PageBenchServices : public AppServices {
public:
    explicit PageBenchServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    PageBenchLibrary* library = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<PageBenchLibrary>(environment);
        library = made.get();
        return made;
    }

private:
    QString m_file;
};

/// Serves what is queued (layout, the sections' coalesced rebuilds).
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace detail_adventurepagebench

int main(int argc, char** argv)
{
    using namespace detail_adventurepagebench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    // The transitions are not part of the measured work.
    ReduceMotion::setOn(true);

    PageBenchServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    model.setUsageMode(kelvast::UsageMode::solo);
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Weltreise");
    trip.title = QStringLiteral("Weltreise");
    Ratings::Map own;
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), QTimeZone::utc());
    for (int f = 0; f < kFiles; ++f) {
        const bool video = f % 10 == 9;
        const auto path = *kelvast::RelativePath::make(
            trip.folder
            + (video ? QStringLiteral("/C%1.MP4") : QStringLiteral("/DSC%1.ARW")).arg(f, 5, 10, QChar(u'0')));
        (video ? trip.videos : trip.photos).append(kelvast::LibraryFile{path, 24'000'000, {}});
        kelvast::MediaFacts facts;
        facts.kind = video ? kelvast::MediaKind::video : kelvast::MediaKind::photo;
        facts.captured = start.addDays(f % kDays).addSecs(f / kDays * 60);
        trip.facts.insert(path, facts);
        if (f % 5 == 0)
            own.insert(path.string(), 1 + f % 5);
    }
    services.library->setFolder(home.filePath(QStringLiteral("Bibliothek")));
    services.library->setTrips({trip});
    model.ratings().setOwn(own);
    AdventurePage::showStage(0, trip, model);

    QWidget window;
    window.resize(1200, 900);
    window.show();
    settle();
    const kelvast::Calendar calendar = kelvast::Calendar::system();
    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(model.usageMode());
    std::printf("Adventure of %d files over %d days.\n", kFiles, kDays);

    std::unique_ptr<AdventurePage> page;
    const bench::Summary build = bench::compare(
        "the whole page built and laid out", bench::rounds(),
        [&] {
            page.reset();
            settle();
            return bench::measure([&](bench::Run& run) {
                page = std::make_unique<AdventurePage>(&model, trip, &window);
                page->resize(1200, 2400);
                page->show();
                settle();
                run.ok = page->secureStation() != nullptr && !page->mosaic()->tiles().isEmpty();
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const kelvast::StageSummary summary = model.stageSummary(trip);
                const kelvast::Trail trail = summary.trail(model.singleCopyCount(trip), profile);
                const QList<kelvast::TripDays::Shot> shots = tripShots(trip, model);
                const QList<kelvast::TripDays::Day> days = kelvast::TripDays::days(shots, calendar);
                const QList<kelvast::TripDays::Shot> best =
                    kelvast::TripDays::highlights(shots, std::nullopt, std::nullopt, 7, calendar);
                run.ok = !trail.marks.isEmpty() && days.size() == kDays && !best.isEmpty();
            });
        });
    std::printf("  build: median %.2f ms (%.2f frames of 16.7 ms), the floor %.2f ms\n", build.projectSeconds * 1000.0,
                build.projectSeconds / kFrame, build.referenceSeconds * 1000.0);

    int to = 0;
    const bench::Summary change = bench::compare(
        "one step switch until the new step's view is laid out", bench::rounds(),
        [&] {
            to = to == 2 ? 0 : 2;
            return bench::measure([&](bench::Run& run) {
                AdventurePage::showStage(to, trip, model);
                settle();
                run.ok = page->shownIndex() == to;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const int index = AdventurePage::stageIndex(trip, model);
                run.ok = index >= 0;
            });
        });
    std::printf("  switch: median %.2f ms (%.2f frames of 16.7 ms), the floor %.2f ms\n",
                change.projectSeconds * 1000.0, change.projectSeconds / kFrame, change.referenceSeconds * 1000.0);
    bench::printTarget("the page built within 3 frames (50.1 ms)", build.ok && build.projectSeconds <= 3 * kFrame);
    bench::printTarget("a step switch within 1 frame (16.7 ms)", change.ok && change.projectSeconds <= kFrame);
    page.reset();
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
