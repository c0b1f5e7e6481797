#include "library/OrganizeJunk.h"

#include "library/OrganizeDuplicates.h"
#include "library/OrganizePlace.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace kelvast;
using OrganizeJunk::Category;
using OrganizeJunk::Entry;
using OrganizeJunk::Item;
using JunkKind = OrganizeJunk::Kind;

namespace detail_OrganizeJunkTest {

std::optional<QDateTime> day(int year, int month)
{
    return QDateTime(QDate(year, month, 1), QTime(12, 0), Qt::UTC);
}

OrganizePlace drive(const char* root, const char* name)
{
    return OrganizePlace(QString::fromUtf8(root), QString::fromUtf8(name), OrganizePlace::Kind::drive);
}

QStringList entryPaths(const Category& category)
{
    QStringList result;
    for (const Entry& entry : category.entries)
        result << entry.path;
    return result;
}

} // namespace detail_OrganizeJunkTest

using namespace detail_OrganizeJunkTest;

TEST(OrganizeJunkTest, KindTextsAndRawValues)
{
    EXPECT_EQ(OrganizeJunk::allKinds().size(), 10);
    for (const JunkKind kind : OrganizeJunk::allKinds()) {
        EXPECT_EQ(OrganizeJunk::kindFromString(OrganizeJunk::toString(kind)), kind);
        EXPECT_FALSE(OrganizeJunk::title(kind).isEmpty());
        EXPECT_FALSE(OrganizeJunk::explanation(kind).isEmpty());
        EXPECT_FALSE(OrganizeJunk::howTo(kind).isEmpty());
        EXPECT_FALSE(OrganizeJunk::howTo(kind).contains(QStringLiteral("Finder")));
        EXPECT_FALSE(OrganizeJunk::howTo(kind).contains(QStringLiteral("Mac")));
        EXPECT_FALSE(OrganizeJunk::title(kind).contains(QStringLiteral("Mac")));
        EXPECT_FALSE(OrganizeJunk::explanation(kind).contains(QStringLiteral("Mac")));
    }
    EXPECT_EQ(OrganizeJunk::kindFromString(QStringLiteral("ResolveCache")), std::nullopt);
    EXPECT_EQ(OrganizeJunk::title(JunkKind::resolveCache), QStringLiteral("DaVinci-Cache und Proxys"));
    EXPECT_EQ(OrganizeJunk::title(JunkKind::macCopies), QStringLiteral("Kopien auf dem Rechner"));
    EXPECT_EQ(OrganizeJunk::howTo(JunkKind::cameraProxies),
              QStringLiteral("Im Dateimanager löschen, die MP4-Dateien daneben bleiben."));
    EXPECT_EQ(OrganizeJunk::howTo(JunkKind::lightroomPreviews),
              QStringLiteral("Lightroom schließen, dann den Ordner „… Previews.lrdata“ in den Papierkorb."));
    EXPECT_EQ(OrganizeJunk::howTo(JunkKind::emptyFolders), QStringLiteral("Im Dateimanager in den Papierkorb legen."));
    int regenerable = 0;
    for (const JunkKind kind : OrganizeJunk::allKinds())
        regenerable += OrganizeJunk::isRegenerable(kind) ? 1 : 0;
    EXPECT_EQ(regenerable, 4);
    EXPECT_TRUE(OrganizeJunk::isRegenerable(JunkKind::cameraProxies));
    EXPECT_FALSE(OrganizeJunk::isRegenerable(JunkKind::lightroomBackups));
}

