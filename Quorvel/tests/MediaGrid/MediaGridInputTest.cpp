// The media grid's input: the keys it takes from the whole application and
// those it leaves alone, the pinch, the place kept across a zoom change and
// the context menu of a tile.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/MediaGrid/GridZoomViews.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/MediaGrid/QuickLookPanel.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "testsupport/TestHelpers.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>

namespace quorvel::testing {

namespace detail_mediagridinputtest {

// The time is built in the system time zone, so the day and hour given here are those of the local
// clock. QTime accepts minutes 0 to 59 only, which limits the helpers below that count minutes up.
QDateTime julyAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 7, day), QTime(hour, minute), QTimeZone::systemTimeZone());
}

// The name must differ for each item of a test, because the key, the path under /lib/ and the
// rating key are all built from it. With rateable false the item has no rating key at all, so code
// that dereferences ratingKey(), such as ratingOf, must not be given it.
MediaItem inputShot(const QString& name, QDateTime date, bool video = false, bool rateable = true)
{
    const QString key = QStringLiteral("2026/Alpen/") + name;
    return MediaItem(key, QStringLiteral("/lib/") + key, name, video, date, false,
                     rateable ? std::optional<QString>(key) : std::nullopt);
}

/// `count` photos of one day, a minute apart, named p0, p1, …
QList<MediaItem> inputDay(int count)
{
    QList<MediaItem> items;
    // Photo i is taken at 08:00 plus i minutes, so the list is already in time order and the tests
    // can use list indices as grid positions. The count may go up to 60, the last one at 08:59.
    for (int i = 0; i < count; ++i)
        items.append(inputShot(QStringLiteral("p%1.jpg").arg(i), julyAt(3, 8, i)));
    return items;
}

/// `count` photos over `days` days.
QList<MediaItem> inputDays(int count, int days)
{
    QList<MediaItem> items;
    // Photo i lands on day 1 + i % days at minute i / days. With 90 photos over 30 days, photo 31
    // is on 2 July at 08:01, and each day holds three. Neighbours in this list lie on different
    // days, so a list index here is not a grid position. The number of days may be at most 31.
    for (int i = 0; i < count; ++i)
        items.append(inputShot(QStringLiteral("d%1-%2.jpg").arg(i % days).arg(i), julyAt(1 + i % days, 8, i / days)));
    return items;
}

// The result is a set because the window's selection is one too: order plays no part when the two
// are compared.
QSet<QString> inputIds(const QList<MediaItem>& items)
{
    QSet<QString> ids;
    for (const MediaItem& item : items)
        ids.insert(item.id());
    return ids;
}

/// Counts the key presses that reach any widget. Installed before the
/// grid's filter, it runs after it: a press the grid swallows never comes.
class InputPressProbe : public QObject {
public:
    // Qt runs the application filter installed last before the earlier ones, so this object has to
    // exist before a grid starts watching the keys. Destroying the object takes the filter out
    // again.
    InputPressProbe() { QCoreApplication::instance()->installEventFilter(this); }
    // This counts deliveries, not key strokes. A press that a widget ignores is passed to its
    // parent and goes through the filter again, so one stroke can add several. Compare for
    // "changed or not" rather than for an exact number.
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The type is tested first because the cast below is valid for key events only. Receivers
        // that are not widgets are left out, since the count is about presses arriving at widgets.
        if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The modifier keys themselves are pressed too; they do not count.
            if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
                ++presses;
        }
        // Returning false lets the event go on to its receiver, so the probe watches without
        // changing what the widgets get.
        return false;
    }
};

/// A window with a text field, three nested plain widgets and the grid in a
/// scroll area, shown and active, the grid with the focus.
struct InputKeyWindow {
    InputKeyWindow(AppModel* model, const QList<MediaItem>& items, bool zoomable = false, QSize size = {800, 600})
    {
        auto* column = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        column->addWidget(field);
        outer = new QWidget(&window);
        auto* outerColumn = new QVBoxLayout(outer);
        middle = new QWidget(outer);
        outerColumn->addWidget(middle);
        auto* middleColumn = new QVBoxLayout(middle);
        inner = new QWidget(middle);
        // A plain QWidget takes no focus by default. With this policy the test can aim a press at
        // a widget that has no use for keys, nested below two others.
        inner->setFocusPolicy(Qt::StrongFocus);
        inner->setFixedHeight(4);
        middleColumn->addWidget(inner);
        nestedField = new QLineEdit(middle);
        middleColumn->addWidget(nestedField);
        column->addWidget(outer);
        scroll = new QScrollArea(&window);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The content widget is created without a parent; setWidget below hands it, and the grid
        // inside it, to the scroll area.
        auto* content = new QWidget;
        auto* contentColumn = new QVBoxLayout(content);
        contentColumn->setContentsMargins(0, 0, 0, 0);
        grid = new MediaGrid(model->mediaGridFaces(), items, false, {}, zoomable, content);
        // The thumbnail source answers at once with a small plain image, so the tests need no
        // picture files and no waiting for a loader.
        grid->pictures().setSource([](const QString&, int, QObject*, ThumbnailCache::Result done) {
            QImage image(12, 8, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            done(image);
        });
        contentColumn->addWidget(grid);
        // The stretch takes up any spare height below the grid, so a grid shorter than the
        // viewport is not pulled apart to fill it.
        contentColumn->addStretch();
        scroll->setWidget(content);
        column->addWidget(scroll, 1);
        window.resize(size);
        window.show();
        window.activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // press() sends to that widget. The focus is therefore set only after the window has
        // become active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        grid->setFocus();
        QCoreApplication::processEvents();
    }
    /// Presses and releases the key at the focus widget as the window does
    /// (shortcut override first); true when the grid swallowed it.
    bool press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        // The target is looked up for each press, so a test chooses the receiver by moving the
        // focus. A missing focus widget is recorded as a failure.
        QWidget* to = QApplication::focusWidget();
        EXPECT_NE(to, nullptr);
        const int before = probe.presses;
        QTest::keyClick(to, key, modifiers);
        // An unchanged count means that no widget received the press. That is also the outcome
        // when a shortcut takes the key, so a test with a shortcut in play has to check separately
        // that it was not triggered.
        return probe.presses == before;
    }

    // The order of these members matters. The probe is constructed before the constructor body
    // creates and shows the grid, so its filter is the older one and runs second. Destruction goes
    // the other way: the window and its child widgets go first, then the probe.
    InputPressProbe probe;
    QWidget window;
    // These pointers do not own anything. The widgets belong to the window through Qt's parent
    // chain and are gone once it is destroyed.
    QLineEdit* field = nullptr;
    QWidget* outer = nullptr;
    QWidget* middle = nullptr;
    QWidget* inner = nullptr;
    QLineEdit* nestedField = nullptr;
    QScrollArea* scroll = nullptr;
    MediaGrid* grid = nullptr;
};

