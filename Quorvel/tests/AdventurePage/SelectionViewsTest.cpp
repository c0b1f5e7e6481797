// The views of a selection: the floating bar over a grid selection with its
// rating buttons, slots, compact layout and viewer opening; what a drag of
// recordings carries; and an adventure's reject suggestions with their
// decisions by key and by double click, over a real model and undo stack.

#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AdventurePage/RejectStackSection.h"
#include "Quorvel/AdventurePage/SelectStageView.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/MediaGrid/FloatingSelectionBar.h"
#include "Quorvel/MediaGrid/MediaDrag.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/UsageMode.h"
#include "testsupport/WaitAsserts.h"
#include "workflow/WorkflowStage.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>

#include <memory>
#include <optional>
#include <utility>

namespace quorvel::testing {

namespace detail_selectionviewstest {

// The items made below and the fixtures' adventures share this library-relative folder, so
// photo("a.jpg") has the path "2026/Alpen/a.jpg", the same key under which the tests read its
// rating, its suggestion and its kept mark.
const QString folder = QStringLiteral("2026/Alpen");

// The library path doubles as the item's id and, behind "/lib/", as its file address. Without a
// path only the last argument, the rating key, stays empty; the id still looks like a path, so it
// can't be used to tell whether an item belongs to the library.
MediaItem photo(const QString& name, bool withPath = true)
{
    const QString path = folder + QLatin1Char('/') + name;
    return MediaItem(path, QStringLiteral("/lib/") + path, name, false, std::nullopt, false,
                     withPath ? std::optional(path) : std::nullopt);
}

// Differs from photo() only in the flag after the name, so tests can mix both kinds and tell what
// a slot picks by its kind alone.
MediaItem video(const QString& name, bool withPath = true)
{
    const QString path = folder + QLatin1Char('/') + name;
    return MediaItem(path, QStringLiteral("/lib/") + path, name, true, std::nullopt, false,
                     withPath ? std::optional(path) : std::nullopt);
}

// One recorded call of the fake open function: the program asked for and the files handed to it,
// in the order the tests compare.
struct Opened {
    EditorApp app;
    QList<QUrl> urls;
};

/// Programs where only the ones named are installed; openings are recorded.
MediaGrid::Programs programs(QList<EditorApp> installed, std::vector<Opened>* opened,
                             EditorApp photoProgram = EditorApp::lightroomClassic)
{
    MediaGrid::Programs fake;
    fake.photoProgram = [photoProgram] { return photoProgram; };
    // The list is captured by value because the bar keeps these functions long after the parameter
    // is gone.
    fake.installed = [installed](EditorApp app) { return installed.contains(app); };
    // The vector is captured as a bare pointer, so it must outlive every bar holding these
    // functions; the fixture keeps it as a member for that. With null the openings are dropped,
    // which suits callers that only ask which slots would show.
    fake.open = [opened](EditorApp app, const QList<QUrl>& urls) {
        if (opened)
            opened->push_back({app, urls});
    };
    return fake;
}

/// The pointer moves over the grid's viewport to `point`.
void hover(QListView* grid, const QPointF& point)
{
    // The event goes straight to the viewport and is handled before sendEvent returns, wherever
    // the real pointer is. No button is held, so it counts as hovering and not as a drag.
    QMouseEvent move(QEvent::MouseMove, point, grid->viewport()->mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &move);
}

/// The texts of the row's buttons that show, in order.
QStringList rowTitles(const FloatingSelectionBar& bar)
{
    QStringList titles;
    // The loop relies on setCover being the last slot and on the values running from 0 without
    // gaps. A slot that is not shown has no button and is skipped, so the titles come out in slot
    // order; a new slot placed after setCover would be missed here.
    for (int slot = 0; slot <= int(FloatingSelectionBar::Slot::setCover); ++slot)
        if (QAbstractButton* button = bar.slotButton(FloatingSelectionBar::Slot(slot)))
            titles << button->text();
    return titles;
}

} // namespace detail_selectionviewstest

using namespace detail_selectionviewstest;

// Gives each test a model with its own undo stack and one adventure of a.jpg and b.jpg. Tests may
// also use names outside the adventure, such as c.jpg, since selections and ratings here work on
// the items and their paths.
class SelectionBarTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        // Rating clicks are pushed on this stack, which lets the tests count steps and take them
        // back.
        model->setUndoManager(&undo);
        // The slots depend on the usage mode, so it is fixed before a bar is made. Under
        // backupOnly the project and assignment slots would be missing and most expectations here
        // would fail.
        model->setUsageMode(kelvast::UsageMode::solo);
        setTrips({adventure(folder, QStringLiteral("Alpen"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")})});
    }
    // The bar has no parent, so the returned pointer is its only owner. The fake programs are set
    // right after construction, so that the program slots follow the given list and a click is
    // recorded instead of starting a program.
    std::unique_ptr<FloatingSelectionBar> bar(const SelectionInfo& info, QList<EditorApp> installed = {})
    {
        auto made = std::make_unique<FloatingSelectionBar>(model->mediaGridFaces(), info);
        made->setPrograms(programs(installed, &opened));
        return made;
    }
    // The key is dereferenced unchecked, so this is only for items made with a path. No value
    // means unrated; -1 means rejected and 1 to 5 are stars.
    std::optional<qint64> effective(const MediaItem& item) const
    {
        const auto found = model->ratings().effective(*item.ratingKey());
        return found ? std::optional(found->value) : std::nullopt;
    }
    QUndoStack undo;
    std::vector<Opened> opened;
};

TEST_F(SelectionBarTest, TheSlotsFollowTheSelectionAndThePrograms)
{
    using Slot = FloatingSelectionBar::Slot;
    const MediaItem clip = video(QStringLiteral("clip.mp4"));
    const MediaItem a = photo(QStringLiteral("a.jpg"));
    const MediaItem loose = photo(QStringLiteral("fremd.jpg"), false);
    const MediaItem looseClip = video(QStringLiteral("fremd.mov"), false);
    // The two flags say what the page offers, not what must show: a cover also needs exactly one
    // photo, so one video or two photos get none despite the flag. The expected order counts too,
    // with remove between project and assignment and the cover last.
    const struct {
        const char* what;
        QList<MediaItem> selected;
        bool cover;
        bool remove;
        QList<EditorApp> installed;
        QList<Slot> expected;
    } cases[]{
        {"one video, Resolve installed: no cover even where the page offers one",
         {clip},
         true,
         false,
         {EditorApp::davinci},
         {Slot::openVideos, Slot::addToFolder, Slot::addToProject, Slot::addToAssignment}},
        {"one video, nothing installed",
         {clip},
         true,
         false,
         {},
         {Slot::addToFolder, Slot::addToProject, Slot::addToAssignment}},
        {"one photo with both page actions",
         {a},
         true,
         true,
         {},
         {Slot::addToFolder, Slot::addToProject, Slot::remove, Slot::addToAssignment, Slot::setCover}},
        {"two photos: no cover",
         {a, photo(QStringLiteral("b.jpg"))},
         true,
         false,
         {},
         {Slot::addToFolder, Slot::addToProject, Slot::addToAssignment}},
        {"without paths: no menus, the programs stay",
         {loose, looseClip},
         true,
         false,
         {EditorApp::lightroomClassic, EditorApp::davinci},
         {Slot::openPhotos, Slot::openVideos}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // The selection also serves as the list of the whole grid, which has no influence on the
        // slots.
        SelectionInfo info{entry.selected, entry.selected, entry.cover, entry.remove, QStringLiteral("Entfernen")};
        const auto shown = bar(info, entry.installed);
        // The static function and the buttons really built are checked against the same list, so
        // the two can't drift apart. Nothing is opened through this copy of the programs, hence no
        // place to record.
        EXPECT_EQ(FloatingSelectionBar::shownSlots(info, &model->workingMode(), programs(entry.installed, nullptr)),
                  entry.expected);
        // Walks over all slots and not only the expected ones, so a button too many fails as well
        // as a missing one.
        for (int slot = 0; slot <= int(Slot::setCover); ++slot)
            EXPECT_EQ(shown->slotButton(Slot(slot)) != nullptr, entry.expected.contains(Slot(slot))) << slot;
        // The rating buttons only where a recording has a path; "Groß
        // ansehen" and clearing always.
        const bool anyPath = std::any_of(entry.selected.cbegin(), entry.selected.cend(),
                                         [](const MediaItem& item) { return item.ratingKey().has_value(); });
        // The bar itself is not on screen in this test, where isVisible() would be false for each
        // child. isVisibleTo() asks whether the child would show if the bar did.
        EXPECT_EQ(shown->ratingButtons()->isVisibleTo(shown.get()), anyPath);
        EXPECT_TRUE(shown->viewButton()->isVisibleTo(shown.get()));
        EXPECT_TRUE(shown->clearButton()->isVisibleTo(shown.get()));
    }

    // Without the marketing workspace and the assignments area only the
    // collection menu is left.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    // No page action and no program is offered, so the mode alone decides here. It is read through
    // workingMode() at the time of the call, which is why the change just above takes effect at
    // once.
    EXPECT_EQ(
        FloatingSelectionBar::shownSlots({{a}, {a}, false, false, {}}, &model->workingMode(), programs({}, nullptr)),
        QList<Slot>{Slot::addToFolder});
}

TEST_F(SelectionBarTest, TheProgramSlotsNameTheProgramAndOpenTheirFiles)
{
    const MediaItem a = photo(QStringLiteral("a.jpg"));
    const MediaItem clip = video(QStringLiteral("clip.mp4"));
    FloatingSelectionBar shown(model->mediaGridFaces(), {{a, clip}, {a, clip}, false, false, {}});
    // DaVinci is also made the photo program here, so both slots lead to the same app and only the
    // files show which slot was used. The photo slot takes the program's full name, the video slot
    // the short one.
    shown.setPrograms(programs({EditorApp::davinci}, &opened, EditorApp::davinci));
    using Slot = FloatingSelectionBar::Slot;
    ASSERT_NE(shown.slotButton(Slot::openPhotos), nullptr);
    EXPECT_EQ(shown.slotButton(Slot::openPhotos)->text(), QStringLiteral("In DaVinci Resolve öffnen"));
    EXPECT_EQ(shown.slotButton(Slot::openVideos)->text(), QStringLiteral("In DaVinci öffnen"));
    shown.slotButton(Slot::openPhotos)->click();
    shown.slotButton(Slot::openVideos)->click();
    ASSERT_EQ(opened.size(), 2u);
    // Each slot passes on only its own kind from the mixed selection: the photo slot a.jpg, the
    // video slot clip.mp4.
    EXPECT_EQ(opened[0].urls, QList<QUrl>{QUrl::fromLocalFile(a.url())});
    EXPECT_EQ(opened[1].app, EditorApp::davinci);
    EXPECT_EQ(opened[1].urls, QList<QUrl>{QUrl::fromLocalFile(clip.url())});
    // The selection stays.
    EXPECT_EQ(shown.info().selected.size(), 2);
}

TEST_F(SelectionBarTest, TheStarsShowTheCommonRatingAndSetOrClearIt)
{
    const MediaItem a = photo(QStringLiteral("a.jpg"));
    const MediaItem b = photo(QStringLiteral("b.jpg"));
    const MediaItem c = photo(QStringLiteral("c.jpg"));
    // Two kinds of "nothing" must stay apart in the common rating: no value means the photos
    // differ, 0 means that none of them is rated. In the columns before and after, no value means
    // unrated.
    const struct {
        const char* what;
        std::array<std::optional<qint64>, 3> before;
        std::optional<qint64> common;
        int filled;
        bool rejected;
        int click; // a star, or -1 for the reject mark
        std::optional<qint64> after;
    } cases[]{
        {"2, 2 and 4 are mixed; star 4 sets all", {2, 2, 4}, std::nullopt, 0, false, 4, 4},
        {"all 3: star 3 clears", {3, 3, 3}, 3, 3, false, 3, std::nullopt},
        {"all 3: star 5 sets 5", {3, 3, 3}, 3, 3, false, 5, 5},
        {"all rejected: reject clears", {-1, -1, -1}, -1, 0, true, -1, std::nullopt},
        {"all rejected: star 2 sets 2", {-1, -1, -1}, -1, 0, true, 2, 2},
        {"none rated: reject rejects", {std::nullopt, std::nullopt, std::nullopt}, 0, 0, false, -1, -1},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const QList<MediaItem> items{a, b, c};
        // Overwrites what the case before left behind. These direct writes must not land on the
        // undo stack, or the count of six after the loop would not hold. They also come before the
        // bar is made, so it starts with the ratings of this case.
        for (int i = 0; i < 3; ++i)
            model->ratings().set(entry.before[size_t(i)], *items[i].ratingKey());
        const auto shown = bar({items, items, false, false, {}});
        RatingButtons& stars = *shown->ratingButtons();
        EXPECT_EQ(stars.shownRating(), entry.common);
        // A common rating of 3 fills stars 1 to 3 and leaves 4 and 5 empty. Mixed and rejected
        // photos fill none, so a reject shows only on its own mark.
        for (int n = 1; n <= 5; ++n) {
            const bool filled = n <= entry.filled;
            EXPECT_EQ(stars.star(n)->symbol(), filled ? QStringLiteral("star.fill") : QStringLiteral("star")) << n;
            EXPECT_EQ(stars.star(n)->colour(), filled ? Palette::ink() : Palette::inkMuted()) << n;
        }
        EXPECT_EQ(stars.rejectButton()->symbol(),
                  entry.rejected ? QStringLiteral("xmark.circle.fill") : QStringLiteral("xmark.circle"));
        (entry.click < 0 ? stars.rejectButton() : stars.star(entry.click))->click();
        // Clicking the mark that is already the common rating clears it: star 3 on 3, 3, 3 leaves
        // all unrated. Any other click sets its value for all: star 4 on 2, 2, 4 gives 4, 4, 4,
        // and the photo that already had 4 is not toggled off.
        for (const MediaItem& item : items)
            EXPECT_EQ(effective(item), entry.after) << item.id().toStdString();
    }
    // Every click was one undoable step for the whole selection.
    EXPECT_EQ(undo.count(), 6);
    // The last case went from unrated to rejected, so taking back its one step must leave the
    // photo without a rating, not with 0.
    undo.undo();
    EXPECT_EQ(effective(a), std::nullopt);

    // The names and help texts of the buttons.
    const auto shown = bar({{a}, {a}, false, false, {}});
    // One star takes the singular. The help text ends with the key in brackets, which the
    // accessible name leaves out.
    EXPECT_EQ(shown->ratingButtons()->star(1)->toolTip(), QStringLiteral("1 Stern (1)"));
    EXPECT_EQ(shown->ratingButtons()->star(3)->toolTip(), QStringLiteral("3 Sterne (3)"));
    EXPECT_EQ(shown->ratingButtons()->star(3)->accessibleName(), QStringLiteral("3 Sterne"));
    EXPECT_EQ(shown->ratingButtons()->rejectButton()->toolTip(), QStringLiteral("Ausschuss (X)"));
    EXPECT_EQ(shown->ratingButtons()->star(2)->sizeHint(), QSize(20, 24));
    EXPECT_EQ(shown->ratingButtons()->rejectButton()->sizeHint(), QSize(24, 24));
}

TEST_F(SelectionBarTest, ViewingLargeOpensTheGridOrTheSelectionAtTheFirstSelected)
{
    // Nine photos p0 to p8, so grid[6] is the seventh and its expected index is 6.
    QList<MediaItem> grid;
    for (int i = 0; i < 9; ++i)
        grid << photo(QStringLiteral("p%1.jpg").arg(i));
    // One selected item opens the whole grid at its place, so the user can page on from there.
    // Several open only themselves, and the index then counts within that shorter list: 0 stands
    // for grid[2]. A single item the grid doesn't hold falls back to index 0.
    const struct {
        const char* what;
        QList<MediaItem> selected;
        QList<MediaItem> list;
        qsizetype index;
    } cases[]{
        {"the seventh alone: the whole grid at it", {grid[6]}, grid, 6},
        {"three: only those, at the first", {grid[2], grid[5], grid[7]}, {grid[2], grid[5], grid[7]}, 0},
        {"one not in the grid: the grid at its start", {photo(QStringLiteral("x.jpg"))}, grid, 0},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // Without this reset the viewer of the case before would satisfy the check that one was
        // opened.
        model->windowState().setViewer(std::nullopt);
        const auto shown = bar({entry.selected, grid, false, false, {}});
        shown->viewButton()->click();
        ASSERT_TRUE(model->windowState().viewer());
        EXPECT_EQ(model->windowState().viewer()->items, entry.list);
        EXPECT_EQ(model->windowState().viewer()->index, entry.index);
    }
    // An item equal in six fields but another date is not the same one.
    model->windowState().setViewer(std::nullopt);
    // Id, address, name and key are those of grid[4] and only the date is added. The search
    // compares whole items, so this one is not found and the viewer opens at 0 instead of 4.
    const MediaItem dated(grid[4].id(), grid[4].url(), grid[4].name(), false, QDateTime(QDate(2026, 1, 2), QTime(8, 0)),
                          false, grid[4].ratingKey());
    // The bar is gone at the end of this statement. The viewer's state lives in the window state,
    // so it can still be checked afterwards.
    bar({{dated}, grid, false, false, {}})->openViewer();
    ASSERT_TRUE(model->windowState().viewer());
    EXPECT_EQ(model->windowState().viewer()->index, 0);
    // Nothing without a selection.
    model->windowState().setViewer(std::nullopt);
    // With nothing selected there is no item to start from, and the viewer must stay closed
    // although the grid has photos.
    bar({{}, grid, false, false, {}})->openViewer();
    EXPECT_FALSE(model->windowState().viewer());
}

TEST_F(SelectionBarTest, TheRemoveSlotClearsTheSelectionAndTheCoverSlotKeepsIt)
{
    const MediaItem a = photo(QStringLiteral("a.jpg"));
    QList<MediaItem> removed;
    std::optional<MediaItem> cover;
    // Both callbacks write to locals of this test, so they must not be called after it ends; the
    // test replaces them with empty ones further down.
    model->windowState().setSelectionActions([&cover](const MediaItem& item) { cover = item; },
                                             [&removed](const QList<MediaItem>& items) { removed = items; });
    model->windowState().setGridSelection({a.id()});
    const auto shown = bar({{a}, {a}, true, true, QStringLiteral("Aus Sammlung entfernen")});
    using Slot = FloatingSelectionBar::Slot;
    ASSERT_NE(shown->slotButton(Slot::setCover), nullptr);
    EXPECT_EQ(shown->slotButton(Slot::setCover)->text(), QStringLiteral("Als Titelbild"));
    shown->slotButton(Slot::setCover)->click();
    EXPECT_EQ(cover, a);
    // Setting a cover leaves the selection as it is, so the user can go on working with it.
    // Removing takes the items off the page, so their ids must not stay selected.
    EXPECT_EQ(model->windowState().gridSelection(), QSet<QString>{a.id()});
    ASSERT_NE(shown->slotButton(Slot::remove), nullptr);
    EXPECT_EQ(shown->slotButton(Slot::remove)->text(), QStringLiteral("Aus Sammlung entfernen"));
    shown->slotButton(Slot::remove)->click();
    EXPECT_EQ(removed, QList<MediaItem>{a});
    // Clearing happens in the window state; the bar keeps the info it was made with. That is why
    // the same bar can be used for the steps that follow.
    EXPECT_TRUE(model->windowState().gridSelection().isEmpty());

    // An action the page took away meanwhile: the remove slot still clears.
    model->windowState().setSelectionActions(model->windowState().selectionCoverAction(), {});
    // Filled again because the click before emptied it; otherwise the check would pass even if
    // run() did nothing.
    model->windowState().setGridSelection({a.id()});
    shown->run(Slot::remove);
    EXPECT_TRUE(model->windowState().gridSelection().isEmpty());
    model->windowState().setSelectionActions({}, {});
    // There is no cover action left to call, so this step has no result to compare. It only has to
    // come back without calling an empty function.
    shown->run(Slot::setCover);

    // The clear button empties the selection.
    model->windowState().setGridSelection({a.id()});
    EXPECT_EQ(shown->clearButton()->toolTip(), QStringLiteral("Auswahl aufheben (Esc)"));
    EXPECT_EQ(shown->clearButton()->accessibleName(), QStringLiteral("Auswahl aufheben"));
    shown->clearButton()->click();
    EXPECT_TRUE(model->windowState().gridSelection().isEmpty());
}

TEST_F(SelectionBarTest, ANarrowPageGetsTheCompactRowWithTheSameActions)
{
    const MediaItem a = photo(QStringLiteral("a.jpg"));
    const MediaItem clip = video(QStringLiteral("clip.mp4"));
    // The row's width, and with it the switch to the compact layout, depends on the text's width,
    // so the fonts are registered before a widget is made.
    registerTestFonts();
    QWidget page;
    page.resize(2400, 600);
    FloatingSelectionBar shown(model->mediaGridFaces(),
                               {{a, clip}, {a, clip}, false, true, QStringLiteral("Entfernen")}, &page);
    shown.setPrograms(programs({EditorApp::davinci}, &opened));
    page.show();
    // place() both positions the bar in the given rectangle and chooses between the full and the
    // compact row. It is called again after every resize in this test, before the layout is
    // checked.
    shown.place(page.rect());
    EXPECT_FALSE(shown.isCompact());
    EXPECT_TRUE(shown.ratingButtons()->isVisibleTo(&shown));
    EXPECT_FALSE(shown.moreButton()->isVisibleTo(&shown));
    // Taken while the full row is showing; the compact menu is compared with this list later. The
    // "2" in the titles is the number of selected items, here one photo and one clip.
    const QStringList row = rowTitles(shown);
    EXPECT_EQ(row,
              (QStringList{QStringLiteral("In DaVinci öffnen"), QStringLiteral("2 zu Sammlung hinzufügen"),
                           QStringLiteral("2 zu Projekt hinzufügen"), QStringLiteral("Entfernen"),
                           QStringLiteral("2 zu Auftrag hinzufügen")}));
    // Centred, its capsule 22 above the bottom edge.
    EXPECT_NEAR(shown.geometry().center().x(), page.rect().center().x(), 1);
    // The 22 are measured from the capsule and not from the widget around it, so the capsule's
    // lower edge is mapped to the page first: 600 - 22 = 578.
    EXPECT_EQ(int(shown.mapToParent(shown.capsule().bottomLeft().toPoint()).y()), 600 - 22);
    saveGrab(&page, QStringLiteral("selection-bar-full"), page.size());

    // Just narrower than the full row.
    const int fits = shown.fullWidth() - 36 + 2 * FloatingSelectionBar::sideMargin;
    // This is the narrowest page that still takes the full row. The limit itself counts as
    // fitting, and one pixel less switches to the compact row; both sides are checked so that an
    // off-by-one shows.
    page.resize(fits, 600);
    shown.place(page.rect());
    EXPECT_FALSE(shown.isCompact());
    page.resize(fits - 1, 600);
    shown.place(page.rect());
    EXPECT_TRUE(shown.isCompact());
    EXPECT_FALSE(shown.ratingButtons()->isVisibleTo(&shown));
    EXPECT_TRUE(shown.moreButton()->isVisibleTo(&shown));
    EXPECT_TRUE(shown.viewButton()->isVisibleTo(&shown));
    EXPECT_EQ(shown.moreButton()->toolTip(), QStringLiteral("Weitere Aktionen für die Auswahl"));
    EXPECT_LT(shown.width(), page.width());
    // The same entries in the same order; the menus are submenus.
    QMenu* more = shown.moreMenu();
    // Narrowing the page may move the actions into a menu but must not lose, rename or reorder
    // one.
    EXPECT_EQ(menuLines(more), row);
    // A program entry acts at once, so it has no submenu; the entries that need a choice of target
    // keep theirs.
    EXPECT_EQ(submenu(more, QStringLiteral("In DaVinci öffnen")), nullptr);
    EXPECT_NE(submenu(more, QStringLiteral("2 zu Sammlung hinzufügen")), nullptr);
    EXPECT_NE(submenu(more, QStringLiteral("2 zu Auftrag hinzufügen")), nullptr);
    // Entry 0 is the first of the full row, opening the videos in DaVinci. Exactly one recorded
    // opening shows that the menu entry runs the same action as the button.
    more->actions().at(0)->trigger();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].app, EditorApp::davinci);
    saveGrab(&page, QStringLiteral("selection-bar-compact"), page.size());
}

TEST_F(SelectionBarTest, TheCountUsesGermanDigitsAndTheBarIsOneGroup)
{
    // The dot groups the thousands in the German way whatever the system's language, so 1234 reads
    // "1.234".
    EXPECT_EQ(FloatingSelectionBar::countText(1), QStringLiteral("1 ausgewählt"));
    EXPECT_EQ(FloatingSelectionBar::countText(1234), QStringLiteral("1.234 ausgewählt"));
    QList<MediaItem> many;
    for (int i = 0; i < 1234; ++i)
        many << photo(QStringLiteral("p%1.jpg").arg(i));
    const auto shown = bar({many, many, false, false, {}});
    EXPECT_EQ(shown->countLabel()->text(), QStringLiteral("1.234 ausgewählt"));
    // The same bar takes a new selection without being rebuilt, and its label must follow.
    shown->setInfo({many.mid(0, 2), many, false, false, {}});
    EXPECT_EQ(shown->countLabel()->text(), QStringLiteral("2 ausgewählt"));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(shown.get());
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::Grouping);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Auswahl"));
    // Being one named group must not swallow the contents: the buttons inside have to stay
    // reachable for a screen reader.
    EXPECT_GT(face->childCount(), 3);
}

TEST_F(SelectionBarTest, ItSlidesInAndOutAndOnlyFadesUnderReduceMotion)
{
    QWidget page;
    page.resize(1200, 600);
    FloatingSelectionBar shown(model->mediaGridFaces(), {{photo(QStringLiteral("a.jpg"))}, {}, false, false, {}},
                               &page);
    page.show();
    shown.place(page.rect());
    // Taken with the bar fully shown; the positions below are measured against it.
    const int rest = shown.y();
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "motion");
        // The setting is global to the process. It is switched while the bar exists, so the bar
        // has to look at it again for each movement, and it must be turned off afterwards or later
        // tests would inherit it.
        ReduceMotion::setOn(reduced);
        shown.setShownAmount(0.5);
        // Half shown, the bar sits half its travel below its resting place, as y grows downwards.
        // Under reduce motion the travel is 0, so the bar stays in place and only its opacity
        // changes.
        EXPECT_EQ(shown.y(), reduced ? rest : rest + int(std::lround(shown.travel() / 2)));
        EXPECT_EQ(shown.travel() > 0, !reduced);
        bool gone = false;
        // The callback comes only once the bar is completely gone, so the amount must be exactly 0
        // by then. An owner can therefore drop the bar in it without cutting the movement short.
        shown.leave([&gone] { gone = true; });
        EXPECT_TRUE(waitFor([&] { return gone; }));
        EXPECT_EQ(shown.shownAmount(), 0);
        shown.arrive();
        // Compared for equality, so the movement has to end on exactly 1 and not merely close to
        // it; the position must then be the resting place again.
        EXPECT_TRUE(waitFor([&] { return shown.shownAmount() == 1; }));
        EXPECT_EQ(shown.y(), rest);
    }
    ReduceMotion::setOn(false);
    // Called back while leaving: it stays, and the leave's end never comes.
    bool gone = false;
    shown.leave([&gone] { gone = true; });
    // Arriving has to cancel the callback of the leave still running. Otherwise an owner that
    // removes the bar in it would remove one that is in use again.
    shown.arrive();
    EXPECT_TRUE(waitFor([&] { return shown.shownAmount() == 1; }));
    QTest::qWait(600); // longer than the leave would have taken
    EXPECT_FALSE(gone);
    EXPECT_EQ(shown.shownAmount(), 1);
}

