#include "team/TeamPost.h"

#include "core/KelvastError.h"

#include <QRandomGenerator>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace kelvast::team {

namespace team_post_test {

const std::string idKey = R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E")";

TolerantRead<TeamPost> read(const std::string& rest)
{
    return TeamPost::read(codec::parse(QByteArray::fromStdString("{" + idKey + rest + "}")));
}

QDateTime day(int d, int m = 3)
{
    return QDateTime(QDate(2026, m, d), QTime(9, 0), QTimeZone::utc());
}

} // namespace team_post_test

using team_post_test::day;

TEST(TeamPost, OnlyIdReadsWithDefaults)
{
    const auto read = team_post_test::read("");
    EXPECT_FALSE(read.lossy);
    const TeamPost& post = read.value;
    EXPECT_EQ(post.schemaVersion, 1);
    EXPECT_EQ(post.title, QString());
    EXPECT_EQ(post.folder, QStringLiteral("Post"));
    EXPECT_EQ(post.format, PostFormat::carousel);
    EXPECT_TRUE(post.platforms.isEmpty() && post.rawAssets.isEmpty() && post.activity.isEmpty());
    EXPECT_EQ(post.status, TeamPostStatus::shared);
    EXPECT_FALSE(post.due || post.lease || post.handover || post.assignee || post.projectID);
    EXPECT_FALSE(post.isNewerSchema());
    EXPECT_TRUE(team_post_test::read(R"(,"schemaVersion":2)").value.isNewerSchema());
}

TEST(TeamPost, TolerantReadingOfDamagedFiles)
{
    const std::string entry = R"({"who":"a@x.de","at":"2026-03-01T09:00:00.000Z","what":"x"})";
    const struct {
        std::string rest;
        bool lossy;
        std::function<bool(const TeamPost&)> check;
    } cases[] = {
        {R"(,"activity":[)" + entry + "," + entry + R"(,{"who":"a","at":"2026-03-01T09:00:00Z"}])", true,
         [](const TeamPost& p) { return p.activity.isEmpty(); }},
        {R"(,"activity":[)" + entry + "]", false, [](const TeamPost& p) { return p.activity.size() == 1; }},
        {R"(,"rawAssets":["a.jpg",4])", true, [](const TeamPost& p) { return p.rawAssets.isEmpty(); }},
        {R"(,"status":"archived")", true, [](const TeamPost& p) { return p.status == TeamPostStatus::shared; }},
        {R"(,"status":"inEdit")", false, [](const TeamPost& p) { return p.status == TeamPostStatus::inEdit; }},
        {R"(,"format":3)", true, [](const TeamPost& p) { return p.format == PostFormat::carousel; }},
        {R"(,"format":"reel")", false, [](const TeamPost& p) { return p.format == PostFormat::reel; }},
        {R"(,"platforms":["tiktok","youtube","instagram","tiktok"])", true,
         [](const TeamPost& p) {
             return p.platforms
                 == QList<TeamPlatform>{TeamPlatform::tiktok, TeamPlatform::instagram, TeamPlatform::tiktok};
         }},
        {R"(,"lease":{"expires":"2026-03-01T09:00:00.000Z"})", true, [](const TeamPost& p) { return !p.lease; }},
        {R"(,"lease":{"holder":"Lauf","expires":"2026-03-01T09:00:00.000Z"})", false,
         [](const TeamPost& p) { return p.lease && !p.lease->token && p.lease->holder == QStringLiteral("Lauf"); }},
        {R"(,"handover":{"channel":"App","at":"2026-03-01T09:00:00.000Z"})", true,
         [](const TeamPost& p) { return !p.handover; }},
        {R"(,"caption":12)", true, [](const TeamPost& p) { return p.caption.isEmpty(); }},
        {R"(,"due":"morgen")", true, [](const TeamPost& p) { return !p.due; }},
        {R"(,"due":null,"projectID":null)", false, [](const TeamPost& p) { return !p.due && !p.projectID; }},
        {R"(,"folder":"Sommer: Alpen?")", false,
         [](const TeamPost& p) { return p.folder == QStringLiteral("Sommer- Alpen-"); }},
        {R"(,"title":"Gipfel?")", false, [](const TeamPost& p) { return p.folder == QStringLiteral("Gipfel-"); }},
        {",\"assignee\":\"  Anna@X.DE\\n\"", false,
         [](const TeamPost& p) { return p.assignee == QStringLiteral("anna@x.de"); }},
    };
    for (const auto& c : cases) {
        const auto read = team_post_test::read(c.rest);
        EXPECT_EQ(read.lossy, c.lossy) << c.rest;
        EXPECT_TRUE(c.check(read.value)) << c.rest;
    }
    for (const char* failing : {R"(,"title":3)", R"(,"folder":[])", R"(,"schemaVersion":"1")"})
        EXPECT_THROW(team_post_test::read(failing), DecodingError) << failing;
    EXPECT_THROW(TeamPost::read(codec::parse(R"({"title":"x"})")), DecodingError);
}

