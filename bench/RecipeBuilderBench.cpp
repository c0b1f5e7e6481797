// One chip tap of the recipe builder on a large library.
//
//   project    two clicks on the "Fotos" chip (on, then off again): each
//              writes the recipe back and works out its sentence, hits,
//              count, chips and preview strip again, on the GUI thread
//   reference  SmartCollection::hits of the same two recipes' rules against
//              the same collection context
// Target: at most 1.5 times the reference (median ratio). The tap runs on
// the GUI thread, so its share of a 16.7 ms frame is printed too.
//
// Run from a Release build:  bench_RecipeBuilder [files]   (200,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "CollectionSamples.h"
#include "InterfaceFonts.h"
#include "QuietStores.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CollectionCreate/ChipRow.h"
#include "Quorvel/CollectionCreate/RecipeBuilder.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <cstdlib>

using namespace kelvast;

namespace {

using BenchLibrary = bench::QuietLibrary;
using bench::QuietMonitor;

class BenchServices : public quorvel::AppServices {
public:
    BenchLibrary* library = nullptr;
    std::unique_ptr<quorvel::VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<QuietMonitor>(); }
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<BenchLibrary>();
        library = made.get();
        return made;
    }
};

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    long long count = 200000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const QString folder = home.filePath(QStringLiteral("Bibliothek"));

    // 400 adventures of photos and a few videos, captured over the years.
    const bench::CollectionLibrary sample = bench::collectionLibrary(count);
    const QList<LibraryFile>& files = sample.files;
    const QList<Trip>& trips = sample.trips;

    BenchServices services;
    quorvel::AppModel model(&services);
    services.library->open(folder, files, trips);

    CollectionRecipe recipe;
    recipe.stars = CollectionRecipe::Stars::any;
    quorvel::RecipeBuilder builder(
        model.libraryPagesFaces(), &model.collectionFacts(), &model.library(),
        {[&] { return recipe; }, [&](const CollectionRecipe& changed) { recipe = changed; }});
    quorvel::QuickChip* photos = builder.whatChips()->chip(QStringLiteral("Fotos"));
    const CollectionContext context = model.collectionContext();

    std::printf("Recipe builder, one chip tap, %lld files in %lld adventures.\n", count, (long long)trips.size());
    // Each round taps twice ("Fotos" on, then off again), so both sides
    // evaluate the same two recipes in every round.
    CollectionRecipe photosOnly = recipe;
    photosOnly.what = {CollectionRecipe::What::photos};
    const CollectionRecipe everything = recipe;
    std::vector<double> tapMs;
    const bench::Summary tap = bench::compare(
        "two taps on \"Fotos\" (sentence, hits, count, chips, strip)", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                for (int i = 0; i < 2; ++i) {
                    const auto started = std::chrono::steady_clock::now();
                    photos->click();
                    tapMs.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
                    run.ok = run.ok && !builder.hits().isEmpty() && builder.previewPaths().size() == 6;
                }
                run.ok = run.ok && recipe == everything;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                for (const CollectionRecipe& each : {photosOnly, everything}) {
                    const SmartCollection probe{QUuid::createUuid(), QString(), each.groups()};
                    const QList<CollectionHit> hits = probe.hits(context);
                    run.ok = run.ok && !hits.isEmpty();
                }
            });
        });

    const double medianTap = bench::median(tapMs);
    std::printf("tap: %.2f ms, %.2f frames of 16.7 ms on the GUI thread\n", medianTap, medianTap / 16.7);
    const bool close = tap.ratio <= 1.5;
    bench::printTarget("a chip tap at most 1.5 times SmartCollection::hits alone (median ratio)", close);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", close && tap.ok ? "all targets met" : "some targets missed");
    return 0;
}
