#include "MediaFixtures.h"

#include "core/DateCoding.h"
#include "files/MediaMetadataReader.h"
#include "files/MetadataCache.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace kelvast {

static QString captureData(const char* name)
{
    return kelvast::testing::sourcePath(KELVAST_TEST_DATA "/") + QString::fromUtf8(name);
}

static QDateTime captureUtc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

static QDateTime captureLocal(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime).toUTC();
}

class CaptureMetadataFixture : public ::testing::Test {
protected:
    QString photo(const char* name, const mediafixtures::MetadataWriter& writer)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        EXPECT_TRUE(mediafixtures::writePhoto(path, mediafixtures::samplePicture(32, 24), writer));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(CaptureMetadataFixture, CaptureDateRules)
{
    struct Case {
        const char* name;
        mediafixtures::MetadataWriter writer;
        std::optional<QDateTime> expected;
    };
    const std::vector<Case> cases = {
        {"offset.jpg",
         [](auto& exif, auto&) {
             exif["Exif.Photo.DateTimeOriginal"] = "2023:07:14 18:02:33";
             exif["Exif.Photo.OffsetTimeOriginal"] = "+02:00";
         },
         captureUtc(2023, 7, 14, 16, 2, 33)},
        {"local.jpg", [](auto& exif, auto&) { exif["Exif.Photo.DateTimeOriginal"] = "2023:07:14 18:02:33"; },
         captureLocal(2023, 7, 14, 18, 2, 33)},
        {"blank-offset.jpg",
         [](auto& exif, auto&) {
             exif["Exif.Photo.DateTimeOriginal"] = "2023:07:14 18:02:33";
             exif["Exif.Photo.OffsetTimeOriginal"] = "      ";
         },
         captureLocal(2023, 7, 14, 18, 2, 33)},
        {"tiff-date.jpg",
         [](auto& exif, auto&) {
             exif["Exif.Image.DateTime"] = "2022:01:02 03:04:05";
             exif["Exif.Photo.OffsetTimeOriginal"] = "-05:00";
         },
         captureUtc(2022, 1, 2, 8, 4, 5)},
        {"digitized.jpg", [](auto& exif, auto&) { exif["Exif.Photo.DateTimeDigitized"] = "2021:12:31 23:59:59"; },
         captureLocal(2021, 12, 31, 23, 59, 59)},
        {"no-clock.jpg", [](auto& exif, auto&) { exif["Exif.Photo.DateTimeOriginal"] = "0000:00:00 00:00:00"; },
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto metadata = MediaMetadataReader::read(photo(c.name, c.writer));
        ASSERT_TRUE(metadata.has_value());
        EXPECT_EQ(metadata->captured, c.expected);
    }
}

TEST_F(CaptureMetadataFixture, CameraTextsAreTrimmedOfBlanksOnly)
{
    const auto metadata = MediaMetadataReader::read(photo("IMG_1.JPG", [](auto& exif, auto&) {
        exif["Exif.Image.Make"] = "Canon ";
        exif["Exif.Image.Model"] = "   ";
        exif["Exif.Image.Software"] = "\tFirmware 1.0\n";
    }));
    ASSERT_TRUE(metadata.has_value());
    EXPECT_EQ(metadata->make, QStringLiteral("Canon"));
    EXPECT_EQ(metadata->model, QString(""));
    EXPECT_EQ(metadata->software, QStringLiteral("Firmware 1.0\n"));
    EXPECT_FALSE(metadata->captured.has_value());

    const auto bare = MediaMetadataReader::read(photo("IMG_2.png", {}));
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(*bare, MediaMetadata{});
}

TEST_F(CaptureMetadataFixture, SidecarsAndUnknownKindsGiveNothing)
{
    for (const char* name : {"IMG_1.xmp", "notiz.txt", "ohne-endung"}) {
        const QString path = dir.filePath(QString::fromUtf8(name));
        ASSERT_TRUE(mediafixtures::writeBytes(path, "x"));
        EXPECT_FALSE(MediaMetadataReader::read(path).has_value()) << name;
        MetadataCache cache;
        EXPECT_FALSE(cache.metadata(path, *RelativePath::make(QString::fromUtf8(name)), 1, std::nullopt).has_value());
        EXPECT_TRUE(cache.entries.isEmpty());
    }
}

TEST(CaptureMetadataVideo, ContainerDatesAndCameraItems)
{
    const auto phone = MediaMetadataReader::read(captureData("phone-portrait.mov"));
    ASSERT_TRUE(phone.has_value());
    EXPECT_EQ(phone->captured, captureUtc(2023, 7, 14, 16, 2, 33));
    EXPECT_EQ(phone->make, QStringLiteral("Pomme"));
    EXPECT_EQ(phone->model, QStringLiteral("Fon 15"));
    // The last software item decides: here the muxer's own encoder entry.
    EXPECT_EQ(phone->software, QStringLiteral("Lavf59.27.100"));

    const auto clip = MediaMetadataReader::read(captureData("sampler-10s.mp4"));
    ASSERT_TRUE(clip.has_value());
    EXPECT_EQ(clip->captured, captureUtc(2024, 5, 1, 10, 11, 12));
    EXPECT_FALSE(clip->make.has_value());

    const auto broken = MediaMetadataReader::read(captureData("sampler-10s.mp4").replace("sampler-10s", "fehlt"));
    ASSERT_TRUE(broken.has_value());
    EXPECT_EQ(*broken, MediaMetadata{});
}

TEST(CaptureMetadataVideo, CreationDateWinsOverCommonDateItems)
{
    // The movie's creation time is the asset's date; the "date" item only fills in.
    EXPECT_EQ(MediaMetadataReader::read(captureData("day-and-creation.mov"))->captured,
              captureUtc(2020, 1, 1, 0, 0, 0));
    EXPECT_EQ(MediaMetadataReader::read(captureData("day-only.mov"))->captured, captureUtc(2021, 6, 5, 7, 8, 9));
}

TEST_F(CaptureMetadataFixture, ReadThroughRemembersAndTrustsOnlyExactMatches)
{
    const QString path = photo("DSC_1.jpg", [](auto& exif, auto&) {
        exif["Exif.Photo.DateTimeOriginal"] = "2023:07:14 18:02:33";
        exif["Exif.Photo.OffsetTimeOriginal"] = "+02:00";
        exif["Exif.Image.Make"] = "Nikon";
    });
    const RelativePath key = *RelativePath::make(QStringLiteral("2023/DSC_1.jpg"));
    const QDateTime modified = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    MetadataCache cache;
    const auto first = cache.metadata(path, key, 1000, modified);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->make, QStringLiteral("Nikon"));
    EXPECT_EQ(cache.cached(key, 1000, modified), first);
    EXPECT_FALSE(cache.cached(key, 1000, modified.addMSecs(1)).has_value());
    EXPECT_FALSE(cache.cached(key, 1001, modified).has_value());
    EXPECT_FALSE(cache.cached(key, 1000, std::nullopt).has_value());
    EXPECT_FALSE(cache.cached(*RelativePath::make(QStringLiteral("2023/dsc_1.jpg")), 1000, modified).has_value());

    // A valid entry is answered without touching the file.
    QFile::remove(path);
    EXPECT_EQ(cache.metadata(path, key, 1000, modified), first);

    // Both times absent and equal sizes hit.
    cache.entries.insert(QStringLiteral("ohne-zeit.jpg"), MetadataCache::Entry{5, std::nullopt, MediaMetadata{}});
    EXPECT_TRUE(cache.cached(*RelativePath::make(QStringLiteral("ohne-zeit.jpg")), 5, std::nullopt).has_value());
}

TEST_F(CaptureMetadataFixture, UnopenableFileDoesNotEraseWhatWasRead)
{
    const RelativePath key = *RelativePath::make(QStringLiteral("IMG_9.jpg"));
    MetadataCache cache;
    MediaMetadata known;
    known.make = QStringLiteral("Fujifilm");
    known.captured = captureUtc(2020, 1, 1, 12, 0, 0);
    cache.entries.insert(key.string(), MetadataCache::Entry{10, 1.0, known});

    // The file changed and is then unreachable (card pulled): nothing is stored.
    const auto missing = cache.metadata(dir.filePath(QStringLiteral("IMG_9.jpg")), key, 11, std::nullopt);
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(*missing, MediaMetadata{});
    EXPECT_EQ(cache.entries.value(key.string()).metadata, known);

    // A file that opens but holds no readable metadata is remembered as such.
    const QString broken = dir.filePath(QStringLiteral("kaputt.jpg"));
    ASSERT_TRUE(mediafixtures::writeBytes(broken, "kein Bild"));
    const RelativePath brokenKey = *RelativePath::make(QStringLiteral("kaputt.jpg"));
    EXPECT_EQ(cache.metadata(broken, brokenKey, 9, std::nullopt), MediaMetadata{});
    EXPECT_TRUE(cache.entries.contains(brokenKey.string()));
}

TEST_F(CaptureMetadataFixture, StoredFormAndDamagedFiles)
{
    MetadataCache cache;
    MediaMetadata metadata;
    metadata.captured = QDateTime::fromSecsSinceEpoch(978307200 + 100, Qt::UTC);
    metadata.make = QStringLiteral("Sony");
    cache.entries.insert(QStringLiteral("a/b.ARW"), MetadataCache::Entry{42, 1700000000.5, metadata});
    cache.entries.insert(QStringLiteral("c.mov"), MetadataCache::Entry{7, std::nullopt, MediaMetadata{}});
    const Json stored = cache.toJson();
    EXPECT_EQ(stored, Json::parse(R"({"entries":{"a/b.ARW":{"size":42,"modified":1700000000.5,
        "metadata":{"captured":100.0,"make":"Sony"}},"c.mov":{"size":7,"metadata":{}}}})"));

    const QString file = dir.filePath(QStringLiteral("neu/tiefer/metadaten.json"));
    cache.save(file);
    EXPECT_EQ(MetadataCache::load(file), cache);

    for (const char* text : {"kein json", "{}", R"({"entries":{"x":{"metadata":{}}}})",
                             R"({"entries":{"x":{"size":1}}})", R"({"entries":{"x":{"size":"1","metadata":{}}}})"}) {
        ASSERT_TRUE(mediafixtures::writeBytes(file, text));
        EXPECT_TRUE(MetadataCache::load(file).entries.isEmpty()) << text;
    }
    EXPECT_TRUE(MetadataCache::load(dir.filePath(QStringLiteral("fehlt.json"))).entries.isEmpty());
    cache.save(file);
    EXPECT_EQ(MetadataCache::load(file), cache);
}

