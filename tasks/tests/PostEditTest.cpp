/*
 * Tests the editing operations on posts: splitting pages off into a new post, merging two posts
 * and changing page layouts. The operations return new values, which the tests compare with whole
 * expected objects, so a field wrongly carried over or lost shows up. Split and merge refuse bad
 * input by throwing a PostEditError, and its user-facing sentence is checked as well; the layout
 * functions hand back unsuitable pages unchanged. IDs and times are passed in by the caller, which
 * keeps the results predictable.
 */
#include "tasks/PostEdit.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvast::tasks {

using testing::utc;
using testing::uuid;

namespace {

// The number goes into both path and hash, so two items are equal only if their numbers are. That
// lets the tests see which image ended up on which page.
PostItem item(int n)
{
    return {ExportRef{QStringLiteral("library"), *RelativePath::strict(QStringLiteral("%1.jpg").arg(n)),
                      QStringLiteral("h%1").arg(n)},
            PostFocus()};
}

PostPage page(int n, PostLayoutKind layout = PostLayoutKind::fill)
{
    return PostPage({item(n)}, layout);
}

// Builds one page with the items 0 to count - 1. Background, span, alternative text and tag are
// set to recognisable values so that a layout change reveals which of them it carries along.
PostPage pageOf(int count, PostLayoutKind layout = PostLayoutKind::fill)
{
    QList<PostItem> items;
    for (int i = 0; i < count; ++i)
        items << item(i);
    return PostPage(items, layout, PostBackground::sand, 0, 2, QStringLiteral("Alt"),
                    {PostUserTag(QStringLiteral("kai"), 0.1, 0.2)});
}

// Posts made with the default ID count as the same post, so a merge test must give one of the two
// another ID. Pages are numbered from 0.
Assignment postWith(int pages, const char* id = "0F8FAD5B-D9CB-469F-A165-70867728950E")
{
    Assignment a(uuid(id), QStringLiteral("Gipfel"), AssignmentFormat::carousel, utc(2026, 3, 1));
    for (int i = 0; i < pages; ++i)
        a.postPages << page(i);
    // Must follow the adding of pages, because the format depends on them: a post with a single
    // page becomes a photo although it was constructed as a carousel.
    a.fitPostFormat();
    return a;
}

// Runs the work and expects exactly this refusal, comparing both the error value and its sentence.
// An exception of another type is not caught here and fails the test through the framework.
void expectRefusal(const std::function<void()>& work, const PostEditError& expected, const char* sentence)
{
    try {
        work();
        // Reached only when nothing was thrown. It records the failure without ending the test, so
        // the remaining cases still run.
        ADD_FAILURE() << "no refusal, expected: " << sentence;
    } catch (const PostEditError& error) {
        EXPECT_EQ(error, expected);
        EXPECT_EQ(error.message(), QString::fromUtf8(sentence));
    }
}

} // namespace

