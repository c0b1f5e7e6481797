/*
 * Holds post page geometry, enum tables and JSON handling against hand-computed values. cells
 * splits a slide into rectangles and imageRect places an image in one of them; the random test
 * feeds the output of the first into the second. PostPage and Assignment are then checked for
 * clamping, layout changes, slide counts and format fitting. Reading comes in two kinds: get on a
 * single part throws on damage, while Assignment::read drops the damaged part and keeps the rest.
 */
#include "tasks/Assignment.h"
#include "tasks/PostPage.h"

#include "TasksTestSupport.h"

#include "core/KelvastError.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace kelvast::tasks {

using testing::parse;

namespace {

// The path must be one that RelativePath::strict accepts, because the result is dereferenced
// without a check; the JSON tests pass their unsafe paths as text instead.
PostItem item(const char* path, const char* hash = "h")
{
    return {
        ExportRef{QStringLiteral("library"), *RelativePath::strict(QString::fromUtf8(path)), QString::fromLatin1(hash)},
        PostFocus()};
}

void expectRect(const QRectF& actual, double x, double y, double w, double h)
{
    EXPECT_DOUBLE_EQ(actual.x(), x);
    EXPECT_DOUBLE_EQ(actual.y(), y);
    EXPECT_DOUBLE_EQ(actual.width(), w);
    EXPECT_DOUBLE_EQ(actual.height(), h);
}

} // namespace

// The margin is a fraction of the slide width, not of the height: 0.03 × 1080 = 32.4 gives an
// inset of 32 on a slide 566 high as well as on one 1350 high. The same inset lies at the edges
// and between cells, so two cells side by side lose three insets.
TEST(PostLayout, CellsOfTheWorkedExamples)
{
    const QList<QRectF> grid = cells(PostLayoutKind::grid, QSizeF(1080, 1350), 0.03, 2);
    ASSERT_EQ(grid.size(), 4);
    // Width (1080 − 3 × 32) / 2 = 492, height (1350 − 3 × 32) / 2 = 627. The second column starts
    // at 32 + 492 + 32 = 556, the second row at 32 + 627 + 32 = 691; cells run row by row.
    expectRect(grid[0], 32, 32, 492, 627);
    expectRect(grid[1], 556, 32, 492, 627);
    expectRect(grid[2], 32, 691, 492, 627);
    expectRect(grid[3], 556, 691, 492, 627);

    // A panorama is one cell across all its slides: 3 × 1080 = 3240, less an inset at both ends,
    // is 3176. The cuts between the slides take no inset.
    const QList<QRectF> panorama = cells(PostLayoutKind::panorama, QSizeF(1080, 1080), 0.03, 3);
    ASSERT_EQ(panorama.size(), 1);
    expectRect(panorama[0], 32, 32, 3176, 1016);

    // The last argument is the span. It is 2 here and the cell is still one slide wide, as the
    // span widens a panorama but no other layout.
    const QList<QRectF> fill = cells(PostLayoutKind::fill, QSizeF(1080, 1350), 0, 2);
    ASSERT_EQ(fill.size(), 1);
    expectRect(fill[0], 0, 0, 1080, 1350);

    // 0.15 × 1080 = 162; an odd remaining width keeps its halves.
    const QList<QRectF> stacked = cells(PostLayoutKind::stacked, QSizeF(1080, 1351), 0.15, 2);
    ASSERT_EQ(stacked.size(), 2);
    expectRect(stacked[0], 162, 162, 756, 432.5);
    expectRect(stacked[1], 162, 756.5, 756, 432.5);
    const QList<QRectF> side = cells(PostLayoutKind::sideBySide, QSizeF(1080, 566), 0.03, 2);
    ASSERT_EQ(side.size(), 2);
    expectRect(side[0], 32, 32, 492, 502);
    expectRect(side[1], 556, 32, 492, 502);
    // The inset is rounded half away from zero: 0.125 × 100 = 12.5 → 13.
    expectRect(cells(PostLayoutKind::framed, QSizeF(100, 100), 0.125, 2)[0], 13, 13, 74, 74);
}

