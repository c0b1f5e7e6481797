/*
 * Drives the feature tour at three levels: the page table, the animated drawing of each page, and
 * the whole tour widget with its buttons and keys. The drawing tests render `TourIllustration`
 * into images through `tourPicture` and compare pixels or step counts, while the widget tests
 * share a fixture that counts calls of the done callback. Reduce Motion is a global switch that
 * both drawing and tour obey, so tests that depend on it hold a `TourMotionFlag`, set before the
 * drawing is shown or the page changed. Drawings run from step 0 to step 3, and several tests save
 * their pictures as PNG files in the test output folder.
 */
#include "Quorvel/HelpViews/FeatureTour.h"
#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Design/AppLook.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/HelpViews/TourIllustration.h"
#include "Quorvel/HelpViews/TourPage.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QTest>

#include "testsupport/TestPaths.h"
#include "testsupport/WaitAsserts.h"
#include <gtest/gtest.h>

namespace quorvel::testing {

namespace detail_featuretourtest {

// Must stay in the order of `TourPage::pages()`: the page test compares the two index by index,
// and the drawing tests loop over this array to cover each kind.
const TourPage::Kind tourKinds[] = {TourPage::Kind::secure, TourPage::Kind::select, TourPage::Kind::assignments,
                                    TourPage::Kind::organize, TourPage::Kind::handoff};

// Names a kind for failure messages and for the file names of saved pictures, so two kinds with
// the same name would overwrite each other's PNG.
QString tourKindName(TourPage::Kind kind)
{
    switch (kind) {
    case TourPage::Kind::secure:
        return QStringLiteral("secure");
    case TourPage::Kind::select:
        return QStringLiteral("select");
    case TourPage::Kind::assignments:
        return QStringLiteral("assignments");
    case TourPage::Kind::organize:
        return QStringLiteral("organize");
    case TourPage::Kind::handoff:
        return QStringLiteral("handoff");
    }
    // Reached only by a value without a case above; its pictures would be saved without a kind in
    // their name.
    return {};
}

/// The drawing as the tour shows it: on the light fill of its card.
QImage tourPicture(TourIllustration& drawing)
{
    // Text is part of the picture, so the fonts are registered before anything is rendered;
    // pictures are compared with each other and must use the same ones.
    registerTestFonts();
    QImage image(drawing.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels. Without the fill, whatever the drawing leaves
    // unpainted would differ at random between two pictures of the same state.
    image.fill(Palette::well());
    drawing.render(&image);
    return image;
}

// Compares each pixel through `nearColour`, so softened edges close to the colour count too.
// Callers pass a smaller tolerance where a neighbouring shade must not be counted.
int countTourPixels(const QImage& image, const QColor& colour, int tolerance = 24)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (nearColour(image.pixelColor(x, y), colour, tolerance))
                ++count;
    return count;
}

/// Shows the drawing at the tour's size and waits until nothing moves.
void settleTour(TourIllustration& drawing)
{
    // Reaching step 3 is not enough for a stable picture: the step number changes while the
    // movement of that step can still be running.
    KELVAST_WAIT_TRUE(!drawing.isMoving());
}

// Sets Reduce Motion for one scope and puts the former value back, even when a failed ASSERT
// leaves the test early. Tests that switch the flag again midway also rely on this destructor to
// undo it.
class TourMotionFlag {
public:
    // The initialiser reads the old value before the body overwrites it; reading it in the body
    // after `setOn` would lose the state to restore.
    explicit TourMotionFlag(bool on) : m_was(ReduceMotion::isOn()) { ReduceMotion::setOn(on); }
    ~TourMotionFlag() { ReduceMotion::setOn(m_was); }

private:
    bool m_was;
};

} // namespace detail_featuretourtest

using namespace detail_featuretourtest;

TEST(TourPageTest, FivePagesInOrderWithTheShortcutsOfThisKeyboard)
{
    QObject owner;
    // The key names in the page texts are expected in German, such as "Strg" for Ctrl, and they
    // come from Qt's own translations. These must be loaded before `pages()` builds its texts, so
    // a missing package stops the test here with a hint.
    ASSERT_TRUE(AppLook::loadQtTranslations(&owner)) << "Qt's German translations (qt6-translations-l10n)";
    const QList<TourPage> pages = TourPage::pages();
    // Fatal on purpose: the loop and the checks below index pages 0 to 4 directly.
    ASSERT_EQ(pages.size(), 5);
    const QStringList areas{QStringLiteral("Sichern"), QStringLiteral("Auswählen"), QStringLiteral("Aufträge"),
                            QStringLiteral("Sammlungen"), QStringLiteral("Übergeben und Posten")};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(pages[i].kind, tourKinds[i]);
        EXPECT_EQ(pages[i].area, areas[i]);
        // The texts have to name the keys of this keyboard, so the Mac symbols for Command, Option
        // and Control may not turn up on any page.
        for (const QString& mac : {QStringLiteral("⌘"), QStringLiteral("⌥"), QStringLiteral("⌃")})
            EXPECT_FALSE(pages[i].text.contains(mac)) << i;
    }
    EXPECT_EQ(pages[0].title, QStringLiteral("Karte rein, ein Knopf sichert."));
    EXPECT_EQ(pages[0].text,
              QStringLiteral("Aus Kamera, Drohne, Osmo oder Actioncam: Quorvel kopiert die ganze Karte, liest jede "
                             "Kopie zurück, prüft die Inhalte und sichert ins Backup und nach OneDrive weiter. Erst "
                             "wenn jede Datei zweimal geprüft liegt, sagt es: Die Karte ist frei. Formatieren tust "
                             "du selbst im Gerät."));
    EXPECT_EQ(pages[1].text,
              QStringLiteral("Mit 1 bis 5 bewertest du, X markiert Ausschuss. Sterne aus der Kamera sind schon da, in "
                             "der Kamera Geschütztes zählt wie 4 Sterne. Leertaste zeigt Quick Look, Strg+Alt+I "
                             "alles über das Bild. Gelöscht wird nie etwas."));
    // The shortcut is read from the command table and not written out, since page 2 builds its
    // sentence around the same string. The check on its parts then makes sure the string really is
    // the translated one, with "Strg" and "Meta" and the 1 at the end.
    const QString board = KeyCommands::assignmentBoard().keys.toString(QKeySequence::NativeText);
    EXPECT_TRUE(board.contains(QStringLiteral("Strg")) && board.contains(QStringLiteral("Meta"))
                && board.endsWith(QStringLiteral("1")))
        << board.toStdString();
    EXPECT_EQ(pages[2].title, QStringLiteral("Alles, was veröffentlicht wird, ist ein Auftrag."));
    EXPECT_EQ(pages[2].text,
              QStringLiteral("Idee, Geplant, In Arbeit, Fertig, Gepostet: als Board oder Kalender (") + board
                  + QStringLiteral(" und 3). Aus dem Auftrag öffnest du Lightroom, DaVinci oder "
                                   "Edits. Quorvel erinnert am Vortag und am Morgen."));
    EXPECT_EQ(pages[3].text,
              QStringLiteral("Eine Sammlung füllst du von Hand oder sie füllt sich mit einer Regel. Sie "
                             "enthält nur Verweise: Ein Clip steckt in drei Sammlungen, ohne mehr "
                             "Platz zu belegen."));
    EXPECT_EQ(pages[4].title, QStringLiteral("Bearbeitet wird woanders."));
    EXPECT_EQ(pages[4].text,
              QStringLiteral("Quorvel übergibt an Lightroom Classic, DaVinci oder Edits und holt die Fassungen zurück. "
                             "Cover, Ausschnitte und Safe Zones sind Vorschläge, das Original bleibt, wie es ist."));
}

