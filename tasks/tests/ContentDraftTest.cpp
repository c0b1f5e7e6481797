#include "tasks/ContentDraft.h"
#include "tasks/AssignmentTemplate.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::tasks {

using testing::utc;

namespace detail_content_draft_test {

const char* const draftIdText = "9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A";

ContentDraft readDraft(const std::string& members)
{
    return ContentDraft::read(testing::parse(std::string("{\"id\":\"") + draftIdText + "\"" + members + "}"));
}

ContentDraft draftFrom(DraftOrigin origin, std::optional<QString> name, const QString& reason)
{
    ContentDraft d(QUuid::createUuid(), QStringLiteral("T"), AssignmentFormat::reel, utc(2026, 1, 1));
    d.origin = origin;
    d.originName = std::move(name);
    d.reason = reason;
    return d;
}

} // namespace detail_content_draft_test

using namespace detail_content_draft_test;

TEST(ContentDraft, FileKeysFallBackOneByOne)
{
    const struct {
        const char* members;
        std::function<void(const ContentDraft&)> check;
    } cases[] = {
        {R"(,"state":"Accepted","origin":"Claude","format":"Reel","platform":"Instagram")",
         [](const ContentDraft& d) {
             EXPECT_EQ(d.state(), DraftState::open);
             EXPECT_EQ(d.origin, DraftOrigin::manual);
             EXPECT_EQ(d.format, AssignmentFormat::photo);
             EXPECT_EQ(d.platform, std::nullopt);
         }},
        {R"(,"state":"rejected","origin":"archive","format":"story","platform":"tiktok","decided":"2026-02-01T10:00:00Z")",
         [](const ContentDraft& d) {
             EXPECT_EQ(d.state(), DraftState::rejected);
             EXPECT_EQ(d.origin, DraftOrigin::archive);
             EXPECT_EQ(d.format, AssignmentFormat::story);
             EXPECT_EQ(d.platform, Platform::tiktok);
             EXPECT_EQ(d.decided(), utc(2026, 2, 1, 10));
         }},
        {R"(,"material":["2026/Alpen//a.jpg","/x","../x",3,"2026/b.mp4"])",
         [](const ContentDraft& d) {
             EXPECT_EQ(d.material,
                       (QList<RelativePath>{*RelativePath::strict(QStringLiteral("2026/Alpen/a.jpg")),
                                            *RelativePath::strict(QStringLiteral("2026/b.mp4"))}));
         }},
        {R"(,"material":"2026/a.jpg","adventureID":"../Alpen","pillar":"  Berge ","brandID":"kaputt")",
         [](const ContentDraft& d) {
             EXPECT_TRUE(d.material.isEmpty());
             EXPECT_EQ(d.adventureID, std::nullopt);
             EXPECT_EQ(d.pillar, QStringLiteral("  Berge "));
             EXPECT_EQ(d.brandID, std::nullopt);
         }},
        {R"(,"adventureID":"2026//Alpen/","assignmentID":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","state":"accepted")",
         [](const ContentDraft& d) {
             EXPECT_EQ(d.adventureID, QStringLiteral("2026/Alpen"));
             EXPECT_EQ(d.assignmentID(), testing::uuid("3F2504E0-4F89-11D3-9A0C-0305E82C3301"));
             EXPECT_EQ(d.state(), DraftState::accepted);
         }},
        {"",
         [](const ContentDraft& d) {
             EXPECT_EQ(d.created, QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc()));
             EXPECT_EQ(d.origin, DraftOrigin::manual);
             EXPECT_EQ(d.state(), DraftState::open);
             EXPECT_TRUE(d.title.isEmpty() && d.hook.isEmpty() && d.body.isEmpty() && d.reason.isEmpty());
             EXPECT_FALSE(d.decided() || d.originName || d.templateID);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        const ContentDraft read = readDraft(c.members);
        c.check(read);
        const ContentDraft again = ContentDraft::decode(read.encode());
        EXPECT_EQ(again, read);
        c.check(again);
        EXPECT_EQ(qHash(again), qHash(read));
    }
    EXPECT_THROW(ContentDraft::read(testing::parse(R"({"title":"x"})")), DecodingError);
}

TEST(ContentDraft, WritesSortedKeysAndOptionalsOnlyWhenPresent)
{
    ContentDraft d(testing::uuid(draftIdText), QStringLiteral("Gipfel"), AssignmentFormat::reel, utc(2026, 3, 1, 8));
    const QByteArray expected = "{\n"
                                "  \"body\": \"\",\n"
                                "  \"caption\": \"\",\n"
                                "  \"created\": \"2026-03-01T08:00:00.000Z\",\n"
                                "  \"format\": \"reel\",\n"
                                "  \"hook\": \"\",\n"
                                "  \"id\": \"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6A\",\n"
                                "  \"material\": [],\n"
                                "  \"origin\": \"manual\",\n"
                                "  \"reason\": \"\",\n"
                                "  \"schemaVersion\": 1,\n"
                                "  \"state\": \"open\",\n"
                                "  \"title\": \"Gipfel\"\n"
                                "}";
    EXPECT_EQ(QString::fromUtf8(d.encode()), QString::fromUtf8(expected));

    d.platform = Platform::youtube;
    d.brandID = QUuid::createUuid();
    d.adventureID = QStringLiteral("2026/Alpen");
    d.templateID = QStringLiteral("reel-basis");
    d.pillar = QStringLiteral("Berge");
    d.originName = QStringLiteral("Lena");
    d.origin = DraftOrigin::person;
    d.accept(QUuid::createUuid(), utc(2026, 3, 2));
    EXPECT_EQ(ContentDraft::decode(d.encode()), d);
}

TEST(ContentDraft, StateOperations)
{
    ContentDraft d(QUuid::createUuid(), QStringLiteral("T"), AssignmentFormat::photo, utc(2026, 1, 1));
    EXPECT_TRUE(d.isOpen());
    const QUuid assignment = QUuid::createUuid();
    d.accept(assignment, utc(2026, 1, 2));
    EXPECT_EQ(d.state(), DraftState::accepted);
    d.restore();
    EXPECT_EQ(d.state(), DraftState::accepted);
    EXPECT_EQ(d.decided(), utc(2026, 1, 2));
    d.reject(utc(2026, 1, 3));
    EXPECT_EQ(d.state(), DraftState::rejected);
    EXPECT_EQ(d.assignmentID(), assignment);
    EXPECT_EQ(d.decided(), utc(2026, 1, 3));
    d.restore();
    EXPECT_TRUE(d.isOpen());
    EXPECT_EQ(d.decided(), std::nullopt);
    EXPECT_EQ(d.assignmentID(), assignment);
}

TEST(ContentDraft, OriginLabelAndReason)
{
    const struct {
        DraftOrigin origin;
        std::optional<QString> name;
        QString reason;
        QString label;
        QStringList shown;
    } cases[] = {
        {DraftOrigin::claude,
         std::nullopt,
         QStringLiteral(" \t "),
         QStringLiteral("Claude"),
         {QStringLiteral("Claude")}},
        {DraftOrigin::person, std::nullopt, QString(), QStringLiteral("Jemand"), {QStringLiteral("Jemand")}},
        {DraftOrigin::person,
         QStringLiteral("Lena"),
         QStringLiteral(" Wunsch von LENA für den Herbst\t"),
         QStringLiteral("Lena"),
         {QStringLiteral("Wunsch von LENA für den Herbst")}},
        {DraftOrigin::person,
         QStringLiteral("Jörg Straß"),
         QStringLiteral("jörg strass mag Nebel"),
         QStringLiteral("Jörg Straß"),
         {QStringLiteral("jörg strass mag Nebel")}},
        {DraftOrigin::archive,
         std::nullopt,
         QStringLiteral("Gut bewertet"),
         QStringLiteral("Archiv-Schätze"),
         {QStringLiteral("Archiv-Schätze"), QStringLiteral("Gut bewertet")}},
        {DraftOrigin::adventure,
         std::nullopt,
         QStringLiteral("Aus den Alpen"),
         QStringLiteral("Aus einem Abenteuer"),
         {QStringLiteral("Aus den Alpen")}},
        {DraftOrigin::adventure,
         QStringLiteral("Alpen"),
         QStringLiteral("Nebel am Morgen"),
         QStringLiteral("Aus Alpen"),
         {QStringLiteral("Aus Alpen"), QStringLiteral("Nebel am Morgen")}},
        // "Aus " counts only for adventures, and only in that spelling.
        {DraftOrigin::manual,
         std::nullopt,
         QStringLiteral("Aus Laune"),
         QStringLiteral("Von Hand"),
         {QStringLiteral("Von Hand"), QStringLiteral("Aus Laune")}},
        {DraftOrigin::adventure,
         std::nullopt,
         QStringLiteral("aus Laune\n"),
         QStringLiteral("Aus einem Abenteuer"),
         {QStringLiteral("Aus einem Abenteuer"), QStringLiteral("aus Laune\n")}},
    };
    for (const auto& c : cases) {
        const ContentDraft d = draftFrom(c.origin, c.name, c.reason);
        EXPECT_EQ(d.originLabel(), c.label);
        EXPECT_EQ(d.originAndReason(), c.shown) << c.reason.toStdString();
    }
}

TEST(ContentDraft, PageKindByFormat)
{
    for (const AssignmentFormat format : allAssignmentFormats) {
        const bool script = format == AssignmentFormat::reel || format == AssignmentFormat::story
            || format == AssignmentFormat::youtube || format == AssignmentFormat::podcast;
        EXPECT_EQ(ContentDraft::pageKind(format), script ? PageKind::script : PageKind::outline);
    }
}

TEST(ContentDraft, MakeAssignmentWithoutTemplate)
{
    const QDateTime at = utc(2026, 4, 1, 12);
    ContentDraft d(QUuid::createUuid(), QStringLiteral("Gipfel / Nebel"), AssignmentFormat::reel, utc(2026, 3, 1));
    d.hook = QStringLiteral("Nebel reißt auf ");
    d.body = QStringLiteral("1. Totale\n2. Nah");
    d.reason = QStringLiteral(" passt zur Serie");
    d.caption = QStringLiteral("Oben.");
    d.platform = Platform::instagram;
    d.brandID = QUuid::createUuid();
    d.adventureID = QStringLiteral("2026/Alpen");
    d.templateID = QStringLiteral("eigene");
    d.pillar = QStringLiteral(" \tBerge ");
    d.material = {*RelativePath::strict(QStringLiteral("2026/Alpen/b.mp4")),
                  *RelativePath::strict(QStringLiteral("2026/Alpen/a.mp4"))};
    d.origin = DraftOrigin::archive;
    const ContentDraft before = d;
    const QUuid id = QUuid::createUuid();

    const Assignment a = d.makeAssignment(id, nullptr, QStringLiteral("Kai@X.de"), at);
    EXPECT_EQ(d, before);
    EXPECT_EQ(a.id, id);
    EXPECT_EQ(a.status, AssignmentStatus::idea);
    EXPECT_EQ(a.created, at);
    EXPECT_EQ(a.title, d.title);
    EXPECT_EQ(a.folder, team::ProjectLayout::folderName(d.title));
    EXPECT_EQ(a.platform, d.platform);
    EXPECT_EQ(a.brandID, d.brandID);
    EXPECT_EQ(a.adventureID, d.adventureID);
    EXPECT_EQ(a.material, d.material);
    EXPECT_EQ(a.caption, d.caption);
    EXPECT_EQ(a.pillar(), QStringLiteral("Berge"));
    EXPECT_EQ(a.templateID, QStringLiteral("eigene"));
    EXPECT_EQ(a.briefing.notes, QStringLiteral("Nebel reißt auf \n\nVorschlag:  passt zur Serie"));
    ASSERT_EQ(a.pages.size(), 1);
    EXPECT_EQ(a.pages[0].kind, PageKind::script);
    EXPECT_EQ(a.pages[0].title, QStringLiteral("Skript"));
    EXPECT_EQ(a.pages[0].body, d.body);
    EXPECT_EQ(a.pages[0].updated, at);
    EXPECT_TRUE(a.steps.isEmpty());
    ASSERT_EQ(a.activity.size(), 1);
    EXPECT_EQ(a.activity[0].what, QStringLiteral("Aus Entwurf (Archiv-Schätze) angenommen"));
    EXPECT_EQ(a.activity[0].who, QStringLiteral("kai@x.de"));
    EXPECT_EQ(a.activity[0].at, at);

    d.format = AssignmentFormat::carousel;
    const Assignment carousel = d.makeAssignment(id, nullptr, QStringLiteral("kai"), at);
    ASSERT_EQ(carousel.pages.size(), 1);
    EXPECT_EQ(carousel.pages[0].title, QStringLiteral("Gliederung"));

    d.hook.clear();
    d.reason.clear();
    d.body.clear();
    d.pillar = QStringLiteral(" ");
    const Assignment bare = d.makeAssignment(id, nullptr, QStringLiteral("kai"), at);
    EXPECT_TRUE(bare.briefing.notes.isEmpty());
    EXPECT_TRUE(bare.pages.isEmpty());
    EXPECT_EQ(bare.pillar(), std::nullopt);

    d.reason = QStringLiteral("nur Grund");
    EXPECT_EQ(d.makeAssignment(id, nullptr, QStringLiteral("kai"), at).briefing.notes,
              QStringLiteral("Vorschlag: nur Grund"));
}

TEST(ContentDraft, MakeAssignmentWithTemplate)
{
    const QDateTime at = utc(2026, 4, 1, 12);
    const AssignmentTemplate tpl(
        QStringLiteral("foto-serie"), QStringLiteral("Fotoserie"), AssignmentFormat::carousel,
        AssignmentLength{std::nullopt, 8}, {QStringLiteral("Motive wählen"), QStringLiteral(" Bearbeiten")},
        QStringLiteral("ruhig"), QStringLiteral("Vorlagen-Notiz"), QStringLiteral("instagram-4x5"), 4, false,
        {PageTemplate{PageKind::notes, QStringLiteral("  "), QStringLiteral("n")},
         PageTemplate{PageKind::outline, QStringLiteral("Ablauf"), QStringLiteral("alt")},
         PageTemplate{PageKind::outline, QStringLiteral("Zweite"), QStringLiteral("zwei")}});
    ContentDraft d(QUuid::createUuid(), QStringLiteral("Herbst"), AssignmentFormat::photo, utc(2026, 3, 1));
    d.templateID = QStringLiteral("andere");
    d.body = QStringLiteral("neu");
    d.hook = QStringLiteral("Laub");

    const Assignment a = d.makeAssignment(QUuid::createUuid(), &tpl, QStringLiteral("kai"), at);
    EXPECT_EQ(a.templateID, QStringLiteral("foto-serie"));
    EXPECT_EQ(a.format, AssignmentFormat::photo);
    EXPECT_EQ(a.length, tpl.length);
    ASSERT_EQ(a.steps.size(), 2);
    EXPECT_EQ(a.steps[1].title, QStringLiteral(" Bearbeiten"));
    EXPECT_FALSE(a.steps[0].isDone);
    EXPECT_NE(a.steps[0].id, a.steps[1].id);
    EXPECT_EQ(a.briefing.mood, QStringLiteral("ruhig"));
    EXPECT_EQ(a.briefing.safeZoneProfile, QStringLiteral("instagram-4x5"));
    EXPECT_EQ(a.briefing.notes, QStringLiteral("Laub"));
    ASSERT_EQ(a.pages.size(), 3);
    EXPECT_EQ(a.pages[0].title, label(PageKind::notes));
    EXPECT_EQ(a.pages[1].title, QStringLiteral("Ablauf"));
    EXPECT_EQ(a.pages[1].body, QStringLiteral("neu"));
    EXPECT_EQ(a.pages[1].updated, at);
    EXPECT_EQ(a.pages[2].body, QStringLiteral("zwei"));
    EXPECT_EQ(a.status, AssignmentStatus::idea);
    EXPECT_EQ(a.due, std::nullopt);
}

TEST(DraftInbox, SortsOpenAndRejectedAndCountsOpen)
{
    const auto draft = [](const char* title, const QDateTime& created) {
        return ContentDraft(QUuid::createUuid(), QString::fromUtf8(title), AssignmentFormat::photo, created);
    };
    ContentDraft older = draft("a", utc(2026, 1, 1));
    ContentDraft sameA = draft("Zebra", utc(2026, 1, 5));
    ContentDraft sameB = draft("\U0001F600 Emoji", utc(2026, 1, 5));
    ContentDraft sameC = draft("\uFF21 Breit", utc(2026, 1, 5));
    ContentDraft undated = ContentDraft::read(testing::parse(R"({"id":"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6B"})"));
    ContentDraft accepted = draft("ok", utc(2026, 2, 1));
    accepted.accept(QUuid::createUuid(), utc(2026, 2, 2));
    ContentDraft rejectedEarly = draft("r1", utc(2026, 1, 1));
    rejectedEarly.reject(utc(2026, 1, 10));
    ContentDraft rejectedLate = draft("r2", utc(2026, 1, 1));
    rejectedLate.reject(utc(2026, 1, 20));
    ContentDraft rejectedUndated =
        ContentDraft::read(testing::parse(R"({"id":"9B2C1E40-5D6A-4C2B-8F11-7A0E3D4C5B6C","state":"rejected"})"));

    const DraftInbox inbox(
        {undated, rejectedUndated, older, sameA, accepted, rejectedEarly, sameC, sameB, rejectedLate});
    // By code point the emoji (U+1F600) is above U+FF21, unlike UTF-16 order.
    EXPECT_EQ(inbox.open, (QList<ContentDraft>{sameB, sameC, sameA, older, undated}));
    EXPECT_EQ(inbox.rejected, (QList<ContentDraft>{rejectedLate, rejectedEarly, rejectedUndated}));
    EXPECT_EQ(inbox.sentence(), QStringLiteral("5 Entwürfe warten."));

    EXPECT_EQ(DraftInbox({rejectedEarly, accepted}).sentence(), std::nullopt);
    EXPECT_EQ(DraftInbox({older, rejectedEarly}).sentence(), QStringLiteral("Ein Entwurf wartet."));
    EXPECT_EQ(DraftInbox({older, sameA}).sentence(), QStringLiteral("2 Entwürfe warten."));

    // Equal drafts keep their input order.
    ContentDraft twin = older;
    twin.body = QStringLiteral("zweiter");
    EXPECT_EQ(DraftInbox({twin, older}).open, (QList<ContentDraft>{twin, older}));
    EXPECT_EQ(DraftInbox({older, twin}).open, (QList<ContentDraft>{older, twin}));
}

} // namespace kelvast::tasks