// Fill and grid scale by the larger of the two side ratios, so the image covers the cell and
// overflows on one axis; framed takes the smaller, so the whole image fits.
TEST(PostLayout, ImageRects)
{
    const QRectF cell(32, 32, 492, 627);
    // The ratios are 492 / 4000 = 0.123 and 627 / 3000 = 0.209. At 0.209 the image is 836 wide,
    // 344 more than the cell, and focus 0.5 puts half of that to the left: 32 − 172 = −140.
    expectRect(imageRect(PostLayoutKind::grid, QSizeF(4000, 3000), cell, PostFocus(0.5, 0.5)), -140, 32, 836, 627);
    expectRect(imageRect(PostLayoutKind::framed, QSizeF(4000, 3000), cell, PostFocus(0.5, 0.5)), 32, 161, 492, 369);
    // Focus 0 keeps the left edge of the image in the cell, focus 1 the right one: 32 − 344 =
    // −312. The height fits exactly, so the y of the focus changes nothing here.
    expectRect(imageRect(PostLayoutKind::fill, QSizeF(4000, 3000), cell, PostFocus(0, 0)), 32, 32, 836, 627);
    expectRect(imageRect(PostLayoutKind::fill, QSizeF(4000, 3000), cell, PostFocus(1, 1)), -312, 32, 836, 627);
    // No scale can be formed from a side that is zero or negative, so the cell itself comes back;
    // one such side is enough.
    for (const QSizeF& empty : {QSizeF(0, 0), QSizeF(0, 300), QSizeF(-4, 3)})
        EXPECT_EQ(imageRect(PostLayoutKind::fill, empty, cell, PostFocus()), cell);
}

TEST(PostLayout, FilledRectsCoverTheirCellFramedOnesLieInside)
{
    // The fixed seed draws the same cases on each run, so a failure can be repeated. Adding or
    // reordering a draw changes the values after it.
    QRandomGenerator random(44);
    const double tolerance = 1e-6;
    for (int round = 0; round < 400; ++round) {
        const PostAspect aspect = allPostAspects[random.bounded(3)];
        const QSizeF slide(1080, double(pixelSize(aspect).height));
        const double margin = random.bounded(0.15);
        // The 1 + keeps both sides at 1 to 8000; an empty image follows its own rule and must not
        // turn up here.
        const QSizeF image(1 + random.bounded(8000), 1 + random.bounded(8000));
        const PostFocus focus(random.generateDouble(), random.generateDouble());
        for (PostLayoutKind layout : {PostLayoutKind::fill, PostLayoutKind::grid, PostLayoutKind::framed}) {
            for (const QRectF& cell : cells(layout, slide, margin, 2)) {
                const QRectF drawn = imageRect(layout, image, cell, focus);
                SCOPED_TRACE(toString(layout).toStdString());
                if (layout == PostLayoutKind::framed) {
                    EXPECT_GE(drawn.left(), cell.left() - tolerance);
                    EXPECT_GE(drawn.top(), cell.top() - tolerance);
                    EXPECT_LE(drawn.right(), cell.right() + tolerance);
                    EXPECT_LE(drawn.bottom(), cell.bottom() + tolerance);
                } else {
                    EXPECT_LE(drawn.left(), cell.left() + tolerance);
                    EXPECT_LE(drawn.top(), cell.top() + tolerance);
                    EXPECT_GE(drawn.right(), cell.right() - tolerance);
                    EXPECT_GE(drawn.bottom(), cell.bottom() - tolerance);
                }
            }
        }
    }
}

