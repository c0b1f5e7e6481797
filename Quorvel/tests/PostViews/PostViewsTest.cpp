// The post marks, the drag, the export previews, the preview loader, the
// page canvas, the layout pictogram and the cover, offscreen over generated
// pictures in a temporary export folder.

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/PostViews/ExportImage.h"
#include "Quorvel/PostViews/PostDrag.h"
#include "Quorvel/PostViews/PostEditorImages.h"
#include "Quorvel/PostViews/PostMarks.h"
#include "Quorvel/PostViews/PostPageCanvas.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "publish/PostRenderer.h"
#include "tasks/PostRelease.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"
#include <atomic>
#include <cmath>

namespace {

using namespace quorvel;
using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::ExportRef;
using kelvast::tasks::PostAspect;
using kelvast::tasks::PostBackground;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostJobState;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

// The hash is derived from the name, so two calls with the same name give refs with equal fields.
// The tests rely on that when they look a picture up by a ref built a second time. The name has to
// be one that RelativePath::make accepts, because its result is dereferenced directly.
ExportRef postViewsRef(const QString& name)
{
    return ExportRef{QStringLiteral("export-1"), *kelvast::RelativePath::make(name), QStringLiteral("hash-") + name};
}

/// A smooth picture of its own hue with a few soft-edged blocks, so a slot
/// placed or cropped elsewhere shows.
QImage postViewsPicture(int width, int height, int hue)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient across(0, 0, width, height);
    across.setColorAt(0, QColor::fromHsv(hue, 200, 230));
    // The modulo keeps the second hue within the 0 to 359 that fromHsv takes: hue 268 gives 388,
    // which wraps to 28.
    across.setColorAt(1, QColor::fromHsv((hue + 120) % 360, 160, 60));
    painter.fillRect(image.rect(), across);
    QLinearGradient down(0, 0, 0, height);
    // The veil covers the left third only and turns from light to dark downwards, so a picture
    // shifted sideways or up and down differs from the right one in more than its base gradient.
    down.setColorAt(0, QColor(255, 255, 255, 90));
    down.setColorAt(1, QColor(0, 0, 0, 90));
    painter.fillRect(QRect(0, 0, width / 3, height), down);
    return image;
}

// Names the format itself, so the suffix of the path plays no part. Returns false when the file
// cannot be written, and callers assert on it, since a missing file would otherwise look like a
// failed load later.
bool postViewsWriteJpeg(const QString& path, const QImage& image)
{
    QImageWriter writer(path, "jpeg");
    writer.setQuality(95);
    return writer.write(image);
}

// Encodes a single-coloured picture of 40 × 50 in memory, for renders that answer with bytes and
// not with a file. JPEG does not keep the colour exactly, so callers compare it with a tolerance.
QByteArray postViewsJpegData(const QColor& colour)
{
    QImage image(40, 50, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 95);
    return data;
}

// Gives a planned carousel with a posting time and no release set; each test then changes just the
// fields it is about. The id is new on each call, so a test that needs the same post twice has to
// keep the object.
Assignment postViewsPost(const QList<PostPage>& pages = {})
{
    Assignment post;
    post.id = QUuid::createUuid();
    post.title = QStringLiteral("Seeblick");
    post.format = AssignmentFormat::carousel;
    post.status = AssignmentStatus::planned;
    post.platform = kelvast::tasks::Platform::instagram;
    post.postAt = QDateTime(QDate(2031, 5, 6), QTime(9, 30), QTimeZone::utc());
    post.postPages = pages;
    return post;
}

// Only the state varies; the job id is new on each call and the date is fixed.
kelvast::tasks::PostRelease postViewsRelease(PostJobState state)
{
    kelvast::tasks::PostRelease release;
    release.jobID = QUuid::createUuid();
    release.by = QStringLiteral("ich");
    release.at = QDateTime(QDate(2031, 5, 1), QTime(8, 0), QTimeZone::utc());
    release.state = state;
    return release;
}

// Names the items bild-0.jpg, bild-1.jpg and so on without creating any file. A test that wants
// pictures has to write files of those names into the folder first; 0 items gives a page with its
// layout but nothing in its slots.
PostPage postViewsPage(PostLayoutKind layout, qsizetype items)
{
    QList<PostItem> list;
    for (qsizetype i = 0; i < items; ++i)
        list.append(PostItem{postViewsRef(QStringLiteral("bild-%1.jpg").arg(i)), {}});
    return PostPage(list, layout);
}

class PostViewsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test works with a folder that
    // could not be created.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // The lambda holds the fixture's this pointer, so it must not be used after the test has
    // ended. It looks for the file at each call, which means a picture written after the resolver
    // was made is still found, and a missing one gives nullopt.
    PostEditorImages::Resolve resolver() const
    {
        return [this](const ExportRef& ref) -> std::optional<QString> {
            const QString file = path(ref.path.name());
            return QFileInfo::exists(file) ? std::optional<QString>(file) : std::nullopt;
        };
    }
    // Sets only how a ref becomes a file and leaves render at its default, so tests using this
    // source go through real files. The export image test builds its own source instead, to
    // control when each answer arrives.
    ExportPreviewSource source() const
    {
        ExportPreviewSource made;
        made.resolve = resolver();
        return made;
    }

    // Belongs to the fixture, which is built anew for each test, so files of the same name in two
    // tests do not meet. The folder is removed when the fixture is destroyed.
    QTemporaryDir dir;
};

// ---- pill and badge ------------------------------------------------------------

