// The help contents: the shortcut overview's table and layout, what's new
// with the version, the raw values of the help sheet, and the help sheet
// on the real main window with its sizes, its ways to close and the two
// window shortcuts. Each content is saved as PNG under the build folder.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppUpdates/AppVersionString.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/HelpViews/FeatureTour.h"
#include "Quorvel/HelpViews/HelpSheetView.h"
#include "Quorvel/HelpViews/ShortcutsView.h"
#include "Quorvel/HelpViews/WhatsNewView.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "platform/Defaults.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_helpviewstest {

/// The application's version for the length of a test.
class VersionScope {
public:
    // The member initializer reads the current version before the body overwrites it. With the two
    // steps the other way round, the new version would be saved as the old one.
    explicit VersionScope(const QString& version) : m_before(QCoreApplication::applicationVersion())
    {
        QCoreApplication::setApplicationVersion(version);
    }
    // The destructor also runs when an ASSERT leaves the test early, so a failed test does not
    // pass its version on to later tests in the same process.
    ~VersionScope() { QCoreApplication::setApplicationVersion(m_before); }

private:
    QString m_before;
};

// Looks for the group title first and then for the label, and returns the first match. The label
// alone would not do: "Ausschuss" and "Groß ansehen" stand both in the grid's group and in the one
// for the suggestions.
QString rowKeys(const QList<ShortcutGroup>& groups, const QString& group, const QString& label)
{
    for (const ShortcutGroup& each : groups)
        if (each.title == group)
            for (const ShortcutRow& row : each.rows)
                if (row.label == label)
                    return row.keys;
    // ADD_FAILURE records the failure and goes on. FAIL would return without a value, which a
    // function returning QString cannot do. The empty text returned afterwards makes the caller's
    // comparison fail as well.
    ADD_FAILURE() << "no row " << label.toStdString() << " in " << group.toStdString();
    return {};
}

} // namespace detail_helpviewstest

using namespace detail_helpviewstest;