// ---- dragging -------------------------------------------------------------------

TEST(MediaDragTest, APhotoWithAPathCarriesItsFileAndPathAndAVideoWithoutOneOnlyItsFile)
{
    // An empty text stands for "no text offered at all", not for an empty string in the drag.
    const struct {
        const char* what;
        MediaItem item;
        QString text;
    } cases[]{
        {"photo with a path", photo(QStringLiteral("a.jpg")), QStringLiteral("2026/Alpen/a.jpg")},
        {"video without a path", video(QStringLiteral("clip.mov"), false), QString()},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const MediaDrag drag = MediaDrag::of(entry.item);
        EXPECT_EQ(drag.isVideo, entry.item.isVideo());
        // The caller owns the returned data. No QDrag takes it over here, so the test has to free
        // it itself.
        const std::unique_ptr<QMimeData> data(MediaDrag::mimeData({drag}));
        EXPECT_EQ(data->urls(), QList<QUrl>{QUrl::fromLocalFile(entry.item.url())});
        EXPECT_TRUE(data->hasFormat(QStringLiteral("text/uri-list")));
        // Text only where there is a library path (Qt itself offers the
        // addresses to receivers that ask for text without one).
        EXPECT_EQ(data->formats().contains(QStringLiteral("text/plain")), !entry.text.isEmpty());
        if (!entry.text.isEmpty()) {
            // The text is the path inside the library, "2026/Alpen/a.jpg", while the address in
            // the list of files is the full one under "/lib/".
            EXPECT_EQ(data->data(QStringLiteral("text/plain")), entry.text.toUtf8());
        }
    }
    // Copying only: a file manager can never move a recording away.
    EXPECT_EQ(MediaDrag::offeredActions(), Qt::DropActions(Qt::CopyAction));
}

