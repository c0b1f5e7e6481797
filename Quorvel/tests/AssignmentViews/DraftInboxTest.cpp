// The drafts inbox of the assignments page on a real brand service over a
// temporary library: the inbox with its rows and notice, the bar item, the
// new-draft form, and the page that hosts them.

#include "Quorvel/AssignmentPages/AssignmentsPage.h"
#include "Quorvel/AssignmentViews/List/DraftInboxView.h"
#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include "core/Json.h"
#include "core/UsageMode.h"
#include "platform/DefaultsKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

namespace quorvel::testing {

namespace detail_draftinboxtest {

using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::ContentDraft;
using kelvast::tasks::DraftOrigin;
using kelvast::tasks::Platform;

// Drafts in this file take their dates from this fixed moment rather than the clock, so sort order
// depends on the minute a test passes in.
const QDateTime inboxStart = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

// The minute becomes the created date: minute 5 is 300 seconds after inboxStart. A call makes a
// fresh id, so two calls with equal arguments are two different drafts, and a test that needs the
// id later must keep the returned object.
ContentDraft inboxDraft(const QString& title, int minute, AssignmentFormat format = AssignmentFormat::reel)
{
    return ContentDraft(QUuid::createUuid(), title, format, inboxStart.addSecs(60 * minute));
}

// The created date stays at minute 0 whatever is passed, so several rejected drafts can be told
// apart by their decision date but not by their age.
ContentDraft rejectedDraft(const QString& title, std::optional<int> decidedMinute)
{
    ContentDraft draft = inboxDraft(title, 0);
    // With no minute given, 0 is just a filler to get the draft into the rejected state; the date
    // is erased again below.
    draft.reject(inboxStart.addSecs(60 * decidedMinute.value_or(0)));
    if (decidedMinute)
        return draft;
    // reject() takes a date, so a rejected draft without one is made by way of its stored form:
    // encode, drop the "decided" key, read it back.
    kelvast::Json json = kelvast::Json::parse(draft.encode().toStdString());
    json.erase("decided");
    return ContentDraft::read(json);
}

// Keeps the order of the rows, so comparing with a list of titles checks the sorting as well as
// the content.
QStringList titlesOf(const QList<DraftRow*>& rows)
{
    QStringList titles;
    for (const DraftRow* row : rows)
        titles.append(row->draft().title);
    return titles;
}

// A widget without an opacity effect reads as 1.0. Waiting for 1.0 therefore also succeeds where
// nothing was ever faded, while 0.0 or 0.8 can come only from a real effect.
double effectOpacity(const QWidget* widget)
{
    const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

/// Animations end at once, so what a test reads is where they go.
struct NoMotion {
    // The switch is global to the process, so the object has to live as long as the widgets under
    // test; the tests declare it first, which destroys it after the view.
    NoMotion() { ReduceMotion::setOn(true); }
    // Sets the switch to off instead of back to its earlier value. With two nested objects, the
    // end of the inner one would bring motion back for the outer one.
    ~NoMotion() { ReduceMotion::setOn(false); }
};

} // namespace detail_draftinboxtest

using namespace detail_draftinboxtest;

// --- Inbox -------------------------------------------------------------------------

class DraftInboxTest : public SidebarModelTest {
protected:
    // The base class goes first because the rest builds on its fixture. The folder is created on
    // disk but not bound to a service here; bind() does that, which leaves a test free to run
    // without a library.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        registerTestFonts();
        library = tempPath(QStringLiteral("Bibliothek"));
        QDir().mkpath(library);
    }
    void TearDown() override
    {
        // Delivers queued events while the model still exists, before the base class takes the
        // fixture down.
        QCoreApplication::processEvents();
        SidebarModelTest::TearDown();
    }
    BrandService& brands() { return model->brands(); }
    /// Binds the brand service (and, when asked, the library store and the
    /// assignment service) to the library.
    void bind(bool libraryChosen = true)
    {
        if (libraryChosen) {
            services->library->setFolder(library);
            model->assignments().setLibrary(library);
        }
        // The folder must be set before reload(), which reads from it. Drafts and brands are added
        // after this.
        brands().useLibrary(library);
        // A failed ASSERT returns from bind() alone; the calling test is marked as failed but
        // carries on with its next line.
        ASSERT_EQ(futureError(brands().reload()), std::nullopt);
    }
    // Hands back the draft that was passed in, not the service's copy. Later changes such as a
    // rejection do not reach it; for the current state ask brands().draft(id). The check is an
    // EXPECT because ASSERT needs a function returning void.
    ContentDraft added(const ContentDraft& draft)
    {
        EXPECT_EQ(futureError(brands().addDrafts({draft})), std::nullopt);
        return draft;
    }
    BrandProfile brand(const QString& name)
    {
        QFuture<std::optional<BrandProfile>> made = brands().createBrand(name);
        EXPECT_EQ(futureError(made), std::nullopt);
        // value() throws if the service made no profile. The EXPECT above does not stop the
        // function, so that case ends the test here.
        return made.result().value();
    }

