// The derived values of a manual collection's page for a collection of 1,000
// references in a library of 500,000 files, against one pass that builds a
// hash set of the library's path texts.
//
// The page recomputes them whenever the library, its adventures or the copy
// counts change: the references resolved against the files, the hit table
// from the collection candidates, the grid items and the missing paths. The
// library has 500 adventures of 1,000 photos each; the collection points at
// 990 photos spread over the library and 10 paths that are gone, and the
// protection knows a copy count for every file. Each round times one
// recomputation and one reference pass. The recomputation gathers the
// collection candidates again, as the page does with each change (the
// model's collection context is made anew for every call).
// Target: at most 5 times the reference (median ratio).
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "BenchSupport.h"

#include "Quorvel/FolderViews/FolderPage.h"
#include "library/CollectionRule.h"

#include <QCoreApplication>
#include <QSet>

#include <cstdio>

namespace detail_folderpagebench {

constexpr int kTrips = 500;
constexpr int kPerTrip = 1000;
constexpr int kReferences = 1000;
constexpr int kMissing = 10;

} // namespace detail_folderpagebench

int main(int argc, char** argv)
{
    using namespace detail_folderpagebench;
    kelvast::bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const int rounds = kelvast::bench::rounds(5);

    QList<kelvast::Trip> trips;
    QList<kelvast::LibraryFile> files;
    QHash<kelvast::RelativePath, qint64> copies;
    files.reserve(kTrips * kPerTrip);
    for (int t = 0; t < kTrips; ++t) {
        kelvast::Trip trip;
        trip.folder = QStringLiteral("20%1/Reise %2").arg(10 + t % 17).arg(t);
        trip.title = QStringLiteral("Reise %1").arg(t);
        for (int i = 0; i < kPerTrip; ++i) {
            const kelvast::LibraryFile file{
                *kelvast::RelativePath::make(trip.folder
                                             + QStringLiteral("/fotos/DSC%1.ARW").arg(i, 5, 10, QChar('0'))),
                25'000'000, std::nullopt};
            trip.photos.append(file);
            trip.facts.insert(file.path, kelvast::MediaFacts{});
            files.append(file);
            copies.insert(file.path, i % 3 == 0 ? 1 : 2);
        }
        trips.append(std::move(trip));
    }
    kelvast::CollectionContext context;
    context.setTrips(trips);

    kelvast::LogicalFolder folder;
    folder.id = QUuid::createUuid();
    folder.name = QStringLiteral("Beste");
    const qsizetype step = files.size() / (kReferences - kMissing);
    for (int i = 0; i < kReferences - kMissing; ++i)
        folder.items.append(files[qsizetype(i) * step].path);
    for (int i = 0; i < kMissing; ++i)
        folder.items.append(*kelvast::RelativePath::make(QStringLiteral("weg/%1.jpg").arg(i)));
    const std::optional<QString> root = QStringLiteral("/media/ich/SSD/Bibliothek");
    const std::optional<QHash<kelvast::RelativePath, qint64>> counts = copies;

    quorvel::FolderPage::Values values = quorvel::FolderPage::values(folder, files, context.candidates, root, counts);
    std::printf("collection of %d references in %lld files: %lld items, %lld missing\n", kReferences,
                static_cast<long long>(files.size()), static_cast<long long>(values.items.size()),
                static_cast<long long>(values.missing.size()));

    volatile qsizetype sink = 0;
    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "collection page values, 1,000 references in 500,000 files", rounds,
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                const kelvast::CollectionContext now(trips, {}, {}, {}, {}, counts, std::nullopt);
                values = quorvel::FolderPage::values(folder, files, now.candidates, root, counts);
                sink = sink + values.items.size() + values.missing.size();
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                QSet<QString> paths;
                paths.reserve(files.size());
                for (const kelvast::LibraryFile& file : std::as_const(files))
                    paths.insert(file.path.string());
                sink = sink + paths.size();
            });
        });
    const bool met = summary.ok && summary.ratio <= 5.0 && values.items.size() == kReferences - kMissing;
    kelvast::bench::printTarget("collection page values at most 5 times one hash set of the library's paths "
                                "(median ratio)",
                                met);
    return met ? 0 : 1;
}
