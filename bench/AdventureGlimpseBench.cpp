// The adventure page's two overview sections after one rating change: the
// cover mosaic and the days section of an adventure of 20,000 files over
// 300 days (every fifth file rated, a tenth protected in the camera, an
// aesthetic score for every third), sharing one overview, offscreen, until
// both show the overview of the new rating, against the floor of the same
// run: `TripDays::days` plus `TripDays::highlights` over the same shots
// (median of interleaved rounds). The overview of so large an adventure is
// derived on the pool; the longest pass of GUI-thread work is printed.
// Target: the longest GUI-thread pass within half a frame of 16.7 ms.
// Run from a Release build:  bench_AdventureGlimpse (offscreen unless
// QT_QPA_PLATFORM names another platform)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AdventurePage/AdventureGlimpse.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "platform/Defaults.h"

#include "core/Calendar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace detail_adventureglimpsebench {

using namespace quorvel;

constexpr int kFiles = 20'000;
constexpr int kDays = 300;

class GlimpseBenchLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setTrips;
};

class GlimpseBenchServices : public AppServices {
public:
    explicit GlimpseBenchServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    GlimpseBenchLibrary* library = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<GlimpseBenchLibrary>(environment);
        library = made.get();
        return made;
    }

private:
    QString m_file;
};

} // namespace detail_adventureglimpsebench

int main(int argc, char** argv)
{
    using namespace detail_adventureglimpsebench;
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

    GlimpseBenchServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Weltreise");
    trip.title = QStringLiteral("Weltreise");
    Ratings::Map own;
    QSet<QString> protectedFiles;
    WorkflowStore::Aesthetics scores;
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
            own.insert(path.string(), f % 15 == 0 ? -1 : 1 + f % 5);
        if (f % 10 == 3)
            protectedFiles.insert(path.string());
        if (f % 3 == 0)
            scores.insert(path.string(), float(f % 97) / 97.0f);
    }
    services.library->setFolder(home.filePath(QStringLiteral("Bibliothek")));
    services.library->setTrips({trip});
    model.ratings().setOwn(own);
    model.ratings().setCameraProtected(protectedFiles);
    model.workflow().setAesthetics(scores);

    QWidget page;
    page.resize(1200, 900);
    TripOverviewSource source(model.adventureFaces(), trip);
    AdventureMosaic mosaic(&source, &page);
    mosaic.resize(1200, 353);
    AdventureDaysSection days(&source, {}, &page);
    days.resize(1200, 900);
    page.show();
    while (!source.isCurrent() || days.rows().size() != 7)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    const QList<kelvast::TripDays::Shot> shots = tripShots(trip, model.adventureFaces());
    const kelvast::Calendar calendar = kelvast::Calendar::system();
    std::printf("Adventure of %d files over %d days; mosaic %d tiles, days %d rows.\n", kFiles, kDays,
                int(mosaic.tiles().size()), int(days.rows().size()));
    int change = 0;
    const bench::Summary sections = bench::compare(
        "both sections after one rating change", bench::rounds(),
        [&] {
            // One rating changes outside the measured part, as the user's
            // click does before the sections hear of it.
            ++change;
            Ratings::Map changed = own;
            changed.insert(trip.photos[change % 100].path.string(), 1 + change % 5);
            model.ratings().setOwn(changed);
            double longest = 0;
            bench::Run run = bench::measure([&](bench::Run& measured) {
                // The event loop turns until the new overview is back;
                // then both sections are rebuilt from it.
                QElapsedTimer slice;
                while (!source.isCurrent() || !source.overview()) {
                    slice.start();
                    QCoreApplication::processEvents();
                    longest = std::max(longest, double(slice.nsecsElapsed()) / 1e6);
                }
                slice.start();
                mosaic.rebuild();
                days.rebuild();
                longest = std::max(longest, double(slice.nsecsElapsed()) / 1e6);
                measured.ok = !mosaic.tiles().isEmpty() && days.rows().size() == 7;
            });
            run.figure("longest GUI-thread pass ms", longest);
            return run;
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const QList<kelvast::TripDays::Day> grouped = kelvast::TripDays::days(shots, calendar);
                const QList<kelvast::TripDays::Shot> best =
                    kelvast::TripDays::highlights(shots, std::nullopt, std::nullopt, 7, calendar);
                run.ok = grouped.size() == kDays && best.size() == 7;
            });
        });
    const double longest = sections.figure("longest GUI-thread pass ms");
    std::printf("  rebuild: median %.2f ms until shown (%.2f frames of 16.7 ms), the floor %.2f ms; "
                "longest GUI-thread pass %.2f ms\n",
                sections.projectSeconds * 1000.0, sections.projectSeconds / 0.0167, sections.referenceSeconds * 1000.0,
                longest);
    bench::printTarget("both sections' longest GUI-thread pass within half a frame (8.35 ms)",
                       sections.ok && longest <= 8.35);
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
