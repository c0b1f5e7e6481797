// The window-wide state of the central model and of the window: one change signal per property,
// and views that hear only the properties they show.

#include "Quorvel/AccessRequests/AccessRequests.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/WorkbenchBridge/WorkbenchPairing.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/RoadReports.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <set>

namespace quorvel::testing {

namespace detail_windowstatetest {

/// One property of `Holder`: its signal, a write that changes it from the
/// start value and a write of the value it then has (spelled differently
/// where it can be).
template <typename Holder> struct PropertyRow {
    // The member pointer serves twice: `nameOf` turns it into the signal's name, and a QSignalSpy
    // connects to it.
    void (Holder::*signal)();
    // Takes the holder instead of carrying a value, because the properties have different types.
    // The value written has to differ from the one the holder has when the row's turn comes, or
    // the expected signal stays out.
    std::function<void(Holder&)> change;
    // Left empty where running `change` a second time already writes an equal value; the loops
    // then call `change` again.
    std::function<void(Holder&)> same;
};

// Asks Qt's meta-object system for the signal behind the pointer and returns its bare name without
// the parameter list, such as "realmChanged". That is the form the name sets in this file are
// written in.
template <typename Holder> QString nameOf(void (Holder::*signal)())
{
    return QString::fromLatin1(QMetaMethod::fromSignal(signal).name());
}

// Fills in just the id, so two items made from the same text compare equal and the tests can tell
// items apart by one letter.
MediaItem item(const char* id)
{
    return MediaItem{QString::fromLatin1(id), {}};
}

// The rows have to stand in the order in which AppModel declares its signals, since the coverage
// check compares two ordered lists. They also run one after another on the same model: the usage
// mode row switches to team first, so that the setup row after it can name team without changing
// the mode again.
const QList<PropertyRow<AppModel>>& modelRows()
{
    using kelvast::SetupJourney;
    using kelvast::WorkSetup;
    static const QDateTime heard(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);
    // Built once and handed out by reference. The lambdas capture nothing, so both tests that walk
    // the rows can share them without one leaving something behind for the other.
    static const QList<PropertyRow<AppModel>> rows{
        {&AppModel::realmChanged, [](AppModel& m) { m.setRealm(kelvast::Realm::work); }, {}},
        {&AppModel::gridZoomChanged, [](AppModel& m) { m.setGridZoom(kelvast::GridZoom{4}); }, {}},
        {&AppModel::usageModeChanged, [](AppModel& m) { m.setUsageMode(kelvast::UsageMode::team); }, {}},
        // A setup whose mode is the current one: only the setup changes.
        {&AppModel::workSetupChanged,
         [](AppModel& m) {
             m.setWorkSetup(WorkSetup{WorkSetup::Who::team, {}, false});
         },
         {}},
        {&AppModel::workspaceChanged, [](AppModel& m) { m.setWorkspace(kelvast::Workspace::marketing); }, {}},
        {&AppModel::showsInspectorChanged, [](AppModel& m) { m.setShowsInspector(true); }, {}},
        {&AppModel::setupCardSecuredChanged, [](AppModel& m) { m.setSetupCardSecured(true); }, {}},
        {&AppModel::workbenchSharesTeamChanged, [](AppModel& m) { m.setWorkbenchSharesTeam(true); }, {}},
    };
    return rows;
}

// Taken by the signal test alone; the walk over the views uses the model's and the window's rows.
const QList<PropertyRow<SetupJourneyReadings>>& journeyRows()
{
    using kelvast::SetupJourney;
    static const QList<PropertyRow<SetupJourneyReadings>> rows{
        {&SetupJourneyReadings::setupSkippedChanged,
         [](SetupJourneyReadings& m) { m.setSetupSkipped({SetupJourney::Step::phone}); },
         {}},
        {&SetupJourneyReadings::setupLineHiddenChanged,
         [](SetupJourneyReadings& m) { m.setSetupLineHidden(true); },
         {}},
    };
    return rows;
}

const QList<PropertyRow<WorkbenchPairing>>& pairingRows()
{
    // Static, so that the lambdas below can use it without capturing it and both writes start from
    // the same moment.
    static const QDateTime heard(QDate(2026, 12, 1), QTime(9, 30), Qt::UTC);
    // The second write names the same instant in another zone: 09:30 UTC becomes 10:30 at an
    // offset of 3600 seconds. QDateTime compares instants, so the setter has to take the two as
    // equal although their clock readings differ.
    static const QList<PropertyRow<WorkbenchPairing>> rows{
        {&WorkbenchPairing::workbenchLastPhoneChanged, [](WorkbenchPairing& m) { m.setWorkbenchLastPhone(heard); },
         [](WorkbenchPairing& m) { m.setWorkbenchLastPhone(heard.toTimeZone(QTimeZone(3600))); }},
    };
    return rows;
}

// Here too the order is that of the signal declarations. A prompt or sheet that is not shown is an
// empty optional, so even a default-built value such as `FolderPrompt{}` is a real change from the
// start.
const QList<PropertyRow<WindowState>>& windowRows()
{
    using kelvast::SetupJourney;
    static const QList<PropertyRow<WindowState>> rows{
        {&WindowState::collectionSheetChanged, [](WindowState& m) { m.setCollectionSheet(CollectionSheet{}); }, {}},
        {&WindowState::showsNewAdventureChanged, [](WindowState& m) { m.setShowsNewAdventure(true); }, {}},
        {&WindowState::mergeSourceChanged, [](WindowState& m) { m.setMergeSource(kelvast::Trip{}); }, {}},
        {&WindowState::setupSheetChanged, [](WindowState& m) { m.setSetupSheet(SetupSheet::oneDrive()); }, {}},
        {&WindowState::folderPromptChanged, [](WindowState& m) { m.setFolderPrompt(FolderPrompt{}); }, {}},
        {&WindowState::viewerChanged,
         [](WindowState& m) {
             // The index has to point into the list: with two items, 1 is the last one allowed. An
             // index of 2 would be refused and no signal would come.
             m.setViewer(ViewerState{{item("a"), item("b")}, 1});
         },
         {}},
        // A set is the same in any order.
        {&WindowState::gridSelectionChanged,
         [](WindowState& m) {
             m.setGridSelection({QStringLiteral("a"), QStringLiteral("b")});
         },
         [](WindowState& m) {
             m.setGridSelection({QStringLiteral("b"), QStringLiteral("a")});
         }},
        {&WindowState::selectionInfoChanged, [](WindowState& m) { m.setSelectionInfo(SelectionInfo{}); }, {}},
        {&WindowState::zoomableGridsChanged, [](WindowState& m) { m.setZoomableGrids(2); }, {}},
        {&WindowState::projectPromptChanged, [](WindowState& m) { m.setProjectPrompt(ProjectPrompt{}); }, {}},
        {&WindowState::projectMediaPickerChanged,
         [](WindowState& m) {
             // A fixed id, because this lambda also serves as the repeated write. A newly created
             // id on each call would make the second request a different one and bring a second
             // signal.
             m.setProjectMediaPicker(
                 ProjectPickerRequest{QUuid::fromString(QStringLiteral("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}"))});
         },
         {}},
        {&WindowState::requestedSelectionChanged,
         [](WindowState& m) { m.setRequestedSelection(SidebarSelection::assignments()); },
         {}},
        {&WindowState::showsSyncDetailsChanged, [](WindowState& m) { m.setShowsSyncDetails(true); }, {}},
        {&WindowState::showsDepartureCheckChanged, [](WindowState& m) { m.setShowsDepartureCheck(true); }, {}},
        {&WindowState::showsNightUploadChanged, [](WindowState& m) { m.setShowsNightUpload(true); }, {}},
        {&WindowState::workbenchUntrustedChanged,
         [](WindowState& m) {
             m.setWorkbenchUntrusted(WorkbenchDeviceRequest{QStringLiteral("Handy"), 3});
         },
         {}},
        {&WindowState::showsPhonePairingChanged, [](WindowState& m) { m.setShowsPhonePairing(true); }, {}},
        {&WindowState::showsSetupChanged, [](WindowState& m) { m.setShowsSetup(true); }, {}},
        {&WindowState::setupFocusChanged, [](WindowState& m) { m.setSetupFocus(SetupJourney::Step::phone); }, {}},
        {&WindowState::currentSelectionChanged,
         [](WindowState& m) { m.setCurrentSelection(SidebarSelection::assignments()); },
         {}},
        {&WindowState::toastChanged,
         [](WindowState& m) {
             // The repeated call builds a toast with the same members, so the second write has to
             // count as no change, even though it could be read as a new message.
             m.setToast(Toast{{}, {}, QStringLiteral("Gesichert"), false});
         },
         {}},
        {&WindowState::helpSheetChanged, [](WindowState& m) { m.setHelpSheet(HelpSheet::shortcuts); }, {}},
    };
    return rows;
}

/// Model signals that announce something other than window-wide state.
const std::set<QString> otherModelSignals{QStringLiteral("monitorChanged")};
/// The inspected recordings follow the viewer and the selection info
/// (InspectorPartsTest covers them).
const std::set<QString> otherWindowSignals{QStringLiteral("inspectedItemsChanged")};

/// The table covers every property signal `Holder` declares, and each write
/// tells its own signal once, the same value again nobody.
template <typename Holder>
void expectOneSignalPerRealChange(Holder& holder, const QList<PropertyRow<Holder>>& rows,
                                  const std::set<QString>& others)
{
    QStringList declared;
    const QMetaObject& meta = Holder::staticMetaObject;
    // Starts at `methodOffset()` to pass over inherited methods. From zero the loop would also
    // pick up QObject's own `objectNameChanged`, which ends in "Changed" and has no row.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        const QString name = QString::fromLatin1(method.name());
        if (method.methodType() == QMetaMethod::Signal && name.endsWith(QLatin1String("Changed"))
            && !others.count(name))
            declared << name;
    }
    QStringList tabled;
    for (const PropertyRow<Holder>& row : rows)
        tabled << nameOf(row.signal);
    // Compared as ordered lists, so a newly declared "Changed" signal without a row fails here,
    // and so does a row in the wrong place. A signal that is meant to stay out of the table goes
    // into `others`.
    EXPECT_EQ(tabled, declared);

