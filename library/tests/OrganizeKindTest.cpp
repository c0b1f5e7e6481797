#include "library/OrganizeKind.h"

#include <gtest/gtest.h>

using namespace kelvast;

namespace {

struct ClassifyCase {
    const char* name;
    bool isDirectory;
    std::optional<OrganizeKind> kind;
};

} // namespace

TEST(OrganizeKindTest, ClassifiesEveryRuleInOrder)
{
    using K = OrganizeKind;
    const ClassifyCase cases[] = {
        // Hidden entries are never classified.
        {".DS_Store", false, std::nullopt},
        {".Trashes", true, std::nullopt},
        {".hidden.jpg", false, std::nullopt},
        // Folders.
        {"CacheClip", true, K::davinciCache},
        {"OptimizedMedia", true, K::davinciCache},
        {"ProxyMedia", true, K::davinciCache},
        {"Katalog Previews.lrdata", true, K::lightroomPreviews},
        {"Japan.dra", true, K::davinciArchive},
        {"Fotos-Mediathek.photoslibrary", true, K::photosLibrary},
        {"Urlaub", true, std::nullopt},
        {"IMG_0001.JPG", true, std::nullopt},
        {"", true, std::nullopt},
        // The folder names of the cache are whole names and only for folders.
        {"cacheclip", false, K::other},
        {"CacheClip 2", true, std::nullopt},
        // Files, rule by rule.
        {"Japan.drp", false, K::davinciProject},
        {"Katalog.lrcat", false, K::lightroomCatalog},
        {"Katalog.lrcat-data", false, K::lightroomPreviews},
        {"Katalog Previews.lrdata", false, K::other},
        {"Katalog-2.lrcat.zip", false, K::lightroomBackup},
        {"Katalog-2.zip", false, K::other},
        {"IMG_0001.XMP", false, K::sidecar},
        {"IMG_0001.aae", false, K::sidecar},
        {"GL010001.LRV", false, K::proxy},
        {"DJI_0001.LRF", false, K::proxy},
        {"GOPR0001.THM", false, K::proxy},
        {"DSC00001.ARW", false, K::rawPhoto},
        {"IMG_0001.CR3", false, K::rawPhoto},
        {"P1000001.RW2", false, K::rawPhoto},
        {"B0000001.3FR", false, K::rawPhoto},
        {"CF000001.IIQ", false, K::rawPhoto},
        // Raw before the screenshot and stock names; a JPEG named like a
        // screenshot is other.
        {"Screenshot.DNG", false, K::rawPhoto},
        {"beach-unsplash.nef", false, K::rawPhoto},
        {"Screenshot 2026-01-02.png", false, K::other},
        {"Screenshot 2026-01-02.jpg", false, K::other},
        {"WhatsApp Image 2026-01-02.jpeg", false, K::other},
        {"Bildschirmfoto 2026-01-02 um 10.00.00.heic", false, K::other},
        {"Bildschirmaufnahme 2026.mov", false, K::other},
        {"Screen Shot 2019.jpg", false, K::other},
        {"Screen Recording 2026.mov", false, K::other},
        {"ScreenRecording_01.mp4", false, K::other},
        {"Simulator Screen Shot.jpg", false, K::other},
        {"CleanShot 2026.jpg", false, K::other},
        {"WhatsApp Video 2026.mp4", false, K::other},
        {"ChatGPT Image 1.jpg", false, K::other},
        {"DALL-E 2026.jpg", false, K::other},
        {"My Screenshot.jpg", false, K::photo}, // prefixes only at the start
        {"beach-unsplash.jpg", false, K::other},
        {"pexels-photo-1.jpg", false, K::other},
        {"city-pexels.jpg", false, K::other},
        {"Pixabay_Berg.mp4", false, K::other},
        {"unsplash.jpg", false, K::photo},
        // The late sets.
        {"IMG_0001.JPG", false, K::photo},
        {"IMG_0001.jpeg", false, K::photo},
        {"IMG_0001.HEIC", false, K::photo},
        {"IMG_0001.heif", false, K::photo},
        {"Scan.tif", false, K::photo},
        {"Scan.TIFF", false, K::photo},
        {"Grafik.png", false, K::other},
        {"Grafik.webp", false, K::other},
        {"C0001.MP4", false, K::video},
        {"A001C003.mov", false, K::video},
        {"clip.m4v", false, K::video},
        {"A001.MXF", false, K::video},
        {"A001.braw", false, K::video},
        {"A001.R3D", false, K::video},
        {"old.avi", false, K::video},
        {"00001.MTS", false, K::video},
        {"00001.m2ts", false, K::video},
        {"VID_1.insv", false, K::video},
        {"VID_1.360", false, K::video},
        {"ton.WAV", false, K::audio},
        {"ton.mp3", false, K::audio},
        {"ton.aac", false, K::audio},
        {"ton.m4a", false, K::audio},
        {"ton.aif", false, K::audio},
        {"ton.aiff", false, K::audio},
        {"ton.flac", false, K::audio},
        {"Rechnung.PDF", false, K::document},
        {"notes.txt", false, K::document},
        {"README.md", false, K::document},
        {"Brief.doc", false, K::document},
        {"Brief.docx", false, K::document},
        {"Brief.pages", false, K::document},
        {"Vortrag.key", false, K::document},
        {"Tabelle.numbers", false, K::document},
        {"Tabelle.xlsx", false, K::document},
        {"setup.dmg", false, K::other},
        {"Makefile", false, K::other},
        {"name.", false, K::other},
        {"", false, K::other},
        // The extension is the text after the last dot of the whole name.
        {"archive.jpg.zip", false, K::other},
        {"photo.zip.jpg", false, K::photo},
        // Names beyond ASCII go through the full lower-case mapping.
        {"Café am Meer.NEF", false, K::rawPhoto},
        {"ÜBERSICHT.PDF", false, K::document},
        {"STRAẞE-PEXELS.JPG", false, K::other},
        {"KATALOG ÄLTER.LRCAT.ZIP", false, K::lightroomBackup},
        // Full mapping: "İ" becomes "i" and a combining dot, so this is no screenshot name.
        {"BİLDSCHIRMFOTO.jpg", false, K::photo},
    };
    for (const ClassifyCase& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(organizekind::classify(name, c.isDirectory), c.kind)
            << c.name << (c.isDirectory ? " (folder)" : " (file)");
    }
}