// The table rows are matched by index to allPostLayoutKinds, allPostBackgrounds and
// allPostAspects, so they must keep the same order and have one row for each value.
TEST(PostLayout, TablesOfLayoutsBackgroundsAndAspects)
{
    const struct {
        const char* title;
        qint64 count;
    } layouts[] = {{"Füllen", 1},        {"Mit Rand", 1},     {"Zwei übereinander", 2},
                   {"Nebeneinander", 2}, {"Raster 2 × 2", 4}, {"Panorama", 1}};
    for (size_t i = 0; i < allPostLayoutKinds.size(); ++i) {
        EXPECT_EQ(title(allPostLayoutKinds[i]), QString::fromUtf8(layouts[i].title));
        EXPECT_EQ(imageCount(allPostLayoutKinds[i]), layouts[i].count);
        EXPECT_EQ(qint64(cells(allPostLayoutKinds[i], QSizeF(1080, 1080), 0.03, 2).size()), layouts[i].count);
    }

    const struct {
        const char* title;
        std::array<int, 3> rgb;
        const char* hex;
    } backgrounds[] = {{"Weiß", {255, 255, 255}, "#FFFFFF"},
                       {"Schwarz", {17, 18, 19}, "#111213"},
                       {"Papier", {244, 244, 242}, "#F4F4F2"},
                       {"Sand", {232, 223, 207}, "#E8DFCF"}};
    for (size_t i = 0; i < allPostBackgrounds.size(); ++i) {
        EXPECT_EQ(title(allPostBackgrounds[i]), QString::fromUtf8(backgrounds[i].title));
        EXPECT_EQ(rgb255(allPostBackgrounds[i]), backgrounds[i].rgb);
        EXPECT_EQ(hex(allPostBackgrounds[i]), QString::fromLatin1(backgrounds[i].hex));
    }

    const struct {
        const char* raw;
        const char* title;
        const char* label;
        qint64 height;
        double ratio;
    } aspects[] = {{"4:5", "4:5", "4:5 · 1080 × 1350", 1350, 0.8},
                   {"1:1", "1:1", "1:1 · 1080 × 1080", 1080, 1.0},
                   {"1.91:1", "1,91:1", "1,91:1 · 1080 × 566", 566, 1080.0 / 566}};
    for (size_t i = 0; i < allPostAspects.size(); ++i) {
        const PostAspect aspect = allPostAspects[i];
        EXPECT_EQ(postAspectFromString(QString::fromLatin1(aspects[i].raw)), aspect);
        EXPECT_EQ(title(aspect), QString::fromUtf8(aspects[i].title));
        EXPECT_EQ(label(aspect), QString::fromUtf8(aspects[i].label));
        EXPECT_EQ(pixelSize(aspect), (PixelSize{1080, aspects[i].height}));
        EXPECT_DOUBLE_EQ(ratio(aspect), aspects[i].ratio);
    }
    EXPECT_FALSE(postAspectFromString(QStringLiteral("1,91:1")));
}

TEST(PostPage, VideoReferencesAndUserNames)
{
    const struct {
        const char* path;
        bool video;
    } refs[] = {{"2026/a.MP4", true},  {"2026/a.mov", true}, {"2026/a.jpg", false}, {"2026/clip.mp4.jpg", false},
                {"2026/a..mov", true}, {"2026/mov", true},   {"2026/.mp4", true},   {"2026/a.", false}};
    for (const auto& r : refs)
        EXPECT_EQ(item(r.path).ref.isVideo(), r.video) << r.path;

    EXPECT_EQ(PostUserTag::normalized(QStringLiteral("  @@Lena.Berg\n")), QStringLiteral("lena.berg"));
    const struct {
        QString name;
        bool valid;
    } names[] = {{QStringLiteral("lena.berg_2"), true},
                 {QString(30, QLatin1Char('a')), true},
                 {QString(31, QLatin1Char('a')), false},
                 {QStringLiteral("lena-berg"), false},
                 {QStringLiteral("jürgen"), false},
                 {QStringLiteral("lena berg"), false},
                 {QString(), false}};
    for (const auto& n : names)
        EXPECT_EQ(PostUserTag::isValid(n.name), n.valid) << n.name.toStdString();
}

