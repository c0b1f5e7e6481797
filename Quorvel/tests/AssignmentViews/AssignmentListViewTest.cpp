// The filter bar, the table mode and the open shot wishes of the assignments
// page offscreen: the pills and their menus, the counts and names they
// offer, the reset; the table's columns, sections, headings, rows and menus,
// and the lazy rows of a long board; the wishes' rows, subtitles and
// actions, written through a real store.

#include "Quorvel/AssignmentViews/List/AssignmentListView.h"
#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/AssignmentViews/List/AssignmentFilterBar.h"
#include "Quorvel/AssignmentViews/List/ShotRequestViews.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/tests/AssignmentChangesTestSupport.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "tasks/AssignmentRepository.h"
#include "tasks/LocalMetadataStore.h"
#include "team/TeamProjectState.h"

#include <QAccessible>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUndoStack>

namespace quorvel::testing {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentBoard;
using kelvast::tasks::AssignmentFilter;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentGrouping;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::Platform;
using kelvast::tasks::ShotRequest;
using kelvast::tasks::WorkKind;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;

namespace detail_assignmentlistviewtest {

// Noon UTC on a day of June 2026, so listViewTime(10) is 10 June, 12:00 UTC. Fixed days keep the
// comparison of creation and capture times free of the clock and the time zone of the machine. The
// day has to stay within 1 to 30, because QDate is invalid outside the month.
QDateTime listViewTime(int day)
{
    return QDateTime(QDate(2026, 6, day), QTime(12, 0), QTimeZone::utc());
}

/// A team of one project with two members; the user is "ich@x.de" there.
class ListViewTeam : public SetTeam {
public:
    using SetTeam::SetTeam;
    // Builds a new state from the members list at the moment of the call and ignores which
    // connection is asked for. Members assigned after the model was built are therefore seen by
    // the next call, while a state handed out earlier keeps the old list.
    std::shared_ptr<const kelvast::team::TeamProjectState> state(const TeamConnection&) const override
    {
        auto made = std::make_shared<kelvast::team::TeamProjectState>();
        made->project = kelvast::team::TeamProject();
        made->project->members = members;
        return made;
    }
    // The same address whatever the connection. An assignee or a wish's author with this address
    // is what the tests expect to read as "Du" or "von dir".
    std::optional<QString> myEmail(const TeamConnection&) const override { return QStringLiteral("ich@x.de"); }
    QList<TeamMember> members;
};

// Puts a ListViewTeam in the place of the team service and keeps a typed pointer to it, so that
// the fixture can set members, which the base class's own pointer does not offer by itself.
class ListViewServices : public SidebarServices {
public:
    using SidebarServices::SidebarServices;
    // Not owned. It stays null until makeTeam has run and dangles once the returned service is
    // destroyed, so use it only while the model is alive.
    ListViewTeam* listTeam = nullptr;
    std::unique_ptr<TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        // One object reached in three ways: the caller owns it, listTeam gives access to the
        // members, and the inherited team pointer is what withTeam() uses to set the connections.
        // Both pointers have to be taken before the unique_ptr is returned.
        auto made = std::make_unique<ListViewTeam>(oneDrive);
        listTeam = made.get();
        team = made.get();
        return made;
    }
};

/// The assignment changes with the status, archive and trash actions
/// recorded.
class ListRecordingChanges : public RecordingAssignmentChanges {
public:
    using RecordingAssignmentChanges::RecordingAssignmentChanges;
    // One line per call in the order the calls came, for example "setStatus inProgress {id}". The
    // id is written by QUuid::toString() with its braces, so expectations have to build it the
    // same way.
    QStringList calls;
    // Records and returns a finished future without calling the base class. The assignment keeps
    // its status, so a row under test is not changed by the action and can be used for the next
    // one.
    QFuture<void> setStatus(AssignmentStatus status, const QUuid& id) override
    {
        calls.append(QStringLiteral("setStatus ") + kelvast::tasks::toString(status) + QLatin1Char(' ')
                     + id.toString());
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> archive(const QUuid& id) override
    {
        calls.append(QStringLiteral("archive ") + id.toString());
        return QtFuture::makeReadyFuture();
    }
    QFuture<void> trash(const QUuid& id) override
    {
        calls.append(QStringLiteral("trash ") + id.toString());
        return QtFuture::makeReadyFuture();
    }
};

// The texts in the order of the bar's pills. The filter pill is one of them, which is why the
// expected lists end with "Filter".
QStringList listPillTexts(const AssignmentFilterBar& bar)
{
    QStringList texts;
    for (const FilterPill* pill : bar.pills())
        texts.append(pill->text());
    return texts;
}

// Separators become a dash, so that the place of a divider is compared along with the entries. A
// missing menu gives an empty list instead of a crash, which makes the comparison fail with a
// readable difference.
QStringList listEntryTexts(const QMenu* menu)
{
    QStringList texts;
    if (!menu)
        return texts;
    for (const QAction* action : menu->actions())
        texts.append(action->isSeparator() ? QStringLiteral("—") : action->text());
    return texts;
}

// Looks at the top level of the menu and takes the first entry that both opens a submenu and has
// exactly this title, so a plain action of the same name is passed over. The menu itself must not
// be null; a title that is not there gives nullptr.
QMenu* listSubmenu(const QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

// Compares the whole text, counts included: "Kai Brand · 2" is found, "Kai Brand" alone would not
// be. The first match wins, and nullptr means that the menu has no such entry.
QAction* listEntry(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace detail_assignmentlistviewtest

using namespace detail_assignmentlistviewtest;

// The fixture builds services, model and recorded changes anew for each test. Entries and shots
// are pushed straight into the assignment service, so most tests need no files; the tests with
// brands or stored wishes bind a library folder below the temporary path.
class AssignmentListViewTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        registerTestFonts();
        // Set before any widget exists and taken back in TearDown, because the switch is static
        // and would otherwise carry over into the tests that follow in the same process.
        ReduceMotion::setOn(true);
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        // The order matters from here on: the model is given a raw pointer to the services, and
        // the changes refer to an object held by the model. TearDown releases them the other way
        // round.
        services = std::make_unique<ListViewServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        model->setUndoManager(&undo);
        changes = std::make_unique<ListRecordingChanges>(*model->contentPlanFaces().assignmentChanges);
        // Lets the events posted while the model was built run before a test changes anything.
        QCoreApplication::processEvents();
        services->listTeam->members = {TeamMember(QStringLiteral("kai@x.de"), QStringLiteral("Kai Brand"),
                                                  kelvast::team::TeamRole::editor, kelvast::team::MemberStatus::joined),
                                       TeamMember(QStringLiteral("ohne@x.de"), QString(),
                                                  kelvast::team::TeamRole::editor,
                                                  kelvast::team::MemberStatus::joined)};
        // Just prepares the connection. Until withTeam() hands it to the team service, the model
        // knows nothing of it, and tests that never call that run without a team project.
        alpen.id = QUuid::createUuid();
        alpen.accountID = QStringLiteral("default");
        alpen.drive = kelvast::DriveLocation::drive(QStringLiteral("b!drive"));
        alpen.root = QStringLiteral("Team/Alpen");
        alpen.projectName = QStringLiteral("Alpen");
    }
    void TearDown() override
    {
        // Pending events are handled while the model and the services still exist. After that the
        // changes go first, then the model they refer to, then the services the model points to.
        ReduceMotion::setOn(false);
        QCoreApplication::processEvents();
        changes.reset();
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    AssignmentService& service() { return model->assignments(); }
    /// The model's set with the recorded changes in it.
    ContentPlanFaces faces() { return changes->in(model->contentPlanFaces()); }
    // Each call gives a new id and the same creation time, so two assignments made here differ in
    // what the test passes or sets afterwards, never in their age.
    Assignment make(const QString& title, AssignmentStatus status = AssignmentStatus::planned,
                    AssignmentFormat format = AssignmentFormat::reel)
    {
        Assignment a(QUuid::createUuid(), title, format, listViewTime(1));
        a.status = status;
        return a;
    }
    // The scope is kept in the entry, not in the assignment. A list or a row that is given a bare
    // assignment has to find its project through the service, so the entries must be set there
    // too.
    AssignmentEntry solo(const Assignment& a) { return {AssignmentScope::solo(), a}; }
    AssignmentEntry inAlpen(const Assignment& a) { return {AssignmentScope::team(alpen.id), a}; }
    // Both steps are needed: the connection makes the project known, the mode turns the team area
    // on. Call it before barOver(), which reads hasTeam() while it sets the first state.
    void withTeam()
    {
        services->team->setConnections({alpen});
        model->setUsageMode(kelvast::UsageMode::team);
    }
    // The first call creates the library folder, binds the brand service to it and loads it;
    // brandsBound lets later calls in the same test skip that and add to the same library. The
    // returned id comes from the finished future, whose optional has to hold a brand.
    QUuid addBrand(const QString& name)
    {
        if (!brandsBound) {
            const QString library = tempPath(QStringLiteral("Bibliothek"));
            QDir().mkpath(library);
            model->brands().useLibrary(library);
            EXPECT_EQ(futureError(model->brands().reload()), std::nullopt);
            brandsBound = true;
        }
        QFuture<std::optional<kelvast::tasks::BrandProfile>> made = model->brands().createBrand(name);
        EXPECT_EQ(futureError(made), std::nullopt);
        return made.result()->id;
    }
    /// A bar over the entries, its requests applied back as the page does.
    std::unique_ptr<AssignmentFilterBar> barOver(const QList<AssignmentEntry>& entries)
    {
        // The entries have to be in the service before the bar and the board are built, because
        // allOf() reads them from there.
        service().setEntries(entries);
        auto bar = std::make_unique<AssignmentFilterBar>(faces());
        AssignmentFilterBar* raw = bar.get();
        // Makes a new board on every request, so it follows the entries and the mode of that
        // moment. It captures the fixture, so the bar must not outlive the test body.
        const auto board = [this, raw] { return AssignmentBoard(allOf(), {}, model->hasTeam()); };
        // The bar asks and its owner answers: a request changes nothing visible until setState
        // hands the new value back. Each of the three handlers replaces its own part and passes on
        // the other two as the bar holds them, so several requests in a row add up instead of
        // undoing one another. The bar is also the context object, so the connections end with it.
        QObject::connect(raw, &AssignmentFilterBar::filterRequested, raw, [raw, board](const AssignmentFilter& f) {
            raw->setState(f, raw->mine(), raw->project(), board());
        });
        QObject::connect(raw, &AssignmentFilterBar::mineRequested, raw,
                         [raw, board](bool mine) { raw->setState(raw->filter(), mine, raw->project(), board()); });
        QObject::connect(raw, &AssignmentFilterBar::projectRequested, raw, [raw, board](const std::optional<QUuid>& p) {
            raw->setState(raw->filter(), raw->mine(), p, board());
        });
        raw->setState(AssignmentFilter(), false, std::nullopt, board());
        return bar;
    }
    QList<Assignment> allOf()
    {
        QList<Assignment> all;
        for (const AssignmentEntry& e : service().entries())
            all.append(e.assignment);
        return all;
    }
    // The team flag goes to the board alone and does not switch the model's mode; a test that
    // needs member names or the project calls withTeam() as well. Without a grouping the sections
    // are the statuses.
    std::unique_ptr<AssignmentListView> listOver(const QList<AssignmentEntry>& entries,
                                                 AssignmentGrouping grouping = AssignmentGrouping::none,
                                                 bool team = false)
    {
        service().setEntries(entries);
        auto list = std::make_unique<AssignmentListView>(faces(), AssignmentBoard(allOf(), {}, team), grouping);
        // The widget gets its full preferred height, so that short lists have nothing outside the
        // visible part. Rows are made near what is visible, and the tests wait for them after the
        // window is exposed.
        list->resize(900, list->sizeHint().height());
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
        return list;
    }

    // Declared before the model, which keeps a pointer to it, so it is destroyed after the model
    // even if a test ends early.
    QUndoStack undo;
    std::unique_ptr<ListViewServices> services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<ListRecordingChanges> changes;
    TeamConnection alpen;
    bool brandsBound = false;
};

// ---------------------------------------------------------------------------
// The filter bar

TEST_F(AssignmentListViewTest, TheBarShowsOnlyFilterUntilSomethingIsSetAndResetClearsAllThree)
{
    withTeam();
    auto bar = barOver({solo(make(QStringLiteral("Eins"))), inAlpen(make(QStringLiteral("Zwei")))});
    EXPECT_EQ(listPillTexts(*bar), QStringList{QStringLiteral("Filter")});
    EXPECT_EQ(bar->filterPill()->toolTip(), QStringLiteral("Aufträge filtern"));
    EXPECT_EQ(bar->resetLink(), nullptr);

    // "Meine" on an empty filter: the person pill and the link.
    bar->setState(AssignmentFilter(), true, std::nullopt, bar->scopeBoard());
    // "Mine" lies outside the filter, yet it gets a pill and makes the reset link appear although
    // the filter itself is empty.
    EXPECT_EQ(listPillTexts(*bar), (QStringList{QStringLiteral("Meine"), QStringLiteral("Filter")}));
    ASSERT_NE(bar->resetLink(), nullptr);
    QMenu* person = bar->pills().first()->menu();
    // Only the first three entries are compared; the people that follow depend on the entries and
    // have a test of their own.
    EXPECT_EQ(listEntryTexts(person).mid(0, 3),
              (QStringList{QStringLiteral("Alle Personen"), QStringLiteral("—"), QStringLiteral("Meine")}));
    listEntry(person, QStringLiteral("Alle Personen"))->trigger();
    EXPECT_FALSE(bar->mine());
    EXPECT_EQ(listPillTexts(*bar), QStringList{QStringLiteral("Filter")});
    EXPECT_EQ(bar->resetLink(), nullptr);

    // Reset: filter (the search too), "mine", the project, in that order.
    AssignmentFilter set;
    // The format gets a pill, the search text does not: the four pills expected below are project,
    // person, format and "Filter". The search has to be checked through the emitted filter
    // instead.
    set.format = AssignmentFormat::reel;
    set.search = QStringLiteral("gipfel");
    bar->setState(set, true, alpen.id, bar->scopeBoard());
    EXPECT_EQ(listPillTexts(*bar),
              (QStringList{QStringLiteral("Alpen"), QStringLiteral("Meine"), QStringLiteral("Reel"),
                           QStringLiteral("Filter")}));
    QStringList order;
    // Connected after the handlers of barOver(), and Qt calls slots in the order of their
    // connection, so the bar already has its new state when the name is noted. The search is
    // checked beside isEmpty(), so the test holds whether or not isEmpty() looks at it.
    QObject::connect(bar.get(), &AssignmentFilterBar::filterRequested, [&](const AssignmentFilter& f) {
        order.append(QStringLiteral("filter"));
        EXPECT_TRUE(f.isEmpty());
        EXPECT_TRUE(f.search.isEmpty());
    });
    QObject::connect(bar.get(), &AssignmentFilterBar::mineRequested,
                     [&](bool) { order.append(QStringLiteral("mine")); });
    QObject::connect(bar.get(), &AssignmentFilterBar::projectRequested,
                     [&](const std::optional<QUuid>&) { order.append(QStringLiteral("project")); });
    bar->resetLink()->click();
    // One click has to send all three requests. If one were left out, the state handed back by the
    // others would still carry it, and its pill would stay.
    EXPECT_EQ(order, (QStringList{QStringLiteral("filter"), QStringLiteral("mine"), QStringLiteral("project")}));
    EXPECT_EQ(listPillTexts(*bar), QStringList{QStringLiteral("Filter")});
    saveGrab(bar.get(), QStringLiteral("assignment-filter-bar-empty"), QSize(600, 30));
}

TEST_F(AssignmentListViewTest, ACriterionLeavesTheFilterMenuAndComesBackAndAllSetLeavesItEmpty)
{
    // A brand, a team and an assignment with an adventure give the criteria that depend on data
    // something to offer, so the full menu of eight is expected.
    const QUuid brand = addBrand(QStringLiteral("Nordlicht"));
    withTeam();
    Assignment a = make(QStringLiteral("Eins"));
    a.adventureID = QStringLiteral("2026/Alpen");
    auto bar = barOver({solo(a)});
    const QStringList all{QStringLiteral("Projekt"), QStringLiteral("Abenteuer"), QStringLiteral("Person"),
                          QStringLiteral("Art"),     QStringLiteral("Marke"),     QStringLiteral("Plattform"),
                          QStringLiteral("Format"),  QStringLiteral("Stand")};
    EXPECT_EQ(listEntryTexts(bar->filterPill()->menu()), all);

    // In the submenu the kinds of work start at index 0, so index 1 is "Kundenauftrag". In the
    // menu of the value pill the clearing entry and the divider come first, which moves the same
    // entry to index 3.
    listSubmenu(bar->filterPill()->menu(), QStringLiteral("Art"))->actions().at(1)->trigger();
    EXPECT_EQ(bar->filter().work, WorkKind::client);
    EXPECT_EQ(listPillTexts(*bar), (QStringList{QStringLiteral("Kundenauftrag"), QStringLiteral("Filter")}));
    EXPECT_FALSE(listEntryTexts(bar->filterPill()->menu()).contains(QStringLiteral("Art")));
    // The value pill's menu: clearing entry, divider, then the same entries.
    EXPECT_EQ(listEntryTexts(bar->pills().first()->menu()),
              (QStringList{QStringLiteral("Alle Arten"), QStringLiteral("—"), QStringLiteral("Social Media"),
                           QStringLiteral("Kundenauftrag"), QStringLiteral("Stock"), QStringLiteral("Podcast")}));
    // Clearing has to bring the criterion back at its old place; the comparison with the full list
    // would fail if "Art" were put at the end.
    listEntry(bar->pills().first()->menu(), QStringLiteral("Alle Arten"))->trigger();
    EXPECT_EQ(listEntryTexts(bar->filterPill()->menu()), all);

    // Seven criteria sit in the filter and the project is passed beside it, which makes eight.
    // "Mine" stays off because the person criterion is taken by "nobody".
    AssignmentFilter every;
    every.adventureID = QStringLiteral("2026/Alpen");
    every.person = AssignmentFilter::Person::nobody();
    every.work = WorkKind::social;
    every.brandID = brand;
    every.platform = Platform::instagram;
    every.format = AssignmentFormat::reel;
    every.status = AssignmentStatus::idea;
    bar->setState(every, false, alpen.id, bar->scopeBoard());
    // The filter pill remains although its menu has nothing left: eight value pills and "Filter"
    // make the nine texts below. The adventure shows its id, as no trip with a title was set.
    EXPECT_TRUE(bar->filterPill()->menu()->actions().isEmpty());
    EXPECT_EQ(listPillTexts(*bar),
              (QStringList{QStringLiteral("Alpen"), QStringLiteral("2026/Alpen"), QStringLiteral("Ohne Person"),
                           QStringLiteral("Social Media"), QStringLiteral("Nordlicht"), QStringLiteral("Instagram"),
                           QStringLiteral("Reel"), QStringLiteral("Idee"), QStringLiteral("Filter")}));
}

TEST_F(AssignmentListViewTest, PeopleAreCountedNamedAndChoosingOneSwitchesMineOff)
{
    withTeam();
    Assignment mine = make(QStringLiteral("Meins"));
    mine.assignee = QStringLiteral("ich@x.de");
    Assignment kai1 = make(QStringLiteral("Kai 1"));
    kai1.assignee = QStringLiteral("kai@x.de");
    // A copy takes over the id too, so it needs a new one to count as a second assignment.
    Assignment kai2 = kai1;
    kai2.id = QUuid::createUuid();
    // Kai has three assignments in total. This one is posted and is left out, so his entry reads
    // "· 2".
    Assignment kaiPosted = make(QStringLiteral("Kai fertig"), AssignmentStatus::posted);
    kaiPosted.assignee = QStringLiteral("kai@x.de");
    Assignment nameless = make(QStringLiteral("Ohne Namen"));
    nameless.assignee = QStringLiteral("ohne@x.de");
    // An assignee who is not a member of the project is still offered, under the plain address.
    Assignment stranger = make(QStringLiteral("Fremd"));
    stranger.assignee = QStringLiteral("fremd@y.de");
    Assignment nobody1 = make(QStringLiteral("Niemand 1"));
    Assignment nobody2 = make(QStringLiteral("Niemand 2"));
    auto bar = barOver({inAlpen(mine), inAlpen(kai1), inAlpen(kai2), inAlpen(kaiPosted), inAlpen(nameless),
                        inAlpen(stranger), inAlpen(nobody1), inAlpen(nobody2)});
    // The order follows the addresses, not the shown names: fremd, ich, kai, ohne. That is why
    // "Du" stands between the stranger and Kai. "Meine" and the entry for nobody come before them.
    QMenu* people = listSubmenu(bar->filterPill()->menu(), QStringLiteral("Person"));
    ASSERT_NE(people, nullptr);
    // Addresses in character order, posted ones not counted, each once.
    EXPECT_EQ(
        listEntryTexts(people),
        (QStringList{QStringLiteral("Meine"), QStringLiteral("Ohne Person · 2"), QStringLiteral("fremd@y.de · 1"),
                     QStringLiteral("Du · 1"), QStringLiteral("Kai Brand · 2"), QStringLiteral("ohne@x.de · 1")}));
    EXPECT_EQ(bar->personLabel(QStringLiteral("ich@x.de")), QStringLiteral("Du"));

    bar->setState(AssignmentFilter(), true, std::nullopt, bar->scopeBoard());
    // With "mine" on and no project set, the person pill is the first one. Choosing a person has
    // to send both the new filter and the end of "mine", otherwise two person criteria would apply
    // at once. The pill then shows the name without the count.
    listEntry(bar->pills().first()->menu(), QStringLiteral("Kai Brand · 2"))->trigger();
    EXPECT_FALSE(bar->mine());
    EXPECT_EQ(bar->filter().person, AssignmentFilter::Person::email(QStringLiteral("kai@x.de")));
    EXPECT_EQ(listPillTexts(*bar), (QStringList{QStringLiteral("Kai Brand"), QStringLiteral("Filter")}));

    // Without the team area: no person pill or submenu, the link still counts it.
    model->setUsageMode(kelvast::UsageMode::solo);
    // No state is set in between, so the bar has to follow the change of mode by itself. The
    // filter still holds Kai, which is why the reset link stays although nothing else shows it.
    EXPECT_EQ(listPillTexts(*bar), QStringList{QStringLiteral("Filter")});
    EXPECT_EQ(listSubmenu(bar->filterPill()->menu(), QStringLiteral("Person")), nullptr);
    EXPECT_NE(bar->resetLink(), nullptr);
}

TEST_F(AssignmentListViewTest, UnknownIdsKeepFilteringUnderTheirFallbackNames)
{
    withTeam();
    // With one brand in place the unknown id below is a failed lookup among existing brands, not a
    // lookup in an empty list.
    addBrand(QStringLiteral("Nordlicht"));
    Assignment a = make(QStringLiteral("Eins"));
    a.adventureID = QStringLiteral("2026/Alpen");
    Assignment b = make(QStringLiteral("Zwei"));
    b.adventureID = QStringLiteral("2026/Alpen");
    Assignment c = make(QStringLiteral("Drei"));
    c.adventureID = QStringLiteral("2025/Fjord");
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    kelvast::Trip fjord;
    fjord.folder = QStringLiteral("2025/Fjord");
    // Only this adventure has a title, and its title sorts differently from its id: "2025/Fjord"
    // comes before "2026/Alpen", while "Fjordtage" would come after it. The expected order
    // therefore shows that ids are compared.
    fjord.title = QStringLiteral("Fjordtage");
    services->library->setTrips({fjord});
    auto bar = barOver({solo(a), solo(b), solo(c), solo(make(QStringLiteral("Ohne")))});
    // Each adventure once, in character order of the ids; title else the id.
    EXPECT_EQ(listEntryTexts(listSubmenu(bar->filterPill()->menu(), QStringLiteral("Abenteuer"))),
              (QStringList{QStringLiteral("Fjordtage"), QStringLiteral("2026/Alpen")}));

    AssignmentFilter gone;
    // The ids of brand and project are newly made and match nothing. These two fall back to the
    // word of their criterion, whereas person and adventure can still show the stored address or
    // path.
    gone.brandID = QUuid::createUuid();
    gone.person = AssignmentFilter::Person::email(QStringLiteral("wer@z.de"));
    gone.adventureID = QStringLiteral("2024/Weg");
    bar->setState(gone, false, QUuid::createUuid(), bar->scopeBoard());
    EXPECT_EQ(listPillTexts(*bar),
              (QStringList{QStringLiteral("Projekt"), QStringLiteral("2024/Weg"), QStringLiteral("wer@z.de"),
                           QStringLiteral("Marke"), QStringLiteral("Filter")}));
    // The link clears what no longer resolves as well.
    ASSERT_NE(bar->resetLink(), nullptr);
    bar->resetLink()->click();
    EXPECT_TRUE(bar->filter().isEmpty());
    EXPECT_EQ(bar->project(), std::nullopt);

    // This state is made for the saved picture; no expectation reads it.
    AssignmentFilter set;
    set.person = AssignmentFilter::Person::nobody();
    set.status = AssignmentStatus::posted;
    set.platform = Platform::youtube;
    bar->setState(set, false, std::nullopt, bar->scopeBoard());
    saveGrab(bar.get(), QStringLiteral("assignment-filter-bar-pills"), QSize(700, 30));
}

// ---------------------------------------------------------------------------
// The list

TEST_F(AssignmentListViewTest, ColumnsFollowWhetherAnyAssignmentIsShared)
{
    // Even without entries the list has its columns and a header with the same ones, while there
    // is no section at all.
    auto empty = listOver({});
    QStringList titles;
    for (const DataColumn& c : empty->columns())
        titles.append(c.title);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Auftrag"), QStringLiteral("Termin"), QStringLiteral("Stand")}));
    EXPECT_TRUE(empty->sections().isEmpty());
    EXPECT_EQ(empty->header()->columns(), empty->columns());

    withTeam();
    Assignment open = make(QStringLiteral("Offen"));
    Assignment kai = make(QStringLiteral("Kai"));
    kai.assignee = QStringLiteral("kai@x.de");
    auto list =
        listOver({solo(make(QStringLiteral("Solo"))), inAlpen(open), inAlpen(kai)}, AssignmentGrouping::none, true);
    ASSERT_EQ(list->columns().size(), 4);
    EXPECT_EQ(list->columns().at(2).title, QStringLiteral("Wer"));
    EXPECT_EQ(list->columns().at(2).width, 24);
    // Rows are made once the list is shown, so their number has to be waited for before the loop;
    // a loop over no rows would check nothing.
    ASSERT_TRUE(waitFor([&] { return list->rows().size() == 3; }));
    // Solo rows leave the cell empty; an unassigned team row shows the
    // placeholder, an assigned one the member.
    for (AssignmentListRow* row : list->rows()) {
        // The cell exists in solo rows too, which keeps the columns below the header aligned; it
        // is merely left without an avatar.
        EXPECT_TRUE(row->hasPersonCell());
        // Told apart by title, so the test does not depend on the order of the rows.
        const QString title = row->assignment().title;
        if (title == QStringLiteral("Solo")) {
            EXPECT_EQ(row->avatar(), nullptr);
            continue;
        }
        ASSERT_NE(row->avatar(), nullptr) << title.toStdString();
        EXPECT_EQ(row->avatar()->toolTip(),
                  title == QStringLiteral("Offen") ? QStringLiteral("Noch niemand zuständig")
                                                   : QStringLiteral("Kai Brand"));
    }
}

TEST_F(AssignmentListViewTest, StatusSectionsHeadingsCountsAndSymbols)
{
    withTeam();
    // A team board without anything in review has no review section.
    QList<AssignmentEntry> entries{
        inAlpen(make(QStringLiteral("Idee"), AssignmentStatus::idea)),
        inAlpen(make(QStringLiteral("Fertig"), AssignmentStatus::readyToPost)),
        inAlpen(make(QStringLiteral("Raus"), AssignmentStatus::posted, AssignmentFormat::podcast))};
    auto list = listOver(entries, AssignmentGrouping::none, true);
    QStringList ids;
    QStringList titles;
    for (const AssignmentListView::Section& s : list->sections()) {
        ids.append(s.id);
        titles.append(s.title);
        EXPECT_TRUE(s.symbol.has_value());
    }
    // Planned and in progress have no assignments here and get no section either: three statuses
    // in use, three sections.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("idea"), QStringLiteral("readyToPost"), QStringLiteral("posted")}));
    // The posted heading follows the formats of the whole board (reels and a
    // podcast: two kinds of work, so the profile's word).
    EXPECT_EQ(titles.last(), kelvast::profile(kelvast::UsageMode::team).words.posted);

    // Appended last but expected at index 1, between idea and readyToPost. The sections follow the
    // order of the statuses, not that of the entries.
    entries.append(inAlpen(make(QStringLiteral("Prüfen"), AssignmentStatus::review)));
    list = listOver(entries, AssignmentGrouping::none, true);
    EXPECT_EQ(list->sections().at(1).id, QStringLiteral("review"));
    EXPECT_EQ(list->sections().at(1).title, QStringLiteral("Zur Abnahme"));

    // Only podcasts: the podcast's word.
    list = listOver({solo(make(QStringLiteral("Folge"), AssignmentStatus::posted, AssignmentFormat::podcast))});
    EXPECT_EQ(list->sections().first().title, QStringLiteral("Veröffentlicht"));

    // Groups carry no status symbol, even one whose id is a status name.
    Assignment planned = make(QStringLiteral("Plan"));
    // make() gives a reel by default, so grouping by format yields the single section "Reel".
    auto grouped = listOver({solo(planned)}, AssignmentGrouping::format);
    ASSERT_EQ(grouped->sections().size(), 1);
    EXPECT_EQ(grouped->sections().first().symbol, std::nullopt);
    ASSERT_TRUE(waitFor([&] { return grouped->headings().size() == 1; }));
    EXPECT_EQ(grouped->headings().first()->symbolStatus(), std::nullopt);
    EXPECT_EQ(grouped->headings().first()->title(), QStringLiteral("Reel"));

    // German digit grouping in the count.
    AssignmentListHeading big(QStringLiteral("Geplant"), 1234, AssignmentStatus::planned);
    // The heading is built directly with its count, which spares the test a board of 1234
    // assignments.
    EXPECT_EQ(big.countText(), QStringLiteral("1.234"));
    EXPECT_EQ(big.accessibleElements().first().role, QAccessible::Heading);
}

TEST_F(AssignmentListViewTest, SummariesMenusAndTheRowsActions)
{
    withTeam();
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    trip.title = QStringLiteral("Alpentage");
    services->library->setTrips({trip});
    Assignment full = make(QStringLiteral("Voll"));
    full.adventureID = QStringLiteral("2026/Alpen");
    // Client and project complete the longest summary: format, adventure title, client, project.
    // In the other cases the missing parts disappear together with their separator, so "Leer" is
    // just "Reel".
    full.setClient(QStringLiteral("Bergverlag"));
    Assignment bare = make(QStringLiteral("Leer"), AssignmentStatus::idea);
    Assignment unknown = make(QStringLiteral("Weg"));
    unknown.adventureID = QStringLiteral("2024/Weg");
    const struct {
        Assignment assignment;
        bool team;
        QString summary;
    } cases[] = {
        {full, true, QStringLiteral("Reel · Alpentage · Bergverlag · Alpen")},
        {bare, false, QStringLiteral("Reel")},
        {unknown, false, QStringLiteral("Reel · 2024/Weg")},
    };
    QList<AssignmentEntry> entries;
    for (const auto& c : cases)
        entries.append(c.team ? inAlpen(c.assignment) : solo(c.assignment));
    // summaryFor() gets the assignment without its scope, and the project name "Alpen" can only
    // come from the entry. The entries therefore have to be set before the first summary is asked
    // for.
    service().setEntries(entries);
    for (const auto& c : cases)
        EXPECT_EQ(AssignmentListView::summaryFor(c.assignment, faces()), c.summary) << c.assignment.title.toStdString();

    auto list = listOver(entries, AssignmentGrouping::none, true);
    ASSERT_TRUE(waitFor([&] { return list->rows().size() == 3; }));
    AssignmentListRow* row = nullptr;
    // Searched by id, because the sections by status decide where the row stands: the idea comes
    // before the two planned ones although it was entered second.
    for (AssignmentListRow* r : list->rows())
        if (r->assignment().id == full.id)
            row = r;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->statusMenu()->pillText(), QStringLiteral("Geplant"));
    EXPECT_EQ(row->statusMenu()->toolTip(), QStringLiteral("Stand ändern"));
    // The status menu: the current status disabled, another one set.
    QMenu* menu = row->statusMenu()->menu();
    // A menu that is never opened does not send this signal by itself. Sending it by hand runs
    // whatever prepares the entries before they are read.
    emit menu->aboutToShow();
    QAction* current = listEntry(menu, QStringLiteral("Geplant"));
    ASSERT_NE(current, nullptr);
    EXPECT_FALSE(current->isEnabled());
    EXPECT_TRUE(listEntry(menu, QStringLiteral("Zur Abnahme")));
    listEntry(menu, QStringLiteral("In Arbeit"))->trigger();
    // The change is recorded and not carried out, so the row still stands for a planned assignment
    // and the same pointer serves the checks that follow.
    EXPECT_EQ(changes->calls.last(), QStringLiteral("setStatus inProgress ") + full.id.toString());

    // Context menu: "Öffnen", divider, "Archivieren", "Löschen".
    QMenu context;
    // The row fills a menu owned by the caller, so the entries can be read and triggered without
    // opening a menu on the screen.
    row->fillContextMenu(context);
    EXPECT_EQ(listEntryTexts(&context),
              (QStringList{QStringLiteral("Öffnen"), QStringLiteral("—"), QStringLiteral("Archivieren"),
                           QStringLiteral("Löschen")}));
    listEntry(&context, QStringLiteral("Archivieren"))->trigger();
    EXPECT_EQ(changes->calls.last(), QStringLiteral("archive ") + full.id.toString());
    listEntry(&context, QStringLiteral("Löschen"))->trigger();
    EXPECT_EQ(changes->calls.last(), QStringLiteral("trash ") + full.id.toString());

    // A click, and the row's accessible press action, open the assignment.
    QSignalSpy requested(&model->windowState(), &WindowState::requestedSelectionChanged);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2));
    ASSERT_TRUE(waitFor([&] { return requested.count() >= 1; }));
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(full.id));
    // Cleared before the second way in. Otherwise the last expectation would be met by the
    // selection left over from the click, even if the press action did nothing.
    model->setRequestedSelection(std::nullopt);
    // The interface is what a screen reader gets; its press action has to lead to the same
    // selection as the mouse.
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->text(QAccessible::Description), QStringLiteral("Öffnet den Auftrag"));
    ASSERT_NE(read->actionInterface(), nullptr);
    read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(full.id));
}

