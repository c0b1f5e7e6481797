#include "library/OrganizeCatalogs.h"

#include "files/VolumeCheck.h"
#include "platform/VolumeIdentity.h"
#include "testsupport/AsAnotherUser.h"
#include "testsupport/TestHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelvast;
using OrganizeCleanup::Action;

namespace detail_OrganizeCatalogsTest {

const QString catalogDrive = QStringLiteral("/media/jana/Archiv");
const QString catalogMac = QStringLiteral("/home/jana");

void file(const QString& path, int bytes)
{
    ASSERT_TRUE(kelvast::testing::writeFile(path, QByteArray(bytes, 'x'))) << qPrintable(path);
}

// The Lightroom folder of the Mac as Lightroom leaves it, inside `root`.
void lightroomFolder(const QString& folder)
{
    file(folder + QStringLiteral("/Reise.lrcat"), 1000);
    file(folder + QStringLiteral("/Reise.lrcat-data/helper.db"), 40);
    file(folder + QStringLiteral("/Reise Previews.lrdata/A/1.lrprev"), 300);
    file(folder + QStringLiteral("/Reise Previews.lrdata/root-pixels.db"), 20);
    file(folder + QStringLiteral("/Reise Smart Previews.lrdata/B/2.dng"), 500);
    file(folder + QStringLiteral("/Backups/2026-03-01 1200/Reise.zip"), 700);
    file(folder + QStringLiteral("/.DS_Store"), 6);
}

QStringList describe(const QList<Action>& actions)
{
    QStringList lines;
    for (const Action& a : actions)
        lines << QStringLiteral("%1 %2 -> %3 @%4 %5")
                     .arg(OrganizeCleanup::toString(a.kind), a.path, a.target.value_or(QStringLiteral("-")),
                          a.targetPlace.value_or(QStringLiteral("-")))
                     .arg(a.bytes);
    return lines;
}

OrganizeCatalog catalogOf(const QString& place, const QString& folder, const QStringList& files)
{
    OrganizeCatalog catalog{place, folder, {}};
    for (const QString& name : files)
        catalog.entries.push_back(OrganizeCatalog::Entry{name, name.endsWith(QLatin1String(".lrdata")), 10});
    return catalog;
}

} // namespace detail_OrganizeCatalogsTest

using namespace detail_OrganizeCatalogsTest;

TEST(OrganizeCatalogsTest, AreaTest)
{
    struct Case {
        const char* path;
        bool fits;
    };
    for (const Case& c : {Case{"Lightroom/Katalog", true}, Case{"lightroom/katalog/Reise", true},
                          Case{"LIGHTROOM/KATALOG/Reise/Reise.lrcat", true}, Case{"Lightroom/Kataloge", false},
                          Case{"Fotos/Lightroom/Katalog", false}, Case{"Lightroom", false}, Case{"", false}})
        EXPECT_EQ(OrganizeCatalogs::fits(QString::fromUtf8(c.path)), c.fits) << c.path;
    EXPECT_EQ(OrganizeCatalogs::area(), QStringLiteral("Lightroom/Katalog"));
}

