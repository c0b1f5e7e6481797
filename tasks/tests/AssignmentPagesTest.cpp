#include "tasks/Assignment.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace assignment_pages_test {

using testing::utc;

Assignment withFormat(AssignmentFormat format)
{
    Assignment a(testing::uuid("0F8FAD5B-D9CB-469F-A165-70867728950E"), QStringLiteral("Gipfel"), format,
                 utc(2026, 3, 1));
    a.briefing.notes = QStringLiteral("Warm und ruhig");
    a.caption = QStringLiteral("Oben!");
    a.pages = {AssignmentPage(testing::uuid("1B4E28BA-2FA1-11D2-883F-0016D3CCA427"), PageKind::shotlist,
                              QStringLiteral("Drehplan"), QStringLiteral("- [ ] Kreuz"), utc(2026, 3, 2)),
               AssignmentPage(testing::uuid("6FA459EA-EE8A-3CA4-894E-DB77E160355E"), PageKind::notes, std::nullopt,
                              QStringLiteral("Notiz"), utc(2026, 3, 3))};
    return a;
}

QStringList titles(const QList<AssignmentPage>& pages)
{
    QStringList result;
    for (const AssignmentPage& page : pages)
        result << page.title;
    return result;
}

TEST(AssignmentPages, AllPagesAndText)
{
    EXPECT_EQ(Assignment::briefingPageID, QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000001")));
    EXPECT_EQ(Assignment::captionPageID, QUuid::fromString(QStringLiteral("00000000-0000-0000-0000-000000000002")));

    const Assignment reel = withFormat(AssignmentFormat::reel);
    const QList<AssignmentPage> all = reel.allPages();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[0],
              AssignmentPage(Assignment::briefingPageID, PageKind::briefing, QStringLiteral("Briefing"),
                             QStringLiteral("Warm und ruhig"), utc(2026, 3, 1)));
    EXPECT_EQ(all[1], reel.pages[0]);
    EXPECT_EQ(all[2], reel.pages[1]);
    EXPECT_EQ(all[3],
              AssignmentPage(Assignment::captionPageID, PageKind::caption, QStringLiteral("Caption"),
                             QStringLiteral("Oben!"), utc(2026, 3, 1)));
    EXPECT_EQ(reel.pageText(),
              QStringLiteral("Briefing\nWarm und ruhig\nDrehplan\n- [ ] Kreuz\nNotizen\nNotiz\n"
                             "Caption\nOben!"));

    const Assignment delivery = withFormat(AssignmentFormat::delivery);
    EXPECT_EQ(titles(delivery.allPages()),
              (QStringList{QStringLiteral("Briefing"), QStringLiteral("Drehplan"), QStringLiteral("Notizen")}));
    EXPECT_FALSE(delivery.page(Assignment::captionPageID));
    EXPECT_EQ(reel.page(Assignment::captionPageID)->body, QStringLiteral("Oben!"));
    EXPECT_EQ(reel.page(reel.pages[1].id), reel.pages[1]);
    EXPECT_FALSE(reel.page(QUuid::createUuid()));
    EXPECT_EQ(reel.pages[0].taskCounts(), (MarkdownBlocks::TaskCounts{0, 1}));
}

