#include "library/OrganizeRelocation.h"
#include "library/AdventurePlanner.h"
#include "library/LogicalFolder.h"
#include "library/SmartCollection.h"

#include <gtest/gtest.h>

namespace kelvast {
namespace {

RelativePath rp(const char* text)
{
    return *RelativePath::make(QString::fromUtf8(text));
}

OrganizeRelocation relocation(std::initializer_list<std::pair<const char*, const char*>> moves)
{
    OrganizeRelocation r;
    for (const auto& [from, to] : moves)
        r.moves.append({QString::fromUtf8(from), QString::fromUtf8(to)});
    return r;
}

} // namespace

TEST(OrganizeRelocationTest, CarriesPathsThroughTheMovesInOrder)
{
    const OrganizeRelocation r = relocation({{"a", "b"}, {"b/x", "c"}, {"2026/Alp", "2026/Alpe"}});
    const struct {
        const char* path;
        const char* carried;
    } cases[] = {
        {"a/x", "c"}, // moved twice
        {"a/y", "b/y"}, // moved once
        {"ab/x", "ab/x"}, // a prefix that is no folder
        {"a", "b"}, // the source itself
        {"2026/Alpen/1.jpg", "2026/Alpen/1.jpg"},
        {"2026/Alp/1.jpg", "2026/Alpe/1.jpg"},
        {"A/x", "A/x"}, // case counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(r.path(QString::fromUtf8(c.path)), QString::fromUtf8(c.carried)) << c.path;

    // Canonically equivalent spellings are the same path.
    const OrganizeRelocation accents = relocation({{"M\xC3\xBCnchen", "Bayern/M\xC3\xBCnchen"}});
    EXPECT_EQ(accents.path(QStringLiteral("Mu\u0308nchen/a.jpg")), QString::fromUtf8("Bayern/M\xC3\xBCnchen/a.jpg"));
    // A carried text that does not normalise leaves the path value as it was.
    EXPECT_EQ(relocation({{"x", "/abs"}}).path(rp("x")), rp("x"));
    // Two items landing on one path are kept once, at the first position.
    EXPECT_EQ(relocation({{"a.jpg", "c.jpg"}, {"b.jpg", "c.jpg"}}).paths({rp("z.jpg"), rp("a.jpg"), rp("b.jpg")}),
              (QList<RelativePath>{rp("z.jpg"), rp("c.jpg")}));
}

TEST(OrganizeRelocationTest, TripFolderOfAPath)
{
    EXPECT_EQ(OrganizeRelocation::trip(QStringLiteral("2026/Alpen/Tag 1/a.jpg")), QStringLiteral("2026/Alpen"));
    EXPECT_EQ(OrganizeRelocation::trip(QStringLiteral("Reisen/Alpen")), QStringLiteral("Reisen"));
    EXPECT_EQ(OrganizeRelocation::trip(QStringLiteral("2026")), QStringLiteral("2026"));
    EXPECT_EQ(OrganizeRelocation::trip(QStringLiteral("0999/Alpen")), QStringLiteral("0999"));
    EXPECT_EQ(OrganizeRelocation::trip(QString()), QString());
}

TEST(OrganizeRelocationTest, ManualCollectionsFollowTheirItems)
{
    LogicalFolderList list;
    LogicalFolder follows = list.create(QStringLiteral("Folgt"), QStringLiteral("2026/Alpen"));
    list.add({rp("2026/Alpen/a.jpg"), rp("2026/Alpen/b.jpg"), rp("2025/Rom/c.jpg")}, follows.id);
    LogicalFolder split = list.create(QStringLiteral("Geteilt"), QStringLiteral("2026/Alpen"));
    list.add({rp("2026/Alpen/a.jpg"), rp("2026/Alpen/d.jpg")}, split.id);
    LogicalFolder loose = list.create(QStringLiteral("Ohne"), std::nullopt);
    list.add({rp("2026/Alpen/a.jpg")}, loose.id);
    const QSet<QUuid> imported{QUuid::createUuid()};
    list.importedFolders = imported;

    const OrganizeRelocation r = relocation({{"2026/Alpen/a.jpg", "2026/Berge/a.jpg"},
                                             {"2026/Alpen/b.jpg", "2026/Berge/a.jpg"},
                                             {"2026/Alpen/d.jpg", "2026/See/d.jpg"}});
    list.relocate(r);

    // Both items went to one other trip; the unmoved item outside the
    // adventure does not count. Two items landing on one path stay once.
    EXPECT_EQ(list.folders[0].adventureID, QStringLiteral("2026/Berge"));
    EXPECT_EQ(list.folders[0].items, (QList<RelativePath>{rp("2026/Berge/a.jpg"), rp("2025/Rom/c.jpg")}));
    // Items split over two trips: the adventure stays.
    EXPECT_EQ(list.folders[1].adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(list.folders[2].adventureID, std::nullopt);
    EXPECT_EQ(list.folders[2].items, QList<RelativePath>{rp("2026/Berge/a.jpg")});
    EXPECT_EQ(list.importedFolders, imported);

    // An empty relocation, or one with folder moves only, changes nothing.
    const LogicalFolderList before = list;
    OrganizeRelocation foldersOnly;
    foldersOnly.folders.append({QStringLiteral("2026/Berge"), QStringLiteral("2027/Berge")});
    list.relocate(foldersOnly);
    list.relocate(OrganizeRelocation{});
    EXPECT_EQ(list, before);
}

TEST(OrganizeRelocationTest, PlannedAdventuresMoveToTheirNewTripUnlessItIsPlanned)
{
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    PlannedAdventureList list(
        {PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), created, created, std::nullopt, true},
         PlannedAdventure{QStringLiteral("2026/Rom"), QStringLiteral("Rom"), created, {}, {}, false},
         PlannedAdventure{QStringLiteral("2026/See"), QStringLiteral("See"), created, {}, {}, false},
         PlannedAdventure{QStringLiteral("Reisen"), QStringLiteral("Reisen"), created, {}, {}, false}});
    list.relocate(relocation({{"2026/Alpen", "Reisen/2026/Alpen"}, {"2026/Rom", "2027/Rom/Tag"}}));
    QStringList folders;
    for (const PlannedAdventure& a : list.adventures)
        folders << a.folder;
    // "Reisen" is planned already, so the Alpen entry keeps its folder; Rom
    // is re-created at the end under its trip folder with all its fields.
    EXPECT_EQ(folders,
              (QStringList{QStringLiteral("2026/Alpen"), QStringLiteral("2026/See"), QStringLiteral("Reisen"),
                           QStringLiteral("2027/Rom")}));
    EXPECT_EQ(list.adventures.last().title, QStringLiteral("Rom"));
    EXPECT_EQ(list.adventures.last().created, created);
}

TEST(OrganizeRelocationTest, SmartCollectionsCarryAdventureRulesToTheTripFolder)
{
    SmartCollection first;
    first.id = QUuid::createUuid();
    first.name = QStringLiteral("Alpen");
    first.groups = {RuleGroup({CollectionRule::adventure(QStringLiteral("2026/Alpen/Tag 1")),
                               CollectionRule::camera(QStringLiteral("2026/Alpen"))}),
                    RuleGroup({CollectionRule::adventure(QStringLiteral("2025/Rom"))})};
    SmartCollection second;
    second.id = QUuid::createUuid();
    second.name = QStringLiteral("Rom");
    second.groups = {RuleGroup({CollectionRule::adventure(QStringLiteral("2025/Rom"))})};
    SmartCollectionList list;
    list.collections = {first, second};

    list.relocate(relocation({{"2026/Alpen", "2026/Alpen-Tirol"}}));
    ASSERT_EQ(list.collections.size(), 2);
    EXPECT_EQ(list.collections[0].id, first.id);
    EXPECT_EQ(list.collections[0].groups[0].anyOf[0], CollectionRule::adventure(QStringLiteral("2026/Alpen-Tirol")));
    EXPECT_EQ(list.collections[0].groups[0].anyOf[1], CollectionRule::camera(QStringLiteral("2026/Alpen")));
    EXPECT_EQ(list.collections[0].groups[1], first.groups[1]);
    EXPECT_EQ(list.collections[1], second);
}

} // namespace kelvast