TEST(ShortcutTableTest, FiveGroupsWithTheirLabelsAndTheKeysOfThisKeyboard)
{
    QObject owner;
    // The expected texts below use German key names such as "Strg" and "Umschalt". Without the
    // translations nearly every comparison would fail, so the test stops here with the one real
    // reason.
    ASSERT_TRUE(AppLook::loadQtTranslations(&owner)) << "Qt's German translations (qt6-translations-l10n)";
    const QList<ShortcutGroup> groups = ShortcutsView::standardGroups();
    // Groups are compared by position and labels as whole lists, so order counts as much as
    // wording. A row that is added, renamed or moved in the table must be changed here too.
    const QList<QPair<QString, QStringList>> expected{
        {QStringLiteral("Überall"),
         {QStringLiteral("Neues Abenteuer"), QStringLiteral("Neuer Auftrag"), QStringLiteral("Neue Sammlung"),
          QStringLiteral("Sichern"), QStringLiteral("Pause"), QStringLiteral("Karte zeigen"),
          QStringLiteral("Medien, Social"), QStringLiteral("Heute, Aufträge"),
          QStringLiteral("Wo deine Aufnahmen liegen, Abreise-Check"), QStringLiteral("Marken, Unsplash"),
          QStringLiteral("Informationen ein und aus"), QStringLiteral("Widerrufen, Wiederholen"),
          QStringLiteral("Hilfe zu Quorvel"), QStringLiteral("Tastenkürzel"), QStringLiteral("Suchen")}},
        {QStringLiteral("Abenteuer"), {QStringLiteral("Sichern, Auswählen, Übergeben, Posten")}},
        {QStringLiteral("Raster und Großansicht"),
         {QStringLiteral("Bewerten"), QStringLiteral("Bewertung entfernen"), QStringLiteral("Ausschuss"),
          QStringLiteral("Im Raster wandern"), QStringLiteral("Auswahl erweitern"), QStringLiteral("Alle wählen"),
          QStringLiteral("Vorschauen größer, kleiner"), QStringLiteral("Quick Look"), QStringLiteral("Groß ansehen"),
          QStringLiteral("Blättern"), QStringLiteral("Video abspielen"), QStringLiteral("Im Dateimanager zeigen"),
          QStringLiteral("Auswahl aufheben, schließen")}},
        {QStringLiteral("Ausschuss-Vorschläge"),
         {QStringLiteral("Ausschuss"), QStringLiteral("Behalten"), QStringLiteral("Groß ansehen")}},
        {QStringLiteral("Aufträge"),
         {QStringLiteral("Board, Kalender"), QStringLiteral("Im Board wandern"),
          QStringLiteral("Karte in die Nachbarspalte"), QStringLiteral("Auftrag öffnen"), QStringLiteral("Archivieren"),
          QStringLiteral("Briefing speichern")}},
    };
    // The loop below uses one index for both lists, so a differing count has to end the test
    // before an index runs past the end of the expected list.
    ASSERT_EQ(groups.size(), expected.size());
    for (qsizetype g = 0; g < groups.size(); ++g) {
        EXPECT_EQ(groups[g].title, expected[g].first);
        // Gathering the labels in table order lets one comparison check their names, their count
        // and their sequence.
        QStringList labels;
        for (const ShortcutRow& row : groups[g].rows) {
            labels << row.label;
            EXPECT_FALSE(row.keys.isEmpty()) << row.label.toStdString();
            // Looks for Mac key signs in the keys of all rows, including those whose exact text is
            // not listed in the cases further down.
            for (const QString& mac : {QStringLiteral("⌘"), QStringLiteral("⌥"), QStringLiteral("⌃"),
                                       QStringLiteral("⇧"), QStringLiteral("⌫"), QStringLiteral("↩")})
                EXPECT_FALSE(row.keys.contains(mac)) << row.label.toStdString() << ": " << row.keys.toStdString();
        }
        EXPECT_EQ(labels, expected[g].second) << expected[g].first.toStdString();
    }

    // Keys as the desktop writes them, composed as the table writes them.
    const QString everywhere = QStringLiteral("Überall");
    const QString grid = QStringLiteral("Raster und Großansicht");
    // Built from its code point because in source text the en dash is easily mistaken for a
    // hyphen. It joins a whole key text to the last digit of the run: "Strg+1", the dash and "4"
    // stand for Strg+1 to Strg+4.
    const QString enDash = QString(QChar(0x2013));
    // Two separate shortcuts in one row are parted by two blanks, a run by the en dash. In "Strg++
    // Strg+-" the last sign of each half is the key itself. Return and Escape are asked of
    // QKeySequence, so those two rows follow the name Qt gives the key.
    const struct {
        QString group;
        QString label;
        QString keys;
    } cases[]{
        {everywhere, QStringLiteral("Neues Abenteuer"), QStringLiteral("Strg+N")},
        {everywhere, QStringLiteral("Widerrufen, Wiederholen"), QStringLiteral("Strg+Z  Strg+Umschalt+Z")},
        {everywhere, QStringLiteral("Medien, Social"), QStringLiteral("Strg+Umschalt+1") + enDash + "2"},
        {everywhere, QStringLiteral("Marken, Unsplash"), QStringLiteral("Strg+Alt+5") + enDash + "6"},
        {everywhere, QStringLiteral("Informationen ein und aus"), QStringLiteral("Strg+Alt+I")},
        {everywhere, QStringLiteral("Tastenkürzel"), QStringLiteral("Strg+/")},
        {everywhere, QStringLiteral("Suchen"), QStringLiteral("F1")},
        {QStringLiteral("Abenteuer"), QStringLiteral("Sichern, Auswählen, Übergeben, Posten"),
         QStringLiteral("Strg+1") + enDash + "4"},
        {grid, QStringLiteral("Bewerten"), QStringLiteral("1") + enDash + "5"},
        {grid, QStringLiteral("Im Raster wandern"), QStringLiteral("← ↑ → ↓")},
        {grid, QStringLiteral("Auswahl erweitern"), QStringLiteral("Umschalt + Pfeil")},
        {grid, QStringLiteral("Vorschauen größer, kleiner"), QStringLiteral("Strg++  Strg+-")},
        {grid, QStringLiteral("Quick Look"), QStringLiteral("Leertaste")},
        {grid, QStringLiteral("Groß ansehen"), QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)},
        {grid, QStringLiteral("Im Dateimanager zeigen"), QStringLiteral("Strg+Umschalt+R")},
        {grid, QStringLiteral("Auswahl aufheben, schließen"),
         QKeySequence(Qt::Key_Escape).toString(QKeySequence::NativeText)},
        {QStringLiteral("Aufträge"), QStringLiteral("Archivieren"), QStringLiteral("Strg+Rücktaste")},
        // The board is the first view, the calendar the third.
        {QStringLiteral("Aufträge"), QStringLiteral("Board, Kalender"),
         KeyCommands::keysText(KeyCommands::assignmentBoard()) + QStringLiteral("  ")
             + KeyCommands::keysText(KeyCommands::assignmentCalendar())},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rowKeys(groups, c.group, c.label), c.keys) << c.label.toStdString();
    // The case for board and calendar is built from the same KeyCommands, so it would hold for
    // whatever keys they have. This line pins the calendar to the digit 3 independently.
    EXPECT_TRUE(rowKeys(groups, QStringLiteral("Aufträge"), QStringLiteral("Board, Kalender")).endsWith('3'));
}

