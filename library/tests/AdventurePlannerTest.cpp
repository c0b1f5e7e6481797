#include "library/AdventurePlanner.h"
#include "library/LibraryDocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kelvast;

using PlanState = PlannedDirectory::State;

static void plannerTouch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(AdventurePlannerTest, FolderNames)
{
    EXPECT_EQ(AdventurePlanner::folderName(QStringLiteral("  Alpen: Tag 1/2 \n")), QStringLiteral("Alpen- Tag 1-2"));
    EXPECT_EQ(AdventurePlanner::folderName(QStringLiteral("..Rom. ")), QStringLiteral("Rom"));
    EXPECT_EQ(AdventurePlanner::folderName(QStringLiteral("a\\b")), QStringLiteral("a-b"));
    EXPECT_EQ(AdventurePlanner::folderName(QStringLiteral(" . . ")), QString());
    EXPECT_FALSE(AdventurePlanner::plan(QStringLiteral("..."), 2026, QHash<QString, ExistingPath>{}));
    EXPECT_FALSE(AdventurePlanner::plan(QStringLiteral("   "), 2026, QHash<QString, ExistingPath>{}));
    const auto plan = AdventurePlanner::plan(QStringLiteral(" Alpen: Tag 1/2 "), 2026, QHash<QString, ExistingPath>{});
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->folder, QStringLiteral("2026/Alpen- Tag 1-2"));
    EXPECT_EQ(plan->title, QStringLiteral("Alpen- Tag 1-2"));
}

TEST(AdventurePlannerTest, PlanAgainstAMap)
{
    struct Case {
        QHash<QString, ExistingPath> existing;
        QList<PlanState> states;
    };
    const Case cases[] = {
        {{}, {PlanState::create, PlanState::create, PlanState::create, PlanState::create}},
        {{{QStringLiteral("2026"), ExistingPath::directory}},
         {PlanState::exists, PlanState::create, PlanState::create, PlanState::create}},
        {{{QStringLiteral("2026/Alpen"), ExistingPath::file}},
         {PlanState::create, PlanState::blocked, PlanState::blocked, PlanState::blocked}},
        {{{QStringLiteral("2026"), ExistingPath::file}},
         {PlanState::blocked, PlanState::blocked, PlanState::blocked, PlanState::blocked}},
        {{{QStringLiteral("2026/Alpen/fotos"), ExistingPath::directory},
          {QStringLiteral("2026/Alpen/videos"), ExistingPath::file}},
         {PlanState::create, PlanState::create, PlanState::exists, PlanState::blocked}},
    };
    for (const Case& c : cases) {
        const auto plan = AdventurePlanner::plan(QStringLiteral("Alpen"), 2026, c.existing);
        ASSERT_TRUE(plan);
        QStringList paths;
        QList<PlanState> states;
        for (const PlannedDirectory& d : plan->directories) {
            paths << d.path;
            states << d.state;
        }
        EXPECT_EQ(paths,
                  (QStringList{QStringLiteral("2026"), QStringLiteral("2026/Alpen"), QStringLiteral("2026/Alpen/fotos"),
                               QStringLiteral("2026/Alpen/videos")}));
        EXPECT_EQ(states, c.states);
    }
}

TEST(AdventurePlannerTest, ExecuteNeverOverwrites)
{
    QTemporaryDir root;
    // Empty library: everything is created in order.
    auto plan = AdventurePlanner::plan(QStringLiteral("Alpen"), 2026, root.path());
    ASSERT_TRUE(plan);
    auto result = AdventurePlanner::execute(*plan, root.path() + QStringLiteral("/"));
    EXPECT_EQ(result.created,
              (QStringList{QStringLiteral("2026"), QStringLiteral("2026/Alpen"), QStringLiteral("2026/Alpen/fotos"),
                           QStringLiteral("2026/Alpen/videos")}));
    EXPECT_TRUE(result.skipped.isEmpty());
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("2026/Alpen/videos"))).isDir());

    // The year folder exists, a file is where the adventure folder would go.
    plannerTouch(root.filePath(QStringLiteral("2026/Rom")));
    plan = AdventurePlanner::plan(QStringLiteral("Rom"), 2026, root.path());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->directories[0].state, PlanState::exists);
    EXPECT_EQ(
        plan->blocked(),
        (QStringList{QStringLiteral("2026/Rom"), QStringLiteral("2026/Rom/fotos"), QStringLiteral("2026/Rom/videos")}));
    result = AdventurePlanner::execute(*plan, root.path());
    EXPECT_TRUE(result.created.isEmpty());
    EXPECT_EQ(result.skipped, plan->blocked());
    EXPECT_TRUE(QFileInfo(root.filePath(QStringLiteral("2026/Rom"))).isFile());

    // Stale plan: a folder and a file appeared after planning.
    plan = AdventurePlanner::plan(QStringLiteral("Nord"), 2026, root.path());
    QDir(root.path()).mkpath(QStringLiteral("2026/Nord"));
    plannerTouch(root.filePath(QStringLiteral("2026/Nord/fotos")));
    result = AdventurePlanner::execute(*plan, root.path());
    EXPECT_EQ(result.created, QStringList{QStringLiteral("2026/Nord/videos")});
    EXPECT_EQ(result.skipped, QStringList{QStringLiteral("2026/Nord/fotos")});
    QFile fotos(root.filePath(QStringLiteral("2026/Nord/fotos")));
    ASSERT_TRUE(fotos.open(QIODevice::ReadOnly));
    EXPECT_EQ(fotos.readAll(), QByteArray("x"));

    EXPECT_THROW(AdventurePlanner::execute(*plan, root.filePath(QStringLiteral("fehlt"))), AdventurePlannerError);
    EXPECT_THROW(AdventurePlanner::execute(*plan, root.filePath(QStringLiteral("2026/Rom"))), AdventurePlannerError);
}