/// Fakes of the editing programs and the file manager that record calls.
struct InputFakePrograms {
    QList<EditorApp> installed;
    EditorApp photo = EditorApp::lightroomClassic;
    QStringList calls;

    // The callbacks keep a pointer to this object and read its members when they are called. A
    // test can therefore change photo or installed after handing them over, and the object must
    // live for as long as a callback may run. Each recorded call is one line, for example "davinci
    // 3" for three files.
    MediaGrid::Programs programs()
    {
        MediaGrid::Programs made;
        made.photoProgram = [this] { return photo; };
        made.installed = [this](EditorApp app) { return installed.contains(app); };
        made.open = [this](EditorApp app, const QList<QUrl>& urls) {
            calls << toString(app) + QStringLiteral(" ") + QString::number(urls.size());
        };
        made.reveal = [this](const QStringList& paths) { calls << QStringLiteral("reveal ") + paths.join(u','); };
        return made;
    }
};

// Returns the first action whose text matches exactly, or null if there is none. A null menu is
// allowed, so the result of submenu() can be passed straight in. Callers that trigger the result
// at once depend on the title being there.
QAction* inputAction(const QMenu* menu, const QString& title)
{
    if (menu)
        for (QAction* action : menu->actions())
            if (action->text() == title)
                return action;
    return nullptr;
}

// Sends one event of a two-finger gesture to a point near the top middle of the widget. For a zoom
// event the value is the change relative to the scale so far, so 0.2 means 1.2 times as large;
// begin and end events are sent with 0. Delivery is synchronous, so the new zoom step can be read
// on the next line.
void inputPinch(QWidget* to, Qt::NativeGestureType type, double value)
{
    const QPointF local(to->width() / 2.0, 20);
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, local, local, to->mapToGlobal(local),
                              value, QPointF());
    QApplication::sendEvent(to, &event);
}

} // namespace detail_mediagridinputtest

using namespace detail_mediagridinputtest;

class MediaGridKeysTest : public SidebarModelTest {
protected:
    // The undo stacks are local variables of the tests and are already destroyed when this runs.
    // The model is detached from them before the base class takes it down, so that it holds no
    // pointer to a dead stack. The check covers a setup that never got as far as creating the
    // model.
    void TearDown() override
    {
        if (model)
            model->setUndoManager(nullptr);
        SidebarModelTest::TearDown();
    }
    // Gives nullopt for an item without a rating, and -1 for a rejected one. The item must have a
    // rating key, since the optional is dereferenced unchecked.
    std::optional<qint64> ratingOf(const MediaItem& item)
    {
        const auto effective = model->ratings().effective(*item.ratingKey());
        return effective ? std::optional(effective->value) : std::nullopt;
    }
    // The indices refer to the list passed in, not to the order on screen. For lists from inputDay
    // the two agree. Each index must lie within the list.
    QSet<QString> selected(std::initializer_list<qsizetype> indices, const QList<MediaItem>& items)
    {
        QSet<QString> ids;
        for (const qsizetype index : indices)
            ids.insert(items[index].id());
        return ids;
    }
};

// ---- keys --------------------------------------------------------------------------------

TEST_F(MediaGridKeysTest, ArrowsWalkDigitsRateAndTheOneSelectedMovesOn)
{
    {
        // The inner scope destroys this window before the next one is shown. Two live grids would
        // both be watching the keys of the whole application.
        InputKeyWindow empty(model.get(), {});
        EXPECT_TRUE(empty.grid->isWatchingKeys());
        EXPECT_FALSE(empty.press(Qt::Key_Right)) << "an empty grid has nowhere to go";
        EXPECT_TRUE(model->windowState().gridSelection().isEmpty());
    }
    // Six photos of one day: five to a row at this width.
    const QList<MediaItem> items = inputDay(6);
    InputKeyWindow shown(model.get(), items);
    QUndoStack undo;
    model->setUndoManager(&undo);
    MediaGrid& grid = *shown.grid;
    // This is an assertion because the row arithmetic below rests on it: with five columns, one
    // row down from index 0 is index 5, in the second row.
    ASSERT_EQ(grid.columns(), 5);

    EXPECT_TRUE(shown.press(Qt::Key_Right)) << "no selection: the first item";
    EXPECT_EQ(model->windowState().gridSelection(), selected({0}, items));
    EXPECT_TRUE(shown.press(Qt::Key_Down));
    EXPECT_EQ(model->windowState().gridSelection(), selected({5}, items)) << "one row down";
    EXPECT_TRUE(shown.press(Qt::Key_Left));
    EXPECT_TRUE(shown.press(Qt::Key_Left));
    EXPECT_EQ(model->windowState().gridSelection(), selected({3}, items));

    // With exactly one item selected, a rating key does two things: it rates index 3 and then
    // moves both the selection and the anchor to index 4.
    EXPECT_TRUE(shown.press(Qt::Key_3));
    EXPECT_EQ(ratingOf(items[3]), 3);
    EXPECT_EQ(model->windowState().gridSelection(), selected({4}, items)) << "rated, then on to the next";
    EXPECT_EQ(grid.anchor(), items[4].id());
    EXPECT_TRUE(shown.press(Qt::Key_X, Qt::ShiftModifier)) << "Shift does not change the key";
    // X stores the rating -1, the same value that the menu entry "Ausschuss" gives.
    EXPECT_EQ(ratingOf(items[4]), -1);
    EXPECT_EQ(model->windowState().gridSelection(), selected({5}, items));
    EXPECT_TRUE(shown.press(Qt::Key_5)) << "at the last item the key is still used";
    EXPECT_EQ(ratingOf(items[5]), 5);
    EXPECT_EQ(model->windowState().gridSelection(), selected({5}, items));
    EXPECT_TRUE(shown.press(Qt::Key_0));
    EXPECT_EQ(ratingOf(items[5]), std::nullopt);
    EXPECT_EQ(model->windowState().gridSelection(), selected({5}, items)) << "clearing does not move";
    // The four entries are the ratings 3, -1 and 5 and the clearing with 0. Undoing takes back the
    // last of them, the clearing, so the 5 returns.
    EXPECT_EQ(undo.count(), 4);
    undo.undo();
    EXPECT_EQ(ratingOf(items[5]), 5) << "each rating can be undone";

    // Several selected: all are rated, nothing moves.
    model->windowState().setGridSelection(selected({1, 2}, items));
    EXPECT_TRUE(shown.press(Qt::Key_2));
    EXPECT_EQ(ratingOf(items[1]), 2);
    EXPECT_EQ(ratingOf(items[2]), 2);
    EXPECT_EQ(model->windowState().gridSelection(), selected({1, 2}, items));

    // Shift extends from the anchor, and the anchor follows the moved end.
    grid.select(items[1], {});
    // Starting from index 1 as selection and anchor, the first press gives {1, 2} and the second
    // {1, 2, 3}. The anchor ends on 3, the end that moved.
    EXPECT_TRUE(shown.press(Qt::Key_Right, Qt::ShiftModifier));
    EXPECT_TRUE(shown.press(Qt::Key_Right, Qt::ShiftModifier));
    EXPECT_EQ(model->windowState().gridSelection(), selected({1, 2, 3}, items));
    EXPECT_EQ(grid.anchor(), items[3].id());
}

