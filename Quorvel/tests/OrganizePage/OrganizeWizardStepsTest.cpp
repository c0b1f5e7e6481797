// The organize wizard's template step with its move preview, its result
// step and the guide card, each built offscreen on a small model.

#include "Quorvel/Design/Motion.h"
#include "Quorvel/OrganizePage/OrganizeGuideView.h"
#include "Quorvel/OrganizePage/OrganizeMovePreview.h"
#include "Quorvel/OrganizePage/OrganizeWizardDone.h"
#include "Quorvel/OrganizePage/OrganizeWizardTemplate.h"
#include "Quorvel/OrganizeStores/OrganizeCleanupLog.h"
#include "Quorvel/OrganizeViews/ScoreRing.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "core/PlatformWords.h"
#include "library/OrganizeLayout.h"
#include "platform/Clipboard.h"
#include "testsupport/TestHelpers.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

namespace quorvel::testing {

using kelvast::OrganizePlace;
using kelvast::OrganizeCleanup::Action;
using kelvast::OrganizeCleanup::Done;
using kelvast::OrganizeCleanup::Outcome;
using kelvast::OrganizeCleanup::Plan;
using kelvast::OrganizeCleanup::Skipped;
using kelvast::OrganizeRun::Part;
using kelvast::OrganizeRun::Result;
using StepState = kelvast::OrganizeRun::State;
using TemplateID = kelvast::OrganizeTemplate::ID;
using kelvast::testing::waitFor;

namespace detail_organizewizardstepstest {

// The tests use this path and the next one as text to match against a place. The test that really
// moves a file creates its own temporary folder instead.
const QString disk = QStringLiteral("/Volumes/SSD");
const QString home = QStringLiteral("/home/anna");

// Builds a move from plain strings. The path and the target are both relative to the place, and
// most tests care only about these three, hence the default size.
Action moveAction(const QString& place, const QString& path, const QString& target, qint64 bytes = 1000)
{
    Action action;
    action.kind = Action::Kind::move;
    action.place = place;
    action.path = path;
    action.target = target;
    action.bytes = bytes;
    return action;
}

// The two places the widgets know: an external drive and this computer. A move from any other
// path, such as one below /media, counts as coming from an unknown place.
QList<OrganizePlace> places()
{
    return {OrganizePlace(disk, QStringLiteral("SSD"), OrganizePlace::Kind::drive),
            OrganizePlace(home, QStringLiteral("Mac"), OrganizePlace::Kind::mac)};
}

/// A plan whose sort moves go into `targets` different folders.
Plan planWithTargets(int targets)
{
    Plan plan;
    plan.drive = disk;
    // Each target name occurs once, so the number of moves equals the number of groups in the
    // preview: 9 moves give Ziel0 to Ziel8 and nine groups.
    for (int i = 0; i < targets; ++i)
        plan.moves.append(
            moveAction(disk, QStringLiteral("Lose/%1").arg(i), QStringLiteral("Ziel%1").arg(i), 1000 + i));
    return plan;
}

// The environment variable decides where pictures go, with a folder below the system's temporary
// path as fallback. The folder is created on each call, so callers can write into it straight
// away.
QString shotFolder()
{
    const QString folder = qEnvironmentVariableIsSet("QUORVEL_TEST_SHOTS") ? qEnvironmentVariable("QUORVEL_TEST_SHOTS")
                                                                           : QDir::temp().filePath("quorvel-shots");
    QDir().mkpath(folder);
    return folder;
}

// A picture that is empty or cannot be written fails the test, but the test goes on, since both
// checks are EXPECT and not ASSERT.
void savePicture(QWidget& widget, const QString& name)
{
    const QImage picture = widget.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(shotFolder() + QLatin1Char('/') + name));
}

} // namespace detail_organizewizardstepstest

using namespace detail_organizewizardstepstest;

class OrganizeWizardStepsTest : public AccessCoreTest {
protected:
    // The cleanup log lives on disk and would carry runs from one test into the next, so its
    // folder is removed first. The base class is set up before that, so the log's folder is asked
    // for in the prepared environment.
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        QDir(OrganizeCleanupLog::folder()).removeRecursively();
        ReduceMotion::setOn(false);
    }
    void TearDown() override
    {
        // The switch is static, and some tests turn it on. Resetting it here keeps an aborted test
        // from changing the animation timing of the following ones.
        ReduceMotion::setOn(false);
        AccessCoreTest::TearDown();
    }
};

// ---- the template step ----------------------------------------------------------------------

TEST_F(OrganizeWizardStepsTest, TheTemplateStepOffersTheFourCardsInOrderWithOneRecommended)
{
    // The recommendation wanders through all templates while the selection stays on ssd. In one
    // round both fall on the same card, in the others on different ones, which shows that badge
    // and selection do not depend on each other.
    for (const TemplateID recommended : kelvast::OrganizeTemplate::allIds()) {
        OrganizeWizardTemplate step(TemplateID::ssd, recommended, std::nullopt, std::nullopt, places());
        ASSERT_EQ(step.cards().size(), 4);
        QList<TemplateID> order;
        int badges = 0;
        for (OrganizeTemplateCard* card : step.cards()) {
            order.append(card->templateId());
            if (card->badge()) {
                ++badges;
                EXPECT_EQ(card->badge()->text(), "passt zu dir");
                EXPECT_EQ(card->templateId(), recommended);
            }
            EXPECT_EQ(card->isSelected(), card->templateId() == TemplateID::ssd);
            EXPECT_EQ(card->markSymbol(), card->isSelected() ? "checkmark.circle.fill" : "circle");
            EXPECT_EQ(card->isChecked(), card->isSelected());
        }
        EXPECT_EQ(
            order,
            (QList<TemplateID>{TemplateID::kelvast, TemplateID::davinci, TemplateID::lightroom, TemplateID::ssd}));
        // The checks on the badge run only where one exists, so a step without any badge would
        // pass them. The count catches that case.
        EXPECT_EQ(badges, 1);
    }
}

