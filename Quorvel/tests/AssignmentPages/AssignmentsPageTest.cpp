// The assignments page offscreen: the states of its main content, the shared
// settings, the entry context, the mode switch and its page-bar items, and
// the small controls (search box, grouping menu, urgency pills).

#include "Quorvel/AssignmentPages/AssignmentsPage.h"
#include "Quorvel/AssignmentPages/AssignmentsPageBar.h"
#include "Quorvel/AssignmentViews/Board/AssignmentBoardView.h"
#include "Quorvel/AssignmentViews/Board/AssignmentCard.h"
#include "Quorvel/AssignmentViews/Calendar/AssignmentCalendarViews.h"
#include "Quorvel/AssignmentViews/List/AssignmentFilterBar.h"
#include "Quorvel/AssignmentViews/List/AssignmentListView.h"
#include "Quorvel/AssignmentViews/List/DraftInboxView.h"
#include "Quorvel/AssignmentViews/List/ShotRequestViews.h"
#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/Components/Headers.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/Navigation.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/PostViews/RhythmViews.h"
#include "Quorvel/TeamViews/TeamViews.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/DefaultsKeys.h"
#include "testsupport/WaitAsserts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace quorvel::testing {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentBoard;
using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::AssignmentGrouping;
using kelvast::tasks::AssignmentStatus;
using kelvast::tasks::ContentDraft;
using kelvast::team::TeamConnection;

namespace detail_assignmentspagetest {

// Builds a fixed UTC time in June 2026, so due dates compare the same on whatever machine runs the
// tests. pageTime(3) is 3 June, 12:00 UTC. Days outside 1 to 30 or hours outside 0 to 23 would
// give an invalid QDateTime.
QDateTime pageTime(int day, int hour = 12)
{
    return QDateTime(QDate(2026, 6, day), QTime(hour, 0), QTimeZone::utc());
}

// A null state reads as an empty string, so an expectation on a missing empty state fails with a
// readable text difference instead of crashing the test run.
QString titleOf(const EmptyState* state)
{
    return state ? state->titleLabel()->text() : QString();
}

// Reads the titles in the order in which the page hands out its cards. The tests compare whole
// lists, so an extra card, a missing one or a changed order makes them fail.
QStringList cardTitles(const AssignmentsPage& page)
{
    QStringList titles;
    for (const AssignmentCard* card : page.cards())
        titles.append(card->assignment().title);
    return titles;
}

// Reads what a board holds rather than what is drawn. That is how a test can check the board
// passed to the filter bar or the shot requests independently of the cards on the page.
QStringList titlesOf(const AssignmentBoard& board)
{
    QStringList titles;
    for (const Assignment& assignment : board.assignments())
        titles.append(assignment.title);
    return titles;
}

// Sets the global reduce motion switch for one scope. The destructor puts it to off and does not
// restore the earlier value, so an inner instance would end the effect of an outer one too early.
struct Motionless {
    explicit Motionless(bool on) { ReduceMotion::setOn(on); }
    ~Motionless() { ReduceMotion::setOn(false); }
};

} // namespace detail_assignmentspagetest

using namespace detail_assignmentspagetest;

// Shared ground for the page tests: the base fixture supplies the model and the services, and this
// class adds a library folder and one team project, alpen. The helpers only build values or feed
// the services; pages are created by the tests, mostly through shownPage.
class AssignmentsPageTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        registerTestFonts();
        // The switch is global to the process, so it is reset here as well. A test that expects
        // the animated behaviour then does not depend on what ran before it.
        ReduceMotion::setOn(false);
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
        // The connection is merely filled in here and gets a new id for each test. No service
        // knows it until withTeam is called, so a test without that call runs without a team.
        alpen.id = QUuid::createUuid();
        alpen.accountID = QStringLiteral("default");
        alpen.drive = kelvast::DriveLocation::drive(QStringLiteral("b!drive"));
        alpen.root = QStringLiteral("Team/Alpen");
        alpen.projectName = QStringLiteral("Alpen");
    }
    void TearDown() override
    {
        // Pages local to the test body are already destroyed at this point. Events still queued
        // are handled now, while the model and the services of the base fixture exist, and not
        // after they have been torn down.
        QCoreApplication::processEvents();
        SidebarModelTest::TearDown();
    }
    AssignmentService& service() { return model->assignments(); }
    // Gives a planned reel whose due date is noon UTC on the given June day; without an assignee
    // the field stays empty. The value belongs to no scope and reaches the service only when a
    // test passes it to setEntries or create.
    Assignment make(const QString& title, int day = 1, std::optional<QString> assignee = std::nullopt)
    {
        Assignment a(QUuid::createUuid(), title, AssignmentFormat::reel, pageTime(1));
        a.status = AssignmentStatus::planned;
        a.due = pageTime(day);
        a.assignee = assignee;
        return a;
    }
    AssignmentEntry solo(const Assignment& a) { return {AssignmentScope::solo(), a}; }
    // The scope is taken from the id of alpen and works whether or not the connection is set up.
    // Tests that want the project on the page call withTeam as well.
    AssignmentEntry inAlpen(const Assignment& a) { return {AssignmentScope::team(alpen.id), a}; }
    // Replaces the whole list of connections with this single one. Passing an empty list to the
    // same setter later takes the project away again.
    void withTeam() { services->team->setConnections({alpen}); }
    // Points the brand service at the temporary library and waits for its first load. A failing
    // ASSERT leaves just this helper and not the calling test, which would then go on with brands
    // that did not load.
    void bindBrands()
    {
        model->brands().useLibrary(library);
        ASSERT_EQ(futureError(model->brands().reload()), std::nullopt);
    }
    // Stores a draft and returns it, since the callers need its id to reject it. They call
    // bindBrands first. The check is an EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    ContentDraft addDraft(const QString& title)
    {
        ContentDraft draft(QUuid::createUuid(), title, AssignmentFormat::reel, pageTime(2));
        EXPECT_EQ(futureError(model->brands().addDrafts({draft})), std::nullopt);
        return draft;
    }
    /// The page at a size that lays out its parts, shown.
    std::unique_ptr<AssignmentsPage> shownPage(std::optional<QUuid> project = std::nullopt)
    {
        auto page = std::make_unique<AssignmentsPage>(model->contentPlanFaces(), project);
        page->resize(1200, 900);
        page->show();
        // Layout sizes, mouse clicks and saved pictures need a window that is really on screen, so
        // the helper waits for that before it returns the page. The caller owns the page, and it
        // is destroyed at the end of the test or on reset.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return page;
    }

    QString library;
    TeamConnection alpen;
};

