/*
 * Checks the guided creation of an assignment from the first question to the finished record. The
 * usage mode decides the steps, a selection of files can answer some of them in advance, and
 * helper functions suggest material, a title and a due date. make() then joins the answers into an
 * Assignment, cleaning up text input and using a built-in template where the format has one. The
 * shorter flows for planning a post and wishing for a shot are covered by their step lists and
 * place names. Dates that depend on a calendar day are built in Berlin time, so that clock changes
 * and day borders count.
 */
#include "tasks/NewAssignmentFlow.h"

#include "tasks/AssignmentTemplate.h"

#include "AssignmentFixtures.h"
#include "TasksTestSupport.h"

#include "core/Calendar.h"
#include "core/UsageMode.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace new_assignment_flow_test {

using namespace NewAssignmentFlow;
using testing::path;
using testing::utc;
using F = AssignmentFormat;

Candidate photo(const char* name, std::optional<qint64> rating = std::nullopt)
{
    return Candidate{path(name), MediaKind::photo, rating};
}

Candidate video(const char* name, std::optional<qint64> rating = std::nullopt)
{
    return Candidate{path(name), MediaKind::video, rating};
}

// Sidecars are mixed into selections to show that they don't count as photos or videos, even with
// a high rating.
Candidate sidecar(const char* name, std::optional<qint64> rating = std::nullopt)
{
    return Candidate{path(name), MediaKind::sidecar, rating};
}

// Dereferenced directly, so the zone has to be one that create() accepts.
Calendar berlin()
{
    return *Calendar::create(QStringLiteral("Europe/Berlin"));
}

QDateTime berlinTime(int year, int month, int day, int hour, int minute = 0)
{
    return *berlin().date(year, month, day, hour, minute);
}

// Reduces steps to their ids, so that a case can state the order of the steps without repeating
// their texts.
QStringList ids(const QList<StepTrail::Step>& steps)
{
    QStringList result;
    for (const StepTrail::Step& step : steps)
        result.append(step.id);
    return result;
}

// Plain strings make the expected list short and a failed comparison readable.
QStringList texts(const QList<RelativePath>& paths)
{
    QStringList result;
    for (const RelativePath& p : paths)
        result.append(p.string());
    return result;
}