// The step does not change its own selection. A click just sends templateIDChosen, and the owner
// answers with setTemplateID. The cards stand in the order kelvast, davinci, lightroom, ssd, so
// index 1 is davinci and index 3 is ssd.
TEST_F(OrganizeWizardStepsTest, AClickOnACardWritesTheBindingOnly)
{
    OrganizeWizardTemplate step(TemplateID::ssd, TemplateID::kelvast, std::nullopt, std::nullopt, places());
    // The size is set and the step shown before the click, so the cards have been laid out when
    // the mouse event is aimed at the middle of one.
    step.resize(620, 560);
    step.show();
    QList<TemplateID> chosen;
    QObject::connect(&step, &OrganizeWizardTemplate::templateIDChosen, &step,
                     [&chosen](TemplateID id) { chosen.append(id); });
    QTest::mouseClick(step.cards()[1], Qt::LeftButton);
    EXPECT_EQ(chosen, QList<TemplateID>{TemplateID::davinci});
    // The binding's owner decides; until it answers, nothing changes.
    EXPECT_TRUE(step.cards()[3]->isSelected());
    // A checkable button would normally toggle itself when clicked. The checked state must stay
    // tied to the selection until the owner has answered.
    EXPECT_FALSE(step.cards()[1]->isChecked());
    step.setTemplateID(TemplateID::davinci);
    EXPECT_TRUE(step.cards()[1]->isSelected());
    EXPECT_FALSE(step.cards()[3]->isSelected());
    EXPECT_EQ(step.audienceLabel()->text(), kelvast::OrganizeTemplate::davinci().audience());
    // The card's fill follows with the quick spring.
    EXPECT_TRUE(waitFor([&step] { return step.cards()[1]->shownSelection() == 1.0; }));
    // The selected card again: the same value, nothing else.
    QTest::mouseClick(step.cards()[1], Qt::LeftButton);
    // The signal is sent even when the value does not change, so a receiver has to cope with the
    // same id twice.
    EXPECT_EQ(chosen, (QList<TemplateID>{TemplateID::davinci, TemplateID::davinci}));
    // The second click must not uncheck the card, as a plain toggle would.
    EXPECT_TRUE(step.cards()[1]->isSelected());
}

// The expected text is the first four lines of the layout's tree, or the whole tree if it is
// shorter. Four lines contain three line breaks, hence the upper limit in the second check.
TEST_F(OrganizeWizardStepsTest, ACardShowsAtMostFourLinesOfItsTree)
{
    bool longer = false;
    for (const std::optional<QString>& library : {std::optional<QString>(), std::optional<QString>("Fotos")}) {
        OrganizeWizardTemplate step(TemplateID::kelvast, TemplateID::kelvast, library, std::nullopt, places());
        for (OrganizeTemplateCard* card : step.cards()) {
            const QStringList tree = kelvast::OrganizeLayout(card->templateId(), library).tree();
            // Remembers whether any tree was longer than four lines. If none were, the comparison
            // above would hold without any cut and prove nothing.
            longer = longer || tree.size() > 4;
            EXPECT_EQ(card->treeLabel()->text(), tree.mid(0, 4).join('\n'));
            EXPECT_LE(card->treeLabel()->text().count('\n'), 3);
        }
    }
    // At least one layout has a longer tree, so the cut is shown.
    EXPECT_TRUE(longer);
    // An empty library name counts as none.
    EXPECT_EQ(OrganizeWizardTemplate::cardTree(TemplateID::ssd, QString()),
              kelvast::OrganizeLayout(TemplateID::ssd).tree().mid(0, 4));
}

// Rules are written with the placeholder name "Bibliothek", and the step replaces it by the name
// of the actual library: "Bibliothek/<Jahr>/<Abenteuer>" becomes "Fotos/<Jahr>/<Abenteuer>". Rules
// without the placeholder stay as they are. The note that the library stays in place appears only
// together with a library name.
TEST_F(OrganizeWizardStepsTest, TheRulesShowTheLibraryNameAndTheLastRowHasNoHairline)
{
    struct Case {
        std::optional<QString> library;
        QString firstPath;
        QString lock;
    };
    const QList<Case> cases{
        {std::nullopt, "Bibliothek/<Jahr>/<Abenteuer>", {}},
        {QStringLiteral(""), "Bibliothek/<Jahr>/<Abenteuer>", {}},
        {QStringLiteral("Fotos"), "Fotos/<Jahr>/<Abenteuer>",
         "„Fotos“ ist deine Bibliothek. Sie bleibt, wo sie ist; innen wird sie nach Jahr und Abenteuer geordnet."},
    };
    for (const Case& c : cases) {
        OrganizeWizardTemplate step(TemplateID::ssd, TemplateID::ssd, c.library, std::nullopt, places());
        const QList<kelvast::OrganizeTemplate::Rule>& rules = kelvast::OrganizeTemplate::ssd().rules();
        ASSERT_EQ(step.ruleRows().size(), rules.size());
        EXPECT_EQ(step.ruleRows().first().path, c.firstPath);
        EXPECT_EQ(step.ruleRows()[1].path, "Projekte/<Jahr>/<Name>");
        for (qsizetype i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(step.ruleRows()[i].what, rules[i].what);
            // The hairline separates a row from the next one, so with n rules the rows 0 to n - 2
            // have it and the last has none.
            EXPECT_EQ(step.ruleRows()[i].hairline, i + 1 < rules.size()) << i;
        }
        if (c.lock.isEmpty()) {
            EXPECT_EQ(step.lockLabel(), nullptr);
        } else {
            ASSERT_NE(step.lockLabel(), nullptr);
            EXPECT_EQ(step.lockLabel()->text(), c.lock);
        }
    }
    // The placeholder is replaced at the start of a path and also further inside it, as the second
    // example shows.
    EXPECT_EQ(OrganizeWizardTemplate::shownRulePath("Bibliothek/2024", QStringLiteral("Fotos")), "Fotos/2024");
    EXPECT_EQ(OrganizeWizardTemplate::shownRulePath("Projekte/Bibliothek/x", QStringLiteral("Fotos")),
              "Projekte/Fotos/x");
}

