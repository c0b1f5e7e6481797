// Thumbnails of 500 generated JPEGs (3000 × 2000) at side 220: cold (every
// picture rendered, on all cores), from the disk tier (a new cache over the
// same folder) and from memory. Reports the time per picture and, for the
// cold run, how many cores the rendering kept busy (CPU time ÷ wall time).
#include "Quorvel/Thumbnails/ThumbnailCache.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <ctime>
#include <memory>

namespace detail_thumbnailbench {

constexpr int kPictures = 500;

struct Library {
    QTemporaryDir dir;
    QStringList paths;
};

// The pictures' folder, made on first use and removed by main() at the end.
std::unique_ptr<Library>& libraryHolder()
{
    static std::unique_ptr<Library> held;
    return held;
}

Library& library()
{
    std::unique_ptr<Library>& held = libraryHolder();
    if (!held) {
        auto l = std::make_unique<Library>();
        for (int i = 0; i < kPictures; ++i) {
            QImage image(3000, 2000, QImage::Format_RGB32);
            image.fill(QColor::fromHsv((i * 7) % 360, 160, 200));
            QPainter painter(&image);
            painter.fillRect(QRect(i % 1000, 300, 1200, 900), QColor::fromHsv((i * 13) % 360, 200, 120));
            painter.end();
            const QString path = l->dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
            image.save(path, "JPEG", 85);
            l->paths.append(path);
        }
        held = std::move(l);
    }
    return *held;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void requestAll(quorvel::ThumbnailCache& cache)
{
    QObject context;
    int answers = 0;
    QEventLoop loop;
    for (const QString& path : library().paths)
        cache.image(path, 220, &context, [&](std::optional<QImage>) {
            if (++answers == kPictures)
                loop.quit();
        });
    if (answers < kPictures)
        loop.exec();
}

void report(benchmark::State& state, double wall)
{
    state.counters["ms_per_picture"] = wall * 1000.0 / kPictures;
}

void BM_ThumbnailsCold(benchmark::State& state)
{
    library();
    for (auto _ : state) {
        QTemporaryDir caches;
        quorvel::ThumbnailCache cache(caches.filePath(QStringLiteral("thumbnails")));
        const double cpu0 = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        requestAll(cache);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = cpuSeconds() - cpu0;
        cache.waitForIdle();
        report(state, wall);
        state.counters["cores_busy"] = cpu / wall;
        state.counters["cores"] = QThread::idealThreadCount();
        state.SetIterationTime(wall);
    }
}

void BM_ThumbnailsDiskTier(benchmark::State& state)
{
    library();
    QTemporaryDir caches;
    const QString folder = caches.filePath(QStringLiteral("thumbnails"));
    {
        quorvel::ThumbnailCache warm(folder);
        requestAll(warm);
        warm.waitForIdle();
    }
    for (auto _ : state) {
        quorvel::ThumbnailCache cache(folder);
        const auto start = std::chrono::steady_clock::now();
        requestAll(cache);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report(state, wall);
        state.SetIterationTime(wall);
    }
}

void BM_ThumbnailsMemory(benchmark::State& state)
{
    library();
    QTemporaryDir caches;
    quorvel::ThumbnailCache cache(caches.filePath(QStringLiteral("thumbnails")));
    requestAll(cache);
    cache.waitForIdle();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        requestAll(cache);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        report(state, wall);
        state.SetIterationTime(wall);
    }
}

} // namespace detail_thumbnailbench

BENCHMARK(detail_thumbnailbench::BM_ThumbnailsCold)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(detail_thumbnailbench::BM_ThumbnailsDiskTier)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(detail_thumbnailbench::BM_ThumbnailsMemory)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    detail_thumbnailbench::libraryHolder().reset(); // removes the pictures' folder
    return 0;
}
