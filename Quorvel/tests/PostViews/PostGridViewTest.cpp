// The profile grid of the post plan on a real central model with an injected
// time: the header, the empty state, which posts get a tile and in what
// order, what a tile shows and says, opening, keyboard focus, and that a long
// grid makes its tiles (and starts their cover loads) only as they come into
// view.

#include "Quorvel/Design/TextLines.h"
#include "Quorvel/tests/SidebarTestSupport.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/MediaGrid/MediaTile.h"
#include "Quorvel/PostViews/PostGridView.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPageCanvas.h"
#include "core/GermanFormat.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include "testsupport/TestPaths.h"
#include <memory>

namespace quorvel::testing {

namespace detail_postgridviewtest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandAccount;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::ExportRef;
using kelvast::tasks::Platform;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostJobState;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

/// Monday, 1 March 2027, 09:00 UTC (10:00 in Berlin).
const QDateTime gridNow(QDate(2027, 3, 1), QTime(9, 0), QTimeZone::utc());

// The name must form a valid relative path, because the result of RelativePath::make is
// dereferenced without a check. The hash is built from the name, so refs with different names
// differ although they share one export id.
ExportRef gridRef(const QString& name)
{
    return ExportRef{QStringLiteral("export-1"), *kelvast::RelativePath::make(name), QStringLiteral("hash-") + name};
}

PostPage gridPage(const QString& name)
{
    return PostPage({PostItem{gridRef(name), {}}}, PostLayoutKind::fill);
}

/// Loads nothing, but counts each cover load that is started.
struct CountingSource {
    // The count is shared, so the closures handed to a grid add to the same number the test reads
    // through its own CountingSource.
    std::shared_ptr<int> starts = std::make_shared<int>(0);
    ExportPreviewSource source() const
    {
        ExportPreviewSource made;
        // Captures the pointer by value rather than this, so the closure stays valid even after
        // the CountingSource that made it is gone.
        made.resolve = [starts = starts](const ExportRef&) -> std::optional<QString> {
            ++*starts;
            // No path is ever found, so a cover has no picture to load and the count is the one
            // effect of a call.
            return std::nullopt;
        };
        return made;
    }
};

} // namespace detail_postgridviewtest

using namespace detail_postgridviewtest;

// GoogleTest builds a new fixture for each test, so the brand, the model and the load counter
// start fresh. Tests adjust brand and call setPosts first, then build the grid with view().
class PostGridViewTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        // post() copies this id into its assignments; a test that wants a foreign post overwrites
        // brandID afterwards.
        brand.id = QUuid::createUuid();
        brand.name = QStringLiteral("Nordlicht");
        brand.timeZoneID = QStringLiteral("Europe/Berlin");
        brand.accounts = {BrandAccount(Platform::instagram, QStringLiteral("nordlicht.studio"))};
    }

    /// A planned photo post of the brand, `hours` after now (posted when asked).
    Assignment post(const QString& title, qint64 hours, bool posted = false)
    {
        // Created 40 days back, so even the oldest post used here, 264 hours before now, was
        // created before it went online.
        Assignment made(QUuid::createUuid(), title, AssignmentFormat::photo, gridNow.addDays(-40));
        made.platform = Platform::instagram;
        made.brandID = brand.id;
        made.status = posted ? AssignmentStatus::posted : AssignmentStatus::planned;
        // Negative hours put the post in the past: -72 is three days before gridNow, 25 is 10:00
        // UTC on the next day.
        made.postAt = gridNow.addSecs(hours * 3600);
        if (posted)
            made.postedAt = made.postAt;
        // One page named after the title, so the title has to be usable as a file name in gridRef.
        made.postPages = {gridPage(title + QStringLiteral(".jpg"))};
        return made;
    }
    void setPosts(const QList<Assignment>& posts)
    {
        QList<AssignmentEntry> entries;
        for (const Assignment& made : posts)
            entries.append(AssignmentEntry{AssignmentScope::solo(), made});
        services->assignments->setEntries(entries);
        // Handles events already queued by the change before the test goes on to build or read a
        // grid.
        QCoreApplication::processEvents();
    }
    std::unique_ptr<PostGridView> view()
    {
        // The clock always answers gridNow, so which posts count as past or still to come does not
        // depend on the day the test runs.
        return std::make_unique<PostGridView>(model->contentPlanFaces(), brand, counter.source(),
                                              [] { return gridNow; });
    }
    QStringList titles(const PostGridView& grid) const
    {
        // Reads tiles(), the full list in display order, not madeTiles(), which holds just the
        // widgets built so far. Comparing the result therefore checks both selection and order.
        QStringList found;
        for (const auto& tile : grid.tiles())
            found.append(tile.assignment.title);
        return found;
    }
    void save(QWidget& widget, const QString& name)
    {
        // QPixmap::save does not create folders, so the output folder has to exist before the grab
        // is written.
        QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
        EXPECT_TRUE(widget.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/") + name));
    }

    BrandProfile brand;
    CountingSource counter;
};

