// The post plan page's recomputation on every change: the week of each of
// 20 brands (PostWeek::days) plus the rhythm lines of all of them
// (Rhythm::report) over 20,000 assignments, beside the floor: one pass per
// brand over the assignments that compares only the brand id and the date.
// Run from a Release build:  bench_PostPlan [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "AssignmentSamples.h"

#include "tasks/PostWeek.h"
#include "tasks/Rhythm.h"

#include <cstdio>
#include <cstdlib>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

// The brand list, the index into it in sampleAssignments and the number of report lines expected
// in main all rest on this one count, so they change together.
constexpr int brandCount = 20;

QList<BrandProfile> sampleBrands()
{
    QList<BrandProfile> brands;
    for (int b = 0; b < brandCount; ++b) {
        BrandProfile brand(QUuid::createUuid(), QStringLiteral("Marke %1").arg(b), bench::at(0, 0));
        brand.timeZoneID = QStringLiteral("Europe/Berlin");
        // Every brand has a goal of 5 without a format. The reel goal alternates: odd brands get
        // 2, even ones 30, so the report meets both a low and a high goal.
        brand.goals = {RhythmGoal(std::nullopt, 5), RhythmGoal(AssignmentFormat::reel, b % 2 ? 2 : 30)};
        brand.pillars = {QStringLiteral("Reisen"), QStringLiteral("Essen"), QStringLiteral("Kultur"),
                         QStringLiteral("Menschen")};
        brands << brand;
    }
    return brands;
}

// Spread over twelve weeks around `now`, every brand alike.
QList<Assignment> sampleAssignments(int count, const QList<BrandProfile>& brands, const QDateTime& now)
{
    const QStringList pillars{QStringLiteral("reisen"), QStringLiteral("Essen"), QStringLiteral("kultur")};
    QList<Assignment> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Assignment a = bench::makeAssignment(i);
        a.platform = Platform::instagram;
        a.brandID = brands[i % brandCount].id;
        // Each block of 20 consecutive indexes gives every brand one post at the same hour, and
        // the next block lies one hour later. Indexes 0 to 19 fall 1008 hours before `now`, 20 to
        // 39 fall 1007 hours before it. The offsets repeat after 2016 × 20 = 40,320 assignments.
        a.postAt = now.addSecs(qint64(i / brandCount % 2016 - 1008) * 3600);
        // Since 3 does not divide 20, the pillar changes from one post of a brand to its next:
        // brand 0 has indexes 0, 20 and 40, which pick pillars 0, 2 and 1.
        a.setPillar(pillars[i % 3]);
        if (a.postPages.isEmpty())
            a.postPages << PostPage(
                {PostItem{ExportRef{QStringLiteral("library"), bench::path(QStringLiteral("2026/export.jpg")),
                                    QStringLiteral("h")},
                          PostFocus()}},
                PostLayoutKind::fill);
        list << a;
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
    const QDateTime now = bench::at(0, 0).addDays(60);
    const QList<BrandProfile> brands = sampleBrands();
    const QList<Assignment> assignments = sampleAssignments(count, brands, now);
    // This must be the zone given to the brands in sampleBrands: the floor counts within this
    // calendar's week, PostWeek::days works from the brand, and the two counts are compared.
    const Calendar calendar = *Calendar::create(QStringLiteral("Europe/Berlin"));
    std::printf("Post plan of %d brands over %d assignments: every week plus the rhythm lines.\n", brandCount, count);

    const DateInterval week = Rhythm::week(now, calendar);
    const auto floorPass = [&] {
        qsizetype inWeek = 0;
        for (const BrandProfile& brand : brands) {
            // Each match adds 1. The test of postAt has to come before it is dereferenced, and the
            // week is half-open, so a post exactly at week.end is not counted.
            for (const Assignment& a : assignments)
                inWeek += a.brandID == brand.id && a.postAt && *a.postAt >= week.start && *a.postAt < week.end;
        }
        return inWeek;
    };
    // Counted once before the timing starts, this is the number that both sides must reach in
    // every round.
    const qsizetype floorCount = floorPass();
    // An empty week fails the run, because two counts of zero would agree without showing
    // anything.
    const auto floor = [&](bench::Run& run) { run.ok = floorPass() == floorCount && floorCount > 0; };
    const bench::Summary summary = bench::compare(
        "post weeks and rhythm lines", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype inWeek = 0;
                for (const BrandProfile& brand : brands) {
                    for (const auto& day : PostWeek::days(assignments, brand, now, 0))
                        inWeek += day.posts.size();
                }
                const QStringList lines = Rhythm::report(brands, assignments, now, calendar);
                // The measured side passes only if it placed as many posts as the floor counted
                // and the report gave one line per brand.
                run.ok = inWeek == floorCount && lines.size() == brandCount;
            });
        },
        [&] { return bench::measure(floor); });
    bench::printTarget("at most 3 times the floor (median)", summary.ok && summary.ratio <= 3.0);
    return 0;
}
