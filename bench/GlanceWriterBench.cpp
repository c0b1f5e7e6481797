// What one refresh of the glance writer builds on the GUI thread after a
// model change: the widget snapshot, the shot wishes' sources and the
// workbench sheet, for 10,000 assignments, 2,000 shot wishes and four cards
// in the reader, against one pass copying the assignment list element by
// element (the floor: every refresh has to look at each entry once).
// Nothing is written: the writer is told it does not hold the lock, which
// leaves the build steps and skips the files.
// Targets: at most 5 times the floor (median ratio) and at most one eighth
// of a 16.7 ms frame per refresh.
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "AssignmentSamples.h"
#include "BenchSupport.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/GlanceWriter.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace detail_glancewriterbench {

using namespace quorvel;

constexpr int kEntries = 10'000;
constexpr int kShots = 2'000;
constexpr int kCards = 4;
/// Refreshes per timed run, so that one run is long enough to time.
constexpr int kCalls = 20;

// A library store that does no work of its own: refresh and access checks are empty, so no scan
// can run beside the timed code, and its state changes only when main calls ready().
class GlanceBenchLibrary : public LibraryStore {
public:
    // Sets the inherited state directly and emits no signal here. The generation becomes 1
    // together with the folder and the ready state.
    void ready(const QString& folder)
    {
        m_folder = folder;
        m_state = State::ready;
        m_generation = 1;
    }
    void refresh() override {}
    void recheckAccess() override {}
};

// Import and verify do nothing, so a card placed in the model starts no copying or checking of
// files that do not exist on disk.
class GlanceBenchSession : public CardSession {
public:
    using CardSession::CardSession;
    void startImport() override {}
    void verify() override {}
};

class GlanceBenchServices : public AppServices {
public:
    // Borrowed, not owned: null until makeLibraryStore() has run, and valid only as long as the
    // store handed out there lives.
    GlanceBenchLibrary* library = nullptr;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        // The monitor gets an empty scan; the volumes are handed to the model by main instead.
        return std::make_unique<VolumeMonitor>(VolumeMonitor::Scan{});
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<GlanceBenchLibrary>();
        // Taken before the return gives ownership to the caller, since main still needs the
        // concrete type to call ready().
        library = made.get();
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& store) override
    {
        return std::make_unique<GlanceBenchSession>(volume, card, store);
    }
};

} // namespace detail_glancewriterbench

