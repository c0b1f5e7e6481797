// The list mode of the post plan on a central model with an injected time:
// the 14 days in the brand's zone, the missed posts, the empty state, the
// rows' detail lines and pills, opening and dragging a row.

#include "Quorvel/tests/PostPlanTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/PostViews/PostDrag.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPageCanvas.h"
#include "Quorvel/PostViews/PostPlanList.h"

#include "tasks/PostRelease.h"

#include <QApplication>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_postplanlisttest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::ExportRef;
using kelvast::tasks::Platform;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostJobState;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

const QTimeZone listBerlin("Europe/Berlin");

// Takes Berlin wall-clock time, so the dates below read as the brand's own days whatever zone the
// machine uses.
QDateTime listAt(int year, int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), listBerlin);
}

} // namespace detail_postplanlisttest

using namespace detail_postplanlisttest;

// The list's clock reads the member now, so a test can move time on under a living list by
// assigning it and calling refresh().
class PostPlanListTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        brand.id = QUuid::createUuid();
        brand.name = QStringLiteral("Nordlicht");
        brand.timeZoneID = QStringLiteral("Europe/Berlin");
        // Tuesday, 16 December 2025, 14:00 in Berlin.
        now = listAt(2025, 12, 16, 14);
    }
    // A planned post with the given number of pages, named by title and index, such as Film0.jpg.
    // Zero pages leaves the list of pages empty, and without postAt the post has no planned time.
    Assignment post(const QString& title, std::optional<QDateTime> postAt,
                    AssignmentFormat format = AssignmentFormat::photo, int pages = 1)
    {
        Assignment made(QUuid::createUuid(), title, format, now.addDays(-30));
        made.platform = Platform::instagram;
        made.brandID = brand.id;
        made.status = AssignmentStatus::planned;
        made.postAt = postAt;
        for (int i = 0; i < pages; ++i)
            made.postPages.append(postPlanPage(title + QString::number(i) + QStringLiteral(".jpg")));
        return made;
    }
    void setPosts(const QList<Assignment>& posts)
    {
        QList<AssignmentEntry> entries;
        for (const Assignment& made : posts)
            entries.append(AssignmentEntry{AssignmentScope::solo(), made});
        // Events are not processed here: a list that already exists is read straight after this
        // call and has to be up to date by then.
        services->assignments->setEntries(entries);
    }
    std::unique_ptr<PostDaysList> list()
    {
        // The clock captures this, so the fixture has to outlive the list; a unique_ptr local to
        // the test takes care of that.
        auto made = std::make_unique<PostDaysList>(model->contentPlanFaces(), &model->brands(), brand, noPostPictures(),
                                                   [this] { return now; });
        made->resize(640, 800);
        return made;
    }
    static QStringList titles(const QList<PostRow*>& rows)
    {
        // Reads the labels of the row widgets, not the model, so it tests what the user sees and
        // in which order.
        QStringList found;
        for (PostRow* row : rows)
            found << row->titleLabel()->text();
        return found;
    }
    static QList<PostRow*> rowsOf(QWidget* section) { return section->findChildren<PostRow*>(); }

    BrandProfile brand;
    QDateTime now;
};

