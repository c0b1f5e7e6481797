#include "core/WorkSetup.h"

#include "core/Json.h"
#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kelvast;

TEST(WorkSetupTest, WhoAndKindTexts)
{
    EXPECT_EQ(toString(WorkSetup::Who::alone), QStringLiteral("alone"));
    EXPECT_EQ(title(WorkSetup::Who::alone), QStringLiteral("Ich allein"));
    EXPECT_EQ(title(WorkSetup::Who::team), QStringLiteral("Mit Team"));
    EXPECT_EQ(title(WorkSetup::Who::both), QStringLiteral("Beides"));
    EXPECT_EQ(detail(WorkSetup::Who::both),
              QStringLiteral("Privat allein, für die Arbeit im Team. Jedes mit eigener Sicht."));
    EXPECT_EQ(detail(WorkSetup::Who::team), QStringLiteral("Ihr teilt Material, verteilt Aufträge und nehmt ab."));
    EXPECT_EQ(symbol(WorkSetup::Who::both), QStringLiteral("person.and.person"));
    EXPECT_EQ(symbols(WorkSetup::Who::both),
              (QStringList{QStringLiteral("person.crop.circle"), QStringLiteral("building.2")}));
    EXPECT_EQ(symbols(WorkSetup::Who::team), QStringList{QStringLiteral("person.2")});
    EXPECT_FALSE(involvesTeam(WorkSetup::Who::alone));
    EXPECT_TRUE(involvesTeam(WorkSetup::Who::team));
    EXPECT_TRUE(involvesTeam(WorkSetup::Who::both));

    const std::tuple<WorkSetup::Kind, const char*, QString, QString, const char*> kinds[] = {
        {WorkSetup::Kind::socialMedia, "socialMedia", QStringLiteral("Social Media"),
         QStringLiteral("Posts, Reels und Stories planen und posten"), "paperplane"},
        {WorkSetup::Kind::clients, "clients", QStringLiteral("Kundenaufträge"),
         QStringLiteral("Shootings für Kunden, Abgabe zum Termin"), "briefcase"},
        {WorkSetup::Kind::stock, "stock", QStringLiteral("Stock"),
         QStringLiteral("Bilder für Plattformen wie Unsplash"), "photo.stack"},
        {WorkSetup::Kind::podcast, "podcast", QStringLiteral("Podcast"), QStringLiteral("Folgen, Cover und Clips"),
         "mic"},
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
        {{WorkSetup::Who::alone, {WorkSetup::Kind::clients, WorkSetup::Kind::stock}, false}, UsageMode::soloClients},
        {{WorkSetup::Who::team, {}, false}, UsageMode::team},
        {{WorkSetup::Who::both, {WorkSetup::Kind::socialMedia, WorkSetup::Kind::podcast}, false}, UsageMode::team},
        {{WorkSetup::Who::both, {WorkSetup::Kind::clients}, false}, UsageMode::teamClients},
        {{WorkSetup::Who::team, {WorkSetup::Kind::clients}, true}, UsageMode::backupOnly},
    };
    for (const auto& [setup, mode] : cases)
        EXPECT_EQ(setup.mode(), mode) << setup.summary().toStdString();

    for (UsageMode mode : allUsageModes)
        EXPECT_EQ(WorkSetup::forMode(mode).mode(), mode) << toString(mode).toStdString();
    EXPECT_EQ(WorkSetup::forMode(UsageMode::teamClients),
              (WorkSetup{WorkSetup::Who::team, {WorkSetup::Kind::clients}, false}));
    EXPECT_EQ(WorkSetup::forMode(UsageMode::backupOnly), (WorkSetup{WorkSetup::Who::alone, {}, true}));
}

TEST(WorkSetupTest, Summary)
{
    const std::tuple<WorkSetup, QString> cases[] = {
        {WorkSetup::standard(), QStringLiteral("Allein · Social Media")},
        {{WorkSetup::Who::both, {WorkSetup::Kind::podcast, WorkSetup::Kind::clients}, false},
         QStringLiteral("Allein und im Team · Kundenaufträge, Podcast")},
        {{WorkSetup::Who::team, {}, false}, QStringLiteral("Im Team")},
        {{WorkSetup::Who::team, {WorkSetup::Kind::clients}, true}, QStringLiteral("Nur sichern")},
        {{WorkSetup::Who::alone,
          {WorkSetup::Kind::stock, WorkSetup::Kind::socialMedia, WorkSetup::Kind::podcast, WorkSetup::Kind::clients},
          false},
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
    setup.toggle(WorkSetup::Kind::clients);
    EXPECT_EQ(setup.kinds, (std::set<WorkSetup::Kind>{WorkSetup::Kind::socialMedia, WorkSetup::Kind::clients}));
    EXPECT_EQ(setup.mode(), UsageMode::soloClients);
    setup.toggle(WorkSetup::Kind::clients);
    EXPECT_EQ(setup.mode(), UsageMode::solo);

    WorkSetup backup{WorkSetup::Who::team, {WorkSetup::Kind::clients}, true};
    EXPECT_FALSE(backup.involvesTeam());
    EXPECT_EQ(backup.mode(), UsageMode::backupOnly);
    backup.backupOnly = false; // clearing it restores the earlier mode
    EXPECT_EQ(backup.mode(), UsageMode::teamClients);
    EXPECT_TRUE(backup.involvesTeam());

    WorkSetup toggled{WorkSetup::Who::alone, {}, true};
    toggled.toggle(WorkSetup::Kind::stock);
    EXPECT_FALSE(toggled.backupOnly);
    EXPECT_EQ(toggled.mode(), UsageMode::solo);

    WorkSetup chosen{WorkSetup::Who::alone, {}, true};
    chosen.choose(WorkSetup::Who::both);
    EXPECT_FALSE(chosen.backupOnly);
    EXPECT_EQ(chosen.mode(), UsageMode::team);
}

TEST(WorkSetupTest, StoredFormRoundTrips)
{
    const WorkSetup setups[] = {
        WorkSetup::standard(),
        {WorkSetup::Who::both, {WorkSetup::Kind::podcast, WorkSetup::Kind::clients, WorkSetup::Kind::stock}, false},
        {WorkSetup::Who::team, {}, true}};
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
        EXPECT_EQ(WorkSetup::fromStored(data, UsageMode::teamClients),
                  (WorkSetup{WorkSetup::Who::team, {WorkSetup::Kind::clients}, false}));
    }
    EXPECT_EQ(WorkSetup::fromStored(std::nullopt, std::nullopt), WorkSetup::standard());
    EXPECT_EQ(WorkSetup::fromStored(std::nullopt, UsageMode::teamClients),
              (WorkSetup{WorkSetup::Who::team, {WorkSetup::Kind::clients}, false}));

    // Key order, duplicates and extra keys do not matter.
    EXPECT_EQ(WorkSetup::decode(R"({"backupOnly":true,"extra":1,"kinds":["stock","stock"],"who":"both"})"),
              (WorkSetup{WorkSetup::Who::both, {WorkSetup::Kind::stock}, true}));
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

    const WorkSetup setup{WorkSetup::Who::both, {WorkSetup::Kind::podcast}, false};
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
