// The bookkeeping of the assignment service after every change of its
// entries: the board over all entries and its usage counts, over 5,000
// assignments with 30 material paths each, beside the floor: one pass that
// counts the same paths into a QHash.
// Run from a Release build:  bench_AssignmentService [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "AssignmentSamples.h"

#include "Quorvel/Assignments/AssignmentService.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace kelvast;
using namespace kelvast::tasks;

namespace {

QList<quorvel::AssignmentEntry> sampleEntries(int count)
{
    QList<quorvel::AssignmentEntry> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        Assignment a = bench::makeAssignment(i);
        a.material.clear();
        for (int m = 0; m < 30; ++m)
            a.material << bench::path(QStringLiteral("2026/Alpen %1/DSC%2.ARW").arg(i % 40).arg(i * 7 + m));
        list << quorvel::AssignmentEntry{quorvel::AssignmentScope::solo(), a};
    }
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
    const QList<quorvel::AssignmentEntry> entries = sampleEntries(count);
    std::printf("Assignment service bookkeeping over %d assignments with 30 material paths each.\n", count);

    quorvel::AssignmentService service;
    const auto floor = [&](bench::Run& run) {
        QHash<RelativePath, qint64> counts;
        for (const quorvel::AssignmentEntry& entry : entries)
            for (const RelativePath& path : entry.assignment.material)
                ++counts[path];
        run.ok = !counts.isEmpty();
    };
    const bench::Summary summary = bench::compare(
        "board and usage counts", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                // The setter recomputes the board's usage counts for an equal list too.
                service.setEntries(entries);
                run.ok = service.entries().size() == count && !service.usageCounts().isEmpty();
            });
        },
        [&] { return bench::measure(floor); });
    bench::printTarget("board and usage counts at most 3 times the floor (median)", summary.ok && summary.ratio <= 3.0);
    return 0;
}
