// The post editor's page stage over one editor session, with pictures made
// in the test: its geometry and lines, clicks that pick images and place
// person tags, and the focus drag with its edge cases.

#include "Quorvel/PostEditor/PostEditorStage.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostViews/PostEditorImages.h"
#include "Quorvel/PostViews/PostPageCanvas.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "tasks/PostRelease.h"
#include "testsupport/TestHelpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::ExportRef;
using kelvast::tasks::PostAspect;
using kelvast::tasks::PostFocus;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;
using kelvast::tasks::PostUserTag;

// The name decides everything here: it becomes the last path segment, which the decoder below
// parses for the size, and part of the hash, so the same name gives the same ref twice. The path
// is unwrapped unchecked, so a name must form a valid relative path.
ExportRef stageRef(const QString& name)
{
    return {QStringLiteral("library"), *kelvast::RelativePath::make(QStringLiteral("Exporte/") + name),
            QStringLiteral("hash-") + name};
}

/// Pictures named by their size: "2000x1000.jpg" is 2000 × 1000 pixels
/// (scaled down to the loader's largest side, which the harness keeps above
/// every test picture), "leer.jpg" cannot be decoded.
PostEditorImages::Decoder stageDecoder()
{
    PostEditorImages::Decoder decoder;
    const auto sizeOf = [](const QString& path) -> std::optional<kelvast::PixelSize> {
        // Takes the last path segment up to its first dot, then splits it at "x":
        // "Exporte/2000x1000.jpg" becomes "2000x1000" and then 2000 and 1000. "leer" has no "x"
        // and yields a single part, so it has no size and, further down, a null picture.
        const QString name = path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0);
        const QStringList parts = name.split(QLatin1Char('x'));
        if (parts.size() != 2)
            return std::nullopt;
        return kelvast::PixelSize{parts[0].toLongLong(), parts[1].toLongLong()};
    };
    decoder.size = sizeOf;
    decoder.picture = [sizeOf](const QString& path, int maxPixel) {
        const std::optional<kelvast::PixelSize> size = sizeOf(path);
        if (!size)
            return QImage();
        // A QImage made from a size starts with undefined pixels, so the gradient must cover the
        // whole rectangle.
        QImage image(int(size->width), int(size->height), QImage::Format_RGB32);
        {
            // The inner block ends the painter before the image is scaled or returned; an image
            // should not be copied or handed on while a painter is still active on it.
            QPainter painter(&image);
            QLinearGradient gradient(0, 0, image.width(), image.height());
            gradient.setColorAt(0, QColor(40, 90, 200));
            gradient.setColorAt(1, QColor(220, 120, 40));
            painter.fillRect(image.rect(), gradient);
        }
        const int side = std::max(image.width(), image.height());
        // A picture within the limit is returned untouched, so the pixel size stays exactly the
        // one in its name. With the harness's limit of 4000, "3000x1000.jpg" stays 3000 wide.
        return side > maxPixel ? image.scaled(QSize(maxPixel, maxPixel), Qt::KeepAspectRatio) : image;
    };
    return decoder;
}

// Each picture starts at the centred focus 0.5, 0.5, the value the drag tests measure from. Fewer
// names than the layout has slots leaves the remaining slots empty, which the tests for empty
// slots rely on.
PostPage stagePage(PostLayoutKind layout, const QStringList& names, double margin = 0, qint64 span = 2)
{
    QList<PostItem> items;
    for (const QString& name : names)
        items.append(PostItem{stageRef(name), PostFocus(0.5, 0.5)});
    return PostPage(items, layout, kelvast::tasks::PostBackground::white, margin, span);
}

Assignment stagePost(const QList<PostPage>& pages)
{
    // Each call draws a new id, so two posts built from the same pages still differ. The tests
    // therefore compare the draft with a copy taken beforehand, not with a post built again.
    Assignment post(QUuid::createUuid(), QStringLiteral("Gipfeltag"), AssignmentFormat::carousel,
                    QDateTime(QDate(2031, 5, 6), QTime(8, 0), QTimeZone::utc()));
    post.platform = kelvast::tasks::Platform::instagram;
    post.status = kelvast::tasks::AssignmentStatus::planned;
    post.postPages = pages;
    return post;
}