TEST(TourIllustrationTest, UnderReduceMotionEveryDrawingShowsItsLastStepAtOnceAndNeverMoves)
{
    // Set before the drawing exists, since the jump to the last step is expected directly after
    // `show()`, with no waiting in between.
    TourMotionFlag motion(true);
    for (const TourPage::Kind kind : tourKinds) {
        TourIllustration drawing(kind);
        drawing.setStepInterval(20);
        drawing.resize(480, 190);
        drawing.show();
        EXPECT_EQ(drawing.step(), 3) << tourKindName(kind).toStdString();
        EXPECT_FALSE(drawing.isMoving());
        const QImage first = tourPicture(drawing);
        // At 20 ms a step, three steps would take 60 ms, so 100 ms leaves room for a stray timer
        // to fire. Step and picture must both be the same afterwards.
        QTest::qWait(100);
        EXPECT_EQ(drawing.step(), 3);
        EXPECT_EQ(tourPicture(drawing), first) << tourKindName(kind).toStdString();
        first.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/TourIllustration-") + tourKindName(kind)
                   + QStringLiteral("-3.png"));
        // The board starts with three cards and gains one in its last step, so four cards show
        // that the jump also applied the content of the skipped steps.
        if (kind == TourPage::Kind::assignments) {
            EXPECT_EQ(drawing.cardCount(), 4);
        }
    }
}

