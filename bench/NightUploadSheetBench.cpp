// The checklist face of the night run sheet ("Über Nacht hochladen") over
// the application model with 500,000 open uploads in the protection
// controller's cloud plan, OneDrive connected and three compared cards
// plugged in. Every relevant change rebuilds the face: the check is worked
// out anew from the live services (the open uploads, the cards' plans, the
// library's free space, mains power) and the figures, the checklist and the
// footer are built from it. All of it runs on the GUI thread, so its whole
// time counts against the frame.
//
//   project    `NightPreflight::rebuild()` on the open sheet, with the layout
//              requests it posts handled and the sheet painted, rebuilds in
//              a row; "ms per rebuild" and "frames per rebuild" (of 16.7 ms)
//              are its medians
//   reference  the same number of bare checks `NightUploadService::preflight`
//              over the same services, no widget built
// Target: one rebuild at most one frame.
//
// A second comparison (for information) drops the open uploads kept with
// the plan before each rebuild and each check, as a new comparison does, so
// both sides sum every open upload anew (scope, upload admission, pending
// OneDrive moves, the sizes).
//
// Run from a Release build:  bench_NightUploadSheet [uploads]   (500,000)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CardRoad/CardSession.h"
#include "Quorvel/NightUpload/NightUploadService.h"
#include "Quorvel/Today/NightUploadSheet.h"
#include "core/RelativePath.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QSignalBlocker>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace detail_nightuploadsheetbench {

using namespace quorvel;

constexpr int kCards = 3;
constexpr int kCardFiles = 300;
constexpr int kRebuildsPerRound = 20;
constexpr int kFreshPerRound = 2;
constexpr double kFrameMs = 1000.0 / 60.0;

class BenchNightLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setFresh;
    using LibraryStore::setState;
};

/// Signed in, with room in the drive and a measured upload speed.
class BenchNightOneDrive : public kelvast::OneDriveService {
public:
    BenchNightOneDrive()
    {
        m_state = State::connected;
        setQuota(kelvast::DriveQuota{5'000'000'000'000, 1'000'000'000'000, 0});
        setUploadSpeed(4'000'000.0);
    }
};

/// The controller after a comparison of this library; it starts nothing.
class BenchNightProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setCloudPlan;
    using Protection::setLastChecked;
    using Protection::setPlannedLibrary;
    void startCompare() override {}
    void startSecuring(const std::optional<kelvast::SyncScope>&, const std::optional<kelvast::SyncScope>&) override {}
};

/// A compared card with `kCardFiles` new files planned for the library.
class BenchNightCard : public CardSession {
public:
    BenchNightCard(const MountedVolume& volume, const kelvast::CameraCard& card, LibraryStore& library)
        : CardSession(volume, card, library)
    {
        stopComparison();
        for (int i = 0; i < kCardFiles; ++i) {
            kelvast::CardItem item;
            item.path = *kelvast::RelativePath::make(QStringLiteral("DCIM/100MSDCF/DSC%1.ARW").arg(i));
            item.kind = kelvast::MediaKind::photo;
            item.size = 24'000'000 + i;
            m_plan.steps.append(kelvast::ImportStep{item, item.path});
        }
        setCheckedGeneration(library.generation());
    }
    void refresh() override {}
    void startImport() override {}
    void verify() override {}
};

/// Reports the volumes it is given, as an applied scan would.
class BenchNightMonitor : public VolumeMonitor {
public:
    BenchNightMonitor() : VolumeMonitor(Scan{}) {}
    void setVolumes(const QList<MountedVolume>& volumes) { m_volumes = volumes; }
    void rescan() override { emit scanApplied(m_volumes); }
};