TEST_F(MediaGridKeysTest, EscapeCtrlAReturnAndSpace)
{
    const QList<MediaItem> items = inputDay(12);
    InputKeyWindow shown(model.get(), items);
    MediaGrid& grid = *shown.grid;
    // The panel is one shared object, so the source set here replaces whatever an earlier test
    // left in it. It answers at once, as the thumbnail source does.
    QuickLookPanel::shared().setSource([](const QString&, QObject*, ThumbnailCache::Result done) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        done(image);
    });

    // These three keys have nothing to act on while the selection is empty. The grid must let them
    // through, so that other parts of the window can use them.
    EXPECT_FALSE(shown.press(Qt::Key_Escape)) << "nothing selected: Escape passes";
    EXPECT_FALSE(shown.press(Qt::Key_Return));
    EXPECT_FALSE(shown.press(Qt::Key_3));
    EXPECT_TRUE(shown.press(Qt::Key_A, Qt::ControlModifier)) << "Ctrl+A even without a selection";
    EXPECT_EQ(model->windowState().gridSelection(), inputIds(items));
    // Only Ctrl+A itself is taken. An added Alt makes it a different combination, and an arrow
    // with Ctrl is not treated as a plain arrow.
    EXPECT_FALSE(shown.press(Qt::Key_B, Qt::ControlModifier)) << "other Ctrl keys pass";
    EXPECT_FALSE(shown.press(Qt::Key_A, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(shown.press(Qt::Key_Right, Qt::ControlModifier));

    // Return: several selected open only those; one opens the whole grid.
    model->windowState().setGridSelection(selected({7, 2}, items));
    EXPECT_TRUE(shown.press(Qt::Key_Return));
    ASSERT_TRUE(model->windowState().viewer());
    // The selection is a set and has no order; the viewer gets the items in grid order, so {7, 2}
    // becomes items 2 and 7, starting at the first.
    EXPECT_EQ(model->windowState().viewer()->items, (QList<MediaItem>{items[2], items[7]}));
    EXPECT_EQ(model->windowState().viewer()->index, 0);
    EXPECT_FALSE(shown.press(Qt::Key_Escape)) << "the open viewer keeps the keys";
    EXPECT_EQ(model->windowState().gridSelection().size(), 2);
    // Only the state of the window says that a viewer is open; no viewer widget exists in this
    // test. The state has to be cleared by hand before the grid takes keys again.
    model->windowState().setViewer(std::nullopt);
    model->windowState().setGridSelection(selected({7}, items));
    // The Enter key of the number pad arrives with a modifier of its own. It must not count as a
    // held modifier, or the key would be let through.
    EXPECT_TRUE(shown.press(Qt::Key_Enter, Qt::KeypadModifier));
    ASSERT_TRUE(model->windowState().viewer());
    EXPECT_EQ(model->windowState().viewer()->items, items);
    EXPECT_EQ(model->windowState().viewer()->index, 7);
    model->windowState().setViewer(std::nullopt);

    // Space opens Quick Look on the first selected item and closes it.
    model->windowState().setGridSelection(selected({9, 4}, items));
    EXPECT_TRUE(shown.press(Qt::Key_Space));
    // The first item is meant in grid order: of {9, 4} it is item 4.
    EXPECT_EQ(grid.preview(), items[4].url());
    EXPECT_EQ(QuickLookPanel::shared().current(), items[4].url());
    // From another window as well.
    QWidget other;
    auto* otherField = new QLineEdit(&other);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    otherField->setFocus();
    const int before = shown.probe.presses;
    // While Quick Look is open, Space closes it even though a text field in another window has the
    // focus. The field must not receive the space, which its empty text confirms below.
    QTest::keyClick(otherField, Qt::Key_Space);
    EXPECT_EQ(shown.probe.presses, before) << "taken";
    EXPECT_FALSE(grid.preview());
    EXPECT_FALSE(QuickLookPanel::shared().isVisible());
    EXPECT_TRUE(otherField->text().isEmpty());
    // The preview is closed by now, so nothing ties this window's keys to the grid any more: the
    // digit is typed and the two selected items stay as they were.
    QTest::keyClick(otherField, Qt::Key_3);
    EXPECT_EQ(otherField->text(), QStringLiteral("3")) << "another window's keys are its own";
    EXPECT_EQ(model->windowState().gridSelection().size(), 2);

    // Escape empties the selection; Shift+Down then runs from the first
    // item to the remembered anchor.
    shown.window.activateWindow();
    // The grid can take the focus again only once its window is active, and press() sends to the
    // focus widget.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    grid.setFocus();
    grid.select(items[6], {});
    EXPECT_TRUE(shown.press(Qt::Key_Escape));
    EXPECT_TRUE(model->windowState().gridSelection().isEmpty());
    EXPECT_EQ(grid.anchor(), items[6].id());
    // With nothing selected, the moving end starts at index 0 while the fixed end is the anchor
    // that survived Escape, index 6. The range between them holds seven items, and the anchor then
    // follows the moving end to 0.
    EXPECT_TRUE(shown.press(Qt::Key_Down, Qt::ShiftModifier));
    EXPECT_EQ(model->windowState().gridSelection(), selected({0, 1, 2, 3, 4, 5, 6}, items));
    EXPECT_EQ(grid.anchor(), items[0].id());
}

TEST_F(MediaGridKeysTest, TextFieldsListsDialogsAndTheViewerKeepTheirKeys)
{
    const QList<MediaItem> items = inputDay(6);
    InputKeyWindow shown(model.get(), items);
    auto* list = new QListView(&shown.window);
    QStringListModel rows({QStringLiteral("eins"), QStringLiteral("zwei")});
    list->setModel(&rows);
    shown.window.layout()->addWidget(list);
    QCoreApplication::processEvents();
    shown.grid->select(items[1], {});

    struct Case {
        const char* what;
        QWidget* focus;
    };
    for (const Case& row : {Case{"a text field", shown.field}, Case{"another list", list}}) {
        row.focus->setFocus();
        // Without this check the expectations below could hold for the wrong reason, with the
        // presses going to some other widget.
        ASSERT_EQ(QApplication::focusWidget(), row.focus) << row.what;
        EXPECT_FALSE(shown.press(Qt::Key_3)) << row.what;
        EXPECT_FALSE(shown.press(Qt::Key_Right)) << row.what;
        EXPECT_FALSE(shown.press(Qt::Key_A, Qt::ControlModifier)) << row.what;
        EXPECT_EQ(ratingOf(items[1]), std::nullopt) << row.what;
        EXPECT_EQ(model->windowState().gridSelection(), selected({1}, items)) << row.what;
    }
    // Of the three keys sent to the field only the digit types anything. Right moves the cursor
    // and Ctrl+A selects the text, so "3" is what remains.
    EXPECT_EQ(shown.field->text(), QStringLiteral("3")) << "the field got its digit";

    shown.grid->setFocus();
    {
        QDialog dialog(&shown.window);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.show();
        QCoreApplication::processEvents();
        // The keys are sent to the grid directly, not through press(), because press() follows the
        // focus and a dialog that opens may have taken it.
        QTest::keyClick(shown.grid, Qt::Key_3);
        QTest::keyClick(shown.grid, Qt::Key_Right);
        EXPECT_EQ(ratingOf(items[1]), std::nullopt) << "a dialog is open";
        EXPECT_EQ(model->windowState().gridSelection(), selected({1}, items));
    }
    // The dialog is destroyed at the end of its scope. The window has to be active and the grid
    // focused again before press() is of use, otherwise the next part would test a lost focus and
    // not the open viewer.
    shown.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown.window));
    shown.grid->setFocus();
    model->windowState().setViewer(ViewerState{items, 0});
    EXPECT_FALSE(shown.press(Qt::Key_3));
    EXPECT_FALSE(shown.press(Qt::Key_Right));
    EXPECT_EQ(ratingOf(items[1]), std::nullopt) << "the viewer is open";
    model->windowState().setViewer(std::nullopt);
    // The same key works as soon as the viewer state is cleared. This shows that the state alone
    // held the keys back, and that focus and selection were in order throughout.
    EXPECT_TRUE(shown.press(Qt::Key_3));
    EXPECT_EQ(ratingOf(items[1]), 3);
}