TEST_F(PostViewsTest, ThePillShowsTheStateWordInTheStyleOfItsRow)
{
    // The pill is given this moment as its present, so whether a post is due does not depend on
    // the clock of the machine running the test.
    const QDateTime now(QDate(2031, 5, 6), QTime(12, 0), QTimeZone::utc());
    struct Case {
        const char* situation;
        std::function<void(Assignment&)> make;
        QString word;
        StatusPill::Style style;
    };
    const QList<Case> cases{
        {"a reel whose turn has come",
         [](Assignment& post) {
             post.format = AssignmentFormat::reel;
             post.postPages = {postViewsPage(PostLayoutKind::fill, 1)};
         },
         QStringLiteral("Bereit für Edits"), StatusPill::Style::hint},
        {"running", [](Assignment& post) { post.release = postViewsRelease(PostJobState::running); },
         QStringLiteral("Entwickelt sich"), StatusPill::Style::running},
        {"published", [](Assignment& post) { post.release = postViewsRelease(PostJobState::published); },
         QStringLiteral("Sichtbar"), StatusPill::Style::visible},
        {"failed", [](Assignment& post) { post.release = postViewsRelease(PostJobState::failed); },
         QStringLiteral("Nicht erschienen"), StatusPill::Style::alert},
        {"uploading", [](Assignment& post) { post.release = postViewsRelease(PostJobState::uploading); },
         QStringLiteral("Freigegeben"), StatusPill::Style::approved},
        {"ready", [](Assignment& post) { post.release = postViewsRelease(PostJobState::ready); },
         QStringLiteral("Freigegeben"), StatusPill::Style::approved},
        {"prepared", [](Assignment& post) { post.release = postViewsRelease(PostJobState::prepared); },
         QStringLiteral("Freigegeben"), StatusPill::Style::approved},
        {"posted without release", [](Assignment& post) { post.status = AssignmentStatus::posted; },
         QStringLiteral("Sichtbar"), StatusPill::Style::visible},
        {"withdrawn and posted",
         [](Assignment& post) {
             // Together with the row after it, this shows that a withdrawn release decides
             // nothing: the posted status alone makes the post visible, and without that status
             // the word falls back to the neutral one.
             post.release = postViewsRelease(PostJobState::withdrawn);
             post.status = AssignmentStatus::posted;
         },
         QStringLiteral("Sichtbar"), StatusPill::Style::visible},
        {"withdrawn", [](Assignment& post) { post.release = postViewsRelease(PostJobState::withdrawn); },
         QStringLiteral("Quorvel"), StatusPill::Style::neutral},
        {"planned", [](Assignment&) {}, QStringLiteral("Quorvel"), StatusPill::Style::neutral},
        {"a due reel with a release",
         [](Assignment& post) {
             // The same due reel as in the first row, but with a failed release. The expected
             // alert shows that the release takes precedence over the hint for a reel.
             post.format = AssignmentFormat::reel;
             post.postPages = {postViewsPage(PostLayoutKind::fill, 1)};
             post.release = postViewsRelease(PostJobState::failed);
         },
         QStringLiteral("Nicht erschienen"), StatusPill::Style::alert},
    };
    for (const Case& row : cases) {
        Assignment post = postViewsPost();
        // Set before the row's own change, so a row could still override it. Each post is due at
        // 11:59, one minute before now, which the first row needs for its hint.
        post.postAt = now.addSecs(-60);
        row.make(post);
        const PostStatePill pill(post, true, now);
        EXPECT_EQ(pill.text(), row.word) << row.situation;
        EXPECT_EQ(pill.style(), row.style) << row.situation;
        // The static style has to agree with the one the widget shows, so code that asks for the
        // style without building a pill gets the same answer.
        EXPECT_EQ(PostStatePill::style(post, now), row.style) << row.situation;
        EXPECT_TRUE(pill.shrinks());
        EXPECT_FALSE(pill.symbol().has_value());
    }
}

TEST_F(PostViewsTest, TheBadgeMarksReelsAndCarouselsOnly)
{
    // Checked before the badges are built, so a symbol missing from the set is reported here and
    // not as a wrong pixel further down.
    ASSERT_TRUE(Symbols::has(QStringLiteral("play.rectangle.fill")));
    ASSERT_TRUE(Symbols::has(QStringLiteral("square.on.square.fill")));
    PostPage panorama = postViewsPage(PostLayoutKind::panorama, 1);
    // With a span of 2, a single page stands for two slides. That is why the row with this page
    // expects the carousel symbol although it has one page and the photo format.
    panorama.setSpan(2);
    struct Case {
        const char* kind;
        AssignmentFormat format;
        QList<PostPage> pages;
        std::optional<QString> symbol;
    };
    // The rows separate the format from the number of slides: a reel keeps the play symbol even
    // with three pages, and a single page with four pictures is still one slide and gets no badge.
    const QList<Case> cases{
        {"reel of one page",
         AssignmentFormat::reel,
         {postViewsPage(PostLayoutKind::fill, 1)},
         QStringLiteral("play.rectangle.fill")},
        {"reel of three pages",
         AssignmentFormat::reel,
         {postViewsPage(PostLayoutKind::fill, 1), postViewsPage(PostLayoutKind::grid, 4),
          postViewsPage(PostLayoutKind::fill, 1)},
         QStringLiteral("play.rectangle.fill")},
        {"two slides",
         AssignmentFormat::carousel,
         {postViewsPage(PostLayoutKind::fill, 1), postViewsPage(PostLayoutKind::stacked, 2)},
         QStringLiteral("square.on.square.fill")},
        {"a span-2 panorama", AssignmentFormat::photo, {panorama}, QStringLiteral("square.on.square.fill")},
        {"one slide", AssignmentFormat::photo, {postViewsPage(PostLayoutKind::grid, 4)}, std::nullopt},
    };
    for (const Case& row : cases) {
        Assignment post = postViewsPost(row.pages);
        post.format = row.format;
        PostKindBadge badge(post, 10);
        EXPECT_EQ(PostKindBadge::symbol(post), row.symbol) << row.kind;
        EXPECT_EQ(badge.shownSymbol(), row.symbol) << row.kind;
        EXPECT_TRUE(isHiddenFromAccessibility(&badge)) << row.kind;
        if (row.symbol) {
            // The symbol's square (1.5 × 10) and 3 points on each side.
            EXPECT_DOUBLE_EQ(badge.side(), 21) << row.kind;
            EXPECT_EQ(badge.size(), QSize(21, 21)) << row.kind;
            const QImage picture = quorvel::testing::saveGrab(&badge, QStringLiteral("post-kind-badge"));
            // Inside the symbol's filled part (out of the play triangle).
            EXPECT_TRUE(quorvel::testing::nearColour(picture.pixelColor(14, 11), Palette::paper(), 40)) << row.kind;
            // The point at x = 1 lies in the 3 points of padding left of the symbol, so paper
            // colour there would mean that the symbol is drawn too large or out of place.
            EXPECT_FALSE(quorvel::testing::nearColour(picture.pixelColor(1, 10), Palette::paper(), 40)) << row.kind;
        } else {
            // Without a symbol the badge shrinks to nothing, so it takes no room in a layout.
            EXPECT_EQ(badge.size(), QSize(0, 0)) << row.kind;
        }
    }
}