/// Plays the editor: the stored post, one session, the editor's images and
/// the stage, laid out at a size.
struct StageHarness {
    // Members are initialised in the order they are declared, so stored is filled before the
    // session gets its callback. That callback captures this and reads stored whenever it runs,
    // which is how lock() can change the post later; it also ties the session to this object's
    // address.
    explicit StageHarness(const Assignment& post, QSize size = QSize(1200, 800))
        : stored(post), session([this] { return stored; }), images(4000, stageDecoder())
    {
        session.load();
        QList<ExportRef> refs;
        for (const PostPage& page : post.postPages)
            for (const PostItem& item : page.items)
                refs.append(item.ref);
        // Resolves each ref to its relative path as plain text; no file is needed because the
        // decoder reads just the name.
        images.load(refs, [](const ExportRef& ref) { return std::optional<QString>(ref.path.string()); });
        // Pictures arrive asynchronously, and a drag needs their sizes, so the stage is built once
        // nothing is loading any more. EXPECT is used because the fatal ASSERT macros return from
        // the function and cannot be used in a constructor.
        EXPECT_TRUE(kelvast::testing::waitFor([this] { return images.loading().isEmpty(); }));
        stage = std::make_unique<PostEditorStage>(&session, &images);
        stage->resize(size);
        stage->show();
        // Lets the pending show, resize and layout events run, so that the canvas has its final
        // geometry before a test sends points to it.
        QCoreApplication::processEvents();
    }
    std::optional<Assignment> stored;
    PostEditorSession session;
    PostEditorImages images;
    // Declared last and so destroyed first: the stage holds plain pointers to the session and the
    // images and must not outlive them.
    std::unique_ptr<PostEditorStage> stage;

    // Needs a page at the current selection, because the optional is unwrapped unchecked. Do not
    // call it after selecting an index beyond the last page.
    PostPage page() const { return *session.currentPage(); }
    QWidget* area() const { return stage->canvasArea(); }
    // Puts a release on the stored post, not on the draft, as if the approval had come from
    // outside the editor. Assigning the field notifies nobody, so the session's signal is emitted
    // by hand.
    void lock()
    {
        kelvast::tasks::PostRelease release;
        release.jobID = QUuid::createUuid();
        release.at = QDateTime(QDate(2031, 5, 1), QTime(8, 0), QTimeZone::utc());
        release.state = kelvast::tasks::PostJobState::ready;
        stored->release = release;
        emit session.changed();
    }
};

void stageMouse(QWidget* widget, QEvent::Type type, const QPointF& at)
{
    // Qt reports the buttons still held after the event: the left one during a press and a move,
    // none once it is released.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    // sendEvent delivers synchronously, so a test can check the result on its next line.
    QApplication::sendEvent(widget, &event);
}

/// A press, moves to each point, and the release at the last.
void stageDrag(QWidget* widget, const QPointF& from, const QList<QPointF>& to)
{
    stageMouse(widget, QEvent::MouseButtonPress, from);
    for (const QPointF& point : to)
        stageMouse(widget, QEvent::MouseMove, point);
    stageMouse(widget, QEvent::MouseButtonRelease, to.isEmpty() ? from : to.last());
}

// Press and release share one point with no move between them, which sets a click apart from a
// drag.
void stageClick(QWidget* widget, const QPointF& at)
{
    stageMouse(widget, QEvent::MouseButtonPress, at);
    stageMouse(widget, QEvent::MouseButtonRelease, at);
}

// ---------------------------------------------------------------------------
// Geometry and lines

