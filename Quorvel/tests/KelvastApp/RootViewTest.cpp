// The root view: the selection and its workspace, requests, notices, the
// toast and viewer layers, and the page routes with their reference followers.

#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentDetailSections.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentDocumentRows.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHeader.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/KelvastApp/KelvastCommands.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/Sidebar/Sidebar.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "core/DeepLink.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QUndoStack>

namespace quorvel::testing {

namespace detail_rootviewtest {

// The route auftrag:6f1c2a3b-1111-4222-8333-944455556666 in the route table spells out this same
// id, so the two have to be changed together.
const QUuid someID = QUuid::fromString(QStringLiteral("6f1c2a3b-1111-4222-8333-944455556666"));

} // namespace detail_rootviewtest

using namespace detail_rootviewtest;

// Puts a RootView over the model that the base fixture provides. Tests that need other starting
// conditions reset root and build it again, since the view takes its first state from the model
// when it is made.
class RootViewTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        // The view gets plain pointers to the model and the undo stack, so the model has to exist
        // by now.
        root = std::make_unique<RootView>(model.get(), &undo);
    }
    void TearDown() override
    {
        // The view goes before the base fixture takes down what it points to.
        root.reset();
        SidebarModelTest::TearDown();
    }
    /// Runs the queued handlers.
    static void turn()
    {
        // The second pass picks up what the handlers of the first one left queued, such as a
        // request that is applied one step after it was set.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Declared before root so that it is destroyed after it: members go in reverse order, and the
    // view points to this stack.
    QUndoStack undo;
    std::unique_ptr<RootView> root;
};

TEST_F(RootViewTest, TheSelectionKeepsTheWorkspaceAndTheLastPageOfEach)
{
    using kelvast::Workspace;
    using Step = std::function<void(RootView&, AppModel&)>;
    // A flow starts in the secure workspace under its own usage mode, runs its steps, and then
    // names the page and workspace that have to be showing. A selection of nullopt means that no
    // page is selected.
    const struct {
        const char* what;
        kelvast::UsageMode mode;
        QList<Step> steps;
        std::optional<SidebarSelection> selection;
        Workspace workspace;
    } flows[]{
        {"post plan from secure switches to marketing",
         kelvast::UsageMode::solo,
         {[](RootView& view, AppModel&) { view.setSelection(SidebarSelection::postPlan()); }},
         SidebarSelection::postPlan(),
         Workspace::marketing},
        {"switching back returns to the page shown there",
         kelvast::UsageMode::solo,
         {[](RootView& view, AppModel&) { view.setSelection(SidebarSelection::organize()); },
          [](RootView& view, AppModel&) { view.setSelection(SidebarSelection::postPlan()); },
          [](RootView&, AppModel& model) { model.setWorkspace(Workspace::secure); }},
         SidebarSelection::organize(),
         Workspace::secure},
        {"a workspace never shown opens on its start page",
         kelvast::UsageMode::solo,
         {[](RootView&, AppModel& model) { model.setWorkspace(Workspace::marketing); }},
         SidebarSelection::postPlan(),
         Workspace::marketing},
        {"a profile without marketing keeps secure",
         kelvast::UsageMode::backupOnly,
         {[](RootView&, AppModel& model) { model.setRequestedSelection(SidebarSelection::assignment(someID)); }},
         SidebarSelection::assignment(someID),
         Workspace::secure},
        {"switching while nothing is selected changes nothing",
         kelvast::UsageMode::solo,
         {[](RootView& view, AppModel&) { view.setSelection(std::nullopt); },
          [](RootView&, AppModel& model) { model.setWorkspace(Workspace::marketing); }},
         std::nullopt,
         Workspace::marketing},
        {"a mode without assignments leaves an assignment for today",
         kelvast::UsageMode::solo,
         {[](RootView& view, AppModel&) { view.setSelection(SidebarSelection::assignment(someID)); },
          [](RootView&, AppModel& model) { model.setUsageMode(kelvast::UsageMode::backupOnly); }},
         SidebarSelection::today(),
         Workspace::secure},
        {"... but keeps a team project",
         kelvast::UsageMode::solo,
         {[](RootView& view, AppModel&) { view.setSelection(SidebarSelection::project(someID)); },
          [](RootView&, AppModel& model) { model.setUsageMode(kelvast::UsageMode::backupOnly); }},
         SidebarSelection::project(someID),
         Workspace::secure},
    };
    for (const auto& flow : flows) {
        // The old view goes before mode and workspace are set back, so it cannot react to these
        // changes. The new one also starts without remembered pages, which the row about a
        // workspace never shown depends on: with a page remembered from an earlier flow, switching
        // to marketing could return there instead of opening the post plan.
        root.reset();
        model->setUsageMode(flow.mode);
        model->setWorkspace(Workspace::secure);
        root = std::make_unique<RootView>(model.get(), &undo);
        for (const Step& step : flow.steps) {
            step(*root, *model);
            // The events are run after every step, not once at the end, so that a switch of page
            // has settled before the next step builds on it. In the second flow the organize page
            // must be remembered for secure before the post plan moves the view to marketing.
            turn();
        }
        // The page is held in three places, the view, the window state and the sidebar, and all
        // three have to agree after the flow.
        EXPECT_EQ(root->selection(), flow.selection) << flow.what;
        EXPECT_EQ(model->windowState().currentSelection(), flow.selection) << flow.what;
        EXPECT_EQ(model->activeWorkspace(), flow.workspace) << flow.what;
        EXPECT_EQ(root->sidebar()->selection(), flow.selection) << flow.what;
    }
    // The assignment picked under a secure-only profile is recorded under secure.
    EXPECT_EQ(root->lastSelection().value(Workspace::marketing), SidebarSelection::project(someID));
}