TEST_F(CaptureMetadataFixture, TheCacheReadAsItIsParsedIsTheWholeDocumentsDecoding)
{
    // Each text read as the parser goes gives what decoding the whole
    // parsed document gives, or nothing where that fails.
    const char* texts[] = {
        R"({"entries":{"a.ARW":{"size":1,"modified":2.5,"metadata":{"make":"Sony","captured":100.0}},)"
        R"("b.mov":{"size":7,"metadata":{}}}})",
        // Unknown keys at every level are passed over, with values of every form.
        R"({"v":[1,{"x":[2]}],"entries":{"a":{"size":1,"metadata":{},"z":{"q":[1,2]}}},"w":{"entries":5}})",
        // The last of repeated keys counts: an entry, a field, "entries" itself.
        R"({"entries":{"a":{"size":1,"metadata":{}},"a":{"size":2,"metadata":{"make":"X"}}}})",
        R"({"entries":{"a":{"size":1,"size":3,"metadata":{}}}})",
        R"({"entries":{"a":"kaputt","a":{"size":4,"metadata":{}}}})",
        R"({"entries":{"a":{"size":4,"metadata":{}},"a":"kaputt"}})",
        R"({"entries":{"a":{"size":1}},"entries":{"b":{"size":5,"metadata":{}}}})",
        R"({"entries":{"b":{"size":5,"metadata":{}}},"entries":[]})",
        R"({"entries":{"b":{"size":5,"metadata":{}}},"entries":null})",
        R"({"entries":{}})",
        // Faults anywhere leave no cache.
        R"({"entries":{"a":{"size":1,"metadata":{}},"b":[1]}})",
        R"({"entries":{"a":{"size":1.5,"metadata":{}}}})",
        R"({"entries":{"a":{"size":18446744073709551615,"metadata":{}}}})",
        R"({"entries":{"a":{"size":1,"modified":"x","metadata":{}}}})",
        R"({"entries":{"a":{"size":1,"metadata":{"captured":"gestern"}}}})",
        R"({"entries":{"a":7}})",
        R"({"entries":"x"})",
        R"({"andere":{}})",
        R"([{"entries":{}}])",
        R"("entries")",
        R"({"entries":{"a":{"size":1,"metadata":{}}}} x)",
        R"({"entries":{"a":{"size":1,"metadata":{}})",
        "",
    };
    for (const char* text : texts) {
        const QByteArray bytes(text);
        std::optional<MetadataCache> whole;
        try {
            whole = MetadataCache::fromJson(json::parse(bytes));
        } catch (const DecodingError&) {
        } catch (const nlohmann::json::exception&) {
        }
        EXPECT_EQ(MetadataCache::decode(bytes), whole) << text;
    }
    EXPECT_EQ(MetadataCache::decode(QByteArray(texts[4]))->entries.value(QStringLiteral("a")).size, 4);
}