// --- The states of the page ---------------------------------------------------------------

TEST_F(AssignmentsPageTest, NothingAnywhereShowsTheSpacerNoPillsAndTheNothingYetStateWithTeamPosts)
{
    auto page = shownPage();
    EXPECT_TRUE(page->headerSpacer()->isVisible());
    EXPECT_FALSE(page->filterBar()->isVisible());
    // The container stays visible with both counts at zero; what is missing are the two pills
    // inside it, which are null and not merely hidden. Switching to the user's own assignments
    // hides the container itself, as later tests check.
    EXPECT_TRUE(page->urgencyPills()->isVisible());
    EXPECT_EQ(page->urgencyPills()->shownCounts(), UrgencyPills::Counts{});
    EXPECT_FALSE(page->urgencyPills()->overduePill());
    EXPECT_FALSE(page->urgencyPills()->duePill());
    ASSERT_TRUE(page->nothingYet()->isVisible());
    EXPECT_EQ(titleOf(page->nothingYet()), QStringLiteral("Noch kein Auftrag."));
    EXPECT_FALSE(page->modeView()->isVisible());
    EXPECT_EQ(page->noMatch(), nullptr);
    // The team posts' section (empty here, so it shows nothing itself).
    ASSERT_TRUE(page->myTeamPosts());
    EXPECT_TRUE(page->myTeamPosts()->parentWidget()->isVisible());
    EXPECT_FALSE(page->shotRequests()->isVisible());
    EXPECT_TRUE(page->rhythmLines()->isVisible());
    EXPECT_FALSE(page->unreadableLine()->isVisible());
    saveGrab(page.get(), QStringLiteral("assignments-page-nothing-yet"), QSize(1000, 600));

    // `mine` changes nothing about it while the scope is empty, even with
    // work of the user's in another scope.
    withTeam();
    service().setEntries({inAlpen(make(QStringLiteral("Meins im Team")))});
    page->setMine(true);
    EXPECT_TRUE(page->nothingYet()->isVisible());
    EXPECT_EQ(page->noMatch(), nullptr);
}

TEST_F(AssignmentsPageTest, AnEmptyProjectShowsTheEmptyModeViewTheNoMatchStateItsPostsAndTheShotRequests)
{
    withTeam();
    auto page = shownPage(alpen.id);
    EXPECT_EQ(page->project(), alpen.id);
    EXPECT_TRUE(page->headerSpacer()->isVisible());
    ASSERT_TRUE(page->projectStrip());
    EXPECT_TRUE(page->projectStrip()->isVisible());
    // A project never counts as having nothing yet here: the empty board stays in place and the
    // no-match state appears with it, even though no filter has been set.
    EXPECT_FALSE(page->nothingYet()->isVisible());
    ASSERT_TRUE(page->board());
    EXPECT_TRUE(page->board()->isVisible());
    EXPECT_TRUE(page->cards().isEmpty());
    EXPECT_EQ(titleOf(page->noMatch()), QStringLiteral("Kein Auftrag passt zum Filter."));
    EXPECT_EQ(page->noMatchButton()->text(), QStringLiteral("Filter zurücksetzen"));
    ASSERT_TRUE(page->projectPosts());
    EXPECT_FALSE(page->myTeamPosts());
    EXPECT_TRUE(page->shotRequests()->isVisible());
    EXPECT_FALSE(page->rhythmLines()->isVisible());
    saveGrab(page.get(), QStringLiteral("assignments-page-empty-project"), QSize(1000, 700));

    // A project whose connection is gone: no strip, the general posts.
    services->team->setConnections({});
    // The page was neither hidden nor shown again, and nothing waits before these checks. The
    // change of connections therefore has to rebuild the strip and swap the posts sections before
    // setConnections returns.
    EXPECT_FALSE(page->projectStrip());
    EXPECT_FALSE(page->projectPosts());
    EXPECT_TRUE(page->myTeamPosts());
}

TEST_F(AssignmentsPageTest, MineWithNothingOfTheUsersOffersAllAssignmentsWhichOnlySwitchesMineOff)
{
    service().setEntries({solo(make(QStringLiteral("Für Kai"), 3, QStringLiteral("kai@x.de")))});
    auto page = shownPage();
    kelvast::tasks::AssignmentFilter filter;
    // Blanks alone must count as no search. Otherwise the page would give the sentence about the
    // filter instead of the one about the user, and Kai's card would not come back once mine is
    // off. The blanks themselves are kept, as the comparison with filter after the click shows.
    filter.search = QStringLiteral("   ");
    page->setFilter(filter);
    page->setMine(true);
    EXPECT_FALSE(page->urgencyPills()->isVisible());
    EXPECT_TRUE(page->filterBar()->isVisible());
    EXPECT_EQ(titleOf(page->noMatch()), QStringLiteral("Kein offener Auftrag für dich."));
    ASSERT_TRUE(page->noMatchButton());
    EXPECT_EQ(page->noMatchButton()->text(), QStringLiteral("Alle Aufträge zeigen"));
    saveGrab(page.get(), QStringLiteral("assignments-page-nothing-mine"), QSize(1000, 600));

    QTest::mouseClick(page->noMatchButton(), Qt::LeftButton);
    EXPECT_FALSE(page->mine());
    // The click has to reach the stored setting and not just this page, because mine is shared
    // between pages through this key.
    EXPECT_EQ(defaults().boolean(AssignmentsPage::mineKey), false);
    EXPECT_EQ(page->filter(), filter);
    EXPECT_EQ(cardTitles(*page), QStringList{QStringLiteral("Für Kai")});
    EXPECT_EQ(page->noMatch(), nullptr);
    EXPECT_TRUE(page->urgencyPills()->isVisible());
}

