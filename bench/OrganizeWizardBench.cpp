// The organize wizard's overview with a plan of 20,000 moves on one drive.
//   Opening the moves' list (its first 300 rows, shown and laid out) beside
//   building 300 bare rows of labels with the same texts (one label for each
//   text of a row) in a shown column of the same width. Target: at most 2
//   times that floor.
//   Taking one action out of the run (its box clicked) until the plan card
//   shows the new figures, beside one pass of the card's figures over the
//   plan. Target: within half of a 16.7 ms frame, and the planner never
//   called again (its calls are counted).
// Run from a Release build:  bench_OrganizeWizard [actions]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/OrganizePage/OrganizeWizard.h"
#include "Quorvel/OrganizePage/OrganizeWizardOverview.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeViews/CleanupRow.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace detail_organizewizardbench {

using Action = kelvast::OrganizeCleanup::Action;
using Part = kelvast::OrganizeRun::Part;
using quorvel::OrganizeWizard;
using quorvel::OrganizeWizardOverview;

// The plan, its actions and the surveyed place all carry this one path.
const QString drive = QStringLiteral("/media/bench/SSD");
constexpr double halfFrameMs = 16.7 / 2;
// Opens (and closes, untimed) per round, so a round's figure is a median of several.
constexpr int opensPerRound = 5;

// Makes moves with distinct names and sizes, 50 to a source folder and 2,000 to a target folder.
// Move 2050 goes from "Lose/Ordner 41/IMG_02050.JPG" to "Bibliothek/2026/02
// Ausflug/IMG_02050.JPG".
kelvast::OrganizeCleanup::Plan planOf(int count)
{
    kelvast::OrganizeCleanup::Plan plan;
    plan.drive = drive;
    plan.layout = kelvast::OrganizeLayout(kelvast::OrganizeTemplate::ID::ssd);
    plan.moves.reserve(count);
    for (int i = 0; i < count; ++i) {
        Action action;
        action.kind = Action::Kind::move;
        action.place = drive;
        action.path = QStringLiteral("Lose/Ordner %1/IMG_%2.JPG").arg(i / 50).arg(i, 5, 10, QLatin1Char('0'));
        action.target = QStringLiteral("Bibliothek/2026/%1 Ausflug/IMG_%2.JPG")
                            .arg(1 + i / 2000, 2, 10, QLatin1Char('0'))
                            .arg(i, 5, 10, QLatin1Char('0'));
        action.bytes = 4'000'000 + i;
        plan.moves.append(action);
    }
    return plan;
}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's order alone. An even count gives the upper of the
// two middle values (the sixth of ten), and no values give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace detail_organizewizardbench

