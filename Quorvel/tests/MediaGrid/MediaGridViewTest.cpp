// The media grid as a view: its tiles and badges, click selection, the
// published selection and lifecycle, thumbnails only for what is on screen,
// the pinned day header, dragging, Quick Look, the zoom control with the
// pinch and the days overview, and the collection page that shows it.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CollectionViews/CollectionPage.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/MediaGrid/GridZoomViews.h"
#include "Quorvel/MediaGrid/MediaDrag.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/MediaGrid/MediaTile.h"
#include "Quorvel/MediaGrid/QuickLookPanel.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/DistantDates.h"
#include "platform/Defaults.h"

#include "testsupport/TestPaths.h"
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

namespace quorvel::testing {

namespace detail_mediagridviewtest {

// Builds the moment in the system's own time zone, so a clock time given here reads back with the
// same digits in local text: 14:05 passed in is expected as "14:05 Uhr", whatever zone the machine
// uses.
QDateTime localAt(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::systemTimeZone());
}

// The id serves three times: the path is "/lib/" plus the id without an extension, the name is the
// id plus .jpg or .mov, and the optional last argument repeats it as the rating key. So "a" gives
// /lib/a and a.jpg. With rateable false that key is absent, which is how the tests get an item
// that cannot be given stars.
MediaItem gridShot(const QString& id, std::optional<QDateTime> date, bool video = false, bool alert = false,
                   bool rateable = true)
{
    return MediaItem(id, QStringLiteral("/lib/") + id, id + (video ? QStringLiteral(".mov") : QStringLiteral(".jpg")),
                     video, date, alert, rateable ? std::optional<QString>(id) : std::nullopt);
}

/// `count` items over `days` days, two hours apart within a day.
QList<MediaItem> gridShots(int count, int days)
{
    QList<MediaItem> items;
    // Item i goes to day i % days and moves one minute later for each full round through the days.
    // With 90 items over 30 days, item 31 has the id "d1/i31" and the time 2 March, 08:01. The day
    // in the id therefore matches the date, and no two items share a time.
    for (int i = 0; i < count; ++i)
        items.append(gridShot(QStringLiteral("d%1/i%2").arg(i % days).arg(i),
                              localAt(2026, 3, 1, 8, 0).addDays(i % days).addSecs(60 * (i / days))));
    return items;
}

// Keeps the order of the list, so comparing the result checks the sorting as well as the content.
QStringList idsOf(const QList<MediaItem>& items)
{
    QStringList ids;
    for (const MediaItem& item : items)
        ids << item.id();
    return ids;
}

// For comparisons with the window's selection, which is a set: the order of the ids given here has
// no meaning.
QSet<QString> idSet(std::initializer_list<const char*> ids)
{
    QSet<QString> set;
    for (const char* id : ids)
        set.insert(QString::fromUtf8(id));
    return set;
}

/// A grid in a scroll area, shown offscreen, with a picture source that
/// counts and answers at once.
struct GridInScroll {
    // The order matters here: the picture source is in place before the area is shown, so the
    // first painting already goes through it. The callback keeps this, and since a QScrollArea
    // cannot be copied, neither can the struct, so the address stays valid.
    explicit GridInScroll(AppModel* model, const QList<MediaItem>& items, bool zoomable, QSize size = {800, 600})
    {
        // The content takes the width of the viewport, so the size passed in decides how wide the
        // grid's tiles become.
        scroll.setWidgetResizable(true);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Ownership runs down the widget tree: the scroll area takes the content in setWidget, and
        // the content is the parent of the grid. Nothing here needs deleting by hand.
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        grid = new MediaGrid(model->mediaGridFaces(), items, false, {}, zoomable, content);
        grid->pictures().setSource([this](const QString& path, int side, QObject*, ThumbnailCache::Result done) {
            // Path and side go into one string, such as "/lib/d0/i0@220", so a test can check the
            // requested size by the ending and find a repeated request as an equal string.
            asked.append(path + QLatin1Char('@') + QString::number(side));
            QImage image(12, 8, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            // Answering inside the call means no picture is still pending when a test looks at the
            // result.
            done(image);
        });
        column->addWidget(grid);
        // Takes up the spare height, so a grid shorter than the viewport stays at the top and is
        // not stretched.
        column->addStretch();
        scroll.setWidget(content);
        scroll.resize(size);
        scroll.show();
        // Delivers the pending show and layout events, so that tile rectangles are settled before
        // a test clicks on them.
        QCoreApplication::processEvents();
    }
    // Forces a painting at once by rendering into a picture that is thrown away, then delivers
    // what the painting queued. Tests call it after scrolling or zooming, before they look at
    // requests, the pinned header or visibility.
    void paint()
    {
        (void)scroll.grab();
        QCoreApplication::processEvents();
    }
    QScrollArea scroll;
    // Belongs to the scroll area's content, so it must not be deleted by a test.
    MediaGrid* grid = nullptr;
    // One entry per request in the order of asking. Duplicates are kept on purpose: a tile asked
    // for twice shows up as a difference between the list's size and that of a set made from it.
    QStringList asked;
};

} // namespace detail_mediagridviewtest

using namespace detail_mediagridviewtest;

// ---- tile --------------------------------------------------------------------------------

TEST(MediaTileTest, TheTableOfStatesShowsAndSpeaksAsWritten)
{
    const MediaItem photo = gridShot(QStringLiteral("a"), std::nullopt);
    // One state with all that is expected of it. The first field goes into the failure message, as
    // the loop would otherwise not tell which row failed.
    struct Row {
        const char* what;
        MediaTileState state;
        int stars;
        bool badge;
        bool bar;
        QString value;
    };
    // Takes just the fields the table varies; everything else in the state keeps its default, so
    // no row depends on selection or a rating callback.
    const auto make = [](MediaItem item, std::optional<qint64> rating, bool isProtected, bool hovering,
                         bool compact = false) {
        MediaTileState state;
        state.item = std::move(item);
        state.rating = rating;
        state.isProtected = isProtected;
        state.isHovering = hovering;
        state.isCompact = compact;
        return state;
    };
    // The rows fix an order of precedence. A reject wins over protection and shows no stars.
    // Protection lifts anything lower to four stars, so 2 counts as 4 while 5 stays 5. The hover
    // bar takes the place of the badge, but only where there is a rating key; without one the
    // badge stays even under the pointer. Compact drops both and leaves the spoken value as it is.
    const Row rows[] = {
        {"rejected", make(photo, -1, false, false), 0, false, false, QStringLiteral("Ausschuss")},
        {"rejected and protected", make(photo, -1, true, false), 0, false, false, QStringLiteral("Ausschuss")},
        {"protected, unrated", make(photo, std::nullopt, true, false), 4, true, false, QStringLiteral("4 Sterne")},
        {"protected, rated 2", make(photo, 2, true, false), 4, true, false, QStringLiteral("4 Sterne")},
        {"protected, rated 5", make(photo, 5, true, false), 5, true, false, QStringLiteral("5 Sterne")},
        {"unrated", make(photo, std::nullopt, false, false), 0, false, false, QStringLiteral("ohne Bewertung")},
        {"rating 1", make(photo, 1, false, false), 1, true, false, QStringLiteral("1 Stern")},
        {"rating 3, hovering", make(photo, 3, false, true), 3, false, true, QStringLiteral("3 Sterne")},
        {"no rating key, hovering: no bar",
         make(gridShot(QStringLiteral("b"), std::nullopt, false, false, false), std::nullopt, true, true), 4, true,
         false, QStringLiteral("4 Sterne")},
        {"compact: no badge, no bar", make(photo, 3, false, true, true), 3, false, false, QStringLiteral("3 Sterne")},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(MediaTile::starCount(row.state.rating, row.state.isProtected), row.stars) << row.what;
        EXPECT_EQ(MediaTile::showsStarBadge(row.state), row.badge) << row.what;
        EXPECT_EQ(MediaTile::showsHoverBar(row.state), row.bar) << row.what;
        EXPECT_EQ(MediaTile::accessibleValue(row.state), row.value) << row.what;
    }

    // A video with an alert and a capture date.
    MediaTileState video =
        make(gridShot(QStringLiteral("c"), localAt(2026, 7, 4, 14, 5), true, true), std::nullopt, false, false);
    EXPECT_EQ(MediaTile::accessibleLabel(video.item), QStringLiteral("Video c.mov"));
    EXPECT_EQ(MediaTile::accessibleLabel(photo), QStringLiteral("Foto a.jpg"));
    // The value joins rating, alert and capture time in this order, with commas, and leaves out
    // what does not apply: the undated photos in the table speak their rating alone.
    EXPECT_EQ(MediaTile::accessibleValue(video), QStringLiteral("ohne Bewertung, gibt es nur einmal, 14:05 Uhr"));
    EXPECT_EQ(MediaTile::accessibleHint(),
              QStringLiteral("Leertaste für Quick Look, Return für die Großansicht, 1 bis 5 bewerten"));
}

TEST(MediaTileTest, TheGrabShowsDimmingBadgesDotAndRing)
{
    registerTestFonts();
    // At 60 by 40 the picture has the same 3:2 shape as the 240 by 160 view, so it covers the tile
    // without bars. Its colour has no red at all, which makes any wash of white easy to measure.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    const auto grabbed = [&](MediaTileState state, const QString& name) {
        // Rendered without being shown, so the pointer never hovers it.
        MediaTileView view(std::move(state));
        view.setImage(picture);
        view.resize(240, 160);
        // The sampled coordinates are widget coordinates. They match the pixels of the grab as
        // long as the device pixel ratio is 1.
        const QImage image = view.grab().toImage();
        // QImage::save does not create directories, so the output directory has to exist first.
        QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
        image.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/media-tile-") + name + QStringLiteral(".png"));
        return image;
    };
    MediaTileState plain;
    plain.item = gridShot(QStringLiteral("a"), std::nullopt);
    MediaTileState rejected = plain;
    rejected.rating = -1;
    const QImage normal = grabbed(plain, QStringLiteral("plain"));
    const QImage dimmed = grabbed(rejected, QStringLiteral("rejected"));
    // The centre of the picture: full blue, and washed out for a reject.
    EXPECT_TRUE(nearColour(normal.pixelColor(120, 80), QColor(0, 0, 200), 8));
    // The plain picture has red 0 here. A value above 100 can only come from something light laid
    // over it.
    EXPECT_GT(dimmed.pixelColor(120, 80).red(), 100);

