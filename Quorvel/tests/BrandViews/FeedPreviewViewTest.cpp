// The feed tab of the brands sheet on a real central model: chips, counts,
// the grid's shape, the tiles' pictures and opening, the drop rule with
// simulated drops, and the swap confirmation down to the stored dates.

#include "Quorvel/Design/TextLines.h"
#include "Quorvel/tests/AssignmentServiceTestSupport.h"
#include "Quorvel/tests/HeldStoreTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"

#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/BrandViews/FeedPreviewView.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/MediaGrid/MediaTile.h"
#include "tasks/AssignmentRepository.h"
#include "tasks/FolderRepository.h"
#include "tasks/LocalMetadataStore.h"

#include <QAccessible>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QTimeZone>
#include <QUndoStack>

#include "testsupport/TestPaths.h"
#include <memory>

namespace quorvel::testing {

namespace detail_feedpreviewviewtest {

using kelvast::tasks::Assignment;
using kelvast::tasks::BrandAccount;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::Platform;

// Lets a test reach the concrete assignment service that the model otherwise uses through its base
// type. The fixture feeds posts and a store through `board`.
class FeedServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Ownership goes to the caller with the returned pointer; `assignments` and `board` stay
    // behind as plain pointers to the same object. They are taken before the return, because
    // `made` is empty afterwards, and they hold only as long as the caller keeps the service.
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<HeldStoreAssignments>();
        assignments = made.get();
        board = made.get();
        return made;
    }
    // Null until makeAssignments() has run. setPosts() dereferences it unchecked, so the model has
    // to be built first, as SetUp() does.
    HeldStoreAssignments* board = nullptr;
};

// The fixed point from which post() counts whole days, so no test depends on the current date: day
// 5 is 6 March 2027, 09:00 UTC. In UTC no clock change can shift the hour.
const QDateTime feedBase = QDateTime(QDate(2027, 3, 1), QTime(9, 0), QTimeZone::utc());

// Compares the whole text and returns the first match. The result is null when no button has that
// text or when the match is no QPushButton.
QPushButton* feedButton(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

} // namespace detail_feedpreviewviewtest

using namespace detail_feedpreviewviewtest;

// Each test fills the board first, through setPosts() or the service itself, and then builds a
// FeedPreviewView on the model and reads the view's state. The brand can be altered up to the
// moment a view is built with it.
class FeedPreviewViewTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        services = std::make_unique<FeedServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        // A fresh id for each test; post() copies it into the posts, and that is what ties them to
        // this brand in the feed.
        brand.id = QUuid::createUuid();
        brand.name = QStringLiteral("Nordlicht");
        // The one account is on Instagram, which is also the default platform of post(). A test
        // that uses another platform has to set both.
        brand.accounts = {BrandAccount(Platform::instagram, QStringLiteral("studio"))};
        // Runs what building the model has queued, so that it doesn't interfere with the test
        // body.
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The model goes first because it was given plain pointers to the services and to `undo`.
        // Left to the members' own destruction, `undo` would be gone before the model, as it is
        // declared after it.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }

    /// An assignment of the brand on `platform`, planned unless posted.
    Assignment post(const QString& title, int day, bool posted = false, Platform platform = Platform::instagram)
    {
        Assignment made(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::photo, feedBase.addDays(-30));
        made.status = posted ? AssignmentStatus::posted : AssignmentStatus::planned;
        // Set for posted assignments as well, so both kinds have a date to be ordered by. A posted
        // one gets the same moment as its posting time.
        made.postAt = feedBase.addDays(day);
        if (posted)
            made.postedAt = feedBase.addDays(day);
        made.platform = platform;
        made.brandID = brand.id;
        return made;
    }
    // Replaces the whole list on the board, so a second call leaves nothing of the first. All
    // posts go into the solo scope, and the events are run so that a view built next sees the new
    // list.
    void setPosts(const QList<Assignment>& posts)
    {
        QList<AssignmentEntry> entries;
        for (const Assignment& made : posts)
            entries.append(AssignmentEntry{AssignmentScope::solo(), made});
        services->board->setEntries(entries);
        QCoreApplication::processEvents();
    }
    /// Drops `text` onto the tile of `target` and tells whether it was taken.
    bool drop(FeedPreviewView& view, const QUuid& target, const std::optional<QString>& text)
    {
        // Needs a view with a grid, and a tile whose widget has been made: tiles outside the
        // visible rows have none and end in the failure below.
        FeedTileView* tile = view.grid()->tileView(target);
        EXPECT_NE(tile, nullptr);
        if (!tile)
            return false;
        // Both events keep only a pointer to this object. It can live on the stack because
        // sendEvent() returns after the event has been handled.
        QMimeData data;
        // Without a text the data still carries some format, so the tile meets a drag that has
        // content but nothing it can read as an id.
        if (text)
            data.setText(*text);
        else
            data.setData(QStringLiteral("application/octet-stream"), "x");
        // As in a real drag: the drop goes to the widget that took the enter.
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &enter);
        QDropEvent event(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tile, &event);
        // A QDropEvent starts out ignored, so true means that a widget accepted it. If the enter
        // was refused, the drop finds no target and stays ignored.
        return event.isAccepted();
    }
    // grab() renders a widget that was never shown too, so a test may save a view it has only
    // resized. The folder is made first, since saving a picture doesn't create one.
    void save(QWidget& widget, const QString& name)
    {
        QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
        EXPECT_TRUE(widget.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/") + name));
    }

    std::unique_ptr<FeedServices> services;
    std::unique_ptr<AppModel> model;
    QUndoStack undo;
    BrandProfile brand;
};

