// Capture metadata of 2,000 JPEGs (date, offset, make, model, software),
// each round beside two references reading the same files:
//   exiv2 library: each file opened and its EXIF read with exiv2, the same
//                  five tags looked up (the floor of the reader's own work);
//   exiv2 tool:    `exiv2 -pt` printing every EXIF tag of the same files in
//                  one process (left out when the tool is not installed).
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "files/MediaLibraries.h"
#include "files/MediaMetadataReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "BenchSupport.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// Generates a folder of small JPEGs, tags them through exiv2 and then times how fast their capture
// data can be read back. makeBenchFiles fills benchFiles, the list that readerRun, exiv2Run and
// the command line of the tool all walk, so it has to finish before the first comparison. Both run
// functions count the files that gave a capture date, and a round is ok just when that count
// equals the length of the list. Missed targets are printed and leave the exit code at 0.
constexpr int benchFileCount = 2000;
QStringList benchFiles;

// Stops with false at the first picture that cannot be saved or tagged. A path joins benchFiles
// after its metadata is written, so the list holds finished files only.
bool makeBenchFiles(const QTemporaryDir& folder)
{
    kelvast::prepareMediaLibraries();
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int i = 0; i < benchFileCount; ++i) {
        // The hue wraps after 360 pictures: number 365 gets hue 5 again.
        picture.fill(QColor::fromHsv(i % 360, 120, 200));
        const QString path = folder.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        if (!picture.save(path, "JPEG", 80))
            return false;
        // The pixels are on disk by now; exiv2 reopens the file and writes the EXIF data into it.
        try {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            Exiv2::ExifData exif;
            exif["Exif.Image.Make"] = "Kamera";
            exif["Exif.Image.Model"] = "Modell 7";
            exif["Exif.Image.Software"] = "Firmware 1.2";
            exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:11:12";
            exif["Exif.Photo.OffsetTimeOriginal"] = "+02:00";
            // The exposure time (1/250) and f-number (28/10, so 2.8) are extra tags that exiv2Run
            // does not look up.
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

namespace bench = kelvast::bench;

bench::Run readerRun()
{
    return bench::measure([](bench::Run& run) {
        int found = 0;
        for (const QString& path : benchFiles) {
            const auto metadata = kelvast::MediaMetadataReader::read(path);
            // A file counts when metadata came back and its capture date is set; make or model
            // alone would not do.
            found += metadata && metadata->captured ? 1 : 0;
        }
        run.ok = found == benchFiles.size();
    });
}

bench::Run exiv2Run()
{
    return bench::measure([](bench::Run& run) {
        int found = 0;
        for (const QString& path : benchFiles) {
            // An exiv2 error leaves this file uncounted and the loop goes on, so the round still
            // ends, but not as ok.
            try {
                auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
                image->readMetadata();
                const Exiv2::ExifData& exif = image->exifData();
                // Fresh strings for each file, so a tag that is absent reads as empty and not as
                // the previous file's value.
                std::string texts[5];
                int i = 0;
                // The order of the keys fixes the slots: the date is texts[0], which the count
                // below relies on.
                for (const char* key : {"Exif.Photo.DateTimeOriginal", "Exif.Photo.OffsetTimeOriginal",
                                        "Exif.Image.Make", "Exif.Image.Model", "Exif.Image.Software"}) {
                    const auto it = exif.findKey(Exiv2::ExifKey(key));
                    if (it != exif.end())
                        texts[i] = it->toString();
                    // Moves on for absent tags too, which keeps each key at its own slot.
                    ++i;
                }
                found += texts[0].empty() ? 0 : 1;
            } catch (const Exiv2::AnyError&) {
            }
        }
        run.ok = found == benchFiles.size();
    });
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || !makeBenchFiles(folder)) {
        std::fprintf(stderr, "could not make the benchmark files\n");
        return 1;
    }
    const int rounds = bench::rounds();
    std::printf("Capture metadata of %d JPEGs.\n", benchFileCount);
    const bench::Summary library =
        bench::compare("MediaMetadataReader::read against exiv2 reading the same tags", rounds, readerRun, exiv2Run);
    // The lower bound of 1e-9 keeps the division defined for a time of zero. A median of 0.5 s
    // gives 2000 / 0.5 = 4000 files per s.
    std::printf("  %.0f files per s (median)\n", benchFileCount / std::max(1e-9, library.projectSeconds));
    bench::printTarget("reading at most 1.3 times exiv2 reading the same tags (median ratio)",
                       library.ok && library.ratio <= 1.3);

    const QString tool = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    // The first comparison is already printed here, so a machine without the tool still ends with
    // success.
    if (tool.isEmpty()) {
        std::printf("exiv2 tool not installed: its comparison is left out\n");
        return 0;
    }
    bench::Command printTags{{QFile::encodeName(tool).toStdString(), "-pt"}, "/dev/null"};
    for (const QString& path : benchFiles)
        printTags.args.push_back(QFile::encodeName(path).toStdString());
    const bench::Summary toolSummary =
        bench::compare("MediaMetadataReader::read against exiv2 -pt of the same files", rounds, readerRun,
                       [&] { return bench::runCommands({printTags}); });
    bench::printTarget("reading at most 1.3 times exiv2 -pt (median ratio)",
                       toolSummary.ok && toolSummary.ratio <= 1.3);
    return 0;
}
