/*
 * Checks table, panel, stepper sheet, choice card and range input widgets by building them
 * directly, sending them clicks and keys, and comparing geometry, texts, colours and callback
 * counts. Widgets that report a change, such as the stepper sheet and the range picker, get the
 * new value back from the test, which plays the part of their owner. Layout has to have run before
 * sizes are compared, so those checks follow a grab, a `show`, an activated layout or a wait.
 * `ReduceMotion` is a switch shared by the whole process; a test that turns it on turns it off
 * again, or later tests would see shortened animations.
 */
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/QuickChip.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"
#include "Quorvel/StepperSheet/RangeInputs.h"
#include "Quorvel/StepperSheet/StepperSheet.h"
#include "Quorvel/Surfaces/DataTable.h"
#include "Quorvel/Surfaces/Panels.h"
#include "Quorvel/tests/WidgetTestSupport.h"
#include "core/QuickDate.h"
#include "testsupport/WaitAsserts.h"

#include <QCalendarWidget>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel {

using kelvast::StepTrail;

// Header and rows are separate widgets that get the same column list; the test holds them to the
// same column edges and shows that a row without a callback stays inert.
TEST(DataTableTest, HeaderAndRowsShareColumns)
{
    // The name column has no width of its own and takes what is left; the count column is fixed at
    // 80.
    const QList<DataColumn> columns = {
        {QStringLiteral("name"), QStringLiteral("Straße"), std::nullopt},
        {QStringLiteral("count"), QStringLiteral("Dateien"), 80.0, Qt::AlignRight | Qt::AlignVCenter},
    };
    QWidget table;
    auto* layout = new QVBoxLayout(&table);
    layout->setSpacing(0);
    auto* header = new DataTableHeader(columns);
    layout->addWidget(header);
    int clicks = 0;
    auto* row = new DataTableRow(
        0, [&] { ++clicks; },
        {{new QLabel(QStringLiteral("Island")), columns[0]}, {new QLabel(QStringLiteral("412")), columns[1]}});
    // An empty callback makes a row without an action.
    auto* quiet = new DataTableRow(
        1, {}, {{new QLabel(QStringLiteral("Alpen")), columns[0]}, {new QLabel(QStringLiteral("7")), columns[1]}});
    layout->addWidget(row);
    layout->addWidget(quiet);
    layout->addStretch();
    // The table gets its size here and nowhere else in the test, so the geometry checks below have
    // to come after it.
    testing::saveGrab(&table, QStringLiteral("data-table"), QSize(420, 140));
    EXPECT_EQ(header->height(), 28);
    EXPECT_EQ(row->height(), 40);
    const auto titles = header->findChildren<QLabel*>();
    ASSERT_EQ(titles.size(), 2);
    // Upper-casing turns "ß" into "SS", so six letters become seven; code that pairs heading and
    // column text by length would go wrong.
    EXPECT_EQ(titles[0]->text(), QStringLiteral("STRASSE"));
    const auto cells = row->findChildren<QLabel*>();
    // Each left edge is relative to its own parent. They can be compared because the layout gives
    // header and row the same left edge and width.
    EXPECT_EQ(titles[1]->geometry().left(), cells[1]->geometry().left());
    EXPECT_EQ(titles[1]->width(), 80);
    EXPECT_EQ(cells[0]->geometry().left(), 8);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(quiet, Qt::LeftButton);
    // Neither a click nor a direct call may run the empty `std::function`, which would throw. The
    // count stays at the 1 left by the first row.
    quiet->activate();
    EXPECT_FALSE(quiet->hasAction());
    EXPECT_EQ(clicks, 1);

    // The height does not come from the titles: a header without columns is still 28 high.
    DataTableHeader empty({});
    empty.show();
    EXPECT_EQ(empty.height(), 28);
}