TEST_F(MediaGridKeysTest, AWindowShortcutDoesNotTakeTheKeyAndAPressIsHandledOnce)
{
    const QList<MediaItem> items = inputDay(6);
    InputKeyWindow shown(model.get(), items);
    QUndoStack undo;
    model->setUndoManager(&undo);
    auto* one = new QAction(QStringLiteral("Eins"), &shown.window);
    one->setShortcut(QKeySequence(Qt::Key_1));
    // An action's shortcut works only once the action belongs to a widget; added to the window, it
    // competes with the grid for the key 1.
    shown.window.addAction(one);
    QSignalSpy triggered(one, &QAction::triggered);

    shown.grid->select(items[1], {});
    EXPECT_TRUE(shown.press(Qt::Key_1));
    EXPECT_EQ(ratingOf(items[1]), 1);
    // press() returning true would not be enough here, since a triggered shortcut also keeps the
    // press from the widgets. The count tells the two cases apart.
    EXPECT_EQ(triggered.size(), 0) << "the grid claims the key before the shortcut";
    // Without a selection the grid leaves the key to the shortcut.
    model->windowState().setGridSelection({});
    // The key is sent without press(), whose result would be true for a shortcut as well; what
    // counts here is that the action was triggered.
    QTest::keyClick(shown.grid, Qt::Key_1);
    EXPECT_EQ(triggered.size(), 1);

    // A press bound for a widget three levels down that ignores keys: the
    // grid takes it once, at the first receiver.
    shown.grid->select(items[2], {});
    shown.inner->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), shown.inner);
    // Ignored presses travel from inner to middle, outer and the window, and the application
    // filter sees each delivery. Taking the key again at each of them would rate items 2, 3 and 4
    // in turn. Instead item 2 is rated and the selection stops at 3.
    EXPECT_TRUE(shown.press(Qt::Key_4));
    EXPECT_EQ(ratingOf(items[2]), 4);
    EXPECT_EQ(model->windowState().gridSelection(), selected({3}, items)) << "moved one place, not three";
    // The two entries are the rating 1 from the shortcut part and this 4. More would mean that one
    // press had been handled several times.
    EXPECT_EQ(undo.count(), 2);
    // A text field lets Up through to its parents; none of them takes it
    // for the grid.
    shown.nestedField->setFocus();
    // The parents of the field are not text fields themselves. The grid must still not take the
    // press when it reaches them, because it was meant for the field.
    EXPECT_FALSE(shown.press(Qt::Key_Up));
    EXPECT_EQ(model->windowState().gridSelection(), selected({3}, items));
}

TEST_F(MediaGridKeysTest, ZoomStepsSetTheColumnsAndTheDaysOverviewTakesNoArrows)
{
    // The zoom step is set before the window is built, so the grid has its four columns from the
    // start. Down from index 0 then reaches index 4.
    model->setGridZoom(kelvast::GridZoom::atStep(1));
    const QList<MediaItem> items = inputDay(10);
    InputKeyWindow shown(model.get(), items, true);
    shown.grid->select(items[0], {});
    EXPECT_TRUE(shown.press(Qt::Key_Down));
    EXPECT_EQ(model->windowState().gridSelection(), selected({4}, items)) << "four to a row at step 1";

    model->setGridZoom(kelvast::GridZoom::atStep(6));
    // The switch to the overview of days is given the chance to finish before items are selected
    // and keys are sent.
    QCoreApplication::processEvents();
    shown.grid->select(items[2], {});
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Down, Qt::Key_Up})
        EXPECT_FALSE(shown.press(key)) << key;
    EXPECT_EQ(model->windowState().gridSelection(), selected({2}, items));
    EXPECT_TRUE(shown.press(Qt::Key_2)) << "ratings still work there";
    EXPECT_EQ(ratingOf(items[2]), 2);
}

