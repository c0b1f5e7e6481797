// The workspace and realm switches, and the selection pill of the sidebar list.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/RealmSwitch.h"
#include "Quorvel/Components/SidebarSelectionStyle.h"
#include "Quorvel/Components/WorkspaceSwitch.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/LibraryViews/LibraryPartSources.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

namespace quorvel::testing {

using kelvast::Realm;
using kelvast::UsageMode;
using kelvast::Workspace;

class SwitchesTest : public AppCoreTest {
protected:
    // Runs even when an ASSERT ends a test early, so reduced motion never leaks into the next
    // test.
    void TearDown() override
    {
        ReduceMotion::setOn(false);
        AppCoreTest::TearDown();
    }
    /// A usage mode whose profile offers both workspaces.
    static UsageMode twoWorkspaceMode()
    {
        // Takes the first mode in this order whose profile has two workspaces. If none had, solo
        // would come back and the caller's ASSERT_GE would stop the test.
        for (UsageMode mode : {UsageMode::solo, UsageMode::team, UsageMode::soloClients, UsageMode::teamClients})
            if (kelvast::profile(mode).workspaces.size() >= 2)
                return mode;
        return UsageMode::solo;
    }
};

TEST_F(SwitchesTest, WorkspaceSegmentsFollowTheProfileAndTheModel)
{
    AppModel model;
    const UsageMode mode = twoWorkspaceMode();
    model.setUsageMode(mode);
    const QList<Workspace> order = kelvast::profile(mode).workspaces;
    ASSERT_GE(order.size(), 2);
    // The source works on the model's working mode, so the model is declared first and outlives
    // the control.
    WorkspaceSwitch control(workspaceSwitchSource(&model.workingMode()));
    EXPECT_EQ(control.workspaces(), order);
    control.resize(control.sizeHint());
    control.show();
    // A new model starts in the secure workspace, whose label is Medien.
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Bereich: Medien"));
    EXPECT_GE(control.segmentRect(0).width(), 116 + 12);
    EXPECT_EQ(control.segmentRect(0).height(), 28);
    const auto elements = control.accessibleElements();
    ASSERT_EQ(elements.size(), order.size());
    EXPECT_EQ(elements[0].name, WorkspaceSwitch::title(order[0]));
    EXPECT_EQ(elements[0].help, WorkspaceSwitch::help(order[0]));
    // Positions are looked up with indexOf() because the profile decides the order of the
    // segments.
    EXPECT_TRUE(elements[qsizetype(order.indexOf(Workspace::secure))].selected);

    // A press sets the model's workspace, which is stored; the pill slides.
    const qsizetype social = order.indexOf(Workspace::marketing);
    // Clicks through the widget's own mouse handling; the later steps call press() directly.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(social).center().toPoint());
    // Model, stored value and label are updated before the slide ends; the marketing workspace is
    // labelled Social.
    EXPECT_EQ(model.workspace(), Workspace::marketing);
    EXPECT_EQ(defaults().string(QStringLiteral("workspace")), QStringLiteral("marketing"));
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Bereich: Social"));
    EXPECT_TRUE(control.isSliding());
    EXPECT_EQ(control.lastCurve().durationMs, Motion::quick.durationMs());
    EXPECT_TRUE(waitFor([&] { return !control.isSliding(); }));
    // After the slide the pill must lie exactly on its segment, with no remainder from the
    // animation.
    EXPECT_EQ(control.pillRect(), control.segmentRect(social));
    saveGrab(&control, QStringLiteral("workspace-switch"));

    // Pressing the active one again changes nothing.
    control.press(social);
    // No new slide starts, which would show as a twitch of the pill.
    EXPECT_FALSE(control.isSliding());
    EXPECT_EQ(model.workspace(), Workspace::marketing);

    // Reduce motion is read at the press: the 0.2 s ease-in-out.
    ReduceMotion::setOn(true);
    // The flag was switched on after the control was built, so a curve chosen in the constructor
    // would fail here.
    control.press(order.indexOf(Workspace::secure));
    EXPECT_EQ(control.lastCurve().durationMs, Motion::reducedMs);
    EXPECT_EQ(control.lastCurve().curve, Motion::reduced().curve);
    EXPECT_EQ(defaults().string(QStringLiteral("workspace")), QStringLiteral("secure"));

    // A change from elsewhere moves the highlight too.
    model.setWorkspace(Workspace::marketing);
    // No press is involved: the control has to notice the model's change by itself. Waiting first
    // lets any slide come to rest.
    EXPECT_TRUE(waitFor([&] { return !control.isSliding(); }));
    EXPECT_EQ(control.pillRect(), control.segmentRect(social));
}

TEST_F(SwitchesTest, AWorkspaceTheProfileDoesNotOfferReadsAsMedien)
{
    AppModel model;
    model.setUsageMode(UsageMode::backupOnly);
    // The model is given a workspace outside its profile, and the control shows activeWorkspace()
    // rather than this value.
    model.setWorkspace(Workspace::marketing);
    WorkspaceSwitch control(workspaceSwitchSource(&model.workingMode()));
    EXPECT_EQ(control.active(), model.activeWorkspace());
    // Guards the premise: were marketing part of this profile, the last check would no longer test
    // the fallback.
    ASSERT_FALSE(kelvast::profile(UsageMode::backupOnly).workspaces.contains(Workspace::marketing));
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Bereich: Medien"));
}

TEST_F(SwitchesTest, RealmFollowsTheStoredRealm)
{
    AppModel model;
    // Set before the control exists, so the control has to read the stored realm when it is built.
    model.setRealm(Realm::work);
    RealmSwitch control(realmSwitchSource(&model.workingMode()));
    // The stored realm, even without a team set up.
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Ansicht: Arbeit"));
    EXPECT_EQ(control.toolTip(), RealmSwitch::help());
    // Segment 0 is Privat and segment 1 Arbeit; they share the width equally, whatever the length
    // of their labels.
    control.resize(260, control.sizeHint().height());
    control.show();
    EXPECT_TRUE(control.accessibleElements()[1].selected);
    EXPECT_EQ(control.segmentRect(0).width(), control.segmentRect(1).width());
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(0).center().toPoint());
    EXPECT_EQ(model.realm(), Realm::personal);
    EXPECT_EQ(defaults().string(QStringLiteral("realm")), QStringLiteral("personal"));
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Ansicht: Privat"));
    EXPECT_EQ(control.lastCurve().durationMs, Motion::quick.durationMs());
    ReduceMotion::setOn(true);
    control.press(1);
    EXPECT_EQ(control.lastCurve().durationMs, Motion::reducedMs);
    // The colours below hold once the fill is complete; a grab during the change would show a
    // blend.
    EXPECT_TRUE(waitFor([&] { return control.fillProgress() >= 1.0; }));
    // Grabbed at the size the control already has, so segmentRect() still matches the pixels.
    const QImage image = saveGrab(&control, QStringLiteral("realm-switch"), QSize(260, control.sizeHint().height()));
    // The active segment is filled ink, the other shows the track.
    EXPECT_TRUE(nearColour(image.pixelColor(int(control.segmentRect(1).left()) + 14, 16), Palette::ink(), 10));
    EXPECT_TRUE(nearColour(image.pixelColor(int(control.segmentRect(0).left()) + 14, 16), Palette::rule(), 10));
}