// The section has three states that exclude each other: no plan yet, a plan without moves, and a
// plan with moves. The widgets of the other states are gone, not hidden, so their accessors return
// null.
TEST_F(OrganizeWizardStepsTest, TheFoldersSectionCalculatesSaysNothingMovesOrShowsSixTargets)
{
    OrganizeWizardTemplate step(TemplateID::ssd, TemplateID::ssd, std::nullopt, std::nullopt, places());
    ASSERT_NE(step.calculating(), nullptr);
    EXPECT_EQ(step.nothingMoves(), nullptr);
    EXPECT_EQ(step.preview(), nullptr);
    const QList<QLabel*> labels = step.calculating()->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first()->text(), "Rechnet …");

    step.setPlan(planWithTargets(0));
    EXPECT_EQ(step.calculating(), nullptr);
    ASSERT_NE(step.nothingMoves(), nullptr);
    EXPECT_EQ(step.nothingMoves()->text(), "Deine Ordner liegen schon so. Es zieht nichts um.");

    // Nine targets are more than the preview shows; it stops at six groups, each with its own row.
    step.setPlan(planWithTargets(9));
    EXPECT_EQ(step.nothingMoves(), nullptr);
    ASSERT_NE(step.preview(), nullptr);
    EXPECT_EQ(step.preview()->shownGroups().size(), 6);
    EXPECT_EQ(step.preview()->rows().size(), 6);
}

// The preview's life is bound to the template and not to the plan. A new plan updates the rows in
// place, so the animation is not restarted, while a new template replaces the widget.
TEST_F(OrganizeWizardStepsTest, EachTemplateGetsItsOwnPreviewAndANewPlanKeepsIt)
{
    OrganizeWizardTemplate step(TemplateID::ssd, TemplateID::ssd, std::nullopt, planWithTargets(2), places());
    // QPointer turns null when its object is deleted, which makes the replacement visible further
    // down.
    QPointer<OrganizeMovePreview> first = step.preview();
    ASSERT_NE(first, nullptr);
    // A new plan for the same template: the same preview with the new rows.
    step.setPlan(planWithTargets(3));
    EXPECT_EQ(step.preview(), first.data());
    EXPECT_EQ(first->rows().size(), 3);
    // Another template: a new preview, and a new arrival.
    step.setTemplateID(TemplateID::lightroom);
    // No event loop runs between the change and this check, so the old preview has to be deleted
    // at once; a deferred deletion would still leave it alive here.
    EXPECT_TRUE(first.isNull());
    ASSERT_NE(step.preview(), nullptr);
    // The step is never shown in this test, so the new preview has been built but its arrival has
    // not begun.
    EXPECT_EQ(step.preview()->arrived(), 0);
    EXPECT_FALSE(step.preview()->hasStarted());
}

// ---- the move preview ---------------------------------------------------------------------------

TEST_F(OrganizeWizardStepsTest, ThePreviewGroupsByTargetAndShowsWhereEachSourceLies)
{
    // The name of this computer depends on the platform. The expected text is built through the
    // same lookup, so the test holds on each of them.
    const QString mac = kelvast::PlatformWords::word(QStringLiteral("Mac"));
    struct Case {
        QString name;
        QList<Action> examples;
        std::optional<QString> library;
        QList<OrganizeMovePreview::Group> groups;
    };
    // Groups appear in the order in which their target first occurs, and sources keep their order
    // inside a group. A source on this computer gets the computer's name in front and a translated
    // folder, "Pictures" becoming "Bilder"; one from an unknown place keeps its bare path. With
    // the library "Fotos", "Fotos/2024/Alpen" is cut to "2024/Alpen", but "Fotosammlung/x" stays
    // whole because the slash is part of the match.
    const QList<Case> cases{
        {"two into one target keep example order",
         {moveAction(disk, "Reise B", "Bibliothek/2024/Alpen"), moveAction(disk, "Reise A", "Bibliothek/2024/Alpen"),
          moveAction(disk, "Schnitt", "Projekte/2024/Film")},
         std::nullopt,
         {{"Bibliothek/2024/Alpen", {"Reise B", "Reise A"}}, {"Projekte/2024/Film", {"Schnitt"}}}},
        {"a source on this computer, one of an unknown place",
         {moveAction(home, "Pictures/Urlaub", "Eingang/Urlaub"),
          moveAction("/media/anna/Karte", "DCIM/100", "Eingang/100")},
         std::nullopt,
         {{"Eingang/Urlaub", {mac + " · Bilder/Urlaub"}}, {"Eingang/100", {"DCIM/100"}}}},
        {"only the library and its slash are dropped",
         {moveAction(disk, "Fotos/Alpen", "Fotos/2024/Alpen"), moveAction(disk, "Lose", "Fotosammlung/x")},
         QStringLiteral("Fotos"),
         {{"2024/Alpen", {"Alpen"}}, {"Fotosammlung/x", {"Lose"}}}},
        {"a move without target",
         {[] {
             // The helper always fills in a target, so it is taken out again here. Such a move
             // still forms a group and is not dropped.
             Action action = moveAction(disk, "a", "b");
             action.target.reset();
             return action;
         }()},
         std::nullopt,
         {{"", {"a"}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrganizeMovePreview::groups(c.examples, places(), c.library), c.groups) << c.name.toStdString();
    EXPECT_TRUE(OrganizeMovePreview::groups({moveAction(disk, "a", "b")}, {}, std::nullopt)
                == (QList<OrganizeMovePreview::Group>{{"b", {"a"}}}));

    // Three moves into two targets make two rows. The spoken name joins the sources of a row with
    // "und".
    OrganizeMovePreview preview(cases.first().examples, places(), std::nullopt);
    ASSERT_EQ(preview.rows().size(), 2);
    EXPECT_EQ(preview.rows().first()->accessibleName(), "Reise B und Reise A wird zu Bibliothek/2024/Alpen");
    EXPECT_EQ(preview.rows().last()->accessibleName(), "Schnitt wird zu Projekte/2024/Film");
}

// The end of a path tells the reader which folder is meant, so the cut is made at the front.
// Source and target differ here only in their last characters and would look alike if the tail
// were lost.
TEST_F(OrganizeWizardStepsTest, LongPathsAreShortenedAtTheirHead)
{
    const QString deep = QStringLiteral("Archiv/Alt/Sehr/Tief/Verschachtelt/Noch/Tiefer/Ganz/Unten/Reise");
    OrganizeMovePreview preview({moveAction(disk, deep, deep + QStringLiteral("-Ziel"))}, places(), std::nullopt);
    // The width has to be well below that of the text, and it is set before the preview is shown,
    // so that the row is laid out narrow.
    preview.resize(320, 60);
    preview.show();
    const QStringList shown = preview.rows().first()->shownTexts();
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("…"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("Reise")));
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("…")));
    EXPECT_TRUE(shown[1].endsWith(QStringLiteral("Reise-Ziel")));
}