TEST(OrganizeCatalogsTest, ReadsEveryEntryWithSizes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Bilder/Lightroom"));
    lightroomFolder(folder);
    file(folder + QStringLiteral("/Lightroom Settings/x.agprefs"), 9);
    file(folder + QStringLiteral("/alpha.lrcat"), 3);
    file(folder + QStringLiteral("/Zeta.LRCAT"), 4);
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Ordner.lrcat")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("Bilder")), folder + QStringLiteral("/Verweis.lrdata")));

    const OrganizeCatalog catalog = OrganizeCatalogs::read(dir.path(), QStringLiteral("Bilder/Lightroom"));
    EXPECT_EQ(catalog.place, dir.path());
    EXPECT_EQ(catalog.folder, QStringLiteral("Bilder/Lightroom"));
    const QList<OrganizeCatalog::Entry> expected{
        OrganizeCatalog::Entry{QStringLiteral(".DS_Store"), false, 6},
        OrganizeCatalog::Entry{QStringLiteral("Backups"), true, 700},
        OrganizeCatalog::Entry{QStringLiteral("Lightroom Settings"), true, 0},
        OrganizeCatalog::Entry{QStringLiteral("Ordner.lrcat"), true, 0},
        OrganizeCatalog::Entry{QStringLiteral("Reise Previews.lrdata"), true, 320},
        OrganizeCatalog::Entry{QStringLiteral("Reise Smart Previews.lrdata"), true, 500},
        OrganizeCatalog::Entry{QStringLiteral("Reise.lrcat"), false, 1000},
        OrganizeCatalog::Entry{QStringLiteral("Reise.lrcat-data"), true, 0},
        // A link is read as what it is, never followed.
        OrganizeCatalog::Entry{QStringLiteral("Verweis.lrdata"), false,
                               qint64(dir.filePath(QStringLiteral("Bilder")).toUtf8().size())},
        OrganizeCatalog::Entry{QStringLiteral("Zeta.LRCAT"), false, 4},
        OrganizeCatalog::Entry{QStringLiteral("alpha.lrcat"), false, 3},
    };
    EXPECT_EQ(catalog.entries, expected);
    // Upper case first; the folder named like a catalog is none.
    EXPECT_EQ(catalog.stems(), (QStringList{QStringLiteral("Reise"), QStringLiteral("Zeta"), QStringLiteral("alpha")}));

    const OrganizeCatalog missing = OrganizeCatalogs::read(dir.path(), QStringLiteral("fehlt"));
    EXPECT_TRUE(missing.entries.isEmpty());
    EXPECT_TRUE(missing.stems().isEmpty());
    // An empty folder reads the place itself.
    EXPECT_EQ(OrganizeCatalogs::read(folder, QString()).entries, expected);
}

TEST(OrganizeCatalogsTest, UnreadableFolderHasNoEntries)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Zu"));
    file(folder + QStringLiteral("/Reise.lrcat"), 10);
    file(folder + QStringLiteral("/Reise.lrcat.lock"), 1);
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::Permissions()));
    {
        kelvast::testing::AsAnotherUser user;
        const OrganizeCatalog catalog = OrganizeCatalogs::read(dir.path(), QStringLiteral("Zu"));
        EXPECT_TRUE(catalog.entries.isEmpty());
        EXPECT_TRUE(catalog.stems().isEmpty());
        EXPECT_FALSE(OrganizeCatalogs::hasCatalog(folder + QStringLiteral("/Reise Previews.lrdata")));
        EXPECT_FALSE(OrganizeCatalogs::isOpen(folder + QStringLiteral("/Reise.lrcat")));
    }
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(OrganizeCatalogs::hasCatalog(folder + QStringLiteral("/Reise Previews.lrdata")));
}

TEST(OrganizeCatalogsTest, CatalogBesideAndOpenCatalogs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Katalog"));
    file(folder + QStringLiteral("/Reise.LRCAT"), 10);
    file(folder + QStringLiteral("/Reise-alt.lrcat"), 10);
    file(folder + QStringLiteral("/Wandern.lrcat"), 10);
    file(dir.filePath(QStringLiteral("Andere/Foto.jpg")), 10);

    EXPECT_TRUE(OrganizeCatalogs::hasCatalog(folder + QStringLiteral("/Reise Previews.lrdata")));
    EXPECT_FALSE(OrganizeCatalogs::hasCatalog(dir.filePath(QStringLiteral("Andere/Foto.jpg"))));
    EXPECT_FALSE(OrganizeCatalogs::hasCatalog(dir.filePath(QStringLiteral("fehlt/x.lrdata"))));

    // Without a lock nothing is open.
    EXPECT_FALSE(OrganizeCatalogs::isOpen(folder + QStringLiteral("/Reise.LRCAT")));
    EXPECT_FALSE(OrganizeCatalogs::isOpen(folder));

    file(folder + QStringLiteral("/Reise.lrcat.lock"), 1);
    struct Case {
        const char* path;
        bool open;
    };
    for (const Case& c :
         {Case{"Katalog/Reise.LRCAT", true}, Case{"Katalog/Reise-alt.lrcat", true}, Case{"Katalog", true},
          Case{"Katalog/Wandern.lrcat", false}, Case{"Andere/Foto.jpg", false}, Case{"Andere", false}})
        EXPECT_EQ(OrganizeCatalogs::isOpen(dir.filePath(QString::fromUtf8(c.path))), c.open) << c.path;
}