TEST_F(PostGridViewTest, TheTitleIsTheHandleBehindAnAtSignElseTheName)
{
    // An Instagram account gives the handle; with none, or with an account on another platform
    // alone, the title falls back to the brand's name.
    const struct {
        const char* situation;
        QList<BrandAccount> accounts;
        QString title;
    } cases[]{
        {"Instagram handle",
         {BrandAccount(Platform::instagram, QStringLiteral("nordlicht.studio"))},
         QStringLiteral("@nordlicht.studio")},
        {"no account", {}, QStringLiteral("Nordlicht")},
        {"only another platform",
         {BrandAccount(Platform::tiktok, QStringLiteral("nord"))},
         QStringLiteral("Nordlicht")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // Set before view() builds the grid, so the static title() and the label are checked
        // against the same accounts.
        brand.accounts = c.accounts;
        EXPECT_EQ(PostGridView::title(brand), c.title);
        const auto grid = view();
        EXPECT_EQ(grid->titleLabel()->text(), c.title);
    }
}

TEST_F(PostGridViewTest, WithoutTilesTheHeaderHasOnlyTheTitleAndTheEmptyStateNamesTheBrand)
{
    // Only a post of another brand and one without pages.
    Assignment other = post(QStringLiteral("Fremd"), 5);
    // A new id detaches the post from the brand; it still has a page and a time to come, so the
    // brand alone keeps it out.
    other.brandID = QUuid::createUuid();
    Assignment bare = post(QStringLiteral("Leer"), 5);
    // Right brand and a time to come, so the lack of pages alone keeps this one out.
    bare.postPages.clear();
    setPosts({other, bare});
    const auto grid = view();
    EXPECT_TRUE(grid->tiles().isEmpty());
    EXPECT_EQ(grid->grid(), nullptr);
    // The grid is never shown in this test, so isVisible() would be false in any case.
    // isVisibleTo() tells whether the label would appear once the grid is shown.
    EXPECT_FALSE(grid->countLabel()->isVisibleTo(grid.get()));
    ASSERT_NE(grid->emptyState(), nullptr);
    EXPECT_EQ(grid->emptyState()->titleLabel()->text(), QStringLiteral("Noch nichts im Profil"));
    EXPECT_EQ(grid->emptyState()->detailText()->text(),
              QStringLiteral("Geplante und sichtbare Posts von Nordlicht erscheinen hier, neueste oben."));
    // The header is one element: the title, no value.
    QAccessibleInterface* header = QAccessible::queryAccessibleInterface(grid->header());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->childCount(), 0);
    EXPECT_EQ(header->text(QAccessible::Name), QStringLiteral("@nordlicht.studio"));
    EXPECT_EQ(header->text(QAccessible::Value), QString());
    grid->resize(520, 300);
    save(*grid, QStringLiteral("post-grid-empty.png"));
}

TEST_F(PostGridViewTest, TheCountsLineCountsPlannedAndVisibleTilesWithGrouping)
{
    // Five planned posts, 2 to 6 hours ahead, and eleven posted ones in steps of 24 hours back,
    // which makes 16 tiles.
    QList<Assignment> posts;
    for (int i = 0; i < 5; ++i)
        posts.append(post(QStringLiteral("Geplant %1").arg(i), 2 + i));
    for (int i = 0; i < 11; ++i)
        posts.append(post(QStringLiteral("Online %1").arg(i), -24 * (i + 1), true));
    setPosts(posts);
    const auto grid = view();
    EXPECT_EQ(grid->tiles().size(), 16);
    EXPECT_EQ(grid->countLabel()->text(), QStringLiteral("5 geplant · 11 sichtbar"));
    EXPECT_TRUE(grid->countLabel()->isVisibleTo(grid.get()));
    EXPECT_EQ(grid->emptyState(), nullptr);
    QAccessibleInterface* header = QAccessible::queryAccessibleInterface(grid->header());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(QAccessible::Value), QStringLiteral("5 geplant · 11 sichtbar"));

    // German grouping of large counts.
    QList<kelvast::tasks::FeedPreview::Tile> many(1234);
    // Indexes 0 to 1199 are planned and 1200 to 1233 are not, which gives 1.200 and 34: one number
    // that needs the grouping dot and one that doesn't.
    for (qsizetype i = 0; i < many.size(); ++i)
        many[i].isPlanned = i < 1200;
    EXPECT_EQ(PostGridView::countText(many), QStringLiteral("1.200 geplant · 34 sichtbar"));
    // Without tiles the text is empty rather than two zeros, matching the hidden count label of
    // the empty state.
    EXPECT_EQ(PostGridView::countText({}), QString());
}

