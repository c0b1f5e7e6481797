#include "library/OrganizeLibrary.h"

#include <gtest/gtest.h>

using namespace kelvast;
using OrganizeLibrary::Folder;
using OrganizeLibrary::Inventory;
using OrganizeLibrary::Role;

namespace detail_OrganizeLibraryTest {

Folder folderOf(const Inventory& inventory, const char* path)
{
    return inventory.folders.value(QString::fromUtf8(path), Folder(QStringLiteral("<missing>")));
}

QStringList pathsOf(const QList<Folder>& folders)
{
    QStringList result;
    for (const Folder& folder : folders)
        result << folder.path;
    return result;
}

} // namespace detail_OrganizeLibraryTest

using namespace detail_OrganizeLibraryTest;

TEST(OrganizeLibraryTest, FilesCountInTheirFourTopAncestors)
{
    Inventory inventory;
    inventory.add(QStringLiteral("2024/Alpen/IMG_1.CR3"), 30'000'000, OrganizeKind::rawPhoto);
    inventory.add(QStringLiteral("Notiz.txt"), 10, OrganizeKind::document);
    EXPECT_EQ(inventory.folders.size(), 2);
    Folder expected(QStringLiteral("2024"));
    expected.files = 1;
    expected.bytes = 30'000'000;
    expected.photos = 1;
    expected.raws = 1;
    EXPECT_EQ(folderOf(inventory, "2024"), expected);
    expected.path = QStringLiteral("2024/Alpen");
    EXPECT_EQ(folderOf(inventory, "2024/Alpen"), expected);
    EXPECT_EQ(folderOf(inventory, "2024/Alpen").name(), QStringLiteral("Alpen"));

    Inventory deep;
    deep.add(QStringLiteral("a/b/c/d/e/f/Projekt.drp"), 5, OrganizeKind::davinciProject);
    EXPECT_EQ(deep.folders.size(), 4);
    for (const Folder& folder : deep.folders) {
        EXPECT_EQ(folder.files, 1) << qPrintable(folder.path);
        EXPECT_EQ(folder.markers, 0) << qPrintable(folder.path);
    }
    EXPECT_TRUE(deep.folders.contains(QStringLiteral("a/b/c/d")));
}

TEST(OrganizeLibraryTest, MarkersAndMaterial)
{
    Inventory inventory;
    inventory.add(QStringLiteral("2024/Film/Schnitt.drp"), 5, OrganizeKind::davinciProject);
    EXPECT_EQ(folderOf(inventory, "2024/Film").markers, 1);
    EXPECT_EQ(folderOf(inventory, "2024").markers, 0);
    inventory.add(QStringLiteral("2024/Film/Resolve Projects"));
    EXPECT_EQ(folderOf(inventory, "2024/Film").markers, 2);
    inventory.add(QStringLiteral("a/b/c/d/Resolve Projects"));
    EXPECT_FALSE(inventory.folders.contains(QStringLiteral("a/b/c/d")));
    inventory.add(QStringLiteral("x/y/RESOLVE DISK DATABASE"));
    EXPECT_EQ(folderOf(inventory, "x").markers, 0);
    EXPECT_EQ(folderOf(inventory, "x/y").markers, 1);

    struct Case {
        const char* file;
        std::optional<OrganizeKind> kind;
        int material;
        int markers;
    };
    const Case cases[] = {
        {"M/song.wav", OrganizeKind::audio, 1, 0},    {"M/look.CUBE", std::nullopt, 1, 0},
        {"M/font.otf", OrganizeKind::other, 1, 0},    {"M/notes.txt", std::nullopt, 0, 0},
        {"M/edit.prproj", OrganizeKind::other, 0, 1}, {"M/archiv.dra", OrganizeKind::davinciArchive, 0, 1},
    };
    for (const Case& c : cases) {
        Inventory one;
        one.add(QString::fromUtf8(c.file), 1, c.kind);
        EXPECT_EQ(folderOf(one, "M").material, c.material) << c.file;
        EXPECT_EQ(folderOf(one, "M").markers, c.markers) << c.file;
    }
}

TEST(OrganizeLibraryTest, RecordingAFolderTwiceKeepsItsCounts)
{
    Inventory inventory;
    inventory.add(QStringLiteral("2024/Alpen/clip.mov"), 100, OrganizeKind::video);
    inventory.add(QStringLiteral("2024/Alpen"));
    inventory.add(QStringLiteral("2024/Alpen"));
    inventory.add(QStringLiteral("a/b/c/d/e"));
    EXPECT_EQ(inventory.folders.size(), 2);
    EXPECT_EQ(folderOf(inventory, "2024/Alpen").videos, 1);
    EXPECT_EQ(folderOf(inventory, "2024/Alpen").bytes, 100);
}