TEST_F(AssignmentListViewTest, ALongBoardMakesRowsOnlyNearTheVisiblePart)
{
    QList<AssignmentEntry> entries;
    // Even numbers are planned and odd ones ideas, 1000 of each. Four digits with leading zeros
    // make the order of the texts the same as that of the numbers: "Auftrag 0009" comes before
    // "Auftrag 0010".
    for (int i = 0; i < 2000; ++i)
        entries.append(solo(make(QStringLiteral("Auftrag %1").arg(i, 4, 10, QLatin1Char('0')),
                                 i % 2 ? AssignmentStatus::idea : AssignmentStatus::planned)));
    service().setEntries(entries);
    QScrollArea area;
    area.setWidgetResizable(true);
    // Created with plain new because the scroll area takes ownership in setWidget(). The area
    // lives in the test body, so the list is gone before TearDown releases the model.
    auto* list = new AssignmentListView(faces(), AssignmentBoard(allOf(), {}, false), AssignmentGrouping::none);
    area.setWidget(list);
    area.resize(900, 600);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    ASSERT_TRUE(waitFor([&] { return !list->rows().isEmpty(); }));
    // The titles are there for the whole board although only a few rows exist, so they must come
    // from the board's data and not from the row widgets.
    EXPECT_EQ(list->rowTitles().size(), 2000);
    // One screen of 600 and one below it: at most ~30 rows of 40.
    EXPECT_LE(list->rows().size(), 40);
    EXPECT_EQ(list->rows().first()->assignment().title, list->sections().first().assignments.first().title);

    // Scrolled far down, the rows there are made and the first ones go (all
    // but the one holding the focus, so the scroll area stays where it is).
    AssignmentListRow* focused = list->rows().first();
    // A widget gets the keyboard focus only in an active window, so the window is activated first
    // and the focus is waited for.
    area.activateWindow();
    focused->statusMenu()->setFocus();
    ASSERT_TRUE(waitFor([&] { return focused->statusMenu()->hasFocus(); }));
    // 2000 rows of 40 are about 80000 high, so the middle lies near 40000. The limit of 30000 used
    // below is well past the first screen and still leaves room above the target.
    const int half = area.verticalScrollBar()->maximum() / 2;
    area.verticalScrollBar()->setValue(half);
    ASSERT_TRUE(waitFor([&] {
        // Index 0 is the focused row, which stays at the top of the list. The second row is
        // therefore the first one that tells whether the new part has been filled.
        const QList<AssignmentListRow*> rows = list->rows();
        return rows.size() > 1 && rows.at(1)->geometry().top() > 30000;
    }));
    EXPECT_EQ(area.verticalScrollBar()->value(), half);
    EXPECT_EQ(list->rows().first(), focused);
    // Rows made by scrolling come without the entrance of the first screen.
    EXPECT_EQ(list->rows().last()->graphicsEffect(), nullptr);
    EXPECT_LE(list->rows().size(), 50);
    // Half of the 600 high viewport added to the scroll position gives the middle of the visible
    // part in the list's own coordinates, the same ones geometry() uses. Some row has to cover it,
    // or the user would see a gap there.
    const int middle = area.verticalScrollBar()->value() + 300;
    const QList<AssignmentListRow*> rows = list->rows();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](AssignmentListRow* r) {
        return r->geometry().top() <= middle && r->geometry().bottom() >= middle;
    }));
    // Counts the rows ever made, not those alive. Jumping over about a thousand rows must not
    // build them on the way, so the total stays far below 2000.
    EXPECT_LE(list->rowsMade(), 120);
}