// ---- reject suggestions ---------------------------------------------------------

class RejectStackSectionTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        model->setUndoManager(&undo);
        // Kept as a member because each test hands it to its own section, and one test derives a
        // smaller adventure from it.
        trip = adventure(folder, QStringLiteral("Alpen"),
                         {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
        setTrips({trip});
        // The findings belong to the library the service is attached to.
        model->rejects().attach(tempPath(QStringLiteral("Bibliothek")));
    }
    // Puts findings straight into the service, so a test needs no image files and no analysis. The
    // keys are full library paths, as the section matches them with the adventure's photos; a bare
    // file name would match nothing.
    void suggest(const QStringList& names)
    {
        RejectService::Found found;
        for (const QString& name : names)
            found.insert(folder + QLatin1Char('/') + name, {kelvast::RejectReason::blurry});
        model->rejects().setFound(found);
    }
    // Cuts each path to its last part, "2026/Alpen/c.jpg" to "c.jpg", and keeps the order in which
    // the section shows them.
    QStringList shownNames(const RejectStackSection& section) const
    {
        QStringList names;
        for (const kelvast::RejectSuggestion& suggestion : section.shown())
            names << suggestion.path.section(QLatin1Char('/'), -1);
        return names;
    }
    QUndoStack undo;
    kelvast::Trip trip;
};