TEST(PanelsTest, PanelHeaderKpisAndPlaceBar)
{
    // A symbol alone does not make a header; an accessory alone, as in the next card, does.
    PanelCard bare(std::nullopt, QStringLiteral("folder"), new QLabel(QStringLiteral("Inhalt")));
    EXPECT_EQ(bare.header(), nullptr);
    PanelCard accessoryOnly(std::nullopt, std::nullopt, new QLabel(QStringLiteral("Inhalt")),
                            new SecondaryButton(QStringLiteral("Mehr")));
    EXPECT_NE(accessoryOnly.header(), nullptr);
    PanelCard card(QStringLiteral("Sicherung"), QStringLiteral("externaldrive"),
                   new PlaceBar(0.42, QStringLiteral("Backup-Platte")), new SecondaryButton(QStringLiteral("Prüfen")));
    testing::saveGrab(&card, QStringLiteral("panel-card"), QSize(420, 120));

    KPIStrip strip({{QStringLiteral("Dateien"), QStringLiteral("1.204"), KPI::Tone::plain},
                    {QStringLiteral("Gesichert"), QStringLiteral("98 %"), KPI::Tone::ok},
                    {QStringLiteral("Nur einmal"), QStringLiteral("3"), KPI::Tone::alert},
                    {QStringLiteral("Größe"), QStringLiteral("312 GB"), KPI::Tone::plain},
                    {QStringLiteral("Fünfte"), QStringLiteral("x"), KPI::Tone::plain}});
    // Five figures went in; the strip keeps four.
    EXPECT_EQ(strip.figures().size(), 4);
    testing::saveGrab(&strip, QStringLiteral("kpi-strip"), QSize(600, 60));
    EXPECT_EQ(KPIStrip::toneColour(KPI::Tone::alert), Palette::signal());
    KPIStrip one({{QStringLiteral("Dateien"), QStringLiteral("12"), KPI::Tone::plain}});
    one.resize(400, 60);
    one.show();
    // A lone figure starts flush with the strip's left edge.
    EXPECT_EQ(one.figures().first()->layout()->contentsMargins().left(), 0);
    KPIStrip none({});
    EXPECT_TRUE(none.figures().isEmpty());

    PlaceBar done(1.0);
    EXPECT_TRUE(done.showsCheckmark());
    EXPECT_EQ(done.accessibleValue(), QStringLiteral("fertig"));
    EXPECT_EQ(done.accessibleName(), QStringLiteral("Fortschritt"));
    // 99.5 % would round to 100, so the figure is cut down to 99 and the tick waits for the full
    // value. Rounding here would announce a finished copy too early.
    PlaceBar almost(0.995, QStringLiteral("OneDrive"));
    EXPECT_FALSE(almost.showsCheckmark());
    EXPECT_EQ(almost.figureText(), QStringLiteral("99 %"));
    // A given track width holds even when the bar has more room, here 120 of 400.
    PlaceBar fixed(0.5, std::nullopt, 120.0);
    fixed.resize(400, 30);
    fixed.show();
    EXPECT_EQ(fixed.track()->width(), 120);
}

// A figure of a single word wider than its place even at 80 % (a wider font
// than the interface's, a long number): a strip that wraps its values sets it
// smaller still, down to half the size, so that it is read whole; one that
// does not wrap cuts it as before.
TEST(PanelsTest, AWrappingStripSetsAFigureOfOneWordTooWideSmallerUntilItIsReadWhole)
{
    const QString word = QStringLiteral("1.234.567.890");
    for (const bool wraps : {true, false}) {
        SCOPED_TRACE(wraps ? "wraps" : "cuts");
        KPIStrip strip({{QStringLiteral("Dateien"), word, KPI::Tone::plain}});
        strip.setWrapsValues(wraps);
        ASSERT_EQ(strip.figures().size(), 1);
        auto* value = strip.figures().first()->findChild<QLabel*>(QStringLiteral("value"));
        ASSERT_TRUE(value);
        // Copied before the strip is narrowed, because the label's own font is what shrinks later.
        const QFont full = value->font();
        const double natural = QFontMetricsF(full).horizontalAdvance(word);
        // 0.7 lies between the limits 0.5 and 0.8: for a word 100 wide the strip is 70, and the
        // label must end up between 51 and 80 once any insets are taken off.
        strip.resize(int(std::ceil(natural * 0.7)), 80);
        strip.show();
        // The place as laid out: too narrow for the word at 80 %, wide enough at half.
        ASSERT_TRUE(kelvast::testing::waitFor(
            [&] { return value->isVisible() && value->width() > 0 && value->width() < natural * 0.8; }));
        // Stops the test if the place is too narrow even for half size, where the word could not
        // be read whole and the checks below would mean nothing.
        ASSERT_GT(value->width(), natural * 0.5 + 1);
        if (wraps) {
            // The fitting may follow the layout in a later event, hence a wait in place of a
            // direct comparison.
            KELVAST_WAIT_EQ(value->text(), word);
            EXPECT_LT(value->font().pixelSize(), full.pixelSize() * 0.8);
            // Integer division rounds the lower limit down: a full size of 17 allows 8.
            EXPECT_GE(value->font().pixelSize(), full.pixelSize() / 2);
        } else {
            KELVAST_WAIT_TRUE(value->text().endsWith(QChar(0x2026)));
        }
    }
}

