// The sidebar over a large library: 10,000 adventures in 100 own groups plus
// 500 planned ones. Prints the median of each step beside
// `TripArrangement::apply` on the same list (the floor every build pays):
//   - a full build of the sidebar's rows (target: at most 2 × apply, < 16 ms);
//   - one copy-progress tick (target: one row told, ≤ 1 % of a build);
//   - one drop that moves an adventure into another group (store, save, build);
//   - one paint of the visible rows (the values it reads are cached).
// QUORVEL_BENCH_ROUNDS sets the number of rounds (15).
#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "library/TripArrangement.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace detail_sidebarbench {

using namespace quorvel;

constexpr int kTrips = 10'000;
constexpr int kGroups = 100;
constexpr int kPlanned = 500;

// The using lines make setFolder and setTrips public here, so main() can hand over a finished list
// of trips.
class BenchLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setTrips;
};

class BenchServices : public AppServices {
public:
    explicit BenchServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    // Not owned: points into the store that makeLibraryStore() returned, so it is valid only while
    // that store's owner lives. It is null until then, and main() uses it without a check once the
    // AppModel exists.
    BenchLibrary* library = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        // Everything else stays as in the standard environment; this path must be the file main()
        // writes before it creates the model.
        environment.arrangementFile = m_file;
        auto made = std::make_unique<BenchLibrary>(environment);
        // Taken before the return, which moves ownership out of `made`.
        library = made.get();
        return made;
    }

private:
    QString m_file;
};

// The arrangement and the trip list both get their folders here, so the two match by string. The
// years repeat every 26 numbers, but i keeps each folder unique: 27 gives "2001/Abenteuer 27".
QString tripFolder(int i)
{
    return QStringLiteral("%1/Abenteuer %2").arg(2000 + i % 26).arg(i);
}

using kelvast::bench::median;
using kelvast::bench::timeMs;

} // namespace detail_sidebarbench