int main(int argc, char** argv)
{
    using namespace detail_organizewizardbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    // Has to happen before QApplication is constructed, which picks its platform then. A platform
    // set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Text that is not a number reads as 0 and becomes 1, so the plan is never empty.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20'000;
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(QDir(home.path()).filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);

    const kelvast::OrganizeCleanup::Plan plan = planOf(count);
    const kelvast::OrganizePlace place(drive, QStringLiteral("SSD"), kelvast::OrganizePlace::Kind::drive);
    // Atomic, so the count holds whichever thread the planner is called on.
    std::atomic<int> plannerCalls = 0;

    quorvel::OrganizeCleanupLog log;
    OrganizeWizard::Services services;
    // The services capture log, plan and the call counter by reference, so all three are declared
    // before the wizard and outlive it.
    services.newRun = [&log] { return quorvel::OrganizeRunModel::create(log); };
    services.mirror = [] { return std::optional<QString>(); };
    services.cloudConnected = [] { return false; };
    // An already finished future with no notes, so nothing has to be waited for here.
    services.cloudNotes = [](const std::optional<QString>&) { return QtFuture::makeReadyFuture(QList<Action>()); };
    // Ignores its arguments and hands out the prepared plan, so the benchmark spends no time on
    // real planning. The list of moves is implicitly shared, not copied row by row.
    services.planner = [&plan, &plannerCalls](const OrganizeWizard::Survey&, OrganizeWizard::TemplateID,
                                              const QStringList&, const std::optional<QString>&, const QList<Action>&) {
        ++plannerCalls;
        return OrganizeWizard::Planned{plan, 40};
    };
    services.record = [](const kelvast::OrganizeCleanup::Outcome&, int) {};
    services.followUp = [](const kelvast::OrganizeRelocation&) {};
    services.runningEditors = [] { return QStringList(); };

    OrganizeWizard::Inputs inputs;
    auto survey = std::make_shared<OrganizeWizard::Survey>();
    survey->places = {place};
    inputs.survey = survey;
    inputs.drive = QStringLiteral("SSD");
    // Grants each place asked for, unchanged.
    inputs.access = [](const QStringList& places) -> std::optional<QStringList> { return places; };
    inputs.start = OrganizeWizard::Step::overview;
    OrganizeWizard wizard(std::move(inputs), std::move(services));
    wizard.show();
    // Runs the event loop in slices of up to 10 ms until the condition holds or a minute has
    // passed. The condition is tested once more at the end, so one met during the last slice still
    // counts.
    const auto waitUntil = [](const std::function<bool()>& done) {
        const auto start = std::chrono::steady_clock::now();
        while (!done() && msSince(start) < 60'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    OrganizeWizardOverview* overview = nullptr;
    // The overview is fetched anew on each poll, as it may not exist yet. Success implies a
    // non-null pointer, which the check below relies on.
    const bool planned = waitUntil([&] {
        overview = wizard.overview();
        return wizard.storedPlans() >= 1 && overview && overview->look() == OrganizeWizardOverview::Look::plan;
    });
    if (!planned || !overview->listButton(Part::sort)) {
        std::printf("the wizard did not show the plan of %d moves\n", count);
        return 1;
    }
    std::printf("Organize wizard overview: a plan of %d moves on one drive, the list shows %lld rows.\n", count,
                (long long)OrganizeWizardOverview::listLimit);
    // The floor's column gets the same width, so both sides lay out their rows in equal space.
    const int width = overview->width();

    // The texts of the rows the list shows (each row's, left to right), for
    // the floor.
    QList<QStringList> texts;
    // A plan shorter than the limit gives fewer rows: 100 moves make 100 texts, which is also the
    // number of boxes expected below.
    for (qsizetype i = 0; i < std::min<qsizetype>(plan.moves.size(), OrganizeWizardOverview::listLimit); ++i)
        texts.append(quorvel::CleanupRow(plan.moves[i], place).texts());

    // Lives outside the rounds, so one open with a wrong number of rows fails the later rounds and
    // the target too.
    bool listOk = true;
    const bench::Summary opening = bench::compare(
        "opening the list of moves (300 rows shown and laid out)", bench::rounds(),
        [&] {
            std::vector<double> times;
            for (int i = 0; i < opensPerRound; ++i) {
                const auto start = std::chrono::steady_clock::now();
                overview->toggleList(Part::sort);
                // Handles the events the opening has posted, so that showing and laying out the
                // rows falls within the time.
                QCoreApplication::processEvents();
                times.push_back(msSince(start));
                listOk = listOk && overview->actionBoxes().size() == texts.size();
                // Each pass toggles twice, so the next one, and the next round, starts from a
                // closed list.
                overview->toggleList(Part::sort); // closed again, untimed
                QCoreApplication::processEvents();
                // The closed list's rows go now, not within a later timed open.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            // Filled by hand, because timing the whole lambda would include closing the list. The
            // harness takes seconds, the samples are milliseconds.
            bench::Run run;
            run.ok = listOk;
            run.seconds = median(times) / 1000;
            return run;
        },
        [&] {
            std::vector<double> times;
            QWidget column;
            column.resize(width, 600);
            auto* layout = new QVBoxLayout(&column);
            // Shown before the clock starts, so only the rows are timed, not the window around
            // them.
            column.show();
            for (int i = 0; i < opensPerRound; ++i) {
                const auto start = std::chrono::steady_clock::now();
                auto* rows = new QWidget;
                auto* rowsLayout = new QVBoxLayout(rows);
                for (const QStringList& row : std::as_const(texts)) {
                    auto* line = new QWidget;
                    auto* lineLayout = new QHBoxLayout(line);
                    for (const QString& text : row)
                        lineLayout->addWidget(new QLabel(text));
                    rowsLayout->addWidget(line);
                }
                // Makes the rows children of the shown column. Qt shows children added this way
                // through a queued call, so the events must run before the clock is read.
                layout->addWidget(rows);
                QCoreApplication::processEvents();
                times.push_back(msSince(start));
                // Deleted directly, which also takes the rows out of the layout, so each pass
                // begins with an empty column.
                delete rows; // untimed
                QCoreApplication::processEvents();
            }
            bench::Run run;
            run.seconds = median(times) / 1000;
            return run;
        });

    // Taking one action out and back in, until the card shows it.
    overview->toggleList(Part::sort);
    QCoreApplication::processEvents();
    // These pointers belong to the open list's rows, so the list stays open through all the
    // rounds.
    const QList<QCheckBox*> boxes = overview->actionBoxes();
    // Read after the first planning and the opening of the list, so only calls made while toggling
    // count.
    const int callsBefore = plannerCalls;
    // Without boxes this starts false, which also keeps the loop below from calling first() on an
    // empty list.
    bool toggleOk = !boxes.isEmpty();
    const bench::Summary toggling = bench::compare(
        "taking one action out until the card shows it", bench::rounds(),
        [&] {
            std::vector<double> times;
            // Ten clicks, an even number, take the action out and put it back five times, so a
            // full round ends with the plan as it began.
            for (int i = 0; i < 2 * opensPerRound && toggleOk; ++i) {
                const QStringList before = overview->cardTexts();
                const auto start = std::chrono::steady_clock::now();
                boxes.first()->click();
                // Read straight after the click with no events processed between, so the card has
                // to be updated within the click itself.
                const QStringList after = overview->cardTexts();
                times.push_back(msSince(start));
                // Compared after the clock has stopped. A click that leaves the card unchanged
                // ends this round's loop and fails the later rounds.
                toggleOk = toggleOk && after != before;
            }
            bench::Run run;
            run.ok = toggleOk;
            run.seconds = median(times) / 1000;
            return run;
        },
        [&] {
            std::vector<double> times;
            // Adding up the results uses each pass's figures and lets the run check that they were
            // not empty.
            qint64 moves = 0;
            for (int i = 0; i < 2 * opensPerRound; ++i) {
                const auto start = std::chrono::steady_clock::now();
                moves += OrganizeWizardOverview::figures(wizard.model()).moves;
                times.push_back(msSince(start));
            }
            bench::Run run;
            run.ok = moves > 0;
            run.seconds = median(times) / 1000;
            return run;
        });
    const int callsAfter = plannerCalls;

    const double toggleMs = toggling.projectSeconds * 1000;
    std::printf("\nlist: %.2f ms, floor %.2f ms, ratio %.2f\n", opening.projectSeconds * 1000,
                opening.referenceSeconds * 1000, opening.ratio);
    std::printf("one action taken out: %.3f ms (one pass of the card's figures %.3f ms); planner called %d time(s) "
                "while toggling\n",
                toggleMs, toggling.referenceSeconds * 1000, callsAfter - callsBefore);
    bench::printTarget("opening a list of 300 rows at most 2 times 300 bare rows of labels (median ratio)",
                       listOk && opening.ok && opening.ratio <= 2);
    // Judged by absolute time, not by the ratio. toggleOk is needed because a round without clicks
    // has a median of 0 ms, which would pass the limit.
    bench::printTarget("one action taken out shown on the card within half a frame (8.35 ms), planner not called",
                       toggleOk && toggleMs <= halfFrameMs && callsAfter == callsBefore);
    // Missed targets are only printed; the exit code is 1 just when the plan never appeared.
    return 0;
}