TEST(NewAssignmentFlow, StepsFollowTheProfile)
{
    struct Case {
        UsageMode mode;
        // Whether a team is actually there. The step for a person needs both this and a team mode:
        // solo with a team and a team mode without one each leave it out.
        bool team;
        QStringList ids;
        const char* dueMark;
        const char* question;
    };
    const Case cases[] = {
        {UsageMode::solo, false, {"format", "when", "material"}, "Termin", "Bis wann soll es fertig sein?"},
        {UsageMode::solo, true, {"format", "when", "material"}, "Termin", "Bis wann soll es fertig sein?"},
        {UsageMode::team, false, {"format", "when", "material"}, "Termin", "Bis wann soll es fertig sein?"},
        {UsageMode::team, true, {"format", "when", "material", "who"}, "Termin", "Bis wann soll es fertig sein?"},
        {UsageMode::soloClients, true, {"client", "format", "when", "material"}, "Abgabe", "Wann ist die Abgabe?"},
        {UsageMode::teamClients,
         true,
         {"client", "format", "when", "material", "who"},
         "Abgabe",
         "Wann ist die Abgabe?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.mode).toStdString() + (c.team ? " team" : " solo"));
        const ModeProfile profile = ModeProfile::forMode(c.mode);
        // The qualified name is needed: the variable being declared is already in scope here and
        // hides the function of the same name.
        const QList<StepTrail::Step> steps = NewAssignmentFlow::steps(profile, c.team);
        EXPECT_EQ(ids(steps), c.ids);
        const auto when = std::find_if(steps.cbegin(), steps.cend(), [](const auto& s) { return s.id == "when"; });
        // Ends the test before the iterator is dereferenced if the step is missing.
        ASSERT_NE(when, steps.cend());
        EXPECT_EQ(when->mark, QString::fromUtf8(c.dueMark));
        EXPECT_EQ(when->question, profile.words.dueQuestion);
        EXPECT_EQ(when->question, QString::fromUtf8(c.question));
        EXPECT_FALSE(when->isOptional);
        // The client step exists in the client modes only and comes first there. It is optional,
        // so an assignment can be made without a client.
        if (c.ids.first() == "client") {
            EXPECT_EQ(steps.first(), (StepTrail::Step{"client", "Kunde", "Für welchen Kunden?", true}));
        }
    }
}

TEST(NewAssignmentFlow, FixedStepLists)
{
    // Without a profile the general wording is used, the same as for solo. The last field of a
    // step says whether it may be skipped: format and date are required, material is not.
    EXPECT_EQ(NewAssignmentFlow::steps(false),
              (QList<StepTrail::Step>{{"format", "Format", "Was entsteht?", false},
                                      {"when", "Termin", "Bis wann soll es fertig sein?", false},
                                      {"material", "Material", "Womit?", true}}));
    EXPECT_EQ(NewAssignmentFlow::steps(true).last(), (StepTrail::Step{"who", "Person", "Wer macht es?", true}));
    // Both short flows follow one pattern: a required first step and an optional second.
    EXPECT_EQ(PostPlanFlow::steps(),
              (QList<StepTrail::Step>{{"when", "Termin", "Wann geht es online?", false},
                                      {"text", "Text", "Was steht dabei?", true}}));
    EXPECT_EQ(ShotWishFlow::steps(),
              (QList<StepTrail::Step>{{"what", "Motiv", "Was fehlt noch?", false}, {"where", "Ort", "Wo?", true}}));
}

TEST(NewAssignmentFlow, PrefillFromSelection)
{
    struct Case {
        QList<Candidate> selection;
        std::optional<F> format;
    };
    // Videos alone suggest a reel, several photos a carousel even with a video among them, and one
    // photo a photo. A lone sidecar ends up at photo as well, since it adds no video.
    const Case cases[] = {
        {{}, std::nullopt},
        {{video("a.mp4"), video("b.mp4"), video("c.mp4")}, F::reel},
        {{photo("a.jpg"), photo("b.jpg"), video("c.mp4")}, F::carousel},
        {{photo("a.jpg")}, F::photo},
        {{video("a.mp4")}, F::reel},
        {{sidecar("a.xmp")}, F::photo},
    };
    for (const Case& c : cases) {
        const Prefill result = prefill(c.selection);
        EXPECT_EQ(result.format, c.format) << c.selection.size();
        // Any selection, even a single sidecar, settles both format and material, so those steps
        // count as answered. An empty selection answers nothing and leaves the format open.
        const QSet<QString> answered = c.selection.isEmpty() ? QSet<QString>{} : QSet<QString>{"format", "material"};
        EXPECT_EQ(result.answered, answered);
    }
}

TEST(NewAssignmentFlow, MaterialChoicesByFormatAndTier)
{
    // Ratings are spread so that the tiers differ by kind: photos have 5 and 4, videos 5 and 3.
    // The sidecar with 5 stars, the unrated photo and the rejected one must not turn up in any
    // choice.
    const QList<Candidate> mixed{photo("p5.jpg", 5), video("v5.mp4", 5), sidecar("s5.xmp", 5), photo("p4.jpg", 4),
                                 video("v3.mp4", 3), photo("p0.jpg"),    photo("px.jpg", -1)};
    struct Case {
        F format;
        QList<Candidate> candidates;
        std::optional<QString> adventure;
        QList<MaterialChoice> choices;
    };
    // Tiers are cumulative, and one appears only if it holds more than the tier above it. For the
    // reel, five stars gives v5 and four stars gives v5 again, so four is left out, while three
    // adds v3. An empty tier is left out too: two photos with 4 stars start at four. Within a
    // choice the paths keep the order of the candidates.
    const Case cases[] = {
        {F::reel,
         mixed,
         std::nullopt,
         {{"five", "5 Sterne", "1 Video", {path("v5.mp4")}},
          {"three", "Ab 3 Sternen", "2 Videos", {path("v5.mp4"), path("v3.mp4")}}}},
        {F::carousel,
         mixed,
         QStringLiteral("Alpen"),
         {{"five", "5 Sterne", "1 Foto aus Alpen", {path("p5.jpg")}},
          {"four", "Ab 4 Sternen", "2 Fotos aus Alpen", {path("p5.jpg"), path("p4.jpg")}}}},
        {F::story,
         mixed,
         std::nullopt,
         {{"five", "5 Sterne", "1 Foto und 1 Video", {path("p5.jpg"), path("v5.mp4")}},
          {"four", "Ab 4 Sternen", "2 Fotos und 1 Video", {path("p5.jpg"), path("v5.mp4"), path("p4.jpg")}},
          {"three",
           "Ab 3 Sternen",
           "2 Fotos und 2 Videos",
           {path("p5.jpg"), path("v5.mp4"), path("p4.jpg"), path("v3.mp4")}}}},
        // 5, 5, 4: the three-star tier adds nothing to the four-star one.
        {F::photo,
         {photo("a.jpg", 5), photo("b.jpg", 5), photo("c.jpg", 4)},
         std::nullopt,
         {{"five", "5 Sterne", "2 Fotos", {path("a.jpg"), path("b.jpg")}},
          {"four", "Ab 4 Sternen", "3 Fotos", {path("a.jpg"), path("b.jpg"), path("c.jpg")}}}},
        {F::photo,
         {photo("a.jpg", 4), photo("b.jpg", 4)},
         std::nullopt,
         {{"four", "Ab 4 Sternen", "2 Fotos", {path("a.jpg"), path("b.jpg")}}}},
        {F::photo, {photo("a.jpg"), photo("b.jpg", 0)}, std::nullopt, {}},
        {F::reel, {sidecar("a.xmp", 5)}, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toString(c.format).toStdString());
        EXPECT_EQ(materialChoices(c.format, c.candidates, c.adventure), c.choices);
    }
}

TEST(NewAssignmentFlow, KindOfFormat)
{
    // No value means the format isn't bound to one kind. This is why a story was offered photos
    // and videos together in the material choices above.
    const std::pair<F, std::optional<MediaKind>> cases[] = {
        {F::photo, MediaKind::photo}, {F::carousel, MediaKind::photo}, {F::stock, MediaKind::photo},
        {F::reel, MediaKind::video},  {F::youtube, MediaKind::video},  {F::story, std::nullopt},
        {F::podcast, std::nullopt},   {F::delivery, std::nullopt},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(kind(format), expected) << toString(format).toStdString();
}

TEST(NewAssignmentFlow, CountLines)
{
    // A kind with a count of zero is not mentioned, and zero for both gives an empty string.
    // Singular and plural are chosen for each kind separately, and thousands are grouped the
    // German way.
    const std::tuple<qint64, qint64, const char*> cases[] = {
        {0, 0, ""},         {1, 0, "1 Foto"},         {2, 1, "2 Fotos und 1 Video"},        {0, 1, "1 Video"},
        {0, 3, "3 Videos"}, {1234, 0, "1.234 Fotos"}, {1, 2000, "1 Foto und 2.000 Videos"},
    };
    for (const auto& [photos, videos, expected] : cases)
        EXPECT_EQ(countLine(photos, videos), QString::fromUtf8(expected));
}

TEST(NewAssignmentFlow, TemplatesAndTitles)
{
    // Photo is the one format here without a template, so its assignments are built directly by
    // make().
    EXPECT_FALSE(templateFor(F::photo));
    const std::pair<F, const char*> ids[] = {
        {F::carousel, "karussell-10"}, {F::reel, "reel-30"},          {F::story, "story-serie"},
        {F::youtube, "youtube-video"}, {F::podcast, "podcast-folge"}, {F::stock, "stock-einreichung"},
        {F::delivery, "kundenabgabe"},
    };
    for (const auto& [format, id] : ids) {
        const auto found = templateFor(format);
        // Must stop the test on failure, since found is dereferenced right below.
        ASSERT_TRUE(found) << id;
        EXPECT_EQ(found->id(), QString::fromUtf8(id));
        EXPECT_TRUE(found->isBuiltIn);
    }
    // The title is the label of the format followed by the adventure. Without an adventure the
    // label stands alone, with no trailing blank.
    EXPECT_EQ(suggestedTitle(F::youtube, QStringLiteral("Alpen")), QStringLiteral("YouTube-Video Alpen"));
    EXPECT_EQ(suggestedTitle(F::stock, std::nullopt), QStringLiteral("Stock-Foto"));
}

TEST(NewAssignmentFlow, SuggestedDueDates)
{
    // 2 March 2026 is the base day. The formats add a number of days to it: story 1, photo 2,
    // carousel 3, reel 5 and podcast 10, each ending at 18:00.
    const QDateTime monday = berlinTime(2026, 3, 2, 9);
    struct Case {
        F format;
        QDateTime now;
        QDateTime due;
    };
    // The carousel row starts at 23:30 to show that calendar days are counted, not hours: 2 March
    // plus 3 is the 5th at 18:00, however late it is now.
    const Case cases[] = {
        {F::reel, monday, berlinTime(2026, 3, 7, 18)},
        {F::photo, monday, berlinTime(2026, 3, 4, 18)},
        {F::story, monday, berlinTime(2026, 3, 3, 18)},
        {F::podcast, monday, berlinTime(2026, 3, 12, 18)},
        {F::carousel, berlinTime(2026, 3, 2, 23, 30), berlinTime(2026, 3, 5, 18)},
        // Clocks go forward on 29 March: still 18:00 on the wall, 23 hours closer.
        {F::reel, berlinTime(2026, 3, 26, 9), berlinTime(2026, 3, 31, 18)},
    };
    for (const Case& c : cases) {
        const QDateTime due = suggestedDue(c.format, c.now, berlin());
        EXPECT_EQ(due, c.due) << toString(c.format).toStdString() << " " << due.toString(Qt::ISODate).toStdString();
    }
    // Proves that the reel row above really spans the clock change: 5 * 86,400 - 3,600 = 428,400
    // seconds. Adding five times 86,400 seconds to 18:00 on the 26th would land at 19:00 on the
    // 31st.
    EXPECT_EQ(berlinTime(2026, 3, 31, 18).toSecsSinceEpoch() - berlinTime(2026, 3, 26, 18).toSecsSinceEpoch(),
              5 * 86'400 - 3'600);
}

TEST(NewAssignmentFlow, Summaries)
{
    // The reference for the relative day names: a due date on this day reads heute, one on the
    // next day morgen.
    const QDateTime now = berlinTime(2026, 3, 2, 9);
    const QDateTime tomorrow = berlinTime(2026, 3, 3, 18);
    const ModeProfile solo = ModeProfile::forMode(UsageMode::solo);
    const ModeProfile clients = ModeProfile::forMode(UsageMode::soloClients);
    struct Case {
        F format;
        std::optional<QString> adventure;
        std::optional<QDateTime> due;
        qint64 material;
        std::optional<QString> person;
        // Null picks the overload of summary() without a profile. Otherwise it points at one of
        // the two profiles above, which therefore have to outlive the table.
        const ModeProfile* profile;
        const char* text;
    };
    // The parts appear in a fixed order of format, adventure, due date, material and person. A
    // missing adventure or person is dropped silently, but a missing date and a material count of
    // zero are spelled out. The client profile changes the wording of a date that is set, not that
    // of a missing one.
    const Case cases[] = {
        {F::photo, std::nullopt, std::nullopt, 0, std::nullopt, &solo, "Foto · ohne Termin · Material später"},
        {F::photo, std::nullopt, std::nullopt, 0, std::nullopt, &clients, "Foto · ohne Termin · Material später"},
        {F::reel, QStringLiteral("Alpen"), tomorrow, 1, QStringLiteral("lena@example.com"), &solo,
         "Reel · Alpen · fertig bis morgen · 1 Datei · lena@example.com"},
        {F::delivery, std::nullopt, tomorrow, 1234, std::nullopt, &clients,
         "Kundenabgabe · Abgabe morgen · 1.234 Dateien"},
        {F::carousel, std::nullopt, now, 2, std::nullopt, nullptr, "Karussell · fertig bis heute · 2 Dateien"},
    };
    for (const Case& c : cases) {
        // The overload without a profile speaks like the solo profile, with fertig bis in front of
        // the day.
        const QString text = c.profile
            ? summary(c.format, c.adventure, c.due, c.material, c.person, now, berlin(), *c.profile)
            : summary(c.format, c.adventure, c.due, c.material, c.person, now, berlin());
        EXPECT_EQ(text, QString::fromUtf8(c.text));
    }
}

TEST(NewAssignmentFlow, MakeWithAndWithoutTemplate)
{
    const QDateTime at = utc(2026, 3, 2, 9);
    // The first path is repeated at the end. make() keeps the first occurrence and the order, so
    // two paths remain.
    const QList<RelativePath> material{path("2026/Alpen/a.jpg"), path("2026/Alpen/b.jpg"), path("2026/Alpen/a.jpg")};

    // Text input is cleaned by field: the assignee and the author are lowercased and the assignee
    // trimmed, while the client is trimmed but keeps its capitals. An adventure that climbs out
    // with .. is dropped, not repaired, so adventureID stays empty.
    const Assignment plain = make(QStringLiteral("Foto Alpen"), F::photo, std::nullopt, QStringLiteral("../Alpen"),
                                  QStringLiteral("  Lena@Example.COM \n"), material, QStringLiteral(" Acme "),
                                  QStringLiteral("Kai@example.com"), at);
    EXPECT_FALSE(plain.id.isNull());
    EXPECT_EQ(plain.title, QStringLiteral("Foto Alpen"));
    EXPECT_EQ(plain.format, F::photo);
    EXPECT_EQ(plain.status, AssignmentStatus::planned);
    EXPECT_EQ(plain.created, at);
    EXPECT_FALSE(plain.due);
    EXPECT_FALSE(plain.adventureID);
    EXPECT_FALSE(plain.templateID);
    EXPECT_EQ(plain.assignee, QStringLiteral("lena@example.com"));
    EXPECT_EQ(texts(plain.material), (QStringList{"2026/Alpen/a.jpg", "2026/Alpen/b.jpg"}));
    EXPECT_EQ(plain.client(), QStringLiteral("Acme"));
    // Creation writes exactly one activity entry, and its author is the lowercased address. The
    // assertion protects the call to first() below.
    ASSERT_EQ(plain.activity.size(), 1);
    EXPECT_EQ(plain.activity.first(), (team::TeamActivity{"kai@example.com", at, "Angelegt"}));

    const QDateTime due = utc(2026, 3, 9, 17);
    // This overload takes no client, so client() stays empty. The assignee made of a single blank
    // counts as nobody.
    const Assignment reel = make(QStringLiteral("Reel"), F::reel, due, QStringLiteral("2026/Alpen"),
                                 QStringLiteral(" "), material, QStringLiteral("kai@example.com"), at);
    EXPECT_EQ(reel.templateID, QStringLiteral("reel-30"));
    // A template doesn't change the starting status: the assignment is planned just like the plain
    // one.
    EXPECT_EQ(reel.status, AssignmentStatus::planned);
    EXPECT_EQ(reel.due, due);
    EXPECT_EQ(reel.adventureID, QStringLiteral("2026/Alpen"));
    EXPECT_FALSE(reel.assignee);
    EXPECT_FALSE(reel.client());
    EXPECT_EQ(reel.material.size(), 2);
    ASSERT_EQ(reel.activity.size(), 1);
    // The entry for a templated assignment begins differently from the plain Angelegt, so the
    // history shows that a template was used.
    EXPECT_TRUE(reel.activity.first().what.startsWith(QStringLiteral("Angelegt aus Vorlage")));
    EXPECT_FALSE(reel.steps.isEmpty());

    // Without a due date the template's own suggestion is not kept.
    const Assignment story = make(QStringLiteral("Story"), F::story, std::nullopt, std::nullopt, std::nullopt, {},
                                  QStringLiteral("  "), QStringLiteral("kai@example.com"), at);
    EXPECT_FALSE(story.due);
    // A client of blanks only is treated as no client, like the blank assignee above.
    EXPECT_FALSE(story.client());
    // Each call makes a fresh id, even for the same author and time.
    EXPECT_NE(story.id, reel.id);
}

TEST(NewAssignmentFlow, ClientNamesNewestFirstOnceIgnoringCase)
{
    QList<Assignment> assignments;
    // The first two rows name the same client once case and blanks are ignored; the third has none
    // and must not leave an empty entry.
    const std::pair<const char*, std::optional<QString>> rows[] = {
        {"alt", QStringLiteral(" Acme ")},
        {"mitte", QStringLiteral("acme")},
        {"ohne", std::nullopt},
        {"neu", QStringLiteral("Beta")},
    };
    int day = 1;
    for (const auto& [title, client] : rows) {
        // day++ makes each later row one day newer, so neu is the newest and alt the oldest.
        Assignment a(QUuid::createUuid(), QString::fromUtf8(title), F::photo, utc(2026, 3, day++));
        a.setClient(client);
        assignments.append(a);
    }
    // The newest assignment decides the spelling: acme of 2 March wins over Acme of 1 March. Beta
    // of 4 March comes first.
    EXPECT_EQ(NewAssignmentFlow::clients(assignments), (QStringList{"Beta", "acme"}));
    // Given newest first, the same answer; equal dates keep the given order.
    std::reverse(assignments.begin(), assignments.end());
    EXPECT_EQ(NewAssignmentFlow::clients(assignments), (QStringList{"Beta", "acme"}));
    // With all dates equal, nothing but the given order is left to decide, so the sorting has to
    // be stable. The list is reversed at this point and starts with neu.
    for (Assignment& a : assignments)
        a.created = utc(2026, 3, 1);
    EXPECT_EQ(NewAssignmentFlow::clients(assignments), (QStringList{"Beta", "acme"}));
    std::reverse(assignments.begin(), assignments.end());
    // Back in the original order, alt is met first, so the spelling Acme now wins and stands in
    // front of Beta.
    EXPECT_EQ(NewAssignmentFlow::clients(assignments), (QStringList{"Acme", "Beta"}));
}

TEST(NewAssignmentFlow, PlaceNames)
{
    // Names are trimmed, blank ones dropped, and repeats that differ in case are removed, keeping
    // the first. Unlike the clients, places keep the order in which they are given. Straße and
    // STRASSE both stay, because ß is not treated as ss.
    EXPECT_EQ(ShotWishFlow::places({"Hafen", " hafen", "", "\t ", "Markt", "Straße", "STRASSE"}),
              (QStringList{"Hafen", "Markt", "Straße", "STRASSE"}));
    // Ignoring case reaches beyond ASCII: ärmel counts as a repeat of Ärmel.
    EXPECT_EQ(ShotWishFlow::places({" Markt\t", "Ärmel", "ärmel"}), (QStringList{"Markt", "Ärmel"}));
}

TEST(NewAssignmentFlow, FormatOrderAndStatuses)
{
    ModeProfile profile = ModeProfile::forMode(UsageMode::solo);
    // Format names are matched exactly, so Reel with a capital is skipped. A repeated valid name
    // is not removed: reel appears twice in the result.
    profile.formatOrder = {"reel", "Reel", "photo", "reel"};
    EXPECT_EQ(
        orderedFormats(profile),
        (QList<F>{F::reel, F::photo, F::reel, F::carousel, F::story, F::youtube, F::podcast, F::stock, F::delivery}));
    // Unknown names are passed over, and the formats the profile doesn't mention follow in their
    // standard order. A profile therefore can't hide a format by leaving it out.
    profile.formatOrder = {"reel", "unbekannt", "photo"};
    EXPECT_EQ(orderedFormats(profile),
              (QList<F>{F::reel, F::photo, F::carousel, F::story, F::youtube, F::podcast, F::stock, F::delivery}));

    const ModeProfile team = ModeProfile::forMode(UsageMode::team);
    const ModeProfile solo = ModeProfile::forMode(UsageMode::solo);
    // The longer list of statuses needs a team mode and an actual team, the same pair of
    // conditions as the step for a person.
    EXPECT_EQ(availableStatuses(team, true), teamStatuses());
    EXPECT_EQ(availableStatuses(team, false), soloStatuses());
    EXPECT_EQ(availableStatuses(solo, true), soloStatuses());
    EXPECT_EQ(availableStatuses(solo, true).size(), 5);
    // Review has no place when working alone, so it must not be offered even if the team flag is
    // set.
    EXPECT_FALSE(availableStatuses(solo, true).contains(AssignmentStatus::review));
}

} // namespace new_assignment_flow_test

} // namespace kelvast::tasks