TEST(PostPage, SlidesPlainImagesAndLayoutChanges)
{
    PostPage panorama({item("a.jpg")}, PostLayoutKind::panorama, PostBackground::white, 0, 3);
    EXPECT_EQ(panorama.slideCount(), 3);
    EXPECT_EQ(panorama.withLayout(PostLayoutKind::grid).slideCount(), 1);
    // Values out of range are pulled to the nearest limit and not refused: the span stays within 2
    // to 3, and a margin of 0.4 becomes 0.15.
    panorama.setSpan(7);
    EXPECT_EQ(panorama.span(), 3);
    panorama.setSpan(1);
    EXPECT_EQ(panorama.span(), 2);
    panorama.setMargin(0.4);
    EXPECT_EQ(panorama.margin(), 0.15);

    // A page is plain with at most one item and nothing to compose around it. A video stays plain
    // even in a grid with a margin, and the background does not count when a photo fills the
    // slide, but a margin of 0.01 is enough to end it.
    const struct {
        const char* name;
        PostPage page;
        bool plain;
    } pages[] = {
        {"video in a grid", PostPage({item("a.mp4")}, PostLayoutKind::grid, PostBackground::white, 0.05), true},
        {"photo on black", PostPage({item("a.jpg")}, PostLayoutKind::fill, PostBackground::black), true},
        {"empty", PostPage({}, PostLayoutKind::fill), true},
        {"two photos", PostPage({item("a.jpg"), item("b.jpg")}, PostLayoutKind::fill), false},
        {"framed", PostPage({item("a.jpg")}, PostLayoutKind::framed), false},
        {"margin", PostPage({item("a.jpg")}, PostLayoutKind::fill, PostBackground::white, 0.01), false},
    };
    for (const auto& p : pages)
        EXPECT_EQ(p.page.isPlainImage(), p.plain) << p.name;

    const PostPage plain({item("a.jpg")}, PostLayoutKind::fill, PostBackground::sand, 0, 2, QStringLiteral("Alt"));
    const struct {
        PostLayoutKind layout;
        // Going from no margin to a layout with several cells sets 0.03, which keeps the images
        // apart; layouts with one cell leave it at 0.
        double margin;
    } changes[] = {{PostLayoutKind::stacked, 0.03}, {PostLayoutKind::sideBySide, 0.03}, {PostLayoutKind::grid, 0.03},
                   {PostLayoutKind::framed, 0},     {PostLayoutKind::panorama, 0},      {PostLayoutKind::fill, 0}};
    for (const auto& c : changes) {
        PostPage expected = plain;
        expected.layout = c.layout;
        expected.setMargin(c.margin);
        EXPECT_EQ(plain.withLayout(c.layout), expected) << toString(c.layout).toStdString();
    }
    PostPage wide = plain;
    wide.setMargin(0.1);
    EXPECT_EQ(wide.withLayout(PostLayoutKind::grid).margin(), 0.1);
}

// postSlideCount adds up the slides of the pages, so one panorama of span 2 counts as 2.
// fitPostFormat chooses between photo and carousel by that sum: 1 gives a photo, 0 or 2 a
// carousel. Reel and story are left as they are.
TEST(Assignment, SlideCountFormatFittingAndPageDesign)
{
    using F = AssignmentFormat;
    const PostPage single({item("a.jpg")}, PostLayoutKind::fill);
    const PostPage panorama({item("a.jpg")}, PostLayoutKind::panorama, PostBackground::white, 0, 2);
    const struct {
        const char* name;
        F format;
        QList<PostPage> pages;
        F fitted;
        qint64 slides;
    } cases[] = {
        {"carousel of one page", F::carousel, {single}, F::photo, 1},
        {"photo with a panorama", F::photo, {panorama}, F::carousel, 2},
        {"photo without pages", F::photo, {}, F::carousel, 0},
        {"two pages", F::photo, {single, single}, F::carousel, 2},
        {"reel", F::reel, {single, single}, F::reel, 2},
        {"story", F::story, {single}, F::story, 1},
    };
    for (const auto& c : cases) {
        Assignment a(QUuid::createUuid(), QStringLiteral("A"), c.format, testing::utc(2026, 1, 1));
        a.postPages = c.pages;
        EXPECT_EQ(a.postSlideCount(), c.slides) << c.name;
        a.fitPostFormat();
        EXPECT_EQ(a.format, c.fitted) << c.name;
    }

    // Without options the aspect falls back to portrait. Having options does not make a page
    // design by itself: a place with portrait leaves usesPageDesign false, square turns it on.
    Assignment a(QUuid::createUuid(), QStringLiteral("A"), F::photo, testing::utc(2026, 1, 1));
    a.postPages = {single};
    EXPECT_EQ(a.postAspect(), PostAspect::portrait);
    a.postOptions = PostOptions(QStringLiteral("Wien"), {}, PostAspect::portrait);
    EXPECT_FALSE(a.usesPageDesign());
    a.postOptions->aspect = PostAspect::square;
    EXPECT_EQ(a.postAspect(), PostAspect::square);
    EXPECT_TRUE(a.usesPageDesign());
}