TEST(OrganizeJunkTest, NameRule)
{
    const struct {
        const char* name;
        bool folder;
        std::optional<JunkKind> kind;
    } cases[] = {
        {"CacheClip", true, JunkKind::resolveCache},
        {"CacheClip", false, std::nullopt},
        {"PROXYMEDIA", true, JunkKind::resolveCache},
        {"MediaCache", true, std::nullopt},
        {"Media Cache", true, JunkKind::editorCache},
        {"Adobe Premiere Pro Video Previews", true, JunkKind::editorCache},
        {"Katalog Previews.lrdata", true, JunkKind::lightroomPreviews},
        {"Katalog Previews.lrdata", false, std::nullopt},
        {"GX010042.LRV", false, JunkKind::cameraProxies},
        {"GX010042.LRV", true, std::nullopt},
        {"GX010042.THM", false, JunkKind::cameraProxies},
        {"film.mov.crdownload", false, JunkKind::partialDownloads},
        {"film.mov.download", true, JunkKind::partialDownloads},
        {"film.download", false, JunkKind::partialDownloads},
        {"film.partial", false, JunkKind::partialDownloads},
        {"Setup.DMG", false, JunkKind::installers},
        {"Setup.pkg", true, std::nullopt},
        {"Lightroom Katalog.lrcat.zip", false, JunkKind::lightroomBackups},
        {"Fotos.zip", false, std::nullopt},
        {"Katalog.lrcat", false, std::nullopt},
        {"clip.mov", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeJunk::classify(QString::fromUtf8(c.name), c.folder), c.kind)
            << c.name << (c.folder ? " (folder)" : "");
}

TEST(OrganizeJunkTest, TwoNewestBackupsPerPlaceAreKept)
{
    OrganizePlace dated = drive("/media/a", "A");
    dated.junk = {Item{JunkKind::lightroomBackups, QStringLiteral("Backups/2024-01"), 30, day(2024, 1)},
                  Item{JunkKind::lightroomBackups, QStringLiteral("Backups/2025-01"), 30, day(2025, 1)},
                  Item{JunkKind::lightroomBackups, QStringLiteral("Backups/2024-06"), 30, day(2024, 6)}};
    OrganizePlace two = drive("/media/b", "B");
    two.junk = {Item{JunkKind::lightroomBackups, QStringLiteral("x"), 30, day(2020, 1)},
                Item{JunkKind::lightroomBackups, QStringLiteral("y"), 30, day(2021, 1)}};
    OrganizePlace undated = drive("/media/c", "C");
    undated.junk = {Item{JunkKind::lightroomBackups, QStringLiteral("u1"), 30, std::nullopt},
                    Item{JunkKind::lightroomBackups, QStringLiteral("u2"), 30, std::nullopt},
                    Item{JunkKind::lightroomBackups, QStringLiteral("u3"), 30, std::nullopt},
                    Item{JunkKind::lightroomBackups, QStringLiteral("d"), 30, day(2000, 1)}};

    const QList<Category> categories = OrganizeJunk::categories({dated, two, undated}, {});
    ASSERT_EQ(categories.size(), 1);
    EXPECT_EQ(categories[0].kind, JunkKind::lightroomBackups);
    EXPECT_EQ(entryPaths(categories[0]),
              (QStringList{QStringLiteral("Backups/2024-01"), QStringLiteral("u2"), QStringLiteral("u3")}));
    EXPECT_EQ(categories[0].entries[0],
              (Entry{QStringLiteral("/media/a"), QStringLiteral("A"), QStringLiteral("Backups/2024-01"), 30, 1}));
}

TEST(OrganizeJunkTest, GatheringByParentFolderAndOneEntryPerFolder)
{
    OrganizePlace place = drive("/media/a", "A");
    place.junk = {Item{JunkKind::cameraProxies, QStringLiteral("DCIM/100GOPRO/GX01.LRV"), 10, std::nullopt},
                  Item{JunkKind::cameraProxies, QStringLiteral("DCIM/100GOPRO/GX02.LRV"), 15, std::nullopt},
                  Item{JunkKind::cameraProxies, QStringLiteral("DCIM/101GOPRO/GX03.LRV"), 5, std::nullopt},
                  Item{JunkKind::installers, QStringLiteral("Setup.dmg"), 100, std::nullopt},
                  Item{JunkKind::editorCache, QStringLiteral("Projekt/Media Cache"), 40, std::nullopt},
                  Item{JunkKind::editorCache, QStringLiteral("Projekt/Render Files"), 40, std::nullopt}};
    place.emptyFolders = {QStringLiteral("Leer/A"), QStringLiteral("Leer/B")};
    const QList<Category> categories = OrganizeJunk::categories({place}, {});
    ASSERT_EQ(categories.size(), 4);
    EXPECT_EQ(categories[0].kind, JunkKind::installers);
    EXPECT_EQ(categories[0].entries, (QList<Entry>{Entry{place.root, place.name, QString(), 100, 1}}));
    EXPECT_EQ(categories[1].kind, JunkKind::editorCache);
    EXPECT_EQ(entryPaths(categories[1]),
              (QStringList{QStringLiteral("Projekt/Media Cache"), QStringLiteral("Projekt/Render Files")}));
    EXPECT_EQ(categories[2].kind, JunkKind::cameraProxies);
    EXPECT_EQ(categories[2].entries,
              (QList<Entry>{Entry{place.root, place.name, QStringLiteral("DCIM/100GOPRO"), 25, 2},
                            Entry{place.root, place.name, QStringLiteral("DCIM/101GOPRO"), 5, 1}}));
    EXPECT_EQ(categories[2].bytes(), 30);
    EXPECT_EQ(categories[2].count(), 3);
    EXPECT_EQ(categories[3].kind, JunkKind::emptyFolders);
    EXPECT_EQ(categories[3].count(), 2);
    EXPECT_EQ(categories[3].id(), QStringLiteral("emptyFolders"));
}

TEST(OrganizeJunkTest, DuplicatesAndCategoryOrder)
{
    using DupFile = OrganizeDuplicates::File;
    using DupGroup = OrganizeDuplicates::Group;
    using DupVerdict = OrganizeDuplicates::Verdict;
    OrganizePlace home(QStringLiteral("/home/anna"), QStringLiteral("Dieser Rechner"), OrganizePlace::Kind::mac);
    OrganizePlace place = drive("/media/a", "A");
    place.junk = {Item{JunkKind::installers, QStringLiteral("x/a.pkg"), 50, std::nullopt},
                  Item{JunkKind::cameraProxies, QStringLiteral("y/a.lrv"), 50, std::nullopt}};
    const DupFile onA{place.root, QStringLiteral("a/clip.mov"), 200, QStringLiteral("f")};
    const DupFile onA2{place.root, QStringLiteral("b/clip.mov"), 200, QStringLiteral("f")};
    const DupFile onHome{home.root, QStringLiteral("Videos/clip.mov"), 200, QStringLiteral("f")};
    const DupFile elsewhere{QStringLiteral("/media/gone"), QStringLiteral("z.mov"), 70, QStringLiteral("g")};
    const QList<DupGroup> groups{
        DupGroup{QStringLiteral("clip.mov"), 200, {onHome, onA, onA2}, DupVerdict::samePlace, {onA2, onHome}},
        DupGroup{QStringLiteral("z.mov"), 70, {elsewhere, elsewhere}, DupVerdict::macCopy, {elsewhere}},
        DupGroup{QStringLiteral("b.mov"), 90, {onA, onHome}, DupVerdict::backup, {}},
        DupGroup{QStringLiteral("e.mov"), 0, {onA, onA2}, DupVerdict::samePlace, {onA2}},
    };
    const QList<Category> categories = OrganizeJunk::categories({home, place}, groups);
    ASSERT_EQ(categories.size(), 4);
    EXPECT_EQ(categories[0].kind, JunkKind::duplicates);
    EXPECT_EQ(categories[0].entries,
              (QList<Entry>{Entry{place.root, QStringLiteral("A"), QStringLiteral("b/clip.mov"), 400, 2}}));
    EXPECT_EQ(categories[1].kind, JunkKind::macCopies);
    EXPECT_EQ(categories[1].entries,
              (QList<Entry>{Entry{QStringLiteral("/media/gone"), QString(), QStringLiteral("z.mov"), 70, 1}}));
    // Equal bytes and counts: by raw value.
    EXPECT_EQ(categories[2].kind, JunkKind::cameraProxies);
    EXPECT_EQ(categories[3].kind, JunkKind::installers);

    EXPECT_TRUE(OrganizeJunk::categories({}, {}).isEmpty());
}