TEST_F(AssignmentsPageTest, ResettingTheFilterAlsoSwitchesMineOffAndLeavesTheProject)
{
    withTeam();
    service().setEntries({inAlpen(make(QStringLiteral("Gipfel"), 3)), solo(make(QStringLiteral("Tal"), 4))});
    auto page = shownPage(alpen.id);
    page->setMine(true);
    page->searchField()->field()->setFocus();
    QTest::keyClicks(page->searchField()->field(), QStringLiteral("zzz"));
    EXPECT_EQ(page->filter().search, QStringLiteral("zzz"));
    // Mine and the search both apply here, and the sentence about the filter wins. That decides
    // what the button does: it resets everything, where the other sentence's button would only
    // switch mine off.
    EXPECT_EQ(titleOf(page->noMatch()), QStringLiteral("Kein Auftrag passt zum Filter."));

    QTest::mouseClick(page->noMatchButton(), Qt::LeftButton);
    EXPECT_FALSE(page->mine());
    EXPECT_TRUE(page->filter().isEmpty());
    EXPECT_EQ(page->project(), std::nullopt);
    // The text box holds its own copy of the search text, so it has to be emptied along with the
    // filter. Otherwise it would still read zzz above an unfiltered board.
    EXPECT_EQ(page->searchField()->text(), QString());
    // Without the project and with a team set up: the personal realm's board.
    EXPECT_EQ(cardTitles(*page), QStringList{QStringLiteral("Tal")});
}

TEST_F(AssignmentsPageTest, MineInsideAProjectShowsWorkOfAllScopesWhileTheHeaderFollowsTheProject)
{
    withTeam();
    service().setEntries({inAlpen(make(QStringLiteral("Für Kai"), 3, QStringLiteral("kai@x.de"))),
                          solo(make(QStringLiteral("Meins allein"), 4))});
    auto page = shownPage(alpen.id);
    EXPECT_EQ(cardTitles(*page), QStringList{QStringLiteral("Für Kai")});
    page->setMine(true);
    EXPECT_EQ(cardTitles(*page), QStringList{QStringLiteral("Meins allein")});
    // The two boards answer different questions. The cards now come from the user's work in all
    // scopes, while the filter bar and the shot requests still receive the project's board, so
    // Kai's assignment is in both although its card has gone.
    EXPECT_EQ(titlesOf(page->filterBar()->scopeBoard()), QStringList{QStringLiteral("Für Kai")});
    EXPECT_EQ(titlesOf(page->shotRequests()->board()), QStringList{QStringLiteral("Für Kai")});
    EXPECT_TRUE(page->filterBar()->mine());
    EXPECT_EQ(page->filterBar()->project(), alpen.id);
    EXPECT_FALSE(page->urgencyPills()->isVisible());
}

TEST_F(AssignmentsPageTest, TheInboxShowsForRejectedDraftsOrABrandMessageFolded)
{
    bindBrands();
    auto page = shownPage();
    // Unfolded but with nothing in it: no inbox.
    page->setInboxOpen(true);
    // Opening the inbox is merely a wish that the page remembers. It takes effect once there is
    // something to show, which is why the draft added next brings the inbox up without another
    // call.
    EXPECT_FALSE(page->showsInbox());
    EXPECT_FALSE(page->draftInbox()->isVisible());

    // An open draft while unfolded.
    const ContentDraft waiting = addDraft(QStringLiteral("Wartet"));
    // Two things are awaited: the page's decision, showsInbox, and the visibility of the widget
    // that follows from it. The brand service having finished does not yet mean that the page has
    // caught up.
    ASSERT_TRUE(waitFor([&] { return page->showsInbox() && page->draftInbox()->isVisible(); }));
    EXPECT_TRUE(page->draftInbox()->showsOpen());

    // Folded: gone, until a draft is rejected.
    page->setInboxOpen(false);
    EXPECT_FALSE(page->showsInbox());
    ASSERT_EQ(futureError(model->brands().reject(waiting.id)), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return page->showsInbox() && page->draftInbox()->isVisible(); }));
    // The rejected draft forces the inbox to appear but leaves the user's choice alone, so it
    // shows without its open drafts.
    EXPECT_FALSE(page->draftInbox()->showsOpen());
}

TEST_F(AssignmentsPageTest, TheInboxOfABrandMessageAloneIsShownFolded)
{
    bindBrands();
    auto page = shownPage();
    EXPECT_FALSE(page->showsInbox());
    // No draft exists in this test, so the message is the sole reason for the inbox. The checks
    // come straight after the call, which means the page has to follow the message without a turn
    // of the event loop.
    model->brands().setMessage(QStringLiteral("Entwurf abgelehnt."));
    EXPECT_TRUE(page->showsInbox());
    EXPECT_FALSE(page->draftInbox()->showsOpen());
    model->brands().setMessage(std::nullopt);
    EXPECT_FALSE(page->showsInbox());
}