TEST_F(RejectStackSectionTest, TheHeaderFollowsTheNumberOfSuggestions)
{
    // The section gets pointers into the model, which must outlive it. It follows later changes by
    // itself: the test only sets findings and never asks it to refresh.
    RejectStackSection section(model->adventureFaces().adventure, &model->library(), model->adventureFaces().items,
                               &model->windowState(), &model->rejectSuggestions(), trip);
    section.resize(800, 600);
    // Nothing suggested, no analysis: the section takes no room.
    EXPECT_TRUE(section.isHidden());
    // The counter and the button exclude each other: a single suggestion is only counted, while
    // from two on the button appears and carries the number itself.
    const struct {
        QStringList names;
        bool count;
        bool button;
        QString buttonText;
    } cases[]{
        {{QStringLiteral("a.jpg")}, true, false, {}},
        {{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}, false, true, QStringLiteral("Alle 2 als Ausschuss")},
        {{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")},
         false,
         true,
         QStringLiteral("Alle 3 als Ausschuss")},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.names.join(QLatin1Char(' ')).toStdString());
        suggest(entry.names);
        // The test never calls show(); the section has to bring itself up as soon as it has
        // something to suggest.
        EXPECT_FALSE(section.isHidden());
        EXPECT_EQ(shownNames(section), entry.names);
        EXPECT_EQ(section.header()->titleLabel()->text(), QStringLiteral("Ausschuss-Vorschläge"));
        EXPECT_EQ(!section.countLabel()->isHidden(), entry.count);
        // Holds in all three cases, since the label is only visible for one suggestion and its
        // text needs no plural.
        EXPECT_EQ(section.countLabel()->text(), QStringLiteral("1 Vorschlag"));
        EXPECT_EQ(!section.rejectAllButton()->isHidden(), entry.button);
        if (entry.button) {
            EXPECT_EQ(section.rejectAllButton()->text(), entry.buttonText);
        }
        EXPECT_TRUE(section.progressTrack()->parentWidget()->isHidden());
        EXPECT_EQ(section.grid()->model()->rowCount(), entry.names.size());
    }
    EXPECT_EQ(section.header()->detailLabel()->text(),
              QStringLiteral("Sieht nach Objektivdeckel, Fehlbelichtung oder Unschärfe aus. Quorvel markiert nur, "
                             "gelöscht wird nichts."));

    // "Alle 3 als Ausschuss" rejects all three in one undoable step.
    section.rejectAllButton()->click();
    EXPECT_TRUE(section.isHidden());
    EXPECT_EQ(undo.count(), 1);
    for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")})
        EXPECT_EQ(model->ratings().effective(folder + QLatin1Char('/') + name)->value, -1);
    // Rejecting gave the photos a rating but left the findings alone. Once the undo takes the
    // ratings back, all three are open suggestions again and the section returns.
    undo.undo();
    EXPECT_EQ(section.shown().size(), 3);
    EXPECT_FALSE(section.isHidden());
}

