/*
 * Checks how posts are measured against a brand's weekly goals and its pillars, and how the
 * findings are worded in German. The steps build on each other: a week selects the posts, gaps
 * compares them with the goals, sentence turns the gaps into text, and report joins this with the
 * check for quiet pillars. Dates are handed in as fixed values rather than read from the clock, so
 * a result does not change with the day of the run. Texts are compared literally, so a changed
 * wording shows up here as well.
 */
#include "tasks/Rhythm.h"

#include "PostPlanFixtures.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvast::tasks::detail_rhythm_test {

using namespace postplan_testing;

// A Wednesday in the week from Monday 16 March to Monday 23 March 2026.
const QDateTime midWeek = local(2026, 3, 18, 12);

// Keeps the id and name of the fixture's brand. The posts made by post() count for that id, and
// the expected sentences contain its name, so a brand built from scratch would match neither.
BrandProfile brandWith(const QList<RhythmGoal>& goals)
{
    BrandProfile brand = planBrand();
    brand.goals = goals;
    return brand;
}

// An empty format makes a goal over posts of any format, while a set format counts posts of that
// format alone.
RhythmGoal goal(std::optional<AssignmentFormat> format, qint64 perWeek)
{
    RhythmGoal g;
    g.format = format;
    g.perWeek = perWeek; // as a brand file may hold it, unclamped
    return g;
}

TEST(RhythmWeek, StartsOnMondayMidnightInTheCalendarsZoneWhateverItsFirstWeekday)
{
    // If the first weekday were honoured, the Wednesday row would start on Sunday 15 March instead
    // of Monday 16 March.
    const auto sundayFirst = *Calendar::create(QStringLiteral("Europe/Berlin"), Calendar::sunday);
    struct Row {
        const char* name;
        QDateTime date;
        QDateTime start;
        // The end is exclusive: Sunday 22 March 23:59 still belongs to the old week, while Monday
        // 23 March 00:00 opens the next. A week may also span two years, as Friday 1 January 2027
        // belongs to the week from 28 December 2026.
        QDateTime end;
    } rows[] = {
        {"mid week", midWeek, local(2026, 3, 16), local(2026, 3, 23)},
        {"Sunday 23:59", local(2026, 3, 22, 23, 59), local(2026, 3, 16), local(2026, 3, 23)},
        {"Monday 00:00", local(2026, 3, 23), local(2026, 3, 23), local(2026, 3, 30)},
        {"spring forward", local(2026, 3, 29, 4), local(2026, 3, 23), local(2026, 3, 30)},
        {"fall back", local(2026, 10, 25, 2, 30), local(2026, 10, 19), local(2026, 10, 26)},
        {"new year", local(2027, 1, 1, 8), local(2026, 12, 28), local(2027, 1, 4)},
    };
    for (const auto& row : rows) {
        // Adds the row's name to a failure message, since the same checks run for all rows.
        SCOPED_TRACE(row.name);
        const auto week = Rhythm::week(row.date, sundayFirst);
        EXPECT_EQ(week.start, row.start);
        EXPECT_EQ(week.end, row.end);
    }
    // The week of the clock change is an hour short.
    const auto spring = Rhythm::week(local(2026, 3, 29, 4), berlinCalendar());
    // Seven full days are 604800 seconds, but here 601200 pass. Adding a fixed number of seconds
    // to the start would therefore miss the next Monday midnight by an hour.
    EXPECT_EQ(spring.start.secsTo(spring.end), 7 * 86400 - 3600);
}