TEST_F(AssignmentsPageTest, ARefusedStatusChangeStaysReadableOnThePageAfterTheToastHasGone)
{
    service().setLibrary(library);
    // Setting the library finishes later. Creating an assignment in the solo scope needs its root
    // folder, so the test waits until the service knows it.
    ASSERT_TRUE(waitFor([&] { return service().soloRoot().has_value(); }));
    Assignment posted = make(QStringLiteral("Gipfelreel"));
    posted.status = AssignmentStatus::posted;
    ASSERT_EQ(futureError(service().create(posted, AssignmentScope::solo())), std::nullopt);
    auto page = shownPage();
    // Narrow, so the sentence has to fit the page rather than widen it.
    page->resize(520, 700);
    // The sentence names both states, the current one and the one asked for. The toast and the
    // line on the page are compared with this same text, so the two cannot drift apart.
    const QString reason = QStringLiteral("Von „Gepostet“ geht es nicht direkt zu „Geplant“.");

    // The status rows' action, refused by the flow.
    EXPECT_EQ(futureError(model->setStatus(AssignmentStatus::planned, posted.id)), std::nullopt);
    ASSERT_TRUE(model->windowState().toast());
    EXPECT_EQ(model->windowState().toast()->text, reason);
    // The toast goes; the page still says why.
    model->windowState().setToast(std::nullopt);
    // A label can be visible before the layout has given it a size, so the wait below also asks
    // for a width and a height above zero. The second wait checks the right edge in page
    // coordinates and the height needed for the wrapped text.
    QLabel* line = page->messageLine();
    KELVAST_WAIT_TRUE(line->isVisible() && line->width() > 0 && line->height() > 0 && line->text() == reason);
    // Whole on the page: within its width, as high as its wrapped lines.
    KELVAST_WAIT_TRUE(line->mapTo(page.get(), QPoint(line->width(), 0)).x() <= page->width()
                      && line->height() >= line->heightForWidth(line->width()));
    EXPECT_LE(page->width(), 520);
    // The future of setStatus ended without an error although the change was refused; the refusal
    // travels through the toast and the message instead. This check proves that the assignment
    // itself was left as it was.
    EXPECT_EQ(service().entry(posted.id)->assignment.status, AssignmentStatus::posted);
    saveGrab(page.get(), QStringLiteral("assignments-page-refused-status"), QSize(520, 700));
}

TEST_F(AssignmentsPageTest, TheServicesMessageAndItsUnreadableFilesHaveLinesOfTheirOwn)
{
    service().setLibrary(library);
    ASSERT_TRUE(waitFor([&] { return service().soloRoot().has_value(); }));
    // A first load without problems is the baseline. A problem reported later can then come only
    // from the file written below.
    ASSERT_EQ(futureError(service().reloadAll()), std::nullopt);
    EXPECT_TRUE(service().problems().isEmpty());
    // A file that turns up later is read when the page is shown: the team
    // connections, then every scope again.
    QDir().mkpath(AssignmentService::soloRootFor(library));
    QFile damaged(AssignmentService::soloRootFor(library) + QStringLiteral("/kaputt.json"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("{ nicht json");
    // Closing writes the buffered bytes to disk. Without it the page's read could find an empty or
    // partial file.
    damaged.close();
    // Nothing in the test asks for a reload after the file was written. Showing the page has to
    // trigger it, and the result arrives later, hence the wait.
    auto page = shownPage();
    ASSERT_TRUE(waitFor([&] { return page->unreadableLine()->isVisible(); }));
    EXPECT_EQ(page->unreadableLine()->text(),
              QStringLiteral("Nicht lesbar und übersprungen: ein Auftrag in „") + damaged.fileName()
                  + QStringLiteral("“"));
    EXPECT_TRUE(nearColour(labelColour(page->unreadableLine()), Palette::alert()));
    // The unreadable file hides nothing else: the page is still there.
    EXPECT_TRUE(page->nothingYet()->isVisible());
    // Its line stands above the content, never below a long board.
    EXPECT_TRUE(waitFor([&] {
        // Before the first layout pass the line has no height and its position means nothing, so
        // that is ruled out first. geometry() is relative to the parent widget, so the comparison
        // holds only while the line and the empty state share one parent.
        return page->unreadableLine()->height() > 0
            && page->unreadableLine()->geometry().bottom() < page->nothingYet()->geometry().top();
    }));

    service().setMessage(QStringLiteral("Auftrag gespeichert."));
    EXPECT_TRUE(page->messageLine()->isVisible());
    EXPECT_EQ(page->messageLine()->text(), QStringLiteral("Auftrag gespeichert."));
    service().setMessage(std::nullopt);
    EXPECT_FALSE(page->messageLine()->isVisible());

    // A page that goes while its refresh runs drops its part of it; the
    // next show of the other page reads the scopes again.
    QFile::remove(damaged.fileName());
    auto gone = shownPage();
    // Destroys the page straight after it was shown, while its refresh may still be under way. The
    // results must then not be delivered to the destroyed page.
    gone.reset();
    // Calling show on a page that is already visible sends no show event, so it has to be hidden
    // first for the scopes to be read again.
    page->hide();
    page->show();
    ASSERT_TRUE(waitFor([&] { return !page->unreadableLine()->isVisible(); }));
}

// --- Settings and entry context -----------------------------------------------------------

TEST_F(AssignmentsPageTest, UnknownStoredModeAndGroupingReadAsBoardAndNoneAndStayUntilTheUserChooses)
{
    defaults().setString(AssignmentsPage::modeKey, QStringLiteral("tabelle"));
    defaults().setString(AssignmentsPage::groupingKey, QStringLiteral("Nach Person"));
    AssignmentsPage page(model->contentPlanFaces(), std::nullopt);
    EXPECT_EQ(page.mode(), AssignmentViewMode::board);
    EXPECT_EQ(page.grouping(), AssignmentGrouping::none);
    EXPECT_TRUE(page.board());
    // The fallback exists in memory alone. Writing it back would destroy a value that the user
    // never changed, so both raw texts must still be stored after the page has been built.
    EXPECT_EQ(defaults().string(AssignmentsPage::modeKey), QStringLiteral("tabelle"));
    EXPECT_EQ(defaults().string(AssignmentsPage::groupingKey), QStringLiteral("Nach Person"));

    page.setGrouping(AssignmentGrouping::person);
    EXPECT_EQ(defaults().string(AssignmentsPage::groupingKey), QStringLiteral("person"));
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(AssignmentsPage::modeKey));
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(AssignmentsPage::groupingKey));

    // The stored texts of the modes.
    for (const AssignmentViewMode mode : allAssignmentViewModes)
        EXPECT_EQ(assignmentViewModeFromString(toString(mode)), mode);
    // The title shown to the user is not a stored text. Accepting it would hide a mix-up between
    // title and toString, whose values have to survive the round trip above.
    EXPECT_EQ(assignmentViewModeFromString(QStringLiteral("Board")), std::nullopt);
    EXPECT_EQ(title(AssignmentViewMode::list), QStringLiteral("Liste"));
}