TEST_F(RejectStackSectionTest, TheDetailAndTheProgressCountTheRunningAnalysis)
{
    // Without a run the sentence about progress is missing altogether. A run over no photos must
    // give 0 and not divide by zero. The fraction is done over total, 3 of 4 giving 0.75, and
    // large numbers are grouped as "1.500".
    const struct {
        std::optional<RejectService::Progress> progress;
        const char* tail;
        double fraction;
    } cases[]{
        {std::nullopt, "", 0},
        {RejectService::Progress{0, 5}, " Prüfe gerade 0 von 5 Fotos.", 0},
        {RejectService::Progress{1, 1}, " Prüfe gerade 1 von 1 Fotos.", 1},
        {RejectService::Progress{3, 4}, " Prüfe gerade 3 von 4 Fotos.", 0.75},
        {RejectService::Progress{0, 0}, " Prüfe gerade 0 von 0 Fotos.", 0},
        {RejectService::Progress{1500, 2300}, " Prüfe gerade 1.500 von 2.300 Fotos.", 1500.0 / 2300},
    };
    const QString idle = RejectStackSection::detailText(std::nullopt);
    for (const auto& entry : cases) {
        EXPECT_EQ(RejectStackSection::detailText(entry.progress), idle + QString::fromUtf8(entry.tail));
        if (entry.progress) {
            EXPECT_DOUBLE_EQ(RejectStackSection::progressFraction(*entry.progress), entry.fraction);
        }
    }
}

