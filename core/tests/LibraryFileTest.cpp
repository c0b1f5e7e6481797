#include "core/LibraryFile.h"
#include "core/LibraryReach.h"
#include "core/Realm.h"

#include <gtest/gtest.h>

#include <QTimeZone>

using namespace kelvast;

namespace {
LibraryFile libraryFileAt(const char* path, qint64 size, std::optional<QDateTime> modified = std::nullopt)
{
    return LibraryFile{*RelativePath::make(QString::fromUtf8(path)), size, std::move(modified)};
}
const QDateTime kLibraryFileDate(QDate(2025, 3, 1), QTime(9, 30), QTimeZone::utc());
} // namespace

TEST(LibraryFileTest, EqualityAndHash)
{
    const LibraryFile dated = libraryFileAt("Reise/a.jpg", 10, kLibraryFileDate);
    const LibraryFile undated = libraryFileAt("Reise/a.jpg", 10);
    EXPECT_NE(dated, undated);
    EXPECT_EQ(undated, libraryFileAt("Reise/a.jpg", 10));
    EXPECT_NE(undated, libraryFileAt("Reise/a.jpg", 11));
    EXPECT_EQ(dated, libraryFileAt("Reise/a.jpg", 10, kLibraryFileDate.toOffsetFromUtc(3600)));
    EXPECT_EQ(qHash(dated), qHash(libraryFileAt("Reise/a.jpg", 10, kLibraryFileDate)));
    const QString decomposed = QStringLiteral("Caf") + QStringLiteral("e") + QChar(0x0301) + QStringLiteral(".jpg");
    const LibraryFile nfd{*RelativePath::make(decomposed), 1, std::nullopt};
    const LibraryFile nfc{*RelativePath::make(QStringLiteral("Caf") + QChar(0xE9) + QStringLiteral(".jpg")), 1,
                          std::nullopt};
    EXPECT_EQ(nfd, nfc);
    EXPECT_EQ(qHash(nfd), qHash(nfc));
}

TEST(LibraryFileTest, KindComesFromTheExtension)
{
    EXPECT_EQ(libraryFileAt("a/IMG_1.CR3", 1).kind(), MediaKind::photo);
    EXPECT_EQ(libraryFileAt("a/C0001.MP4", 1).kind(), MediaKind::video);
    EXPECT_EQ(libraryFileAt("a/C0001M01.XML", 1).kind(), MediaKind::sidecar);
    EXPECT_EQ(libraryFileAt("a/notes.txt", 1).kind(), std::nullopt);
    EXPECT_EQ(libraryFileAt("a/Makefile", 1).kind(), std::nullopt);
    EXPECT_EQ(libraryFileAt("a/.jpg", 1).kind(), std::nullopt);
    // The dot must lie in the name itself.
    EXPECT_EQ(libraryFileAt("Reise.jpg/Makefile", 1).kind(), std::nullopt);
    EXPECT_EQ(libraryFileAt("Reise.2024/IMG_2.jpeg", 1).kind(), MediaKind::photo);
    EXPECT_EQ(libraryFileAt("a/IMG_3.", 1).kind(), std::nullopt);
    EXPECT_EQ(libraryFileAt("a/IMG_4.tar.mov", 1).kind(), MediaKind::video);
    EXPECT_EQ(libraryFileAt("IMG_5.Heic", 1).kind(), MediaKind::photo);
    // The kind agrees with the extension the path gives.
    for (const char* path : {"a/x.JPG", "a/x.dng", "b/c.d/x.mxf", "x.Sidecar", "a/x.jpg ", "a/x.jpgx", "a/x.j"}) {
        const LibraryFile file = libraryFileAt(path, 1);
        const std::optional<QString> extension = file.path.fileExtension();
        EXPECT_EQ(file.kind(), extension ? mediakind::fromFileExtension(*extension) : std::nullopt) << path;
    }
}

