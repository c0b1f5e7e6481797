// The edited versions store: the evidence pass and its ledger, the choice of
// files to hash, matching per adventure, and how builds reach the window
// (keys, cancellation, progress).

#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "core/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QSemaphore>
#include <QSignalSpy>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <atomic>
#include <memory>

namespace quorvel::testing {

namespace detail_editedstoretest {

using kelvast::EditSignals;
using kelvast::LibraryFile;
using kelvast::PerceptualHash;
using kelvast::RelativePath;
using kelvast::Trip;

// The result of make is dereferenced unchecked, so a text must be a valid relative path. That
// holds for the literals and generated names used below.
RelativePath editedRel(const QString& text)
{
    return *RelativePath::make(text);
}

// One fixed moment in UTC, so sums such as noon.addSecs(120) do not depend on the time zone of the
// machine. It serves both as the default modification date and as the base of the capture dates.
const QDateTime noon(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);

// Leaving out the date gives noon, while passing std::nullopt gives a file without a modification
// date. The ledger tests need both, as they compare size and date with what the ledger holds.
LibraryFile fileAt(const QString& path, qint64 size = 100, std::optional<QDateTime> modified = noon)
{
    return LibraryFile{editedRel(path), size, std::move(modified)};
}

/// Readers that answer from tables and count what they were asked.
struct CountingReaders {
    // Guards the tables and both lists, because a build started by a store calls the readers away
    // from the test's thread. A test that reads the lists while a build may still run takes it
    // too.
    QMutex mutex;
    // The folder plays no part in the key, so files of the same name in two adventures would share
    // their clues. A name without an entry answers with default signals, which is how the plain
    // camera files here are set up.
    QHash<QString, EditSignals> clues; ///< by file name
    // Only the fileOpened flag of the examination depends on this set. Hashing such a file still
    // succeeds.
    QSet<QString> unreadable; ///< file names that cannot be opened
    QStringList examined; ///< file names, in order
    // File names whose pixels were asked for, in order. An empty list after a build means that the
    // hashes it needed were known from the ledger.
    QStringList hashed;
    /// The first examination waits for one release while set.
    QSemaphore* gate = nullptr;
    // Tells whether the gate has had its one waiter. Setting it back to false arms the gate again,
    // so the next examination is held.
    std::atomic<bool> gateUsed{false};
    /// Set once an examination waits at the gate.
    std::atomic<bool> waiting{false};