TEST_F(MediaGridKeysTest, AnArrowBringsTheTargetIntoViewWithTheLeastScroll)
{
    const QList<MediaItem> items = inputDay(60);
    InputKeyWindow shown(model.get(), items, false, {800, 400});
    MediaGrid& grid = *shown.grid;
    QScrollBar* bar = shown.scroll->verticalScrollBar();
    // With 60 photos in a window 400 high the content must be taller than the viewport; otherwise
    // there is nothing to scroll and the test proves nothing.
    ASSERT_GT(bar->maximum(), 0);
    const int columns = grid.columns();
    // Walk down until the next row is below the visible part.
    grid.select(items[0], {});
    qsizetype at = 0;
    // Steps down one row at a time while the next row still fits. Afterwards "at" is the first
    // tile of the last row that is fully visible, and the row below it is cut off or hidden.
    // QRect::bottom() names the last pixel row inside the rectangle, so 1 is added to get its
    // lower edge.
    while (at + columns < items.size() && grid.tileRect(at + columns).bottom() <= viewportPart(&grid).bottom() + 1)
        at += columns;
    model->windowState().setGridSelection({items[at].id()});
    // The anchor is set along with the selection, so that both name the tile from which the arrow
    // key starts.
    grid.setAnchor(items[at].id());
    ASSERT_EQ(bar->value(), 0);
    EXPECT_TRUE(shown.press(Qt::Key_Down));
    // The animation is a child of the scroll bar and is found by its object name, which ends in
    // the name of the animated property.
    auto* animation = bar->findChild<QPropertyAnimation*>(QStringLiteral("motionAnimation:value"));
    ASSERT_NE(animation, nullptr) << "the scroll is animated";
    EXPECT_EQ(animation->duration(), Motion::pick(Motion::quick).durationMs);
    // Waits for the state of the animation, not for a fixed time, so the test depends neither on
    // the speed of the machine nor on the duration that was picked.
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return animation->state() == QAbstractAnimation::Stopped; }));
    const QRectF tile = grid.tileRect(at + columns);
    // The least scroll that shows the whole tile puts its lower edge on the lower edge of the
    // viewport. One pixel of tolerance allows for rounding to whole scroll bar values.
    EXPECT_NEAR(tile.bottom(), viewportPart(&grid).bottom() + 1, 1) << "at the bottom edge, not centred";
    EXPECT_FALSE(grid.scrollTarget);
    // A visible target does not scroll.
    const int still = bar->value();
    // The selected tile is the first of its row, so Left goes to index at + columns - 1, the last
    // tile of the row above, which is on screen already.
    EXPECT_TRUE(shown.press(Qt::Key_Left));
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), still);
}

TEST_F(MediaGridKeysTest, TheFilterLivesFromShowToHideAndAClosingWindowKeepsTheSelection)
{
    const QList<MediaItem> items = inputDay(3);
    // The window is held by a pointer so that it can be destroyed within the test, while the model
    // is still there. The reference to the grid must not be used after that.
    auto shown = std::make_unique<InputKeyWindow>(model.get(), items);
    MediaGrid& grid = *shown->grid;
    EXPECT_TRUE(grid.isWatchingKeys());
    grid.select(items[0], {});
    grid.hide();
    EXPECT_FALSE(grid.isWatchingKeys());
    EXPECT_TRUE(model->windowState().gridSelection().isEmpty()) << "a grid that leaves the page empties the selection";
    grid.show();
    grid.setFocus();
    // The filter put in on showing is newer than the probe's and so runs ahead of it again.
    // press() stays valid after the grid has been hidden and shown.
    EXPECT_TRUE(grid.isWatchingKeys());
    grid.setItems(inputDay(4));
    EXPECT_TRUE(grid.isWatchingKeys()) << "installed anew for the new items";
    EXPECT_TRUE(shown->press(Qt::Key_Right));
    EXPECT_EQ(model->windowState().gridSelection().size(), 1);
    // The window closing (as at quit) takes the grid along without
    // touching the window-wide selection.
    shown->window.close();
    // Closing hides the grid as well, and its filter goes just as with hide(). The selection does
    // not: emptying it is reserved for a grid that is hidden while its window stays open.
    EXPECT_FALSE(grid.isWatchingKeys());
    EXPECT_EQ(model->windowState().gridSelection().size(), 1);
    shown.reset();
}

// ---- pinch and zoom ----------------------------------------------------------------------

TEST_F(MediaGridKeysTest, APinchZoomsByFactorsOfOnePointThreeAndItsEndResets)
{
    model->setGridZoom(kelvast::GridZoom::atStep(4));
    InputKeyWindow shown(model.get(), inputDay(30), true);
    MediaGrid& grid = *shown.grid;
    inputPinch(&grid, Qt::BeginNativeGesture, 0);
    inputPinch(&grid, Qt::ZoomNativeGesture, 0.2);
    inputPinch(&grid, Qt::ZoomNativeGesture, 0.05);
    // The changes multiply: 1.2 times 1.05 is 1.26, which is below the factor 1.3 that makes a
    // step.
    EXPECT_EQ(model->gridZoom().step, 4) << "1.26 is not yet a step";
    inputPinch(&grid, Qt::ZoomNativeGesture, 1.7 / 1.26 - 1);
    // The third event brings the scale to exactly 1.7. Measured from the base 1 that passes 1.3
    // squared, 1.69, so the step drops by two, from 4 to 2. A lower step means larger tiles.
    EXPECT_EQ(model->gridZoom().step, 2) << "1.7 is two steps";
    // The base moves to the scale reached, 1.7, and not to the threshold 1.69. Further steps are
    // measured from here.
    EXPECT_NEAR(grid.pinchBase, 1.7, 1e-9);
    inputPinch(&grid, Qt::ZoomNativeGesture, -0.2);
    // The scale is now 1.7 times 0.8, which is 1.36. Against the base that is 0.8, still above 1 /
    // 1.3, about 0.77, so no step back is made.
    EXPECT_EQ(model->gridZoom().step, 2) << "1.36 against 1.7 is within a step";
    inputPinch(&grid, Qt::EndNativeGesture, 0);
    EXPECT_EQ(grid.pinchBase, 1);
    // The next pinch starts from 1 again: closing to 0.75 is a step out.
    inputPinch(&grid, Qt::BeginNativeGesture, 0);
    inputPinch(&grid, Qt::ZoomNativeGesture, -0.25);
    // From the fresh base 1 the scale 0.75 lies below 0.77, which makes one step out, from 2 to 3.
    // Had the old base of 1.7 been kept, the ratio would have been about 0.44, good for more than
    // one step.
    EXPECT_EQ(model->gridZoom().step, 3);
    inputPinch(&grid, Qt::EndNativeGesture, 0);

    // A grid that does not zoom ignores a pinch.
    InputKeyWindow still(model.get(), inputDay(3), false);
    inputPinch(still.grid, Qt::BeginNativeGesture, 0);
    // A value of 1 doubles the scale, enough for two steps in a grid that zooms. The unchanged
    // step 3 is therefore the work of the flag and not of a pinch that was too small.
    inputPinch(still.grid, Qt::ZoomNativeGesture, 1);
    inputPinch(still.grid, Qt::EndNativeGesture, 0);
    EXPECT_EQ(model->gridZoom().step, 3);
}