namespace detail_sheetparts_test {
// The last value of each step says whether it may be skipped: only `date` may. Steps sit at
// positions 0 to 2, and position 3 is the summary.
StepTrail threeSteps()
{
    return StepTrail(
        {{QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("Wie heißt die Reise?"), false},
         {QStringLiteral("date"), QStringLiteral("Zeit"), QStringLiteral("Wann warst du unterwegs?"), true},
         {QStringLiteral("place"), QStringLiteral("Ort"), QStringLiteral("Wo war das?"), false}},
        QStringLiteral("Fertig"));
}
// No step stands for the summary, which is shown after the last one.
QWidget* bodyFor(const std::optional<StepTrail::Step>& step)
{
    return new QLabel(step ? step->id : QStringLiteral("summary"));
}
} // namespace detail_sheetparts_test

// One sheet goes through its whole life here, from the first step to done. Each block starts from
// the position the one before it left, so blocks cannot be reordered on their own.
TEST(StepperSheetTest, ButtonsKeysAndMoves)
{
    using namespace detail_sheetparts_test;
    StepperSheet sheet(QStringLiteral("Neue Reise"), threeSteps(), QStringLiteral("Anlegen"),
                       QStringLiteral("Passt alles?"), 640, 520, bodyFor);
    int cancels = 0;
    int finishes = 0;
    QObject::connect(&sheet, &StepperSheet::cancelRequested, [&] { ++cancels; });
    QObject::connect(&sheet, &StepperSheet::finishRequested, [&] { ++finishes; });
    sheet.show();
    EXPECT_EQ(sheet.heading()->text(), QStringLiteral("Wie heißt die Reise?"));
    EXPECT_EQ(sheet.leadingButton(), nullptr);
    // Escape does nothing as long as there is no leading button; once cancelling is allowed, the
    // button appears and the key does the same as it.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels, 0);
    sheet.setCanCancel(true);
    ASSERT_NE(sheet.leadingButton(), nullptr);
    EXPECT_EQ(sheet.leadingButton()->text(), QStringLiteral("Abbrechen"));
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);

    // Required and unanswered: "Weiter" disabled, Return and → do nothing.
    ASSERT_NE(sheet.trailingButton(), nullptr);
    EXPECT_EQ(sheet.trailingButton()->text(), QStringLiteral("Weiter"));
    EXPECT_FALSE(sheet.trailingButton()->isEnabled());
    QTest::keyClick(&sheet, Qt::Key_Return);
    QTest::keyClick(&sheet, Qt::Key_Right);
    EXPECT_EQ(sheet.trail().position, 0);

    // Works on a copy, so the sheet learns of the answer only through `setTrail`.
    StepTrail answered = sheet.trail();
    answered.answer(QStringLiteral("name"), true);
    sheet.setTrail(answered);
    // The sheet reports a wanted move as a new trail, and its owner has to put it back. Without
    // this connection the keys below would not move the position.
    QObject::connect(&sheet, &StepperSheet::trailChanged, &sheet, [&](const StepTrail& t) { sheet.setTrail(t); });
    QTest::keyClick(&sheet, Qt::Key_Right);
    EXPECT_EQ(sheet.trail().position, 1);
    EXPECT_TRUE(sheet.isForward());
    EXPECT_EQ(sheet.lastAnnouncement(), sheet.trail().accessibilityLabel());
    // Optional, unanswered: "Überspringen", enabled.
    EXPECT_EQ(sheet.trailingButton()->text(), QStringLiteral("Überspringen"));
    EXPECT_TRUE(sheet.trailingButton()->isEnabled());
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(sheet.trail().position, 2);
    EXPECT_EQ(sheet.leadingButton()->text(), QStringLiteral("Zurück"));
    // Escape follows the leading button: it now goes back from 2 to 1, where on the first step it
    // cancelled.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(sheet.trail().position, 1);
    EXPECT_FALSE(sheet.isForward());
    // With reduced motion off, the move takes the full `Motion::smooth` duration; the next test
    // covers the short one.
    EXPECT_EQ(sheet.lastTransitionMs(), Motion::smooth.durationMs());
    EXPECT_EQ(sheet.progressLabel()->text(), sheet.trail().progressLabel());
    testing::saveGrab(&sheet, QStringLiteral("stepper-sheet"));

    // The trail refuses a jump past the unanswered required step.
    sheet.jump(3);
    EXPECT_EQ(sheet.trail().position, 1);
    // With `name` and `place` answered only the optional `date` is open, so the same jump now
    // succeeds.
    StepTrail all = sheet.trail();
    all.answer(QStringLiteral("place"), true);
    sheet.setTrail(all);
    sheet.jump(3);
    EXPECT_TRUE(sheet.trail().isSummary());
    EXPECT_EQ(sheet.heading()->text(), QStringLiteral("Passt alles?"));
    EXPECT_EQ(sheet.trailingButton()->text(), QStringLiteral("Anlegen"));
    // On the summary Right has nowhere to go and does not finish either; finishing is left to
    // Return.
    QTest::keyClick(&sheet, Qt::Key_Right);
    EXPECT_TRUE(sheet.trail().isSummary());
    sheet.setBusy(true);
    EXPECT_FALSE(sheet.trailingButton()->isEnabled());
    EXPECT_TRUE(sheet.isBusySpinnerShown());
    // Busy blocks the key as well as the button; otherwise a second Return would ask for the same
    // work twice.
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(finishes, 0);
    sheet.setBusy(false);
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(finishes, 1);

    // Done locks the sheet on the summary: no button back, and both the Left key and a direct jump
    // are ignored.
    sheet.setDone(true);
    EXPECT_EQ(sheet.leadingButton(), nullptr);
    QTest::keyClick(&sheet, Qt::Key_Left);
    sheet.jump(0);
    EXPECT_TRUE(sheet.trail().isSummary());
}

