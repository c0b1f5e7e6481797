// The today page over a large library: 2,000 adventures with 500,000 files
// and three inserted cards. Prints, as fractions of a 16.7 ms frame, the
// median of
//   - a full rebuild of the page (target: at most 0.5 frame);
//   - one copy-progress tick (target: at most 0.1 frame), 1,000 per round.
// With backup and OneDrive contents known, the sheet "Wo deine Aufnahmen
// liegen" over the same library: the time from opening it to its first
// paint (target: at most 6 frames) and one copy-progress tick while it is
// open (target: at most 0.1 frame).
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/Today/SyncDetailsSheet.h"
#include "Quorvel/Today/TodayView.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace detail_todaypagebench {

using namespace quorvel;

// With kFilesPerTrip this gives 2,000 × 250 = 500,000 files.
constexpr int kTrips = 2'000;
constexpr int kFilesPerTrip = 250;
constexpr int kCards = 3;
// Serves both as the number of ticks timed in one go and as the total of the simulated copy, so
// tick t reports t of 1,000 files.
constexpr int kTicks = 1'000;
// About 16.67 ms, which puts the limit of half a frame at 8.33 ms and that of a tenth at 1.67 ms.
constexpr double kFrameMs = 1000.0 / 60.0;

// Makes the inherited setters public, so that main() can put folder, trips and state in place
// directly instead of having a library scanned.
class BenchTodayLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setState;
    using LibraryStore::setTrips;
};

// Opens the setters in the same way, so that main() plays the part of a running copy by setting
// its phases itself.
class BenchTodayProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupContents;
    using Protection::setBackupFolder;
    using Protection::setLibraryInventory;
    using Protection::setPhase;
    // Does nothing, so that no comparison starts and the contents set by main() remain the ones
    // measured.
    void startCompare() override {}
};

/// Reports the volumes it is given, as an applied scan would.
class BenchTodayMonitor : public VolumeMonitor {
public:
    // The base gets a default-constructed Scan; rescan() is overridden below and reports the
    // stored list without using it.
    BenchTodayMonitor() : VolumeMonitor(Scan{}) {}
    void setVolumes(const QList<MountedVolume>& volumes) { m_volumes = volumes; }
    void rescan() override { emit scanApplied(m_volumes); }
};

// Hands the model the bench's own subclasses and keeps a plain pointer to each. The model side
// owns the objects: a pointer is null until its factory has run and must not be used after the
// model is gone.
class BenchTodayServices : public AppServices {
public:
    explicit BenchTodayServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    BenchTodayLibrary* library = nullptr;
    BenchTodayProtection* protection = nullptr;
    BenchTodayMonitor* monitor = nullptr;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<BenchTodayMonitor>();
        // Taken before the return, which moves the ownership to the caller and leaves `made`
        // empty.
        monitor = made.get();
        return made;
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        // Listing yields an empty scan whatever folder is asked for, so the library's files need
        // not exist on disk.
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<BenchTodayLibrary>(environment);
        library = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<BenchTodayProtection>(store, oneDrive);
        protection = made.get();
        return made;
    }

private:
    QString m_file;
};

using kelvast::bench::timeMs;

} // namespace detail_todaypagebench