TEST(PostEdit, SplitRefusals)
{
    const QUuid newID = uuid("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
    Assignment released = postWith(3);
    // The ready state is an active one, which is what blocks the split.
    released.release =
        PostRelease{QUuid::createUuid(), QStringLiteral("a"), utc(2026, 3, 2), PostJobState::ready, {}, {}, {}};
    // Page numbers start at 0. Those outside the post are ignored, so {7, 9, -1} on three pages
    // counts as an empty selection. Repeats count once, so {2, 0, 1, 1} is all three pages and
    // would leave none behind.
    const struct {
        const char* name;
        Assignment post;
        QList<qint64> pages;
        PostEditError error;
        const char* sentence;
    } cases[] = {
        {"out of range",
         postWith(3),
         {7, 9, -1},
         PostEditError::emptySelection(),
         "Wähl erst die Seiten, die ein eigener Post werden."},
        {"nothing chosen",
         postWith(3),
         {},
         PostEditError::emptySelection(),
         "Wähl erst die Seiten, die ein eigener Post werden."},
        {"every page",
         postWith(3),
         {2, 0, 1, 1},
         PostEditError::nothingLeft(),
         "Mindestens eine Seite bleibt im Post."},
        {"released",
         released,
         {1},
         PostEditError::released(QStringLiteral("Gipfel")),
         "„Gipfel“ ist freigegeben. Nimm erst die Freigabe zurück."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal([&] { PostEdit::split(c.post, c.pages, newID, utc(2026, 3, 5)); }, c.error, c.sentence);
    }
}

TEST(PostEdit, SplitMovesTheChosenPagesToANewPost)
{
    // Fills in many fields with values that differ from a new post's, so that the comparison shows
    // which ones the split copies, resets or leaves behind.
    Assignment a = postWith(4);
    a.status = AssignmentStatus::review;
    a.platform = Platform::instagram;
    a.brandID = uuid("16FD2706-8BAF-433B-82EB-8C7FADA847DA");
    a.projectID = uuid("9B2D4F6A-1C3E-4A5B-8D7F-0E1F2A3B4C5D");
    a.caption = QStringLiteral("Text");
    a.setPillar(QStringLiteral("Reisen"));
    a.setClient(QStringLiteral("Alpenverein"));
    a.postOptions = PostOptions(QStringLiteral("Wien"), {QStringLiteral("lena")}, PostAspect::square);
    a.postAt = utc(2026, 3, 12, 7, 30);
    a.steps << AssignmentStep(QUuid::createUuid(), QStringLiteral("S"));
    // A withdrawn release is no longer active and so does not stop the split. It stays with the
    // kept post and is not passed to the new one.
    a.release =
        PostRelease{QUuid::createUuid(), QStringLiteral("a"), utc(2026, 3, 2), PostJobState::withdrawn, {}, {}, {}};

    const QUuid newID = uuid("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
    // Page 2 is named twice but moved once, and the selection's order does not matter: the new
    // post gets pages 0 and 2 in their original order, and the kept post has 1 and 3.
    const auto [kept, created] = PostEdit::split(a, {2, 0, 2}, newID, utc(2026, 3, 5));
    // Starting from a full copy proves that the kept post changes in nothing but its pages.
    Assignment expectedKept = a;
    expectedKept.postPages = {a.postPages[1], a.postPages[3]};
    EXPECT_EQ(kept, expectedKept);

    Assignment expected(newID, QStringLiteral("Gipfel · Teil 2"), AssignmentFormat::carousel, utc(2026, 3, 5));
    // The new post starts as planned even though the source is in review, and it takes the
    // creation time passed to the call. The source's steps and client are not copied.
    expected.status = AssignmentStatus::planned;
    expected.platform = a.platform;
    expected.brandID = a.brandID;
    expected.projectID = a.projectID;
    expected.caption = a.caption;
    expected.setPillar(QStringLiteral("Reisen"));
    expected.postOptions = a.postOptions;
    // The new post is scheduled one day after the source at the same time of day: 12 March 7:30
    // becomes 13 March 7:30.
    expected.postAt = utc(2026, 3, 13, 7, 30);
    expected.postPages = {a.postPages[0], a.postPages[2]};
    EXPECT_EQ(created, expected);
    EXPECT_FALSE(created.client() || created.release);

    // A carousel of two split 1 + 1 gives two photos; no post time stays none.
    const auto halves = PostEdit::split(postWith(2), {1}, newID, utc(2026, 3, 5));
    EXPECT_EQ(halves.kept.format, AssignmentFormat::photo);
    EXPECT_EQ(halves.newPost.format, AssignmentFormat::photo);
    EXPECT_FALSE(halves.newPost.postAt);
}

// Several refusals can apply to one pair, so the order of the checks decides which sentence the
// user sees. The cases run from the first check to the last.
TEST(PostEdit, MergeChecksInOrder)
{
    const char* otherID = "886313E1-3B8A-5372-9B90-0C9AEE199E5D";
    Assignment reel = postWith(1);
    // Set after postWith, whose format fitting has already run by then.
    reel.format = AssignmentFormat::reel;
    Assignment releasedA = postWith(1);
    releasedA.title = QStringLiteral("A");
    releasedA.release =
        PostRelease{QUuid::createUuid(), QStringLiteral("a"), utc(2026, 3, 2), PostJobState::running, {}, {}, {}};
    // Copying before the ID and title change gives B the same running release as A, so the title
    // in the error tells which post was reported.
    Assignment releasedB = releasedA;
    releasedB.id = uuid(otherID);
    releasedB.title = QStringLiteral("B");
    Assignment branded = postWith(1, otherID);
    branded.brandID = QUuid::createUuid();
    Assignment panorama = postWith(4, otherID);
    // A panorama counts as many slides as its span. With span 3 in place of one page, the four
    // pages make 3 + 3 = 6 slides.
    panorama.postPages[0] = PostPage({item(9)}, PostLayoutKind::panorama, PostBackground::white, 0, 3);

    // The reel merged with itself breaks two rules and is reported as the same post. With two
    // released posts the first argument is named. A post with a brand and one without count as
    // different brands. The panorama case has only nine pages, but 5 + 6 = 11 slides.
    const struct {
        const char* name;
        Assignment a;
        Assignment b;
        PostEditError error;
        const char* sentence;
    } cases[] = {
        {"a reel with itself", reel, reel, PostEditError::samePost(),
         "Ein Post lässt sich nicht mit sich selbst zusammenlegen."},
        {"reel", postWith(1, otherID), reel, PostEditError::reel(),
         "Ein Reel ist ein Video für sich und lässt sich nicht zusammenlegen."},
        {"both released", releasedA, releasedB, PostEditError::released(QStringLiteral("A")),
         "„A“ ist freigegeben. Nimm erst die Freigabe zurück."},
        {"other released", postWith(1), releasedB, PostEditError::released(QStringLiteral("B")),
         "„B“ ist freigegeben. Nimm erst die Freigabe zurück."},
        {"brand and none", postWith(1), branded, PostEditError::otherBrand(),
         "Die beiden Posts gehören zu verschiedenen Marken."},
        {"6 + 5", postWith(6), postWith(5, otherID), PostEditError::tooManyPages(11),
         "Zusammen wären es 11 Seiten, Instagram erlaubt 10."},
        {"panorama counts its span", postWith(5), panorama, PostEditError::tooManyPages(11),
         "Zusammen wären es 11 Seiten, Instagram erlaubt 10."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal([&] { PostEdit::merge(c.a, c.b, utc(2026, 3, 5)); }, c.error, c.sentence);
    }
    // Exactly ten slides is still allowed, so the limit refuses only what goes above it.
    EXPECT_EQ(PostEdit::merge(postWith(6), postWith(4, otherID), utc(2026, 3, 5)).merged.postSlideCount(), 10);
}

TEST(PostEdit, MergeJoinsPagesCaptionAndOptions)
{
    const char* otherID = "886313E1-3B8A-5372-9B90-0C9AEE199E5D";
    Assignment a = postWith(1);
    // A caption of nothing but white space counts as empty, so the merged post takes the caption
    // of B.
    a.caption = QStringLiteral(" \n\t");
    a.postAt = utc(2026, 3, 12);
    Assignment b = postWith(2, otherID);
    b.caption = QStringLiteral("Von B");
    b.postOptions = PostOptions(std::nullopt, {QStringLiteral("@Kai"), QStringLiteral("lena")}, PostAspect::landscape);

    // The first post is the target: it keeps its ID and post time, and the pages of the second are
    // appended after its own.
    const auto [merged, removed] = PostEdit::merge(a, b, utc(2026, 3, 5));
    EXPECT_EQ(merged.id, a.id);
    EXPECT_EQ(merged.postAt, a.postAt);
    EXPECT_EQ(merged.postPages, (QList<PostPage>{a.postPages[0], b.postPages[0], b.postPages[1]}));
    EXPECT_EQ(merged.caption, QStringLiteral("Von B"));
    // A has no options of its own, so those of B are taken over whole, including the aspect.
    EXPECT_EQ(merged.postOptions,
              PostOptions(std::nullopt, {QStringLiteral("kai"), QStringLiteral("lena")}, PostAspect::landscape));
    // A was a photo with one page; with three pages the merged post has been fitted to a carousel.
    EXPECT_EQ(merged.format, AssignmentFormat::carousel);
    // The second post is returned with its content intact and only marked as deleted at the time
    // passed in, so the caller has both results to store.
    Assignment expectedRemoved = b;
    expectedRemoved.deletedAt = utc(2026, 3, 5);
    EXPECT_EQ(removed, expectedRemoved);

    // Options of both: the base keeps its aspect and a real place, the
    // collaborators join; a blank place gives way to the other one.
    const struct {
        // In the last row the blank place of the first post survives, because the second has none
        // to offer. The result is "\n", not an empty optional.
        std::optional<QString> placeA;
        std::optional<QString> placeB;
        std::optional<QString> place;
    } places[] = {{QStringLiteral("Wien"), QStringLiteral("Graz"), QStringLiteral("Wien")},
                  {QStringLiteral("  "), QStringLiteral("Graz"), QStringLiteral("Graz")},
                  {std::nullopt, std::nullopt, std::nullopt},
                  {QStringLiteral("\n"), std::nullopt, QStringLiteral("\n")}};
    for (const auto& p : places) {
        Assignment first = postWith(1);
        first.caption = QStringLiteral("Eigener Text");
        first.postOptions = PostOptions(p.placeA, {QStringLiteral("lena")}, PostAspect::square);
        Assignment second = postWith(1, otherID);
        second.caption = QStringLiteral("Fremd");
        // "Lena" normalises to the name already present, so the join gives lena and kai, with the
        // target's names first.
        second.postOptions =
            PostOptions(p.placeB, {QStringLiteral("Lena"), QStringLiteral("kai")}, PostAspect::landscape);
        const Assignment joined = PostEdit::merge(first, second, utc(2026, 3, 5)).merged;
        EXPECT_EQ(joined.caption, QStringLiteral("Eigener Text"));
        EXPECT_EQ(joined.postOptions,
                  PostOptions(p.place, {QStringLiteral("lena"), QStringLiteral("kai")}, PostAspect::square))
            << p.placeA.value_or(QStringLiteral("-")).toStdString();
    }
    // Without options on the other post, the target's stay as they are.
    Assignment first = postWith(1);
    first.postOptions = PostOptions(QStringLiteral("Wien"), {}, PostAspect::square);
    EXPECT_EQ(PostEdit::merge(first, postWith(1, otherID), utc(2026, 3, 5)).merged.postOptions, first.postOptions);
}

// The first page takes the requested layout even when it is not full. Further full pages repeat
// it, and a remainder that does not fill one goes on a fill page: seven images in a grid give 4 +
// 3. Panorama is the exception and is not repeated, so its second image lands on a fill page.
TEST(PostEdit, LayoutOfOnePageMovesSurplusImages)
{
    using L = PostLayoutKind;
    const struct {
        const char* name;
        L layout;
        int images;
        QList<std::pair<L, int>> pages;
    } cases[] = {
        {"grid of seven", L::grid, 7, {{L::grid, 4}, {L::fill, 3}}},
        {"stacked of five", L::stacked, 5, {{L::stacked, 2}, {L::stacked, 2}, {L::fill, 1}}},
        {"framed of three", L::framed, 3, {{L::framed, 1}, {L::framed, 1}, {L::framed, 1}}},
        {"panorama of two", L::panorama, 2, {{L::panorama, 1}, {L::fill, 1}}},
        {"grid of two", L::grid, 2, {{L::grid, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PostPage source = pageOf(c.images);
        // The neighbours have item numbers of their own, so the test notices if a layout change
        // touches or moves them while pages are inserted between them.
        const QList<PostPage> before{page(100), source, page(101)};
        const QList<PostPage> result = PostEdit::setLayout(c.layout, 1, before);
        ASSERT_EQ(result.size(), c.pages.size() + 2);
        EXPECT_EQ(result.first(), before.first());
        EXPECT_EQ(result.last(), before.last());
        // The margin follows the requested layout, not the layout each page ends up with: the fill
        // page left over from a grid also gets 0.03, while framed and panorama give 0.
        const double margin = imageCount(c.layout) > 1 ? 0.03 : 0;
        // Position of the next image not yet placed. For the grid of seven the pages take items 0
        // to 3 and then 4 to 6, so no image may be lost, repeated or reordered.
        qsizetype next = 0;
        for (qsizetype i = 0; i < c.pages.size(); ++i) {
            const PostPage& got = result[i + 1];
            PostPage expected(source.items.mid(next, c.pages[i].second), c.pages[i].first, PostBackground::sand, margin,
                              2);
            // Alternative text and user tags stay with the first page only, whereas background and
            // span are carried to each page the source is divided into.
            if (i == 0) {
                expected.altText = source.altText;
                expected.userTags = source.userTags;
            }
            EXPECT_EQ(got, expected) << "page " << i;
            next += c.pages[i].second;
        }
    }
    // With two pages the valid indexes are 0 and 1. One below, one above and far beyond all return
    // the list unchanged instead of throwing.
    const QList<PostPage> pages{page(1), page(2)};
    for (qint64 invalid : {-1, 2, 99})
        EXPECT_EQ(PostEdit::setLayout(PostLayoutKind::grid, invalid, pages), pages);
}

// Changing all pages skips those with several images, so nothing has to be split, and also skips a
// panorama even though it holds one image. The number and order of pages stay the same.
TEST(PostEdit, LayoutForAllChangesOnlySingleImagePages)
{
    const QList<PostPage> pages{page(1, PostLayoutKind::fill), pageOf(3, PostLayoutKind::stacked),
                                page(3, PostLayoutKind::framed), page(4, PostLayoutKind::panorama)};
    const QList<PostPage> result = PostEdit::setLayoutForAll(PostLayoutKind::grid, pages);
    EXPECT_EQ(result,
              (QList<PostPage>{pages[0].withLayout(PostLayoutKind::grid), pages[1],
                               pages[2].withLayout(PostLayoutKind::grid), pages[3]}));
    // The grid's margin is set even though the page holds a single image, since it depends on how
    // many images the layout has room for.
    EXPECT_EQ(result[0].margin(), 0.03);
    EXPECT_EQ(result[0].items.size(), 1);
    // Framed holds one image, so the same page gets no margin.
    EXPECT_EQ(PostEdit::setLayoutForAll(PostLayoutKind::framed, pages)[0].margin(), 0);
}

} // namespace kelvast::tasks
