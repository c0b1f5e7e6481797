// The organize strategy over a generated survey of 200,000 files in 20,000
// folders (this computer, one drive, one chosen folder) with 5,000 duplicate
// groups, junk, empty folders and loose files, beside building the cleanup
// plan alone, which the strategy builds too.
//   project:   OrganizeStrategy::make over the survey's parts (made before timing);
//   reference: OrganizeCleanup::plan over the same parts.
// Target: the strategy within 2 times the plan and under 300 ms.
// Run from a Release build:  bench_OrganizeStrategy [folders] [groups]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "OrganizeSurveySample.h"

#include "library/OrganizeCleanupPlan.h"
#include "library/OrganizeStrategy.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace kelvast;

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

    const organize_sample::Generated survey = organize_sample::generate(folders, groups);
    const QStringList protectedPaths{QStringLiteral("/media/anna/T7/Archiv/2016 Kreta 16"),
                                     QStringLiteral("/home/anna/Desktop/2018 Dolomiten 2")};
    const std::optional<QString> library = QStringLiteral("/media/anna/T7/Bibliothek");
    std::printf("Organize strategy over %lld files in %lld folders, %lld duplicate groups.\n"
                "project: OrganizeStrategy::make of the survey.\n"
                "reference: OrganizeCleanup::plan of the same survey.\n",
                static_cast<long long>(survey.files), folders, groups);

    long long steps = 0;
    int score = 0;
    const bench::Summary summary = bench::compare(
        "organize strategy", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                const OrganizeStrategy strategy =
                    OrganizeStrategy::make(survey.places, survey.duplicates, OrganizeTemplate::ID::ssd, protectedPaths,
                                           library, {}, std::nullopt, {});
                steps = strategy.steps.size();
                score = strategy.score;
                run.ok = steps > 1;
                run.figure("steps", double(steps));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const OrganizeCleanup::Plan plan =
                    OrganizeCleanup::plan(survey.places, survey.duplicates, OrganizeTemplate::ID::ssd, protectedPaths,
                                          library, {}, std::nullopt, {});
                run.figure("actions", double(plan.all().size()));
            });
        });
    std::printf("steps: %lld, score %d\n", steps, score);
    const bool met = summary.ok && summary.ratio <= 2.0 && summary.projectSeconds < 0.3;
    bench::printTarget("the strategy within 2x the plan and under 300 ms", met);
    return met ? 0 : 1;
}
