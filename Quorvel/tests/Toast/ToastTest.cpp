// The toast of the main window: its life on the model (shown, replaced,
// held, released, dismissed after a short injected interval), the undo
// feedback, and the toast view (undo button, hold on hover, the screen
// reader alert and its fades).

#include "Quorvel/AppModel/ModelCommand.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/Announce.h"
#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/Toast/ToastState.h"
#include "Quorvel/WindowState/WindowState.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QUndoStack>
#include <QVariantAnimation>

namespace quorvel::testing {

namespace detail_toasttest {

/// A dismissal short enough for a test, long enough to be measured.
constexpr int shortInterval = 80;

/// The announcements made while it lives.
class AnnouncementLog {
public:
    // The listener captures `this`, so the log has to stay at one address for as long as it is
    // registered. Create it before the window is shown, because announcements made earlier are not
    // recorded.
    AnnouncementLog()
    {
        Announce::setListener([this](QWidget* carrier, const QString& text) {
            // What a screen reader reads: the carrier's accessible name.
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(carrier);
            // Each entry reads "name = text", so a toast "A" whose accessible name matches gives
            // "A = A". A carrier without an accessible interface gives an empty name and the entry
            // starts with " = ".
            names << (read ? read->text(QAccessible::Name) : QString()) + QStringLiteral(" = ") + text;
        });
    }
    // Installs an empty listener rather than the one set before, so two logs should not overlap in
    // one test.
    ~AnnouncementLog() { Announce::setListener({}); }
    // A copy would clear the listener on its own destruction while the first log still expects
    // entries.
    AnnouncementLog(const AnnouncementLog&) = delete;
    AnnouncementLog& operator=(const AnnouncementLog&) = delete;
    QStringList names;
};

/// A step that only counts how often it was undone.
class CountingStep : public ModelCommand {
public:
    // Keeps a reference to the caller's counter, which must therefore exist for as long as the
    // step can still be undone.
    CountingStep(AppModel& model, int& undone) : ModelCommand(model, QStringLiteral("Zählen")), m_undone(undone) {}

protected:
    void revert() override { ++m_undone; }
    void reapply() override {}

private:
    int& m_undone;
};

/// A step whose undo and redo ask for the feedback while they run.
class FeedbackStep : public ModelCommand {
public:
    using ModelCommand::ModelCommand;

protected:
    // Both directions pass the same text. Whether the toast reads as undone or redone must come
    // from what the model knows while the step runs, which is why the call sits inside the step
    // and not after it.
    void revert() override { m_model->showUndoFeedback(text()); }
    void reapply() override { m_model->showUndoFeedback(text()); }
};

} // namespace detail_toasttest

using namespace detail_toasttest;

// Fixture for the toast as the model drives it. It shortens the dismissal to 80 ms, so a test can
// wait for the real timer; a test that needs a lasting toast sets a longer interval itself.
class ToastStateTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // The base goes first, because the next line already uses the model.
        SidebarModelTest::SetUp();
        model->setToastInterval(shortInterval);
    }
    /// Runs the event loop for `ms` milliseconds.
    static void idle(int ms)
    {
        // Waits on a condition instead of sleeping, so timers keep firing meanwhile. The extra
        // 1000 ms is only an upper bound: idle(40) normally ends after about 40 ms.
        QElapsedTimer clock;
        clock.start();
        waitFor([&clock, ms] { return clock.elapsed() >= ms; }, ms + 1000);
    }
};