// Parts that are empty or no number are dropped, and exactly two numbers must remain: "x:4:5" and
// "::4::5:" both give 4 / 5 = 0.8, while "3:4:5" and "abc" give the fallback 1. The second number
// must be above zero, so "1:0" and "2:-4" give 1 as well. The first may be negative: "-2:4" is
// -0.5.
TEST(FeedPreviewRatio, ReadsRatioTexts)
{
    const struct {
        const char* text;
        double value;
    } cases[]{
        {"4:5", 0.8},   {"9:16", 0.5625}, {"16:9", 16.0 / 9}, {"2:3", 2.0 / 3}, {"1:0", 1},  {"abc", 1}, {"3:4:5", 1},
        {"x:4:5", 0.8}, {"", 1},          {"::4::5:", 0.8},   {"-2:4", -0.5},   {"2:-4", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ratioValue(QString::fromUtf8(c.text)), c.value);
    }
}

TEST_F(FeedPreviewViewTest, ABrandWithoutAccountsGetsOneInstagramChipAndTheEmptyState)
{
    // Removes the account from SetUp(). With no account left the view still offers Instagram, and
    // the chip shows the platform's name in place of a handle.
    brand.accounts.clear();
    FeedPreviewView view(model->contentPlanFaces(), &model->brands(), &model->postExports(), brand);
    ASSERT_EQ(view.chips().size(), 1);
    EXPECT_EQ(view.chips()[0]->accessibleName(), QStringLiteral("Instagram"));
    EXPECT_TRUE(view.chips()[0]->isSelected());
    EXPECT_EQ(view.effectivePlatform(), Platform::instagram);
    ASSERT_NE(view.emptyState(), nullptr);
    // Grid and empty state exclude each other; code that uses grid() has to expect null while the
    // feed has no posts.
    EXPECT_EQ(view.grid(), nullptr);
    EXPECT_EQ(view.emptyState()->titleLabel()->text(), QStringLiteral("Noch nichts im Feed."));
    // The wording is checked once on the static function, then the label is compared with that
    // function.
    EXPECT_EQ(FeedPreviewView::emptyDetail(brand, Platform::instagram),
              QStringLiteral("Aufträge mit Marke „Nordlicht“ auf Instagram und Posttermin erscheinen hier."));
    EXPECT_EQ(view.emptyState()->detailText()->text(), FeedPreviewView::emptyDetail(brand, Platform::instagram));
    // Never "0 geplant · 0 gepostet".
    EXPECT_EQ(view.countLabel()->text(), QString());
    EXPECT_EQ(view.footnote()->text(),
              QStringLiteral("Nur Vorschau: Quorvel postet nichts. Ziehen tauscht Posttermine geplanter Aufträge."));
    view.resize(480, 420);
    save(view, QStringLiteral("feed-preview-empty.png"));
}