TEST_F(AssignmentsPageTest, TwoPagesSwitchModeGroupingAndMineTogether)
{
    service().setEntries({solo(make(QStringLiteral("Eins"), 3)), solo(make(QStringLiteral("Zwei"), 4))});
    AssignmentsPage first(model->contentPlanFaces(), std::nullopt);
    AssignmentsPage second(model->contentPlanFaces(), std::nullopt);
    first.setMode(AssignmentViewMode::list);
    EXPECT_EQ(defaults().string(AssignmentsPage::modeKey), QStringLiteral("list"));
    // Neither page has been shown, and they do not know each other. The second one follows because
    // it watches the stored setting, and it has to replace its view at once, as the list view
    // checked next shows.
    EXPECT_EQ(second.mode(), AssignmentViewMode::list);
    ASSERT_TRUE(second.listView());
    EXPECT_EQ(second.listView()->rowTitles(), (QStringList{QStringLiteral("Eins"), QStringLiteral("Zwei")}));
    ASSERT_EQ(second.listView()->sections().size(), 1);
    EXPECT_EQ(second.listView()->sections().first().title, QStringLiteral("Geplant"));
    // The switch counts its segments from zero in the order Board, Liste, Kalender, so the list is
    // 1.
    EXPECT_EQ(second.modeSwitch()->selection(), 1);
    second.setGrouping(AssignmentGrouping::work);
    EXPECT_EQ(first.grouping(), AssignmentGrouping::work);
    EXPECT_EQ(first.groupingMenu()->grouping(), AssignmentGrouping::work);
    // The "tasks" link sets the shared setting directly.
    defaults().setBool(AssignmentsPage::mineKey, true);
    EXPECT_TRUE(first.mine());
    EXPECT_TRUE(second.mine());
}

TEST_F(AssignmentsPageTest, TheAdventureLeftForThePageIsTakenOnceAndTheInitialProjectOnEveryShow)
{
    withTeam();
    service().setOpenWithAdventure(QStringLiteral("Reisen/Norwegen"));
    AssignmentsPage page(model->contentPlanFaces(), alpen.id);
    page.resize(1000, 700);
    // Building the page must not take the adventure yet. It is taken when the page is shown, and
    // the service's copy is cleared in the same step so that a later show does not apply it again.
    EXPECT_EQ(page.filter().adventureID, std::nullopt);
    page.show();
    EXPECT_EQ(page.filter().adventureID, QStringLiteral("Reisen/Norwegen"));
    EXPECT_EQ(service().openWithAdventure(), std::nullopt);
    EXPECT_EQ(page.project(), alpen.id);

    // Both values are cleared by hand so that the second show tells them apart: the adventure
    // stays away because it was used up, while the project given to the constructor comes back.
    page.setFilter({});
    page.setProject(std::nullopt);
    page.hide();
    page.show();
    EXPECT_EQ(page.filter().adventureID, std::nullopt);
    EXPECT_EQ(page.project(), alpen.id);
}

TEST_F(AssignmentsPageTest, ANewAssignmentTakesOnlyTheFiltersAdventure)
{
    withTeam();
    auto page = shownPage(alpen.id);
    kelvast::tasks::AssignmentFilter filter;
    filter.adventureID = QStringLiteral("Reisen/Island");
    filter.format = AssignmentFormat::carousel;
    filter.search = QStringLiteral("Wal");
    page->setFilter(filter);
    QTest::mouseClick(page->newAssignmentButton(), Qt::LeftButton);
    ASSERT_TRUE(service().draft());
    // A copy, because starting another assignment further down replaces the service's draft. A
    // reference would make the comparison of the two ids meaningless.
    const AssignmentDraft draft = *service().draft();
    EXPECT_FALSE(draft.id.isNull());
    EXPECT_EQ(draft.adventureID, QStringLiteral("Reisen/Island"));
    EXPECT_EQ(draft.projectID, std::nullopt);
    EXPECT_EQ(draft.format, std::nullopt);
    EXPECT_TRUE(draft.material.isEmpty());

    page->setFilter({});
    page->startNewAssignment();
    ASSERT_TRUE(service().draft());
    EXPECT_NE(service().draft()->id, draft.id);
    EXPECT_EQ(service().draft()->adventureID, std::nullopt);
}

TEST_F(AssignmentsPageTest, TheNewAssignmentButtonNamesItsShortcutAsThisSystemWritesIt)
{
    AssignmentsPage page(model->contentPlanFaces(), std::nullopt);
    const QString keys = KeyCommands::newAssignment().keys.toString(QKeySequence::NativeText);
    // The expected text is built from the same key sequence, so an unset shortcut would let the
    // test pass with empty brackets. This check rules that out.
    EXPECT_FALSE(keys.isEmpty());
    EXPECT_EQ(page.newAssignmentButton()->toolTip(), QStringLiteral("Neuer Auftrag (") + keys + QStringLiteral(")"));
    EXPECT_EQ(page.newAssignmentButton()->text(), QStringLiteral("Neuer Auftrag"));
}

