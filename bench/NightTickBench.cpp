// One tick of the night run's watcher while 500,000 uploads are open: the
// open uploads are taken from the protection controller's plan (cloud scope,
// upload admission, pending OneDrive moves), summed for the open figures and
// the log, and handed to the watchdog; the controller is busy, so the tick
// keeps watching. Every tick runs on the GUI thread, so its whole time counts
// against the frame.
//
//   project    `NightUploadService::tick()`, ticks in a row (wall time);
//              "ms per tick" and "frames per tick" (of 16.7 ms) are its medians
//   reference  the same number of plain passes over the plan's transfers
//              that add up the sizes of those from the computer's side (what
//              a tick would do that summed the open bytes anew each time)
// Two cards are plugged in, compared, with files already in the library and
// their byte comparison started, so every tick walks them once more.
// A second comparison times the first tick after a comparison brought a new
// plan, when the open uploads are worked out once (for information). A third
// times the pre-flight check the night sheet draws (the open figures, the
// cards' 2 × 5,000 planned files, the library's free space) against the
// plain sum over the two cards' plans.
//
// Run from a Release build:  bench_NightTick [uploads]   (500,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
//
// Measured on the shared build machine under load from other builds
// (Release, 500,000 uploads, 5 rounds): 0.007 to 0.010 ms per tick, under
// 0.001 of a frame (target met), against 11 to 12 ms for one plain sum over
// the plan. The first tick after a new plan takes 0.89 s: the upload
// admission asks the cloud routing once for each of the 500,000 paths, as
// the pending count and a securing run already do after each comparison.
// With the two cards plugged in: 0.006 ms per tick; the pre-flight check
// 0.024 ms (0.001 of a frame), 3.3 times the plain sum over the two cards'
// plans, for the statvfs and the volume check of the library folder and the
// checklist's evaluation on top.

#include "BenchSupport.h"

#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/CardRoad/NightCards.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/NightUpload/NightUploadService.h"
#include "core/RelativePath.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace kelvast;

