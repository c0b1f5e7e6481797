// The material browser over one adventure of 20,000 recordings (16,000
// photos and 4,000 videos, 95 % with a capture date, in no date order;
// ratings own, from sidecars and from the camera on about half of them).
//   project    what the browser derives on each change: the candidates
//              (kind from the extension, the rating in force through
//              `Ratings::effective`, the stable sort newest first), the
//              visible filters with their counts, the shown candidates of
//              the active filter and the bulk link
//   reference  what the candidates cannot do without, the plainest way:
//              one pass over the same files reading each rating through
//              `Ratings::effective` and each capture date from the
//              adventure's facts, then the files sorted newest first
//              (std::stable_sort by the date's number)
// Target: at most 4 times the reference (median ratio).
// Then the browser is shown once at the picker's size on that adventure:
// the tiles painted and the thumbnails asked for must be about one
// screenful, not 20,000.
//
// Run from a Release build:  bench_MaterialBrowser
// QUORVEL_BENCH_ROUNDS sets the number of rounds (9).

#include "BenchSupport.h"
#include "InterfaceFonts.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentViews/Material/MaterialBrowser.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace detail_materialbrowserbench {

using namespace quorvel;

constexpr int kPhotos = 16'000;
constexpr int kVideos = 4'000;

class BenchLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setTrips;
    // The adventures are the benchmark's; the folder is never scanned.
    void refresh() override {}
    void recheckAccess() override {}
};

class BenchServices : public AppServices {
public:
    explicit BenchServices(QString arrangementFile) : m_file(std::move(arrangementFile)) {}
    BenchLibrary* library = nullptr;
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_file;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<BenchLibrary>(environment);
        library = made.get();
        return made;
    }

private:
    QString m_file;
};

kelvast::Trip makeTrip(std::mt19937_64& random)
{
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Grosse Reise");
    trip.title = QStringLiteral("Große Reise");
    trip.year = 2026;
    const QDateTime first(QDate(2026, 3, 1), QTime(6, 0), QTimeZone::utc());
    const auto add = [&](QList<kelvast::LibraryFile>& files, const QString& name) {
        const kelvast::RelativePath path = *kelvast::RelativePath::make(trip.folder + QLatin1Char('/') + name);
        files.append(kelvast::LibraryFile{path, 24'000'000, {}});
        if (random() % 20 != 0) {
            kelvast::MediaFacts facts;
            facts.captured = first.addSecs(qint64(random() % (30 * 86400)));
            trip.facts.insert(path, facts);
        }
    };
    for (int i = 0; i < kPhotos; ++i)
        add(trip.photos,
            QStringLiteral("DSC%1.%2")
                .arg(i, 5, 10, QLatin1Char('0'))
                .arg(i % 3 ? QStringLiteral("ARW") : QStringLiteral("JPG")));
    for (int i = 0; i < kVideos; ++i)
        add(trip.videos, QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')));
    return trip;
}

} // namespace detail_materialbrowserbench

int main(int argc, char** argv)
{
    using namespace detail_materialbrowserbench;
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

    BenchServices services(home.filePath(QStringLiteral("support/arrangement.json")));
    AppModel model(&services);
    std::mt19937_64 random(122);
    const kelvast::Trip trip = makeTrip(random);
    const QString library = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    services.library->setFolder(library);
    services.library->setTrips({trip});
    QCoreApplication::processEvents();

    // About half rated: own (with rejections and cleared ones), sidecar, camera.
    Ratings::Map own;
    Ratings::Map sidecar;
    Ratings::Map camera;
    QStringList paths;
    for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *files) {
            const QString& path = file.path.string();
            paths.append(path);
            switch (random() % 8) {
            case 0:
            case 1:
                own.insert(path, qint64(random() % 7) - 1);
                break;
            case 2:
                sidecar.insert(path, qint64(random() % 6));
                break;
            case 3:
                camera.insert(path, qint64(random() % 5) + 1);
                break;
            default:
                break;
            }
        }
    Ratings& ratings = model.ratings();
    ratings.setOwn(own);
    ratings.setSidecar(sidecar);
    ratings.setCamera(camera);
    QCoreApplication::processEvents();

    std::printf("Material browser: one adventure of %d photos and %d videos, %lld own, %lld sidecar and %lld camera "
                "ratings.\n",
                kPhotos, kVideos, static_cast<long long>(own.size()), static_cast<long long>(sidecar.size()),
                static_cast<long long>(camera.size()));

    const QSet<QString> none;
    const bench::Summary derive = bench::compare(
        "browser derivations against the ratings and dates read and sorted", bench::rounds(9),
        [&] {
            return bench::measure([&](bench::Run& run) {
                QList<materialbrowser::Candidate> candidates;
                materialbrowser::FilterChips chips;
                QList<materialbrowser::Candidate> shown;
                materialbrowser::Bulk link;
                run.figure("candidates ms",
                           bench::timeMs([&] { candidates = materialbrowser::candidates(trip, ratings); }));
                run.figure("chips ms", bench::timeMs([&] { chips = materialbrowser::filterChips(candidates); }));
                run.figure("shown and bulk ms", bench::timeMs([&] {
                               shown = kelvast::tasks::apply(kelvast::tasks::MaterialFilter::all, candidates);
                               link = materialbrowser::bulk(shown, none, none);
                           }));
                run.ok = candidates.size() == kPhotos + kVideos && chips.visible.size() == 7
                    && link.kind == materialbrowser::Bulk::Kind::chooseAll;
                run.figure("shown", double(shown.size()));
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                struct Row {
                    qint64 when;
                    qint64 rating;
                    const kelvast::LibraryFile* file;
                };
                std::vector<Row> rows;
                rows.reserve(size_t(paths.size()));
                qint64 sum = 0;
                for (const QList<kelvast::LibraryFile>* files : {&trip.photos, &trip.videos})
                    for (const kelvast::LibraryFile& file : *files) {
                        Row row{std::numeric_limits<qint64>::min(), -2, &file};
                        if (const auto effective = ratings.effective(file.path.string())) {
                            row.rating = effective->value;
                            sum += effective->value;
                        }
                        const auto facts = trip.facts.constFind(file.path);
                        if (facts != trip.facts.constEnd() && facts->captured)
                            row.when = facts->captured->toMSecsSinceEpoch();
                        rows.push_back(row);
                    }
                std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.when > b.when; });
                run.ok = rows.size() == size_t(paths.size()) && sum != 0;
            });
        });

    // The first display at the picker's size.
    MaterialBrowser browser(model.contentPlanFaces(), {}, 440);
    browser.resize(804, 440);
    browser.setAdventureID(trip.folder);
    browser.show();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const int tiles = browser.tileGrid()->tiles().rowCount();
    const int painted = browser.tileGrid()->paintedTiles();
    const qsizetype asked = browser.tileGrid()->pictures().asked().size();
    std::printf("first display: %d tiles in the grid, %d painted, %lld thumbnails requested\n", tiles, painted,
                static_cast<long long>(asked));

    const bool fast = derive.ok && derive.ratio <= 4;
    bench::printTarget("the browser's derivations over 20,000 recordings at most 4 times reading their ratings and "
                       "dates and sorting them (median ratio)",
                       fast);
    const bool lazy = tiles > kPhotos && painted > 0 && painted <= 200 && asked > 0 && asked <= 100;
    bench::printTarget("the first display paints at most 200 tiles and asks for at most 100 thumbnails", lazy);
    std::printf("\n%s\n", fast && lazy ? "all targets met" : "some targets missed");
    return 0;
}
