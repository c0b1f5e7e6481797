#include "sync/CloudRouting.h"

#include "SyncTestSupport.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kelvast;
using kelvast::synctest::fp;
using kelvast::synctest::listing;
using kelvast::synctest::path;

TEST(CloudRoutingTest, StandardRoutingSendsEverythingToPersonal)
{
    const CloudRouting routing = CloudRouting::standard();
    EXPECT_EQ(routing.realms(path("2026/Alpen/a.jpg"), {}), RealmSet{Realm::personal});
    EXPECT_EQ(routing.sentence(), QStringLiteral("Alles nach Privat."));
    EXPECT_EQ(CloudRouting::defaultsKey, QStringLiteral("cloudRouting"));

    const CloudRouting empty{{}, {}};
    EXPECT_EQ(empty.realms(path("2026/Alpen/a.jpg"), {}), RealmSet{Realm::personal});
    EXPECT_EQ(empty.realmsOfAdventure(QStringLiteral("2026/Alpen")), RealmSet{Realm::personal});
    EXPECT_EQ(empty.sentence(), QStringLiteral("Alles nach Privat."));
}

TEST(CloudRoutingTest, RealmsOfFilesTable)
{
    CloudRouting routing = CloudRouting::standard();
    routing.setAdventure(QStringLiteral("2026/Alpen"), RealmSet{Realm::work});
    routing.setStarsToWork(4);
    routing.setAssignmentsToWork(true);
    CloudRouting::Context context;
    context.ratings = {
        {path("2026/Meer/vier.jpg"), 4}, {path("2026/Meer/fuenf.jpg"), 5}, {path("2026/Meer/drei.jpg"), 3}};
    context.assignmentMaterial = {path("2026/Meer/auftrag.jpg")};

    const RealmSet personal{Realm::personal};
    const RealmSet work{Realm::work};
    const RealmSet both{Realm::personal, Realm::work};
    struct Case {
        const char* path;
        RealmSet expected;
    };
    const Case cases[] = {
        {"2026/Alpen/a.jpg", work},
        {"2026/Alpen/Tag 1/a.jpg", work},
        {"2026/Alpengluehen/a.jpg", personal}, // the folder text must be equal
        {"2026/a.jpg", personal}, // directly in a year folder: no adventure
        {"2026/Meer/vier.jpg", both},
        {"2026/Meer/fuenf.jpg", both},
        {"2026/Meer/drei.jpg", personal},
        {"2026/Meer/ohne.jpg", personal},
        {"2026/Meer/auftrag.jpg", both},
    };
    for (const Case& c : cases)
        EXPECT_EQ(routing.realms(path(c.path), context), c.expected) << c.path;

    const Listing library = listing(
        {{"2026/Alpen/a.jpg", fp(1, "11")}, {"2026/Meer/vier.jpg", fp(2, "22")}, {"2026/Meer/drei.jpg", fp(3, "33")}});
    EXPECT_EQ(routing.part(library, Realm::work, context),
              listing({{"2026/Alpen/a.jpg", fp(1, "11")}, {"2026/Meer/vier.jpg", fp(2, "22")}}));
    EXPECT_TRUE(routing.goes(QStringLiteral("2026/Alpen"), Realm::work));
    EXPECT_FALSE(routing.goes(QStringLiteral("2026/Alpen"), Realm::personal));
}

TEST(CloudRoutingTest, ChangingTheRules)
{
    CloudRouting routing = CloudRouting::standard();
    routing.setStarsToWork(0);
    EXPECT_EQ(routing.starsToWork(), 1);
    routing.setStarsToWork(9);
    EXPECT_EQ(routing.starsToWork(), 5);
    EXPECT_EQ(routing.rules.size(), 1);
    routing.setStarsToWork(std::nullopt);
    EXPECT_FALSE(routing.starsToWork());
    EXPECT_TRUE(routing.rules.isEmpty());

    routing.setAdventure(QStringLiteral("2026/Alpen"), RealmSet{Realm::work});
    routing.setAdventure(QStringLiteral("2026/Alpen"), RealmSet{Realm::personal, Realm::work});
    EXPECT_EQ(routing.rules.size(), 1);
    EXPECT_EQ(routing.adventureRealms(QStringLiteral("2026/Alpen")), (RealmSet{Realm::personal, Realm::work}));
    routing.setAdventure(QStringLiteral("2026/Alpen"), RealmSet{});
    EXPECT_FALSE(routing.adventureRealms(QStringLiteral("2026/Alpen")));
    EXPECT_EQ(routing.realmsOfAdventure(QStringLiteral("2026/Alpen")), RealmSet{Realm::personal});

    // An assignments rule read from storage with other sides still goes when switched off.
    routing.rules.append(UploadRule{QUuid::createUuid(), UploadRule::Scope::assignments(), RealmSet{Realm::personal}});
    EXPECT_FALSE(routing.assignmentsToWork());
    routing.setAssignmentsToWork(false);
    EXPECT_TRUE(routing.rules.isEmpty());
}

