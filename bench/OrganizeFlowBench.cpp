// Building the organize flow after a check over a generated survey of
// 200,000 files in 20,000 folders (this computer, one drive, one chosen
// folder) with 5,000 duplicate groups: the flow works out strategy, layout,
// junk categories, proposals and the guide once on a pool thread, then
// builds the summary, the target card and every step card on the GUI thread.
//   project:   a new OrganizeFlow over the survey until its cards are shown;
//   reference: OrganizeStrategy::make once over the same survey and template.
// Target: the flow within 1.3 times the strategy alone, and no single pass
// of GUI-thread work longer than one 16.7 ms frame.
// Run from a Release build:  bench_OrganizeFlow [folders] [groups]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "EventLoopStall.h"
#include "InterfaceFonts.h"
#include "OrganizeSurveySample.h"

#include "Quorvel/OrganizePage/OrganizeFlow.h"
#include "Quorvel/OrganizePage/OrganizeStepCard.h"
#include "library/OrganizeStrategy.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QLayout>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace kelvast;

int main(int argc, char** argv)
{
    bench::startToolRunner();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    platform::Defaults defaults(QDir(home.path()).filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    long long folders = 20000;
    long long groups = 5000;
    if (argc > 1)
        folders = std::max(10LL, std::atoll(argv[1]));
    if (argc > 2)
        groups = std::max(0LL, std::atoll(argv[2]));
    const int rounds = bench::rounds();

    const organize_sample::Generated sample = organize_sample::generate(folders, groups);
    auto survey = std::make_shared<OrganizeScanner::Survey>();
    survey->places = sample.places;
    survey->duplicates = sample.duplicates;
    survey->finished = QDateTime::currentDateTimeUtc();
    const std::shared_ptr<const OrganizeScanner::Survey> shared = survey;
    const QStringList protectedPaths{QStringLiteral("/media/anna/T7/Archiv/2016 Kreta 16"),
                                     QStringLiteral("/home/anna/Desktop/2018 Dolomiten 2")};
    const std::optional<QString> library = QStringLiteral("/media/anna/T7/Bibliothek");
    const OrganizeTemplate::ID templateId = OrganizeTemplate::ID::ssd;
    std::printf("Organize flow over %lld files in %lld folders, %lld duplicate groups.\n"
                "project: a new OrganizeFlow until its step cards are shown.\n"
                "reference: OrganizeStrategy::make once over the same survey.\n",
                static_cast<long long>(sample.files), folders, groups);

    QWidget window;
    window.resize(1100, 1400);
    window.show();
    QCoreApplication::processEvents();

    // One untimed flow first: the fonts and the style's caches load once per
    // process, as they have long before a user opens the page.
    {
        quorvel::OrganizeFlow::Inputs inputs;
        inputs.survey = shared;
        inputs.templateID = templateId;
        inputs.protectedPaths = protectedPaths;
        inputs.library = library;
        quorvel::OrganizeFlow warm(nullptr, std::move(inputs), &window);
        warm.show();
        bool warmed = false;
        (void)bench::runUntilDone(
            [&](std::function<void()> done) {
                QObject::connect(&warm, &quorvel::OrganizeFlow::derivedChanged, &warm,
                                 [done = std::move(done)] { done(); });
            },
            warmed);
        QCoreApplication::processEvents();
    }

    std::vector<double> longestMs;
    long long cards = 0;
    const bench::Summary summary = bench::compare(
        "organize flow", rounds,
        [&] {
            std::unique_ptr<quorvel::OrganizeFlow> flow;
            bench::Run timed = bench::measure([&](bench::Run& run) {
                bool finished = false;
                const double longest = bench::runUntilDone(
                    [&](std::function<void()> done) {
                        quorvel::OrganizeFlow::Inputs inputs;
                        inputs.survey = shared;
                        inputs.templateID = templateId;
                        inputs.protectedPaths = protectedPaths;
                        inputs.library = library;
                        inputs.onCopy = [](const QString&) {};
                        flow = std::make_unique<quorvel::OrganizeFlow>(nullptr, std::move(inputs), &window);
                        QObject::connect(flow.get(), &quorvel::OrganizeFlow::derivedChanged, flow.get(),
                                         [done = std::move(done)] { done(); });
                        flow->resize(1000, 1300);
                        flow->show();
                    },
                    finished);
                // The cards laid out and painted, as the page shows them.
                const double paintMs = bench::timeMs([&] {
                    flow->layout()->activate();
                    QCoreApplication::processEvents();
                });
                longestMs.push_back(std::max(longest * 1000, paintMs));
                cards = flow->stepCards().size();
                run.ok = finished && flow->isCurrent() && cards > 1 && flow->targetCard() != nullptr;
                run.figure("step cards", double(cards));
            });
            flow.reset();
            QCoreApplication::processEvents();
            return timed;
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const OrganizeStrategy strategy =
                    OrganizeStrategy::make(survey->places, survey->duplicates, templateId, protectedPaths, library,
                                           survey->strays, survey->library, survey->catalogs);
                run.figure("steps", double(strategy.steps.size()));
            });
        });

    // Where the flow's time goes: its derived values alone (the pool-thread
    // part, here called directly) and the strategy they contain.
    std::vector<double> deriveMs;
    std::vector<double> strategyMs;
    for (int round = 0; round < std::max(rounds, 5); ++round) {
        deriveMs.push_back(
            bench::timeMs([&] { (void)quorvel::OrganizeFlow::derive(*survey, templateId, protectedPaths, library); }));
        strategyMs.push_back(bench::timeMs([&] {
            (void)OrganizeStrategy::make(survey->places, survey->duplicates, templateId, protectedPaths, library,
                                         survey->strays, survey->library, survey->catalogs);
        }));
    }
    std::printf("derived values alone %.1f ms, the strategy alone %.1f ms (medians)\n", bench::median(deriveMs),
                bench::median(strategyMs));

    const double longest = bench::median(longestMs);
    const double worst = *std::max_element(longestMs.begin(), longestMs.end());
    std::printf("step cards: %lld\nGUI-thread longest pass per round (ms):", cards);
    for (const double each : longestMs)
        std::printf(" %.1f", each);
    std::printf("\n");
    std::printf("GUI thread: longest pass %.2f ms median, %.2f ms worst, %.2f of a 16.7 ms frame\n", longest, worst,
                worst / 16.7);
    const bool ratioMet = summary.ok && summary.ratio <= 1.3;
    bench::printTarget("the flow within 1.3x the strategy alone", ratioMet);
    const bool frameMet = worst <= 16.7;
    bench::printTarget("no GUI-thread pass longer than 16.7 ms", frameMet);
    return ratioMet && frameMet ? 0 : 1;
}