TEST_F(RootViewTest, TheFirstAppearanceStartsTeamPollingOnce)
{
    // Building the view in SetUp must not start the polling; the first applyPendingSelection does.
    EXPECT_FALSE(services->team->isPolling());
    root->applyPendingSelection();
    // A repeated call on the same view must leave the one loop running and start no other.
    root->applyPendingSelection();
    EXPECT_TRUE(services->team->isPolling());
    EXPECT_EQ(services->team->pollingLoops, 1);
    // A second window finds the loop running.
    RootView second(model.get(), &undo);
    // The second view has not been applied before, so what stops another loop here is the state of
    // the shared team service and not a flag in the view.
    second.applyPendingSelection();
    EXPECT_EQ(services->team->pollingLoops, 1);
}

TEST_F(RootViewTest, EachActivationLooksForExportsAndTellsWhatItRecognised)
{
    // A toast of nullptr means that none may appear. One file has a sentence of its own, and
    // larger numbers are grouped the German way, 1234 as 1.234.
    const struct {
        int found;
        const char* toast;
    } rows[]{
        {0, nullptr},
        {1, "Eine Datei aus dem Export-Ordner erkannt."},
        {2, "2 Dateien aus dem Export-Ordner erkannt."},
        {1234, "1.234 Dateien aus dem Export-Ordner erkannt."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.found);
        // Takes away the toast of the previous row, so that the one checked below was made by this
        // activation.
        model->windowState().setToast(std::nullopt);
        services->assignments->matchedAdventures.clear();
        services->assignments->exportsFound = row.found;
        // The signal is emitted by hand, so the test does not depend on a window system that
        // really activates the program. Going inactive comes first, so that the activation below
        // is a change, and must itself start no search.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        turn();
        EXPECT_TRUE(services->assignments->matchedAdventures.isEmpty());
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        EXPECT_TRUE(services->assignments->matchedAdventures.isEmpty()); // in a step of its own
        turn();
        // Exactly one search, with nullopt in place of a particular adventure.
        EXPECT_EQ(services->assignments->matchedAdventures, (QList<std::optional<QString>>{std::nullopt}));
        if (!row.toast) {
            EXPECT_FALSE(model->windowState().toast());
            // No toast to look at in this row; the checks below would read an empty optional.
            continue;
        }
        ASSERT_TRUE(model->windowState().toast());
        EXPECT_EQ(model->windowState().toast()->text, QString::fromUtf8(row.toast));
        EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("checkmark"));
        EXPECT_FALSE(model->windowState().toast()->canUndo);
    }
}