TEST_F(AssignmentListViewTest, TheGroupedListPicture)
{
    withTeam();
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    trip.title = QStringLiteral("Alpentage");
    services->library->setTrips({trip});
    Assignment a = make(QStringLiteral("Gipfelkreuz im Morgenlicht"), AssignmentStatus::inProgress);
    a.adventureID = QStringLiteral("2026/Alpen");
    a.platform = Platform::instagram;
    // Relative to the present, so the picture shows a date that is three days ahead whenever the
    // test runs.
    a.due = QDateTime::currentDateTimeUtc().addDays(3);
    Assignment b = make(QStringLiteral("Hüttenabend"), AssignmentStatus::review, AssignmentFormat::carousel);
    b.adventureID = QStringLiteral("2026/Alpen");
    b.assignee = QStringLiteral("kai@x.de");
    Assignment c = make(QStringLiteral("Stockfotos Seen"), AssignmentStatus::idea, AssignmentFormat::stock);
    auto list = listOver({solo(a), inAlpen(b), solo(c)}, AssignmentGrouping::adventure, true);
    // Two assignments share the adventure and the third has none, hence three rows under two
    // headings. This wait also has to come first because the next one would be true at once for an
    // empty list.
    ASSERT_TRUE(waitFor([&] { return list->rows().size() == 3 && list->headings().size() == 2; }));
    // Once the rows have come in.
    ASSERT_TRUE(waitFor([&] {
        const QList<AssignmentListRow*> rows = list->rows();
        // A graphics effect on a row means that its entrance is still running. A picture taken
        // before it is gone would show the row in between.
        return std::all_of(rows.begin(), rows.end(), [](AssignmentListRow* r) { return !r->graphicsEffect(); });
    }));
    EXPECT_EQ(list->sections().first().title, QStringLiteral("Alpentage"));
    EXPECT_EQ(list->sections().last().title, QStringLiteral("Ohne Abenteuer"));
    saveGrab(list.get(), QStringLiteral("assignment-list-grouped"), QSize(900, list->sizeHint().height()));
}