TEST(TourIllustrationTest, StepsFollowAtTheirIntervalsThenNothingChanges)
{
    TourMotionFlag motion(false);
    for (const TourPage::Kind kind : tourKinds) {
        TourIllustration drawing(kind);
        constexpr int interval = 120;
        drawing.setStepInterval(interval);
        drawing.resize(480, 190);
        QList<qint64> arrivals;
        QList<int> steps;
        QElapsedTimer clock;
        // Records each step with its time since `show()`. The lambda holds references to locals of
        // this loop pass, which works because the drawing it is connected to ends with the same
        // pass.
        QObject::connect(&drawing, &TourIllustration::stepChanged, [&](int step) {
            steps << step;
            arrivals << clock.elapsed();
        });
        // Taken before `show()`, which starts the steps, so this is the picture of step 0 that the
        // final one must differ from.
        const QImage before = tourPicture(drawing);
        before.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/TourIllustration-") + tourKindName(kind)
                    + QStringLiteral("-0.png"));
        // Started before `show()`, so the measured times can only be too long, never too short,
        // for the lower bounds below.
        clock.start();
        drawing.show();
        EXPECT_EQ(drawing.step(), 0);
        KELVAST_WAIT_EQ(drawing.step(), 3);
        // Fatal, because the next loop reads `arrivals[0]` to `arrivals[2]`. It also proves that
        // no step was skipped or announced twice.
        ASSERT_EQ(steps, (QList<int>{1, 2, 3})) << tourKindName(kind).toStdString();
        // Only lower bounds, so a slow machine cannot fail the test. With 120 ms and 5 ms of slack
        // for early timers, the steps may come no sooner than 115, 235 and 355 ms.
        for (int i = 0; i < 3; ++i)
            EXPECT_GE(arrivals[i], (i + 1) * interval - 5) << tourKindName(kind).toStdString() << " step " << i + 1;
        EXPECT_EQ(drawing.lastStepDurationMs(), Motion::gentle.durationMs());
        settleTour(drawing);
        const QImage after = tourPicture(drawing);
        EXPECT_NE(after, before) << tourKindName(kind).toStdString();
        // Two further intervals, 240 ms, in which a fourth step would have shown itself in the
        // list or in the picture.
        QTest::qWait(interval * 2);
        EXPECT_EQ(steps.size(), 3);
        EXPECT_EQ(tourPicture(drawing), after) << tourKindName(kind).toStdString();
    }
}

// Differs from a drawing first shown under Reduce Motion, which jumps to step 3: one already under
// way still gets to step 3, but its last step runs with the short duration.
TEST(TourIllustrationTest, ReduceMotionSwitchedOnMidwayKeepsTheStepsWithTheShortCurve)
{
    TourMotionFlag motion(false);
    TourIllustration drawing(TourPage::Kind::handoff);
    drawing.setStepInterval(80);
    drawing.resize(480, 190);
    drawing.show();
    // The switch has to come between two steps, so the test waits for the first one and checks
    // that it still used the normal curve.
    KELVAST_WAIT_EQ(drawing.step(), 1);
    EXPECT_EQ(drawing.lastStepDurationMs(), Motion::gentle.durationMs());
    ReduceMotion::setOn(true);
    KELVAST_WAIT_EQ(drawing.step(), 3);
    EXPECT_EQ(drawing.lastStepDurationMs(), Motion::reducedMs);
}

