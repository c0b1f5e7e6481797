// The pages and steps of an assignment offscreen, over the real assignment
// service with the personal store of a library in a temporary folder and the
// window's undo stack: the tabs and their badges, adding, naming and
// removing pages, page requests, ticking in the rendered page, editing with
// its saves (also those that outlive a switch or the view), the steps list,
// and the placeholder detail page of the root view that shows both.

#include "Quorvel/AssignmentViews/Detail/AssignmentPageEditor.h"
#include "Quorvel/AssignmentPages/AssignmentDetailPage.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentDocumentRows.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffButtons.h"
#include "Quorvel/AssignmentViews/Detail/AssignmentHandoffSections.h"
#include "Quorvel/Components/MarkdownBlocksView.h"
#include "Quorvel/Components/MarkdownPageView.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/KelvastApp/DetailColumn.h"
#include "Quorvel/KelvastApp/RootView.h"
#include "Quorvel/Surfaces/Panels.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>
#include <QUndoStack>

#include <memory>

namespace quorvel::testing {

namespace detail_assignmentpageeditortest {

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentPage;
using kelvast::tasks::PageKind;

// One fixed instant in UTC for every page and assignment made here, so the records depend neither
// on the clock nor on the local time zone.
const QDateTime created = QDateTime::fromSecsSinceEpoch(1'780'000'000, QTimeZone::utc());

// Each call draws a new random id, so two pages of the same kind and title are still different
// pages.
AssignmentPage page(PageKind kind, const QString& title, const QString& body)
{
    return AssignmentPage(QUuid::createUuid(), kind, title, body, created);
}

/// The tab of that title.
std::optional<PageTabRow::Tab> tab(const AssignmentDocumentView& view, const QString& title)
{
    // The match is returned as a copy, a snapshot of badge, dot and current flag. After a click or
    // a save the tests call this again instead of keeping an old result.
    for (const PageTabRow::Tab& shown : view.tabRow()->tabs())
        if (shown.title == title)
            return shown;
    // An absent tab is a normal answer, not a failure: the removal test waits until this comes
    // back empty.
    return std::nullopt;
}

// Position in the tab row as tabRect() and makeContextMenu() take it, or -1 if no tab has that
// title. It shifts when pages are added or removed, so it is looked up at each use.
qsizetype tabIndex(const AssignmentDocumentView& view, const QString& title)
{
    const auto& tabs = view.tabRow()->tabs();
    for (qsizetype i = 0; i < tabs.size(); ++i)
        if (tabs[i].title == title)
            return i;
    return -1;
}

void clickTab(AssignmentDocumentView& view, const QString& title)
{
    const QRectF rect = view.tabRow()->tabRect(tabIndex(view, title));
    // ASSERT needs a function returning void and leaves only this helper, not the calling test. It
    // stops before a click would land at the centre of an empty rectangle.
    ASSERT_FALSE(rect.isEmpty()) << title.toStdString();
    QTest::mouseClick(view.tabRow(), Qt::LeftButton, {}, rect.center().toPoint());
}

// Compares the whole text, so the blank before the ellipsis in "Eigene Seite …" counts. The tests
// use the result at once without a null check, and look it up again after a page was added to see
// the new enabled state.
QAction* menuItem(const QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace detail_assignmentpageeditortest

using namespace detail_assignmentpageeditortest;

// Common ground of the tests: add() writes an assignment through the service, show() puts a view
// over it, settles() waits for the service to hold a change, and stored() and the undo stack then
// tell what was really written and in how many steps.
class AssignmentPageEditorTest : public SidebarModelTest {
public:
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        registerTestFonts();
        // Edits made through the model's views land on this stack, which lets the tests count
        // saves by undo.count() and name them by undoText().
        model->setUndoManager(&undo);
        library = tempPath(QStringLiteral("Bibliothek"));
        // The folder has to exist before the service is pointed at it in the next step.
        QDir().mkpath(library);
        service().setLibrary(library);
        // The scopes are not read by the time setLibrary() returns. Without this wait add() could
        // try to create in the solo scope before the service knows it.
        ASSERT_TRUE(waitFor([this] { return service().readScopes().contains(AssignmentScope::solo()); }));
    }
    void TearDown() override
    {
        // The view goes first, while model and service are still up: it was built from the model,
        // and its end can still save typed text, as the case "the view closes" below relies on.
        view.reset();
        SidebarModelTest::TearDown();
    }

    AssignmentService& service() { return model->assignments(); }

    // Creates the record directly at the service, which leaves the undo stack empty, so the tests
    // count their own steps from zero. Without fill the assignment has briefing notes, no pages of
    // its own, no caption and no steps.
    QUuid add(const std::function<void(Assignment&)>& fill = {}, const QString& title = QStringLiteral("Reel Alpen"))
    {
        Assignment made(QUuid::createUuid(), title, kelvast::tasks::AssignmentFormat::photo, created);
        made.briefing.notes = QStringLiteral("Sonnenaufgang am Grat");
        // Runs after the defaults, so a test can replace the notes as well as add pages or steps.
        if (fill)
            fill(made);
        EXPECT_EQ(futureError(service().create(made, AssignmentScope::solo())), std::nullopt);
        return made.id;
    }
    // A missing id fails the test but still yields an empty entry, because ASSERT cannot be used
    // in a function that returns a value.
    AssignmentEntry entry(const QUuid& id)
    {
        const std::optional<AssignmentEntry> found = service().entry(id);
        EXPECT_TRUE(found);
        return found.value_or(AssignmentEntry{});
    }
    /// The record as its file holds it now.
    Assignment stored(const QUuid& id)
    {
        // Goes through the repository's loadAll() and not through service().entry(), so a change
        // that reached only the service's memory does not pass. Tests call it after settles() or a
        // similar wait, since saving is not finished when a click returns.
        const auto repository = service().repository(AssignmentScope::solo());
        EXPECT_TRUE(repository);
        for (const auto& a : repository->loadAll().assignments)
            if (a.value.id == id)
                return a.value;
        ADD_FAILURE() << "not stored";
        return Assignment();
    }
    /// The view over the assignment, following the service as the detail
    /// page does, shown.
    AssignmentDocumentView& show(const QUuid& id, int delayMs = AssignmentDocumentView::saveDelayMs)
    {
        // The new view is built before the assignment destroys the earlier one, and a reference
        // returned by an earlier call is dead from then on. delayMs is the typing pause after
        // which the editor saves by itself.
        view = std::make_unique<AssignmentDocumentView>(model->contentPlanFaces(), entry(id), nullptr, delayMs);
        followed = id;
        // The lambda reads followed at each signal, so a test can lead the view to another
        // assignment by changing that field. With the view as context object the connection ends
        // together with it.
        QObject::connect(&service(), &AssignmentService::entriesChanged, view.get(), [this] {
            if (const std::optional<AssignmentEntry> now = service().entry(followed))
                view->setEntry(*now);
        });
        view->resize(640, 460);
        view->show();
        return *view;
    }
    /// Waits until the service holds a record that fits.
    bool settles(const QUuid& id, const std::function<bool(const Assignment&)>& fits)
    {
        // Asks the service anew on each try, and an entry that is not there counts as not fitting
        // yet. This looks at the service's state only; for the file the tests add a check with
        // stored().
        return waitFor([&] {
            const std::optional<AssignmentEntry> now = service().entry(id);
            return now && fits(now->assignment);
        });
    }
    static QString body(const Assignment& a, const QString& title)
    {
        for (const AssignmentPage& p : a.allPages())
            if (p.title == title)
                return p.body;
        // A marker instead of an empty string, so that a missing page cannot be mistaken for one
        // with an empty text.
        return QStringLiteral("<none>");
    }

    // Handed to the model by address in SetUp(), and also given to the root view in the last test.
    QUndoStack undo;
    QString library;
    // The assignment whose entry the handler in show() passes on to the view. It has to change
    // before the view is given another assignment, or the next signal would bring the first one
    // back.
    QUuid followed;
    std::unique_ptr<AssignmentDocumentView> view;
};

TEST_F(AssignmentPageEditorTest, TabsShowTheirBadgeOrDotAndABlankPageInvitesYetOffersEditing)
{
    // One page for each state of a tab: tasks open, tasks all done, no text at all, and blanks
    // only. The second also shows that "[x]", "[X]" and a "*" bullet all count as ticked, which
    // gives 3/3.
    const QUuid id = add([](Assignment& a) {
        a.pages = {page(PageKind::shotlist, QStringLiteral("Shotlist"), QStringLiteral("- [ ] a\n- [ ] b\n- [ ] c")),
                   page(PageKind::custom, QStringLiteral("Erledigt"), QStringLiteral("- [x] a\n- [X] b\n* [x] c")),
                   page(PageKind::notes, QStringLiteral("Notizen"), QString()),
                   page(PageKind::custom, QStringLiteral("Leer"), QStringLiteral("  \n \n"))};
    });
    AssignmentDocumentView& shown = show(id);
    QStringList titles;
    for (const PageTabRow::Tab& t : shown.tabRow()->tabs())
        titles << t.title;
    // The briefing comes first and the caption last, though neither is in a.pages; the
    // assignment's own pages stand between them in their stored order.
    EXPECT_EQ(titles, (QStringList{"Briefing", "Shotlist", "Erledigt", "Notizen", "Leer", "Caption"}));
    EXPECT_EQ(shown.selected(), Assignment::briefingPageID) << "the view comes on screen with the briefing";

    const auto open = tab(shown, QStringLiteral("Shotlist"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->badge, QStringLiteral("0/3"));
    // Muted while tasks are open, full ink once all are done, so the colour alone tells the two
    // apart.
    EXPECT_EQ(PageTabRow::badgeColour(*open), Palette::inkMuted());
    const auto done = tab(shown, QStringLiteral("Erledigt"));
    ASSERT_TRUE(done);
    EXPECT_EQ(done->badge, QStringLiteral("3/3"));
    EXPECT_EQ(PageTabRow::badgeColour(*done), Palette::ink());
    EXPECT_TRUE(tab(shown, QStringLiteral("Notizen"))->dot);
    // add() sets no caption, so this built-in page is as empty as "Notizen" and gets a dot too,
    // while the briefing has its default notes and none.
    EXPECT_TRUE(tab(shown, QStringLiteral("Caption"))->dot);
    EXPECT_FALSE(tab(shown, QStringLiteral("Leer"))->dot) << "blanks are a text";
    EXPECT_FALSE(tab(shown, QStringLiteral("Briefing"))->dot);
    EXPECT_TRUE(shown.editButton()->isVisible());
    ASSERT_TRUE(shown.pageView());
    EXPECT_TRUE(shown.pageView()->page()->isVisible()) << "the briefing reads as blocks";

    // The empty page's dot goes while it is the current tab.
    clickTab(shown, QStringLiteral("Notizen"));
    EXPECT_FALSE(tab(shown, QStringLiteral("Notizen"))->dot);
    EXPECT_TRUE(tab(shown, QStringLiteral("Notizen"))->current);
    // With no text the placeholder is the only way in. A page of blanks, checked next, offers both
    // the placeholder and the button.
    EXPECT_FALSE(shown.editButton()->isVisible());
    EXPECT_TRUE(shown.pageView()->placeholderButton()->isVisible());
    EXPECT_EQ(shown.pageView()->placeholderButton()->accessibleName(), QStringLiteral("Seite Notizen schreiben"));

    // Blanks only: the invitation, and yet "Bearbeiten".
    clickTab(shown, QStringLiteral("Leer"));
    EXPECT_TRUE(shown.pageView()->placeholderButton()->isVisible());
    EXPECT_TRUE(shown.editButton()->isVisible());
    QTest::mouseClick(shown.pageView()->placeholderButton(), Qt::LeftButton);
    ASSERT_TRUE(shown.isEditing());
    // Blanks count as empty for the invitation but as text for the dot and the editor, which must
    // not trim them: opening the page would otherwise already change it.
    EXPECT_EQ(shown.pageView()->editor()->toPlainText(), QStringLiteral("  \n \n")) << "the text as stored";
    EXPECT_EQ(shown.pageView()->editor()->accessibleName(), QStringLiteral("Text der Seite Leer"));
    EXPECT_GE(shown.pageView()->editor()->height(), 200);
    EXPECT_FALSE(shown.editButton()->isVisible()) << "not while editing";

    // Assistive technologies read one page tab per page, the current selected.
    const QList<PaintedElement> elements = shown.tabRow()->accessibleElements();
    // Briefing, four own pages and caption make six, so index 4 is "Leer", the tab clicked last.
    ASSERT_EQ(elements.size(), 6);
    EXPECT_EQ(elements[4].name, QStringLiteral("Seite Leer"));
    EXPECT_EQ(elements[4].role, QAccessible::PageTab);
    EXPECT_TRUE(elements[4].selected);
    EXPECT_FALSE(elements[0].selected);
    EXPECT_EQ(undo.count(), 0) << "looking changes nothing";
}

TEST_F(AssignmentPageEditorTest, TheAddMenuAddsAStandardPageWithItsStartingText)
{
    const QUuid id = add([](Assignment& a) {
        a.pages = {page(PageKind::shotlist, QStringLiteral("Shotlist"), QStringLiteral("- [ ] a"))};
    });
    AssignmentDocumentView& shown = show(id);
    EXPECT_EQ(
        menuLines(shown.addMenu()),
        (QStringList{"Skript", "Shotlist", "Gliederung", "Stichworte", "Übergabe", "Notizen", "—", "Eigene Seite …"}));
    // A standard kind can be added once and its entry goes off when the assignment has such a
    // page, while "Eigene Seite …" stays on for any number of named pages.
    EXPECT_FALSE(menuItem(shown.addMenu(), QStringLiteral("Shotlist"))->isEnabled()) << "it has one";
    EXPECT_TRUE(menuItem(shown.addMenu(), QStringLiteral("Gliederung"))->isEnabled());
    EXPECT_TRUE(menuItem(shown.addMenu(), QStringLiteral("Eigene Seite …"))->isEnabled());
    EXPECT_EQ(shown.addButton()->toolTip(), QStringLiteral("Seite hinzufügen"));
    EXPECT_EQ(shown.addButton()->popupMode(), QToolButton::InstantPopup);

    // "Gliederung": its three headings, chosen, not in the editor.
    menuItem(shown.addMenu(), QStringLiteral("Gliederung"))->trigger();
    // The page is written first and chosen when it comes back through the service, so the test
    // waits for the current page to change instead of reading it right after the trigger.
    ASSERT_TRUE(waitFor([&] { return shown.currentPage() && shown.currentPage()->kind == PageKind::outline; }));
    EXPECT_EQ(shown.currentPage()->body, QStringLiteral("## Intro\n## Themen\n## Outro"));
    EXPECT_FALSE(shown.isEditing());
    EXPECT_EQ(body(stored(id), QStringLiteral("Gliederung")), QStringLiteral("## Intro\n## Themen\n## Outro"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Seite hinzufügen"));
    EXPECT_FALSE(menuItem(shown.addMenu(), QStringLiteral("Gliederung"))->isEnabled());

    // "Skript": empty, chosen and in the editor.
    menuItem(shown.addMenu(), QStringLiteral("Skript"))->trigger();
    ASSERT_TRUE(waitFor([&] { return shown.currentPage() && shown.currentPage()->kind == PageKind::script; }));
    EXPECT_EQ(shown.currentPage()->title, QStringLiteral("Skript"));
    EXPECT_TRUE(shown.currentPage()->body.isEmpty());
    // The starting text decides the mode: a page that comes with headings is shown for reading,
    // one that starts empty opens in the editor at once.
    EXPECT_TRUE(shown.isEditing());
    // One step for each of the two added pages; opening the editor adds none.
    EXPECT_EQ(undo.count(), 2);
}

TEST_F(AssignmentPageEditorTest, ANamedPageNeedsANameAndAnExistingNameChoosesThatPage)
{
    const QUuid id = add([](Assignment& a) {
        a.pages = {page(PageKind::custom, QStringLiteral("Gäste"), QStringLiteral("Anna, Ben"))};
    });
    AssignmentDocumentView& shown = show(id);
    menuItem(shown.addMenu(), QStringLiteral("Eigene Seite …"))->trigger();
    ASSERT_TRUE(shown.namingPopover());
    ASSERT_TRUE(shown.nameField());
    EXPECT_EQ(shown.nameField()->placeholderText(), QStringLiteral("z. B. Gäste"));
    EXPECT_EQ(shown.nameField()->width(), 240);

    // Blanks only: "Anlegen" stays off, Return does nothing, the popover stays.
    QTest::keyClicks(shown.nameField(), QString::fromUtf8(" \t\u00A0 "));
    EXPECT_FALSE(shown.createButton()->isEnabled());
    QTest::keyClick(shown.nameField(), Qt::Key_Return);
    EXPECT_TRUE(shown.namingPopover());
    EXPECT_EQ(undo.count(), 0);

    // The name of a page that exists already (other case, blanks around):
    // that page is shown and keeps its text.
    shown.nameField()->setText(QStringLiteral("  gäste "));
    // Trimmed and compared without regard to case, "  gäste " equals "Gäste". The button is on
    // because the name is not blank; whether the page exists matters only when it is pressed.
    EXPECT_TRUE(shown.createButton()->isEnabled());
    QTest::mouseClick(shown.createButton(), Qt::LeftButton);
    EXPECT_FALSE(shown.namingPopover());
    EXPECT_TRUE(shown.newTitle().isEmpty());
    ASSERT_TRUE(shown.currentPage());
    EXPECT_EQ(shown.currentPage()->title, QStringLiteral("Gäste"));
    // Gives a wrong write time to arrive. Without the pause the count could be read as 0 before
    // such a write is done.
    QTest::qWait(50);
    EXPECT_EQ(undo.count(), 0) << "nothing written";
    EXPECT_EQ(body(stored(id), QStringLiteral("Gäste")), QStringLiteral("Anna, Ben"));

    // A new name: a page of the user's own, in the editor.
    shown.openNaming();
    // The tab and the space around the name are dropped: the wait below is for the title
    // "Drehorte" exactly.
    shown.nameField()->setText(QStringLiteral(" Drehorte\t"));
    QTest::keyClick(shown.nameField(), Qt::Key_Return);
    ASSERT_TRUE(
        waitFor([&] { return shown.currentPage() && shown.currentPage()->title == QStringLiteral("Drehorte"); }));
    EXPECT_EQ(shown.currentPage()->kind, PageKind::custom);
    EXPECT_TRUE(shown.isEditing());
    // "Gäste" and "Drehorte". The count would be 3 if the matched name above had made a second
    // page.
    EXPECT_EQ(stored(id).pages.size(), 2);
}

TEST_F(AssignmentPageEditorTest, RemovingAPageShowsTheBriefingAndBuiltInTabsHaveNoMenu)
{
    const QUuid id = add([](Assignment& a) {
        a.pages = {page(PageKind::script, QStringLiteral("Skript"), QStringLiteral("Hook")),
                   page(PageKind::notes, QStringLiteral("Notizen"), QStringLiteral("Licht"))};
    });
    AssignmentDocumentView& shown = show(id);
    EXPECT_FALSE(shown.tabRow()->makeContextMenu(tabIndex(shown, QStringLiteral("Briefing"))));
    EXPECT_FALSE(shown.tabRow()->makeContextMenu(tabIndex(shown, QStringLiteral("Caption"))));

    // "Notizen" is current while "Skript" is removed, so the check below shows that the view goes
    // to the briefing even when the removed page was not the one being read.
    clickTab(shown, QStringLiteral("Notizen"));
    const std::unique_ptr<QMenu> menu = shown.tabRow()->makeContextMenu(tabIndex(shown, QStringLiteral("Skript")));
    ASSERT_TRUE(menu);
    EXPECT_EQ(menuLines(menu.get()), QStringList{QStringLiteral("Seite „Skript“ entfernen")});
    menu->actions().first()->trigger();
    ASSERT_TRUE(waitFor([&] { return !tab(shown, QStringLiteral("Skript")); }));
    EXPECT_EQ(shown.selected(), Assignment::briefingPageID);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Seite entfernen"));
    EXPECT_EQ(stored(id).pages.size(), 1);
    // The removal is a single step, so one undo brings the page and its tab back.
    undo.undo();
    ASSERT_TRUE(settles(id, [](const Assignment& a) { return a.pages.size() == 2; }));
    EXPECT_TRUE(tab(shown, QStringLiteral("Skript")));
}

TEST_F(AssignmentPageEditorTest, ARequestIsServedOnceAndOneForAMissingKindStaysSet)
{
    const QUuid id = add();
    // Set before the view is on screen: not served when it appears.
    view = std::make_unique<AssignmentDocumentView>(model->contentPlanFaces(), entry(id));
    QSignalSpy served(view.get(), &AssignmentDocumentView::requestServed);
    view->setRequestedPage(PageKind::caption);
    view->show();
    EXPECT_EQ(view->selected(), Assignment::briefingPageID);
    EXPECT_EQ(served.count(), 0);

    view->setRequestedPage(std::nullopt);
    // add() made no pages of its own, so there is nothing to select: the selection stays and the
    // signal is not sent.
    view->setRequestedPage(PageKind::shotlist);
    EXPECT_EQ(served.count(), 0) << "no shotlist here: the request stays";
    EXPECT_EQ(view->selected(), Assignment::briefingPageID);

    // Differs from the pending shotlist request and the view is on screen now, so this one is
    // served at once.
    view->setRequestedPage(PageKind::caption);
    EXPECT_EQ(served.count(), 1);
    EXPECT_EQ(view->selected(), Assignment::captionPageID);
    // The line under the tabs slides to the caption.
    const QRectF target = view->tabRow()->tabRect(tabIndex(*view, QStringLiteral("Caption")));
    // The underline is animated, so its left edge is polled until it is within half a pixel of the
    // tab instead of being compared once.
    EXPECT_TRUE(waitFor([&] { return qAbs(view->tabRow()->underline().left() - target.left()) < 0.5; }));
    view->setRequestedPage(PageKind::caption);
    EXPECT_EQ(served.count(), 1) << "the same value again is no new request";

    // Through the placeholder detail page, which owns the value.
    AssignmentDetailPage detail(model->contentPlanFaces(), &model->postPrep(), id);
    detail.resize(800, 900);
    detail.show();
    ASSERT_TRUE(detail.document());
    detail.requestPage(PageKind::caption);
    EXPECT_EQ(detail.document()->selected(), Assignment::captionPageID);
    EXPECT_EQ(detail.requestedPage(), std::nullopt) << "cleared once served";
    detail.requestPage(PageKind::script);
    EXPECT_EQ(detail.requestedPage(), PageKind::script);
}

TEST_F(AssignmentPageEditorTest, TickingInThePageIsOneUndoStepAndRebuildsOnlyThatRow)
{
    const QString text =
        QStringLiteral("# Drehtag\nDer Plan\n\n- [ ] Stativ\n- [ ] Drohne\n- [x] Akkus\n\u00A0- [ ] Filter");
    const QUuid id =
        add([&](Assignment& a) { a.pages = {page(PageKind::shotlist, QStringLiteral("Shotlist"), text)}; });
    AssignmentDocumentView& shown = show(id);
    clickTab(shown, QStringLiteral("Shotlist"));
    EXPECT_EQ(tab(shown, QStringLiteral("Shotlist"))->badge, QStringLiteral("1/4"));
    MarkdownBlocksView* blocks = shown.pageView()->page();
    // Kept to compare addresses later. The widget of the ticked row is replaced, so its old
    // pointer may only be compared, never followed.
    const QList<QWidget*> before = blocks->blockWidgets();
    const QList<MarkdownTaskRow*> rows = blocks->taskRows();
    ASSERT_EQ(rows.size(), 4);
    ASSERT_EQ(rows[1]->line(), 4);

    QTest::mouseClick(rows[1], Qt::LeftButton);
    ASSERT_TRUE(
        settles(id, [](const Assignment& a) { return a.pages[0].body.contains(QStringLiteral("- [x] Drohne")); }));
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Seite „Shotlist“ ändern"));
    EXPECT_EQ(tab(shown, QStringLiteral("Shotlist"))->badge, QStringLiteral("2/4")) << "the badge follows";
    const QList<QWidget*> after = blocks->blockWidgets();
    ASSERT_EQ(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after[i]->property("line").toLongLong() == 4)
            EXPECT_NE(after[i], before[i]) << "the ticked row is new";
        else
            EXPECT_EQ(after[i], before[i]) << "row " << i << " stays";
    }

    // Ticking line 4 again gives the text back byte for byte.
    QTest::mouseClick(blocks->taskRows()[1], Qt::LeftButton);
    ASSERT_TRUE(settles(id, [&](const Assignment& a) { return a.pages[0].body == text; }));
    EXPECT_EQ(stored(id).pages[0].body.toUtf8(), text.toUtf8());

    // An item behind a no-break space shows, but ticking it changes nothing.
    MarkdownTaskRow* filter = blocks->taskRows()[3];
    EXPECT_EQ(filter->textLabel()->text(), QStringLiteral("Filter"));
    QTest::mouseClick(filter, Qt::LeftButton);
    QTest::qWait(50);
    // Still the tick and the untick of "Drohne"; the click on "Filter" added no third step.
    EXPECT_EQ(undo.count(), 2);

    // Undo takes back the last tick.
    undo.undo();
    ASSERT_TRUE(
        settles(id, [](const Assignment& a) { return a.pages[0].body.contains(QStringLiteral("- [x] Drohne")); }));
}

TEST_F(AssignmentPageEditorTest, EscapeOrFertigSavesOnlyAChange)
{
    const QUuid id = add();
    // A save delay this long keeps the pause from saving, so what is saved below comes from
    // Escape.
    AssignmentDocumentView& shown = show(id, 5000);
    // A widget has the keyboard focus only in the active window, so the focus check below needs
    // this and the wait after it.
    QApplication::setActiveWindow(&shown);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
    QTest::mouseClick(shown.editButton(), Qt::LeftButton);
    ASSERT_TRUE(shown.isEditing());
    EXPECT_TRUE(shown.pageView()->editor()->hasFocus());
    EXPECT_EQ(shown.pageView()->hintLabel()->text(),
              QStringLiteral("Markdown: # Überschrift, - Liste, - [ ] Checkliste"));
    QTest::keyClick(shown.pageView()->editor(), Qt::Key_Escape);
    EXPECT_FALSE(shown.isEditing());
    QTest::qWait(50);
    EXPECT_EQ(undo.count(), 0) << "unchanged: nothing saved";

    // A double click on the rendered page edits; Escape saves the change.
    QTest::mouseDClick(shown.pageView()->page()->blockWidgets().first(), Qt::LeftButton);
    ASSERT_TRUE(shown.isEditing());
    QTest::keyClicks(shown.pageView()->editor(), QStringLiteral(" und Nebel"));
    QTest::keyClick(shown.pageView()->editor(), Qt::Key_Escape);
    EXPECT_FALSE(shown.isEditing());
    // The briefing page has no body of its own in a.pages; its text is kept in briefing.notes, as
    // the caption's is in a.caption.
    ASSERT_TRUE(settles(
        id, [](const Assignment& a) { return a.briefing.notes == QStringLiteral("Sonnenaufgang am Grat und Nebel"); }));
    EXPECT_EQ(undo.count(), 1);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Seite „Briefing“ ändern"));
    EXPECT_EQ(stored(id).briefing.notes, QStringLiteral("Sonnenaufgang am Grat und Nebel"));
}

TEST_F(AssignmentPageEditorTest, TypingIsSavedIntoItsPageAfterASwitchOfTabOrAssignmentOrTheViewsEnd)
{
    const QUuid first = add([](Assignment& a) { a.caption = QStringLiteral("Alte Caption"); });
    const QUuid second = add({}, QStringLiteral("Karussell Küste"));
    const QString notes = QStringLiteral("Sonnenaufgang am Grat");

    // The pause alone saves, once.
    {
        // Short enough to let the pause save while the editor stays open. The later wait of 300 ms
        // is twice the delay, so a repeated save would show up as a second undo step.
        AssignmentDocumentView& shown = show(first, 150);
        shown.startEditing();
        QTest::keyClicks(shown.pageView()->editor(), QStringLiteral("!"));
        ASSERT_TRUE(settles(first, [&](const Assignment& a) { return a.briefing.notes == notes + QLatin1Char('!'); }));
        EXPECT_TRUE(shown.isEditing());
        QTest::qWait(300);
        EXPECT_EQ(undo.count(), 1);
    }

    // The ways to leave the editor with text not yet saved. Each must end in a save into the
    // briefing of the first assignment, whatever the view shows afterwards, or even if it is gone.
    const struct {
        const char* name;
        std::function<void(AssignmentPageEditorTest&)> leave;
    } cases[] = {
        {"another tab", [](AssignmentPageEditorTest& t) { clickTab(*t.view, QStringLiteral("Caption")); }},
        {"another assignment",
         [second](AssignmentPageEditorTest& t) {
             // Set before setEntry(), so that the signal of the save now under way does not lead
             // the view back to the first assignment.
             t.followed = second;
             t.view->setEntry(t.entry(second));
         }},
        {"the view closes", [](AssignmentPageEditorTest& t) { t.view.reset(); }},
        {"the view hides", [](AssignmentPageEditorTest& t) { t.view->hide(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AssignmentDocumentView& shown = show(first, 800);
        // Read anew each round because the text grows: after the "!" from above, the first round
        // makes it "… Grat! +", the second "… Grat! + +".
        const QString before = entry(first).assignment.briefing.notes;
        shown.startEditing();
        QTest::keyClicks(shown.pageView()->editor(), QStringLiteral(" +"));
        // Well below the 800 ms delay, so the text is still unsaved when the view is left and the
        // leaving itself has to take care of it.
        QTest::qWait(100);
        // One case destroys the view, so the reference shown must not be used from here on.
        c.leave(*this);
        const QString typed = before + QStringLiteral(" +");
        ASSERT_TRUE(settles(first, [&](const Assignment& a) { return a.briefing.notes == typed; }));
        // Longer than the save delay: a timer still running would have fired by now and written a
        // second time or into the wrong page.
        QTest::qWait(900);
        EXPECT_EQ(stored(first).briefing.notes, typed);
        EXPECT_EQ(stored(first).caption, QStringLiteral("Alte Caption")) << "not into the page shown now";
        EXPECT_EQ(stored(second).briefing.notes, notes) << "not into the assignment shown now";
        EXPECT_EQ(undo.undoText(), QStringLiteral("Seite „Briefing“ ändern"));
    }
    // One from the pause and one from each of the four ways to leave.
    EXPECT_EQ(undo.count(), 5) << "each saved once";

    // Undo puts the earlier text back.
    const QString last = stored(first).briefing.notes;
    undo.undo();
    ASSERT_TRUE(settles(first, [&](const Assignment& a) { return a.briefing.notes != last; }));
    // The last round appended " +", two characters, so the earlier text is the last one without
    // them.
    EXPECT_EQ(stored(first).briefing.notes, last.chopped(2));
}

TEST_F(AssignmentPageEditorTest, StepsTickAddAndUndo)
{
    const QUuid none = add({}, QStringLiteral("Ohne Schritte"));
    {
        StepsList steps(model->contentPlanFaces(), entry(none));
        steps.show();
        // With no steps there is no progress to show, but the field stays so that a first step can
        // be added.
        EXPECT_FALSE(steps.header()->isVisible());
        EXPECT_TRUE(steps.rows().isEmpty());
        EXPECT_TRUE(steps.field()->isVisible());
    }

    const QUuid id = add([](Assignment& a) {
        for (const char* title : {"Drehen", "Schneiden", "Ton", "Farbe"})
            a.addStep(QString::fromUtf8(title));
        a.steps[0].isDone = true;
    });
    StepsList steps(model->contentPlanFaces(), entry(id));
    // The list does not fetch changes itself here; each change of the service hands it a fresh
    // entry, as show() does for the document view.
    QObject::connect(&service(), &AssignmentService::entriesChanged, &steps, [&] { steps.setEntry(entry(id)); });
    steps.resize(420, 300);
    steps.show();
    ASSERT_TRUE(steps.header()->isVisible());
    // One of four steps is done.
    EXPECT_DOUBLE_EQ(steps.bar()->track()->fraction(), 0.25);
    ASSERT_EQ(steps.rows().size(), 4);
    EXPECT_EQ(steps.rows()[0]->accessibleName(), QStringLiteral("Drehen"));
    EXPECT_EQ(steps.rows()[0]->accessibleValue(), QStringLiteral("erledigt"));
    EXPECT_EQ(steps.rows()[1]->accessibleValue(), QStringLiteral("offen"));
    EXPECT_TRUE(steps.rows()[0]->textLabel()->font().strikeOut());
    EXPECT_EQ(steps.field()->placeholderText(), QStringLiteral("Neuer Schritt"));
    EXPECT_LE(steps.field()->maximumWidth(), 320);

    // Blanks only: nothing to add.
    QTest::keyClicks(steps.field(), QStringLiteral(" \t "));
    EXPECT_FALSE(steps.addButton()->isEnabled());
    QTest::keyClick(steps.field(), Qt::Key_Return);
    QTest::qWait(50);
    EXPECT_EQ(undo.count(), 0);

    // Spaces and tabs around the title go; the field empties.
    steps.field()->setText(QStringLiteral("  Export prüfen\t"));
    EXPECT_TRUE(steps.addButton()->isEnabled());
    QTest::mouseClick(steps.addButton(), Qt::LeftButton);
    // The field empties on the click itself, before the save has settled, so it is checked without
    // waiting.
    EXPECT_TRUE(steps.field()->text().isEmpty());
    ASSERT_TRUE(settles(id, [](const Assignment& a) { return a.steps.size() == 5; }));
    EXPECT_EQ(stored(id).steps.last().title, QStringLiteral("Export prüfen"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Schritt hinzufügen"));
    ASSERT_TRUE(waitFor([&] { return steps.rows().size() == 5; }));

    // Ticking twice opens the step again; undo ticks it once more.
    QTest::mouseClick(steps.rows()[1], Qt::LeftButton);
    ASSERT_TRUE(settles(id, [](const Assignment& a) { return a.steps[1].isDone; }));
    // The service can hold the change before the list has shown it, so the row is waited for
    // separately, and fetched anew each time as it may have been rebuilt.
    ASSERT_TRUE(waitFor([&] { return steps.rows()[1]->isDone(); }));
    // "Drehen" and "Schneiden" are done out of five steps, now that "Export prüfen" counts too.
    EXPECT_DOUBLE_EQ(steps.bar()->track()->fraction(), 0.4);
    QTest::mouseClick(steps.rows()[1], Qt::LeftButton);
    ASSERT_TRUE(settles(id, [](const Assignment& a) { return !a.steps[1].isDone; }));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Schritt abhaken"));
    // The added step, the tick and the untick. Both directions carry the same undo text, so the
    // count is what tells them apart.
    EXPECT_EQ(undo.count(), 3);
    undo.undo();
    ASSERT_TRUE(settles(id, [](const Assignment& a) { return a.steps[1].isDone; }));
    EXPECT_TRUE(stored(id).steps[1].isDone);
}

TEST_F(AssignmentPageEditorTest, TheRootViewsDetailPageShowsThePagesAndStepsAndPicturesAreSaved)
{
    const QUuid id = add([](Assignment& a) {
        // A heading, a paragraph, a bullet and a numbered item, so that the reading picture shows
        // several kinds of block.
        a.briefing.notes = QStringLiteral("# Morgenlicht\nAm Grat, bevor die Sonne kommt.\n- Stativ\n1. Drohne zuerst");
        a.pages = {
            page(PageKind::shotlist, QStringLiteral("Shotlist"), QStringLiteral("- [x] Totale\n- [ ] Gipfelkreuz"))};
        a.addStep(QStringLiteral("Material sichten"));
        a.addStep(QStringLiteral("Schnitt"));
        a.steps[0].isDone = true;
    });
    RootView root(model.get(), &undo);
    root.resize(1100, 900);
    root.show();
    root.setSelection(SidebarSelection::assignment(id));
    // Lets pending events run after the selection, before the detail page is looked up among the
    // root view's children.
    QCoreApplication::processEvents();
    AssignmentDetailPage* detail = root.findChild<AssignmentDetailPage*>();
    ASSERT_TRUE(detail);
    ASSERT_TRUE(detail->document());
    ASSERT_TRUE(detail->steps());
    EXPECT_TRUE(detail->document()->isVisible());
    // Briefing, "Shotlist" and caption; the built-in two count as tabs.
    EXPECT_EQ(detail->document()->tabRow()->tabs().size(), 3);
    EXPECT_EQ(detail->steps()->rows().size(), 2);

    saveGrab(detail->document(), QStringLiteral("AssignmentDocument-reading"), QSize(640, 320));
    // The order of the pictures matters: the reading one has to be taken before this call switches
    // the same widget to the editor.
    detail->document()->startEditing();
    saveGrab(detail->document(), QStringLiteral("AssignmentDocument-editing"), QSize(640, 360));
    saveGrab(detail->steps(), QStringLiteral("AssignmentSteps"), QSize(420, 160));
    detail->document()->openNaming();
    ASSERT_TRUE(detail->document()->namingPopover());
    detail->document()->nameField()->setText(QStringLiteral("Gäste"));
    const QImage popover = saveGrab(detail->document()->namingPopover(), QStringLiteral("AssignmentDocument-naming"));
    // The popover holds the name field, which is 240 wide, so it cannot be narrower.
    EXPECT_GE(popover.width(), 240);
}

} // namespace quorvel::testing