    QString library;
};

// Alpha and Zeta share minute 5, so their order comes from the title, descending; Neu at minute 9
// is ahead of both. The rejected three share one created date and sort by decision: minute 7,
// minute 1, then the one without a date.
TEST_F(DraftInboxTest, OpenRowsAreNewestFirstWithTitlesDescendingAndRejectedOnesLastWithoutADate)
{
    bind();
    added(inboxDraft(QStringLiteral("Alpha"), 5));
    added(inboxDraft(QStringLiteral("Zeta"), 5));
    added(inboxDraft(QStringLiteral("Neu"), 9));
    added(rejectedDraft(QStringLiteral("Ohne Datum"), std::nullopt));
    added(rejectedDraft(QStringLiteral("Früh"), 1));
    added(rejectedDraft(QStringLiteral("Spät"), 7));

    DraftInboxView view(model->contentPlanFaces(), true);
    EXPECT_EQ(titlesOf(view.openRows()),
              (QStringList{QStringLiteral("Neu"), QStringLiteral("Zeta"), QStringLiteral("Alpha")}));
    // Rejected rows exist only while their list is unfolded, so the result is empty here although
    // three rejected drafts are stored.
    EXPECT_TRUE(view.rejectedRows().isEmpty());
    view.toggleRejected();
    EXPECT_EQ(titlesOf(view.rejectedRows()),
              (QStringList{QStringLiteral("Spät"), QStringLiteral("Früh"), QStringLiteral("Ohne Datum")}));
    for (DraftRow* row : view.rejectedRows()) {
        ASSERT_TRUE(row->restoreButton());
        EXPECT_EQ(row->restoreButton()->text(), QStringLiteral("Zurückholen"));
        // A rejected row has no origin label at all, not a hidden one, so code that handles both
        // kinds of row must allow for null.
        EXPECT_EQ(row->originLabel(), nullptr);
    }
}

TEST_F(DraftInboxTest, TheRejectedToggleCountsAndFlipsAndShowsWithoutTheOpenList)
{
    const NoMotion still;
    bind();
    added(inboxDraft(QStringLiteral("Offen"), 1));
    const ContentDraft gone = added(inboxDraft(QStringLiteral("Abgelehnt"), 2));
    // Rejecting through the service, instead of adding an already rejected draft, also leaves the
    // notice that is read from the message line below.
    ASSERT_EQ(futureError(brands().reject(gone.id)), std::nullopt);

    DraftInboxView view(model->contentPlanFaces(), false);
    // isVisible() is false for a child as long as its window is not shown, so the visibility
    // checks need this first.
    view.show();
    QCoreApplication::processEvents();
    // Without the open list the toggle and the notice still show.
    EXPECT_TRUE(view.openRows().isEmpty());
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("openDrafts"))->isVisible());
    ASSERT_TRUE(view.rejectedButton()->isVisible());
    // The number counts rejected drafts alone: two are stored, one of them open. Unfolded, the
    // same button offers to hide the list and drops the number.
    EXPECT_EQ(view.rejectedButton()->text(), QStringLiteral("Abgelehnt (1)"));
    EXPECT_TRUE(view.messageLine()->isVisible());
    EXPECT_EQ(view.messageLine()->text(), QStringLiteral("„Abgelehnt“ abgelehnt. Zurückholen geht unter „Abgelehnt“."));

    QTest::mouseClick(view.rejectedButton(), Qt::LeftButton);
    EXPECT_EQ(view.rejectedButton()->text(), QStringLiteral("Abgelehnt ausblenden"));
    ASSERT_EQ(titlesOf(view.rejectedRows()), QStringList{QStringLiteral("Abgelehnt")});
    EXPECT_TRUE(view.rejectedList()->isVisible());
    // The unfolded list ends slightly dimmed at 0.8, not at full opacity. The exact comparison
    // works because the end value is set, not approached.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return effectOpacity(view.rejectedList()) == 0.8; }, kelvast::testing::defaultWaitMs));
    QTest::mouseClick(view.rejectedButton(), Qt::LeftButton);
    EXPECT_EQ(view.rejectedButton()->text(), QStringLiteral("Abgelehnt (1)"));
    EXPECT_TRUE(view.rejectedRows().isEmpty());
    EXPECT_FALSE(view.rejectedList()->isVisible());

    // Bringing it back moves it to the open list.
    view.setShowsOpen(true);
    // The second click above folded the list and removed its rows, so it must be unfolded again
    // before a restore button can be reached.
    view.toggleRejected();
    QTest::mouseClick(view.rejectedRows().value(0)->restoreButton(), Qt::LeftButton);
    // Two open rows are Offen and the restored draft. With no rejected draft left the toggle
    // disappears, instead of showing a count of 0.
    ASSERT_TRUE(waitFor([&] { return view.openRows().size() == 2; }));
    EXPECT_FALSE(view.rejectedButton()->isVisible());
}

