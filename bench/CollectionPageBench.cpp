// The longest GUI-thread stall in the main window while the pages that
// evaluate collection rules come up over a library of 200,000 recordings.
//
// One central model with a library of `files` recordings in 400 adventures
// (every tenth a video), a rule-based collection of the videos and a manual
// collection of 1,000 references; the main window built and shown as the
// program does it (offscreen), and a 5 ms heartbeat timer on the GUI thread
// whose longest gap, from the action until what the page shows is complete
// and 300 ms after, is the stall of a step:
//
//   collection page   the sidebar selection of the rule-based collection,
//                     until the page shows its figures
//   folder page       the selection of the manual collection, until its
//                     grid holds the found references
//   recipe builder    the new-collection sheet opened, "Nach Regel" chosen
//                     and the recipe step shown, until its count shows
//   chip tap          "beliebig bewertet" tapped, until the count shows
//   summary count     the summary step, until its count shows
//   idle              nothing (the window's own floor)
//
// Both sides run in this process, interleaved per round: "pool" is the
// application's own choice (a pass over every recording runs on a pool
// thread), "in place" makes and evaluates the collection context on the
// GUI thread, as the pages did before (`CollectionFacts::setInlineRecordings`
// beyond the library's size). Target: every step's longest stall on the
// pool side at most one frame (16.7 ms) above the idle floor (medians).
//
//   bench_CollectionPage [files]   (200,000; QUORVEL_BENCH_ROUNDS, 5;
//   QUORVEL_BENCH_TRACE names each event that holds the GUI thread over 8 ms)

#include "BenchSupport.h"
#include "CollectionSamples.h"
#include "InterfaceFonts.h"
#include "QuietStores.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CollectionCreate/ChipRow.h"
#include "Quorvel/CollectionCreate/NewCollectionSheet.h"
#include "Quorvel/CollectionCreate/RecipeBuilder.h"
#include "Quorvel/CollectionViews/CollectionPage.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/FolderViews/FolderPage.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/MediaGrid/MediaPageHeader.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace kelvast;

namespace {

using bench::QuietMonitor;

class PageBenchServices : public quorvel::AppServices {
public:
    bench::QuietLibrary* library = nullptr;
    std::unique_ptr<quorvel::VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<QuietMonitor>(); }
    std::unique_ptr<quorvel::LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<bench::QuietLibrary>();
        library = made.get();
        return made;
    }
};

// With QUORVEL_BENCH_TRACE set, every event that holds the GUI thread for
// more than 8 ms is named (its receiver's class, its parent's, the type).
class TracingApplication : public QApplication {
public:
    TracingApplication(int& argc, char** argv)
        : QApplication(argc, argv), m_trace(qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE"))
    {}
    bool notify(QObject* receiver, QEvent* event) override
    {
        if (!m_trace)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const int type = event->type();
        QByteArray receiverClass(receiver->metaObject()->className());
        if (receiver->parent())
            receiverClass += QByteArray(" of ") + receiver->parent()->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        if (clock.nsecsElapsed() > 8'000'000)
            std::printf("stall: %s, event type %d, %.1f ms\n", receiverClass.constData(), type,
                        double(clock.nsecsElapsed()) / 1e6);
        return handled;
    }

private:
    bool m_trace;
};

constexpr double frameMs = 1000.0 / 60.0;
constexpr qint64 afterMs = 300;
constexpr qint64 limitMs = 120'000;

/// Runs `act` on a heartbeat and the event loop until `done` has held for
/// `afterMs`; the longest gap between two beats from the action on, in ms
/// (negative when `done` never came).
double stallOf(const std::function<void()>& act, const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer beat;
    beat.setTimerType(Qt::PreciseTimer);
    beat.setInterval(5);
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 longest = 0;
    qint64 doneAt = -1;
    bool acted = false;
    bool failed = false;
    QObject::connect(&beat, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (!acted) {
            // The action's own time counts in the next gap.
            acted = true;
            last = now;
            act();
            return;
        }
        longest = std::max(longest, now - last);
        last = now;
        if (doneAt < 0 && done())
            doneAt = now;
        if (doneAt >= 0 && now - doneAt >= afterMs * 1'000'000)
            loop.quit();
        else if (now > limitMs * 1'000'000) {
            failed = true;
            loop.quit();
        }
    });
    beat.start();
    loop.exec();
    return failed ? -1 : double(longest) / 1e6;
}

template <typename T> T* only(const QWidget& window)
{
    const QList<T*> found = window.findChildren<T*>();
    return found.size() == 1 ? found.first() : nullptr;
}

bool figuresShown(const quorvel::CollectionPage& page)
{
    for (const quorvel::PageFact& fact : page.header()->facts())
        if (fact.value)
            return true;
    return false;
}