TEST(LibraryFileTest, JsonWithEachDateForm)
{
    struct Case {
        json::DateCoding coding;
        Json date;
    };
    const Case cases[] = {
        {json::DateCoding::secondsSince1970(), Json(1740821400.0)},
        {json::DateCoding::secondsSince2001(), Json(1740821400.0 - 978307200.0)},
        {json::DateCoding::iso8601(), Json("2025-03-01T09:30:00Z")},
    };
    const LibraryFile file = libraryFileAt("Reise/a.jpg", 5'000'000'000, kLibraryFileDate);
    for (const Case& c : cases) {
        const Json j = file.toJson(c.coding);
        EXPECT_EQ(j["path"], "Reise/a.jpg");
        EXPECT_EQ(j["size"].get<qint64>(), 5'000'000'000);
        EXPECT_EQ(j["modified"], c.date);
        EXPECT_EQ(LibraryFile::fromJson(j, c.coding), file);
    }
    const Json undated = libraryFileAt("a", 0).toJson(json::DateCoding::secondsSince1970());
    EXPECT_FALSE(undated.contains("modified"));
    EXPECT_EQ(LibraryFile::fromJson(undated, json::DateCoding::secondsSince1970()).modified, std::nullopt);
}

TEST(LibraryFileTest, JsonDecodingErrors)
{
    const auto dates = json::DateCoding::secondsSince1970();
    const Json cases[] = {
        Json{{"size", 1}},
        Json{{"path", "a"}},
        Json{{"path", "a"}, {"size", "1"}},
        Json{{"path", "a"}, {"size", 1.5}},
        Json{{"path", "a"}, {"size", 18446744073709551615ull}},
        Json{{"path", "a"}, {"size", 1e300}},
        Json{{"path", "a"}, {"size", 1}, {"modified", "gestern"}},
        Json{{"path", 3}, {"size", 1}},
        Json::array(),
    };
    for (const Json& j : cases)
        EXPECT_THROW(LibraryFile::fromJson(j, dates), DecodingError) << j.dump();

    try {
        LibraryFile::fromJson(Json{{"path", "a/../b"}, {"size", 1}}, dates);
        ADD_FAILURE();
    } catch (const DecodingError& e) {
        EXPECT_EQ(e.detail(), QStringLiteral("Kein gültiger relativer Pfad: a/../b"));
    }
    EXPECT_EQ(LibraryFile::fromJson(Json{{"path", "a"}, {"size", 7.0}}, dates).size, 7);
    EXPECT_EQ(LibraryFile::fromJson(Json{{"path", "a"}, {"size", -1}}, dates).size, -1);
}

TEST(LibraryFileTest, LibraryReachTexts)
{
    EXPECT_EQ(libraryreach::fromNeedsAccess(false), LibraryReach::unplugged);
    EXPECT_EQ(libraryreach::fromNeedsAccess(true), LibraryReach::locked);

    EXPECT_EQ(sentence(LibraryReach::unplugged), QStringLiteral("Die SSD ist nicht angesteckt."));
    EXPECT_EQ(sentence(LibraryReach::locked), QStringLiteral("Quorvel darf die Bibliothek noch nicht lesen."));
    EXPECT_EQ(allowTitle(LibraryReach::unplugged), std::nullopt);
    EXPECT_EQ(allowTitle(LibraryReach::locked), QStringLiteral("Zugriff erlauben …"));
    EXPECT_EQ(previewNote(LibraryReach::unplugged), QStringLiteral("Kleine Vorschau, die SSD ist nicht angesteckt."));
    EXPECT_EQ(previewNote(LibraryReach::locked),
              QStringLiteral("Kleine Vorschau, Quorvel darf die Bibliothek noch nicht lesen."));
    EXPECT_EQ(missingFiles(LibraryReach::unplugged),
              QStringLiteral("Die SSD ist nicht angesteckt. Die Verweise bleiben, bis du sie selbst entfernst."));
    EXPECT_EQ(missingFiles(LibraryReach::locked),
              QStringLiteral(
                  "Quorvel darf die Bibliothek noch nicht lesen. Die Verweise bleiben, bis du sie selbst entfernst."));
    EXPECT_EQ(fetchHint(LibraryReach::unplugged),
              QStringLiteral("Holen geht, wenn die SSD mit der Bibliothek angesteckt ist."));
    EXPECT_EQ(fetchHint(LibraryReach::locked),
              QStringLiteral("Holen geht, sobald Quorvel die Bibliothek lesen darf. Erlaub sie auf „Heute“."));
}

TEST(LibraryFileTest, RealmCasesAndStoredValue)
{
    EXPECT_EQ(QString::fromLatin1(realm::defaultsKey), QStringLiteral("realm"));
    EXPECT_EQ(realm::allCases(), (QList<Realm>{Realm::personal, Realm::work}));
    EXPECT_EQ(toString(Realm::personal), QStringLiteral("personal"));
    EXPECT_EQ(id(Realm::work), QStringLiteral("work"));
    EXPECT_EQ(title(Realm::personal), QStringLiteral("Privat"));
    EXPECT_EQ(title(Realm::work), QStringLiteral("Arbeit"));
    EXPECT_EQ(symbol(Realm::personal), QStringLiteral("person.crop.circle"));
    EXPECT_EQ(symbol(Realm::work), QStringLiteral("building.2"));
    EXPECT_EQ(other(Realm::personal), Realm::work);
    EXPECT_EQ(other(Realm::work), Realm::personal);

    EXPECT_EQ(realm::fromString(QStringLiteral("work")), Realm::work);
    EXPECT_EQ(realm::fromString(QStringLiteral("personal")), Realm::personal);
    EXPECT_EQ(realm::fromString(QStringLiteral("Work")), std::nullopt);

    EXPECT_EQ(realm::fromStored(QStringLiteral("work")), Realm::work);
    EXPECT_EQ(realm::fromStored(QStringLiteral("Work")), Realm::personal);
    EXPECT_EQ(realm::fromStored(QStringLiteral("personal")), Realm::personal);
    EXPECT_EQ(realm::fromStored(std::nullopt), Realm::personal);
    EXPECT_EQ(realm::fromStored(QString()), Realm::personal);

    EXPECT_EQ(Json(Realm::work), Json("work"));
    EXPECT_EQ(Json("personal").get<Realm>(), Realm::personal);
    EXPECT_THROW((void)Json("Arbeit").get<Realm>(), DecodingError);
    EXPECT_THROW((void)Json(1).get<Realm>(), DecodingError);
}