TEST(ShortcutsViewTest, OnlyTheGroupsScrollAndReturnFinishes)
{
    // A counter instead of a flag shows that Return and the click each finish exactly once: 1
    // after the first, 2 after the second. It is declared before the view because the callback
    // refers to it.
    int done = 0;
    ShortcutsView view([&done] { ++done; }, ShortcutsView::standardGroups());
    view.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.size(), QSize(520, 600));
    EXPECT_EQ(view.title()->text(), QStringLiteral("Tastenkürzel"));
    EXPECT_EQ(view.title()->geometry().topLeft(), QPoint(36, 36));
    // One row view for each shortcut, summed group by group in the order of the table: 15 + 1 + 13
    // + 3 + 6 = 38.
    EXPECT_EQ(view.rowViews().size(), 15 + 1 + 13 + 3 + 6);

    // Taller than its frame: the list scrolls, the title and the button stay.
    QScrollBar* bar = view.scrollArea()->verticalScrollBar();
    // With a maximum of 0 nothing could scroll, and the comparisons of title and button below
    // would hold without showing anything. Hence the test stops here.
    ASSERT_GT(bar->maximum(), 0);
    const QRect title = view.title()->geometry();
    const QRect button = view.doneButton()->geometry();
    // QRect::bottom() is the last row of pixels inside the rectangle, so 1 is added to get the
    // edge. That edge lies at 564, which leaves the same margin of 36 that the title keeps at the
    // top and left.
    EXPECT_EQ(button.bottom() + 1, 600 - 36);
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    EXPECT_EQ(view.title()->geometry(), title);
    EXPECT_EQ(view.doneButton()->geometry(), button);
    // A row outside the scroll area's frame has an empty visible region. Some height here shows
    // that scrolling to the maximum really reaches the end of the list.
    ShortcutRowView* last = view.rowViews().last();
    EXPECT_TRUE(last->visibleRegion().boundingRect().height() > 0);
    saveGrab(&view, QStringLiteral("ShortcutsView-scrolled"));

    // A row reads as one element; a group title is a heading.
    QAccessibleInterface* row = QAccessible::queryAccessibleInterface(view.rowViews().first());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->role(), QAccessible::StaticText);
    EXPECT_EQ(row->childCount(), 0);
    // The name joins label and keys with a comma, so a screen reader still gets both although the
    // row offers no children.
    EXPECT_EQ(row->text(QAccessible::Name), QStringLiteral("Neues Abenteuer, ") + view.groups()[0].rows[0].keys);
    // The counter is also the index into the groups, so the headings must be found in the same
    // order as the groups and not just in the right number.
    int headings = 0;
    for (QWidget* each : view.findChildren<QWidget*>())
        if (QAccessibleInterface* read = QAccessible::queryAccessibleInterface(each);
            read && read->role() == QAccessible::Heading) {
            EXPECT_EQ(read->text(QAccessible::Name), view.groups()[headings].title);
            ++headings;
        }
    EXPECT_EQ(headings, 5);

    // The chip keeps to the right edge with at least 16 before it.
    EXPECT_EQ(last->chipRect().right(), last->width() - 1);
    EXPECT_EQ(last->chipRect().height(), 22);

    // The key goes to the view itself, not to its button, so it is the view that has to turn
    // Return into finishing.
    QTest::keyClick(&view, Qt::Key_Return);
    EXPECT_EQ(done, 1);
    view.doneButton()->click();
    EXPECT_EQ(done, 2);
}