// ---- drag ------------------------------------------------------------------------

class PostViewsDragTest : public PostViewsTest {
protected:
    // Builds the event as Qt delivers it: a move names no button of its own and only lists those
    // held, while press and release name the left one. sendEvent returns after the event has been
    // handled, so the result can be checked on the next line, and the widget need not be shown.
    void send(QWidget* target, QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    void press(QWidget* target, const QPointF& at) { send(target, QEvent::MouseButtonPress, at, Qt::LeftButton); }
    void move(QWidget* target, const QPointF& at) { send(target, QEvent::MouseMove, at, Qt::LeftButton); }
    void release(QWidget* target, const QPointF& at) { send(target, QEvent::MouseButtonRelease, at, Qt::NoButton); }
};

TEST_F(PostViewsDragTest, AMovablePostIsDraggedAsItsUpperCaseId)
{
    const Assignment post = postViewsPost({postViewsPage(PostLayoutKind::fill, 1)});
    QWidget card;
    card.resize(120, 150);
    auto* drag = new PostDrag(&card, post);
    QStringList payloads;
    QList<QStringList> formats;
    // Takes the place of a real drag, which would wait for the user to drop. The callback receives
    // the mime data as its own and has to delete it, so everything the test needs is copied out
    // first.
    drag->setStartDrag([&](QWidget* source, QMimeData* data) {
        EXPECT_EQ(source, &card);
        payloads << data->text();
        formats << data->formats();
        delete data;
    });
    press(&card, {20, 20});
    // One pixel from the press is less than the start distance, so this still counts as part of a
    // click.
    move(&card, {21, 20});
    EXPECT_TRUE(payloads.isEmpty());
    // The distance is worked out from the application's setting. With a start distance of 10, for
    // example, the move ends at x = 31, which is 11 from the press.
    move(&card, {20.0 + QApplication::startDragDistance() + 1, 20});
    ASSERT_EQ(payloads.size(), 1);
    const QString expected = post.id.toString(QUuid::WithoutBraces).toUpper();
    EXPECT_EQ(payloads.first(), expected);
    // 32 hexadecimal digits and 4 hyphens; with braces it would be 38.
    EXPECT_EQ(payloads.first().size(), 36);
    // Plain text has to be the only format offered, so a drop target finds nothing in the drag but
    // the id.
    EXPECT_EQ(formats.first(), QStringList{QStringLiteral("text/plain")});
    // One drag per press.
    move(&card, {60, 60});
    EXPECT_EQ(payloads.size(), 1);
}

TEST_F(PostViewsDragTest, ALockedPostRefusesAfterEightPointsAndDragsNothing)
{
    Assignment released = postViewsPost({postViewsPage(PostLayoutKind::fill, 1)});
    released.release = postViewsRelease(PostJobState::ready);
    Assignment posted = postViewsPost({postViewsPage(PostLayoutKind::fill, 1)});
    posted.status = AssignmentStatus::posted;
    // The two locks have different reasons: a release can be taken back first, a posted post
    // cannot be moved any more. Each has to reach the refusal callback with its own text.
    const QList<std::pair<Assignment, QString>> cases{{released, QStringLiteral("Erst die Freigabe zurücknehmen.")},
                                                      {posted, QStringLiteral("Schon sichtbar.")}};
    for (const auto& [post, reason] : cases) {
        // A fresh card for each case, so that no press is carried over from the one before.
        QWidget card;
        card.resize(120, 150);
        QStringList refusals;
        auto* drag = new PostDrag(&card, post, [&](const QString& text) { refusals << text; });
        int drags = 0;
        drag->setStartDrag([&](QWidget*, QMimeData* data) {
            ++drags;
            delete data;
        });
        press(&card, {20, 20});
        move(&card, {25, 25}); // about 7 points
        EXPECT_TRUE(refusals.isEmpty()) << reason.toStdString();
        // Exactly 8 points from the press at x = 20, which already counts as an attempt and brings
        // the first refusal. The next move is only 6 away but is refused as well, hence two
        // entries.
        move(&card, {28, 20});
        move(&card, {26, 20}); // back within 8 points: the attempt goes on
        EXPECT_EQ(refusals, QStringList({reason, reason}));
        release(&card, {26, 20});
        // The move helper reports the left button as held in each event it sends, so the silence
        // here comes from the release that ended the attempt: a new one needs a new press.
        move(&card, {60, 60}); // no button held
        EXPECT_EQ(refusals.size(), 2);
        EXPECT_EQ(drags, 0);
    }
}

TEST_F(PostViewsDragTest, NoRefusalNoTimeOrAShortPressDoNothingButClick)
{
    Assignment locked = postViewsPost({postViewsPage(PostLayoutKind::fill, 1)});
    locked.release = postViewsRelease(PostJobState::running);
    Assignment unplanned = postViewsPost({postViewsPage(PostLayoutKind::fill, 1)});
    unplanned.postAt.reset();
    // Both posts are pulled about 92 points, far beyond any distance used above. The first is
    // locked but has no refusal callback to tell, the second has no time that could be moved;
    // neither may start a drag.
    for (const Assignment& post : {locked, unplanned}) {
        QWidget card;
        card.resize(120, 150);
        auto* drag = new PostDrag(&card, post);
        int drags = 0;
        drag->setStartDrag([&](QWidget*, QMimeData* data) {
            ++drags;
            delete data;
        });
        press(&card, {20, 20});
        move(&card, {80, 90});
        release(&card, {80, 90});
        EXPECT_EQ(drags, 0);
    }
    // A short press on a button with the drag still clicks it.
    QPushButton button(QStringLiteral("Post"));
    button.resize(120, 40);
    const Assignment movable = postViewsPost({postViewsPage(PostLayoutKind::fill, 1)});
    auto* drag = new PostDrag(&button, movable);
    int drags = 0;
    drag->setStartDrag([&](QWidget*, QMimeData* data) {
        ++drags;
        delete data;
    });
    QSignalSpy clicked(&button, &QPushButton::clicked);
    button.show();
    // Presses and releases on the same spot with no move in between. If the drag kept either event
    // to itself, the button would not emit clicked and the spy would stay at 0.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(drags, 0);
}

// ---- export image ------------------------------------------------------------------

TEST_F(PostViewsTest, AnExportImageShowsOnlyThePictureOfItsLatestRef)
{
    // Both counters are atomic because render may run on another thread while the test reads them.
    // They are declared before the image, so they outlive it.
    std::atomic<int> renders{0};
    std::atomic<int> answered{0};
    ExportPreviewSource slow;
    // These paths need not exist on disk, since the render below only looks at how the name ends.
    slow.resolve = [](const ExportRef& ref) -> std::optional<QString> {
        if (ref.path.name() == QStringLiteral("fehlt.jpg"))
            return std::nullopt;
        return QStringLiteral("/exporte/") + ref.path.name();
    };
    slow.render = [&renders, &answered](const QString& file, bool, int pixel) -> std::optional<QByteArray> {
        EXPECT_EQ(pixel, 160);
        ++renders;
        // Counted once the answer is on its way back, whichever it is.
        struct Answered {
            // The destructor runs on each way out of the render, so early returns are counted too,
            // without a line of their own.
            std::atomic<int>& count;
            ~Answered() { ++count; }
        } done{answered};
        // The delays turn the order around: red is asked for first and answers after 400 ms, green
        // after 200 ms, blue at once. An image that simply took whatever arrived last would end up
        // red.
        if (file.endsWith(QStringLiteral("rot.jpg"))) {
            QThread::msleep(400);
            return postViewsJpegData(Qt::red);
        }
        if (file.endsWith(QStringLiteral("gruen.jpg"))) {
            QThread::msleep(200);
            return postViewsJpegData(Qt::green);
        }
        // An answer that arrives but cannot be decoded. It differs from fehlt.jpg, for which the
        // resolver already finds no file.
        if (file.endsWith(QStringLiteral("kaputt.jpg")))
            return QByteArray("kein Bild");
        return postViewsJpegData(Qt::blue);
    };
    ExportImage image(slow, postViewsRef(QStringLiteral("rot.jpg")), 160);
    image.resize(80, 100);
    EXPECT_TRUE(isHiddenFromAccessibility(&image));
    image.show();
    // Both changes follow without returning to the event loop, so three requests overlap. Three
    // renders are expected, which means the earlier ones are not called off but answered and then
    // ignored.
    image.setRef(postViewsRef(QStringLiteral("gruen.jpg")));
    image.setRef(postViewsRef(QStringLiteral("blau.jpg")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !image.image().isNull(); }, kelvast::testing::defaultWaitMs));
    // The slower renders of the earlier refs come back later and are dropped.
    KELVAST_WAIT_EQ(answered.load(), 3);
    EXPECT_EQ(renders.load(), 3);
    QTest::qWait(200); // their answers reach the image, which keeps the latest
    ASSERT_FALSE(image.image().isNull());
    EXPECT_TRUE(quorvel::testing::nearColour(image.image().pixelColor(20, 25), Qt::blue, 12));
    const QImage shown = quorvel::testing::saveGrab(&image, QStringLiteral("export-image"), QSize(80, 100));
    EXPECT_TRUE(quorvel::testing::nearColour(shown.pixelColor(40, 50), Qt::blue, 12));

