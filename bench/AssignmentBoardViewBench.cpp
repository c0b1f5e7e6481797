// One status change on the status board of 2,000 assignments (the sample
// carousel assignments, spread over the five personal statuses), from the
// service's new entries to the laid-out board.
//   derive     what the board works out on every update: the columns, the id
//              grid, every column's label and its groups (ungrouped, and by
//              adventure for information)
//   reference  one plain pass over the same assignments that sorts their
//              ids into the columns of their status and collects the formats
// Target: at most 5 times the reference (median ratio). The columns refer to
// the board's one list of assignments; for information the derivation is
// also set beside the board value's own columns, which copy them.
// Then the whole update on the GUI thread (the board value, the derivation,
// the cards brought up to date, the layout pass and the start of the cards'
// travel) is timed over the rounds against a frame of 16.7 ms (target: at
// most one frame), and the number of card widgets made is printed: it must
// stay at the 2,000 of the first build.
//
// Run from a Release build:  bench_AssignmentBoardView [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (9).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "AssignmentSamples.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace detail_assignmentboardviewbench {

using namespace quorvel;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentStatus;

constexpr double frameMs = 1000.0 / 60.0;
constexpr int repeats = 20;

class BenchLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setTrips;
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchServices : public AppServices {
public:
    explicit BenchServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    BenchLibrary* library = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<BenchLibrary>(environment);
        library = made.get();
        return made;
    }

private:
    QString m_file;
};

constexpr std::array<AssignmentStatus, 5> soloStatuses{AssignmentStatus::idea, AssignmentStatus::planned,
                                                       AssignmentStatus::inProgress, AssignmentStatus::readyToPost,
                                                       AssignmentStatus::posted};

} // namespace detail_assignmentboardviewbench

