// Thumbnails of 500 generated JPEGs (3000 × 2000) at side 220 (440 pixels),
// each beside a reference doing the same work with Qt's JPEG reader and
// writer on as many threads as the cache's pool:
//   cold:      every picture rendered and its JPEG written into a new cache;
//              reference: each picture read at the reader's scaled size,
//              scaled smoothly to fit 440 pixels and written as a JPEG of
//              the same quality into a folder;
//   disk tier: a new cache over the same folder; reference: the same 500
//              thumbnail files read back.
// The memory tier (every picture asked for again) is printed as a figure,
// as is how many cores the cold rendering kept busy.
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).
#include "Quorvel/Thumbnails/ThumbnailCache.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace detail_thumbnailbench {

// requestAll() waits for exactly this many answers, so library() must fill paths with the same
// number. It is also the divisor of the per-picture figure and the count the success checks
// expect.
constexpr int kPictures = 500;

// The QTemporaryDir deletes its folder when the Library is destroyed, so the paths are usable only
// while the Library lives.
struct Library {
    QTemporaryDir dir;
    QStringList paths;
};

// The pictures' folder, made on first use and removed by main() at the end.
std::unique_ptr<Library>& libraryHolder()
{
    // Returned by reference so that main() can reset it. Left alone, the static would be destroyed
    // only after main() has returned, when the QCoreApplication is already gone.
    static std::unique_ptr<Library> held;
    return held;
}

// main() calls this once before the first comparison, so that making the JPEGs does not fall into
// a measured run. Later calls return the same Library.
Library& library()
{
    std::unique_ptr<Library>& held = libraryHolder();
    if (!held) {
        auto l = std::make_unique<Library>();
        for (int i = 0; i < kPictures; ++i) {
            QImage image(3000, 2000, QImage::Format_RGB32);
            // Both hues stay within 0 to 359 and recur after 360 pictures, but the rectangle's
            // left edge is i itself below 1000. Pictures 0 and 360 share their colours, yet their
            // rectangles start at x = 0 and x = 360, so no two pictures are alike.
            image.fill(QColor::fromHsv((i * 7) % 360, 160, 200));
            QPainter painter(&image);
            painter.fillRect(QRect(i % 1000, 300, 1200, 900), QColor::fromHsv((i * 13) % 360, 200, 120));
            // Painting has to end before the image is saved, as the painter itself lives until the
            // end of the loop body.
            painter.end();
            const QString path = l->dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
            image.save(path, "JPEG", 85);
            l->paths.append(path);
        }
        held = std::move(l);
    }
    return *held;
}

// CPU time summed over all threads of the process. Divided by wall time it gives the cores kept
// busy: 12 s of CPU time in 3 s of wall time are 4 cores.
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Asks for all pictures at once and returns when the last answer is in. The callbacks hold
// references to the locals here, so the function must not return earlier.
void requestAll(quorvel::ThumbnailCache& cache)
{
    QObject context;
    int answers = 0;
    QEventLoop loop;
    for (const QString& path : library().paths)
        cache.image(path, 220, &context, [&](std::optional<QImage>) {
            // An empty answer counts as well, so a picture that could not be made does not keep
            // the loop waiting.
            if (++answers == kPictures)
                loop.quit();
        });
    // Answers may arrive during the requests themselves. If the last one did, quit() came before
    // exec() and had no effect, and entering the loop now would wait forever.
    if (answers < kPictures)
        loop.exec();
}

namespace bench = kelvast::bench;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each run gets its own empty folder, so nothing can be found on disk. The folder is declared
// before the cache and therefore removed after the cache is destroyed.
bench::Run coldRun()
{
    return bench::measure([](bench::Run& run) {
        QTemporaryDir caches;
        quorvel::ThumbnailCache cache(caches.filePath(QStringLiteral("thumbnails")));
        const double cpu0 = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        requestAll(cache);
        const double answered = secondsSince(start);
        // The last answer can come before the cache has finished its work. The figure per picture
        // stops at the answer, while the cores figure takes both CPU and wall time up to idle, so
        // that the two cover the same span.
        cache.waitForIdle();
        const double wall = secondsSince(start);
        run.figure("ms per picture until answered", answered * 1000.0 / kPictures);
        run.figure("cores busy", (cpuSeconds() - cpu0) / wall);
        // Holds only if each request led to one rendering in total: a picture served from a kept
        // thumbnail or rendered twice changes the count and fails the run.
        run.ok = cache.renders() == kPictures;
    });
}

