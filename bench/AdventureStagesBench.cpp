// An adventure's stage summary and its media items over a large library,
// each beside its floor (median ratio of interleaved rounds):
//   - the stage summary of 2,000 adventures with 500,000 files in total
//     (copies known, a sixth of the files rated, two assignments per tenth
//     adventure) against a loop doing the look-ups the summary needs, one
//     in a QHash<QString,int> of copies and one in one of ratings per file;
//     target: at most 2 times the floor;
//   - the media items of 20,000 requested paths of one adventure against two
//     QHash<QString,int> look-ups per path; target: at most 2 times the floor.
// Run from a Release build:  bench_AdventureStages
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/AppModel/AppModel.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace detail_adventurestagesbench {

using namespace quorvel;

// Together 2,000 × 250 = 500,000 files. The summary's floor therefore makes 1,000,000 hash
// look-ups in one run.
constexpr int kTrips = 2'000;
constexpr int kFilesPerTrip = 250;
constexpr int kItems = 20'000;

// The using declarations make the base's setters callable from main, which hands in the folder and
// the adventures directly.
class BenchStagesLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setTrips;
};

class BenchStagesProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setCopies;
    // Does nothing, so a comparison asked for while the benchmark runs does not start here and the
    // counts come from `setCopies`.
    void startCompare() override {}
};

/// Two assignments for every tenth adventure, one with material and ready.
class BenchStagesAssignments : public AssignmentService {};

// Each factory method keeps a plain pointer to the object it made before giving up ownership. The
// pointers are null until the factory has been called and must not be used once the returned
// object is destroyed.
class BenchStagesServices : public AppServices {
public:
    explicit BenchStagesServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    BenchStagesLibrary* library = nullptr;
    BenchStagesProtection* protection = nullptr;
    BenchStagesAssignments* assignments = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        // Returns an empty scan for every folder, so a listing reads nothing from disk.
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<BenchStagesLibrary>(environment);
        library = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<BenchStagesProtection>(store, oneDrive);
        protection = made.get();
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<BenchStagesAssignments>();
        assignments = made.get();
        return made;
    }

private:
    QString m_file;
};

// Builds an adventure in memory only, and the same index and count give the same paths and facts
// again. Of every ten files the last is a video, so 250 files give 225 photos and 25 videos.
kelvast::Trip benchTrip(int index, int files)
{
    kelvast::Trip trip;
    // The years repeat after 26 adventures, but the index in the name keeps each folder distinct:
    // index 27 gives "2001/Abenteuer 27". File paths therefore never collide between adventures in
    // the copy and rating tables.
    trip.folder = QStringLiteral("%1/Abenteuer %2").arg(2000 + index % 26).arg(index);
    trip.title = QStringLiteral("Abenteuer %1").arg(index);
    for (int f = 0; f < files; ++f) {
        const bool video = f % 10 == 9;
        const auto path = *kelvast::RelativePath::make(
            trip.folder
            + (video ? QStringLiteral("/C%1.MP4") : QStringLiteral("/DSC%1.ARW")).arg(f, 5, 10, QChar(u'0')));
        (video ? trip.videos : trip.photos).append(kelvast::LibraryFile{path, 24'000'000, {}});
        // Every third file, starting with file 0, gets no facts at all: of 250 files 166 have
        // them, of 20,000 files 13,333.
        if (f % 3 != 0) {
            kelvast::MediaFacts facts;
            // The day never exceeds 28, so the date is valid in every month; f = 55 gives 28
            // August.
            facts.captured = QDateTime(QDate(2026, 1 + f % 12, 1 + f % 28), QTime(12, 0), QTimeZone::utc());
            trip.facts.insert(path, facts);
        }
    }
    return trip;
}

} // namespace detail_adventurestagesbench