// The first row arrives 350 ms after the start and each further one 260 ms later, so three rows
// come at 350, 610 and 870. The test looks at both sides of each limit: 609 ms still gives 1 row,
// 610 gives 2. The number never exceeds the rows there are, even after 99999 ms.
TEST_F(OrganizeWizardStepsTest, RowsArriveAfterAQuarterSecondAndThenEvery260Milliseconds)
{
    EXPECT_EQ(OrganizeMovePreview::arrivedAt(0, 3), 0);
    EXPECT_EQ(OrganizeMovePreview::arrivedAt(349, 3), 0);
    EXPECT_EQ(OrganizeMovePreview::arrivedAt(350, 3), 1);
    EXPECT_EQ(OrganizeMovePreview::arrivedAt(609, 3), 1);
    EXPECT_EQ(OrganizeMovePreview::arrivedAt(610, 3), 2);
    EXPECT_EQ(OrganizeMovePreview::arrivedAt(870, 3), 3);
    EXPECT_EQ(OrganizeMovePreview::arrivedAt(99999, 3), 3);

    // A clock driven by hand replaces the real one. It starts at 1000 and not at 0, so a preview
    // that used the absolute time instead of the time since its start would show its rows too
    // early.
    qint64 now = 1000;
    OrganizeMovePreview preview({moveAction(disk, "a", "A"), moveAction(disk, "b", "B"), moveAction(disk, "c", "C")},
                                places(), std::nullopt, nullptr, [&now] { return now; });
    // The arrival starts when the preview is first shown, not when it is built; otherwise rows
    // could come in while nobody sees them.
    EXPECT_FALSE(preview.hasStarted());
    preview.show();
    ASSERT_TRUE(preview.hasStarted());
    EXPECT_EQ(preview.arrived(), 0);
    EXPECT_TRUE(preview.isArriving());
    // The times are relative to the start; the loop adds the 1000 of the clock.
    struct Tick {
        qint64 at;
        int arrived;
    };
    for (const Tick& tick : {Tick{349, 0}, Tick{350, 1}, Tick{609, 1}, Tick{610, 2}, Tick{869, 2}, Tick{870, 3}}) {
        now = 1000 + tick.at;
        // Calls the step that otherwise belongs to the timer, so the test can set the time exactly
        // and need not wait.
        preview.advance();
        EXPECT_EQ(preview.arrived(), tick.arrived) << tick.at;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(preview.rows()[i]->isArrived(), i < tick.arrived) << tick.at << " row " << i;
    }
    // With the last row in, the preview reports itself finished, although the springs of the rows
    // are still moving.
    EXPECT_FALSE(preview.isArriving());
    // The rows' own spring carries them in.
    EXPECT_TRUE(waitFor([&preview] { return preview.rows()[2]->shownArrival() == 1.0; }));
}

// Neither a clock nor a call to advance is passed in here, so the preview has to use its default
// clock and its own timer. The first check comes directly after show, before the 350 ms of the
// first row are over.
TEST_F(OrganizeWizardStepsTest, ThePreviewTimerLetsTheRowsArriveOnTheRealClock)
{
    OrganizeMovePreview preview({moveAction(disk, "a", "A"), moveAction(disk, "b", "B")}, places(), std::nullopt);
    preview.show();
    EXPECT_EQ(preview.arrived(), 0);
    EXPECT_TRUE(waitFor([&preview] { return preview.arrived() == 2; }));
    EXPECT_FALSE(preview.isArriving());
}