int main(int argc, char** argv)
{
    using namespace detail_assignmentboardviewbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);

    BenchServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    QList<kelvast::Trip> trips;
    for (int t = 0; t < 40; ++t) {
        kelvast::Trip trip;
        trip.folder = QStringLiteral("2026/Alpen %1").arg(t);
        trip.title = QStringLiteral("Alpen, Etappe %1").arg(t);
        trips.append(trip);
    }
    services.library->setTrips(trips);

    QList<AssignmentEntry> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i) {
        Assignment a = kelvast::bench::makeAssignment(i);
        a.status = soloStatuses[size_t(i % 5)];
        entries.append(AssignmentEntry{AssignmentScope::solo(), a});
    }
    AssignmentService& service = model.assignments();
    service.setEntries(entries);
    QCoreApplication::processEvents();

    const ContentPlanFaces faces = model.contentPlanFaces();
    AssignmentBoardView view(faces, &service, service.board(), kelvast::tasks::AssignmentGrouping::none);
    view.resize(1400, 900);
    view.show();
    QCoreApplication::processEvents();
    const int madeFirst = view.cardsMade();
    std::printf("Status board over %d assignments in five columns; %d cards made by the first build.\n", count,
                madeFirst);

    const kelvast::tasks::AssignmentBoard board = service.board();
    const bench::Summary derive = bench::compare(
        "board derivations (columns, id grid, labels, groups) against one plain pass", bench::rounds(9),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype seen = 0;
                for (int r = 0; r < repeats; ++r) {
                    const AssignmentBoardView::Derived derived =
                        AssignmentBoardView::derive(board, kelvast::tasks::AssignmentGrouping::none, faces);
                    seen += derived.grid.size() + derived.labels.size() + derived.groups.size();
                }
                run.ok = seen > 0;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype seen = 0;
                for (int r = 0; r < repeats; ++r) {
                    std::array<QList<QUuid>, 6> grid;
                    QList<kelvast::tasks::AssignmentFormat> formats;
                    formats.reserve(board.assignments().size());
                    for (const Assignment& a : board.assignments()) {
                        grid[size_t(a.status)].append(a.id);
                        formats.append(a.format);
                    }
                    for (const QList<QUuid>& column : grid)
                        seen += column.size();
                    seen += formats.size();
                }
                run.ok = seen > 0;
            });
        });

    // For information, beside the board value's own columns, which hold
    // copies of the assignments: the derivation refers to the board's list
    // instead, so it costs a fraction of them.
    const bench::Summary copies = bench::compare(
        "board derivations against the board value's columns of copied assignments (information)", bench::rounds(9),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype seen = 0;
                for (int r = 0; r < repeats; ++r)
                    seen +=
                        AssignmentBoardView::derive(board, kelvast::tasks::AssignmentGrouping::none, faces).grid.size();
                run.ok = seen > 0;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype seen = 0;
                for (int r = 0; r < repeats; ++r)
                    for (const kelvast::tasks::AssignmentBoard::Column& column : board.columns())
                        seen += column.assignments.size();
                run.ok = seen > 0;
            });
        },
        bench::RatioUse::informationOnly);
    std::printf("  the derivation is %.2f times the board value's copied columns alone\n", copies.ratio);

    bench::compare(
        "grouped by adventure (information) against the same plain pass", bench::rounds(9),
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype seen = 0;
                for (int r = 0; r < repeats; ++r)
                    seen += AssignmentBoardView::derive(board, kelvast::tasks::AssignmentGrouping::adventure, faces)
                                .groups.size();
                run.ok = seen > 0;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                qsizetype seen = 0;
                for (int r = 0; r < repeats; ++r) {
                    std::array<QList<QUuid>, 6> grid;
                    for (const Assignment& a : board.assignments())
                        grid[size_t(a.status)].append(a.id);
                    seen += grid[0].size();
                }
                run.ok = seen > 0;
            });
        },
        bench::RatioUse::informationOnly);

    // One status change after another: a card of the middle of the planned
    // column moves on to in progress and back.
    std::vector<double> updates;
    std::vector<double> values;
    std::vector<double> derivations;
    const int rounds = bench::rounds(9) * 3;
    const qsizetype moving = entries.size() / 2 - (entries.size() / 2) % 5 + 1;
    for (int r = 0; r < rounds; ++r) {
        AssignmentEntry& entry = entries[moving];
        entry.assignment.status = entry.assignment.status == AssignmentStatus::planned ? AssignmentStatus::inProgress
                                                                                       : AssignmentStatus::planned;
        service.setEntries(entries);
        // The parts on their own, for the breakdown: the board value and the
        // derivation the update makes of it.
        kelvast::tasks::AssignmentBoard next;
        values.push_back(bench::timeMs([&] { next = service.board(); }));
        derivations.push_back(
            bench::timeMs([&] { AssignmentBoardView::derive(next, kelvast::tasks::AssignmentGrouping::none, faces); }));
        updates.push_back(bench::timeMs([&] { view.setBoard(service.board()); }));
        // Let the travel run out between changes.
        QCoreApplication::processEvents();
    }
    const double update = bench::median(updates);
    std::printf("status change on the GUI thread: median %.2f ms = %.2f frames of %.1f ms (%d changes)\n", update,
                update / frameMs, frameMs, rounds);
    std::printf("  of which the board value %.2f ms and the derivation %.2f ms (medians); the rest is the cards "
                "brought up to date, the layout pass and the travel's start\n",
                bench::median(values), bench::median(derivations));
    const int madeAfter = view.cardsMade();
    std::printf("cards made: %d at the first build, %d after %d status changes\n", madeFirst, madeAfter, rounds);

    const bool fast = derive.ratio <= 5.0;
    const bool inFrame = update <= frameMs;
    const bool kept = madeAfter == madeFirst;
    bench::printTarget("the board's derivations at most 5 times one plain pass over the assignments", fast);
    bench::printTarget("a status change on the GUI thread within one frame of 16.7 ms", inFrame);
    bench::printTarget("no card widget made after the first build", kept);
    std::printf("\n%s\n", fast && inFrame && kept ? "all targets met" : "some targets missed");
    return 0;
}
