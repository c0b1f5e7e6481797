// How the user works (the choice, the quiet card, the settings row) and
// "Was wohin" over a real work-side service with a temporary defaults
// store, a library with adventures, planned adventures and a team project.

#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Popover.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/KelvastApp/MainWindow.h"
#include "Quorvel/KelvastApp/MainWindowSheets.h"
#include "Quorvel/OrganizeStores/PlannedAdventureStore.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SettingsView/GeneralSettings.h"
#include "Quorvel/SetupSheets/PlaceSetupSheets.h"
#include "Quorvel/SetupSheets/SetupSheetView.h"
#include "Quorvel/SetupSteps/RoutingSheet.h"
#include "Quorvel/SetupSteps/WorkSetupChoice.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "Quorvel/tests/SidebarTestSupport.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_setupchoicestest {

using kelvast::Realm;
using kelvast::RealmSet;
using kelvast::WorkSetup;

// The cards come in the order alone, team, both, so {false, true, false} means "Mit Team".
QList<bool> setupChoicesCardsSelected(const WorkSetupChoice& choice)
{
    QList<bool> shown;
    for (const ChoiceCard* card : choice.whoCards())
        shown << card->isSelected();
    return shown;
}

// Works for any row of chips, as it gives their states in list order. For the kinds that order is
// social media, clients, stock, podcast; for the default realms it is private, work, both.
QList<bool> setupChoicesChipsSelected(const QList<QuickChip*>& chips)
{
    QList<bool> shown;
    for (const QuickChip* chip : chips)
        shown << chip->isSelected();
    return shown;
}

// A team project tied to one adventure folder by its last field; the ID is new on each call, so
// two projects never share one.
kelvast::team::TeamConnection setupChoicesProject(const QString& adventure)
{
    return kelvast::team::TeamConnection{
        QUuid::createUuid(), "acc", kelvast::DriveLocation::drive("drive"), "Laufwerk", "Projekte", "Alpen", adventure};
}

} // namespace detail_setupchoicestest

using namespace detail_setupchoicestest;

// Adds to the sidebar fixture an undo stack, a small library and helpers that work the sheet as a
// user would. The tests compare three things that have to agree: the widgets, the model and the
// stored value.
class SetupChoicesTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // Planned adventures live in the support folder, which tests share.
        QFile::remove(PlannedAdventureStore::file());
        SidebarModelTest::SetUp();
        registerTestFonts();
        model->setUndoManager(&undo);
    }
    void TearDown() override
    {
        // The model lets go of the undo stack before the base class tears down, and the shared
        // file is deleted afterwards so that the planned adventure does not turn up in another
        // test.
        model->setUndoManager(nullptr);
        SidebarModelTest::TearDown();
        QFile::remove(PlannedAdventureStore::file());
    }
    /// The routing as stored under "cloudRouting".
    std::optional<kelvast::CloudRouting> storedRouting()
    {
        // No stored value gives nullopt, which differs from a stored standard routing: the first
        // means that nothing has been written yet.
        const std::optional<QByteArray> data = defaults().data(QStringLiteral("cloudRouting"));
        if (!data)
            return std::nullopt;
        return kelvast::CloudRouting::decoded(*data);
    }
    /// Two trips and a planned adventure without a folder yet.
    void fillLibrary()
    {
        recordLibraryDisk(tempPath(QStringLiteral("Bibliothek")));
        setTrips({adventure(QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), {QStringLiteral("a.jpg")}),
                  adventure(QStringLiteral("2025/Lofoten"), QStringLiteral("Lofoten"), {QStringLiteral("b.jpg")})});
        // A failed ASSERT leaves only this helper; the calling test goes on and then fails at its
        // row counts.
        ASSERT_TRUE(QDir().mkpath(tempPath(QStringLiteral("Bibliothek"))));
        // Only a plan is stored here, for "2026/Island"; the trips above come from the index. The
        // routing sheet has to list both kinds.
        model->plannedAdventures().plan(
            kelvast::AdventurePlan{QStringLiteral("Island"), 2026, QStringLiteral("2026/Island"), {}},
            kelvast::NewAdventure{QStringLiteral("Island"), std::nullopt, std::nullopt, false},
            tempPath(QStringLiteral("Bibliothek")));
    }
    /// Clicks chip `option` of adventure row `row`.
    void clickAdventureChip(RoutingSheet& sheet, int row, int option)
    {
        RoutingAdventureList* list = sheet.adventureList();
        const QRect chip = list->chipRect(row, option);
        // Stops before the click if there is no such chip, as the centre of an invalid rectangle
        // would land somewhere else in the list.
        ASSERT_TRUE(chip.isValid());
        // The click goes to the viewport, which is what receives the mouse in a scrolling list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, chip.center());
    }
    // One number for each row: 0 for the default, 1 for private, 2 for work and 3 for both.
    QList<int> adventureChoices(const RoutingSheet& sheet)
    {
        QList<int> chosen;
        for (int row = 0; row < sheet.adventureList()->adventures()->rowCount(); ++row)
            chosen << sheet.adventureList()->adventures()->chosenOption(row);
        return chosen;
    }
    QUndoStack undo;
};

