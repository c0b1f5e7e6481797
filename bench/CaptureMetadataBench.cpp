// Capture metadata of 2,000 JPEGs, in files per second, beside the exiv2
// command-line tool printing the same files' EXIF tags (`exiv2 -pt`); that
// column is left out when the tool is not installed.

#include "files/MediaLibraries.h"
#include "files/MediaMetadataReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <cstdio>

namespace {

constexpr int benchFileCount = 2000;
QStringList benchFiles;

bool makeBenchFiles(const QTemporaryDir& folder)
{
    kelvast::prepareMediaLibraries();
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int i = 0; i < benchFileCount; ++i) {
        picture.fill(QColor::fromHsv(i % 360, 120, 200));
        const QString path = folder.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        if (!picture.save(path, "JPEG", 80))
            return false;
        try {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            Exiv2::ExifData exif;
            exif["Exif.Image.Make"] = "Kamera";
            exif["Exif.Image.Model"] = "Modell 7";
            exif["Exif.Image.Software"] = "Firmware 1.2";
            exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:11:12";
            exif["Exif.Photo.OffsetTimeOriginal"] = "+02:00";
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
            exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
            image->setExifData(exif);
            image->writeMetadata();
        } catch (const Exiv2::AnyError&) {
            return false;
        }
        benchFiles.push_back(path);
    }
    return true;
}

void CaptureMetadataReader(benchmark::State& state)
{
    int found = 0;
    for (auto _ : state) {
        for (const QString& path : benchFiles) {
            const auto metadata = kelvast::MediaMetadataReader::read(path);
            found += metadata && metadata->captured ? 1 : 0;
            benchmark::DoNotOptimize(metadata);
        }
    }
    if (found != int(state.iterations()) * benchFiles.size())
        state.SkipWithError("not every capture date was read");
    state.counters["files/s"] =
        benchmark::Counter(double(state.iterations()) * benchFiles.size(), benchmark::Counter::kIsRate);
}

void Exiv2ToolPrintTags(benchmark::State& state)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    for (auto _ : state) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(tool, QStringList{QStringLiteral("-pt")} + benchFiles);
        process.waitForFinished(-1);
    }
    state.counters["files/s"] =
        benchmark::Counter(double(state.iterations()) * benchFiles.size(), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !makeBenchFiles(folder)) {
        std::fprintf(stderr, "could not make the benchmark files\n");
        return 1;
    }
    benchmark::RegisterBenchmark("CaptureMetadataReader/2000_jpegs", CaptureMetadataReader)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    if (!QStandardPaths::findExecutable(QStringLiteral("exiv2")).isEmpty())
        benchmark::RegisterBenchmark("exiv2_-pt/2000_jpegs", Exiv2ToolPrintTags)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    else
        std::printf("exiv2 tool not installed: its column is left out\n");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
