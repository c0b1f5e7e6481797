#include "library/OrganizePlace.h"

#include <gtest/gtest.h>

using namespace kelvast;
using Kind = OrganizePlace::Kind;

namespace {

OrganizeFolder placeFolder(const QString& path, std::initializer_list<std::pair<OrganizeKind, qint64>> files)
{
    OrganizeFolder folder(path);
    for (const auto& [kind, bytes] : files)
        folder.add(kind, bytes, std::nullopt);
    return folder;
}

} // namespace

TEST(OrganizePlaceTest, NewPlaceIsEmpty)
{
    const OrganizePlace place(QStringLiteral("/media/anna/SSD"), QStringLiteral("SSD"), Kind::drive);
    EXPECT_EQ(place.id(), QStringLiteral("/media/anna/SSD"));
    EXPECT_EQ(place.name, QStringLiteral("SSD"));
    EXPECT_EQ(place.kind, Kind::drive);
    EXPECT_TRUE(place.folders.isEmpty());
    EXPECT_TRUE(place.junk.isEmpty());
    EXPECT_TRUE(place.emptyFolders.isEmpty());
    EXPECT_TRUE(place.looseFiles.isEmpty());
    EXPECT_TRUE(place.resolveProjects.isEmpty());
    EXPECT_TRUE(place.projectFiles.isEmpty());
    EXPECT_EQ(place.capacity, std::nullopt);
    EXPECT_EQ(place.available, std::nullopt);
    EXPECT_EQ(place.totalBytes(), 0);
    EXPECT_TRUE(place.topLevel().isEmpty());
    EXPECT_EQ(place.bytes({OrganizeKind::photo}), 0);
    EXPECT_EQ(place.count({OrganizeKind::photo}), 0);
}

TEST(OrganizePlaceTest, KindRawValues)
{
    EXPECT_EQ(toString(Kind::mac), QStringLiteral("mac"));
    EXPECT_EQ(toString(Kind::drive), QStringLiteral("drive"));
    EXPECT_EQ(toString(Kind::folder), QStringLiteral("folder"));
    for (const Kind kind : {Kind::mac, Kind::drive, Kind::folder})
        EXPECT_EQ(organizeplace::kindFromString(toString(kind)), kind);
    EXPECT_EQ(organizeplace::kindFromString(QStringLiteral("Mac")), std::nullopt);
    EXPECT_EQ(organizeplace::kindFromString(QStringLiteral("volume")), std::nullopt);
}

TEST(OrganizePlaceTest, MacNamesAndDisplay)
{
    const QList<OrganizePlace::MacFolder> expected{
        {QStringLiteral("Pictures"), QStringLiteral("Bilder")},
        {QStringLiteral("Movies"), QStringLiteral("Filme")},
        {QStringLiteral("Desktop"), QStringLiteral("Schreibtisch")},
        {QStringLiteral("Downloads"), QStringLiteral("Downloads")},
        {QStringLiteral("Documents"), QStringLiteral("Dokumente")},
    };
    EXPECT_EQ(OrganizePlace::macFolders(), expected);

    const struct {
        const char* name;
        const char* shown;
    } names[] = {
        {"Pictures", "Bilder"},
        {"pictures", "pictures"},
        {"Musik", "Musik"},
        {"Documents", "Dokumente"},
        {"Documents/Rechnungen", "Documents/Rechnungen"},
        {"Bilder", "Bilder"},
        {"", ""},
    };
    for (const auto& c : names)
        EXPECT_EQ(OrganizePlace::macName(QString::fromUtf8(c.name)), QString::fromUtf8(c.shown)) << c.name;

    const OrganizePlace mac(QStringLiteral("/home/anna"), QStringLiteral("Rechner"), Kind::mac);
    const OrganizePlace folder(QStringLiteral("/home/anna/Pictures"), QStringLiteral("Pictures"), Kind::folder);
    const OrganizePlace drive(QStringLiteral("/media/anna/SSD"), QStringLiteral("SSD"), Kind::drive);
    const struct {
        const char* path;
        const char* onMac;
    } paths[] = {
        {"Pictures/Urlaub 2025", "Bilder/Urlaub 2025"},
        {"Movies", "Filme"},
        {"Music/x", "Music/x"},
        {"Downloads/setup.dmg", "Downloads/setup.dmg"},
        {"Desktop/a/Pictures", "Schreibtisch/a/Pictures"},
        {"/Pictures/x", "/Pictures/x"},
        {"Pictures/", "Bilder/"},
        {"", ""},
    };
    for (const auto& c : paths) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(mac.display(path), QString::fromUtf8(c.onMac)) << c.path;
        EXPECT_EQ(folder.display(path), path) << c.path;
        EXPECT_EQ(drive.display(path), path) << c.path;
    }
}