// ---- the choice ---------------------------------------------------------------

TEST_F(SetupChoicesTest, EveryPressWritesTheWholeSetupAndTheModeFollows)
{
    // The five rows of the mode table, reached by pressing the choice.
    WorkSetupChoice choice(&model->workingMode(), 160);
    choice.resize(520, 600);
    choice.show();
    struct Row {
        std::function<void()> press;
        WorkSetup setup;
        kelvast::UsageMode mode;
    };
    using Kind = WorkSetup::Kind;
    using Who = WorkSetup::Who;
    // The order matters, as each press starts from the setup the one before left. The clients chip
    // adds that kind in the first row and takes it away in the third, and the alone card in the
    // fifth row ends backup-only mode with the kinds intact.
    const Row rows[] = {
        {[&] { choice.kindChips()[1]->click(); },
         {Who::alone, {Kind::socialMedia, Kind::clients}, false},
         kelvast::UsageMode::soloClients},
        {[&] { choice.whoCards()[2]->click(); },
         {Who::both, {Kind::socialMedia, Kind::clients}, false},
         kelvast::UsageMode::teamClients},
        {[&] { choice.kindChips()[1]->click(); }, {Who::both, {Kind::socialMedia}, false}, kelvast::UsageMode::team},
        {[&] { choice.quietCard()->click(); }, {Who::both, {Kind::socialMedia}, true}, kelvast::UsageMode::backupOnly},
        {[&] { choice.whoCards()[0]->click(); }, {Who::alone, {Kind::socialMedia}, false}, kelvast::UsageMode::solo},
        // Stock does not change the mode: only "workSetup" is written.
        {[&] { choice.kindChips()[2]->click(); },
         {Who::alone, {Kind::socialMedia, Kind::stock}, false},
         kelvast::UsageMode::solo},
    };
    // The table counts on this start, alone with social media; from another setup the first press
    // would give a different result.
    ASSERT_EQ(model->workSetup(), WorkSetup::standard());
    kelvast::UsageMode before = model->usageMode();
    for (const Row& row : rows) {
        QStringList written;
        // Connected anew for each row, so the list holds just the keys written by this one press.
        const auto connection = QObject::connect(&defaults(), &kelvast::platform::Defaults::changed, model.get(),
                                                 [&written](const QString& key) { written << key; });
        row.press();
        // Cut before the round ends, because the handler refers to "written", which is gone after
        // it.
        QObject::disconnect(connection);
        EXPECT_EQ(model->workSetup(), row.setup);
        EXPECT_EQ(WorkSetup::decode(*defaults().data(QStringLiteral("workSetup"))), row.setup);
        EXPECT_EQ(model->usageMode(), row.mode);
        // The mode is written only when it really changes: the last row goes from solo to solo and
        // must leave "usageMode" alone.
        EXPECT_EQ(written.contains(QStringLiteral("usageMode")), row.mode != before)
            << written.join(u',').toStdString();
        before = row.mode;
    }
}