TEST(TourIllustrationTest, TheFinalPicturesShowWhatThePageIsAbout)
{
    TourMotionFlag motion(false);
    // Makes the start or end picture of a kind. With `last` false the drawing is never shown, so
    // its steps do not begin and it is rendered at step 0. The checks inside are EXPECT because a
    // fatal gtest assertion needs a function that returns void.
    const auto at = [](TourPage::Kind kind, bool last) -> QImage {
        auto drawing = std::make_unique<TourIllustration>(kind);
        drawing->setStepInterval(10);
        drawing->resize(480, 190);
        if (last) {
            drawing->show();
            // A loaded machine may hold the steps back; only the end matters here.
            EXPECT_TRUE(QTest::qWaitFor([&] { return drawing->step() == 3 && !drawing->isMoving(); },
                                        kelvast::testing::defaultWaitMs))
                << tourKindName(kind).toStdString() << " stopped at step " << drawing->step();
        }
        const QImage picture = tourPicture(*drawing);
        picture.save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/TourIllustration-final-") + tourKindName(kind)
                     + (last ? QStringLiteral("-end.png") : QStringLiteral("-start.png")));
        return picture;
    };
    // Two copies: the mark turns from the one-copy tint to the safe one.
    const QImage secureStart = at(TourPage::Kind::secure, false);
    const QImage secureEnd = at(TourPage::Kind::secure, true);
    // The mark must be visible at the start, or its absence at the end would prove nothing. The
    // zero count uses tolerance 10 in place of 24, so that merely similar shades do not break it.
    EXPECT_GT(countTourPixels(secureStart, Palette::signal()), 20);
    EXPECT_EQ(countTourPixels(secureEnd, Palette::signal(), 10), 0);
    EXPECT_GT(countTourPixels(secureEnd, Palette::ok()), 20);

    // The reject: the fourth tile fades, the third keeps its colour.
    const QImage selectStart = at(TourPage::Kind::select, false);
    const QImage selectEnd = at(TourPage::Kind::select, true);
    // Repeats the drawing's layout: a 420 wide row, centred in 480 and so starting at x 30, with
    // five tiles and four gaps of 8. That gives 77.6 per tile, and the fourth tile (index 3) has
    // its centre at x 325. A change to the layout has to be followed here.
    const double tileWidth = (420.0 - 32) / 5;
    const auto tileCentre = [&](int i) { return QPoint(int(30 + i * (tileWidth + 8) + tileWidth / 2), 110); };
    // Fading shows as a lighter pixel; the margin of 10 keeps a rounding difference from passing
    // as a fade.
    EXPECT_GT(selectEnd.pixelColor(tileCentre(3)).lightness(), selectStart.pixelColor(tileCentre(3)).lightness() + 10);
    EXPECT_EQ(selectEnd.pixelColor(tileCentre(2)), selectStart.pixelColor(tileCentre(2)));

    // The programs: every chip is dark at the end, none at the start. At the
    // start only the chips' labels and edges are ink, a small share of the
    // dark chips' area (how small depends on the text rendering, so the
    // bound is relative to the end).
    const QImage handoffStart = at(TourPage::Kind::handoff, false);
    const QImage handoffEnd = at(TourPage::Kind::handoff, true);
    const int inkAtStart = countTourPixels(handoffStart, Palette::ink(), 10);
    const int inkAtEnd = countTourPixels(handoffEnd, Palette::ink(), 10);
    // Both bounds are needed. The ratio alone would accept 0 ink pixels at the start and 1 at the
    // end; the second check demands more than 3000 additional ones.
    EXPECT_LT(inkAtStart * 8, inkAtEnd) << inkAtStart << " ink pixels at the start, " << inkAtEnd << " at the end";
    EXPECT_GT(inkAtEnd, inkAtStart + 3000);
}

