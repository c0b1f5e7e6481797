// The week calendar's derived values as it rebuilds them on every change:
// the agenda of fourteen days from this Monday (Europe/Berlin) and the key
// columns, over 5,000 assignments with a due and a post date each, spread
// over about seven months. The floor is one pass over the same assignments
// that picks the dates inside the fourteen days and makes the key text of
// each, built as plainly as it can be.
// Run from a Release build:  bench_AssignmentCalendar [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "AssignmentSamples.h"

#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarViews.h"

#include "core/Calendar.h"
#include "tasks/AssignmentBoard.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kelvast;
using namespace kelvast::tasks;

int main(int argc, char** argv)
{
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    QList<Assignment> assignments;
    assignments.reserve(count);
    for (int i = 0; i < count; ++i)
        assignments << bench::makeAssignment(i);
    const AssignmentBoard board(assignments, {}, false);
    const Calendar berlin = *Calendar::create(QStringLiteral("Europe/Berlin"));
    // A Wednesday in the middle of the dates.
    const QDateTime now = bench::at(count / 2, 0);
    const QDateTime first = quorvel::CalendarWeek::firstShownDay(now, 0, berlin);
    const QDateTime end = *berlin.addingDays(first, 14);
    constexpr int repeats = 20;
    std::printf("Week calendar over %d assignments with due and post dates, %d rebuilds a round.\n", count, repeats);

    qsizetype shown = 0;
    for (const QStringList& keys : quorvel::CalendarWeek::agenda(board, first, berlin).keyColumns)
        shown += keys.size();
    std::printf("  %lld chips in the fourteen days\n", static_cast<long long>(shown));

    const bench::Summary result = bench::compare(
        "agenda and key columns", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype chips = 0;
                for (int r = 0; r < repeats; ++r) {
                    const quorvel::CalendarWeek::Agenda agenda = quorvel::CalendarWeek::agenda(board, first, berlin);
                    for (const QStringList& keys : agenda.keyColumns)
                        chips += keys.size();
                }
                run.ok = chips == shown * repeats && shown > 0;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype chips = 0;
                for (int r = 0; r < repeats; ++r) {
                    std::vector<QString> keys;
                    for (const Assignment& a : board.assignments()) {
                        if (a.due && *a.due >= first && *a.due < end)
                            keys.push_back(a.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("|due"));
                        if (a.postAt && *a.postAt >= first && *a.postAt < end)
                            keys.push_back(a.id.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("|post"));
                    }
                    chips += qsizetype(keys.size());
                }
                run.ok = chips == shown * repeats;
            });
        });
    std::printf("  agenda: median %.2f ms, the floor %.2f ms (per rebuild)\n", result.projectSeconds * 1000.0 / repeats,
                result.referenceSeconds * 1000.0 / repeats);
    bench::printTarget("agenda and key columns at most 3 times one pass (median ratio)",
                       result.ok && result.ratio <= 3.0);
    return 0;
}