int main(int argc, char** argv)
{
    using namespace detail_sidebarbench;
    kelvast::bench::startToolRunner();
    QTemporaryDir home;
    kelvast::bench::useHome(home.path().toStdString());
    // QApplication picks its platform plugin when constructed, so this has to come first. A value
    // set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelvast::bench::useInterfaceFonts();
    kelvast::platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    kelvast::platform::Defaults::setStandard(&defaults);
    const int rounds = kelvast::bench::rounds(15);

    // 500 planned adventures, recorded before the model reads them.
    QList<kelvast::PlannedAdventure> planned;
    for (int i = 0; i < kPlanned; ++i)
        planned.append({QStringLiteral("2030/Plan %1").arg(i),
                        QStringLiteral("Plan %1").arg(i),
                        QDateTime::currentDateTimeUtc(),
                        {},
                        {},
                        false});
    const QString support = QFileInfo(PlannedAdventureStore::file()).path();
    QDir().mkpath(support);
    kelvast::PlannedAdventureList(planned).save(support);

    // The groups and where each adventure lies, recorded before the model
    // reads them (moving 10,000 adventures through the store would save the
    // whole arrangement after each move).
    const QString arrangementFile = home.filePath(QStringLiteral("support/arrangement.json"));
    // Group ids in the order of creation; the index is used again for the check after loading and
    // for choosing each drop's target.
    QStringList groups;
    {
        kelvast::TripArrangement arrangement;
        for (int g = 0; g < kGroups; ++g)
            groups << arrangement.addGroup(QStringLiteral("Gruppe %1").arg(g))->id;
        // Spreads the adventures evenly, 100 to a group: adventure 250 goes to groups[50].
        for (int i = 0; i < kTrips; ++i)
            arrangement.move(tripFolder(i), groups[i % kGroups]);
        QDir().mkpath(QFileInfo(arrangementFile).path());
        if (!SupportFile::saveBytes(arrangement.encode(), arrangementFile)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(arrangementFile));
            return 1;
        }
    }

    // Declared before the model, which keeps getting its address, and therefore destroyed after
    // it.
    BenchServices services(arrangementFile);
    AppModel model(&services);
    QList<kelvast::Trip> trips;
    trips.reserve(kTrips);
    for (int i = 0; i < kTrips; ++i) {
        kelvast::Trip trip;
        trip.folder = tripFolder(i);
        trip.title = QStringLiteral("Abenteuer %1").arg(i);
        trip.photos.append(
            kelvast::LibraryFile{*kelvast::RelativePath::make(trip.folder + QStringLiteral("/a.jpg")), 10, {}});
        trips.append(trip);
    }
    services.library->setFolder(home.filePath(QStringLiteral("Bibliothek")));
    services.library->setTrips(trips);
    // Expects 102 groups, two more than were added, and adventure 9999 in groups[99]. Without this
    // check a file that was not read would leave the rounds timing an almost empty arrangement.
    if (services.library->arrangement().groups().size() != kGroups + 2
        || services.library->arrangement().groupOf(trips[kTrips - 1].folder) != groups[(kTrips - 1) % kGroups]) {
        std::fprintf(stderr, "the store did not read the arrangement\n");
        return 1;
    }
    // Handles events already posted by the calls above, so they do not fall into the first round's
    // times.
    QCoreApplication::processEvents();

    std::vector<double> apply, build, tick, drop, paint;
    int toldRows = 0;
    Sidebar sidebar(model.sidebarFaces());
    sidebar.resize(260, 900);
    sidebar.show();
    QCoreApplication::processEvents();
    SidebarModel& rows = *sidebar.model();
    // Has the sidebar's size and is shared by all rounds, so its allocation is not part of the
    // paint time.
    QImage image(260, 900, QImage::Format_ARGB32_Premultiplied);
    for (int round = 0; round < rounds; ++round) {
        // The result dies inside the lambda, so freeing it counts too; the build below is timed
        // the same way.
        apply.push_back(timeMs([&] {
            const kelvast::ArrangedLibrary arranged = services.library->arrangement().apply(services.library->trips());
            (void)arranged;
        }));
        build.push_back(timeMs([&] {
            const QList<SidebarRow> built = SidebarModel::rowsFor(model.sidebarFaces(), {});
            (void)built;
        }));
        int told = 0;
        // Connected for the tick alone and cut right after it, so the changes made by the drop are
        // not counted and the reference to `told` does not outlive its round.
        const QMetaObject::Connection counting =
            QObject::connect(&rows, &QAbstractItemModel::dataChanged, [&told] { ++told; });
        // Emitted by hand, with no copy running. No events are processed inside the timing, so it
        // covers the slots that run directly within the emit.
        tick.push_back(timeMs([&] { emit model.protection().phaseChanged(); }));
        QObject::disconnect(counting);
        // Keeps the last round's count, which the report and the target use.
        toldRows = told;
        const QString folder = trips[round].folder;
        drop.push_back(timeMs([&] {
            QMimeData data;
            data.setText(folder);
            // Row and column -1 mean a drop onto the section itself. Adventure r starts in group r
            // % 100 and goes to the next one, so round 0 moves adventure 0 from groups[0] to
            // groups[1]; each round takes a fresh adventure.
            rows.dropMimeData(&data, Qt::CopyAction, -1, -1, rows.sectionIndex(groups[(round + 1) % kGroups]));
            rows.rebuild();
        }));
        paint.push_back(timeMs([&] { sidebar.list()->viewport()->render(&image); }));
    }

    const double floor = median(apply);
    const auto line = [floor](const char* what, double ms) {
        std::printf("%-34s %8.3f ms  %6.2f × apply\n", what, ms, floor > 0 ? ms / floor : 0.0);
    };
    std::printf("Sidebar: %d adventures in %d groups, %d planned, %d rounds\n", kTrips, kGroups, kPlanned, rounds);
    line("TripArrangement::apply (floor)", floor);
    line("full build of the rows", median(build));
    line("copy-progress tick", median(tick));
    std::printf("%-34s %8d rows told; %.3f %% of a build\n", "", toldRows,
                median(build) > 0 ? 100.0 * median(tick) / median(build) : 0.0);
    line("drop move (store, save, build)", median(drop));
    line("viewport paint", median(paint));
    // Pairs the two times of one round, so a slow spell that hits both largely cancels out. With
    // apply 2, 4, 3 and build 3, 8, 3 the ratios are 1.5, 2 and 1, median 1.5, while the medians
    // alone would give 1.
    std::vector<double> ratios;
    for (size_t i = 0; i < build.size() && i < apply.size(); ++i)
        ratios.push_back(apply[i] > 0 ? build[i] / apply[i] : 0.0);
    const double ratio = median(ratios);
    kelvast::bench::recordRatio(ratio);
    std::printf("full build / apply: %.2f (median of the rounds' ratios)\n", ratio);
    kelvast::bench::printTarget("full build at most 2 times apply (median ratio)", ratio <= 2.0);
    kelvast::bench::printTarget("full build under 16 ms (median)", median(build) < 16.0);
    // Both conditions must hold: with a build of 8 ms, the tick may take 0.08 ms.
    kelvast::bench::printTarget("one row told for a copy-progress tick, at most 1 % of a build",
                                toldRows == 1 && median(tick) <= 0.01 * median(build));
    QFile::remove(PlannedAdventureStore::file());
    // Withdraws the pointer to the local `defaults` before that object is destroyed.
    kelvast::platform::Defaults::setStandard(nullptr);
    // The target results do not change this status; main() returns 1 when the setup fails.
    return 0;
}
