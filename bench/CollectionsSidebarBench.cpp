// The sidebar counts of 20 rule-based collections (two or three rule groups
// each) over a context of 200,000 candidates, against their floor: one bare
// pass over the candidates per collection that looks each path up in a hash
// set (the least a count must do). Both sides read the same, already built
// context, on the same thread. Target: at most 3 times the floor.
//
// Then the section itself over a central model holding that library: how
// long one evaluation takes on the section's thread, and the longest time
// one request or one result keeps the GUI thread (at most one frame, 16.7 ms).
//
// Run from a Release build:  bench_CollectionsSidebar
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/Sidebar/CollectionsSidebarSection.h"
#include "library/CollectionRule.h"
#include "library/SmartCollection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace detail_collectionssidebarbench {

using namespace kelvast;

constexpr int kCandidates = 200000;
constexpr int kTrips = 500;
constexpr int kCollections = 20;

class BenchLibrary : public quorvel::LibraryStore {
public:
    using LibraryStore::LibraryStore;
    void open(const QString& folder, QList<LibraryFile> files, QList<Trip> trips)
    {
        setFolder(folder);
        setFiles(std::move(files));
        setTrips(std::move(trips));
        setState(State::ready);
    }
    void bump() { setGeneration(generation() + 1); }
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchServices : public quorvel::AppServices {
public:
    BenchLibrary* library = nullptr;
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        quorvel::LibraryStore::Environment environment = quorvel::LibraryStore::Environment::standard();
        environment.list = [](const QString&, const std::optional<QString>&) { return LibraryScanner::Scan{}; };
        auto made = std::make_unique<BenchLibrary>(environment);
        library = made.get();
        return made;
    }
};

struct Library {
    QList<LibraryFile> files;
    QList<Trip> trips;
    QHash<QString, qint64> ratings;
};

Library makeLibrary()
{
    Library made;
    made.trips.resize(kTrips);
    for (int t = 0; t < kTrips; ++t) {
        made.trips[t].folder = QStringLiteral("%1/Reise %2").arg(2000 + t % 25).arg(t);
        made.trips[t].title = QStringLiteral("Reise %1").arg(t);
    }
    const QDateTime start = QDateTime::fromString(QStringLiteral("2020-01-01T08:00:00Z"), Qt::ISODate);
    for (int i = 0; i < kCandidates; ++i) {
        Trip& trip = made.trips[i % kTrips];
        const bool video = i % 10 == 0;
        LibraryFile file;
        file.path = *RelativePath::make(trip.folder + QStringLiteral("/IMG_%1.%2").arg(i).arg(video ? "MP4" : "JPG"));
        file.size = 1000000 + i;
        MediaFacts facts;
        facts.kind = video ? MediaKind::video : MediaKind::photo;
        facts.captured = start.addSecs(qint64(i) * 600);
        trip.facts.insert(file.path, facts);
        (video ? trip.videos : trip.photos) << file;
        made.files << file;
        if (i % 3 == 0)
            made.ratings.insert(file.path.string(), i % 6);
    }
    return made;
}

/// Twenty collections of two or three groups: stars, kind, adventure,
/// capture time, file type.
QList<SmartCollection> makeCollections(const Library& library)
{
    const QDateTime start = QDateTime::fromString(QStringLiteral("2021-01-01T00:00:00Z"), Qt::ISODate);
    QList<SmartCollection> collections;
    for (int c = 0; c < kCollections; ++c) {
        SmartCollection collection;
        collection.id = QUuid::createUuid();
        collection.name = QStringLiteral("Sammlung %1").arg(c);
        collection.groups.append(RuleGroup({CollectionRule::rating(RatingCondition::atLeast(1 + c % 5))}));
        collection.groups.append(RuleGroup({CollectionRule::kind(c % 2 ? MediaChoice::photo : MediaChoice::video),
                                            CollectionRule::fileType(FileType::jpeg)}));
        if (c % 2 == 0)
            collection.groups.append(
                RuleGroup({CollectionRule::adventure(library.trips[c * 7 % kTrips].folder),
                           CollectionRule::captured(start.addDays(c * 30), start.addDays(c * 30 + 365))}));
        collections.append(collection);
    }
    return collections;
}

} // namespace detail_collectionssidebarbench

