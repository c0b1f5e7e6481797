// The select stage's two costs, each beside its floor (median ratio of
// interleaved rounds):
//   - the derived values of an adventure of 10,000 photos (a burst of three
//     every tenth photo) and 1,000 videos, on the GUI thread, against a loop
//     doing the look-ups the derivation needs (rating, score and protection
//     of every file in a QHash<QString, …>); target: the derivation within
//     half a 16.7 ms frame;
//   - scoring 400 thumbnails that lie in the cache's disk tier (JPEG files)
//     on the global thread pool, as the scoring task does, against only
//     reading them on the same pool; target: scoring adds at most 50 % and
//     the pool runs on every core.
// Run from a Release build:  bench_SelectStage
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "workflow/AestheticScore.h"
#include "workflow/BurstGrouper.h"
#include "workflow/SelectStage.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>

namespace detail_selectstagebench {

using namespace kelvast;

constexpr int kPhotos = 10'000;
constexpr int kVideos = 1'000;
constexpr int kThumbnails = 400;
constexpr double kFrameMs = 1000.0 / 60.0;

struct Adventure {
    SelectStage::Snapshot snapshot;
    QHash<QString, qint64> ratings;
    QSet<QString> edited;
};

Adventure makeAdventure()
{
    Adventure a;
    const QDateTime start(QDate(2025, 10, 3), QTime(8, 0), QTimeZone::utc());
    a.snapshot.calendar = Calendar::utc();
    for (int i = 0; i < kPhotos; ++i) {
        SelectStage::Recording r;
        r.path = QStringLiteral("2025 Alpen/Sony/DSC%1.ARW").arg(i, 5, 10, QLatin1Char('0'));
        // Every tenth photo starts a burst of three, one second apart.
        const int inTen = i % 10;
        r.captured = start.addSecs(qint64(i / 10) * 120 + (inTen < 3 ? inTen : inTen * 10));
        r.device = QStringLiteral("sony");
        r.deviceName = i % 4 == 0 ? QStringLiteral("A7 IV") : QStringLiteral("ZV-1");
        a.snapshot.photos.append(r);
        if (i % 6 == 0)
            a.ratings.insert(r.path, (i / 6) % 6 - 1);
        if (i % 20 == 0)
            a.snapshot.aesthetics.insert(r.path, float(i % 7) / 7.0f);
        if (i % 50 == 0)
            a.snapshot.cameraProtected.insert(r.path);
        if (i % 30 == 0)
            a.edited.insert(r.path);
    }
    for (int i = 0; i < kVideos; ++i) {
        SelectStage::Recording r;
        r.path = QStringLiteral("2025 Alpen/iPhone/IMG_%1.MOV").arg(i, 4, 10, QLatin1Char('0'));
        r.captured = start.addSecs(qint64(i) * 700 + 31);
        r.device = QStringLiteral("apple");
        r.deviceName = QStringLiteral("iPhone 15 Pro");
        a.snapshot.videos.append(r);
    }
    a.snapshot.shownDevice = std::optional<QString>(QStringLiteral("ZV-1"));
    a.snapshot.filter = SelectStage::Filter::unrated;
    a.snapshot.rating = [&ratings = a.ratings](const QString& path) -> std::optional<qint64> {
        const auto found = ratings.constFind(path);
        return found == ratings.constEnd() ? std::nullopt : std::optional<qint64>(*found);
    };
    a.snapshot.isEdited = [&edited = a.edited](const QString& path) { return edited.contains(path); };
    return a;
}

QImage thumbnailPicture(int seed)
{
    QImage image(440, 293, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const int v = (x * 3 + y * 5 + seed * 17 + ((x / (2 + seed % 5) + y / 3) % 2) * 60) % 256;
            image.setPixel(x, y, qRgb(v, (v + seed) % 256, (v * 2) % 256));
        }
    return image;
}

} // namespace detail_selectstagebench

int main(int argc, char** argv)
{
    using namespace detail_selectstagebench;
    kelvast::bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const int rounds = kelvast::bench::rounds();

    // ---- the derived values --------------------------------------------------
    Adventure adventure = makeAdventure();
    std::size_t sink = 0;
    const kelvast::bench::Summary derive = kelvast::bench::compare(
        "select stage: derived values of 10,000 photos and 1,000 videos", rounds,
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run& run) {
                const double ms = kelvast::bench::timeMs([&] {
                    const SelectStage::Derived d = SelectStage::derive(adventure.snapshot);
                    sink += size_t(d.visible.size() + d.multiBursts.size() + d.reviewOrder.size());
                });
                run.figure("ms", ms);
                // The burst grouping alone, for the floor.
                QList<BurstGrouper::Shot> shots;
                shots.reserve(adventure.snapshot.photos.size());
                for (const SelectStage::Recording& r : adventure.snapshot.photos)
                    shots.append({r.path, r.captured, r.device});
                run.figure("grouping ms",
                           kelvast::bench::timeMs([&] { sink += size_t(BurstGrouper::group(shots, 2).size()); }));
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                QStringList visible;
                for (const QList<SelectStage::Recording>* list :
                     {&adventure.snapshot.photos, &adventure.snapshot.videos})
                    for (const SelectStage::Recording& r : *list) {
                        const std::optional<qint64> rating = adventure.snapshot.rating(r.path);
                        const float score = adventure.snapshot.aesthetics.value(r.path, -1.0f);
                        if (!rating && score >= -1 && !adventure.snapshot.cameraProtected.contains(r.path))
                            visible.append(r.path);
                    }
                sink += size_t(visible.size());
            });
        });
    const double deriveMs = derive.figure("ms");
    std::printf("derived values: %.2f ms = %.2f of a frame (burst grouping alone %.2f ms)\n", deriveMs,
                deriveMs / kFrameMs, derive.figure("grouping ms"));
    kelvast::bench::printTarget("derived values within half a frame (8.3 ms)", deriveMs <= kFrameMs / 2);

    // ---- scoring the thumbnails of the disk tier -------------------------------
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < kThumbnails; ++i) {
        const QString file = dir.filePath(QStringLiteral("thumb-%1.jpg").arg(i));
        thumbnailPicture(i).save(file, "JPG", 72);
        files.append(file);
    }
    std::atomic<int> scored{0};
    const int threads = QThreadPool::globalInstance()->maxThreadCount();
    const kelvast::bench::Summary scoring = kelvast::bench::compare(
        "select stage: scoring 400 thumbnails from the disk tier", rounds,
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                QtConcurrent::blockingMap(files, [&](const QString& file) {
                    const std::optional<QImage> image = quorvel::ThumbnailCache::loadFromDisk(file);
                    if (image && kelvast::AestheticScore::score(*image))
                        ++scored;
                });
            });
        },
        [&] {
            return kelvast::bench::measure([&](kelvast::bench::Run&) {
                QtConcurrent::blockingMap(files, [&](const QString& file) {
                    const std::optional<QImage> image = quorvel::ThumbnailCache::loadFromDisk(file);
                    if (image && !image->isNull())
                        ++scored;
                });
            });
        });
    const double parallelism = scoring.projectSeconds > 0 ? scoring.projectCpuSeconds / scoring.projectSeconds : 0;
    std::printf("scoring: %.1f cores busy of %d pool threads (%d scored, sink %zu)\n", parallelism, threads,
                scored.load(), sink);
    kelvast::bench::printTarget("scoring adds at most 50 % to reading", scoring.ratio <= 1.5);
    kelvast::bench::printTarget("scoring keeps the pool's threads busy", parallelism >= 0.75 * std::min(threads, 16));
    return 0;
}