// The same pictures rendered with the reader and writer alone.
bench::Run coldReference(const QString& folder)
{
    return bench::measure([&folder](bench::Run& run) {
        // Emptied in each round so that the files are created anew, as in the new cache on the
        // other side.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QThreadPool pool;
        // The lower bound keeps at least one thread should the ideal count come back below 1.
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        std::atomic<int> written{0};
        const int pixels = 440;
        const QStringList& paths = library().paths;
        for (int i = 0; i < paths.size(); ++i) {
            const QString path = paths[i];
            const QString out = folder + QStringLiteral("/%1.jpg").arg(i);
            // Strings are copied into the task, but the counter is shared by reference. It is
            // declared after the pool and so destroyed first, which is why waitForDone() must come
            // before the end of this function.
            pool.start([path, out, pixels, &written] {
                QImageReader reader(path, "jpeg");
                // Must be set before read(). 3000 × 2000 fitted into 440 × 440 gives 440 × 293, so
                // the reader can scale while decoding instead of producing the full picture.
                reader.setScaledSize(reader.size().scaled(pixels, pixels, Qt::KeepAspectRatio));
                QImage image = reader.read();
                if (image.width() > pixels || image.height() > pixels)
                    image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
                QImageWriter writer(out, "jpeg");
                // The cache keeps its quality as a fraction, Qt expects 0 to 100. Rounding matters
                // because truncation could lose a step: 0.29 * 100 is slightly below 29 in
                // floating point and would become 28.
                writer.setQuality(int(std::lround(quorvel::ThumbnailCache::jpegQuality * 100)));
                if (!image.isNull() && writer.write(image.convertToFormat(QImage::Format_RGB32)))
                    written.fetch_add(1);
            });
        }
        pool.waitForDone();
        run.ok = written.load() == kPictures;
    });
}

// Needs a folder already filled by another cache. A new cache object holds nothing in memory, so a
// count of zero renderings shows that the thumbnails came from the files.
bench::Run diskTierRun(const QString& folder)
{
    return bench::measure([&folder](bench::Run& run) {
        quorvel::ThumbnailCache cache(folder);
        requestAll(cache);
        run.ok = cache.renders() == 0;
    });
}

bench::Run diskTierReference(const QStringList& files)
{
    return bench::measure([&files](bench::Run& run) {
        QThreadPool pool;
        pool.setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        std::atomic<int> read{0};
        for (const QString& file : files)
            pool.start([file, &read] {
                QImageReader reader(file, "jpeg");
                if (!reader.read().isNull())
                    read.fetch_add(1);
            });
        pool.waitForDone();
        // An empty file list would pass this check, so main() also requires that the list holds
        // kPictures files.
        run.ok = read.load() == int(files.size());
    });
}

} // namespace detail_thumbnailbench

int main(int argc, char** argv)
{
    using namespace detail_thumbnailbench;
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    const int rounds = bench::rounds();
    library();
    std::printf("Thumbnails of %d JPEGs of 3000 x 2000 at side 220, %d threads on both sides.\n", kPictures,
                QThread::idealThreadCount());

    QTemporaryDir scratch;
    const QString referenceFolder = scratch.filePath(QStringLiteral("reference"));
    const bench::Summary cold = bench::compare(
        "cold: render and write every thumbnail", rounds, [] { return coldRun(); },
        [&] { return coldReference(referenceFolder); });
    std::printf("  cores busy %.1f, %.2f ms a picture until answered (medians)\n", cold.figure("cores busy"),
                cold.figure("ms per picture until answered"));

    const QString cacheFolder = scratch.filePath(QStringLiteral("thumbnails"));
    {
        // Fills the folder for the disk tier once, untimed. Waiting for idle and closing the cache
        // before the search below makes sure the thumbnails are written when the files are listed.
        quorvel::ThumbnailCache warm(cacheFolder);
        requestAll(warm);
        warm.waitForIdle();
    }
    QStringList cached;
    for (QDirIterator it(cacheFolder, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        cached << it.next();
    const bench::Summary disk = bench::compare(
        "disk tier: every thumbnail read from a new cache over the same folder", rounds,
        [&] { return diskTierRun(cacheFolder); }, [&] { return diskTierReference(cached); });

    std::vector<double> memory;
    {
        // One cache serves all rounds here. The first, untimed request fills it, and the timed
        // ones then ask the same object again.
        quorvel::ThumbnailCache cache(scratch.filePath(QStringLiteral("memory")));
        requestAll(cache);
        cache.waitForIdle();
        for (int i = 0; i < rounds; ++i)
            memory.push_back(bench::timeMs([&] { requestAll(cache); }));
    }
    std::printf("memory tier: %.3f ms for all %d pictures (median)\n", bench::median(memory), kPictures);

    bench::printTarget("cold thumbnails at most 1.3 times reader + scale + writer on as many threads (median ratio)",
                       cold.ok && cold.ratio <= 1.3);
    bench::printTarget("disk tier at most 1.5 times reading the same thumbnail files (median ratio)",
                       disk.ok && cached.size() == kPictures && disk.ratio <= 1.5);
    libraryHolder().reset(); // removes the pictures' folder
    return 0;
}