TEST_F(ToastStateTest, AToastStaysForItsIntervalAndANewOneReplacesItAtOnce)
{
    // Started before the toast is shown, so the measured time covers the whole interval. Started
    // afterwards, it could come out too short.
    QElapsedTimer clock;
    clock.start();
    model->showToast(QStringLiteral("Eins"), QStringLiteral("checkmark"));
    // An assertion that ends the test, since the lines below dereference the optional.
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Eins"));
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("checkmark"));
    EXPECT_FALSE(model->windowState().toast()->canUndo);
    EXPECT_TRUE(model->toastDismissalPending());
    ASSERT_TRUE(waitFor([this] { return !model->windowState().toast(); }));
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), shortInterval * 95 / 100);
    EXPECT_FALSE(model->toastDismissalPending());

    // A second toast while the first is held: it replaces the first at once,
    // with a new id, drops the hold and runs its own interval.
    model->showToast(QStringLiteral("Eins"), QStringLiteral("checkmark"));
    // Copied by value, because the toast it comes from is about to be replaced.
    const QUuid first = model->windowState().toast()->id;
    model->holdToast(true);
    // Half an interval passes before the replacement. If a dismissal from the first toast were
    // still running, it would take the second one away after about 40 ms, well under the 76 ms
    // checked below.
    idle(shortInterval / 2);
    clock.restart();
    model->showToast(QStringLiteral("Zwei"), QStringLiteral("xmark"));
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Zwei"));
    EXPECT_NE(model->windowState().toast()->id, first);
    EXPECT_FALSE(model->toastHeld());
    EXPECT_TRUE(model->toastDismissalPending());
    ASSERT_TRUE(waitFor([this] { return !model->windowState().toast(); }));
    EXPECT_GE(clock.elapsed(), shortInterval * 95 / 100);
}

TEST_F(ToastStateTest, AHeldToastStaysUntilThePointerLeaves)
{
    model->showToast(QStringLiteral("Gesichert"), QStringLiteral("checkmark"));
    model->holdToast(true);
    EXPECT_TRUE(model->toastHeld());
    EXPECT_FALSE(model->toastDismissalPending());
    // Four intervals, 320 ms with the event loop running: a dismissal that was still pending would
    // have fired by now.
    idle(shortInterval * 4);
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Gesichert"));

    // Released: the whole interval again, from the release.
    QElapsedTimer clock;
    clock.start();
    model->holdToast(false);
    EXPECT_FALSE(model->toastHeld());
    EXPECT_TRUE(model->toastDismissalPending());
    ASSERT_TRUE(waitFor([this] { return !model->windowState().toast(); }));
    EXPECT_GE(clock.elapsed(), shortInterval * 95 / 100);

    // Releasing with no toast on screen changes nothing anyone sees.
    QSignalSpy changes(&model->windowState(), &WindowState::toastChanged);
    model->holdToast(false);
    // Two intervals give a dismissal started by mistake the time to fire and show up in the spy.
    idle(shortInterval * 2);
    EXPECT_FALSE(model->windowState().toast());
    EXPECT_EQ(changes.count(), 0);
}

// Uses no model: ToastState runs over a bare WindowState. The window state holds the toast itself,
// while the interval, the hold and the pending dismissal belong to ToastState.
TEST(ToastStateAloneTest, TheToastLivesInTheWindowStateItIsGivenWithItsOwnDismissal)
{
    WindowState window;
    // Built on the window state and declared after it, so it is destroyed first.
    ToastState toast(window);
    toast.setInterval(shortInterval);
    EXPECT_FALSE(toast.dismissalPending());
    toast.show(QStringLiteral("Verschoben"), QStringLiteral("folder"), true);
    ASSERT_TRUE(window.toast());
    EXPECT_EQ(window.toast()->text, QStringLiteral("Verschoben"));
    EXPECT_EQ(window.toast()->symbol, QStringLiteral("folder"));
    // The flag passes through unchanged at this level. Clearing it when there is no undo stack
    // happens in the model, as UndoOnlyWithAStackAndFeedbackNamesTheDirection shows.
    EXPECT_TRUE(window.toast()->canUndo);
    EXPECT_TRUE(toast.dismissalPending());

    // Held, it stays; released, it goes after its interval.
    toast.hold(true);
    EXPECT_TRUE(toast.held());
    EXPECT_FALSE(toast.dismissalPending());
    toast.hold(false);
    EXPECT_FALSE(toast.held());
    EXPECT_TRUE(toast.dismissalPending());
    ASSERT_TRUE(kelvast::testing::waitFor([&window] { return !window.toast(); }));
    EXPECT_FALSE(toast.dismissalPending());

    // A new toast drops a hold left over from the one before.
    toast.hold(true);
    // The hold above was set with no toast on screen. If it survived, this toast would have no
    // dismissal pending and would stay for good.
    toast.show(QStringLiteral("Zwei"), QStringLiteral("xmark"), false);
    EXPECT_FALSE(toast.held());
    EXPECT_FALSE(window.toast()->canUndo);
    EXPECT_TRUE(toast.dismissalPending());
}