const std::vector<std::string> stepNames{"collection page", "folder page",   "recipe builder",
                                         "chip tap",        "summary count", "idle"};

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TracingApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    long long count = 200000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    defaults.setBool(QStringLiteral("onboardingDone"), true);
    const QString folder = home.filePath(QStringLiteral("Bibliothek"));

    // 400 adventures of photos and a few videos, captured over the years.
    const bench::CollectionLibrary sample = bench::collectionLibrary(count);
    const QList<LibraryFile>& files = sample.files;
    const QList<Trip>& trips = sample.trips;

    PageBenchServices services;
    quorvel::AppModel model(&services);
    services.library->open(folder, files, trips);
    const SmartCollection videos{
        QUuid::createUuid(), QStringLiteral("Filme"), {RuleGroup({CollectionRule::kind(MediaChoice::video)})}};
    model.collections().upsert(videos);
    const qsizetype references = std::min<qsizetype>(1000, files.size());
    QStringList referenced;
    for (qsizetype i = 0; i < references; ++i)
        referenced.append(files.at(i * (files.size() / references)).path.string());
    const LogicalFolder manual = model.folders().create(QStringLiteral("Beste"), std::nullopt);
    model.folders().add(referenced, manual.id);
    const qsizetype ownRecordings = model.collectionFacts().inlineRecordings();

    quorvel::MainWindow window(&model);
    quorvel::MainWindow::fitToScreen(&window);
    window.show();
    QEventLoop settle;
    QTimer::singleShot(1000, &settle, &QEventLoop::quit);
    settle.exec();

    std::printf("Pages over the collection facts in the main window, %lld recordings in %lld adventures.\n", count,
                (long long)trips.size());

    // One pass through the steps; the stalls by step.
    const bool tracing = qEnvironmentVariableIsSet("QUORVEL_BENCH_TRACE");
    const auto steps = [&](bool pool, bench::Run& run) {
        if (tracing)
            std::printf("stall: (%s)\n", pool ? "pool" : "in place");
        model.collectionFacts().setInlineRecordings(pool ? ownRecordings : std::numeric_limits<qsizetype>::max());
        quorvel::RootView* root = window.rootView();
        std::vector<double> stalls;
        stalls.push_back(stallOf([&] { root->setSelection(quorvel::SidebarSelection::collection(videos.id)); },
                                 [&] {
                                     const auto* page = only<quorvel::CollectionPage>(window);
                                     return page && !page->isEvaluating() && figuresShown(*page);
                                 }));
        stalls.push_back(stallOf([&] { root->setSelection(quorvel::SidebarSelection::logicalFolder(manual.id)); },
                                 [&] {
                                     const auto* page = only<quorvel::FolderPage>(window);
                                     return page && !page->isResolving() && page->shown().items.size() == references;
                                 }));
        // The sheet's own opening, then the recipe step.
        stallOf([&] { model.windowState().setCollectionSheet(quorvel::CollectionSheet::create()); },
                [&] { return qobject_cast<quorvel::NewCollectionSheet*>(window.sheets()->current()) != nullptr; });
        auto* sheet = qobject_cast<quorvel::NewCollectionSheet*>(window.sheets()->current());
        if (!sheet) {
            run.ok = false;
            return;
        }
        stalls.push_back(stallOf(
            [&] {
                sheet->choose(true);
                sheet->stepper()->advance();
            },
            [&] {
                return sheet->builder() && !sheet->builder()->isEvaluating()
                    && !sheet->builder()->countLine().isEmpty();
            }));
        stalls.push_back(stallOf(
            [&] {
                if (sheet->builder())
                    if (quorvel::QuickChip* chip =
                            sheet->builder()->starChips()->chip(QStringLiteral("beliebig bewertet")))
                        chip->click();
            },
            [&] {
                return sheet->builder() && !sheet->builder()->isEvaluating()
                    && sheet->builder()->countLine().contains(QStringLiteral("Passt gerade auf "))
                    && sheet->recipe().stars == CollectionRecipe::Stars::any;
            }));
        stalls.push_back(stallOf([&] { sheet->stepper()->jump(3); },
                                 [&] { return !sheet->isCounting() && sheet->shownCount() == int(count); }));
        stallOf([&] { sheet->reject(); }, [&] { return window.sheets()->current() == nullptr; });
        stalls.push_back(stallOf([] {}, [] { return true; }));
        for (std::size_t i = 0; i < stalls.size(); ++i) {
            if (tracing)
                std::printf("stall: %s %.1f ms\n", stepNames[i].c_str(), stalls[i]);
            run.ok = run.ok && stalls[i] >= 0;
            run.figure(stepNames[i] + " stall ms", stalls[i]);
        }
        run.seconds = *std::max_element(stalls.begin(), stalls.end() - 1) / 1000.0;
    };

    std::vector<std::vector<double>> pooled(stepNames.size());
    std::vector<std::vector<double>> inPlace(stepNames.size());
    const auto keep = [](const bench::Run& run, std::vector<std::vector<double>>& into) {
        for (std::size_t i = 0; i < run.figures.size() && i < into.size(); ++i)
            into[i].push_back(run.figures[i].second);
    };
    const bench::Summary summary = bench::compare(
        "longest GUI-thread stall of a step (5 ms heartbeat, offscreen window): pool vs in place", bench::rounds(),
        [&] {
            bench::Run run;
            steps(true, run);
            keep(run, pooled);
            return run;
        },
        [&] {
            bench::Run run;
            steps(false, run);
            keep(run, inPlace);
            return run;
        },
        bench::RatioUse::informationOnly);

    const double idle = bench::median(pooled.back());
    bool met = summary.ok;
    std::printf("  step: longest stall, medians (pool / in place), ms\n");
    for (std::size_t i = 0; i < stepNames.size(); ++i)
        std::printf("  %-16s %8.1f / %8.1f\n", stepNames[i].c_str(), bench::median(pooled[i]),
                    bench::median(inPlace[i]));
    for (std::size_t i = 0; i + 1 < stepNames.size(); ++i)
        met = met && bench::median(pooled[i]) - idle <= frameMs;
    bench::printTarget("every step's longest stall at most one frame (16.7 ms) above the idle window's (medians)", met);
    platform::Defaults::setStandard(nullptr);
    return summary.ok ? 0 : 1;
}