    MediaTileState marked = plain;
    marked.item = gridShot(QStringLiteral("v"), std::nullopt, true, true);
    marked.isSelected = true;
    const QImage selected = grabbed(marked, QStringLiteral("video-alert-selected"));
    // The ring in accent blue at the edge, the red dot at the bottom right.
    EXPECT_TRUE(nearColour(selected.pixelColor(120, 1), Palette::accent(), 30));
    // The sampled point is (227, 147), counted in from the right and bottom edges.
    EXPECT_TRUE(nearColour(selected.pixelColor(240 - 7 - 6, 160 - 7 - 6), Palette::signal(), 30));

    // No rating is set: protection alone brings the four stars, so this also covers the badge of
    // an unrated item.
    MediaTileState stars = plain;
    stars.isProtected = true;
    const QImage withBadge = grabbed(stars, QStringLiteral("protected"));
    // The dark capsule behind the four stars at the top left.
    EXPECT_LT(withBadge.pixelColor(9, 14).blue(), 150);
    // Same state and same pixel as before, now compact. Finding the untouched blue there proves
    // that the badge is left out, not merely moved or lightened.
    MediaTileState compact = stars;
    compact.isCompact = true;
    const QImage small = grabbed(compact, QStringLiteral("compact"));
    EXPECT_TRUE(nearColour(small.pixelColor(9, 14), QColor(0, 0, 200), 8));
}

TEST(MediaTileTest, TheHoverBarAndTheAccessibleActionsRateAsWritten)
{
    // Records each call of the rate callback. An empty optional stands for a cleared rating, which
    // is different from no call at all, so the tests compare the whole list.
    QList<std::optional<qint64>> rated;
    MediaTileState state;
    state.item = gridShot(QStringLiteral("a"), std::nullopt);
    state.rating = 3;
    // Copies of this state further down carry the same callback, so they and the widget all report
    // into the one list.
    state.rate = [&rated](std::optional<qint64> value) { rated.append(value); };

    const QList<MediaTileButton> buttons = MediaTile::hoverButtons(state, QRectF(0, 0, 240, 160));
    // Five stars and the reject button, which comes last at index 5. The checks below rely on
    // these positions, so the size is asserted first.
    ASSERT_EQ(buttons.size(), 6);
    EXPECT_EQ(buttons[0].toolTip, QStringLiteral("1 Stern (Taste 1)"));
    EXPECT_EQ(buttons[3].label, QStringLiteral("4 Sterne"));
    EXPECT_EQ(buttons[3].toolTip, QStringLiteral("4 Sterne (Taste 4)"));
    // With a rating of 3 the filled stars end at index 2 and the hollow ones begin at index 3.
    EXPECT_EQ(buttons[2].symbol, QStringLiteral("star.fill"));
    EXPECT_EQ(buttons[3].symbol, QStringLiteral("star"));
    EXPECT_EQ(buttons[2].value, std::nullopt) << "the third star clears a rating of three";
    EXPECT_EQ(buttons[0].value, 1);
    EXPECT_EQ(buttons[5].toolTip, QStringLiteral("Ausschuss (Taste X)"));
    EXPECT_EQ(buttons[5].value, -1);
    MediaTileState rejected = state;
    rejected.rating = -1;
    EXPECT_EQ(MediaTile::hoverButtons(rejected, QRectF(0, 0, 240, 160))[5].label, QStringLiteral("Wieder aufnehmen"));
    // Reject is a switch: on an item that is already rejected the button clears the rating instead
    // of writing -1 again.
    EXPECT_EQ(MediaTile::hoverButtons(rejected, QRectF(0, 0, 240, 160))[5].value, std::nullopt);

    // Clicking the bar of the widget.
    MediaTileView view(state);
    view.resize(240, 160);
    // Hovering is set by hand, since no pointer is over the widget and the bar shows only while
    // hovering.
    view.setHovering(true);
    // The rectangles come from the view's own state and tile, so the clicks land where this widget
    // has its buttons.
    const QList<MediaTileButton> shown = MediaTile::hoverButtons(view.state(), view.tileRect());
    QTest::mouseClick(&view, Qt::LeftButton, {}, shown[2].rect.center().toPoint());
    QTest::mouseClick(&view, Qt::LeftButton, {}, shown[0].rect.center().toPoint());
    // The rating is 3, so the third star clears it and the first sets 1. The callback only
    // records, which leaves the state at 3 for both clicks.
    EXPECT_EQ(rated, (QList<std::optional<qint64>>{std::nullopt, 1}));

    // The adjustable rating and the named reject.
    rated.clear();
    // A starting rating, a direction and the single value that must reach the callback.
    struct Step {
        std::optional<qint64> rating;
        bool up;
        std::optional<qint64> expected;
    };
    // The ends of the scale still report: 5 going up sends 5, and unrated going down sends an
    // empty rating. Going up from a reject lands on 1 and not on 0, and going down from 1 clears
    // the rating, so 0 is not sent as a rating.
    for (const Step& step :
         {Step{std::nullopt, true, 1}, Step{5, true, 5}, Step{-1, true, 1}, Step{1, false, std::nullopt},
          Step{std::nullopt, false, std::nullopt}, Step{4, false, 3}}) {
        MediaTileState s = state;
        s.rating = step.rating;
        rated.clear();
        step.up ? MediaTile::increment(s) : MediaTile::decrement(s);
        EXPECT_EQ(rated, (QList<std::optional<qint64>>{step.expected}));
    }
    MediaTileState keyless = state;
    keyless.item = gridShot(QStringLiteral("b"), std::nullopt, false, false, false);
    rated.clear();
    MediaTile::increment(keyless);
    EXPECT_TRUE(rated.isEmpty()) << "no rating key: the adjustable action does nothing";
    // Unlike the stepped rating, the reject is passed on without a rating key.
    MediaTile::reject(keyless);
    EXPECT_EQ(rated, (QList<std::optional<qint64>>{-1}));
}

