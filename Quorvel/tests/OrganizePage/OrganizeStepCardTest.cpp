/*
 * Builds the organize page's step card, item row and target card from plain field structs, then
 * reads their accessors and clicks their buttons to check texts, enabled states and callbacks. The
 * fixture swaps the two global reveal hooks for recorders, so a click ends up as an entry in a
 * list and no file manager has to open. It also points the XDG data folders at temporary paths,
 * which lets a test decide which desktop entries exist. The helpers at the top make steps and
 * fields with fixed German texts, and the expected strings further down depend on those.
 */
#include "Quorvel/OrganizePage/OrganizeStepCard.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/EditorApp/EditorApp.h"
#include "Quorvel/OrganizePage/OrganizeItemRow.h"
#include "Quorvel/OrganizePage/OrganizeTargetCard.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "platform/DesktopApps.h"
#include "platform/DesktopEntry.h"
#include "testsupport/ScopedEnvironment.h"
#include "testsupport/TestHelpers.h"
#include "testsupport/TestPaths.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>

namespace quorvel::testing {

namespace detail_organizestepcardtest {

using CardStep = kelvast::OrganizeStrategy::Step;
using CardStepKind = kelvast::OrganizeStrategy::Step::Kind;
using CardTemplateId = kelvast::OrganizeTemplate::ID;

// Serves as the place of the items, as the known drive and as the primary drive, so the expected
// paths are built from it too.
const QString cardDrive = QStringLiteral("/media/lena/T7");

// Builds a step whose title and detail stay the same for each kind, so a junk step is also
// announced as "Doppelte Dateien löschen". Its own bytes and count are left at their defaults; a
// test that needs them sets them afterwards.
CardStep cardStep(CardStepKind kind, int items, const QString& place = cardDrive)
{
    CardStep step;
    step.kind = kind;
    step.title = QStringLiteral("Doppelte Dateien löschen");
    step.detail = QStringLiteral("Diese Dateien liegen doppelt vor.");
    for (int index = 0; index < items; ++index) {
        CardStep::Item item;
        // Every fifth item gets an empty place: index 4 is Bild-5, index 9 is Bild-10. Among the
        // first 30 items that makes 6 without a place, and the last one with a place is index 28,
        // Bild-29.
        item.place = (index % 5 == 4) ? QString() : place;
        item.path = QStringLiteral("Fotos/Bild-%1.jpg").arg(index + 1);
        item.bytes = 1000 * (index + 1);
        step.items.append(item);
    }
    return step;
}

// Describes step number 2 on a single known drive that is also the primary one. No callback is set
// here, so a test adds just the one it examines. The number shows up in the expected names as
// "Schritt 2".
OrganizeStepCard::Fields cardFields(CardStep step, bool open = true)
{
    OrganizeStepCard::Fields fields;
    fields.number = 2;
    fields.step = std::move(step);
    fields.places = {kelvast::OrganizePlace(cardDrive, QStringLiteral("T7"), kelvast::OrganizePlace::Kind::drive)};
    fields.primary = cardDrive;
    fields.isOpen = open;
    return fields;
}

// Stores a picture of the widget to look at; no expectation depends on it. The widget is at least
// 720 wide and otherwise as large as its size hint, because expandedTo takes the larger value in
// each dimension.
void saveCardGrab(QWidget& widget, const QString& name)
{
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    widget.resize(widget.sizeHint().expandedTo(QSize(720, 10)));
    widget.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/") + name);
}

} // namespace detail_organizestepcardtest

using namespace detail_organizestepcardtest;

class OrganizeStepCardTest : public AppCoreTest {
protected:
    // The variables are set before the refresh, so that the shared list of desktop apps is read
    // under the temporary folders and not under those of the machine running the test.
    void SetUp() override
    {
        AppCoreTest::SetUp();
        environment.set("XDG_DATA_HOME", tempPath(QStringLiteral("data-home")).toUtf8());
        environment.set("XDG_DATA_DIRS", tempPath(QStringLiteral("data-system")).toUtf8());
        kelvast::platform::DesktopApps::shared().refresh();
        // Both hooks are static and outlive the test. The lambdas capture this fixture, so
        // TearDown has to take them out again.
        OrganizeReveal::setRevealer([this](const QStringList& paths) { reveals.append(paths); });
        OrganizeReveal::setFolderOpener([this](const QString& folder) { opened.append(folder); });
    }
    void TearDown() override
    {
        // Empty functions replace the recorders while the fixture still exists; a later click
        // would otherwise call into a destroyed object.
        OrganizeReveal::setRevealer({});
        OrganizeReveal::setFolderOpener({});
        kelvast::platform::DesktopApps::shared().refresh();
        AppCoreTest::TearDown();
    }