TEST_F(DraftInboxTest, RowsShowUpToThreePicturesOrTheFormatPlaceholder)
{
    bind();
    ContentDraft many = inboxDraft(QStringLiteral("Viele"), 1);
    // Five files are more than a row shows, so the check below proves both the limit of three and
    // that the first ones win, in the order of the material.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"})
        many.material.append(*kelvast::RelativePath::make(QStringLiteral("2026/Alpen/") + QString::fromLatin1(name)));
    added(many);
    added(inboxDraft(QStringLiteral("Story"), 2, AssignmentFormat::story));

    DraftInboxView view(model->contentPlanFaces(), true);
    ASSERT_EQ(view.openRows().size(), 2);
    // Newest first puts Story (minute 2) at index 0 and Viele (minute 1) at index 1.
    DraftRow* pictures = view.openRows()[1];
    ASSERT_EQ(pictures->draft().title, QStringLiteral("Viele"));
    EXPECT_EQ(pictures->pictures()->files(),
              (QStringList{library + QStringLiteral("/2026/Alpen/a.jpg"), library + QStringLiteral("/2026/Alpen/b.jpg"),
                           library + QStringLiteral("/2026/Alpen/c.jpg")}));
    // The first picture takes 44 and a further one adds 34, so three give 112. A row with fewer
    // pictures is narrower.
    EXPECT_EQ(pictures->pictures()->width(), 44 + 2 * 34);
    EXPECT_TRUE(view.openRows()[0]->pictures()->files().isEmpty());
    // A draft without material falls back to a symbol chosen by its format, here the one for a
    // story.
    EXPECT_EQ(view.openRows()[0]->pictures()->shownSymbol(),
              QStringLiteral("rectangle.portrait.on.rectangle.portrait"));

    // Without a library folder no picture resolves.
    EXPECT_TRUE(DraftRow::pictureFiles(many, std::nullopt).isEmpty());
    // A path leaving the library is skipped.
    EXPECT_TRUE(DraftRow::pictureFiles(many, QStringLiteral("relativ")).isEmpty());
    saveGrab(&view, QStringLiteral("draft-inbox-pictures"), QSize(640, 200));
}

TEST_F(DraftInboxTest, MetaLinesAndTooltipsLeaveOutTheOriginLabel)
{
    bind();
    // The brand has to exist in the service, because a draft carries just the brand's id and the
    // row shows its name.
    const BrandProfile nordlicht = brand(QStringLiteral("Nordlicht"));
    // The drafts built here differ only in the four arguments, and all have the title Grat. They
    // are handed straight to a row and never stored.
    const auto draftWith = [&](std::optional<QUuid> brandID, QString reason, DraftOrigin origin, QString body) {
        ContentDraft draft = inboxDraft(QStringLiteral("Grat"), 1);
        draft.brandID = brandID;
        draft.reason = std::move(reason);
        draft.origin = origin;
        draft.body = std::move(body);
        return draft;
    };
    // The meta line joins format, brand and reason with a middle dot and skips what is absent. The
    // tooltip is the body if there is one, otherwise the reason, otherwise empty: with the reason
    // "Licht am Abend" and the body "Drei Szenen", the tooltip is "Drei Szenen".
    const struct {
        const char* what;
        ContentDraft draft;
        QString meta;
        QString tooltip;
    } cases[]{
        {"brand, no reason", draftWith(nordlicht.id, {}, DraftOrigin::claude, {}), QStringLiteral("Reel · Nordlicht"),
         QString()},
        {"reason, no brand", draftWith(std::nullopt, QStringLiteral("Weil es schneit"), DraftOrigin::manual, {}),
         QStringLiteral("Reel · Weil es schneit"), QStringLiteral("Weil es schneit")},
        {"body wins the tooltip",
         draftWith(nordlicht.id, QStringLiteral("Licht am Abend"), DraftOrigin::claude, QStringLiteral("Drei Szenen")),
         QStringLiteral("Reel · Nordlicht · Licht am Abend"), QStringLiteral("Drei Szenen")},
    };
    for (const auto& c : cases) {
        DraftRow row(model->contentPlanFaces(), c.draft);
        EXPECT_EQ(row.metaText()->text(), c.meta) << c.what;
        EXPECT_EQ(row.toolTip(), c.tooltip) << c.what;
        EXPECT_EQ(row.originLabel()->text(), c.draft.originLabel()) << c.what;
        // The spoken name puts the title before the meta line, as in "Grat, Reel · Nordlicht".
        // Checking the start alone leaves room for more text after it.
        EXPECT_TRUE(row.accessibleName().startsWith(QStringLiteral("Grat, ") + c.meta)) << c.what;
    }
    // A rejected row still leaves out the origin label.
    ContentDraft rejected = draftWith(std::nullopt, QStringLiteral("Weil es schneit"), DraftOrigin::claude, {});
    rejected.reject(inboxStart);
    DraftRow row(model->contentPlanFaces(), rejected);
    EXPECT_EQ(row.metaText()->text(), QStringLiteral("Reel · Weil es schneit"));
    EXPECT_EQ(row.restoreButton()->text(), QStringLiteral("Zurückholen"));
}