TEST(OrganizeLibraryTest, Roles)
{
    const auto add = [](Inventory& inventory, const QString& folder, int count, std::optional<OrganizeKind> kind,
                        const char* extension) {
        for (int i = 0; i < count; ++i)
            inventory.add(folder + QStringLiteral("/f%1.").arg(i) + QString::fromUtf8(extension), 1, kind);
    };
    Inventory inventory;
    inventory.add(QStringLiteral("DaVinci Resolve"));
    add(inventory, QStringLiteral("Reise"), 200, OrganizeKind::rawPhoto, "cr3");
    add(inventory, QStringLiteral("Reise"), 1, OrganizeKind::davinciProject, "drp");
    add(inventory, QStringLiteral("Film"), 1, OrganizeKind::davinciProject, "drp");
    add(inventory, QStringLiteral("Film"), 3, OrganizeKind::video, "mov");
    add(inventory, QStringLiteral("Sounds"), 4, OrganizeKind::audio, "wav");
    add(inventory, QStringLiteral("Sounds"), 6, OrganizeKind::video, "mov");
    add(inventory, QStringLiteral("Motion"), 20, OrganizeKind::video, "mov");
    add(inventory, QStringLiteral("Motion/LUTs"), 1, std::nullopt, "cube");
    add(inventory, QStringLiteral("Footage"), 20, OrganizeKind::video, "mov");
    add(inventory, QStringLiteral("Footage/Alpen"), 1, std::nullopt, "cube");
    add(inventory, QStringLiteral("Kram"), 7, OrganizeKind::other, "ttf");
    add(inventory, QStringLiteral("Kram"), 3, OrganizeKind::other, "cube");
    add(inventory, QStringLiteral("Halb"), 6, OrganizeKind::other, "ttf");
    add(inventory, QStringLiteral("Halb"), 4, OrganizeKind::document, "txt");
    add(inventory, QStringLiteral("  Musik "), 1, OrganizeKind::video, "mov");
    inventory.add(QStringLiteral("Leer"));

    const struct {
        const char* folder;
        Role role;
    } cases[] = {
        {"DaVinci Resolve", Role::project}, {"Reise", Role::adventure}, {"Film", Role::project},
        {"Sounds", Role::material},         {"Motion", Role::material}, {"Footage", Role::adventure},
        {"Kram", Role::material},           {"Halb", Role::adventure},  {"  Musik ", Role::material},
        {"Leer", Role::adventure},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrganizeLibrary::role(folderOf(inventory, c.folder), inventory), c.role) << c.folder;
}

TEST(OrganizeLibraryTest, NameTests)
{
    const struct {
        const char* name;
        bool container;
        bool untouchable;
        bool year;
    } cases[] = {
        {"_Import", true, false, false},
        {"__import", true, false, false},
        {" \tUnsortiert  ", true, false, false},
        {"Import 2024", false, false, false},
        {"Ohne Namen", true, false, false},
        {"Unsortiert\n", false, false, false},
        {".Trashes", false, true, false},
        {"$RECYCLE.BIN", false, true, false},
        {"_gsdata_", false, true, false},
        {"System Volume Information", false, true, false},
        {"Alpen", false, false, false},
        {"1900", false, false, true},
        {"2024", false, false, true},
        {"2100", false, false, true},
        {"1899", false, false, false},
        {"2101", false, false, false},
        {"2024 ", false, false, false},
        {"24", false, false, false},
        {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94", false, false, false},
    };
    for (const auto& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(OrganizeLibrary::isContainer(name), c.container) << c.name;
        EXPECT_EQ(OrganizeLibrary::isUntouchable(name), c.untouchable) << c.name;
        EXPECT_EQ(OrganizeLibrary::isYearFolder(name), c.year) << c.name;
    }
}

TEST(OrganizeLibraryTest, ChildrenInFinderOrderAndYearFoldersInPlainOrder)
{
    Inventory inventory;
    for (const char* path : {"2024/Tag 10", "2024/Tag 2", "2024/tag 2", "2024/Tag 2/Morgen", "2023", "2024", "Alpen",
                             "1999", "20245", "2024x/Tag 1"})
        inventory.add(QString::fromUtf8(path));
    EXPECT_EQ(pathsOf(OrganizeLibrary::children(QStringLiteral("2024"), inventory)),
              (QStringList{QStringLiteral("2024/Tag 2"), QStringLiteral("2024/tag 2"), QStringLiteral("2024/Tag 10")}));
    EXPECT_EQ(pathsOf(OrganizeLibrary::yearFolders(inventory)),
              (QStringList{QStringLiteral("1999"), QStringLiteral("2023"), QStringLiteral("2024")}));
    EXPECT_EQ(OrganizeLibrary::children(QStringLiteral("2024"), inventory).size(), 3);
    EXPECT_EQ(OrganizeLibrary::children(QString(), inventory).size(), 5);
}
