// The edited versions store on a large library.
//
// 1. Loading the ledger of 100,000 files.
//      project    the guarded read and strict decoding of "fassungen/<digest>.json"
//      reference  jq -c . of the same file to /dev/null (package jq)
//    Target: at most the reference (median ratio).
// 2. A warm build of the same 100,000 files (every file in the ledger, so
//    no file is read): evidence pass, matching per adventure, index, save.
//    Target: under one second (median).
// 3. The cold evidence pass: the edit clues of 300 exported JPEGs with XMP.
//      project    EditSignalReader::examine of each file
//      reference  exiv2 -pX of the same files, one process for all
//                 (package exiv2)
//    Target: at most the reference (median ratio).
//
// Run from a Release build:  bench_EditedStore
// QUORVEL_BENCH_ROUNDS sets the number of rounds (5).

#include "BenchSupport.h"

#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "files/EditSignalReader.h"
#include "platform/Defaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <exiv2/exiv2.hpp>

#include <atomic>
#include <cstdio>

using namespace kelvast;

namespace {

// With 500 files each, the library has 200 adventures. The value must stay a multiple of ten:
// pathOf() names every tenth file after its predecessor, and both have to fall into the same
// adventure.
constexpr qint64 fileCount = 100000;
constexpr qint64 perAdventure = 500;

// Builds the library-relative path of file i from the number alone, so setup can ask for any
// file's name again. File 8 becomes "2000/Abenteuer 0/DSC000008.ARW" and file 9 "2000/Abenteuer
// 0/Export_000008.jpg". The year repeats after 25 adventures, but the adventure number keeps the
// folders distinct.
QString pathOf(qint64 i)
{
    // Every tenth file an export of the file before it.
    const bool exported = i % 10 == 9;
    return QStringLiteral("%1/Abenteuer %2/%3%4.%5")
        .arg(2000 + (i / perAdventure) % 25)
        .arg(i / perAdventure)
        .arg(exported ? QStringLiteral("Export_") : QStringLiteral("DSC"))
        .arg(exported ? i - 1 : i, 6, 10, QLatin1Char('0'))
        .arg(exported ? QStringLiteral("jpg") : QStringLiteral("ARW"));
}

// Writes one JPEG, then opens it again with Exiv2 to add the tags of a Lightroom export. Returns
// false when either step fails, since Exiv2 reports its errors as exceptions derived from
// std::exception.
bool writeExport(const QString& path, const QImage& picture, int i)
{
    if (!picture.save(path, "JPG", 85))
        return false;
    try {
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        image->readMetadata();
        image->exifData()["Exif.Image.Software"] = "Adobe Photoshop Lightroom Classic 13.1 (Macintosh)";
        image->exifData()["Exif.Photo.DateTimeOriginal"] = "2026:07:01 12:00:00";
        image->xmpData()["Xmp.xmp.CreatorTool"] = "Adobe Photoshop Lightroom Classic 13.1 (Macintosh)";
        image->xmpData()["Xmp.xmpMM.DocumentID"] = "xmp.did:export-" + std::to_string(i);
        image->xmpData()["Xmp.xmpMM.OriginalDocumentID"] = "xmp.did:original-" + std::to_string(i);
        // The only tag here that holds a file name. The cold pass counts an export only if an
        // original file name was found.
        image->xmpData()["Xmp.crs.RawFileName"] = "DSC" + std::to_string(i) + ".ARW";
        // The assignments above change only the image object in memory; this call puts them into
        // the file.
        image->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::startToolRunner();
    // Declared before the application and the defaults, so the folder is removed after both are
    // destroyed.
    QTemporaryDir home;
    bench::useHome(home.path().toStdString());
    QCoreApplication app(argc, argv);
    platform::Defaults defaults(home.filePath(QStringLiteral("defaults.json")));
    platform::Defaults::setStandard(&defaults);
    // Needed before the ledger is saved further down.
    if (!quorvel::SupportFile::instanceLock()) {
        std::printf("no instance lock: nothing can be saved\n");
        return 1;
    }
    const QString root = home.filePath(QStringLiteral("Bibliothek"));
    QDir().mkpath(root);

    // The library and its ledger: every file known by size and date.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);
    QList<Trip> trips;
    EditedLedger ledger;
    for (qint64 i = 0; i < fileCount; ++i) {
        // Relies on i rising from 0: the first pass appends a trip, so trips.last() is valid for
        // every file that follows.
        if (i % perAdventure == 0) {
            trips.append(Trip{});
            trips.last().folder = pathOf(i).section(QLatin1Char('/'), 0, 1);
        }
        // Size and date are unique per file and go unchanged into both the trip and the ledger.
        // The warm build depends on this match to recognise each file without reading it.
        const LibraryFile file{*RelativePath::make(pathOf(i)), 20'000'000 + i, when.addSecs(i)};
        trips.last().photos.append(file);
        EditSignals clues;
        clues.fileName = file.path.name();
        // All ten files of a group share one capture time, so an export agrees with its original:
        // files 18 and 19 both get when + 10 s, though their modification dates differ by a
        // second.
        clues.captured = when.addSecs(i - i % 10);
        clues.cameraSerial = QStringLiteral("4711");
        if (i % 10 == 9) {
            clues.creatorTool = QStringLiteral("Adobe Photoshop Lightroom Classic 13.1 (Macintosh)");
            // Names the file just before the export, for file 9 "DSC000008.ARW", without its
            // folder.
            clues.originalFileName = pathOf(i - 1).section(QLatin1Char('/'), -1);
        } else {
            clues.software = QStringLiteral("ILCE-7M4 v2.00");
            clues.documentID = QStringLiteral("xmp.did:%1").arg(i);
        }
        ledger.set(clues, std::nullopt, file.path, file.size, file.modified);
    }
    const QString ledgerPath = quorvel::EditedStore::ledgerPath(root);
    if (!quorvel::SupportFile::saveBytes(ledger.encode(), ledgerPath)) {
        std::printf("the ledger could not be written\n");
        return 1;
    }
    // Prepared once outside the timed rounds, so the warm build's time does not include it.
    const QList<quorvel::EditedStore::Entry> entries = quorvel::EditedStore::entriesOf(trips);
    // Counts calls of either reader over all warm rounds and is never reset, so a single read
    // fails its round and every later one. Atomic, so the count stays right even if readers are
    // called from several threads.
    std::atomic<int> reads{0};
    const quorvel::EditedStore::Readers counting{[&reads](const QString& file) {
                                                     ++reads;
                                                     return EditSignalReader::examine(file);
                                                 },
                                                 [&reads](const QString&) -> std::optional<PerceptualHash> {
                                                     ++reads;
                                                     return std::nullopt;
                                                 }};

    std::printf("Edited versions: ledger of %lld files (%lld bytes).\n", (long long)fileCount,
                (long long)QFileInfo(ledgerPath).size());
    const bench::Summary load = bench::compare(
        "load ledger", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const auto loaded = quorvel::SupportFile::load<EditedLedger>(
                    ledgerPath, [](const QByteArray& bytes) { return EditedLedger::decode(bytes); });
                r.ok = loaded && loaded->count() == fileCount;
            });
        },
        [&] {
            return bench::runCommands({{{"jq", "-c", ".", ledgerPath.toStdString()}, "/dev/null"}});
        });

    std::printf("\nA warm build of %lld files in %lld adventures.\n", (long long)fileCount, (long long)trips.size());
    // The target for this step is an absolute time. The jq run is only a yardstick, and its ratio
    // decides nothing.
    const bench::Summary warm = bench::compare(
        "warm build", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                const auto built = quorvel::EditedStore::build(
                    root, entries, ledgerPath, {}, [] { return false; }, counting);
                r.ok = built && reads == 0 && built->index.records().size() == fileCount;
                // Reported for information; the number of pairs does not affect whether the round
                // passes.
                if (built)
                    r.figure("pairs", double(built->index.originalsWithVersions().size()));
            });
        },
        [&] {
            return bench::runCommands({{{"jq", "-c", ".", ledgerPath.toStdString()}, "/dev/null"}});
        });

    // 3. The cold evidence pass.
    constexpr int exportCount = 300;
    const QString exports = home.filePath(QStringLiteral("Exporte"));
    QDir().mkpath(exports);
    QImage picture(1200, 800, QImage::Format_RGB32);
    // A gradient that wraps at 256, for example (44, 10, 54) at x = 300, y = 10. All exports share
    // this picture and differ only in their tags.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    QStringList files;
    std::vector<std::string> exiv2Command{"exiv2", "-q", "-pX"};
    for (int i = 0; i < exportCount; ++i) {
        // arg() applies to the literal alone, before the join, so a percent sign in the folder
        // path cannot be taken for a placeholder. The name for 7 is "Export_0007.jpg".
        const QString path = exports + QStringLiteral("/Export_%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        if (!writeExport(path, picture, i)) {
            std::printf("the export %s could not be written\n", qPrintable(path));
            return 1;
        }
        files.append(path);
        // Both sides must cover the same files, so each path joins the tool's arguments in the
        // same pass as the project's list.
        exiv2Command.push_back(path.toStdString());
    }
    std::printf("\nThe edit clues of %d exported JPEGs.\n", exportCount);
    const bench::Summary cold = bench::compare(
        "cold evidence", bench::rounds(),
        [&] {
            return bench::measure([&](bench::Run& r) {
                int edited = 0;
                for (const QString& file : files) {
                    const auto read = EditSignalReader::examine(file);
                    // The condition takes in both checks: a file adds 1 only if it was opened and
                    // gave an original file name.
                    edited += read.fileOpened && read.signals_.originalFileName ? 1 : 0;
                }
                r.ok = edited == exportCount;
            });
        },
        [&] {
            return bench::runCommands({{exiv2Command, "/dev/null"}});
        });

    const bool loadMet = load.ratio <= 1.0;
    const bool warmMet = warm.projectSeconds < 1.0;
    const bool coldMet = cold.ratio <= 1.0;
    bench::printTarget("loading the ledger at most jq -c . of it (median ratio)", loadMet);
    bench::printTarget("a warm build of 100,000 files under 1 s (median)", warmMet);
    bench::printTarget("the cold evidence pass at most exiv2 -pX of the same files (median ratio)", coldMet);
    // The standard defaults point at a local object, so the pointer is cleared before that object
    // goes out of scope.
    platform::Defaults::setStandard(nullptr);
    // The three targets above judge time alone. The ok flags join here, so a fast run with a wrong
    // result still counts as missed.
    const bool all = loadMet && warmMet && coldMet && load.ok && warm.ok && cold.ok;
    std::printf("\n%s\n", all ? "all targets met" : "some targets missed");
    // A missed target shows only in the printed text; the exit code 1 is kept for a setup that
    // failed.
    return 0;
}