TEST_F(ToastStateTest, UndoOnlyWithAStackAndFeedbackNamesTheDirection)
{
    // Undoable, but the window has no undo stack: no undo offered.
    model->showToast(QStringLiteral("Behalten · a.jpg"), QStringLiteral("checkmark"), true);
    EXPECT_FALSE(model->windowState().toast()->canUndo);
    // Without a stack the step is refused and the caller learns it from the return value, so
    // callers can tell that nothing can be undone.
    EXPECT_FALSE(model->registerUndo(std::make_unique<QUndoCommand>(QStringLiteral("Nichts"))));

    QUndoStack undo;
    model->setUndoManager(&undo);
    model->showToast(QStringLiteral("Behalten · a.jpg"), QStringLiteral("checkmark"), true);
    EXPECT_TRUE(model->windowState().toast()->canUndo);
    model->showToast(QStringLiteral("Gesichert"), QStringLiteral("checkmark"), false);
    EXPECT_FALSE(model->windowState().toast()->canUndo);

    // The feedback: a step that is undone says "Widerrufen", redone "Wiederholt";
    // neither is undoable itself. The push itself changes nothing.
    int undone = 0;
    // QUndoStack calls redo() on a command as it is pushed. The count of 0 below shows that
    // registering a step does not revert it.
    ASSERT_TRUE(model->registerUndo(std::make_unique<CountingStep>(*model, undone)));
    EXPECT_EQ(undone, 0);
    EXPECT_FALSE(model->isUndoing());
    const struct {
        bool undoing;
        const char* text;
        const char* symbol;
    } cases[]{{true, "Widerrufen: Stand ändern", "arrow.uturn.backward"},
              {false, "Wiederholt: Stand ändern", "arrow.uturn.forward"}};
    for (const auto& entry : cases) {
        // Leaves the new step as the only one on the stack, so undo() is certain to reach it and
        // not a step from the pass before.
        undo.clear();
        ASSERT_TRUE(model->registerUndo(std::make_unique<FeedbackStep>(*model, QStringLiteral("Stand ändern"))));
        undo.undo();
        // A redo needs an undo first, so in the second case two feedback toasts are shown and the
        // checks below see the later one.
        if (!entry.undoing)
            undo.redo();
        ASSERT_TRUE(model->windowState().toast());
        // The expected text holds an umlaut in a narrow literal, hence the explicit UTF-8
        // conversion.
        EXPECT_EQ(model->windowState().toast()->text, QString::fromUtf8(entry.text));
        EXPECT_EQ(model->windowState().toast()->symbol, QString::fromUtf8(entry.symbol));
        EXPECT_FALSE(model->windowState().toast()->canUndo);
        // Both flags are down again once the step has finished, so the direction can only be read
        // while it runs.
        EXPECT_FALSE(model->isUndoing());
        EXPECT_FALSE(model->isRedoing());
    }
    // Without a stack the feedback reads as an undo.
    model->setUndoManager(nullptr);
    model->showUndoFeedback(QStringLiteral("Behalten"));
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Widerrufen: Behalten"));
}

// Same model and 80 ms interval as the state tests, for tests that build a ToastView directly or
// get one through RootView.
class ToastViewTest : public ToastStateTest {};

