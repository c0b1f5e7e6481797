#include "tasks/AssignmentTemplate.h"

#include "TasksTestSupport.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace assignment_template_test {

using testing::parse;
using testing::utc;

AssignmentTemplate custom(const char* id, const char* name)
{
    return AssignmentTemplate(QString::fromUtf8(id), QString::fromUtf8(name), AssignmentFormat::photo, std::nullopt, {},
                              QString(), QString(), std::nullopt, 2, false, {});
}

QStringList ids(const QList<AssignmentTemplate>& templates)
{
    QStringList result;
    for (const AssignmentTemplate& t : templates)
        result << t.id();
    return result;
}

TEST(AssignmentTemplate, BuiltIns)
{
    const QList<AssignmentTemplate>& all = AssignmentTemplate::builtIns();
    EXPECT_EQ(ids(all),
              (QStringList{"reel-30", "karussell-10", "story-serie", "youtube-video", "podcast-folge",
                           "stock-einreichung", "kundenabgabe"}));
    EXPECT_EQ(&all, &AssignmentTemplate::builtIns());
    for (const AssignmentTemplate& t : all) {
        EXPECT_TRUE(t.isBuiltIn);
        EXPECT_TRUE(t.mood.isEmpty());
    }
    const AssignmentTemplate& reel = all[0];
    EXPECT_EQ(reel.name, QStringLiteral("Reel 30 s"));
    EXPECT_EQ(reel.length, (AssignmentLength{30, std::nullopt}));
    EXPECT_EQ(reel.leadDays, 5);
    EXPECT_EQ(reel.safeZoneProfile, QStringLiteral("instagram-reels"));
    EXPECT_EQ(reel.notes, QStringLiteral("Erste Sekunde zählt. Text in der Safe Zone halten."));
    EXPECT_EQ(reel.steps.size(), 5);
    EXPECT_EQ(all[1].length, (AssignmentLength{std::nullopt, 10}));
    EXPECT_EQ(all[1].pages[0].body,
              QStringLiteral("1. Aufmacher\n2. \n3. \n4. \n5. \n6. \n7. \n8. \n9. \n10. Abschluss"));
    EXPECT_EQ(all[2].safeZoneProfile, QStringLiteral("instagram-story"));
    EXPECT_TRUE(all[2].notes.isEmpty());
    EXPECT_TRUE(all[3].pages[0].body.endsWith(QStringLiteral("\n3. ")));
    EXPECT_EQ(all[3].pages[1], reel.pages[0]);
    EXPECT_EQ(all[4].pages[1],
              (PageTemplate{PageKind::shotlist, QStringLiteral("Vor der Aufnahme"),
                            QStringLiteral("- [ ] Gäste bestätigt\n- [ ] Fragen verschickt\n- [ ] "
                                           "Mikrofone geprüft")}));
    EXPECT_EQ(all[6].format, AssignmentFormat::delivery);
    EXPECT_EQ(all[6].steps.last(), QStringLiteral("Übergeben"));
    // Every built-in survives its own file form.
    for (const AssignmentTemplate& t : all)
        EXPECT_EQ(Json(t).get<AssignmentTemplate>(), t) << t.id().toStdString();
}