TEST_F(DraftInboxTest, TabbingOntoRejectRevealsBothChoicesAndHidesTheOrigin)
{
    const NoMotion still;
    bind();
    ContentDraft draft = inboxDraft(QStringLiteral("Grat"), 1);
    draft.platform = Platform::instagram;
    draft.hook = QStringLiteral("Der erste Schritt");
    added(draft);
    DraftInboxView view(model->contentPlanFaces(), true);
    view.resize(640, 120);
    view.show();
    // Keyboard focus counts only in the active window; without this the hasFocus() check below
    // could not hold.
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    DraftRow* row = view.openRows().value(0);
    ASSERT_TRUE(row);
    // The pointer of the offscreen screen may rest over the new window, and
    // the activated window hands its focus to the first choice.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return effectOpacity(row->originLabel()) == 1.0; }, kelvast::testing::defaultWaitMs));
    EXPECT_FALSE(row->isActive());
    EXPECT_EQ(effectOpacity(row->originLabel()), 1.0);
    // The opacity sits on the parent of the two buttons, so accept and reject fade as one.
    EXPECT_EQ(effectOpacity(row->rejectButton()->parentWidget()), 0.0);
    ASSERT_TRUE(row->platformMark());
    EXPECT_EQ(row->platformMark()->platform(), Platform::instagram);
    EXPECT_EQ(row->hookText()->text(), QStringLiteral("Der erste Schritt"));

    row->rejectButton()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(row->rejectButton()->hasFocus());
    EXPECT_TRUE(row->isActive());
    // Shows that focus alone made the row active. A hover left over from the pointer would let the
    // checks around it pass for the wrong reason.
    EXPECT_FALSE(row->isHovering());
    // Reaching 0.0 also proves that the label carries an opacity effect, which the earlier wait
    // for 1.0 could not.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return effectOpacity(row->originLabel()) == 0.0; }, kelvast::testing::defaultWaitMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return effectOpacity(row->acceptButton()->parentWidget()) == 1.0; },
                                kelvast::testing::defaultWaitMs));
    // On to "Annehmen": still active.
    row->acceptButton()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(row->isActive());
    row->acceptButton()->clearFocus();
    // The row drops its active state as soon as the focus is gone, with no turn of the event loop
    // in between.
    EXPECT_FALSE(row->isActive());
    saveGrab(&view, QStringLiteral("draft-inbox-row"), QSize(640, 120));
}

TEST_F(DraftInboxTest, AcceptingOpensTheNewAssignmentAndAStaleRowOnlyTellsWhy)
{
    bind();
    const ContentDraft draft = added(inboxDraft(QStringLiteral("Reel vom Grat"), 1));
    DraftInboxView view(model->contentPlanFaces(), true);
    DraftRow* row = view.openRows().value(0);
    ASSERT_TRUE(row);
    // Built outside the view, so the view's refresh after accepting does not remove it. It keeps
    // showing the draft as open, like a row that has not caught up yet.
    DraftRow stale(model->contentPlanFaces(), draft);

    // A double click makes one assignment.
    QTest::mouseClick(row->acceptButton(), Qt::LeftButton);
    // Comes before the event loop is waited on, while the first accept may still be running. The
    // row must outlive the first click, since its button is used again here.
    QTest::mouseClick(row->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return model->windowState().requestedSelection().has_value(); }));
    // Leaves time for a second assignment to appear. Checked at once, the count of 1 could hold
    // merely because the second one was late.
    QTest::qWait(100);
    ASSERT_EQ(model->assignments().entries().size(), 1);
    const QUuid made = model->assignments().entries()[0].assignment.id;
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(made));
    EXPECT_EQ(brands().message(), QStringLiteral("„Reel vom Grat“ ist jetzt ein Auftrag (Idee)."));
    ASSERT_TRUE(waitFor([&] { return view.openRows().isEmpty(); }));

    // The same draft, accepted once already, from a row that still shows it.
    model->setRequestedSelection(std::nullopt);
    // The requested selection was cleared just before, so a value found afterwards can come only
    // from this click.
    QTest::mouseClick(stale.acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return brands().message() == QStringLiteral("Der Entwurf ist nicht mehr offen."); }));
    // The message may arrive before a wrongly made selection would; the short wait lets such a
    // late change show up.
    QTest::qWait(50);
    EXPECT_EQ(model->windowState().requestedSelection(), std::nullopt);
    EXPECT_EQ(model->assignments().entries().size(), 1);

    // Rejecting from a row moves the draft to the rejected list.
    const ContentDraft other = added(inboxDraft(QStringLiteral("Zweite Idee"), 2));
    // The view follows the service: the draft added a line earlier already has its row, without
    // the view being rebuilt.
    ASSERT_EQ(view.openRows().size(), 1);
    QTest::mouseClick(view.openRows()[0]->rejectButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return view.openRows().isEmpty(); }));
    // Reads from the service because the local copy dates from before the rejection and would
    // still count as open.
    EXPECT_EQ(brands().draft(other.id)->state(), kelvast::tasks::DraftState::rejected);
    EXPECT_EQ(view.rejectedButton()->text(), QStringLiteral("Abgelehnt (1)"));
}