TEST(OrganizeKindTest, RawValuesAreTheCaseNamesInOrder)
{
    const char* names[] = {"rawPhoto",          "photo",           "video",        "audio",
                           "davinciProject",    "davinciArchive",  "davinciCache", "lightroomCatalog",
                           "lightroomPreviews", "lightroomBackup", "sidecar",      "proxy",
                           "photosLibrary",     "document",        "other"};
    const auto& all = organizekind::allCases();
    ASSERT_EQ(all.size(), std::size(names));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(toString(all[i]), QLatin1String(names[i]));
        EXPECT_EQ(organizekind::fromString(QLatin1String(names[i])), all[i]);
    }
    EXPECT_EQ(organizekind::fromString(QStringLiteral("RawPhoto")), std::nullopt);
    EXPECT_EQ(organizekind::fromString(QString()), std::nullopt);
}

TEST(OrganizeKindTest, TableKeepsPresenceApartFromZero)
{
    OrganizeKindTable<qint64> a;
    OrganizeKindTable<qint64> b;
    EXPECT_TRUE(a.isEmpty());
    a[OrganizeKind::video] += 0;
    EXPECT_TRUE(a.contains(OrganizeKind::video));
    EXPECT_EQ(a.value(OrganizeKind::video), 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.size(), 1);
    a.insert(OrganizeKind::rawPhoto, 7);
    EXPECT_EQ(a.keys(), (QList<OrganizeKind>{OrganizeKind::rawPhoto, OrganizeKind::video}));
    a.remove(OrganizeKind::video);
    a.remove(OrganizeKind::rawPhoto);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
}