// Builds the library and cards first, then times the page, and only then sets inventory and backup
// contents for the sheet. This order keeps the page's figures free of the cost of known contents.
int main(int argc, char** argv)
{
    using namespace detail_todaypagebench;
    kelvast::bench::startToolRunner();
    // Declared first so that it is destroyed last: the defaults, the arrangement file and the card
    // folders all lie in it.
    QTemporaryDir home;
    kelvast::bench::useHome(home.path().toStdString());
    // QApplication chooses its platform plugin while being constructed, so the variable must be
    // set before. A value given from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    // The standard defaults now point at a local object, which is why the pointer is cleared again
    // before main() returns.
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = kelvast::bench::rounds(5);

    // Must outlive the model, which is given its address. Building the model is also what fills
    // the three pointers used below.
    BenchTodayServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    QList<kelvast::Trip> trips;
    trips.reserve(kTrips);
    for (int i = 0; i < kTrips; ++i) {
        kelvast::Trip trip;
        // The running number keeps folders distinct while the years repeat: trip 27 becomes
        // "2001/Abenteuer 27".
        trip.folder = QStringLiteral("%1/Abenteuer %2").arg(2000 + i % 26).arg(i);
        trip.title = QStringLiteral("Abenteuer %1").arg(i);
        for (int f = 0; f < kFilesPerTrip; ++f) {
            const auto path = *kelvast::RelativePath::make(trip.folder + QStringLiteral("/IMG_%1.jpg").arg(f));
            trip.photos.append(kelvast::LibraryFile{path, 4'000'000, {}});
            kelvast::MediaFacts facts;
            // Days run from 1 to 28 only, so the date is valid in every month, February included.
            // File 30 of trip 27 gets 3 April 2001, at noon UTC.
            facts.captured = QDateTime(QDate(2000 + i % 26, 1 + i % 12, 1 + f % 28), QTime(12, 0), QTimeZone::utc());
            trip.facts.insert(path, facts);
        }
        trips.append(trip);
    }
    services.library->setFolder(home.filePath(QStringLiteral("Bibliothek")));
    services.library->setTrips(trips);
    // Set last, so that the library is declared ready only once its folder and trips are in place.
    services.library->setState(LibraryStore::State::ready);

    // Three cards of 300 recordings each.
    QList<MountedVolume> volumes;
    for (int c = 0; c < kCards; ++c) {
        MountedVolume volume;
        volume.url = home.filePath(QStringLiteral("Karte%1").arg(c));
        // The folder is really created, so the volume's path exists even though the card's
        // recordings are only described.
        QDir().mkpath(volume.url);
        volume.name = QStringLiteral("Karte %1").arg(c);
        kelvast::CameraCard card;
        for (int f = 0; f < 300; ++f) {
            kelvast::CardItem item;
            item.path = *kelvast::RelativePath::make(QStringLiteral("DCIM/100MSDCF/DSC%1.ARW").arg(f));
            item.kind = kelvast::MediaKind::photo;
            item.size = 24'000'000;
            item.captured = QDateTime::currentDateTimeUtc();
            card.items.append(item);
        }
        volume.card = card;
        volumes.append(volume);
    }
    // The volumes must be set before rescan(), which emits the list as it stands at that moment.
    // Processing events afterwards lets queued reactions to it run before the page is built.
    services.monitor->setVolumes(volumes);
    services.monitor->rescan();
    QCoreApplication::processEvents();

    // The copy is already running when the page is built, so later ticks change only the counts.
    // The cast makes the byte total a 64-bit product: 1,000 × 1,000,000 would still fit an int,
    // but 3,000 ticks would not.
    services.protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"),
                                  ProtectionPhaseCounts{0, kTicks, 0, qint64(kTicks) * 1'000'000});
    TodayView view(model.todayFaces(), &AppNotices::shared());
    view.resize(1000, 900);
    view.show();
    // Lets the events of the first showing run now, so that they do not fall into the first timed
    // rebuild.
    QCoreApplication::processEvents();

    std::vector<double> rebuild, tick;
    for (int round = 0; round < rounds; ++round) {
        rebuild.push_back(timeMs([&] {
            view.refresh();
            // Objects a rebuild has marked with deleteLater() are destroyed inside the timed part.
            // Their removal thus counts towards the rebuild and does not slip into the ticks that
            // follow.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }));
        // A single tick is very short, so a thousand are timed together and divided: 50 ms for the
        // loop would be 0.05 ms a tick. The loop processes no events itself; what the ticks leave
        // queued runs after the timing.
        const double ticks = timeMs([&] {
            for (int t = 1; t <= kTicks; ++t)
                services.protection->setPhase(
                    Protection::Phase::copying, QStringLiteral("OneDrive"),
                    ProtectionPhaseCounts{t, kTicks, qint64(t) * 1'000'000, qint64(kTicks) * 1'000'000});
        });
        tick.push_back(ticks / kTicks);
        // Back to the start of the copy, which is a tick too.
        services.protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"),
                                      ProtectionPhaseCounts{0, kTicks, 0, qint64(kTicks) * 1'000'000});
        QCoreApplication::processEvents();
    }

    // Where the recordings lie: every file fingerprinted, every other one on the backup.
    kelvast::Listing inventory;
    QSet<kelvast::Fingerprint> backup;
    for (const kelvast::Trip& trip : trips)
        for (const kelvast::LibraryFile& file : trip.photos) {
            // All files have the same size, so the hash of the path, written in hexadecimal, is
            // what tells the fingerprints apart.
            const kelvast::Fingerprint print(file.size, QString::number(qHash(file.path.string()), 16));
            inventory.insert(file.path, print);
            // The size grows by one with each file because the paths are distinct. The second,
            // fourth and so on therefore go to the backup, 250,000 in all.
            if (inventory.size() % 2 == 0)
                backup.insert(print);
        }
    services.protection->setLibraryInventory(inventory);
    services.protection->setBackupFolder(home.filePath(QStringLiteral("Backup")));
    services.protection->setBackupContents(backup);
    // Reactions queued by the new contents run here, ahead of the first sheet's timing.
    QCoreApplication::processEvents();
    std::vector<double> sheetPaint, sheetTick;
    for (int round = 0; round < rounds; ++round) {
        // Declared outside the timed lambda so that the sheet stays open for the ticks below. A
        // new one is made each round, since only a new sheet has a first paint.
        std::unique_ptr<SyncDetailsSheet> sheet;
        sheetPaint.push_back(timeMs([&] {
            sheet = std::make_unique<SyncDetailsSheet>(model.todayFaces());
            sheet->show();
            // repaint() paints at once instead of queueing a paint event, which brings the paint
            // into the measured time.
            sheet->repaint();
        }));
        // The page is still shown behind the sheet, so a tick here includes the page's share as
        // well as the sheet's.
        const double ticks = timeMs([&] {
            for (int t = 1; t <= kTicks; ++t)
                services.protection->setPhase(
                    Protection::Phase::copying, QStringLiteral("OneDrive"),
                    ProtectionPhaseCounts{t, kTicks, qint64(t) * 1'000'000, qint64(kTicks) * 1'000'000});
        });
        sheetTick.push_back(ticks / kTicks);
        // Back to zero before the next sheet is made, so that each round opens its sheet on the
        // same state.
        services.protection->setPhase(Protection::Phase::copying, QStringLiteral("OneDrive"),
                                      ProtectionPhaseCounts{0, kTicks, 0, qint64(kTicks) * 1'000'000});
        // Closing the sheet and clearing its deferred deletions happens outside the timing and
        // before the next round, so no round carries the remains of the last.
        sheet.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    const double rebuildMs = kelvast::bench::median(rebuild);
    const double tickMs = kelvast::bench::median(tick);
    // The number of cards is asked of the model rather than taken from kCards, so the line shows
    // how many cards really reached the page.
    std::printf("Today page: %d adventures, %d files, %d cards, %d rounds, %d ticks a round\n", kTrips,
                kTrips * kFilesPerTrip, int(model.cardRoad().todayCards().size()), rounds, kTicks);
    std::printf("%-28s %9.3f ms  %6.3f frame\n", "full rebuild", rebuildMs, rebuildMs / kFrameMs);
    std::printf("%-28s %9.4f ms  %6.4f frame\n", "copy-progress tick", tickMs, tickMs / kFrameMs);
    kelvast::bench::printTarget("rebuild at most 0.5 frame", rebuildMs <= 0.5 * kFrameMs);
    kelvast::bench::printTarget("tick at most 0.1 frame", tickMs <= 0.1 * kFrameMs);
    // Read after the sheet rounds, so a page build caused by the new contents or by a tick would
    // show in this number too.
    std::printf("page builds: %d (the first and one per round; a tick builds nothing)\n", view.rebuilds());
    const double sheetPaintMs = kelvast::bench::median(sheetPaint);
    const double sheetTickMs = kelvast::bench::median(sheetTick);
    std::printf("%-28s %9.3f ms  %6.3f frame\n", "sheet to first paint", sheetPaintMs, sheetPaintMs / kFrameMs);
    std::printf("%-28s %9.4f ms  %6.4f frame\n", "tick with the sheet open", sheetTickMs, sheetTickMs / kFrameMs);
    kelvast::bench::printTarget("sheet first paint at most 6 frames", sheetPaintMs <= 6 * kFrameMs);
    kelvast::bench::printTarget("tick with the sheet open at most 0.1 frame", sheetTickMs <= 0.1 * kFrameMs);
    kelvast::platform::Defaults::setStandard(nullptr);
    return 0;
}