// Covers a trail of one step, a sheet without an advance button, and the ways a problem is shown
// in footer and body.
TEST(StepperSheetTest, SingleStepProgressHiddenAdvanceAndReducedMotion)
{
    using namespace detail_sheetparts_test;
    // The last argument lists the steps already answered, so this required step can be left at
    // once.
    StepTrail single({{QStringLiteral("only"), QStringLiteral("Eins"), QStringLiteral("Eine Frage"), false}},
                     QStringLiteral("Fertig"), {QStringLiteral("only")});
    StepperSheet sheet(QStringLiteral("Kurz"), single, QStringLiteral("Los"), QStringLiteral("Alles klar?"), 500, 400,
                       bodyFor);
    QObject::connect(&sheet, &StepperSheet::trailChanged, &sheet, [&](const StepTrail& t) { sheet.setTrail(t); });
    // Takes away the button only; the Right key below still leads on.
    sheet.setHidesAdvance(true);
    sheet.show();
    EXPECT_TRUE(sheet.progressLabel()->isHidden());
    EXPECT_EQ(sheet.trailingButton(), nullptr);
    // Has to be on before the move, as `lastTransitionMs` tells the duration of the latest one:
    // 200 in place of the full animation.
    ReduceMotion::setOn(true);
    QTest::keyClick(&sheet, Qt::Key_Right);
    EXPECT_TRUE(sheet.trail().isSummary());
    EXPECT_EQ(sheet.lastTransitionMs(), 200);
    ReduceMotion::setOn(false);
    // The progress text is hidden on the single step, where it would say nothing, and returns on
    // the summary.
    EXPECT_FALSE(sheet.progressLabel()->isHidden());
    sheet.setSummaryLabel(QStringLiteral("Bereit"));
    EXPECT_EQ(sheet.progressLabel()->text(), QStringLiteral("Bereit"));

    int fixes = 0;
    sheet.setProblem(
        QStringLiteral(
            "Die Platte ist voll. Gib Platz frei oder wähle eine andere Platte, dann geht es weiter mit dem Sichern."),
        StepperProblemAction{QStringLiteral("Andere Platte"), [&] { ++fixes; }});
    ASSERT_NE(sheet.problemLabel(), nullptr);
    EXPECT_FALSE(sheet.problemLabel()->isHidden());
    EXPECT_LE(sheet.problemLabel()->maximumWidth(), 220);
    const auto links = sheet.findChildren<LinkButton*>();
    // The problem's action is the only link in the sheet, so the one found must be it.
    ASSERT_EQ(links.size(), 1);
    links.first()->click();
    EXPECT_EQ(fixes, 1);
    // Longer than the footer's two lines: said whole under the step, where it stays readable.
    QLabel* note = sheet.problemNote();
    ASSERT_NE(note, nullptr);
    // Waits until the note is at least as high as its text needs at its present width, which means
    // that no line is cut off.
    KELVAST_WAIT_TRUE(note->isVisible() && note->height() >= note->heightForWidth(note->width()));
    EXPECT_EQ(note->text(), sheet.problemLabel()->text());
    EXPECT_EQ(sheet.problemLabel()->toolTip(), sheet.problemLabel()->text());
    // Both positions are mapped to the sheet, because the labels may have different parents.
    EXPECT_GT(note->mapTo(&sheet, QPoint(0, 0)).y(), sheet.heading()->mapTo(&sheet, QPoint(0, 0)).y());
    testing::saveGrab(&sheet, QStringLiteral("stepper-sheet-summary"));

    // Two lines hold a short one: the footer alone says it.
    sheet.setProblem(QStringLiteral("Die Platte ist voll."));
    // `note` is the pointer fetched for the long text: a short problem hides that label, and the
    // sheet must keep it alive.
    EXPECT_TRUE(note->isHidden());
    EXPECT_FALSE(sheet.problemLabel()->isHidden());
    sheet.setProblem(std::nullopt);
    EXPECT_TRUE(note->isHidden());
}