// Parts read by themselves get no defaults for required keys: a missing key, a wrong type or an
// unsafe path throws.
TEST(PostPage, StrictPartsRoundTripAndRefuseDamage)
{
    const PostItem photo{ExportRef{QStringLiteral("8a5edab28263"), *RelativePath::strict(QStringLiteral("Ü/a b.jpg")),
                                   QStringLiteral("abc")},
                         PostFocus(0.2, 0.9)};
    EXPECT_EQ(Json(photo).get<PostItem>(), photo);
    EXPECT_EQ(Json(photo.ref), parse(R"({"root":"8a5edab28263","path":"Ü/a b.jpg","contentHash":"abc"})"));
    const PostUserTag tag(QStringLiteral("@Kai"), 0.25, 0.75);
    EXPECT_EQ(Json(tag).get<PostUserTag>(), tag);
    const PostPage page({photo, photo}, PostLayoutKind::panorama, PostBackground::paper, 0.05, 3, QStringLiteral("Alt"),
                        {tag});
    EXPECT_EQ(Json(page).get<PostPage>(), page);
    // Values equal to their defaults are left out when writing, so background, margin, span, alt
    // text and tags are absent here.
    EXPECT_EQ(Json(PostPage({photo}, PostLayoutKind::fill)).size(), 2u) << "a plain page: items and layout only";
    const PostOptions options(QStringLiteral("Wien"), {QStringLiteral("Lena")}, PostAspect::landscape);
    EXPECT_EQ(Json(options).get<PostOptions>(), options);

    const struct {
        const char* what;
        std::string json;
    } bad[] = {
        {"ref without hash", R"({"ref":{"root":"library","path":"a.jpg"},"focus":{"x":0,"y":0}})"},
        {"absolute path", R"({"ref":{"root":"library","path":"/etc/a.jpg","contentHash":"h"},"focus":{"x":0,"y":0}})"},
        {"root no text", R"({"ref":{"root":1,"path":"a.jpg","contentHash":"h"},"focus":{"x":0,"y":0}})"},
        {"focus text", R"({"ref":{"root":"library","path":"a.jpg","contentHash":"h"},"focus":{"x":"0","y":0}})"},
        {"focus missing", R"({"ref":{"root":"library","path":"a.jpg","contentHash":"h"}})"},
    };
    for (const auto& b : bad)
        EXPECT_THROW(parse(b.json).get<PostItem>(), DecodingError) << b.what;
    // EXPECT_THROW would check the type alone; the detail tells the path check from other decoding
    // errors. ADD_FAILURE is needed because a read that succeeds would otherwise pass unnoticed.
    try {
        parse(R"({"root":"library","path":"../a.jpg","contentHash":"h"})").get<ExportRef>();
        ADD_FAILURE() << "an unsafe path was read";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.detail(), QStringLiteral("unsicherer Pfad"));
    }
    EXPECT_THROW(parse(R"({"username":"a","x":0.1})").get<PostUserTag>(), DecodingError);
}

} // namespace kelvast::tasks

namespace kelvast::tasks {

// The unsafe path that makes get throw costs an assignment just the page it is on.
TEST(Assignment, DamagedPostPartsFallAwayAlone)
{
    // The middle page holds an item outside its root, the release an unknown
    // state: both go, the other pages and the rest of the post stay.
    const Json file = testing::parse(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"Gipfel",)"
                                     R"("format":"carousel","caption":"Text","postPages":[)"
                                     R"({"items":[],"layout":"grid"},)"
                                     R"({"items":[{"ref":{"root":"library","path":"../x.jpg","contentHash":"h"},)"
                                     R"("focus":{"x":0.5,"y":0.5}}],"layout":"fill"},)"
                                     R"({"items":[],"layout":"framed"}],)"
                                     R"("postOptions":{"aspect":"1:1"},)"
                                     R"("release":{"jobID":"7C9E6679-7425-40DE-944B-E07FC1F90AE7","by":"a",)"
                                     R"("at":"2026-03-05T14:30:00.000Z","state":"queued"}})");
    const Assignment a = Assignment::read(file);
    // Dropping a page closes the gap: the third page of the file is now at index 1, so positions
    // can shift on reading.
    ASSERT_EQ(a.postPages.size(), 2);
    EXPECT_EQ(a.postPages[0].layout, PostLayoutKind::grid);
    EXPECT_EQ(a.postPages[1].layout, PostLayoutKind::framed);
    EXPECT_FALSE(a.release);
    EXPECT_EQ(a.postAspect(), PostAspect::square);
    EXPECT_EQ(a.caption, QStringLiteral("Text"));
}

} // namespace kelvast::tasks