TEST(PostEditorStage, SlideWidthFitsTheStageButNeverFallsBelowEighty)
{
    struct Case {
        const char* name;
        QSizeF stage;
        PostPage page;
        PostAspect aspect;
        double expected;
    };
    const PostPage fill = stagePage(PostLayoutKind::fill, {});
    const PostPage panorama = stagePage(PostLayoutKind::panorama, {}, 0, 3);
    // The expected width is the smaller of two limits, width less 64 shared among the slides and
    // height less 72 over the page ratio, but at least 80. For 1200 × 800 in portrait that is
    // min(1136, 728 / 1.25 = 582.4), so height decides. A stage 100 wide leaves just 36 and is
    // raised to 80.
    const QList<Case> cases{
        {"a narrow stage", {100, 800}, fill, PostAspect::portrait, 80},
        {"a tiny stage", {10, 10}, fill, PostAspect::portrait, 80},
        {"limited by height", {1200, 800}, fill, PostAspect::portrait, (800 - 72) / 1.25},
        {"limited by width", {500, 900}, fill, PostAspect::square, 500 - 64},
        {"a landscape page", {1200, 800}, fill, PostAspect::landscape, 1200 - 64},
        {"a panorama of three", {1200, 800}, panorama, PostAspect::portrait, (1200 - 64) / 3.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PostEditorStage::slideWidth(c.stage, c.page, c.aspect), c.expected) << c.name;

    // The same floor through the real widget: the canvas stays 80 wide although the stage has less
    // room to offer, and 80 × 1.25 gives the height of 100.
    StageHarness narrow(stagePost({fill}), QSize(100, 800));
    EXPECT_DOUBLE_EQ(narrow.stage->slideWidth(), 80);
    EXPECT_EQ(narrow.stage->canvas()->width(), 80);
    EXPECT_EQ(narrow.stage->canvas()->height(), 100);
}

TEST(PostEditorStage, APanoramaOfThreeShowsThreeSlidesWithTwoSeams)
{
    StageHarness harness(stagePost({stagePage(PostLayoutKind::panorama, {QStringLiteral("3000x1000.jpg")}, 0, 3)}));
    const double slide = (1200 - 64) / 3.0;
    EXPECT_DOUBLE_EQ(harness.stage->slideWidth(), slide);
    // Three slides of 378.67 fill the 1136 exactly. The height of 473.33 is rounded up to 474, so
    // the widget does not cut off the last fraction of a pixel.
    EXPECT_EQ(harness.area()->size(), QSize(1136, int(std::ceil(slide * 1.25))));
    const QList<QLineF> seams = harness.stage->seams();
    ASSERT_EQ(seams.size(), 2);
    EXPECT_DOUBLE_EQ(seams[0].x1(), slide);
    EXPECT_DOUBLE_EQ(seams[1].x1(), 2 * slide);
    EXPECT_DOUBLE_EQ(seams[1].y2(), slide * 1.25);
    EXPECT_EQ(harness.stage->sizeLabel()->text(), QStringLiteral("3 Seiten · 4:5 · 1080 × 1350 je Seite"));
    EXPECT_EQ(harness.area()->accessibleName(), QStringLiteral("Seite, Panorama"));

    // A page of one slide has no seams and the plain label.
    harness.session.setPost(stagePost({stagePage(PostLayoutKind::grid, {})}));
    // The grid page carries the helper's default span of 2 and still has no seam: span counts for
    // the panorama, not for this layout.
    EXPECT_TRUE(harness.stage->seams().isEmpty());
    EXPECT_EQ(harness.stage->sizeLabel()->text(), QStringLiteral("4:5 · 1080 × 1350"));
    EXPECT_EQ(harness.area()->accessibleName(), QStringLiteral("Seite, Raster 2 × 2"));
}

TEST(PostEditorStage, TheHintSaysWhatAClickOrDragDoes)
{
    struct Case {
        const char* name;
        bool locked;
        bool tagging;
        PostLayoutKind layout;
        QString hint;
    };
    // The rows overlap on purpose to fix the precedence. The first is locked, tagging and framed
    // at once and shows the lock text; the second is tagging and framed and shows the tagging
    // text. The layout matters only when neither of the others applies.
    const QList<Case> cases{
        {"locked", true, true, PostLayoutKind::framed,
         QStringLiteral("Freigegeben. Zum Ändern die Freigabe zurücknehmen.")},
        {"tagging", false, true, PostLayoutKind::framed, QStringLiteral("Klick ins Bild markiert eine Person.")},
        {"framed", false, false, PostLayoutKind::framed, QStringLiteral("Mit Rand zeigt das ganze Bild.")},
        {"otherwise", false, false, PostLayoutKind::stacked,
         QStringLiteral("Ziehen im Bild verschiebt den Ausschnitt.")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PostEditorStage::stageHint(c.locked, c.tagging, c.layout), c.hint) << c.name;
        StageHarness harness(
            stagePost({stagePage(c.layout, {QStringLiteral("1600x1200.jpg"), QStringLiteral("900x1600.jpg")})}));
        // Two tags go in for each row, and before any lock. A marker count of 0 below therefore
        // means that the markers are hidden outside the tagging tab, not that there are no tags.
        PostPage page = harness.page();
        page.userTags = {PostUserTag(QStringLiteral("anna"), 0.3, 0.4), PostUserTag(QString(), 0.7, 0.6)};
        harness.session.setPage(page);
        if (c.tagging)
            harness.session.setTab(PostEditorTab::more);
        if (c.locked)
            harness.lock();
        EXPECT_EQ(harness.stage->hintLabel()->text(), c.hint) << c.name;
        // The locked row expects two markers as well: a lock changes the hint but leaves the tags
        // visible.
        EXPECT_EQ(harness.stage->markers().size(), c.tagging ? 2 : 0) << c.name;
        saveGrab(harness.stage.get(), QStringLiteral("post-editor-stage-") + QString::fromLatin1(c.name),
                 QSize(900, 700));
    }
}

TEST(PostEditorStage, SlotLookupTakesMinimumEdgesInAndMaximumEdgesOut)
{
    const PostPage sideBySide = stagePage(PostLayoutKind::sideBySide, {});
    const QList<QRectF> cells = kelvast::tasks::cells(PostLayoutKind::sideBySide, QSizeF(1080, 1350), 0, 1);
    ASSERT_EQ(cells.size(), 2);
    // The lambda takes page units and scales them to widget points. A factor of 0.5 is exact in
    // binary, so the edge values below are hit precisely and not shifted by rounding.
    const double scale = 0.5;
    const auto at = [&](double x, double y) {
        return PostEditorStage::slotIndex(sideBySide, PostAspect::portrait, QPointF(x * scale, y * scale), scale);
    };
    // Cells are half open, left and top inside, right and bottom outside. Where two cells touch,
    // the shared edge thus belongs to one of them and a point never matches both.
    EXPECT_EQ(at(cells[0].left(), cells[0].top()), 0);
    EXPECT_EQ(at(cells[1].left(), 10), 1);
    EXPECT_EQ(at(cells[1].right(), 10), std::nullopt);
    EXPECT_EQ(at(10, cells[0].bottom()), std::nullopt);
    EXPECT_EQ(at(-1, 10), std::nullopt);
}

// ---------------------------------------------------------------------------
// Clicks

TEST(PostEditorStage, AClickOnAnEmptySlotAsksForAnImageAndSetsNoTag)
{
    // Runs with and without tagging because an empty slot comes first in both: the click asks for
    // a picture even where a click on an image would place a tag.
    for (const bool tagging : {false, true}) {
        StageHarness harness(stagePost({stagePage(PostLayoutKind::grid, {QStringLiteral("1000x1000.jpg")})}));
        if (tagging)
            harness.session.setTab(PostEditorTab::more);
        const PostPage before = harness.page();
        // The grid has four slots and one picture, so index 3 is empty. The slots are computed at
        // the stage's own slide width, which makes their centre usable directly as a mouse
        // position.
        const QRectF last =
            PostPageCanvas::pageSlots(before, PostAspect::portrait, harness.stage->slideWidth()).at(3).rect;
        stageClick(harness.area(), last.center());
        // The target names page 0 and slot 3. The click merely records the request; the page
        // itself stays as it was.
        EXPECT_EQ(harness.session.picking(), PickTarget::imageSlot(0, 3)) << tagging;
        EXPECT_EQ(harness.page(), before) << tagging;
        EXPECT_EQ(harness.session.selectedTag(), std::nullopt) << tagging;
    }
}

TEST(PostEditorStage, AClickOnAnImageDoesNothingWhileNotTagging)
{
    StageHarness harness(stagePost({stagePage(PostLayoutKind::fill, {QStringLiteral("1000x1000.jpg")})}));
    // A full copy of the draft, so that a change to the focus, the tags or anything else the
    // comparison covers would show.
    const Assignment before = *harness.session.draft();
    stageClick(harness.area(), QPointF(100, 100));
    EXPECT_EQ(*harness.session.draft(), before);
    EXPECT_EQ(harness.session.picking(), std::nullopt);
}

TEST(PostEditorStage, AClickWhileTaggingPlacesATagAtTheFractionOfTheWholePage)
{
    StageHarness harness(stagePost({stagePage(PostLayoutKind::panorama, {QStringLiteral("3000x1000.jpg")}, 0, 3)}));
    harness.session.setTab(PostEditorTab::more);
    const QSize area = harness.area()->size();
    // Fixes the width the click below depends on: 568 is the middle only of an area 1136 wide.
    ASSERT_EQ(area.width(), 1136);
    // The middle of the middle slide.
    stageClick(harness.area(), QPointF(568, harness.stage->canvas()->height() / 2.0));
    const PostPage page = harness.page();
    ASSERT_EQ(page.userTags.size(), 1);
    // The fraction is taken over the whole width of three slides: 568 / 1136 = 0.5.
    EXPECT_DOUBLE_EQ(page.userTags[0].x, 0.5);
    EXPECT_EQ(page.userTags[0].username, QString());
    // The new tag is selected at once and has an empty user name, for which its marker shows a
    // placeholder text.
    EXPECT_EQ(harness.session.selectedTag(), 0);
    ASSERT_EQ(harness.stage->markers().size(), 1);
    EXPECT_EQ(harness.stage->markers()[0]->accessibleName(), QStringLiteral("Name …"));
    // The marker's corner lies 4 left and 8 above the point.
    EXPECT_EQ(harness.stage->markers()[0]->pos(),
              QPoint(568 - 4,
                     int(std::round(page.userTags[0].y
                                        * harness.stage->canvas()
                                              ->pageSize(page, PostAspect::portrait, harness.stage->slideWidth())
                                              .height()
                                    - 8))));
}

TEST(PostEditorStage, TheTwentyFirstTagIsAcceptedAndTheMarginCounts)
{
    PostPage full = stagePage(PostLayoutKind::fill, {QStringLiteral("1000x1000.jpg")}, 0.1);
    // Twenty tags are already there, so the click has to add the one with index 20. The stage sets
    // no limit at twenty.
    for (int i = 0; i < 20; ++i)
        full.userTags.append(PostUserTag(QStringLiteral("p") + QString::number(i), 0.5, 0.5));
    StageHarness harness(stagePost({full}));
    harness.session.setTab(PostEditorTab::more);
    // A click on the margin, outside every slot, places a tag too.
    stageClick(harness.area(), QPointF(2, 2));
    ASSERT_EQ(harness.page().userTags.size(), 21);
    EXPECT_EQ(harness.session.selectedTag(), 20);
    // The fraction counts from the page's outer edge, margin included, and not from the edge of
    // the picture.
    EXPECT_NEAR(harness.page().userTags[20].x, 2 / harness.stage->slideWidth(), 1e-12);
}

TEST(PostEditorStage, ACanvasWithoutAreaPlacesNoTag)
{
    // A side of zero would mean dividing by zero, so the result is no point at all.
    EXPECT_EQ(PostEditorStage::tagPoint(QPointF(10, 10), QSizeF(0, 100)), std::nullopt);
    EXPECT_EQ(PostEditorStage::tagPoint(QPointF(10, 10), QSizeF(100, 0)), std::nullopt);
    // Points outside are clamped, not refused: -10 / 100 becomes 0 and 250 / 200 = 1.25 becomes 1.
    EXPECT_EQ(PostEditorStage::tagPoint(QPointF(-10, 250), QSizeF(100, 200)), QPointF(0, 1));
}

TEST(PostEditorStage, ALockedPostIgnoresClicksAndDragsButItsMarkersStillSelect)
{
    PostPage page = stagePage(PostLayoutKind::stacked, {QStringLiteral("2000x1000.jpg")});
    page.userTags = {PostUserTag(QStringLiteral("anna"), 0.2, 0.2), PostUserTag(QStringLiteral("ben"), 0.8, 0.8)};
    StageHarness harness(stagePost({page}));
    harness.lock();
    // Copied after the lock, so the comparisons below see just what the mouse does.
    const Assignment before = *harness.session.draft();
    stageDrag(harness.area(), QPointF(200, 100), {QPointF(150, 100), QPointF(50, 100)});
    stageClick(harness.area(), QPointF(200, 500)); // the empty slot
    EXPECT_EQ(*harness.session.draft(), before);
    EXPECT_EQ(harness.session.picking(), std::nullopt);

    harness.session.setTab(PostEditorTab::more);
    // On the tagging tab this click would place a third tag if the post were not locked.
    stageClick(harness.area(), QPointF(200, 100));
    EXPECT_EQ(*harness.session.draft(), before);
    ASSERT_EQ(harness.stage->markers().size(), 2);
    // Markers are buttons of their own, so the click does not pass through the canvas. Selecting
    // is allowed under a lock because the selection is not part of the draft, as the last
    // comparison confirms.
    harness.stage->markers()[1]->click();
    EXPECT_EQ(harness.session.selectedTag(), 1);
    EXPECT_EQ(*harness.session.draft(), before);
}

// ---------------------------------------------------------------------------
// The focus drag

TEST(PostEditorStage, DraggingAWideImageMovesOnlyItsHorizontalFocus)
{
    StageHarness harness(stagePost({stagePage(PostLayoutKind::fill, {QStringLiteral("2000x1000.jpg")})}));
    // Widget points per page unit, with a slide being 1080 units wide. Mouse distances are divided
    // by it to get page units.
    const double scale = harness.stage->slideWidth() / 1080;
    // Drawn 2700 × 1350 over a 1080 × 1350 slot: 1620 units across to spare.
    stageDrag(harness.area(), QPointF(300, 300), {QPointF(290, 310), QPointF(200, 250)});
    const PostFocus focus = harness.page().items[0].focus;
    // Only the distance from the press to the last point counts, 300 to 200, not the sum of the
    // moves. At a slide width of 582.4, 100 points are about 185.4 units, and 185.4 / 1620 moves
    // the focus to about 0.614. Dragging left raises it, because the picture follows the pointer.
    EXPECT_NEAR(focus.x, 0.5 + (100 / scale) / 1620, 1e-12);
    // The picture is drawn exactly as high as the slot, so there is nothing to spare downwards and
    // the vertical movement has no effect.
    EXPECT_DOUBLE_EQ(focus.y, 0.5);
    EXPECT_EQ(harness.stage->dragStart(), std::nullopt);

    // Each drag starts again from the focus it found; far past the edge
    // gives exactly 1, then exactly 0.
    stageDrag(harness.area(), QPointF(300, 300), {QPointF(-5000, 300)});
    // Compared exactly, not approximately: the clamp has to return the limit itself.
    EXPECT_EQ(harness.page().items[0].focus.x, 1.0);
    stageDrag(harness.area(), QPointF(300, 300), {QPointF(9000, 300)});
    EXPECT_EQ(harness.page().items[0].focus.x, 0.0);
}

TEST(PostEditorStage, DragsThatChangeNothing)
{
    struct Case {
        const char* name;
        PostPage page;
        QPointF from;
        bool loaded = true;
    };
    // 2160 × 2701 drawn over a 1080 × 1350 slot spares exactly half a unit.
    const QList<Case> cases{
        {"half a unit of overflow", stagePage(PostLayoutKind::fill, {QStringLiteral("2160x2701.jpg")}), {300, 300}},
        {"a start in the margin", stagePage(PostLayoutKind::fill, {QStringLiteral("2000x1000.jpg")}, 0.1), {3, 3}},
        {"a framed page", stagePage(PostLayoutKind::framed, {QStringLiteral("2000x1000.jpg")}), {300, 300}},
        {"an image not loaded yet", stagePage(PostLayoutKind::fill, {QStringLiteral("leer.jpg")}), {300, 300}},
        {"an empty slot", stagePage(PostLayoutKind::stacked, {QStringLiteral("2000x1000.jpg")}), {300, 600}},
    };
    for (const Case& c : cases) {
        StageHarness harness(stagePost({c.page}));
        const Assignment before = *harness.session.draft();
        // The path leads over the picture after the first move, even when it starts in the margin
        // or in the empty slot. Since nothing changes, the slot is decided at the press and not
        // picked up on the way.
        stageDrag(harness.area(), c.from, {c.from + QPointF(40, 40), QPointF(300, 300), QPointF(100, 500)});
        EXPECT_EQ(*harness.session.draft(), before) << c.name;
    }
    // Tagging switches the drag off.
    StageHarness tagging(stagePost({stagePage(PostLayoutKind::fill, {QStringLiteral("2000x1000.jpg")})}));
    tagging.session.setTab(PostEditorTab::more);
    // Press and release lie 100 points apart, so this is no click either: the focus stays and no
    // tag is placed.
    stageDrag(tagging.area(), QPointF(300, 300), {QPointF(200, 300)});
    EXPECT_DOUBLE_EQ(tagging.page().items[0].focus.x, 0.5);
    EXPECT_TRUE(tagging.page().userTags.isEmpty());
}

TEST(PostEditorStage, AWriteForAPageRemovedDuringTheDragIsDropped)
{
    const PostPage first = stagePage(PostLayoutKind::fill, {QStringLiteral("2000x1000.jpg")});
    const PostPage second = stagePage(PostLayoutKind::fill, {QStringLiteral("1000x2000.jpg")});
    StageHarness harness(stagePost({first, second}));
    stageMouse(harness.area(), QEvent::MouseButtonPress, QPointF(300, 300));
    stageMouse(harness.area(), QEvent::MouseMove, QPointF(250, 300));
    // Makes sure the drag is really under way; otherwise the later checks would pass without
    // testing anything.
    ASSERT_NE(harness.page().items[0].focus.x, 0.5);
    // The dragged page goes; the other takes its place at the selection.
    Assignment without = *harness.session.draft();
    without.postPages.removeFirst();
    // The draft changes between two moves, while the button is still down. Index 0 now holds the
    // tall picture, so a write that went by index alone would land on the wrong page.
    harness.session.setDraft(without);
    // Moves 100 points up from the press, a direction in which the tall picture has room, so a
    // misdirected write would show in the comparison.
    stageMouse(harness.area(), QEvent::MouseMove, QPointF(200, 200));
    stageMouse(harness.area(), QEvent::MouseButtonRelease, QPointF(200, 200));
    EXPECT_EQ(*harness.session.draft(), without);
    // Without a page at the selection nothing is written either.
    harness.session.setSelection(5);
    harness.stage->dragChanged(QPointF(300, 300), QPointF(-20, 0));
    EXPECT_EQ(*harness.session.draft(), without);
}

TEST(PostEditorStage, TheFocusFollowsTheTranslationOverTheOverflow)
{
    struct Case {
        const char* name;
        PostLayoutKind layout;
        QSizeF image;
        QPointF translation;
        PostFocus expected;
    };
    const double scale = 0.5;
    const QList<Case> cases{
        // Drawn 1080 × 2160 in a 1080 × 1350 slot: 810 units down.
        {"a tall image", PostLayoutKind::fill, {1000, 2000}, {-50, -81}, PostFocus(0.5, 0.5 + 162.0 / 810)},
        {"past the top", PostLayoutKind::fill, {1000, 2000}, {0, 5000}, PostFocus(0.5, 0)},
        {"no overflow", PostLayoutKind::fill, {1080, 1350}, {100, 100}, PostFocus(0.5, 0.5)},
    };
    // The item merely fills slot 0. Its name is never decoded here, because each case passes the
    // picture size directly.
    const PostPage base = stagePage(PostLayoutKind::fill, {QStringLiteral("x.jpg")});
    for (const Case& c : cases) {
        PostPage page = base;
        page.layout = c.layout;
        const PostFocus focus = PostEditorStage::draggedFocus(page, PostAspect::portrait, 0, PostFocus(0.5, 0.5),
                                                              c.image, c.translation, scale);
        EXPECT_NEAR(focus.x, c.expected.x, 1e-12) << c.name;
        EXPECT_NEAR(focus.y, c.expected.y, 1e-12) << c.name;
    }
}

} // namespace
} // namespace quorvel::testing