// --- Mode switch and page bar ------------------------------------------------------------

TEST_F(AssignmentsPageTest, TheModeSwitchReplacesTheViewAndCalendarModeSwapsTheGroupingMenuForTheWeek)
{
    service().setEntries({solo(make(QStringLiteral("Eins"), 3))});
    auto page = shownPage();
    EXPECT_EQ(page->modeSwitch()->accessibleName(), QStringLiteral("Ansicht"));
    EXPECT_EQ(page->modeSwitch()->labels(),
              (QStringList{QStringLiteral("Board"), QStringLiteral("Liste"), QStringLiteral("Kalender")}));
    page->setGrouping(AssignmentGrouping::person);
    // isHidden tells whether the widget itself was hidden, whatever the state of its parents. The
    // menu and the week navigator have to swap exactly, with one of them shown in each mode.
    EXPECT_FALSE(page->groupingMenu()->isHidden());
    EXPECT_TRUE(page->calendarNavigator()->isHidden());

    // Sends the signal that the switch would send for its third segment. Index 2 is the calendar,
    // 0 the board and 1 the list.
    emit page->modeSwitch()->selectionRequested(2);
    EXPECT_EQ(page->mode(), AssignmentViewMode::calendar);
    ASSERT_TRUE(page->calendarView());
    EXPECT_FALSE(page->board());
    EXPECT_TRUE(page->groupingMenu()->isHidden());
    EXPECT_FALSE(page->calendarNavigator()->isHidden());
    EXPECT_EQ(page->modeViewRise(), 6);
    QTest::mouseClick(page->calendarNavigator()->laterButton(), Qt::LeftButton);
    // The page keeps the offset and passes it to the calendar view. It therefore outlives the view
    // and is still 1 after the return to the board.
    EXPECT_EQ(page->weekOffset(), 1);
    EXPECT_EQ(page->calendarView()->weekOffset(), 1);

    emit page->modeSwitch()->selectionRequested(0);
    ASSERT_TRUE(page->board());
    // The grouping chosen before the calendar has to reach the newly built board, although its
    // menu was hidden in between.
    EXPECT_EQ(page->board()->grouping(), AssignmentGrouping::person);
    EXPECT_EQ(page->grouping(), AssignmentGrouping::person);
    EXPECT_FALSE(page->groupingMenu()->isHidden());
    EXPECT_TRUE(page->calendarNavigator()->isHidden());
    EXPECT_EQ(page->weekOffset(), 1);

    // Under reduce motion the new view only fades.
    Motionless reduced(true);
    emit page->modeSwitch()->selectionRequested(1);
    ASSERT_TRUE(page->listView());
    EXPECT_EQ(page->modeViewRise(), 0);
}

TEST_F(AssignmentsPageTest, TypingFiltersAtOnceAndTheGroupingMenuRegroupsTheBoard)
{
    service().setEntries({solo(make(QStringLiteral("Gipfelkreuz"), 3)), solo(make(QStringLiteral("Talblick"), 4))});
    auto page = shownPage();
    EXPECT_EQ(cardTitles(*page), (QStringList{QStringLiteral("Gipfelkreuz"), QStringLiteral("Talblick")}));
    page->searchField()->field()->setFocus();
    QTest::keyClicks(page->searchField()->field(), QStringLiteral("KREUZ"));
    // The search ignores case, so KREUZ finds Gipfelkreuz. The check follows the last key without
    // a wait, so a delay between typing and filtering would break it.
    EXPECT_EQ(cardTitles(*page), QStringList{QStringLiteral("Gipfelkreuz")});

    QMenu* menu = page->groupingMenu()->menu();
    QAction* person = nullptr;
    // The entry is found by the grouping attached to it, not by its text or position, so renaming
    // or reordering the menu does not affect this test.
    for (QAction* action : menu->actions())
        if (GroupingMenu::groupingOf(action) == AssignmentGrouping::person)
            person = action;
    ASSERT_TRUE(person);
    person->trigger();
    EXPECT_EQ(page->grouping(), AssignmentGrouping::person);
    EXPECT_EQ(page->board()->grouping(), AssignmentGrouping::person);
}

// --- The controls --------------------------------------------------------------------------

TEST_F(AssignmentsPageTest, TheSearchBoxWidensWithFocusOrTextAndClearsWithItsButton)
{
    QWidget window;
    auto* field = new AssignmentSearchField(&window);
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    window.resize(400, 100);
    window.show();
    // Keyboard focus is only given within the active window, and the box reacts to focus. The
    // second line edit exists to take the focus away again later.
    QApplication::setActiveWindow(&window);
    QSignalSpy edited(field, &AssignmentSearchField::textEdited);
    EXPECT_EQ(field->fieldWidth(), AssignmentSearchField::narrowWidth);
    EXPECT_FALSE(field->clearButton()->isVisibleTo(field));
    EXPECT_EQ(field->field()->placeholderText(), QStringLiteral("Suchen"));
    EXPECT_EQ(field->field()->accessibleName(), QStringLiteral("Aufträge suchen"));
    EXPECT_EQ(field->clearButton()->accessibleName(), QStringLiteral("Suche leeren"));

    field->field()->setFocus();
    // The width and the border are animated, so the test waits until each has reached its exact
    // end value.
    ASSERT_TRUE(waitFor([&] { return field->fieldWidth() == AssignmentSearchField::wideWidth; }));
    ASSERT_TRUE(waitFor([&] { return field->borderShown() == 1.0; }));
    saveGrab(field, QStringLiteral("assignments-search-focused"));
    QTest::keyClicks(field->field(), QStringLiteral("a"));
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.last().at(0).toString(), QStringLiteral("a"));
    EXPECT_TRUE(field->clearButton()->isVisibleTo(field));
    other->setFocus();
    ASSERT_TRUE(waitFor([&] { return field->borderShown() == 0.0; }));
    // The border follows focus alone, while the width follows focus or text. With one letter left
    // in the box, losing the focus removes the border but keeps the box wide.
    EXPECT_EQ(field->fieldWidth(), AssignmentSearchField::wideWidth);

    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(field->text(), QString());
    // A QLineEdit does not report textEdited when it is cleared by code, so the box has to send
    // its own signal for the button. Without it the page would go on filtering by the old text.
    EXPECT_EQ(edited.last().at(0).toString(), QString());
    EXPECT_FALSE(field->clearButton()->isVisibleTo(field));
    ASSERT_TRUE(waitFor([&] { return field->fieldWidth() == AssignmentSearchField::narrowWidth; }));
}

