// The toast of the main window: its life on the model (shown, replaced,
// held, released, dismissed after a short injected interval), the undo
// feedback, and the toast view (undo button, hold on hover, the screen
// reader alert and its fades).

#include "Quorvel/AppModel/ModelCommand.h"
#include "Quorvel/Brand/Announce.h"
#include "Quorvel/Brand/Motion.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QUndoStack>
#include <QVariantAnimation>

namespace quorvel::testing {

namespace detail_toasttest {

/// A dismissal short enough for a test, long enough to be measured.
constexpr int shortInterval = 80;

/// The announcements made while it lives.
class AnnouncementLog {
public:
    AnnouncementLog()
    {
        Announce::setListener([this](QWidget* carrier, const QString& text) {
            // What a screen reader reads: the carrier's accessible name.
            QAccessibleInterface* read = QAccessible::queryAccessibleInterface(carrier);
            names << (read ? read->text(QAccessible::Name) : QString()) + QStringLiteral(" = ") + text;
        });
    }
    ~AnnouncementLog() { Announce::setListener({}); }
    AnnouncementLog(const AnnouncementLog&) = delete;
    AnnouncementLog& operator=(const AnnouncementLog&) = delete;
    QStringList names;
};

/// A step that only counts how often it was undone.
class CountingStep : public ModelCommand {
public:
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
    void revert() override { m_model->showUndoFeedback(text()); }
    void reapply() override { m_model->showUndoFeedback(text()); }
};

} // namespace detail_toasttest

using namespace detail_toasttest;

class ToastStateTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        model->setToastInterval(shortInterval);
    }
    /// Runs the event loop for `ms` milliseconds.
    static void idle(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        waitFor([&clock, ms] { return clock.elapsed() >= ms; }, ms + 1000);
    }
};

TEST_F(ToastStateTest, AToastStaysForItsIntervalAndANewOneReplacesItAtOnce)
{
    QElapsedTimer clock;
    clock.start();
    model->showToast(QStringLiteral("Eins"), QStringLiteral("checkmark"));
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, QStringLiteral("Eins"));
    EXPECT_EQ(model->toast()->symbol, QStringLiteral("checkmark"));
    EXPECT_FALSE(model->toast()->canUndo);
    EXPECT_TRUE(model->toastDismissalPending());
    ASSERT_TRUE(waitFor([this] { return !model->toast(); }));
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), shortInterval * 95 / 100);
    EXPECT_FALSE(model->toastDismissalPending());

    // A second toast while the first is held: it replaces the first at once,
    // with a new id, drops the hold and runs its own interval.
    model->showToast(QStringLiteral("Eins"), QStringLiteral("checkmark"));
    const QUuid first = model->toast()->id;
    model->holdToast(true);
    idle(shortInterval / 2);
    clock.restart();
    model->showToast(QStringLiteral("Zwei"), QStringLiteral("xmark"));
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, QStringLiteral("Zwei"));
    EXPECT_NE(model->toast()->id, first);
    EXPECT_FALSE(model->toastHeld());
    EXPECT_TRUE(model->toastDismissalPending());
    ASSERT_TRUE(waitFor([this] { return !model->toast(); }));
    EXPECT_GE(clock.elapsed(), shortInterval * 95 / 100);
}

TEST_F(ToastStateTest, AHeldToastStaysUntilThePointerLeaves)
{
    model->showToast(QStringLiteral("Gesichert"), QStringLiteral("checkmark"));
    model->holdToast(true);
    EXPECT_TRUE(model->toastHeld());
    EXPECT_FALSE(model->toastDismissalPending());
    idle(shortInterval * 4);
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->text, QStringLiteral("Gesichert"));

    // Released: the whole interval again, from the release.
    QElapsedTimer clock;
    clock.start();
    model->holdToast(false);
    EXPECT_FALSE(model->toastHeld());
    EXPECT_TRUE(model->toastDismissalPending());
    ASSERT_TRUE(waitFor([this] { return !model->toast(); }));
    EXPECT_GE(clock.elapsed(), shortInterval * 95 / 100);

    // Releasing with no toast on screen changes nothing anyone sees.
    QSignalSpy changes(model.get(), &AppModel::toastChanged);
    model->holdToast(false);
    idle(shortInterval * 2);
    EXPECT_FALSE(model->toast());
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(ToastStateTest, UndoOnlyWithAStackAndFeedbackNamesTheDirection)
{
    // Undoable, but the window has no undo stack: no undo offered.
    model->showToast(QStringLiteral("Behalten · a.jpg"), QStringLiteral("checkmark"), true);
    EXPECT_FALSE(model->toast()->canUndo);
    EXPECT_FALSE(model->registerUndo(std::make_unique<QUndoCommand>(QStringLiteral("Nichts"))));

    QUndoStack undo;
    model->setUndoManager(&undo);
    model->showToast(QStringLiteral("Behalten · a.jpg"), QStringLiteral("checkmark"), true);
    EXPECT_TRUE(model->toast()->canUndo);
    model->showToast(QStringLiteral("Gesichert"), QStringLiteral("checkmark"), false);
    EXPECT_FALSE(model->toast()->canUndo);

    // The feedback: a step that is undone says "Widerrufen", redone "Wiederholt";
    // neither is undoable itself. The push itself changes nothing.
    int undone = 0;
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
        undo.clear();
        ASSERT_TRUE(model->registerUndo(std::make_unique<FeedbackStep>(*model, QStringLiteral("Stand ändern"))));
        undo.undo();
        if (!entry.undoing)
            undo.redo();
        ASSERT_TRUE(model->toast());
        EXPECT_EQ(model->toast()->text, QString::fromUtf8(entry.text));
        EXPECT_EQ(model->toast()->symbol, QString::fromUtf8(entry.symbol));
        EXPECT_FALSE(model->toast()->canUndo);
        EXPECT_FALSE(model->isUndoing());
        EXPECT_FALSE(model->isRedoing());
    }
    // Without a stack the feedback reads as an undo.
    model->setUndoManager(nullptr);
    model->showUndoFeedback(QStringLiteral("Behalten"));
    EXPECT_EQ(model->toast()->text, QStringLiteral("Widerrufen: Behalten"));
}