TEST(WhatsNewViewTest, TheHeadingTellsTheVersionAndTheEntriesThisDesktop)
{
    QObject owner;
    ASSERT_TRUE(AppLook::loadQtTranslations(&owner)) << "Qt's German translations (qt6-translations-l10n)";
    // An empty application version is a case of its own: appVersionString() then gives "0", and
    // the heading has to show that text instead of ending after the name.
    const struct {
        QString version;
        QString heading;
    } versions[]{{QStringLiteral("2.1"), QStringLiteral("Neu in Quorvel 2.1")},
                 {QString(), QStringLiteral("Neu in Quorvel 0")}};
    for (const auto& v : versions) {
        // The scope begins before the view is made, since the heading is read right after
        // construction, and ends with the round, so the second case does not start from the first
        // one's version.
        VersionScope scope(v.version);
        EXPECT_EQ(appVersionString(), v.version.isEmpty() ? QStringLiteral("0") : v.version);
        WhatsNewView view([] {}, WhatsNewView::standardItems());
        EXPECT_EQ(view.heading()->text(), v.heading);
    }
    {
        // Read afresh on every call.
        VersionScope scope(QStringLiteral("3.0"));
        EXPECT_EQ(appVersionString(), QStringLiteral("3.0"));
        // Set directly, past the scope. The scope still cleans up, because it puts back the
        // version it found at its start and not the one it set itself.
        QCoreApplication::setApplicationVersion(QStringLiteral("3.1"));
        EXPECT_EQ(appVersionString(), QStringLiteral("3.1"));
    }

    const QList<WhatsNewItem> items = WhatsNewView::standardItems();
    // The loop and the checks of the items 0, 5 and 6 rely on this count, so a shorter list must
    // end the test before they index it.
    ASSERT_EQ(items.size(), 7);
    const QStringList symbols{QStringLiteral("mountain.2"),
                              QStringLiteral("rectangle.3.group"),
                              QStringLiteral("checkmark.seal.fill"),
                              QStringLiteral("sparkles.rectangle.stack"),
                              QStringLiteral("paperplane"),
                              QStringLiteral("iphone"),
                              QStringLiteral("macwindow")};
    for (qsizetype i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].symbol, symbols[i]);
        // The search respects case and looks at title and text, not at the symbol, so the last
        // item's symbol "macwindow" does not count as a mention.
        EXPECT_FALSE(items[i].title.contains(QStringLiteral("Mac")) || items[i].text.contains(QStringLiteral("Mac")))
            << i;
        EXPECT_FALSE(items[i].text.contains(QStringLiteral("⌘"))) << i;
    }
    EXPECT_EQ(items[0].text,
              QStringLiteral("Sichern, Auswählen, Übergeben, Posten bis fertig, oben auf jeder Abenteuer-Seite."));
    EXPECT_EQ(items[5].text,
              QStringLiteral("Karte direkt auf die SSD, Bewerten während der Kopie, Widgets auf iPhone "
                             "und im Widget-Programm."));
    EXPECT_EQ(items[6].title, QStringLiteral("Am Rechner zu Hause"));
    // The shortcut stands here as prose. The key table shows the same "Strg+Alt+I" for the
    // information column, so a change of that key also concerns this text.
    EXPECT_EQ(items[6].text,
              QStringLiteral("Befehle im Terminal, Suche im Anwendungsstarter, Quick Look, "
                             "Informationen (Strg+Alt+I), Taskleiste und Erinnerungen."));
}

TEST(HelpSheetTest, RawValues)
{
    const struct {
        HelpSheet sheet;
        const char* raw;
    } cases[]{{HelpSheet::tour, "tour"}, {HelpSheet::whatsNew, "whatsNew"}, {HelpSheet::shortcuts, "shortcuts"}};
    // Both directions run over the same pair, so a raw value that is written one way and read
    // another is noticed.
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.sheet), QString::fromLatin1(c.raw));
        EXPECT_EQ(helpSheet::fromString(QString::fromLatin1(c.raw)), c.sheet);
    }
    // The samples are near misses: nothing at all, a wrong capital, a missing capital and a word
    // that is no value. Reading is exact and answers with nullopt, not with some default sheet.
    for (const char* unknown : {"", "Tour", "whatsnew", "help"})
        EXPECT_EQ(helpSheet::fromString(QString::fromLatin1(unknown)), std::nullopt) << unknown;
}

// Runs a real main window over a real model. The tests choose a sheet through the window state or
// the keyboard, and then compare two sides: the choice in the model and the sheet the window
// holds.
class HelpSheetWindowTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // Written before the model and the window are built, so both find the value from their
        // first read on.
        defaults().setBool(QStringLiteral("onboardingDone"), true);
        model = std::make_unique<AppModel>(&services);
        window = std::make_unique<MainWindow>(model.get());
        window->show();
        // Two turns of the event loop, so that work queued during the first one is also done
        // before a test begins.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The window was built on a plain pointer to the model, and the model on one to the
        // services. They are taken down in the reverse order, and before the base class ends its
        // own set-up.
        window.reset();
        model.reset();
        AppCoreTest::TearDown();
    }
    // Null while no sheet is open. The tests ask again after every step instead of keeping the
    // pointer, since closing a sheet ends its validity.
    HelpSheetView* help() const { return window->sheets()->help(); }

    AppServices services;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;
};

