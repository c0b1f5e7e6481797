// The assistant's "list_collections" tool with 200 rule-based collections
// over a library of 100,000 files, against its floor: one count pass of each
// collection over the same, already built context (what the answer cannot
// do without). Both sides read the same context; the tool's side also takes
// it from the model, words the lines and reads the stores.
//
// Run from a Release build:  bench_AutomationCollections
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/AutomationService/AutomationOrganize.h"
#include "Quorvel/AutomationService/AutomationService.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/Team/TeamService.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"

#include "KelvastCloud/OneDriveService.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace detail_automationcollectionsbench {

using namespace kelvast;

// The loop in main deals files to trips by i % kTrips, so each of the 400 trips gets 250 files. As
// 400 is a multiple of 10, all files of a trip share the same i % 10: trips 0, 10, 20 and so on
// hold only videos, the other 360 only photos.
constexpr int kFiles = 100000;
constexpr int kTrips = 400;
constexpr int kCollections = 200;

class BenchLibrary : public quorvel::LibraryStore {
public:
    void open(const QString& folder, QList<LibraryFile> files, QList<Trip> trips)
    {
        setFolder(folder);
        setFiles(std::move(files));
        setTrips(std::move(trips));
        // The state turns ready last, when folder, files and trips are in place, so whoever reacts
        // to it finds the full lists.
        setState(State::ready);
    }
    // Does nothing, so a refresh asked for during a run leaves the lists set by open as they are.
    void refresh() override {}
    void recheckAccess() override {}
};

/// The model surfaces over the real stores; the context is built once.
class BenchModel : public QObject, public quorvel::AutomationModel, public quorvel::AutomationLibraryModel {
public:
    BenchModel() : m_protection(m_library, m_oneDrive) {}
    quorvel::LibraryStore& library() override { return m_library; }
    quorvel::AssignmentService& assignments() override { return m_assignments; }
    quorvel::BrandService& brands() override { return m_brands; }
    quorvel::ExportWatchStore& exportWatch() override { return m_exports; }
    quorvel::Protection& protection() override { return m_protection; }
    OneDriveService& oneDrive() override { return m_oneDrive; }
    quorvel::TeamService& team() override { return m_team; }
    QStringList cardNames() const override { return {}; }
    void askForAttention() override {}
    void showTodayInFront() override {}

    quorvel::Ratings& ratings() override { return m_ratings; }
    quorvel::CollectionStore& collections() override { return m_collections; }
    quorvel::FolderStore& folders() override { return m_folders; }
    quorvel::PlannedAdventureStore& plannedAdventures() override { return m_planned; }
    quorvel::WorkflowStore& workflow() override { return m_workflow; }
    StageSummary stageSummary(const Trip&) const override { return {}; }
    // Returns by value, so each call copies the context. The tool's side pays for that copy, while
    // the reference side reads model.context through a reference.
    CollectionContext collectionContext() const override { return context; }
    QList<PlannedAdventure> plannedAdventuresWithoutContent() const override { return {}; }
    void setRequestedSelection(const std::optional<quorvel::SidebarSelection>&) override {}
    void showInFront(const quorvel::SidebarSelection&) override {}
    // Runs the callback before returning, with no image, so no thumbnail work can fall into the
    // measured time.
    void thumbnailImage(const QString&, double, QObject*, ThumbnailDone done) override { done(std::nullopt); }

    BenchLibrary& store() { return m_library; }
    CollectionContext context;

private:
    BenchLibrary m_library;
    quorvel::AssignmentService m_assignments;
    quorvel::BrandService m_brands;
    quorvel::ExportWatchStore m_exports;
    OneDriveService m_oneDrive;
    // Built from m_library and m_oneDrive, which must therefore stay declared above it: members
    // are constructed in the order of declaration, whatever the initializer list says. The same
    // holds for m_team below.
    quorvel::Protection m_protection;
    quorvel::TeamService m_team{m_oneDrive};
    quorvel::Ratings m_ratings;
    quorvel::CollectionStore m_collections;
    quorvel::FolderStore m_folders;
    quorvel::PlannedAdventureStore m_planned;
    quorvel::WorkflowStore m_workflow;
};

} // namespace detail_automationcollectionsbench