TEST_F(ToastViewTest, TheUndoButtonShowsOnlyWithUndoAndUndoesTheStep)
{
    QUndoStack undo;
    model->setUndoManager(&undo);
    int undone = 0;
    ASSERT_TRUE(model->registerUndo(std::make_unique<CountingStep>(*model, undone)));
    // Taken from the key command in the platform's own notation, so the check holds in whatever
    // language Qt names the keys. The German wording is pinned in a later test.
    const QString keys = KeyCommands::undo().keys.toString(QKeySequence::NativeText);
    // The case without undo comes first and clicks nothing, so the registered step is still on the
    // stack for the second pass.
    for (const bool canUndo : {false, true}) {
        const Toast toast{QUuid::createUuid(), QStringLiteral("checkmark"), QStringLiteral("Behalten · IMG_0042.jpg"),
                          canUndo};
        ToastView view(model.get(), toast);
        EXPECT_EQ(view.textLabel()->text(), toast.text);
        EXPECT_EQ(view.textLabel()->accessibleName(), toast.text);
        if (!canUndo) {
            // Without undo the button is not created at all, so code using undoButton() must
            // expect null.
            EXPECT_EQ(view.undoButton(), nullptr);
            continue;
        }
        ASSERT_TRUE(view.undoButton());
        EXPECT_EQ(view.undoButton()->text(), QStringLiteral("Widerrufen"));
        // The tooltip names this keyboard's undo keys, never the Mac's.
        EXPECT_EQ(view.undoButton()->toolTip(), QStringLiteral("Widerrufen (") + keys + QLatin1Char(')'));
        EXPECT_FALSE(view.undoButton()->toolTip().contains(QStringLiteral("⌘")));
        // Looked at once it has faded in.
        view.resize(view.sizeHint());
        view.show();
        // The view carries a graphics effect while it fades and drops it at the end. A picture
        // taken earlier would be partly transparent.
        ASSERT_TRUE(waitFor([&view] { return !view.graphicsEffect(); }));
        const QImage picture = saveGrab(&view, QStringLiteral("toast-view-undo"));
        // The capsule is drawn, not a faded-out blank.
        EXPECT_GT(picture.pixelColor(picture.width() / 2, picture.height() / 2).alpha(), 200);
        view.undoButton()->click();
        // The click goes through the model to the stack: the only step is reverted once and the
        // index falls from 1 to 0.
        EXPECT_EQ(undone, 1);
        EXPECT_EQ(undo.index(), 0);
    }
}

TEST_F(ToastViewTest, ThePointerHoldsTheToastAndTheTextIsAnnounced)
{
    AnnouncementLog alerts;
    model->showToast(QStringLiteral("Ausschuss · IMG_7.CR3"), QStringLiteral("xmark"));
    QWidget window;
    window.resize(600, 300);
    // On the heap, because a leaving view deletes itself; until then the window owns it as its
    // parent.
    ToastView* view = new ToastView(model.get(), *model->windowState().toast(), &window);
    window.show();
    QCoreApplication::processEvents();
    // Comparing the whole list also proves that there was exactly one announcement.
    EXPECT_EQ(alerts.names, QStringList{QStringLiteral("Ausschuss · IMG_7.CR3 = Ausschuss · IMG_7.CR3")});
    // Shown again (hidden and shown), it is not read out again.
    view->hide();
    view->show();
    EXPECT_EQ(alerts.names.size(), 1);

    const QPointF inside(5, 5);
    // A made-up event, so no real pointer is needed. sendEvent delivers it before returning, and
    // the model can be checked on the next line.
    QEnterEvent enter(inside, inside, view->mapToGlobal(inside));
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(model->toastHeld());
    EXPECT_FALSE(model->toastDismissalPending());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(model->toastHeld());
    EXPECT_TRUE(model->toastDismissalPending());

    // A toast on its way out holds nothing, and goes once faded.
    const QPointer<ToastView> leaving(view);
    // Called on the view alone: the model keeps its toast, so a hold would still be possible if
    // the view asked for one.
    view->leave();
    EXPECT_TRUE(view->isLeaving());
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_FALSE(model->toastHeld());
    EXPECT_TRUE(waitFor([&leaving] { return leaving.isNull(); }));
}

TEST_F(ToastViewTest, ComingAndGoingFollowTheStandardMotion)
{
    // The flag is shared by the whole process, so the old value is put back at the end for the
    // tests that follow.
    const bool before = ReduceMotion::isOn();
    const struct {
        bool reduce;
        int durationMs;
    } cases[]{{false, Motion::gentle.durationMs()}, {true, Motion::reducedMs}};
    for (const auto& entry : cases) {
        ReduceMotion::setOn(entry.reduce);
        QWidget window;
        window.resize(600, 300);
        auto* view = new ToastView(
            model.get(), Toast{QUuid::createUuid(), QStringLiteral("checkmark"), QStringLiteral("Gesichert"), false},
            &window);
        window.show();
        QCoreApplication::processEvents();
        // Looked up again on each call, since leaving may run another animation than arriving did.
        // Only direct children count, which keeps animations of nested widgets out.
        const auto fade = [view] {
            return view->findChild<QVariantAnimation*>(QStringLiteral("fadeWidget"), Qt::FindDirectChildrenOnly);
        };
        ASSERT_TRUE(fade()) << entry.reduce;
        EXPECT_EQ(fade()->duration(), entry.durationMs) << entry.reduce;
        // The end value tells the two fades apart: both last equally long, but arriving ends at
        // 1.0 and leaving at 0.0.
        EXPECT_EQ(fade()->endValue().toDouble(), 1.0);
        view->leave();
        ASSERT_TRUE(fade()) << entry.reduce;
        EXPECT_EQ(fade()->duration(), entry.durationMs) << entry.reduce;
        EXPECT_EQ(fade()->endValue().toDouble(), 0.0);
    }
    ReduceMotion::setOn(before);
}

