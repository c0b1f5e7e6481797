// The camera maker of 2,000 generated JPEGs, in files per second, beside the
// exiv2 command-line tool printing the same tag of the same files in one
// run (`exiv2 -q -g Exif.Image.Make <files>`).
//   project:   OrganizeCamera::make for each file (exiv2 library, no pixels);
//   reference: the exiv2 tool over all files at once.
// Every file has a maker (the tool fails on a file without one). Target: the project at least as fast per
// file as the tool.
// Run from a Release build:  bench_OrganizeCamera [files]
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "files/MediaLibraries.h"
#include "library/OrganizeCamera.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kelvast;

bool makeFiles(const QTemporaryDir& folder, int count, std::vector<QString>& paths)
{
    prepareMediaLibraries();
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int i = 0; i < count; ++i) {
        picture.fill(QColor::fromHsv(i % 360, 120, 200));
        const QString path = folder.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        if (!picture.save(path, "JPEG", 80))
            return false;
        try {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
            image->readMetadata();
            Exiv2::ExifData exif;
            exif["Exif.Image.Make"] = "Kamerawerk ";
            exif["Exif.Image.Model"] = "Modell 7";
            exif["Exif.Photo.DateTimeOriginal"] = "2024:05:01 10:11:12";
            image->setExifData(exif);
            image->writeMetadata();
        } catch (const Exiv2::AnyError&) {
            return false;
        }
        paths.push_back(path);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    int count = 2000;
    if (argc > 1)
        count = std::max(1, std::atoi(argv[1]));
    const int rounds = bench::rounds();

    QTemporaryDir folder;
    std::vector<QString> paths;
    if (!folder.isValid() || !makeFiles(folder, count, paths)) {
        std::printf("could not write the JPEG files\n");
        return 1;
    }
    const int withMaker = count;
    std::printf("Camera maker of %d JPEGs.\n"
                "project: OrganizeCamera::make of each file.\n"
                "reference: exiv2 -q -g Exif.Image.Make over all files in one run.\n",
                count);

    bench::Command tool;
    tool.args = {"exiv2", "-q", "-g", "Exif.Image.Make"};
    tool.output = QFile::encodeName(folder.filePath(QStringLiteral("exiv2-output.txt"))).toStdString();
    for (const QString& path : paths)
        tool.args.push_back(QFile::encodeName(path).toStdString());

    const bench::Summary summary = bench::compare(
        "camera maker", rounds,
        [&] {
            return bench::measure([&](bench::Run& run) {
                int found = 0;
                for (const QString& path : paths)
                    found += OrganizeCamera::make(path).has_value() ? 1 : 0;
                run.ok = found == withMaker;
            });
        },
        [&] {
            bench::Run run = bench::runCommands({tool});
            return run;
        });
    if (summary.projectSeconds > 0 && summary.referenceSeconds > 0)
        std::printf("files per second: project %.0f, exiv2 tool %.0f\n", count / summary.projectSeconds,
                    count / summary.referenceSeconds);
    const bool met = summary.ok && summary.ratio <= 1.0;
    bench::printTarget("camera maker at least as fast per file as the exiv2 tool", met);
    return met ? 0 : 1;
}