class BenchNightServices : public AppServices {
public:
    explicit BenchNightServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    BenchNightLibrary* library = nullptr;
    BenchNightProtection* protection = nullptr;
    BenchNightMonitor* monitor = nullptr;
    NightUploadService* night = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<BenchNightMonitor>();
        monitor = made.get();
        return made;
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<BenchNightLibrary>(environment);
        library = made.get();
        return made;
    }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override { return std::make_unique<BenchNightOneDrive>(); }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<BenchNightProtection>(store, oneDrive);
        protection = made.get();
        return made;
    }
    std::unique_ptr<NightUploadService> makeNightUpload(Protection& owner) override
    {
        // The live clock, power supply and free space; only the computer is
        // not kept awake.
        NightUploadService::Environment environment = NightUploadService::Environment::standard();
        environment.keepAwake = [](const QString&) { return kelvast::platform::SleepGuard::Token(); };
        auto made = std::make_unique<NightUploadService>(owner, environment);
        night = made.get();
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& store) override
    {
        return std::make_unique<BenchNightCard>(volume, card, store);
    }

private:
    QString m_file;
};

/// Drops the open uploads the controller keeps with its plan, unseen by the
/// sheet and the services, so the next question sums them anew.
void dropKeptUploads(BenchNightProtection& protection, const kelvast::ListingPlan& plan)
{
    const QSignalBlocker quiet(&protection);
    protection.setCloudPlan(std::nullopt);
    protection.setCloudPlan(plan);
}

} // namespace detail_nightuploadsheetbench