TEST(MediaTileTest, TheRatingPillStaysInsideItsTileAndClearOfTheCheck)
{
    registerTestFonts();
    // Tile widths the grid gives: 8 columns of a narrow and of a wide window,
    // 6 and 4 columns, a single large tile.
    for (const double width : {84.0, 104.0, 130.0, 170.0, 240.0, 600.0}) {
        // The tile starts at (10, 20) and not at the origin, so a rectangle worked out without the
        // tile's offset would fall outside and fail.
        const QRectF tile(10, 20, width, width / MediaTile::aspectRatio);
        const QRectF inside = tile.adjusted(MediaTile::overlayInset, MediaTile::overlayInset, -MediaTile::overlayInset,
                                            -MediaTile::overlayInset);
        const QRectF check = MediaTile::checkRect(tile, false);
        EXPECT_TRUE(tile.contains(check)) << width;
        MediaTileState state;
        state.item = gridShot(QStringLiteral("a"), std::nullopt);
        // Five stars give the widest badge, and the item is selected, so badge and check compete
        // for the same row.
        state.rating = 5;
        state.isSelected = true;
        const QRectF bar = MediaTile::hoverBarRect(tile);
        const QRectF badge = MediaTile::starBadgeRect(tile, 5);
        for (const QRectF& pill : {bar, badge}) {
            EXPECT_TRUE(inside.contains(pill)) << width << ": the pill overflows its tile";
            // The check sits at the right, so every pill has to end before its left edge.
            // Containment alone would not catch an overlap, as both can lie inside the tile.
            EXPECT_LT(pill.right(), check.left()) << width << ": the check covers the pill";
            EXPECT_GT(pill.width(), 0) << width;
        }
        // Fitting the bar is not enough: each button must lie inside it too, or part of its click
        // area would hang outside the visible pill.
        for (const MediaTileButton& button : MediaTile::hoverButtons(state, tile))
            EXPECT_TRUE(bar.contains(button.rect)) << width << " " << button.label.toStdString();
        // From a width of 170 the full sizes are due: 12 + 65 + 10 + 2 + 14 = 103 for the bar and
        // 12 + 65 + 4 = 81 for the badge. Below that only the fit is checked, which leaves room
        // for shrinking.
        if (width >= 170) {
            // Wide enough: the sizes as drawn everywhere else.
            EXPECT_DOUBLE_EQ(bar.width(), 2 * 6 + 5 * 13 + 5 * 2 + 2 + 14) << width;
            EXPECT_DOUBLE_EQ(badge.width(), 2 * 6 + 5 * 13 + 4) << width;
            EXPECT_DOUBLE_EQ(check.width(), 16);
        }
    }
    const QRectF compact = MediaTile::checkRect(QRectF(0, 0, 60, 40), true);
    // The compact check is 11 wide and keeps 2 from the top and right edges, so in a tile 60 wide
    // it starts at x = 47.
    EXPECT_EQ(compact, QRectF(60 - 2 - 11, 2, 11, 11));

    // Drawn: on a selected five-star tile of eight narrow columns the check's
    // blue stays out of the star badge, and the badge's last star is there.
    QImage picture(60, 40, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    MediaTileState state;
    state.item = gridShot(QStringLiteral("a"), std::nullopt);
    state.rating = 5;
    state.isSelected = true;
    MediaTileView view(state);
    view.setImage(picture);
    // A width of 104 at the 3:2 shape gives a height of about 69.
    view.resize(104, 69);
    const QImage image = view.grab().toImage();
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    image.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/media-tile-narrow-selected.png"));
    const QRectF badge = MediaTile::starBadgeRect(view.tileRect(), 5);
    const QRect checked = MediaTile::checkRect(view.tileRect(), false).toAlignedRect();
    int accent = 0;
    // Leaves out the outermost pixels of the badge, where smoothed edges mix its colour with the
    // picture behind it.
    for (int y = int(badge.top()) + 1; y < int(badge.bottom()) - 1; ++y)
        for (int x = int(badge.left()) + 1; x < int(badge.right()) - 1; ++x)
            if (nearColour(image.pixelColor(x, y), Palette::accent(), 40))
                ++accent;
    EXPECT_EQ(accent, 0) << "the check lies over the stars";
    // The centre of the check may fall on the mark or on the ground around it, so either colour
    // counts.
    EXPECT_TRUE(nearColour(image.pixelColor(checked.center()), Palette::paper(), 40)
                || nearColour(image.pixelColor(checked.center()), Palette::accent(), 40));
    // The fifth star: paper-coloured pixels in the badge's last fifth.
    int paper = 0;
    for (int y = int(badge.top()); y < int(badge.bottom()); ++y)
        for (int x = int(badge.right() - badge.width() / 5); x < int(badge.right()); ++x)
            if (image.pixelColor(x, y).lightness() > 200)
                ++paper;
    EXPECT_GT(paper, 4);
}

TEST(MediaTileTest, TheImageBadgeIsACapsuleAroundItsText)
{
    registerTestFonts();
    ImageBadge badge(QStringLiteral("Titelbild"));
    const QSizeF size = ImageBadge::badgeSize(QStringLiteral("Titelbild"));
    // QSizeF::toSize rounds to whole numbers, so the hint can differ from the exact size by up to
    // half a unit.
    EXPECT_EQ(badge.sizeHint(), size.toSize());
    EXPECT_GT(size.width(), 12);
    const QImage image = saveGrab(&badge, QStringLiteral("image-badge"));
    // Samples the middle column just below the top edge, where the capsule's ground is expected
    // and not its text.
    EXPECT_LT(image.pixelColor(int(size.width() / 2), 1).lightness(), 200);
}

// ---- selection, publishing, lifecycle -----------------------------------------------

class MediaGridViewTest : public AppCoreTest {};

TEST_F(MediaGridViewTest, ClicksSelectWithTheAnchorRules)
{
    AppModel model;
    const QList<MediaItem> items{gridShot("a", localAt(2026, 1, 1, 8, 0)), gridShot("b", localAt(2026, 1, 1, 9, 0)),
                                 gridShot("c", localAt(2026, 1, 1, 10, 0)), gridShot("d", localAt(2026, 1, 1, 11, 0)),
                                 gridShot("e", localAt(2026, 1, 1, 12, 0))};
    // Oldest first, and the items are already in that order, so an index into the list is also the
    // tile's place in the grid. The grid is not shown: select() needs no layout, and showing it
    // would empty the selection.
    MediaGrid grid(model.mediaGridFaces(), items, false, {}, false);
    const auto click = [&](qsizetype index, Qt::KeyboardModifiers modifiers = {}) {
        grid.select(items[index], modifiers);
    };
    // Shift without an anchor acts as a plain click.
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(model.windowState().gridSelection(), idSet({"c"}));
    // Clicking the only selected item empties the selection.
    click(2);
    // The same click that selects c also clears it, but only because c is the whole selection at
    // this point.
    EXPECT_TRUE(model.windowState().gridSelection().isEmpty());
    click(1);
    // Shift twice extends from one anchor and removes nothing.
    click(3, Qt::ShiftModifier);
    EXPECT_EQ(model.windowState().gridSelection(), idSet({"b", "c", "d"}));
    // The second range runs from b back to a and is added to the first, which is why c and d stay
    // selected.
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(model.windowState().gridSelection(), idSet({"a", "b", "c", "d"}));
    // Shift clicks leave the anchor where the last plain click put it, so both ranges start from
    // b.
    EXPECT_EQ(grid.anchor(), QStringLiteral("b"));
    // Ctrl+Shift acts as Ctrl: toggles and moves the anchor.
    click(2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(model.windowState().gridSelection(), idSet({"a", "b", "d"}));
    // The anchor moves to c although this very click took c out of the selection.
    EXPECT_EQ(grid.anchor(), QStringLiteral("c"));
    click(4, Qt::ControlModifier);
    EXPECT_EQ(model.windowState().gridSelection(), idSet({"a", "b", "d", "e"}));
    // A plain click on one of several selected makes it the selection.
    click(0);
    EXPECT_EQ(model.windowState().gridSelection(), idSet({"a"}));

    // The real mouse: a click, a Ctrl click, a double click.
    GridInScroll shown(&model, items, false);
    QTest::mouseClick(shown.grid, Qt::LeftButton, {}, shown.grid->tileRect(1).center().toPoint());
    EXPECT_EQ(model.windowState().gridSelection(), idSet({"b"}));
    QTest::mouseClick(shown.grid, Qt::LeftButton, Qt::ControlModifier, shown.grid->tileRect(3).center().toPoint());
    EXPECT_EQ(model.windowState().gridSelection(), idSet({"b", "d"}));
    QTest::mouseDClick(shown.grid, Qt::LeftButton, {}, shown.grid->tileRect(4).center().toPoint());
    // An assertion and not an expectation, because the next lines read through the optional and
    // must not run when it is empty.
    ASSERT_TRUE(model.windowState().viewer());
    EXPECT_EQ(model.windowState().viewer()->index, 4);
    // The viewer gets the whole list in display order and not just the clicked item, and its index
    // counts in that list.
    EXPECT_EQ(idsOf(model.windowState().viewer()->items), idsOf(shown.grid->ordered()));
}

TEST_F(MediaGridViewTest, TheSelectionIsPublishedAndEmptiedOnShowAndHide)
{
    AppModel model;
    const QList<MediaItem> items{gridShot("a", localAt(2026, 1, 2, 8, 0)), gridShot("b", localAt(2026, 1, 1, 9, 0)),
                                 gridShot("c", std::nullopt)};
    QList<MediaItem> removed;
    // Only the removal is filled in. The missing cover action is what makes canSetCover false and
    // leaves the window without a cover action.
    MediaGridActions actions;
    actions.removeFromFolder = [&removed](const QList<MediaItem>& list) { removed = list; };
    actions.removeTitle = QStringLiteral("Aus Sammlung entfernen");
    // On the heap, so that the test can delete it while the model lives on and see the count of
    // zoomable grids go down.
    auto* grid = new MediaGrid(model.mediaGridFaces(), items, true, actions, true);
    // Publishing does not wait for the grid to be shown: the change of the selection alone fills
    // in the info.
    model.windowState().setGridSelection(idSet({"c", "a"}));
    ASSERT_TRUE(model.windowState().selectionInfo());
    // Newest first: a's day, b's day, the undated day last.
    EXPECT_EQ(idsOf(model.windowState().selectionInfo()->selected), (QStringList{"a", "c"}));
    EXPECT_EQ(idsOf(model.windowState().selectionInfo()->all), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(model.windowState().selectionInfo()->canSetCover);
    EXPECT_TRUE(model.windowState().selectionInfo()->canRemoveFromFolder);
    EXPECT_EQ(model.windowState().selectionInfo()->removeTitle, QStringLiteral("Aus Sammlung entfernen"));
    EXPECT_FALSE(model.windowState().selectionCoverAction());
    ASSERT_TRUE(model.windowState().selectionRemoveAction());
    // Called with b, which is not selected: the published action hands on the list it is given and
    // does not look at the selection itself.
    model.windowState().selectionRemoveAction()({items[1]});
    EXPECT_EQ(idsOf(removed), QStringList{"b"});

    // Shown: emptied, counted; a second zoomable grid counts too.
    EXPECT_EQ(model.windowState().zoomableGrids(), 0);
    // Showing the grid does two things at once: it drops the selection made before, together with
    // its published info, and it adds the grid to the zoomable ones.
    grid->show();
    EXPECT_TRUE(model.windowState().gridSelection().isEmpty());
    EXPECT_FALSE(model.windowState().selectionInfo());
    EXPECT_EQ(model.windowState().zoomableGrids(), 1);
    MediaGrid other(model.mediaGridFaces(), items, false, {}, true);
    other.show();
    EXPECT_EQ(model.windowState().zoomableGrids(), 2);
    MediaGrid fixed(model.mediaGridFaces(), items, false, {}, false);
    fixed.show();
    EXPECT_EQ(model.windowState().zoomableGrids(), 2) << "a grid that does not zoom is not counted";

    // A new item list publishes again.
    model.windowState().setGridSelection(idSet({"b"}));
    // The selected b stays in the new list while c goes. The shorter list shows that the info was
    // published again, though the selection itself did not change.
    grid->setItems({items[0], items[1]});
    EXPECT_EQ(idsOf(model.windowState().selectionInfo()->all), (QStringList{"a", "b"}));

    // Hidden: emptied and uncounted; removed: uncounted.
    model.windowState().setGridSelection(idSet({"a"}));
    grid->hide();
    EXPECT_TRUE(model.windowState().gridSelection().isEmpty());
    EXPECT_FALSE(model.windowState().selectionInfo());
    // The grid called other is still shown, so the count falls by one and not to zero.
    EXPECT_EQ(model.windowState().zoomableGrids(), 1);
    grid->show();
    EXPECT_EQ(model.windowState().zoomableGrids(), 2);
    // Deleted while shown: the destructor has to give back the count, as the test makes no call to
    // hide() before it.
    delete grid;
    EXPECT_EQ(model.windowState().zoomableGrids(), 1);
}

TEST_F(MediaGridViewTest, DaysSectionsAndTitlesFollowTheOrderAndTheZoom)
{
    AppModel model;
    EXPECT_TRUE(MediaGrid(model.mediaGridFaces(), {}, false, {}, true).dayList().isEmpty()) << "no items, no sections";
    // Three cases in one list: an undated item, an earlier photo, and two videos with the same
    // time, which show how ties are ordered.
    const QList<MediaItem> items{gridShot("x", localAt(2025, 10, 3, 9, 0)), gridShot("u", std::nullopt),
                                 gridShot("v", localAt(2025, 10, 3, 10, 0), true),
                                 gridShot("w", localAt(2025, 10, 3, 10, 0), true)};
    MediaGrid oldest(model.mediaGridFaces(), items, false, {}, true);
    ASSERT_EQ(oldest.dayList().size(), 2);
    // Undated items share one day whose id is the distant past. That sorts it before real days
    // when the oldest come first and after them when the newest do.
    EXPECT_EQ(oldest.dayList().first().id, kelvast::distantPast());
    EXPECT_EQ(oldest.dayTitle(oldest.dayList().first()), QStringLiteral("Ohne Datum"));
    EXPECT_EQ(oldest.dayTitle(oldest.dayList().last()), QStringLiteral("Freitag, 3. Oktober 2025"));
    // Photos and videos are counted apart, each with its own singular: x is the one photo, v and w
    // are the two videos.
    EXPECT_EQ(MediaGrid::dayCounts(oldest.dayList().last()), QStringLiteral("1 Foto · 2 Videos"));
    // Items with equal times keep the order of the list they came in, so v stands before w.
    EXPECT_EQ(idsOf(oldest.ordered()), (QStringList{"u", "x", "v", "w"}));
    MediaGrid newest(model.mediaGridFaces(), items, true, {}, true);
    EXPECT_EQ(idsOf(newest.ordered()), (QStringList{"w", "v", "x", "u"})) << "equal times reversed, undated last";
    // The grids built above follow the model's zoom without being made again. In the compact step
    // the day title is shortened and loses its year.
    model.setGridZoom(kelvast::GridZoom::atStep(5));
    EXPECT_TRUE(oldest.isCompact());
    EXPECT_EQ(oldest.dayTitle(oldest.dayList().last()), QStringLiteral("Fr., 3. Okt."));

    QList<MediaItem> many;
    for (int i = 0; i < 1234; ++i)
        many.append(gridShot(QStringLiteral("p%1").arg(i), localAt(2025, 10, 4, 9, 0)));
    // The count is grouped the German way, with a point, and the part about videos is left out
    // when there are none. The day's id is empty here, as counting does not use it.
    EXPECT_EQ(MediaGrid::dayCounts(MediaGrid::Day{{}, many}), QStringLiteral("1.234 Fotos"));
}

TEST_F(MediaGridViewTest, OnlyTilesOnScreenAskForThumbnailsAndTheHeaderStaysPinned)
{
    AppModel model;
    model.setGridZoom(kelvast::GridZoom::atStep(2));
    // 600 items over 5 days make 120 per day. At 6 columns that is 20 rows per section, far more
    // than a 600 high viewport holds, so most tiles must stay silent.
    GridInScroll shown(&model, gridShots(600, 5), true);
    shown.paint();
    MediaGrid& grid = *shown.grid;
    EXPECT_EQ(grid.columns(), 6);
    // The argument is the share of a tile that has to be on screen. This tiny value lets in tiles
    // of which only a sliver shows, since these are painted and need a picture as well.
    const QList<qsizetype> visible = grid.visibleTiles(0.0001);
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_LT(visible.size(), 120);
    // One request per painted tile, no more and no fewer; the list of requests is printed on
    // failure.
    EXPECT_EQ(shown.asked.size(), visible.size()) << shown.asked.join(QLatin1Char(' ')).toStdString();
    for (const QString& asked : std::as_const(shown.asked))
        EXPECT_TRUE(asked.endsWith(QStringLiteral("@") + QString::number(grid.thumbnailSide())));
    EXPECT_EQ(grid.thumbnailSide(), 220);
    // Half-visible tiles are recorded.
    EXPECT_EQ(grid.visibility().ids.size(), grid.visibleTiles(0.5).size());

    // Scrolled into the first section: its header is drawn at the top.
    EXPECT_EQ(grid.pinnedDay(), 0);
    EXPECT_EQ(grid.pinnedHeaderRect().top(), 0);
    QScrollBar* bar = shown.scroll.verticalScrollBar();
    bar->setValue(300);
    shown.paint();
    EXPECT_EQ(grid.pinnedDay(), 0);
    // The rectangle is in the grid's own coordinates and not in those of the viewport. Staying
    // pinned therefore means moving along with the scroll value, from 0 to 300.
    EXPECT_EQ(grid.pinnedHeaderRect().top(), 300);
    const QImage image = shown.scroll.viewport()->grab().toImage();
    EXPECT_TRUE(nearColour(image.pixelColor(2, 2), Palette::paper())) << "the pinned header's paper ground";
    // Deep in the second section it is that section's header.
    bar->setValue(int(grid.sectionTop(1)) + 50);
    shown.paint();
    EXPECT_EQ(grid.pinnedDay(), 1);
    // The scroll bar takes whole numbers, so the section's top is cut to an integer above. The
    // tolerance of 1 covers that.
    EXPECT_NEAR(grid.pinnedHeaderRect().top(), grid.sectionTop(1) + 50, 1);
    // Only the new tiles asked for their thumbnails.
    EXPECT_LT(shown.asked.size(), 3 * visible.size());
    // No string occurs twice although the first two positions can share tiles: pictures that have
    // arrived are kept.
    EXPECT_EQ(QSet<QString>(shown.asked.cbegin(), shown.asked.cend()).size(), shown.asked.size());
}

TEST_F(MediaGridViewTest, DraggingOffersCopiesOfTheSelectionOrOfTheTileAlone)
{
    AppModel model;
    const QList<MediaItem> items{gridShot("a", localAt(2026, 1, 1, 8, 0)),
                                 gridShot("b", localAt(2026, 1, 1, 9, 0), true),
                                 MediaItem(QStringLiteral("c"), QStringLiteral("/fremd/c.jpg"), QStringLiteral("c.jpg"),
                                           false, localAt(2026, 1, 1, 10, 0), false, std::nullopt)};
    MediaGrid grid(model.mediaGridFaces(), items, false, {}, false);
    model.windowState().setGridSelection(idSet({"c", "a"}));
    // The caller owns the returned data, hence the unique_ptr.
    const std::unique_ptr<QMimeData> selected(grid.dragData(2));
    // Tile 2 is c, which is part of the selection, so the whole selection is dragged, in the
    // grid's order and not as the ids were given.
    EXPECT_EQ(selected->urls(), (QList<QUrl>{QUrl::fromLocalFile("/lib/a"), QUrl::fromLocalFile("/fremd/c.jpg")}));
    EXPECT_EQ(selected->text(), QStringLiteral("a")) << "only library paths, one per line";
    const std::unique_ptr<QMimeData> alone(grid.dragData(1));
    // Tile 1 is b, which is not selected. It is dragged alone and the selection is ignored.
    EXPECT_EQ(alone->urls(), QList<QUrl>{QUrl::fromLocalFile("/lib/b")});
    EXPECT_EQ(alone->text(), QStringLiteral("b"));

    // Here the order of the ids decides, so b comes before a, and the unknown id is skipped
    // without leaving a gap.
    const QList<MediaDrag> drags = MediaDrag::forIds({"b", "zz", "a"}, items);
    ASSERT_EQ(drags.size(), 2);
    EXPECT_EQ(drags[0], (MediaDrag{"b", "/lib/b", true, QStringLiteral("b")}));
    const std::unique_ptr<QMimeData> two(MediaDrag::mimeData(drags));
    EXPECT_EQ(two->text(), QStringLiteral("b\na"));
    EXPECT_TRUE(two->hasFormat(QStringLiteral("text/uri-list")));
}

TEST_F(MediaGridViewTest, TheAccessibleTilesSpeakAndAct)
{
    AppModel model;
    const QList<MediaItem> items{gridShot("a", localAt(2026, 1, 1, 8, 0)), gridShot("b", localAt(2026, 1, 1, 9, 0))};
    GridInScroll shown(&model, items, false);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown.grid);
    ASSERT_NE(face, nullptr);
    // Headings count as children: one for the single day and then the two tiles. The tile at index
    // 1 of the grid is therefore child 2.
    ASSERT_EQ(face->childCount(), 3);
    EXPECT_EQ(face->child(0)->role(), QAccessible::Heading);
    QAccessibleInterface* tile = face->child(2);
    EXPECT_EQ(tile->role(), QAccessible::Button);
    EXPECT_EQ(tile->text(QAccessible::Name), QStringLiteral("Foto b.jpg"));
    EXPECT_EQ(tile->text(QAccessible::Value), QStringLiteral("ohne Bewertung, 09:00 Uhr"));
    QAccessibleActionInterface* actions = tile->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QStringLiteral("Groß ansehen")));
    EXPECT_TRUE(actions->actionNames().contains(QStringLiteral("Ausschuss")));
    // Pressing acts as a plain click on the tile, so it selects b.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model.windowState().gridSelection(), idSet({"b"}));
    EXPECT_TRUE(tile->state().selected);
    actions->doAction(QStringLiteral("Groß ansehen"));
    ASSERT_TRUE(model.windowState().viewer());
    EXPECT_EQ(model.windowState().viewer()->index, 1);
    actions->doAction(QAccessibleActionInterface::increaseAction());
    // The first step up from no rating writes 1, and the grid reads that value back at once.
    EXPECT_EQ(shown.grid->rating(items[1]), 1);
    actions->doAction(QStringLiteral("Ausschuss"));
    EXPECT_EQ(shown.grid->rating(items[1]), -1);
    // The interface fetched at the start is used again, which shows that it reads the current
    // state instead of a copy from when it was made.
    EXPECT_EQ(tile->text(QAccessible::Value), QStringLiteral("Ausschuss, 09:00 Uhr"));
}

