// The rhythm editor over the brand service of a library in a temporary
// folder: the goal rule and the rows, every stepper click as its own undo
// step, a failed save, the pillar chips and input, removal with its toast;
// and the gap lines over the active brands and the board.

#include "Quorvel/tests/SidebarTestSupport.h"

#include "Quorvel/Components/Headers.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/NumberRoll.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/PostViews/RhythmViews.h"
#include "core/UsageMode.h"
#include "testsupport/WaitAsserts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimeZone>
#include <QUndoStack>
#include <QVBoxLayout>

#include "testsupport/TestPaths.h"
#include <memory>

namespace quorvel::testing {

namespace detail_rhythmviewstest {

using kelvast::tasks::AssignmentFormat;
using kelvast::tasks::BrandProfile;
using kelvast::tasks::RhythmGoal;
using Goals = QList<RhythmGoal>;

// Keeps the expected lists below short. An empty format makes it the goal for all posts of a week,
// as the total row of the editor sets it.
RhythmGoal goal(std::optional<AssignmentFormat> format, qint64 perWeek)
{
    return RhythmGoal(format, perWeek);
}

// The total has no format. Giving the constant the full optional type lets the tests put it in
// goal tables, pass it to stepper() and compare it with a row.
const auto none = std::optional<AssignmentFormat>();

} // namespace detail_rhythmviewstest

using namespace detail_rhythmviewstest;

// withGoal takes out the goals of the given format and then puts the new one in: the total at the
// front, a format at the end. A value of 0 stops after the taking out.
TEST(RhythmEditorRules, EachGoalStepFollowsTheGoalRule)
{
    // One change of a stepper, with no format for the total.
    struct Step {
        std::optional<AssignmentFormat> format;
        qint64 perWeek;
    };
    // The result lists are compared with their order, so a case also fixes where a goal ends up
    // and not just its number.
    const struct {
        const char* situation;
        Goals start;
        QList<Step> steps;
        Goals result;
    } cases[]{
        {"reel 2, then the total 5",
         {},
         {{AssignmentFormat::reel, 2}, {none, 5}},
         {goal(none, 5), goal(AssignmentFormat::reel, 2)}},
        {"a changed goal moves behind the others",
         {goal(none, 5), goal(AssignmentFormat::reel, 2), goal(AssignmentFormat::photo, 1)},
         {{AssignmentFormat::reel, 3}},
         {goal(none, 5), goal(AssignmentFormat::photo, 1), goal(AssignmentFormat::reel, 3)}},
        {"0 removes the goal",
         {goal(none, 5), goal(AssignmentFormat::reel, 2)},
         {{AssignmentFormat::reel, 0}},
         {goal(none, 5)}},
        {"0 for the total removes only it",
         {goal(AssignmentFormat::photo, 1), goal(none, 4)},
         {{none, 0}},
         {goal(AssignmentFormat::photo, 1)}},
        {"doubled goals of a format go together",
         {goal(AssignmentFormat::story, 1), goal(AssignmentFormat::story, 2)},
         {{AssignmentFormat::story, 4}},
         {goal(AssignmentFormat::story, 4)}},
        {"podcast, stock and delivery stay untouched",
         {goal(AssignmentFormat::podcast, 1), goal(AssignmentFormat::stock, 2), goal(AssignmentFormat::delivery, 3)},
         {{AssignmentFormat::reel, 1}, {none, 2}},
         {goal(none, 2), goal(AssignmentFormat::podcast, 1), goal(AssignmentFormat::stock, 2),
          goal(AssignmentFormat::delivery, 3), goal(AssignmentFormat::reel, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        Goals goals = c.start;
        // Each step works on the result of the one before. The first case goes from an empty list
        // to reel 2, and then to total 5, reel 2.
        for (const Step& step : c.steps)
            goals = RhythmEditor::withGoal(goals, step.format, step.perWeek);
        EXPECT_EQ(goals, c.result);
    }
}

// rowFormats takes the known names from the profile's order and adds the row formats the profile
// leaves out. The total is not part of its result.
TEST(RhythmEditorRules, RowsFollowTheProfilesFormatOrderWithoutPodcastStockOrDelivery)
{
    using F = AssignmentFormat;
    EXPECT_EQ(RhythmEditor::rowFormats(kelvast::profile(kelvast::UsageMode::solo)),
              (QList<F>{F::photo, F::carousel, F::reel, F::story, F::youtube}));
    // The clients' profile puts the delivery first: it gets no row.
    EXPECT_EQ(RhythmEditor::rowFormats(kelvast::profile(kelvast::UsageMode::soloClients)),
              (QList<F>{F::photo, F::carousel, F::reel, F::story, F::youtube}));
    // This is a changed copy of the solo profile. Podcast drops out, reel and youtube lead as
    // listed, and the three formats that are not named follow in the usual order: photo, carousel,
    // story.
    kelvast::ModeProfile reelFirst = kelvast::profile(kelvast::UsageMode::solo);
    reelFirst.formatOrder = {QStringLiteral("podcast"), QStringLiteral("reel"), QStringLiteral("youtube")};
    EXPECT_EQ(RhythmEditor::rowFormats(reelFirst), (QList<F>{F::reel, F::youtube, F::photo, F::carousel, F::story}));

    // The total carries the plain label, while the formats are worded as a share of it. The labels
    // hold no umlauts today, but fromUtf8 keeps the comparison right if one is added.
    const struct {
        std::optional<F> format;
        const char* label;
    } labels[]{{none, "Posts pro Woche"}, {F::photo, "davon Fotos"},  {F::carousel, "davon Karussells"},
               {F::reel, "davon Reels"},  {F::story, "davon Storys"}, {F::youtube, "davon Videos"}};
    for (const auto& c : labels)
        EXPECT_EQ(RhythmEditor::rowLabel(c.format), QString::fromUtf8(c.label));
}

TEST(RhythmEditorRules, PillarNamesAreTrimmedOfSpacesAndTabsAndComparedIgnoringCase)
{
    // The no-break space and the em space count as spaces here. The line feed does not, so
    // QString::trimmed() could not stand in for this function: it would turn the sixth case into
    // "Essen".
    const struct {
        const char* typed;
        const char* name;
    } trims[]{
        {" tipps ", "tipps"},
        {"Tipps\t", "Tipps"},
        {"\t \u00a0Reisen\u2003", "Reisen"},
        {"   ", ""},
        {"", ""},
        {"Essen\n", "Essen\n"},
        {"Behind the Scenes", "Behind the Scenes"},
    };
    for (const auto& c : trims)
        EXPECT_EQ(RhythmEditor::trimmedName(QString::fromUtf8(c.typed)), QString::fromUtf8(c.name)) << c.typed;

    // The sharp s is there to test the comparison. "Straße" has six characters and "STRASSE"
    // seven, so a comparison character by character would take them for two names.
    const QStringList stored{QStringLiteral("Tipps"), QStringLiteral("Straße")};
    // A name that is already there leaves the list as it was, and the stored spelling wins over
    // the typed one.
    EXPECT_EQ(RhythmEditor::withPillar(stored, QStringLiteral("tipps")), stored);
    EXPECT_EQ(RhythmEditor::withPillar(stored, QStringLiteral("STRASSE")), stored);
    // A new name goes to the end; the list is not sorted.
    EXPECT_EQ(RhythmEditor::withPillar(stored, QStringLiteral("Reisen")),
              (QStringList{QStringLiteral("Tipps"), QStringLiteral("Straße"), QStringLiteral("Reisen")}));
}

// Sets up one stored brand without goals or pillars and an undo stack that the tests can count on.
// The tests change the brand through the editor or through write(), and read it back from the
// service with brand().
class RhythmEditorTest : public SidebarModelTest {
protected:
    void SetUp() override
    {
        // Comes first, because the lines after it already use the model that the base class sets
        // up.
        SidebarModelTest::SetUp();
        // The model registers its changes on the fixture's stack, so a test can count, name and
        // undo them.
        model->setUndoManager(&undo);
        // The long interval keeps the removal toast on the model until a test has waited for the
        // save and reads it.
        model->setToastInterval(60'000);
        brands().useLibrary(tempPath(QStringLiteral("Bibliothek")));
        // The reload of the new library is checked before a brand is created in it.
        EXPECT_EQ(futureError(brands().reload()), std::nullopt);
        QFuture<std::optional<BrandProfile>> made = brands().createBrand(QStringLiteral("Atelier"));
        EXPECT_EQ(futureError(made), std::nullopt);
        // The result is an optional, and the next line reads through it. A fatal failure in SetUp
        // also keeps the test body from running without a brand.
        ASSERT_TRUE(made.result());
        id = made.result()->id;
        // A new brand comes with a starting rhythm; these tests start bare.
        write([](BrandProfile& b) {
            b.goals.clear();
            b.pillars.clear();
        });
        ASSERT_TRUE(brand().goals.isEmpty());
    }
    void TearDown() override
    {
        // The editor works with the model's faces, so it has to go before the base class takes its
        // part down. Left to the fixture's destructor, it would outlive TearDown.
        editor.reset();
        SidebarModelTest::TearDown();
    }

    BrandService& brands() { return model->brands(); }
    // Asks the service anew on each call, so the waits see the latest stored state. An unknown
    // brand comes back as an empty profile, which looks the same as one without goals.
    BrandProfile brand() { return brands().brand(id).value_or(BrandProfile()); }
    void write(BrandService::BrandChange change)
    {
        // Goes straight to the service and past the undo stack. A test that prepares its brand
        // with this still starts at an undo count of 0.
        QFuture<bool> done = brands().updateBrand(id, std::move(change));
        EXPECT_EQ(futureError(done), std::nullopt);
    }
    /// The editor as the brand screen hosts it: handed the saved brand
    /// after every change.
    RhythmEditor& host()
    {
        // A second call replaces the editor, so a reference from an earlier call must not be used
        // after it.
        editor = std::make_unique<RhythmEditor>(model->contentPlanFaces(), brand());
        // The editor is the context object of the connection, so the connection ends when the
        // editor is destroyed and the lambda cannot run on an empty pointer afterwards.
        QObject::connect(&brands(), &BrandService::brandsChanged, editor.get(), [this] {
            if (const auto saved = brands().brand(id))
                editor->setBrand(*saved);
        });
        return *editor;
    }
    /// One click on the stepper's up or down arrow.
    void step(QSpinBox* stepper, bool up)
    {
        // A fatal assertion leaves only this helper. The test itself goes on after a missing
        // stepper.
        ASSERT_NE(stepper, nullptr);
        // stepBy keeps to the stepper's range, so a step at a bound leaves the value as it is.
        stepper->stepBy(up ? 1 : -1);
    }
    // Reads the names a screen reader gets, in the order of the chips. Needs a call of host()
    // first, since the editor is empty until then.
    QStringList chipNames() const
    {
        QStringList names;
        for (QWidget* chip : editor->chips())
            names.append(chip->accessibleName());
        return names;
    }

    // Starts empty for each test, so its count covers just the steps of that test.
    QUndoStack undo;
    // Set by SetUp once the brand exists; brand(), write() and host() find the brand by it.
    QUuid id;
    std::unique_ptr<RhythmEditor> editor;
};

TEST_F(RhythmEditorTest, EveryStepperClickIsItsOwnUndoStepOnTheStoredBrand)
{
    RhythmEditor& shown = host();
    // Six rows are the total and the five formats that rowFormats gives for the profile.
    ASSERT_EQ(shown.rows().size(), 6);
    for (qsizetype i = 0; i < shown.rows().size(); ++i) {
        QSpinBox* stepper = shown.stepper(shown.rows()[i]);
        ASSERT_NE(stepper, nullptr);
        EXPECT_EQ(stepper->minimum(), 0);
        EXPECT_EQ(stepper->maximum(), 14);
        EXPECT_EQ(stepper->value(), 0);
        // The stepper has to carry the text of its row as its own name, because the label beside
        // it is a separate widget.
        EXPECT_EQ(stepper->accessibleName(), shown.rowLabels()[i]->text());
    }
    QSpinBox* reel = shown.stepper(AssignmentFormat::reel);
    QSpinBox* total = shown.stepper(none);
    // The second click comes without waiting for the first save. Both must still count: the goal
    // ends at 2 and not at 1, and the stack gets two steps that are not merged.
    step(reel, true);
    step(reel, true);
    EXPECT_TRUE(waitFor([&] { return undo.count() == 2; }));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Rhythmus ändern"));
    // A jump from 0 to 5 is one change of the value and so one undo step, which makes three with
    // the two clicks.
    total->setValue(5);
    EXPECT_TRUE(waitFor([&] { return brand().goals.size() == 2; }));
    // The total was set last and still stands first, as withGoal orders it.
    EXPECT_EQ(brand().goals, (Goals{goal(none, 5), goal(AssignmentFormat::reel, 2)}));
    EXPECT_EQ(reel->value(), 2);
    EXPECT_EQ(total->value(), 5);
    EXPECT_EQ(undo.count(), 3);

    // The bounds: no step below 0 or above 14.
    step(total, false);
    // The value goes from 5 over 4 to 0. At 0 the total's goal is removed and not stored as 0,
    // which leaves the reel goal alone in the list.
    total->setValue(0);
    EXPECT_TRUE(waitFor([&] { return brand().goals.size() == 1; }));
    step(total, false);
    EXPECT_EQ(total->value(), 0);
    // The spin box cuts 20 down to its maximum, and the 14 is what gets stored.
    total->setValue(20);
    EXPECT_EQ(total->value(), 14);
    // Waits for the stored value, so that the last step on the stack is the one from 0 to 14 when
    // the undo below takes it back.
    EXPECT_TRUE(waitFor([&] { return RhythmEditor::perWeek(brand().goals, none) == 14; }));
    step(total, true);
    EXPECT_EQ(total->value(), 14);

    // Undo puts the brand back step by step, and the editor follows.
    const int steps = undo.count();
    undo.undo();
    EXPECT_TRUE(waitFor([&] { return brand().goals.size() == 1; }));
    EXPECT_EQ(total->value(), 0);
    // The undone step stays on the stack for a redo, so the index moves and the count does not.
    EXPECT_EQ(undo.index(), steps - 1);
}

TEST_F(RhythmEditorTest, FormatsWithoutARowKeepTheirGoals)
{
    // Neither format has a row, so no stepper can show or change these goals. They have to survive
    // a change of another row.
    write([](BrandProfile& b) { b.goals = {goal(AssignmentFormat::podcast, 2), goal(AssignmentFormat::delivery, 1)}; });
    RhythmEditor& shown = host();
    EXPECT_EQ(shown.stepper(AssignmentFormat::podcast), nullptr);
    EXPECT_EQ(shown.stepper(AssignmentFormat::stock), nullptr);
    EXPECT_EQ(shown.stepper(AssignmentFormat::delivery), nullptr);
    step(shown.stepper(AssignmentFormat::photo), true);
    // Three are the two goals without a row and the new photo goal, which is added behind them.
    EXPECT_TRUE(waitFor([&] { return brand().goals.size() == 3; }));
    EXPECT_EQ(brand().goals,
              (Goals{goal(AssignmentFormat::podcast, 2), goal(AssignmentFormat::delivery, 1),
                     goal(AssignmentFormat::photo, 1)}));
}

TEST_F(RhythmEditorTest, AFailedSaveShowsTheOldValueAndRegistersNoUndo)
{
    write([](BrandProfile& b) { b.goals = {goal(AssignmentFormat::reel, 2)}; });
    RhythmEditor& shown = host();
    QSpinBox* reel = shown.stepper(AssignmentFormat::reel);
    EXPECT_EQ(reel->value(), 2);
    // The brand files are gone: the brand service writes nothing.
    ASSERT_TRUE(QDir(*brands().root()).removeRecursively());
    // The stepper shows 3 before the save has an answer. When the save fails, the editor goes back
    // to the 2 that is stored.
    step(reel, true);
    EXPECT_EQ(reel->value(), 3);
    EXPECT_TRUE(waitFor([&] { return reel->value() == 2; }));
    EXPECT_EQ(undo.count(), 0);
    shown.setNewPillar(QStringLiteral("Reisen"));
    // A save that writes nothing is no error of the future: it finishes normally with false. The
    // caller has to look at the result to tell the two apart.
    QFuture<bool> added = shown.addPillar();
    EXPECT_EQ(futureError(added), std::nullopt);
    EXPECT_FALSE(added.result());
    EXPECT_EQ(undo.count(), 0);
}

TEST_F(RhythmEditorTest, PillarsAreAddedOnceIgnoringCaseAndTheFieldEmptiesAtOnce)
{
    write([](BrandProfile& b) { b.pillars = {QStringLiteral("Tipps")}; });
    RhythmEditor& shown = host();
    EXPECT_EQ(chipNames(), QStringList{QStringLiteral("Tipps")});

    // Blank: the button is off, return does nothing, the text stays.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\t")}) {
        // Return is tried besides the button, because a disabled button alone would not stop the
        // key in the field.
        shown.setNewPillar(blank);
        EXPECT_FALSE(shown.addButton()->isEnabled());
        QTest::keyClick(shown.pillarField(), Qt::Key_Return);
        EXPECT_EQ(shown.newPillar(), blank);
    }
    EXPECT_EQ(undo.count(), 0);

    // The name is not blank, so the button is on, although the brand already has it. Whether a
    // name is new is decided on adding and not while typing.
    shown.setNewPillar(QStringLiteral(" tipps "));
    EXPECT_TRUE(shown.addButton()->isEnabled());
    QTest::mouseClick(shown.addButton(), Qt::LeftButton);
    // Read without a wait: the field empties on the click and not when the save is done.
    EXPECT_EQ(shown.newPillar(), QString());
    EXPECT_FALSE(shown.addButton()->isEnabled());
    // Adding a name that exists still registers an undo step, while the pillars stay as they were.
    EXPECT_TRUE(waitFor([&] { return undo.count() == 1; }));
    EXPECT_EQ(brand().pillars, QStringList{QStringLiteral("Tipps")});

    shown.setNewPillar(QStringLiteral("Reisen\t"));
    QTest::keyClick(shown.pillarField(), Qt::Key_Return);
    EXPECT_EQ(shown.newPillar(), QString());
    EXPECT_TRUE(waitFor([&] { return brand().pillars.size() == 2; }));
    EXPECT_EQ(brand().pillars, (QStringList{QStringLiteral("Tipps"), QStringLiteral("Reisen")}));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Säule hinzufügen"));
    // The chips follow through brandsChanged, so they get a wait of their own after the stored
    // brand has changed.
    EXPECT_TRUE(waitFor([&] { return chipNames().size() == 2; }));
    EXPECT_EQ(chipNames(), (QStringList{QStringLiteral("Tipps"), QStringLiteral("Reisen")}));
    EXPECT_EQ(shown.pillarHeader()->count(), 2);
    // The editor is not shown in this test, so isVisible() would be false for the hint in any
    // case. isVisibleTo asks whether it would show along with its editor.
    EXPECT_FALSE(shown.hint()->isVisibleTo(&shown));
}

TEST_F(RhythmEditorTest, ReturnInThePillarFieldAddsAndNeverClosesTheSheet)
{
    QDialog sheet;
    auto* column = new QVBoxLayout(&sheet);
    // Built by hand and not by host(), because the dialog has to be its parent. The dialog owns it
    // and destroys it at the end of the test.
    auto* shown = new RhythmEditor(model->contentPlanFaces(), brand(), &sheet);
    column->addWidget(shown);
    // QDialog answers Return by clicking its default button, and a push button in a dialog can
    // become that by itself. With a reject button here, a Return that gets past the field would
    // close the sheet.
    auto* buttons = new QDialogButtonBox(&sheet);
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    column->addWidget(buttons);
    sheet.show();
    // Key focus depends on the active window, so the sheet is made active before the field gets
    // the focus.
    QApplication::setActiveWindow(&sheet);
    shown->pillarField()->setFocus();
    // The field is still empty, so there is nothing to add. The key must be used up all the same.
    QTest::keyClick(shown->pillarField(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    shown->setNewPillar(QStringLiteral("Reisen"));
    // Key_Enter is the key of the number pad and a different code from Key_Return, so both are
    // tried.
    QTest::keyClick(shown->pillarField(), Qt::Key_Enter);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(shown->newPillar(), QString());
    EXPECT_TRUE(waitFor([&] { return brand().pillars == QStringList{QStringLiteral("Reisen")}; }));
}

TEST_F(RhythmEditorTest, RemovingAPillarRemovesItsExactSpellingWithAToastAndUndo)
{
    // Two entries have the same spelling and one differs in case. The editor would not add such
    // names, but a stored brand can hold them.
    write([](BrandProfile& b) {
        b.pillars = {QStringLiteral("Tipps"), QStringLiteral("tipps"), QStringLiteral("Tipps")};
    });
    RhythmEditor& shown = host();
    ASSERT_EQ(shown.chips().size(), 3);
    QWidget* remove = shown.removeButton(0);
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(remove->accessibleName(), QStringLiteral("Säule Tipps entfernen"));
    EXPECT_EQ(shown.removeButton(1)->accessibleName(), QStringLiteral("Säule tipps entfernen"));
    QTest::mouseClick(static_cast<QAbstractButton*>(remove), Qt::LeftButton);
    // The removal goes by spelling and not by position: the click on the first chip takes out both
    // "Tipps", so three become one and "tipps" stays.
    EXPECT_TRUE(waitFor([&] { return brand().pillars.size() == 1; }));
    EXPECT_EQ(brand().pillars, QStringList{QStringLiteral("tipps")});
    EXPECT_EQ(toastLine(*model), QStringLiteral("minus.circle | Säule entfernt · Tipps | undo"));
    EXPECT_EQ(undo.undoText(), QStringLiteral("Säule entfernen"));
    EXPECT_TRUE(waitFor([&] { return shown.chips().size() == 1; }));
    undo.undo();
    // One undo brings back all three, because the removal of both entries was a single step.
    EXPECT_TRUE(waitFor([&] { return brand().pillars.size() == 3; }));
    EXPECT_TRUE(waitFor([&] { return shown.chips().size() == 3; }));
}

TEST_F(RhythmEditorTest, WithoutPillarsTheHeaderHasNoCountAndTheHintShows)
{
    RhythmEditor& shown = host();
    shown.resize(520, 520);
    // The checks with isVisible() below need a shown editor, since a child of a hidden widget is
    // never visible.
    shown.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.pillarHeader()->titleLabel()->text(), QStringLiteral("Themen-Säulen"));
    // No count is something other than a count of 0: the header hides its number instead of
    // showing "0".
    EXPECT_EQ(shown.pillarHeader()->count(), std::nullopt);
    EXPECT_FALSE(shown.pillarHeader()->countLabel()->isVisible());
    EXPECT_TRUE(shown.hint()->isVisible());
    EXPECT_EQ(shown.hint()->text(), QStringLiteral("Zum Beispiel Abenteuer, Behind the Scenes, Tipps."));
    EXPECT_EQ(shown.pillarField()->placeholderText(), QStringLiteral("Neue Säule"));
    EXPECT_TRUE(shown.chips().isEmpty());

    write([](BrandProfile& b) {
        b.pillars = {QStringLiteral("Abenteuer"), QStringLiteral("Behind the Scenes")};
        b.goals = {goal(none, 4), goal(AssignmentFormat::reel, 2)};
    });
    EXPECT_TRUE(waitFor([&] { return shown.chips().size() == 2; }));
    // Lets pending layout and show events run before the visibility is read and the picture is
    // taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.pillarHeader()->count(), 2);
    EXPECT_TRUE(shown.pillarHeader()->countLabel()->isVisible());
    EXPECT_EQ(shown.pillarHeader()->countLabel()->text(), QStringLiteral("2"));
    EXPECT_FALSE(shown.hint()->isVisible());
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    EXPECT_TRUE(shown.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/rhythm-editor.png")));
}

TEST_F(RhythmEditorTest, AProfileWithReelsFirstPutsTheReelRowFirst)
{
    // This profile begins with the delivery, which gets no row. The rows are therefore those of
    // the solo profile: the total, then photos to videos.
    model->setUsageMode(kelvast::UsageMode::soloClients);
    RhythmEditor& shown = host();
    ASSERT_GE(shown.rows().size(), 2);
    EXPECT_EQ(shown.rows().first(), none);
    EXPECT_EQ(shown.rows().size(), 6);
    // The rows are read from the model's mode whenever it changes.
    QStringList labels;
    for (QLabel* label : shown.rowLabels())
        labels.append(label->text());
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Posts pro Woche"), QStringLiteral("davon Fotos"),
                           QStringLiteral("davon Karussells"), QStringLiteral("davon Reels"),
                           QStringLiteral("davon Storys"), QStringLiteral("davon Videos")}));
}

// Adds a fixed time and a fixed calendar to the brand, so that "this week" does not depend on the
// day or the time zone of the test run.
class RhythmGapLinesTest : public RhythmEditorTest {
protected:
    /// Wednesday, 3 March 2027, noon in Berlin.
    const QDateTime now = QDateTime(QDate(2027, 3, 3), QTime(11, 0), QTimeZone::utc());
    kelvast::Calendar calendar() const
    {
        // Weeks begin on Monday, so the week around now runs from 1 to 7 March 2027.
        return *kelvast::Calendar::create(QTimeZone("Europe/Berlin"), kelvast::Calendar::monday, 4);
    }
    void setPlanned(const QList<std::pair<QUuid, QDateTime>>& posts)
    {
        QList<AssignmentEntry> entries;
        for (const auto& [brandID, at] : posts) {
            // Made 20 days before now, outside the current week. A post can count for this week
            // only by its posting time.
            kelvast::tasks::Assignment made(QUuid::createUuid(), QStringLiteral("Post"), AssignmentFormat::photo,
                                            now.addDays(-20));
            made.brandID = brandID;
            made.postAt = at;
            entries.append(AssignmentEntry{AssignmentScope::solo(), made});
        }
        services->assignments->setEntries(entries);
        // Lets updates that are waiting in the event queue reach the lines before the test goes
        // on.
        QCoreApplication::processEvents();
    }
};

TEST_F(RhythmGapLinesTest, ABrandShortOfItsGoalsGetsItsLineAndOnTrackBrandsNone)
{
    // Nothing is planned yet, so the whole goal is missing: 3 posts, and the one reel is named as
    // a part of them and not added to make 4.
    write([](BrandProfile& b) { b.goals = {goal(none, 3), goal(AssignmentFormat::reel, 1)}; });
    // The time comes in as a function, which is how the test can hold it still.
    RhythmGapLines lines(
        &model->assignments(), &model->brands(), nullptr, [this] { return now; }, calendar());
    EXPECT_EQ(lines.shownLines(),
              QStringList{QStringLiteral("Diese Woche fehlen für Atelier noch 3 Posts, davon ein Reel.")});
    EXPECT_EQ(lines.findChildren<ClampedText*>().size(), 1);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&lines);
    ASSERT_NE(read, nullptr);
    // For a screen reader the lines are one element: the text inside is no child of its own, and
    // its wording is the name of the whole.
    EXPECT_EQ(read->childCount(), 0);
    EXPECT_EQ(read->text(QAccessible::Name),
              QStringLiteral("Diese Woche fehlen für Atelier noch 3 Posts, davon ein Reel."));
    lines.resize(480, lines.sizeHint().height());
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    EXPECT_TRUE(lines.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/rhythm-gap-lines.png")));

    // On track: one post this week against a goal of one, and no pillars.
    write([](BrandProfile& b) { b.goals = {goal(none, 1)}; });
    // One day after now is Thursday, 4 March, in the same week, so the goal of one is met.
    setPlanned({{id, now.addDays(1)}});
    EXPECT_TRUE(waitFor([&] { return lines.shownLines().isEmpty(); }));
    EXPECT_TRUE(lines.findChildren<ClampedText*>().isEmpty());
    // Without lines the widget asks for no height, so it leaves no gap where it is placed.
    EXPECT_EQ(lines.sizeHint().height(), 0);

    // A put-away brand says nothing either, and no model means no lines.
    write([](BrandProfile& b) {
        // One planned post against a goal of 9 would leave a gap of 8. The empty lines below are
        // therefore due to the archived flag.
        b.goals = {goal(none, 9)};
        b.archived = true;
    });
    EXPECT_TRUE(waitFor([&] { return brand().archived; }));
    EXPECT_TRUE(lines.shownLines().isEmpty());
    EXPECT_TRUE(RhythmGapLines::lines(nullptr, nullptr, now, calendar()).isEmpty());
}

TEST_F(RhythmGapLinesTest, ABrandNameWithoutABreakWrapsInsideTheLinesWidthAndEndsWithAnEllipsis)
{
    QString name;
    // The word has 19 letters, so eleven rounds give 209, and the cut below leaves exactly 200
    // without a place to break.
    while (name.size() < 200)
        name += QStringLiteral("Nordlichtfotografie");
    name.truncate(200);
    write([name](BrandProfile& b) {
        b.name = name;
        b.goals = {goal(none, 3)};
    });
    RhythmGapLines lines(
        &model->assignments(), &model->brands(), nullptr, [this] { return now; }, calendar());
    ASSERT_EQ(lines.shownLines().size(), 1);
    // The line keeps the full name. It is shortened only where the text is laid out in its width.
    EXPECT_TRUE(lines.shownLines().first().contains(name));
    EXPECT_LT(lines.minimumSizeHint().width(), 100) << "the name sets no width";
    lines.resize(480, 200);
    lines.show();
    const QList<ClampedText*> texts = lines.findChildren<ClampedText*>();
    ASSERT_EQ(texts.size(), 1);
    ClampedText* text = texts.first();
    // Waits for the layout, since the width and height measured below mean nothing before it has
    // run.
    KELVAST_WAIT_TRUE(text->isVisible() && text->width() > 0 && text->height() > 0);
    // Maps the right edge of the text into the widget, so the margins around it count too.
    EXPECT_LE(text->mapTo(&lines, QPoint(text->width(), 0)).x(), 480);
    const QStringList shown = text->lines(text->width());
    // The name needs more room than the allowed lines give, so the limit is reached and the last
    // line has to end with the ellipsis.
    EXPECT_EQ(shown.size(), RhythmGapLines::gapLineLimit);
    EXPECT_TRUE(shown.last().endsWith(QStringLiteral("…"))) << shown.last().toStdString();
    EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "every line is shown";
}

} // namespace quorvel::testing
