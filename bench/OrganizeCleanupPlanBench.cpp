// The cleanup plan of the organize assistant over a generated survey of
// 200,000 files in 20,000 folders (this computer, one drive, one chosen
// folder) with 5,000 duplicate groups, junk, empty folders and loose files,
// beside a pass that only builds a hash map of all folders by path.
//   project:   OrganizeCleanup::plan over the survey's parts (made before timing);
//   reference: a QHash from each folder's place and path to the folder.
// Target: the plan within 5 times the reference and under 200 ms.
// Run from a Release build:  bench_OrganizeCleanupPlan [folders] [groups]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "OrganizeSurveySample.h"

#include "library/OrganizeCleanupPlan.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

using namespace kelvast;
using organize_sample::generate;
using organize_sample::Generated;

int main(int argc, char** argv)
{
    bench::startToolRunner();
    long long folders = 20000;
    long long groups = 5000;
    if (argc > 1)
        folders = std::max(10LL, std::atoll(argv[1]));
    if (argc > 2)
        groups = std::max(0LL, std::atoll(argv[2]));
    const int rounds = bench::rounds();

    const Generated survey = generate(folders, groups);
    const QStringList protectedPaths{QStringLiteral("/media/anna/T7/Archiv/2016 Kreta 16"),
                                     QStringLiteral("/home/anna/Desktop/2018 Dolomiten 2")};
    const std::optional<QString> library = QStringLiteral("/media/anna/T7/Bibliothek");
    std::printf("Cleanup plan over %lld files in %lld folders, %lld duplicate groups.\n"
                "project: OrganizeCleanup::plan of the survey.\n"
                "reference: a hash map of every folder by place and path.\n",
                static_cast<long long>(survey.files), folders, groups);

    long long actions = 0;
    const bench::Summary summary = bench::compare(
        "cleanup plan", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                const OrganizeCleanup::Plan plan =
                    OrganizeCleanup::plan(survey.places, survey.duplicates, OrganizeTemplate::ID::ssd, protectedPaths,
                                          library, {}, std::nullopt, {});
                actions = plan.repairs.size() + plan.copies.size() + plan.mac.size() + plan.trash.size()
                    + plan.catalogs.size() + plan.library.size() + plan.moves.size() + plan.notes.size();
                run.ok = actions > 0;
                run.figure("actions", double(actions));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                QHash<QString, const OrganizeFolder*> byPath;
                for (const OrganizePlace& place : survey.places)
                    for (const OrganizeFolder& folder : place.folders)
                        byPath.insert(place.root + QLatin1Char('|') + folder.path, &folder);
                run.figure("folders", double(byPath.size()));
            });
        });
    std::printf("actions planned: %lld\n", actions);
    const bool met = summary.ok && summary.ratio <= 5.0 && summary.projectSeconds < 0.2;
    bench::printTarget("the plan within 5x the folder map and under 200 ms", met);
    return met ? 0 : 1;
}