// ---------------------------------------------------------------------------
// Open shot wishes

TEST_F(AssignmentListViewTest, OpenWishesShowOnlyWhileTheBoardHoldsOne)
{
    // Never shown here: isHidden() reads the widget's own flag, so visibility can be tested
    // without a window.
    OpenShotRequests wishes(faces());
    wishes.setBoard(AssignmentBoard({}, {}, false));
    EXPECT_TRUE(wishes.isHidden());
    EXPECT_EQ(wishes.header(), nullptr);

    ShotRequest done(QUuid::createUuid(), QStringLiteral("Seeufer"), QStringLiteral("ich"), listViewTime(1));
    // Fulfilled without any recording. The wish counts as done through the act itself, not through
    // having material.
    done.fulfill({}, QStringLiteral("ich"), listViewTime(2));
    const ShotRequest first(QUuid::createUuid(), QStringLiteral("Gipfelkreuz"), QStringLiteral("ich"), listViewTime(3));
    const ShotRequest second(QUuid::createUuid(), QStringLiteral("Hütte"), QStringLiteral("ich"), listViewTime(4));
    wishes.setBoard(AssignmentBoard({}, {done, first, second}, false));
    EXPECT_FALSE(wishes.isHidden());
    ASSERT_NE(wishes.header(), nullptr);
    EXPECT_EQ(wishes.header()->titleLabel()->text(), QStringLiteral("Für den nächsten Drehtag"));
    // Three wishes on the board, one of them fulfilled, so the count is 2. The open ones are
    // expected in the order of their creation, 3 June before 4 June.
    EXPECT_EQ(wishes.header()->count(), 2);
    ASSERT_EQ(wishes.rows().size(), 2);
    EXPECT_EQ(wishes.rows().at(0)->request().text, QStringLiteral("Gipfelkreuz"));
    EXPECT_EQ(wishes.rows().at(1)->request().text, QStringLiteral("Hütte"));

    // The same widget gets a new board. Rows left from the earlier one have to go, and a board
    // that holds nothing but fulfilled wishes counts as empty.
    wishes.setBoard(AssignmentBoard({}, {done}, false));
    EXPECT_TRUE(wishes.isHidden());
    EXPECT_TRUE(wishes.rows().isEmpty());
}

