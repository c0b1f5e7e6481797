#include "library/LibraryDocument.h"
#include "library/LogicalFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kelvast;

static RelativePath documentPath(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

static QByteArray documentRead(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

static void documentWrite(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(LibraryDocumentTest, DatesAreWholeSecondsAndStrict)
{
    const QDateTime withFraction = QDateTime::fromMSecsSinceEpoch(1'772'357'400'250, Qt::UTC);
    const Json encoded = LibraryDocument::encodeDate(withFraction);
    EXPECT_EQ(encoded.get<QString>(), QStringLiteral("2026-03-01T09:30:00Z"));
    EXPECT_EQ(LibraryDocument::decodeDate(encoded), QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC));
    EXPECT_EQ(LibraryDocument::decodeDate(Json("2026-03-01T10:30:00+01:00")),
              QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC));
    for (const char* bad : {"2026-03-01T09:30:00.5Z", "2026-03-01", "gestern", "2026-13-01T09:30:00Z"})
        EXPECT_THROW(LibraryDocument::decodeDate(Json(bad)), DecodingError) << bad;
    EXPECT_THROW(LibraryDocument::decodeDate(Json(12.0)), DecodingError);
}

TEST(LibraryDocumentTest, LossyListDropsOnlyBadElements)
{
    const Json doc = Json::parse(R"({"list":[{"a":1},{"b":2},{"a":3}],"object":{"a":1}})");
    auto read = [](const Json& e) { return json::required(e, "a").get<int>(); };
    const auto list = LibraryDocument::lossyList<int>(doc, "list", read);
    EXPECT_EQ(list.values, (QList<int>{1, 3}));
    EXPECT_EQ(list.skipped, 1);
    EXPECT_TRUE(LibraryDocument::lossyList<int>(doc, "absent", read).values.isEmpty());
    EXPECT_THROW(LibraryDocument::lossyList<int>(doc, "object", read), DecodingError);
    EXPECT_FALSE(Lossy<int>::read(Json::parse(R"({"b":1})"), read).value);
    EXPECT_EQ(Lossy<int>::read(Json::parse(R"({"a":7})"), read).value, 7);
}

TEST(LibraryDocumentTest, EncodingIsPrettySortedWithPlainSlashes)
{
    const QByteArray bytes = LibraryDocument::encode(Json{{"z", "2026/Alpen/a.jpg"}, {"a", 1}});
    EXPECT_TRUE(bytes.contains("2026/Alpen/a.jpg"));
    EXPECT_LT(bytes.indexOf("\"a\""), bytes.indexOf("\"z\""));
    EXPECT_TRUE(bytes.contains('\n'));
    EXPECT_EQ(bytes, LibraryDocument::encode(Json{{"a", 1}, {"z", "2026/Alpen/a.jpg"}}));
}

TEST(LibraryDocumentTest, SaveCreatesFoldersAndDamagedFilesAreSetAside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a/b/c/doc.json"));
    LibraryDocument::save(Json{{"x", 1}}, path);
    const auto read = [](const Json& j) { return json::required(j, "x").get<int>(); };
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    EXPECT_EQ(LibraryDocument::load<int>(path, now, read), 1);
    EXPECT_EQ(LibraryDocument::load<int>(dir.filePath(QStringLiteral("missing.json")), now, read), std::nullopt);

    documentWrite(path, "{ kaputt");
    EXPECT_EQ(LibraryDocument::load<int>(path, now, read), std::nullopt);
    const QStringList aside = QDir(dir.filePath(QStringLiteral("a/b/c"))).entryList({QStringLiteral("doc.defekt-*")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(documentRead(dir.filePath(QStringLiteral("a/b/c/")) + aside[0]), QByteArray("{ kaputt"));
    LibraryDocument::save(Json{{"x", 2}}, path); // the damaged bytes are safe aside
    EXPECT_EQ(LibraryDocument::load<int>(path, now, read), 2);
}

TEST(LogicalFolderTest, NamesItemsAndMoves)
{
    LogicalFolderList list;
    const LogicalFolder blank = list.create(QStringLiteral("   "), std::nullopt);
    EXPECT_EQ(blank.name, QStringLiteral("Neue Sammlung"));
    const LogicalFolder f = list.create(QStringLiteral("  Beste Bilder \n"), QStringLiteral("2026/Alpen"));
    EXPECT_EQ(f.name, QStringLiteral("Beste Bilder"));
    list.rename(f.id, QStringLiteral("  "));
    EXPECT_EQ(list.folder(f.id)->name, QStringLiteral("Beste Bilder"));
    list.rename(QUuid::createUuid(), QStringLiteral("X"));

    EXPECT_EQ(list.add({documentPath("a"), documentPath("a"), documentPath("b")}, f.id), 2);
    EXPECT_EQ(list.add({documentPath("b")}, f.id), 0);
    EXPECT_EQ(list.add({documentPath("c"), documentPath("d")}, f.id), 2);
    EXPECT_EQ(list.add({documentPath("c")}, QUuid::createUuid()), 0);

    struct MoveCase {
        QList<const char*> moving;
        const char* target;
        QStringList expected;
    };
    const MoveCase cases[] = {
        {{"c", "a"}, "b", {"a", "c", "b", "d"}}, {{"c"}, "c", {"a", "b", "d", "c"}},
        {{"x"}, "a", {"a", "b", "c", "d"}},      {{"d"}, nullptr, {"a", "b", "c", "d"}},
        {{"d", "a"}, "b", {"a", "d", "b", "c"}},
    };
    for (const MoveCase& c : cases) {
        LogicalFolder folder = *list.folder(f.id);
        QList<RelativePath> moving;
        for (const char* m : c.moving)
            moving << documentPath(m);
        folder.move(moving, c.target ? std::optional<RelativePath>(documentPath(c.target)) : std::nullopt);
        QStringList items;
        for (const RelativePath& p : folder.items)
            items << p.string();
        EXPECT_EQ(items, c.expected);
    }
    EXPECT_EQ(list.remove(QSet<RelativePath>{documentPath("zz")}, f.id), 0);
    EXPECT_EQ(list.remove(QSet<RelativePath>{documentPath("b"), documentPath("d")}, f.id), 2);

    list.add({documentPath("a")}, blank.id);
    EXPECT_EQ(list.usage(documentPath("a")), 2);
    EXPECT_EQ(list.usageCounts().value(documentPath("a")), 2);
    EXPECT_EQ(list.usageCounts().value(documentPath("c")), 1);
    EXPECT_EQ(list.foldersContaining(documentPath("a")).size(), 2);

    // Resolution: the first file of a path wins, missing items keep their place.
    const LibraryFile first{documentPath("a"), 1, std::nullopt};
    const LibraryFile second{documentPath("a"), 2, std::nullopt};
    const auto resolved = list.folder(f.id)->resolve(QList<LibraryFile>{first, second});
    ASSERT_EQ(resolved.size(), 2);
    EXPECT_EQ(resolved[0].file(), first);
    EXPECT_FALSE(resolved[1].file());
    EXPECT_EQ(resolved[1].path(), documentPath("c"));

    // Deleting leaves children untouched.
    LogicalFolderList nested;
    const LogicalFolder parent = nested.create(QStringLiteral("A"), std::nullopt);
    nested.folders.push_back(LogicalFolder(QUuid::createUuid(), QStringLiteral("B"), std::nullopt, parent.id, {}));
    nested.delete_(parent.id);
    ASSERT_EQ(nested.folders.size(), 1);
    EXPECT_EQ(nested.folders[0].parentID, parent.id);
}

TEST(LogicalFolderTest, LegacyMergeFlattensOnceAndStopsAtCycles)
{
    const QUuid a = QUuid::createUuid(), b = QUuid::createUuid(), c = QUuid::createUuid();
    const QUuid x = QUuid::createUuid(), y = QUuid::createUuid();
    LogicalFolderList legacy({LogicalFolder(a, QStringLiteral("A"), std::nullopt, std::nullopt, {documentPath("p")}),
                              LogicalFolder(b, QStringLiteral("B"), std::nullopt, a, {}),
                              LogicalFolder(c, QStringLiteral("C"), QStringLiteral("2026/Alpen"), b, {}),
                              LogicalFolder(x, QStringLiteral("X"), std::nullopt, y, {}),
                              LogicalFolder(y, QStringLiteral("Y"), std::nullopt, x, {})});
    LogicalFolderList current;
    current.folders.push_back(LogicalFolder(y, QStringLiteral("schon da"), std::nullopt, std::nullopt, {}));
    EXPECT_EQ(current.importLegacy(legacy), 4);
    QStringList names;
    for (const LogicalFolder& f : current.folders) {
        names << f.name;
        EXPECT_FALSE(f.parentID);
    }
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("schon da"), QStringLiteral("A"), QStringLiteral("A / B"),
                           QStringLiteral("A / B / C"), QStringLiteral("Y / X")}));
    EXPECT_TRUE(current.importedFolders.contains(y));
    EXPECT_EQ(current.importLegacy(legacy), 0);
}

