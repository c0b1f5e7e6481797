// The post editor's panels over one session, played by a harness that
// stands for the editor: the session's pick and selection rules, the page
// strip's removal, reordering and counter, the inspector's layout,
// background and margin rules, the split and merge sheets and the export
// picker.

#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/PostEditor/PostEditorInspector.h"
#include "Quorvel/PostEditor/PostEditorPages.h"
#include "Quorvel/PostEditor/PostEditorSession.h"
#include "Quorvel/PostViews/PostEditorImages.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/GermanFormat.h"
#include "tasks/PostRelease.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvel::testing {
namespace {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::ExportRef;
using kelvast::tasks::PostBackground;
using kelvast::tasks::PostItem;
using kelvast::tasks::PostLayoutKind;
using kelvast::tasks::PostPage;

// The hash is built from the name, so equal names give equal refs and a test can name an export by
// its hash: "neu.jpg" becomes the path "Exporte/neu.jpg" with the hash "hash-neu.jpg". The result
// of make() is dereferenced unchecked, so the name has to form a valid relative path.
ExportRef panelsRef(const QString& name)
{
    return {QStringLiteral("root"), *kelvast::RelativePath::make(QStringLiteral("Exporte/") + name),
            QStringLiteral("hash-") + name};
}

// The image count is independent of the layout, so a page can be built with free places, such as a
// grid with one image. The tag keeps pages apart: two calls with the same arguments compare equal,
// which some tests avoid with distinct tags and the reordering test uses on purpose. The closing 2
// is the span, which makes a panorama take two slides.
PostPage panelsPage(PostLayoutKind layout, qsizetype images, const QString& tag = QStringLiteral("a"),
                    PostBackground background = PostBackground::white, double margin = 0)
{
    QList<PostItem> items;
    // Tag "s" with two images yields s0.jpg and s1.jpg.
    for (qsizetype i = 0; i < images; ++i)
        items.append(PostItem{panelsRef(tag + QString::number(i) + QStringLiteral(".jpg")), {}});
    return PostPage(items, layout, background, margin, 2);
}

// Each call draws a new id, so two posts built from the same arguments still differ. A test that
// expects no change has to compare with a copy of the same post, not with a second call. The
// planned time postAt is left unset here.
Assignment panelsPost(const QList<PostPage>& pages, AssignmentFormat format = AssignmentFormat::carousel)
{
    Assignment post(QUuid::createUuid(), QStringLiteral("Seeblick"), format,
                    QDateTime(QDate(2031, 5, 6), QTime(8, 0), QTimeZone::utc()));
    // Platform and status both matter to the merge sheet, which turns down a post for another
    // platform or one already posted. This base passes both checks, and a test then changes one
    // thing at a time.
    post.platform = kelvast::tasks::Platform::instagram;
    post.status = kelvast::tasks::AssignmentStatus::planned;
    post.postPages = pages;
    return post;
}

/// Plays the editor: the stored post, one session, the editor's images.
struct PanelsHarness {
    // The session gets a function that reads stored through this, so a harness must stay where it
    // was built; a copied or moved one would leave the session reading the old object.
    explicit PanelsHarness(const std::optional<Assignment>& post)
        : stored(post), session([this] { return stored; }), images(1600)
    {
        // Loading makes the working copy from the stored post. With std::nullopt there is nothing
        // to copy and the session stays without a draft.
        session.load();
    }
    // Declared before the session, so it is built first and destroyed last, and the session's
    // reader function never meets a dead member.
    std::optional<Assignment> stored;
    PostEditorSession session;
    PostEditorImages images;

    // Returns a copy, so a snapshot taken before an edit keeps its old content. It dereferences
    // the optional and therefore needs a working copy; tests on an empty harness ask
    // session.draft() instead.
    Assignment draft() const { return *session.draft(); }
};

// Only the state differs between releases in a way the tests look at; the job id is random and the
// time fixed.
kelvast::tasks::PostRelease panelsRelease(kelvast::tasks::PostJobState state)
{
    kelvast::tasks::PostRelease release;
    release.jobID = QUuid::createUuid();
    release.at = QDateTime(QDate(2031, 5, 1), QTime(8, 0), QTimeZone::utc());
    release.state = state;
    return release;
}

// ---------------------------------------------------------------------------
// The session

TEST(PostEditorPanelsSession, PickPutsTheExportWhereTheTargetSays)
{
    // Each row gives the post before the pick, the target and the whole result. Pages, format and
    // selection are compared together, so a row also proves what must stay untouched.
    struct Case {
        const char* name;
        QList<PostPage> pages;
        AssignmentFormat format;
        qint64 selection;
        PickTarget target;
        QList<PostPage> expected;
        AssignmentFormat expectedFormat;
        qint64 expectedSelection;
    };
    const ExportRef picked = panelsRef(QStringLiteral("neu.jpg"));
    // A picked image starts with its focus in the middle, whatever the image it replaces had.
    const PostItem centred{picked, kelvast::tasks::PostFocus(0.5, 0.5)};
    // Grid and framed differ in what a new page inherits. Both hand on background and margin, but
    // a grid needs several images, so the new one-image page falls back to fill, while framed fits
    // one image and is kept.
    PostPage grid = panelsPage(PostLayoutKind::grid, 4, QStringLiteral("g"), PostBackground::sand, 0.04);
    PostPage framed = panelsPage(PostLayoutKind::framed, 1, QStringLiteral("f"), PostBackground::black, 0.02);
    PostPage offCentre = panelsPage(PostLayoutKind::stacked, 2, QStringLiteral("s"));
    // A focus far from the middle makes a reset visible: the replacing row must lose 0.1/0.9,
    // while the appending row must keep it on the first image.
    offCentre.items[0].focus = kelvast::tasks::PostFocus(0.1, 0.9);
    PostPage replaced = offCentre;
    replaced.items[0] = centred;
    PostPage appended = offCentre;
    appended.items.append(centred);
    const QList<Case> cases{
        {"grid page gives a fill page with its background and margin",
         {grid},
         AssignmentFormat::photo,
         0,
         PickTarget::newPage(),
         {grid, PostPage({centred}, PostLayoutKind::fill, PostBackground::sand, 0.04, 2)},
         AssignmentFormat::carousel,
         1},
        {"framed page passes its layout on",
         {framed},
         AssignmentFormat::photo,
         0,
         PickTarget::newPage(),
         {framed, PostPage({centred}, PostLayoutKind::framed, PostBackground::black, 0.02, 2)},
         AssignmentFormat::carousel,
         1},
        {"empty post gets a white fill page and becomes a photo",
         {},
         AssignmentFormat::carousel,
         0,
         PickTarget::newPage(),
         {PostPage({centred}, PostLayoutKind::fill, PostBackground::white, 0, 2)},
         AssignmentFormat::photo,
         0},
        {"slot index equal to the count appends",
         {offCentre},
         AssignmentFormat::photo,
         0,
         PickTarget::imageSlot(0, 2),
         {appended},
         AssignmentFormat::photo,
         0},
        {"smaller slot index replaces and recentres",
         {offCentre},
         AssignmentFormat::photo,
         0,
         PickTarget::imageSlot(0, 0),
         {replaced},
         AssignmentFormat::photo,
         0},
        {"page out of range changes nothing",
         {offCentre},
         AssignmentFormat::photo,
         0,
         PickTarget::imageSlot(1, 0),
         {offCentre},
         AssignmentFormat::photo,
         0},
        {"negative page changes nothing",
         {offCentre},
         AssignmentFormat::photo,
         0,
         PickTarget::imageSlot(-1, 0),
         {offCentre},
         AssignmentFormat::photo,
         0},
        {"a reel is never refitted",
         {framed},
         AssignmentFormat::reel,
         0,
         PickTarget::newPage(),
         {framed, PostPage({centred}, PostLayoutKind::framed, PostBackground::black, 0.02, 2)},
         AssignmentFormat::reel,
         1},
    };
    // A fresh harness per row keeps one pick from leaking into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelsHarness harness(panelsPost(c.pages, c.format));
        harness.session.setSelection(c.selection);
        harness.session.pick(picked, c.target);
        EXPECT_EQ(harness.draft().postPages, c.expected);
        // The format follows the page count for photos and carousels: one page gives a photo, two
        // give a carousel, in both directions. The reel row ends with two pages and still stays a
        // reel.
        EXPECT_EQ(harness.draft().format, c.expectedFormat);
        // A new page becomes the selected one, so in a post of one page the selection goes from 0
        // to 1. Filling or replacing an image slot leaves it alone.
        EXPECT_EQ(harness.session.selection(), c.expectedSelection);
    }
}