TEST_F(MediaGridKeysTest, AZoomChangeKeepsThePlace)
{
    model->setGridZoom(kelvast::GridZoom::atStep(2));
    const QList<MediaItem> items = inputDays(90, 30);
    InputKeyWindow shown(model.get(), items, true, {1000, 500});
    MediaGrid& grid = *shown.grid;
    QScrollBar* bar = shown.scroll->verticalScrollBar();
    // Several rounds are run because handling one event can post another, such as a new layout
    // followed by the scroll that depends on it. Positions are read only after this.
    const auto settle = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };

    // At the top a grid step stays at the top.
    ASSERT_TRUE(grid.visibility().ids.contains(grid.ordered().first().id()));
    model->setGridZoom(kelvast::GridZoom::atStep(3));
    settle();
    EXPECT_EQ(bar->value(), 0);

    // Further down the middle item on screen stays in the middle.
    bar->setValue(bar->maximum() / 3);
    settle();
    QList<qsizetype> visible = grid.visibleTiles(0.5);
    ASSERT_FALSE(visible.isEmpty());
    // This is a grid index taken from the middle of the visible ones. It names the same item after
    // the zoom, since a change of step alters the layout and not the order.
    const qsizetype middle = visible[visible.size() / 2];
    model->setGridZoom(kelvast::GridZoom::atStep(1));
    settle();
    const QRect port = viewportPart(&grid);
    // The rectangle is asked for again after the zoom, because the tile now has another size and
    // place. Two pixels of tolerance cover the rounding of the halves.
    EXPECT_NEAR(grid.tileRect(middle).center().y(), port.center().y(), 2) << "centred";

    // Grid to days: the day of the middle item comes to the middle.
    visible = grid.visibleTiles(0.5);
    const qsizetype item = visible[visible.size() / 2];
    qsizetype day = 0;
    // Finds the day that holds the item by adding up the sizes of the days before it. With three
    // photos a day and item 44, "first" climbs to 42 and the loop stops at day 14, because 42 + 3
    // is greater than 44.
    for (qsizetype first = 0; first + grid.dayList()[day].items.size() <= item; ++day)
        first += grid.dayList()[day].items.size();
    model->setGridZoom(kelvast::GridZoom::atStep(6));
    settle();
    ASSERT_TRUE(grid.showsDays());
    const QRect days = viewportPart(&grid);
    // In the overview a day is a single strip, so its middle is the top of the section plus half
    // the height of a strip.
    EXPECT_NEAR(grid.sectionTop(day) + DayStrip::height() / 2, days.center().y(), 2);

    // Picking a day: the standard step with that day at the top.
    const qsizetype picked = std::min<qsizetype>(day + 4, grid.dayList().size() - 8);
    // The picked day is four further on, but no later than eight before the end. A section can
    // reach the top edge only if enough content follows below it. The click goes to the centre of
    // the strip, in the overview's own coordinates.
    QTest::mouseClick(grid.daysOverview(), Qt::LeftButton, {},
                      grid.daysOverview()->stripRect(picked).center().toPoint());
    settle();
    EXPECT_EQ(model->gridZoom(), kelvast::GridZoom::standard());
    EXPECT_EQ(grid.columns(), 6);
    // The day to be shown is remembered only until the new layout has scrolled to it. Left set, it
    // could move the page again at a later layout.
    EXPECT_FALSE(grid.pendingDay);
    EXPECT_NEAR(grid.sectionTop(picked), viewportPart(&grid).top(), 1);
    EXPECT_EQ(grid.pinnedDay(), picked);
}

// ---- context menu ------------------------------------------------------------------------

class MediaGridMenuTest : public MediaGridKeysTest {};

