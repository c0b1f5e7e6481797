#include "core/SetupJourney.h"

#include "platform/Defaults.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace kelvast;

TEST(SetupJourneyTest, StepTexts)
{
    struct Row {
        SetupJourney::Step step;
        const char* raw;
        QString mark, title, question;
        bool social;
    };
    const Row rows[] = {
        {SetupJourney::Step::welcome, "welcome", QStringLiteral("Start"), QStringLiteral("So arbeitest du"),
         QStringLiteral("Willkommen bei Quorvel."), false},
        {SetupJourney::Step::account, "account", QStringLiteral("Konto"), QStringLiteral("Quorvel-Konto"),
         QStringLiteral("Melde dich bei Quorvel an."), false},
        {SetupJourney::Step::library, "library", QStringLiteral("Bibliothek"), QStringLiteral("Bibliothek"),
         QStringLiteral("Wo liegen deine Fotos?"), false},
        {SetupJourney::Step::card, "card", QStringLiteral("Karte"), QStringLiteral("Erste Karte sichern"),
         QStringLiteral("Sichere deine erste Karte."), false},
        {SetupJourney::Step::phone, "phone", QStringLiteral("iPhone"), QStringLiteral("iPhone koppeln"),
         QStringLiteral("Kopple dein iPhone."), true},
        {SetupJourney::Step::exports, "exports", QStringLiteral("Exporte"), QStringLiteral("Export-Ordner"),
         QStringLiteral("Wohin exportierst du?"), true},
        {SetupJourney::Step::brand, "brand", QStringLiteral("Marke"), QStringLiteral("Marke mit Instagram"),
         QStringLiteral("Für wen postest du?"), true},
        {SetupJourney::Step::claude, "claude", QStringLiteral("Claude"), QStringLiteral("Claude verbinden"),
         QStringLiteral("Verbinde Claude."), true},
        {SetupJourney::Step::postPlan, "postPlan", QStringLiteral("Postplan"), QStringLiteral("Erster Postplan"),
         QStringLiteral("Plan den ersten Post."), true},
    };
    ASSERT_EQ(std::size(rows), allSetupJourneySteps.size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.raw);
        EXPECT_EQ(allSetupJourneySteps[i], r.step);
        EXPECT_EQ(toString(r.step), QLatin1String(r.raw));
        EXPECT_EQ(setupJourneyStepFromString(QLatin1String(r.raw)), r.step);
        EXPECT_EQ(mark(r.step), r.mark);
        EXPECT_EQ(title(r.step), r.title);
        EXPECT_EQ(question(r.step), r.question);
        EXPECT_EQ(isSocial(r.step), r.social);
    }
}

TEST(SetupJourneyTest, FreshJourneys)
{
    const SetupJourney solo{UsageMode::solo, {}, {}};
    EXPECT_EQ(solo.steps().size(), 9);
    for (SetupJourney::Step step : solo.steps())
        EXPECT_EQ(solo.state(step), SetupJourney::State::open);
    EXPECT_EQ(solo.open(), solo.steps());
    EXPECT_FALSE(solo.isComplete());
    EXPECT_EQ(solo.next(), SetupJourney::Step::welcome);
    EXPECT_EQ(solo.todayLine(), QStringLiteral("Noch 8 Schritte bis zum ersten Post."));
    EXPECT_EQ(solo.todayDetail(), QStringLiteral("Als Nächstes: Quorvel-Konto"));

    const SetupJourney backup{UsageMode::backupOnly, {}, {}};
    EXPECT_EQ(backup.steps(),
              (QList<SetupJourney::Step>{SetupJourney::Step::welcome, SetupJourney::Step::account,
                                         SetupJourney::Step::library, SetupJourney::Step::card}));
    EXPECT_EQ(backup.todayLine(), QStringLiteral("Noch 3 Schritte, dann ist Quorvel eingerichtet."));

    const Trail trail = solo.trail();
    EXPECT_EQ(trail.summit, QStringLiteral("Fertig"));
    ASSERT_EQ(trail.marks.size(), 9);
    EXPECT_EQ(trail.marks[0].title, QStringLiteral("Start"));
    EXPECT_EQ(trail.marks[8].title, QStringLiteral("Postplan"));
}