    // Undecodable data and a ref without file leave the placeholder.
    for (const QString& name : {QStringLiteral("kaputt.jpg"), QStringLiteral("fehlt.jpg")}) {
        // A new spy for each name, made before setRef, so it neither counts signals of the
        // previous ref nor misses one emitted during the call itself.
        QSignalSpy loaded(&image, &ExportImage::loaded);
        image.setRef(postViewsRef(name));
        // The size is checked first because wait() only reacts to a signal that arrives from now
        // on; one emitted within setRef would otherwise run into the timeout.
        ASSERT_TRUE(loaded.size() > 0 || loaded.wait(3000)) << name.toStdString();
        // The blue picture was shown before, so this also proves that a failed ref clears the old
        // image and does not leave it standing.
        EXPECT_TRUE(image.image().isNull()) << name.toStdString();
        const QImage placeholder = image.grab().toImage();
        EXPECT_TRUE(quorvel::testing::nearColour(placeholder.pixelColor(40, 50), Palette::well(), 2))
            << name.toStdString();
    }
}

TEST_F(PostViewsTest, AnExportThumbnailIsAFourFiveFrameRenderedAtTwoAndAHalfTimesItsWidth)
{
    const QImage picture = postViewsPicture(900, 1200, 30);
    ASSERT_TRUE(postViewsWriteJpeg(path(QStringLiteral("hoch.jpg")), picture));
    ExportThumbnail thumbnail(source(), postViewsRef(QStringLiteral("hoch.jpg")), 110);
    EXPECT_EQ(thumbnail.pixel(), 275);
    // 110.9 × 2.5 is 277.25, which becomes 277.
    EXPECT_EQ(ExportThumbnail::pixelFor(110.9), 277);
    // The frame keeps its exact height of 110 × 5 / 4 = 137.5, while the widget needs whole pixels
    // and takes 138.
    EXPECT_EQ(thumbnail.frameSize(), QSizeF(110, 137.5));
    EXPECT_EQ(thumbnail.size(), QSize(110, 138));
    EXPECT_DOUBLE_EQ(thumbnail.cornerRadius(), 4);
    thumbnail.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !thumbnail.image().isNull(); }, kelvast::testing::defaultWaitMs));
    // The pixel size limits the longer side: a picture of 900 × 1200 comes back 275 high and about
    // 206 wide.
    EXPECT_EQ(std::max(thumbnail.image().width(), thumbnail.image().height()), 275);
    const QImage shown = quorvel::testing::saveGrab(&thumbnail, QStringLiteral("export-thumbnail"));
    // The corner is cut round; the middle shows the picture.
    EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    EXPECT_FALSE(quorvel::testing::nearColour(shown.pixelColor(55, 68), Palette::well(), 6));
}

