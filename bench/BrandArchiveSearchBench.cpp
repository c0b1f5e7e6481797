// The archive search's signals on the GUI thread: for a library of 200,000
// photos and videos in 400 adventures with 2,000 assignments, the brand
// service builds the board over all assignments, counts once how often each
// path was posted and then makes one signal per file (rating in force,
// capture date, adventure, times posted, downloads). The floor makes the
// same signals in one pass with the same hashed lookups of ratings, facts
// and downloads, but without any assignment data.
// Run from a Release build:  bench_BrandArchiveSearch [files]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Ratings/Ratings.h"

#include "tasks/AssignmentBoard.h"
#include "tasks/ShootIdeas.h"

#include "library/MediaClassifier.h"
#include "library/TripCatalog.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimeZone>

#include <cstdio>
#include <cstdlib>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

constexpr int adventures = 400;
constexpr int assignmentCount = 2000;
constexpr double frameMs = 16.7;

struct Library {
    QList<Trip> trips;
    QList<RelativePath> paths;
};

/// Adventures of the last six years, four photos to one video, each file
/// with its capture date.
Library sampleLibrary(int files, const QDateTime& now)
{
    QRandomGenerator random(7);
    Library library;
    library.trips.reserve(adventures);
    library.paths.reserve(files);
    for (int a = 0; a < adventures; ++a) {
        Trip trip;
        trip.folder = QStringLiteral("%1/Abenteuer %2").arg(2020 + a % 6).arg(a);
        trip.title = QStringLiteral("Abenteuer %1").arg(a);
        library.trips.append(trip);
    }
    for (int i = 0; i < files; ++i) {
        Trip& trip = library.trips[i % adventures];
        const bool video = i % 5 == 4;
        const RelativePath path = *RelativePath::strict(
            trip.folder + (video ? QStringLiteral("/CLIP_%1.MP4") : QStringLiteral("/IMG_%1.JPG")).arg(i));
        LibraryFile file{path, 1000 + i, std::nullopt};
        (video ? trip.videos : trip.photos).append(file);
        MediaFacts facts;
        facts.kind = video ? MediaKind::video : MediaKind::photo;
        if (random.bounded(20) != 0)
            facts.captured = now.addSecs(-qint64(random.bounded(6 * 365)) * 86'400);
        trip.facts.insert(path, facts);
        library.paths.append(path);
    }
    return library;
}

/// 2,000 assignments over the library, a third of them posted, each with one
/// to ten files of one adventure.
QList<Assignment> sampleAssignments(const Library& library, const QDateTime& now)
{
    QRandomGenerator random(11);
    QList<Assignment> assignments;
    assignments.reserve(assignmentCount);
    for (int i = 0; i < assignmentCount; ++i) {
        Assignment a(QUuid::createUuid(), QStringLiteral("Auftrag %1").arg(i), AssignmentFormat::photo,
                     now.addDays(-random.bounded(700)));
        a.status = i % 3 == 0 ? AssignmentStatus::posted : AssignmentStatus(random.bounded(5));
        if (random.bounded(4) == 0)
            a.postAt = now.addDays(random.bounded(60) - 30);
        const qsizetype start = random.bounded(int(library.paths.size()));
        const int count = 1 + random.bounded(10);
        for (int k = 0; k < count; ++k)
            a.material.append(library.paths[(start + k * adventures) % library.paths.size()]);
        assignments.append(std::move(a));
    }
    return assignments;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const int files = argc > 1 ? std::atoi(argv[1]) : 200'000;
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), QTimeZone::utc());
    const Library library = sampleLibrary(files, now);
    const QList<Assignment> assignments = sampleAssignments(library, now);

    // Ratings of two files in five, own and from sidecars; downloads of one in a hundred.
    quorvel::Ratings ratings;
    quorvel::Ratings::Map own;
    quorvel::Ratings::Map sidecar;
    quorvel::BrandService::Downloads downloads;
    for (qsizetype i = 0; i < library.paths.size(); ++i) {
        if (i % 5 == 0)
            own.insert(library.paths[i].string(), 1 + i % 5);
        if (i % 5 == 1)
            sidecar.insert(library.paths[i].string(), 1 + (i / 5) % 5);
        if (i % 100 == 7)
            downloads.insert(library.paths[i], i % 400);
    }
    ratings.setOwn(own);
    ratings.setSidecar(sidecar);

    std::printf("Archive search signals: %d files in %d adventures, %d assignments,\n"
                "beside one pass making the same signals without any assignment data.\n",
                files, adventures, assignmentCount);

    qint64 postedFound = 0;
    const bench::Summary summary = bench::compare(
        "signals", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                // What the search does with the assignment service's entries.
                const AssignmentBoard board(assignments, {}, false);
                const QHash<RelativePath, qint64> posted = quorvel::BrandService::postedUsage(board);
                const QList<ArchiveSignal> archive =
                    quorvel::BrandService::archiveSignals(library.trips, ratings, posted, downloads);
                qint64 timesPosted = 0;
                for (const ArchiveSignal& signal : archive)
                    timesPosted += signal.timesPosted;
                postedFound = timesPosted;
                run.ok = archive.size() == files && timesPosted > 0;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                QList<ArchiveSignal> archive;
                archive.reserve(files);
                for (const Trip& trip : library.trips)
                    for (const QList<LibraryFile>* list : {&trip.photos, &trip.videos})
                        for (const LibraryFile& file : *list) {
                            ArchiveSignal signal;
                            signal.path = file.path;
                            if (const auto rating = ratings.effective(file.path.string()))
                                signal.rating = rating->value;
                            if (const auto facts = trip.facts.constFind(file.path); facts != trip.facts.cend())
                                signal.captured = facts->captured;
                            signal.adventureID = trip.folder;
                            signal.adventureTitle = trip.title;
                            if (const auto found = downloads.constFind(file.path); found != downloads.cend())
                                signal.downloads = *found;
                            archive.append(std::move(signal));
                        }
                run.ok = archive.size() == files;
            });
        });
    std::printf("posted uses found: %lld\n", (long long)postedFound);
    std::printf("median: %.1f ms, %.1f frames of %.1f ms (floor %.1f ms, %.1f frames)\n", summary.projectSeconds * 1000,
                summary.projectSeconds * 1000 / frameMs, frameMs, summary.referenceSeconds * 1000,
                summary.referenceSeconds * 1000 / frameMs);
    bench::printTarget("signals with the assignment data at most 2 times the pass without it (median ratio)",
                       summary.ok && summary.ratio <= 2.0);
    return 0;
}