    // QSignalSpy is a QObject and can be neither copied nor moved, so the vector holds pointers.
    // The spy at index i belongs to the row at index i, which `expected[i]` below relies on.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const PropertyRow<Holder>& row : rows)
        spies.push_back(std::make_unique<QSignalSpy>(&holder, row.signal));
    // Reads all spies at once, so that a comparison also shows a signal from a property that was
    // not written.
    const auto counts = [&spies] {
        QList<int> out;
        for (const auto& spy : spies)
            out << int(spy->count());
        return out;
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PropertyRow<Holder>& row = rows[i];
        const std::string name = nameOf(row.signal).toStdString();
        // The spies are not cleared between rows, so the expectation builds on the running counts.
        // With three rows the lists go from {0, 0, 0} to {1, 0, 0}, then {1, 1, 0}, then {1, 1,
        // 1}.
        const QList<int> before = counts();
        row.change(holder);
        QList<int> expected = before;
        expected[i] += 1;
        // Read straight after the write without running the event loop, so the signal has to be
        // sent before the setter returns.
        EXPECT_EQ(counts(), expected) << name << ": once, and no other property";
        (row.same ? row.same : row.change)(holder);
        EXPECT_EQ(counts(), expected) << name << ": the same value again tells nobody";
    }
}

} // namespace detail_windowstatetest