    kelvast::testing::ScopedEnvironment environment;
    // One entry for each reveal call, holding the paths of that call. The outer size therefore
    // counts calls, the inner one files.
    QList<QStringList> reveals;
    // The folders passed to the folder opener, one for each call, kept apart from the reveals so
    // that a test can tell which of the two a button used.
    QStringList opened;
};

// A card lists at most six items, and a separator stands between two neighbours. Eight items give
// 6 rows, 5 separators and a label for the other 2; exactly six give the same rows and no label. A
// closed card has no body at all, not a hidden one.
TEST_F(OrganizeStepCardTest, ListsTheFirstShownItemsAndCountsTheRest)
{
    OrganizeStepCard eight(cardFields(cardStep(CardStepKind::duplicates, 8)));
    ASSERT_NE(eight.body(), nullptr);
    EXPECT_EQ(eight.itemRows().size(), 6);
    EXPECT_EQ(eight.separatorCount(), 5);
    ASSERT_NE(eight.moreLabel(), nullptr);
    EXPECT_EQ(eight.moreLabel()->text(), QStringLiteral("und 2 weitere, alle in der Checkliste"));
    saveCardGrab(eight, QStringLiteral("organize-step-card-open.png"));

    OrganizeStepCard six(cardFields(cardStep(CardStepKind::duplicates, 6)));
    EXPECT_EQ(six.itemRows().size(), 6);
    EXPECT_EQ(six.separatorCount(), 5);
    EXPECT_EQ(six.moreLabel(), nullptr);

    OrganizeStepCard closed(cardFields(cardStep(CardStepKind::duplicates, 8), false));
    EXPECT_EQ(closed.body(), nullptr);
    EXPECT_EQ(closed.header()->accessibleName(), QStringLiteral("Schritt 2: Doppelte Dateien löschen"));
}

// Bytes above zero win over the count, a count above zero comes next, and otherwise the text is
// empty. So 1500000 bytes with 3 items reads "1,5 MB", in decimal units with a German comma, while
// 0 bytes with 3 items reads "3 Punkte".
TEST_F(OrganizeStepCardTest, SizeTextFromBytesOrCount)
{
    struct Row {
        std::optional<qint64> bytes;
        std::optional<int> count;
        QString expected;
    };
    const QList<Row> rows = {
        {0, 1, QStringLiteral("1 Punkt")},       {0, 3, QStringLiteral("3 Punkte")},
        {std::nullopt, std::nullopt, QString()}, {std::nullopt, 0, QString()},
        {1500000, 3, QStringLiteral("1,5 MB")},
    };
    for (const Row& row : rows) {
        CardStep step = cardStep(CardStepKind::junk, 0);
        step.bytes = row.bytes;
        step.count = row.count;
        EXPECT_EQ(OrganizeStepCard::sizeText(step), row.expected) << row.expected.toStdString();
        OrganizeStepCard card(cardFields(step, false));
        EXPECT_EQ(card.sizeLabel()->text(), row.expected);
        // The card is never shown, so isVisible would be false in each row. isVisibleTo asks
        // whether the label would appear if the card did.
        EXPECT_EQ(card.sizeLabel()->isVisibleTo(&card), !row.expected.isEmpty());
    }
}

// A finished step swaps its action and done buttons for a reopen button and strikes out its title.
// The second half builds the open counterpart from the same step, to show that both buttons are
// there when isDone is left alone.
TEST_F(OrganizeStepCardTest, DoneStepShowsOnlyReopen)
{
    int reopened = 0;
    OrganizeStepCard::Fields fields = cardFields(cardStep(CardStepKind::junk, 3));
    fields.isDone = true;
    fields.byHand = true;
    fields.onReopen = [&reopened] { ++reopened; };
    OrganizeStepCard card(fields);
    EXPECT_EQ(card.actionButton(), nullptr);
    EXPECT_EQ(card.doneButton(), nullptr);
    ASSERT_NE(card.reopenButton(), nullptr);
    EXPECT_TRUE(card.titleLabel()->font().strikeOut());
    ASSERT_NE(card.byHandPill(), nullptr);
    EXPECT_EQ(card.byHandPill()->text(), QStringLiteral("von Hand"));
    EXPECT_EQ(card.header()->accessibleName(), QStringLiteral("Schritt 2: Doppelte Dateien löschen, erledigt"));
    card.reopenButton()->click();
    EXPECT_EQ(reopened, 1);
    saveCardGrab(card, QStringLiteral("organize-step-card-done.png"));

    OrganizeStepCard::Fields openFields = cardFields(cardStep(CardStepKind::junk, 3));
    int done = 0;
    openFields.onDone = [&done] { ++done; };
    OrganizeStepCard open(openFields);
    ASSERT_NE(open.actionButton(), nullptr);
    EXPECT_EQ(open.actionButton()->text(), QStringLiteral("Im Dateimanager zeigen"));
    ASSERT_NE(open.doneButton(), nullptr);
    EXPECT_EQ(open.doneButton()->toolTip(),
              QStringLiteral("Abhaken. „Neu prüfen“ zeigt, ob es wirklich erledigt ist."));
    open.doneButton()->click();
    EXPECT_EQ(done, 1);
}

// Consolidating opens the primary drive's folder and reveals no files. Without a primary drive the
// button stays on the card but is disabled, so the layout does not depend on it.
TEST_F(OrganizeStepCardTest, PrimaryDriveButtonNeedsAPrimaryDrive)
{
    OrganizeStepCard::Fields fields = cardFields(cardStep(CardStepKind::consolidate, 2));
    OrganizeStepCard with(fields);
    ASSERT_NE(with.actionButton(), nullptr);
    EXPECT_EQ(with.actionButton()->text(), QStringLiteral("Hauptplatte im Dateimanager öffnen"));
    EXPECT_TRUE(with.actionButton()->isEnabled());
    with.actionButton()->click();
    EXPECT_EQ(opened, QStringList{cardDrive});
    EXPECT_TRUE(reveals.isEmpty());

    fields.primary = std::nullopt;
    OrganizeStepCard without(fields);
    ASSERT_NE(without.actionButton(), nullptr);
    EXPECT_FALSE(without.actionButton()->isEnabled());
}

// The button is enabled by the presence of onCreateStructure alone: the same fields give a
// disabled button before the callback is set and an enabled one after.
TEST_F(OrganizeStepCardTest, StructureButtonNeedsAHostThatCreatesFolders)
{
    OrganizeStepCard::Fields fields = cardFields(cardStep(CardStepKind::structure, 2));
    {
        OrganizeStepCard without(fields);
        ASSERT_NE(without.actionButton(), nullptr);
        EXPECT_EQ(without.actionButton()->text(), QStringLiteral("Ordner anlegen"));
        EXPECT_FALSE(without.actionButton()->isEnabled());
    }
    int created = 0;
    fields.onCreateStructure = [&created] { ++created; };
    OrganizeStepCard with(fields);
    ASSERT_NE(with.actionButton(), nullptr);
    EXPECT_TRUE(with.actionButton()->isEnabled());
    with.actionButton()->click();
    EXPECT_EQ(created, 1);
    EXPECT_TRUE(reveals.isEmpty());
}

// Runs through both states of the app lookup. The card built before the desktop entry exists has a
// disabled button; after the entry is written and the list refreshed, a second card starts the
// program.
TEST_F(OrganizeStepCardTest, ResolveButtonFollowsItsDesktopEntry)
{
    const OrganizeStepCard::Fields fields = cardFields(cardStep(CardStepKind::backupProjects, 1));
    {
        OrganizeStepCard missing(fields);
        ASSERT_NE(missing.actionButton(), nullptr);
        EXPECT_EQ(missing.actionButton()->text(), QStringLiteral("DaVinci Resolve öffnen"));
        EXPECT_FALSE(missing.actionButton()->isEnabled());
    }
    const QString program = tempPath(QStringLiteral("bin/resolve"));
    ASSERT_TRUE(kelvast::testing::writeFile(program, "#!/bin/sh\nexit 0\n", true));
    const QString entry =
        QStringLiteral("[Desktop Entry]\nType=Application\nName=DaVinci Resolve\nExec=%1\nTerminal=false\n")
            .arg(kelvast::platform::DesktopEntry::execValue({program}, {QStringLiteral("%u")}));
    // The entry goes into the applications folder below the path that SetUp put into
    // XDG_DATA_DIRS, under the first desktop id of the editor, which is where the lookup has to
    // find it.
    ASSERT_TRUE(kelvast::testing::writeFile(
        tempPath(QStringLiteral("data-system/applications/") + desktopIds(EditorApp::davinci).constFirst()),
        entry.toUtf8()));
    kelvast::platform::DesktopApps::shared().refresh();
    QStringList started;
    // The launcher records the program and reports success, so the click starts no process.
    kelvast::platform::DesktopApps::shared().setLauncher(
        [&started](const QString& launched, const QStringList&, const QString&) {
            started.append(launched);
            return true;
        });
    OrganizeStepCard installed(fields);
    EXPECT_TRUE(installed.actionButton()->isEnabled());
    installed.actionButton()->click();
    // The launcher holds a reference to the local list and belongs to a shared object, so it is
    // removed before the list goes out of scope.
    kelvast::platform::DesktopApps::shared().setLauncher({});
    // The recorded program is the bare path; the %u from the Exec line is not part of it.
    EXPECT_EQ(started, QStringList{program});
}

// The limit of thirty is applied before items without a place are dropped. With 45 items the first
// 30 are taken and 6 of them fall away, so 24 paths go out in one call and the list ends at
// Bild-29, not at a later item.
TEST_F(OrganizeStepCardTest, RevealSendsAtMostThirtyItemsWithAPlace)
{
    const CardStep step = cardStep(CardStepKind::duplicates, 45);
    OrganizeStepCard card(cardFields(step));
    ASSERT_NE(card.actionButton(), nullptr);
    card.actionButton()->click();
    ASSERT_EQ(reveals.size(), 1);
    // Every fifth item lies on no place: 24 of the first 30 are left.
    EXPECT_EQ(reveals.constFirst().size(), 24);
    EXPECT_EQ(reveals.constFirst().constFirst(), cardDrive + QStringLiteral("/Fotos/Bild-1.jpg"));
    EXPECT_EQ(reveals.constFirst().constLast(), cardDrive + QStringLiteral("/Fotos/Bild-29.jpg"));

    // The next count starts from zero again. The opened list needs no clearing, since the
    // duplicates click only revealed files.
    reveals.clear();
    OrganizeStepCard::Fields sortFields = cardFields(cardStep(CardStepKind::sort, 2));
    OrganizeStepCard sort(sortFields);
    EXPECT_EQ(sort.actionButton()->text(), QStringLiteral("Quelle und Ziel im Dateimanager zeigen"));
    sort.actionButton()->click();
    EXPECT_EQ(reveals.size(), 1);
    // Sorting does two things on one click: it reveals the sources and opens the target drive.
    EXPECT_EQ(opened, QStringList{cardDrive});

    // A habit has nothing to show in the file manager, so it has no action button, yet it can
    // still be ticked off.
    OrganizeStepCard habit(cardFields(cardStep(CardStepKind::habit, 0)));
    EXPECT_EQ(habit.actionButton(), nullptr);
    EXPECT_NE(habit.doneButton(), nullptr);
}

// A matching place adds a label and turns the path into its display form. Without one the row
// shows the raw path and no place.
TEST_F(OrganizeStepCardTest, ItemRowNamesItsPlaceOnlyWhenItMatches)
{
    CardStep::Item item;
    item.place = QDir::homePath();
    item.path = QStringLiteral("Pictures/Urlaub");
    item.target = QStringLiteral("Fotos/2024");
    item.bytes = 2048;
    kelvast::OrganizePlace home(QDir::homePath(), QStringLiteral("Dieser Rechner"), kelvast::OrganizePlace::Kind::mac);
    OrganizeItemRow matched(item, home);
    ASSERT_NE(matched.placeLabel(), nullptr);
    EXPECT_EQ(matched.placeLabel()->text(), QStringLiteral("Dieser Rechner"));
    EXPECT_EQ(matched.pathLabel()->text(), home.display(item.path));
    ASSERT_NE(matched.targetLabel(), nullptr);
    EXPECT_EQ(matched.targetLabel()->text(), QStringLiteral("Fotos/2024"));
    ASSERT_NE(matched.revealButton(), nullptr);
    EXPECT_EQ(matched.revealButton()->accessibleName(), QStringLiteral("Im Dateimanager zeigen"));
    matched.revealButton()->click();
    ASSERT_EQ(reveals.size(), 1);
    // The reveal gets the real path on disk, even where the label shows a translated folder name.
    EXPECT_EQ(reveals.constFirst(), QStringList{QDir::homePath() + QStringLiteral("/Pictures/Urlaub")});

    OrganizeItemRow unmatched(item, std::nullopt);
    EXPECT_EQ(unmatched.placeLabel(), nullptr);
    EXPECT_EQ(unmatched.pathLabel()->text(), QStringLiteral("Pictures/Urlaub"));

    // Without a place there is no full path to reveal, and with 0 bytes no size to show, so both
    // widgets are missing.
    item.place.clear();
    item.bytes = 0;
    OrganizeItemRow nowhere(item, std::nullopt);
    EXPECT_EQ(nowhere.revealButton(), nullptr);
    EXPECT_EQ(nowhere.sizeLabel(), nullptr);
}

// The menu offers the four templates in a fixed order, checks the current one and marks the
// recommended one. Here both are the same template, so a single entry carries check and suffix.
TEST_F(OrganizeStepCardTest, TargetCardTitleAndTemplateMenu)
{
    EXPECT_EQ(OrganizeTargetCard::title(std::nullopt), QStringLiteral("So soll es aussehen"));
    EXPECT_EQ(OrganizeTargetCard::title(QStringLiteral("T7")), QStringLiteral("So soll es auf „T7“ aussehen"));

    std::optional<CardTemplateId> chosen;
    OrganizeTargetCard::Fields fields;
    fields.layout = kelvast::OrganizeTemplate::of(CardTemplateId::davinci);
    fields.tree = fields.layout.tree;
    fields.templateID = CardTemplateId::davinci;
    fields.recommended = CardTemplateId::davinci;
    fields.drive = QStringLiteral("T7");
    fields.library = QStringLiteral("Bibliothek");
    fields.onTemplate = [&chosen](CardTemplateId id) { chosen = id; };
    OrganizeTargetCard card(fields);
    EXPECT_EQ(card.menuButton()->text(), QStringLiteral("Vorlage: ") + fields.layout.title);
    const QList<QAction*> entries = card.menu()->actions();
    ASSERT_EQ(entries.size(), 4);
    const QList<CardTemplateId> order = {CardTemplateId::kelvast, CardTemplateId::davinci, CardTemplateId::lightroom,
                                         CardTemplateId::ssd};
    for (int index = 0; index < 4; ++index) {
        const CardTemplateId id = order.at(index);
        const QString title = kelvast::OrganizeTemplate::of(id).title;
        EXPECT_EQ(entries.at(index)->text(),
                  id == CardTemplateId::davinci ? title + QStringLiteral(" (passt zu dir)") : title);
        EXPECT_EQ(entries.at(index)->isChecked(), id == CardTemplateId::davinci);
    }
    entries.at(3)->trigger();
    // The optional starts empty and an empty one equals no id, so this also proves that the
    // callback ran.
    EXPECT_EQ(chosen, CardTemplateId::ssd);
    ASSERT_NE(card.lockLabel(), nullptr);
    EXPECT_EQ(card.lockLabel()->text(),
              QStringLiteral("„Bibliothek“ bleibt, wo es ist: Bibliothek oder Backup von Quorvel."));
    EXPECT_EQ(card.treeLabel()->text(), fields.tree.join(QLatin1Char('\n')));
    saveCardGrab(card, QStringLiteral("organize-target-card.png"));

    // Only the library name brings up the lock label; the other fields stay as they were.
    fields.library = std::nullopt;
    OrganizeTargetCard bare(fields);
    EXPECT_EQ(bare.lockLabel(), nullptr);
}

} // namespace quorvel::testing