TEST_F(SetupChoicesTest, BackupOnlyShowsNothingSelectedButKeepsTheAnswers)
{
    // Starts with answers that differ from the standard, so that falling back to the standard
    // would be noticed after the quiet card.
    model->setWorkSetup(WorkSetup{WorkSetup::Who::team, {WorkSetup::Kind::podcast}, false});
    WorkSetupChoice choice(&model->workingMode(), 160);
    choice.resize(520, 600);
    choice.show();
    EXPECT_EQ(setupChoicesCardsSelected(choice), (QList<bool>{false, true, false}));
    EXPECT_EQ(setupChoicesChipsSelected(choice.kindChips()), (QList<bool>{false, false, false, true}));
    EXPECT_FALSE(choice.quietCard()->isSelected());
    saveGrab(&choice, QStringLiteral("WorkSetupChoice-normal"));

    choice.quietCard()->click();
    EXPECT_TRUE(model->workSetup().backupOnly);
    // The answer is still in the setup while no card shows it: backup-only hides the selection and
    // does not clear it.
    EXPECT_EQ(model->workSetup().who, WorkSetup::Who::team);
    EXPECT_EQ(setupChoicesCardsSelected(choice), (QList<bool>{false, false, false}));
    EXPECT_EQ(setupChoicesChipsSelected(choice.kindChips()), (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(choice.quietCard()->isSelected());
    EXPECT_EQ(choice.quietCard()->accessibleDescription(), QStringLiteral("ausgewählt"));
    EXPECT_EQ(model->workSetup().summary(), QStringLiteral("Nur sichern"));
    saveGrab(&choice, QStringLiteral("WorkSetupChoice-backupOnly"));

    // A chip leaves backup-only mode and toggles its kind; the podcast stays.
    choice.kindChips()[0]->click();
    // The chip was shown as unselected and its kind was not in the set, so the press adds social
    // media to the podcast kept from before.
    EXPECT_EQ(model->workSetup(),
              (WorkSetup{WorkSetup::Who::team, {WorkSetup::Kind::socialMedia, WorkSetup::Kind::podcast}, false}));
    EXPECT_EQ(setupChoicesCardsSelected(choice), (QList<bool>{false, true, false}));
    EXPECT_EQ(setupChoicesChipsSelected(choice.kindChips()), (QList<bool>{true, false, false, true}));
    EXPECT_FALSE(choice.quietCard()->isSelected());
    EXPECT_EQ(choice.kindChips()[0]->accessibleDescription(), QStringLiteral("ausgewählt"));
    EXPECT_EQ(choice.kindChips()[1]->toolTip(), QStringLiteral("Shootings für Kunden, Abgabe zum Termin"));
    EXPECT_EQ(choice.kindChips()[3]->symbol(), QStringLiteral("mic"));

    // Removing every kind leaves an empty set and the who text alone.
    choice.kindChips()[0]->click();
    choice.kindChips()[3]->click();
    EXPECT_TRUE(model->workSetup().kinds.empty());
    // With no kinds the separator goes too, leaving no "·" at the end.
    EXPECT_EQ(model->workSetup().summary(), QStringLiteral("Im Team"));
    choice.whoCards()[0]->click();
    choice.kindChips()[0]->click();
    choice.kindChips()[3]->click();
    // The kinds follow the order of the chips in the summary, parted by commas.
    EXPECT_EQ(model->workSetup().summary(), QStringLiteral("Allein · Social Media, Podcast"));
    EXPECT_EQ(model->usageMode(), kelvast::UsageMode::solo);
}

TEST_F(SetupChoicesTest, TheChoiceShowsTheQuestionsAndTheQuietCardItsState)
{
    WorkSetupChoice choice(&model->workingMode(), 200);
    EXPECT_EQ(choice.minimum(), 200);
    EXPECT_EQ(choice.whoHeading()->text(), QStringLiteral("Wer?"));
    EXPECT_EQ(choice.kindHeading()->text(), QStringLiteral("Wofür? Gern mehreres."));
    // The heading is asked for its accessible role because a plain label would be read out as
    // ordinary text.
    QAccessibleInterface* heading = QAccessible::queryAccessibleInterface(choice.whoHeading());
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->role(), QAccessible::Heading);
    EXPECT_EQ(heading->text(QAccessible::Name), QStringLiteral("Wer?"));
    QStringList titles;
    for (const ChoiceCard* card : choice.whoCards())
        titles << card->titleLabel()->text();
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Ich allein"), QStringLiteral("Mit Team"), QStringLiteral("Beides")}));
    EXPECT_EQ(choice.noteLabel()->text(),
              QStringLiteral("Wechseln geht jederzeit in den Einstellungen. Nichts geht dabei verloren."));

    // The quiet card: its surface for each state, one button to screen readers.
    QuietModeCard& quiet = *choice.quietCard();
    EXPECT_EQ(quiet.fillColour(), Palette::paper());
    EXPECT_EQ(quiet.borderColour(), Palette::hairline());
    EXPECT_EQ(quiet.borderWidth(), 1);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&quiet);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->role(), QAccessible::Button);
    // No children means that title and description are not offered as separate items; the one name
    // below carries both.
    EXPECT_EQ(face->childCount(), 0);
    EXPECT_EQ(face->text(QAccessible::Name),
              QStringLiteral("Nur sichern, Karte rein, zweimal sichern, fertig. Ohne Aufträge."));
    choice.resize(520, 600);
    choice.show();
    // The event is sent by hand, as the test must not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&quiet, &enter);
    EXPECT_EQ(quiet.fillColour(), Palette::well());
    quiet.click();
    // No leave event was sent, so the card is still hovered here: being selected wins over the
    // hover colour.
    EXPECT_EQ(quiet.fillColour(), Palette::accentTint());
    EXPECT_EQ(quiet.borderColour(), Palette::accent());
    EXPECT_EQ(quiet.borderWidth(), 2);
    // A change of the setup elsewhere shows at once.
    model->setWorkSetup(WorkSetup::standard());
    EXPECT_FALSE(quiet.isSelected());
    EXPECT_EQ(setupChoicesCardsSelected(choice), (QList<bool>{true, false, false}));
}