using namespace detail_windowstatetest;

class WindowStateTest : public AppCoreTest {};

// The rows count on start values, so the model is a fresh one. The window state, the pairing and
// the journey are taken from that model and so are tested as it sets them up. The last two pass no
// exceptions: each "Changed" signal they declare needs its row.
TEST_F(WindowStateTest, EveryPropertySignalsOncePerRealChangeAndOnlyItsOwn)
{
    AppModel model;
    expectOneSignalPerRealChange(model, modelRows(), otherModelSignals);
    expectOneSignalPerRealChange(model.windowState(), windowRows(), otherWindowSignals);
    expectOneSignalPerRealChange(model.pairing(), pairingRows(), {});
    expectOneSignalPerRealChange(model.journey(), journeyRows(), {});
}

TEST_F(WindowStateTest, TheLibraryPagesPartTellsPromptAndInspectedChangesOnlyWhileTheListenerLives)
{
    WindowState state;
    // From here on the test writes through the interface that the library pages see, while `state`
    // stays at hand to check that both are one object.
    LibraryWindowModel& window = state;
    EXPECT_EQ(window.libraryWindowObject(), &state);
    int promptsTold = 0;
    int inspectedTold = 0;
    // Held by pointer so that the test can end the listener's life midway. The counters are
    // declared before it and therefore outlive it, which the lambdas need because they capture
    // them by reference.
    auto context = std::make_unique<QObject>();
    window.connectFolderPromptChanges(context.get(), [&promptsTold] { ++promptsTold; });
    window.connectInspectedItemsChanges(context.get(), [&inspectedTold] { ++inspectedTold; });

    // Kept in a variable because the second `renaming` prompt has to carry the same id to be equal
    // to the first.
    const QUuid folder = QUuid::createUuid();
    window.setFolderPrompt(FolderPrompt::renaming(folder));
    EXPECT_EQ(promptsTold, 1);
    // An ASSERT, because the next line reads through the optional.
    ASSERT_TRUE(window.folderPrompt());
    EXPECT_EQ(window.folderPrompt()->folder(), folder);
    // The same prompt again tells nobody.
    window.setFolderPrompt(FolderPrompt::renaming(folder));
    EXPECT_EQ(promptsTold, 1);

    const QList<MediaItem> three{item("a"), item("b"), item("c")};
    // Index 2 is the last of the three items, so the inspected list becomes just "c".
    window.setViewer(ViewerState{three, 2});
    EXPECT_EQ(inspectedTold, 1);
    EXPECT_EQ(window.inspectedItems(), QList<MediaItem>{three.at(2)});
    // A viewer without a current item is refused and tells nobody.
    window.setViewer(ViewerState{three, 3});
    // Index 3 is one past the end of three items. The write is dropped as a whole: the viewer
    // stays open on its old item and is not closed instead.
    EXPECT_EQ(inspectedTold, 1);
    EXPECT_EQ(window.viewer(), (ViewerState{three, 2}));
    window.setViewer(std::nullopt);
    // Closing the viewer empties the inspected list, which is a change of its own and takes the
    // count from 1 to 2.
    EXPECT_EQ(inspectedTold, 2);
    EXPECT_TRUE(window.inspectedItems().isEmpty());

    window.setCollectionSheet(CollectionSheet{CollectionSheet::Case::newManual, QString(), {QStringLiteral("a")}});
    EXPECT_TRUE(state.collectionSheet());

    // The context goes before the last two writes. Both still change the state, as the checks at
    // the end show, but the counters stay at 1 and 2 because the connections ended with their
    // context.
    context.reset();
    window.setFolderPrompt(std::nullopt);
    window.setViewer(ViewerState{three, 0});
    EXPECT_EQ(promptsTold, 1);
    EXPECT_EQ(inspectedTold, 2);
    EXPECT_FALSE(window.folderPrompt());
    EXPECT_EQ(window.inspectedItems(), QList<MediaItem>{three.at(0)});
}