TEST_F(CaptureMetadataFixture, TheCacheTextIsTheWholeDocumentsCompactForm)
{
    MetadataCache cache;
    MediaMetadata metadata;
    metadata.captured = QDateTime::fromSecsSinceEpoch(978307200 + 100, Qt::UTC);
    metadata.make = QStringLiteral("Sony");
    // Keys whose UTF-16 order differs from their byte order, and text that
    // needs escaping.
    cache.entries.insert(QStringLiteral("z/\u00e9.ARW"), MetadataCache::Entry{1, 1.25, metadata});
    cache.entries.insert(QString::fromUtf8("\xef\xbd\x81.jpg"), MetadataCache::Entry{2, std::nullopt, {}});
    cache.entries.insert(QString::fromUtf8("\xf0\x9f\x93\xb7.jpg"), MetadataCache::Entry{3, 2.0, metadata});
    cache.entries.insert(QStringLiteral("a \"b\".mov"), MetadataCache::Entry{4, 0.0, {}});
    EXPECT_EQ(cache.encode(), json::compact(cache.toJson()));
    EXPECT_EQ(MetadataCache().encode(), json::compact(MetadataCache().toJson()));
    EXPECT_EQ(MetadataCache::decode(cache.encode()), cache);
    // A lone surrogate is written as "?": of the two keys that then meet,
    // the document keeps the later one's entry.
    MetadataCache meeting = cache;
    meeting.entries.insert(QString(QChar(0xD800)), MetadataCache::Entry{5, std::nullopt, {}});
    meeting.entries.insert(QStringLiteral("?"), MetadataCache::Entry{6, std::nullopt, {}});
    for (const MetadataCache* written : {&cache, &meeting}) {
        // Handed on piece by piece, the same text.
        std::string pieces;
        EXPECT_TRUE(written->encode(
            [&pieces](const char* data, std::size_t size) {
                pieces.append(data, size);
                return true;
            },
            1));
        EXPECT_EQ(QByteArray::fromStdString(pieces), json::compact(written->toJson()));
    }
}

