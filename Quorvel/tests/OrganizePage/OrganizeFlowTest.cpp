/*
 * Checks the organize page's flow on two levels: static rules are called directly with hand-made
 * values, and the widget is built from a small survey and then driven by clicks and setters. The
 * helpers build that survey and wrap it into Inputs, whose copy callback writes into a list owned
 * by the test. After building a flow, or handing it a new survey or template, the tests wait for
 * isCurrent() before they read derived() or the cards. The later checks in a widget test depend on
 * the state left by the earlier ones, so their order matters.
 */
#include "Quorvel/OrganizePage/OrganizeFlow.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/OrganizePage/OrganizeStepCard.h"
#include "Quorvel/OrganizePage/OrganizeSummary.h"
#include "Quorvel/OrganizePage/OrganizeTargetCard.h"
#include "Quorvel/Surfaces/Panels.h"
#include "Quorvel/tests/AppTestSupport.h"
#include "library/OrganizeFolder.h"
#include "testsupport/TestHelpers.h"
#include "testsupport/TestPaths.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QTimeZone>

#include <algorithm>

namespace quorvel::testing {

namespace detail_organizeflowtest {

using FlowSurvey = kelvast::OrganizeScanner::Survey;
using FlowTemplateId = kelvast::OrganizeTemplate::ID;

// Serves as the path of the surveyed place and as the prefix of the protected library. The target
// card test also compares the strategy's primaryID with it, so these uses have to stay equal.
const QString flowDrive = QStringLiteral("/media/lena/T7");

// Adds the same entry again and again, so two folders differ just in path and number of photos. A
// count of 0 gives a folder without entries.
kelvast::OrganizeFolder flowFolder(const QString& path, int photos)
{
    kelvast::OrganizeFolder folder(path);
    for (int index = 0; index < photos; ++index)
        folder.add(kelvast::OrganizeKind::photo, 1000, QDateTime(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc()));
    return folder;
}

// Builds a new object on each call. Two calls with the same time therefore give equal content
// behind different pointers, which the test on newer surveys needs to show that a mere change of
// pointer keeps the marks.
std::shared_ptr<const FlowSurvey> flowSurvey(const QDateTime& finished)
{
    auto survey = std::make_shared<FlowSurvey>();
    kelvast::OrganizePlace place(flowDrive, QStringLiteral("T7"), kelvast::OrganizePlace::Kind::drive);
    place.folders = {flowFolder(QStringLiteral("Reise Island"), 5), flowFolder(QStringLiteral("Import alt"), 3)};
    place.emptyFolders = {QStringLiteral("Leer")};
    survey->places = {place};
    survey->finished = finished;
    return survey;
}

/// The same drive with a DaVinci cache on it: the junk step comes beside the sorting.
std::shared_ptr<const FlowSurvey> flowSurveyWithJunk(const QDateTime& finished)
{
    // Casting the const away is allowed here because flowSurvey creates the object as non-const,
    // and no one else holds it yet. It also puts one place in the list, which first() requires.
    auto survey = std::const_pointer_cast<FlowSurvey>(flowSurvey(finished));
    survey->places.first().junk = {{kelvast::OrganizeJunk::Kind::resolveCache, QStringLiteral("Resolve/CacheClip"),
                                    40'000'000, QDateTime(QDate(2025, 6, 1), QTime(12, 0), QTimeZone::utc())}};
    return survey;
}

// The callback keeps the bare pointer, so the list must outlive the flow; the tests declare it
// before the flow for that reason. The library stays unset here, and a test that needs one sets it
// afterwards.
OrganizeFlow::Inputs flowInputs(std::shared_ptr<const FlowSurvey> survey, QStringList* copied)
{
    OrganizeFlow::Inputs inputs;
    inputs.survey = std::move(survey);
    inputs.templateID = FlowTemplateId::ssd;
    inputs.onCopy = [copied](const QString& text) { copied->append(text); };
    inputs.protectedPaths = {flowDrive + QStringLiteral("/Bibliothek")};
    return inputs;
}

} // namespace detail_organizeflowtest

using namespace detail_organizeflowtest;

class OrganizeFlowTest : public AppCoreTest {};

// Covers the rules that need no widget: headline, protected folder, shown path, target tree and
// catalog names.
TEST_F(OrganizeFlowTest, PureRules)
{
    kelvast::OrganizeStrategy strategy;
    strategy.headline = QStringLiteral("Da geht was.");
    struct Row {
        int score;
        int steps;
        QString expected;
    };
    // The flow's own headline needs a score of at least 85 and at least one step. 85 with 1 step
    // passes, 84 with 2 steps misses the score, and 90 with 0 steps has nothing left to do, so
    // both of these keep the strategy's headline.
    for (const Row& row : QList<Row>{{90, 2, QStringLiteral("Fast sauber.")},
                                     {85, 1, QStringLiteral("Fast sauber.")},
                                     {84, 2, QStringLiteral("Da geht was.")},
                                     {90, 0, QStringLiteral("Da geht was.")}}) {
        strategy.score = row.score;
        // The streamed score and step count tell which row failed, as the loop goes on after a
        // mismatch.
        EXPECT_EQ(OrganizeFlow::headline(strategy, row.steps), row.expected) << row.score << " " << row.steps;
    }

    const QStringList protectedPaths = {QStringLiteral("/home/lena/Bilder"),
                                        QStringLiteral("/media/lena/T7/Bibliothek")};
    // The first path is not below the drive, so the second is found and returned relative to it:
    // "/media/lena/T7/Bibliothek" becomes "Bibliothek".
    EXPECT_EQ(OrganizeFlow::protectedFolder(protectedPaths, QStringLiteral("/media/lena/T7")),
              std::optional<QString>(QStringLiteral("Bibliothek")));
    // "/media/lena/T" is a prefix of the text but not a parent folder, so the match has to end at
    // a path separator.
    EXPECT_EQ(OrganizeFlow::protectedFolder(protectedPaths, QStringLiteral("/media/lena/T")), std::nullopt);
    // On the file system's root the path keeps its "/" where the page names it.
    EXPECT_EQ(OrganizeFlow::protectedFolder(protectedPaths, QStringLiteral("/")),
              std::optional<QString>(QStringLiteral("home/lena/Bilder")));
    // The slash comes back just for the root; a name on a mounted drive stays relative, as the
    // next check shows.
    EXPECT_EQ(OrganizeFlow::shownOnDrive(QStringLiteral("home/lena/Bilder"), QStringLiteral("/")),
              QStringLiteral("/home/lena/Bilder"));
    EXPECT_EQ(OrganizeFlow::shownOnDrive(QStringLiteral("Bibliothek"), QStringLiteral("/media/lena/T7")),
              QStringLiteral("Bibliothek"));
    using kelvast::OrganizeLayout;
    const auto ssd = kelvast::OrganizeTemplate::ID::ssd;
    // value(0) gives an empty string for an empty tree, so that case fails the comparison instead
    // of stopping the run.
    EXPECT_EQ(OrganizeFlow::targetTree(
                  OrganizeLayout::onDrive(ssd, QStringLiteral("/"), QStringLiteral("/home/lena/Bilder/Bibliothek")),
                  QStringLiteral("/"))
                  .value(0),
              QStringLiteral("/home/lena/Bilder/Bibliothek"));
    EXPECT_EQ(OrganizeFlow::targetTree(OrganizeLayout::onDrive(ssd, QStringLiteral("/media/lena/T7"),
                                                               QStringLiteral("/media/lena/T7/Fotos/Bibliothek")),
                                       QStringLiteral("/media/lena/T7"))
                  .value(0),
              QStringLiteral("Fotos/Bibliothek"));

    // A folder below the catalog area is named by its last path part, even though this catalog has
    // no entries.
    kelvast::OrganizeCatalog below;
    below.folder = QStringLiteral("Lightroom/Katalog/Hochzeiten");
    EXPECT_EQ(OrganizeFlow::catalogName(below), std::optional<QString>(QStringLiteral("Hochzeiten")));
    // The area itself gives no name of its own, so the entry's file name without its suffix is
    // used: "Haupt.lrcat" becomes "Haupt". Once the entries are cleared, there is no name at all.
    kelvast::OrganizeCatalog area;
    area.folder = QStringLiteral("Lightroom/Katalog");
    area.entries = {{QStringLiteral("Haupt.lrcat"), false, 100}};
    EXPECT_EQ(OrganizeFlow::catalogName(area), std::optional<QString>(QStringLiteral("Haupt")));
    area.entries.clear();
    EXPECT_EQ(OrganizeFlow::catalogName(area), std::nullopt);

    // Only catalogs in the catalog area are named.
    FlowSurvey survey;
    kelvast::OrganizeCatalog outside;
    outside.folder = QStringLiteral("Lightroom");
    outside.entries = {{QStringLiteral("Alt.lrcat"), false, 100}};
    survey.catalogs = {outside, below};
    EXPECT_EQ(OrganizeFlow::derive(survey, FlowTemplateId::ssd, {}, std::nullopt).catalogNames,
              QStringList{QStringLiteral("Hochzeiten")});
}

// Takes one flow through opening, closing, marking, reopening, copying and undo, each part
// starting from the state the part before left.
TEST_F(OrganizeFlowTest, StepsOpenCloseAndDone)
{
    QStringList copied;
    const QDateTime finished(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());
    OrganizeFlow flow(nullptr, flowInputs(flowSurveyWithJunk(finished), &copied));
    flow.resize(1000, 1600);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return flow.isCurrent(); }));
    // This refers into the derived result, so the test changes neither survey nor template while
    // it uses the steps.
    const QList<OrganizeFlow::Step>& steps = flow.derived()->steps;
    // Stops the test before at(1) below could run past the end.
    ASSERT_GE(steps.size(), 2);
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const OrganizeFlow::Step& step) {
        return step.kind == OrganizeFlow::Step::Kind::junk;
    }));
    ASSERT_EQ(flow.stepCards().size(), steps.size());
    // The first step is open by itself.
    EXPECT_TRUE(flow.stepCards().constFirst()->fields().isOpen);
    EXPECT_EQ(flow.doneCount(), nullptr);
    ASSERT_NE(flow.summary(), nullptr);
    EXPECT_EQ(flow.summary()->openLabel()->text(), OrganizeSummary::openText(int(steps.size())));
    ASSERT_NE(flow.setUpButton(), nullptr);
    EXPECT_EQ(flow.setUpButton()->text(), QStringLiteral("Einrichten und aufräumen …"));
    EXPECT_EQ(flow.targetCard()->panel()->header() != nullptr, true);
    // The folder has to exist first, since saving a pixmap does not create it. The picture is for
    // looking at; no check depends on it.
    QDir().mkpath(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT));
    flow.grab().save(kelvast::testing::buildPath(QUORVEL_TEST_OUTPUT "/organize-flow.png"));

    // Closing the open first step by its header closes all.
    flow.stepCards().constFirst()->header()->click();
    // open() knows three states: no value means nothing was chosen and the first step opens by
    // itself, an empty string means all are closed on purpose, and an ID names the open step.
    EXPECT_EQ(flow.open(), std::optional<QString>(QString()));
    for (OrganizeStepCard* card : flow.stepCards())
        EXPECT_FALSE(card->fields().isOpen);

    // "Erledigt" opens the next step not done; the count follows.
    flow.markDone(steps.at(0).id());
    EXPECT_EQ(flow.shownOpen(), std::optional<QString>(steps.at(1).id()));
    ASSERT_NE(flow.doneCount(), nullptr);
    EXPECT_EQ(flow.doneCount()->text(), QStringLiteral("1 von %1 erledigt").arg(steps.size()));
    // Marking every step done closes all, and nothing reopens by itself.
    for (const OrganizeFlow::Step& step : steps)
        flow.markDone(step.id());
    // The loop marks the first step a second time, which must do no harm. open() holds the empty
    // string here, while shownOpen() reports no step at all.
    EXPECT_EQ(flow.open(), std::optional<QString>(QString()));
    EXPECT_EQ(flow.shownOpen(), std::nullopt);
    // Reopening does two things: it opens the step and takes its done mark away.
    flow.reopen(steps.at(1).id());
    EXPECT_EQ(flow.shownOpen(), std::optional<QString>(steps.at(1).id()));
    EXPECT_FALSE(flow.done().contains(steps.at(1).id()));

    // The checklist goes to the host; the page bar offers it.
    ASSERT_NE(flow.checklistButton(), nullptr);
    EXPECT_TRUE(Symbols::has(QStringLiteral("doc.on.clipboard")));
    EXPECT_FALSE(flow.checklistButton()->icon().isNull());
    flow.checklistButton()->click();
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.constFirst(),
              OrganizeResults::checklist(flow.derived()->values, kelvast::OrganizeTemplate::ssd()));
    // Without a cleanup held, "rueckgaengig" is empty.
    EXPECT_EQ(flow.undoButton(), nullptr);
    kelvast::OrganizeCleanup::Outcome outcome;
    // Even an outcome with nothing in it brings the button, so holding one is what counts, not its
    // content.
    flow.setLastCleanup(outcome);
    EXPECT_NE(flow.undoButton(), nullptr);
}