// The session has to stay usable with no stored post. Writes must not create a draft, and reads
// must return blank values rather than fail.
TEST(PostEditorPanelsSession, WithoutAWorkingCopyPickDoesNothingAndThePostFallsBack)
{
    PanelsHarness harness(std::nullopt);
    EXPECT_FALSE(harness.session.draft());
    harness.session.pick(panelsRef(QStringLiteral("x.jpg")), PickTarget::newPage());
    EXPECT_FALSE(harness.session.draft());
    // post() cannot return nothing, so without a draft it yields an assignment with no pages and
    // an empty title.
    EXPECT_TRUE(harness.session.post().postPages.isEmpty());
    EXPECT_TRUE(harness.session.post().title.isEmpty());
    // A page write without a working copy is ignored; the blank page is fill on white.
    harness.session.setPage(panelsPage(PostLayoutKind::grid, 1));
    EXPECT_FALSE(harness.session.draft());
    EXPECT_EQ(harness.session.page(), PostPage({}, PostLayoutKind::fill, PostBackground::white, 0, 2));
}

// A tag belongs to an image on the page being shown, so it may not outlive a change of page. The
// second half checks writes when the selection points past the last page.
TEST(PostEditorPanelsSession, ANewSelectionClearsTheTagAndPageWritesStayInside)
{
    PanelsHarness harness(panelsPost({panelsPage(PostLayoutKind::fill, 1), panelsPage(PostLayoutKind::fill, 1, "b")}));
    int notices = 0;
    QObject::connect(&harness.session, &PostEditorSession::changed, [&] { ++notices; });
    harness.session.setSelectedTag(2);
    harness.session.setSelection(1);
    EXPECT_FALSE(harness.session.selectedTag());
    // One notice for the tag and one for the selection. Clearing the tag is part of the selection
    // change and sends no third notice.
    EXPECT_EQ(notices, 2);
    // An index beyond the two pages is accepted but resolves to no page. setPage() must then drop
    // the write rather than append or hit a neighbour.
    harness.session.setSelection(5);
    EXPECT_FALSE(harness.session.currentPage());
    const Assignment before = harness.draft();
    harness.session.setPage(panelsPage(PostLayoutKind::grid, 4));
    EXPECT_EQ(harness.draft(), before);
    // The ids carry page and image index, both zero-based, so two different slots get different
    // ids.
    EXPECT_EQ(PickTarget::imageSlot(2, 3).id(), QStringLiteral("slot-2-3"));
    EXPECT_EQ(PickTarget::newPage().id(), QStringLiteral("page"));
}

TEST(PostEditorPanelsSession, LockedFollowsTheStoredPost)
{
    using kelvast::tasks::PostJobState;
    // Running through the full list of states ties the lock to isActive(), so a state added there
    // is covered without touching this test.
    for (PostJobState state : kelvast::tasks::allPostJobStates) {
        Assignment post = panelsPost({panelsPage(PostLayoutKind::fill, 1)});
        post.release = panelsRelease(state);
        PanelsHarness harness(post);
        // The state is printed as a number on failure, since the loop has no trace of its own.
        EXPECT_EQ(harness.session.locked(), kelvast::tasks::isActive(state)) << int(state);
    }
    // A posted post is locked by its status alone; it carries no release here. With no post at all
    // there is nothing to lock.
    Assignment posted = panelsPost({panelsPage(PostLayoutKind::fill, 1)});
    posted.status = kelvast::tasks::AssignmentStatus::posted;
    EXPECT_TRUE(PanelsHarness(posted).session.locked());
    EXPECT_FALSE(PanelsHarness(std::nullopt).session.locked());
}

// ---------------------------------------------------------------------------
// The page strip