    // Both functions capture this object, so it has to outlive every build that uses them. The
    // tests declare it before the store, which makes the store go first at the end of a scope.
    EditedStore::Readers readers()
    {
        return {[this](const QString& file) {
                    // The exchange tests and claims the gate in one step: the first caller gets
                    // false and waits, later ones get true and pass. The wait comes before the
                    // mutex is taken, since a held examination would otherwise block everyone who
                    // needs the lists.
                    if (gate && !gateUsed.exchange(true)) {
                        waiting = true;
                        gate->acquire();
                        waiting = false;
                    }
                    const QString name = QFileInfo(file).fileName();
                    QMutexLocker lock(&mutex);
                    examined.append(name);
                    kelvast::EditSignalReader::Examination result;
                    // The clues are filled in even for a file that counts as not opened, so a
                    // build has to go by this flag and not by whether the signals are empty.
                    result.fileOpened = !unreadable.contains(name);
                    result.signals_ = clues.value(name);
                    // Set after the lookup, because the table entries carry no file name and a
                    // missing entry gives default signals.
                    result.signals_.fileName = name;
                    return result;
                },
                [this](const QString& file) -> std::optional<PerceptualHash> {
                    const QString name = QFileInfo(file).fileName();
                    QMutexLocker lock(&mutex);
                    hashed.append(name);
                    // The hash depends on the name alone, so a file gets the same value each time
                    // within a run. The top bit makes every value at least 2^63, too large for a
                    // signed 64-bit number, so a ledger that keeps it has to treat it as unsigned.
                    return PerceptualHash{quint64(qHash(name)) | (quint64(1) << 63)};
                }};
    }
    // Empties only the two lists of what was asked. Clues, unreadable names and the state of the
    // gate stay, so the next build meets the same disk and its reads can be counted from zero.
    void forget()
    {
        QMutexLocker lock(&mutex);
        examined.clear();
        hashed.clear();
    }
};

// Signals that mark a file as edited but name neither a source file nor a source document. Such a
// version stays unmatched by its signals, which is what makes a build turn to the hashes of its
// candidates.
EditSignals exported(std::optional<QDateTime> captured = std::nullopt)
{
    EditSignals clues;
    clues.software = QStringLiteral("Adobe Photoshop Lightroom Classic 13.1");
    clues.captured = std::move(captured);
    return clues;
}

/// "2026/Alpen" with camera files DSC00000.JPG … and, last, Export.jpg.
Trip alpenWithExport(int originals)
{
    // The export is appended after the camera files, so alpenWithExport(41) holds DSC00000.JPG to
    // DSC00040.JPG followed by Export.jpg. The test of the candidate limit relies on this order.
    Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    for (int i = 0; i < originals; ++i)
        trip.photos.append(fileAt(QStringLiteral("2026/Alpen/DSC%1.JPG").arg(i, 5, 10, QLatin1Char('0'))));
    trip.photos.append(fileAt(QStringLiteral("2026/Alpen/Export.jpg")));
    return trip;
}

// Facts come from the adventure and not from the readers, so a test can give a file a capture date
// here while its clues have none.
kelvast::MediaFacts factsAt(std::optional<QDateTime> captured)
{
    kelvast::MediaFacts facts;
    facts.captured = std::move(captured);
    return facts;
}

/// Saves a picture as JPEG and writes the EXIF and XMP values into it.
bool writeJpeg(const QString& path, const QImage& image, const QList<std::pair<std::string, std::string>>& values)
{
    // QImage::save does not create missing folders, so the adventure's folder has to exist first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!image.save(path, "JPG", 90))
        return false;
    // Exiv2 reports unknown keys and failed reads or writes by throwing. Turning that into false
    // lets the caller's ASSERT_TRUE name the picture that failed.
    try {
        auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // Reading first keeps what the saved JPEG already carries, since writing replaces the
        // file's metadata with what is held in memory.
        file->readMetadata();
        for (const auto& [key, value] : values) {
            // A search from position 0 that must match there is a prefix test. A key such as
            // Exif.Image.Software goes to the EXIF data and everything else is taken as an XMP
            // key, so an IPTC key would not work here.
            if (key.rfind("Exif.", 0) == 0)
                file->exifData()[key] = value;
            else
                file->xmpData()[key] = value;
        }
        // Until this call the values exist only in memory.
        file->writeMetadata();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

/// A picture of its own per seed: a few bold bands and blocks.
QImage pictureOf(int seed)
{
    // The same seed gives the same pixels, so an original and its export can be made from one
    // number. For seed 1 the first block has shade 37 and lies at x 53, y 87 with a width of 40.
    QImage image(240, 160, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int i = 0; i < 6; ++i) {
        const int shade = (seed * 37 + i * 71) % 256;
        painter.fillRect(((seed + i) * 53) % 200, ((seed * 3 + i) * 29) % 130, 40 + (seed * i) % 60, 30,
                         QColor(shade, shade, shade));
    }
    // The black band is painted last and covers the blocks beneath it. Its width sets the four
    // seeds in use apart: 80 pixels for seed 1, 60 for 2, 48 for 3 and 120 for 4.
    painter.fillRect(0, 0, 240 / (seed % 4 + 2), 160, Qt::black);
    return image;
}

} // namespace detail_editedstoretest

using namespace detail_editedstoretest;

// Gives each test a library root in the temporary folder and the ledger that belongs to it. Tests
// of the pass itself call build and look at the result and the ledger; tests of keys, signals and
// progress go through an EditedStore and wait for its events.
class EditedStoreTest : public AppCoreTest {
protected:
    QString root() const { return tempPath(QStringLiteral("Bibliothek")); }
    QString ledgerFile() const { return EditedStore::ledgerPath(root()); }
    // Decodes the file anew on each call, so it shows what has reached the disk and not what a
    // store holds in memory. A missing file gives an empty ledger, which a count then reports as
    // 0.
    kelvast::EditedLedger ledger() const
    {
        QFile file(ledgerFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return kelvast::EditedLedger::decode(file.readAll());
    }
    // Runs the whole pass within the call and gives nothing when it was cancelled. The ledger
    // stays on disk between calls, so a second build in the same test starts from what the first
    // one saved unless the file is removed in between.
    std::optional<EditedStore::Built> build(
        const QList<EditedStore::Entry>& entries, CountingReaders& disk,
        const std::function<bool()>& cancelled = [] { return false; })
    {
        return EditedStore::build(root(), entries, ledgerFile(), {}, cancelled, disk.readers());
    }
    // Photos come before videos within each adventure. The number of files counts for the store,
    // as it is part of the key and the total of the progress.
    static QList<LibraryFile> filesOf(const QList<Trip>& trips)
    {
        QList<LibraryFile> files;
        for (const Trip& trip : trips)
            files += trip.photos + trip.videos;
        return files;
    }
    // Pending writes are waited for before the removal, since one that ended later would put the
    // ledger back and the next test with the same path would start from it.
    void TearDown() override
    {
        SupportFile::waitForWrites();
        QFile::remove(ledgerFile());
        AppCoreTest::TearDown();
    }
};

// Runs on real JPEG files with the store's own readers. The four camera files share one capture
// time, so the date alone cannot tell which of them an export belongs to: a file name, a document
// or the picture has to decide.
TEST_F(EditedStoreTest, AGeneratedLibraryPairsExportsByTheirSignalsAndByThePicture)
{
    const QString alpen = QStringLiteral("2026/Alpen");
    const auto at = [&](const QString& name) { return root() + QLatin1Char('/') + alpen + QLatin1Char('/') + name; };
    // The EXIF form of the date has colons between year, month and day. It names the same clock
    // time as noon.
    const std::string shot = "2026:07:01 12:00:00";
    ASSERT_TRUE(writeJpeg(at(QStringLiteral("DSC00001.JPG")), pictureOf(1),
                          {{"Exif.Image.Software", "ILCE-7M4 v2.00"}, {"Exif.Photo.DateTimeOriginal", shot}}));
    // The document identifier is what the Capture One export refers to further down. DSC00001.JPG
    // and DSC00004.JPG have none, as their exports are to be found in other ways.
    ASSERT_TRUE(writeJpeg(at(QStringLiteral("DSC00002.JPG")), pictureOf(2),
                          {{"Exif.Image.Software", "ILCE-7M4 v2.00"},
                           {"Exif.Photo.DateTimeOriginal", shot},
                           {"Xmp.xmpMM.DocumentID", "xmp.did:original-2"}}));
    ASSERT_TRUE(writeJpeg(at(QStringLiteral("DSC00003.JPG")), pictureOf(3),
                          {{"Exif.Image.Software", "ILCE-7M4 v2.00"},
                           {"Exif.Photo.DateTimeOriginal", shot},
                           {"Xmp.xmpMM.DocumentID", "xmp.did:original-3"}}));
    ASSERT_TRUE(writeJpeg(at(QStringLiteral("DSC00004.JPG")), pictureOf(4),
                          {{"Exif.Image.Software", "ILCE-7M4 v2.00"}, {"Exif.Photo.DateTimeOriginal", shot}}));
    // Lightroom names the raw file it started from.
    ASSERT_TRUE(writeJpeg(at(QStringLiteral("Gipfel.jpg")), pictureOf(1),
                          {{"Xmp.xmp.CreatorTool", "Adobe Photoshop Lightroom Classic 13.1 (Macintosh)"},
                           {"Xmp.crs.RawFileName", "DSC00001.ARW"}}));
    // Capture One keeps the original's document.
    ASSERT_TRUE(writeJpeg(at(QStringLiteral("Hütte.jpg")), pictureOf(2),
                          {{"Exif.Image.Software", "Capture One 23 Macintosh"},
                           {"Xmp.xmpMM.DocumentID", "xmp.did:export-2"},
                           {"Xmp.xmpMM.OriginalDocumentID", "xmp.did:original-2"}}));
    // A still from DaVinci Resolve, also keeping its source's document.
    ASSERT_TRUE(writeJpeg(
        at(QStringLiteral("Standbild.jpg")), pictureOf(3),
        {{"Exif.Image.Software", "DaVinci Resolve 18"}, {"Xmp.xmpMM.OriginalDocumentID", "xmp.did:original-3"}}));
    // Nothing but the picture ties this one to its original.
    QImage brighter = pictureOf(4);
    // Scaled from 240 by 160 to 480 by 320, which keeps the proportions. The bytes and the size
    // differ from the original's, so only a hash that survives scaling and a second JPEG
    // compression can pair the two.
    ASSERT_TRUE(writeJpeg(at(QStringLiteral("Abendlicht.jpg")), brighter.scaled(480, 320),
                          {{"Exif.Image.Software", "Adobe Photoshop Lightroom 7.0"}}));

    Trip trip;
    trip.folder = alpen;
    for (const char* text : {"DSC00001.JPG", "DSC00002.JPG", "DSC00003.JPG", "DSC00004.JPG", "Gipfel.jpg", "Hütte.jpg",
                             "Standbild.jpg", "Abendlicht.jpg"}) {
        // The list contains an umlaut, so the bytes have to be read as UTF-8 to match the name the
        // file was written under.
        const QString name = QString::fromUtf8(text);
        const QFileInfo info(at(name));
        // Size and date are taken from the disk after the metadata was written. The store
        // remembers a file by these two values, and the ledger check below compares the date with
        // them.
        trip.photos.append(LibraryFile{editedRel(alpen + QLatin1Char('/') + name), info.size(), info.lastModified()});
        trip.facts.insert(trip.photos.last().path, factsAt(noon));
    }
    EditedStore store;
    // Created before the refresh, so that no change of the index can be missed. One build must
    // announce its index exactly once.
    QSignalSpy indexChanges(&store, &EditedStore::indexChanged);
    const QList<Trip> trips{trip};
    store.refresh(root(), filesOf(trips), trips, 1);
    ASSERT_TRUE(waitFor([&] { return store.isReady(); }));
    EXPECT_FALSE(store.progress());

    const kelvast::EditedVersionIndex& index = store.index();
    const struct {
        const char* version;
        const char* original;
        kelvast::EditingTool tool;
    } expected[] = {
        {"Gipfel.jpg", "DSC00001.JPG", kelvast::EditingTool::lightroomClassic},
        {"Hütte.jpg", "DSC00002.JPG", kelvast::EditingTool::captureOne},
        {"Standbild.jpg", "DSC00003.JPG", kelvast::EditingTool::davinciResolve},
        {"Abendlicht.jpg", "DSC00004.JPG", kelvast::EditingTool::lightroom},
    };
    // Gipfel.jpg names DSC00001.ARW and is still paired with DSC00001.JPG, so the extension takes
    // no part in the comparison of names.
    for (const auto& pair : expected) {
        SCOPED_TRACE(pair.version);
        const RelativePath version = editedRel(alpen + QLatin1Char('/') + QString::fromUtf8(pair.version));
        const auto record = index.record(version);
        // Stops before the record is dereferenced in the lines that follow.
        ASSERT_TRUE(record);
        EXPECT_EQ(record->tool(), pair.tool);
        EXPECT_EQ(record->original, editedRel(alpen + QLatin1Char('/') + QString::fromUtf8(pair.original)));
    }
    // Only the version the signals could not place and its near candidates
    // had their pixels read.
    const QSet<RelativePath> hashedPaths(store.hashes().keyBegin(), store.hashes().keyEnd());
    EXPECT_TRUE(hashedPaths.contains(editedRel(alpen + QStringLiteral("/Abendlicht.jpg"))));
    EXPECT_TRUE(hashedPaths.contains(editedRel(alpen + QStringLiteral("/DSC00004.JPG"))));
    // This version was placed by the raw file it names, so its pixels were never needed.
    EXPECT_FALSE(hashedPaths.contains(editedRel(alpen + QStringLiteral("/Gipfel.jpg"))));
    // Of the clues the store keeps what an original hands on, only for the
    // files that have any: the camera files' capture dates and documents,
    // the Capture One export's document.
    const auto& clues = store.originalClues();
    // These are DSC00001.JPG to DSC00004.JPG and Hütte.jpg. Standbild.jpg has only the identifier
    // of its source's document and Gipfel.jpg only the name of a raw file, and neither counts as
    // something to hand on.
    EXPECT_EQ(clues.size(), 5);
    const auto second = clues.constFind(editedRel(alpen + QStringLiteral("/DSC00002.JPG")));
    ASSERT_NE(second, clues.constEnd());
    EXPECT_EQ(second->documentID, QStringLiteral("xmp.did:original-2"));
    EXPECT_TRUE(second->captured);
    EXPECT_FALSE(clues.contains(editedRel(alpen + QStringLiteral("/Abendlicht.jpg"))));
    EXPECT_EQ(indexChanges.count(), 1);

    // The ledger holds every file; the JSON keeps its plain forms.
    EXPECT_EQ(ledger().count(), 8);
    QFile file(ledgerFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const kelvast::Json stored = kelvast::json::parse(file.readAll());
    const kelvast::Json& entry = stored.at("entries").at((alpen + QStringLiteral("/Abendlicht.jpg")).toStdString());
    EXPECT_TRUE(entry.at("modified").is_number());
    // Abendlicht.jpg is the last photo of the list, so last() is the file whose entry is checked.
    // Its date is stored as seconds with a fraction, hence the comparison for doubles.
    EXPECT_DOUBLE_EQ(entry.at("modified").get<double>(),
                     kelvast::json::secondsSince1970(trip.photos.last().modified.value()));
    // Read as an unsigned 64-bit number, since a hash can have its top bit set.
    EXPECT_EQ(entry.at("hash").at("bits").get<std::uint64_t>(),
              store.hashes().value(editedRel(alpen + QStringLiteral("/Abendlicht.jpg"))).bits);

    // The same root, generation and file count: nothing starts.
    store.refresh(root(), filesOf(trips), trips, 1);
    EXPECT_FALSE(store.progress());
    EXPECT_TRUE(store.task().isFinished());
    // The key is made of the root, generation 1 and 8 files. Sizes and dates are not in it, so a
    // caller has to pass a new generation to have changed files of an equal number looked at.
    EXPECT_EQ(store.key(), root() + QStringLiteral("#1#8"));

    // Another store builds from the ledger alone: the pairs found by the
    // picture come from the hashes kept there, and every pair is the same.
    EditedStore warm;
    warm.refresh(root(), filesOf(trips), trips, 2);
    ASSERT_TRUE(waitFor([&] { return warm.isReady(); }));
    EXPECT_EQ(warm.hashes(), store.hashes());
    EXPECT_TRUE(warm.index() == store.index());
    for (const auto& pair : expected) {
        SCOPED_TRACE(pair.version);
        const RelativePath version = editedRel(alpen + QLatin1Char('/') + QString::fromUtf8(pair.version));
        const auto record = warm.index().record(version);
        ASSERT_TRUE(record);
        EXPECT_EQ(record->tool(), pair.tool);
        EXPECT_EQ(record->original, editedRel(alpen + QLatin1Char('/') + QString::fromUtf8(pair.original)));
    }
}

// Compares one build of everything with the sum of separate builds, one per adventure. If work
// split over threads mixed up files or let matches cross from one adventure to another, the two
// results would differ.
TEST_F(EditedStoreTest, ALargeLibraryBuildsAsEachOfItsAdventuresDoesAlone)
{
    // Enough files that the lookups and the first passes run on several
    // threads (when the machine has them). Per adventure: camera files,
    // exports that name their raw file, exports only the picture ties to a
    // camera file, and now and then a file the disk cannot open.
    constexpr int adventures = 7;
    // With seven adventures this makes 2100 files, above the 2048 that the test asserts before it
    // relies on the size.
    constexpr int perAdventure = 300;
    // Takes the part after the last underscore and cuts it at the first dot: Export_000015.jpg
    // gives 000015, which is 15.
    const auto numberOf = [](const QString& name) {
        return name.section(QLatin1Char('_'), -1).section(QLatin1Char('.'), 0, 0).toInt();
    };
    // True for the numbers 5, 102, 199 and so on, which are 22 of the 2100 files.
    const auto unopened = [&](const QString& name) { return numberOf(name) % 97 == 5; };
    // Atomic because several threads may examine files at once. The separate builds count here as
    // well, so it is set to 0 right before each build whose reads are checked.
    std::atomic<int> examined{0};
    const EditedStore::Readers disk{
        [&](const QString& file) {
            ++examined;
            const QString name = QFileInfo(file).fileName();
            const int n = numberOf(name);
            kelvast::EditSignalReader::Examination read;
            read.fileOpened = !unopened(name);
            read.signals_.fileName = name;
            // Only the place within the adventure counts, as in the entries below: file 315 is the
            // 15th of its adventure and was taken 450 seconds after noon.
            read.signals_.captured = noon.addSecs(n % perAdventure * 30);
            if (name.startsWith(QStringLiteral("DSC_"))) {
                read.signals_.software = QStringLiteral("ILCE-7M4 v2.00");
                read.signals_.documentID = QStringLiteral("xmp.did:%1").arg(n);
            } else if (n % 3 == 0) {
                read.signals_.creatorTool = QStringLiteral("Adobe Photoshop Lightroom Classic 13.1 (Macintosh)");
                // An export names the camera file directly before it, so Export_000015.jpg names
                // DSC_000014.ARW. Exports stand at places 7, 15, 23 and so on, so the file before
                // one is a camera file of the same adventure.
                read.signals_.originalFileName = QStringLiteral("DSC_%1.ARW").arg(n - 1, 6, 10, QLatin1Char('0'));
            } else {
                // For these exports, such as Export_000007.jpg, nothing but the equal hash leads
                // to the original.
                read.signals_.software = QStringLiteral("Adobe Photoshop Lightroom 7.0");
            }
            return read;
        },
        [&](const QString& file) -> std::optional<PerceptualHash> {
            // An export has the picture of the camera file before it.
            const QString name = QFileInfo(file).fileName();
            // Export_000007.jpg and DSC_000006.ARW both come to 6 and so get the same hash.
            const int n = numberOf(name) - (name.startsWith(QStringLiteral("DSC_")) ? 0 : 1);
            // Multiplying by an odd number is one-to-one in 64 bits, so different pictures have
            // different hashes although the product wraps around. Adding 1 keeps picture 0 from
            // getting the hash 0.
            return PerceptualHash{quint64(n + 1) * 0x9E3779B97F4A7C15ull};
        }};

    QList<QList<EditedStore::Entry>> apart;
    for (int a = 0; a < adventures; ++a) {
        // The year repeats after three adventures, so Tour 0, Tour 3 and Tour 6 all lie under
        // 2000. Only the full folder tells adventures apart.
        const QString folder = QStringLiteral("%1/Tour %2").arg(2000 + a % 3).arg(a);
        QList<EditedStore::Entry> own;
        for (int i = 0; i < perAdventure; ++i) {
            const int n = a * perAdventure + i;
            // Every eighth file is an export, which gives 37 in each adventure that has any.
            const bool version = i % 8 == 7 && a != 2; // one adventure without exports
            const QString name = version ? QStringLiteral("Export_%1.jpg").arg(n, 6, 10, QLatin1Char('0'))
                                         : QStringLiteral("DSC_%1.ARW").arg(n, 6, 10, QLatin1Char('0'));
            EditedStore::Entry entry{folder, fileAt(folder + QLatin1Char('/') + name, 1000 + n), std::nullopt};
            // Places 4, 15, 26 and so on have no capture date in their entry, so for these files
            // the date can come only from the clues the reader gives.
            if (i % 11 != 4)
                entry.captured = noon.addSecs(i * 30);
            own.append(entry);
        }
        apart.append(own);
    }
    const auto joined = [](const QList<QList<EditedStore::Entry>>& parts) {
        QList<EditedStore::Entry> all;
        for (const auto& part : parts)
            all += part;
        return all;
    };
    // Each adventure alone, with a ledger of its own.
    const auto alone = [&](const QList<QList<EditedStore::Entry>>& parts) {
        // Merging is free of clashes because each path begins with the folder of its own
        // adventure. The index is built once from the records of all parts.
        EditedStore::Built whole;
        QList<kelvast::EditedVersion> records;
        for (qsizetype a = 0; a < parts.size(); ++a) {
            // These ledgers stay between calls. The first call therefore builds cold, the second
            // warm, and the third meets the changed files, in step with the builds of the whole
            // library.
            const QString own = tempPath(QStringLiteral("fassungen-%1.json").arg(a));
            const auto built = EditedStore::build(
                root(), parts[a], own, {}, [] { return false; }, disk);
            // An ASSERT macro returns without a value and cannot be used in a function that
            // returns one, so the failure is noted here and the part is skipped.
            EXPECT_TRUE(built);
            if (!built)
                continue;
            records += built->index.records().values();
            whole.clues.insert(built->clues);
            whole.hashes.insert(built->hashes);
        }
        whole.index = kelvast::EditedVersionIndex(records);
        return whole;
    };
    // Compares the records by version, their grouping by original, the clues and the hashes. A
    // difference in any of them means that the joined build came to another result.
    const auto expectSame = [](const EditedStore::Built& whole, const EditedStore::Built& parts) {
        EXPECT_TRUE(whole.index.records() == parts.index.records());
        EXPECT_TRUE(whole.index.byOriginal() == parts.index.byOriginal());
        EXPECT_TRUE(whole.clues == parts.clues);
        EXPECT_TRUE(whole.hashes == parts.hashes);
    };
    const auto build = [&](const QList<EditedStore::Entry>& entries) {
        return EditedStore::build(
            root(), entries, ledgerFile(), {}, [] { return false; }, disk);
    };
    const QList<EditedStore::Entry> all = joined(apart);
    ASSERT_GE(all.size(), 2048);
    const int unopenedCount = int(std::count_if(
        all.cbegin(), all.cend(), [&](const EditedStore::Entry& entry) { return unopened(entry.file.path.name()); }));
    // Without such files the counts of repeated reads below would be compared with 0 and prove
    // little.
    ASSERT_GT(unopenedCount, 0);

    const EditedStore::Built reference = alone(apart);
    const auto cold = build(all);
    ASSERT_TRUE(cold);
    {
        SCOPED_TRACE("cold");
        expectSame(*cold, reference);
    }
    // Pairs of both kinds were found.
    const auto& records = cold->index.records();
    EXPECT_EQ(records.value(editedRel(QStringLiteral("2000/Tour 0/Export_000015.jpg"))).original,
              editedRel(QStringLiteral("2000/Tour 0/DSC_000014.ARW"))); // named
    EXPECT_EQ(records.value(editedRel(QStringLiteral("2000/Tour 0/Export_000007.jpg"))).original,
              editedRel(QStringLiteral("2000/Tour 0/DSC_000006.ARW"))); // by the picture

    // Warm: only the files that could not be opened are read again.
    const EditedStore::Built warmReference = alone(apart);
    // Reset after the separate builds, which have just read their unopened files through the same
    // counter.
    examined = 0;
    const auto warm = build(all);
    ASSERT_TRUE(warm);
    EXPECT_EQ(examined, unopenedCount);
    {
        SCOPED_TRACE("warm");
        expectSame(*warm, warmReference);
    }

    // Files changed early in the library: the changed ones are read again,
    // every later one is still found in the ledger.
    QList<QList<EditedStore::Entry>> changed = apart;
    // These are the files 303, 450 and 511, all of them camera files that can be opened. None is
    // among the 22 that are read again anyway, so the expected count is 22 + 3 = 25. The list
    // apart keeps its old sizes, as changed is a copy.
    for (const qsizetype i : {3, 150, 211})
        changed[1][i].file.size += 1;
    const EditedStore::Built changedReference = alone(changed);
    examined = 0;
    const auto again = build(joined(changed));
    ASSERT_TRUE(again);
    EXPECT_EQ(examined, unopenedCount + 3);
    {
        SCOPED_TRACE("changed");
        expectSame(*again, changedReference);
    }
    // The joined ledger must equal the union of the seven separate ones, entry by entry. With 22
    // files left out it holds 2078 entries.
    kelvast::EditedLedger expected;
    for (qsizetype a = 0; a < adventures; ++a) {
        QFile file(tempPath(QStringLiteral("fassungen-%1.json").arg(a)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        expected.entries.insert(kelvast::EditedLedger::decode(file.readAll()).entries);
    }
    EXPECT_EQ(expected.count(), all.size() - unopenedCount);
    EXPECT_TRUE(ledger() == expected);
}

// Follows two changes of key: one that replaces a running build, and one made after a result was
// applied. The store must show the state of the newest applied build and nothing from the
// cancelled one.
TEST_F(EditedStoreTest, ANewKeyCancelsTheRunningBuildWhoseResultIsNeverApplied)
{
    CountingReaders disk;
    disk.clues.insert(QStringLiteral("Export.jpg"), exported());
    QSemaphore gate;
    disk.gate = &gate;
    Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    trip.photos = {fileAt(QStringLiteral("2026/Alpen/DSC00001.JPG")), fileAt(QStringLiteral("2026/Alpen/Export.jpg"))};
    EditedStore store(disk.readers());
    // Whatever fails, no build stays held at the gate (the store waits for it).
    const std::shared_ptr<void> opened(nullptr, [&gate](void*) { gate.release(10); });
    QSignalSpy ready(&store, &EditedStore::readyChanged);
    QSignalSpy indexChanges(&store, &EditedStore::indexChanged);

    store.refresh(root(), trip.photos, {trip}, 1); // held in its first file
    ASSERT_TRUE(waitFor([&] { return disk.waiting.load(); }));
    // Kept aside because the next refresh gives the store another task, and the cancelled one has
    // to be observed further.
    const QFuture<std::optional<EditedStore::Built>> first = store.task();
    Trip grown = trip;
    grown.photos.append(fileAt(QStringLiteral("2026/Alpen/Export-2.jpg")));
    disk.clues.insert(QStringLiteral("Export-2.jpg"), exported());
    store.refresh(root(), grown.photos, {grown}, 2);
    EXPECT_TRUE(first.isCanceled());
    // The total of 3 is that of the grown adventure, so the progress belongs to the new build as
    // soon as refresh returns.
    EXPECT_EQ(store.progress(), EditedStore::Progress(0, 3));
    ASSERT_TRUE(waitFor([&] { return store.isReady(); }));
    const kelvast::EditedVersionIndex applied = store.index();
    EXPECT_TRUE(applied.isEdited(editedRel(QStringLiteral("2026/Alpen/Export-2.jpg"))));

    gate.release();
    ASSERT_TRUE(waitFor([&] { return first.isFinished(); }));
    // Delivers what the ended build may have queued for this thread. Without it a result applied
    // by mistake could arrive after the checks.
    QCoreApplication::processEvents();
    EXPECT_EQ(store.index(), applied);
    EXPECT_EQ(indexChanges.count(), 1);
    EXPECT_EQ(ready.count(), 1);

    // While the next build runs, the last index and readiness stay.
    disk.gateUsed = false;
    Trip shrunk = trip;
    store.refresh(root(), shrunk.photos, {shrunk}, 3);
    ASSERT_TRUE(waitFor([&] { return disk.waiting.load(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(store.isReady());
    EXPECT_EQ(store.index(), applied);
    EXPECT_EQ(store.progress(), EditedStore::Progress(0, 2));
    gate.release();
    // Readiness is still true from the build before and would end the wait at once, so the end is
    // recognised by the progress going away.
    ASSERT_TRUE(waitFor([&] { return !store.progress(); }));
    EXPECT_FALSE(store.index().record(editedRel(QStringLiteral("2026/Alpen/Export-2.jpg"))));
}

// A build that was cancelled must not waste its reads. The gate holds it in A.JPG while the next
// key arrives, so there is one finished read to save when it stops.
TEST_F(EditedStoreTest, TheBuildAfterACancelledOneStartsFromWhatThatOneSaved)
{
    CountingReaders disk;
    QSemaphore gate;
    disk.gate = &gate;
    Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    for (const char* name : {"A.JPG", "B.JPG", "C.JPG"})
        trip.photos.append(fileAt(QStringLiteral("2026/Alpen/") + QString::fromLatin1(name)));
    EditedStore store(disk.readers());
    const std::shared_ptr<void> opened(nullptr, [&gate](void*) { gate.release(10); });

    store.refresh(root(), trip.photos, {trip}, 1); // held in its first read
    ASSERT_TRUE(waitFor([&] { return disk.waiting.load(); }));
    Trip grown = trip;
    grown.photos.append(fileAt(QStringLiteral("2026/Alpen/D.JPG")));
    store.refresh(root(), grown.photos, {grown}, 2);
    // The first read ends; the cancelled build saves what it read and ends,
    // and only then does the new one read the ledger.
    gate.release();
    ASSERT_TRUE(waitFor([&] { return store.isReady(); }));
    // The list is shared with the readers, so it is compared under their mutex.
    QMutexLocker lock(&disk.mutex);
    // Each name appears once and in library order. If the new build had not found the saved entry,
    // A.JPG would be listed a second time.
    EXPECT_EQ(disk.examined,
              QStringList({QStringLiteral("A.JPG"), QStringLiteral("B.JPG"), QStringLiteral("C.JPG"),
                           QStringLiteral("D.JPG")}));
    EXPECT_EQ(ledger().count(), 4);
}

// For 250 files the steps are 0, 100 and 200, then no progress at all. There is no step for the
// last 50 files: the end is told by the empty value.
TEST_F(EditedStoreTest, ProgressIsReportedEveryHundredFilesUntilTheBuildEnds)
{
    CountingReaders disk;
    Trip trip;
    trip.folder = QStringLiteral("2026/Wald");
    for (int i = 0; i < 250; ++i)
        trip.photos.append(fileAt(QStringLiteral("2026/Wald/DSC%1.JPG").arg(i, 5, 10, QLatin1Char('0'))));
    EditedStore store(disk.readers());
    QList<std::optional<EditedStore::Progress>> seen;
    // Connected before the refresh, because the first report of 0 is expected as well. Each signal
    // is answered by asking the store for its current value.
    QObject::connect(&store, &EditedStore::progressChanged, &store, [&] { seen.append(store.progress()); });
    store.refresh(root(), trip.photos, {trip}, 1);
    ASSERT_TRUE(waitFor([&] { return store.isReady(); }));
    // Lets late signals arrive, so a report too many would show up in the comparison.
    QCoreApplication::processEvents();
    const QList<std::optional<EditedStore::Progress>> expected{
        EditedStore::Progress{0, 250}, EditedStore::Progress{100, 250}, EditedStore::Progress{200, 250}, std::nullopt};
    EXPECT_EQ(seen, expected);
}

// The listener is tied to a context object, and its life decides how long it is told anything. The
// test ends first the context and then the store, and checks what remains after each.
TEST_F(EditedStoreTest, TheVersionsSurfaceTellsTheIndexAndTheProgressOnlyWhileTheListenerLives)
{
    CountingReaders disk;
    disk.clues.insert(QStringLiteral("Export.jpg"), exported());
    Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    trip.photos = {fileAt(QStringLiteral("2026/Alpen/DSC00001.JPG")), fileAt(QStringLiteral("2026/Alpen/Export.jpg"))};
    // Held by pointers, store and context can each be destroyed in the middle of the test.
    auto store = std::make_unique<EditedStore>(disk.readers());
    EditedVersionsModel& versions = *store;
    QList<std::optional<EditedVersionsModel::Progress>> seen;
    int indexTold = 0;
    auto context = std::make_unique<QObject>();
    versions.connectProgressChanges(context.get(), [&] { seen.append(versions.progress()); });
    versions.connectIndexChanges(context.get(), [&indexTold] { ++indexTold; });

    store->refresh(root(), trip.photos, {trip}, 1);
    // Waits for readiness and for the end of the progress, since the list compared next must
    // already contain the closing empty value.
    ASSERT_TRUE(waitFor([&] { return store->isReady() && !versions.progress(); }));
    EXPECT_EQ(seen,
              (QList<std::optional<EditedVersionsModel::Progress>>{EditedVersionsModel::Progress{0, 2}, std::nullopt}));
    EXPECT_EQ(indexTold, 1);
    // The addresses are compared: the surface hands out the store's own index and not a copy.
    EXPECT_EQ(&versions.index(), &store->index());
    EXPECT_TRUE(versions.index().isEdited(editedRel(QStringLiteral("2026/Alpen/Export.jpg"))));

    // The next build reports its progress, but no more to the listener gone.
    context.reset();
    // With the listener gone, the spy is what shows that the second build did report its start and
    // its end.
    QSignalSpy progress(store.get(), &EditedStore::progressChanged);
    store->refresh(root(), trip.photos, {trip}, 2);
    ASSERT_TRUE(waitFor([&] { return progress.count() >= 2 && !versions.progress(); }));
    // Still the two reports of the first build.
    EXPECT_EQ(seen.size(), 2);

    const EditedVersionsPointer held(store.get());
    // Compared while the store lives, so the null after its destruction is known to come from the
    // destruction and not from a pointer that was never set.
    EXPECT_EQ(held.data(), &versions);
    store.reset();
    EXPECT_EQ(held.data(), nullptr);
}

// An entry is used again only when size and modification date both agree with the file. Each case
// changes one of them and looks at which files are read and hashed in the following build.
TEST_F(EditedStoreTest, TheLedgerSparesUnchangedFilesAndForgetsChangedAndRemovedOnes)
{
    CountingReaders disk;
    disk.clues.insert(QStringLiteral("Export.jpg"), exported());
    // The adventure has no facts and the clues have no capture date. A version without a date
    // takes candidates of any date, so the camera files count as near and are hashed.
    const auto entriesOf = [](const QList<LibraryFile>& files) {
        Trip trip;
        trip.folder = QStringLiteral("2026/Alpen");
        trip.photos = files;
        return EditedStore::entriesOf({trip});
    };
    const LibraryFile original = fileAt(QStringLiteral("2026/Alpen/DSC00001.JPG"));
    const LibraryFile version = fileAt(QStringLiteral("2026/Alpen/Export.jpg"));
    const LibraryFile undated = fileAt(QStringLiteral("2026/Alpen/DSC00002.JPG"), 100, std::nullopt);
    ASSERT_TRUE(build(entriesOf({original, version, undated}), disk));
    EXPECT_EQ(disk.examined.size(), 3);
    EXPECT_TRUE(ledger().entries.value(original.path.string()).hash); // hashed as a near candidate

    const struct {
        const char* name;
        LibraryFile changed;
        bool readAgain;
    } cases[] = {
        {"unchanged", original, false},
        {"new size", fileAt(original.path.string(), 101), true},
        {"new date", fileAt(original.path.string(), 100, noon.addSecs(1)), true},
        {"date lost", fileAt(original.path.string(), 100, std::nullopt), true},
    };
    // The base state is size 100 at noon. One more byte, one more second or a missing date is each
    // enough to make the entry useless.
    for (const auto& step : cases) {
        SCOPED_TRACE(step.name);
        disk.forget();
        // A clean ledger of the first state before each case.
        QFile::remove(ledgerFile());
        ASSERT_TRUE(build(entriesOf({original, version, undated}), disk));
        // Forgets the reads of the build that set up the ledger, so only those of the build with
        // the changed file are judged.
        disk.forget();
        ASSERT_TRUE(build(entriesOf({step.changed, version, undated}), disk));
        EXPECT_EQ(disk.examined.contains(QStringLiteral("DSC00001.JPG")), step.readAgain);
        // An undated file matches its undated entry.
        EXPECT_FALSE(disk.examined.contains(QStringLiteral("DSC00002.JPG")));
        EXPECT_FALSE(disk.examined.contains(QStringLiteral("Export.jpg")));
        // A changed file lost its hash and was hashed again as a candidate.
        EXPECT_EQ(disk.hashed.contains(QStringLiteral("DSC00001.JPG")), step.readAgain);
    }

    // An undated file meets a dated entry: read again.
    QFile::remove(ledgerFile());
    ASSERT_TRUE(build(entriesOf({original, version, undated}), disk));
    disk.forget();
    // Here fileAt fills in noon, so a file with a date is compared with the entry that was kept
    // without one, and the two do not agree.
    ASSERT_TRUE(build(entriesOf({original, version, fileAt(undated.path.string())}), disk));
    EXPECT_EQ(disk.examined, QStringList{QStringLiteral("DSC00002.JPG")});

    // A file that left the library leaves the ledger.
    ASSERT_TRUE(build(entriesOf({original, version}), disk));
    EXPECT_EQ(QSet<QString>(ledger().entries.keyBegin(), ledger().entries.keyEnd()),
              (QSet<QString>{original.path.string(), version.path.string()}));
}

// The limit of 120 seconds is inclusive and holds in both directions. A dated version passes over
// a candidate without a date, while an undated version accepts every date, even one 30 days away.
TEST_F(EditedStoreTest, OnlyCandidatesCapturedWithinTwoMinutesOfAnUnmatchedVersionAreHashed)
{
    const struct {
        const char* name;
        std::optional<QDateTime> version;
        std::optional<QDateTime> candidate;
        bool hashed;
    } cases[] = {
        {"120 s later", noon, noon.addSecs(120), true},
        {"120 s earlier", noon, noon.addSecs(-120), true},
        {"121 s later", noon, noon.addSecs(121), false},
        {"121 s earlier", noon, noon.addSecs(-121), false},
        {"candidate without date", noon, std::nullopt, false},
        {"version without date", std::nullopt, noon.addDays(30), true},
        {"both without date", std::nullopt, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // With the ledger of the case before, the clues and hashes would already be known and the
        // reader would not be asked for them.
        QFile::remove(ledgerFile());
        CountingReaders disk;
        // The version's date comes from its clues, the candidate's from the facts of the adventure
        // set below.
        disk.clues.insert(QStringLiteral("Export.jpg"), exported(c.version));
        Trip trip;
        trip.folder = QStringLiteral("2026/Alpen");
        trip.photos = {fileAt(QStringLiteral("2026/Alpen/DSC00001.JPG")),
                       fileAt(QStringLiteral("2026/Alpen/Export.jpg"))};
        trip.facts.insert(trip.photos[0].path, factsAt(c.candidate));
        ASSERT_TRUE(build(EditedStore::entriesOf({trip}), disk));
        // The version itself is hashed in every case, even when no candidate is near enough to be
        // compared with it.
        EXPECT_TRUE(disk.hashed.contains(QStringLiteral("Export.jpg")));
        EXPECT_EQ(disk.hashed.contains(QStringLiteral("DSC00001.JPG")), c.hashed);
    }
}

TEST_F(EditedStoreTest, AtMostFortyCandidatesAreHashedPerVersionAndOnlyInItsOwnAdventure)
{
    CountingReaders disk;
    disk.clues.insert(QStringLiteral("Export.jpg"), exported());
    // One camera file more than the limit: DSC00000.JPG to DSC00039.JPG are hashed and
    // DSC00040.JPG is left out. None of the files has a capture date, so the limit alone excludes
    // it.
    const Trip alpen = alpenWithExport(41);
    Trip wald;
    wald.folder = QStringLiteral("2026/Wald");
    wald.photos = {fileAt(QStringLiteral("2026/Wald/DSC09999.JPG"))};
    ASSERT_TRUE(build(EditedStore::entriesOf({alpen, wald}), disk));
    EXPECT_EQ(disk.hashed.size(), 41); // the version and the first 40 candidates
    EXPECT_TRUE(disk.hashed.contains(QStringLiteral("DSC00039.JPG")));
    EXPECT_FALSE(disk.hashed.contains(QStringLiteral("DSC00040.JPG")));
    EXPECT_FALSE(disk.hashed.contains(QStringLiteral("DSC09999.JPG")));

    // Known hashes are not computed again, and a ledger that did not change
    // is not written again.
    disk.forget();
    const QDateTime written = QFileInfo(ledgerFile()).lastModified();
    ASSERT_TRUE(build(EditedStore::entriesOf({alpen, wald}), disk));
    EXPECT_TRUE(disk.hashed.isEmpty());
    EXPECT_TRUE(disk.examined.isEmpty());
    // An equal file time shows that the second build left the ledger alone.
    EXPECT_EQ(QFileInfo(ledgerFile()).lastModified(), written);
    // The 41 camera files, the export and the one file of the other adventure. Files that are
    // never hashed have entries too.
    EXPECT_EQ(ledger().count(), 43);
}

TEST_F(EditedStoreTest, ACancelledBuildStillSavesTheHashesComputedSoFar)
{
    CountingReaders disk;
    disk.clues.insert(QStringLiteral("Export.jpg"), exported());
    const Trip trip = alpenWithExport(10);
    // No file is hashed during the evidence pass, so the answer stays false until all 11 files are
    // examined and turns true in the middle of the hashing. The lock is free at that moment, as
    // the readers release it before they return.
    const auto built = build(EditedStore::entriesOf({trip}), disk, [&disk] {
        QMutexLocker lock(&disk.mutex);
        return disk.hashed.size() >= 3;
    });
    EXPECT_FALSE(built);
    // The build asks again after each hash and stops at the third, without starting another.
    ASSERT_EQ(disk.hashed.size(), 3);
    const kelvast::EditedLedger saved = ledger();
    // All ten camera files and the export have their clues saved, whether or not their hash was
    // reached.
    EXPECT_EQ(saved.count(), 11);
    int withHash = 0;
    for (const auto& entry : saved.entries)
        withHash += entry.hash ? 1 : 0;
    EXPECT_EQ(withHash, 3);
}

// An entry without clues would make the ledger claim that the file had been looked at, and it
// would then never be read again while its size and date stay the same.
TEST_F(EditedStoreTest, AFileThatCouldNotBeOpenedKeepsNoEntryAndIsReadAgain)
{
    CountingReaders disk;
    disk.clues.insert(QStringLiteral("Export.jpg"), exported());
    disk.unreadable.insert(QStringLiteral("DSC00001.JPG"));
    Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    trip.photos = {fileAt(QStringLiteral("2026/Alpen/DSC00001.JPG")), fileAt(QStringLiteral("2026/Alpen/Export.jpg"))};
    ASSERT_TRUE(build(EditedStore::entriesOf({trip}), disk));
    // Hashing it worked, but without its clues it stays out of the ledger.
    EXPECT_TRUE(disk.hashed.contains(QStringLiteral("DSC00001.JPG")));
    EXPECT_FALSE(ledger().entries.contains(QStringLiteral("2026/Alpen/DSC00001.JPG")));
    EXPECT_TRUE(ledger().entries.contains(QStringLiteral("2026/Alpen/Export.jpg")));

    // Back again: read now and kept.
    disk.forget();
    disk.unreadable.clear();
    // New clues for the second build: the file can count as edited only if this read was made and
    // its result used.
    disk.clues.insert(QStringLiteral("DSC00001.JPG"), exported());
    const auto built = build(EditedStore::entriesOf({trip}), disk);
    ASSERT_TRUE(built);
    // The export is found in the ledger, so the file that could not be opened is the only one
    // read.
    EXPECT_EQ(disk.examined, QStringList{QStringLiteral("DSC00001.JPG")});
    EXPECT_TRUE(built->index.isEdited(editedRel(QStringLiteral("2026/Alpen/DSC00001.JPG"))));
    EXPECT_TRUE(ledger().entries.contains(QStringLiteral("2026/Alpen/DSC00001.JPG")));
}

// With no files there is still a complete build: progress of 0 out of 0, the closing empty value,
// readiness and a ledger written to disk.
TEST_F(EditedStoreTest, AnEmptyLibraryGivesAnEmptyLedgerAndIndexAndIsReady)
{
    CountingReaders disk;
    EditedStore store(disk.readers());
    QList<std::optional<EditedStore::Progress>> seen;
    QObject::connect(&store, &EditedStore::progressChanged, &store, [&] { seen.append(store.progress()); });
    store.refresh(root(), {}, {}, 4);
    ASSERT_TRUE(waitFor([&] { return store.isReady(); }));
    EXPECT_EQ(seen, (QList<std::optional<EditedStore::Progress>>{EditedStore::Progress{0, 0}, std::nullopt}));
    EXPECT_TRUE(store.index().isEmpty());
    QFile file(ledgerFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared byte for byte, which also fixes the compact form without spaces or a line break.
    EXPECT_EQ(file.readAll(), QByteArray(R"({"entries":{}})"));
}

// Gives each piece of an original's data a different source: date, serial number and document from
// the clues of the photo, the date of the video from the adventure's facts, and the hash from the
// matching.
TEST_F(EditedStoreTest, OriginalsComeFromTheSignalsTheFactsAndTheHashes)
{
    CountingReaders disk;
    EditSignals original;
    original.software = QStringLiteral("ILCE-7M4 v2.00");
    original.cameraSerial = QStringLiteral("4711");
    original.documentID = QStringLiteral("xmp.did:1");
    original.captured = noon;
    disk.clues.insert(QStringLiteral("DSC00001.JPG"), original);
    disk.clues.insert(QStringLiteral("Export.jpg"), exported());
    Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    trip.photos = {fileAt(QStringLiteral("2026/Alpen/DSC00001.JPG")), fileAt(QStringLiteral("2026/Alpen/Export.jpg"))};
    trip.videos = {fileAt(QStringLiteral("2026/Alpen/C0001.MP4"))};
    trip.facts.insert(trip.videos[0].path, factsAt(noon.addSecs(60)));
    EditedStore store(disk.readers());
    store.refresh(root(), trip.photos + trip.videos, {trip}, 1);
    ASSERT_TRUE(waitFor([&] { return store.isReady(); }));

    EXPECT_FALSE(store.original(trip.photos[1], trip)); // the edited version
    const QList<kelvast::OriginalCandidate> originals = store.originals(trip);
    // Stops here if the number is wrong, as the lines below index the list. The photo comes before
    // the video.
    ASSERT_EQ(originals.size(), 2);
    EXPECT_EQ(originals[0].path, trip.photos[0].path);
    // The adventure has no facts for this photo, so the date can only come from its clues.
    EXPECT_EQ(originals[0].captured, noon);
    EXPECT_EQ(originals[0].cameraSerial, QStringLiteral("4711"));
    EXPECT_EQ(originals[0].documentID, QStringLiteral("xmp.did:1"));
    EXPECT_TRUE(originals[0].hash); // a near candidate of the unmatched version
    EXPECT_EQ(originals[1].path, trip.videos[0].path);
    EXPECT_EQ(originals[1].captured, noon.addSecs(60)); // from the adventure's facts
}

} // namespace quorvel::testing