TEST(AssignmentTemplate, MakeAssignmentFromPodcastTemplate)
{
    const QDateTime at = utc(2026, 6, 1, 9, 30, 15);
    const AssignmentTemplate podcast = *TemplateCatalog().find(QStringLiteral("podcast-folge"));
    const Assignment a =
        podcast.makeAssignment(QStringLiteral(" Folge 12 "), std::nullopt, QStringLiteral("2026/Studio"),
                               QStringLiteral(" Lena@Example.com\n"), QStringLiteral("Kai"), at);
    EXPECT_EQ(a.title, QStringLiteral(" Folge 12 "));
    EXPECT_EQ(a.format, AssignmentFormat::podcast);
    EXPECT_EQ(a.created, at);
    EXPECT_EQ(a.due, at.addSecs(10 * 86400));
    EXPECT_EQ(a.status, AssignmentStatus::planned);
    EXPECT_EQ(a.templateID, QStringLiteral("podcast-folge"));
    EXPECT_EQ(a.adventureID, QStringLiteral("2026/Studio"));
    EXPECT_EQ(a.assignee, QStringLiteral("lena@example.com"));
    EXPECT_EQ(a.briefing, (Briefing{QString(), podcast.notes, std::nullopt, std::nullopt, {}}));
    ASSERT_EQ(a.steps.size(), 5);
    EXPECT_EQ(a.steps[1].title, QStringLiteral("Gäste einladen"));
    EXPECT_FALSE(a.steps[1].isDone);
    EXPECT_NE(a.steps[0].id, a.steps[1].id);
    ASSERT_EQ(a.pages.size(), 2);
    EXPECT_EQ(a.pages[0].title, QStringLiteral("Gliederung"));
    EXPECT_EQ(a.pages[1].title, QStringLiteral("Vor der Aufnahme"));
    EXPECT_EQ(a.pages[1].updated, at);
    EXPECT_EQ(a.platform, suggestedPlatforms(AssignmentFormat::podcast).value(0));
    EXPECT_TRUE(a.platform.has_value());
    EXPECT_EQ(a.activity,
              (QList<team::TeamActivity>{
                  {QStringLiteral("kai"), at, QStringLiteral("Angelegt aus Vorlage „Podcast-Folge“")}}));
    EXPECT_EQ(a.folder, Assignment(QUuid(), a.title, a.format, at).folder);
}

TEST(AssignmentTemplate, MakeAssignmentInputs)
{
    const QDateTime at = utc(2026, 6, 1);
    const AssignmentTemplate& reel = AssignmentTemplate::builtIns()[0];
    const Assignment blank = reel.makeAssignment(QStringLiteral("R"), utc(2026, 6, 3), QStringLiteral("/etc"),
                                                 QStringLiteral(" \n\t"), QStringLiteral("kai"), at);
    EXPECT_EQ(blank.due, utc(2026, 6, 3));
    EXPECT_FALSE(blank.adventureID);
    EXPECT_FALSE(blank.assignee);
    EXPECT_EQ(blank.briefing.safeZoneProfile, QStringLiteral("instagram-reels"));
    const Assignment none =
        reel.makeAssignment(QStringLiteral("R"), std::nullopt, std::nullopt, std::nullopt, QStringLiteral("kai"), at);
    EXPECT_EQ(none.due, at.addDays(5));
    EXPECT_FALSE(none.adventureID);
    EXPECT_NE(blank.id, none.id);
    EXPECT_FALSE(reel.makeAssignment(QStringLiteral("R"), std::nullopt, QStringLiteral("a/../b"), std::nullopt,
                                     QStringLiteral("kai"), at)
                     .adventureID);
    // A lead time from a crafted file still gives a date.
    AssignmentTemplate far = reel;
    far.leadDays = std::numeric_limits<qint64>::max();
    EXPECT_TRUE(far.makeAssignment(QStringLiteral("R"), std::nullopt, std::nullopt, std::nullopt, QString(), at)
                    .due->isValid());
}

TEST(AssignmentTemplate, FromAssignment)
{
    const QDateTime created = utc(2026, 6, 1, 12);
    Assignment a(QUuid::createUuid(), QStringLiteral("Gipfel"), AssignmentFormat::reel, created);
    a.length = AssignmentLength{45, std::nullopt};
    a.steps = {AssignmentStep(QUuid::createUuid(), QStringLiteral("Schneiden"), true)};
    a.briefing =
        Briefing{QStringLiteral("ruhig"),
                 QStringLiteral("Notiz"),
                 BriefingCover{*RelativePath::strict(QStringLiteral("a/b.jpg")), {}},
                 QStringLiteral("tiktok"),
                 {BriefingCrop(*RelativePath::strict(QStringLiteral("a/b.jpg")), QStringLiteral("4:5"), 0, 0, 1, 1)}};
    a.caption = QStringLiteral("Caption");
    a.pages = {AssignmentPage(QUuid::createUuid(), PageKind::script, std::nullopt, QStringLiteral("Hook"), created)};
    const struct {
        std::optional<qint64> dueAfterSeconds;
        qint64 leadDays;
    } cases[] = {
        {std::nullopt, 3},  {36 * 3600, 2}, {12 * 3600, 1},   {-5 * 86400, 1}, {0, 1},
        {60 * 3600 - 1, 2}, {60 * 3600, 3}, {10 * 86400, 10},
    };
    for (const auto& c : cases) {
        a.due = c.dueAfterSeconds ? std::optional<QDateTime>(created.addSecs(*c.dueAfterSeconds)) : std::nullopt;
        const AssignmentTemplate t = AssignmentTemplate::from(a, QStringLiteral(" Mein Reel "), QStringLiteral("x"));
        EXPECT_EQ(t.leadDays, c.leadDays) << c.dueAfterSeconds.value_or(-1);
    }
    const AssignmentTemplate t = AssignmentTemplate::from(a, QStringLiteral(" Mein Reel "), QStringLiteral("ID"));
    EXPECT_EQ(t,
              AssignmentTemplate(QStringLiteral("ID"), QStringLiteral(" Mein Reel "), AssignmentFormat::reel,
                                 AssignmentLength{45, std::nullopt}, {QStringLiteral("Schneiden")},
                                 QStringLiteral("ruhig"), QStringLiteral("Notiz"), QStringLiteral("tiktok"), 10, false,
                                 {PageTemplate{PageKind::script, QStringLiteral("Skript"), QStringLiteral("Hook")}}));
}