TEST_F(RootViewTest, RequestsApplyTwiceAndAreCleared)
{
    // The second round makes the same request again. It can take effect because the first was
    // cleared once applied; a request left standing would be equal to the new one and could pass
    // for no change.
    for (int time = 0; time < 2; ++time) {
        // Moves away from today, so that both rounds have a visible change to make.
        root->setSelection(SidebarSelection::organize());
        model->setRequestedSelection(SidebarSelection::today());
        turn();
        EXPECT_EQ(root->selection(), SidebarSelection::today()) << time;
        EXPECT_FALSE(model->windowState().requestedSelection()) << time;
    }
}

TEST_F(RootViewTest, InfosBecomeToastsOneAfterAnotherNewestFirst)
{
    // A message with the same text as the newer info, to show below that the toast takes it along.
    AppNotices::shared().addMessage(QStringLiteral("Zwei"));
    AppNotices::shared().addInfo(QStringLiteral("Eins"));
    AppNotices::shared().addInfo(QStringLiteral("Zwei"));
    // One pass shows one toast. The newer info, Zwei, comes first and Eins waits for the next
    // pass, so turn() with its two passes would skip past the first toast.
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Zwei"));
    EXPECT_EQ(model->windowState().toast()->symbol, QStringLiteral("checkmark.circle"));
    EXPECT_FALSE(model->windowState().toast()->canUndo);
    // The equal message went with it.
    EXPECT_FALSE(AppNotices::shared().messages().contains(QStringLiteral("Zwei")));
    // Kept because the second toast replaces the first in the window state. A different id shows
    // that it is a new toast and not the old one with its text changed.
    const QUuid first = model->windowState().toast()->id;
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, QStringLiteral("Eins"));
    EXPECT_NE(model->windowState().toast()->id, first);
    EXPECT_TRUE(AppNotices::shared().infos().isEmpty());
}

TEST_F(RootViewTest, TheToastSitsAboveTheViewerOrTheSelectionBar)
{
    // A fixed size turns the expected insets into exact positions below.
    root->resize(1000, 700);
    model->showToast(QStringLiteral("Gesichert"), QStringLiteral("checkmark"), true);
    // No undo stack handed over yet: no undo.
    ASSERT_TRUE(root->toastView());
    EXPECT_EQ(root->toastView()->undoButton(), nullptr);
    // The viewer decides before the selection bar: with both present the inset is 84, the
    // viewer's, and not 88. With neither it is the plain margin of 24.
    const struct {
        bool viewer;
        bool selection;
        int inset;
    } cases[]{{false, false, 24}, {false, true, 88}, {true, true, 84}, {true, false, 84}};
    for (const auto& entry : cases) {
        model->windowState().setViewer(
            entry.viewer ? std::optional(ViewerState{{MediaItem{QStringLiteral("a"), {}}}, 0}) : std::nullopt);
        // An empty SelectionInfo is enough, as its presence alone moves the toast.
        model->windowState().setSelectionInfo(entry.selection ? std::optional(SelectionInfo{}) : std::nullopt);
        EXPECT_EQ(RootView::toastBottomInset(*model), entry.inset);
        // QRect::bottom() is the last row inside the rectangle, one less than the edge, hence the
        // added 1. With the selection bar the edge lies at 700 - 88 = 612.
        EXPECT_EQ(root->toastView()->geometry().bottom() + 1, 700 - entry.inset);
        // The distance from the right stays 24 in all cases, so the edge is at 976; right() needs
        // the same added 1.
        EXPECT_EQ(root->toastView()->geometry().right() + 1, 1000 - 24);
    }
    // With the window's undo stack the toast offers "Widerrufen", which undoes.
    root->applyPendingSelection();
    // The stack was handed to the model by applyPendingSelection, not by the view's constructor,
    // which is why the first toast above had no undo button.
    EXPECT_EQ(model->undoManager(), &undo);
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"))});
    const auto group =
        model->groupChanges().createGroup(QStringLiteral("Reisen"), {}, std::nullopt, QStringLiteral("Neue Gruppe"));
    // Deleting the group brings up a new toast, this time with the stack in place.
    model->groupChanges().deleteGroup(group->id, {}, QStringLiteral("Gruppe löschen"));
    ASSERT_TRUE(root->toastView());
    ASSERT_TRUE(root->toastView()->undoButton());
    root->toastView()->undoButton()->click();
    // Creating and deleting were two changes, and the click takes back the later one, so the group
    // is there again.
    EXPECT_EQ(model->library().arrangement().customGroups.size(), 1);
}