// The clock stands still at 0, so no row could arrive through elapsed time. That all three stand
// at once, with their springs at the end value, can only come from the reduced motion.
TEST_F(OrganizeWizardStepsTest, UnderReduceMotionEveryRowStandsAtOnce)
{
    ReduceMotion::setOn(true);
    OrganizeMovePreview preview({moveAction(disk, "a", "A"), moveAction(disk, "b", "B"), moveAction(disk, "c", "C")},
                                places(), std::nullopt, nullptr, [] { return qint64(0); });
    preview.show();
    EXPECT_EQ(preview.arrived(), 3);
    EXPECT_FALSE(preview.isArriving());
    for (OrganizeMovePreviewRow* row : preview.rows())
        EXPECT_EQ(row->shownArrival(), 1.0);
}

// The single row is in at 400 ms and the preview is finished, then two more rows are added. They
// have to start the arrival again without making the first row leave.
TEST_F(OrganizeWizardStepsTest, RowsThatALaterPlanAddsArriveToo)
{
    qint64 now = 0;
    OrganizeMovePreview preview({moveAction(disk, "a", "A")}, places(), std::nullopt, nullptr, [&now] { return now; });
    preview.show();
    now = 400;
    preview.advance();
    EXPECT_EQ(preview.arrived(), 1);
    EXPECT_FALSE(preview.isArriving());
    // The plan for the template came in after the preview started.
    preview.setExamples({moveAction(disk, "a", "A"), moveAction(disk, "b", "B"), moveAction(disk, "c", "C")});
    EXPECT_EQ(preview.arrived(), 1);
    EXPECT_TRUE(preview.isArriving());
    // The time still counts from the first start at 0, which gives 870 ms and all three rows.
    // Counted from the change at 400 it would be 470 ms, enough for just one.
    now = 870;
    preview.advance();
    EXPECT_EQ(preview.arrived(), 3);
    for (OrganizeMovePreviewRow* row : preview.rows())
        EXPECT_TRUE(row->isArrived());
}

// ---- the guide card --------------------------------------------------------------------------------

TEST_F(OrganizeWizardStepsTest, TheGuideFollowsStartsOpenUntilTheFirstFold)
{
    // The two blocks below share this guide and differ only in the second argument of the view,
    // which says whether it begins open.
    const kelvast::OrganizeGuide guide =
        kelvast::OrganizeGuide::make(TemplateID::ssd, QStringLiteral("SSD"), std::nullopt, {"Katalog"}, true);
    ASSERT_GE(guide.sections.size(), 2);
    {
        OrganizeGuideView view(guide, true);
        EXPECT_TRUE(view.isOpen());
        EXPECT_NE(view.copyButton(), nullptr);
        EXPECT_EQ(view.sectionBlocks().size(), guide.sections.size());
        // A view that begins open has its chevron turned already; the first state is not animated.
        EXPECT_EQ(view.chevronTurn(), 90.0);
        // Folding removes the copy button and the section blocks, and unfolding builds them again,
        // so pointers to them must not be kept across a fold.
        QTest::mouseClick(view.header(), Qt::LeftButton);
        EXPECT_FALSE(view.isOpen());
        EXPECT_EQ(view.copyButton(), nullptr);
        EXPECT_TRUE(view.sectionBlocks().isEmpty());
        QTest::mouseClick(view.header(), Qt::LeftButton);
        EXPECT_TRUE(view.isOpen());
        // From the first click on, the user's own choice is stored. After two clicks it says open,
        // which matches the initial state but is now a decision.
        EXPECT_EQ(view.userChoice(), true);
        EXPECT_NE(view.copyButton(), nullptr);
    }
    {
        OrganizeGuideView view(guide, false);
        view.show();
        EXPECT_FALSE(view.isOpen());
        EXPECT_EQ(view.copyButton(), nullptr);
        EXPECT_TRUE(view.sectionBlocks().isEmpty());
        EXPECT_EQ(view.chevronTurn(), 0.0);
        view.toggle();
        EXPECT_TRUE(view.isOpen());
        EXPECT_EQ(view.sectionBlocks().size(), guide.sections.size());
        // After a toggle the chevron follows with its spring, so its end position has to be waited
        // for, while the sections are there at once.
        EXPECT_TRUE(waitFor([&view] { return view.chevronTurn() == 90.0; }));
    }
}

