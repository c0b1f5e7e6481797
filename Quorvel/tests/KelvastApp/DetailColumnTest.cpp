// The navigation value and the detail column: which page, bar, banner and
// width each selection gets, when a page is kept, the inspector, the toolbar.

#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AssignmentPages/AssignmentsPage.h"
#include "Quorvel/CollectionViews/CollectionPage.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/WorkspaceSwitch.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/OrganizePage/OrganizePage.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAction>
#include <QMouseEvent>
#include <QSet>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QVariant>

#include <unordered_set>

namespace quorvel::testing {

using Case = SidebarSelection::Case;
using Kind = DetailPage::Kind;

// Puts every pair through ==, qHash and std::hash at once. The payload alone must not decide: trip
// and prepared of "2026/Alpen" carry the same string yet count as two values.
TEST(SidebarSelectionTest, EqualityAndBothHashesFollowCaseThenPayload)
{
    // One UUID is shared by the collection, folder, project and team rows, so in those pairs only
    // the case can make the difference.
    const QUuid one = QUuid::createUuid();
    const QString alpen = QStringLiteral("2026/Alpen");
    struct Row {
        const char* what;
        SidebarSelection a;
        SidebarSelection b;
        bool equal;
    };
    // Folder names compare case-sensitively, so "2026/Alpen" and "2026/alpen" are two selections.
    // Today has no payload, and two of them are equal.
    const Row rows[] = {
        {"same adventure", SidebarSelection::trip(alpen), SidebarSelection::trip(alpen), true},
        {"trip vs prepared of one folder", SidebarSelection::trip(alpen), SidebarSelection::prepared(alpen), false},
        {"folders differing in case", SidebarSelection::trip(alpen),
         SidebarSelection::trip(QStringLiteral("2026/alpen")), false},
        {"collection vs folder with one UUID", SidebarSelection::collection(one), SidebarSelection::logicalFolder(one),
         false},
        {"same collection", SidebarSelection::collection(one), SidebarSelection::collection(one), true},
        {"today twice", SidebarSelection::today(), SidebarSelection::today(), true},
        {"today vs organize", SidebarSelection::today(), SidebarSelection::organize(), false},
        {"project vs team with one UUID", SidebarSelection::project(one), SidebarSelection::team(one), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.what;
        // An equal pair has to collapse to one element, which needs equality and hash to agree. If
        // only the hashes differed, the set would usually keep both and report 2.
        QSet<SidebarSelection> qset{row.a, row.b};
        std::unordered_set<SidebarSelection> stdset{row.a, row.b};
        EXPECT_EQ(qset.size(), row.equal ? 1 : 2) << row.what;
        EXPECT_EQ(stdset.size(), row.equal ? 1u : 2u) << row.what;
        // Hashes are compared for equal pairs only. Unequal values may collide by the rules of
        // hashing, and the sets above still hold both of them through ==.
        if (row.equal) {
            EXPECT_EQ(qHash(row.a), qHash(row.b)) << row.what;
            EXPECT_EQ(std::hash<SidebarSelection>{}(row.a), std::hash<SidebarSelection>{}(row.b)) << row.what;
        }
    }
    // Absent is no case; the value travels as item data.
    EXPECT_NE(std::optional<SidebarSelection>(), std::optional(SidebarSelection::today()));
    // Round trip through QVariant. value() returns a default-constructed selection when the stored
    // type does not match, so a value with a payload is used to make a loss visible.
    const QVariant data = QVariant::fromValue(SidebarSelection::prepared(alpen));
    EXPECT_EQ(data.value<SidebarSelection>(), SidebarSelection::prepared(alpen));
}

namespace detail_detailcolumntest {

// Holds at most one record of each type. An empty optional plays the part of a record that does
// not exist, so a default-constructed Records makes every look-up come back empty.
struct Records {
    std::optional<kelvast::Trip> trip;
    std::optional<kelvast::PlannedAdventure> planned;
    std::optional<kelvast::SmartCollection> collection;
    std::optional<kelvast::LogicalFolder> folder;
    std::optional<kelvast::CampaignProject> project;
    std::optional<kelvast::team::TeamConnection> team;
    std::optional<AssignmentEntry> assignment;

    /// Look-ups over a copy of these records.
    DetailRecords lookups() const
    {
        // The lambdas share ownership of one const copy. They stay valid after the Records object
        // is gone, as with the temporary in Records{}.lookups(), and changes made to it later do
        // not reach them.
        const auto self = std::make_shared<const Records>(*this);
        DetailRecords r;
        // The key has to match as well: asking for another folder than the stored one gives
        // nullopt, even though a trip is there.
        r.trip = [self](const QString& f) { return self->trip && self->trip->folder == f ? self->trip : std::nullopt; };
        // Looked up independently of the trip, so both look-ups can answer for the same folder.
        // The "prepared became an adventure" row depends on that.
        r.plannedAdventure = [self](const QString& f) {
            return self->planned && self->planned->folder == f ? self->planned : std::nullopt;
        };
        r.collection = [self](const QUuid& id) {
            return self->collection && self->collection->id == id ? self->collection : std::nullopt;
        };
        r.folder = [self](const QUuid& id) {
            return self->folder && self->folder->id == id ? self->folder : std::nullopt;
        };
        // A project with deletedAt set is treated as absent although the record is still stored,
        // which is how the "project deleted" row reaches NotFound with a matching id.
        r.project = [self](const QUuid& id) {
            return self->project && self->project->id == id && !self->project->deletedAt ? self->project : std::nullopt;
        };
        r.teamConnection = [self](const QUuid& id) {
            return self->team && self->team->id == id ? self->team : std::nullopt;
        };
        // The id sits one level down, in the entry's inner assignment.
        r.assignment = [self](const QUuid& id) {
            return self->assignment && self->assignment->assignment.id == id ? self->assignment : std::nullopt;
        };
        return r;
    }
};

// Sets just the two fields the look-up and the crumbs need; the rest keeps its defaults.
kelvast::Trip trip(const QString& folder, const QString& title)
{
    kelvast::Trip t;
    t.folder = folder;
    t.title = title;
    return t;
}

} // namespace detail_detailcolumntest

using detail_detailcolumntest::Records;

class DetailColumnTest : public AppCoreTest {};

// Each row is checked twice: first the bar content computed without a widget, then a real column
// built over the same look-ups. Both have to agree with the row's crumbs.
TEST_F(DetailColumnTest, EverySelectionGetsItsPageBarBannerAndWidth)
{
    // Collection, folder, project, team and assignment all share this id. A look-up in the wrong
    // table would therefore find something, but with the wrong title, such as "Mappe" where
    // "Beste" is expected.
    const QUuid id = QUuid::fromString(QStringLiteral("{0c7a3b6e-5d1f-4e2a-9b8c-1a2b3c4d5e6f}"));
    const QString alpen = QStringLiteral("2026/Alpen");
    const QString planned = QStringLiteral("2026/Geplant");
    Records all;
    all.trip = detail_detailcolumntest::trip(alpen, QStringLiteral("Alpen"));
    all.planned = kelvast::PlannedAdventure{planned, QStringLiteral("Geplant"), {}, {}, {}, false};
    all.collection = kelvast::SmartCollection{id, QStringLiteral("Beste"), {}};
    all.folder = kelvast::LogicalFolder(id, QStringLiteral("Mappe"), std::nullopt, std::nullopt, {});
    all.project = kelvast::CampaignProject(id, QStringLiteral("Kampagne"), std::nullopt, {}, std::nullopt);
    all.team =
        kelvast::team::TeamConnection{id, {}, kelvast::DriveLocation::personal(), {}, {}, QStringLiteral("Team"), {}};
    all.assignment = titledEntry(id, QStringLiteral("Reel Alpen"));
    Records none;
    // Copied once all records are filled in, so it differs from them by the deletion mark alone. A
    // record added to the full set has to go above this line to be in both.
    Records deleted = all;
    deleted.project->deletedAt = QDateTime::currentDateTimeUtc();
    // The same folder has a trip and a planned record here. The trip has to win: prepared(planned)
    // gives Kind::adventure with the crumb "Jetzt da", not "Geplant".
    Records becameAdventure;
    becameAdventure.trip = detail_detailcolumntest::trip(planned, QStringLiteral("Jetzt da"));
    becameAdventure.planned = all.planned;

    // The expected crumbs take their wording from the solo profile. The column's title is compared
    // with them too, so the fresh model below has to use the same words as solo.
    const auto words = kelvast::profile(kelvast::UsageMode::solo).words;
    // The records are pointers to the locals above and must not outlive them. An empty width means
    // that the page reports no column width, and the notFound text is read only for rows of that
    // kind.
    struct Row {
        const char* what;
        std::optional<SidebarSelection> selection;
        const Records* records;
        Kind kind;
        QString symbol;
        QStringList crumbs;
        bool banner;
        std::optional<int> width;
        QString notFound;
    };
    const QString adventureGone = QStringLiteral("Dieses Abenteuer gibt es nicht mehr.");
    const QString collectionGone = QStringLiteral("Diese Sammlung gibt es nicht mehr.");
    // Two rows are easy to misread. "trip that is only planned" still gets the crumb "Geplant"
    // from the planned record, although the page is NotFound. "assignment missing" does not become
    // NotFound: it keeps the detail page, without the width of 960, and falls back to the crumb
    // "Auftrag".
    const Row rows[] = {
        {"absent", std::nullopt, &none, Kind::today, "sun.horizon", {"Heute"}, false, {}, {}},
        {"today", SidebarSelection::today(), &none, Kind::today, "sun.horizon", {"Heute"}, false, {}, {}},
        {"trip found",
         SidebarSelection::trip(alpen),
         &all,
         Kind::adventure,
         "mountain.2",
         {words.adventures, "Alpen"},
         true,
         {},
         {}},
        {"trip missing",
         SidebarSelection::trip(alpen),
         &none,
         Kind::notFound,
         "mountain.2",
         {words.adventures, words.adventure},
         false,
         960,
         adventureGone},
        {"trip that is only planned",
         SidebarSelection::trip(planned),
         &all,
         Kind::notFound,
         "mountain.2",
         {words.adventures, "Geplant"},
         false,
         960,
         adventureGone},
        {"prepared found",
         SidebarSelection::prepared(planned),
         &all,
         Kind::preparedAdventure,
         "mountain.2",
         {words.adventures, "Geplant"},
         true,
         {},
         {}},
        {"prepared became an adventure",
         SidebarSelection::prepared(planned),
         &becameAdventure,
         Kind::adventure,
         "mountain.2",
         {words.adventures, "Jetzt da"},
         true,
         {},
         {}},
        {"prepared missing",
         SidebarSelection::prepared(planned),
         &none,
         Kind::notFound,
         "mountain.2",
         {words.adventures, words.adventure},
         false,
         960,
         adventureGone},
        {"collection found",
         SidebarSelection::collection(id),
         &all,
         Kind::collection,
         "sparkles.rectangle.stack",
         {"Sammlungen", "Beste"},
         true,
         {},
         {}},
        {"collection missing",
         SidebarSelection::collection(id),
         &none,
         Kind::notFound,
         "sparkles.rectangle.stack",
         {"Sammlungen", "Sammlung"},
         false,
         960,
         collectionGone},
        {"folder found",
         SidebarSelection::logicalFolder(id),
         &all,
         Kind::folder,
         "rectangle.stack",
         {"Sammlungen", "Mappe"},
         true,
         {},
         {}},
        {"folder missing",
         SidebarSelection::logicalFolder(id),
         &none,
         Kind::notFound,
         "rectangle.stack",
         {"Sammlungen", "Sammlung"},
         false,
         960,
         collectionGone},
        {"project found", SidebarSelection::project(id), &all, Kind::project, "folder", {"Kampagne"}, false, {}, {}},
        {"project deleted",
         SidebarSelection::project(id),
         &deleted,
         Kind::notFound,
         "folder",
         {"Projekt"},
         false,
         960,
         QStringLiteral("Dieses Projekt gibt es nicht mehr.")},
        {"team connected",
         SidebarSelection::team(id),
         &all,
         Kind::teamAssignments,
         "rectangle.3.group",
         {"Aufträge"},
         false,
         {},
         {}},
        {"team gone",
         SidebarSelection::team(id),
         &none,
         Kind::notFound,
         "rectangle.3.group",
         {"Aufträge"},
         false,
         960,
         QStringLiteral("Das Team-Projekt ist nicht verbunden.")},
        {"assignment found",
         SidebarSelection::assignment(id),
         &all,
         Kind::assignmentDetail,
         "rectangle.3.group",
         {"Aufträge", "Reel Alpen"},
         false,
         {},
         {}},
        {"assignment missing",
         SidebarSelection::assignment(id),
         &none,
         Kind::assignmentDetail,
         "rectangle.3.group",
         {"Aufträge", "Auftrag"},
         false,
         {},
         {}},
        {"assignments",
         SidebarSelection::assignments(),
         &none,
         Kind::assignments,
         "rectangle.3.group",
         {"Aufträge"},
         false,
         {},
         {}},
        {"post plan",
         SidebarSelection::postPlan(),
         &none,
         Kind::postPlan,
         "calendar.badge.clock",
         {"Postplan"},
         false,
         {},
         {}},
        {"organize",
         SidebarSelection::organize(),
         &none,
         Kind::organize,
         "folder.badge.gearshape",
         {"Ordnen"},
         false,
         {},
         {}},
    };
    AppModel model;
    for (const Row& row : rows) {
        const DetailRecords lookups = row.records->lookups();
        int toAssignments = 0;
        // A static call, so the bar can be computed without building a column. Here the callback
        // only has to end up on the right crumb; running such an action is left to the toolbar
        // test.
        const PageBarContent bar =
            DetailPage::barContent(row.selection, lookups, words, [&toAssignments] { ++toAssignments; });
        // A missing symbol turns into an empty string. As no row expects an empty one, it fails
        // the comparison instead of dereferencing an empty optional.
        EXPECT_EQ(bar.symbol.value_or(QString()), row.symbol) << row.what;
        QStringList titles;
        for (const PageCrumb& crumb : bar.crumbs) {
            titles.append(crumb.title);
            EXPECT_EQ(crumb.id, crumb.title) << row.what;
            // Only the "Aufträge" crumb of an assignment leads somewhere.
            EXPECT_EQ(bool(crumb.action),
                      row.selection && row.selection->which == Case::assignment
                          && crumb.title == QStringLiteral("Aufträge"))
                << row.what;
        }
        EXPECT_EQ(titles, row.crumbs) << row.what;

        // The column built over the same records shows that page.
        DetailColumn column(&model, lookups);
        // Also called for the "absent" row: nullopt is a valid argument and has to show the same
        // page as today().
        column.setSelection(row.selection);
        const DetailPage& page = column.shownPage();
        EXPECT_EQ(page.kind, row.kind) << row.what;
        // ASSERT leaves the whole test, not just this row, because the lines below dereference the
        // page.
        ASSERT_NE(column.page(), nullptr) << row.what;
        EXPECT_EQ(column.page()->showsOfflineBanner(), row.banner) << row.what;
        EXPECT_EQ(column.page()->columnWidth(), row.width) << row.what;
        EXPECT_EQ(column.page()->barContent().crumbs.size(), row.crumbs.size()) << row.what;
        EXPECT_EQ(column.page()->environment()->title(), row.crumbs.last()) << row.what;
        // Comparing class names covers page classes whose headers are not included here. The name
        // contains the namespace and comes from the meta-object, so a page class without Q_OBJECT
        // would report its base class.
        const QString contentClass = QString::fromLatin1(column.page()->content()->metaObject()->className());
        if (row.kind == Kind::notFound) {
            // qobject_cast gives nullptr for any other widget, hence the ASSERT before the title
            // is read.
            auto* notFound = qobject_cast<NotFound*>(column.page()->content());
            ASSERT_NE(notFound, nullptr) << row.what;
            EXPECT_EQ(notFound->title(), row.notFound) << row.what;
        }
        // Both assignment lists use one class. at() throws for a kind that has no entry, so a new
        // kind in the rows needs one here as well.
        const std::map<Kind, QString> classes{
            {Kind::today, "quorvel::TodayView"},
            {Kind::adventure, "quorvel::AdventurePage"},
            {Kind::preparedAdventure, "quorvel::PreparedAdventurePage"},
            {Kind::collection, "quorvel::CollectionPage"},
            {Kind::folder, "quorvel::FolderPage"},
            {Kind::project, "quorvel::ProjectPage"},
            {Kind::teamAssignments, "quorvel::AssignmentsPage"},
            {Kind::assignments, "quorvel::AssignmentsPage"},
            {Kind::assignmentDetail, "quorvel::AssignmentDetailPage"},
            {Kind::postPlan, "quorvel::PostPlanPage"},
            {Kind::organize, "quorvel::OrganizePage"},
            {Kind::notFound, "quorvel::NotFound"},
        };
        EXPECT_EQ(contentClass, classes.at(row.kind)) << row.what;
        // The class name cannot tell a team's list from the general one. The difference is the
        // initial project, which has to be the id from the selection.
        if (row.kind == Kind::teamAssignments) {
            EXPECT_EQ(static_cast<AssignmentsPage*>(column.page()->content())->initialProject(), id);
        }
    }
}

// Follows the page pointer and the count of pages made: 1 for today, 2 after collection a, still 2
// after its rename, 3 after collection b.
TEST_F(DetailColumnTest, APageIsReplacedOnlyWhenItsKindOrIdentityChanges)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    QList<kelvast::SmartCollection> collections{{a, QStringLiteral("A"), {}}, {b, QStringLiteral("B"), {}}};
    DetailRecords records = Records{}.lookups();
    // Captures the list by reference, unlike the frozen copy in Records, so edits to it are seen
    // at the next look-up. The list is declared before the column and so outlives it. The explicit
    // return type is needed because the two returns differ in type.
    records.collection = [&collections](const QUuid& id) -> std::optional<kelvast::SmartCollection> {
        for (const auto& c : collections)
            if (c.id == id)
                return c;
        return std::nullopt;
    };
    AppModel model;
    DetailColumn column(&model, records);
    // A column starts on today before anything is selected. Selecting today explicitly and
    // refreshing must both keep this very page object.
    const Page* today = column.page();
    column.setSelection(SidebarSelection::today());
    column.refresh();
    EXPECT_EQ(column.page(), today);
    EXPECT_EQ(column.pagesMade(), 1);

    column.setSelection(SidebarSelection::collection(a));
    const Page* pageA = column.page();
    EXPECT_EQ(column.pagesMade(), 2);
    // A rename keeps the page and updates its bar.
    collections[0].name = QStringLiteral("A neu");
    // The list was changed without any signal, so refresh() is what makes the column look the
    // record up again.
    column.refresh();
    EXPECT_EQ(column.page(), pageA);
    EXPECT_EQ(column.page()->barContent().crumbs.last().title, QStringLiteral("A neu"));
    // The kind stays collection and only the id changes, which is enough for a new page.
    column.setSelection(SidebarSelection::collection(b));
    EXPECT_EQ(column.pagesMade(), 3);
    EXPECT_EQ(qobject_cast<CollectionPage*>(column.page()->content())->collection().id, b);

    // Deleted while open: the page turns into NotFound, the selection stays.
    collections.removeLast();
    // The selection is the same as before, but its record no longer resolves. The kind goes from
    // collection to notFound, and that alone replaces the page.
    column.refresh();
    EXPECT_EQ(column.shownPage().kind, Kind::notFound);
    EXPECT_EQ(column.selection(), SidebarSelection::collection(b));
    auto* notFound = qobject_cast<NotFound*>(column.page()->content());
    ASSERT_NE(notFound, nullptr);
    // The button only files a request in the window state. Nothing in this test carries it out, so
    // the column's own selection must still be collection b afterwards.
    QTest::mouseClick(notFound->todayButton(), Qt::LeftButton);
    EXPECT_EQ(model.windowState().requestedSelection(), SidebarSelection::today());
    EXPECT_EQ(column.selection(), SidebarSelection::collection(b));
}

// The inspector needs two things at once: the setting in the model and a page that has one. The
// setting is on from the start, so the first loop shows that it is not enough.
TEST_F(DetailColumnTest, InspectorOnlyOnItsPagesAndClosingItByHandIsStored)
{
    const QUuid id = QUuid::createUuid();
    Records records;
    records.collection = kelvast::SmartCollection{id, QStringLiteral("Beste"), {}};
    AppModel model;
    model.setShowsInspector(true);
    DetailColumn column(&model, records.lookups());
    column.resize(1100, 700);
    // isVisible() is true only when the parents are shown too, and the drag below needs a laid-out
    // splitter, so the column really has to be on screen.
    column.show();
    for (const auto& selection :
         {SidebarSelection::today(), SidebarSelection::team(id), SidebarSelection::assignments()}) {
        // Only a collection record exists, so team(id) resolves to NotFound, which also comes
        // without an inspector.
        column.setSelection(selection);
        EXPECT_FALSE(column.isInspectorShown());
        EXPECT_FALSE(column.inspectorButton()->isVisible());
    }
    column.setSelection(SidebarSelection::collection(id));
    // Passing through pages without an inspector must not have switched the setting off.
    EXPECT_TRUE(column.isInspectorShown());
    EXPECT_TRUE(column.inspectorButton()->isVisible());
    // The key text is built from the command itself, since its native form differs between
    // platforms.
    EXPECT_EQ(column.inspectorAction()->toolTip(),
              QStringLiteral("Informationen ausblenden (")
                  + KeyCommands::toggleInspector().keys.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    saveGrab(&column, QStringLiteral("detail-column-inspector"), QSize(1100, 700));

    // The toggle hides it and writes the setting.
    column.inspectorAction()->trigger();
    EXPECT_FALSE(model.showsInspector());
    EXPECT_FALSE(column.isInspectorShown());
    EXPECT_EQ(defaults().boolean(QStringLiteral("showsInspector")), false);
    EXPECT_TRUE(column.inspectorAction()->toolTip().startsWith(QStringLiteral("Informationen einblenden (")));
    // Switched on again so that the drag below starts with an open pane.
    column.inspectorAction()->trigger();
    EXPECT_TRUE(column.isInspectorShown());

    // Dragging the pane shut is the same as the toggle.
    QSplitterHandle* handle = column.splitter()->handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 20));
    // Relative to the handle, so a full splitter width plus 400 ends beyond the right edge
    // wherever the handle stands.
    const QPointF far(column.splitter()->width() + 400, 20);
    // Built by hand to carry the left button as held down: QSplitterHandle ignores moves without
    // it. The button argument itself is NoButton, as is usual for a move.
    QMouseEvent drag(QEvent::MouseMove, far, handle->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(handle, &drag);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, far.toPoint());
    EXPECT_FALSE(model.showsInspector());
    EXPECT_EQ(defaults().boolean(QStringLiteral("showsInspector")), false);
}