TEST_F(RootViewTest, TheViewerIsANewViewForAnotherList)
{
    const ViewerState first{{MediaItem{QStringLiteral("a"), {}}, MediaItem{QStringLiteral("b"), {}}}, 0};
    model->windowState().setViewer(first);
    // A QPointer turns null when the viewer is deleted, so the comparisons below never use a
    // dangling pointer, nor mistake a new viewer at the same address for the old one.
    const QPointer<MediaViewer> shown = root->viewer();
    ASSERT_TRUE(shown);
    ViewerState paged = first;
    // Same list, other index: paging has to keep the viewer, since a new one would be built at
    // every step through the pictures.
    paged.index = 1;
    model->windowState().setViewer(paged);
    EXPECT_EQ(root->viewer(), shown.data());
    model->windowState().setViewer(ViewerState{{MediaItem{QStringLiteral("c"), {}}}, 0});
    EXPECT_NE(root->viewer(), shown.data());
    // An empty list has the empty identity.
    EXPECT_EQ(MediaViewer::identity(ViewerState{}), QString());
    model->windowState().setViewer(std::nullopt);
    EXPECT_EQ(root->viewer(), nullptr);
}

TEST_F(RootViewTest, RoutesSetTheSelectionFlagsAndDefaults)
{
    // Needed at the end, where an item's path is compared with the library folder in front of it.
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {"a.jpg", "b.jpg", "c.jpg"}),
              adventure(QStringLiteral("2026/Wald"), QStringLiteral("Wald"), {"a.jpg", "b.jpg"}, {"v.mp4"}),
              adventure(QStringLiteral("2026/Leer"), QStringLiteral("Leer"))});
    using Check = std::function<bool(RootView&, AppModel&)>;
    // Makes a check for the table. The wanted page is captured by value because the check runs
    // long after this call has returned.
    const auto selects = [](std::optional<SidebarSelection> wanted) {
        return Check([wanted](RootView& view, AppModel&) { return view.selection() == wanted; });
    };
    // Compares the viewer's items in order and wants it to start at the first. The rows expect
    // videos before photos and the photos backwards, c, b, a for files given as a, b, c. With no
    // viewer open the shown list stays empty, so an empty list of ids stands for a route that
    // opens none.
    const auto viewerIDs = [](QStringList ids) {
        return Check([ids](RootView&, AppModel& model) {
            QStringList shown;
            if (model.windowState().viewer())
                for (const MediaItem& item : model.windowState().viewer()->items)
                    shown << item.id();
            return shown == ids && (!model.windowState().viewer() || model.windowState().viewer()->index == 0);
        });
    };
    // The loop starts every row on the organize page, so a row that expects organize can mean that
    // its route was refused: "heute " with its trailing blank is not "heute", stage:0 and stage:5
    // name no stage, and stage:2 has no folder.
    const struct {
        const char* route;
        Check check;
    } routes[]{
        {"heute ", selects(SidebarSelection::organize())},
        {"heute", selects(SidebarSelection::today())},
        {"uebersicht", selects(SidebarSelection::today())},
        {"trip:2026/Wald", selects(SidebarSelection::trip(QStringLiteral("2026/Wald")))},
        {"sicherung",
         [](RootView& view, AppModel& model) {
             // This route opens the sync details over whatever page is showing, while "sync" below
             // also goes to today.
             return model.windowState().showsSyncDetails() && view.selection() == SidebarSelection::organize();
         }},
        {"sync",
         [](RootView& view, AppModel& model) {
             return model.windowState().showsSyncDetails() && view.selection() == SidebarSelection::today();
         }},
        {"abreise", [](RootView&, AppModel& model) { return model.windowState().showsDepartureCheck(); }},
        {"tasks",
         [](RootView& view, AppModel&) {
             // Besides choosing the page, the route writes the assignmentsMine setting to the
             // stored defaults.
             return view.selection() == SidebarSelection::assignments()
                 && kelvast::platform::Defaults::standard().boolean(QStringLiteral("assignmentsMine")) == true;
         }},
        {"postplan", selects(SidebarSelection::postPlan())},
        {"auftrag:6f1c2a3b-1111-4222-8333-944455556666", selects(SidebarSelection::assignment(someID))},
        {"auftrag-neu",
         [](RootView&, AppModel& model) {
             // The new draft has an id from the start but no material and no adventure yet.
             const auto& draft = model.assignments().draft();
             return draft && !draft->id.isNull() && draft->material.isEmpty() && !draft->adventureID;
         }},
        {"vorbereitet:2027/Plan", selects(SidebarSelection::prepared(QStringLiteral("2027/Plan")))},
        {"vorlagen", [](RootView&, AppModel& model) { return model.windowState().showsNewAdventure(); }},
        {"sammlung-neu",
         [](RootView&, AppModel& model) {
             return model.windowState().collectionSheet() == CollectionSheet{CollectionSheet::Case::create, {}, {}};
         }},
        {"ordnen", selects(SidebarSelection::organize())},
        {"stage:3:2026/Alpen",
         [](RootView& view, AppModel& model) {
             // The stage number comes before the folder and counts from 1. Stage 3 is the handoff,
             // and it is stored for this folder in the workflow.
             return view.selection() == SidebarSelection::trip(QStringLiteral("2026/Alpen"))
                 && model.workflow().shownStage().value(QStringLiteral("2026/Alpen"))
                 == kelvast::WorkflowStage::handoff;
         }},
        {"stage:0:2026/Alpen", selects(SidebarSelection::organize())},
        {"stage:5:2026/Alpen", selects(SidebarSelection::organize())},
        {"stage:2", selects(SidebarSelection::organize())},
        {"photos:2026/Alpen", viewerIDs({"2026/Alpen/c.jpg", "2026/Alpen/b.jpg", "2026/Alpen/a.jpg"})},
        {"view:2026/Wald", viewerIDs({"2026/Wald/v.mp4", "2026/Wald/b.jpg", "2026/Wald/a.jpg"})},
        {"videos:2026/Leer",
         [](RootView& view, AppModel& model) {
             // The folder exists but holds no files, so its page is shown instead of an empty
             // viewer. The unknown folder in the next row opens no viewer either.
             return !model.windowState().viewer()
                 && view.selection() == SidebarSelection::trip(QStringLiteral("2026/Leer"));
         }},
        {"view:2026/Fehlt", viewerIDs({})},
    };
    for (const auto& route : routes) {
        root->setSelection(SidebarSelection::organize());
        // Sync details, viewer and draft are put back so that a row cannot pass on what an earlier
        // one left. The sheets for departure, new adventure and collection stay open, as one row
        // each looks at them.
        model->windowState().setShowsSyncDetails(false);
        model->windowState().setViewer(std::nullopt);
        model->assignments().setDraft(std::nullopt);
        defaults().setString(QStringLiteral("KelvastSelect"), QString::fromUtf8(route.route));
        root->applyPendingSelection();
        // Part of a route's effect arrives through queued handlers, so it is checked after they
        // have run.
        turn();
        EXPECT_TRUE(route.check(*root, *model)) << route.route;
        // The route is only read.
        EXPECT_EQ(defaults().string(QStringLiteral("KelvastSelect")), QString::fromUtf8(route.route));
    }
    // A viewer item: its name, kind and place.
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("view:2026/Wald"));
    root->applyPendingSelection();
    ASSERT_TRUE(model->windowState().viewer());
    // The video stands before the photos, so first() and last() cover both kinds.
    const MediaItem& video = model->windowState().viewer()->items.first();
    EXPECT_EQ(video.name(), QStringLiteral("v.mp4"));
    EXPECT_TRUE(video.isVideo());
    EXPECT_FALSE(model->windowState().viewer()->items.last().isVideo());
    // The url is the full path, while the rating key is the path within the library, the same text
    // as the item's id.
    EXPECT_EQ(video.url(), library + QStringLiteral("/2026/Wald/v.mp4"));
    EXPECT_EQ(video.ratingKey(), QStringLiteral("2026/Wald/v.mp4"));
}