// Numbering starts over in each section: three steps and two steps are shown as 1, 2, 3 and 1, 2.
// The list of texts, however, runs on through all sections, so index 3 is the first step of the
// second one.
TEST_F(OrganizeWizardStepsTest, TheGuideNumbersItsStepsPerSectionAndLetsTheirTextsBeSelected)
{
    kelvast::OrganizeGuide guide;
    guide.sections = {{"Direkt", {{"Eins", "a"}, {"Zwei", "b"}, {"Drei", "c"}}},
                      {"Ab jetzt", {{"Vier", "d"}, {"Fünf", "e"}}}};
    OrganizeGuideView view(guide, true);
    EXPECT_EQ(view.shownNumbers(), (QList<QStringList>{{"1", "2", "3"}, {"1", "2"}}));
    ASSERT_EQ(view.stepTexts().size(), 5);
    for (QLabel* text : view.stepTexts()) {
        EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
        // As plain text, a step containing angle brackets is shown as written and not read as
        // markup.
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(view.stepTexts()[3]->text(), "d");
}

// Compares the clipboard with the guide's own text, once for a guide made from a template and once
// for one without sections. The empty guide has a copy button too, and its text replaces the old
// content just the same.
TEST_F(OrganizeWizardStepsTest, CopyingReplacesTheClipboardWithTheGuidesText)
{
    struct Case {
        QString name;
        kelvast::OrganizeGuide guide;
    };
    const QList<Case> cases{
        {"made",
         kelvast::OrganizeGuide::make(TemplateID::lightroom, QStringLiteral("SSD"), QStringLiteral("Fotos"),
                                      {"Katalog"}, false)},
        {"empty", kelvast::OrganizeGuide{}},
    };
    for (const Case& c : cases) {
        // Puts known content in first, so that a click that copied nothing or appended to the old
        // text would be noticed.
        kelvast::platform::Clipboard::setText(QStringLiteral("vorher <b>etwas</b>"));
        OrganizeGuideView view(c.guide, true);
        view.show();
        ASSERT_NE(view.copyButton(), nullptr) << c.name.toStdString();
        if (c.guide.sections.isEmpty()) {
            EXPECT_TRUE(view.sectionBlocks().isEmpty());
        }
        QTest::mouseClick(view.copyButton(), Qt::LeftButton);
        EXPECT_EQ(kelvast::platform::Clipboard::text(), c.guide.text()) << c.name.toStdString();
        EXPECT_EQ(view.copyButton()->toolTip(), "Den Guide als Text, zum Ablegen in Notizen");
    }
}

// ---- the result step ---------------------------------------------------------------------------------

class OrganizeWizardDoneTest : public OrganizeWizardStepsTest {
protected:
    // The order matters: the view was built on the model and goes first, then a take-back that is
    // still running is waited for, then the model is released. The base class comes last because
    // it belongs to the environment they all used.
    void TearDown() override
    {
        done.reset();
        if (model)
            waitFor([this] { return !model->isRunning(); });
        model.reset();
        OrganizeWizardStepsTest::TearDown();
    }

    /// A finished run: `doneCount` moves done, `skippedCount` entries left.
    void finishRun(int doneCount, int skippedCount, int startScore = 40,
                   const QString& skippedPlace = QStringLiteral("/Volumes/SSD"))
    {
        // Each call makes a new model, so a test that loops over cases gets a fresh run every
        // time.
        model = OrganizeRunModel::create(log);
        model->setStartScore(startScore);
        // The result is written by hand and no file is touched. The entries in done carry absolute
        // paths in original and now, while the action inside them stays relative to its place.
        Result result;
        for (int i = 0; i < doneCount; ++i) {
            Done step;
            step.action = moveAction(disk, QStringLiteral("Alt/%1").arg(i), QStringLiteral("Neu/%1").arg(i));
            step.original = disk + QStringLiteral("/Alt/%1").arg(i);
            step.now = disk + QStringLiteral("/Neu/%1").arg(i);
            result.outcome.done.append(step);
        }
        for (int i = 0; i < skippedCount; ++i)
            result.outcome.skipped.append(
                Skipped{moveAction(skippedPlace, QStringLiteral("Lose/Datei %1.jpg").arg(i), "Ziel"),
                        QStringLiteral("Das Ziel gibt es schon.")});
        model->setResult(result);
        // One part is deliberately marked as skipped, so the list of finished parts has something
        // to leave out.
        model->setStates(
            {{Part::folders, StepState::done()}, {Part::trash, StepState::skipped()}, {Part::sort, StepState::done()}});
    }

    // Builds the result step on the current model, so finishRun or a model made by hand has to
    // come first. The access callback stores the roots it was asked for and either grants them
    // unchanged or refuses with an empty optional. It reads the switch when it is called, so a
    // test can change its answer while the view is up.
    OrganizeWizardDone& show(const kelvast::OrganizeGuide& guide = {})
    {
        done = std::make_unique<OrganizeWizardDone>(
            *model, places(),
            [this](const QStringList& roots) -> std::optional<QStringList> {
                asked.append(roots);
                if (refuse)
                    return std::nullopt;
                return roots;
            },
            guide, [this] { ++undoneCalls; });
        done->resize(804, 560);
        done->show();
        return *done;
    }

    // Declared ahead of the model that is created with it, so it is also destroyed after the
    // model.
    OrganizeCleanupLog log;
    std::shared_ptr<OrganizeRunModel> model;
    std::unique_ptr<OrganizeWizardDone> done;
    bool refuse = false;
    int undoneCalls = 0;
    // One entry for each request for access, so the size tells how often the view asked.
    QList<QStringList> asked;
};

// The score drops to 99 as soon as anything is left over, no matter whether that is 1 entry or
// 1234. The sentences switch between "1 Eintrag blieb" and "57 Einträge blieben", and large
// numbers carry no separator.
TEST_F(OrganizeWizardDoneTest, TheHeaderTellsHowCleanTheDriveIs)
{
    struct Case {
        int skipped;
        int score;
        QString title;
        QString line;
        QString group;
    };
    const QList<Case> cases{
        {0, 100, "Sauber.", "Alles liegt an seinem Platz. Ab jetzt prüft Ordnen von selbst.", {}},
        {1, 99, "Fast sauber.", "1 Eintrag blieb liegen, der Grund steht unten.", "1 Eintrag blieb liegen"},
        {57, 99, "Fast sauber.", "57 Einträge blieben liegen, der Grund steht unten.", "57 Einträge blieben liegen"},
        {1234, 99, "Fast sauber.", "1234 Einträge blieben liegen, der Grund steht unten.",
         "1234 Einträge blieben liegen"},
    };
    for (const Case& c : cases) {
        finishRun(2, c.skipped);
        OrganizeWizardDone& step = show();
        // The ring starts at the score before the run, a little smaller.
        EXPECT_EQ(step.ring()->score(), 40);
        // The ring settles only once events are processed, so directly after show the state before
        // the run can still be read: the old score and the smaller scale.
        EXPECT_FALSE(step.isSettled());
        EXPECT_EQ(step.ring()->drawScale(), OrganizeWizardDone::unsettledScale);
        EXPECT_EQ(step.titleLabel()->text(), c.title);
        EXPECT_EQ(step.lineLabel()->text(), c.line);
        ASSERT_TRUE(waitFor([&step] { return step.isSettled(); }));
        EXPECT_EQ(step.ring()->score(), c.score);
        EXPECT_EQ(step.score(), c.score);
        EXPECT_TRUE(waitFor([&step] { return step.headerReveal() == 1.0 && step.ring()->drawScale() == 1.0; }));
        if (c.group.isEmpty()) {
            EXPECT_EQ(step.groupHeader(), nullptr);
        } else {
            ASSERT_NE(step.groupHeader(), nullptr);
            EXPECT_EQ(step.groupHeader()->text(), c.group);
            EXPECT_FALSE(step.isGroupOpen());
            EXPECT_TRUE(step.listedEntries().isEmpty());
            QTest::mouseClick(step.groupHeader(), Qt::LeftButton);
            // The list is filled when the group is opened and is limited to 40 rows: 1 entry gives
            // 1 row, 57 and 1234 both give 40. The header still tells the full number.
            EXPECT_EQ(step.listedEntries().size(), std::min(c.skipped, 40));
        }
    }
}

// No event is waited for here, so everything has to be in its final state when show returns.
TEST_F(OrganizeWizardDoneTest, UnderReduceMotionTheFinalScoreStandsAtOnce)
{
    ReduceMotion::setOn(true);
    finishRun(1, 0, 55);
    OrganizeWizardDone& step = show();
    EXPECT_TRUE(step.isSettled());
    EXPECT_EQ(step.ring()->score(), 100);
    EXPECT_EQ(step.headerReveal(), 1.0);
    EXPECT_EQ(step.ring()->drawScale(), 1.0);
}

// Once settled, the ring takes over a new score directly, without another introduction: one more
// skipped entry brings it from 100 to 99 within the call.
TEST_F(OrganizeWizardDoneTest, LaterScoreChangesAreFollowed)
{
    finishRun(1, 0, 40);
    OrganizeWizardDone& step = show();
    ASSERT_TRUE(waitFor([&step] { return step.isSettled(); }));
    EXPECT_EQ(step.ring()->score(), 100);
    // Works on a copy and hands it back through setResult, since that call is what makes the view
    // follow.
    Result result = *model->result();
    result.outcome.skipped.append(Skipped{moveAction(disk, "x", "y"), QStringLiteral("Nicht lesbar.")});
    model->setResult(result);
    EXPECT_EQ(step.ring()->score(), 99);
    EXPECT_EQ(step.titleLabel()->text(), "Fast sauber.");
}

// An entry on a known place shows that place's display path, so "Pictures" on this computer reads
// "Bilder". On a foreign place there is nothing to translate with, and the path stays raw. The
// three reasons stand for markup, a short text and one that is too long for two lines.
TEST_F(OrganizeWizardDoneTest, LeftOverEntriesShowTheirPlacesPathOrTheRawPath)
{
    finishRun(1, 0);
    Result result = *model->result();
    result.outcome.skipped = {
        Skipped{moveAction(home, "Pictures/Reise/a.jpg", "x"), QStringLiteral("Liegt <b>nicht</b> mehr da.")},
        Skipped{moveAction("/media/anna/Fremd", "DCIM/b.jpg", "x"), QStringLiteral("Unbekannt.")},
        Skipped{moveAction(disk, "Lose/c.jpg", "x"),
                QStringLiteral("Ein sehr langer Grund, der über mehr als zwei Zeilen laufen würde, wenn man ihn ließe, "
                               "und noch weiter, und noch weiter, und noch weiter, und noch viel weiter als das.")},
    };
    model->setResult(result);
    OrganizeWizardDone& step = show();
    step.setGroupOpen(true);
    const auto entries = step.listedEntries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].first, "Bilder/Reise/a.jpg");
    // The tags are part of the text and have to survive; a label reading them as markup would
    // swallow them.
    EXPECT_EQ(entries[0].second, "Liegt <b>nicht</b> mehr da.");
    EXPECT_EQ(entries[1].first, "DCIM/b.jpg");
    EXPECT_EQ(entries[2].first, "Lose/c.jpg");
    // Reasons are plain text, at most two lines high.
    for (QLabel* label : step.findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
    const auto reasons = step.findChildren<QLabel*>();
    const auto longReason = std::find_if(reasons.cbegin(), reasons.cend(), [](QLabel* label) {
        return label->text().startsWith(QStringLiteral("Ein sehr langer Grund"));
    });
    ASSERT_NE(longReason, reasons.cend());
    // The limit is worked out from the label's own font, so it holds whatever font the machine
    // uses. Rounding up allows for a height given in whole pixels.
    const double line = QFontMetricsF((*longReason)->font()).lineSpacing();
    EXPECT_LE((*longReason)->height(), int(std::ceil(2 * line)));
    // A short reason takes one line.
    const auto shortReason = std::find_if(reasons.cbegin(), reasons.cend(),
                                          [](QLabel* label) { return label->text() == QStringLiteral("Unbekannt."); });
    ASSERT_NE(shortReason, reasons.cend());
    // The height is known only after the layout has run, hence the wait. Above 0 rules out a label
    // not laid out yet, and below 1.5 lines tells one line from two.
    EXPECT_TRUE(waitFor([label = *shortReason, line] { return label->height() > 0 && label->height() < 1.5 * line; }))
        << (*shortReason)->height();
}