TEST_F(FeedPreviewViewTest, ChipsShowHandlesAndAStalePickFallsBackToTheFirstChip)
{
    // Chips follow the order of the accounts, so this one is at index 1 and the Instagram account
    // stays the fallback at index 0.
    brand.accounts.append(BrandAccount(Platform::pinterest, QStringLiteral("nord.pins")));
    FeedPreviewView view(model->contentPlanFaces(), &model->brands(), &model->postExports(), brand);
    ASSERT_EQ(view.chips().size(), 2);
    EXPECT_EQ(view.chips()[0]->accessibleName(), QStringLiteral("@studio"));
    EXPECT_EQ(view.chips()[1]->accessibleName(), QStringLiteral("@nord.pins"));
    EXPECT_TRUE(view.chips()[0]->findChild<PlatformMark*>()->isInverted());
    EXPECT_FALSE(view.chips()[1]->findChild<PlatformMark*>()->isInverted());
    // The title reads on the chip's fill: paper on the selected ink, ink otherwise.
    view.show();
    QCoreApplication::processEvents();
    // Asks for the role the label itself paints with, so the result holds whichever palette role
    // the chip uses for its title.
    const auto titleColour = [](QuickChip* chip) {
        const QLabel* title = chip->findChild<QLabel*>();
        return title->palette().color(title->foregroundRole());
    };
    EXPECT_EQ(titleColour(view.chips()[0]), Palette::paper());
    EXPECT_EQ(titleColour(view.chips()[1]), Palette::ink());

    // A click sets the pick and moves the selection with it; the two platforms differ only when
    // the pick has no chip, as further down.
    view.chips()[1]->click();
    EXPECT_EQ(view.pickedPlatform(), Platform::pinterest);
    EXPECT_EQ(view.effectivePlatform(), Platform::pinterest);
    EXPECT_TRUE(view.chips()[1]->isSelected());
    EXPECT_FALSE(view.chips()[0]->isSelected());

    // The Pinterest account goes; the pick stays but no longer counts.
    BrandProfile without = brand;
    without.accounts.removeLast();
    FeedPreviewView later(model->contentPlanFaces(), &model->brands(), &model->postExports(), without);
    // The setter takes a platform without a chip and keeps it. effectivePlatform() checks the pick
    // against the accounts and falls back to the first, so the feed shows Instagram while the pick
    // still reads Pinterest.
    later.setPickedPlatform(Platform::pinterest);
    ASSERT_EQ(later.chips().size(), 1);
    EXPECT_EQ(later.pickedPlatform(), Platform::pinterest);
    EXPECT_EQ(later.effectivePlatform(), Platform::instagram);
    EXPECT_TRUE(later.chips()[0]->isSelected());
    // Without an account on the platform there is no handle, and the title is the platform's name.
    EXPECT_EQ(FeedPreviewView::chipTitle(without, Platform::youtube), QStringLiteral("YouTube"));
}

