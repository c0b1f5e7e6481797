// The main menu bar over a central model with 2,000 adventures, 150 manual
// and 150 rule-based collections, offscreen on the GUI thread:
//
// - opening "Gehe zu": its adventures and collections submenus filled as
//   when they open (one item per adventure and collection, each choosing
//   its page), against the floor of the same run: a bare menu given one
//   titled action per entry with a connected handler;
// - one change of the grid's selection, until every action's title,
//   visibility and enabled state is read again, against the floor: reading
//   the focused items and setting the "Bild" items' enabled states.
//
// Each as a fraction of a 16.7 ms frame; targets: the opening within two
// frames, a selection change within 0.05 frame. Median of interleaved rounds.
// Run from a Release build:  bench_MenuCommands (offscreen unless
// QT_QPA_PLATFORM names another platform)
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/AppServices.h"
#include "Quorvel/KelvastApp/KelvastCommands.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "library/SmartCollection.h"
#include "platform/Defaults.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace detail_menucommandsbench {

using namespace quorvel;

constexpr int kAdventures = 2000;
constexpr int kManual = 150;
constexpr int kSmart = 150;
constexpr int kChanges = 1000;
constexpr double kFrameMs = 1000.0 / 60.0;

class MenuBenchLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    void open(const QString& folder, QList<kelvast::Trip> trips)
    {
        setFolder(folder);
        setTrips(std::move(trips));
        setState(State::ready);
    }
    void refresh() override {}
    void recheckAccess() override {}
};

class MenuBenchServices : public AppServices {
public:
    MenuBenchLibrary* library = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<MenuBenchLibrary>(environment);
        library = made.get();
        return made;
    }
};

MediaItem benchShot(int i)
{
    const QString key = QStringLiteral("2026/Reise 1/IMG_%1.JPG").arg(i);
    return MediaItem(key, QStringLiteral("/lib/") + key, QStringLiteral("IMG_%1.JPG").arg(i), false, {}, false, key);
}

} // namespace detail_menucommandsbench

int main(int argc, char** argv)
{
    using namespace detail_menucommandsbench;
    namespace bench = kelvast::bench;
    bench::startToolRunner();
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);

    MenuBenchServices services;
    AppModel model(&services);
    model.setUsageMode(kelvast::UsageMode::solo);
    QList<kelvast::Trip> trips;
    for (int t = 0; t < kAdventures; ++t) {
        kelvast::Trip trip;
        trip.folder = QStringLiteral("%1/Reise %2").arg(2000 + t % 25).arg(t);
        trip.title = QStringLiteral("Reise %1").arg(t);
        trips.append(trip);
    }
    services.library->open(home.filePath(QStringLiteral("Bibliothek")), trips);
    for (int c = 0; c < kManual; ++c)
        model.folders().create(QStringLiteral("Sammlung %1").arg(c), std::nullopt);
    for (int c = 0; c < kSmart; ++c) {
        kelvast::SmartCollection collection;
        collection.id = QUuid::createUuid();
        collection.name = QStringLiteral("Regel %1").arg(c);
        model.collections().upsert(collection);
    }
    QCoreApplication::processEvents();

    QMainWindow window;
    KelvastCommands commands(&model, &window, nullptr, nullptr, nullptr);
    window.show();
    QCoreApplication::processEvents();
    std::printf("adventures: %d, collections: %d + %d\n", kAdventures, kManual, kSmart);

    long long sink = 0;
    const bench::Summary opening = bench::compare(
        "filling \"Gehe zu\"'s submenus vs. a bare menu of the same entries", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run&) {
                commands.fillAdventures();
                commands.fillCollections();
                sink += commands.adventuresMenu()->actions().size() + commands.collectionsMenu()->actions().size();
            });
        },
        [&] {
            return bench::measure([&](bench::Run&) {
                QMenu bare;
                QList<QAction*> items;
                items.reserve(kAdventures + kManual + kSmart);
                const auto add = [&](const QString& title) {
                    auto* action = new QAction(title, &bare);
                    QObject::connect(action, &QAction::triggered, &bare, [&sink] { ++sink; });
                    items.append(action);
                };
                for (const kelvast::Trip& trip : model.library().trips())
                    add(trip.title);
                for (const kelvast::LogicalFolder& folder : model.folders().list().folders)
                    add(folder.name);
                for (const kelvast::SmartCollection& collection : model.collections().list().collections)
                    add(collection.name);
                bare.addActions(items);
                sink += bare.actions().size();
            });
        });
    const double openingFrames = opening.projectSeconds * 1000 / kFrameMs;
    std::printf("opening: %.2f ms = %.3f frames (floor %.2f ms)\n", opening.projectSeconds * 1000, openingFrames,
                opening.referenceSeconds * 1000);
    bench::printTarget("opening \"Gehe zu\" within 2 frames", openingFrames <= 2.0);

    // One selection change: one item or two selected, in turn.
    SelectionInfo one;
    one.selected = {benchShot(1)};
    one.all = {benchShot(1), benchShot(2)};
    SelectionInfo two = one;
    two.selected = one.all;
    QList<QAction*> plain;
    for (int i = 0; i < 8; ++i)
        plain.append(new QAction(QStringLiteral("Bild %1").arg(i), &window));
    int turn = 0;
    const bench::Summary selection = bench::compare(
        "one selection change updating every action vs. reading the focus and the picture items", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run&) {
                for (int i = 0; i < kChanges; ++i)
                    model.windowState().setSelectionInfo(++turn % 2 ? one : two);
            });
        },
        [&] {
            return bench::measure([&](bench::Run&) {
                for (int i = 0; i < kChanges; ++i) {
                    const SelectionInfo& next = ++turn % 2 ? one : two;
                    const QList<MediaItem> items = next.selected;
                    bool rateable = false;
                    for (const MediaItem& item : items)
                        rateable = rateable || item.ratingKey().has_value();
                    for (QAction* action : std::as_const(plain))
                        action->setEnabled(rateable && (i % 2 == 0));
                    sink += items.size();
                }
            });
        });
    const double perChangeMs = selection.projectSeconds * 1000 / kChanges;
    std::printf("selection change: %.4f ms = %.4f frames (floor %.4f ms)\n", perChangeMs, perChangeMs / kFrameMs,
                selection.referenceSeconds * 1000 / kChanges);
    bench::printTarget("a selection change within 0.05 frame", perChangeMs / kFrameMs <= 0.05);
    std::printf("(%lld)\n", sink);
    return 0;
}
