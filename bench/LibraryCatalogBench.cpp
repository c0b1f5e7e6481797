// Classifies and catalogues a generated library of 100,000 files, the work
// done after every scan of the library folder, beside a floor doing the core
// of the same work on the same files: each file's trip folder found from its
// path (below a year folder, or the top-level folder), its media kind from
// its extension, the files grouped by trip into photos and videos, each
// group's files counted by their folder and sorted by time, and the trips
// sorted by folder. QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "library/TripCatalog.h"

#include "BenchSupport.h"

#include "core/MediaKind.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace kelvast;
namespace bench = kelvast::bench;

namespace {

QList<LibraryFile> generatedLibrary(int count)
{
    const QStringList inner{QString(),
                            QStringLiteral("Auswahl/"),
                            QStringLiteral("100MSDCF/"),
                            QStringLiteral("Export/"),
                            QStringLiteral("Drohne/"),
                            QStringLiteral("Tag 2/Handy/")};
    const QStringList names{QStringLiteral("DSC_%1.JPG"), QStringLiteral("C%1.MP4"),    QStringLiteral("IMG_%1.HEIC"),
                            QStringLiteral("A7_%1.ARW"),  QStringLiteral("DJI_%1.MP4"), QStringLiteral("Bild %1.jpg"),
                            QStringLiteral("x%1.xmp")};
    QList<LibraryFile> files;
    files.reserve(count);
    const QDateTime base = QDateTime(QDate(2018, 1, 1), QTime(9, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        const int trip = i / 250; // 400 adventures of 250 files
        const QString year = QString::number(2018 + trip % 9);
        const QString path = year + QStringLiteral("/Reise %1/").arg(trip) + inner[i % inner.size()]
            + names[i % names.size()].arg(i % 10000, 4, 10, QLatin1Char('0'));
        files.push_back(LibraryFile{*RelativePath::make(path), 1'000'000 + i,
                                    base.addSecs(qint64(trip) * 86400 * 7 + i % 250 * 60)});
    }
    return files;
}

struct FloorTrip {
    QString folder;
    QList<LibraryFile> photos;
    QList<LibraryFile> videos;
    QHash<QString, int> perFolder;
};

std::vector<FloorTrip> floorCatalogue(const QList<LibraryFile>& files)
{
    std::vector<FloorTrip> trips;
    QHash<QString, qsizetype> index;
    for (const LibraryFile& file : files) {
        const QString& text = file.path.string();
        const qsizetype first = text.indexOf(QLatin1Char('/'));
        if (first < 0)
            continue;
        bool year = first == 4;
        for (qsizetype i = 0; year && i < 4; ++i)
            year = text.at(i).isDigit();
        const qsizetype end = year ? text.indexOf(QLatin1Char('/'), first + 1) : first;
        if (end < 0)
            continue;
        const QString folder = text.left(end);
        auto found = index.constFind(folder);
        if (found == index.constEnd()) {
            found = index.insert(folder, qsizetype(trips.size()));
            trips.push_back(FloorTrip{folder, {}, {}, {}});
        }
        FloorTrip& trip = trips[size_t(*found)];
        const std::optional<QStringView> extension = file.path.fileExtensionView();
        const std::optional<MediaKind> kind = extension ? mediakind::fromFileExtension(*extension) : std::nullopt;
        if (kind == MediaKind::photo)
            trip.photos.append(file);
        else if (kind == MediaKind::video)
            trip.videos.append(file);
        else
            continue;
        ++trip.perFolder[text.left(text.lastIndexOf(QLatin1Char('/')))];
    }
    const auto byTime = [](const LibraryFile& a, const LibraryFile& b) { return a.modified < b.modified; };
    for (FloorTrip& trip : trips) {
        std::sort(trip.photos.begin(), trip.photos.end(), byTime);
        std::sort(trip.videos.begin(), trip.videos.end(), byTime);
    }
    std::sort(trips.begin(), trips.end(), [](const FloorTrip& a, const FloorTrip& b) { return a.folder < b.folder; });
    return trips;
}

} // namespace

int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    bench::startToolRunner();
    constexpr int count = 100'000;
    const QList<LibraryFile> files = generatedLibrary(count);
    const Calendar calendar = Calendar::utc();
    qsizetype tripCount = 0;
    qsizetype floorCount = 0;
    const bench::Summary summary = bench::compare(
        "TripCatalog::trips of 100,000 files against the grouping floor", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const QList<Trip> trips = TripCatalog::trips(files, {}, calendar);
                tripCount = trips.size();
                run.ok = !trips.isEmpty();
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                const std::vector<FloorTrip> trips = floorCatalogue(files);
                floorCount = qsizetype(trips.size());
                run.ok = !trips.empty();
            });
        });
    std::printf("  %lld files into %lld adventures (floor: %lld groups), %.1f ms (median)\n", (long long)count,
                (long long)tripCount, (long long)floorCount, summary.projectSeconds * 1000.0);
    bench::printTarget("the catalogue at most 3 times the grouping floor (median ratio)",
                       summary.ok && tripCount == floorCount && summary.ratio <= 3.0);
    return 0;
}
