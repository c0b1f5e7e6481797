// Switching the template on the organize results page over a generated
// survey of 200,000 files in 20,000 folders (this computer, one drive, one
// chosen folder) with 5,000 duplicate groups: the page works out strategy,
// layout, junk categories, proposals per place and the counts again on a
// pool thread (the proposals beside the strategy), then takes them back on
// the GUI thread into the folders tab.
//   project:   OrganizeResults::derive for the next template (the pool-thread part);
//   reference: OrganizeStrategy::make alone for the same template and survey.
// Target: the recomputation within 1.3 times the strategy alone. The GUI
// thread's part (the folders tab taking the new proposals, filter on) is
// printed as a share of a 16.7 ms frame.
// Run from a Release build:  bench_OrganizeResults [folders] [groups]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"
#include "OrganizeSurveySample.h"

#include "Quorvel/OrganizePage/FoldersTab.h"
#include "Quorvel/OrganizePage/OrganizeResults.h"
#include "library/OrganizeStrategy.h"

#include <QApplication>
#include <QScrollArea>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace kelvast;

int main(int argc, char** argv)
{
    bench::startToolRunner();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    long long folders = 20000;
    long long groups = 5000;
    if (argc > 1)
        folders = std::max(10LL, std::atoll(argv[1]));
    if (argc > 2)
        groups = std::max(0LL, std::atoll(argv[2]));
    const int rounds = bench::rounds();

    const organize_sample::Generated sample = organize_sample::generate(folders, groups);
    OrganizeScanner::Survey survey;
    survey.places = sample.places;
    survey.duplicates = sample.duplicates;
    const QStringList protectedPaths{QStringLiteral("/media/anna/T7/Archiv/2016 Kreta 16"),
                                     QStringLiteral("/home/anna/Desktop/2018 Dolomiten 2")};
    const std::optional<QString> library = QStringLiteral("/media/anna/T7/Bibliothek");
    std::printf("Organize results over %lld files in %lld folders, %lld duplicate groups.\n"
                "project: OrganizeResults::derive for the next template.\n"
                "reference: OrganizeStrategy::make for the same template.\n",
                static_cast<long long>(sample.files), folders, groups);

    // Each round switches to the next template, as clicking through the cards does.
    const QList<OrganizeTemplate::ID>& ids = OrganizeTemplate::allIds();
    int projectTurn = 0;
    int referenceTurn = 0;
    long long open = 0;
    std::vector<quorvel::OrganizeResults::Derived> kept;
    const bench::Summary summary = bench::compare(
        "organize results recomputation", rounds,
        [&] {
            const OrganizeTemplate::ID id = ids[projectTurn++ % ids.size()];
            return bench::measure([&](bench::Run& run) {
                quorvel::OrganizeResults::Derived derived =
                    quorvel::OrganizeResults::derive(survey, id, protectedPaths, library);
                open = derived.openCount;
                run.ok = !derived.proposals.isEmpty() && derived.strategy.steps.size() > 1;
                run.figure("open proposals", double(open));
                if (qsizetype(kept.size()) < ids.size())
                    kept.push_back(std::move(derived));
            });
        },
        [&] {
            const OrganizeTemplate::ID id = ids[referenceTurn++ % ids.size()];
            return bench::measure([&](bench::Run& run) {
                const OrganizeStrategy strategy =
                    OrganizeStrategy::make(survey.places, survey.duplicates, id, protectedPaths, library, survey.strays,
                                           survey.library, survey.catalogs);
                run.figure("steps", double(strategy.steps.size()));
            });
        });

    // What the recomputation adds to the strategy: the junk categories and
    // the proposals of every place (printed for the floor of the ratio).
    std::vector<double> junkMs;
    std::vector<double> proposalMs;
    for (int round = 0; round < std::max(rounds, 5); ++round) {
        junkMs.push_back(bench::timeMs([&] { (void)OrganizeJunk::categories(survey.places, survey.duplicates); }));
        const quorvel::OrganizeResults::Derived& derived = kept.front();
        proposalMs.push_back(bench::timeMs([&] {
            for (const OrganizePlace& place : survey.places)
                (void)OrganizePlanner::proposals(place, ids[0], derived.strategy.primary, derived.layout);
        }));
    }
    std::printf("beside the strategy: junk categories %.1f ms, proposals of every place %.1f ms (medians)\n",
                bench::median(junkMs), bench::median(proposalMs));

    // The GUI thread's part: the shown folders tab takes the values of the
    // next template (the filter on, as the tab starts). It scrolls in a
    // window-sized area as the page does in the window; shown bare, the
    // window would be as tall as all its rows.
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(1100, 800);
    auto* shownTab = new quorvel::FoldersTab(kept.front().proposals, survey.places, OrganizeTemplate::of(ids[0]),
                                             ids[0], kept.front().strategy.recommended, {}, {}, {}, [] {});
    area.setWidget(shownTab);
    quorvel::FoldersTab& tab = *shownTab;
    area.show();
    QCoreApplication::processEvents();
    std::vector<double> gui;
    for (int round = 0; round < std::max(rounds, 5); ++round) {
        const std::size_t next = std::size_t(round + 1) % kept.size();
        const quorvel::OrganizeResults::Derived& derived = kept[next];
        const OrganizeTemplate::ID id = ids[int(next)];
        gui.push_back(bench::timeMs([&] {
            tab.setContent(derived.proposals, survey.places, OrganizeTemplate::of(id), id,
                           derived.strategy.recommended);
            QStringList titles;
            for (const quorvel::OrganizeTab each : quorvel::organizetab::all())
                titles << quorvel::OrganizeResults::tabTitle(each, derived.junkTotal, derived.openCount);
        }));
    }
    const double guiMs = bench::median(gui);
    std::printf("open proposals: %lld\n", open);
    std::printf("GUI thread: %.2f ms median to take the new proposals, %.2f of a 16.7 ms frame\n", guiMs, guiMs / 16.7);
    const bool met = summary.ok && summary.ratio <= 1.3;
    bench::printTarget("the recomputation within 1.3x the strategy alone", met);
    return met ? 0 : 1;
}