TEST(AdventurePlannerTest, YearOfTheNewAdventure)
{
    const Calendar calendar = Calendar::utc();
    const QDateTime now = QDateTime(QDate(2026, 12, 31), QTime(23, 0), Qt::UTC);
    EXPECT_EQ((NewAdventure{QStringLiteral("x"), std::nullopt, std::nullopt, false}).year(now, calendar), 2026);
    EXPECT_EQ((NewAdventure{QStringLiteral("x"), now.addDays(2), std::nullopt, false}).year(now, calendar), 2027);
}

TEST(PlannedAdventureListTest, DocumentAndListOperations)
{
    const QDateTime created = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    PlannedAdventureList list;
    list.upsert(
        PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), created, created, std::nullopt, true});
    list.upsert(PlannedAdventure{QStringLiteral("2026/Rom"), QStringLiteral("Rom"), created, std::nullopt, std::nullopt,
                                 false});
    list.upsert(PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen neu"), created, std::nullopt,
                                 std::nullopt, false});
    EXPECT_EQ(list.adventures[0].title, QStringLiteral("Alpen neu"));
    EXPECT_EQ(PlannedAdventureList::fromJson(LibraryDocument::decode(LibraryDocument::encode(list.toJson()))), list);

    PlannedAdventureList other;
    other.adventures = {
        PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("anders"), created, {}, {}, false},
        PlannedAdventure{QStringLiteral("2025/Rom"), QStringLiteral("Rom"), created, {}, {}, false},
        PlannedAdventure{QStringLiteral("2025/Rom"), QStringLiteral("zweiter"), created, {}, {}, false}};
    const PlannedAdventureList merged = list.merged(other);
    ASSERT_EQ(merged.adventures.size(), 3);
    EXPECT_EQ(merged.adventures[0].title, QStringLiteral("Alpen neu"));
    EXPECT_EQ(merged.adventures[2].title, QStringLiteral("Rom"));
    PlannedAdventureList twice = merged;
    twice.adventures.push_back(twice.adventures[0]);
    twice.remove(QStringLiteral("2026/Alpen"));
    EXPECT_EQ(twice.adventures.size(), 2);

    const PlannedAdventureList old = PlannedAdventureList::fromJson(LibraryDocument::decode(R"({
      "setups": [{"folder": "2024/A", "title": "A", "teamProject": true},
                 {"folder": "2024/B"},
                 {"folder": "2024/C", "title": "C", "created": "2024-01-01T00:00:00.5Z", "team": false, "teamProject": true}]
    })"));
    ASSERT_EQ(old.adventures.size(), 2);
    EXPECT_TRUE(old.adventures[0].team);
    EXPECT_EQ(old.adventures[0].created, QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_FALSE(old.adventures[1].team);
    const Json written = old.adventures[0].toJson();
    EXPECT_TRUE(written["team"].get<bool>());
    EXPECT_FALSE(written.contains("teamProject"));
    EXPECT_TRUE(PlannedAdventureList::fromJson(
                    LibraryDocument::decode(R"({"adventures": [], "setups": [{"folder":"a","title":"a"}]})"))
                    .adventures.isEmpty());
    EXPECT_THROW(PlannedAdventureList::fromJson(LibraryDocument::decode(R"({"setups": {}})")), DecodingError);
    EXPECT_THROW(PlannedAdventureList::fromJson(LibraryDocument::decode(R"({"schemaVersion": "1"})")), DecodingError);
}

TEST(PlannedAdventureListTest, LoadTakesTheOlderFileOverOnlyWhileTheNewerDoesNotExist)
{
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'772'357'400, Qt::UTC);
    const PlannedAdventureList current(
        {PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), now, {}, {}, false}});
    const PlannedAdventureList older(
        {PlannedAdventure{QStringLiteral("2026/Alpen"), QStringLiteral("alt"), now, {}, {}, false},
         PlannedAdventure{QStringLiteral("2025/Rom"), QStringLiteral("Rom"), now, {}, {}, true}});
    enum class Newer { missing, readable, damaged };
    const struct {
        Newer newer;
        QStringList folders;
        QStringList titles;
    } cases[] = {
        {Newer::missing,
         {QStringLiteral("2026/Alpen"), QStringLiteral("2025/Rom")},
         {QStringLiteral("alt"), QStringLiteral("Rom")}},
        {Newer::readable, {QStringLiteral("2026/Alpen")}, {QStringLiteral("Alpen")}},
        {Newer::damaged, {}, {}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        LibraryDocument::save(older.toJson(), dir.filePath(PlannedAdventureList::legacyFileName()));
        if (c.newer == Newer::readable)
            current.save(dir.path());
        if (c.newer == Newer::damaged) {
            QFile file(dir.filePath(PlannedAdventureList::fileName()));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("{kaputt");
        }
        const PlannedAdventureList loaded = PlannedAdventureList::load(dir.path(), now);
        QStringList folders, titles;
        for (const PlannedAdventure& a : loaded.adventures) {
            folders << a.folder;
            titles << a.title;
        }
        EXPECT_EQ(folders, c.folders) << int(c.newer);
        EXPECT_EQ(titles, c.titles) << int(c.newer);
    }
}