TEST(AssignmentTemplate, LeadDaysNeverNegative)
{
    EXPECT_EQ(AssignmentTemplate(QStringLiteral("a"), QStringLiteral("A"), AssignmentFormat::reel, std::nullopt, {},
                                 QString(), QString(), std::nullopt, -4, false, {})
                  .leadDays,
              0);
    const struct {
        const char* leadDays;
        qint64 expected;
    } cases[] = {{"-4", 0}, {"0", 0}, {"1", 1}, {"12", 12}, {"null", 0}};
    for (const auto& c : cases) {
        const Json j = parse(std::string(R"({"id":"a","name":"A","format":"reel","leadDays":)") + c.leadDays + "}");
        EXPECT_EQ(j.get<AssignmentTemplate>().leadDays, c.expected) << c.leadDays;
    }
}

TEST(AssignmentTemplate, ReadingRules)
{
    const AssignmentTemplate minimal = parse(R"({"id":"a","name":"A","format":"story"})").get<AssignmentTemplate>();
    EXPECT_EQ(minimal,
              AssignmentTemplate(QStringLiteral("a"), QStringLiteral("A"), AssignmentFormat::story, std::nullopt, {},
                                 QString(), QString(), std::nullopt, 0, false, {}));
    const AssignmentTemplate nulls =
        parse(R"({"id":"a","name":"A","format":"story","length":null,"steps":null,"mood":null,"notes":null,)"
              R"("safeZoneProfile":null,"leadDays":null,"isBuiltIn":null,"pages":null})")
            .get<AssignmentTemplate>();
    EXPECT_EQ(nulls, minimal);
    const char* const bad[] = {
        R"({"name":"A","format":"story"})",
        R"({"id":"a","format":"story"})",
        R"({"id":"a","name":"A"})",
        R"({"id":"a","name":"A","format":"Story"})",
        R"({"id":1,"name":"A","format":"story"})",
        R"({"id":"a","name":"A","format":"story","steps":["x",1]})",
        R"({"id":"a","name":"A","format":"story","steps":"x"})",
        R"({"id":"a","name":"A","format":"story","length":{"seconds":"30"}})",
        R"({"id":"a","name":"A","format":"story","leadDays":"3"})",
        R"({"id":"a","name":"A","format":"story","leadDays":2.5})",
        R"({"id":"a","name":"A","format":"story","isBuiltIn":"true"})",
        R"({"id":"a","name":"A","format":"story","mood":7})",
        R"({"id":"a","name":"A","format":"story","pages":[{"kind":"poster","body":""}]})",
        R"({"id":"a","name":"A","format":"story","pages":[{"kind":"notes"}]})",
        R"({"id":"a","name":"A","format":"story","pages":[{"kind":"notes","body":"","title":3}]})",
        R"([])",
    };
    for (const char* text : bad)
        EXPECT_THROW(parse(text).get<AssignmentTemplate>(), DecodingError) << text;

    const AssignmentTemplate& reel = AssignmentTemplate::builtIns()[0];
    const Json written = reel;
    EXPECT_FALSE(written["pages"][0].contains("title"));
    EXPECT_EQ(written["length"], parse(R"({"seconds":30})"));
    EXPECT_EQ(written["isBuiltIn"], true);
    const Json noProfile = AssignmentTemplate::builtIns()[1];
    EXPECT_FALSE(noProfile.contains("safeZoneProfile"));
    EXPECT_EQ(noProfile["length"], parse(R"({"items":10})"));
}