TEST_F(OrganizeFlowTest, ANewerSurveyClearsTheMarksTheSameDoesNot)
{
    QStringList copied;
    const QDateTime finished(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc());
    OrganizeFlow flow(nullptr, flowInputs(flowSurvey(finished), &copied));
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return flow.isCurrent(); }));
    // Held as a copy, because the surveys set below lead to new derived steps.
    const QString first = flow.derived()->steps.constFirst().id();
    flow.markDone(first);
    flow.setSurvey(flowSurvey(finished));
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return flow.isCurrent(); }));
    EXPECT_TRUE(flow.done().contains(first));
    // One hour later counts as a new check: the marks go, and open() returns to no value, so the
    // first step opens by itself again.
    flow.setSurvey(flowSurvey(finished.addSecs(3600)));
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return flow.isCurrent(); }));
    EXPECT_TRUE(flow.done().isEmpty());
    EXPECT_EQ(flow.open(), std::nullopt);
    EXPECT_TRUE(flow.stepCards().constFirst()->fields().isOpen);
}

TEST_F(OrganizeFlowTest, TargetCardAndDetails)
{
    QStringList copied;
    OrganizeFlow flow(nullptr, flowInputs(flowSurvey(QDateTime::currentDateTimeUtc()), &copied));
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return flow.isCurrent(); }));
    ASSERT_NE(flow.targetCard(), nullptr);
    // Compares two conditions instead of fixing one result: the lock shows exactly when the
    // strategy picks this drive.
    EXPECT_EQ(flow.targetCard()->lockLabel() != nullptr, flow.derived()->values.strategy.primaryID == flowDrive);
    // Starts without a value, so a signal that never came differs from every template ID.
    std::optional<FlowTemplateId> told;
    QObject::connect(&flow, &OrganizeFlow::templateIDChanged, [&told](FlowTemplateId id) { told = id; });
    flow.targetCard()->menu()->actions().at(1)->trigger();
    EXPECT_EQ(told, FlowTemplateId::davinci);
    // isCurrent() alone does not say which template the result belongs to, so the wait also asks
    // for the new ID in the inputs.
    ASSERT_TRUE(kelvast::testing::waitFor(
        [&] { return flow.isCurrent() && flow.inputs().templateID == FlowTemplateId::davinci; }));
    // The results view does not exist until the details are opened, and then it must carry the
    // template chosen last.
    EXPECT_EQ(flow.results(), nullptr);
    flow.detailsButton()->click();
    ASSERT_NE(flow.results(), nullptr);
    EXPECT_EQ(flow.results()->templateID(), FlowTemplateId::davinci);
    // The guide shows before set-up only; set up, the head is the monitor.
    EXPECT_NE(flow.guideView(), nullptr);
    flow.setSetUp(true);
    EXPECT_EQ(flow.guideView(), nullptr);
    EXPECT_NE(flow.monitor(), nullptr);
    EXPECT_EQ(flow.summary(), nullptr);
    EXPECT_EQ(flow.checklistButton(), nullptr);
}