namespace {

class TickLibrary : public quorvel::LibraryStore {
public:
    void open(const QString& folder)
    {
        setFolder(folder);
        setState(State::ready);
        setFresh(true);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class TickOneDrive : public OneDriveService {
public:
    TickOneDrive() { m_state = State::connected; }
};

/// The controller in the middle of a comparison, its plans of this library.
class TickProtection : public quorvel::Protection {
public:
    TickProtection(quorvel::LibraryStore& library, OneDriveService& oneDrive)
        : Protection(library, oneDrive, new quorvel::NetworkSource)
    {}
    using Protection::setCloudPlan;
    using Protection::setLastChecked;
    using Protection::setPhase;
    using Protection::setPlannedLibrary;
    void startCompare() override {}
    void startSecuring(const std::optional<SyncScope>&, const std::optional<SyncScope>&) override {}
};

/// A compared card with `planned` new files and two already in the library,
/// whose byte comparison is recorded as started.
class TickCard : public quorvel::CardSession {
public:
    TickCard(const QString& name, quorvel::LibraryStore& library, int planned)
        : CardSession(volumeNamed(name), CameraCard{}, library)
    {
        stopComparison();
        for (int i = 0; i < planned; ++i) {
            CardItem item;
            item.path = *RelativePath::make(QStringLiteral("DCIM/100/IMG_%1.CR3").arg(i));
            item.size = 25000000 + i;
            m_plan.steps.append(ImportStep{item, item.path});
        }
        QList<ImportCheckResult> results;
        for (int i = 0; i < 2; ++i) {
            CardItem item;
            item.path = *RelativePath::make(QStringLiteral("DCIM/100/OLD_%1.CR3").arg(i));
            results.append(ImportCheckResult::alreadyThere(item, item.path));
        }
        setResults(results);
        setCheckedGeneration(library.generation());
    }
    void refresh() override {}
    void startImport() override {}
    void verify() override { ++verifies; }
    int verifies = 0;

private:
    static quorvel::MountedVolume volumeNamed(const QString& name)
    {
        quorvel::MountedVolume volume;
        volume.url = QStringLiteral("/media/fotograf/") + name;
        volume.name = name;
        return volume;
    }
};

/// The road's night work over the two cards.
class TickCards : public QObject, public quorvel::NightCardRoad {
public:
    TickCards(QList<quorvel::CardSession*> sessions, quorvel::LibraryStore& library, quorvel::Protection& protection)
        : m_sessions(std::move(sessions)), m_library(&library), m_protection(&protection)
    {}
    QObject* nightCardRoadObject() override { return this; }
    quorvel::NightCardStep takeUpNextCard(const quorvel::NightCardAsk& ask) override
    {
        return quorvel::NightCards::takeUpNext(m_sessions, *m_library, ask);
    }
    quorvel::NightCardPlans nightCardPlans() const override { return quorvel::NightCards::plans(m_sessions); }
    QList<quorvel::NightCardVerify> verifyCardsForNight(const QSet<QString>& started) override
    {
        return quorvel::NightCards::verify(m_sessions, m_protection->copies(), started);
    }

private:
    QList<quorvel::CardSession*> m_sessions;
    quorvel::LibraryStore* m_library;
    quorvel::Protection* m_protection;
};

constexpr int ticksPerRound = 40;
constexpr int cardFiles = 5000;
constexpr double frameMs = 16.7;

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    long long count = 500000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    QTemporaryDir dir;
    platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    const QString folder = dir.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(folder);

    SyncPlan plan;
    plan.transfers.reserve(count);
    for (long long i = 0; i < count; ++i) {
        Transfer transfer;
        transfer.from = Side::local;
        transfer.source =
            *RelativePath::make(QStringLiteral("%1/%2/IMG_%3.JPG").arg(2000 + i % 25).arg(i % 400).arg(i));
        transfer.destination = transfer.source;
        transfer.fingerprint =
            Fingerprint(1000000 + (i % 5000) * 1000, QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')));
        plan.transfers.append(transfer);
    }
    const ListingPlan cloudPlan = ListingPlan::of(plan);
    plan = {};

    TickLibrary library;
    library.open(folder);
    TickOneDrive oneDrive;
    TickProtection protection(library, oneDrive);
    protection.setCloudPlan(cloudPlan);
    protection.setPlannedLibrary(folder);
    protection.setLastChecked(QDateTime::currentDateTimeUtc());
    protection.setPhase(quorvel::Protection::Phase::hashing, QStringLiteral("Bibliothek"), {1, 2, 0, 0});

    quorvel::NightUploadService::Environment environment = quorvel::NightUploadService::Environment::standard();
    environment.keepAwake = [](const QString&) { return platform::SleepGuard::Token(); };
    quorvel::NightUploadService night(protection, environment);
    TickCard first(QStringLiteral("EOS_DIGITAL"), library, cardFiles);
    TickCard second(QStringLiteral("Küste"), library, cardFiles);
    TickCards cards(QList<quorvel::CardSession*>{&first, &second}, library, protection);
    night.cards = quorvel::NightCardRoadPointer(&cards);
    NightCheck check;
    check.neededFiles = count;
    check.neededBytes = count * 1000000;
    night.start(check);
    // The OneDrive-order phase runs once, at the first tick that knows the
    // open uploads while the controller is idle; then the controller is busy.
    protection.setPhase(quorvel::Protection::Phase::idle);
    night.tick();
    protection.setPhase(quorvel::Protection::Phase::hashing, QStringLiteral("Bibliothek"), {1, 2, 0, 0});
    night.tick();
    if (night.cloudPhase() || !night.pending() || night.pending()->files != count || first.verifies != 1
        || second.verifies != 1) {
        std::fprintf(stderr, "the tick did not see the open uploads\n");
        return 1;
    }

    std::printf("Night run tick, %lld open uploads in the plan, %d ticks a round.\n", count, ticksPerRound);
    const qint64 seen = night.pending()->bytes;
    const bench::Summary summary = bench::compare(
        "tick", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                std::vector<double> each;
                for (int i = 0; i < ticksPerRound; ++i)
                    each.push_back(bench::timeMs([&] { night.tick(); }));
                if (!night.pending() || night.pending()->bytes != seen)
                    std::abort();
                const double ms = bench::median(each);
                run.figure("ms per tick", ms);
                run.figure("frames per tick", ms / frameMs);
            });
        },
        [&] {
            return bench::measure([&](bench::Run&) {
                for (int i = 0; i < ticksPerRound; ++i) {
                    qint64 bytes = 0;
                    for (qsizetype t = 0; t < cloudPlan.size(); ++t)
                        if (cloudPlan.from(t) == Side::local)
                            bytes += cloudPlan.fingerprint(t).size;
                    if (bytes != seen)
                        std::abort();
                }
            });
        });
    // The first tick after a comparison brought a new plan works the open
    // uploads out once (scope, admission, pending moves); the ticks after it
    // take them as kept.
    const bench::Summary fresh = bench::compare(
        "first tick after a new plan", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                std::vector<double> each;
                for (int i = 0; i < 4; ++i) {
                    protection.setCloudPlan(std::nullopt);
                    protection.setCloudPlan(cloudPlan);
                    each.push_back(bench::timeMs([&] { night.tick(); }));
                }
                run.figure("ms per tick", bench::median(each));
            });
        },
        [&] {
            return bench::measure([&](bench::Run&) {
                for (int i = 0; i < 4; ++i) {
                    qint64 bytes = 0;
                    for (qsizetype t = 0; t < cloudPlan.size(); ++t)
                        if (cloudPlan.from(t) == Side::local)
                            bytes += cloudPlan.fingerprint(t).size;
                    if (bytes != seen)
                        std::abort();
                }
            });
        },
        bench::RatioUse::informationOnly);
    std::printf("first tick after a new plan: %.1f ms, %.2f of a frame (once per comparison)\n",
                fresh.figure("ms per tick"), fresh.figure("ms per tick") / frameMs);

    // The pre-flight check, as the night sheet asks for it at each redraw.
    const qint64 cardSum = 2 * (qint64(cardFiles) * 25000000 + qint64(cardFiles) * (cardFiles - 1) / 2);
    const bench::Summary checked = bench::compare(
        "pre-flight check", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                std::vector<double> each;
                for (int i = 0; i < ticksPerRound; ++i) {
                    std::optional<NightCheck::Input> input;
                    each.push_back(bench::timeMs([&] { input = night.preflightInput(QStringLiteral("SSD"), true); }));
                    if (!input || input->cardBytes != cardSum || input->neededFiles != count)
                        std::abort();
                }
                run.figure("ms per check", bench::median(each));
            });
        },
        [&] {
            return bench::measure([&](bench::Run&) {
                for (int i = 0; i < ticksPerRound; ++i) {
                    qint64 bytes = 0;
                    for (const TickCard* card : {&first, &second})
                        for (const ImportStep& step : card->plan().steps)
                            bytes += step.item.size;
                    if (bytes != cardSum)
                        std::abort();
                }
            });
        });
    std::printf("pre-flight check: %.3f ms, %.3f of a frame\n", checked.figure("ms per check"),
                checked.figure("ms per check") / frameMs);
    const double frames = summary.figure("frames per tick");
    std::printf("GUI thread per tick: %.2f ms, %.3f of a 16.7 ms frame\n", summary.figure("ms per tick"), frames);
    const bool quick = frames <= 0.5 && checked.figure("ms per check") / frameMs <= 0.5;
    bench::printTarget("at most half a 16.7 ms frame per tick and per pre-flight check on the GUI thread", quick);
    platform::Defaults::setStandard(nullptr);
    std::printf("\n%s\n", quick && summary.ok && checked.ok ? "all targets met" : "some targets missed");
    return 0;
}
