#include "core/UsageMode.h"

#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kelvast;

TEST(UsageModeTest, CasesCarryTheirTexts)
{
    struct Row {
        UsageMode mode;
        const char* raw;
        QString title;
        QString detail;
        const char* symbol;
        bool team;
        bool clients;
    };
    const Row rows[] = {
        {UsageMode::solo, "solo", QStringLiteral("Allein"),
         QStringLiteral("Du sicherst, wählst aus und postest selbst."), "person", false, false},
        {UsageMode::team, "team", QStringLiteral("Im Team"),
         QStringLiteral("Ihr teilt Material, verteilt Aufträge und nehmt ab."), "person.2", true, false},
        {UsageMode::soloClients, "soloClients", QStringLiteral("Allein für Kunden"),
         QStringLiteral("Du lieferst Projekte an Kunden ab."), "briefcase", false, true},
        {UsageMode::teamClients, "teamClients", QStringLiteral("Team für Kunden"),
         QStringLiteral("Ihr arbeitet zusammen an Projekten für Kunden."), "person.2.badge.gearshape", true, true},
        {UsageMode::backupOnly, "backupOnly", QStringLiteral("Nur sichern"),
         QStringLiteral("Karte rein, zweimal sichern, fertig. Ohne Aufträge."), "externaldrive.badge.checkmark", false,
         false},
    };
    ASSERT_EQ(std::size(rows), allUsageModes.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(allUsageModes[i], r.mode);
        EXPECT_EQ(toString(r.mode), QLatin1String(r.raw));
        EXPECT_EQ(usageModeFromString(QLatin1String(r.raw)), r.mode);
        EXPECT_EQ(title(r.mode), r.title);
        EXPECT_EQ(detail(r.mode), r.detail);
        EXPECT_EQ(symbol(r.mode), QLatin1String(r.symbol));
        EXPECT_EQ(isTeam(r.mode), r.team);
        EXPECT_EQ(forClients(r.mode), r.clients);
        EXPECT_EQ(profile(r.mode).mode, r.mode);
    }
    EXPECT_EQ(usageModeDefaultsKey(), QStringLiteral("usageMode"));
    EXPECT_EQ(standardUsageMode, UsageMode::solo);
}

TEST(UsageModeTest, StoredTextFallsBackToSolo)
{
    const std::pair<std::optional<QString>, UsageMode> cases[] = {
        {std::nullopt, UsageMode::solo},
        {QString(), UsageMode::solo},
        {QStringLiteral("Team"), UsageMode::solo},
        {QStringLiteral("team "), UsageMode::solo},
        {QStringLiteral("teamClients"), UsageMode::teamClients},
        {QStringLiteral("backupOnly"), UsageMode::backupOnly},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text.value_or(QStringLiteral("<absent>")).toStdString());
        EXPECT_EQ(usageModeFromStored(text), expected);
    }
    EXPECT_FALSE(usageModeFromString(QStringLiteral("Solo")));
}

