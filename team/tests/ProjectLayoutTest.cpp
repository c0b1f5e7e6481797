#include "team/ProjectLayout.h"

#include <gtest/gtest.h>

namespace kelvast::team {

TEST(ProjectLayout, RootIsNormalisedAndPathsJoin)
{
    EXPECT_EQ(ProjectLayout(QStringLiteral("/Team//Projekt/")).root(), QStringLiteral("Team/Projekt"));
    for (const char* empty : {"", "/", "//"}) {
        const ProjectLayout layout(QString::fromUtf8(empty));
        EXPECT_EQ(layout.root(), QString());
        EXPECT_EQ(layout.projectFile(), QStringLiteral(".kelvast/project.json"));
        EXPECT_EQ(layout.rawFolder({}), QStringLiteral("01 Roh"));
    }
    const ProjectLayout layout(QStringLiteral("Team/ Projekt"));
    EXPECT_EQ(layout.metadataFolder(), QStringLiteral("Team/ Projekt/.kelvast"));
    EXPECT_EQ(layout.postsFolder(), QStringLiteral("Team/ Projekt/.kelvast/posts"));
    EXPECT_EQ(layout.postFile(QUuid::fromString(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))),
              QStringLiteral("Team/ Projekt/.kelvast/posts/0F8FAD5B-D9CB-469F-A165-70867728950E.json"));
    EXPECT_EQ(layout.rawFolder(QStringLiteral("Alpen")), QStringLiteral("Team/ Projekt/01 Roh/Alpen"));
    EXPECT_EQ(layout.editedFolder(QStringLiteral("a/b")), QStringLiteral("Team/ Projekt/02 Bearbeitet/a/b"));
    EXPECT_EQ(layout.publishedFolder(QStringLiteral("x")), QStringLiteral("Team/ Projekt/03 Veröffentlicht/x"));
    EXPECT_EQ(layout.absolute({}), QStringLiteral("Team/ Projekt"));
    EXPECT_EQ(ProjectLayout::publishedFolderName.size(), 17);
    EXPECT_EQ(ProjectLayout::publishedFolderName.toUtf8().size(), 18);
    EXPECT_EQ(ProjectLayout(QStringLiteral("a//b")), ProjectLayout(QStringLiteral("a/b")));
}

TEST(ProjectLayout, Relative)
{
    const ProjectLayout layout(QStringLiteral("Team/Projekt"));
    EXPECT_EQ(layout.relative(QStringLiteral("Team/Projekt/01 Roh/Alpen/a.jpg")), QStringLiteral("01 Roh/Alpen/a.jpg"));
    EXPECT_EQ(layout.relative(QStringLiteral("Team/Projekte/x")), QStringLiteral("Team/Projekte/x"));
    EXPECT_EQ(layout.relative(QStringLiteral("Team/Projekt")), QStringLiteral("Team/Projekt"));
    EXPECT_EQ(layout.relative(QStringLiteral("team/projekt/x")), QStringLiteral("team/projekt/x"));
    EXPECT_EQ(ProjectLayout().relative(QStringLiteral("Team/Projekt/x")), QStringLiteral("Team/Projekt/x"));
}

TEST(ProjectLayout, FolderName)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QStringLiteral(" ..Sommer: Alpen?. "), QStringLiteral("Sommer- Alpen-")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a-b-c")},
        {QStringLiteral("\"*:<>?|"), QStringLiteral("-------")},
        {QStringLiteral("..."), QStringLiteral("Post")},
        {QString(), QStringLiteral("Post")},
        {QStringLiteral("Reel\t"), QStringLiteral("Reel-")},
        {QStringLiteral("\nReel"), QStringLiteral("-Reel")},
        {QStringLiteral("\u00A0Alpen\u00A0Tag\u00A0"), QStringLiteral("Alpen\u00A0Tag")},
        {QStringLiteral("Al\u200Bpen"), QStringLiteral("Al-pen")},
        {QStringLiteral("\u200B"), QStringLiteral("-")},
        // A flag is one character of two scalars and stays whole.
        {QStringLiteral("Reise \U0001F1E9\U0001F1EA"), QStringLiteral("Reise \U0001F1E9\U0001F1EA")},
        // "e" with a combining accent is one character and is not split.
        {QStringLiteral("Cafe\u0301."), QStringLiteral("Cafe\u0301")},
        // A format character inside a character replaces all of it.
        {QStringLiteral("x\U0001F469\u200D\U0001F4BB"), QStringLiteral("x-")},
        {QStringLiteral("  Gipfel  "), QStringLiteral("Gipfel")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProjectLayout::folderName(c.text), c.expected) << c.text.toStdString();
}

TEST(ProjectLayout, UniqueFolderName)
{
    EXPECT_EQ(
        ProjectLayout::uniqueFolderName(QStringLiteral("Reel"), {QStringLiteral("reel"), QStringLiteral("Reel (2)")}),
        QStringLiteral("Reel (3)"));
    EXPECT_EQ(ProjectLayout::uniqueFolderName(QStringLiteral("Reel"), {QStringLiteral("Reels")}),
              QStringLiteral("Reel"));
    EXPECT_EQ(ProjectLayout::uniqueFolderName(QStringLiteral("Ä?"), {QStringLiteral("ä-")}), QStringLiteral("Ä- (2)"));
    EXPECT_EQ(ProjectLayout::uniqueFolderName(QString(), {QStringLiteral("POST")}), QStringLiteral("Post (2)"));
}

TEST(ProjectLayout, LocalWorkFolder)
{
    const QString library = QStringLiteral("/home/anna/Bibliothek");
    const auto cases =
        std::initializer_list<std::tuple<std::optional<QString>, QString, QString, std::optional<QString>>>{
            {QStringLiteral("2026/Alpen"), QStringLiteral("Kunde A"), QStringLiteral("Gipfel: Sonnenaufgang"),
             library + QStringLiteral("/2026/Alpen/Team/Gipfel- Sonnenaufgang/")},
            {QStringLiteral("/2026/Alpen"), QStringLiteral("Kunde A"), QStringLiteral("Reel"), std::nullopt},
            {QStringLiteral("2026//Alpen"), QStringLiteral("Kunde A"), QStringLiteral("Reel"), std::nullopt},
            {QStringLiteral("../Alpen"), QStringLiteral("Kunde A"), QStringLiteral("Reel"), std::nullopt},
            {std::nullopt, QStringLiteral("Kunde A"), QStringLiteral("Reel"),
             library + QStringLiteral("/Team/Kunde A/Reel/")},
            {std::nullopt, QStringLiteral(".."), QStringLiteral(".."), library + QStringLiteral("/Team/Post/Post/")},
        };
    for (const auto& [adventure, project, post, expected] : cases)
        EXPECT_EQ(ProjectLayout::localWorkFolder(library, adventure, project, post), expected)
            << adventure.value_or(QStringLiteral("(keins)")).toStdString();
}

} // namespace kelvast::team