TEST_F(MediaGridViewTest, QuickLookStepsThroughTheSelectionAndCloses)
{
    AppModel model;
    const QList<MediaItem> items{gridShot("a", localAt(2026, 1, 1, 8, 0)), gridShot("b", localAt(2026, 1, 1, 9, 0)),
                                 gridShot("c", localAt(2026, 1, 1, 10, 0))};
    MediaGrid grid(model.mediaGridFaces(), items, false, {}, false);
    // A shared instance: the source set here stays with the panel after this test has ended.
    QuickLookPanel& panel = QuickLookPanel::shared();
    panel.setSource([](const QString&, QObject*, ThumbnailCache::Result done) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        done(image);
    });
    // The list holds file paths and not ids, since that is what the panel steps through.
    EXPECT_EQ(grid.previewList(), (QStringList{"/lib/a", "/lib/b", "/lib/c"})) << "nothing selected: all";
    model.windowState().setGridSelection(idSet({"a", "c"}));
    EXPECT_EQ(grid.previewList(), (QStringList{"/lib/a", "/lib/c"}));
    grid.setPreview(QStringLiteral("/lib/a"));
    EXPECT_EQ(panel.current(), QStringLiteral("/lib/a"));
    EXPECT_TRUE(panel.picture());
    // The title is the last part of the path. The item's own name would be a.jpg.
    EXPECT_EQ(panel.title(), QStringLiteral("a"));
    QTest::keyClick(&panel, Qt::Key_Left);
    EXPECT_EQ(panel.current(), QStringLiteral("/lib/a")) << "stays at the start";
    QTest::keyClick(&panel, Qt::Key_Right);
    // b is not selected, so one step to the right goes from a to c.
    EXPECT_EQ(panel.current(), QStringLiteral("/lib/c"));
    // The panel tells the grid about each step, so the grid's preview follows the arrow keys.
    EXPECT_EQ(grid.preview(), QStringLiteral("/lib/c"));
    QTest::keyClick(&panel, Qt::Key_Right);
    EXPECT_EQ(panel.current(), QStringLiteral("/lib/c"));
    QTest::keyClick(&panel, Qt::Key_Space);
    // Closing empties both sides, the panel's current path and the grid's preview. If one of them
    // stayed set, the two would disagree about whether Quick Look is open.
    EXPECT_FALSE(panel.current());
    EXPECT_FALSE(grid.preview());
    // Escape closes too, and clearing the preview closes it.
    grid.setPreview(QStringLiteral("/lib/c"));
    QTest::keyClick(&panel, Qt::Key_Escape);
    EXPECT_FALSE(grid.preview());
    grid.setPreview(QStringLiteral("/lib/a"));
    // The other direction: the grid lets go of the preview and the panel has to disappear by
    // itself.
    grid.setPreview(std::nullopt);
    EXPECT_FALSE(panel.isVisible());
}