// ---- loader ------------------------------------------------------------------------

TEST_F(PostViewsTest, TheLoaderDecodesEachFileOnceAndRetriesWhatFailed)
{
    ASSERT_TRUE(postViewsWriteJpeg(path(QStringLiteral("quer.jpg")), postViewsPicture(800, 600, 200)));
    {
        // The block closes the file at its end, so the bytes are on disk before a loader reads
        // them.
        QFile broken(path(QStringLiteral("kaputt.jpg")));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("\xFF\xD8 kein JPEG");
    }
    std::atomic<int> decodes{0};
    PostEditorImages::Decoder counting = PostEditorImages::Decoder::renderer();
    // The real function is copied out before the member is replaced. A wrapper that called
    // counting.picture would end up calling itself.
    const auto real = counting.picture;
    counting.picture = [&decodes, real](const QString& file, int maxPixel) {
        ++decodes;
        // Keeps the decode running long enough for the second load call and the check of loading()
        // to happen while the file is still in work.
        QThread::msleep(50);
        return real(file, maxPixel);
    };
    PostEditorImages images(200, counting);
    QSignalSpy changed(&images, &PostEditorImages::changed);
    const ExportRef quer = postViewsRef(QStringLiteral("quer.jpg"));
    const ExportRef kaputt = postViewsRef(QStringLiteral("kaputt.jpg"));
    const ExportRef fehlt = postViewsRef(QStringLiteral("fehlt.jpg"));
    images.load({quer, fehlt}, resolver());
    // Asks again for a file already in work, which must not start a second decode. A ref without a
    // file does not enter loading at all, so only quer is expected there and changed has fired
    // once.
    images.load({quer}, resolver());
    EXPECT_EQ(images.loading(), QSet<ExportRef>{quer});
    EXPECT_EQ(changed.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return images.loading().isEmpty(); }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(decodes.load(), 1);
    // The preview is limited to 200 on its longer side, so 800 × 600 becomes 200 × 150, while
    // sizes() keeps the measures of the file itself.
    EXPECT_EQ(images.image(quer).size(), QSize(200, 150));
    EXPECT_EQ(images.sizes().value(quer), (kelvast::PixelSize{800, 600}));
    EXPECT_FALSE(images.images().contains(fehlt));
    // A picture already held is not decoded again, so loading stays empty and the count stays at
    // 1.
    images.load({quer}, resolver());
    EXPECT_TRUE(images.loading().isEmpty());
    EXPECT_EQ(decodes.load(), 1);

    // An undecodable file: no entry, out of loading, decoded again next time.
    images.load({kaputt}, resolver());
    ASSERT_TRUE(QTest::qWaitFor([&] { return images.loading().isEmpty(); }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(decodes.load(), 2);
    EXPECT_FALSE(images.images().contains(kaputt));
    EXPECT_FALSE(images.sizes().contains(kaputt));
    images.load({kaputt}, resolver());
    EXPECT_TRUE(images.loading().contains(kaputt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return images.loading().isEmpty(); }, kelvast::testing::defaultWaitMs));
    EXPECT_EQ(decodes.load(), 3);
    // Only quer has an entry; two failed attempts at the broken file left none behind.
    EXPECT_EQ(images.images().size(), 1);

    // A file whose size cannot be read gets the preview's size.
    PostEditorImages::Decoder sizeless = PostEditorImages::Decoder::renderer();
    sizeless.size = [](const QString&) { return std::optional<kelvast::PixelSize>(); };
    PostEditorImages blind(120, sizeless);
    blind.load({quer}, resolver());
    ASSERT_TRUE(QTest::qWaitFor([&] { return blind.loading().isEmpty(); }, kelvast::testing::defaultWaitMs));
    // The preview of the 800 × 600 file limited to 120 is 120 × 90, and with no size to read, that
    // is what gets recorded.
    EXPECT_EQ(blind.sizes().value(quer), (kelvast::PixelSize{120, 90}));
}

// ---- canvas, pictogram, cover --------------------------------------------------------

TEST_F(PostViewsTest, TheCanvasMarksEmptySlotsOrFillsThemPlain)
{
    // A page without items still has the four slots of its layout, which are what this test looks
    // at.
    const PostPage grid = postViewsPage(PostLayoutKind::grid, 0);
    PostEditorImages images(1600);
    for (const bool marked : {true, false}) {
        PostPageCanvas canvas(grid, PostAspect::square, &images, 200, marked);
        EXPECT_EQ(canvas.size(), QSize(200, 200));
        // The positions come from the same function that gives the canvas its layout, so the
        // pixels checked below follow it if the geometry changes.
        const QList<PostPageCanvas::Slot> shownSlots = PostPageCanvas::pageSlots(grid, PostAspect::square, 200);
        ASSERT_EQ(shownSlots.size(), 4);
        const QImage picture = quorvel::testing::saveGrab(
            &canvas, marked ? QStringLiteral("post-canvas-empty-marked") : QStringLiteral("post-canvas-empty-plain"));
        for (const PostPageCanvas::Slot& slot : shownSlots) {
            EXPECT_FALSE(slot.item.has_value());
            const QPoint centre = slot.rect.center().toPoint();
            const QColor middle = picture.pixelColor(centre);
            // A marked slot has its plus in the middle, whose strokes are softened at the edges,
            // hence the wide tolerance. A plain slot is one flat colour and has to match almost
            // exactly.
            if (marked)
                EXPECT_TRUE(quorvel::testing::nearColour(middle, Palette::accent(), 30)) << middle.name().toStdString();
            else
                EXPECT_TRUE(quorvel::testing::nearColour(middle, Palette::well(), 1)) << middle.name().toStdString();
            // The dashed border runs along the slot's inner edge: some of
            // its first row is accent, some (the gaps) is not.
            int dashed = 0;
            for (int x = int(slot.rect.left()) + 3; x < int(slot.rect.left()) + 30; ++x)
                dashed += quorvel::testing::nearColour(picture.pixelColor(x, int(slot.rect.top())), Palette::well(), 4)
                    ? 0
                    : 1;
            if (marked) {
                EXPECT_GT(dashed, 8);
                EXPECT_LT(dashed, 24);
            } else {
                EXPECT_EQ(dashed, 0);
            }
        }
    }
    EXPECT_DOUBLE_EQ(PostPageCanvas::plusSize(QSizeF(50, 50)), 10);
    // A fifth of the shorter side, which fits the 50-point slot, would be 20 here. The plus is
    // expected at 12, so it does not keep growing with the slot.
    EXPECT_DOUBLE_EQ(PostPageCanvas::plusSize(QSizeF(200, 100)), 12);
}

TEST_F(PostViewsTest, TheCanvasSizesPairsItemsAndSpansPanoramas)
{
    // Three items on a layout with two slots: the slots take the first two in order and the third
    // is left out.
    const QList<PostPageCanvas::Slot> stacked =
        PostPageCanvas::pageSlots(postViewsPage(PostLayoutKind::stacked, 3), PostAspect::portrait, 1080);
    ASSERT_EQ(stacked.size(), 2);
    EXPECT_EQ(stacked.at(0).item, std::optional<qsizetype>(0));
    EXPECT_EQ(stacked.at(1).item, std::optional<qsizetype>(1));

    PostPage panorama = postViewsPage(PostLayoutKind::panorama, 1);
    panorama.setSpan(3);
    PostEditorImages images(1600);
    PostPageCanvas canvas(panorama, PostAspect::portrait, &images, 200, false);
    // Three slides of 200 side by side make 600; the height stays that of one portrait slide, 200
    // × 5 / 4 = 250.
    EXPECT_EQ(PostPageCanvas::pageSize(panorama, PostAspect::portrait, 200), QSizeF(600, 250));
    EXPECT_EQ(canvas.size(), QSize(600, 250));
    // A fractional size keeps its fraction in painting; the widget rounds up.
    PostPageCanvas narrow(postViewsPage(PostLayoutKind::fill, 1), PostAspect::landscape, &images, 100, false);
    EXPECT_NEAR(PostPageCanvas::pageSize(narrow.page(), PostAspect::landscape, 100).height(), 52.407, 0.001);
    // 52.407 rounded to the nearest would be 52 and cut off the last part of a row, so 53 is
    // expected.
    EXPECT_EQ(narrow.size(), QSize(100, 53));
}

TEST_F(PostViewsTest, ThePictogramSketchesTheLayout)
{
    const QList<QRectF> fill = PostLayoutPictogram::slotRects(PostLayoutKind::fill, 40);
    ASSERT_EQ(fill.size(), 1);
    EXPECT_EQ(fill.first(), QRectF(0, 0, 40, 50));
    EXPECT_FALSE(PostLayoutPictogram::cutLine(PostLayoutKind::fill, 40).has_value());
    // A panorama's two slides squeezed into one width, cut in the middle.
    const QList<QRectF> panorama = PostLayoutPictogram::slotRects(PostLayoutKind::panorama, 40);
    ASSERT_EQ(panorama.size(), 1);
    // The slot is inset by 2 at the sides and 4 above and below: 40 − 4 = 36 wide and 50 − 8 = 42
    // high.
    EXPECT_EQ(panorama.first(), QRectF(2, 4, 36, 42));
    EXPECT_EQ(PostLayoutPictogram::cutLine(PostLayoutKind::panorama, 40), QRectF(19.5, 0, 1, 50));
    EXPECT_EQ(PostLayoutPictogram::slotRects(PostLayoutKind::grid, 40).size(), 4);
    PostLayoutPictogram pictogram(PostLayoutKind::panorama, 40);
    EXPECT_EQ(pictogram.size(), QSize(40, 50));
    const QImage picture = quorvel::testing::saveGrab(&pictogram, QStringLiteral("post-layout-pictogram"));
    // The slot in secondary grey; the cut, centred on the middle, lightens
    // the two pixels it half covers.
    const QColor slotColour = picture.pixelColor(10, 25);
    EXPECT_FALSE(quorvel::testing::nearColour(slotColour, Palette::paper(), 20));
    EXPECT_GT(picture.pixelColor(20, 25).lightness(), slotColour.lightness() + 30);
    EXPECT_GT(picture.pixelColor(19, 25).lightness(), slotColour.lightness() + 30);
    // The point at y = 1 lies above the slot, which begins at 4. The cut runs through here too but
    // must not stand out from the paper.
    EXPECT_TRUE(quorvel::testing::nearColour(picture.pixelColor(20, 1), Palette::paper(), 6));
}

TEST_F(PostViewsTest, TheCoverCoversItsAreaWithTheFirstPage)
{
    // The names are those that postViewsPage gives its first two items, so the cover finds both
    // files through the resolver.
    ASSERT_TRUE(postViewsWriteJpeg(path(QStringLiteral("bild-0.jpg")), postViewsPicture(1000, 1000, 90)));
    ASSERT_TRUE(postViewsWriteJpeg(path(QStringLiteral("bild-1.jpg")), postViewsPicture(1000, 1000, 250)));
    PostPage stacked = postViewsPage(PostLayoutKind::stacked, 2);
    stacked.setMargin(0.05);
    const Assignment post = postViewsPost({stacked});
    // A page as wide as the area is 100 × 125, which is 25 too high. Half of that goes off at the
    // top and half at the bottom, hence the −12.5.
    EXPECT_EQ(PostCover::canvasRect(post, QSizeF(100, 100)), QRectF(0, -12.5, 100, 125));
    PostCover cover(source(), post, 160);
    EXPECT_TRUE(isHiddenFromAccessibility(&cover));
    EXPECT_EQ(cover.shows(), PostCover::Shows::canvas);
    EXPECT_EQ(cover.images()->maxPixel(), 160);
    cover.resize(100, 100);
    cover.show();
    // Waits for both pictures, not just for the first, so the grab does not catch a half-filled
    // page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cover.images()->images().size() == 2; }, kelvast::testing::defaultWaitMs));
    const QImage picture = quorvel::testing::saveGrab(&cover, QStringLiteral("post-cover-stacked"), QSize(100, 100));
    // The page's white margin shows at the sides; the top is cut off by 12.5.
    EXPECT_TRUE(quorvel::testing::nearColour(picture.pixelColor(2, 50), Qt::white, 2));
    EXPECT_FALSE(quorvel::testing::nearColour(picture.pixelColor(50, 2), Qt::white, 20));
    // The same first page again loads nothing new.
    cover.setPost(post);
    EXPECT_TRUE(cover.images()->loading().isEmpty());

    // A plain first page, a video and an empty one.
    Assignment plain = postViewsPost({postViewsPage(PostLayoutKind::fill, 1)});
    PostCover plainCover(source(), plain, 160);
    EXPECT_EQ(plainCover.shows(), PostCover::Shows::exportImage);
    // A fatal check, because the next lines dereference the pointer.
    ASSERT_NE(plainCover.exportImage(), nullptr);
    EXPECT_EQ(plainCover.exportImage()->ref(), plain.postPages.first().items.first().ref);
    EXPECT_EQ(plainCover.exportImage()->pixel(), 160);
    // The layout, the background and the margin would make this a designed page, but its first
    // item is a video, and that alone sends the cover to the export image.
    PostPage video(QList<PostItem>{PostItem{postViewsRef(QStringLiteral("clip.mov")), {}},
                                   PostItem{postViewsRef(QStringLiteral("bild-1.jpg")), {}}},
                   PostLayoutKind::stacked, PostBackground::sand, 0.1);
    EXPECT_EQ(PostCover::showsFor(postViewsPost({video})), PostCover::Shows::exportImage);
    // A post without pages and one whose only page has no items are both treated as empty.
    for (const Assignment& empty : {postViewsPost(), postViewsPost({postViewsPage(PostLayoutKind::fill, 0)})}) {
        PostCover emptyCover(source(), empty, 160);
        EXPECT_EQ(emptyCover.shows(), PostCover::Shows::placeholder);
        EXPECT_EQ(emptyCover.exportImage(), nullptr);
        const QImage well = quorvel::testing::saveGrab(&emptyCover, QStringLiteral("post-cover-empty"), QSize(60, 75));
        EXPECT_TRUE(quorvel::testing::nearColour(well.pixelColor(30, 37), Palette::well(), 1));
    }
    // A plain page that becomes a designed one drops its export image.
    plainCover.setPost(post);
    EXPECT_EQ(plainCover.exportImage(), nullptr);
}

// ---- what you see is what is posted ----------------------------------------------------

/// Mean absolute difference per channel, in 0…255.
double postViewsDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    // Returns the largest possible difference, so a caller's limit is missed, and the loop below
    // does not read beyond the smaller image.
    if (left.size() != right.size())
        return 255;
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        // Reading a row as QRgb is valid because both images were converted to a format with 32
        // bits per pixel.
        const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x)
            sum += std::abs(qRed(l[x]) - qRed(r[x])) + std::abs(qGreen(l[x]) - qGreen(r[x]))
                + std::abs(qBlue(l[x]) - qBlue(r[x]));
    }
    // The 3.0 stands for the three channels and makes the whole product a double, so large images
    // do not overflow an int. The images need at least one pixel.
    return sum / (3.0 * left.width() * left.height());
}