// Calls brandPosts() directly on hand-made entries, so it needs neither the fixture nor a widget.
TEST(PostPlanListWindow, TheBrandsPostsOfTheWindowAndTheMissedOnesAroundItsBounds)
{
    // The window of a week, today in its middle; dates on and beside each
    // bound, in another zone's form and not valid at all.
    const PostWindow window{listAt(2026, 3, 23, 0), listAt(2026, 3, 30, 0), listAt(2026, 3, 26, 0)};
    const QUuid brandID = QUuid::createUuid();
    // A default QDateTime is invalid. That is a different case from an empty optional: a date is
    // set, but it names no time.
    const QDateTime invalid;
    // The name doubles as the post's title, so a failed comparison names the case. The start of
    // the window belongs to it and the end does not: a post planned for 30 March 00:00 is out, one
    // a millisecond earlier is in. A planned post from before today is kept as missed even when it
    // lies before the window.
    struct Row {
        const char* name;
        std::optional<QDateTime> postAt;
        std::optional<QDateTime> postedAt;
        bool shown;
    } rows[] = {
        {"no dates", std::nullopt, std::nullopt, false},
        {"planned at the window's start", window.from, std::nullopt, true},
        {"planned a moment before it: missed, before today", window.from.addMSecs(-1), std::nullopt, true},
        {"planned at the window's end", window.to, std::nullopt, false},
        {"planned a moment before the end", window.to.addMSecs(-1), std::nullopt, true},
        {"planned today, in UTC's form", window.today.toUTC(), std::nullopt, true},
        {"planned after the window", window.to.addDays(3), std::nullopt, false},
        {"posted in the window, planned after it", window.to.addDays(3), window.from.addSecs(60), true},
        {"posted before the window, planned after it", window.to.addDays(3), window.from.addSecs(-60), false},
        {"posted at the end, not planned", std::nullopt, window.to, false},
        {"planned date not valid, posted in the window", invalid, window.from, true},
        {"planned date not valid: before every date, so before today", invalid, std::nullopt, true},
        {"posted date not valid, planned long before", window.from.addDays(-30), invalid, true},
    };
    QList<AssignmentEntry> entries;
    for (const Row& row : rows) {
        Assignment post(QUuid::createUuid(), QString::fromUtf8(row.name), AssignmentFormat::reel, window.from);
        post.brandID = brandID;
        post.postAt = row.postAt;
        post.postedAt = row.postedAt;
        entries.append(AssignmentEntry{AssignmentScope::solo(), post});
        // A twin with the same dates but another brand follows each post. If the brand were
        // ignored, the twin's title would show up as a duplicate.
        Assignment other = post;
        other.id = QUuid::createUuid();
        other.brandID = QUuid::createUuid();
        entries.append(AssignmentEntry{AssignmentScope::solo(), other});
    }
    // Collected in the order of the rows, so the comparison also requires brandPosts() to keep the
    // order of the entries.
    QStringList expected;
    for (const Row& row : rows)
        if (row.shown)
            expected << QString::fromUtf8(row.name);
    QStringList shown;
    for (const Assignment& post : brandPosts(entries, brandID, window))
        shown << post.title;
    EXPECT_EQ(shown, expected);
    // Without a window every post of the brand, in the entries' order.
    EXPECT_EQ(brandPosts(entries, brandID, std::nullopt).size(), qsizetype(std::size(rows)));
}

TEST_F(PostPlanListTest, WithoutPostsOnlyTheEmptyStateShows)
{
    // Built while there are no posts and kept through the later setPosts(), so the test also
    // covers a list that updates while it is shown.
    auto shown = list();
    shown->show();
    ASSERT_NE(shown->emptyState(), nullptr);
    EXPECT_EQ(shown->emptyState()->titleLabel()->text(), QStringLiteral("Noch nichts geplant"));
    EXPECT_EQ(PostDaysList::emptyDetail(),
              QStringLiteral("Exportiere aus Lightroom und sag Claude: „Plan die neuen Bilder für nächste Woche.“ "
                             "Die Posts erscheinen hier, du gibst sie frei."));
    // The section for missed posts exists even when it has nothing to show; it is hidden, not
    // null.
    EXPECT_TRUE(shown->missedPosts()->isHidden());
    EXPECT_TRUE(shown->sections().isEmpty());
    saveGrab(shown.get(), QStringLiteral("post-list-empty"), QSize(640, 300));

    // Only missed posts: their section and the empty state below it.
    setPosts({post(QStringLiteral("Vergessen"), listAt(2025, 12, 12, 9))});
    ASSERT_TRUE(shown->missedPosts()->isVisible());
    EXPECT_EQ(shown->missedPosts()->heading()->text(), QStringLiteral("Liegen geblieben"));
    EXPECT_EQ(labelColour(shown->missedPosts()->heading()), Palette::alert());
    EXPECT_EQ(titles(shown->missedPosts()->block()->rows()), QStringList{"Vergessen"});
    // Missed posts do not count as planned, so the empty state stays although a row is shown.
    EXPECT_NE(shown->emptyState(), nullptr);
    saveGrab(shown.get(), QStringLiteral("post-list-only-missed"), QSize(640, 400));
}

