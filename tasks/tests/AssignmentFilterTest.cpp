#include "tasks/AssignmentFilter.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace kelvast;
using namespace kelvast::tasks;
using namespace kelvast::tasks::testing;

namespace {

Assignment filterFixtureAssignment(const char* title, AssignmentFormat format = AssignmentFormat::reel)
{
    static int counter = 0;
    ++counter;
    const QUuid id =
        QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-%1").arg(counter, 12, 10, QLatin1Char('0')));
    return Assignment(id, QString::fromUtf8(title), format, utc(2026, 10, 1));
}

/// A reel with a hyphenated title, a client, an adventure, a page body and
/// a caption, each holding a word found nowhere else.
Assignment filterSearchFixture()
{
    Assignment a = filterFixtureAssignment("Gipfel-Tour über die Straße");
    a.setClient(QStringLiteral("Bergverlag"));
    a.adventureID = QStringLiteral("2026/Dolomiten");
    a.pages = {AssignmentPage(uuid("7C9E6679-7425-40DE-944B-E07FC1F90AE7"), PageKind::script, QStringLiteral("Ablauf"),
                              QStringLiteral("Erst die Seilbahn, dann zu Fuß"), utc(2026, 10, 2))};
    a.briefing.notes = QStringLiteral("Morgenlicht abwarten");
    a.caption = QStringLiteral("Geheimwort im Text");
    return a;
}

QStringList filterGroupIDs(const QList<AssignmentGroup>& list)
{
    QStringList ids;
    for (const AssignmentGroup& g : list)
        ids.append(g.id + QLatin1Char('=') + g.title + QLatin1Char('#') + QString::number(g.assignments.size()));
    return ids;
}

Calendar filterBerlin()
{
    return *Calendar::create(QStringLiteral("Europe/Berlin"));
}

QDateTime filterBerlinTime(int year, int month, int day, int hour, int minute = 0)
{
    return *filterBerlin().date(year, month, day, hour, minute);
}

} // namespace

TEST(AssignmentFilterTest, SearchLooksForTheWholeQueryInTitleClientPathAndPages)
{
    const Assignment a = filterSearchFixture();
    const struct {
        const char* query;
        bool matches;
    } cases[] = {
        {" \n\t ", true},
        {"Gipfel Tour", false},
        {"GIPFEL-TOUR", true},
        {"fel-to", true},
        {"  gipfel-tour\n", true},
        {"ÜBER", true},
        {"uber", false},
        {"STRASSE", true},
        {"seilbahn", true},
        {"zu fuss", true},
        {"bergverlag", true},
        {"2026/dolomiten", true},
        {"ablauf", true},
        {"geheimwort", false},
        {"Tour über die Straße\nBergverlag", true},
        // Across the line breaks that join the pieces, in their order.
        {"dolomiten\nbriefing\nmorgen", true},
        {"abwarten\nablauf\nerst", true},
        {"briefing", true},
        {"MORGENLICHT", true},
        {"seilbahn\nablauf", false},
        {"fuß\ngeheimwort", false},
        {"BERGVERLAG\n2026", true},
    };
    for (const auto& c : cases) {
        AssignmentFilter filter;
        filter.search = QString::fromUtf8(c.query);
        EXPECT_EQ(filter.matches(a), c.matches) << c.query;
    }
}