// ---- zoom -------------------------------------------------------------------------------

TEST_F(MediaGridViewTest, TheZoomControlsEndsDragsAndHalfSteps)
{
    AppModel model;
    // The control gets a pointer to the model's setting, so the model is declared first and
    // outlives it.
    GridZoomControl control(&model.gridZoomSetting());
    QSignalSpy changes(&model, &AppModel::gridZoomChanged);
    model.setGridZoom(kelvast::GridZoom::atStep(6));
    EXPECT_FALSE(control.smallerButton()->isEnabled());
    EXPECT_TRUE(control.largerButton()->isEnabled());
    // Slider and step run against each other: the slider's place is 6 minus the step. Step 6, the
    // days, is the left end at 0, and step 0, the largest tiles, is the right end.
    EXPECT_EQ(control.slider()->value(), 0);
    EXPECT_EQ(control.accessibleValue(), QStringLiteral("Tage"));
    model.setGridZoom(kelvast::GridZoom::atStep(0));
    EXPECT_TRUE(control.smallerButton()->isEnabled());
    EXPECT_FALSE(control.largerButton()->isEnabled());
    EXPECT_EQ(control.slider()->value(), 6 * GridZoomControl::ticksPerStep);
    EXPECT_EQ(control.accessibleValue(), QStringLiteral("3 pro Zeile"));
    EXPECT_EQ(control.smallerButton()->toolTip(),
              KeyCommands::withKeys(QStringLiteral("Kleiner"), KeyCommands::zoomOut()));
    EXPECT_EQ(control.largerButton()->toolTip(),
              KeyCommands::withKeys(QStringLiteral("Größer"), KeyCommands::zoomIn()));
    // Comparing with withKeys() alone would also pass if there were no shortcut. The opening
    // bracket proves that one is shown.
    EXPECT_TRUE(control.largerButton()->toolTip().startsWith(QStringLiteral("Größer (")));

    model.setGridZoom(kelvast::GridZoom::atStep(2));
    // The recorded changes are cleared and the stored value removed only after the zoom is set, so
    // anything found later was written by the drag.
    changes.clear();
    defaults().remove(kelvast::GridZoom::defaultsKey());
    // A drag that ends on the current step writes nothing.
    control.dragTo(3.6);
    // While dragging, only the control knows the position. The model hears of it in endDrag().
    EXPECT_EQ(model.gridZoom().step, 2) << "nothing changes during the drag";
    // 3.6 rounds to place 4, which is step 6 - 4 = 2, the step already set. Hence no signal and no
    // stored value.
    control.endDrag();
    EXPECT_EQ(changes.size(), 0);
    EXPECT_FALSE(defaults().contains(kelvast::GridZoom::defaultsKey()));
    // A half rounds away from zero.
    control.dragTo(2.5);
    control.endDrag();
    // 2.5 rounds to place 3, which is step 6 - 3 = 3.
    EXPECT_EQ(model.gridZoom().step, 3);
    EXPECT_FALSE(control.dragging());
    QTest::mouseClick(control.largerButton(), Qt::LeftButton);
    // A larger picture means a lower step, so the button for larger takes the step from 3 to 2.
    EXPECT_EQ(model.gridZoom().step, 2);
    QTest::mouseClick(control.smallerButton(), Qt::LeftButton);
    EXPECT_EQ(model.gridZoom().step, 3);

    // A slider position, the step before the drag and the step to be written, which is empty when
    // nothing is to change.
    struct Commit {
        double dragged;
        int current;
        std::optional<int> step;
    };
    // 4.5 becomes place 5 and so step 1, while 4.49 becomes place 4, the current step 2, and
    // yields nothing. Positions beyond the ends are held to the range: -3 counts as 0 and gives
    // step 6, 9 counts as 6 and gives step 0.
    for (const Commit& row : {Commit{4.5, 2, 1}, Commit{4.49, 2, std::nullopt}, Commit{0.5, 2, 5}, Commit{-3, 2, 6},
                              Commit{9, 2, 0}, Commit{6, 0, std::nullopt}}) {
        const std::optional<kelvast::GridZoom> zoom =
            committedZoom(row.dragged, kelvast::GridZoom::atStep(row.current));
        EXPECT_EQ(zoom ? std::optional<int>(zoom->step) : std::nullopt, row.step) << row.dragged;
    }
}