TEST(SetupJourneyTest, LinesAndDetails)
{
    SetupJourney::Facts allButWelcome{false, true, true, true, true, true, true, true, true, true, true};
    const SetupJourney onlyWelcome{UsageMode::solo, allButWelcome, {}};
    EXPECT_FALSE(onlyWelcome.isComplete());
    EXPECT_EQ(onlyWelcome.next(), SetupJourney::Step::welcome);
    EXPECT_FALSE(onlyWelcome.todayLine());
    EXPECT_FALSE(onlyWelcome.todayDetail());

    SetupJourney::Facts f = allButWelcome;
    f.modeChosen = true;
    f.cardSecured = false;
    f.hasPost = false;
    SetupJourney j{UsageMode::solo, f, {}};
    EXPECT_EQ(j.open(), (QList<SetupJourney::Step>{SetupJourney::Step::card, SetupJourney::Step::postPlan}));
    EXPECT_EQ(j.todayLine(), QStringLiteral("Noch 2 Schritte bis zum ersten Post."));
    EXPECT_EQ(j.todayDetail(), QStringLiteral("Als Nächstes: Erste Karte sichern"));

    f.cardSecured = true;
    j.facts = f;
    EXPECT_EQ(j.todayLine(), QStringLiteral("Noch ein Schritt bis zum ersten Post."));

    // With a post planned the ending speaks of the setup.
    f.hasPost = true;
    f.phonePaired = false;
    f.claudeOn = false;
    f.exportFolderChosen = false;
    j.facts = f;
    EXPECT_EQ(j.todayLine(), QStringLiteral("Noch 3 Schritte, dann ist Quorvel eingerichtet."));

    f.phonePaired = true;
    f.claudeOn = true;
    f.exportFolderChosen = true;
    j.facts = f;
    EXPECT_TRUE(j.isComplete());
    EXPECT_FALSE(j.next());
    EXPECT_FALSE(j.todayLine());
    EXPECT_TRUE(j.trail().isSummitReached());
}

TEST(SetupJourneyTest, BrandStepRule)
{
    struct Row {
        bool hasInstagram, connected, canConnect, done;
    };
    const Row rows[] = {
        {true, false, false, true}, {true, false, true, false},   {true, true, true, true},
        {false, true, true, false}, {false, false, false, false}, {false, true, false, false},
    };
    for (const Row& r : rows) {
        SetupJourney::Facts f;
        f.brandHasInstagram = r.hasInstagram;
        f.instagramConnected = r.connected;
        f.canConnectInstagram = r.canConnect;
        EXPECT_EQ((SetupJourney{UsageMode::team, f, {}}.isDone(SetupJourney::Step::brand)), r.done)
            << r.hasInstagram << r.connected << r.canConnect;
    }
}

TEST(SetupJourneyTest, SkippedSteps)
{
    SetupJourney::Facts f{true, false, false, true, true, true, true, true, true, true, true};
    SetupJourney j{UsageMode::solo, f, {SetupJourney::Step::account}};
    EXPECT_EQ(j.state(SetupJourney::Step::account), SetupJourney::State::skipped);
    EXPECT_EQ(j.state(SetupJourney::Step::library), SetupJourney::State::open);
    EXPECT_EQ(j.open(), (QList<SetupJourney::Step>{SetupJourney::Step::account, SetupJourney::Step::library}));
    EXPECT_EQ(j.next(), SetupJourney::Step::library);
    EXPECT_EQ(j.todayDetail(), QStringLiteral("Als Nächstes: Bibliothek"));
    EXPECT_EQ(j.trail().marks[1], (Trail::Mark{QStringLiteral("Konto"), Trail::MarkState::open}));

    j.skipped = {SetupJourney::Step::account, SetupJourney::Step::library};
    EXPECT_EQ(j.next(), SetupJourney::Step::account);
    EXPECT_EQ(j.todayDetail(), QStringLiteral("Als Nächstes: Quorvel-Konto"));

    // A skipped step that is done counts as done.
    j.skipped = {SetupJourney::Step::card};
    EXPECT_EQ(j.state(SetupJourney::Step::card), SetupJourney::State::done);
}