TEST_F(PostPlanListTest, TheFourteenDaysAndTheMissedPostsFollowTheBrandsDay)
{
    // 09:30 is before now, 14:00, but on the same Berlin day, so the post stays under today.
    Assignment passedToday =
        post(QStringLiteral("Heute früh"), listAt(2025, 12, 16, 9, 30), AssignmentFormat::carousel, 5);
    Assignment yesterday = post(QStringLiteral("Gestern Abend"), listAt(2025, 12, 15, 21));
    Assignment reel = post(QStringLiteral("Film"), listAt(2025, 12, 18, 18), AssignmentFormat::reel);
    // Today counts as the first of the fourteen days, so the last is 29 December. 23:30 on that
    // day is still in; the next post, at 00:00 on the 30th, is just out.
    Assignment lastDay = post(QStringLiteral("Letzter Tag"), listAt(2025, 12, 29, 23, 30));
    Assignment tooLate = post(QStringLiteral("Zu spät"), listAt(2025, 12, 30, 0, 0));
    // Planned for the 19th but posted on the 17th at 08:15. It has to appear once, under the 17th,
    // and leave no heading for the 19th.
    Assignment posted = post(QStringLiteral("Sichtbar"), listAt(2025, 12, 19, 12));
    posted.status = AssignmentStatus::posted;
    posted.postedAt = listAt(2025, 12, 17, 8, 15);
    Assignment failed = post(QStringLiteral("Gescheitert"), listAt(2025, 12, 20, 10));
    kelvast::tasks::PostRelease release;
    release.jobID = QUuid::createUuid();
    release.at = now;
    release.state = PostJobState::failed;
    release.error = QStringLiteral("Das Bild ist zu groß.");
    failed.release = release;
    Assignment other = post(QStringLiteral("Andere Marke"), listAt(2025, 12, 17, 9));
    other.brandID = QUuid::createUuid();
    // Like the other brand's post it falls on the 17th, where exactly one row is expected, so
    // either of them slipping through would be noticed.
    Assignment noPages = post(QStringLiteral("Ohne Seiten"), listAt(2025, 12, 17, 9), AssignmentFormat::photo, 0);
    // Entered out of order, so the order of the days has to come from the list.
    setPosts({tooLate, lastDay, failed, posted, reel, yesterday, passedToday, other, noPages});

    auto shown = list();
    shown->show();
    EXPECT_EQ(shown->emptyState(), nullptr);
    // Yesterday evening is missed; the passed hour of today stays today.
    EXPECT_EQ(titles(shown->missedPosts()->block()->rows()), QStringList{"Gestern Abend"});
    const QList<QWidget*> sections = shown->sections();
    // Days without a post get no section: of the fourteen, just the 16th, 17th, 18th, 20th and
    // 29th have one. The test stops on another count, since at() below needs these five.
    ASSERT_EQ(sections.size(), 5);
    QStringList headings;
    for (QWidget* section : sections)
        headings << section->findChild<QLabel*>(QStringLiteral("postDayTitle"))->text();
    // The posted post on the day it went online; the 30th is beyond the
    // fourteen days.
    EXPECT_EQ(headings,
              (QStringList{"Dienstag, 16. Dezember", "Mittwoch, 17. Dezember", "Donnerstag, 18. Dezember",
                           "Samstag, 20. Dezember", "Montag, 29. Dezember"}));
    // Expects a single row in the section and returns null if there is none. It uses EXPECT
    // because GoogleTest's ASSERT macros need a function that returns void.
    const auto row = [&](int section) {
        const QList<PostRow*> rows = rowsOf(sections.at(section));
        EXPECT_EQ(rows.size(), 1);
        return rows.value(0);
    };
    // Time in the brand's zone, kind, then the number of pages, which the single photo and the
    // reel below leave out.
    EXPECT_EQ(row(0)->detailLabel()->text(), QStringLiteral("09:30 · Karussell · 5 Seiten"));
    EXPECT_EQ(row(0)->accessibleName(), QStringLiteral("Heute früh, 09:30 · Karussell · 5 Seiten"));
    EXPECT_NE(row(0)->cover(), nullptr);
    EXPECT_EQ(row(1)->titleLabel()->text(), QStringLiteral("Sichtbar"));
    EXPECT_EQ(row(1)->detailLabel()->text(), QStringLiteral("08:15 · Foto"));
    EXPECT_EQ(row(1)->statePill()->text(), QStringLiteral("Sichtbar"));
    EXPECT_EQ(row(1)->statePill()->style(), StatusPill::Style::visible);
    EXPECT_EQ(row(2)->detailLabel()->text(), QStringLiteral("18:00 · Reel · über Edits"));
    // The error text takes the place of the kind, so the row itself says why the post did not
    // appear.
    EXPECT_EQ(row(3)->detailLabel()->text(), QStringLiteral("10:00 · Das Bild ist zu groß."));
    EXPECT_EQ(row(3)->statePill()->text(), QStringLiteral("Nicht erschienen"));
    EXPECT_EQ(row(4)->titleLabel()->text(), QStringLiteral("Letzter Tag"));
    // A failed release without an error text shows the kind.
    Assignment silent = failed;
    silent.release->error = std::nullopt;
    EXPECT_EQ(PostRow::detail(silent, brand), QStringLiteral("10:00 · Foto"));
    saveGrab(shown.get(), QStringLiteral("post-list-days"), QSize(640, 800));

    // A click on a row opens its post; a row drags its id.
    QSignalSpy opened(shown.get(), &PostListBase::openPostChanged);
    QTest::mouseClick(row(2), Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(shown->openPost(), reel.id);
    EXPECT_EQ(opened.size(), 1);
    QString dragged;
    // Replaces the start of the drag, so no real drag loop runs and blocks the test. The callback
    // receives the mime data and has to delete it, after copying the text.
    row(2)->drag()->setStartDrag([&dragged](QWidget*, QMimeData* data) {
        dragged = data->text();
        delete data;
    });
    // The row is looked up once, when the lambda is made, so all three events reach the same
    // widget. Each event carries the local point and the global one derived from it.
    const auto send = [target = row(2)](QEvent::Type type, QPointF point, Qt::MouseButton button,
                                        Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, target->mapToGlobal(point), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    send(QEvent::MouseButtonPress, {200, 20}, Qt::LeftButton, Qt::LeftButton);
    // 40 pixels down with the left button held. A move names no button of its own, so the held one
    // is passed in the set of buttons.
    send(QEvent::MouseMove, {200, 60}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {200, 60}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(dragged, PostDrag::idText(reel.id));
    // A missed row opens through the list too.
    shown->setOpenPost(std::nullopt);
    QTest::mouseClick(shown->missedPosts()->block()->rows().first(), Qt::LeftButton, {}, QPoint(200, 20));
    EXPECT_EQ(shown->openPost(), yesterday.id);

    // After the brand's midnight this morning's post is missed too, and the
    // fourteen days reach the 30th.
    now = listAt(2025, 12, 17, 0, 30);
    shown->refresh();
    // Oldest first: the evening of the 15th, then 09:30 on the 16th, which was still under today
    // before midnight.
    EXPECT_EQ(titles(shown->missedPosts()->block()->rows()), (QStringList{"Gestern Abend", "Heute früh"}));
    // Still five, but not the same ones: the 16th drops out and the 30th comes in with the post
    // that was too late before.
    ASSERT_EQ(shown->sections().size(), 5);
    // Each day is given by its midnight in the brand's zone; from the 17th the fourteenth day is
    // the 30th.
    EXPECT_EQ(shown->shownDays().last().day, listAt(2025, 12, 30, 0));
    EXPECT_EQ(shown->shownDays().first().day, listAt(2025, 12, 17, 0));
}

} // namespace quorvel::testing