TEST(GridZoomPinchTest, PinchStepsByFactorsOfOnePointThreeAndStaysInRange)
{
    // The base is the magnification at which the last step was taken. Steps are counted from the
    // ratio of the current magnification to it, not from the start of the gesture.
    struct Row {
        const char* what;
        double magnification;
        double base;
        int step;
        int expectedStep;
        double expectedBase;
    };
    // 1.7 lies just above 1.3 squared, 1.69, so two steps are due. From the moved base the ratio
    // is 1.3 times 1.01, which is one step. After a step the base becomes the full magnification
    // and not the threshold passed, and it moves even when the step is held at 0 or 6.
    const Row rows[] = {
        {"just under 1.3: nothing", 1.29, 1, 4, 4, 1},
        {"just above 1/1.3: nothing", 0.78, 1, 4, 4, 1},
        {"1.7 at once: two steps", 1.7, 1, 4, 2, 1.7},
        {"closing: one step out", 0.75, 1, 4, 5, 0.75},
        {"from a moved base", 1.3 * 1.3 * 1.01, 1.3, 3, 2, 1.3 * 1.3 * 1.01},
        {"clamped at 0", 5, 1, 1, 0, 5},
        {"clamped at 6", 0.1, 1, 5, 6, 0.1},
    };
    for (const Row& row : rows) {
        // applyPinch changes both arguments in place, so each row works on its own copies.
        double base = row.base;
        kelvast::GridZoom zoom = kelvast::GridZoom::atStep(row.step);
        applyPinch(row.magnification, base, zoom);
        EXPECT_EQ(zoom.step, row.expectedStep) << row.what;
        EXPECT_DOUBLE_EQ(base, row.expectedBase) << row.what;
    }
    double base = 2;
    resetPinch(base);
    // Back to 1, so the next gesture starts counting from its own beginning.
    EXPECT_EQ(base, 1);
}