TEST(SetupJourneyTest, StoredSkippedList)
{
    EXPECT_EQ(
        SetupJourney::stored({SetupJourney::Step::postPlan, SetupJourney::Step::account, SetupJourney::Step::welcome}),
        (QStringList{QStringLiteral("account"), QStringLiteral("postPlan"), QStringLiteral("welcome")}));
    EXPECT_EQ(SetupJourney::skippedFrom({QStringLiteral("card"), QStringLiteral("cards"), QStringLiteral("Card")}),
              std::set<SetupJourney::Step>{SetupJourney::Step::card});
    const std::set<SetupJourney::Step> all(allSetupJourneySteps.begin(), allSetupJourneySteps.end());
    EXPECT_EQ(SetupJourney::skippedFrom(SetupJourney::stored(all)), all);
    EXPECT_EQ(SetupJourney::skippedKey(), QStringLiteral("setupSkipped"));
    EXPECT_EQ(SetupJourney::lineHiddenKey(), QStringLiteral("setupLineHidden"));
    EXPECT_EQ(SetupJourney::cardKey(), QStringLiteral("setupCardSecured"));
}

TEST(SetupJourneyTest, EqualJourneysHashAlike)
{
    const SetupJourney a{UsageMode::team,
                         {true, false, false, false, false, false, false, false, false, false, true},
                         {SetupJourney::Step::card, SetupJourney::Step::brand}};
    SetupJourney b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    b.facts.hasPost = false;
    EXPECT_NE(a, b);
}

struct SetupJourneyDefaultsTest : ::testing::Test {
    QTemporaryDir dir;
    platform::Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
};

TEST_F(SetupJourneyDefaultsTest, SettingsRoundTripAndFallBack)
{
    EXPECT_TRUE(SetupJourney::readSkipped(defaults).empty());
    EXPECT_FALSE(SetupJourney::readLineHidden(defaults));
    EXPECT_FALSE(SetupJourney::readCardSecured(defaults));

    SetupJourney::writeSkipped(defaults, {SetupJourney::Step::phone, SetupJourney::Step::brand});
    EXPECT_EQ(defaults.array(QStringLiteral("setupSkipped")),
              (QVariantList{QStringLiteral("brand"), QStringLiteral("phone")}));
    EXPECT_EQ(SetupJourney::readSkipped(defaults),
              (std::set<SetupJourney::Step>{SetupJourney::Step::phone, SetupJourney::Step::brand}));

    SetupJourney::writeLineHidden(defaults, true);
    SetupJourney::writeCardSecured(defaults, true);
    ASSERT_TRUE(defaults.sync());
    platform::Defaults reopened(defaults.filePath());
    EXPECT_EQ(SetupJourney::readSkipped(reopened),
              (std::set<SetupJourney::Step>{SetupJourney::Step::phone, SetupJourney::Step::brand}));
    EXPECT_TRUE(SetupJourney::readLineHidden(reopened));
    EXPECT_TRUE(SetupJourney::readCardSecured(reopened));

    // Foreign entries in the list and values of another type are passed over.
    defaults.setArray(QStringLiteral("setupSkipped"), {qint64(3), QStringLiteral("card"), QStringLiteral("Karte")});
    EXPECT_EQ(SetupJourney::readSkipped(defaults), std::set<SetupJourney::Step>{SetupJourney::Step::card});
    defaults.setString(QStringLiteral("setupSkipped"), QStringLiteral("card"));
    defaults.setString(QStringLiteral("setupLineHidden"), QStringLiteral("true"));
    defaults.setInteger(QStringLiteral("setupCardSecured"), 1);
    EXPECT_TRUE(SetupJourney::readSkipped(defaults).empty());
    EXPECT_FALSE(SetupJourney::readLineHidden(defaults));
    EXPECT_FALSE(SetupJourney::readCardSecured(defaults));
}
