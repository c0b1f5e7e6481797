// The adventure page of an adventure of 20,000 files over 300 days (every
// fifth file rated), offscreen: building the whole page (mosaic, header and
// stepper, the back-up station, the days and the knowledge section) until
// it shows its settled sections, and switching its step (the hand-off stage
// and back to the back-up station) until the new step's view is laid out.
// Each against the floor of the same run: what the page must read from the
// model for it — the stage summary with its trail and single-copy count,
// the days and highlights of the adventure's shots (the build), and the
// stage summary with the step index (a switch); median of interleaved
// rounds. In the same rounds the same page of a small adventure (50 files
// over 3 days) is built and switched as the control, and for both the
// longest pass of GUI-thread work is printed: of the build, of the sections'
// arrival that follows it, and of a switch there and back once they have
// come in.
// Targets: the longest GUI-thread pass of the build and of a switch at most
// one frame of 16.7 ms above the small adventure's; against the floor, the
// build within 3 frames, a switch within 1 frame.
// Run from a Release build:  bench_AdventurePage (offscreen unless
// QT_QPA_PLATFORM names another platform)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AdventurePage/AdventureGlimpse.h"
#include "Quorvel/AdventurePage/AdventureKnowledge.h"
#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AdventurePage/TripFactsRow.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "core/Calendar.h"
#include "core/UsageMode.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace detail_adventurepagebench {

using namespace quorvel;

constexpr int kFiles = 20'000;
constexpr int kDays = 300;
constexpr int kSmallFiles = 50;
constexpr int kSmallDays = 3;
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

/// Runs `start`, then turns the event loop until `done` holds and three
/// passes more (the layout and the rebuilds that follow it); gives the
/// longest pass of GUI-thread work in milliseconds (`start` counts as one).
/// `ok` tells whether `done` came within a minute.
double longestPass(const std::function<void()>& start, const std::function<bool()>& done, bool& ok)
{
    QElapsedTimer slice;
    slice.start();
    start();
    double longest = double(slice.nsecsElapsed()) / 1e6;
    QElapsedTimer total;
    total.start();
    int after = 0;
    while (after < 3 && total.elapsed() < 60'000) {
        slice.restart();
        QCoreApplication::processEvents();
        longest = std::max(longest, double(slice.nsecsElapsed()) / 1e6);
        if (after > 0 || done())
            ++after;
    }
    ok = after == 3;
    return longest;
}