TEST_F(WindowStateTest, TheAdventurePartOpensTheViewerAndTheMergeSheet)
{
    WindowState state;
    AdventureWindowModel& window = state;
    EXPECT_EQ(window.adventureWindowObject(), &state);
    // The spies sit on the state itself while the writes go through the interface, so they also
    // show that the interface reaches the state's own signals.
    QSignalSpy viewers(&state, &WindowState::viewerChanged);
    QSignalSpy merges(&state, &WindowState::mergeSourceChanged);

    const QList<MediaItem> two{item("a"), item("b")};
    window.setViewer(ViewerState{two, 1});
    EXPECT_EQ(state.viewer(), (ViewerState{two, 1}));
    // A viewer without a current item is refused.
    window.setViewer(ViewerState{two, 2});
    // An empty list has no current item at any index, so even 0 is refused.
    window.setViewer(ViewerState{QList<MediaItem>(), 0});
    EXPECT_EQ(state.viewer(), (ViewerState{two, 1}));
    // Three writes but one signal, since the two refused ones tell nobody.
    EXPECT_EQ(viewers.count(), 1);

    kelvast::Trip alpen;
    alpen.folder = QStringLiteral("2026/Alpen");
    alpen.title = QStringLiteral("Alpen");
    window.setMergeSource(alpen);
    EXPECT_EQ(state.mergeSource(), alpen);
    // The equal trip adds nothing, so the count stays at 1 until the clearing below takes it to 2.
    window.setMergeSource(alpen);
    EXPECT_EQ(merges.count(), 1);
    window.setMergeSource(std::nullopt);
    EXPECT_FALSE(state.mergeSource());
    EXPECT_EQ(merges.count(), 2);
}