class ToastViewTest : public ToastStateTest {};

TEST_F(ToastViewTest, TheUndoButtonShowsOnlyWithUndoAndUndoesTheStep)
{
    QUndoStack undo;
    model->setUndoManager(&undo);
    int undone = 0;
    ASSERT_TRUE(model->registerUndo(std::make_unique<CountingStep>(*model, undone)));
    const QString keys = KeyCommands::undo().keys.toString(QKeySequence::NativeText);
    for (const bool canUndo : {false, true}) {
        const Toast toast{QUuid::createUuid(), QStringLiteral("checkmark"), QStringLiteral("Behalten · IMG_0042.jpg"),
                          canUndo};
        ToastView view(model.get(), toast);
        EXPECT_EQ(view.textLabel()->text(), toast.text);
        EXPECT_EQ(view.textLabel()->accessibleName(), toast.text);
        if (!canUndo) {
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
        ASSERT_TRUE(waitFor([&view] { return !view.graphicsEffect(); }));
        const QImage picture = saveGrab(&view, QStringLiteral("toast-view-undo"));
        // The capsule is drawn, not a faded-out blank.
        EXPECT_GT(picture.pixelColor(picture.width() / 2, picture.height() / 2).alpha(), 200);
        view.undoButton()->click();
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
    ToastView* view = new ToastView(model.get(), *model->toast(), &window);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.names, QStringList{QStringLiteral("Ausschuss · IMG_7.CR3 = Ausschuss · IMG_7.CR3")});
    // Shown again (hidden and shown), it is not read out again.
    view->hide();
    view->show();
    EXPECT_EQ(alerts.names.size(), 1);

    const QPointF inside(5, 5);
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
    view->leave();
    EXPECT_TRUE(view->isLeaving());
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_FALSE(model->toastHeld());
    EXPECT_TRUE(waitFor([&leaving] { return leaving.isNull(); }));
}

TEST_F(ToastViewTest, ComingAndGoingFollowTheStandardMotion)
{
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
        const auto fade = [view] {
            return view->findChild<QVariantAnimation*>(QStringLiteral("fadeWidget"), Qt::FindDirectChildrenOnly);
        };
        ASSERT_TRUE(fade()) << entry.reduce;
        EXPECT_EQ(fade()->duration(), entry.durationMs) << entry.reduce;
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
    RootView root(model.get(), &undo);
    root.resize(1000, 700);
    root.show();
    model->showToast(QStringLiteral("Eins"), QStringLiteral("checkmark"));
    const QPointer<ToastView> first = root.toastView();
    ASSERT_TRUE(first);
    model->showToast(QStringLiteral("Zwei"), QStringLiteral("checkmark"));
    ASSERT_TRUE(root.toastView());
    EXPECT_NE(root.toastView(), first.data());
    EXPECT_EQ(root.toastView()->toast().text, QStringLiteral("Zwei"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isLeaving());
    EXPECT_TRUE(waitFor([&first] { return first.isNull(); }));
    // Dismissed: the view leaves too.
    const QPointer<ToastView> second = root.toastView();
    ASSERT_TRUE(waitFor([this] { return !model->toast(); }));
    EXPECT_EQ(root.toastView(), nullptr);
    EXPECT_TRUE(waitFor([&second] { return second.isNull(); }));
}

} // namespace quorvel::testing