int main(int argc, char** argv)
{
    using namespace detail_automationcollectionsbench;
    namespace bench = kelvast::bench;
    // Declared first and so destroyed last: the folder still exists while the model and the
    // application are torn down.
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);

    const QString folder = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(folder);
    QList<LibraryFile> files;
    QList<Trip> trips(kTrips);
    QHash<QString, qint64> ratings;
    for (int t = 0; t < kTrips; ++t) {
        // Trip 27 gets the folder "2002/Reise 27", as 27 % 25 is 2. The 400 trips spread over 25
        // years, 16 to a year.
        trips[t].folder = QStringLiteral("%1/Reise %2").arg(2000 + t % 25).arg(t);
        trips[t].title = QStringLiteral("Reise %1").arg(t);
    }
    const QDateTime start = QDateTime::fromString(QStringLiteral("2020-01-01T08:00:00Z"), Qt::ISODate);
    for (int i = 0; i < kFiles; ++i) {
        // A reference into the list, so the facts and files added below land in the trip itself.
        Trip& trip = trips[i % kTrips];
        const bool video = i % 10 == 0;
        LibraryFile file;
        // The arg calls fill only the literal, before the folder is put in front. File 427 goes to
        // trip 27 as "2002/Reise 27/IMG_427.JPG"; file 20 ends in MP4.
        file.path = *RelativePath::make(trip.folder + QStringLiteral("/IMG_%1.%2").arg(i).arg(video ? "MP4" : "JPG"));
        file.size = 1000000 + i;
        MediaFacts facts;
        facts.kind = video ? MediaKind::video : MediaKind::photo;
        facts.captured = start.addSecs(qint64(i) * 600);
        trip.facts.insert(file.path, facts);
        (video ? trip.videos : trip.photos) << file;
        files << file;
        // With i a multiple of 3, i % 6 can only be 0 or 3: 33,334 entries, half of them 3.
        // Thresholds 1, 2 and 3 therefore meet the same 16,667 ratings, and 4 and 5 meet none.
        if (i % 3 == 0)
            ratings.insert(file.path.string(), i % 6);
    }
    BenchModel model;
    model.store().open(folder, files, trips);
    // Made from the same trips the library was opened with, and before any timing starts, so
    // building it counts for neither side.
    model.context = CollectionContext(trips, ratings, {}, {}, {}, std::nullopt, std::nullopt);
    for (int c = 0; c < kCollections; ++c) {
        SmartCollection collection;
        collection.id = QUuid::createUuid();
        collection.name = QStringLiteral("Sammlung %1").arg(c);
        // Collection 5 asks for a rating of at least 1 and for photos, collection 7 for at least 3
        // and for videos. Even numbers get the rating rule alone.
        QList<CollectionRule> rules{CollectionRule::rating(RatingCondition::atLeast(1 + c % 5))};
        if (c % 2)
            rules << CollectionRule::kind(c % 4 == 1 ? MediaChoice::photo : MediaChoice::video);
        // Each rule sits in a group of its own, so an odd collection has two groups and an even
        // one has one.
        collection.groups = {RuleGroup({rules.first()})};
        if (rules.size() > 1)
            collection.groups << RuleGroup({rules.last()});
        model.collections().upsert(collection);
    }
    // Read back from the store once, outside the timing, so the reference side counts the
    // collections the store really holds.
    const QList<SmartCollection> collections = model.collections().list().collections;

    qint64 projectHits = 0;
    qint64 referenceHits = 0;
    const bench::Summary summary = bench::compare(
        "list_collections, 200 rule-based collections over 100,000 files", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const QString answer = quorvel::AutomationOrganize::listCollections(model);
                // Counts lines as line breaks plus one: 200 lines have 199 breaks between them. An
                // additional heading or a trailing line break would make the round fail.
                projectHits = answer.count(QLatin1Char('\n')) + 1;
                r.ok = projectHits == kCollections;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& r) {
                const CollectionContext& context = model.context;
                qint64 total = 0;
                for (const SmartCollection& collection : collections)
                    total += collection.count(context);
                referenceHits = total;
                // A total of zero would mean that no rule matched anything, and the pass would not
                // be a fair floor.
                r.ok = total > 0;
            });
        });
    // The target is only printed. The exit code below follows summary.ok, so a slow but correct
    // run still returns 0.
    bench::printTarget("list_collections ≤ 1.2× one count pass per collection", summary.ratio <= 1.2);
    return summary.ok ? 0 : 1;
}