TEST_F(DetailColumnTest, ToolbarItemsFollowTheProfileAndThePage)
{
    const QUuid id = QUuid::createUuid();
    AppModel model;
    model.setUsageMode(kelvast::UsageMode::backupOnly);
    DetailColumn column(&model, Records{}.lookups());
    std::optional<SidebarSelection> requested;
    // Stands in for the column's owner: it notes the request and applies it, so the checks after
    // trigger() see the column on the page it asked for.
    column.setSelectionRequested = [&](const std::optional<SidebarSelection>& s) {
        requested = s;
        column.setSelection(s);
    };
    // The expectation is derived from the profile, so the rule under test is "two or more
    // workspaces", whichever modes happen to have them.
    const bool severalWorkspaces = kelvast::profile(kelvast::UsageMode::backupOnly).workspaces.size() >= 2;
    EXPECT_EQ(column.workspaceSwitchAction()->isVisible(), severalWorkspaces);
    // The mode changes while the column exists, and the action has to follow without a call to
    // refresh().
    model.setUsageMode(kelvast::UsageMode::soloClients);
    EXPECT_EQ(column.workspaceSwitchAction()->isVisible(),
              kelvast::profile(kelvast::UsageMode::soloClients).workspaces.size() >= 2);
    EXPECT_FALSE(column.toolbar()->isMovable());
    EXPECT_TRUE(column.toolbar()->windowTitle().isEmpty());

    EXPECT_FALSE(column.allAssignmentsAction()->isEnabled());
    // No record exists for this id. The selection still gets the assignment page, so the way back
    // has to work there as well.
    column.setSelection(SidebarSelection::assignment(id));
    // This is the action's own flag, not the visibility of a widget, so it can be checked without
    // showing the column.
    EXPECT_TRUE(column.allAssignmentsAction()->isVisible());
    EXPECT_EQ(column.allAssignmentsAction()->shortcut(), QKeySequence(QStringLiteral("Ctrl+[")));
    EXPECT_EQ(column.allAssignmentsAction()->toolTip(),
              QStringLiteral("Zurück zu allen Aufträgen (")
                  + QKeySequence(QStringLiteral("Ctrl+[")).toString(QKeySequence::NativeText) + QLatin1Char(')'));
    column.allAssignmentsAction()->trigger();
    EXPECT_EQ(requested, SidebarSelection::assignments());
    EXPECT_FALSE(column.allAssignmentsAction()->isEnabled());
    EXPECT_FALSE(column.allAssignmentsAction()->isVisible());

    // The "Aufträge" crumb of an assignment leads back too.
    column.setSelection(SidebarSelection::assignment(id));
    // Cleared so that the value left by the toolbar action cannot satisfy the check below.
    requested.reset();
    // The first crumb is "Aufträge", the one that carries an action; the last one names the
    // assignment itself.
    column.page()->barContent().crumbs.first().action();
    EXPECT_EQ(requested, SidebarSelection::assignments());
}