TEST(RhythmPosts, CountsEveryDatedAssignmentOfTheBrandInTheWeek)
{
    const BrandProfile brand = planBrand();
    // Neither the platform nor an empty page list keeps a dated post out of the count.
    Assignment tiktok = post(QStringLiteral("TikTok"), midWeek, AssignmentFormat::youtube);
    tiktok.platform = Platform::tiktok;
    tiktok.postPages.clear();
    // The date fits, so the foreign brand id is what excludes this post.
    Assignment other = post(QStringLiteral("Andere Marke"), midWeek);
    other.brandID = QUuid::createUuid();
    Assignment archived = post(QStringLiteral("Archiviert"), midWeek);
    archived.archived = true;
    // A deleted post still counts towards the week, unlike an archived one.
    Assignment deleted = post(QStringLiteral("Gelöscht"), midWeek);
    deleted.deletedAt = midWeek;
    // Once an assignment is posted, the posting time decides. The planned date of 12 March lies
    // before the week, but postedAt on 17 March brings it in.
    Assignment posted = post(QStringLiteral("Vorige Woche geplant"), local(2026, 3, 12, 9));
    posted.status = AssignmentStatus::posted;
    posted.postedAt = local(2026, 3, 17, 9);
    const QList<Assignment> all{
        post(QStringLiteral("Sonntag spät"), local(2026, 3, 22, 23, 59)),
        post(QStringLiteral("Montag danach"), local(2026, 3, 23)),
        post(QStringLiteral("Ohne Datum"), std::nullopt),
        tiktok,
        other,
        archived,
        deleted,
        posted,
    };
    // The expected order is that of the input, not ascending by date: the post of 22 March stands
    // ahead of those of 18 March. The post on Monday 23 March falls on the exclusive end and drops
    // out, as does the undated one.
    EXPECT_EQ(titles(Rhythm::posts(brand, all, Rhythm::week(midWeek, berlinCalendar()))),
              (QStringList{QStringLiteral("Sonntag spät"), QStringLiteral("TikTok"), QStringLiteral("Gelöscht"),
                           QStringLiteral("Vorige Woche geplant")}));
}

