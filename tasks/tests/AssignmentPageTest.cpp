#include "tasks/AssignmentPage.h"

#include "TasksTestSupport.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

using testing::parse;

TEST(PageKind, TableOfKinds)
{
    const struct {
        PageKind kind;
        const char* raw;
        QString label;
        QString prompt;
        bool builtIn;
    } cases[] = {
        {PageKind::briefing, "briefing", QStringLiteral("Briefing"),
         QStringLiteral("Worum geht\u2019s? Stimmung, Ziel, was nicht fehlen darf."), true},
        {PageKind::script, "script", QStringLiteral("Skript"),
         QStringLiteral("Hook, Mitte, Schluss. Was wird gesagt, was ist zu sehen?"), false},
        {PageKind::caption, "caption", QStringLiteral("Caption"), QStringLiteral("Der Text für den Post."), true},
        {PageKind::shotlist, "shotlist", QStringLiteral("Shotlist"),
         QStringLiteral("- [ ] Was noch zu drehen oder zu fotografieren ist"), false},
        {PageKind::outline, "outline", QStringLiteral("Gliederung"), QStringLiteral("## Intro\n## Themen\n## Outro"),
         false},
        {PageKind::notes, "notes", QStringLiteral("Notizen"), QStringLiteral("Alles, was sonst nirgends hinpasst."),
         false},
        {PageKind::keywords, "keywords", QStringLiteral("Stichworte"),
         QStringLiteral("Titel, Beschreibung, Stichworte durch Komma."), false},
        {PageKind::handover, "handover", QStringLiteral("Übergabe"),
         QStringLiteral("Wo liegt die Fassung, was ist drin, wie weiter?"), false},
        {PageKind::custom, "custom", QStringLiteral("Seite"), QStringLiteral("Schreib los."), false},
    };
    ASSERT_EQ(std::size(cases), allPageKinds.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allPageKinds[i], c.kind);
        EXPECT_EQ(toString(c.kind), QLatin1String(c.raw));
        EXPECT_EQ(pageKindFromString(QLatin1String(c.raw)), c.kind);
        EXPECT_EQ(label(c.kind), c.label);
        EXPECT_EQ(prompt(c.kind), c.prompt);
        EXPECT_EQ(isBuiltIn(c.kind), c.builtIn);
        EXPECT_EQ(Json(c.raw).get<PageKind>(), c.kind);
    }
    EXPECT_EQ(prompt(PageKind::briefing).at(10), QChar(0x2019));
    const std::array<PageKind, 7> addable{PageKind::script,   PageKind::shotlist, PageKind::outline, PageKind::keywords,
                                          PageKind::handover, PageKind::notes,    PageKind::custom};
    EXPECT_EQ(addablePageKinds, addable);
    EXPECT_FALSE(pageKindFromString(QStringLiteral("Script")));
    EXPECT_THROW(Json("skript").get<PageKind>(), DecodingError);
}

TEST(AssignmentPage, ConstructorTrimsBlanksOnly)
{
    const struct {
        std::optional<QString> title;
        PageKind kind;
        QString expected;
    } cases[] = {
        {QStringLiteral(" \t Drehplan\u00A0 "), PageKind::shotlist, QStringLiteral("Drehplan")},
        {QStringLiteral("\u2003Drehplan\n"), PageKind::shotlist, QStringLiteral("Drehplan\n")},
        {std::nullopt, PageKind::handover, QStringLiteral("Übergabe")},
        {QStringLiteral(" \t "), PageKind::script, QStringLiteral("Skript")},
        {QString(), PageKind::custom, QStringLiteral("Seite")},
    };
    for (const auto& c : cases) {
        const AssignmentPage page(QUuid::createUuid(), c.kind, c.title, QStringLiteral(" body "),
                                  testing::utc(2026, 3, 5));
        EXPECT_EQ(page.title, c.expected);
        EXPECT_EQ(page.body, QStringLiteral(" body "));
    }
}

TEST(AssignmentPage, ReadingFallsBackPerKey)
{
    const QUuid id = testing::uuid("0F8FAD5B-D9CB-469F-A165-70867728950E");
    const std::string idKey = R"("id":"0f8fad5b-d9cb-469f-a165-70867728950e")";
    const QDateTime distantPast(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
    const struct {
        std::string rest;
        PageKind kind;
        QString title;
        QString body;
        QDateTime updated;
    } cases[] = {
        {R"(,"kind":"script","title":"Ablauf","body":"# A","updated":"2026-03-05T09:00:00.000Z")", PageKind::script,
         QStringLiteral("Ablauf"), QStringLiteral("# A"), testing::utc(2026, 3, 5)},
        {R"(,"kind":"recipe","title":"x")", PageKind::custom, QStringLiteral("x"), QString(), distantPast},
        {R"(,"kind":3,"title":"x")", PageKind::custom, QStringLiteral("x"), QString(), distantPast},
        {R"(,"kind":"script","title":"")", PageKind::script, QStringLiteral("Skript"), QString(), distantPast},
        {R"(,"kind":"handover","title":7)", PageKind::handover, QStringLiteral("Übergabe"), QString(), distantPast},
        {R"(,"kind":"notes","title":"  ")", PageKind::notes, QStringLiteral("  "), QString(), distantPast},
        {R"(,"body":["x"],"updated":"05.03.2026","extra":true)", PageKind::custom, QStringLiteral("Seite"), QString(),
         distantPast},
        {R"(,"updated":"2026-03-05T09:00:00Z")", PageKind::custom, QStringLiteral("Seite"), QString(),
         testing::utc(2026, 3, 5)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        const auto page = parse("{" + idKey + c.rest + "}").get<AssignmentPage>();
        EXPECT_EQ(page.id, id);
        EXPECT_EQ(page.kind, c.kind);
        EXPECT_EQ(page.title, c.title);
        EXPECT_EQ(page.body, c.body);
        EXPECT_EQ(page.updated, c.updated);
    }
    EXPECT_THROW(parse(R"(["x"])").get<AssignmentPage>(), DecodingError);

    const Json withoutId = parse(R"({"kind":"notes","body":"b"})");
    const auto first = withoutId.get<AssignmentPage>();
    EXPECT_FALSE(first.id.isNull());
    EXPECT_NE(first.id, withoutId.get<AssignmentPage>().id);
    EXPECT_EQ(Json(first).get<AssignmentPage>(), first);
}

TEST(AssignmentPage, WritesAllFiveKeys)
{
    const AssignmentPage page(testing::uuid("0f8fad5b-d9cb-469f-a165-70867728950e"), PageKind::outline, std::nullopt,
                              QStringLiteral("## Intro"), testing::utc(2026, 3, 5, 14, 30, 0, 250));
    EXPECT_EQ(Json(page),
              parse(R"({"body":"## Intro","id":"0F8FAD5B-D9CB-469F-A165-70867728950E","kind":"outline",)"
                    R"("title":"Gliederung","updated":"2026-03-05T14:30:00.250Z"})"));
}

} // namespace kelvast::tasks