// The times in order: the first notice shows at 0 ms and would go at 600, the second replaces it
// at about 350, the check comes at about 750, and the second one goes at about 950.
TEST_F(DraftInboxTest, ANoticeGoesItsDelayAfterItShowedUnlessANewerOneReplacedIt)
{
    bind();
    DraftInboxView view(model->contentPlanFaces(), true);
    view.setNoticeDelay(600);
    view.show();
    QCoreApplication::processEvents();
    brands().setMessage(QStringLiteral("Erste"));
    EXPECT_EQ(view.messageLine()->text(), QStringLiteral("Erste"));
    EXPECT_EQ(view.messageLine()->pending(), QStringLiteral("Erste"));
    QTest::qWait(350);
    brands().setMessage(QStringLiteral("Zweite"));
    QElapsedTimer sinceSecond;
    // Measures from the second notice, because on a slow machine the waits can take longer than
    // asked for and the second delay may have run out too.
    sinceSecond.start();
    // The first wait ends: it finds another text and leaves it.
    EXPECT_EQ(view.messageLine()->pending(), QStringLiteral("Zweite"));
    // Together with the 350 ms before, this ends about 750 ms after the first notice: past its
    // delay of 600, but 200 short of the second one's.
    QTest::qWait(400);
    // Past the first notice's delay; the second one's own delay is what
    // counts, so this holds only while that has not run out (a loaded
    // machine may have taken longer over the wait).
    if (sinceSecond.elapsed() < 600) {
        EXPECT_EQ(brands().message(), QStringLiteral("Zweite"));
        EXPECT_TRUE(view.messageLine()->isVisible());
    }
    // When the delay ends, the message is cleared in the service itself, not merely hidden in this
    // view.
    ASSERT_TRUE(waitFor([&] { return !brands().message().has_value(); }));
    EXPECT_FALSE(view.messageLine()->isVisible());

    // A line that goes while its notice is current takes the notice along.
    brands().setMessage(QStringLiteral("Dritte"));
    // Hiding does not wait for the delay: the message is gone from the service by the next line.
    view.hide();
    EXPECT_EQ(brands().message(), std::nullopt);
    // A notice that arrives while the line is not shown waits for it.
    brands().setMessage(QStringLiteral("Vierte"));
    // Longer than the delay of 600 ms, so a wait that had wrongly started with the line hidden
    // would have cleared the message by now.
    QTest::qWait(700);
    EXPECT_EQ(brands().message(), QStringLiteral("Vierte"));
}

// --- Bar item -----------------------------------------------------------------------