TEST_F(SetupChoicesTest, TheUsageModeRowOpensTheChoiceAndFollowsTheSetup)
{
    QWidget window;
    window.resize(700, 300);
    // The window owns the row as its parent, so the row is not deleted here.
    auto* row = new UsageModeRow(&model->workingMode(), &window);
    row->setGeometry(0, 0, 700, 60);
    window.show();
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("Wie du arbeitest"));
    ASSERT_EQ(row->detailLines().size(), 1);
    EXPECT_EQ(row->detailLines()[0]->text(), QStringLiteral("Allein · Social Media"));
    EXPECT_EQ(row->changeButton()->text(), QStringLiteral("Ändern …"));
    EXPECT_FALSE(row->isPicking());

    row->changeButton()->click();
    ASSERT_TRUE(row->isPicking());
    ASSERT_TRUE(row->popover());
    ASSERT_TRUE(row->choice());
    EXPECT_TRUE(row->popover()->isVisible());
    EXPECT_EQ(row->choice()->minimum(), 160);
    EXPECT_EQ(row->choice()->parentWidget()->width(), UsageModeRow::popoverWidth);
    // The choice acts on the same working mode as the row, so the row's text changes while the
    // popover is still open.
    row->choice()->whoCards()[1]->click();
    EXPECT_EQ(model->usageMode(), kelvast::UsageMode::team);
    EXPECT_EQ(row->detailLines()[0]->text(), QStringLiteral("Im Team · Social Media"));
    saveGrab(row->popover(), QStringLiteral("UsageModeRow-popover"));

    // Closed from outside (Escape), the row is no longer picking.
    QPointer<Popover> shown = row->popover();
    QTest::keyClick(shown.data(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->isPicking());
    EXPECT_FALSE(row->popover());
    row->changeButton()->click();
    EXPECT_TRUE(row->isPicking());
    // The second way to close, from code instead of by key, has to leave the same state, and the
    // reopening before it shows that the first closing blocked nothing.
    row->setPicking(false);
    EXPECT_FALSE(row->popover());
}