TEST_F(AssignmentListViewTest, AWishRowsSubtitleSymbolAndAction)
{
    withTeam();
    services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    trip.title = QStringLiteral("Alpentage");
    // Two photos, taken on 10 and 11 June at noon. The capture time is kept in the facts of the
    // trip under the path of the photo, so a photo without that entry would have no time to
    // compare.
    for (int i = 0; i < 2; ++i) {
        kelvast::LibraryFile photo;
        photo.path = *kelvast::RelativePath::make(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i));
        trip.photos.append(photo);
        kelvast::MediaFacts facts;
        facts.captured = listViewTime(10 + i);
        trip.facts.insert(photo.path, facts);
    }
    services->library->setTrips({trip});

    // The day decides how many photos are newer than the wish: day 1 gives 2, day 10 gives 1
    // because the first photo has exactly the same time, and day 20 gives 0.
    const auto wish = [](const QString& by, int day) {
        ShotRequest made(QUuid::createUuid(), QStringLiteral("Wunsch"), by, listViewTime(day));
        made.adventureID = QStringLiteral("2026/Alpen");
        return made;
    };
    ShotRequest done = wish(QStringLiteral("ich"), 1);
    done.fulfill({}, QStringLiteral("ich"), listViewTime(2));
    // No adventure, hence nothing to suggest, and neither a place nor a team author to name. This
    // is the open wish with an empty subtitle.
    ShotRequest bare(QUuid::createUuid(), QStringLiteral("Nackt"), QStringLiteral("ich"), listViewTime(1));
    ShotRequest placed = wish(QStringLiteral("ich"), 10); // only the second photo is newer
    placed.place = QStringLiteral("Gipfel");
    const struct {
        const char* name;
        ShotRequest request;
        bool team;
        QString subtitle;
        QString action;
        QString symbol;
    } cases[] = {
        {"fulfilled", done, false, QString(), QStringLiteral("Wieder öffnen"), QStringLiteral("checkmark.circle.fill")},
        {"solo, two new", wish(QStringLiteral("kai@x.de"), 1), false, QStringLiteral("2 Dateien neu aus dem Abenteuer"),
         QStringLiteral("Mit 2 erfüllen"), QStringLiteral("camera")},
        {"team, stored as ich", wish(QStringLiteral("ich"), 20), true, QStringLiteral("von dir"),
         QStringLiteral("Erfüllt"), QStringLiteral("camera")},
        {"team, my address", wish(QStringLiteral("ich@x.de"), 20), true, QStringLiteral("von dir"),
         QStringLiteral("Erfüllt"), QStringLiteral("camera")},
        {"team, a member", placed, true, QStringLiteral("Gipfel · von dir · eine Datei neu aus dem Abenteuer"),
         QStringLiteral("Mit 1 erfüllen"), QStringLiteral("camera")},
        {"team, another", wish(QStringLiteral("kai@x.de"), 20), true, QStringLiteral("von Kai Brand"),
         QStringLiteral("Erfüllt"), QStringLiteral("camera")},
        {"nothing to say", bare, false, QString(), QStringLiteral("Erfüllt"), QStringLiteral("camera")},
    };
    QList<ShotEntry> entries;
    for (const auto& c : cases)
        entries.append(ShotEntry{c.team ? AssignmentScope::team(alpen.id) : AssignmentScope::solo(), c.request});
    // A row gets just the request, so whether it belongs to the team or to the solo area has to be
    // looked up in the service. Without this step the author could not be judged.
    service().setShots(entries);
    for (const auto& c : cases) {
        ShotRequestRow row(faces(), c.request, AssignmentBoard());
        EXPECT_EQ(row.subtitle(), c.subtitle) << c.name;
        EXPECT_EQ(row.action()->text(), c.action) << c.name;
        EXPECT_EQ(row.symbol(), c.symbol) << c.name;
        // An empty subtitle must leave no label behind at all, not an empty one that takes up
        // space.
        EXPECT_EQ(row.findChild<QWidget*>(QStringLiteral("subtitle")) != nullptr, !c.subtitle.isEmpty()) << c.name;
        if (c.request.isFulfilled()) {
            // The fulfilled wish dates from day 1, so both photos are newer than it. It must offer
            // none of them all the same, because it is already done.
            EXPECT_TRUE(row.suggestions().isEmpty()) << c.name;
        }
    }
    ShotRequestRow one(faces(), placed, AssignmentBoard());
    EXPECT_EQ(one.action()->toolTip(), QStringLiteral("Übernimmt die neuen Aufnahmen aus dem Abenteuer als Verweise."));
    ShotRequestRow none(faces(), bare, AssignmentBoard());
    EXPECT_EQ(none.action()->toolTip(), QStringLiteral("Markiert den Wunsch als erfüllt."));
    // The number of files is passed in directly, so grouped digits can be tested without 1234
    // photos. The wish has no place, which leaves the files as the only part.
    EXPECT_EQ(ShotRequestRow::subtitleFor(model->assignments(), bare, AssignmentScope::solo(), 1234),
              QStringLiteral("1.234 Dateien neu aus dem Abenteuer"));
}