TEST(RhythmSentence, NamesWhatTheWeekLacks)
{
    using F = AssignmentFormat;
    // A planned post reduces the goal of its own format and the overall goal alike. With goals of
    // 5 posts, 1 reel and 1 story and one photo planned, the gaps are 4, 1 and 1. The specific
    // gaps add up to 2, less than 4, so the sentence gives the total and adds them after "davon".
    // When they reach the total, as with 2 of 2, the total is left out. The verb is "fehlt" for a
    // single missing post and "fehlen" otherwise.
    struct Row {
        const char* name;
        QList<RhythmGoal> goals;
        QList<F> planned;
        QList<RhythmGap> gaps;
        // Without a gap there is no sentence at all, rather than an empty string.
        std::optional<QString> sentence;
    } rows[] = {
        {"three reels, one planned",
         {goal(F::reel, 3)},
         {F::reel},
         {{F::reel, 2}},
         QStringLiteral("Diese Woche fehlen für Nordlicht noch 2 Reels.")},
        {"one post, none planned",
         {goal(std::nullopt, 1)},
         {},
         {{std::nullopt, 1}},
         QStringLiteral("Diese Woche fehlt für Nordlicht noch ein Post.")},
        {"overall above the specific gaps",
         {goal(std::nullopt, 5), goal(F::reel, 1), goal(F::story, 1)},
         {F::photo},
         {{std::nullopt, 4}, {F::reel, 1}, {F::story, 1}},
         QStringLiteral("Diese Woche fehlen für Nordlicht noch 4 Posts, davon ein Reel und eine Story.")},
        {"specific gaps cover the overall one",
         {goal(std::nullopt, 2), goal(F::reel, 2)},
         {},
         {{std::nullopt, 2}, {F::reel, 2}},
         QStringLiteral("Diese Woche fehlen für Nordlicht noch 2 Reels.")},
        {"phrases joined without commas",
         {goal(F::photo, 2), goal(F::reel, 1), goal(F::story, 1)},
         {},
         {{F::photo, 2}, {F::reel, 1}, {F::story, 1}},
         QStringLiteral("Diese Woche fehlen für Nordlicht noch 2 Fotos und ein Reel und eine Story.")},
        {"one specific post",
         {goal(F::podcast, 1)},
         {},
         {{F::podcast, 1}},
         QStringLiteral("Diese Woche fehlt für Nordlicht noch eine Folge.")},
        {"goals met", {goal(std::nullopt, 1), goal(F::photo, 1)}, {F::photo}, {}, std::nullopt},
        {"no goals", {}, {F::photo}, {}, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BrandProfile brand = brandWith(row.goals);
        QList<Assignment> posts;
        // The posts lie on 17 March, in the same week as midWeek, so they count towards the goals.
        for (const auto format : row.planned)
            posts.append(post(QStringLiteral("Geplant"), local(2026, 3, 17, 10), format));
        const auto gaps = Rhythm::gaps(brand, posts, midWeek, berlinCalendar());
        EXPECT_EQ(gaps, row.gaps);
        EXPECT_EQ(Rhythm::sentence(brand, gaps), row.sentence);
    }
}

TEST(RhythmSentence, GoalsNearTheEndsOfTheNumberRangeNeverOverflow)
{
    // Taking one planned post off min, or adding two gaps of max, would overflow a signed 64-bit
    // integer, which is undefined behaviour in C++.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    using F = AssignmentFormat;
    const QList<Assignment> onePhoto{post(QStringLiteral("Foto"), midWeek)};

    // A very negative goal lacks nothing.
    EXPECT_TRUE(Rhythm::gaps(brandWith({goal(F::photo, min)}), onePhoto, midWeek, berlinCalendar()).isEmpty());
    EXPECT_TRUE(Rhythm::gaps(brandWith({goal(std::nullopt, min)}), onePhoto, midWeek, berlinCalendar()).isEmpty());

    // A huge total goal lacks all but the planned post.
    const BrandProfile huge = brandWith({goal(std::nullopt, max)});
    EXPECT_EQ(Rhythm::sentence(huge, Rhythm::gaps(huge, onePhoto, midWeek, berlinCalendar())),
              QStringLiteral("Diese Woche fehlen für Nordlicht noch 9223372036854775806 Posts."));

    // Specific gaps whose sum passes the range stop at its end and so cover
    // the overall figure.
    const BrandProfile both = brandWith({goal(std::nullopt, max), goal(F::reel, max), goal(F::story, max)});
    // With no posts the gaps equal the goals. The reel and story gaps together would wrap to -2 in
    // 64 bits, look smaller than the overall gap and bring back the "davon" form.
    EXPECT_EQ(Rhythm::sentence(both, Rhythm::gaps(both, {}, midWeek, berlinCalendar())),
              QStringLiteral("Diese Woche fehlen für Nordlicht noch 9223372036854775807 Reels und "
                             "9223372036854775807 Storys."));
}

TEST(RhythmPillars, FindsPillarsWithoutPostForFourWeeks)
{
    const QDateTime now = local(2026, 3, 18, 12);
    BrandProfile brand = planBrand();
    brand.pillars = {QStringLiteral("Reisen"), QStringLiteral("Essen"), QStringLiteral("Kultur")};
    // The posts spell their pillars as "reisen" or "REISEN" while the brand has "Reisen", so the
    // rows also check that letter case does not matter.
    auto withPillar = [](const char* pillar, const QDateTime& at) {
        Assignment a = post(QStringLiteral("Mit Säule"), at);
        a.setPillar(QString::fromUtf8(pillar));
        return a;
    };
    // "Kultur" would vanish from the quiet list if this post or the next one counted.
    Assignment archived = withPillar("kultur", now);
    archived.archived = true;
    Assignment otherBrand = withPillar("kultur", now);
    otherBrand.brandID = QUuid::createUuid();
    struct Row {
        const char* name;
        QList<Assignment> posts;
        // Quiet pillars come back in the brand's own spelling and order.
        QStringList quiet;
    } rows[] = {
        {"none used", {}, brand.pillars},
        {"reisen three weeks ago",
         {withPillar("reisen", now.addDays(-21))},
         {QStringLiteral("Essen"), QStringLiteral("Kultur")}},
        {"exactly at the window start",
         {withPillar("REISEN", now.addSecs(-4 * 7 * 86400))},
         {QStringLiteral("Essen"), QStringLiteral("Kultur")}},
        {"a second before the window", {withPillar("reisen", now.addSecs(-4 * 7 * 86400 - 1))}, brand.pillars},
        {"planned next week",
         {withPillar("Essen", now.addDays(7))},
         {QStringLiteral("Reisen"), QStringLiteral("Kultur")}},
        {"archived or another brand", {archived, otherBrand}, brand.pillars},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Four weeks before now is 18 February at noon, with no clock change in between, so the
        // rows can count in seconds. A post at exactly that moment still counts and one a second
        // earlier does not. There is no upper bound: a post planned for next week also keeps its
        // pillar from being quiet.
        EXPECT_EQ(Rhythm::quietPillars(brand, row.posts, now, 4), row.quiet);
    }
}

TEST(RhythmPillars, SentenceListsPillarsAndWritesSmallWeekCountsAsWords)
{
    const BrandProfile brand = planBrand();
    const QStringList three{QStringLiteral("Reisen"), QStringLiteral("Essen"), QStringLiteral("Kultur")};
    EXPECT_EQ(Rhythm::pillarSentence(brand, three, 4),
              QStringLiteral("Reisen, Essen und Kultur hatten für Nordlicht seit vier Wochen nichts."));
    EXPECT_EQ(Rhythm::pillarSentence(brand, {QStringLiteral("Essen")}, 5),
              QStringLiteral("Essen hatte für Nordlicht seit 5 Wochen nichts."));
    // An empty list gives no sentence, so a caller need not test for it first.
    EXPECT_EQ(Rhythm::pillarSentence(brand, {}, 4), std::nullopt);
    // Words are expected for 2, 3, 4, 6 and 8, while 1, 5, 7 and 12 stay digits. A rule such as
    // "words up to twelve" would fail here.
    const std::pair<qint64, const char*> words[] = {{1, "1"},     {2, "zwei"}, {3, "drei"}, {4, "vier"}, {5, "5"},
                                                    {6, "sechs"}, {7, "7"},    {8, "acht"}, {12, "12"}};
    for (const auto& [number, word] : words)
        EXPECT_EQ(Rhythm::numberWord(number), QString::fromUtf8(word)) << number;
}

TEST(RhythmReport, OneLinePerActiveBrandAndAGapWinsOverPillars)
{
    const QDateTime now = midWeek;
    // This brand lacks a reel and also has a quiet pillar, yet the report gives it one line, the
    // one about the reel.
    BrandProfile gapAndPillars = brandWith({goal(AssignmentFormat::reel, 1)});
    gapAndPillars.pillars = {QStringLiteral("Reisen")};
    // Copied from a brand that does get a line, so its absence from the report comes from the
    // archived flag.
    BrandProfile archived = gapAndPillars;
    archived.id = QUuid::createUuid();
    archived.name = QStringLiteral("Alt");
    archived.archived = true;
    BrandProfile quiet = planBrand();
    quiet.id = QUuid::createUuid();
    quiet.name = QStringLiteral("Süd");
    quiet.pillars = {QStringLiteral("Reisen"), QStringLiteral("Essen")};
    // A brand with nothing to tell adds no line, not an empty one.
    BrandProfile content = planBrand();
    content.id = QUuid::createUuid();
    content.name = QStringLiteral("Still");

    // Sunday 15 March lies before the current week but inside the four-week window, so "Reisen"
    // counts as used and "Essen" alone remains.
    Assignment southTravel = post(QStringLiteral("Reise"), now.addDays(-3));
    southTravel.brandID = quiet.id;
    southTravel.setPillar(QStringLiteral("reisen"));

    // No number of weeks is passed, so the four weeks in the text are the report's own window.
    EXPECT_EQ(Rhythm::report({gapAndPillars, archived, quiet, content}, {southTravel}, now, berlinCalendar()),
              (QStringList{QStringLiteral("Diese Woche fehlt für Nordlicht noch ein Reel."),
                           QStringLiteral("Essen hatte für Süd seit vier Wochen nichts.")}));
}

} // namespace kelvast::tasks::detail_rhythm_test
