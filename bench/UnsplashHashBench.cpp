// Hashing originals for the Unsplash matching: 200 generated 24-megapixel
// JPEGs (6000 × 4000) through UnsplashHash::fromFile, beside only reading
// their 256-pixel thumbnails through ImageAnalyzer::thumbnail (the floor:
// the hash starts from exactly that thumbnail, so no hash can be cheaper).
// Both run in this process on one thread, interleaved; the median ratio
// decides. Run from a Release build:  bench_UnsplashHash
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "files/ImageAnalyzer.h"
#include "unsplash/UnsplashHash.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <set>

namespace {

using namespace kelvast;
using namespace kelvast::unsplash;

constexpr int kPictures = 200;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

/// A landscape-like picture: a sky gradient, a horizon and some discs, in
/// colours of its own per index (so the pictures hash apart).
void writePicture(const QString& path, int index)
{
    QRandomGenerator random(quint32(1000 + index));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, random.bounded(kWidth), kHeight);
    sky.setColorAt(0, QColor::fromHsv(random.bounded(360), 120, 230));
    sky.setColorAt(1, QColor::fromHsv(random.bounded(360), 200, 90));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 12; ++i) {
        painter.setBrush(QColor::fromHsv(random.bounded(360), random.bounded(256), random.bounded(256)));
        const int r = 150 + random.bounded(900);
        painter.drawEllipse(QPoint(random.bounded(kWidth), random.bounded(kHeight)), r, r);
    }
    painter.end();
    image.save(path, "JPEG", 85);
}

} // namespace

int main()
{
    bench::startToolRunner();
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("no folder for the pictures\n");
        return 1;
    }
    QList<int> indices;
    QStringList paths;
    for (int i = 0; i < kPictures; ++i) {
        indices.append(i);
        paths.append(dir.filePath(QStringLiteral("DSC_%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
    }
    QtConcurrent::blockingMap(indices, [&](int i) { writePicture(paths[i], i); });

    qint64 bytes = 0;
    std::set<quint64> distinct;
    for (const QString& path : paths) {
        bytes += QFileInfo(path).size();
        const std::optional<UnsplashHash> hash = UnsplashHash::fromFile(path);
        if (!hash) {
            std::printf("a picture does not hash: %s\n", qPrintable(path));
            return 1;
        }
        distinct.insert(hash->bits);
    }
    std::printf("Unsplash hash of originals: %d JPEGs of %d × %d (%.0f MiB), %zu distinct hashes,\n"
                "beside reading their 256-pixel thumbnails only.\n",
                kPictures, kWidth, kHeight, double(bytes) / (1024.0 * 1024.0), distinct.size());

    const bench::Summary summary = bench::compare(
        "hash 200 originals", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                int hashed = 0;
                for (const QString& path : paths)
                    hashed += UnsplashHash::fromFile(path).has_value() ? 1 : 0;
                run.ok = hashed == kPictures;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                int read = 0;
                for (const QString& path : paths)
                    read += ImageAnalyzer::thumbnail(path, UnsplashHash::thumbnailSide).isNull() ? 0 : 1;
                run.ok = read == kPictures;
            });
        });
    bench::printTarget("hashing at most 1.2 times reading the thumbnails (median ratio)", summary.ratio <= 1.2);
    return 0;
}