TEST(TeamPost, RandomPostsEncodeToIdenticalBytes)
{
    QRandomGenerator random(33);
    const auto date = [&random] {
        return QDateTime::fromMSecsSinceEpoch(qint64(random.bounded(4000000000.0)) * 1000 + random.bounded(1000),
                                              QTimeZone::utc());
    };
    for (int round = 0; round < 50; ++round) {
        TeamPost post = TeamPost::share(QUuid::createUuid(), QStringLiteral("Titel %1 ä/ü").arg(round),
                                        allPostFormats[random.bounded(4)], {TeamPlatform::tiktok},
                                        {QStringLiteral("a.jpg"), QStringLiteral("b/c.mov")},
                                        QStringLiteral("Ordner %1").arg(round), QStringLiteral("Anna@X.de"), date(),
                                        QStringLiteral("Text \"zitiert\"\n"), std::nullopt);
        post.status = allTeamPostStatuses[random.bounded(6)];
        if (random.bounded(2))
            post.due = date();
        if (random.bounded(2))
            post.lease = PublishLease{QStringLiteral("Lauf"), date(), QUuid::createUuid()};
        if (random.bounded(2))
            post.handover = TeamHandover{QStringLiteral("App"), QStringLiteral("anna@x.de"), date()};
        for (int i = random.bounded(20); i > 0; --i)
            post.activity << TeamActivity{QStringLiteral("anna@x.de"), date(), QStringLiteral("Zeile %1").arg(i)};
        const QByteArray bytes = codec::encode(post);
        const auto read = TeamPost::read(codec::parse(bytes));
        EXPECT_FALSE(read.lossy);
        EXPECT_EQ(read.value, post);
        EXPECT_EQ(codec::encode(read.value), bytes);
    }
}

TEST(TeamPost, ShareWritesItsFirstLogLine)
{
    for (const auto& [count, text] :
         {std::pair{0, "Freigegeben mit 0 Dateien"}, std::pair{1, "Freigegeben mit 1 Datei"},
          std::pair{3, "Freigegeben mit 3 Dateien"}}) {
        const TeamPost post = TeamPost::share(std::nullopt, QStringLiteral("T"), PostFormat::reel, {},
                                              QStringList(count, QStringLiteral("a.jpg")), QStringLiteral("T"),
                                              QStringLiteral(" Kai@X.de"), day(1), {}, std::nullopt);
        ASSERT_EQ(post.activity.size(), 1);
        EXPECT_EQ(post.activity.at(0).what, QString::fromUtf8(text));
        EXPECT_EQ(post.activity.at(0).who, QStringLiteral("kai@x.de"));
        EXPECT_EQ(post.sharedAt(), day(1));
        EXPECT_EQ(post.status, TeamPostStatus::shared);
    }
    EXPECT_FALSE(TeamPost().sharedAt());
}

TEST(TeamPost, ErrorTextsAndStatusLabels)
{
    const struct {
        TeamError error;
        const char* text;
    } cases[] = {
        {TeamError::invalidTransition(TeamPostStatus::shared, TeamPostStatus::published),
         "Von „freigegeben“ geht es nicht direkt zu „veröffentlicht“."},
        {TeamError::noPlatform(), "Wähl mindestens eine Plattform."},
        {TeamError::noAssignee(), "Der Post ist noch niemandem zugewiesen."},
        {TeamError::alreadyPublished(), "Der Post ist schon veröffentlicht."},
        {TeamError::notDue(), "Der Post ist noch nicht dran."},
        {TeamError::leaseHeld(QStringLiteral("Lauf 1")), "Der Post wird gerade gepostet (Lauf 1)."},
        {TeamError::notAMember(QStringLiteral("a@x.de")), "a@x.de gehört nicht zum Projekt."},
        {TeamError::newerSchema(2),
         "Eine neuere Fassung von Quorvel hat den Post gespeichert (Format 2). Aktualisiere Quorvel, dann lässt er "
         "sich öffnen."},
        {TeamError::postNotFound(QUuid::createUuid()), "Den Post gibt es im Projekt nicht (mehr)."},
        {TeamError::publishFailed(QStringLiteral("Netz weg")), "Netz weg"},
        {TeamError::handedOver(QStringLiteral("Meta")), "Schon an Meta übergeben. Nach dem Posten dort bestätigen."},
        {TeamError::statusNotSaved(QStringLiteral("Meta")),
         "Über Meta gepostet, aber der Stand ließ sich nicht speichern. Quorvel postet ihn nicht noch einmal: Sieh "
         "dort nach und bestätige ihn als veröffentlicht."},
        {TeamError::leaseLost(), "Ein anderer Lauf hat das Posten übernommen."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.error.errorDescription(), QString::fromUtf8(c.text));
    EXPECT_NE(TeamError::leaseHeld(QStringLiteral("a")), TeamError::leaseHeld(QStringLiteral("b")));
    EXPECT_EQ(label(TeamPostStatus::inEdit), QStringLiteral("in Bearbeitung"));
    EXPECT_EQ(teamPostStatusFromString(QStringLiteral("inEdit")), TeamPostStatus::inEdit);
    EXPECT_FALSE(teamPostStatusFromString(QStringLiteral("InEdit")));
}

TEST(TeamPost, PlanningOrder)
{
    TeamPost scheduledLate;
    scheduledLate.title = QStringLiteral("a");
    scheduledLate.scheduled = day(3);
    scheduledLate.due = day(1);
    TeamPost dueSecond;
    dueSecond.title = QStringLiteral("z");
    dueSecond.due = day(2);
    TeamPost undated;
    undated.title = QStringLiteral("A");
    TeamPost small = dueSecond;
    small.title = QStringLiteral("b");
    TeamPost capital = dueSecond;
    capital.title = QStringLiteral("B");
    TeamPost sharedFirst;
    sharedFirst.title = QStringLiteral("s");
    sharedFirst.activity << TeamActivity{QStringLiteral("a"), day(1, 2), QStringLiteral("x")};
    QList<TeamPost> posts{undated, scheduledLate, small, dueSecond, capital, sharedFirst};
    sortByPlanning(posts);
    QStringList titles;
    for (const TeamPost& post : posts)
        titles << post.title;
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("s"), QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("z"),
                           QStringLiteral("a"), QStringLiteral("A")}));
}

} // namespace kelvast::team