TEST_F(HelpSheetWindowTest, EachContentInItsSizeAndEveryWayOfClosingClearsTheChoice)
{
    const struct {
        HelpSheet sheet;
        const char* name;
    } cases[]{{HelpSheet::tour, "tour"}, {HelpSheet::whatsNew, "whatsNew"}, {HelpSheet::shortcuts, "shortcuts"}};
    // The choice changes from one sheet to the next without closing in between, so the swap of an
    // open sheet is covered too. No event loop turn follows: the new sheet has to be there when
    // setHelpSheet() returns.
    for (const auto& c : cases) {
        model->windowState().setHelpSheet(c.sheet);
        ASSERT_TRUE(help()) << c.name;
        EXPECT_EQ(help()->sheet(), c.sheet);
        switch (c.sheet) {
        case HelpSheet::tour:
            EXPECT_EQ(help()->size(), QSize(560, 560));
            EXPECT_TRUE(help()->tour());
            break;
        case HelpSheet::whatsNew:
            ASSERT_TRUE(help()->whatsNew());
            // This sheet has a fixed width but no fixed height. The height is therefore checked
            // against the button's position instead of a number, and longer texts do not break the
            // test.
            EXPECT_EQ(help()->width(), 520);
            // As high as its content: the button's bottom lies 36 above the edge.
            EXPECT_EQ(help()->doneButton()->geometry().bottom() + 1 + 36, help()->height());
            break;
        case HelpSheet::shortcuts:
            EXPECT_EQ(help()->size(), QSize(520, 600));
            EXPECT_TRUE(help()->shortcuts());
            break;
        }
        EXPECT_EQ(help()->palette().color(QPalette::Highlight), Palette::accent());
        saveGrab(help(), QStringLiteral("HelpSheetView-") + QString::fromLatin1(c.name));
    }

    // The finishing button, Escape, and the window's close button.
    const struct {
        const char* way;
        // Each way gets the sheet and picks its own target: Return goes to the shortcuts view
        // inside, Escape and close() to the sheet around it.
        std::function<void(HelpSheetView*)> close;
    } ways[]{{"button", [](HelpSheetView* sheet) { sheet->doneButton()->click(); }},
             {"Return", [](HelpSheetView* sheet) { QTest::keyClick(sheet->shortcuts(), Qt::Key_Return); }},
             {"Escape", [](HelpSheetView* sheet) { QTest::keyClick(sheet, Qt::Key_Escape); }},
             {"window close", [](HelpSheetView* sheet) { sheet->close(); }}};
    for (const auto& w : ways) {
        // Opened anew for every way, because the one before has closed it. It has to be the
        // shortcuts sheet, since the way by Return sends its key to that content.
        model->windowState().setHelpSheet(HelpSheet::shortcuts);
        // A QPointer turns null when the sheet is deleted, so it can still be asked after closing,
        // when a plain pointer might lead to a dead object.
        QPointer<HelpSheetView> sheet = help();
        ASSERT_TRUE(sheet) << w.way;
        w.close(sheet);
        QCoreApplication::processEvents();
        EXPECT_EQ(model->windowState().helpSheet(), std::nullopt) << w.way;
        EXPECT_EQ(help(), nullptr) << w.way;
        // Deleted and merely hidden both count as closed; a sheet that still exists and is visible
        // does not.
        EXPECT_FALSE(sheet && sheet->isVisible()) << w.way;
    }
}

TEST_F(HelpSheetWindowTest, TheTwoWindowShortcutsOpenTheTourAndTheOverview)
{
    // The keys go to the window and come from the command table, so the test follows a changed key
    // and covers the whole way from key press to sheet.
    QTest::keySequence(window.get(), KeyCommands::helpTour().keys);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->windowState().helpSheet(), HelpSheet::tour);
    ASSERT_TRUE(help() && help()->tour());
    EXPECT_EQ(help()->tour()->page(), 0);
    help()->reject();
    QCoreApplication::processEvents();
    // The first sheet has to be gone before the second shortcut is pressed, or the result could
    // not be put down to that key.
    ASSERT_EQ(help(), nullptr);

    // The desktop makes the window active again once its sheet is gone.
    QApplication::setActiveWindow(window.get());
    // Qt gives a window's shortcuts to the active window, so this key press depends on the
    // activation just before it.
    QTest::keySequence(window.get(), KeyCommands::shortcutOverview().keys);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->windowState().helpSheet(), HelpSheet::shortcuts);
    ASSERT_TRUE(help() && help()->shortcuts());
}