// A lock counts by its name lowered in full: any case of the ending, and
// characters that lower to ASCII letters (the Kelvin sign lowers to "k").
TEST(OrganizeCatalogsTest, LockNamesInAnyCase)
{
    const struct {
        const char* lock;
        const char* catalog;
        bool open;
    } cases[] = {
        {"Reise.LrCat.LOCK", "Reise.lrcat", true},
        {"Reise.lrcat.loc\u212A", "Reise.lrcat", true},
        {"\u00DCber Land.lrcat.lock", "\u00FCber land.lrcat", true},
        {"Reise.lrcat.lock~", "Reise.lrcat", false},
        {"Reise.lrcat.lok", "Reise.lrcat", false},
        {"Wandern.lrcat.lock", "Reise.lrcat", false},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        file(dir.filePath(QString::fromUtf8(c.catalog)), 10);
        file(dir.filePath(QString::fromUtf8(c.lock)), 1);
        EXPECT_EQ(OrganizeCatalogs::isOpen(dir.filePath(QString::fromUtf8(c.catalog))), c.open) << c.lock;
    }
}

TEST(OrganizeCatalogsTest, PureCatalogFolderOfTheMacTransfersWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("jana"));
    lightroomFolder(home + QStringLiteral("/Bilder/Lightroom"));
    file(home + QStringLiteral("/Bilder/Lightroom/Icon\r"), 0);
    file(home + QStringLiteral("/Bilder/Lightroom/._Reise Previews.lrdata"), 4);
    const OrganizeCatalog catalog = OrganizeCatalogs::read(home, QStringLiteral("Bilder/Lightroom"));
    ASSERT_EQ(catalog.entries.size(), 8);

    EXPECT_EQ(describe(OrganizeCatalogs::plan({catalog}, catalogDrive, home)),
              QStringList{QStringLiteral("transfer Bilder/Lightroom -> Lightroom/Katalog/Reise @%1 %2")
                              .arg(catalogDrive)
                              .arg(1000 + 320 + 500 + 700 + 6 + 4)});

    // A photo in the folder: only the catalog, its companion and the previews move.
    file(home + QStringLiteral("/Bilder/Lightroom/IMG_0001.JPG"), 50);
    const OrganizeCatalog mixed = OrganizeCatalogs::read(home, QStringLiteral("Bilder/Lightroom"));
    const QString target = QStringLiteral(" -> Lightroom/Katalog/Reise/");
    const QString at = QStringLiteral(" @") + catalogDrive + QLatin1Char(' ');
    EXPECT_EQ(describe(OrganizeCatalogs::plan({mixed}, catalogDrive, home)),
              (QStringList{
                  QStringLiteral("transfer Bilder/Lightroom/Reise Previews.lrdata") + target
                      + QStringLiteral("Reise Previews.lrdata") + at + QStringLiteral("320"),
                  QStringLiteral("transfer Bilder/Lightroom/Reise Smart Previews.lrdata") + target
                      + QStringLiteral("Reise Smart Previews.lrdata") + at + QStringLiteral("500"),
                  QStringLiteral("transfer Bilder/Lightroom/Reise.lrcat") + target + QStringLiteral("Reise.lrcat") + at
                      + QStringLiteral("1000"),
                  QStringLiteral("transfer Bilder/Lightroom/Reise.lrcat-data") + target
                      + QStringLiteral("Reise.lrcat-data") + at + QStringLiteral("0"),
              }));
    const QList<Action> actions = OrganizeCatalogs::plan({mixed}, catalogDrive, home);
    ASSERT_FALSE(actions.isEmpty());
    Action expected;
    expected.kind = Action::Kind::transfer;
    expected.place = home;
    expected.path = QStringLiteral("Bilder/Lightroom/Reise Previews.lrdata");
    expected.target = QStringLiteral("Lightroom/Katalog/Reise/Reise Previews.lrdata");
    expected.targetPlace = catalogDrive;
    // The drive's volume when planned: nothing is mounted at the drive here,
    // and the folder an unplugged disk would leave gets no identity, so the
    // transfer check refuses the step instead of writing to the disk above.
    ASSERT_TRUE(kelvast::platform::leftByAbsentDisk(catalogDrive));
    expected.targetVolume = std::nullopt;
    expected.bytes = 320;
    EXPECT_EQ(actions.first(), expected);
}