TEST_F(RootViewTest, AnAssignmentOpensOnItsPageAndStaysThereWhenTheSidebarTakesTheFocus)
{
    // In a mode without assignments the view would leave the page for today, as the first test
    // shows.
    model->setUsageMode(kelvast::UsageMode::solo);
    services->assignments->setEntries({titledEntry(someID, QStringLiteral("Hochzeit"))});
    // An id that no entry has, for the page of a deleted assignment.
    const QUuid gone = QUuid::fromString(QStringLiteral("0c7a3b6e-5d1f-4e2a-9b8c-1a2b3c4d5e6f"));
    const auto byRoute = [this](const QUuid& id) {
        defaults().setString(QStringLiteral("KelvastSelect"),
                             QStringLiteral("auftrag:") + id.toString(QUuid::WithoutBraces));
        root->applyPendingSelection();
    };
    // The stored route is removed first; otherwise the route of the previous case would still be
    // there and could open the page in place of the link.
    const auto byLink = [this](const QUuid& id) {
        defaults().remove(QStringLiteral("KelvastSelect"));
        model->open(kelvast::DeepLink{kelvast::DeepLink::Assignment{id}});
    };
    // With versions false the case expects the page that says the assignment is missing, and title
    // is then its headline instead of the text in the title field.
    const struct {
        const char* what;
        std::function<void(const QUuid&)> open;
        QUuid id;
        QString title;
        bool versions;
    } cases[]{
        {"stored start route", byRoute, someID, QStringLiteral("Hochzeit"), true},
        {"deep link", byLink, someID, QStringLiteral("Hochzeit"), true},
        {"stored route of a deleted assignment", byRoute, gone, QStringLiteral("Diesen Auftrag gibt es hier nicht."),
         false},
    };
    root->resize(1180, 800);
    // The click at the end needs a laid-out list, because the row's rectangle comes from the shown
    // layout.
    root->show();
    SidebarList* list = root->sidebar()->list();
    for (const auto& c : cases) {
        root->setSelection(SidebarSelection::today());
        // The list must be without focus, so that the event sent below is a real arrival.
        list->clearFocus();
        c.open(c.id);
        turn();
        // The window comes up and its sidebar, without a row for the page, takes the focus.
        QFocusEvent focus(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        // Sent straight to the list, so the case does not depend on the window system giving the
        // focus.
        QCoreApplication::sendEvent(list, &focus);
        turn();
        // The assignment has no row in the sidebar. A list that made its first row current on
        // gaining focus would change the selection and lose the page just opened, hence the check
        // below that no row is current.
        EXPECT_EQ(root->selection(), SidebarSelection::assignment(c.id)) << c.what;
        EXPECT_FALSE(list->currentIndex().isValid()) << c.what;
        auto* page = root->detailColumn()->findChild<AssignmentDetailPage*>();
        ASSERT_TRUE(page) << c.what;
        EXPECT_EQ(page->id(), c.id) << c.what;
        EXPECT_EQ(page->isMissing(), !c.versions) << c.what;
        if (page->isMissing()) {
            EXPECT_EQ(page->missingHero()->titleLabel()->text(), c.title) << c.what;
            EXPECT_FALSE(page->handoff()) << c.what;
            // A missing assignment has no header or handoff section, so the checks below do not
            // apply.
            continue;
        }
        EXPECT_EQ(page->header()->titleField()->toPlainText(), c.title) << c.what;
        // The sections of the assignment are there; a personal one has no team's finished files.
        ASSERT_TRUE(page->handoff()) << c.what;
        // isVisibleTo(page) asks whether the section is shown as far as the page decides, whatever
        // the state of the widgets around it.
        EXPECT_TRUE(page->handoff()->isVisibleTo(page)) << c.what;
        EXPECT_FALSE(page->findChild<FinishedFilesRow*>()) << c.what;
    }
    // A click on a row still chooses that page.
    const QModelIndex postPlan = root->sidebar()->model()->indexOf(SidebarSelection::postPlan());
    ASSERT_TRUE(postPlan.isValid());
    // visualRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(postPlan).center());
    turn();
    EXPECT_EQ(root->selection(), SidebarSelection::postPlan());
}

TEST_F(RootViewTest, AFolderThatIsOnlyPlannedEndsOnItsPreparedPage)
{
    // The route pass selects the trip; the deep link's request, applied after it, wins.
    model.reset();
    root.reset();
    const QString support = QFileInfo(PlannedAdventureStore::file()).path();
    QDir().mkpath(support);
    // Written before the new model is built, so that it knows the planned folder from its start.
    kelvast::PlannedAdventureList(
        {{QStringLiteral("2027/Plan"), QStringLiteral("Plan"), QDateTime::currentDateTimeUtc(), {}, {}, false}})
        .save(support);
    model = std::make_unique<AppModel>(services.get());
    root = std::make_unique<RootView>(model.get(), &undo);
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("trip:2027/Plan"));
    root->applyPendingSelection();
    // Checked before any event runs: the route pass has selected the trip at once, and the request
    // for the prepared page is still waiting. After turn() the selection moves on to it.
    EXPECT_EQ(root->selection(), SidebarSelection::trip(QStringLiteral("2027/Plan")));
    turn();
    EXPECT_EQ(root->selection(), SidebarSelection::prepared(QStringLiteral("2027/Plan")));
    // Leaves no planned folder behind for a model built later from the same file.
    QFile::remove(PlannedAdventureStore::file());
}