int main(int argc, char** argv)
{
    using namespace detail_glancewriterbench;
    kelvast::bench::startToolRunner();
    QTemporaryDir home;
    kelvast::bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    // Passes the address of a local. It is declared before the services and the model, so it is
    // destroyed after them.
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = kelvast::bench::rounds(5);

    GlanceBenchServices services;
    AppModel model(&services);
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    // The pointer is set while the model is constructed, so this line has to stay below the
    // model's declaration.
    services.library->ready(library);

    QList<AssignmentEntry> entries;
    entries.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i) {
        kelvast::tasks::Assignment assignment = kelvast::bench::makeAssignment(i);
        // Replaces the sample's status by the remainder of its index, so the statuses take turns:
        // entry 0 gets the first one, and the first comes round again once the list is used up.
        assignment.status =
            kelvast::tasks::allAssignmentStatuses[size_t(i) % kelvast::tasks::allAssignmentStatuses.size()];
        entries.append(AssignmentEntry{AssignmentScope::solo(), assignment});
    }
    QList<ShotEntry> shots;
    shots.reserve(kShots);
    for (int i = 0; i < kShots; ++i)
        shots.append(ShotEntry{AssignmentScope::solo(),
                               kelvast::tasks::ShotRequest(QUuid::createUuid(), QStringLiteral("Gipfelkreuz %1").arg(i),
                                                           QStringLiteral("ich"), kelvast::bench::at(i, 0))});
    model.assignments().setEntries(entries);
    model.assignments().setShots(shots);

    QList<MountedVolume> volumes;
    for (int c = 0; c < kCards; ++c) {
        kelvast::CameraCard card;
        card.vendor = kelvast::CameraVendor::sony;
        // Each card holds 500 photos, 2,000 over the four cards. Sizes run from 20,000,000 to
        // 20,000,499 bytes, so no two items on a card share one.
        for (int i = 0; i < 500; ++i) {
            kelvast::CardItem item;
            item.path = *kelvast::RelativePath::make(QStringLiteral("DCIM/100MSDCF/DSC%1.ARW").arg(i));
            item.kind = kelvast::MediaKind::photo;
            item.size = 20'000'000 + i;
            card.items.append(item);
        }
        // Mount folder, name and identifier all carry the card's number, which keeps four cards
        // with the same contents apart.
        const QString mount = home.filePath(QStringLiteral("Karte%1").arg(c));
        QDir().mkpath(mount);
        volumes.append(MountedVolume{mount, QStringLiteral("A7IV %1").arg(c), QStringLiteral("UUID-%1").arg(c), false,
                                     card, std::nullopt, std::nullopt});
    }
    model.cardRoad().followVolumeReport(volumes);
    model.volumesChanged();
    // Handles the events the set-up has queued on this thread before the first refresh reads the
    // model.
    QCoreApplication::processEvents();

    GlanceWriter::Setup setup;
    setup.mayWrite = [] { return false; };
    setup.store = std::optional<kelvast::GlanceStore>();
    GlanceWriter writer(&model, setup);
    // A fixed time, at(5000, 0), instead of the clock, so every refresh is asked about the same
    // moment.
    const QDateTime now = kelvast::bench::at(kEntries / 2, 0);

    // Volatile, so the compiler must carry out each addition and cannot drop the results as
    // unused.
    volatile qsizetype sink = 0;
    const auto refresh = [&] {
        const kelvast::GlanceSnapshot snapshot = writer.makeSnapshot(now);
        const auto sources = writer.shotSources();
        const WorkbenchBridge::Sheet sheet = writer.bridge().sheet(now);
        sink = sink + snapshot.assignments.size() + sources.size() + sheet.entries.size();
    };
    // One untimed refresh first, so work done only on the first call stays out of the rounds.
    refresh();
    // The last figure is counted from the model rather than taken from kCards, so the output shows
    // how many cards really arrived.
    std::printf("refresh over %d assignments, %d shot wishes, %d cards: %d cards in the model\n", kEntries, kShots,
                kCards, int(model.cardRoad().cardSessions().size()));

    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "glance refresh, 20 calls", rounds,
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                for (int call = 0; call < kCalls; ++call)
                    refresh();
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                for (int call = 0; call < kCalls; ++call) {
                    // Copying the whole QList would only share its data, so the floor appends
                    // entry by entry into a fresh list. The reserve keeps regrowth out of the
                    // time.
                    QList<AssignmentEntry> copy;
                    copy.reserve(entries.size());
                    for (const AssignmentEntry& entry : std::as_const(model.assignments().entries()))
                        copy.append(AssignmentEntry{entry.scope, entry.assignment});
                    sink = sink + copy.size();
                }
            });
        });
    // The measured seconds cover a run of 20 refreshes: 0.030 s would give 1.5 ms each, under the
    // limit of about 2.09 ms.
    const double perRefreshMs = summary.projectSeconds * 1000.0 / kCalls;
    std::printf("one refresh: %.3f ms (one eighth of a frame: %.3f ms)\n", perRefreshMs, 16.7 / 8.0);
    // A comparison that is not ok misses both targets whatever its figures say, and the exit code
    // is then 1.
    const bool ratioMet = summary.ok && summary.ratio <= 5.0;
    const bool frameMet = summary.ok && perRefreshMs <= 16.7 / 8.0;
    kelvast::bench::printTarget("glance refresh at most 5 times one copy of the assignment list (median ratio)",
                                ratioMet);
    kelvast::bench::printTarget("glance refresh within one eighth of a 16.7 ms frame", frameMet);
    return ratioMet && frameMet ? 0 : 1;
}