TEST(GridDaysOverviewTest, StripsCountThumbnailsSpreadItemsAndAnchorDays)
{
    // A strip's width and the number of thumbnails it has room for.
    struct Width {
        double width;
        int thumbnails;
    };
    // The rows agree with (width - 260) / 100 cut to a whole number and held between 1 and 24: 460
    // gives 2, 459 gives 1, 2660 just reaches 24, and 9000 stays there.
    for (const Width& row :
         {Width{460, 2}, Width{459, 1}, Width{100, 1}, Width{560, 3}, Width{2660, 24}, Width{9000, 24}})
        EXPECT_EQ(GridDaysOverview::thumbnailsPerStrip(row.width), row.thumbnails) << row.width;

    QList<MediaItem> ten;
    for (int i = 0; i < 10; ++i)
        ten.append(gridShot(QStringLiteral("t%1").arg(i), std::nullopt));
    const DayStrip strip{{QDateTime(), QStringLiteral("Fr., 3. Okt."), QStringLiteral("10 Fotos"), ten}, 4};
    // Each of the 4 places shows the item at the middle of its share of the 10: 1.25, 3.75, 6.25
    // and 8.75, cut to 1, 3, 6 and 8. The strip thus covers the whole day and not just its start.
    EXPECT_EQ(strip.shownIndices(), (QList<qint64>{1, 3, 6, 8}));
    EXPECT_EQ(strip.remainderText(), QStringLiteral("+6"));
    // Four thumbnails and one more cell, as there is a remainder to show.
    EXPECT_EQ(strip.cells(QRectF(0, 0, 900, DayStrip::height())).size(), 5);
    EXPECT_EQ(strip.accessibleLabel(), QStringLiteral("Fr., 3. Okt., 10 Fotos"));
    // Fewer items than places: all are shown in order, nothing is spread and no remainder is left.
    const DayStrip three{{QDateTime(), {}, {}, ten.mid(0, 3)}, 4};
    EXPECT_EQ(three.shownIndices(), (QList<qint64>{0, 1, 2}));
    EXPECT_TRUE(three.remainderText().isEmpty());

    // The number is the count of seconds from the start of 2001 in UTC, so the next day is 86400.
    // For earlier days the minus sign follows the dash, which gives two in a row.
    EXPECT_EQ(MediaGrid::dayAnchorID(QDateTime(QDate(2001, 1, 2), QTime(0, 0), QTimeZone::utc())),
              QStringLiteral("tag-86400"));
    EXPECT_EQ(MediaGrid::dayAnchorID(QDateTime(QDate(2000, 12, 31), QTime(0, 0), QTimeZone::utc())),
              QStringLiteral("tag--86400"));
    // Half a second before the reference is -0.5, which becomes 0. Rounding down would give -1 and
    // another anchor.
    EXPECT_EQ(MediaGrid::dayAnchorID(QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59, 500), QTimeZone::utc())),
              QStringLiteral("tag-0"))
        << "truncated toward zero";
}