TEST(TemplateCatalog, FindSaveRemove)
{
    TemplateCatalog catalog;
    const struct {
        const char* key;
        const char* id; // "" for none
    } finds[] = {
        {"  REEL-30\t", "reel-30"},
        {"Kundenabgabe", "kundenabgabe"},
        {"podcast-folge ", "podcast-folge"},
        {"youtube-VIDEO", "youtube-video"},
        {"Story-serie", "story-serie"},
        {"nichts", ""},
        {"", ""},
    };
    for (const auto& c : finds) {
        const auto found = catalog.find(QString::fromUtf8(c.key));
        EXPECT_EQ(found ? found->id() : QString(), QString::fromUtf8(c.id)) << c.key;
    }

    // A custom template with a built-in id is kept but never found by it.
    catalog.save(custom("reel-30", "Mein Reel"));
    EXPECT_EQ(catalog.all().size(), 8);
    EXPECT_TRUE(catalog.find(QStringLiteral("reel-30"))->isBuiltIn);
    EXPECT_EQ(catalog.find(QStringLiteral("mein reel"))->name, QStringLiteral("Mein Reel"));

    catalog.save(custom("a", "Straße"));
    catalog.save(custom("b", "Brief"));
    // The same name in other letter case replaces, whatever the id; the new one goes last.
    catalog.save(custom("c", "STRASSE"));
    EXPECT_EQ(ids(catalog.custom), (QStringList{"reel-30", "b", "c"}));
    // The same id replaces exactly; another case of the id does not.
    catalog.save(custom("b", "Neu"));
    catalog.save(custom("B", "Anders"));
    EXPECT_EQ(ids(catalog.custom), (QStringList{"reel-30", "c", "b", "B"}));
    EXPECT_EQ(catalog.custom[2].name, QStringLiteral("Neu"));
    // A name that is no id finds by name; an id before a name.
    EXPECT_EQ(catalog.find(QStringLiteral("neu"))->id(), QStringLiteral("b"));
    EXPECT_EQ(catalog.find(QStringLiteral("B"))->id(), QStringLiteral("b"));

    catalog.remove(QStringLiteral("C"));
    EXPECT_EQ(catalog.custom.size(), 4);
    catalog.remove(QStringLiteral("kundenabgabe"));
    EXPECT_EQ(catalog.all().size(), 11);
    catalog.remove(QStringLiteral("c"));
    EXPECT_EQ(ids(catalog.custom), (QStringList{"reel-30", "b", "B"}));
}

TEST(TemplateCatalog, File)
{
    TemplateCatalog catalog;
    catalog.save(AssignmentTemplate::from(
        Assignment(QUuid::createUuid(), QStringLiteral("Gipfel"), AssignmentFormat::carousel, utc(2026, 1, 1)),
        QStringLiteral("Gipfel"), QStringLiteral("gipfel")));
    catalog.save(AssignmentTemplate::builtIns()[4]);
    const Json written = catalog;
    EXPECT_EQ(written.get<TemplateCatalog>(), catalog);
    EXPECT_EQ(Json(TemplateCatalog()), parse(R"({"custom":[]})"));

    const char* const bad[] = {
        R"({})",
        R"({"custom":null})",
        R"({"custom":[{"id":"a","name":"A","format":"reel"},)"
        R"({"id":"b","name":"B","format":"reel","pages":[{"kind":"storyboard","body":"x"}]}]})",
        R"({"custom":[{"id":"a","name":"A","format":"reel"},{"id":"b","format":"reel"}]})",
    };
    for (const char* text : bad)
        EXPECT_THROW(parse(text).get<TemplateCatalog>(), DecodingError) << text;
}

} // namespace assignment_template_test

} // namespace kelvast::tasks