TEST(OrganizeCatalogsTest, NamesPlacesAndOrder)
{
    struct Case {
        const char* what;
        QList<OrganizeCatalog> catalogs;
        std::optional<QString> mac;
        QStringList expected;
    };
    const QList<Case> cases{
        {"two catalogs take the folder's name",
         {catalogOf(catalogMac, QStringLiteral("Kataloge"), {QStringLiteral("A.lrcat"), QStringLiteral("B.lrcat")})},
         catalogMac,
         {QStringLiteral("transfer Kataloge -> Lightroom/Katalog/Kataloge @/media/jana/Archiv 20")}},
        {"names taken on the catalogDrive count without case",
         {catalogOf(catalogMac, QStringLiteral("LR/Reise"), {QStringLiteral("reise.lrcat")}),
          catalogOf(catalogDrive, QStringLiteral("Lightroom/Katalog/Reise"), {QStringLiteral("Reise.lrcat")}),
          catalogOf(catalogMac, QStringLiteral("Alt/Reise"), {QStringLiteral("REISE.lrcat")})},
         catalogMac,
         {QStringLiteral("transfer Alt/Reise -> Lightroom/Katalog/REISE 2 @/media/jana/Archiv 10"),
          QStringLiteral("transfer LR/Reise -> Lightroom/Katalog/reise 3 @/media/jana/Archiv 10")}},
        {"catalogs on the catalogDrive come first and move there",
         {catalogOf(catalogMac, QStringLiteral("B"), {QStringLiteral("Reise.lrcat")}),
          catalogOf(catalogDrive, QStringLiteral("Z/Reise"), {QStringLiteral("Reise.lrcat")})},
         catalogMac,
         {QStringLiteral("move Z/Reise -> Lightroom/Katalog/Reise @- 10"),
          QStringLiteral("transfer B -> Lightroom/Katalog/Reise 2 @/media/jana/Archiv 10")}},
        {"the root of a place moves entry by entry",
         {catalogOf(catalogMac, QString(), {QStringLiteral("Reise.lrcat"), QStringLiteral(".DS_Store")})},
         catalogMac,
         {QStringLiteral("transfer Reise.lrcat -> Lightroom/Katalog/Reise/Reise.lrcat @/media/jana/Archiv 10")}},
        {"catalogs on other drives, in chosen folders or without a Mac stay",
         {catalogOf(QStringLiteral("/media/jana/Alt"), QStringLiteral("LR"), {QStringLiteral("A.lrcat")}),
          catalogOf(QStringLiteral("/home/jana/Ordner"), QStringLiteral("LR"), {QStringLiteral("B.lrcat")})},
         catalogMac,
         {}},
        {"no Mac place", {catalogOf(catalogMac, QStringLiteral("LR"), {QStringLiteral("A.lrcat")})}, std::nullopt, {}},
        {"a stem of spaces is named Katalog",
         {catalogOf(catalogMac, QStringLiteral("LR"), {QStringLiteral("   .lrcat")})},
         catalogMac,
         {QStringLiteral("transfer LR -> Lightroom/Katalog/Katalog @/media/jana/Archiv 10")}},
        {"a folder without a catalog file and a catalog in place give nothing",
         {catalogOf(catalogMac, QStringLiteral("LR"), {QStringLiteral("Reise Previews.lrdata")}),
          catalogOf(catalogDrive, QStringLiteral("lightroom/katalog"), {QStringLiteral("A.lrcat")})},
         catalogMac,
         {}},
        {"places compare with case",
         {catalogOf(QStringLiteral("/HOME/jana"), QStringLiteral("LR"), {QStringLiteral("A.lrcat")})},
         catalogMac,
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(OrganizeCatalogs::plan(c.catalogs, catalogDrive, c.mac)), c.expected) << c.what;
}