TEST_F(RejectStackSectionTest, ARunWithoutSuggestionsYetShowsTheHeaderAndAnEmptyGrid)
{
    // Real photos in the library folder, measured by the real service.
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}) {
        ASSERT_TRUE(QDir().mkpath(library + QLatin1Char('/') + folder));
        // Black frames (a lens cap) and one sharp, even checkerboard.
        QImage image(640, 427, QImage::Format_RGB32);
        image.fill(Qt::black);
        // Squares of 8 pixels alternate between a light and a dark tone: (8, 0) adds up to 1 and
        // is light, (8, 8) to 2 and is dark. The many hard edges and medium tones keep b.jpg from
        // passing as blurred or badly exposed.
        if (name == QStringLiteral("b.jpg"))
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(200, 190, 180) : qRgb(70, 80, 90));
        ASSERT_TRUE(image.save(library + QLatin1Char('/') + folder + QLatin1Char('/') + name));
    }
    RejectStackSection section(model->adventureFaces().adventure, &model->library(), model->adventureFaces().items,
                               &model->windowState(), &model->rejectSuggestions(), trip);
    section.startAnalysis();
    EXPECT_TRUE(section.hasStartedAnalysis());
    // The checks up to the first wait expect the state right after the start, still at 0 of 3, so
    // nothing that waits may be put between them.
    ASSERT_TRUE(model->rejects().progress());
    EXPECT_FALSE(section.isHidden());
    EXPECT_EQ(section.header()->detailLabel()->text(),
              RejectStackSection::detailText(std::nullopt) + QStringLiteral(" Prüfe gerade 0 von 3 Fotos."));
    EXPECT_FALSE(section.progressTrack()->parentWidget()->isHidden());
    EXPECT_EQ(section.progressTrack()->fraction(), 0);
    EXPECT_LE(section.progressTrack()->maximumWidth(), 320);
    // The running analysis alone keeps the section open here; there is nothing to decide yet, so
    // neither tiles nor the button for all may show.
    EXPECT_EQ(section.grid()->model()->rowCount(), 0);
    EXPECT_TRUE(section.rejectAllButton()->isHidden());
    // Once measured, the progress goes and the black photos are suggested.
    ASSERT_TRUE(waitFor([&] { return !model->rejects().progress(); }));
    // (after its fade)
    EXPECT_TRUE(waitFor([&] { return section.progressTrack()->parentWidget()->isHidden(); }));
    EXPECT_TRUE(shownNames(section).contains(QStringLiteral("a.jpg"))) << shownNames(section).join(' ').toStdString();
    EXPECT_FALSE(shownNames(section).contains(QStringLiteral("b.jpg")));
    // The first run is over by now, so a check for "is running" would let this second start
    // through. The section has to remember that it already started once.
    section.startAnalysis();
    EXPECT_FALSE(model->rejects().progress()) << "one start in the section's life";
}