namespace detail_switchestest {

/// Rows whose pixels at the pill's left inset show the pill's white.
QList<int> rowsWithPill(const QImage& image, const QTreeView& tree)
{
    QList<int> rows;
    // The image shows the whole tree, while visualRect() counts from the viewport, so each probe
    // is shifted by the viewport's position.
    const QPoint origin = tree.viewport()->mapTo(&tree, QPoint(0, 0));
    // Visits top-level rows alone; the children of an expanded group are not probed.
    for (int row = 0; row < tree.model()->rowCount(); ++row) {
        const QRect rect = tree.visualRect(tree.model()->index(row, 0));
        if (rect.isEmpty())
            continue;
        // Just inside the pill's left edge, in the middle of the row.
        const QPoint probe = origin + QPoint(12, rect.center().y());
        // Rows scrolled out of view have a rectangle beyond the image, where there is no pixel to
        // read.
        if (probe.y() < 0 || probe.y() >= image.height())
            continue;
        // The small tolerance works because the list's background differs from white by more; the
        // grab without a selection confirms it.
        if (nearColour(image.pixelColor(probe), Palette::white(), 3))
            rows.append(row);
    }
    return rows;
}

} // namespace detail_switchestest

TEST(SelectionPillTest, OnlyTheSelectedRowHasThePill)
{
    QStandardItemModel items;
    auto* group = new QStandardItem(QStringLiteral("Abenteuer"));
    for (int i = 0; i < 4; ++i)
        group->appendRow(new QStandardItem(QStringLiteral("Tour %1").arg(i)));
    // The group is row 0, so row 3 is "Zeile 2" and row 5 is "Zeile 4". Thirty more rows make the
    // list taller than its 300 points, which the scrolling step needs.
    items.appendRow(group);
    for (int i = 0; i < 30; ++i)
        items.appendRow(new QStandardItem(QStringLiteral("Zeile %1").arg(i)));
    QTreeView tree;
    tree.setModel(&items);
    tree.setHeaderHidden(true);
    tree.setFrameShape(QFrame::NoFrame);
    QPalette palette = tree.palette();
    // Gives the list a background that can be told from the white pill.
    palette.setColor(QPalette::Base, Palette::well());
    tree.setPalette(palette);
    // Created after the palette is set: the style makes the highlight transparent, and the palette
    // copied above still holds the old one.
    auto* style = new SidebarSelectionStyle(&tree);
    // 10 off each side and 1 off top and bottom: 200 by 30 becomes 180 by 28.
    EXPECT_EQ(SidebarSelectionStyle::pillRect(QRectF(0, 0, 200, 30)), QRectF(10, 1, 180, 28));
    EXPECT_EQ(tree.palette().color(QPalette::Highlight).alpha(), 0);

    tree.resize(240, 300);
    tree.show();
    // Nothing selected: no pill.
    EXPECT_TRUE(detail_switchestest::rowsWithPill(saveGrab(&tree, QStringLiteral("pill-none"), QSize(240, 300)), tree)
                    .isEmpty());

    tree.setCurrentIndex(items.index(3, 0));
    QImage image = saveGrab(&tree, QStringLiteral("pill-narrow"), QSize(240, 300));
    EXPECT_EQ(detail_switchestest::rowsWithPill(image, tree), QList<int>{3});
    // Outside the inset the row keeps the list's background.
    const QRect selected = tree.visualRect(items.index(3, 0));
    const QPoint origin = tree.viewport()->mapTo(&tree, QPoint(0, 0));
    // 4 points from either side is outside the inset of 10, so the background must show there.
    EXPECT_TRUE(nearColour(image.pixelColor(origin + QPoint(4, selected.center().y())), Palette::well(), 3));
    EXPECT_TRUE(nearColour(image.pixelColor(origin + QPoint(tree.viewport()->width() - 4, selected.center().y())),
                           Palette::well(), 3));

    // Wider: the pill keeps 10 points inside each side.
    image = saveGrab(&tree, QStringLiteral("pill-wide"), QSize(420, 300));
    EXPECT_EQ(detail_switchestest::rowsWithPill(image, tree), QList<int>{3});
    // The viewport's width is read after the grab and is the new one; 12 from the right is 2
    // inside the pill. The row's height position is unchanged by the widening.
    EXPECT_TRUE(nearColour(image.pixelColor(origin + QPoint(tree.viewport()->width() - 12, selected.center().y())),
                           Palette::white(), 3));

    // Another row: the old one loses it.
    tree.setCurrentIndex(items.index(5, 0));
    image = saveGrab(&tree, QStringLiteral("pill-moved"), QSize(420, 300));
    EXPECT_EQ(detail_switchestest::rowsWithPill(image, tree), QList<int>{5});

    // Expanding the group moves the selected row down; the pill follows.
    tree.expand(items.index(0, 0));
    image = saveGrab(&tree, QStringLiteral("pill-expanded"), QSize(420, 300));
    // The row number counts among top-level rows, so it stays 5 although four children now stand
    // above it.
    EXPECT_EQ(detail_switchestest::rowsWithPill(image, tree), QList<int>{5});
    EXPECT_EQ(style->selectedRows().size(), 1);
    // Ties the style's own rectangle to the moved row, not just to the pixels.
    EXPECT_EQ(int(style->selectedRows().first().top()), tree.visualRect(items.index(5, 0)).top());
    // Brings the rows back to their earlier places for the steps below.
    tree.collapse(items.index(0, 0));

    // Scrolled so the row is out of sight: no pill anywhere.
    tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum());
    image = saveGrab(&tree, QStringLiteral("pill-scrolled"), QSize(420, 300));
    EXPECT_TRUE(detail_switchestest::rowsWithPill(image, tree).isEmpty());
    // The row is still selected, but selectedRows() lists it only while it is in view.
    EXPECT_TRUE(style->selectedRows().isEmpty());
    // Row 7 must be back in view, or the click below would miss the viewport.
    tree.verticalScrollBar()->setValue(0);

    // The pill takes no clicks: a click on it selects the row beneath.
    const QRect row7 = tree.visualRect(items.index(7, 0));
    // x = 11 is 1 point inside the strip the pill covers, which starts at 10.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(11, row7.center().y()));
    EXPECT_EQ(tree.currentIndex(), items.index(7, 0));
}

} // namespace quorvel::testing