TEST(PostEditorPanelsStrip, OnePageCannotBeSplitOrRemoved)
{
    // Splitting and removing both have to leave a page behind, so a single page permits neither.
    // Merging only adds pages and stays possible.
    PanelsHarness harness(panelsPost({panelsPage(PostLayoutKind::fill, 1)}, AssignmentFormat::photo));
    PostEditorPages strip(&harness.session, &harness.images);
    EXPECT_FALSE(strip.splitLink()->isEnabled());
    EXPECT_TRUE(strip.mergeLink()->isEnabled());
    EXPECT_FALSE(strip.canRemove());
    // sendEvent() delivers at once and does not take ownership, so the event may live on the
    // stack, and the result can be checked on the next line. The key must be refused as well, not
    // just the link.
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(strip.list(), &del);
    EXPECT_EQ(harness.draft().postPages.size(), 1);
    EXPECT_EQ(strip.counter()->text(), QStringLiteral("1 von 10"));
}

// Four separate posts, because each removal changes the state the next check would start from.
TEST(PostEditorPanelsStrip, RemovalKeepsOnePageAndAValidSelection)
{
    const PostPage a = panelsPage(PostLayoutKind::fill, 1, "a");
    const PostPage b = panelsPage(PostLayoutKind::fill, 1, "b");
    const PostPage c = panelsPage(PostLayoutKind::fill, 1, "c");
    {
        PanelsHarness harness(panelsPost({a, b, c}));
        PostEditorPages strip(&harness.session, &harness.images);
        // Removing all pages is refused as a whole. It does not remove two and keep one, so the
        // post is unchanged for the next call.
        strip.removePages({0, 1, 2});
        EXPECT_EQ(harness.draft().postPages, (QList<PostPage>{a, b, c}));
        // The indices refer to the list before the removal: taking 0 and 2 out of a, b, c leaves
        // b. With one page left the carousel turns into a photo.
        strip.removePages({0, 2});
        EXPECT_EQ(harness.draft().postPages, QList<PostPage>{b});
        EXPECT_EQ(harness.draft().format, AssignmentFormat::photo);
        EXPECT_EQ(harness.session.selection(), 0);
    }
    {
        // The selected last page goes: the new last page is selected.
        PanelsHarness harness(panelsPost({a, b, c}));
        PostEditorPages strip(&harness.session, &harness.images);
        // The strip exists before the selection changes, so the Delete key works on the right page
        // only if the list follows the session.
        harness.session.setSelection(2);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QCoreApplication::sendEvent(strip.list(), &del);
        EXPECT_EQ(harness.draft().postPages, (QList<PostPage>{a, b}));
        // Index 2 is gone after the removal and is pulled back to 1, the last valid one. List and
        // session have to agree on it.
        EXPECT_EQ(harness.session.selection(), 1);
        EXPECT_EQ(strip.list()->count(), 2);
        EXPECT_EQ(strip.list()->currentRow(), 1);
    }
    {
        // A page before the selected one goes: the position stays.
        PanelsHarness harness(panelsPost({a, b, c}));
        PostEditorPages strip(&harness.session, &harness.images);
        harness.session.setSelection(1);
        strip.removePages({0});
        // The selection keeps its index, not its page: b was selected at 1, and once a is gone
        // index 1 holds c.
        EXPECT_EQ(harness.session.selection(), 1);
        EXPECT_EQ(harness.session.currentPage(), c);
    }
    {
        // Another format keeps its format down to one slide.
        PanelsHarness harness(panelsPost({a, b}, AssignmentFormat::story));
        PostEditorPages strip(&harness.session, &harness.images);
        // Going down to one slide turns a carousel into a photo, as above, but a story must not be
        // converted.
        strip.removePages({1});
        EXPECT_EQ(harness.draft().format, AssignmentFormat::story);
    }
}

// Unlike removal, a move follows the selected page to its new index.
TEST(PostEditorPanelsStrip, ReorderingKeepsTheSelectedPage)
{
    const PostPage a = panelsPage(PostLayoutKind::fill, 1, "a");
    const PostPage b = panelsPage(PostLayoutKind::stacked, 2, "b");
    const PostPage c = panelsPage(PostLayoutKind::fill, 1, "c");
    PanelsHarness harness(panelsPost({a, b, c}));
    PostEditorPages strip(&harness.session, &harness.images);
    harness.session.setSelection(1);
    // The target is an insertion point counted before the move, so 3 means after the last of three
    // pages. a goes from the front to the end, and the selected b slides from 1 to 0.
    strip.movePages({0}, 3);
    EXPECT_EQ(harness.draft().postPages, (QList<PostPage>{b, c, a}));
    EXPECT_EQ(harness.session.selection(), 0);
    // Moving a back to the front restores the first order, and b returns to index 1.
    strip.movePages({2}, 0);
    EXPECT_EQ(harness.draft().postPages, (QList<PostPage>{a, b, c}));
    EXPECT_EQ(harness.session.selection(), 1);

    // Equal pages: the first of them becomes selected.
    PanelsHarness twins(panelsPost({a, b, a}));
    PostEditorPages twinStrip(&twins.session, &twins.images);
    twins.session.setSelection(2);
    twinStrip.movePages({1}, 0);
    EXPECT_EQ(twins.draft().postPages, (QList<PostPage>{b, a, a}));
    EXPECT_EQ(twins.session.selection(), 1);
}

// The limit counts slides, not pages: eight single pages plus a panorama over two slides make ten,
// although the strip has nine rows.
TEST(PostEditorPanelsStrip, TenSlidesFillThePost)
{
    QList<PostPage> pages;
    for (int i = 0; i < 8; ++i)
        pages.append(panelsPage(PostLayoutKind::fill, 1, QString::number(i)));
    pages.append(panelsPage(PostLayoutKind::panorama, 1, "p"));
    PanelsHarness harness(panelsPost(pages));
    PostEditorPages strip(&harness.session, &harness.images);
    EXPECT_EQ(strip.counter()->text(), QStringLiteral("10 von 10"));
    EXPECT_FALSE(strip.addButton()->isEnabled());
    // The panorama preview is narrower than that of a single page, so both widths are pinned.
    EXPECT_EQ(PostEditorPages::previewWidth(pages.last()), 52);
    EXPECT_EQ(PostEditorPages::previewWidth(pages.first()), 80);
    // The row index is zero-based and the label counts from one, hence row 4 reads "Seite 5".
    EXPECT_EQ(PostEditorPages::rowLabel(4, PostLayoutKind::grid), QStringLiteral("Seite 5, Raster 2 × 2"));
    saveGrab(&strip, QStringLiteral("PostEditorPages-ten-slides"), QSize(176, 640));
}