// showsSelectionBar() tells what should be, isVisible() what the widget does at the moment. They
// part while the bar fades out, so hiding is waited for and showing is checked at once.
TEST_F(DetailColumnTest, TheSelectionBarShowsOnlyWithASelectionAndNoViewer)
{
    AppModel model;
    DetailColumn column(&model, Records{}.lookups());
    column.resize(900, 600);
    column.show();
    EXPECT_FALSE(column.selectionBar()->isVisible());
    // A default-constructed info is enough: its presence counts, not its contents.
    model.windowState().setSelectionInfo(SelectionInfo{});
    EXPECT_TRUE(column.showsSelectionBar());
    EXPECT_TRUE(column.selectionBar()->isVisible());
    // The selection info stays set; an open viewer overrules it.
    model.windowState().setViewer(ViewerState{{MediaItem{QStringLiteral("a"), {}}}, 0});
    EXPECT_FALSE(column.showsSelectionBar());
    // It fades out, then hides.
    EXPECT_TRUE(waitFor([&] { return !column.selectionBar()->isVisible(); }));
    // The bar returns without the info being set again, since the viewer only covered it.
    model.windowState().setViewer(std::nullopt);
    EXPECT_TRUE(column.showsSelectionBar());
    EXPECT_TRUE(column.selectionBar()->isVisible());
    model.windowState().setSelectionInfo(std::nullopt);
    EXPECT_FALSE(column.showsSelectionBar());
    // Back before the fade ends: it stays.
    model.windowState().setSelectionInfo(SelectionInfo{});
    // If the interrupted fade still hid the bar at its end, that would show up during this wait.
    QTest::qWait(500);
    EXPECT_TRUE(column.selectionBar()->isVisible());
    // A fade that was interrupted once must not keep the next one from hiding the bar.
    model.windowState().setSelectionInfo(std::nullopt);
    EXPECT_TRUE(waitFor([&] { return !column.selectionBar()->isVisible(); }));
}

TEST_F(DetailColumnTest, TheMainWindowShowsTodayWithItsToolbar)
{
    AppModel model;
    MainWindow window(&model);
    window.show();
    // Lets pending layout and show events run before visibility and crumbs are read.
    QCoreApplication::processEvents();
    ASSERT_NE(window.detailColumn(), nullptr);
    EXPECT_EQ(window.detailColumn()->shownPage().kind, Kind::today);
    EXPECT_TRUE(window.detailColumn()->toolbar()->isVisible());
    // The column provides the toolbar, but its parent widget has to be the window, not the column.
    EXPECT_EQ(window.detailColumn()->toolbar()->parentWidget(), &window);
    EXPECT_EQ(window.detailColumn()->page()->bar()->shownCrumbs().size(), 1);
    saveGrab(&window, QStringLiteral("main-window-today"), QSize(1200, 760));
}

} // namespace quorvel::testing