TEST_F(PostViewsTest, TheCanvasDrawsEveryLayoutAsTheRendererRendersIt)
{
    // The files have different proportions, so each slot has to crop its picture in its own way;
    // equal shapes would hide a mistake in the crop.
    const QList<std::pair<QString, QSize>> files{{QStringLiteral("a.jpg"), {1500, 1100}},
                                                 {QStringLiteral("b.jpg"), {1000, 1400}},
                                                 {QStringLiteral("c.jpg"), {2400, 1600}},
                                                 {QStringLiteral("d.jpg"), {1200, 1200}},
                                                 {QStringLiteral("weit.jpg"), {3000, 1100}}};
    int hue = 0;
    for (const auto& [name, size] : files) {
        ASSERT_TRUE(postViewsWriteJpeg(path(name), postViewsPicture(size.width(), size.height(), hue)));
        // Gives the hues 0, 67, 134, 201 and 268, far enough apart that two swapped pictures show
        // up in the difference.
        hue += 67;
    }
    // The pictures are written here only to be looked at when a comparison fails; the test does
    // not read them back.
    const QString out = kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/post-canvas-vs-renderer");
    QDir().mkpath(out);
    const auto resolve = resolver();
    const auto renderResolve = [&resolve](const ExportRef& ref) { return resolve(ref); };
    // Shared by all combinations, so each file is decoded once and later rounds find it ready. The
    // limit of 1600 is below the 3000 of the widest file, so the canvas may draw from a smaller
    // copy than the renderer does.
    PostEditorImages images(1600);

    for (const PostLayoutKind layout : kelvast::tasks::allPostLayoutKinds) {
        for (const PostBackground background : {PostBackground::white, PostBackground::black}) {
            for (const double margin : {0.0, 0.1}) {
                QList<PostItem> items;
                const QStringList names = layout == PostLayoutKind::panorama
                    ? QStringList{QStringLiteral("weit.jpg")}
                    : QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                                  QStringLiteral("d.jpg")};
                // Takes no more pictures than the layout has room for and no more than there are
                // names. The focus of 0.2 and 0.8 is well off the centre, so a canvas that ignored
                // it would crop visibly elsewhere.
                for (qsizetype i = 0; i < std::min<qsizetype>(names.size(), kelvast::tasks::imageCount(layout)); ++i)
                    items.append(PostItem{postViewsRef(names.at(i)), kelvast::tasks::PostFocus(0.2, 0.8)});
                PostPage page(items, layout, background, margin, 3);
                const QString label = QStringLiteral("%1-%2-%3")
                                          .arg(kelvast::tasks::toString(layout), kelvast::tasks::toString(background))
                                          .arg(int(margin * 100));

                QList<QImage> slides;
                // The callback keeps each finished slide and hands back placeholder bytes, since
                // only the image before encoding matters for the comparison.
                kelvast::publish::PostRenderer::slides(page, PostAspect::portrait, renderResolve,
                                                       [&slides](const QImage& slide, int) {
                                                           slides.append(slide);
                                                           return std::optional<QByteArray>(QByteArray("jpeg"));
                                                       });
                QList<ExportRef> refs;
                for (const PostItem& item : items)
                    refs.append(item.ref);
                images.load(refs, resolve);
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return images.loading().isEmpty(); }, kelvast::testing::defaultWaitMs));
                PostPageCanvas canvas(page, PostAspect::portrait, &images, 1080, false);
                const QImage drawn = canvas.grab().toImage();
                // At any other ratio the grab would have more pixels than the 1080 per slide that
                // the size check and the copies count on.
                ASSERT_EQ(drawn.devicePixelRatio(), 1.0);
                // The canvas draws all slides of a page as one strip, so its width follows the
                // number the renderer delivered. The check is fatal because the copies below would
                // otherwise reach beyond the image.
                ASSERT_EQ(drawn.size(), QSize(1080 * int(slides.size()), 1350)) << label.toStdString();
                drawn.save(out + QStringLiteral("/") + label + QStringLiteral("-canvas.png"), "png", 80);
                for (qsizetype k = 0; k < slides.size(); ++k) {
                    slides.at(k).save(out + QStringLiteral("/%1-renderer-%2.png").arg(label).arg(k), "png", 80);
                    // Cuts slide k out of the strip: slide 2, for example, begins at x = 2160.
                    const double difference =
                        postViewsDifference(drawn.copy(int(k) * 1080, 0, 1080, 1350), slides.at(k));
                    // The two sides scale from different sources, so small deviations are allowed.
                    // A mean of 2 out of 255 leaves no room for a slot placed or cropped
                    // differently over a larger area.
                    EXPECT_LT(difference, 2.0) << label.toStdString() << " slide " << k;
                }
            }
        }
    }
}

} // namespace