// ---- the routing sheet ----------------------------------------------------------

TEST_F(SetupChoicesTest, TheStandardRoutingShowsPrivateAndTheDefaultEverywhere)
{
    fillLibrary();
    // The project is tied to Lofoten, so that row alone gets the team mark while Alpen and Island
    // stay without it.
    model->team().setConnections({setupChoicesProject(QStringLiteral("2025/Lofoten"))});
    RoutingSheet sheet(model->setupFaces().routing);
    sheet.show();
    EXPECT_EQ(sheet.size(), QSize(680, 720));
    EXPECT_EQ(sheet.kickerLabel()->text(), QStringLiteral("Was wohin"));
    EXPECT_EQ(sheet.titleLabel()->text(), QStringLiteral("Wohin sichert Quorvel?"));
    EXPECT_EQ(setupChoicesChipsSelected(sheet.defaultChips()), (QList<bool>{true, false, false}));
    EXPECT_EQ(sheet.adventuresTitle()->text(), QStringLiteral("Abenteuer"));
    RoutingAdventures& adventures = *sheet.adventureList()->adventures();
    ASSERT_EQ(adventures.rowCount(), 3);
    // The trips in arranged order, then the planned one.
    EXPECT_EQ(adventures.rows()[0],
              (RoutingAdventures::Row{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen"), false}));
    EXPECT_EQ(adventures.rows()[1],
              (RoutingAdventures::Row{QStringLiteral("2025/Lofoten"), QStringLiteral("Lofoten"), true}));
    EXPECT_EQ(adventures.rows()[2],
              (RoutingAdventures::Row{QStringLiteral("2026/Island"), QStringLiteral("Island"), false}));
    // The accessible text puts name, team mark and current choice together, because the chips are
    // drawn by the list and are not widgets of their own.
    EXPECT_EQ(adventures.index(1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Lofoten, im Team, Vorgabe"));
    EXPECT_EQ(adventureChoices(sheet), (QList<int>{0, 0, 0}));
    EXPECT_FALSE(sheet.starsSwitch()->isChecked());
    // With the stars switched off their chips stay visible, but disabled, at half opacity and with
    // none selected.
    EXPECT_FALSE(sheet.starChipRow()->isEnabled());
    EXPECT_EQ(sheet.starChipOpacity(), 0.5);
    EXPECT_EQ(setupChoicesChipsSelected(sheet.starChips()), (QList<bool>(5, false)));
    EXPECT_FALSE(sheet.assignmentsSwitch()->isChecked());
    EXPECT_EQ(sheet.sentenceLabel()->text(), QStringLiteral("Alles nach Privat."));
    EXPECT_EQ(sheet.doneButton()->text(), QStringLiteral("Fertig"));
    // Showing the sheet changes and registers nothing.
    EXPECT_EQ(undo.count(), 0);
    // The standard is shown without being written; a store at this point would turn a mere look at
    // the sheet into a choice.
    EXPECT_FALSE(storedRouting());
    saveGrab(&sheet, QStringLiteral("RoutingSheet-standard"));

    // Client modes call the adventures projects.
    model->setWorkSetup(WorkSetup{WorkSetup::Who::alone, {WorkSetup::Kind::clients}, false});
    EXPECT_EQ(sheet.adventuresTitle()->text(), QStringLiteral("Projekte"));
}

TEST_F(SetupChoicesTest, EachChangeIsStoredAtOnceAndIsOneUndoStep)
{
    fillLibrary();
    WorkCloudService& cloud = model->workCloud();
    RoutingSheet sheet(model->setupFaces().routing);
    sheet.show();
    const QString alps = QStringLiteral("2026/Alpen");
    // Counts the rules for one folder, because a duplicate rule would not show in adventureRealms.
    const auto adventureRules = [&cloud](const QString& folder) {
        int count = 0;
        for (const kelvast::UploadRule& rule : cloud.routing().rules)
            count += rule.scope == kelvast::UploadRule::Scope::adventure(folder) ? 1 : 0;
        return count;
    };

    // "Beides", then "Vorgabe": no rule left for the adventure.
    clickAdventureChip(sheet, 0, 3);
    EXPECT_EQ(cloud.routing().adventureRealms(alps), (RealmSet{Realm::personal, Realm::work}));
    EXPECT_EQ(storedRouting(), cloud.routing());
    EXPECT_EQ(adventureChoices(sheet), (QList<int>{3, 0, 0}));
    EXPECT_EQ(sheet.sentenceLabel()->text(), QStringLiteral("Alles nach Privat, „Alpen“ nach Privat und Arbeit."));
    // Choosing the default removes the rule instead of copying the default into it, so the
    // adventure follows later changes of the default.
    clickAdventureChip(sheet, 0, 0);
    EXPECT_EQ(adventureRules(alps), 0);
    EXPECT_EQ(storedRouting(), kelvast::CloudRouting::standard());
    // "Arbeit" twice: exactly one rule.
    clickAdventureChip(sheet, 0, 2);
    clickAdventureChip(sheet, 0, 2);
    // The new rule replaces the old one for the same folder; adding without removing would give 2
    // here.
    EXPECT_EQ(adventureRules(alps), 1);
    EXPECT_EQ(cloud.routing().adventureRealms(alps), RealmSet{Realm::work});
    // The planned adventure has its own choice too.
    clickAdventureChip(sheet, 2, 1);
    EXPECT_EQ(cloud.routing().adventureRealms(QStringLiteral("2026/Island")), RealmSet{Realm::personal});
    const int afterAdventures = undo.count();
    // Five presses, five steps: the second press on "Arbeit" is a step too, though the routing
    // looks the same after it.
    EXPECT_EQ(afterAdventures, 5);

    // Stars on gives 4; tapping 2 replaces the rule.
    sheet.starsSwitch()->click();
    EXPECT_EQ(cloud.routing().starsToWork(), 4);
    EXPECT_EQ(setupChoicesChipsSelected(sheet.starChips()), (QList<bool>{false, false, false, true, false}));
    EXPECT_TRUE(sheet.starChipRow()->isEnabled());
    EXPECT_EQ(sheet.starChipOpacity(), 1.0);
    // The chips count from 1, so index 1 is the chip for two stars.
    sheet.starChips()[1]->click();
    int starred = 0;
    for (const kelvast::UploadRule& rule : cloud.routing().rules)
        if (rule.scope.kind == kelvast::UploadRule::Scope::Kind::starred) {
            // Counts while checking each rule, so both a leftover rule for 4 stars and a missing
            // one would fail.
            ++starred;
            EXPECT_EQ(rule.scope.min, 2);
            EXPECT_EQ(rule.realms, RealmSet{Realm::work});
        }
    EXPECT_EQ(starred, 1);
    sheet.assignmentsSwitch()->click();
    EXPECT_TRUE(cloud.routing().assignmentsToWork());
    // The default "Beides" selects only that chip.
    sheet.defaultChips()[2]->click();
    EXPECT_EQ(cloud.routing().defaultRealms, (RealmSet{Realm::personal, Realm::work}));
    EXPECT_EQ(setupChoicesChipsSelected(sheet.defaultChips()), (QList<bool>{false, false, true}));
    EXPECT_EQ(storedRouting(), cloud.routing());
    // Four more steps: the stars switch, the two-star chip, the assignments switch and the
    // default.
    EXPECT_EQ(undo.count(), afterAdventures + 4);
    EXPECT_EQ(undo.undoText(), QStringLiteral("Was wohin ändern"));

    // Undo puts back the routing before and its stored value; redo again.
    const kelvast::CloudRouting last = cloud.routing();
    undo.undo();
    // The first undo takes back only the default; the assignments, switched one step earlier, stay
    // on until the second.
    EXPECT_EQ(cloud.routing().defaultRealms, RealmSet{Realm::personal});
    EXPECT_TRUE(cloud.routing().assignmentsToWork());
    EXPECT_EQ(storedRouting(), cloud.routing());
    EXPECT_EQ(setupChoicesChipsSelected(sheet.defaultChips()), (QList<bool>{true, false, false}));
    undo.undo();
    EXPECT_FALSE(sheet.assignmentsSwitch()->isChecked());
    // The switches and chips changed by an undo must not report as new choices, or steps would be
    // added here and the redo would be lost.
    EXPECT_EQ(undo.count(), afterAdventures + 4);
    undo.redo();
    undo.redo();
    EXPECT_EQ(cloud.routing(), last);
    EXPECT_EQ(storedRouting(), last);
    EXPECT_EQ(undo.count(), afterAdventures + 4);
    // Turning the stars off dims the chips again and they take no taps.
    sheet.starsSwitch()->click();
    EXPECT_EQ(cloud.routing().starsToWork(), std::nullopt);
    EXPECT_EQ(sheet.starChipOpacity(), 0.5);
    // Called directly because a disabled chip passes on no click; the sheet itself has to turn the
    // choice down while the stars are off.
    sheet.chooseStars(3);
    EXPECT_EQ(cloud.routing().starsToWork(), std::nullopt);

    // Left and Right move the current row's choice along its chips.
    RoutingAdventureList* list = sheet.adventureList();
    // The keys act on the current row, so Lofoten is made current first; it has no rule yet and
    // stands at the default.
    list->setCurrentIndex(list->adventures()->index(1));
    QTest::keyClick(list, Qt::Key_Right);
    EXPECT_EQ(cloud.routing().adventureRealms(QStringLiteral("2025/Lofoten")), RealmSet{Realm::personal});
    QTest::keyClick(list, Qt::Key_Left);
    // From private, the first Left goes to the default and the second stays there. Wrapping round
    // would give "Beides" and with it a rule.
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(cloud.routing().adventureRealms(QStringLiteral("2025/Lofoten")), std::nullopt);
}

TEST_F(SetupChoicesTest, AnEmptyLibraryLeavesTheAdventuresSectionWithItsTitleOnly)
{
    // Built before the library is filled, so the later rows can only come from the sheet following
    // the model.
    RoutingSheet sheet(model->setupFaces().routing);
    sheet.show();
    EXPECT_EQ(sheet.adventureList()->adventures()->rowCount(), 0);
    EXPECT_EQ(sheet.adventureList()->height(), 0);
    EXPECT_TRUE(sheet.adventuresTitle()->isVisibleTo(&sheet));
    // Adventures that arrive later are listed.
    fillLibrary();
    EXPECT_EQ(sheet.adventureList()->adventures()->rowCount(), 3);
    // Three rows of 50 with two gaps of 10 between them make 170; there is no gap after the last
    // row, and an empty list has height 0.
    EXPECT_EQ(sheet.adventureList()->height(), 3 * 50 + 2 * 10);
}

TEST_F(SetupChoicesTest, TheDispatcherShowsTheRoutingSheetAndFinishesWithFertig)
{
    fillLibrary();
    int dismissed = 0;
    // The dispatcher builds the sheet that belongs to the given case and passes it the callback
    // for finishing.
    SetupSheetView routing(
        SetupSheet::routing(), {}, [&dismissed] { ++dismissed; }, model->setupFaces());
    auto* sheet = routing.shownAs<RoutingSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->adventureList()->adventures()->rowCount(), 3);
    sheet->doneButton()->click();
    // Exactly one call: a second one could close whatever is shown next.
    EXPECT_EQ(dismissed, 1);

    // The other cases show their own sheets.
    SetupSheetView library(SetupSheet::library(), {}, {}, model->setupFaces());
    // shownAs gives null when another type is shown, so asking for both types proves which sheet
    // this is.
    EXPECT_FALSE(library.shownAs<RoutingSheet>());
    EXPECT_TRUE(library.shownAs<LibrarySetupSheet>());
}

TEST_F(SetupChoicesTest, TheMainWindowPresentsTheRoutingSheetForItsSetupSheet)
{
    fillLibrary();
    // Stored before the window is built, so that the window finds the onboarding done when it
    // starts.
    defaults().setBool(QStringLiteral("onboardingDone"), true);
    MainWindow window(model.get());
    window.show();
    QCoreApplication::processEvents();
    // Only the state is set, with no call to the window, which has to notice the change and
    // present the sheet by itself. The events are run before and after so that it can.
    model->windowState().setSetupSheet(SetupSheet::routing());
    QCoreApplication::processEvents();
    ASSERT_TRUE(window.sheets()->current());
    auto* shown = window.sheets()->current()->findChild<SetupSheetView*>();
    ASSERT_TRUE(shown);
    auto* routing = shown->shownAs<RoutingSheet>();
    ASSERT_TRUE(routing);
    EXPECT_TRUE(routing->isVisible());
    EXPECT_EQ(routing->adventureList()->adventures()->rowCount(), 3);
    routing->doneButton()->click();
    QCoreApplication::processEvents();
    // The button has to clear the state too and not merely hide the sheet, since that state is
    // what asks for the sheet.
    EXPECT_FALSE(model->windowState().setupSheet());
}

TEST_F(SetupChoicesTest, TheGeneralPaneReachesBothAndShowsTheSentence)
{
    fillLibrary();
    QWidget window;
    window.resize(700, 800);
    // The pane belongs to the window and goes with it.
    auto* pane = new GeneralSettings(model->setupFaces(), &model->pairing(), nullptr, &window);
    pane->resize(700, 800);
    window.show();
    ASSERT_TRUE(pane->usageModeRow());
    EXPECT_EQ(pane->accountSection()->headerLabel()->text(), QStringLiteral("Konto"));
    ASSERT_TRUE(pane->routingRow());
    EXPECT_EQ(pane->routingRow()->titleLabel()->text(), QStringLiteral("Was wohin"));
    EXPECT_EQ(pane->routingRow()->detailLines()[0]->text(), QStringLiteral("Alles nach Privat."));

    pane->changeRoutingButton()->click();
    ASSERT_EQ(pane->setup(), SetupSheet::routing());
    ASSERT_TRUE(pane->setupDialog());
    // The sheet is looked up inside the dialog, which shows that the pane presents the same
    // routing sheet as the main window.
    auto* sheet = pane->setupDialog()->findChild<RoutingSheet*>();
    ASSERT_TRUE(sheet);
    sheet->defaultChips()[1]->click();
    // Read while the dialog is still open: the row follows the routing itself and does not wait
    // for "Fertig".
    EXPECT_EQ(pane->routingRow()->detailLines()[0]->text(), QStringLiteral("Alles nach Arbeit."));
    sheet->doneButton()->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(pane->setup());
    // The choice survives a new service reading the same store.
    WorkCloudService again(&defaults());
    EXPECT_EQ(again.routing().defaultRealms, RealmSet{Realm::work});
}

} // namespace quorvel::testing
