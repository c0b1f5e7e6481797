// The post plan's interim page over the real assignment and brand services
// of a temporary library: without a brand the page says so; with one it
// starts in week mode with the week stepper, switches to the list and the
// grid, holds the shown week, and opens the post editor from a card or row.

#include "Quorvel/KelvastApp/PendingPages.h"
#include "Quorvel/Brand/Buttons.h"
#include "Quorvel/Brand/QuickChip.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/PostEditor/PostEditor.h"
#include "Quorvel/PostViews/PostCard.h"
#include "Quorvel/PostViews/PostGridView.h"
#include "Quorvel/PostViews/PostPlanList.h"
#include "Quorvel/PostViews/PostWeekView.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "tasks/PostWeek.h"

#include <QDir>
#include <QLabel>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using kelvast::testing::waitFor;
using kelvast::tasks::Assignment;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

// Runs the page against a model whose services work on a temporary library, so assertions go
// through the real loading and saving. SetUp brings the assignment and brand services up,
// makeBrand and planned then fill them, and each test builds its page on the shared model.
// Services and page update asynchronously, so changes that come from them are polled with waitFor,
// while chip and stepper clicks are checked at once. A brand has to exist before a post is
// planned, because the post carries the brand's id.
class PostPlanPageTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, since the lines below already use the model.
        SidebarModelTest::SetUp();
        model->setUndoManager(&undo);
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        model->assignments().setLibrary(library);
        // Setting the library only starts the reading. Waiting until the solo scope has been read
        // ensures that planned() later writes into a loaded scope; if this times out, SetUp
        // returns before the brands are touched.
        ASSERT_TRUE(waitFor([this] { return model->assignments().readScopes().contains(AssignmentScope::solo()); }));
        model->brands().useLibrary(library);
        EXPECT_EQ(futureError(model->brands().reload()), std::nullopt);
    }
    QUuid makeBrand()
    {
        QFuture<std::optional<kelvast::tasks::BrandProfile>> made =
            model->brands().createBrand(QStringLiteral("Nordlicht"));
        EXPECT_EQ(futureError(made), std::nullopt);
        // The finished future alone is not enough: callers read activeBrands().first(), which
        // needs a non-empty list.
        EXPECT_TRUE(waitFor([this] { return !model->brands().activeBrands().isEmpty(); }));
        return made.result()->id;
    }
    Assignment planned(const QUuid& brand, const QString& title, const QDateTime& at)
    {
        Assignment made(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::photo,
                        QDateTime::currentDateTimeUtc().addDays(-3));
        made.platform = kelvast::tasks::Platform::instagram;
        made.brandID = brand;
        made.status = AssignmentStatus::planned;
        made.postAt = at;
        // One page with one item. The file name and the hash are both derived from the title, so
        // "Seeblick" gives "Seeblick.jpg" and "hash-Seeblick", and posts with different titles
        // refer to different exports.
        made.postPages = {PostPage({PostItem{kelvast::tasks::ExportRef{QStringLiteral("library"),
                                                                      *kelvast::RelativePath::make(title + ".jpg"),
                                                                      QStringLiteral("hash-") + title},
                                             {}}},
                                   PostLayoutKind::fill)};
        EXPECT_EQ(futureError(model->assignments().create(made, AssignmentScope::solo())), std::nullopt);
        return made;
    }
    // Searches from the top-level window, so an editor parented to the window instead of the page
    // is found too. Returns null while none exists.
    PostEditor* openEditor(QWidget& page) const { return page.window()->findChild<PostEditor*>(); }

    QUndoStack undo;
    QString library;
};

TEST_F(PostPlanPageTest, WithoutABrandThePageSaysSo)
{
    PostPlanPage page(model.get());
    page.resize(1100, 600);
    page.show();
    ASSERT_NE(page.noBrand(), nullptr);
    EXPECT_EQ(page.noBrand()->titleLabel()->text(), QStringLiteral("Noch keine Marke"));
    EXPECT_EQ(page.week(), nullptr);
    // The mode can be chosen without a brand, but no list is built yet. The choice is kept: once
    // the brand arrives below, the list appears without another call.
    page.setMode(PostPlanPage::Mode::list);
    EXPECT_EQ(page.list(), nullptr);
    // A brand arrives: the page shows its plan.
    makeBrand();
    ASSERT_TRUE(waitFor([&] { return page.list() != nullptr; }));
    // Waited for separately, as the notice may go away later than the list appears.
    EXPECT_TRUE(waitFor([&] { return page.noBrand() == nullptr; }));
}