TEST_F(PostGridViewTest, OnlyPostsStillToComeOrOnlineAppearNewestFirstWithTiesByTitleDescending)
{
    // 08:00 UTC on the same day as gridNow: an hour late is enough to drop a planned photo post.
    Assignment passed = post(QStringLiteral("Vorbei"), -1);
    Assignment failed = post(QStringLiteral("Gescheitert"), 30);
    kelvast::tasks::PostRelease release;
    release.jobID = QUuid::createUuid();
    release.by = QStringLiteral("ich");
    release.at = gridNow.addDays(-1);
    release.state = PostJobState::failed;
    failed.release = release;
    Assignment running = post(QStringLiteral("Läuft"), -2);
    // The failed post already holds its own copy of the release, so changing the state here
    // affects just the running one.
    release.state = PostJobState::uploading;
    running.release = release;
    Assignment alpha = post(QStringLiteral("Alpha"), 48);
    // Same time as Alpha, so the title decides. Alpha is entered first, so keeping the input order
    // would not give the expected Beta before Alpha.
    Assignment beta = post(QStringLiteral("Beta"), 48);
    Assignment online = post(QStringLiteral("Online"), -72, true);
    setPosts({passed, failed, running, alpha, beta, online});
    const auto grid = view();
    // A planned post whose time passed today, no reel and no release under
    // way, and a failed release are left out; a running release stays.
    EXPECT_EQ(titles(*grid),
              (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha"), QStringLiteral("Läuft"),
                           QStringLiteral("Online")}));
}