// finishRun marks folders and sort as done and trash as skipped, so two parts are listed and the
// third has no detail label. The sentence is compared with the model's own, which keeps its
// wording out of this test.
TEST_F(OrganizeWizardDoneTest, OnlyDonePartsAreListedWithTheirSentences)
{
    finishRun(2, 0);
    OrganizeWizardDone& step = show();
    EXPECT_EQ(step.listedParts(), (QList<Part>{Part::folders, Part::sort}));
    ASSERT_NE(step.partDetail(Part::sort), nullptr);
    EXPECT_EQ(step.partDetail(Part::sort)->text(), model->detail(Part::sort));
    EXPECT_EQ(step.partDetail(Part::trash), nullptr);
}

// Three entries were left over but none was carried out. The undo button depends on the finished
// moves alone, so skipped ones do not bring it up.
TEST_F(OrganizeWizardDoneTest, WithoutDoneEntriesThereIsNothingToTakeBack)
{
    finishRun(0, 3);
    OrganizeWizardDone& step = show();
    EXPECT_EQ(step.undoButton(), nullptr);
    EXPECT_EQ(step.undoneLabel(), nullptr);
}

TEST_F(OrganizeWizardDoneTest, ARefusedAccessKeepsTheButtonAndATakeBackReplacesItWithItsSentence)
{
    // A real run on a temporary folder: one file moved from Alt to Neu.
    const QString root = folder(QStringLiteral("Platte"));
    // Only Neu is created here. The folder Alt is missing, as it may be after a real cleanup, so
    // taking back has to provide it.
    QDir().mkpath(root + QStringLiteral("/Neu"));
    QFile file(root + QStringLiteral("/Neu/a.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    model = OrganizeRunModel::create(log);
    Result result;
    Done step;
    // The paths must fit the file written above, because taking back really moves it from now to
    // original.
    step.action = moveAction(root, QStringLiteral("Alt/a.jpg"), QStringLiteral("Neu/a.jpg"));
    step.original = root + QStringLiteral("/Alt/a.jpg");
    step.now = root + QStringLiteral("/Neu/a.jpg");
    result.outcome.done = {step};
    result.outcome.date = QDateTime::currentDateTimeUtc();
    model->setResult(result);
    model->setStates({{Part::sort, StepState::done()}});

    // First round: access is refused. The view has asked once, but the button stays, no callback
    // comes, and the file lies where it was.
    refuse = true;
    OrganizeWizardDone& view = show();
    ASSERT_NE(view.undoButton(), nullptr);
    EXPECT_EQ(view.undoButton()->toolTip(),
              "Holt aus dem Papierkorb zurück, verschiebt zurück und legt Kopien vom "
                  + kelvast::PlatformWords::word(QStringLiteral("Mac")) + " in den Papierkorb.");
    QTest::mouseClick(view.undoButton(), Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
    EXPECT_NE(view.undoButton(), nullptr);
    EXPECT_EQ(view.undoneLabel(), nullptr);
    EXPECT_EQ(undoneCalls, 0);
    EXPECT_FALSE(model->undone());
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/Neu/a.jpg")));

    // Second round on the same view: the button kept from the refusal must work without building
    // anything new.
    refuse = false;
    QTest::mouseClick(view.undoButton(), Qt::LeftButton);
    // The take-back may still be running when the click returns, so the label that replaces the
    // button is waited for.
    ASSERT_TRUE(waitFor([&view] { return view.undoneLabel() != nullptr; }));
    EXPECT_EQ(view.undoneLabel()->text(), *model->undone());
    EXPECT_EQ(view.undoneLabel()->text(), "1 Schritt ist zurückgenommen.");
    EXPECT_EQ(view.undoButton(), nullptr);
    EXPECT_EQ(view.titleLabel()->text(), "Zurückgenommen.");
    // The count covers both clicks, so the refused one must not have reported anything.
    EXPECT_EQ(undoneCalls, 1);
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/Alt/a.jpg")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/Neu/a.jpg")));
    // The score and the list keep showing the run.
    EXPECT_EQ(view.listedParts(), QList<Part>{Part::sort});
}