TEST(AssignmentFilterTest, IsEmptyOnlyWithoutAnyCriterionAndWithBlankSearch)
{
    AssignmentFilter filter;
    EXPECT_TRUE(filter.isEmpty());
    filter.search = QStringLiteral("  \n ");
    EXPECT_TRUE(filter.isEmpty());
    EXPECT_TRUE(filter.matches(filterFixtureAssignment("Irgendwas")));

    const std::function<void(AssignmentFilter&)> settings[] = {
        [](AssignmentFilter& f) { f.search = QStringLiteral(" x "); },
        [](AssignmentFilter& f) { f.adventureID = QString(); },
        [](AssignmentFilter& f) { f.person = AssignmentFilter::Person::nobody(); },
        [](AssignmentFilter& f) { f.person = AssignmentFilter::Person::email(QString()); },
        [](AssignmentFilter& f) { f.format = AssignmentFormat::photo; },
        [](AssignmentFilter& f) { f.status = AssignmentStatus::idea; },
        [](AssignmentFilter& f) { f.work = WorkKind::social; },
        [](AssignmentFilter& f) { f.platform = Platform::instagram; },
        [](AssignmentFilter& f) { f.brandID = QUuid(); },
    };
    for (const auto& set : settings) {
        AssignmentFilter f;
        set(f);
        EXPECT_FALSE(f.isEmpty());
        EXPECT_NE(f, AssignmentFilter());
    }
    EXPECT_NE(AssignmentFilter::Person::email(QStringLiteral("A@b.de")),
              AssignmentFilter::Person::email(QStringLiteral("a@b.de")));
}

TEST(AssignmentFilterTest, CriteriaTable)
{
    Assignment lena = filterFixtureAssignment("Lenas Reel");
    lena.assignee = QStringLiteral("lena@example.com");
    lena.platform = Platform::instagram;
    lena.adventureID = QStringLiteral("2026/Alpen");
    lena.brandID = uuid("E3B0C442-98FC-1C14-9AFB-F4C8996FB924");
    Assignment delivery = filterFixtureAssignment("Abgabe", AssignmentFormat::delivery);
    delivery.status = AssignmentStatus::review;
    Assignment stock = filterFixtureAssignment("Stock", AssignmentFormat::stock);
    stock.assignee = QStringLiteral("kai@example.com");
    const QList<Assignment> all{lena, delivery, stock};

    const struct {
        const char* name;
        std::function<void(AssignmentFilter&)> set;
        QList<bool> expected;
    } cases[] = {
        {"email typed with capitals and blanks",
         [](AssignmentFilter& f) {
             f.person = AssignmentFilter::Person::email(QStringLiteral(" Lena@Example.COM \n"));
         },
         {true, false, false}},
        {"nobody", [](AssignmentFilter& f) { f.person = AssignmentFilter::Person::nobody(); }, {false, true, false}},
        {"client work", [](AssignmentFilter& f) { f.work = WorkKind::client; }, {false, true, false}},
        {"social work", [](AssignmentFilter& f) { f.work = WorkKind::social; }, {true, false, false}},
        {"platform", [](AssignmentFilter& f) { f.platform = Platform::instagram; }, {true, false, false}},
        {"other platform", [](AssignmentFilter& f) { f.platform = Platform::tiktok; }, {false, false, false}},
        {"adventure", [](AssignmentFilter& f) { f.adventureID = QStringLiteral("2026/Alpen"); }, {true, false, false}},
        {"adventure other case",
         [](AssignmentFilter& f) { f.adventureID = QStringLiteral("2026/alpen"); },
         {false, false, false}},
        {"format", [](AssignmentFilter& f) { f.format = AssignmentFormat::stock; }, {false, false, true}},
        {"status", [](AssignmentFilter& f) { f.status = AssignmentStatus::review; }, {false, true, false}},
        {"brand",
         [](AssignmentFilter& f) { f.brandID = uuid("E3B0C442-98FC-1C14-9AFB-F4C8996FB924"); },
         {true, false, false}},
        {"two criteria",
         [](AssignmentFilter& f) {
             f.work = WorkKind::social;
             f.person = AssignmentFilter::Person::nobody();
         },
         {false, false, false}},
    };
    for (const auto& c : cases) {
        AssignmentFilter filter;
        c.set(filter);
        QList<bool> got;
        for (const Assignment& a : all)
            got.append(filter.matches(a));
        EXPECT_EQ(got, c.expected) << c.name;
    }
}

