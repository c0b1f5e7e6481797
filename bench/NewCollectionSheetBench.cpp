// The live count of the new collection sheet's summary on a large library.
//
//   project    NewCollectionSheet::count() on the rule path, once with the
//              default recipe (at least four stars) and once with every
//              photo: each builds the collection context and counts the
//              recipe's members in it, in place (the summary does this on a
//              pool thread for a large library; bench_CollectionPage gives
//              the GUI thread's stall)
//   reference  AppModel::collectionContext() built twice, the facts alone
// Target: at most 2 times the reference (median ratio).
//
// Run from a Release build:  bench_NewCollectionSheet [files]   (200,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
//
// Measured on the shared build machine with this file built at -O2 against
// the Debug (sanitizer) build of the libraries, 200,000 files, 3 rounds:
// 0.98 s against 0.84 s for the two contexts alone (median ratio 1.19: met).
// The count adds one pass over the candidates to the context it builds.

#include "BenchSupport.h"
#include "CollectionSamples.h"
#include "InterfaceFonts.h"
#include "QuietStores.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CollectionCreate/NewCollectionSheet.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QTemporaryDir>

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

    quorvel::NewCollectionSheet sheet(model.libraryPagesFaces(), &model.collectionFacts(), &model.folders(),
                                      &model.library());
    sheet.choose(true);
    const CollectionRecipe standard = quorvel::NewCollectionSheet::defaultRecipe();
    CollectionRecipe photos = standard;
    photos.stars = CollectionRecipe::Stars::any;
    photos.what = {CollectionRecipe::What::photos};
    const int photoCount = int(count - (count + 9) / 10);

    std::printf("New collection sheet, the summary's count, %lld files in %lld adventures.\n", count,
                (long long)trips.size());
    const bench::Summary counted = bench::compare(
        "count() of two recipes (context and members)", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                sheet.setRecipe(standard);
                run.ok = sheet.count() == 0;
                sheet.setRecipe(photos);
                run.ok = run.ok && sheet.count() == photoCount;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                for (int i = 0; i < 2; ++i) {
                    const CollectionContext built = model.collectionContext();
                    run.ok = run.ok && built.candidates.size() == files.size();
                }
            });
        });

    const bool close = counted.ratio <= 2;
    bench::printTarget("the summary's count at most 2 times building the collection context (median ratio)", close);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", close && counted.ok ? "all targets met" : "some targets missed");
    return 0;
}