TEST_F(FeedPreviewViewTest, TheGridTakesThePlatformsShape)
{
    // Pinterest is the one case here with two columns and 2:3 tiles. Writing 2.0 and 16.0 keeps
    // the division from being done in integers, where 16 / 9 would be 1.
    const struct {
        Platform platform;
        int columns;
        double ratio;
    } cases[]{
        {Platform::pinterest, 2, 2.0 / 3},
        {Platform::x, 3, 16.0 / 9},
        {Platform::spotify, 3, 0.8},
        {Platform::instagram, 3, 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kelvast::tasks::toString(c.platform).toStdString());
        brand.accounts = {BrandAccount(c.platform, QStringLiteral("nord"))};
        // The posts have to be on the platform of the case: the feed leaves out those of other
        // platforms, and without posts there would be no grid to measure.
        setPosts({post(QStringLiteral("A"), 1, false, c.platform), post(QStringLiteral("B"), 2, false, c.platform),
                  post(QStringLiteral("C"), 3, true, c.platform)});
        FeedPreviewView view(model->contentPlanFaces(), &model->brands(), &model->postExports(), brand);
        ASSERT_NE(view.grid(), nullptr);
        EXPECT_EQ(view.grid()->columns(), c.columns);
        EXPECT_DOUBLE_EQ(view.grid()->ratio(), c.ratio);
        // The view is never shown here, so no layout sizes the grid. Tile sizes follow from its
        // width, and the height is taken from the grid's own rule.
        view.grid()->resize(300, view.grid()->heightForWidth(300));
        const QSizeF tile = view.grid()->tileSize();
        // The gaps are taken off before the width is shared out. With gaps of 3, three columns get
        // (300 - 6) / 3 = 98, which at 4:5 is 122.5 high; two columns get (300 - 3) / 2 = 148.5.
        EXPECT_NEAR(tile.width(), (300 - (c.columns - 1) * FeedGrid::gap) / c.columns, 1e-9);
        EXPECT_NEAR(tile.width() / tile.height(), c.ratio, 1e-9);
        // right() of an integer rectangle is the last pixel inside it, hence the extra 1. A first
        // tile 98 wide ends at 97 and the next starts at 101: 101 - 97 - 1 = 3.
        EXPECT_EQ(view.grid()->tileRect(1).left() - view.grid()->tileRect(0).right() - 1, 3);
    }
}

TEST_F(FeedPreviewViewTest, TilesCountPlannedAndPostedAndOpenTheirAssignment)
{
    const Assignment planned = post(QStringLiteral("Morgenlicht"), 5);
    const Assignment later = post(QStringLiteral("Hafen"), 9);
    const Assignment online = post(QStringLiteral("Gepostet"), -3, true);
    Assignment other = post(QStringLiteral("Fremd"), 4);
    other.brandID = QUuid::createUuid();
    // Five posts go in and three are expected in the feed: `other` falls out by its brand, the pin
    // by its platform. Neither may appear in the counts.
    setPosts({planned, later, online, other, post(QStringLiteral("Pin"), 2, false, Platform::pinterest)});

    FeedPreviewView view(model->contentPlanFaces(), &model->brands(), &model->postExports(), brand);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("2 geplant · 1 gepostet"));
    ASSERT_NE(view.grid(), nullptr);
    ASSERT_EQ(view.tiles().size(), 3);
    // The latest date comes first: day 9 before day 5 before day -3.
    EXPECT_EQ(view.tiles()[0].id(), later.id);
    view.grid()->resize(440, view.grid()->heightForWidth(440));
    // Tile widgets are made for the rows in the viewport. In a view that isn't shown, the viewport
    // must be set by hand, or tileView() would have nothing to return.
    view.grid()->setViewport(view.grid()->rect());
    FeedTileView* tile = view.grid()->tileView(planned.id);
    ASSERT_NE(tile, nullptr);
    // No library: the placeholder.
    EXPECT_EQ(tile->picture(), FeedTileView::Picture::placeholder);
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Morgenlicht"));
    EXPECT_EQ(tile->accessibleDescription(), QStringLiteral("Öffnet den Auftrag"));
    // QWidget has properties for the accessible name and description but none for the value, so
    // the value is read through the interface.
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(tile);
    ASSERT_NE(access, nullptr);
    // Compares just the beginning, which leaves the format of the date that follows open.
    EXPECT_TRUE(access->text(QAccessible::Value).startsWith(QStringLiteral("geplant ")));
    EXPECT_TRUE(tile->toolTip().startsWith(QStringLiteral("Morgenlicht · geplant ")));
    EXPECT_EQ(view.grid()->tileView(online.id)->toolTip(), QStringLiteral("Gepostet · gepostet"));
    EXPECT_EQ(view.grid()->tileView(online.id)->dateBadge(), nullptr);
    EXPECT_EQ(tile->focusPolicy(), Qt::StrongFocus);

    // The date fades in while the pointer is over a planned tile, and out again.
    ImageBadge* badge = tile->dateBadge();
    ASSERT_NE(badge, nullptr);
    const auto* fade = qobject_cast<FadeShiftEffect*>(badge->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    // isVisible() would be false throughout, as the view isn't on screen. isVisibleTo() tells
    // whether the badge would be seen if the tile were.
    EXPECT_FALSE(badge->isVisibleTo(tile));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(tile, &enter);
    EXPECT_TRUE(tile->isHovering());
    EXPECT_TRUE(badge->isVisibleTo(tile));
    // The badge is shown at the start of the fade, so right after the enter it is visible but not
    // yet opaque.
    EXPECT_LT(fade->opacity(), 1.0);
    ASSERT_TRUE(waitFor([&] { return fade->opacity() == 1.0; }));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(tile, &leave);
    // On the way out the order is reversed: the badge is hidden once the fade is over, so the
    // opacity is already 0 when the wait ends.
    ASSERT_TRUE(waitFor([&] { return !badge->isVisibleTo(tile); }));
    EXPECT_EQ(fade->opacity(), 0.0);

    tile->click();
    ASSERT_TRUE(model->windowState().requestedSelection().has_value());
    EXPECT_EQ(*model->windowState().requestedSelection(), SidebarSelection::assignment(planned.id));

    // The brand service without its model: nothing to show.
    EXPECT_EQ(FeedPreviewView(ContentPlanFaces{}, nullptr, nullptr, brand).tiles().size(), 0);
}