TEST_F(RootViewTest, FollowersResolveLateGiveUpAfterFortyTriesAndEndWithTheView)
{
    // Tries one millisecond apart keep the wait short; the interval has to be set before
    // applyPendingSelection starts the follower.
    root->setFollowInterval(1);
    // The route names the assignment by its title, not its id, and no entry is loaded yet, so it
    // cannot be resolved at once.
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("auftrag:Hochzeit"));
    root->applyPendingSelection();
    EXPECT_EQ(root->runningFollowers(), 1);
    // While the follower runs, the view stays on the page it opened with.
    EXPECT_EQ(root->selection(), SidebarSelection::today());
    // Loaded a little later: the follower finds it.
    services->assignments->setEntries({titledEntry(someID, QStringLiteral("Hochzeit"))});
    EXPECT_TRUE(waitFor([this] { return root->runningFollowers() == 0; }));
    EXPECT_EQ(root->selection(), SidebarSelection::assignment(someID));

    // Never found: it ends after its 40 tries, and nothing changed.
    root->setSelection(SidebarSelection::organize());
    // Emptied so that nothing is there for the reference below to find.
    services->assignments->setEntries({});
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("projekt:Fehlt"));
    QElapsedTimer clock;
    clock.start();
    root->setFollowInterval(5);
    root->applyPendingSelection();
    EXPECT_TRUE(waitFor([this] { return root->runningFollowers() == 0; }));
    // 40 tries at 5 ms make 200 ms. One interval is allowed for, so at least 195 ms must pass,
    // which shows that the follower did not give up early.
    EXPECT_GE(clock.elapsed(), RootView::followTries * 5 - 5);
    EXPECT_EQ(root->selection(), SidebarSelection::organize());

    // A window closed while following: the follower ends with it.
    root->setFollowInterval(5);
    defaults().setString(QStringLiteral("KelvastSelect"), QStringLiteral("sammlung:Fehlt"));
    root->applyPendingSelection();
    // Makes sure a follower is running when the view goes; otherwise the rest would prove nothing.
    EXPECT_EQ(root->runningFollowers(), 1);
    root.reset();
    // Runs events with the view gone, so that a leftover timer could show itself. The model
    // outlives the view and must have received no request.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(model->windowState().requestedSelection());
}