TEST_F(AssignmentsPageTest, TheGroupingMenuReadsGruppierenInGreyUntilAGroupingIsChosen)
{
    GroupingMenu menu(AssignmentGrouping::none);
    EXPECT_EQ(menu.title(), QStringLiteral("Gruppieren"));
    EXPECT_EQ(menu.titleColour(), Palette::inkMuted());
    EXPECT_EQ(menu.toolTip(), QStringLiteral("Gruppieren"));
    QStringList entries;
    QStringList checked;
    for (const QAction* action : menu.menu()->actions()) {
        entries.append(action->text());
        if (GroupingMenu::isChecked(action))
            checked.append(action->text());
    }
    EXPECT_EQ(entries, (QStringList{"Ohne Gruppen", "Nach Art", "Nach Format", "Nach Abenteuer", "Nach Person"}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Ohne Gruppen")});
    saveGrab(&menu, QStringLiteral("assignments-grouping-none"));

    QSignalSpy requested(&menu, &GroupingMenu::groupingRequested);
    // The last entry is Nach Person. Triggering it sends a request; the test then plays the owner
    // and calls setGrouping, and the title, its colour and the check mark are examined after that
    // call.
    menu.menu()->actions().last()->trigger();
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.last().at(0).value<AssignmentGrouping>(), AssignmentGrouping::person);
    menu.setGrouping(AssignmentGrouping::person);
    EXPECT_EQ(menu.title(), QStringLiteral("Nach Person"));
    EXPECT_EQ(menu.titleColour(), Palette::ink());
    EXPECT_TRUE(GroupingMenu::isChecked(menu.menu()->actions().last()));
    EXPECT_FALSE(GroupingMenu::isChecked(menu.menu()->actions().first()));
    saveGrab(&menu, QStringLiteral("assignments-grouping-person"));
}

TEST_F(AssignmentsPageTest, UrgencyCountsInBerlinTime)
{
    const kelvast::Calendar berlin = *kelvast::Calendar::create(QStringLiteral("Europe/Berlin"));
    const QTimeZone zone(QByteArrayLiteral("Europe/Berlin"));
    // Wednesday, 30 December 2026, 15:00 in Berlin.
    const QDateTime now(QDate(2026, 12, 30), QTime(15, 0), zone);
    const auto at = [&](int day, int hour) { return QDateTime(QDate(2026, 12, day), QTime(hour, 0), zone); };
    struct Case {
        const char* name;
        AssignmentStatus status;
        QDateTime due;
        bool archived;
        UrgencyPills::Counts expected;
    };
    // The expected counts are overdue first, then due this week. The time of day matters: at
    // 15:00, something due at 9:00 the same day is overdue and something due at 18:00 is still to
    // come. Ready to post, posted and archived assignments count in neither.
    const QList<Case> cases{
        {"yesterday, planned", AssignmentStatus::planned, at(29, 10), false, {1, 0}},
        {"earlier today", AssignmentStatus::inProgress, at(30, 9), false, {1, 0}},
        {"later today", AssignmentStatus::planned, at(30, 18), false, {0, 1}},
        {"later this week", AssignmentStatus::idea, QDateTime(QDate(2027, 1, 3), QTime(20, 0), zone), false, {0, 1}},
        {"next week", AssignmentStatus::planned, QDateTime(QDate(2027, 1, 4), QTime(9, 0), zone), false, {0, 0}},
        {"ready to post, past due", AssignmentStatus::readyToPost, at(29, 10), false, {0, 0}},
        {"posted, past due", AssignmentStatus::posted, at(29, 10), false, {0, 0}},
        {"archived, past due", AssignmentStatus::planned, at(29, 10), true, {0, 0}},
    };
    // Each case gets a board with a single assignment, so a wrong count can be traced to one rule.
    // The name is printed with the failure.
    for (const Case& c : cases) {
        Assignment a(QUuid::createUuid(), QString::fromUtf8(c.name), AssignmentFormat::reel, at(1, 9));
        a.status = c.status;
        a.due = c.due;
        a.archived = c.archived;
        EXPECT_EQ(UrgencyPills::counts(AssignmentBoard({a}, {}, false), now, berlin), c.expected) << c.name;
    }
    EXPECT_EQ(UrgencyPills::overdueText(1234), QStringLiteral("1.234 überfällig"));
    EXPECT_EQ(UrgencyPills::dueText(2), QStringLiteral("2 diese Woche"));

    // One overdue and two due later: both pills, in that order.
    QList<Assignment> three;
    // Against the fixed Wednesday, 29 December is overdue, while 31 December and 2 January fall in
    // the same week, which gives 1 and 2.
    for (const QDateTime& due : {at(29, 10), at(31, 10), QDateTime(QDate(2027, 1, 2), QTime(10, 0), zone)}) {
        Assignment a(QUuid::createUuid(), QStringLiteral("A"), AssignmentFormat::reel, at(1, 9));
        a.status = AssignmentStatus::planned;
        a.due = due;
        three.append(a);
    }
    // The clock and the calendar are passed in, so the result does not depend on the day the test
    // runs. The lambda refers to now, which is declared earlier and therefore outlives the pills.
    UrgencyPills pills(
        nullptr, [&] { return now; }, berlin);
    pills.setBoard(AssignmentBoard(three, {}, false));
    ASSERT_TRUE(pills.overduePill());
    ASSERT_TRUE(pills.duePill());
    EXPECT_EQ(pills.overduePill()->text(), QStringLiteral("1 überfällig"));
    EXPECT_EQ(pills.overduePill()->style(), StatusPill::Style::alert);
    EXPECT_EQ(pills.duePill()->text(), QStringLiteral("2 diese Woche"));
    EXPECT_EQ(pills.duePill()->style(), StatusPill::Style::neutral);
    EXPECT_LT(pills.layout()->indexOf(pills.overduePill()), pills.layout()->indexOf(pills.duePill()));
    saveGrab(&pills, QStringLiteral("assignments-urgency-pills"));
    // An empty board removes the pills altogether. Pointers fetched before a new board is set
    // should not be kept; the test asks for them again.
    pills.setBoard({});
    EXPECT_FALSE(pills.overduePill());
    EXPECT_FALSE(pills.duePill());
}

TEST_F(AssignmentsPageTest, TheBoardOpenedByItsShortcutTakesTheKeysOnItsFirstCard)
{
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    service().setLibrary(library);
    ASSERT_TRUE(waitFor([&] { return service().soloRoot().has_value(); }));
    Assignment summit = make(QStringLiteral("Gipfel"), 3);
    Assignment valley = make(QStringLiteral("Tal"), 4);
    // The two assignments need different states to stand in different columns. Otherwise the Right
    // key would have no neighbouring card to go to.
    valley.status = AssignmentStatus::inProgress;
    for (const Assignment& each : {summit, valley})
        ASSERT_EQ(futureError(service().create(each, AssignmentScope::solo())), std::nullopt);
    MainWindow window(model.get());
    window.resize(1300, 850);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(waitFor([] { return QApplication::focusWidget() != nullptr; }));
    // The board must not have the focus yet, or the shortcut would prove nothing. The wait before
    // it guarantees that some widget has the focus, which press needs for its first key.
    ASSERT_EQ(qobject_cast<AssignmentBoardView*>(QApplication::focusWidget()), nullptr);
    // The target is looked up at each key press, so the keys follow the focus as a real keyboard
    // would, even when the focus has moved to another widget in between.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    };

    // The shortcut from wherever the focus is: the board has it, on its
    // first card.
    press(Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    AssignmentBoardView* board = nullptr;
    // The board may not exist until the shortcut has been handled, so it is searched for again at
    // each turn of the wait and has to be visible and focused as well.
    ASSERT_TRUE(waitFor([&] {
        board = window.findChild<AssignmentBoardView*>();
        return board && board->isVisible() && board->hasFocus();
    }));
    EXPECT_EQ(board->shownFocus(), summit.id);

    // Right to the next column's card, Ctrl+Right moves it on, Ctrl+Backspace
    // archives it.
    press(Qt::Key_Right);
    ASSERT_TRUE(waitFor([&] { return board->shownFocus() == valley.id; }));
    press(Qt::Key_Right, Qt::ControlModifier);
    // The step to the right takes the card from in progress to ready to post. The entry is tested
    // before it is read, because the lookup can come back empty.
    ASSERT_TRUE(waitFor([&] {
        return service().entry(valley.id)
            && service().entry(valley.id)->assignment.status == AssignmentStatus::readyToPost;
    }));
    // The board is fetched afresh because the change of status may have rebuilt the view. Focus
    // has to stay on the moved card, or the archive key would hit a different one.
    board = window.findChild<AssignmentBoardView*>();
    ASSERT_TRUE(waitFor([&] { return board && board->hasFocus() && board->shownFocus() == valley.id; }));
    press(Qt::Key_Backspace, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return service().entry(valley.id) && service().entry(valley.id)->assignment.archived; }));
    // The first card must be untouched, which shows that the keys acted on the focused card alone.
    EXPECT_EQ(service().entry(summit.id)->assignment.status, AssignmentStatus::planned);
}