TEST(LogicalFolderTest, DocumentRoundTripAndDamage)
{
    LogicalFolderList list;
    const LogicalFolder f = list.create(QStringLiteral("Alpen"), QStringLiteral("2026/Alpen"));
    list.add({documentPath("2026/Alpen/a.jpg"), documentPath("2026/Alpen/b.jpg")}, f.id);
    list.importedFolders.insert(QUuid::createUuid());
    list.schemaVersion = 3;
    EXPECT_EQ(LogicalFolderList::fromJson(Json::parse(LibraryDocument::encode(list.toJson()).toStdString())), list);

    const QByteArray stored = R"({
      "schemaVersion": 1,
      "folders": [
        {"id": "1B4E28BA-2FA1-11D2-883F-0016D3CCA427", "name": "Gut",
         "items": ["2026/Alpen/a.jpg", "../aussen.jpg", 7, "2026/Alpen/a.jpg"], "adventureID": null},
        {"name": "ohne id"},
        {"id": "2B4E28BA-2FA1-11D2-883F-0016D3CCA427", "parentID": "kaputt"}
      ],
      "importedFolders": "kaputt",
      "unbekannt": true
    })";
    const LogicalFolderList read = LogicalFolderList::fromJson(LibraryDocument::decode(stored));
    ASSERT_EQ(read.folders.size(), 1);
    EXPECT_EQ(read.folders[0].items, (QList<RelativePath>{documentPath("2026/Alpen/a.jpg")}));
    EXPECT_FALSE(read.folders[0].adventureID);
    EXPECT_TRUE(read.importedFolders.isEmpty());
    EXPECT_FALSE(read.toJson().contains("unbekannt"));
    EXPECT_THROW(LogicalFolderList::fromJson(LibraryDocument::decode(R"({"folders":{}})")), DecodingError);
    EXPECT_THROW(LogicalFolderList::fromJson(LibraryDocument::decode(R"({"schemaVersion":"1"})")), DecodingError);
    EXPECT_EQ(LogicalFolderList::fromJson(LibraryDocument::decode("{}")), LogicalFolderList{});
}

TEST(LogicalFolderTest, LoadMergesLegacyFileAndSetsAsideDamage)
{
    QTemporaryDir dir;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    LogicalFolderList legacy;
    legacy.create(QStringLiteral("Alt"), std::nullopt);
    LibraryDocument::save(legacy.toJson(), dir.filePath(LogicalFolderList::legacyFileName()));
    documentWrite(dir.filePath(LogicalFolderList::fileName()), "nicht json");

    bool changed = false;
    LogicalFolderList list = LogicalFolderList::load(dir.path(), now, &changed);
    EXPECT_TRUE(changed);
    ASSERT_EQ(list.folders.size(), 1);
    EXPECT_EQ(list.folders[0].name, QStringLiteral("Alt"));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("sammlungen-hand.defekt-*")}).size(), 1);
    list.save(dir.path());
    const LogicalFolderList again = LogicalFolderList::load(dir.path(), now, &changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(again, list);
}