TEST(OrganizePlaceTest, SumsOverFoldersAndKinds)
{
    using K = OrganizeKind;
    OrganizePlace place(QStringLiteral("/media/anna/SSD"), QStringLiteral("SSD"), Kind::drive);
    place.folders = {
        placeFolder(QStringLiteral("Fotos/2024/Rom"), {{K::photo, 100}, {K::photo, 50}, {K::rawPhoto, 1000}}),
        placeFolder(QStringLiteral("fotos/2023"), {{K::video, 5000}}),
        placeFolder(QStringLiteral("Videos"), {{K::video, 7}, {K::sidecar, 3}}),
        placeFolder(QString(), {{K::document, 11}}),
    };
    EXPECT_EQ(place.totalBytes(), 6171);
    EXPECT_EQ(place.bytes({K::photo}), 150);
    EXPECT_EQ(place.bytes({K::photo, K::rawPhoto}), 1150);
    EXPECT_EQ(place.bytes({K::video, K::video}), 10014);
    EXPECT_EQ(place.bytes({K::audio}), 0);
    EXPECT_EQ(place.bytes({}), 0);
    EXPECT_EQ(place.count({K::photo, K::rawPhoto}), 3);
    EXPECT_EQ(place.count({K::video}), 2);
    EXPECT_EQ(place.count({K::video, K::video}), 4);
    EXPECT_EQ(place.count({}), 0);
    EXPECT_EQ(place.topLevel(), (QSet<QString>{QStringLiteral("fotos"), QStringLiteral("videos")}));

    OrganizePlace other = place;
    EXPECT_EQ(other, place);
    EXPECT_EQ(qHash(other), qHash(place));
    other.looseFiles.push_back({QStringLiteral("a.txt"), 3});
    EXPECT_NE(other, place);
    other = place;
    other.junk.push_back({OrganizeJunk::Kind::installers, QStringLiteral("setup.dmg"), 10, std::nullopt});
    EXPECT_NE(other, place);
}

TEST(OrganizePlaceTest, TopLevelIgnoresEmptyPiecesAndLowerCasesFully)
{
    OrganizePlace place(QStringLiteral("/home/anna"), QStringLiteral("Rechner"), Kind::mac);
    place.folders = {OrganizeFolder(QStringLiteral("/Bilder/x")), OrganizeFolder(QStringLiteral("Bilder")),
                     OrganizeFolder(QStringLiteral("/")), OrganizeFolder(QString()),
                     OrganizeFolder(QStringLiteral("STRAẞE/1"))};
    EXPECT_EQ(place.topLevel(), (QSet<QString>{QStringLiteral("bilder"), QStringLiteral("straße")}));
}

TEST(OrganizeJunkTest, KindRawValuesInOrder)
{
    const char* names[] = {"resolveCache",     "lightroomPreviews", "lightroomBackups", "editorCache", "cameraProxies",
                           "partialDownloads", "installers",        "duplicates",       "macCopies",   "emptyFolders"};
    const QList<OrganizeJunk::Kind>& all = OrganizeJunk::allKinds();
    ASSERT_EQ(all.size(), qsizetype(std::size(names)));
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(toString(all[i]), QLatin1String(names[i]));
        EXPECT_EQ(OrganizeJunk::kindFromString(QLatin1String(names[i])), all[i]);
    }
    EXPECT_EQ(OrganizeJunk::kindFromString(QStringLiteral("junk")), std::nullopt);
}