TEST_F(FeedPreviewViewTest, OnlyTheRowsInViewGetTileWidgets)
{
    QList<Assignment> many;
    // Even days are posted, odd ones planned, which makes 150 of each.
    for (int day = 0; day < 300; ++day)
        many.append(post(QStringLiteral("Post %1").arg(day), day, day % 2 == 0));
    setPosts(many);
    FeedPreviewView view(model->contentPlanFaces(), &model->brands(), &model->postExports(), brand);
    view.resize(480, 600);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_NE(view.grid(), nullptr);
    // Rules out an empty grid, which would pass the upper bound as well.
    EXPECT_GT(view.grid()->madeTiles().size(), 0);
    // At a width of 480, three columns make tiles at most 160 wide and so 200 high; few rows fit
    // into 600. The bound allows 20 rows, far below the 100 that 300 posts need.
    EXPECT_LT(view.grid()->madeTiles().size(), 60);
    EXPECT_EQ(view.countLabel()->text(), QStringLiteral("150 geplant · 150 gepostet"));
}

TEST_F(FeedPreviewViewTest, CoversInTheLibraryAreDrawnThroughTheirCrop)
{
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library + QStringLiteral("/2026/Alpen"));
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(library + QStringLiteral("/2026/Alpen/A.jpg")));
    services->library->setFolder(library);
    QCoreApplication::processEvents();

    Assignment cropped = post(QStringLiteral("Alpen"), 2);
    const kelvast::RelativePath path = *kelvast::RelativePath::make(QStringLiteral("2026/Alpen/A.jpg"));
    cropped.material = {path};
    // The crop carries the same path as the material, which is how it finds its picture. The last
    // four numbers are left, top, width and height as fractions of the picture.
    cropped.briefing.crops = {kelvast::tasks::BriefingCrop(path, QStringLiteral("4:5"), 0.25, 0.1, 0, 0.5)};
    setPosts({cropped});

    FeedPreviewView view(model->contentPlanFaces(), &model->brands(), &model->postExports(), brand);
    view.resize(480, 500);
    view.show();
    QCoreApplication::processEvents();
    FeedTileView* tile = view.grid()->tileView(cropped.id);
    ASSERT_NE(tile, nullptr);
    ASSERT_EQ(tile->picture(), FeedTileView::Picture::croppedThumbnail);
    auto* thumbnail = qobject_cast<CroppedThumbnail*>(tile->pictureWidget());
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->path(), library + QStringLiteral("/2026/Alpen/A.jpg"));

    // A crop of width 0 counts as 0.01.
    const QRectF frame = CroppedThumbnail::frame(QSizeF(100, 125), thumbnail->crop());
    // frame() gives the rectangle the whole picture takes so that the crop fills the tile. Here
    // that is 100 / 0.01 = 10000 by 125 / 0.5 = 250, moved by -0.25 * 10000 = -2500 and -0.1 * 250
    // = -25. The minimum width keeps the division from being by zero.
    EXPECT_DOUBLE_EQ(frame.width(), 100 / 0.01);
    EXPECT_DOUBLE_EQ(frame.height(), 125 / 0.5);
    EXPECT_DOUBLE_EQ(frame.left(), -0.25 * 100 / 0.01);
    EXPECT_DOUBLE_EQ(frame.top(), -0.1 * 125 / 0.5);
    EXPECT_EQ(CroppedThumbnail::frame(QSizeF(100, 125), std::nullopt), QRectF(0, 0, 100, 125));
}

