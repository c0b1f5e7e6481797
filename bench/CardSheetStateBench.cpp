// The state of the card sheet for a card of 250,000 items, against one
// linear pass over the card's items that sums their sizes.
//
// The card lies compared with a library that holds every item, its content
// check is done, and the protection knows copy counts for all of them, so
// the state reads the checklist (the heaviest step). Each round times 200
// calls of `buildCardSheetState` (the sheet, the today table and the status
// line read it on every change) and 200 passes of the reference; between
// the calls of the project side the import's progress moves, as it does
// during an import, which must not make the per-file counts start afresh.
// The first call after the card's lists were set is printed on its own.
// Target: at most 10 times the reference (median ratio).
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "BenchSupport.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CardRoad/CardSheetState.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <utility>

namespace detail_cardsheetstatebench {

using namespace quorvel;

constexpr int kItems = 250'000;
constexpr int kCalls = 200;

class BenchSheetLibrary : public LibraryStore {
public:
    void ready(const QString& folder)
    {
        m_folder = folder;
        m_state = State::ready;
        m_generation = 1;
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchSheetProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupFolder;
    using Protection::setCopies;
    void startCompare() override {}
};

class BenchSheetSession : public CardSession {
public:
    using CardSession::CardSession;
    using CardSession::setContentChecks;
    using CardSession::setResults;
    void startImport() override {}
    void verify() override {}
    void compared()
    {
        stopComparison();
        setCheckedGeneration(library->generation());
    }
    void tick(qint64 done)
    {
        m_importProgress = kelvast::BatchProgress{int(done), kItems, done * 1000, qint64(kItems) * 1000};
    }
};

class BenchSheetServices : public AppServices {
public:
    BenchSheetLibrary* library = nullptr;
    BenchSheetProtection* protection = nullptr;
    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        return std::make_unique<VolumeMonitor>(VolumeMonitor::Scan{});
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        auto made = std::make_unique<BenchSheetLibrary>();
        library = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& drive) override
    {
        auto made = std::make_unique<BenchSheetProtection>(store, drive);
        protection = made.get();
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& store) override
    {
        auto made = std::make_unique<BenchSheetSession>(volume, card, store);
        made->compared();
        return made;
    }
};

} // namespace detail_cardsheetstatebench

int main(int argc, char** argv)
{
    using namespace detail_cardsheetstatebench;
    kelvast::bench::startToolRunner();
    QTemporaryDir home;
    kelvast::bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = kelvast::bench::rounds(5);

    BenchSheetServices services;
    AppModel model(&services);
    services.library->ready(home.filePath(QStringLiteral("Bibliothek")));
    services.protection->setBackupFolder(home.filePath(QStringLiteral("Sicherung")));

    kelvast::CameraCard card;
    card.vendor = kelvast::CameraVendor::sony;
    card.items.reserve(kItems);
    QList<kelvast::ImportCheckResult> results;
    kelvast::CardSafety::Contents checks;
    QHash<kelvast::RelativePath, qint64> copies;
    results.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        kelvast::CardItem item;
        item.path = *kelvast::RelativePath::make(QStringLiteral("DCIM/%1MSDCF/DSC%2.ARW").arg(100 + i / 9999).arg(i));
        item.kind = kelvast::MediaKind::photo;
        item.group = QStringLiteral("dsc%1").arg(i);
        item.size = 20'000'000 + i;
        item.captured = QDateTime(QDate(2026, 5, 1), QTime(9, 0), QTimeZone::utc()).addSecs(i);
        const auto inLibrary = *kelvast::RelativePath::make(QStringLiteral("2026/Lofoten/fotos/DSC%1.ARW").arg(i));
        results.append(kelvast::ImportCheckResult::alreadyThere(item, inLibrary));
        checks.insert(item.path, kelvast::CardSafety::ContentCheck::identical);
        copies.insert(inLibrary, i % 3 == 0 ? 1 : 2);
        card.items.append(item);
    }
    MountedVolume volume{home.filePath(QStringLiteral("Karte")),
                         QStringLiteral("A7IV"),
                         QStringLiteral("UUID"),
                         false,
                         card,
                         std::nullopt,
                         std::nullopt};
    QDir().mkpath(volume.url);
    model.cardRoad().followVolumeReport({volume});
    model.volumesChanged();
    auto* session = static_cast<BenchSheetSession*>(model.cardRoad().cardSessions().first());
    session->setResults(results);
    session->setContentChecks(checks);
    session->compared();
    services.protection->setCopies(copies);

    CardSheetState state;
    const double firstMs = kelvast::bench::timeMs(
        [&] { state = buildCardSheetState(*session, model.cardFlows(), model.cardRoad().cardNight()); });
    std::printf("card of %d items: first state after the lists were set %.1f ms (%s)\n", kItems, firstMs,
                qPrintable(state.sentence));

    volatile qint64 sink = 0;
    const kelvast::bench::Summary summary = kelvast::bench::compare(
        "card sheet state, 200 calls", rounds,
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                for (int call = 0; call < kCalls; ++call) {
                    session->tick(call);
                    state = buildCardSheetState(*session, model.cardFlows(), model.cardRoad().cardNight());
                }
                sink = sink + state.sentence.size();
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                for (int call = 0; call < kCalls; ++call) {
                    qint64 total = 0;
                    for (const kelvast::CardItem& item : std::as_const(session->card.items))
                        total += item.size;
                    sink = sink + total;
                }
            });
        });
    const bool met = summary.ok && summary.ratio <= 10.0;
    kelvast::bench::printTarget("card sheet state at most 10 times one pass over the card's items (median ratio)", met);
    return met ? 0 : 1;
}