TEST_F(DraftInboxTest, TheBarItemCountsOpenDraftsAndNamesItself)
{
    bind();
    const ContentDraft first = added(inboxDraft(QStringLiteral("Eins"), 1));
    // The one stored draft is rejected, so the item has to look empty although the service is not.
    ASSERT_EQ(futureError(brands().reject(first.id)), std::nullopt);
    DraftInboxBarItem item(model->contentPlanFaces(), &model->brands(), &model->brands());
    QSignalSpy requests(&item, &DraftInboxBarItem::isOpenRequested);

    // Only a rejected draft.
    EXPECT_EQ(item.count(), 0);
    EXPECT_FALSE(item.inboxButton()->isEnabled());
    EXPECT_EQ(item.symbol(), QStringLiteral("tray"));
    EXPECT_EQ(item.inboxButton()->badge(), QString());
    EXPECT_EQ(item.inboxButton()->accessibleName(), QStringLiteral("Eingang leer"));
    EXPECT_EQ(item.inboxButton()->toolTip(),
              QStringLiteral("Eingang leer. Ideen kommen von Claude, aus einem Abenteuer oder von dir."));

    added(inboxDraft(QStringLiteral("Zwei"), 2));
    // The item follows the service by itself; nothing refreshes it between adding the draft and
    // this check.
    EXPECT_TRUE(item.inboxButton()->isEnabled());
    EXPECT_EQ(item.inboxButton()->toolTip(), QStringLiteral("Ein Entwurf wartet."));
    EXPECT_EQ(item.inboxButton()->accessibleName(), QStringLiteral("Eingang zeigen, Ein Entwurf wartet."));
    EXPECT_EQ(item.symbol(), QStringLiteral("tray"));
    QTest::mouseClick(item.inboxButton(), Qt::LeftButton);
    EXPECT_EQ(requests.size(), 1);
    // The signal carries the state that is asked for: true from a closed item, false from an open
    // one, as the second click further down shows.
    EXPECT_EQ(requests.value(0).value(0).toBool(), true);

    added(inboxDraft(QStringLiteral("Drei"), 3));
    added(inboxDraft(QStringLiteral("Vier"), 4));
    item.setIsOpen(true);
    EXPECT_EQ(item.symbol(), QStringLiteral("tray.full"));
    // Zwei, Drei and Vier are open; the rejected Eins is not counted.
    EXPECT_EQ(item.inboxButton()->badge(), QStringLiteral("3"));
    // The digits roll with the count.
    EXPECT_EQ(item.inboxButton()->badgeRoll().number(), 3.0);
    // One draft has its own wording, "Ein Entwurf wartet.", and from there on the number is
    // written out. The spoken name ignores the count while the inbox is open and tells what a
    // click does.
    EXPECT_EQ(item.inboxButton()->toolTip(), QStringLiteral("3 Entwürfe warten."));
    EXPECT_EQ(item.inboxButton()->accessibleName(), QStringLiteral("Eingang zuklappen"));
    QTest::mouseClick(item.inboxButton(), Qt::LeftButton);
    EXPECT_EQ(requests.value(1).value(0).toBool(), false);

    // The count is grouped the German way, with a dot. Zero gives an empty text rather than "0",
    // which matches the empty badge at the start of this test.
    EXPECT_EQ(DraftInboxBarItem::countText(1234), QStringLiteral("1.234"));
    EXPECT_EQ(DraftInboxBarItem::countText(0), QString());

    EXPECT_EQ(menuLines(item.addMenuButton()->menu()),
              (QStringList{QStringLiteral("Neuer Entwurf …"), QStringLiteral("Archiv-Schätze suchen")}));
    EXPECT_EQ(item.addMenuButton()->accessibleName(), QStringLiteral("Entwurf"));
    EXPECT_EQ(item.addMenuButton()->toolTip(), QStringLiteral("Neuer Entwurf oder Archiv-Schätze"));
    saveGrab(&item, QStringLiteral("draft-inbox-bar-item"));
}

// --- New draft form -------------------------------------------------------------------

TEST(NewDraftForm, TheDraftTakesTheTrimmedTitleTheFirstActiveBrandAndAPlatform)
{
    const QDateTime now = inboxStart;
    BrandProfile archived(QUuid::createUuid(), QStringLiteral("Alt"), now);
    archived.archived = true;
    // Its single account is on Instagram, which the podcast case relies on: the brand is still
    // taken, but the platform comes from the format.
    BrandProfile podcastless(QUuid::createUuid(), QStringLiteral("Bild"), now);
    podcastless.setHandle(QStringLiteral("bild"), Platform::instagram);
    BrandProfile tiktok(QUuid::createUuid(), QStringLiteral("Kurz"), now);
    tiktok.setHandle(QStringLiteral("kurz"), Platform::tiktok);
    // Asks the same function that supplies the suggestions, so a changed order there does not
    // break these cases. They check that the first suggestion is used, not which one it is.
    const auto firstSuggested = [](AssignmentFormat format) {
        return kelvast::tasks::suggestedPlatforms(format).value(0);
    };
    // An empty stored title means that no draft may come out, and the brand and platform of that
    // case are not looked at. Trimming takes spaces, tabs and their Unicode kin but stops at line
    // breaks: " Zwei\nZeilen\n " becomes "Zwei\nZeilen\n". QString::trimmed() would also remove
    // the last break.
    const struct {
        const char* what;
        QString title;
        AssignmentFormat format;
        QList<BrandProfile> active;
        std::optional<QString> stored;
        std::optional<QUuid> brandID;
        std::optional<Platform> platform;
    } cases[]{
        {"only spaces and tabs", QStringLiteral(" \t\u2003 "), AssignmentFormat::reel, {}, std::nullopt, {}, {}},
        {"no brand: first suggested",
         QStringLiteral("  Reel Kyoto bei Nacht\t\u00a0"),
         AssignmentFormat::reel,
         {},
         QStringLiteral("Reel Kyoto bei Nacht"),
         std::nullopt,
         firstSuggested(AssignmentFormat::reel)},
        {"line breaks stay",
         QStringLiteral(" Zwei\nZeilen\n "),
         AssignmentFormat::photo,
         {},
         QStringLiteral("Zwei\nZeilen\n"),
         std::nullopt,
         firstSuggested(AssignmentFormat::photo)},
        {"brand account takes the format",
         QStringLiteral("Tanz"),
         AssignmentFormat::reel,
         {tiktok},
         QStringLiteral("Tanz"),
         tiktok.id,
         Platform::tiktok},
        {"brand account does not take it",
         QStringLiteral("Folge 3"),
         AssignmentFormat::podcast,
         {podcastless},
         QStringLiteral("Folge 3"),
         podcastless.id,
         firstSuggested(AssignmentFormat::podcast)},
    };
    (void)archived; // the service leaves archived brands out of its active ones
    for (const auto& c : cases) {
        const QUuid id = QUuid::createUuid();
        const std::optional<ContentDraft> draft = NewDraftForm::draftFor(c.title, c.format, c.active, id, now);
        // Must come before the comparisons, which dereference both optionals. Being an ASSERT, it
        // ends the whole test, so the cases after a failing one do not run.
        ASSERT_EQ(draft.has_value(), c.stored.has_value()) << c.what;
        if (!draft)
            continue;
        EXPECT_EQ(draft->id, id) << c.what;
        EXPECT_EQ(draft->title, *c.stored) << c.what;
        EXPECT_EQ(draft->format, c.format) << c.what;
        EXPECT_EQ(draft->brandID, c.brandID) << c.what;
        EXPECT_EQ(draft->platform, c.platform) << c.what;
        EXPECT_EQ(draft->origin, DraftOrigin::manual) << c.what;
        EXPECT_EQ(draft->originLabel(), QStringLiteral("Von Hand")) << c.what;
        EXPECT_EQ(draft->created, now) << c.what;
    }
}