TEST(PostEditorPanelsStrip, ALockedPostChangesNothing)
{
    const PostPage a = panelsPage(PostLayoutKind::fill, 1, "a");
    const PostPage b = panelsPage(PostLayoutKind::fill, 1, "b");
    // Two pages, so that splitting and removing would be allowed if the post were not locked. That
    // makes the lock the only cause of the disabled controls.
    Assignment post = panelsPost({a, b});
    post.release = panelsRelease(kelvast::tasks::PostJobState::running);
    PanelsHarness harness(post);
    PostEditorPages strip(&harness.session, &harness.images);
    EXPECT_FALSE(strip.splitLink()->isEnabled());
    EXPECT_FALSE(strip.mergeLink()->isEnabled());
    EXPECT_FALSE(strip.addButton()->isEnabled());
    EXPECT_FALSE(strip.canRemove());
    // Drag and drop reorders pages without any button, so it has to be switched off separately.
    EXPECT_EQ(strip.list()->dragDropMode(), QAbstractItemView::NoDragDrop);
    // Called directly, past the disabled controls: the methods have to check the lock themselves.
    strip.removePages({0});
    strip.movePages({0}, 2);
    EXPECT_EQ(harness.draft().postPages, (QList<PostPage>{a, b}));
}

// A list view can lose its current row when a click hits no item. The session must keep its page
// then, because the rest of the editor reads from it.
TEST(PostEditorPanelsStrip, AClickOnEmptySpaceKeepsTheSelection)
{
    PanelsHarness harness(
        panelsPost({panelsPage(PostLayoutKind::fill, 1, "a"), panelsPage(PostLayoutKind::fill, 1, "b")}));
    PostEditorPages strip(&harness.session, &harness.images);
    strip.resize(176, 600);
    // The list needs a real layout before visualItemRect() gives usable coordinates, so the strip
    // is shown and pending events are handled first.
    strip.show();
    QCoreApplication::processEvents();
    // Item views receive mouse events on their viewport, so the clicks go there and not to the
    // list itself.
    QTest::mouseClick(strip.list()->viewport(), Qt::LeftButton, {},
                      strip.list()->visualItemRect(strip.list()->item(1)).center());
    EXPECT_EQ(harness.session.selection(), 1);
    // This point lies below the two rows. Events are processed afterwards so that a delayed reset
    // of the row would show up too.
    QTest::mouseClick(strip.list()->viewport(), Qt::LeftButton, {}, QPoint(80, 580));
    QCoreApplication::processEvents();
    EXPECT_EQ(harness.session.selection(), 1);
    EXPECT_EQ(strip.list()->currentRow(), 1);
}

// With nothing to split, adding is the one way on. The strip only sends addRequested and leaves
// the rest to its owner, which is why the test counts signals.
TEST(PostEditorPanelsStrip, APostWithoutPagesOnlyAdds)
{
    PanelsHarness harness(panelsPost({}));
    PostEditorPages strip(&harness.session, &harness.images);
    int adds = 0;
    QObject::connect(&strip, &PostEditorPages::addRequested, [&] { ++adds; });
    EXPECT_EQ(strip.list()->count(), 0);
    EXPECT_EQ(strip.counter()->text(), QStringLiteral("0 von 10"));
    EXPECT_FALSE(strip.splitLink()->isEnabled());
    EXPECT_TRUE(strip.addButton()->isEnabled());
    strip.addButton()->click();
    EXPECT_EQ(adds, 1);
}

// ---------------------------------------------------------------------------
// The inspector