/// An adventure of `files` files over `days` days, every fifth rated.
kelvast::Trip makeTrip(const QString& folder, int files, int days, Ratings::Map& own)
{
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = folder.section(QLatin1Char('/'), -1);
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), QTimeZone::utc());
    for (int f = 0; f < files; ++f) {
        const bool video = f % 10 == 9;
        const auto path = *kelvast::RelativePath::make(
            trip.folder
            + (video ? QStringLiteral("/C%1.MP4") : QStringLiteral("/DSC%1.ARW")).arg(f, 5, 10, QChar(u'0')));
        (video ? trip.videos : trip.photos).append(kelvast::LibraryFile{path, 24'000'000, {}});
        kelvast::MediaFacts facts;
        facts.kind = video ? kelvast::MediaKind::video : kelvast::MediaKind::photo;
        facts.captured = start.addDays(f % days).addSecs(f / days * 60);
        trip.facts.insert(path, facts);
        if (f % 5 == 0)
            own.insert(path.string(), 1 + f % 5);
    }
    return trip;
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
    Ratings::Map own;
    const kelvast::Trip trip = makeTrip(QStringLiteral("2026/Weltreise"), kFiles, kDays, own);
    const kelvast::Trip small = makeTrip(QStringLiteral("2026/Wochenende"), kSmallFiles, kSmallDays, own);
    services.library->setFolder(home.filePath(QStringLiteral("Bibliothek")));
    services.library->setTrips({trip, small});
    model.ratings().setOwn(own);
    // The page's surfaces are the model's members and do not change once it is built.
    const AdventurePageFaces faces = model.adventurePageFaces();
    AdventurePage::showStage(0, trip, faces);
    AdventurePage::showStage(0, small, faces);

    QWidget window;
    window.resize(1200, 900);
    window.show();
    settle();
    const kelvast::Calendar calendar = kelvast::Calendar::system();
    const kelvast::ModeProfile profile = kelvast::ModeProfile::forMode(model.usageMode());
    std::printf("Adventure of %d files over %d days.\n", kFiles, kDays);

    std::unique_ptr<AdventurePage> page;
    // The page built until its step's view, its mosaic and its days show
    // (`rows` days); the longest GUI-thread pass in milliseconds.
    const auto buildPage = [&](const kelvast::Trip& shown, qsizetype rows, bool& ok) {
        page.reset();
        settle();
        return longestPass(
            [&] {
                page = std::make_unique<AdventurePage>(faces, shown, &window);
                page->resize(1200, 2400);
                page->show();
            },
            [&] {
                return page->secureStation() != nullptr && page->mosaic()->tiles().size() == 7
                    && page->days()->rows().size() == rows && page->factsRow()->isCurrent();
            },
            ok);
    };
    // The sections' arrival until each has come in (their fade leaves no
    // effect behind); the longest GUI-thread pass in milliseconds.
    const auto arrival = [&](bool& ok) {
        return longestPass([] {},
                           [&] {
                               const QList<QWidget*> sections{page->mosaic(), page->header(), page->stepSection(),
                                                              page->days()->parentWidget(), page->knowledge()};
                               for (QWidget* section : sections)
                                   if (section->graphicsEffect())
                                       return false;
                               return true;
                           },
                           ok);
    };
    // One step switch of the page until the new step shows.
    const auto switchStep = [&](const kelvast::Trip& shown, int to, bool& ok) {
        return longestPass([&] { AdventurePage::showStage(to, shown, faces); },
                           [&] { return page->shownIndex() == to; }, ok);
    };
    const bench::Summary build = bench::compare(
        "the whole page built and laid out", bench::rounds(),
        [&] {
            bool ok = false;
            double longest = 0;
            bench::Run run = bench::measure([&](bench::Run&) { longest = buildPage(trip, 7, ok); });
            run.ok = ok;
            run.figure("build: longest GUI-thread pass ms", longest);
            run.figure("arrival: longest GUI-thread pass ms", arrival(ok));
            run.ok = run.ok && ok;
            // A switch to the hand-off stage and back on the large page, then
            // the same on the small page, the control; the longer of the two.
            const auto switches = [&](const kelvast::Trip& shown) {
                bool there = false;
                bool back = false;
                const double toHandoff = switchStep(shown, 2, there);
                const double toSecure = switchStep(shown, 0, back);
                run.ok = run.ok && there && back;
                return std::max(toHandoff, toSecure);
            };
            run.figure("switch: longest GUI-thread pass ms", switches(trip));
            run.figure("small build: longest GUI-thread pass ms", buildPage(small, kSmallDays, ok));
            run.ok = run.ok && ok;
            run.figure("small arrival: longest GUI-thread pass ms", arrival(ok));
            run.ok = run.ok && ok;
            run.figure("small switch: longest GUI-thread pass ms", switches(small));
            page.reset();
            settle();
            return run;
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const kelvast::StageSummary summary = model.stageSummary(trip);
                const kelvast::Trail trail = summary.trail(model.singleCopyCount(trip), profile);
                const QList<kelvast::TripDays::Shot> shots = tripShots(trip, model.adventureFaces());
                const QList<kelvast::TripDays::Day> days = kelvast::TripDays::days(shots, calendar);
                const QList<kelvast::TripDays::Shot> best =
                    kelvast::TripDays::highlights(shots, std::nullopt, std::nullopt, 7, calendar);
                run.ok = !trail.marks.isEmpty() && days.size() == kDays && !best.isEmpty();
            });
        });
    std::printf("  build: median %.2f ms (%.2f frames of 16.7 ms), the floor %.2f ms\n", build.projectSeconds * 1000.0,
                build.projectSeconds / kFrame, build.referenceSeconds * 1000.0);

    bool built = false;
    buildPage(trip, 7, built);
    arrival(built);
    int next = 0;
    const bench::Summary change = bench::compare(
        "one step switch until the new step's view is laid out", bench::rounds(),
        [&] {
            next = next == 2 ? 0 : 2;
            return bench::measure([&](bench::Run& run) {
                AdventurePage::showStage(next, trip, faces);
                settle();
                run.ok = built && page->shownIndex() == next;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const int index = AdventurePage::stageIndex(trip, faces);
                run.ok = index >= 0;
            });
        });
    std::printf("  switch: median %.2f ms (%.2f frames of 16.7 ms), the floor %.2f ms\n",
                change.projectSeconds * 1000.0, change.projectSeconds / kFrame, change.referenceSeconds * 1000.0);

    // The longest GUI-thread pass against the small adventure's, medians of
    // the same rounds.
    const double buildLongest = build.figure("build: longest GUI-thread pass ms");
    const double smallBuild = build.figure("small build: longest GUI-thread pass ms");
    const double arrivalLongest = build.figure("arrival: longest GUI-thread pass ms");
    const double smallArrival = build.figure("small arrival: longest GUI-thread pass ms");
    const double switchLongest = build.figure("switch: longest GUI-thread pass ms");
    const double smallSwitch = build.figure("small switch: longest GUI-thread pass ms");
    std::printf("  longest GUI-thread pass, build: %.2f ms, the small adventure's %.2f ms, %.2f ms above "
                "(target at most 16.7)\n",
                buildLongest, smallBuild, buildLongest - smallBuild);
    std::printf("  longest GUI-thread pass while the sections come in: %.2f ms, the small adventure's %.2f ms, "
                "%.2f ms above\n",
                arrivalLongest, smallArrival, arrivalLongest - smallArrival);
    std::printf("  longest GUI-thread pass, switch: %.2f ms, the small adventure's %.2f ms, %.2f ms above "
                "(target at most 16.7)\n",
                switchLongest, smallSwitch, switchLongest - smallSwitch);
    bench::printTarget("the build's longest GUI-thread pass within a frame (16.7 ms) of the small adventure's",
                       build.ok && buildLongest - smallBuild <= kFrame * 1000.0);
    bench::printTarget("a switch's longest GUI-thread pass within a frame (16.7 ms) of the small adventure's",
                       build.ok && switchLongest - smallSwitch <= kFrame * 1000.0);
    bench::printTarget("the page built within 3 frames (50.1 ms)", build.ok && build.projectSeconds <= 3 * kFrame);
    bench::printTarget("a step switch within 1 frame (16.7 ms)", change.ok && change.projectSeconds <= kFrame);
    page.reset();
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