TEST_F(AssignmentListViewTest, FulfillingTwiceAddsEachRecordingOnceAndReopeningKeepsTheMaterial)
{
    const QString library = tempPath(QStringLiteral("Bibliothek"));
    QDir().mkpath(library);
    ShotRequest wish(QUuid::createUuid(), QStringLiteral("Gipfelkreuz"), QStringLiteral("ich"), listViewTime(1));
    wish.adventureID = QStringLiteral("2026/Alpen");
    kelvast::tasks::AssignmentRepository::solo(
        std::make_shared<kelvast::tasks::LocalMetadataStore>(AssignmentService::soloRootFor(library)))
        .create(wish);
    // The wish has been written to the solo store by now, before the service opens the library, so
    // the service has to read it from there. The photos of 10 to 12 June are all newer than the
    // wish of 1 June.
    kelvast::Trip trip;
    trip.folder = QStringLiteral("2026/Alpen");
    for (int i = 0; i < 3; ++i) {
        kelvast::LibraryFile photo;
        photo.path = *kelvast::RelativePath::make(QStringLiteral("2026/Alpen/IMG_%1.JPG").arg(i));
        trip.photos.append(photo);
        kelvast::MediaFacts facts;
        facts.captured = listViewTime(10 + i);
        trip.facts.insert(photo.path, facts);
    }
    services->library->setFolder(library);
    service().setLibrary(library);
    // Loading finishes later than the call, and at(0) is valid only once the wish has arrived. The
    // trips follow afterwards, and the second wait makes sure that the three suggestions are there
    // before a row is built.
    ASSERT_TRUE(waitFor([&] { return service().shots().size() == 1; }));
    services->library->setTrips({trip});
    ASSERT_TRUE(waitFor([&] { return service().shotSuggestions(service().shots().at(0).request).size() == 3; }));

    // Reads the service again on each call. A row shows the request it was built with, so every
    // step below makes a new row from what is stored then.
    const auto stored = [&] { return service().shots().at(0).request; };
    auto fulfil = std::make_unique<ShotRequestRow>(faces(), stored(), AssignmentBoard());
    EXPECT_EQ(fulfil->action()->text(), QStringLiteral("Mit 3 erfüllen"));
    // The click starts the change and returns; the result is visible only when the service reports
    // the wish as fulfilled, hence the wait.
    fulfil->action()->click();
    ASSERT_TRUE(waitFor([&] { return stored().isFulfilled(); }));
    EXPECT_EQ(stored().material.size(), 3);

    auto reopen = std::make_unique<ShotRequestRow>(faces(), stored(), AssignmentBoard());
    EXPECT_EQ(reopen->action()->text(), QStringLiteral("Wieder öffnen"));
    reopen->action()->click();
    ASSERT_TRUE(waitFor([&] { return !stored().isFulfilled(); }));
    // Reopening takes back the fulfilment and not the recordings, so the next step starts with
    // three paths already stored.
    EXPECT_EQ(stored().material.size(), 3);

    // The same recordings again: each path stays once.
    auto again = std::make_unique<ShotRequestRow>(faces(), stored(), AssignmentBoard());
    again->action()->click();
    ASSERT_TRUE(waitFor([&] { return stored().isFulfilled(); }));
    // Three stored paths and the same three again would make 6 if they were simply appended.
    EXPECT_EQ(stored().material.size(), 3);
    EXPECT_EQ(stored().fulfilledBy, service().myAddress(AssignmentScope::solo()));
}