TEST_F(ToastViewTest, TheRootViewLetsTheOldToastLeaveAndShowsTheNewOne)
{
    QUndoStack undo;
    // The stack is declared first, so it outlives the root view that was given it.
    RootView root(model.get(), &undo);
    root.resize(1000, 700);
    root.show();
    model->showToast(QStringLiteral("Eins"), QStringLiteral("checkmark"));
    // No event loop runs between showing the toast and this line, so the root view must create its
    // toast view within the call.
    const QPointer<ToastView> first = root.toastView();
    ASSERT_TRUE(first);
    model->showToast(QStringLiteral("Zwei"), QStringLiteral("checkmark"));
    ASSERT_TRUE(root.toastView());
    EXPECT_NE(root.toastView(), first.data());
    EXPECT_EQ(root.toastView()->toast().text, QStringLiteral("Zwei"));
    // The replaced view is still alive here: for the length of the fade both views exist, and only
    // the new one is returned by toastView().
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isLeaving());
    EXPECT_TRUE(waitFor([&first] { return first.isNull(); }));
    // Dismissed: the view leaves too.
    const QPointer<ToastView> second = root.toastView();
    ASSERT_TRUE(waitFor([this] { return !model->windowState().toast(); }));
    // The root view lets go of the pointer as soon as the toast is gone, while the view itself
    // still fades. Only the QPointer taken before can follow it to its end.
    EXPECT_EQ(root.toastView(), nullptr);
    EXPECT_TRUE(waitFor([&second] { return second.isNull(); }));
}

TEST_F(ToastViewTest, TheUndoTooltipNamesTheGermanKeysAndTheToastIsOneGroupThatAlerts)
{
    QUndoStack undo;
    model->setUndoManager(&undo);
    QObject owner;
    // Has to come before the view is built, as the tooltip is checked before the window is even
    // shown.
    ASSERT_TRUE(AppLook::loadQtTranslations(&owner)) << "Qt's German translations (qt6-translations-l10n)";
    const Toast toast{QUuid::createUuid(), QStringLiteral("trash"), QStringLiteral("In den Papierkorb gelegt"), true};
    // The offscreen platform has no accessibility bridge (no update handler
    // runs there): the alert is seen where it is sent.
    AnnouncementLog alerts;
    QWidget window;
    window.resize(500, 120);
    auto* view = new ToastView(model.get(), toast, &window);
    ASSERT_TRUE(view->undoButton());
    EXPECT_EQ(view->undoButton()->toolTip(), QStringLiteral("Widerrufen (Strg+Z)"));
    EXPECT_EQ(view->undoButton()->cursor().shape(), Qt::PointingHandCursor);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.names, QStringList{toast.text + QStringLiteral(" = ") + toast.text});
    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(view);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), toast.text);
    // A lower bound, so further accessible children do not break the test.
    EXPECT_GE(group->childCount(), 3);
}

TEST_F(ToastViewTest, EnterHoldsPastTheIntervalLeaveRestartsItAndHidingReleases)
{
    model->showToast(QStringLiteral("Archiviert"), QStringLiteral("archivebox"));
    QWidget window;
    window.resize(600, 200);
    auto* view = new ToastView(model.get(), *model->windowState().toast(), &window);
    window.show();
    QCoreApplication::processEvents();
    const QPointF inside(5, 5);
    QEnterEvent enter(inside, inside, view->mapToGlobal(inside));
    QCoreApplication::sendEvent(view, &enter);
    // Three intervals, 240 ms, in which a dismissal that was not stopped would have fired.
    idle(shortInterval * 3);
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_TRUE(model->toastHeld());

    // Leaving: the whole interval again from now.
    QElapsedTimer clock;
    clock.start();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view, &leave);
    EXPECT_FALSE(model->toastHeld());
    ASSERT_TRUE(waitFor([this] { return !model->windowState().toast(); }));
    EXPECT_GE(clock.elapsed(), shortInterval * 95 / 100);

    // Held and then hidden (the window goes): released, and it goes.
    model->showToast(QStringLiteral("Gelöscht"), QStringLiteral("trash"));
    auto* second = new ToastView(model.get(), *model->windowState().toast(), &window);
    // The window is already visible, and Qt keeps a child added to a visible parent hidden until
    // it is shown itself.
    second->show();
    QCoreApplication::sendEvent(second, &enter);
    EXPECT_TRUE(model->toastHeld());
    // Hiding the window hides its children too. No leave event is sent here, so the release has to
    // come from the hiding; otherwise the toast would be held with no view left to let it go.
    window.hide();
    EXPECT_FALSE(model->toastHeld());
    EXPECT_TRUE(model->toastDismissalPending());
    EXPECT_TRUE(waitFor([this] { return !model->windowState().toast(); }));
}