// Card heights, the colours for selection and hover, and the way a title too long for its card is
// cut.
TEST(ChoiceCardsTest, CardStatesAndHeights)
{
    ChoiceCard plain(QStringLiteral("Fotos"), std::nullopt, std::nullopt, false);
    plain.resize(240, plain.heightForWidth(240));
    plain.show();
    EXPECT_EQ(plain.height(), 118);
    EXPECT_EQ(plain.fillColour(), Palette::well());
    EXPECT_EQ(plain.detailLabel(), nullptr);

    auto* preview = new QWidget;
    ChoiceCard withPreview(QStringLiteral("Reel"), QString(), std::nullopt, false, 90, preview);
    // Padding, preview, gap, title, padding: 138 plus the title's height. A blank detail adds no
    // line of its own, which is why none appears in the sum.
    const int expected = 18 + 90 + 12 + plain.titleLabel()->sizeHint().height() + 18;
    EXPECT_NEAR(withPreview.heightForWidth(240), expected, 2);

    ChoiceCard selected(QStringLiteral("Video"), QStringLiteral("Für Clips und Reels"), QStringLiteral("film"), true);
    EXPECT_EQ(selected.fillColour(), Palette::accentTint());
    EXPECT_EQ(selected.borderColour(), Palette::accent());
    // Sent by hand, so hovering does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&selected, &enter);
    // Selection outranks hovering: the tint stays, whereas the unselected card further down
    // changes its fill.
    EXPECT_EQ(selected.fillColour(), Palette::accentTint());
    int clicked = 0;
    QObject::connect(&selected, &QAbstractButton::clicked, [&] { ++clicked; });
    selected.resize(260, 130);
    selected.show();
    QTest::mouseClick(&selected, Qt::LeftButton, {}, QPoint(130, 65));
    EXPECT_EQ(clicked, 1);
    const QImage image = testing::saveGrab(&selected, QStringLiteral("choice-card-selected"), QSize(260, 130));
    // The point lies at the middle of the top edge, on the border; the tolerance of 20 allows for
    // blending with what is around it.
    EXPECT_TRUE(testing::nearColour(image.pixelColor(130, 1), Palette::accent(), 20));

    ChoiceCard unhovered(QStringLiteral("Karte"), std::nullopt, std::nullopt, false);
    QApplication::sendEvent(&unhovered, &enter);
    // Despite its name, this card has just received the enter event and shows the hover fill.
    EXPECT_EQ(unhovered.fillColour(), Palette::rule());
    ReduceMotion::setOn(true);
    unhovered.setSelected(true);
    EXPECT_EQ(unhovered.animationDurationMs(), 200);
    ReduceMotion::setOn(false);

    ChoiceCard longTitle(QStringLiteral("Eine sehr lange Antwort, die nicht in eine Zeile der Karte passt"),
                         std::nullopt, std::nullopt, false);
    longTitle.resize(200, 118);
    longTitle.show();
    // Shrinking stops at 10 pixels; what still does not fit ends in an ellipsis.
    EXPECT_TRUE(longTitle.titleLabel()->text().endsWith(QStringLiteral("…")));
    EXPECT_GE(longTitle.titleLabel()->font().pixelSize(), 10);
}

