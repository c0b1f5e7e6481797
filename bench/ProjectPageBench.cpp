// The derived values of a project page for a project of 1,000 references
// with 20 subprojects and 2,000 assignment entries in a library of 500,000
// files, against one pass that builds a hash set of the library's path texts.
//
// The page recomputes them whenever the project store, the assignments, the
// library, the collections or the copy counts change: the subprojects and the
// ids of the tree, the tree's assignments in due order, the references of
// the project and its subprojects, the grid items and the references without
// a file. The library has 500 adventures of 1,000 photos each; the project
// and its 20 subprojects point at 990 photos spread over the library and 10
// paths that are gone; every tenth assignment belongs to the tree, a third of
// them undated; protection knows a copy count for every file. Each round
// times one recomputation (with the collection context made anew, as the
// model does for every call) and one reference pass.
// Target: at most 5 times the reference (median ratio); the figure is also
// given as a share of a 16.7 ms frame.
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "BenchSupport.h"

#include "Quorvel/ProjectPage/ProjectPage.h"
#include "library/CampaignProject.h"
#include "library/CollectionRule.h"

#include <QCoreApplication>
#include <QSet>

#include <cstdio>

namespace detail_projectpagebench {

constexpr int kTrips = 500;
constexpr int kPerTrip = 1000;
constexpr int kReferences = 1000;
constexpr int kMissing = 10;
constexpr int kSubprojects = 20;
constexpr int kEntries = 2000;

} // namespace detail_projectpagebench

int main(int argc, char** argv)
{
    using namespace detail_projectpagebench;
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

    // The project and its subprojects share the references: each of the 21
    // holds its slice of the photos, the top one also the paths that are gone.
    const QDateTime created = QDateTime::currentDateTimeUtc();
    const QUuid top = QUuid::createUuid();
    QList<kelvast::RelativePath> references;
    const qsizetype step = files.size() / (kReferences - kMissing);
    for (int i = 0; i < kReferences - kMissing; ++i)
        references.append(files[qsizetype(i) * step].path);
    for (int i = 0; i < kMissing; ++i)
        references.append(*kelvast::RelativePath::make(QStringLiteral("weg/%1.jpg").arg(i)));
    QList<kelvast::CampaignProject> projects;
    QList<QUuid> tree{top};
    const qsizetype slice = references.size() / (kSubprojects + 1);
    projects.append(kelvast::CampaignProject(top, QStringLiteral("Sommer"), std::nullopt,
                                             references.mid(0, slice + kMissing), created));
    for (int s = 0; s < kSubprojects; ++s) {
        const QUuid id = QUuid::createUuid();
        // Every fifth subproject nests under the one before it.
        const QUuid parent = s % 5 == 4 ? tree.last() : top;
        const qsizetype from = slice + kMissing + qsizetype(s) * slice;
        const qsizetype count = s == kSubprojects - 1 ? references.size() - from : slice;
        projects.append(kelvast::CampaignProject(id, QStringLiteral("Teil %1").arg(s), parent,
                                                 references.mid(from, count), created));
        tree.append(id);
    }
    const kelvast::CampaignProjectList list(projects);

    QList<quorvel::AssignmentEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
        quorvel::AssignmentEntry entry;
        entry.assignment.id = QUuid::createUuid();
        entry.assignment.title = QStringLiteral("Auftrag %1").arg(i);
        entry.assignment.created = created;
        if (i % 10 == 0)
            entry.assignment.projectID = tree[(i / 10) % tree.size()];
        else
            entry.assignment.projectID = QUuid::createUuid();
        if (i % 3 != 0)
            entry.assignment.due = created.addSecs(3600LL * ((i * 7919) % 2000));
        entry.assignment.archived = i % 17 == 0;
        entries.append(std::move(entry));
    }

    const std::optional<QString> root = QStringLiteral("/media/ich/SSD/Bibliothek");
    const std::optional<QHash<kelvast::RelativePath, qint64>> counts = copies;

    quorvel::ProjectPage::Derived derived;
    {
        const kelvast::CollectionContext context(trips, {}, {}, {}, {}, counts, std::nullopt);
        derived = quorvel::ProjectPage::derive(list, top, true, entries, context, root);
    }
    std::printf("project of %lld references in %lld files: %lld subprojects, %lld assignments, %lld items, "
                "%lld without a file\n",
                static_cast<long long>(derived.references.size()), static_cast<long long>(files.size()),
                static_cast<long long>(derived.treeIDs.size() - 1), static_cast<long long>(derived.assignments.size()),
                static_cast<long long>(derived.media.size()), static_cast<long long>(derived.missing));

    volatile qsizetype sink = 0;
    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "project page values, 1,000 references, 20 subprojects, 2,000 assignments in 500,000 files", rounds,
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                const kelvast::CollectionContext now(trips, {}, {}, {}, {}, counts, std::nullopt);
                derived = quorvel::ProjectPage::derive(list, top, true, entries, now, root);
                sink = sink + derived.media.size() + derived.assignments.size();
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
    std::printf("one recomputation: %.1f ms, %.2f of a 16.7 ms frame\n", summary.projectSeconds * 1e3,
                summary.projectSeconds * 1e3 / 16.7);
    const bool met = summary.ok && summary.ratio <= 5.0 && derived.media.size() == kReferences - kMissing
        && derived.missing == kMissing && derived.treeIDs.size() == kSubprojects + 1;
    kelvast::bench::printTarget("project page values at most 5 times one hash set of the library's paths "
                                "(median ratio)",
                                met);
    return met ? 0 : 1;
}