int main(int argc, char** argv)
{
    using namespace detail_nightuploadsheetbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    long long count = 500'000;
    if (argc > 1)
        count = std::atoll(argv[1]);
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = bench::rounds(5);

    // The comparison's cloud plan: every recording of the library still to upload.
    kelvast::SyncPlan sync;
    sync.transfers.reserve(count);
    for (long long i = 0; i < count; ++i) {
        kelvast::Transfer transfer;
        transfer.from = kelvast::Side::local;
        transfer.source = *kelvast::RelativePath::make(
            QStringLiteral("%1/Abenteuer %2/IMG_%3.JPG").arg(2000 + i % 25).arg(i % 400).arg(i));
        transfer.destination = transfer.source;
        transfer.fingerprint =
            kelvast::Fingerprint(1'000'000 + (i % 5000) * 1000, QStringLiteral("%1").arg(i, 40, 16, QLatin1Char('0')));
        sync.transfers.append(transfer);
    }
    const kelvast::ListingPlan cloudPlan = kelvast::ListingPlan::of(sync);
    qint64 expectedBytes = 0;
    for (const kelvast::Transfer& transfer : sync.transfers)
        expectedBytes += transfer.fingerprint.size;
    sync = {};

    BenchNightServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    const QString folder = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(folder);
    services.library->setFolder(folder);
    services.library->setState(LibraryStore::State::ready);
    services.library->setFresh(true);

    QList<MountedVolume> volumes;
    for (int c = 0; c < kCards; ++c) {
        MountedVolume volume;
        volume.url = home.filePath(QStringLiteral("Karte%1").arg(c));
        QDir().mkpath(volume.url);
        volume.name = QStringLiteral("Karte %1").arg(c);
        volume.card = kelvast::CameraCard{};
        volumes.append(volume);
    }
    services.monitor->setVolumes(volumes);
    services.monitor->rescan();
    QCoreApplication::processEvents();

    BenchNightProtection& protection = *services.protection;
    protection.setCloudPlan(cloudPlan);
    protection.setPlannedLibrary(folder);
    protection.setLastChecked(QDateTime::currentDateTimeUtc());
    QCoreApplication::processEvents();

    NightUploadService& night = *services.night;
    NightUploadSheet sheet(model.todayFaces());
    sheet.show();
    QCoreApplication::processEvents();
    NightPreflight* face = sheet.preflight();
    const qint64 cardBytes =
        qint64(kCards) * (qint64(kCardFiles) * 24'000'000 + qint64(kCardFiles) * (kCardFiles - 1) / 2);
    const QString libraryName = face ? face->libraryName() : QString();
    const std::optional<kelvast::NightCheck::Input> seen = night.preflightInput(libraryName, true);
    if (!face || !face->check() || !seen || seen->neededFiles != count || seen->neededBytes != expectedBytes
        || seen->cardBytes != cardBytes || !face->actionButton()) {
        std::fprintf(stderr, "the face does not show the open uploads and the three cards\n");
        return 1;
    }
    std::printf("Night sheet, checklist face: %lld open uploads (%lld bytes), %d cards of %d files, "
                "%d rebuilds a round.\n",
                count, static_cast<long long>(expectedBytes), int(model.cardSessions().size()), kCardFiles,
                kRebuildsPerRound);

    // One rebuild as a frame sees it: the face built anew, its layout
    // settled and the sheet painted.
    const auto rebuildFace = [&] {
        face->rebuild();
        QCoreApplication::sendPostedEvents();
        sheet.repaint();
    };
    const auto shows = [&] {
        return sheet.preflight() == face && face->check() && face->check()->neededFiles == count
            && face->check()->neededBytes == expectedBytes && face->actionButton();
    };
    const auto checks = [&](const std::optional<kelvast::NightCheck>& check) {
        return check && check->neededFiles == count && check->neededBytes == expectedBytes;
    };

    const bench::Summary kept = bench::compare(
        "checklist face rebuild against the bare check", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                std::vector<double> each;
                for (int i = 0; i < kRebuildsPerRound; ++i)
                    each.push_back(bench::timeMs(rebuildFace));
                run.ok = shows();
                const double ms = bench::median(each);
                run.figure("ms per rebuild", ms);
                run.figure("frames per rebuild", ms / kFrameMs);
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                std::vector<double> each;
                bool ok = true;
                for (int i = 0; i < kRebuildsPerRound; ++i) {
                    std::optional<kelvast::NightCheck> check;
                    each.push_back(bench::timeMs([&] { check = night.preflight(libraryName, true); }));
                    ok = ok && checks(check);
                }
                run.ok = ok;
                run.figure("ms per check", bench::median(each));
            });
        });

    const bench::Summary fresh = bench::compare(
        "checklist face rebuild after a new plan against the bare check after it", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                std::vector<double> each;
                for (int i = 0; i < kFreshPerRound; ++i) {
                    dropKeptUploads(protection, cloudPlan);
                    each.push_back(bench::timeMs(rebuildFace));
                }
                run.ok = shows();
                run.figure("ms per rebuild", bench::median(each));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                bool ok = true;
                for (int i = 0; i < kFreshPerRound; ++i) {
                    dropKeptUploads(protection, cloudPlan);
                    ok = ok && checks(night.preflight(libraryName, true));
                }
                run.ok = ok;
            });
        },
        bench::RatioUse::informationOnly);

    // The reference's runs carry no figures: its time per check is the
    // round's time over the checks in it.
    const double rebuildMs = kept.figure("ms per rebuild");
    const double frames = rebuildMs / kFrameMs;
    const double checkMs = kept.referenceSeconds * 1000.0 / kRebuildsPerRound;
    const double freshMs = fresh.figure("ms per rebuild");
    const double freshCheckMs = fresh.referenceSeconds * 1000.0 / kFreshPerRound;
    std::printf("\nbare check: %.3f ms, %.4f of a frame\n", checkMs, checkMs / kFrameMs);
    std::printf("GUI thread per face rebuild: %.3f ms, %.3f of a 16.7 ms frame, %.1f times the bare check "
                "(wall), %.1f (CPU)\n",
                rebuildMs, frames, kept.ratio, kept.cpuRatio);
    std::printf("after a new plan (once per comparison, for information): rebuild %.1f ms (%.1f frames), "
                "bare check %.1f ms (%.1f frames), %.2f times the bare check summing the same uploads\n",
                freshMs, freshMs / kFrameMs, freshCheckMs, freshCheckMs / kFrameMs, fresh.ratio);
    bench::printTarget("checklist face rebuild with " + std::to_string(count) + " open uploads and "
                           + std::to_string(kCards) + " cards at most one 16.7 ms frame",
                       frames <= 1.0);
    kelvast::platform::Defaults::setStandard(nullptr);
    return kept.ok && fresh.ok ? 0 : 1;
}
