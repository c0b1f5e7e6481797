// The derivations the assignments page makes on every change, over 5,000
// assignments with about 2 KB of page text each: the scope board (every
// scope, no team), the user's own board, the own board filtered by a search
// text, and the urgency counts of the scope board. Beside it, the floor: one
// bare pass over the same assignments that looks for the same text,
// case-insensitively, in each title and page text.
// Run from a Release build:  bench_AssignmentsPage [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "AssignmentSamples.h"

#include "Quorvel/AssignmentPages/AssignmentsPageBar.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "tasks/AssignmentBoard.h"
#include "tasks/AssignmentFilter.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

constexpr AssignmentStatus pageStatuses[] = {AssignmentStatus::idea,        AssignmentStatus::planned,
                                             AssignmentStatus::inProgress,  AssignmentStatus::review,
                                             AssignmentStatus::readyToPost, AssignmentStatus::posted};

/// About 2 KB of page text: a shot list and notes.
QString pageText(int i)
{
    QString text;
    while (text.size() < 2000)
        text += QStringLiteral("Nebel im Tal, Wind am Grat, Akkus laden, Stativ %1 mitnehmen. ").arg(i % 97);
    return text;
}

QList<quorvel::AssignmentEntry> sampleEntries(int count)
{
    QList<quorvel::AssignmentEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        Assignment a = bench::makeAssignment(i);
        a.status = pageStatuses[i % 6];
        // Half of them the user's own: no assignee in the personal store.
        if (i % 2 == 0)
            a.assignee.reset();
        a.pages = {AssignmentPage(QUuid::createUuid(), PageKind::notes, QStringLiteral("Notizen"), pageText(i),
                                  bench::at(i, 9))};
        entries.append({quorvel::AssignmentScope::solo(), a});
    }
    return entries;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const QList<quorvel::AssignmentEntry> entries = sampleEntries(count);
    std::printf("Assignments page derivations over %d assignments with about 2 KB of page text each.\n", count);

    quorvel::AssignmentService service;
    service.setEntries(entries);
    AssignmentFilter search;
    search.search = QStringLiteral("STATIV 42");
    const QString needle = search.search.trimmed();
    const Calendar calendar = *Calendar::create(QStringLiteral("Europe/Berlin"));
    const QDateTime now = bench::at(count / 2, 0);

    const bench::Summary summary = bench::compare(
        "scope board, own board, searched board, urgency counts", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const AssignmentBoard scope = service.board(false, false);
                const AssignmentBoard own = service.myBoard();
                const AssignmentBoard shown = own.filtered(search);
                const quorvel::UrgencyPills::Counts counts = quorvel::UrgencyPills::counts(scope, now, calendar);
                run.ok = !scope.assignments().isEmpty() && !shown.assignments().isEmpty()
                    && shown.assignments().size() < own.assignments().size() && counts.overdue > 0;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype found = 0;
                for (const quorvel::AssignmentEntry& entry : entries) {
                    const Assignment& a = entry.assignment;
                    bool hit = a.title.contains(needle, Qt::CaseInsensitive);
                    for (qsizetype p = 0; !hit && p < a.pages.size(); ++p)
                        hit = a.pages[p].body.contains(needle, Qt::CaseInsensitive);
                    found += hit ? 1 : 0;
                }
                run.ok = found > 0;
            });
        });
    std::printf("  derivations: median %.1f ms, the floor %.1f ms, ratio %.2f\n", summary.projectSeconds * 1000.0,
                summary.referenceSeconds * 1000.0, summary.ratio);
    bench::printTarget("derivations at most 3 times the floor (median ratio)", summary.ok && summary.ratio <= 3.0);
    return 0;
}