// Works through the grid's column arithmetic, then the rules between summary rows, their change
// links and the editable title.
TEST(ChoiceCardsTest, GridColumnsAndSummaryRows)
{
    // The gap is 14: three columns of 180 need 3 * 180 + 2 * 14 = 568, four would need 762. The
    // width left after the gaps, 600 - 28 = 572, is shared by three.
    EXPECT_EQ(ChoiceGrid::columnsFor(600, 180), 3);
    EXPECT_NEAR(ChoiceGrid::columnWidth(600, 3), 572.0 / 3, 1e-9);
    // Two columns need 374, three 568. Each then gets (400 - 14) / 2 = 193.
    EXPECT_EQ(ChoiceGrid::columnsFor(400, 180), 2);
    EXPECT_NEAR(ChoiceGrid::columnWidth(400, 2), 193, 1e-9);

    QWidget grid;
    auto* layout = new ChoiceGrid(180, &grid);
    for (const char* title : {"Fotos", "Videos", "Beides", "Später"})
        layout->addWidget(
            new ChoiceCard(QString::fromUtf8(title), QStringLiteral("Kurz erklärt"), QStringLiteral("photo"), false));
    testing::saveGrab(&grid, QStringLiteral("choice-grid"), QSize(600, 270));
    const auto cards = grid.findChildren<ChoiceCard*>();
    // 190.67 + 14 = 204.67, rounded to 205; cutting the fraction off would give 204.
    EXPECT_EQ(cards[1]->geometry().left(), int(std::lround(572.0 / 3 + 14)));
    // The fourth card starts the second row. `QRect::bottom` is the last pixel inside, so 1 is
    // added before the gap of 14.
    EXPECT_EQ(cards[3]->geometry().top(), cards[0]->geometry().bottom() + 1 + 14);

    QList<int> changes;
    SummaryCard summary(QStringLiteral("Island 2026"), QStringLiteral("Drei Antworten"), QStringLiteral("sun.horizon"),
                        {{QStringLiteral("Name"), QStringLiteral("Island 2026"), 0},
                         {QStringLiteral("Zeit"), QStringLiteral("12.–20. Mai"), 1},
                         {QStringLiteral("Notiz"), QStringLiteral("—"), std::nullopt}},
                        [&](int step) { changes.append(step); });
    testing::saveGrab(&summary, QStringLiteral("summary-card"), QSize(520, 260));
    // A rule separates a row from the one above, so the first has none.
    EXPECT_EQ(summary.rowRules(), (QList<bool>{false, true, true}));
    const auto links = summary.findChildren<LinkButton*>();
    // The third row names no step to return to and therefore gets no link.
    ASSERT_EQ(links.size(), 2);
    EXPECT_EQ(links[1]->accessibleName(), QStringLiteral("Zeit ändern"));
    links[1]->click();
    EXPECT_EQ(changes, QList<int>{1});

    SummaryCard noChange(QStringLiteral("Ohne"), std::nullopt, std::nullopt,
                         {{QStringLiteral("A"), QStringLiteral("1"), 0}});
    // The row does name step 0, but without a callback there is nothing a link could do.
    EXPECT_TRUE(noChange.findChildren<LinkButton*>().isEmpty());
    EXPECT_EQ(noChange.rowRules(), QList<bool>{false});

    QStringList edits;
    // The last argument, when present, turns the title into a field, with the first argument as
    // its placeholder.
    SummaryCard editable(QStringLiteral("Neue Reise"), std::nullopt, std::nullopt, {}, {}, QString());
    QObject::connect(&editable, &SummaryCard::titleEdited, [&](const QString& t) { edits.append(t); });
    ASSERT_NE(editable.titleField(), nullptr);
    EXPECT_EQ(editable.titleField()->placeholderText(), QStringLiteral("Neue Reise"));
    EXPECT_EQ(editable.titleField()->accessibleName(), QStringLiteral("Titel"));
    editable.show();
    editable.titleField()->setFocus();
    QTest::keyClicks(editable.titleField(), QStringLiteral("Ab"));
    // Each keystroke reports the whole text so far, not just at the end of editing.
    EXPECT_EQ(edits, (QStringList{QStringLiteral("A"), QStringLiteral("Ab")}));
}

