#include "core/WorkSetup.h"

#include "core/Json.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kelvast;
using Who = WorkSetup::Who;
using Kind = WorkSetup::Kind;

TEST(WorkSetupTest, WhoAndKindTexts)
{
    EXPECT_EQ(toString(Who::alone), QStringLiteral("alone"));
    EXPECT_EQ(title(Who::alone), QStringLiteral("Ich allein"));
    EXPECT_EQ(title(Who::team), QStringLiteral("Mit Team"));
    EXPECT_EQ(title(Who::both), QStringLiteral("Beides"));
    EXPECT_EQ(detail(Who::both), QStringLiteral("Privat allein, für die Arbeit im Team. Jedes mit eigener Sicht."));
    EXPECT_EQ(detail(Who::team), QStringLiteral("Ihr teilt Material, verteilt Aufträge und nehmt ab."));
    EXPECT_EQ(symbol(Who::both), QStringLiteral("person.and.person"));
    EXPECT_EQ(symbols(Who::both), (QStringList{QStringLiteral("person.crop.circle"), QStringLiteral("building.2")}));
    EXPECT_EQ(symbols(Who::team), QStringList{QStringLiteral("person.2")});
    EXPECT_FALSE(involvesTeam(Who::alone));
    EXPECT_TRUE(involvesTeam(Who::team));
    EXPECT_TRUE(involvesTeam(Who::both));

    const std::tuple<Kind, const char*, QString, QString, const char*> kinds[] = {
        {Kind::socialMedia, "socialMedia", QStringLiteral("Social Media"),
         QStringLiteral("Posts, Reels und Stories planen und posten"), "paperplane"},
        {Kind::clients, "clients", QStringLiteral("Kundenaufträge"),
         QStringLiteral("Shootings für Kunden, Abgabe zum Termin"), "briefcase"},
        {Kind::stock, "stock", QStringLiteral("Stock"), QStringLiteral("Bilder für Plattformen wie Unsplash"),
         "photo.stack"},
        {Kind::podcast, "podcast", QStringLiteral("Podcast"), QStringLiteral("Folgen, Cover und Clips"), "mic"},
    };
    for (const auto& [kind, raw, kindTitle, kindDetail, kindSymbol] : kinds) {
        EXPECT_EQ(toString(kind), QLatin1String(raw));
        EXPECT_EQ(workSetupKindFromString(QLatin1String(raw)), kind);
        EXPECT_EQ(title(kind), kindTitle);
        EXPECT_EQ(detail(kind), kindDetail);
        EXPECT_EQ(symbol(kind), QLatin1String(kindSymbol));
    }
}

TEST(WorkSetupTest, ModeOfASetup)
{
    const std::tuple<WorkSetup, UsageMode> cases[] = {
        {WorkSetup::standard(), UsageMode::solo},
        {{Who::alone, {Kind::clients, Kind::stock}, false}, UsageMode::soloClients},
        {{Who::team, {}, false}, UsageMode::team},
        {{Who::both, {Kind::socialMedia, Kind::podcast}, false}, UsageMode::team},
        {{Who::both, {Kind::clients}, false}, UsageMode::teamClients},
        {{Who::team, {Kind::clients}, true}, UsageMode::backupOnly},
    };
    for (const auto& [setup, mode] : cases)
        EXPECT_EQ(setup.mode(), mode) << setup.summary().toStdString();

    for (UsageMode mode : allUsageModes)
        EXPECT_EQ(WorkSetup::forMode(mode).mode(), mode) << toString(mode).toStdString();
    EXPECT_EQ(WorkSetup::forMode(UsageMode::teamClients), (WorkSetup{Who::team, {Kind::clients}, false}));
    EXPECT_EQ(WorkSetup::forMode(UsageMode::backupOnly), (WorkSetup{Who::alone, {}, true}));
}

TEST(WorkSetupTest, Summary)
{
    const std::tuple<WorkSetup, QString> cases[] = {
        {WorkSetup::standard(), QStringLiteral("Allein · Social Media")},
        {{Who::both, {Kind::podcast, Kind::clients}, false}, QStringLiteral("Allein und im Team · Kundenaufträge, Podcast")},
        {{Who::team, {}, false}, QStringLiteral("Im Team")},
        {{Who::team, {Kind::clients}, true}, QStringLiteral("Nur sichern")},
        {{Who::alone, {Kind::stock, Kind::socialMedia, Kind::podcast, Kind::clients}, false},
         QStringLiteral("Allein · Social Media, Kundenaufträge, Stock, Podcast")},
    };
    for (const auto& [setup, text] : cases)
        EXPECT_EQ(setup.summary(), text);
    // The separator is space, middle dot, space.
    EXPECT_TRUE(WorkSetup::standard().summary().contains(QString::fromUtf8(" \xC2\xB7 ")));
}

