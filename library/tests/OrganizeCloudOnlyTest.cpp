// Which organize group a OneDrive path belongs to, and where a group of
// OneDrive-only files belongs in the library.

#include "library/OrganizeCloudOnly.h"

#include <gtest/gtest.h>

#include <optional>

using namespace kelvast;

namespace detail_OrganizeCloudOnlyTest {

std::optional<QString> text(const char* utf8)
{
    if (!utf8)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

QStringList texts(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result << QString::fromUtf8(item);
    return result;
}

} // namespace detail_OrganizeCloudOnlyTest

using namespace detail_OrganizeCloudOnlyTest;

TEST(OrganizeCloudOnlyTest, GroupOfAFileIsItsYearOrProjectFolder)
{
    struct Case {
        const char* path;
        const char* group;
    };
    const Case cases[] = {
        {"2024/Alpen/Tag 1/a.jpg", "2024/Alpen"},
        {"2024/Alpen/a.jpg", "2024/Alpen"},
        {"2024/Import/Alpen/a.jpg", "2024/Import/Alpen"},
        {"2024/ _Unsortiert /Reise/a.jpg", "2024/ _Unsortiert /Reise"},
        {"2024/Reisen/Island/Tag 2/b.mp4", "2024/Reisen/Island"},
        {"Projekte/Kunde/Kampagne/x.mov", "Projekte/Kunde/Kampagne"},
        {"PROJEKTE/Kunde/Kampagne/Schnitt/x.mov", "PROJEKTE/Kunde/Kampagne"},
        {"//2024//Alpen//a.jpg", "2024/Alpen"},
        // Not deep enough: the file itself is never a group folder.
        {"2024/a.jpg", nullptr},
        {"2024/Import/a.jpg", nullptr},
        {"Projekte/Kunde/x.mov", nullptr},
        // Not a year or project folder.
        {"Fotos/Alpen/a.jpg", nullptr},
        {"1899/Alpen/a.jpg", nullptr},
        {"2101/Alpen/a.jpg", nullptr},
        {"２０２４/Alpen/a.jpg", nullptr},
        {"a.jpg", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrganizeCloudOnly::group(QString::fromUtf8(c.path)), text(c.group)) << c.path;
}

TEST(OrganizeCloudOnlyTest, PlaceFollowsTheLibrarysOwnFolders)
{
    struct Case {
        const char* folder;
        QStringList files;
        QStringList library;
        const char* place;
    };
    const Case cases[] = {
        // The same folder by identity, as the library writes it.
        {"2023/Sommer", texts({"2023/Sommer/a.jpg"}), texts({"2022/Alpen", "2023/sommer"}), "2023/sommer"},
        {"2023/Cafe\u0301", texts({"2023/Cafe\u0301/a.jpg"}), texts({"2023/CAFÉ"}), "2023/CAFÉ"},
        // One folder of that cleaned name elsewhere.
        {"2024/Import/berge ", texts({"2024/Import/berge /a.jpg"}), texts({"2024/Berge", "2024/Meer"}), "2024/Berge"},
        // Two of them in one area: the one with the year among its first parts.
        {"2023/Sommer", texts({"2023/Sommer/a.jpg"}), texts({"2022/Sommer", "Archiv/2023/Sommer"}),
         "Archiv/2023/Sommer"},
        // Two in different areas: the one in the group's own area.
        {"2023/Sommer", texts({"2023/Sommer/a.jpg"}), texts({"Projekte/2023/Sommer", "2022/Sommer"}), "2022/Sommer"},
        // Undecided: proposed below its year, cleaned.
        {"2023/Sommer", texts({"2023/Sommer/a.jpg"}), texts({"2021/Sommer", "2022/Sommer"}), "2023/Sommer"},
        {"2023/ insel", texts({"2023/ insel/a.jpg"}), texts({}), "2023/Insel"},
        // Undecided, and the proposal is a library folder in another case.
        {"2023/Import/Sommer", texts({"2023/Import/Sommer/a.jpg"}), texts({"2023/sommer", "Archiv/2023/Sommer"}),
         "2023/sommer"},
        // Its files make it an editing project or material.
        {"2024/Werbefilm", texts({"2024/Werbefilm/Werbefilm.drp", "2024/Werbefilm/a.mov"}), texts({}),
         "Projekte/2024/Werbefilm"},
        {"2024/Looks", texts({"2024/Looks/a.cube", "2024/Looks/b.cube"}), texts({}), "Projekte/Material/Looks"},
        // A project folder keeps its place unless the projects area has it.
        {"Projekte/Kunde/Job", texts({"Projekte/Kunde/Job/x.mov"}), texts({"2024/Job"}), "Projekte/Kunde/Job"},
        {"Projekte/Kunde/Job", texts({"Projekte/Kunde/Job/x.mov"}), texts({"Projekte/2024/Job", "2024/Job"}),
         "Projekte/2024/Job"},
        {"Projekte/Kunde/Job", texts({}), texts({"Projekte/2024/Job", "Projekte/Kunde/Alt/Job"}),
         "Projekte/Kunde/Alt/Job"},
        // Too short to be a group.
        {"2024", texts({"2024/a.jpg"}), texts({"2024"}), nullptr},
        {"", texts({}), texts({}), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrganizeCloudOnly::place(QString::fromUtf8(c.folder), c.files, c.library), text(c.place)) << c.folder;
}

TEST(OrganizeCloudOnlyTest, OneReadingOfTheLibraryServesManyGroups)
{
    const OrganizeCloudOnly::LibraryGroups library(
        texts({"2022/Alpen", "2023/sommer", "2023/SOMMER", "Projekte/2024/Job", "2024/Berge", "Archiv/2023/Berge"}));
    struct Case {
        const char* folder;
        const char* place;
    };
    const Case cases[] = {
        // Of two library folders of one identity the first in the list.
        {"2023/Sommer", "2023/sommer"},
        // Two of that cleaned name: the one with the group's year.
        {"2024/Import/berge", "2024/Berge"},
        {"Projekte/Kunde/Job", "Projekte/2024/Job"},
        {"2021/Alpen", "2022/Alpen"},
        {"2023/Meer", "2023/Meer"},
        {"2023", nullptr},
    };
    // Asked again and in another order, the answers stay.
    for (int round = 0; round < 2; ++round)
        for (qsizetype i = 0; i < qsizetype(std::size(cases)); ++i) {
            const Case& c = cases[round == 0 ? i : qsizetype(std::size(cases)) - 1 - i];
            EXPECT_EQ(OrganizeCloudOnly::place(QString::fromUtf8(c.folder), {}, library), text(c.place)) << c.folder;
        }
}

TEST(OrganizeCloudOnlyTest, NoteNameAndRecord)
{
    EXPECT_EQ(OrganizeCloudOnly::noteName(), QStringLiteral("Nur in OneDrive.txt"));
    const OrganizeCloudOnly::Note note{QStringLiteral("2024/Alpen"), QStringLiteral("Bibliothek/2024/Alpen"),
                                       QStringLiteral("Bibliothek/Alt/Alpen"), 3, 300};
    OrganizeCloudOnly::Note placed = note;
    placed.from.reset();
    EXPECT_NE(note, placed);
    EXPECT_NE(qHash(note), qHash(placed));
    EXPECT_EQ(qHash(note), qHash(OrganizeCloudOnly::Note(note)));
}