TEST_F(AssignmentsPageTest, TheBoardStatePicture)
{
    withTeam();
    bindBrands();
    Assignment late = make(QStringLiteral("Gipfelkreuz"), 1);
    // This page uses the real clock, so the dates are set relative to today. One day back is
    // overdue whenever the test runs, and thirty days ahead lies beyond the current week.
    late.due = QDateTime::currentDateTimeUtc().addDays(-1);
    Assignment later = make(QStringLiteral("Talblick"));
    later.due = QDateTime::currentDateTimeUtc().addDays(30);
    service().setEntries({solo(late), solo(later), inAlpen(make(QStringLiteral("Hütte"), 5))});
    const ContentDraft gone = addDraft(QStringLiteral("Abgelehnt"));
    ASSERT_EQ(futureError(model->brands().reject(gone.id)), std::nullopt);
    auto page = shownPage();
    // The inbox becomes visible at the start of its unfolding. The end is recognised below by its
    // maximum height returning to QWIDGETSIZE_MAX, Qt's value for no limit; a picture taken
    // earlier would show it half open.
    ASSERT_TRUE(waitFor([&] { return page->draftInbox()->isVisible(); }));
    // The picture once the inbox has unfolded.
    ASSERT_TRUE(waitFor([&] { return page->draftInbox()->maximumHeight() == QWIDGETSIZE_MAX; }));
    EXPECT_TRUE(page->filterBar()->isVisible());
    EXPECT_EQ(page->urgencyPills()->shownCounts().overdue, 1);
    // Three assignments are set, but the one in the team scope does not belong on the personal
    // board, so two cards remain.
    EXPECT_EQ(cardTitles(*page).size(), 2);
    saveGrab(page.get(), QStringLiteral("assignments-page-board"), QSize(1200, 900));
}

} // namespace quorvel::testing