TEST_F(MediaGridViewTest, TheDaysZoomShowsTheOverviewAndADayOpensTheGrid)
{
    AppModel model;
    model.setGridZoom(kelvast::GridZoom::atStep(6));
    // 90 items over 30 days are 3 per day, and 30 strips are far more than a height of 500 can
    // show, so the last day is sure to be off screen.
    GridInScroll shown(&model, gridShots(90, 30), true, QSize(1000, 500));
    shown.paint();
    MediaGrid& grid = *shown.grid;
    ASSERT_TRUE(grid.showsDays());
    ASSERT_NE(grid.daysOverview(), nullptr);
    EXPECT_TRUE(grid.daysOverview()->isVisible());
    EXPECT_EQ(grid.daysOverview()->days().size(), 30);
    EXPECT_EQ(grid.daysOverview()->days().first().counts, QStringLiteral("3 Fotos"));
    // The grid's own side stays at 220 even here. The strips ask for 110, as the requests below
    // show.
    EXPECT_EQ(grid.thumbnailSide(), 220);
    // The strips on screen are recorded by their day anchors.
    ASSERT_FALSE(grid.visibility().ids.isEmpty());
    EXPECT_TRUE(grid.visibility().ids.contains(MediaGrid::dayAnchorID(grid.dayList().first().id)));
    // Visibility must stop at the viewport: the overview holds all 30 days, but only those in view
    // may be recorded.
    EXPECT_FALSE(grid.visibility().ids.contains(MediaGrid::dayAnchorID(grid.dayList().last().id)));
    for (const QString& asked : std::as_const(shown.asked))
        EXPECT_TRUE(asked.endsWith(QStringLiteral("@110")));
    saveGrab(&shown.scroll, QStringLiteral("media-grid-zoom-6"));

    // A click on the tenth strip zooms to the standard step at that day.
    const QPointF strip = grid.daysOverview()->stripRect(9).center();
    QTest::mouseClick(grid.daysOverview(), Qt::LeftButton, {}, strip.toPoint());
    shown.paint();
    EXPECT_EQ(model.gridZoom(), kelvast::GridZoom::standard());
    EXPECT_FALSE(grid.showsDays());
    EXPECT_FALSE(grid.daysOverview()->isVisible());
    // Index 9 is the tenth day. The click must do more than change the zoom: the grid also has to
    // be scrolled to that day.
    EXPECT_EQ(grid.pinnedDay(), 9);
}

TEST_F(MediaGridViewTest, EveryZoomStepLaysOutItsColumnsAndIsSavedAsAPicture)
{
    AppModel model;
    GridInScroll shown(&model, gridShots(160, 4), true, QSize(1200, 800));
    // One grid goes through all the steps, so each layout is reached by a change from the one
    // before and not by building it anew.
    for (int step = 0; step <= 6; ++step) {
        model.setGridZoom(kelvast::GridZoom::atStep(step));
        shown.paint();
        // The days step has no columns, so the optional read inside must not be touched for it.
        // Its picture is saved all the same.
        if (step < 6) {
            EXPECT_EQ(shown.grid->columns(), *kelvast::GridZoom::atStep(step).layout().columns()) << step;
            const QRectF first = shown.grid->tileRect(0);
            EXPECT_NEAR(first.width() / first.height(), 1.5, 0.001);
        }
        saveGrab(&shown.scroll, QStringLiteral("media-grid-zoom-%1").arg(step));
    }
}

// ---- the collection page -----------------------------------------------------------------

class MediaGridCollectionPageTest : public SidebarModelTest {};

TEST_F(MediaGridCollectionPageTest, ChoosingASmartCollectionShowsItsHitsInTheGrid)
{
    kelvast::Trip alps = adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"),
                                   {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, {QStringLiteral("c.mov")});
    kelvast::Trip sea = adventure(QStringLiteral("2026/Meer"), QStringLiteral("Meer"), {QStringLiteral("d.jpg")});
    // The loop goes through pointers to change the trips themselves. The facts have to be complete
    // before setTrips() receives the trips.
    for (kelvast::Trip* trip : {&alps, &sea})
        for (const QList<kelvast::LibraryFile>* files : {&trip->photos, &trip->videos})
            for (const kelvast::LibraryFile& file : *files) {
                kelvast::MediaFacts facts;
                facts.kind = file.path.string().endsWith(QStringLiteral(".mov")) ? kelvast::MediaKind::video
                                                                                 : kelvast::MediaKind::photo;
                // The minute comes from the length of the path, and the remainder by 50 keeps it
                // valid. Paths of equal length get equal times, so the order between them is left
                // open.
                facts.captured = localAt(2026, 5, 1, 10, int(file.path.string().size() % 50));
                trip->facts.insert(file.path, facts);
            }
    setTrips({alps, sea});
    const kelvast::SmartCollection collection{QUuid::createUuid(), QStringLiteral("Alles"), {}};
    // Stored before it is selected, as the sidebar selection carries only the id.
    model->collections().upsert(collection);
    // Declared before the root view, which gets a pointer to it, so it is destroyed after the
    // view.
    QUndoStack undo;
    RootView root(model.get(), &undo);
    root.resize(1200, 800);
    root.show();
    root.setSelection(SidebarSelection::collection(collection.id));
    QCoreApplication::processEvents();
    const QList<CollectionPage*> pages = root.findChildren<CollectionPage*>();
    // Asserted because the next line takes the first page. It also rules out a second page being
    // built for the same selection.
    ASSERT_EQ(pages.size(), 1);
    MediaGrid* grid = pages.first()->grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isVisible());
    // The collection's grid is not among the window's zoomable grids.
    EXPECT_FALSE(grid->isZoomable());
    // Both lists are sorted before the comparison: this test is about which files are shown, not
    // about their order.
    QStringList ids = idsOf(grid->ordered());
    ids.sort();
    QStringList expected;
    for (const kelvast::CollectionHit& hit : collection.hits(model->collectionContext()))
        expected << hit.file.path.string();
    expected.sort();
    EXPECT_EQ(ids, expected);
    // Two empty lists would be equal as well. The fixed number rules that out: a, b, c and d from
    // the two trips.
    EXPECT_EQ(ids.size(), 4);
    EXPECT_EQ(model->windowState().zoomableGrids(), 0);
    saveGrab(&root, QStringLiteral("media-grid-collection-page"));
}

} // namespace quorvel::testing
