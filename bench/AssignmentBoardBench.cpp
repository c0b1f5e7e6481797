// The assignment board as the workspace rebuilds it on every change, over
// 10,000 assignments with 20 material paths and two pages each, beside the
// floor: std::stable_sort of the same list by date and the same table of
// usage counts (every material path counted in one hash table, reserved for
// all of them), built as plainly as it can be.
//   board:   the board (sorted, archived dropped), its columns, the usage
//            counts and a filter without search
//   search:  the filter with a search text alone
// Run from a Release build:  bench_AssignmentBoard [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "AssignmentSamples.h"

#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentFilter.h"

#include <QHash>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

constexpr AssignmentStatus boardStatuses[] = {AssignmentStatus::idea,        AssignmentStatus::planned,
                                              AssignmentStatus::inProgress,  AssignmentStatus::review,
                                              AssignmentStatus::readyToPost, AssignmentStatus::posted};

QList<Assignment> sampleAssignments(int count)
{
    QList<Assignment> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Assignment a = bench::makeAssignment(i);
        a.status = boardStatuses[i % 6];
        a.material.clear();
        for (int m = 0; m < 20; ++m)
            a.material << bench::path(QStringLiteral("2026/Alpen %1/DSC%2.ARW").arg(i % 40).arg(i * 20 + m));
        while (a.pages.size() < 2)
            a.pages << AssignmentPage(QUuid::createUuid(), PageKind::notes, QStringLiteral("Notizen"),
                                      QStringLiteral("Licht prüfen, Wind beachten, Akkus laden."), bench::at(i, 9));
        a.pages.resize(2);
        if (i % 9 == 0)
            a.due.reset();
        list << a;
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const QList<Assignment> assignments = sampleAssignments(count);
    std::printf("Assignment board over %d assignments with 20 material paths and two pages each.\n", count);

    AssignmentFilter plain;
    plain.status = AssignmentStatus::inProgress;
    AssignmentFilter search;
    search.search = QStringLiteral("GROSSGLOCKNER, teil 42");

    const auto floor = [&](bench::Run& run) {
        std::vector<const Assignment*> sorted;
        sorted.reserve(size_t(assignments.size()));
        for (const Assignment& a : assignments)
            sorted.push_back(&a);
        std::stable_sort(sorted.begin(), sorted.end(), [](const Assignment* x, const Assignment* y) {
            return x->due.value_or(QDateTime()) < y->due.value_or(QDateTime());
        });
        qsizetype paths = 0;
        for (const Assignment* a : sorted)
            paths += a->material.size();
        QHash<RelativePath, qint64> counts;
        counts.reserve(paths);
        for (const Assignment* a : sorted)
            for (const RelativePath& path : a->material)
                ++counts[path];
        run.ok = paths == qsizetype(count) * 20 && counts.size() == paths;
    };
    const bench::Summary board = bench::compare(
        "board, columns, usage counts, filter", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const AssignmentBoard built(assignments, {}, false);
                const auto columns = built.columns();
                const auto counts = built.usageCounts();
                const AssignmentBoard shown = built.filtered(plain);
                run.ok = columns.size() == availableStatuses(false).size() && !counts.isEmpty()
                    && !shown.assignments().isEmpty();
            });
        },
        [&] { return bench::measure(floor); });
    std::printf("  board: median %.1f ms, the floor %.1f ms\n", board.projectSeconds * 1000.0,
                board.referenceSeconds * 1000.0);
    bench::printTarget("board at most 3 times the floor (median ratio)", board.ok && board.ratio <= 3.0);

    const AssignmentBoard built(assignments, {}, false);
    std::vector<double> times;
    bool found = true;
    for (int round = 0; round < bench::rounds(); ++round) {
        const bench::Run run =
            bench::measure([&](bench::Run& r) { r.ok = !built.filtered(search).assignments().isEmpty(); });
        times.push_back(run.seconds);
        found = found && run.ok;
    }
    const double searchSeconds = bench::median(times);
    std::printf("  search alone: median %.1f ms\n", searchSeconds * 1000.0);
    bench::printTarget("search alone under 30 ms (median)", found && searchSeconds < 0.030);
    return 0;
}