int main(int argc, char** argv)
{
    using namespace detail_collectionssidebarbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    const Library library = makeLibrary();
    const QList<SmartCollection> collections = makeCollections(library);
    const CollectionContext context(library.trips, library.ratings, {}, {}, {}, std::nullopt, std::nullopt);
    QSet<RelativePath> someFiles;
    for (int i = 0; i < kCandidates; i += 7)
        someFiles.insert(library.files[i].path);
    std::printf("candidates: %lld, collections: %d\n", static_cast<long long>(context.candidates.size()), kCollections);

    long long sink = 0;
    const bench::Summary summary = bench::compare(
        "sidebar counts of 20 collections vs. a hash-set pass per collection", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run&) {
                const QHash<QUuid, int> counts = quorvel::CollectionsSidebarSection::evaluate(collections, context);
                for (const int count : counts)
                    sink += count;
            });
        },
        [&] {
            return bench::measure([&](bench::Run&) {
                for (int c = 0; c < kCollections; ++c)
                    for (const CollectionHit& hit : context.candidates)
                        sink += someFiles.contains(hit.file.path) ? 1 : 0;
            });
        });
    std::printf("per evaluation: %.2f ms (%.3f ms per collection), floor %.3f ms per collection\n",
                summary.projectSeconds * 1000, summary.projectSeconds * 1000 / kCollections,
                summary.referenceSeconds * 1000 / kCollections);
    bench::printTarget("counts within 3x of the hash-set floor per collection", summary.ratio <= 3.0);

    // The section over a central model: the passes run on its thread.
    BenchServices services;
    quorvel::AppModel model(&services);
    services.library->open(home.filePath(QStringLiteral("Bibliothek")), library.files, library.trips);
    for (const SmartCollection& collection : collections)
        model.collections().upsert(collection);
    QCoreApplication::processEvents();
    // The GUI thread's share of every request: the model's context.
    std::vector<double> contexts;
    for (int round = 0; round < bench::rounds(); ++round)
        contexts.push_back(bench::timeMs([&] { sink += model.collectionContext().candidates.size(); }));
    std::printf("the model's context of %d candidates: %.2f ms (median)\n", kCandidates, bench::median(contexts));
    quorvel::CollectionsSidebarSection section(model.sidebarFaces());
    std::vector<double> stalls;
    std::vector<double> passes;
    const int rounds = bench::rounds();
    for (int round = 0; round < rounds; ++round) {
        // One request, then the event loop until its pass has come back;
        // the longest single turn is the stall.
        const int before = section.passes();
        QElapsedTimer slice;
        slice.start();
        section.requestCounts();
        double stall = double(slice.nsecsElapsed()) / 1e9;
        QElapsedTimer total;
        total.start();
        while ((section.isCounting() || section.passes() == before) && total.elapsed() < 600'000) {
            slice.restart();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            stall = std::max(stall, double(slice.nsecsElapsed()) / 1e9);
        }
        if (section.passes() == before)
            std::printf("round %d: the pass did not come back\n", round);
        stalls.push_back(stall * 1000);
        passes.push_back(section.lastPassMilliseconds());
    }
    const double longestStall =
        std::max(section.longestStallMilliseconds(), *std::max_element(stalls.begin(), stalls.end()));
    std::printf("section: %.2f ms per evaluation on its thread (median), longest GUI-thread stall %.2f ms "
                "(section's own account %.2f ms)\n",
                bench::median(passes), longestStall, section.longestStallMilliseconds());
    bench::printTarget("longest GUI-thread stall within one 16.7 ms frame", longestStall <= 16.7);
    std::printf("(sink %lld)\n", sink);
    return 0;
}