TEST_F(PostGridViewTest, TilesShowTheirKindBadgeAndPlannedOnesTheirTimeInTheBrandsZoneAndTheBorder)
{
    Assignment single = post(QStringLiteral("Einzeln"), 25);
    Assignment carousel = post(QStringLiteral("Karussell"), 26);
    carousel.format = AssignmentFormat::carousel;
    carousel.postPages = {gridPage(QStringLiteral("a.jpg")), gridPage(QStringLiteral("b.jpg"))};
    Assignment reel = post(QStringLiteral("Reel"), 27);
    reel.format = AssignmentFormat::reel;
    Assignment online = post(QStringLiteral("Gepostet"), -30, true);
    setPosts({single, carousel, reel, online});
    const auto grid = view();
    // Four tiles in rows of three need two rows of about 198 pixels, so at a height of 900 they
    // are all in view and get made.
    grid->resize(520, 900);
    grid->show();
    QCoreApplication::processEvents();
    // The second pass handles events that the first one posted, such as layout requests after
    // showing.
    QCoreApplication::processEvents();
    ASSERT_NE(grid->grid(), nullptr);
    // The 520 of the view less 40 pixels of margin; the tile sizes below follow from this width.
    EXPECT_EQ(grid->grid()->width(), 480);

    // What varies by post: the badge symbol, none for a single photo; whether the tile is planned,
    // which decides border and date badge; and the date text, read for planned tiles alone.
    const struct {
        QUuid id;
        std::optional<QString> symbol;
        bool planned;
        QString date;
    } cases[]{
        // Tuesday 2 March, 10:00 UTC is 11:00 in Berlin.
        {single.id, std::nullopt, true, QStringLiteral("Di. 11:00")},
        {carousel.id, QStringLiteral("square.on.square.fill"), true, QStringLiteral("Di. 12:00")},
        {reel.id, QStringLiteral("play.rectangle.fill"), true, QStringLiteral("Di. 13:00")},
        {online.id, std::nullopt, false, QString()},
    };
    for (const auto& c : cases) {
        // Looked up by assignment id, so the cases need not follow the order of the tiles.
        PostGridTile* tile = grid->grid()->tileView(c.id);
        ASSERT_NE(tile, nullptr);
        SCOPED_TRACE(tile->tile().assignment.title.toStdString());
        EXPECT_EQ(tile->kindBadge()->shownSymbol(), c.symbol);
        EXPECT_EQ(tile->kindBadge()->symbolSize(), 12);
        if (c.symbol) {
            // QRect::right() is left + width - 1, hence the extra 1. On a tile 158 wide the
            // badge's last column is 158 - 7 - 1 = 150, which leaves 7 pixels free beside it.
            EXPECT_EQ(tile->kindBadge()->geometry().topRight(), QPoint(tile->width() - 7 - 1, 7));
        }
        ASSERT_NE(tile->cover(), nullptr);
        EXPECT_EQ(tile->cover()->pixel(), 480);
        EXPECT_EQ(tile->cover()->geometry(), tile->rect());
        // 4:5 tiles at a third of 480 less the gaps.
        EXPECT_EQ(tile->width(), 158);
        // 158 × 5 / 4 is 197.5, but a widget's height is whole, so both 197 and 198 have to pass.
        EXPECT_NEAR(tile->height(), 197.5, 1);
        EXPECT_EQ(tile->border() != nullptr, c.planned);
        // Has to stop the test on a mismatch, because the planned branch dereferences the badge.
        ASSERT_EQ(tile->dateBadge() != nullptr, c.planned);
        // Asked with the same time the grid was given, so tooltip and accessible value can be
        // compared with the word without spelling it out.
        const QString word = tile->tile().assignment.postStateWord(gridNow);
        EXPECT_EQ(tile->toolTip(), tile->tile().assignment.title + QStringLiteral(" · ") + word);
        EXPECT_EQ(tile->accessibleName(), tile->tile().assignment.title);
        EXPECT_EQ(tile->accessibleDescription(), QStringLiteral("Öffnet den Post"));
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(tile);
        ASSERT_NE(read, nullptr);
        if (c.planned) {
            EXPECT_EQ(tile->dateBadge()->text(), c.date);
            // QRect::bottom() is one less than top + height, so the extra 1 leaves 6 pixels free
            // below the badge, as there are to its left.
            EXPECT_EQ(tile->dateBadge()->geometry().bottomLeft(), QPoint(6, tile->height() - 6 - 1));
            EXPECT_EQ(read->text(QAccessible::Value), word + QStringLiteral(", ") + c.date);
            // The border is drawn over the cover, inside the tile.
            EXPECT_EQ(tile->border()->geometry(), tile->rect());
            // Samples the leftmost column at half height, using the image's own height so that it
            // also works on a scaled screen. The accent colour there shows that the cover does not
            // hide the border.
            const QImage shot = tile->grab().toImage();
            EXPECT_EQ(shot.pixelColor(0, shot.height() / 2).rgb(), Palette::accent().rgb());
        } else {
            EXPECT_EQ(read->text(QAccessible::Value), word);
        }
    }
    save(*grid, QStringLiteral("post-grid.png"));
}

TEST_F(PostGridViewTest, AClickSetsTheOpenPostAndTabWalksTheTiles)
{
    QList<Assignment> posts;
    for (int i = 0; i < 4; ++i)
        posts.append(post(QStringLiteral("Post %1").arg(i), 10 + i));
    setPosts(posts);
    const auto grid = view();
    grid->resize(520, 900);
    grid->show();
    // hasFocus() is true just in the active window, so the focus checks below would fail without
    // this.
    QApplication::setActiveWindow(grid.get());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_NE(grid->grid(), nullptr);
    // value() returns null for an index that isn't there, so the count is settled before the tiles
    // are dereferenced.
    ASSERT_EQ(grid->grid()->madeTiles().size(), 4);

    QSignalSpy opened(grid.get(), &PostGridView::openPostChanged);
    // madeTiles() is keyed by position. The newest comes first, so with posts at 10 to 13 hours
    // position 0 is Post 3 and position 1 is Post 2.
    PostGridTile* second = grid->grid()->madeTiles().value(1);
    QTest::mouseClick(second, Qt::LeftButton, {}, second->rect().center());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(grid->openPost(), second->tile().id());

    PostGridTile* first = grid->grid()->madeTiles().value(0);
    first->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(first->hasFocus());
    EXPECT_TRUE(first->isFocused());
    EXPECT_TRUE(first->focusRing()->isFocused());
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    EXPECT_TRUE(second->focusRing()->isFocused());
    // The ring has to leave the old tile as well as appear on the new one.
    EXPECT_FALSE(first->focusRing()->isFocused());
    QTest::keyClick(second, Qt::Key_Tab);
    EXPECT_TRUE(grid->grid()->madeTiles().value(2)->hasFocus());
    QTest::keyClick(grid->grid()->madeTiles().value(2), Qt::Key_Backtab);
    EXPECT_TRUE(second->hasFocus());
    // The keyboard opens too.
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ(grid->openPost(), second->tile().id());
}