TEST(CloudRoutingTest, Sentence)
{
    CloudRouting routing = CloudRouting::standard();
    routing.setAdventure(QStringLiteral("2026/Alpen"), RealmSet{Realm::personal, Realm::work});
    routing.setStarsToWork(4);
    routing.setAssignmentsToWork(true);
    EXPECT_EQ(routing.sentence(),
              QStringLiteral("Alles nach Privat, „Alpen“ nach Privat und Arbeit, Sterne ab 4 und "
                             "Material von Aufträgen auch nach Arbeit."));

    CloudRouting other{{Realm::work}, {}};
    other.rules.append(UploadRule{QUuid::createUuid(), UploadRule::Scope::adventure(QStringLiteral("2025/Meer/")),
                                  RealmSet{Realm::personal}});
    other.rules.append(
        UploadRule{QUuid::createUuid(), UploadRule::Scope::adventure(QStringLiteral("2025/Leer")), RealmSet{}});
    other.setAssignmentsToWork(true);
    EXPECT_EQ(other.sentence(),
              QStringLiteral("Alles nach Arbeit, „Meer“ nach Privat, Material von Aufträgen auch nach Arbeit."));
}

TEST(CloudRoutingTest, PlanUploadsOnlyTheRealmsPart)
{
    CloudRouting routing = CloudRouting::standard();
    routing.setAdventure(QStringLiteral("2026/Alpen"), RealmSet{Realm::work});
    const Listing library =
        listing({{"2026/Alpen/a.jpg", fp(1, "aaaaaaaaaa")}, {"2026/Meer/b.jpg", fp(2, "bbbbbbbbbb")}});
    const Listing workDrive = listing({{"2026/Alpen/a.jpg", fp(9, "9999999999")}, {"nur-dort.jpg", fp(3, "cccc")}});
    const SyncPlan plan = routing.plan(library, Realm::work, workDrive, {});
    ASSERT_EQ(plan.transfers.size(), 1);
    EXPECT_EQ(plan.transfers[0].destination, path("2026/Alpen/a (aaaaaaaa).jpg"));
    EXPECT_EQ(plan.downloadCount(), 0);
    EXPECT_EQ(routing.plan(library, Realm::personal, {}, {}).transfers.size(), 1);
}

TEST(CloudRoutingTest, StoredForm)
{
    CloudRouting routing{{Realm::personal, Realm::work}, {}};
    routing.setAdventure(QStringLiteral("2026/Alpen"), RealmSet{Realm::work});
    routing.setStarsToWork(3);
    routing.setAssignmentsToWork(true);
    EXPECT_EQ(CloudRouting::decoded(routing.encoded()), routing);

    const Json written = routing.toJson();
    EXPECT_EQ(written["defaultRealms"], Json::parse(R"(["personal","work"])"));
    EXPECT_EQ(written["rules"][0]["scope"], Json::parse(R"({"adventure":{"_0":"2026/Alpen"}})"));
    EXPECT_EQ(written["rules"][1]["scope"], Json::parse(R"({"starred":{"min":3}})"));
    EXPECT_EQ(written["rules"][2]["scope"], Json::parse(R"({"assignments":{}})"));
    EXPECT_EQ(written["rules"][0]["id"].get<QString>(), routing.rules[0].id.toString(QUuid::WithoutBraces).toUpper());

    // Unreadable rules are stepped over one by one.
    const QByteArray stored = R"({"rules":[
        {"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","scope":{"starred":{"min":4}},"realms":["work"]},
        {"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E60","scope":{"starred":{"min":4}},"realms":["team"]},
        {"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E61","scope":{"starred":{"min":4},"assignments":{}},"realms":["work"]},
        {"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E62","scope":{},"realms":["work"]},
        {"scope":{"assignments":{}},"realms":["work"]},
        {"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E63","scope":{"assignments":{}},"realms":["work"]}
    ]})";
    const CloudRouting read = CloudRouting::decoded(stored);
    EXPECT_EQ(read.defaultRealms, RealmSet{Realm::personal});
    ASSERT_EQ(read.rules.size(), 2);
    EXPECT_EQ(read.starsToWork(), 4);
    EXPECT_TRUE(read.assignmentsToWork());
    EXPECT_EQ(read.rules[0].id, QUuid::fromString(QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")));

    for (const char* bad :
         {R"({"defaultRealms":["personal"]})", R"({"defaultRealms":["team"],"rules":[]})", R"({"rules":{}})", "7"})
        EXPECT_THROW(CloudRouting::decoded(bad), DecodingError) << bad;
}

TEST(CloudRoutingTest, AnUnreadableStoredRoutingIsSetAside)
{
    QTemporaryDir dir;
    platform::Defaults defaults(dir.filePath(QStringLiteral("defaults.json")));
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1767225600, Qt::UTC);
    EXPECT_EQ(CloudRouting::load(defaults, now), CloudRouting::standard());

    CloudRouting routing = CloudRouting::standard();
    routing.setStarsToWork(5);
    CloudRouting::store(defaults, routing);
    EXPECT_EQ(CloudRouting::load(defaults, now), routing);

    const QByteArray damaged(R"({"defaultRealms":["privat"],"rules":[]})");
    defaults.setData(CloudRouting::defaultsKey, damaged);
    EXPECT_EQ(CloudRouting::load(defaults, now), CloudRouting::standard());
    EXPECT_EQ(defaults.data(QStringLiteral("cloudRouting.defekt-1767225600")), damaged);
    EXPECT_FALSE(defaults.contains(CloudRouting::defaultsKey));
}