TEST_F(HelpSheetWindowTest, TheWindowsShortcutsComeFromTheKeyCommandTable)
{
    // The local reference hides the fixture's pointer of the same name, which is why the right
    // side needs "this->".
    MainWindow& window = *this->window;
    QList<QKeySequence> table;
    for (const KeyCommand& command : KeyCommands::all()) {
        EXPECT_FALSE(command.keys.isEmpty()) << command.title.toStdString();
        table << command.keys;
    }
    // Counts key sequences, not actions: an action with two shortcuts adds two. Without the count,
    // a window that registers nothing would pass both loops below.
    int registered = 0;
    // findChildren() searches the whole tree below the window. The check runs in one direction:
    // what the window registers must be in the table, while a command of the table may be missing
    // here.
    for (const QAction* action : window.findChildren<QAction*>())
        for (const QKeySequence& keys : action->shortcuts()) {
            ++registered;
            EXPECT_TRUE(table.contains(keys)) << action->text().toStdString() << ": " << keys.toString().toStdString();
        }
    for (const QShortcut* shortcut : window.findChildren<QShortcut*>()) {
        ++registered;
        EXPECT_TRUE(table.contains(shortcut->key())) << shortcut->key().toString().toStdString();
    }
    EXPECT_GE(registered, 4);
    ASSERT_TRUE(window.tourAction() && window.shortcutsAction());
    // Being somewhere in the table is not enough for these two: if their keys were swapped, the
    // loops above would still pass.
    EXPECT_EQ(window.tourAction()->shortcut(), KeyCommands::helpTour().keys);
    EXPECT_EQ(window.shortcutsAction()->shortcut(), KeyCommands::shortcutOverview().keys);
    EXPECT_EQ(window.tourAction()->text(), QStringLiteral("Hilfe zu Quorvel"));
    EXPECT_EQ(window.shortcutsAction()->text(), QStringLiteral("Tastenkürzel"));
}

TEST_F(HelpSheetWindowTest, TwoOpeningsOfWhatsNewShowTheSameAndStoreNothing)
{
    VersionScope scope(QStringLiteral("2.1"));
    // Created after SetUp() has written its own value, so that write is not counted. From here on
    // a single change would show up in the count at the end.
    QSignalSpy written(&kelvast::platform::Defaults::standard(), &kelvast::platform::Defaults::changed);
    QStringList shown[2];
    // Each round opens the sheet, collects its label texts and closes it again, so the second is a
    // true new opening and not a second look at the first.
    for (QStringList& texts : shown) {
        model->windowState().setHelpSheet(HelpSheet::whatsNew);
        ASSERT_TRUE(help() && help()->whatsNew());
        WhatsNewView* view = help()->whatsNew();
        EXPECT_EQ(view->heading()->text(), QStringLiteral("Neu in Quorvel 2.1"));
        for (const QLabel* label : view->findChildren<QLabel*>())
            texts << label->text();
        ASSERT_EQ(view->rows().size(), 7);
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(view->rows().first());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->childCount(), 0);
        // The name is the item's title, a full stop with a blank, and the item's text: "Der Weg"
        // followed by the first standard text.
        EXPECT_EQ(row->text(QAccessible::Name),
                  QStringLiteral("Der Weg. Sichern, Auswählen, Übergeben, Posten bis fertig, oben auf jeder "
                                 "Abenteuer-Seite."));
        // Return presses "Weiter".
        QTest::keyClick(view, Qt::Key_Return);
        QCoreApplication::processEvents();
        // Checked inside the loop because the next round has to begin with no sheet chosen and
        // none open.
        EXPECT_EQ(model->windowState().helpSheet(), std::nullopt);
        EXPECT_EQ(help(), nullptr);
    }
    // Compares the label texts of both openings with their order, so a hint shown just the first
    // time would be noticed.
    EXPECT_EQ(shown[0], shown[1]);
    EXPECT_EQ(written.count(), 0);
}

} // namespace quorvel::testing