TEST_F(OrganizeWizardDoneTest, TheStepsDrawTheirPictures)
{
    // The 57 leftovers exceed the 40 rows that are listed, so the picture shows the group at its
    // full length.
    finishRun(3, 57);
    OrganizeWizardDone& step =
        show(kelvast::OrganizeGuide::make(TemplateID::ssd, QStringLiteral("SSD"), std::nullopt, {"Katalog"}, true));
    ASSERT_TRUE(waitFor([&step] { return step.headerReveal() == 1.0; }));
    step.setGroupOpen(true);
    // The group opens with its chevron's spring; the rows stand by then.
    auto* header = qobject_cast<OrganizeDisclosureHeader*>(step.groupHeader());
    // Stops the test here if the header is of another type, since the wait below reads its turn.
    ASSERT_NE(header, nullptr);
    ASSERT_TRUE(waitFor([header] { return header->turn() == 90.0; }));
    savePicture(step, QStringLiteral("organize-done.png"));

    // Three targets plus one move from this computer into Ziel0 still make three rows; the first
    // of them then joins two sources from different places.
    Plan plan = planWithTargets(3);
    plan.moves.append(moveAction(home, "Pictures/Reise", "Ziel0"));
    OrganizeWizardTemplate choice(TemplateID::ssd, TemplateID::lightroom, QStringLiteral("Fotos"), plan, places());
    choice.resize(804, 560);
    choice.show();
    ASSERT_NE(choice.preview(), nullptr);
    // Counting the rows is not enough, because the last one is still moving when it has arrived.
    // Its spring has to be at the end as well, or the picture would catch it halfway.
    ASSERT_TRUE(waitFor([&choice] {
        return choice.preview()->arrived() == choice.preview()->rows().size()
            && choice.preview()->rows().last()->shownArrival() == 1.0;
    }));
    savePicture(choice, QStringLiteral("organize-template.png"));
}

} // namespace quorvel::testing