TEST(AssignmentGroupingTest, RawValuesAndLabels)
{
    const struct {
        AssignmentGrouping grouping;
        const char* raw;
        const char* label;
    } cases[] = {
        {AssignmentGrouping::none, "none", "Ohne Gruppen"},
        {AssignmentGrouping::work, "work", "Nach Art"},
        {AssignmentGrouping::format, "format", "Nach Format"},
        {AssignmentGrouping::adventure, "adventure", "Nach Abenteuer"},
        {AssignmentGrouping::person, "person", "Nach Person"},
    };
    ASSERT_EQ(std::size(cases), allAssignmentGroupings.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(allAssignmentGroupings[i], cases[i].grouping);
        EXPECT_EQ(toString(cases[i].grouping), QString::fromUtf8(cases[i].raw));
        EXPECT_EQ(label(cases[i].grouping), QString::fromUtf8(cases[i].label));
        EXPECT_EQ(assignmentGroupingFromString(QString::fromUtf8(cases[i].raw)), cases[i].grouping);
    }
    EXPECT_EQ(assignmentGroupingFromString(QStringLiteral("Person")), std::nullopt);
    EXPECT_EQ(assignmentGroupingFromString(QString()), std::nullopt);
}

TEST(AssignmentGroupingTest, GroupsByEveryGrouping)
{
    const auto adventureTitle = [](const QString& path) { return path.section(QLatin1Char('/'), -1); };
    const auto personName = [](const std::optional<QString>& address) {
        return address ? address->section(QLatin1Char('@'), 0, 0) : QStringLiteral("Niemand");
    };

    EXPECT_EQ(filterGroupIDs(groups(AssignmentGrouping::none, {}, adventureTitle, personName)), QStringList{"all=#0"});
    for (const AssignmentGrouping g : {AssignmentGrouping::work, AssignmentGrouping::format,
                                       AssignmentGrouping::adventure, AssignmentGrouping::person})
        EXPECT_TRUE(groups(g, {}, adventureTitle, personName).isEmpty()) << toString(g).toStdString();

    Assignment a = filterFixtureAssignment("A", AssignmentFormat::delivery);
    a.adventureID = QStringLiteral("x/Tour 10");
    a.assignee = QStringLiteral("zora@example.com");
    Assignment b = filterFixtureAssignment("B", AssignmentFormat::photo);
    Assignment c = filterFixtureAssignment("C", AssignmentFormat::podcast);
    c.adventureID = QStringLiteral("y/Tour 2");
    c.assignee = QStringLiteral("anna@example.com");
    Assignment d = filterFixtureAssignment("D", AssignmentFormat::reel);
    d.adventureID = QStringLiteral("x/Tour 10");
    d.assignee = QStringLiteral("Bert@example.com");
    const QList<Assignment> list{a, b, c, d};

    EXPECT_EQ(filterGroupIDs(groups(AssignmentGrouping::none, list, adventureTitle, personName)),
              QStringList{"all=#4"});
    EXPECT_EQ(filterGroupIDs(groups(AssignmentGrouping::work, list, adventureTitle, personName)),
              (QStringList{"social=Social Media#2", "client=Kundenauftrag#1", "podcast=Podcast#1"}));
    EXPECT_EQ(filterGroupIDs(groups(AssignmentGrouping::format, list, adventureTitle, personName)),
              (QStringList{"photo=Foto#1", "reel=Reel#1", "podcast=Podcast-Folge#1", "delivery=Kundenabgabe#1"}));
    const QList<AssignmentGroup> byAdventure = groups(AssignmentGrouping::adventure, list, adventureTitle, personName);
    EXPECT_EQ(filterGroupIDs(byAdventure),
              (QStringList{"y/Tour 2=Tour 2#1", "x/Tour 10=Tour 10#2", "none=Ohne Abenteuer#1"}));
    ASSERT_EQ(byAdventure.size(), 3);
    EXPECT_EQ(byAdventure[1].assignments, (QList<Assignment>{a, d}));
    EXPECT_EQ(filterGroupIDs(groups(AssignmentGrouping::person, list, adventureTitle, personName)),
              (QStringList{"nobody=Niemand#1", "anna@example.com=anna#1", "Bert@example.com=Bert#1",
                           "zora@example.com=zora#1"}));
}