TEST(TourIllustrationTest, TheBoardMovesOneCardAndGainsOneWithoutItsColumnsShrinking)
{
    TourMotionFlag motion(false);
    TourIllustration drawing(TourPage::Kind::assignments);
    drawing.setStepInterval(60);
    drawing.resize(480, 190);
    QList<int> counts;
    // The counts are read inside the signal, so the drawing must have updated its cards before it
    // announces a step. The column heights are checked at the same moments, to catch a column that
    // shrinks only in between.
    QObject::connect(&drawing, &TourIllustration::stepChanged, [&](int) {
        counts << drawing.cardCount();
        for (const double h : drawing.columnHeights())
            EXPECT_GE(h, 130);
    });
    EXPECT_EQ(drawing.cardCount(), 3);
    drawing.show();
    KELVAST_WAIT_EQ(drawing.step(), 3);
    // Steps 1 and 2 keep three cards and step 3 adds the fourth. The list also fixes the number of
    // announcements at three.
    EXPECT_EQ(counts, (QList<int>{3, 3, 4}));
}

TEST(TourIllustrationTest, HiddenFromAccessibilityAndAHiddenDrawingStopsItsSteps)
{
    TourMotionFlag motion(false);
    TourIllustration drawing(TourPage::Kind::organize);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&drawing);
    ASSERT_TRUE(face);
    // Far longer than the test takes, so no step can come from the timer and the jump to step 3
    // below can only be the work of `hide()`.
    drawing.setStepInterval(5000);
    drawing.show();
    // The widget is on screen at this point, so the invisible state comes from the drawing hiding
    // itself from assistive tools, not from being unshown.
    EXPECT_TRUE(face->state().invisible);
    EXPECT_EQ(drawing.step(), 0);
    // Off screen the rest comes at once, so nothing is left to fire later.
    drawing.hide();
    EXPECT_EQ(drawing.step(), 3);
    EXPECT_FALSE(drawing.isMoving());
}

// Each test gets its own tour, shown on page 0. "Fertig" is the label the button takes on the last
// page, and the callback only counts, so the tour stays open and usable after it is done.
class FeatureTourTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTestFonts();
        tour = std::make_unique<FeatureTour>(QStringLiteral("Fertig"), [this] { ++done; });
        tour->resize(480, 480);
        tour->show();
    }
    std::unique_ptr<FeatureTour> tour;
    int done = 0;
};

TEST_F(FeatureTourTest, TheButtonsOfEachPage)
{
    const QList<TourPage> pages = TourPage::pages();
    for (int page = 0; page < 5; ++page) {
        tour->setPage(page);
        SCOPED_TRACE(page);
        // The picture once the page has arrived.
        KELVAST_WAIT_EQ(tour->dotPosition(), double(page));
        EXPECT_EQ(tour->page(), page);
        EXPECT_EQ(tour->backButton()->isVisible(), page >= 1);
        EXPECT_EQ(tour->skipButton()->isVisible(), page <= 3);
        EXPECT_EQ(tour->primaryButton()->text(), page < 4 ? QStringLiteral("Weiter") : QStringLiteral("Fertig"));
        EXPECT_EQ(tour->shownEyebrow(), QString::number(page + 1) + QStringLiteral(" von 5 · ") + pages[page].area);
        EXPECT_EQ(tour->shownTitle(), pages[page].title);
        EXPECT_EQ(tour->shownText(), pages[page].text);
        ASSERT_TRUE(tour->illustration());
        EXPECT_EQ(tour->illustration()->kind(), pages[page].kind);
        saveGrab(tour.get(), QStringLiteral("FeatureTour-") + QString::number(page + 1), {480, 480});
    }
    EXPECT_EQ(FeatureTour::eyebrow(0), QStringLiteral("1 von 5 · Sichern"));
    // Going through the pages with `setPage`, the last one included, must not count as finishing.
    EXPECT_EQ(done, 0);
}

TEST_F(FeatureTourTest, SkippingOrFinishingCallsDoneOnce)
{
    for (int page = 0; page < 4; ++page) {
        // The same tour serves all four passes, so the counter starts anew to show that each click
        // on Skip calls back exactly once and leaves the page where it is.
        done = 0;
        tour->setPage(page);
        tour->skipButton()->click();
        EXPECT_EQ(done, 1) << page;
        EXPECT_EQ(tour->page(), page);
    }
    done = 0;
    tour->setPage(4);
    tour->primaryButton()->click();
    EXPECT_EQ(done, 1);
    // Back and Next still work after the tour has reported done, and Next on an earlier page does
    // not report it again.
    tour->setPage(2);
    tour->backButton()->click();
    EXPECT_EQ(tour->page(), 1);
    tour->primaryButton()->click();
    EXPECT_EQ(tour->page(), 2);
    EXPECT_EQ(done, 1);
}