// Of this computer alone (no drive, no added folder), the layout lies on
// the file system's root: the tree names the library from its "/".
TEST_F(OrganizeFlowTest, WithoutADriveTheTreeNamesTheLibraryFromTheRoot)
{
    auto survey = std::make_shared<FlowSurvey>();
    kelvast::OrganizePlace home(QStringLiteral("/home/lena"), QStringLiteral("Dieser Rechner"),
                                kelvast::OrganizePlace::Kind::mac);
    // The folder is relative to the place, so it lies in "/home/lena/Bilder/Bibliothek", the
    // library set below.
    home.folders = {flowFolder(QStringLiteral("Bilder/Bibliothek/2026/Alpen"), 4)};
    survey->places = {home};
    survey->finished = QDateTime::currentDateTimeUtc();
    QStringList copied;
    OrganizeFlow::Inputs inputs = flowInputs(survey, &copied);
    inputs.library = QStringLiteral("/home/lena/Bilder/Bibliothek");
    inputs.protectedPaths = {*inputs.library};
    OrganizeFlow flow(nullptr, inputs);
    ASSERT_TRUE(kelvast::testing::waitFor([&] { return flow.isCurrent(); }));
    ASSERT_NE(flow.targetCard(), nullptr);
    EXPECT_EQ(flow.derived()->values.strategy.primaryID, std::nullopt);
    // section() with 0, 0 cuts out the label's first line, the one that names the library.
    EXPECT_EQ(flow.targetCard()->treeLabel()->text().section(QLatin1Char('\n'), 0, 0),
              QStringLiteral("/home/lena/Bilder/Bibliothek"));
}

} // namespace quorvel::testing