TEST(AgendaDayTest, SevenDaysFromAWednesdayAfternoonAcrossTheAutumnChange)
{
    const Calendar berlin = filterBerlin();
    // 25 October 2026 is the last Sunday of October: clocks go back.
    Assignment both = filterFixtureAssignment("Beides");
    both.postAt = filterBerlinTime(2026, 10, 24, 18);
    both.due = filterBerlinTime(2026, 10, 24, 9);
    Assignment posted = filterFixtureAssignment("Gepostet");
    posted.status = AssignmentStatus::posted;
    posted.due = filterBerlinTime(2026, 10, 26, 23, 30);
    Assignment early = filterFixtureAssignment("Zur selben Zeit");
    early.due = filterBerlinTime(2026, 10, 24, 18);
    Assignment outside = filterFixtureAssignment("Danach");
    outside.due = filterBerlinTime(2026, 10, 28, 0, 0);
    const QList<Assignment> list{both, posted, early, outside};

    const QList<AgendaDay> days = AgendaDay::make(list, filterBerlinTime(2026, 10, 21, 15, 40), 7, berlin);
    ASSERT_EQ(days.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(days[i].date, filterBerlinTime(2026, 10, 21 + i, 0)) << i;
        const auto parts = berlin.components(days[i].date);
        ASSERT_TRUE(parts);
        EXPECT_EQ(parts->hour, 0);
        EXPECT_EQ(parts->day, 21 + i);
    }
    EXPECT_EQ(days[1].date.secsTo(days[5].date), 4 * 86400 + 3600);
    const QList<int> counts{int(days[0].events.size()), int(days[1].events.size()), int(days[2].events.size()),
                            int(days[3].events.size()), int(days[4].events.size()), int(days[5].events.size()),
                            int(days[6].events.size())};
    EXPECT_EQ(counts, (QList<int>{0, 0, 0, 3, 0, 1, 0}));
    const QList<AgendaDay::Event> saturday = days[3].events;
    ASSERT_EQ(saturday.size(), 3);
    EXPECT_EQ(saturday[0], (AgendaDay::Event{*both.due, AgendaDay::Event::Kind::due, both}));
    EXPECT_EQ(saturday[1], (AgendaDay::Event{*both.postAt, AgendaDay::Event::Kind::post, both}));
    EXPECT_EQ(saturday[2], (AgendaDay::Event{*early.due, AgendaDay::Event::Kind::due, early}));
    EXPECT_EQ(days[5].events[0].assignment, posted);

    EXPECT_TRUE(AgendaDay::make(list, filterBerlinTime(2026, 10, 21, 15), 0, berlin).isEmpty());
    EXPECT_TRUE(AgendaDay::make(list, filterBerlinTime(2026, 10, 21, 15), -3, berlin).isEmpty());
}

TEST(AgendaDayTest, TheCalendarPassedInDecidesTheDay)
{
    Assignment late = filterFixtureAssignment("Spät");
    late.due = utc(2026, 6, 10, 22, 30); // 00:30 on 11 June in Berlin
    const QList<AgendaDay> inUtc = AgendaDay::make({late}, utc(2026, 6, 10, 8), 2, Calendar::utc());
    const QList<AgendaDay> inBerlin = AgendaDay::make({late}, utc(2026, 6, 10, 8), 2, filterBerlin());
    ASSERT_EQ(inUtc.size(), 2);
    ASSERT_EQ(inBerlin.size(), 2);
    EXPECT_EQ(inUtc[0].events.size(), 1);
    EXPECT_EQ(inUtc[1].events.size(), 0);
    EXPECT_EQ(inBerlin[0].events.size(), 0);
    EXPECT_EQ(inBerlin[1].events.size(), 1);
}