TEST_F(FeatureTourTest, ReturnAdvancesAndFinishesTheArrowsOnlyPage)
{
    ASSERT_TRUE(tour->hasFocus() || tour->focusPolicy() == Qt::StrongFocus);
    tour->setFocus();
    for (int page = 0; page < 4; ++page) {
        QTest::keyClick(tour.get(), Qt::Key_Return);
        EXPECT_EQ(tour->page(), page + 1);
        EXPECT_EQ(done, 0);
    }
    // On page 4 Return finishes and does not move on, so the page stays 4.
    QTest::keyClick(tour.get(), Qt::Key_Return);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(tour->page(), 4);

    done = 0;
    // Nine presses are more than the four needed from page 4 to page 0; the surplus must stop at
    // the edge and not wrap around. To the right they must also not finish the tour, which is left
    // to Return.
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(tour.get(), Qt::Key_Left);
    EXPECT_EQ(tour->page(), 0);
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(tour.get(), Qt::Key_Right);
    EXPECT_EQ(tour->page(), 4);
    EXPECT_EQ(done, 0);
    // The one rule keeps every target inside the five pages.
    tour->setPage(-3);
    EXPECT_EQ(tour->page(), 0);
    tour->setPage(99);
    EXPECT_EQ(tour->page(), 4);
}

TEST_F(FeatureTourTest, PageChangesMoveWithTheSmoothSpringOrOnlyFade)
{
    TourMotionFlag motion(false);
    tour->setPage(1);
    EXPECT_EQ(tour->lastChangeMs(), Motion::smooth.durationMs());
    EXPECT_TRUE(tour->lastChangeMoved());
    // The tour was built and has already changed page with motion on, so this shows that the
    // setting is read at each page change and not once at construction.
    ReduceMotion::setOn(true);
    tour->setPage(2);
    EXPECT_EQ(tour->lastChangeMs(), Motion::reducedMs);
    EXPECT_FALSE(tour->lastChangeMoved());
    // The new page's drawing shows its last step at once.
    ASSERT_TRUE(tour->illustration());
    KELVAST_WAIT_TRUE(tour->illustration()->isVisible());
    EXPECT_EQ(tour->illustration()->step(), 3);
    KELVAST_WAIT_EQ(tour->dotPosition(), 2.0);
}

TEST_F(FeatureTourTest, TheTextsReadAsOneElementAndTheDrawingAndDotsNotAtAll)
{
    tour->setPage(3);
    KELVAST_WAIT_TRUE(tour->illustration());
    // The card is reached through the drawing's parent; both have to be hidden, as a screen reader
    // would otherwise still stop at the empty card.
    QWidget* card = tour->illustration()->parentWidget();
    EXPECT_TRUE(isHiddenFromAccessibility(card));
    EXPECT_TRUE(isHiddenFromAccessibility(tour->illustration()));
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(tour.get());
    ASSERT_TRUE(face);
    // A lambda cannot name itself, so it receives itself as `self` to walk the tree. It skips
    // invisible elements together with everything below them, as a screen reader would.
    const auto findText = [&](auto&& self, QAccessibleInterface* node) -> int {
        int found = 0;
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child || child->state().invisible)
                continue;
            const QString name = child->text(QAccessible::Name);
            if (child->role() == QAccessible::StaticText && name.contains(TourPage::pages()[3].title)) {
                ++found;
                EXPECT_TRUE(name.contains(QStringLiteral("4 von 5 · Sammlungen")));
                EXPECT_TRUE(name.contains(TourPage::pages()[3].text));
                EXPECT_EQ(child->childCount(), 0);
            }
            found += self(self, child);
        }
        return found;
    };
    // Exactly one: zero would mean the texts cannot be read, two that they are read twice. The
    // checks inside the walk make sure that this one element holds eyebrow, title and text.
    EXPECT_EQ(findText(findText, face), 1);
}

} // namespace quorvel::testing