TEST(NewDraftForm, FormatsFollowTheProfileThenDeclarationOrder)
{
    kelvast::ModeProfile profile = kelvast::profile(kelvast::UsageMode::solo);
    // The profile's names come first in its own order, and the unknown one is dropped without
    // leaving a gap. The remaining formats follow in declaration order, and photo is not offered a
    // second time.
    profile.formatOrder = {QStringLiteral("story"), QStringLiteral("gibtsnicht"), QStringLiteral("photo")};
    using F = AssignmentFormat;
    EXPECT_EQ(NewDraftForm::offeredFormats(profile),
              (QList<F>{F::story, F::photo, F::carousel, F::reel, F::youtube, F::podcast, F::stock, F::delivery}));
}

TEST_F(DraftInboxTest, TheFormAddsThroughTheBrandServiceAndOpensTheInbox)
{
    bind();
    const BrandProfile nordlicht = brand(QStringLiteral("Nordlicht"));
    // This counter hides the fixture's added() helper within the test. Both counters are captured
    // by reference, so they stand before the form and outlive it.
    int added = 0;
    int dismissed = 0;
    NewDraftForm form(
        model->contentPlanFaces(), &model->brands(), &model->brands(), [&] { ++dismissed; }, [&] { ++added; });
    EXPECT_EQ(form.format(), AssignmentFormat::reel);
    EXPECT_EQ(form.formatBox()->count(), 8);
    EXPECT_EQ(form.titleField()->placeholderText(), QStringLiteral("z. B. Reel Kyoto bei Nacht"));
    EXPECT_EQ(form.titleField()->width(), 300);

    // A blank title: disabled, and Return does nothing.
    QTest::keyClicks(form.titleField(), QStringLiteral("  \t"));
    EXPECT_FALSE(form.addButton()->isEnabled());
    QTest::keyClick(form.titleField(), Qt::Key_Return);
    // Adding runs asynchronously, so a draft made by mistake would show up only after a moment.
    QTest::qWait(50);
    EXPECT_EQ(dismissed, 0);
    EXPECT_TRUE(brands().drafts().isEmpty());

    form.titleField()->setText(QStringLiteral("  Kyoto bei Nacht "));
    EXPECT_TRUE(form.addButton()->isEnabled());
    QTest::keyClick(form.titleField(), Qt::Key_Return);
    // The form closes and empties its field right on Return, whereas the other callback comes once
    // the service is done. That is why one count is checked directly and the other is waited for.
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(form.titleField()->text(), QString());
    ASSERT_TRUE(waitFor([&] { return added == 1; }));
    ASSERT_EQ(brands().drafts().size(), 1);
    const ContentDraft stored = brands().drafts()[0];
    EXPECT_EQ(stored.title, QStringLiteral("Kyoto bei Nacht"));
    EXPECT_EQ(stored.format, AssignmentFormat::reel);
    EXPECT_EQ(stored.brandID, nordlicht.id);
    // Nordlicht has no account on a platform, so the draft takes the first platform suggested for
    // a reel.
    EXPECT_EQ(stored.platform, kelvast::tasks::suggestedPlatforms(AssignmentFormat::reel).value(0));
    EXPECT_EQ(stored.origin, DraftOrigin::manual);
}

