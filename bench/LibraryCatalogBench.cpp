// Classifies and catalogues a generated library of 100,000 files, the work
// done after every scan of the library folder.

#include "library/TripCatalog.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QStringList>

#include <chrono>
#include <cstdio>

using namespace kelvast;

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

void BM_Catalogue(benchmark::State& state)
{
    const QList<LibraryFile> files = generatedLibrary(int(state.range(0)));
    const Calendar calendar = Calendar::utc();
    for (auto _ : state) {
        QList<Trip> trips = TripCatalog::trips(files, {}, calendar);
        benchmark::DoNotOptimize(trips);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Catalogue)->Arg(100'000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    {
        const QList<LibraryFile> files = generatedLibrary(100'000);
        const auto start = std::chrono::steady_clock::now();
        const QList<Trip> trips = TripCatalog::trips(files, {}, Calendar::utc());
        const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("Classified and catalogued %lld files into %lld adventures in %.1f ms\n",
                    static_cast<long long>(files.size()), static_cast<long long>(trips.size()), ms);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