TEST_F(MediaGridMenuTest, TheMenuActsOnTheSelectionOrTheClickedTileAndKeepsTheSelection)
{
    const QList<MediaItem> items = inputDay(4);
    InputKeyWindow shown(model.get(), items);
    MediaGrid& grid = *shown.grid;
    InputFakePrograms fakes;
    grid.setPrograms(fakes.programs());
    // Items 0 and 2 are selected throughout, so a menu on item 3 stands for a click outside the
    // selection and one on item 2 for a click inside it.
    model->windowState().setGridSelection(selected({0, 2}, items));

    std::unique_ptr<QMenu> alone(grid.menu(items[3]));
    // A tile outside the selection is handled by itself, even though other items are selected.
    EXPECT_EQ(grid.menuItems(items[3]), (QList<MediaItem>{items[3]}));
    EXPECT_EQ(menuLines(alone.get()).value(0), QStringLiteral("Ansehen und bewerten"));
    EXPECT_EQ(model->windowState().gridSelection(), selected({0, 2}, items)) << "opening the menu selects nothing";
    QMenu* rate = submenu(alone.get(), QStringLiteral("Bewerten"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(menuLines(rate),
              (QStringList{QStringLiteral("★"), QStringLiteral("★★"), QStringLiteral("★★★"), QStringLiteral("★★★★"),
                           QStringLiteral("★★★★★"), QStringLiteral("—"), QStringLiteral("Ausschuss"),
                           QStringLiteral("Ohne Bewertung")}));
    inputAction(rate, QStringLiteral("★★★★"))->trigger();
    EXPECT_EQ(ratingOf(items[3]), 4);
    EXPECT_EQ(ratingOf(items[0]), std::nullopt);
    // This differs from the rating keys, which move a single selection on to the next item.
    EXPECT_EQ(model->windowState().gridSelection(), selected({0, 2}, items)) << "the menu's rating moves nothing";

    std::unique_ptr<QMenu> all(grid.menu(items[2]));
    EXPECT_EQ(menuLines(all.get()).value(0), QStringLiteral("2 ansehen und bewerten"));
    inputAction(submenu(all.get(), QStringLiteral("Bewerten")), QStringLiteral("Ausschuss"))->trigger();
    // Item 2 was clicked, but as it belongs to the selection the rating applies to both selected
    // items.
    EXPECT_EQ(ratingOf(items[0]), -1);
    EXPECT_EQ(ratingOf(items[2]), -1);
    inputAction(submenu(all.get(), QStringLiteral("Bewerten")), QStringLiteral("Ohne Bewertung"))->trigger();
    EXPECT_EQ(ratingOf(items[0]), std::nullopt);
    inputAction(all.get(), QStringLiteral("2 ansehen und bewerten"))->trigger();
    ASSERT_TRUE(model->windowState().viewer());
    EXPECT_EQ(model->windowState().viewer()->items, (QList<MediaItem>{items[0], items[2]}));
    model->windowState().setViewer(std::nullopt);
    inputAction(all.get(), QStringLiteral("Im Dateimanager zeigen"))->trigger();
    // The file manager gets one call with both paths, in grid order, and not one call for each
    // file.
    EXPECT_EQ(fakes.calls, QStringList{QStringLiteral("reveal ") + items[0].url() + u',' + items[2].url()});
    QuickLookPanel::shared().setSource([](const QString&, QObject*, ThumbnailCache::Result done) { done(QImage()); });
    inputAction(all.get(), QStringLiteral("Quick Look"))->trigger();
    EXPECT_EQ(grid.preview(), items[2].url()) << "Quick Look on the clicked tile";
    // The preview is closed again because the panel is shared and would otherwise stay open for
    // the rest of the test.
    grid.setPreview(std::nullopt);

    // A right click opens it on the tile under the pointer.
    QContextMenuEvent click(QContextMenuEvent::Mouse, grid.tileRect(1).center().toPoint(),
                            grid.mapToGlobal(grid.tileRect(1).center().toPoint()));
    QApplication::sendEvent(&grid, &click);
    // The menu is opened without blocking, as sendEvent has already returned, so it can be looked
    // up as a named child of the grid and examined while it is open.
    auto* popup = grid.findChild<QMenu*>(QStringLiteral("mediaGridMenu"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    // Tile 1 is not part of the selection, so the title is the one for a single item, without a
    // number.
    EXPECT_EQ(menuLines(popup).value(0), QStringLiteral("Ansehen und bewerten"));
    saveGrab(popup, QStringLiteral("media-grid-menu"));
    popup->close();
}

TEST_F(MediaGridMenuTest, EditorEntriesCoverAndWhatItemsWithoutAKeyLeaveOut)
{
    const QList<MediaItem> items{inputShot(QStringLiteral("a.jpg"), julyAt(3, 8)),
                                 inputShot(QStringLiteral("b.jpg"), julyAt(3, 9)),
                                 inputShot(QStringLiteral("c.mov"), julyAt(3, 10), true),
                                 inputShot(QStringLiteral("d.jpg"), julyAt(3, 11)),
                                 inputShot(QStringLiteral("e.mov"), julyAt(3, 12), true),
                                 inputShot(QStringLiteral("f.jpg"), julyAt(3, 13), false, false)};
    QStringList covers;
    MediaGridActions actions;
    actions.setCover = [&covers](const MediaItem& item) { covers << item.name(); };
    // This grid is never shown and has no window around it; building a menu and triggering its
    // entries needs neither.
    MediaGrid grid(model->mediaGridFaces(), items, false, actions, false);
    InputFakePrograms fakes;
    fakes.installed = {EditorApp::lightroomClassic, EditorApp::davinci};
    grid.setPrograms(fakes.programs());

    // Three photos and two videos.
    model->windowState().setGridSelection(inputIds(items.mid(0, 5)));
    // The first five items are three photos (a, b, d) and two videos (c, e). Each kind gets an
    // entry with its own count, and each entry passes on only the files of its kind.
    std::unique_ptr<QMenu> mixed(grid.menu(items[0]));
    const QStringList lines = menuLines(mixed.get());
    EXPECT_TRUE(lines.contains(QStringLiteral("3 in Lightroom Classic öffnen"))) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("2 in DaVinci öffnen")));
    EXPECT_LT(lines.indexOf(QStringLiteral("3 in Lightroom Classic öffnen")),
              lines.indexOf(QStringLiteral("2 in DaVinci öffnen")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Als Titelbild")));
    EXPECT_FALSE(lines.join(u'|').contains(QStringLiteral("Verwendet in"))) << "several items: no usage";
    fakes.photo = EditorApp::davinci;
    inputAction(mixed.get(), QStringLiteral("3 in Lightroom Classic öffnen"))->trigger();
    inputAction(mixed.get(), QStringLiteral("2 in DaVinci öffnen"))->trigger();
    // The title was fixed when the menu was built, but the program is asked for at the moment of
    // the click. The three photos therefore go to the program set in between, while the entry
    // still carries the old name.
    EXPECT_EQ(fakes.calls, (QStringList{QStringLiteral("davinci 3"), QStringLiteral("davinci 2")}))
        << "the photo program is read again when chosen";
    fakes.photo = EditorApp::lightroomClassic;
    inputAction(mixed.get(), QStringLiteral("Als Titelbild"))->trigger();
    // Five items are selected, yet the cover is set once, for the tile on which the menu was
    // opened.
    EXPECT_EQ(covers, QStringList{QStringLiteral("a.jpg")}) << "the clicked item";

    // One video: no photo entry, no cover; DaVinci only when installed.
    model->windowState().setGridSelection({});
    std::unique_ptr<QMenu> video(grid.menu(items[2]));
    EXPECT_TRUE(menuLines(video.get()).contains(QStringLiteral("In DaVinci öffnen")));
    EXPECT_FALSE(menuLines(video.get()).join(u'|').contains(QStringLiteral("Lightroom")));
    EXPECT_FALSE(menuLines(video.get()).contains(QStringLiteral("Als Titelbild")));
    // Which programs are installed is asked when a menu is built, so the change shows in the next
    // menu and not in those already made.
    fakes.installed = {EditorApp::lightroomClassic};
    std::unique_ptr<QMenu> noResolve(grid.menu(items[2]));
    // For a video only the video program is offered. Without it there is no entry for opening at
    // all, although the photo program is still installed.
    EXPECT_FALSE(menuLines(noResolve.get()).join(u'|').contains(QStringLiteral("öffnen")));
    std::unique_ptr<QMenu> photo(grid.menu(items[0]));
    EXPECT_TRUE(menuLines(photo.get()).contains(QStringLiteral("In Lightroom Classic öffnen")));

    // Without a rating key: no rating, no collections, no usage.
    std::unique_ptr<QMenu> keyless(grid.menu(items[5]));
    EXPECT_EQ(submenu(keyless.get(), QStringLiteral("Bewerten")), nullptr);
    for (const QString& line : menuLines(keyless.get()))
        EXPECT_FALSE(line.contains(QStringLiteral("Sammlung")) || line.contains(QStringLiteral("Verwendet")))
            << line.toStdString();
    // The file manager needs only the path, so its entry remains for an item without a rating key.
    EXPECT_EQ(menuLines(keyless.get()).last(), QStringLiteral("Im Dateimanager zeigen"));
}

TEST_F(MediaGridMenuTest, UsageCollectionLineRemoveAndThePlaceholders)
{
    const QList<MediaItem> items = inputDay(4);
    const kelvast::RelativePath path = *kelvast::RelativePath::make(*items[0].ratingKey());
    AssignmentSummary reel;
    reel.title = QStringLiteral("Reel Gipfel");
    reel.status = kelvast::tasks::AssignmentStatus::inProgress;
    reel.material = {path};
    // The copy keeps the material, so both assignments use item 0 and differ only in title and
    // status.
    AssignmentSummary blog = reel;
    blog.title = QStringLiteral("Blog Hütte");
    blog.status = kelvast::tasks::AssignmentStatus::readyToPost;
    services->assignments->setAssignments({reel, blog});
    const kelvast::LogicalFolder best = model->folders().create(QStringLiteral("Beste Gipfel"), std::nullopt);
    const kelvast::LogicalFolder sea = model->folders().create(QStringLiteral("Meer"), std::nullopt);
    model->folders().add({*items[0].ratingKey()}, best.id);
    model->folders().add({*items[0].ratingKey()}, sea.id);

    QList<QList<MediaItem>> removed;
    MediaGridActions actions;
    // The callback only records what it is given. What happens to the selection after a removal is
    // therefore the grid's own doing.
    actions.removeFromFolder = [&removed](const QList<MediaItem>& gone) { removed << gone; };
    actions.removeTitle = QStringLiteral("Aus Sammlung entfernen");
    MediaGrid grid(model->mediaGridFaces(), items, false, actions, false);

    std::unique_ptr<QMenu> one(grid.menu(items[0]));
    QMenu* usage = submenu(one.get(), QStringLiteral("Verwendet in 2 Aufträgen"));
    ASSERT_NE(usage, nullptr) << menuLines(one.get()).join(u'|').toStdString();
    EXPECT_EQ(menuLines(usage),
              (QStringList{QStringLiteral("Reel Gipfel · In Arbeit"), QStringLiteral("Blog Hütte · Fertig")}));
    // The id is read back from the store, because the test never set one. The first entry using
    // the path belongs to the first line of the submenu.
    const QUuid reelID = services->assignments->entriesUsing(path).value(0).id();
    usage->actions().value(0)->trigger();
    // Choosing a usage asks the window to go to that assignment in the sidebar.
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(reelID));
    const QStringList lines = menuLines(one.get());
    EXPECT_TRUE(lines.contains(QStringLiteral("In 2 Sammlungen: Beste Gipfel, Meer")))
        << lines.join(u'|').toStdString();
    EXPECT_FALSE(inputAction(one.get(), QStringLiteral("In 2 Sammlungen: Beste Gipfel, Meer"))->isEnabled())
        << "a line, not an action";
    // The order of the groups: view, Quick Look, rating, the add menus, the
    // usage, the collection group, the file manager.
    const auto place = [&](const QString& line) { return lines.indexOf(line); };
    EXPECT_EQ(place(QStringLiteral("Ansehen und bewerten")), 0);
    EXPECT_EQ(place(QStringLiteral("Quick Look")), 1);
    EXPECT_EQ(place(QStringLiteral("Bewerten")), 2);
    // indexOf gives -1 for a line that is missing. The usage line is known to be present, and each
    // later line must have a greater index than the one before, so this chain also proves that all
    // of them exist.
    EXPECT_LT(place(QStringLiteral("Verwendet in 2 Aufträgen")), place(QStringLiteral("Zu Sammlung hinzufügen")));
    EXPECT_LT(place(QStringLiteral("Zu Sammlung hinzufügen")), place(QStringLiteral("Aus Sammlung entfernen")));
    EXPECT_LT(place(QStringLiteral("Aus Sammlung entfernen")),
              place(QStringLiteral("In 2 Sammlungen: Beste Gipfel, Meer")));
    EXPECT_EQ(lines.last(), QStringLiteral("Im Dateimanager zeigen"));
    // The portfolio's entries are not there yet: nothing stands for them.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QStringLiteral("Unsplash"))) << line.toStdString();

    // One collection reads in the singular.
    model->folders().remove({*items[0].ratingKey()}, sea.id);
    // The menu is built anew, since the lines of an existing one do not follow changes to the
    // collections.
    std::unique_ptr<QMenu> single(grid.menu(items[0]));
    EXPECT_TRUE(menuLines(single.get()).contains(QStringLiteral("In 1 Sammlung: Beste Gipfel")));

    // Two items: no usage and no collection line.
    model->windowState().setGridSelection(selected({0, 1, 3}, items));
    std::unique_ptr<QMenu> two(grid.menu(items[1]));
    // Item 0 is among the selected ones, is in use and is still in a collection. Even so, these
    // lines are left out as soon as the menu covers more than one item.
    for (const QString& line : menuLines(two.get()))
        EXPECT_FALSE(line.startsWith(QStringLiteral("Verwendet")) || line.startsWith(QStringLiteral("In 1 Sammlung")))
            << line.toStdString();
    // Removing drops exactly those ids from the selection.
    model->windowState().setGridSelection(selected({0, 1, 3}, items));
    std::unique_ptr<QMenu> pair(grid.menu(items[2]));
    inputAction(pair.get(), QStringLiteral("Aus Sammlung entfernen"))->trigger();
    ASSERT_EQ(removed.size(), 1);
    // Item 2 lies outside the selection {0, 1, 3}, so it alone is removed, and its id had no place
    // in the selection to lose.
    EXPECT_EQ(removed.first(), (QList<MediaItem>{items[2]}));
    EXPECT_EQ(model->windowState().gridSelection(), selected({0, 1, 3}, items)) << "the clicked tile was not selected";
    // From a selected tile: the whole selection goes, other ids stay.
    QSet<QString> withOther = selected({0, 1, 3}, items);
    // The selection belongs to the whole window and can hold ids that this grid does not show.
    // Such an id must survive a removal made here.
    withOther.insert(QStringLiteral("elsewhere"));
    model->windowState().setGridSelection(withOther);
    std::unique_ptr<QMenu> selectedMenu(grid.menu(items[1]));
    inputAction(selectedMenu.get(), QStringLiteral("Aus Sammlung entfernen"))->trigger();
    EXPECT_EQ(removed.last(), (QList<MediaItem>{items[0], items[1], items[3]}));
    // The ids of the removed items are taken out one set from the other; the selection is not
    // simply emptied, or the foreign id would be gone too.
    EXPECT_EQ(model->windowState().gridSelection(), QSet<QString>{QStringLiteral("elsewhere")});
}

} // namespace quorvel::testing