// Measures refreshes as differences: it reads the counters the views keep, writes to the model,
// lets the event loop run and reads them again.
class ViewRefreshTest : public AppCoreTest {
protected:
    using Monitor = SetVolumesMonitor;
    // Takes the place of the volume monitor the model would otherwise get, so that a test decides
    // which volumes are there.
    class Services : public AppServices {
    public:
        // Borrowed from the monitor handed out below and null until `makeVolumeMonitor` has run.
        // It may be used only as long as the receiver of that monitor keeps it.
        Monitor* monitor = nullptr;
        std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
        {
            auto made = std::make_unique<Monitor>();
            // Has to be noted before the return, which moves the ownership out of `made`.
            monitor = made.get();
            return made;
        }
    };

    /// How often each view of the main window re-read the model.
    struct Refreshes {
        int window = 0;
        int sheets = 0;
        int access = 0;
        // Lets a single EXPECT_EQ compare all three counters, so a refresh in the wrong view fails
        // together with a missing one.
        bool operator==(const Refreshes&) const = default;
    };
    static Refreshes refreshes(const MainWindow& window)
    {
        // The access list is a widget of one page and may be absent; its count then reads 0. A
        // difference taken across its removal is therefore negative, for example 0 - 3 = -3, and
        // the caller has to allow for that.
        const auto* access = window.findChild<AccessRequests*>();
        return {window.refreshCount(), window.sheets()->updateCount(), access ? access->rebuildCount() : 0};
    }
    static Refreshes since(const Refreshes& now, const Refreshes& before)
    {
        return {now.window - before.window, now.sheets - before.sheets, now.access - before.access};
    }
    // Handling one event can queue another, so a single pass might leave a refresh pending that
    // would then be counted for the next change.
    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(ViewRefreshTest, AChangeRefreshesOnlyTheViewsThatShowIt)
{
    // The main window with its sheets and its access list, over a locked
    // card so that the list has a row to build.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    // Declared before the model, which keeps working with the pointer it is given, so that the
    // services are destroyed after it.
    Services services;
    AppModel model(&services);
    MountedVolume locked;
    locked.url = QStringLiteral("/media/u/A");
    locked.name = QStringLiteral("A");
    locked.isLocked = true;
    // The monitor pointer is filled while the model is being built, so this line cannot move above
    // the model.
    services.monitor->setVolumes({locked});
    reportVolumes(model, {locked});
    MainWindow window(&model);
    window.show();
    // Lets the refreshes caused by building and showing the window finish, so that they do not
    // count for the first row.
    settle();
    ASSERT_NE(window.findChild<AccessRequests*>(), nullptr);
    ASSERT_EQ(window.findChild<AccessRequests*>()->rowTexts().size(), 1);

    // Window-wide state: the sheets show their triggers; the root view
    // follows the workspace and the requests by showing another page.
    const std::set<QString> shownBySheets{
        QStringLiteral("showsSetupChanged"),          QStringLiteral("helpSheetChanged"),
        QStringLiteral("collectionSheetChanged"),     QStringLiteral("showsNewAdventureChanged"),
        QStringLiteral("mergeSourceChanged"),         QStringLiteral("setupSheetChanged"),
        QStringLiteral("folderPromptChanged"),        QStringLiteral("projectPromptChanged"),
        QStringLiteral("projectMediaPickerChanged"),  QStringLiteral("showsSyncDetailsChanged"),
        QStringLiteral("showsDepartureCheckChanged"), QStringLiteral("showsNightUploadChanged"),
        QStringLiteral("workbenchUntrustedChanged"),  QStringLiteral("showsPhonePairingChanged")};
    // The changes that may take the page with the access list away. If the list disappears on any
    // other one, the walk fails and names that property.
    const std::set<QString> movePage{QStringLiteral("workspaceChanged"), QStringLiteral("requestedSelectionChanged")};
    Refreshes total;
    // A generic lambda, because the two holders and their row lists have different types.
    const auto walk = [&](auto& holder, const auto& rows) {
        for (const auto& row : rows) {
            const QString name = nameOf(row.signal);
            // A QPointer turns null when the widget is deleted, so it can be asked after the page
            // has changed, when a plain pointer would dangle.
            const QPointer<AccessRequests> shown = window.findChild<AccessRequests*>();
            // Noted before the write to tell a list that went away just now from one that an
            // earlier row had already removed.
            const bool hadAccess = !shown.isNull();
            const Refreshes before = refreshes(window);
            // The change and its repetition both run before events are processed, so the single
            // refresh expected of the sheets is for the two writes together.
            row.change(holder);
            (row.same ? row.same : row.change)(holder);
            settle();
            Refreshes done = since(refreshes(window), before);
            if (hadAccess && shown.isNull()) {
                // The page with the access list went away; nothing refreshed it.
                EXPECT_TRUE(movePage.count(name)) << name.toStdString();
                // Without this the difference would be 0 minus the old list's count and would fail
                // as a negative number.
                done.access = 0;
            }
            // Neither the window nor the access list may refresh for any row; the sheets do so
            // once, and only for the names listed above.
            EXPECT_EQ(done, (Refreshes{0, shownBySheets.count(name) ? 1 : 0, 0})) << name.toStdString();
            total = {total.window + done.window, total.sheets + done.sheets, total.access + done.access};
        }
    };
    // Nothing is reset between rows, so each one meets the window as the earlier ones left it,
    // page included.
    walk(model, modelRows());
    walk(model.windowState(), windowRows());
    // 33 properties: with the one coarse signal every change refreshed all
    // three views (99 refreshes); now one per sheet trigger in all.
    EXPECT_EQ(total, (Refreshes{0, int(shownBySheets.size()), 0}));

    // Back on "Heute", with its access list.
    window.rootView()->setSelection(SidebarSelection::today());
    settle();
    // Without the list its count would read 0 before and after, and the differences below would
    // not measure it.
    ASSERT_NE(window.findChild<AccessRequests*>(), nullptr);

    // What the views do show reaches them: the cards and the library the
    // window, the volume report the access list.
    Refreshes before = refreshes(window);
    // The same single locked volume as at the start: a report refreshes the window and the list
    // even when its content has not changed. The sheets stay at 0.
    reportVolumes(model, {locked});
    EXPECT_EQ(since(refreshes(window), before), (Refreshes{1, 0, 1}));
    // A new starting point, so that the refreshes of the volume report are not counted again for
    // the library scan.
    before = refreshes(window);
    reportLibraryScan(model);
    EXPECT_EQ(since(refreshes(window), before), (Refreshes{1, 0, 1}));
}

} // namespace quorvel::testing