TEST(AssignmentPages, FindByKindAndTitle)
{
    Assignment a = withFormat(AssignmentFormat::reel);
    a.pages.append(
        AssignmentPage(QUuid::createUuid(), PageKind::shotlist, QStringLiteral("Straße"), QString(), utc(2026, 3, 4)));
    const struct {
        PageKind kind;
        std::optional<QString> title;
        std::optional<QString> found;
    } cases[] = {
        {PageKind::shotlist, std::nullopt, QStringLiteral("Drehplan")},
        {PageKind::shotlist, QStringLiteral(" \t"), QStringLiteral("Drehplan")},
        {PageKind::shotlist, QStringLiteral(" DREHPLAN "), QStringLiteral("Drehplan")},
        {PageKind::shotlist, QStringLiteral("STRASSE"), QStringLiteral("Straße")},
        {PageKind::shotlist, QStringLiteral("Anderes"), std::nullopt},
        {PageKind::notes, QStringLiteral("drehplan"), std::nullopt},
        {PageKind::briefing, std::nullopt, QStringLiteral("Briefing")},
        {PageKind::caption, QStringLiteral("caption"), QStringLiteral("Caption")},
        {PageKind::script, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto page = a.page(c.kind, c.title);
        EXPECT_EQ(page ? std::optional<QString>(page->title) : std::nullopt, c.found)
            << toString(c.kind).toStdString() << " " << c.title.value_or(QStringLiteral("–")).toStdString();
    }
}

TEST(AssignmentPages, WritePage)
{
    const QDateTime at = utc(2026, 4, 1, 10);
    const struct {
        const char* name;
        AssignmentFormat format;
        PageKind kind;
        std::optional<QString> title;
        bool append;
        qsizetype pages; // stored pages afterwards
        QString expectedBody; // of the page returned
        QString expectedTitle;
        QString logged;
    } cases[] = {
        {"new script page, appending", AssignmentFormat::reel, PageKind::script, std::nullopt, true, 3,
         QStringLiteral("Neu"), QStringLiteral("Skript"), QStringLiteral("Seite „Skript“ ergänzt")},
        {"shotlist by title in other case", AssignmentFormat::reel, PageKind::shotlist, QStringLiteral("drehPLAN"),
         true, 2, QStringLiteral("- [ ] Kreuz\n\nNeu"), QStringLiteral("Drehplan"),
         QStringLiteral("Seite „Drehplan“ ergänzt")},
        {"shotlist replaced", AssignmentFormat::reel, PageKind::shotlist, std::nullopt, false, 2, QStringLiteral("Neu"),
         QStringLiteral("Drehplan"), QStringLiteral("Seite „Drehplan“ geschrieben")},
        {"second shotlist with another title", AssignmentFormat::reel, PageKind::shotlist, QStringLiteral("  Gipfel  "),
         false, 3, QStringLiteral("Neu"), QStringLiteral("Gipfel"), QStringLiteral("Seite „Gipfel“ geschrieben")},
        {"caption appended", AssignmentFormat::reel, PageKind::caption, std::nullopt, true, 2,
         QStringLiteral("Oben!\n\nNeu"), QStringLiteral("Caption"), QStringLiteral("Seite „Caption“ ergänzt")},
        {"briefing written", AssignmentFormat::reel, PageKind::briefing, std::nullopt, false, 2, QStringLiteral("Neu"),
         QStringLiteral("Briefing"), QStringLiteral("Seite „Briefing“ geschrieben")},
        {"caption of a delivery", AssignmentFormat::delivery, PageKind::caption, std::nullopt, true, 2,
         QStringLiteral("Neu"), QStringLiteral("Caption"), QStringLiteral("Seite „Caption“ ergänzt")},
    };
    for (const auto& c : cases) {
        Assignment a = withFormat(c.format);
        const AssignmentPage written =
            a.writePage(c.kind, c.title, QStringLiteral("Neu"), c.append, QStringLiteral(" Kai "), at);
        EXPECT_EQ(a.pages.size(), c.pages) << c.name;
        EXPECT_EQ(written.kind, c.kind) << c.name;
        EXPECT_EQ(written.body, c.expectedBody) << c.name;
        EXPECT_EQ(written.title, c.expectedTitle) << c.name;
        ASSERT_EQ(a.activity.size(), 1) << c.name;
        EXPECT_EQ(a.activity[0], (team::TeamActivity{QStringLiteral("kai"), at, c.logged})) << c.name;
        if (c.kind != PageKind::caption || c.format != AssignmentFormat::delivery) {
            EXPECT_EQ(a.page(written.id), written) << c.name;
        }
        if (!isBuiltIn(c.kind)) {
            EXPECT_EQ(written.updated, at) << c.name;
        }
    }
    // The delivery's caption is stored even though no page shows it, and the
    // returned page carries the text given, not the combined one.
    Assignment delivery = withFormat(AssignmentFormat::delivery);
    const AssignmentPage loose =
        delivery.writePage(PageKind::caption, std::nullopt, QStringLiteral("Neu"), true, QStringLiteral("kai"), at);
    EXPECT_EQ(delivery.caption, QStringLiteral("Oben!\n\nNeu"));
    EXPECT_EQ(loose.body, QStringLiteral("Neu"));
    EXPECT_NE(loose.id, Assignment::captionPageID);

    // Appending to an empty page writes the text alone; a blank page is not empty.
    Assignment a = withFormat(AssignmentFormat::reel);
    a.pages[1].body = QString();
    a.writePage(PageKind::notes, std::nullopt, QStringLiteral("Neu"), true, QStringLiteral("kai"), at);
    EXPECT_EQ(a.pages[1].body, QStringLiteral("Neu"));
    a.pages[1].body = QStringLiteral(" ");
    a.writePage(PageKind::notes, std::nullopt, QStringLiteral("Neu"), true, QStringLiteral("kai"), at);
    EXPECT_EQ(a.pages[1].body, QStringLiteral(" \n\nNeu"));
}

TEST(AssignmentPages, SetAndRemove)
{
    const QDateTime at = utc(2026, 4, 2);
    Assignment a = withFormat(AssignmentFormat::delivery);
    a.setPageText(Assignment::captionPageID, QStringLiteral("Text"), at);
    EXPECT_EQ(a.caption, QStringLiteral("Text"));
    a.setPageText(Assignment::briefingPageID, QStringLiteral("Notiz"), at);
    EXPECT_EQ(a.briefing.notes, QStringLiteral("Notiz"));
    a.setPageText(a.pages[0].id, QStringLiteral("- [x] Kreuz"), at);
    EXPECT_EQ(a.pages[0].body, QStringLiteral("- [x] Kreuz"));
    EXPECT_EQ(a.pages[0].updated, at);
    EXPECT_EQ(a.pages[1].updated, utc(2026, 3, 3));

    Assignment before = a;
    a.setPageText(QUuid::createUuid(), QStringLiteral("weg"), at);
    a.removePage(QUuid::createUuid());
    a.removePage(Assignment::briefingPageID);
    EXPECT_EQ(a, before);
    a.pages.append(a.pages[0]);
    a.removePage(a.pages[0].id);
    EXPECT_EQ(a.pages, (QList<AssignmentPage>{before.pages[1]}));
    EXPECT_TRUE(a.activity.isEmpty());
}

} // namespace assignment_pages_test

} // namespace kelvast::tasks
