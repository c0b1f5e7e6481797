// Pairing the user's Unsplash photos with the library's originals: one
// UnsplashMatcher::run of 2,000 photos against 200,000 originals, beside
// building a hash map of the originals by pixel size (the floor: every
// matcher must at least sort the originals by their size once).
//
// The library is generated: three quarters of the originals come from 40
// camera sizes (both orientations of 3:2, 4:3 and 16:9 sensors), the rest
// are crops of any size; 80 % of the photos carry an original's exact size
// and a hash a few bits from it, 10 % half an original's size (matched by
// shape), 10 % a size of their own. Thumbnail hashes come from a hash map
// by photo id, as the application's snapshot gives them.
// Both run in this process on one thread, interleaved; the median ratio
// decides. Run from a Release build:  bench_UnsplashMatcher
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "unsplash/UnsplashMatcher.h"

#include <QHash>

#include <cstdio>
#include <random>

namespace {

using namespace kelvast;
using namespace kelvast::unsplash;

constexpr int kOriginals = 200'000;
constexpr int kPhotos = 2'000;

QList<PixelSize> cameraSizes()
{
    QList<PixelSize> sizes;
    for (int k = 0; k < 20; ++k) {
        const qint64 width = 4000 + 211 * k;
        const qint64 height = k % 3 == 0 ? width * 2 / 3 : k % 3 == 1 ? width * 3 / 4 : width * 9 / 16;
        sizes.append({width, height});
        sizes.append({height, width});
    }
    return sizes;
}

} // namespace

int main()
{
    bench::startToolRunner();
    std::mt19937_64 random(45104);
    const QList<PixelSize> cameras = cameraSizes();
    const QStringList models{QStringLiteral("ILCE-7RM5"), QStringLiteral("ILCE-7M4"), QStringLiteral("X-T5"),
                             QStringLiteral("EOS R5"),    QStringLiteral("Z 8"),      QStringLiteral("iPhone 15 Pro")};

    QList<UnsplashMatcher::Original> originals;
    originals.reserve(kOriginals);
    for (int i = 0; i < kOriginals; ++i) {
        UnsplashMatcher::Original original;
        original.path = *RelativePath::make(QStringLiteral("%1/%2/DSC_%3.ARW").arg(2015 + i % 10).arg(i % 97).arg(i));
        if (random() % 4 != 0)
            original.pixels = cameras[qsizetype(random() % quint64(cameras.size()))];
        else
            original.pixels = PixelSize{qint64(800 + random() % 7200), qint64(800 + random() % 7200)};
        if (random() % 20 != 0)
            original.hash = UnsplashHash{random()};
        if (random() % 5 != 0)
            original.cameraModel = models[qsizetype(random() % quint64(models.size()))];
        originals.append(std::move(original));
    }

    QList<UnsplashPhoto> photos;
    QHash<QString, UnsplashHash> thumbs;
    for (int i = 0; i < kPhotos; ++i) {
        UnsplashPhoto photo;
        photo.id = QStringLiteral("Xk9%1_aB-q").arg(100000 + i);
        const UnsplashMatcher::Original& source = originals[qsizetype(random() % kOriginals)];
        std::uint64_t bits = source.hash ? source.hash->bits : random();
        for (quint64 flips = random() % 5; flips > 0; --flips)
            bits ^= std::uint64_t(1) << (random() % 64);
        const int kind = int(random() % 10);
        if (kind < 8)
            photo.pixels = *source.pixels;
        else if (kind == 8)
            photo.pixels = PixelSize{source.pixels->width / 2, source.pixels->height / 2};
        else
            photo.pixels = PixelSize{qint64(500 + random() % 9000), qint64(500 + random() % 9000)};
        photo.views = qint64(random() % 100000);
        photo.downloads = qint64(random() % 1000);
        photo.exif = UnsplashExif{QStringLiteral("SONY"), models[qsizetype(random() % quint64(models.size()))],
                                  std::nullopt,           std::nullopt,
                                  std::nullopt,           std::nullopt};
        if (random() % 10 != 0)
            thumbs.insert(photo.id, UnsplashHash{bits});
        photos.append(std::move(photo));
    }
    const UnsplashMatcher::ThumbHash thumbHash = [&](const UnsplashPhoto& photo) -> std::optional<UnsplashHash> {
        const auto found = thumbs.constFind(photo.id);
        return found == thumbs.constEnd() ? std::nullopt : std::optional(*found);
    };

    const UnsplashMatcher::Result check = UnsplashMatcher::run(photos, originals, thumbHash);
    const qsizetype landed =
        check.matches.size() + check.pending.size() + check.needsExif.size() + check.unmatched.size();
    if (landed != kPhotos) {
        std::printf("photos went missing: %lld of %d\n", qlonglong(landed), kPhotos);
        return 1;
    }
    qsizetype likely = 0;
    for (const UnsplashMatch& match : check.matches)
        likely += match.confidence == UnsplashMatch::Confidence::likely ? 1 : 0;
    std::printf("Unsplash matcher: %d photos against %d originals: %lld matched (%lld by shape), %lld pending,\n"
                "%lld need camera data, %lld unmatched; beside a hash map of the originals by pixel size.\n",
                kPhotos, kOriginals, qlonglong(check.matches.size()), qlonglong(likely),
                qlonglong(check.pending.size()), qlonglong(check.needsExif.size()), qlonglong(check.unmatched.size()));

    const bench::Summary summary = bench::compare(
        "match 2,000 photos", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& run) {
                const UnsplashMatcher::Result result = UnsplashMatcher::run(photos, originals, thumbHash);
                run.ok = result == check;
            });
        },
        [&] {
            return bench::measure([&](bench::Run& run) {
                QHash<PixelSize, QList<qsizetype>> bySize;
                for (qsizetype i = 0; i < originals.size(); ++i)
                    if (originals[i].pixels)
                        bySize[*originals[i].pixels].append(i);
                run.ok = !bySize.isEmpty();
            });
        });
    bench::printTarget("matching at most 3 times the map by pixel size (median ratio)", summary.ratio <= 3.0);
    return 0;
}
