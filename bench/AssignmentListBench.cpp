// The table mode of the assignments page over 5,000 assignments in their
// status sections, shown in a scroll area of 1200 × 900: from building the
// list to its first screen painted (the sections worked out, the rows on
// and near the screen made, laid out and drawn), beside filling a QTreeView
// of the same size with a QStandardItemModel of the same rows and the same
// four columns of text (title and summary, date, person, status), shown and
// painted. Target: at most 3 times the tree view (median ratio), with the
// number of row widgets made near one screenful (printed).
//
// Run from a Release build:  bench_AssignmentList [assignments]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (9).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "AssignmentSamples.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/AssignmentViews/List/AssignmentListView.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "platform/Defaults.h"

#include "core/UsageMode.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace detail_assignmentlistbench {

using namespace quorvel;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentStatus;

constexpr int shows = 5;

class BenchLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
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

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace detail_assignmentlistbench

int main(int argc, char** argv)
{
    using namespace detail_assignmentlistbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    const int count = argc > 1 ? std::atoi(argv[1]) : 5000;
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
    const kelvast::tasks::AssignmentBoard board = service.board();

    // The same rows as texts, for the tree view.
    const ContentPlanFaces faces = model.contentPlanFaces();
    const kelvast::ModeProfile profile = kelvast::profile(model.usageMode());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QStringList> texts;
    {
        const QList<AssignmentListView::Section> sections =
            AssignmentListView::sectionsFor(board, kelvast::tasks::AssignmentGrouping::none, faces);
        for (const AssignmentListView::Section& section : sections)
            for (const Assignment& a : section.assignments) {
                const std::optional<DueLabel::Look> due = DueLabel::look(a, now);
                texts.append({a.title + QStringLiteral("  ") + AssignmentListView::summaryFor(a, faces),
                              due ? due->text : QString(), QString(),
                              kelvast::tasks::label(a.status, a.format, profile)});
            }
    }

    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(1200, 900);
    area.show();
    QTreeView tree;
    tree.resize(1200, 900);
    tree.show();
    QCoreApplication::processEvents();

    qsizetype madeRows = 0;
    bool listOk = true;
    const bench::Summary showing = bench::compare(
        "the list of assignments shown, first screen painted, against a QTreeView of the same rows", bench::rounds(9),
        [&] {
            std::vector<double> times;
            for (int i = 0; i < shows; ++i) {
                const auto start = std::chrono::steady_clock::now();
                auto* list = new AssignmentListView(faces, board, kelvast::tasks::AssignmentGrouping::none);
                area.setWidget(list);
                while (list->rows().isEmpty())
                    QCoreApplication::processEvents();
                area.viewport()->repaint();
                times.push_back(msSince(start));
                listOk = listOk && list->rowTitles().size() == texts.size();
                madeRows = list->rowsMade();
                delete area.takeWidget(); // untimed
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            bench::Run run;
            run.ok = listOk;
            run.seconds = median(times) / 1000;
            return run;
        },
        [&] {
            std::vector<double> times;
            for (int i = 0; i < shows; ++i) {
                const auto start = std::chrono::steady_clock::now();
                auto* items = new QStandardItemModel(0, 4);
                items->setHorizontalHeaderLabels({QStringLiteral("Auftrag"), QStringLiteral("Termin"),
                                                  QStringLiteral("Wer"), QStringLiteral("Stand")});
                for (const QStringList& row : std::as_const(texts)) {
                    QList<QStandardItem*> cells;
                    for (const QString& text : row)
                        cells.append(new QStandardItem(text));
                    items->appendRow(cells);
                }
                tree.setModel(items);
                QCoreApplication::processEvents();
                tree.viewport()->repaint();
                times.push_back(msSince(start));
                tree.setModel(nullptr); // untimed
                delete items;
            }
            bench::Run run;
            run.seconds = median(times) / 1000;
            return run;
        });

    std::printf("\n%lld assignments in status sections; %lld row widgets made for the first screen\n",
                static_cast<long long>(texts.size()), static_cast<long long>(madeRows));
    std::printf("list: %.2f ms, tree view %.2f ms, ratio %.2f\n", showing.projectSeconds * 1000,
                showing.referenceSeconds * 1000, showing.ratio);
    bench::printTarget("showing the list at most 3 times the tree view (median ratio), rows near one screenful",
                       listOk && showing.ok && showing.ratio <= 3 && madeRows <= 80);
    return 0;
}