// A card's title comes at full size: the grid takes fewer, wider columns
// rather than shrink one; only in a grid narrower than a title needs does
// that title shrink, the others keep their size.
TEST(ChoiceCardsTest, AGridTakesColumnsWideEnoughForEveryTitleAtFullSize)
{
    testing::registerTestFonts();
    const QStringList titles{QStringLiteral("Foto"), QStringLiteral("Reel"), QStringLiteral("Kundenabgabe"),
                             QStringLiteral("YouTube-Video"), QStringLiteral("Podcast-Folge")};
    // At 668 five columns of the minimum 116 would fit, 5 * 116 + 4 * 14 = 636, but each would be
    // only 122 wide. The grid takes four of about 156, so the longest title keeps its size. At
    // 1400 the five cards stand in one row.
    const struct {
        int width;
        int columns;
    } cases[]{{668, 4}, {1400, 5}, {130, 1}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.width);
        QWidget grid;
        auto* layout = new ChoiceGrid(116, &grid);
        for (const QString& title : titles)
            layout->addWidget(new ChoiceCard(title, QStringLiteral("Kurz"), std::nullopt, false, 100, new QWidget));
        grid.resize(each.width, layout->heightForWidth(each.width));
        grid.show();
        // Lays the cards out now, so their positions and widths are valid without waiting for
        // events.
        layout->activate();
        // Cards of one column share a left edge, so the number of different edges is the number of
        // columns.
        QSet<int> lefts;
        for (const ChoiceCard* card : grid.findChildren<ChoiceCard*>()) {
            lefts.insert(card->x());
            const QLabel* title = card->titleLabel();
            const bool fits = card->width() >= card->fullTitleWidth();
            if (fits) {
                EXPECT_EQ(title->font().pixelSize(), 17) << title->text().toStdString();
                EXPECT_FALSE(title->text().endsWith(QStringLiteral("…"))) << title->text().toStdString();
            } else {
                EXPECT_LT(title->font().pixelSize(), 17) << title->text().toStdString();
            }
            // Where the grid has the room, every title fits.
            EXPECT_EQ(fits, each.width >= 668 || title->text().size() <= 4) << title->text().toStdString();
        }
        EXPECT_EQ(lefts.size(), each.columns);
    }
}

TEST(ChoiceCardsTest, ANameWithoutABreakWrapsInsideTheSummaryInsteadOfWideningIt)
{
    testing::registerTestFonts();
    QString word;
    // Seven repeats of 28 letters make 196, so an eighth is added and the 224 cut to 200. There is
    // no space at which the text could wrap.
    while (word.size() < 200)
        word += QStringLiteral("Gipfelsonnenaufgangspanorama");
    word.truncate(200);
    constexpr int width = 460;
    for (const bool editable : {false, true}) {
        SCOPED_TRACE(editable ? "editable title" : "fixed title");
        SummaryCard card(
            word, QStringLiteral("Foto · ") + word + QStringLiteral(" · fertig bis Samstag"), QStringLiteral("photo"),
            {{QStringLiteral("Abenteuer"), word, 2}}, [](int) {},
            editable ? std::optional<QString>(QString()) : std::nullopt);
        // A minimum derived from the unbroken word would push the card, and whatever holds it,
        // beyond 460.
        EXPECT_LT(card.minimumSizeHint().width(), width);
        card.resize(width, card.heightForWidth(width));
        card.layout()->activate();
        const auto texts = card.findChildren<ClampedText*>();
        // Fixed: title, subtitle and row value. Editable: the title is an input field, which
        // leaves two.
        ASSERT_EQ(texts.size(), editable ? 2 : 3);
        for (const ClampedText* text : texts) {
            const QRect shown(text->mapTo(&card, QPoint(0, 0)), text->size());
            EXPECT_TRUE(card.rect().contains(shown)) << text->text().left(20).toStdString();
            // More than one line proves that the word was broken, not merely cut at the edge.
            EXPECT_GT(text->lines(text->width()).size(), 1);
        }
        const auto links = card.findChildren<LinkButton*>();
        ASSERT_EQ(links.size(), 1);
        // The row's link has to stay reachable beside a value that fills the line.
        EXPECT_TRUE(card.rect().contains(QRect(links[0]->mapTo(&card, QPoint(0, 0)), links[0]->size())));
    }
}