TEST(WorkSetupTest, ToggleAndChooseClearBackupOnly)
{
    WorkSetup setup = WorkSetup::standard();
    setup.toggle(Kind::clients);
    EXPECT_EQ(setup.kinds, (std::set<Kind>{Kind::socialMedia, Kind::clients}));
    EXPECT_EQ(setup.mode(), UsageMode::soloClients);
    setup.toggle(Kind::clients);
    EXPECT_EQ(setup.mode(), UsageMode::solo);

    WorkSetup backup{Who::team, {Kind::clients}, true};
    EXPECT_FALSE(backup.involvesTeam());
    EXPECT_EQ(backup.mode(), UsageMode::backupOnly);
    backup.backupOnly = false; // clearing it restores the earlier mode
    EXPECT_EQ(backup.mode(), UsageMode::teamClients);
    EXPECT_TRUE(backup.involvesTeam());

    WorkSetup toggled{Who::alone, {}, true};
    toggled.toggle(Kind::stock);
    EXPECT_FALSE(toggled.backupOnly);
    EXPECT_EQ(toggled.mode(), UsageMode::solo);

    WorkSetup chosen{Who::alone, {}, true};
    chosen.choose(Who::both);
    EXPECT_FALSE(chosen.backupOnly);
    EXPECT_EQ(chosen.mode(), UsageMode::team);
}

TEST(WorkSetupTest, StoredFormRoundTrips)
{
    const WorkSetup setups[] = {WorkSetup::standard(),
                                {Who::both, {Kind::podcast, Kind::clients, Kind::stock}, false},
                                {Who::team, {}, true}};
    for (const WorkSetup& setup : setups) {
        const auto data = setup.encoded();
        ASSERT_TRUE(data);
        EXPECT_EQ(WorkSetup::decode(*data), setup);
        EXPECT_EQ(WorkSetup::fromStored(data, UsageMode::backupOnly), setup);
        EXPECT_EQ(qHash(WorkSetup::decode(*data)), qHash(setup));
    }
    const Json standardForm = json::parse(*WorkSetup::standard().encoded());
    EXPECT_EQ(standardForm, Json::parse(R"({"who":"alone","kinds":["socialMedia"],"backupOnly":false})"));
}

TEST(WorkSetupTest, UnreadableDataFallsBack)
{
    const char* broken[] = {
        R"({"who":"alone","kinds":["socialMedia"]})",
        R"({"who":"alone","kinds":["socialMedia","video"],"backupOnly":false})",
        R"({"who":"solo","kinds":[],"backupOnly":false})",
        R"({"who":"alone","kinds":"socialMedia","backupOnly":false})",
        R"({"who":"alone","kinds":[1],"backupOnly":false})",
        R"({"who":"alone","kinds":[],"backupOnly":0})",
        R"({"who":null,"kinds":[],"backupOnly":false})",
        R"(["alone"])",
        "kein JSON",
        "",
    };
    for (const char* text : broken) {
        SCOPED_TRACE(text);
        const QByteArray data(text);
        EXPECT_THROW(WorkSetup::decode(data), DecodingError);
        EXPECT_EQ(WorkSetup::fromStored(data, std::nullopt), WorkSetup::standard());
        EXPECT_EQ(WorkSetup::fromStored(data, UsageMode::teamClients), (WorkSetup{Who::team, {Kind::clients}, false}));
    }
    EXPECT_EQ(WorkSetup::fromStored(std::nullopt, std::nullopt), WorkSetup::standard());
    EXPECT_EQ(WorkSetup::fromStored(std::nullopt, UsageMode::teamClients), (WorkSetup{Who::team, {Kind::clients}, false}));

    // Key order, duplicates and extra keys do not matter.
    EXPECT_EQ(WorkSetup::decode(R"({"backupOnly":true,"extra":1,"kinds":["stock","stock"],"who":"both"})"),
              (WorkSetup{Who::both, {Kind::stock}, true}));
}

struct WorkSetupDefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    platform::Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(WorkSetupDefaultsTest, ReadsWithTheStoredModeAsFallback)
{
    EXPECT_EQ(WorkSetup::defaultsKey(), QStringLiteral("workSetup"));
    EXPECT_EQ(WorkSetup::read(defaults), WorkSetup::standard());

    defaults.setString(QStringLiteral("usageMode"), QStringLiteral("teamClients"));
    EXPECT_EQ(WorkSetup::read(defaults), WorkSetup::forMode(UsageMode::teamClients));
    // An unknown mode text still counts as a stored mode: solo.
    defaults.setString(QStringLiteral("usageMode"), QStringLiteral("Profi"));
    EXPECT_EQ(WorkSetup::read(defaults), WorkSetup::forMode(UsageMode::solo));

    const WorkSetup setup{Who::both, {Kind::podcast}, false};
    setup.write(defaults);
    ASSERT_TRUE(defaults.data(QStringLiteral("workSetup")));
    EXPECT_EQ(WorkSetup::read(defaults), setup);
    // Writing the setup leaves the stored mode alone.
    EXPECT_EQ(defaults.string(QStringLiteral("usageMode")), QStringLiteral("Profi"));
    ASSERT_TRUE(defaults.sync());
    platform::Defaults reopened(defaults.filePath());
    EXPECT_EQ(WorkSetup::read(reopened), setup);

    // The same JSON stored as a text is not the stored data.
    defaults.setString(QStringLiteral("workSetup"), QString::fromUtf8(*setup.encoded()));
    defaults.remove(QStringLiteral("usageMode"));
    EXPECT_EQ(WorkSetup::read(defaults), WorkSetup::standard());
}