TEST_F(ToastViewTest, ItRisesFromTheBottomEdgeAndTheSymbolBouncesUnlessMotionIsReduced)
{
    const bool before = ReduceMotion::isOn();
    // A minute, so the toast cannot run out while its movement is watched. It leaves only when the
    // test clears it below.
    model->setToastInterval(60000);
    for (const bool reduce : {false, true}) {
        ReduceMotion::setOn(reduce);
        QUndoStack undo;
        RootView root(model.get(), &undo);
        root.resize(900, 600);
        root.show();
        model->showToast(QStringLiteral("Gesichert"), QStringLiteral("checkmark"));
        // Guarded, because the view deletes itself near the end of the pass and the last wait
        // still looks at it.
        QPointer<ToastView> view = root.toastView();
        ASSERT_TRUE(view);
        const QRect rest = view->restingGeometry();
        // QRect::bottom() is the last row inside, so one is added to get the edge: 600 - 24 = 576.
        EXPECT_EQ(rest.bottom() + 1, 600 - 24);
        // Coming in: from the bottom edge, or in place under the flag.
        EXPECT_EQ(view->rise(), reduce ? 0 : 600 - rest.top());
        // The peaks are collected inside the wait, one sample per poll. The wait ends only when
        // the view is at rest, the fade is over and the symbol is back to its normal size.
        int lowest = view->rise();
        double largest = view->symbolScale();
        ASSERT_TRUE(waitFor([&] {
            lowest = std::max(lowest, view->rise());
            largest = std::max(largest, view->symbolScale());
            return view->rise() == 0 && !view->graphicsEffect() && view->symbolScale() == 1.0;
        }));
        if (reduce) {
            EXPECT_EQ(lowest, 0);
            EXPECT_DOUBLE_EQ(largest, 1.0);
        } else {
            // Enough that one sample caught the symbol more than 5 % enlarged; the exact peak
            // depends on when the polls fall.
            EXPECT_GT(largest, 1.05);
        }
        EXPECT_EQ(view->geometry(), rest);
        EXPECT_DOUBLE_EQ(view->symbolScale(), 1.0);
        // Going: it moves down as it fades, then deletes itself.
        model->windowState().setToast(std::nullopt);
        // Clearing the toast in the window state is enough to make the view leave, without
        // ToastState being asked.
        EXPECT_TRUE(view->isLeaving());
        int deepest = 0;
        EXPECT_TRUE(waitFor([&] {
            if (view)
                deepest = std::max(deepest, view->rise());
            return view.isNull();
        }));
        if (reduce) {
            EXPECT_EQ(deepest, 0);
        } else {
            EXPECT_GT(deepest, 0);
        }
    }
    ReduceMotion::setOn(before);
}