TEST_F(FeedPreviewViewTest, DropsSwapOnlyBetweenTwoPlannedTilesOfTheGrid)
{
    const Assignment morning = post(QStringLiteral("Morgenlicht"), 5);
    const Assignment harbour = post(QStringLiteral("Hafen"), 9);
    const Assignment online = post(QStringLiteral("Gepostet"), -3, true);
    setPosts({morning, harbour, online});
    FeedPreviewView view(model->contentPlanFaces(), &model->brands(), &model->postExports(), brand);
    view.resize(480, 600);
    view.show();
    QCoreApplication::processEvents();

    // Each row breaks one condition of a swap. A refusal must leave neither a pending pair nor a
    // dialog, so the rows don't affect one another.
    const struct {
        const char* name;
        QUuid target;
        std::optional<QString> text;
    } refused[]{
        {"posted onto planned", harbour.id, FeedTileView::dragText(online.id)},
        {"planned onto posted", online.id, FeedTileView::dragText(morning.id)},
        {"onto itself", morning.id, FeedTileView::dragText(morning.id)},
        {"not a UUID", morning.id, QStringLiteral("Morgenlicht")},
        {"no text", morning.id, std::nullopt},
        {"not in the grid", morning.id, FeedTileView::dragText(QUuid::createUuid())},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(drop(view, c.target, c.text));
        EXPECT_FALSE(view.pendingSwap().has_value());
        EXPECT_EQ(view.confirmation(), nullptr);
    }

    EXPECT_EQ(FeedTileView::dragText(morning.id), morning.id.toString(QUuid::WithoutBraces).toUpper());
    // Only the first line of the text is read as the id; whatever follows it doesn't spoil the
    // drop.
    EXPECT_TRUE(drop(view, harbour.id, FeedTileView::dragText(morning.id) + QStringLiteral("\nmehr")));
    ASSERT_TRUE(view.pendingSwap().has_value());
    // The dragged post comes first, the target second; the dialog names them in that order.
    EXPECT_EQ(*view.pendingSwap(), std::make_pair(morning.id, harbour.id));
    ASSERT_NE(view.confirmation(), nullptr);
    EXPECT_EQ(view.confirmation()->text(), QStringLiteral("„Morgenlicht“ und „Hafen“ tauschen ihre Posttermine."));
    ASSERT_NE(feedButton(view.confirmation(), QStringLiteral("Tauschen")), nullptr);

    feedButton(view.confirmation(), QStringLiteral("Abbrechen"))->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(view.pendingSwap().has_value());
    EXPECT_EQ(undo.count(), 0);

    // Any other dismissal clears the pair too.
    EXPECT_TRUE(drop(view, harbour.id, FeedTileView::dragText(morning.id)));
    // Closes the dialog without a button. The pair must be gone at once, before any events have
    // run.
    view.confirmation()->reject();
    EXPECT_FALSE(view.pendingSwap().has_value());
    save(view, QStringLiteral("feed-preview-instagram.png"));
}

