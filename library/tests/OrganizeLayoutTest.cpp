#include "library/OrganizeLayout.h"

#include <gtest/gtest.h>

#include <QDir>

#include <random>

using namespace kelvast;
using ID = OrganizeTemplate::ID;

TEST(OrganizeLayoutTest, LibraryFromDriveAndLibraryPaths)
{
    const struct {
        const char* drive;
        std::optional<const char*> library;
        std::optional<const char*> relative;
    } cases[] = {
        {"/Volumes/SSD", "/Volumes/SSD/Fotos/Archiv", "Fotos/Archiv"},
        {"/Volumes/SSD", "/Volumes/SSD", std::nullopt},
        {"/Volumes/SSD", "/Volumes/SSD/", std::nullopt},
        {"/Volumes/SSD", "/Volumes/SSD2/Fotos", std::nullopt},
        {"/Volumes/SSD", "/Volumes/SS", std::nullopt},
        {"/Volumes/SSD", std::nullopt, std::nullopt},
        {"/Volumes/SSD", "/Volumes/SSD/./Fotos/Archiv/", "Fotos/Archiv"},
        {"/Volumes/SSD/", "/Volumes/SSD/Fotos/Archiv", "Fotos/Archiv"},
        {"/Volumes/SSD/.", "/Volumes/SSD/Fotos//Archiv", "Fotos/Archiv"},
        {"/Volumes/SSD", "/Volumes/SSD/Fotos/../Bibliothek", "Bibliothek"},
        {"/Volumes/SSD", "/Volumes/SSD/../SSD2/Fotos", std::nullopt},
        {"/Volumes/SSD/Fotos/..", "/Volumes/SSD/Fotos", "Fotos"},
        {"/Volumes/SSD", "/Volumes/ssd/Fotos", std::nullopt},
        {"/Volumes/SSD", "/../Volumes/SSD/Fotos", "Fotos"},
        // A library anywhere below the file system root lies on that drive.
        {"/", "/home/anna/Bilder", "home/anna/Bilder"},
        {"/", "/", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<QString> library =
            c.library ? std::optional<QString>(QString::fromUtf8(*c.library)) : std::nullopt;
        const OrganizeLayout layout = OrganizeLayout::onDrive(ID::ssd, QString::fromUtf8(c.drive), library);
        const std::optional<QString> expected =
            c.relative ? std::optional<QString>(QString::fromUtf8(*c.relative)) : std::nullopt;
        EXPECT_EQ(layout.library(), expected) << c.drive << " " << c.library.value_or("(none)");
        EXPECT_EQ(layout.templateId(), ID::ssd);
    }
    // Relative paths are read from the working folder.
    const QString here = QDir::currentPath();
    EXPECT_EQ(OrganizeLayout::onDrive(ID::ssd, here, QStringLiteral("Fotos/./x")).library(), QStringLiteral("Fotos/x"));
}

TEST(OrganizeLayoutTest, EmptyLibraryIsNoLibrary)
{
    EXPECT_EQ(OrganizeLayout(ID::ssd, QString()).library(), std::nullopt);
    EXPECT_EQ(OrganizeLayout(ID::ssd, QString()), OrganizeLayout(ID::ssd));
    EXPECT_EQ(qHash(OrganizeLayout(ID::ssd, QString())), qHash(OrganizeLayout(ID::ssd)));
    EXPECT_NE(OrganizeLayout(ID::ssd, QStringLiteral("Fotos")), OrganizeLayout(ID::kelvast, QStringLiteral("Fotos")));
}

TEST(OrganizeLayoutTest, WithoutLibraryEveryTemplateIsAsWritten)
{
    for (const ID id : OrganizeTemplate::allIds()) {
        const OrganizeLayout layout(id);
        const OrganizeTemplate& t = OrganizeTemplate::of(id);
        SCOPED_TRACE(qPrintable(toString(id)));
        EXPECT_EQ(layout.folders(), t.folders);
        EXPECT_EQ(layout.tree(), t.tree);
        EXPECT_FALSE(layout.mapsLibrary());
        EXPECT_EQ(layout.parallelLibrary(), std::nullopt);
        for (const char* path : {"Bibliothek/2026/Japan", "2026/Japan", "Ohne Jahr/Alpen", "bibliothek", ""}) {
            EXPECT_EQ(layout.resolve(QString::fromUtf8(path)), QString::fromUtf8(path));
            EXPECT_FALSE(layout.isResidue(QString::fromUtf8(path)));
        }
    }
}

TEST(OrganizeLayoutTest, ResolveWithoutLibraryIsTheIdentityForRandomPaths)
{
    const QString alphabet = QStringLiteral("Bibliothek/2026-_ Ohne Jahr.äx/");
    std::mt19937 random(34107);
    for (int round = 0; round < 2000; ++round) {
        QString path;
        const int length = int(random() % 24);
        for (int i = 0; i < length; ++i)
            path += alphabet[qsizetype(random() % std::uint32_t(alphabet.size()))];
        for (const ID id : OrganizeTemplate::allIds())
            EXPECT_EQ(OrganizeLayout(id).resolve(path), path) << qPrintable(path);
    }
}

TEST(OrganizeLayoutTest, MembersPerTemplateWithLibrary)
{
    const struct {
        ID id;
        bool mapsLibrary;
        bool hasLightroom;
    } cases[] = {
        {ID::kelvast, true, false},
        {ID::davinci, false, false},
        {ID::lightroom, false, true},
        {ID::ssd, true, true},
    };
    for (const auto& c : cases) {
        const OrganizeLayout layout(c.id, QStringLiteral("Fotos"));
        SCOPED_TRACE(qPrintable(toString(c.id)));
        EXPECT_EQ(layout.mapsLibrary(), c.mapsLibrary);
        EXPECT_EQ(layout.hasLightroom(), c.hasLightroom);
        EXPECT_EQ(OrganizeLayout(c.id).hasLightroom(), c.hasLightroom);
        EXPECT_EQ(layout.parallelLibrary(), QStringLiteral("Bibliothek"));
        if (c.id != ID::ssd) {
            EXPECT_EQ(layout.folders(), OrganizeTemplate::of(c.id).folders);
            EXPECT_EQ(layout.tree(), OrganizeTemplate::of(c.id).tree);
        }
    }

    const OrganizeLayout ssd(ID::ssd, QStringLiteral("Fotos"));
    EXPECT_EQ(ssd.folders(),
              (QStringList{QStringLiteral("Projekte/Material"), QStringLiteral("Lightroom/Katalog"),
                           QStringLiteral("Lightroom/Backups"), QStringLiteral("Eingang")}));
    QStringList tree = OrganizeTemplate::ssd().tree;
    tree[0] = QStringLiteral("Fotos");
    EXPECT_EQ(ssd.tree(), tree);
    EXPECT_EQ(OrganizeLayout(ID::ssd, QStringLiteral("Medien/Archiv")).tree().first(), QStringLiteral("Medien/Archiv"));
}

TEST(OrganizeLayoutTest, Resolve)
{
    const struct {
        ID id;
        const char* library;
        const char* path;
        const char* resolved;
    } cases[] = {
        {ID::ssd, "Fotos", "Bibliothek/2026/Japan", "Fotos/2026/Japan"},
        {ID::ssd, "Fotos", "Bibliothek", "Fotos"},
        {ID::ssd, "Fotos", "Bibliothek/", "Fotos/"},
        {ID::ssd, "Medien/Archiv", "Bibliothek/2026", "Medien/Archiv/2026"},
        {ID::ssd, "Fotos", "Projekte/2026/Japan Film", "Projekte/2026/Japan Film"},
        {ID::ssd, "Fotos", "bibliothek/2026", "bibliothek/2026"},
        {ID::ssd, "Fotos", "2026/Japan", "2026/Japan"},
        {ID::ssd, "Fotos", "", ""},
        {ID::kelvast, "Fotos", "2026/Japan", "Fotos/2026/Japan"},
        {ID::kelvast, "Fotos", "2026-05/Japan", "Fotos/2026-05/Japan"},
        {ID::kelvast, "Fotos", "2026_05_17", "Fotos/2026_05_17"},
        {ID::kelvast, "Fotos", "Ohne Jahr/Alpen", "Fotos/Ohne Jahr/Alpen"},
        {ID::kelvast, "Fotos", "ohne Jahr/Alpen", "ohne Jahr/Alpen"},
        {ID::kelvast, "Fotos", "Japan/2026", "Japan/2026"},
        {ID::kelvast, "Fotos", "2026 Japan/x", "2026 Japan/x"},
        {ID::kelvast, "Fotos", "1989/x", "1989/x"},
        {ID::kelvast, "Fotos", "Bibliothek/2026", "Bibliothek/2026"},
        {ID::kelvast, "Fotos", "", ""},
        {ID::davinci, "Fotos", "2026/Japan", "2026/Japan"},
        {ID::davinci, "Fotos", "Bibliothek/2026", "Bibliothek/2026"},
        {ID::lightroom, "Fotos", "2026/Japan", "2026/Japan"},
        {ID::lightroom, "Fotos", "Bibliothek/2026", "Bibliothek/2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeLayout(c.id, QString::fromUtf8(c.library)).resolve(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.resolved))
            << toString(c.id).toStdString() << " " << c.path;
}

TEST(OrganizeLayoutTest, ResidueAndParallelLibrary)
{
    const struct {
        const char* library;
        const char* path;
        bool residue;
    } cases[] = {
        {"Fotos", "BIBLIOTHEK/2024", true},
        {"Fotos", "Bibliothek", true},
        {"Fotos", "bibliothek/x/y", true},
        {"Fotos", "Bibliotheken", false},
        {"Fotos", "Fotos/Bibliothek", false},
        {"Fotos", "", false},
        {"Bibliothek", "Bibliothek/2024", false},
        {"Bibliothek", "BIBLIOTHEK", false},
        {"bibliothek/Fotos", "Bibliothek/2024", false},
        {"BIBLIOTHEK/Fotos", "bibliothek", false},
        {"Bibliotheken", "Bibliothek/2024", true},
    };
    for (const auto& c : cases)
        for (const ID id : OrganizeTemplate::allIds())
            EXPECT_EQ(OrganizeLayout(id, QString::fromUtf8(c.library)).isResidue(QString::fromUtf8(c.path)), c.residue)
                << c.library << " " << c.path;

    EXPECT_EQ(OrganizeLayout(ID::ssd, QStringLiteral("Bibliothek")).parallelLibrary(), std::nullopt);
    EXPECT_EQ(OrganizeLayout(ID::ssd, QStringLiteral("bibliothek/Fotos")).parallelLibrary(), std::nullopt);
    EXPECT_EQ(OrganizeLayout(ID::kelvast, QStringLiteral("Fotos")).parallelLibrary(), QStringLiteral("Bibliothek"));
    EXPECT_EQ(OrganizeLayout(ID::ssd, QStringLiteral("Bibliotheken")).parallelLibrary(), QStringLiteral("Bibliothek"));

    // The library folder "Bibliothek" itself: nothing is left out or redirected twice.
    const OrganizeLayout same(ID::ssd, QStringLiteral("Bibliothek"));
    EXPECT_EQ(same.resolve(QStringLiteral("Bibliothek/2026/Japan")), QStringLiteral("Bibliothek/2026/Japan"));
    EXPECT_EQ(same.folders().size(), 4);
    EXPECT_EQ(same.tree(), OrganizeTemplate::ssd().tree);
}