TEST(UsageModeTest, WorkspaceTextsAndStoredForm)
{
    EXPECT_EQ(toString(Workspace::secure), QStringLiteral("secure"));
    EXPECT_EQ(toString(Workspace::marketing), QStringLiteral("marketing"));
    EXPECT_EQ(title(Workspace::secure), QStringLiteral("Medien"));
    EXPECT_EQ(title(Workspace::marketing), QStringLiteral("Social"));
    EXPECT_EQ(symbol(Workspace::secure), QStringLiteral("photo.on.rectangle.angled"));
    EXPECT_EQ(symbol(Workspace::marketing), QStringLiteral("megaphone"));
    EXPECT_EQ(detail(Workspace::secure), QStringLiteral("Karte sichern, Backup, Ordnen und deine Abenteuer."));
    EXPECT_EQ(detail(Workspace::marketing), QStringLiteral("Postplan, Aufträge, Marken und der Weg bis zum Post."));
    EXPECT_EQ(home(Workspace::secure), ModeProfile::SidebarEntry::today);
    EXPECT_EQ(home(Workspace::marketing), ModeProfile::SidebarEntry::postPlan);
    EXPECT_EQ(workspaceDefaultsKey(), QStringLiteral("workspace"));

    const std::pair<std::optional<QString>, Workspace> cases[] = {
        {QStringLiteral("secure"), Workspace::secure},
        {QStringLiteral("Marketing"), Workspace::secure},
        {std::nullopt, Workspace::secure},
        {QStringLiteral(""), Workspace::secure},
        {QStringLiteral("marketing"), Workspace::marketing},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(workspaceFromStored(text), expected) << text.value_or(QStringLiteral("<absent>")).toStdString();
    EXPECT_EQ(workspaceFromString(QStringLiteral("secure")), Workspace::secure);
    EXPECT_FALSE(workspaceFromString(QStringLiteral("Secure")));
}

TEST(UsageModeTest, ProfileTableForEveryMode)
{
    using A = ModeProfile::Area;
    using N = ModeProfile::NewItem;
    struct Row {
        UsageMode mode;
        std::set<A> areas;
        QString lastStation;
        qsizetype stationCount;
        QString adventure, adventures, newAdventure, publish, posted, postDate, dueQuestion;
        std::optional<QString> person, review, client;
        QList<Workspace> workspaces;
        QList<N> newItems;
        QString idle;
        QString firstFormat, lastFormat;
    };
    const QString adv = QStringLiteral("Abenteuer");
    const QString due = QStringLiteral("Bis wann soll es fertig sein?");
    const QString dueClient = QStringLiteral("Wann ist die Abgabe?");
    const QList<Workspace> both{Workspace::secure, Workspace::marketing};
    const QList<N> allNew{N::adventure, N::assignment, N::collection};
    const QString today = QStringLiteral("Heute öffnen");
    const Row rows[] = {
        {UsageMode::solo,
         {A::assignments, A::handoff, A::posting},
         QStringLiteral("Posten"),
         4,
         adv,
         adv,
         QStringLiteral("Neues Abenteuer"),
         QStringLiteral("Posten"),
         QStringLiteral("Gepostet"),
         QStringLiteral("Posttermin"),
         due,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         both,
         allNew,
         today,
         QStringLiteral("photo"),
         QStringLiteral("delivery")},
        {UsageMode::team,
         {A::assignments, A::handoff, A::posting, A::team},
         QStringLiteral("Posten"),
         4,
         adv,
         adv,
         QStringLiteral("Neues Abenteuer"),
         QStringLiteral("Posten"),
         QStringLiteral("Gepostet"),
         QStringLiteral("Posttermin"),
         due,
         QStringLiteral("Person"),
         QStringLiteral("Abnahme"),
         std::nullopt,
         both,
         allNew,
         today,
         QStringLiteral("photo"),
         QStringLiteral("delivery")},
        {UsageMode::soloClients,
         {A::assignments, A::handoff, A::posting, A::clients},
         QStringLiteral("Abgeben"),
         4,
         QStringLiteral("Projekt"),
         QStringLiteral("Projekte"),
         QStringLiteral("Neues Projekt"),
         QStringLiteral("Abgeben"),
         QStringLiteral("Abgegeben"),
         QStringLiteral("Abgabetermin"),
         dueClient,
         std::nullopt,
         std::nullopt,
         QStringLiteral("Kunde"),
         both,
         allNew,
         today,
         QStringLiteral("delivery"),
         QStringLiteral("stock")},
        {UsageMode::teamClients,
         {A::assignments, A::handoff, A::posting, A::team, A::clients},
         QStringLiteral("Abgeben"),
         4,
         QStringLiteral("Projekt"),
         QStringLiteral("Projekte"),
         QStringLiteral("Neues Projekt"),
         QStringLiteral("Abgeben"),
         QStringLiteral("Abgegeben"),
         QStringLiteral("Abgabetermin"),
         dueClient,
         QStringLiteral("Person"),
         QStringLiteral("Abnahme"),
         QStringLiteral("Kunde"),
         both,
         allNew,
         today,
         QStringLiteral("delivery"),
         QStringLiteral("stock")},
        {UsageMode::backupOnly,
         {},
         QStringLiteral("Sichern"),
         1,
         adv,
         adv,
         QStringLiteral("Neues Abenteuer"),
         QStringLiteral("Posten"),
         QStringLiteral("Gepostet"),
         QStringLiteral("Posttermin"),
         due,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {Workspace::secure},
         {N::adventure, N::collection},
         QStringLiteral("Sicherung ansehen"),
         QStringLiteral("photo"),
         QStringLiteral("delivery")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(toString(r.mode).toStdString());
        const ModeProfile p = ModeProfile::forMode(r.mode);
        EXPECT_EQ(p.mode, r.mode);
        EXPECT_EQ(p.areas, r.areas);
        ASSERT_EQ(p.stations.size(), r.stationCount);
        EXPECT_EQ(p.stations.first(), (ModeProfile::Station{1, QStringLiteral("Sichern")}));
        EXPECT_EQ(p.stations.last().stage, r.stationCount);
        EXPECT_EQ(p.stations.last().title, r.lastStation);
        EXPECT_EQ(p.words.adventure, r.adventure);
        EXPECT_EQ(p.words.adventures, r.adventures);
        EXPECT_EQ(p.words.newAdventure, r.newAdventure);
        EXPECT_EQ(p.words.publish, r.publish);
        EXPECT_EQ(p.words.posted, r.posted);
        EXPECT_EQ(p.words.postDate, r.postDate);
        EXPECT_EQ(p.words.dueQuestion, r.dueQuestion);
        EXPECT_EQ(p.words.person, r.person);
        EXPECT_EQ(p.words.review, r.review);
        EXPECT_EQ(p.words.client, r.client);
        EXPECT_EQ(p.words.summit, QStringLiteral("Fertig"));
        EXPECT_EQ(p.workspaces, r.workspaces);
        EXPECT_EQ(p.newItems, r.newItems);
        EXPECT_EQ(p.menuBarIdleTitle, r.idle);
        ASSERT_EQ(p.formatOrder.size(), 8);
        EXPECT_EQ(p.formatOrder.first(), r.firstFormat);
        EXPECT_EQ(p.formatOrder.last(), r.lastFormat);
        for (A area : allModeProfileAreas)
            EXPECT_EQ(p.shows(area), r.areas.count(area) != 0) << toString(area).toStdString();
        EXPECT_EQ(p.showsShotWishes(), r.mode != UsageMode::backupOnly);
    }
}

TEST(UsageModeTest, StationsAndFormatsInFull)
{
    const ModeProfile solo = ModeProfile::forMode(UsageMode::solo);
    const QList<ModeProfile::Station> stations{{1, QStringLiteral("Sichern")},
                                               {2, QStringLiteral("Auswählen")},
                                               {3, QStringLiteral("Übergeben")},
                                               {4, QStringLiteral("Posten")}};
    EXPECT_EQ(solo.stations, stations);
    EXPECT_EQ(solo.formatOrder.join(QLatin1Char(',')),
              QStringLiteral("photo,carousel,reel,story,youtube,podcast,stock,delivery"));
    EXPECT_EQ(ModeProfile::forMode(UsageMode::teamClients).formatOrder.join(QLatin1Char(',')),
              QStringLiteral("delivery,photo,carousel,reel,story,youtube,podcast,stock"));
}

TEST(UsageModeTest, WorkspacesAndSidebarFollowTheProfile)
{
    using E = ModeProfile::SidebarEntry;
    const QList<E> secureEntries{E::today, E::organize, E::adventures, E::collections};
    const QList<E> marketingEntries{E::postPlan, E::assignments, E::brands, E::projects};

    const ModeProfile backup = ModeProfile::forMode(UsageMode::backupOnly);
    EXPECT_EQ(backup.workspace(Workspace::marketing), Workspace::secure);
    EXPECT_EQ(backup.workspace(Workspace::secure), Workspace::secure);
    EXPECT_EQ(backup.sidebar(Workspace::marketing), secureEntries);

    const ModeProfile teamClients = ModeProfile::forMode(UsageMode::teamClients);
    EXPECT_EQ(teamClients.workspace(Workspace::marketing), Workspace::marketing);
    EXPECT_EQ(teamClients.sidebar(Workspace::marketing), marketingEntries);
    EXPECT_EQ(teamClients.sidebar(Workspace::marketing).first(), home(Workspace::marketing));
    EXPECT_EQ(teamClients.sidebar(Workspace::secure), secureEntries);

    for (E entry : marketingEntries)
        EXPECT_EQ(workspaces(entry), std::set<Workspace>{Workspace::marketing});
    for (E entry : secureEntries)
        EXPECT_EQ(workspaces(entry), std::set<Workspace>{Workspace::secure});
}

TEST(UsageModeTest, RawValuesOfProfileEnumerationsRoundTrip)
{
    using E = ModeProfile::SidebarEntry;
    const std::pair<E, const char*> entries[] = {
        {E::today, "today"},           {E::organize, "organize"},      {E::assignments, "assignments"},
        {E::postPlan, "postPlan"},     {E::brands, "brands"},          {E::projects, "projects"},
        {E::adventures, "adventures"}, {E::collections, "collections"}};
    for (const auto& [entry, raw] : entries) {
        EXPECT_EQ(toString(entry), QLatin1String(raw));
        EXPECT_EQ(sidebarEntryFromString(QLatin1String(raw)), entry);
    }
    for (ModeProfile::Area area : allModeProfileAreas)
        EXPECT_EQ(modeProfileAreaFromString(toString(area)), area);
    EXPECT_EQ(toString(ModeProfile::Area::handoff), QStringLiteral("handoff"));
    EXPECT_EQ(newItemFromString(QStringLiteral("assignment")), ModeProfile::NewItem::assignment);
    EXPECT_FALSE(newItemFromString(QStringLiteral("Assignment")));
}

TEST(UsageModeTest, ProfilesCompareAndHashByValue)
{
    EXPECT_EQ(ModeProfile::forMode(UsageMode::team), ModeProfile::forMode(UsageMode::team));
    EXPECT_EQ(qHash(ModeProfile::forMode(UsageMode::team)), qHash(ModeProfile::forMode(UsageMode::team)));
    const ModeProfile solo = ModeProfile::forMode(UsageMode::solo);
    const ModeProfile team = ModeProfile::forMode(UsageMode::team);
    EXPECT_NE(solo, team);
    EXPECT_NE(solo.areas, team.areas);
    EXPECT_NE(solo.words, team.words);
    EXPECT_NE(qHash(solo), qHash(team));
    // An absent word and an empty one are different values.
    ModeProfile::Words emptyPerson = solo.words;
    emptyPerson.person = QString();
    EXPECT_NE(emptyPerson, solo.words);
    EXPECT_NE(qHash(emptyPerson), qHash(solo.words));
}

struct UsageModeDefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    platform::Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(UsageModeDefaultsTest, ModeAndWorkspaceRoundTripAndFallBack)
{
    EXPECT_EQ(readUsageMode(defaults), UsageMode::solo);
    EXPECT_EQ(readWorkspace(defaults), Workspace::secure);
    for (UsageMode mode : allUsageModes) {
        writeUsageMode(defaults, mode);
        EXPECT_EQ(defaults.string(QStringLiteral("usageMode")), toString(mode));
        EXPECT_EQ(readUsageMode(defaults), mode);
    }
    writeWorkspace(defaults, Workspace::marketing);
    EXPECT_EQ(defaults.string(QStringLiteral("workspace")), QStringLiteral("marketing"));
    EXPECT_EQ(readWorkspace(defaults), Workspace::marketing);

    // Values of another type or with unknown texts fall back.
    defaults.setInteger(QStringLiteral("usageMode"), 1);
    defaults.setData(QStringLiteral("workspace"), QByteArray("marketing"));
    EXPECT_EQ(readUsageMode(defaults), UsageMode::solo);
    EXPECT_EQ(readWorkspace(defaults), Workspace::secure);
    defaults.setString(QStringLiteral("usageMode"), QStringLiteral("TEAM"));
    EXPECT_EQ(readUsageMode(defaults), UsageMode::solo);
}