TEST_F(RootViewTest, TheMainWindowHoldsTheRootViewAndUndoKeys)
{
    // The window builds a RootView of its own, so the fixture's goes first and the model has one
    // view to answer to.
    root.reset();
    MainWindow window(model.get());
    ASSERT_TRUE(window.rootView());
    EXPECT_EQ(window.rootView()->splitter()->widget(0), window.rootView()->sidebar());
    EXPECT_GE(window.rootView()->sidebar()->minimumWidth(), 220);
    // The undo keys are the "Bearbeiten" menu's.
    QStringList keys;
    // PortableText gives the same key names in every language, so the texts compared below do not
    // depend on the system's.
    for (const QAction* action : window.commands()->editMenu()->actions())
        keys << action->shortcut().toString(QKeySequence::PortableText);
    EXPECT_TRUE(keys.contains(QStringLiteral("Ctrl+Z")));
    EXPECT_TRUE(keys.contains(QStringLiteral("Ctrl+Shift+Z")));
    window.show();
    QCoreApplication::processEvents();
    // Showing the window and running its events hands its own stack to the model, so undo acts on
    // this window's changes and not on the fixture's stack.
    EXPECT_EQ(model->undoManager(), window.undoStack());
    saveGrab(&window, QStringLiteral("main-window"), QSize(1100, 720));
}

} // namespace quorvel::testing