TEST_F(FeedPreviewViewTest, TauschenSwapsTheStoredDatesAndAVanishedPostChangesNothing)
{
    auto store = std::make_shared<BreakableStore>(tempPath(QStringLiteral("auftraege")));
    services->board->store = store;
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    model->assignments().setLibrary(library);
    // The posts below are created in the solo scope, so the test waits until that scope has been
    // read.
    ASSERT_TRUE(waitFor([this] { return model->assignments().readScopes().contains(AssignmentScope::solo()); }));
    const Assignment morning = post(QStringLiteral("Morgenlicht"), 5);
    const Assignment harbour = post(QStringLiteral("Hafen"), 9);
    const Assignment gone = post(QStringLiteral("Weg"), 12);
    for (const Assignment& made : {morning, harbour, gone})
        ASSERT_EQ(futureError(model->assignments().create(made, AssignmentScope::solo())), std::nullopt);
    // Gives no value both for a missing entry and for one without a date, so it can be compared
    // directly with the optional `postAt`.
    const auto dateOf = [this](const QUuid& id) {
        const std::optional<AssignmentEntry> entry = model->assignments().entry(id);
        return entry ? entry->assignment.postAt : std::nullopt;
    };

    FeedPreviewView view(model->contentPlanFaces(), &model->brands(), &model->postExports(), brand);
    view.resize(480, 600);
    view.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(view.tiles().size(), 3);

    // The target vanishes while the dialog is open.
    ASSERT_TRUE(drop(view, gone.id, FeedTileView::dragText(morning.id)));
    // A QPointer, because the view may delete the dialog while the test goes on; it then turns
    // null instead of dangling.
    QPointer<QMessageBox> box = view.confirmation();
    ASSERT_NE(box, nullptr);
    QList<AssignmentEntry> kept;
    for (const AssignmentEntry& entry : model->assignments().entries())
        if (entry.id() != gone.id)
            kept.append(entry);
    // Takes the post off the board while the pair is still pending, so the dialog now refers to an
    // id without an entry, and its title comes out empty.
    services->board->setEntries(kept);
    EXPECT_EQ(view.confirmationTitle(), QString());
    feedButton(box, QStringLiteral("Tauschen"))->click();
    EXPECT_FALSE(view.pendingSwap().has_value());
    // Gives queued work the chance to run. A swap started by mistake would then show in the undo
    // count or in the date.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(undo.count(), 0);
    EXPECT_EQ(dateOf(morning.id), morning.postAt);

    ASSERT_NE(view.grid(), nullptr);
    ASSERT_TRUE(drop(view, harbour.id, FeedTileView::dragText(morning.id)));
    feedButton(view.confirmation(), QStringLiteral("Tauschen"))->click();
    EXPECT_FALSE(view.pendingSwap().has_value());
    // The two dates are written one after the other.
    ASSERT_TRUE(waitFor([&] { return dateOf(morning.id) == harbour.postAt && dateOf(harbour.id) == morning.postAt; }));
    // Each written date is an undo step of its own, so taking back the whole swap takes two.
    EXPECT_EQ(undo.count(), 2);
    // The view has read the swapped dates again.
    EXPECT_EQ(view.tiles()[0].id(), morning.id);
}

TEST_F(FeedPreviewViewTest, APinterestGridAsPicture)
{
    brand.accounts = {BrandAccount(Platform::pinterest, QStringLiteral("nord.pins"))};
    setPosts({post(QStringLiteral("A"), 1, false, Platform::pinterest),
              post(QStringLiteral("B"), 2, false, Platform::pinterest),
              post(QStringLiteral("C"), -2, true, Platform::pinterest)});
    FeedPreviewView view(model->contentPlanFaces(), &model->brands(), &model->postExports(), brand);
    view.resize(480, 600);
    view.show();
    QCoreApplication::processEvents();
    // Three tiles in two columns need a second row. A tile is at most 240 wide and so 360 high,
    // which lets that row begin within the 600 pixels and get its widget.
    EXPECT_EQ(view.grid()->madeTiles().size(), 3);
    save(view, QStringLiteral("feed-preview-pinterest.png"));
}

} // namespace quorvel::testing