TEST_F(PostGridViewTest, ALongGridMakesTilesAndStartsCoverLoadsOnlyAsTheyComeIntoView)
{
    // 300 posts one hour apart, so no two share a time and the order is fixed.
    QList<Assignment> posts;
    for (int i = 0; i < 300; ++i)
        posts.append(post(QStringLiteral("Post %1").arg(i, 3, 10, QLatin1Char('0')), 1 + i));
    setPosts(posts);
    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(520, 400);
    // Made with new instead of view(), because setWidget() hands the grid to the scroll area,
    // which deletes it; a unique_ptr would delete it a second time.
    auto* grid = new PostGridView(model->contentPlanFaces(), brand, counter.source(), [] { return gridNow; });
    area.setWidget(grid);
    area.show();
    QApplication::setActiveWindow(&area);
    // The grid pointer is tested first, since it can be null while there are no tiles.
    ASSERT_TRUE(waitFor([&] { return grid->grid() && !grid->grid()->madeTiles().isEmpty(); }));
    QCoreApplication::processEvents();
    // A lambda, so each use counts anew after scrolling. The cast gives a signed type that
    // compares cleanly with the int counter.
    const auto made = [&] { return qsizetype(grid->grid()->madeTiles().size()); };
    // 400 high: the header and at most two rows of 197.5.
    EXPECT_GT(made(), 0);
    EXPECT_LE(made(), 6);
    // One load per tile made: none for tiles still out of view, and none twice.
    EXPECT_EQ(*counter.starts, made());
    for (auto it = grid->grid()->madeTiles().cbegin(); it != grid->grid()->madeTiles().cend(); ++it)
        EXPECT_LT(it.key(), 6);

    // Scrolled to the middle: the rows there, none between.
    const int middle = grid->grid()->y() + grid->grid()->tileRect(150).y();
    area.verticalScrollBar()->setValue(middle);
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->grid()->madeTiles().contains(150));
    // Position 60 is in row 20, which the jump skipped; passing over rows must not build them.
    EXPECT_FALSE(grid->grid()->madeTiles().contains(60));
    // The counter never goes down, so this equality also means that tiles made at the top stay
    // made after they scroll out of view.
    EXPECT_EQ(*counter.starts, made());
    EXPECT_LE(made(), 15);

    // Tab from the last tile in view makes the next one and scrolls to it.
    int last = 0;
    for (auto it = grid->grid()->madeTiles().cbegin(); it != grid->grid()->madeTiles().cend(); ++it)
        last = std::max(last, it.key());
    // Makes sure the next tile does not exist yet, so that Tab itself has to bring it about.
    ASSERT_FALSE(grid->grid()->madeTiles().contains(last + 1));
    PostGridTile* lastTile = grid->grid()->madeTiles().value(last);
    lastTile->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(lastTile, Qt::Key_Tab);
    ASSERT_TRUE(grid->grid()->madeTiles().contains(last + 1));
    EXPECT_TRUE(grid->grid()->madeTiles().value(last + 1)->hasFocus());
    // The tile's rectangle in viewport coordinates. Requiring it to lie wholly inside means that a
    // tile scrolled in by half would not do.
    const QRect shown(grid->grid()->madeTiles().value(last + 1)->mapTo(area.viewport(), QPoint(0, 0)),
                      grid->grid()->madeTiles().value(last + 1)->size());
    EXPECT_TRUE(area.viewport()->rect().contains(shown));

    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(grid->grid()->madeTiles().contains(299));
    // After three scroll positions and one Tab, fewer than 40 of the 300 tiles exist.
    EXPECT_LT(made(), 40);
    EXPECT_EQ(*counter.starts, made());
}

} // namespace quorvel::testing