TEST_F(CaptureMetadataFixture, TheCacheReadGivesEachEntryItsOwnTextsAndKeepsEqualOnesOnce)
{
    // Per path: the entry's metadata as stored; each answer must be what the
    // entry's own text decodes to alone, field by field.
    const std::vector<std::pair<QString, const char*>> table = {
        {QStringLiteral("a.ARW"), R"({"make":"SONY","model":"ILCE-7M4","software":"ILCE-7M4 v2.00"})"},
        {QStringLiteral("b.ARW"), R"({"make":"SONY","model":"ILCE-7M4","software":"ILCE-7M4 v2.00"})"},
        {QStringLiteral("c.ARW"), R"({"make":"SONY","model":"ILCE-7M3","captured":100.0})"},
        {QStringLiteral("d.jpg"), R"({"make":"sony","model":"ILCE-7M4 "})"},
        {QStringLiteral("e.jpg"), R"({"make":"","model":"SONY","software":""})"},
        {QStringLiteral("f.jpg"), R"({"make":"Fujifilm","software":"SONY"})"},
        {QStringLiteral("g.heic"), R"({"make":"Appl\u00e9","model":"Appl\u00e9"})"},
        {QStringLiteral("h.mov"), R"({})"},
        {QStringLiteral("i.mov"), R"({"make":"SONY"})"},
    };
    QByteArray text("{\"entries\":{");
    for (std::size_t i = 0; i < table.size(); ++i)
        text += (i > 0 ? "," : "") + json::compact(Json(table[i].first.toStdString()))
            + ":{\"size\":" + QByteArray::number(qulonglong(i)) + ",\"metadata\":" + table[i].second + "}";
    text += "}}";

    const auto dates = json::DateCoding::secondsSince2001();
    const std::optional<MetadataCache> read = MetadataCache::decode(text);
    ASSERT_TRUE(read);
    const MetadataCache whole = MetadataCache::fromJson(json::parse(text));
    for (const MetadataCache* cache : {&*read, &whole}) {
        ASSERT_EQ(cache->entries.size(), qsizetype(table.size()));
        // Every non-empty text, by its characters: the storage first seen with it.
        QHash<QString, const QChar*> storage;
        for (const auto& [path, stored] : table) {
            const MediaMetadata alone = MediaMetadata::fromJson(Json::parse(stored), dates);
            ASSERT_TRUE(cache->entries.contains(path)) << qPrintable(path);
            const MediaMetadata& answer = cache->entries.value(path).metadata;
            EXPECT_EQ(answer, alone) << qPrintable(path);
            const std::pair<const std::optional<QString>*, const std::optional<QString>*> fields[] = {
                {&answer.make, &alone.make}, {&answer.model, &alone.model}, {&answer.software, &alone.software}};
            for (const auto& [field, expected] : fields) {
                ASSERT_EQ(field->has_value(), expected->has_value()) << qPrintable(path);
                if (!*field)
                    continue;
                EXPECT_EQ((*field)->isNull(), (*expected)->isNull()) << qPrintable(path);
                if ((*field)->isEmpty())
                    continue;
                const QChar* first = storage.value(**field, nullptr);
                if (first)
                    EXPECT_EQ((*field)->constData(), first) << qPrintable(path) << " " << qPrintable(**field);
                else
                    storage.insert(**field, (*field)->constData());
            }
        }
        // The distinct texts of the table, each held once.
        EXPECT_EQ(storage.size(), 8);
        QSet<const QChar*> places;
        for (const QChar* place : std::as_const(storage))
            places.insert(place);
        EXPECT_EQ(places.size(), storage.size());
    }
}

} // namespace kelvast