TEST_F(RejectStackSectionTest, KeysDecideTheFocusedTileAndUndoBringsItBack)
{
    // Set before the section exists, unlike in the header test: a section must also take up
    // findings that are already there when it is made.
    suggest({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    RejectStackSection section(model->adventureFaces().adventure, &model->library(), model->adventureFaces().items,
                               &model->windowState(), &model->rejectSuggestions(), trip);
    section.resize(700, 600);
    section.show();
    // Keyboard focus and the places of the tiles need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    RejectSuggestionList* grid = section.grid();
    grid->setFocus();
    // Rows count from 0, so this is b.jpg. The keys below act on the current tile, wherever the
    // pointer may be.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    ASSERT_TRUE(waitFor([&] { return grid->hasFocus(); }));
    EXPECT_EQ(grid->focusedTile().row(), 1);
    EXPECT_TRUE(grid->showsActions(grid->focusedTile()));
    EXPECT_GE(grid->columns(), 3);
    EXPECT_GE(grid->tileParts(0).tile.width(), RejectTile::minimumWidth);
    // Every tile lies in the grid's one row, none wrapped out of sight.
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->model()->index(row, 0)))) << row;
    saveGrab(&section, QStringLiteral("reject-suggestions"));

    // "b" keeps the photo: it leaves the grid, and the undo brings it back.
    QTest::keyClick(grid, Qt::Key_B);
    EXPECT_EQ(shownNames(section), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
    EXPECT_TRUE(model->rejects().kept().contains(folder + QStringLiteral("/b.jpg")));
    // c.jpg moves up from row 2 to row 1, so the row number stays the same while the photo under
    // it changes. Someone deciding by keys can go on without moving the focus.
    EXPECT_EQ(grid->focusedTile().row(), 1) << "focus goes to the tile taking its place";
    undo.undo();
    // The photo returns between its neighbours and not at the end, so the order does not depend on
    // when a decision was taken back.
    EXPECT_EQ(shownNames(section),
              (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));

    // "x" rejects the focused one.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    QTest::keyClick(grid, Qt::Key_X);
    EXPECT_EQ(shownNames(section), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(model->ratings().effective(folder + QStringLiteral("/c.jpg"))->value, -1);

    // Return opens the viewer on all shown suggestions at the focused one.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(model->windowState().viewer());
    // Only a.jpg and b.jpg are left, the rejected c.jpg is not among the viewer's items. Row 1
    // therefore gives index 1, which is b.jpg.
    EXPECT_EQ(model->windowState().viewer()->items.size(), 2);
    EXPECT_EQ(model->windowState().viewer()->index, 1);
    EXPECT_EQ(model->windowState().viewer()->items.at(1).ratingKey(), folder + QStringLiteral("/b.jpg"));
}

TEST_F(RejectStackSectionTest, TheOtherTilesSpringToTheirPlacesAndTilesComeAndGoScaledAndFaded)
{
    suggest({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    RejectStackSection section(model->adventureFaces().adventure, &model->library(), model->adventureFaces().items,
                               &model->windowState(), &model->rejectSuggestions(), trip);
    section.resize(700, 600);
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    RejectSuggestionList* grid = section.grid();
    const QString b = folder + QStringLiteral("/b.jpg");
    // Made off screen, the tiles stand still.
    EXPECT_FALSE(grid->isRearranging());
    EXPECT_EQ(grid->look(2), RejectTile::Look{});
    // The resting places of b and c. Each pass of the loop ends with b brought back, so both
    // values hold for the second pass as well.
    const QPointF second = grid->visualRect(grid->model()->index(1, 0)).topLeft();
    const QPointF third = grid->visualRect(grid->model()->index(2, 0)).topLeft();
    // If both places were equal, the expected offsets would be zero and the checks of the movement
    // would prove nothing.
    ASSERT_NE(second, third);

    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduce motion" : "motion");
        ReduceMotion::setOn(reduced);
        const double leaveScale = reduced ? 1.0 : RejectSuggestionList::enteringScale;

        // b leaves: c starts from b's old neighbour place and moves into it
        // (under reduce motion it is there at once); b is drawn where it
        // stood, shrinking and fading out.
        QElapsedTimer clock;
        // Started before the change, so the time measured at the end covers at least the whole
        // movement.
        clock.start();
        model->keep(b);
        ASSERT_EQ(shownNames(section), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("c.jpg")}));
        EXPECT_TRUE(grid->isRearranging());
        EXPECT_EQ(grid->leavingPaths(), QStringList{b});
        // Read before anything waits, so the movement is still at its very beginning: full size
        // and fully opaque. The fields of a look are offset, scale and opacity, in this order.
        EXPECT_EQ(grid->leavingLook(b), (RejectTile::Look{{}, 1, 1}));
        // The list has already moved c to row 1, and the offset draws it where it was. With tiles
        // 200 apart, c rests at 200 but starts at 200 + 200 = 400, and the offset then runs down
        // to 0.
        EXPECT_EQ(grid->look(1).offset, reduced ? QPointF() : third - second);
        EXPECT_EQ(grid->look(1).opacity, 1);
        EXPECT_EQ(grid->look(1).scale, 1);
        EXPECT_EQ(grid->look(0), RejectTile::Look{}) << "a stays where it is";
        // Half way: scale and opacity go together, c has come part of the way.
        ASSERT_TRUE(waitFor([&] {
            const double opacity = grid->leavingLook(b).opacity;
            return opacity > 0.2 && opacity < 0.8;
        }));
        const RejectTile::Look halfway = grid->leavingLook(b);
        // Scale and opacity come from the same progress: at opacity 0.5 the scale is 0.96 + 0.04 *
        // 0.5 = 0.98. Under reduce motion the size stays at 1.
        EXPECT_NEAR(halfway.scale, reduced ? 1.0 : 0.96 + 0.04 * halfway.opacity, 1e-9);
        if (!reduced) {
            EXPECT_GT(grid->look(1).offset.x(), 0);
            EXPECT_LT(grid->look(1).offset.x(), (third - second).x());
        }
        saveGrab(&section, reduced ? QStringLiteral("reject-leaving-reduced") : QStringLiteral("reject-leaving"));
        ASSERT_TRUE(waitFor([&] { return !grid->isRearranging(); }));
        // The standard spring, or the 0.2 s ease in and out in its place.
        EXPECT_GE(clock.elapsed(), (reduced ? Motion::reduced().durationMs : Motion::gentle.durationMs()) - 5);
        EXPECT_TRUE(grid->leavingPaths().isEmpty());
        // A path that is no longer leaving reads as invisible, so asking for it late does no harm.
        EXPECT_EQ(grid->leavingLook(b).opacity, 0);
        EXPECT_EQ(grid->look(1), RejectTile::Look{});

        // The undo brings b back: it grows in from 0.96 (fades in only under
        // reduce motion) and c moves out of its way.
        const QPointF cWas = grid->visualRect(grid->model()->index(1, 0)).topLeft();
        undo.undo();
        ASSERT_EQ(shownNames(section),
                  (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
        const QPointF cIs = grid->visualRect(grid->model()->index(2, 0)).topLeft();
        EXPECT_LT(cWas.x(), cIs.x());
        EXPECT_EQ(grid->look(1), (RejectTile::Look{{}, leaveScale, 0}));
        // The other way round now: c rests further right in row 2 and starts from its old place,
        // so the offset is negative in x and rises to 0.
        EXPECT_EQ(grid->look(2).offset, reduced ? QPointF() : cWas - cIs);
        // Each pass must end with the tiles at rest, or the next one would begin in the middle of
        // this movement.
        ASSERT_TRUE(waitFor([&] { return !grid->isRearranging(); }));
        EXPECT_EQ(grid->look(1), RejectTile::Look{});
        EXPECT_EQ(grid->look(2), RejectTile::Look{});
    }
    // Global to the process, so it is put back before the rest of this test and the tests after
    // it.
    ReduceMotion::setOn(false);

    // Called back while it fades out, a tile turns round from where it is.
    model->keep(b);
    ASSERT_TRUE(waitFor([&] { return grid->leavingLook(b).opacity < 0.7; }));
    // Read again right before the undo, since the opacity may have fallen further after the wait
    // ended.
    const double left = grid->leavingLook(b).opacity;
    undo.undo();
    EXPECT_TRUE(grid->leavingPaths().isEmpty());
    // The tile goes on from the opacity it had: leaving at 0.6 it returns at about 0.6, where a
    // fresh entry would start at 0 and flicker. The tolerance covers the time between the two
    // readings.
    EXPECT_NEAR(grid->look(1).opacity, left, 0.15);
    EXPECT_GT(grid->look(1).opacity, 0);
    ASSERT_TRUE(waitFor([&] { return !grid->isRearranging(); }));
    EXPECT_EQ(grid->look(1), RejectTile::Look{});
}

TEST_F(RejectStackSectionTest, APressedTileActionSpringsTo096AndBack)
{
    suggest({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    RejectStackSection section(model->adventureFaces().adventure, &model->library(), model->adventureFaces().items,
                               &model->windowState(), &model->rejectSuggestions(), trip);
    section.resize(700, 600);
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    RejectSuggestionList* grid = section.grid();
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // The buttons of a tile show only while it is focused or under the pointer, so the press has
    // to wait until they are there.
    ASSERT_TRUE(waitFor([&] { return grid->hasFocus() && grid->showsActions(grid->focusedTile()); }));
    const QPoint keep = grid->tileParts(0).keepButton.center().toPoint();
    EXPECT_EQ(grid->pressScale(), 1);
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, keep);
    // It shrinks over time, not at once.
    EXPECT_GT(grid->pressScale(), 0.99);
    // Collected over all polls of the wait: seeing a value between 0.97 and 0.99 at least once
    // shows that the scale ran through the middle and did not jump to its end.
    bool between = false;
    ASSERT_TRUE(waitFor([&] {
        between = between || (grid->pressScale() < 0.99 && grid->pressScale() > 0.97);
        return grid->pressScale() == TileActionStyle::pressedScale;
    }));
    EXPECT_TRUE(between);
    EXPECT_EQ(shownNames(section).size(), 2) << "nothing decided while held";
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, keep);
    // The decision falls on release. a.jpg is kept and leaves, so only b.jpg remains.
    EXPECT_EQ(shownNames(section), QStringList{QStringLiteral("b.jpg")});
    // Right after the release the scale is still near 0.96, as it springs back over time too; it
    // must then end on exactly 1.
    EXPECT_LT(grid->pressScale(), 0.97);
    ASSERT_TRUE(waitFor([&] { return grid->pressScale() == 1; }));
}

TEST_F(RejectStackSectionTest, TheProgressFadesInAndOut)
{
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    ASSERT_TRUE(QDir().mkpath(library + QLatin1Char('/') + folder));
    // All three photos are black, so the run ends with suggestions. Without one the section would
    // hide itself together with the row, and there would be no fade to observe.
    for (const QString& name : {QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}) {
        QImage image(640, 427, QImage::Format_RGB32);
        image.fill(Qt::black);
        ASSERT_TRUE(image.save(library + QLatin1Char('/') + folder + QLatin1Char('/') + name));
    }
    RejectStackSection section(model->adventureFaces().adventure, &model->library(), model->adventureFaces().items,
                               &model->windowState(), &model->rejectSuggestions(), trip);
    section.resize(700, 600);
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    QWidget* row = section.progressTrack()->parentWidget();
    EXPECT_TRUE(row->isHidden());
    EXPECT_EQ(section.progressOpacity(), 0);
    // What the row is like the moment the analysis ends (the section has
    // taken the change by then).
    QElapsedTimer clock;
    std::optional<std::pair<bool, double>> atEnd;
    // Qt calls slots in the order they were connected, so this must be connected after the section
    // is built. Only the first end is recorded, so a later signal can't restart the clock.
    QObject::connect(&model->rejects(), &RejectService::progressChanged, &section, [&] {
        if (!model->rejects().progress() && !atEnd) {
            clock.start();
            atEnd = std::pair{row->isHidden(), section.progressOpacity()};
        }
    });
    section.startAnalysis();
    ASSERT_TRUE(model->rejects().progress());
    EXPECT_FALSE(row->isHidden());
    // The row is already shown but still mostly transparent, so its visibility alone does not tell
    // how far the fade is.
    EXPECT_LT(section.progressOpacity(), 0.5) << "it fades in";
    ASSERT_TRUE(waitFor([&] { return atEnd.has_value(); }));
    // The black photos are suggested, so the section stays and the progress
    // fades out before it goes.
    ASSERT_FALSE(section.shown().isEmpty());
    // At the moment the analysis ends the row must still be there; hiding it at once would leave
    // nothing to fade out.
    EXPECT_FALSE(atEnd->first) << atEnd->second;
    ASSERT_TRUE(waitFor([&] { return row->isHidden(); }));
    EXPECT_GE(clock.elapsed(), Motion::reduced().durationMs - 5);
    EXPECT_EQ(section.progressOpacity(), 0);
}

TEST_F(RejectStackSectionTest, ADoubleClickOpensTheViewerAndAClickOnAnActionDecides)
{
    suggest({QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg")});
    RejectStackSection section(model->adventureFaces().adventure, &model->library(), model->adventureFaces().items,
                               &model->windowState(), &model->rejectSuggestions(), trip);
    section.resize(700, 600);
    section.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&section));
    RejectSuggestionList* grid = section.grid();
    const RejectTile::Parts c = grid->tileParts(2);
    // The point lies on the picture and away from the buttons, so the double click opens the
    // viewer and decides nothing.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, c.picture.center().toPoint());
    ASSERT_TRUE(model->windowState().viewer());
    EXPECT_EQ(model->windowState().viewer()->items.size(), 3);
    EXPECT_EQ(model->windowState().viewer()->index, 2);

    // A tile whose file left the adventure does nothing.
    model->windowState().setViewer(std::nullopt);
    EXPECT_FALSE(section.open(folder + QStringLiteral("/weg.jpg")));
    kelvast::Trip smaller = trip;
    // A copy without its last photo, c.jpg; the fixture's adventure stays as it is. The finding
    // for c.jpg remains in the service, so the section itself has to leave out what is not in its
    // adventure.
    smaller.photos.removeLast();
    RejectStackSection stale(model->adventureFaces().adventure, &model->library(), model->adventureFaces().items,
                             &model->windowState(), &model->rejectSuggestions(), trip);
    stale.setTrip(smaller);
    EXPECT_EQ(stale.shown().size(), 2);
    EXPECT_FALSE(stale.open(folder + QStringLiteral("/c.jpg")));
    EXPECT_FALSE(model->windowState().viewer());

    // The pointer over a tile shows its actions; a click on "Ausschuss" rejects.
    const RejectTile::Parts a = grid->tileParts(0);
    // Without the pointer over it the tile has no buttons, and a click at that point would not
    // reject. The hovered tile is waited for before the click.
    hover(grid, a.picture.center());
    ASSERT_TRUE(waitFor([&] { return grid->hoveredTile().row() == 0; }));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, a.rejectButton.center().toPoint());
    EXPECT_EQ(model->ratings().effective(folder + QStringLiteral("/a.jpg"))->value, -1);
    EXPECT_EQ(shownNames(section), (QStringList{QStringLiteral("b.jpg"), QStringLiteral("c.jpg")}));
    // Asked for again because a.jpg has left and row 0 is now b.jpg; parts taken before a decision
    // belong to the old order.
    const RejectTile::Parts b = grid->tileParts(0);
    hover(grid, b.picture.center());
    ASSERT_TRUE(waitFor([&] { return grid->hoveredTile().isValid(); }));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, b.keepButton.center().toPoint());
    EXPECT_EQ(shownNames(section), QStringList{QStringLiteral("c.jpg")});
}