int main(int argc, char** argv)
{
    using namespace detail_adventurestagesbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    // Declared before the objects that use its path, so the directory is removed only after they
    // are destroyed.
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);

    // Declared before the model that is given its address, so it outlives the model.
    BenchStagesServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    QList<kelvast::Trip> trips;
    QList<AssignmentEntry> made;
    trips.reserve(kTrips);
    QHash<kelvast::RelativePath, qint64> copies;
    Ratings::Map own;
    QHash<QString, int> copiesFloor, ratingsFloor;
    for (int i = 0; i < kTrips; ++i) {
        const kelvast::Trip trip = benchTrip(i, kFilesPerTrip);
        int f = 0;
        for (const QList<kelvast::LibraryFile>* list : {&trip.photos, &trip.videos})
            for (const kelvast::LibraryFile& file : *list) {
                // Cycles through 1, 2 and 3 places, shifted by the adventure's index. Here f
                // counts the files in list order, photos before videos, and is not the number in
                // the file name.
                const qint64 places = 1 + (i + f) % 3;
                copies.insert(file.path, places);
                copiesFloor.insert(file.path.string(), int(places));
                // The increment comes after `places` was computed and runs for every file. Files
                // 6, 12, … 246 of an adventure are rated, 41 of 250 and 82,000 in total; f = 6
                // gives 2 stars, f = 24 gives 5 and f = 30 gives 1.
                if (++f % 6 == 0) {
                    own.insert(file.path.string(), 1 + f % 5);
                    ratingsFloor.insert(file.path.string(), 1 + f % 5);
                }
            }
        if (i % 10 == 0) {
            AssignmentEntry ready;
            ready.assignment.id = QUuid::createUuid();
            ready.assignment.title = QStringLiteral("Reel");
            ready.assignment.adventureID = trip.folder;
            ready.assignment.status = kelvast::tasks::AssignmentStatus::readyToPost;
            // File 0 is always a photo, so `first()` has an element as long as an adventure has at
            // least one file.
            ready.assignment.material = {trip.photos.first().path};
            AssignmentEntry idea;
            idea.assignment.id = QUuid::createUuid();
            idea.assignment.title = QStringLiteral("Idee");
            idea.assignment.adventureID = trip.folder;
            made << ready << idea;
        }
        trips.append(trip);
    }
    services.library->setFolder(home.filePath(QStringLiteral("Bibliothek")));
    services.library->setTrips(trips);
    QCoreApplication::processEvents();
    // The personal store of the library is read first (it is empty here).
    QDeadlineTimer loaded(10000);
    // Each turn handles events for at most 10 ms. After ten seconds the loop ends and the setup
    // goes on even if the scope has not been read.
    while (!services.assignments->readScopes().contains(AssignmentScope::solo()) && !loaded.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    services.assignments->setEntries(made);
    services.protection->setCopies(copies);
    model.ratings().setOwn(own);

    const bench::Summary summaries = bench::compare(
        "stage summary of 2,000 adventures", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                qint64 secured = 0, rated = 0;
                for (const kelvast::Trip& trip : trips) {
                    const kelvast::StageSummary summary = model.stageSummary(trip);
                    secured += summary.done.count(kelvast::WorkflowStage::secure);
                    rated += summary.ratedFiles;
                }
                // Holds only if the summaries together count each rated file exactly once, 82,000
                // in all.
                r.ok = rated == own.size();
                r.figure("rated", double(rated));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                qint64 secured = 0, rated = 0;
                for (const kelvast::Trip& trip : trips)
                    for (const QList<kelvast::LibraryFile>* list : {&trip.photos, &trip.videos})
                        for (const kelvast::LibraryFile& file : *list) {
                            // The comparison adds 1 for a file with more than one copy; a path
                            // missing from the table counts as 0 copies.
                            secured += copiesFloor.value(file.path.string(), 0) > 1;
                            rated += ratingsFloor.contains(file.path.string());
                        }
                r.ok = rated == own.size() && secured > 0;
            });
        });

    // Not added to the library. It shares index 0 with the first library adventure, so its first
    // 250 files have the same paths as that one's.
    const kelvast::Trip large = benchTrip(0, kItems);
    QList<kelvast::RelativePath> wanted;
    QHash<QString, int> filesFloor;
    wanted.reserve(kItems);
    for (const QList<kelvast::LibraryFile>* list : {&large.photos, &large.videos})
        for (const kelvast::LibraryFile& file : *list) {
            wanted.append(file.path);
            // The stored value is the path's position counted from 1, but the floor only tests
            // whether the key exists.
            filesFloor.insert(file.path.string(), int(wanted.size()));
        }
    QHash<QString, int> factsFloor;
    for (auto it = large.facts.cbegin(); it != large.facts.cend(); ++it)
        factsFloor.insert(it.key().string(), 1);
    const bench::Summary items = bench::compare(
        "media items of 20,000 paths", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const QList<MediaItem> made = model.mediaItems(wanted, large);
                r.ok = made.size() == kItems;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                qint64 found = 0, dated = 0;
                for (const kelvast::RelativePath& path : wanted) {
                    found += filesFloor.contains(path.string());
                    // Each stored value is 1 and a missing path gives 0, so the sum is the number
                    // of paths with facts.
                    dated += factsFloor.value(path.string(), 0);
                }
                r.ok = found == kItems && dated > 0;
            });
        });

    // A target counts as met only if the runs also passed their own checks, so a fast but wrong
    // result misses it.
    bench::printTarget("stage summary at most 2x the look-ups", summaries.ok && summaries.ratio <= 2.0);
    bench::printTarget("media items at most 2x the look-ups", items.ok && items.ratio <= 2.0);
    // Takes back the address of the local `defaults` before that object goes out of scope.
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