TEST(RangeInputsTest, PresetsOpenRangeAndCustomRange)
{
    const auto calendar = kelvast::Calendar::system();
    // A fixed moment in the calendar's own time zone keeps the presets the same on whatever day
    // the test runs.
    const QDateTime now(QDate(2026, 5, 20), QTime(10, 0), calendar.timeZone());
    const auto options = kelvast::QuickDate::ranges(now, calendar);
    ASSERT_FALSE(options.isEmpty());
    std::optional<QDateTime> gotStart;
    std::optional<QDateTime> gotEnd;
    int calls = 0;
    QuickRangePicker picker(std::nullopt, std::nullopt, [&](std::optional<QDateTime> s, std::optional<QDateTime> e) {
        gotStart = s;
        gotEnd = e;
        ++calls;
    });
    picker.setClock([now] { return now; }, calendar);
    picker.show();
    EXPECT_TRUE(picker.openChip()->isSelected());
    EXPECT_EQ(picker.customChip()->text(), QStringLiteral("Zeitraum …"));
    picker.chips().first()->click();
    EXPECT_EQ(gotStart, options.first().start);
    EXPECT_EQ(gotEnd, options.first().end);

    // The click reported the range through the callback; the chip selection is checked after the
    // test hands that range back.
    picker.setRange(options.first().start, options.first().end);
    EXPECT_TRUE(picker.chips().first()->isSelected());
    EXPECT_FALSE(picker.openChip()->isSelected());
    EXPECT_FALSE(picker.customChip()->isSelected());
    // Choosing the open range reports no start and no end, replacing the values kept from the
    // first click.
    picker.openChip()->click();
    EXPECT_FALSE(gotStart.has_value());
    EXPECT_FALSE(gotEnd.has_value());

    // 29 June 2026, with the end missing, matches no preset and so counts as a custom range. Its
    // label treats the missing end as the same day.
    const QDateTime odd = *calendar.startOfDay(now.addDays(40));
    picker.setRange(odd, std::nullopt);
    EXPECT_TRUE(picker.customChip()->isSelected());
    EXPECT_EQ(picker.customChip()->text(), kelvast::QuickDate::rangeLabel(odd, odd, calendar));
    testing::saveGrab(&picker, QStringLiteral("quick-range-picker"), QSize(520, 80));

    // Custom range: "Von" after "Bis" gives a one-day range on the "Von" day.
    picker.setRange(std::nullopt, std::nullopt);
    picker.customChip()->click();
    ASSERT_TRUE(picker.isPicking());
    // With no range set, picking starts from the first preset.
    EXPECT_EQ(picker.fromCalendar()->selectedDate(), options.first().start.toTimeZone(calendar.timeZone()).date());
    const QDate later = now.date().addDays(10);
    picker.fromCalendar()->setSelectedDate(later);
    // Earlier clicks have counted too; from here on the counter covers only `applyCustom`.
    calls = 0;
    picker.applyCustom();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(picker.isPicking());
    // Noon merely places a time within the day; `startOfDay` takes it back to the beginning.
    EXPECT_EQ(gotStart, calendar.startOfDay(QDateTime(later, QTime(12, 0), calendar.timeZone())));
    // A range names its last day by that day's start, so equal values mean one whole day.
    EXPECT_EQ(gotEnd, gotStart);
}

// Suggestion chips report picks without changing them, and the large text field takes the focus by
// itself and submits on Return.
TEST(RangeInputsTest, SuggestionChipsAndBigTextField)
{
    QStringList picks;
    SuggestionChips chips({QStringLiteral("Strand"), QStringLiteral("Berge"), QStringLiteral("Stadt")}, std::nullopt,
                          [&](const QString& s) { picks.append(s); });
    for (QuickChip* chip : chips.chips())
        EXPECT_FALSE(chip->isSelected());
    chips.setSelected(QStringLiteral("Berge"));
    EXPECT_TRUE(chips.chips()[1]->isSelected());
    EXPECT_EQ(chips.chips()[1]->currentLook(), QuickChipStyle::look(true, true, false));
    // A click on the chip already selected reports the same value again; it does not clear the
    // choice.
    chips.chips()[1]->click();
    chips.chips()[1]->click();
    EXPECT_EQ(picks, (QStringList{QStringLiteral("Berge"), QStringLiteral("Berge")}));
    testing::saveGrab(&chips, QStringLiteral("suggestion-chips"), QSize(300, 40));

    int submits = 0;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // A second field takes the focus first, so that the change of the underline can be seen.
    auto* other = new QLineEdit;
    layout->addWidget(other);
    auto* field =
        new BigTextField(QStringLiteral("Wie heißt die Reise?"), QStringLiteral("Island"), 24, [&] { ++submits; });
    layout->addWidget(field);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus is only given to widgets in an active window, so the checks below depend on this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    EXPECT_EQ(field->underlineColour(), Palette::hairline());
    // Nothing in the test focuses this field: it takes the focus from `other` on its own, a little
    // after being shown.
    KELVAST_WAIT_TRUE(field->field()->hasFocus());
    // Waited for separately, since the colour may follow the focus with a delay.
    KELVAST_WAIT_EQ(field->underlineColour(), Palette::accent());
    QTest::keyClick(field->field(), Qt::Key_Return);
    EXPECT_EQ(submits, 1);
    EXPECT_EQ(field->text(), QStringLiteral("Island"));
    testing::saveGrab(&window, QStringLiteral("big-text-field"), QSize(400, 80));
}

} // namespace quorvel