TEST_F(RejectStackSectionTest, ATileIsOneElementWithThreeActionsAndItsNameShortenedInTheMiddle)
{
    suggest({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")});
    RejectStackSection section(model->adventureFaces().adventure, &model->library(), model->adventureFaces().items,
                               &model->windowState(), &model->rejectSuggestions(), trip);
    section.resize(700, 600);
    section.show();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(section.grid());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 2);
    QAccessibleInterface* tile = list->child(1);
    // Built from the same label as the tile's, so this test checks how name and reason are joined
    // and not the wording of the reason.
    const QString reason =
        kelvast::RejectSuggestion{folder + QStringLiteral("/b.jpg"), {kelvast::RejectReason::blurry}}.label();
    EXPECT_EQ(tile->text(QAccessible::Name), QStringLiteral("b.jpg, ") + reason);
    EXPECT_EQ(tile->text(QAccessible::Description), QStringLiteral("Ausschuss oder Behalten über die Aktionen"));
    QAccessibleActionInterface* actions = tile->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(),
              (QStringList{QStringLiteral("Ausschuss"), QStringLiteral("Behalten"), QStringLiteral("Groß ansehen")}));
    // Runs the action by its name, the way a screen reader does, and must decide just as the
    // button would: b.jpg is kept and only a.jpg is left.
    actions->doAction(QStringLiteral("Behalten"));
    EXPECT_EQ(shownNames(section), QStringList{QStringLiteral("a.jpg")});

    // A long name keeps its start and its extension.
    const QString name = QStringLiteral("Sehr_langer_Dateiname_vom_Gipfel_am_Morgen_0042.jpg");
    const QFont font = Font::text(12);
    // Cutting in the middle puts the ellipsis, U+2026, between the start and the end of the name,
    // so both the beginning and the file type stay readable at a width of 120.
    const QString shortened = QFontMetricsF(font).elidedText(name, Qt::ElideMiddle, 120);
    EXPECT_TRUE(shortened.startsWith(QStringLiteral("Sehr")));
    EXPECT_TRUE(shortened.endsWith(QStringLiteral(".jpg")));
    EXPECT_TRUE(shortened.contains(QChar(0x2026)));
}

TEST_F(RejectStackSectionTest, TheAdventurePageShowsTheSectionOnTheSelectStage)
{
    suggest({QStringLiteral("a.jpg")});
    AdventurePage page(model->adventurePageFaces(), trip);
    page.resize(1000, 900);
    page.show();
    EXPECT_EQ(page.selectStage(), nullptr);
    // The stage is looked up by its place in the list for the current mode, because that list
    // depends on the mode and a fixed number could point to another stage.
    AdventurePage::showStage(int(kelvast::workflowStages(kelvast::ModeProfile::forMode(model->usageMode()))
                                     .indexOf(kelvast::WorkflowStage::select)),
                             trip, model->adventurePageFaces());
    // The page builds the stage only when it is asked for and not at once, hence the wait.
    KELVAST_WAIT_TRUE(page.selectStage() != nullptr);
    SelectStageView* stage = page.selectStage();
    // Shown, the stage starts the analysis of the adventure.
    KELVAST_WAIT_TRUE(stage->rejectAnalysis().isStarted());
    ASSERT_NE(stage->chip(SelectStageView::Filter::suggestions), nullptr);
    // The stack is looked up after the chip is chosen, since it belongs to this filter.
    stage->chip(SelectStageView::Filter::suggestions)->click();
    ASSERT_NE(stage->rejectStack(), nullptr);
    EXPECT_FALSE(stage->rejectStack()->isHidden());
    EXPECT_EQ(stage->rejectStack()->shown().size(), 1);
    AdventurePage::showStage(0, trip, model->adventurePageFaces());
    // Leaving the stage takes its view away, so the pointer kept above must not be used from here
    // on.
    KELVAST_WAIT_TRUE(page.selectStage() == nullptr);
}

} // namespace quorvel::testing