TEST_F(PostPlanPageTest, TheWeekListAndGridShowTheBrandsPlanAndOpenPosts)
{
    const QUuid brand = makeBrand();
    const QTimeZone zone = model->brands().activeBrands().first().timeZone();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Cuts the current time to the full minute and adds 90 minutes: 10:00:42 becomes 10:00 and
    // then 11:30:00. The post therefore lies more than 89 minutes ahead, whatever second the test
    // starts in.
    const QDateTime soon = QDateTime::fromSecsSinceEpoch((now.toSecsSinceEpoch() / 60 + 90) * 60, QTimeZone::utc());
    const Assignment post = planned(brand, QStringLiteral("Seeblick"), soon);

    PostPlanPage page(model.get());
    page.resize(1100, 900);
    page.show();
    EXPECT_EQ(page.mode(), PostPlanPage::Mode::week);
    EXPECT_TRUE(page.weekChip()->isSelected());
    ASSERT_NE(page.week(), nullptr);
    ASSERT_NE(page.navigator(), nullptr);
    EXPECT_TRUE(page.navigator()->isVisible());
    EXPECT_EQ(page.weekOffset(), 0);
    // Late on a Sunday the post falls into the next week.
    if (kelvast::tasks::PostWeek::start(soon, zone, 0) != kelvast::tasks::PostWeek::start(now, zone, 0))
        page.navigator()->forwardButton()->click();
    ASSERT_TRUE(waitFor([&] { return page.week()->card(post.id) != nullptr; }));
    saveGrab(&page, QStringLiteral("post-plan-week"), QSize(1100, 900));

    // The page holds the week the stepper chose.
    const qint64 shown = page.weekOffset();
    page.navigator()->forwardButton()->click();
    EXPECT_EQ(page.weekOffset(), shown + 1);
    EXPECT_EQ(page.week()->weekOffset(), shown + 1);
    EXPECT_EQ(page.week()->card(post.id), nullptr);
    page.navigator()->backButton()->click();
    // Asserted, not just expected, because the card is dereferenced next.
    ASSERT_NE(page.week()->card(post.id), nullptr);

    // A card opens the post editor.
    page.week()->card(post.id)->click();
    ASSERT_TRUE(waitFor([&] { return openEditor(page) != nullptr; }));
    openEditor(page)->reject();
    // findChild also finds hidden widgets, so null means that the editor has left the window's
    // object tree and not merely closed. Otherwise the next openEditor check could pass on this
    // old editor.
    ASSERT_TRUE(waitFor([&] { return openEditor(page) == nullptr; }));
    EXPECT_EQ(page.week()->openPost(), std::nullopt);

    // The list of the next 14 days.
    page.listChip()->click();
    EXPECT_EQ(page.mode(), PostPlanPage::Mode::list);
    ASSERT_NE(page.list(), nullptr);
    EXPECT_TRUE(page.list()->isVisible());
    // The week view is hidden but still exists, which lets the page return to it later with its
    // offset intact.
    EXPECT_FALSE(page.week()->isVisible());
    EXPECT_FALSE(page.navigator()->isVisible());
    const QList<PostRow*> rows = page.list()->findChildren<PostRow*>();
    // Only one post was planned, and 90 minutes ahead is well within the list's range. The
    // assertion also guards first() against an empty list.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->titleLabel()->text(), QStringLiteral("Seeblick"));
    saveGrab(&page, QStringLiteral("post-plan-list"), QSize(1100, 600));
    // The point is in the row's own coordinates, 200 pixels from its left edge and 20 from its
    // top.
    QTest::mouseClick(rows.first(), Qt::LeftButton, {}, QPoint(200, 20));
    ASSERT_TRUE(waitFor([&] { return openEditor(page) != nullptr; }));
    openEditor(page)->reject();
    ASSERT_TRUE(waitFor([&] { return openEditor(page) == nullptr; }));

    // The profile grid.
    page.gridChip()->click();
    ASSERT_NE(page.grid(), nullptr);
    EXPECT_TRUE(page.grid()->isVisible());
    EXPECT_FALSE(page.list()->isVisible());
    // Back to the week: the same week as before.
    page.weekChip()->click();
    EXPECT_TRUE(page.week()->isVisible());
    // The detour through list and grid must not reset the offset, whether it was 0 or 1.
    EXPECT_EQ(page.week()->weekOffset(), shown);
}

} // namespace
} // namespace quorvel::testing