TEST_F(DraftInboxTest, WithoutALibraryThePopoverClosesTheInboxOpensAndSaysWhy)
{
    // bind() is left out on purpose: with no library folder the service has to refuse the draft.
    DraftInboxBarItem item(model->contentPlanFaces(), &model->brands(), &model->brands());
    item.show();
    QSignalSpy requests(&item, &DraftInboxBarItem::isOpenRequested);
    item.openForm();
    ASSERT_TRUE(item.popover());
    ASSERT_TRUE(item.form());
    EXPECT_TRUE(item.popover()->isVisible());
    saveGrab(item.popover(), QStringLiteral("new-draft-popover"));
    item.form()->titleField()->setText(QStringLiteral("Nachtmarkt"));
    QTest::mouseClick(item.form()->addButton(), Qt::LeftButton);
    // The popover accessor returns null once the popover has closed, so the popover and its form
    // must not be used after this.
    ASSERT_TRUE(waitFor([&] { return !item.popover(); }));
    // The failed add asks for the inbox as well, since that is where the reason can be read.
    ASSERT_TRUE(waitFor([&] { return requests.size() == 1; }));
    EXPECT_EQ(requests[0].value(0).toBool(), true);
    EXPECT_EQ(brands().message(), QStringLiteral("Erst eine Bibliothek wählen, Entwürfe gehören zu ihr."));
    EXPECT_TRUE(brands().drafts().isEmpty());
    // Made after the failure and still showing its message: the text is kept by the service, so a
    // view that appears later picks it up.
    DraftInboxView inbox(model->contentPlanFaces(), true);
    inbox.show();
    EXPECT_EQ(inbox.messageLine()->text(), QStringLiteral("Erst eine Bibliothek wählen, Entwürfe gehören zu ihr."));
}

// --- The page that hosts them ------------------------------------------------------------

TEST_F(DraftInboxTest, TheAssignmentsPageOffersTheBarItemAndShowsTheInboxWhileItIsOpen)
{
    bind();
    added(inboxDraft(QStringLiteral("Grat"), 1));
    added(inboxDraft(QStringLiteral("Tal"), 2));
    // Declared before the window, which holds a pointer to it, so that it is destroyed after the
    // window.
    QUndoStack undo;
    RootView root(model.get(), &undo);
    root.resize(1180, 800);
    root.show();
    root.setSelection(SidebarSelection::assignments());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto* page = root.detailColumn()->findChild<AssignmentsPage*>();
    ASSERT_TRUE(page);
    DraftInboxBarItem* item = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Looked up again in each round, so the pointer ends on the item that is actually visible
        // and not on one found too early.
        item = root.findChild<DraftInboxBarItem*>(QStringLiteral("eingang"));
        return item && item->isVisible();
    }));
    EXPECT_EQ(item, page->inboxBarItem());
    // It sits in the page bar.
    bool inBar = false;
    // Both the id and the widget have to match; an entry with the right id but another widget does
    // not count.
    for (const PageBar* bar : root.findChildren<PageBar*>())
        for (const PageBarKey::Item& shown : bar->items())
            inBar = inBar || (shown.id == QStringLiteral("eingang") && shown.view == item);
    EXPECT_TRUE(inBar);
    EXPECT_EQ(item->inboxButton()->badge(), QStringLiteral("2"));
    EXPECT_FALSE(page->draftInbox()->isVisible());

    QTest::mouseClick(item->inboxButton(), Qt::LeftButton);
    // The open state is stored in the defaults at the click, not just kept in the widget.
    EXPECT_EQ(defaults().boolean(DraftInboxBarItem::openKey), true);
    EXPECT_TRUE(item->isOpen());
    ASSERT_TRUE(page->draftInbox()->isVisible());
    EXPECT_EQ(page->draftInbox()->openRows().size(), 2);
    // The height is limited while the inbox unfolds and released at the end. Motion is not reduced
    // in this test, so without the wait the saved picture could show it half open.
    ASSERT_TRUE(waitFor([&] { return page->draftInbox()->maximumHeight() == QWIDGETSIZE_MAX; }));
    saveGrab(&root, QStringLiteral("assignments-page-inbox"), QSize(1180, 800));
    // A key that is stored must also be on the list of known defaults keys; a renamed key that is
    // missing there fails here.
    EXPECT_TRUE(kelvast::platform::DefaultsKeys::isKnown(DraftInboxBarItem::openKey));

    // Accepting from the page opens the new assignment.
    QTest::mouseClick(page->draftInbox()->openRows()[0]->acceptButton(), Qt::LeftButton);
    // selection() may be empty, so it is tested before it is dereferenced. Here the window itself
    // must change its selection, whereas the inbox test above reads the request in the model.
    ASSERT_TRUE(
        waitFor([&] { return root.selection() && root.selection()->which == SidebarSelection::Case::assignment; }));
}

} // namespace quorvel::testing