TEST(PostEditorPanelsInspector, TheImageTabsRulesForOnePageAndAllPages)
{
    // One page of each layout, with tags of their own so that no two are equal. Their order fixes
    // the indices used below: fill 0, framed 1, stacked 2, grid 3, panorama 4.
    const PostPage fill = panelsPage(PostLayoutKind::fill, 1, "f");
    const PostPage framed = panelsPage(PostLayoutKind::framed, 1, "r");
    const PostPage stacked = panelsPage(PostLayoutKind::stacked, 2, "s");
    const PostPage grid = panelsPage(PostLayoutKind::grid, 4, "g");
    const PostPage panorama = panelsPage(PostLayoutKind::panorama, 1, "p");
    const auto layouts = [](const Assignment& post) {
        QList<PostLayoutKind> found;
        for (const PostPage& page : post.postPages)
            found.append(page.layout);
        return found;
    };
    // act plays one user step on the inspector and check looks at the draft afterwards, so a row
    // can test pages that should have stayed as they were.
    struct Case {
        const char* name;
        bool applyToAll;
        qint64 selection;
        std::function<void(PostEditorInspector&)> act;
        std::function<void(const Assignment&)> check;
    };
    const QList<Case> cases{
        {"all pages, stacked selected, fill changes only that page", true, 2,
         [](PostEditorInspector& i) { i.chooseLayout(PostLayoutKind::fill); },
         [&](const Assignment& post) {
             // A fill page holds one image, so the stacked page with two becomes two fill pages.
             // The grid thereby moves from index 3 to 4, and mid(0, 5) leaves out the panorama
             // behind it. The framed page at 1 shows that the change is not spread when it starts
             // from a page with several images.
             EXPECT_EQ(layouts(post).mid(0, 5),
                       (QList<PostLayoutKind>{PostLayoutKind::fill, PostLayoutKind::framed, PostLayoutKind::fill,
                                              PostLayoutKind::fill, PostLayoutKind::grid}));
         }},
        {"all pages, filled selected, framed reaches every single-image page", true, 0,
         [](PostEditorInspector& i) { i.chooseLayout(PostLayoutKind::framed); },
         [&](const Assignment& post) {
             // The panorama also has a single image but keeps its layout. Only fill and framed
             // pages take part in the spreading.
             EXPECT_EQ(layouts(post),
                       (QList<PostLayoutKind>{PostLayoutKind::framed, PostLayoutKind::framed, PostLayoutKind::stacked,
                                              PostLayoutKind::grid, PostLayoutKind::panorama}));
         }},
        {"one page only: framed reaches the selected page", false, 0,
         [](PostEditorInspector& i) { i.chooseLayout(PostLayoutKind::framed); },
         [&](const Assignment& post) {
             // The list matches the row above since the page at index 1 is framed from the start;
             // here only the page at index 0 has changed.
             EXPECT_EQ(layouts(post),
                       (QList<PostLayoutKind>{PostLayoutKind::framed, PostLayoutKind::framed, PostLayoutKind::stacked,
                                              PostLayoutKind::grid, PostLayoutKind::panorama}));
             EXPECT_EQ(post.postPages.at(0).layout, PostLayoutKind::framed);
         }},
        {"all pages, a grid is never spread", true, 0,
         [](PostEditorInspector& i) { i.chooseLayout(PostLayoutKind::grid); },
         [&](const Assignment& post) {
             // The selected page may become a grid with three free places, but the other one-image
             // page stays framed even with all pages switched on.
             EXPECT_EQ(post.postPages.at(0).layout, PostLayoutKind::grid);
             EXPECT_EQ(post.postPages.at(1).layout, PostLayoutKind::framed);
         }},
        {"all pages, sand reaches every page", true, 0,
         [](PostEditorInspector& i) { i.chooseBackground(PostBackground::sand); },
         [&](const Assignment& post) {
             // Background has no such limit: pages with several images and the panorama take it as
             // well.
             for (const PostPage& page : post.postPages)
                 EXPECT_EQ(page.background, PostBackground::sand);
         }},
        {"one page, sand reaches the selected page only", false, 3,
         [](PostEditorInspector& i) { i.chooseBackground(PostBackground::sand); },
         [&](const Assignment& post) {
             EXPECT_EQ(post.postPages.at(3).background, PostBackground::sand);
             EXPECT_EQ(post.postPages.at(0).background, PostBackground::white);
         }},
        {"all pages, margin reaches every page", true, 0, [](PostEditorInspector& i) { i.moveMargin(5); },
         [&](const Assignment& post) {
             // The slider works in whole percent and the page stores a fraction, so 5 becomes
             // 0.05.
             for (const PostPage& page : post.postPages)
                 EXPECT_DOUBLE_EQ(page.margin(), 0.05);
         }},
        {"the margin stops at 15 %", false, 1, [](PostEditorInspector& i) { i.moveMargin(40); },
         [&](const Assignment& post) {
             // 40 is cut to 15 before it is stored, rather than being refused. Page 0 shows that
             // the margin stayed on the selected page.
             EXPECT_DOUBLE_EQ(post.postPages.at(1).margin(), 0.15);
             EXPECT_DOUBLE_EQ(post.postPages.at(0).margin(), 0);
         }},
        {"panorama over three slides counts three", true, 4, [](PostEditorInspector& i) { i.chooseSpan(3); },
         [&](const Assignment& post) {
             EXPECT_EQ(post.postPages.at(4).span(), 3);
             // Four pages of one slide each, grid and stacked included, plus three for the
             // panorama make 7.
             EXPECT_EQ(post.postSlideCount(), 7);
         }},
        {"selection past the pages writes nothing", false, 9,
         [](PostEditorInspector& i) {
             // Index 9 has no page among the five. All four setters run in one row, as each has to
             // leave the post alone.
             i.chooseLayout(PostLayoutKind::grid);
             i.chooseBackground(PostBackground::black);
             i.moveMargin(3);
             i.chooseSpan(3);
         },
         [&](const Assignment& post) {
             EXPECT_EQ(post.postPages, (QList<PostPage>{fill, framed, stacked, grid, panorama}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PanelsHarness harness(panelsPost({fill, framed, stacked, grid, panorama}));
        // Scope and selection are set before the inspector is built, so it starts from them and
        // needs no change notice.
        harness.session.setApplyToAll(c.applyToAll);
        harness.session.setSelection(c.selection);
        PostEditorInspector inspector(&harness.session, std::nullopt);
        c.act(inspector);
        c.check(harness.draft());
    }
}

// One session is stepped through its three pages and then past the end, so the checks also prove
// that the inspector follows the session after it was built.
TEST(PostEditorPanelsInspector, WhatTheImageTabShows)
{
    // Each page holds a single image. That leaves 3 of 4 places free in the grid, 1 of 2 in the
    // stacked page and none in the panorama.
    PanelsHarness harness(panelsPost({panelsPage(PostLayoutKind::grid, 1, "g"),
                                      panelsPage(PostLayoutKind::stacked, 1, "s", PostBackground::white, 0.026),
                                      panelsPage(PostLayoutKind::panorama, 1, "p")}));
    PostEditorInspector inspector(&harness.session, std::nullopt);
    // isHidden() is asked instead of isVisible(), because the inspector has not been shown and a
    // child of an unshown window is not visible in any case.
    EXPECT_FALSE(inspector.freeRow()->isHidden());
    EXPECT_EQ(inspector.freeNote()->text(), QStringLiteral("3 Plätze sind noch frei."));
    EXPECT_TRUE(inspector.spanRow()->isHidden());
    EXPECT_EQ(
        inspector.allPagesNote()->text(),
        QStringLiteral("Layout, Hintergrund und Rand gelten für alle Seiten. Seiten mit mehreren Bildern behalten "
                       "ihr Layout."));
    // Before this line the note speaks for all pages, so that is the session's starting scope.
    // From here it names the selected page, counted from one.
    harness.session.setApplyToAll(false);
    harness.session.setSelection(1);
    EXPECT_EQ(inspector.allPagesNote()->text(), QStringLiteral("Gilt nur für Seite 2."));
    EXPECT_EQ(inspector.freeNote()->text(), QStringLiteral("Ein Platz ist noch frei."));
    // The stored 0.026 is rounded for display only; label and slider both round to 3.
    EXPECT_EQ(inspector.marginLabel()->text(), QStringLiteral("3 %"));
    EXPECT_EQ(inspector.marginSlider()->value(), 3);
    EXPECT_EQ(inspector.marginSlider()->maximum(), 15);
    // The tile is looked up by its checked state, and the assertion stops the test before a null
    // pointer is used if none is checked.
    QAbstractButton* selected = nullptr;
    for (QAbstractButton* tile : inspector.layoutTiles())
        if (tile->isChecked())
            selected = tile;
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->accessibleName(), QStringLiteral("Zwei übereinander"));
    EXPECT_EQ(selected->toolTip(), QStringLiteral("Zwei Bilder übereinander."));
    harness.session.setSelection(2);
    EXPECT_FALSE(inspector.spanRow()->isHidden());
    EXPECT_TRUE(inspector.freeRow()->isHidden());
    saveGrab(&inspector, QStringLiteral("PostEditorInspector-panorama"), QSize(316, 760));
    // Three pages end at index 2, so 3 selects nothing and the page sections give way.
    harness.session.setSelection(3);
    EXPECT_TRUE(inspector.pageSections()->isHidden());

    EXPECT_EQ(PostEditorInspector::marginText(0.026), QStringLiteral("3 %"));
    // A half rounds up: 0.025 is 2.5 percent and reads 3.
    EXPECT_EQ(PostEditorInspector::marginText(0.025), QStringLiteral("3 %"));
    EXPECT_EQ(PostEditorInspector::marginText(0.15), QStringLiteral("15 %"));
    // A full page yields no note at all, rather than one that counts zero places.
    EXPECT_FALSE(PostEditorInspector::freePlacesNote(panelsPage(PostLayoutKind::stacked, 2)));
}

// A post may have no options yet. The switch then shows its first entry, and the first choice has
// to create them.
TEST(PostEditorPanelsInspector, SquareCreatesTheOptions)
{
    PanelsHarness harness(panelsPost({panelsPage(PostLayoutKind::fill, 1)}));
    PostEditorInspector inspector(&harness.session, std::nullopt);
    ASSERT_FALSE(harness.draft().postOptions);
    EXPECT_EQ(inspector.aspectSwitch()->selection(), 0);
    inspector.chooseAspect(kelvast::tasks::PostAspect::square);
    ASSERT_TRUE(harness.draft().postOptions);
    // Comparing the whole value shows that only the aspect was set and the other parts stayed
    // empty.
    EXPECT_EQ(*harness.draft().postOptions,
              kelvast::tasks::PostOptions(std::nullopt, {}, kelvast::tasks::PostAspect::square));
    EXPECT_EQ(inspector.aspectSwitch()->selection(), 1);
}

// A locked post can still be looked through: the tab switch works while the content is disabled.
TEST(PostEditorPanelsInspector, ALockedPostKeepsOnlyTheTabs)
{
    Assignment post = panelsPost({panelsPage(PostLayoutKind::fill, 1), panelsPage(PostLayoutKind::fill, 1, "b")});
    post.release = panelsRelease(kelvast::tasks::PostJobState::uploading);
    PanelsHarness harness(post);
    PostEditorInspector inspector(&harness.session, std::nullopt);
    EXPECT_TRUE(inspector.tabSwitch()->isEnabled());
    EXPECT_FALSE(inspector.content()->isEnabled());
    // The setters are called directly, so the lock has to hold in them and not only in the
    // disabled widgets. The draft is then compared as a whole.
    inspector.chooseLayout(PostLayoutKind::framed);
    inspector.chooseBackground(PostBackground::black);
    inspector.moveMargin(7);
    inspector.chooseAspect(kelvast::tasks::PostAspect::square);
    EXPECT_EQ(harness.draft(), post);
    harness.session.setTab(PostEditorTab::more);
    EXPECT_EQ(inspector.tabPages()->currentIndex(), 2);
    EXPECT_EQ(inspector.tabSwitch()->selection(), 2);
}

// ---------------------------------------------------------------------------
// The sheets

TEST(PostEditorPanelsSheets, SplitButtonFollowsTheChoice)
{
    const Assignment post =
        panelsPost({panelsPage(PostLayoutKind::fill, 1, "a"), panelsPage(PostLayoutKind::panorama, 1, "p"),
                    panelsPage(PostLayoutKind::fill, 1, "c")});
    // These outlive the sheet because they are declared before it; the sheet keeps the pointer and
    // a callback that writes to both locals.
    PostEditorImages images(1600);
    QSet<qint64> handed;
    int splits = 0;
    PostSplitSheet sheet(post, &images, [&](const QSet<qint64>& pages) {
        handed = pages;
        ++splits;
    });
    EXPECT_EQ(sheet.cells().size(), 3);
    EXPECT_EQ(sheet.confirmButton()->text(), QStringLiteral("Als eigenen Post"));
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    sheet.cells().at(1)->click();
    // The number counts chosen pages, not slides: the panorama covers two and still reads 1.
    EXPECT_EQ(sheet.confirmButton()->text(), QStringLiteral("1 als eigenen Post"));
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    // toggle() and a click on a cell change the same choice, so the two can be mixed.
    sheet.toggle(0);
    sheet.toggle(2);
    EXPECT_EQ(sheet.confirmButton()->text(), QStringLiteral("3 als eigenen Post"));
    // With all three chosen the old post would be left empty, so the button is disabled although
    // its text still gives the count. Taking one back enables it again.
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    sheet.cells().at(0)->click();
    EXPECT_TRUE(sheet.confirmButton()->isEnabled());
    EXPECT_FALSE(sheet.cells().at(0)->isChecked());
    saveGrab(&sheet, QStringLiteral("PostSplitSheet-two-chosen"), QSize(560, 460));
    sheet.confirmButton()->click();
    EXPECT_EQ(splits, 1);
    // The callback receives page indices of the post as it was given, zero-based.
    EXPECT_EQ(handed, (QSet<qint64>{1, 2}));
}

TEST(PostEditorPanelsSheets, MergeCandidatesAreTheOtherEditableSoloPostsOfTheBrand)
{
    using kelvast::tasks::PostJobState;
    const QUuid brand = QUuid::createUuid();
    Assignment post = panelsPost({panelsPage(PostLayoutKind::fill, 1)});
    post.brandID = brand;
    // Each candidate differs from the post only by id, title and images, so it is offered until a
    // row changes it.
    const auto other = [&](const char* title) {
        Assignment made = panelsPost({panelsPage(PostLayoutKind::fill, 1, QString::fromLatin1(title))});
        made.title = QString::fromLatin1(title);
        made.brandID = brand;
        return made;
    };
    // shape changes one property of an acceptable entry, so a rejected row points to exactly one
    // rule.
    struct Case {
        const char* title;
        std::function<void(AssignmentEntry&)> shape;
        bool offered;
    };
    // A failed or withdrawn release leaves a post editable, so both are offered, while a running
    // or published one rules it out.
    const QList<Case> cases{
        {"plain", [](AssignmentEntry&) {}, true},
        {"team", [](AssignmentEntry& e) { e.scope = AssignmentScope::team(QUuid::createUuid()); }, false},
        {"deleted", [](AssignmentEntry& e) { e.assignment.deletedAt = QDateTime::currentDateTimeUtc(); }, false},
        {"posted", [](AssignmentEntry& e) { e.assignment.status = kelvast::tasks::AssignmentStatus::posted; }, false},
        {"running", [](AssignmentEntry& e) { e.assignment.release = panelsRelease(PostJobState::running); }, false},
        {"published", [](AssignmentEntry& e) { e.assignment.release = panelsRelease(PostJobState::published); }, false},
        {"failed", [](AssignmentEntry& e) { e.assignment.release = panelsRelease(PostJobState::failed); }, true},
        {"withdrawn", [](AssignmentEntry& e) { e.assignment.release = panelsRelease(PostJobState::withdrawn); }, true},
        {"tiktok", [](AssignmentEntry& e) { e.assignment.platform = kelvast::tasks::Platform::tiktok; }, false},
        {"other brand", [](AssignmentEntry& e) { e.assignment.brandID = QUuid::createUuid(); }, false},
        {"no brand", [](AssignmentEntry& e) { e.assignment.brandID.reset(); }, false},
        {"no pages", [](AssignmentEntry& e) { e.assignment.postPages.clear(); }, false},
    };
    // The post itself comes first in the entries and would pass the other rules; it must not be
    // offered as its own partner.
    QList<AssignmentEntry> entries{AssignmentEntry{AssignmentScope::solo(), post}};
    QStringList expected;
    for (const Case& c : cases) {
        AssignmentEntry entry{AssignmentScope::solo(), other(c.title)};
        c.shape(entry);
        entries.append(entry);
        if (c.offered)
            expected.append(QString::fromLatin1(c.title));
    }
    QStringList found;
    for (const Assignment& candidate : PostMergeSheet::candidates(entries, post))
        found.append(candidate.title);
    // The lists are compared in order, so the candidates, all undated, also have to keep the order
    // of the entries.
    EXPECT_EQ(found, expected);

    // Without a brand: exactly the other editable posts without one.
    Assignment unbranded = post;
    unbranded.brandID.reset();
    QStringList withoutBrand;
    for (const Assignment& candidate : PostMergeSheet::candidates(entries, unbranded))
        withoutBrand.append(candidate.title);
    EXPECT_EQ(withoutBrand, QStringList{QStringLiteral("no brand")});
}

// Undated posts go last, since they have no time to compare by, and keep their order among
// themselves.
TEST(PostEditorPanelsSheets, SortCandidatesByPlannedTimeUndatedLast)
{
    const QDateTime monday(QDate(2031, 5, 5), QTime(9, 0), QTimeZone::utc());
    const auto planned = [](const char* title, std::optional<QDateTime> at) {
        Assignment made = panelsPost({});
        made.title = QString::fromLatin1(title);
        made.postAt = at;
        return made;
    };
    const auto titles = [](const QList<Assignment>& list) {
        QStringList found;
        for (const Assignment& a : list)
            found.append(a.title);
        return found;
    };
    EXPECT_EQ(titles(PostMergeSheet::sortCandidates(
                  {planned("Freitag", monday.addDays(4)), planned("Montag", monday), planned("ohne", std::nullopt)})),
              (QStringList{"Montag", "Freitag", "ohne"}));
    // "ohne 1" stood before the dated post and "ohne 2" after it. Both end up behind it, still in
    // that order.
    EXPECT_EQ(titles(PostMergeSheet::sortCandidates(
                  {planned("ohne 1", std::nullopt), planned("Montag", monday), planned("ohne 2", std::nullopt)})),
              (QStringList{"Montag", "ohne 1", "ohne 2"}));
    EXPECT_TRUE(PostMergeSheet::sortCandidates({}).isEmpty());
    EXPECT_EQ(titles(PostMergeSheet::sortCandidates({planned("eins", std::nullopt)})), QStringList{"eins"});
}

TEST(PostEditorPanelsSheets, MergeRowsTooManyTogetherAreDisabledWithTheSuffix)
{
    // The numbers sit on both sides of the limit: 6 + 5 = 11 pages is one too many, 6 + 4 = 10
    // just fits.
    const QDateTime friday(QDate(2031, 5, 9), QTime(14, 5), QTimeZone::utc());
    QList<PostPage> six;
    for (int i = 0; i < 6; ++i)
        six.append(panelsPage(PostLayoutKind::fill, 1, QString::number(i)));
    Assignment post = panelsPost(six);
    post.title = QStringLiteral("Gipfel");
    Assignment five = panelsPost(six.mid(0, 5));
    five.title = QStringLiteral("Fünf");
    five.postAt = friday;
    Assignment four = panelsPost(six.mid(0, 4));
    four.title = QStringLiteral("Vier");
    // A first page without images leaves the row nothing to show as a thumbnail, but the page
    // still counts towards the four.
    four.postPages[0].items.clear();
    QList<AssignmentEntry> entries{
        {AssignmentScope::solo(), post}, {AssignmentScope::solo(), five}, {AssignmentScope::solo(), four}};
    PostMergeSheet::Source source;
    source.entries = [&] { return entries; };
    int merges = 0;
    std::optional<Assignment> merged;
    PostMergeSheet sheet(source, post, std::nullopt, [&](const Assignment& other) {
        ++merges;
        merged = other;
    });
    // Two rows from three entries, as the post itself is left out. The dated candidate comes
    // first, the undated one second.
    ASSERT_EQ(sheet.rows().size(), 2);
    EXPECT_TRUE(sheet.emptyText()->isHidden());
    QAbstractButton* fiveRow = sheet.rows().at(0);
    QAbstractButton* fourRow = sheet.rows().at(1);
    EXPECT_FALSE(fiveRow->isEnabled());
    // The expected time goes through the same formatter with the time zone of a default
    // BrandProfile, so the text does not depend on where the test runs.
    EXPECT_EQ(fiveRow->findChild<QLabel*>(QStringLiteral("mergeDetail"))->text(),
              kelvast::GermanFormat::weekdayTime(friday, kelvast::tasks::BrandProfile().timeZone())
                  + QStringLiteral(" · 5 Seiten · zusammen über 10"));
    EXPECT_TRUE(fourRow->isEnabled());
    EXPECT_EQ(fourRow->findChild<QLabel*>(QStringLiteral("mergeDetail"))->text(),
              QStringLiteral("ohne Uhrzeit · 4 Seiten"));
    EXPECT_TRUE(fiveRow->findChild<ExportThumbnail*>());
    EXPECT_FALSE(fourRow->findChild<ExportThumbnail*>());
    saveGrab(&sheet, QStringLiteral("PostMergeSheet-two-candidates"), QSize(520, 460));
    fourRow->click();
    EXPECT_EQ(merges, 1);
    EXPECT_EQ(merged->title, QStringLiteral("Vier"));

    PostMergeSheet::Source lonely;
    // The post is the only entry, so no row is left and the text for the empty case appears. With
    // no row to click, the empty callback is not called.
    lonely.entries = [&] { return QList<AssignmentEntry>{{AssignmentScope::solo(), post}}; };
    PostMergeSheet empty(lonely, post, std::nullopt, {});
    EXPECT_FALSE(empty.emptyText()->isHidden());
    EXPECT_TRUE(empty.rows().isEmpty());
}

TEST(PostEditorPanelsSheets, ThePickerOffersTheUnusedExportsOnce)
{
    using Entry = kelvast::tasks::ExportLedger::Entry;
    const QDateTime start(QDate(2031, 5, 1), QTime(8, 0), QTimeZone::utc());
    kelvast::tasks::ExportLedger ledger;
    // Times fall as i grows: image 000 is seen 150 minutes after the start and image 149 one
    // minute after it. The ledger is thus newest first, and no entry is older than the start.
    for (int i = 0; i < 150; ++i) {
        Entry entry;
        entry.ref = panelsRef(QStringLiteral("bild-%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        entry.firstSeen = start.addSecs(60 * (150 - i));
        // Every third export belongs to an adventure. The count of 148 further down shows that
        // this does not keep it from being offered.
        if (i % 3 == 0)
            entry.adventureID = QStringLiteral("Abenteuer/%1").arg(i % 2);
        ledger.entries.append(entry);
    }
    PostExportPicker::Source source;
    QList<AssignmentEntry> entries;
    // Both functions read the locals by reference, so a picker built later sees the changes made
    // to them in between.
    source.ledger = [&] { return ledger; };
    source.entries = [&] { return entries; };

    // Before posting starts nothing is offered.
    {
        PostExportPicker picker(source, QStringLiteral("Seite hinzufügen"), {});
        EXPECT_TRUE(picker.cells().isEmpty());
        EXPECT_FALSE(picker.emptyText()->isHidden());
        EXPECT_EQ(picker.emptyText()->text(),
                  QStringLiteral("Keine neuen Exporte. Was aus Lightroom kommt und in "
                                 "keinem Post steckt, erscheint hier."));
    }
    // From here the exports count as new, since even the oldest was seen a minute after this time.
    ledger.postingSince = start;
    // Exports are barred by content hash, not by path.
    ledger.neverPost.insert(QStringLiteral("hash-bild-001.jpg"));
    Assignment user =
        panelsPost({PostPage({PostItem{panelsRef(QStringLiteral("bild-002.jpg")), {}}}, PostLayoutKind::fill)});
    // The post that uses image 002 belongs to a team, so use in any scope has to count, not only
    // in solo posts.
    entries.append({AssignmentScope::team(QUuid::createUuid()), user});
    const QList<Entry> shown = PostExportPicker::exports(ledger, entries);
    // Of 150 exports one is barred and one is used, which leaves 148. The picker cuts this to the
    // first 120 and keeps their order.
    ASSERT_EQ(shown.size(), 120);
    QList<Assignment> assignments{user};
    const QList<Entry> all = ledger.unplanned(assignments);
    EXPECT_EQ(all.size(), 148);
    EXPECT_EQ(shown, all.mid(0, 120));
    for (const Entry& entry : shown) {
        EXPECT_NE(entry.ref.contentHash, QStringLiteral("hash-bild-001.jpg"));
        EXPECT_NE(entry.ref.contentHash, QStringLiteral("hash-bild-002.jpg"));
    }
    // A deleted post frees its export again.
    entries[0].assignment.deletedAt = start;
    bool offeredAgain = false;
    for (const Entry& entry : ledger.unplanned({entries[0].assignment}))
        offeredAgain = offeredAgain || entry.ref.contentHash == QStringLiteral("hash-bild-002.jpg");
    EXPECT_TRUE(offeredAgain);

    QList<ExportRef> picked;
    PostExportPicker picker(source, QStringLiteral("Bild wählen"), [&](const ExportRef& ref) { picked.append(ref); });
    // Image 002 is free again, which makes 149 candidates, and the limit still holds at 120.
    ASSERT_EQ(picker.cells().size(), 120);
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Bild wählen"));
    saveGrab(&picker, QStringLiteral("PostExportPicker-120"), QSize(620, 520));
    // Two clicks give one pick: the first settles the choice and the second must not add another
    // image.
    picker.cells().at(0)->click();
    picker.cells().at(1)->click();
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first(), PostExportPicker::exports(ledger, entries).first().ref);
}

} // namespace
} // namespace quorvel::testing