TEST_F(AssignmentListViewTest, TheOpenWishesPicture)
{
    withTeam();
    ShotRequest first(QUuid::createUuid(), QStringLiteral("Gipfelkreuz bei Sonnenaufgang"), QStringLiteral("kai@x.de"),
                      listViewTime(3));
    first.place = QStringLiteral("Zugspitze");
    const ShotRequest second(QUuid::createUuid(), QStringLiteral("Hütte von innen"), QStringLiteral("ich"),
                             listViewTime(4));
    // The service needs the entries for their scopes, the widget below gets a board with the same
    // requests. Both have to hold the same wishes, otherwise a row would not find where it
    // belongs.
    service().setShots({ShotEntry{AssignmentScope::team(alpen.id), first}, ShotEntry{AssignmentScope::solo(), second}});
    OpenShotRequests wishes(faces());
    wishes.setBoard(AssignmentBoard({}, {first, second}, true));
    // The height depends on the rows, so it can be asked for only after the board is set.
    wishes.resize(900, wishes.sizeHint().height());
    wishes.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wishes));
    // Once the rows have come in.
    ASSERT_TRUE(waitFor([&] {
        const QList<ShotRequestRow*> rows = wishes.rows();
        // True for an empty list as well, which is why the number of rows is checked at the end.
        return std::all_of(rows.begin(), rows.end(), [](ShotRequestRow* r) { return !r->graphicsEffect(); });
    }));
    saveGrab(&wishes, QStringLiteral("assignment-open-wishes"), QSize(900, wishes.sizeHint().height()));
    EXPECT_EQ(wishes.rows().size(), 2);
}

} // namespace quorvel::testing