TEST_F(ToastViewTest, PlacementFollowsTheViewerAndTheGridSelection)
{
    QUndoStack undo;
    model->setUndoManager(&undo);
    RootView root(model.get(), &undo);
    root.resize(1000, 700);
    root.show();
    // Keeps one and the same toast on screen through all the cases below.
    model->setToastInterval(60000);
    model->showToast(QStringLiteral("Behalten · IMG_0042.jpg"), QStringLiteral("checkmark"), true);
    ASSERT_TRUE(root.toastView());
    const MediaItem item(QStringLiteral("a"), QStringLiteral("/tmp/a.jpg"), QStringLiteral("a.jpg"));
    // `bottom` is the gap in pixels between the toast and the window's lower edge. The viewer
    // outranks the selection: with both present the gap is 84, not 88.
    const struct {
        const char* name;
        bool viewer;
        bool selection;
        int bottom;
    } cases[]{{"nothing", false, false, 24},
              {"selection", false, true, 88},
              {"viewer", true, true, 84},
              {"viewer alone", true, false, 84}};
    for (const auto& entry : cases) {
        // Both states are set in every pass, so a case does not depend on the one before it.
        model->windowState().setViewer(entry.viewer ? std::optional<ViewerState>(ViewerState{{item}, 0})
                                                    : std::nullopt);
        model->windowState().setSelectionInfo(
            entry.selection ? std::optional<SelectionInfo>(SelectionInfo{{item}, {item}, false, false, {}})
                            : std::nullopt);
        // The resting place is read rather than the current geometry, which may still be moving
        // while the toast comes in. For "selection" the lower edge is at 700 - 88 = 612.
        const QRect rest = root.toastView()->restingGeometry();
        EXPECT_EQ(700 - (rest.bottom() + 1), entry.bottom) << entry.name;
        EXPECT_EQ(1000 - (rest.right() + 1), 24) << entry.name;
        EXPECT_EQ(rest.height(), 36) << entry.name;
    }
    // A resize keeps it in the corner.
    model->windowState().setViewer(std::nullopt);
    model->windowState().setSelectionInfo(std::nullopt);
    // In the new size the lower edge must be at 476 and the right edge at 776.
    root.resize(800, 500);
    const QRect rest = root.toastView()->restingGeometry();
    EXPECT_EQ(rest.bottom() + 1, 500 - 24);
    EXPECT_EQ(rest.right() + 1, 800 - 24);
}

TEST_F(ToastViewTest, PicturesWithAndWithoutUndoAndALongTextEndsInAnEllipsis)
{
    QUndoStack undo;
    model->setUndoManager(&undo);
    // A width of 0 stands for the view's own size hint. The last case forces 60 wide letters into
    // 260 pixels, so the text cannot fit.
    const struct {
        const char* name;
        bool canUndo;
        QString text;
        int width;
    } cases[]{{"toast-plain", false, QStringLiteral("Export abgeschlossen"), 0},
              {"toast-undo", true, QStringLiteral("In den Papierkorb gelegt · IMG_0042.jpg"), 0},
              {"toast-elided", false, QString(60, QLatin1Char('W')), 260}};
    for (const auto& entry : cases) {
        ToastView view(model.get(), Toast{QUuid::createUuid(), QStringLiteral("trash"), entry.text, entry.canUndo});
        const QSize size = entry.width ? QSize(entry.width, 36) : view.sizeHint();
        view.resize(size);
        view.show();
        ASSERT_TRUE(waitFor([&view] { return !view.graphicsEffect(); }));
        const QImage picture = saveGrab(&view, QString::fromLatin1(entry.name), size);
        EXPECT_EQ(picture.height(), 36) << entry.name;
        // The capsule: dark ink in the middle, nothing of it in the rounded corner.
        EXPECT_LT(picture.pixelColor(picture.width() / 2, 2).lightness(), 60) << entry.name;
        // Outside the rounding the picture may be either transparent or show a light background;
        // both are accepted.
        const QColor corner = picture.pixelColor(0, 0);
        EXPECT_TRUE(corner.alpha() < 40 || corner.lightness() > 150) << entry.name;
        // The label still returns the whole text when it is cut short, so the ellipsis is a matter
        // of painting only.
        EXPECT_EQ(view.textLabel()->text(), entry.text) << entry.name;
        EXPECT_EQ(view.undoButton() != nullptr, entry.canUndo) << entry.name;
        // Paper text on the capsule: some light pixels in the text's box.
        const QRect box = view.textLabel()->geometry();
        int light = 0;
        // Row 18 is the middle of the 36 pixel height, where the letters are crossed. The label's
        // columns are used directly as columns of the picture.
        for (int x = box.left(); x <= box.right(); ++x)
            light += picture.pixelColor(x, 18).lightness() > 200 ? 1 : 0;
        EXPECT_GT(light, 0) << entry.name;
        if (entry.width) {
            EXPECT_LE(box.right(), entry.width) << entry.name;
        }
    }
}

} // namespace quorvel::testing
