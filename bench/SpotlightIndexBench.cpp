// One pass of the search indexer off the GUI thread: the items of 2,000
// adventures holding 500,000 files, 5,000 assignments and 200 collections,
// and their signature, against one pass over the files that reads their
// camera names (the floor: every pass has to look at each file once).
// Also the GUI-thread part of a pass: copying the model's lists and taking
// the result (its signature compared), which must stay under one eighth of a
// 16.7 ms frame.
// Targets: at most 2 times the floor (median ratio); GUI part ≤ 2.09 ms.
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "AssignmentSamples.h"
#include "BenchSupport.h"

#include "Quorvel/AppModel/SpotlightIndexer.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace detail_spotlightindexbench {

using namespace quorvel;

constexpr int kTrips = 2'000;
constexpr int kFilesPerTrip = 250;
constexpr int kAssignments = 5'000;
constexpr int kCollections = 200;

SpotlightContext makeContext()
{
    SpotlightContext context;
    context.libraryFolder = QStringLiteral("/home/anna/Bilder/Bibliothek");
    const QStringList cameras{QStringLiteral("ILCE-7M4"), QStringLiteral("HERO12 Black"),
                              QStringLiteral("iPhone 15 Pro")};
    const QStringList stages{QStringLiteral("A7IV"), QStringLiteral("GoPro"), QStringLiteral("iPhone")};
    context.trips.reserve(kTrips);
    for (int t = 0; t < kTrips; ++t) {
        kelvast::Trip trip;
        trip.folder = QStringLiteral("%1/Abenteuer %2").arg(2000 + t % 27).arg(t);
        trip.title = QStringLiteral("Abenteuer %1").arg(t);
        trip.year = 2000 + t % 27;
        trip.kind = t % 5 ? kelvast::TripKind::adventure : kelvast::TripKind::shoot;
        trip.photos.reserve(kFilesPerTrip);
        for (int f = 0; f < kFilesPerTrip; ++f) {
            kelvast::LibraryFile file{*kelvast::RelativePath::make(trip.folder + QStringLiteral("/DSC%1.ARW").arg(f)),
                                      20'000'000, std::nullopt};
            kelvast::MediaFacts facts;
            facts.camera = cameras[(t + f / 100) % cameras.size()];
            facts.stage = stages[(t + f / 100) % stages.size()];
            trip.facts.insert(file.path, facts);
            trip.photos.append(std::move(file));
        }
        if (t % 3 == 0)
            context.arrangement.covers.insert(trip.folder, trip.photos[7].path.string());
        context.trips.append(std::move(trip));
    }
    context.entries.reserve(kAssignments);
    for (int i = 0; i < kAssignments; ++i)
        context.entries.append(AssignmentEntry{AssignmentScope::solo(), kelvast::bench::makeAssignment(i)});
    for (int c = 0; c < kCollections; ++c) {
        kelvast::SmartCollection collection;
        collection.id = QUuid::createUuid();
        collection.name = QStringLiteral("Sammlung %1").arg(c);
        context.collections.append(collection);
    }
    return context;
}

} // namespace detail_spotlightindexbench

int main()
{
    using namespace detail_spotlightindexbench;
    kelvast::bench::startToolRunner();
    const int rounds = kelvast::bench::rounds(5);
    const SpotlightContext context = makeContext();
    const QList<kelvast::platform::SearchItem> sample = SpotlightIndexer::items(context);
    std::printf("indexer pass over %d adventures (%d files), %d assignments, %d collections: %d items\n", kTrips,
                kTrips * kFilesPerTrip, kAssignments, kCollections, int(sample.size()));

    volatile quint64 sink = 0;
    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "items and signature", rounds,
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                const QList<kelvast::platform::SearchItem> items = SpotlightIndexer::items(context);
                sink = sink + SpotlightIndexer::signature(items);
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                // The floor: each file's camera name read once.
                quint64 named = 0;
                for (const kelvast::Trip& trip : context.trips)
                    for (const kelvast::LibraryFile& file : trip.photos) {
                        const auto facts = trip.facts.constFind(file.path);
                        if (facts != trip.facts.cend() && facts->camera)
                            named += quint64(facts->camera->size());
                    }
                sink = sink + named;
            });
        });

    kelvast::bench::printTarget("items and signature at most 2 times one pass reading the camera names (median ratio)",
                                summary.ratio <= 2.0);

    // The GUI-thread part: copying the lists for the pool and comparing the
    // result's signature with the last one.
    const quint64 last = SpotlightIndexer::signature(sample);
    std::vector<double> gui;
    for (int round = 0; round < std::max(rounds, 20); ++round)
        gui.push_back(kelvast::bench::timeMs([&] {
            const SpotlightContext copy = context;
            sink = sink + quint64(copy.trips.size()) + (last == SpotlightIndexer::signature({}) ? 1 : 0);
        }));
    const double guiMs = kelvast::bench::median(gui);
    std::printf("GUI-thread part of a pass: %.4f ms (median of %d)\n", guiMs, int(gui.size()));
    kelvast::bench::printTarget("GUI-thread part under 2.09 ms", guiMs <= 16.7 / 8);
    return 0;
}
