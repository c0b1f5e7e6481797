// The hand-off and post stages of an adventure: the list of its assignments
// with their rows and thumbnail strips, the export watch of the hand-off
// page, the week and title of the post page, and the adventure page showing
// the page of the chosen stage.

#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/AdventurePage/HandoffStageView.h"
#include "Quorvel/AdventurePage/PublishStageView.h"
#include "Quorvel/AdventurePage/StageAssignmentList.h"
#include "Quorvel/AssignmentViews/Detail/NextStepButton.h"
#include "Quorvel/Components/StatusPill.h"
#include "Quorvel/Components/WeekStrip.h"
#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/TileButtonStyle.h"
#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WorkflowStore/WorkflowStore.h"
#include "Quorvel/tests/SidebarTestSupport.h"

#include "testsupport/WaitAsserts.h"
#include "workflow/PostTime.h"
#include "workflow/WorkflowStage.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

namespace quorvel::testing {

namespace detail_stagepagestest {

using StageStatus = kelvast::tasks::AssignmentStatus;
using StageFormat = kelvast::tasks::AssignmentFormat;

// The text serves two ends: it is the adventure ID the pages filter by, and the folder that the
// tests put in front of file names such as "/a.jpg" to build material paths.
const QString stageAlpen = QStringLiteral("2026/Alpen");
const QString stageKueste = QStringLiteral("2026/Kueste");

// Dereferences the result of make without a check, so the text has to be one that make accepts as
// a relative path.
kelvast::RelativePath stagePagePath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

// Each call draws a fresh UUID, so two entries with the same title are still different
// assignments. A test that needs the same ID twice has to copy an entry, as the twin in the
// ordering test does.
AssignmentEntry stageEntry(const QString& title, StageStatus status, StageFormat format = StageFormat::reel,
                           std::optional<QDateTime> postAt = std::nullopt, const QString& adventure = stageAlpen)
{
    AssignmentEntry entry = titledEntry(QUuid::createUuid(), title);
    entry.assignment.adventureID = adventure;
    entry.assignment.status = status;
    entry.assignment.format = format;
    entry.assignment.postAt = postAt;
    return entry;
}

// Builds items named 0.jpg, 1.jpg and so on. The last argument is true for index 1 alone, which
// makes that item the one video; the tile test relies on this position when it looks for the play
// mark.
QList<MediaItem> stageItems(int count)
{
    QList<MediaItem> items;
    for (int index = 0; index < count; ++index)
        items << MediaItem(QStringLiteral("a/%1.jpg").arg(index), QStringLiteral("/nirgends/a/%1.jpg").arg(index),
                           QStringLiteral("%1.jpg").arg(index), index == 1);
    return items;
}

QStringList stageTitles(const QList<AssignmentEntry>& entries)
{
    QStringList titles;
    for (const AssignmentEntry& entry : entries)
        titles << entry.assignment.title;
    return titles;
}

// Reads the titles from the rows the list has built, in their order, so a comparison covers both
// which assignments are shown and how they are sorted.
QStringList stagePageRowTitles(const StageAssignmentList& list)
{
    QStringList titles;
    for (const StageAssignmentRow* row : list.rows())
        titles << row->entry().assignment.title;
    return titles;
}

/// A fixed-size parent for a strip, so the strip can be given any width.
struct StageStripHost {
    // Has to stay declared before the strip: members are initialised in this order, and the strip
    // takes the window as its parent. The window also deletes the strip, so the raw pointer needs
    // no delete.
    QWidget window;
    PostStrip* strip;
    // A null model gives the strip default-constructed faces; otherwise it gets those of the
    // test's model.
    StageStripHost(AppModel* model, QList<MediaItem> items)
        : strip(new PostStrip(model ? model->adventureFaces() : AdventureFaces{}, std::move(items), &window))
    {
        window.resize(800, 60);
        window.show();
    }
    // Sets the geometry by hand, since the window has no layout that would do it, and then runs
    // the event loop once so that pending resize and layout events are handled before a test reads
    // the tiles.
    void offer(int width)
    {
        strip->setGeometry(0, 0, width, PostStrip::tileHeight);
        QCoreApplication::processEvents();
    }
};

} // namespace detail_stagepagestest

using namespace detail_stagepagestest;

// Every test starts with two adventures: Alpen, with two photos and a video, and Küste, which has
// no files and serves as the other adventure that must not mix with the first.
class StagePagesTest : public SidebarModelTest {
protected:
    // The base class has to set up first, because the helpers called after it work on what it
    // prepares. The file names matter to later tests: a material path counts as found in the strip
    // when it names a.jpg, b.jpg or c.mp4.
    void SetUp() override
    {
        SidebarModelTest::SetUp();
        trip = adventure(stageAlpen, QStringLiteral("Alpen"), {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")},
                         {QStringLiteral("c.mp4")});
        setTrips({trip, adventure(stageKueste, QStringLiteral("Küste"))});
    }
    // Replaces the whole set of entries, it does not add to it. The events are processed at once
    // so that views already built have taken in the change before the caller's next check.
    void setAssignments(const QList<AssignmentEntry>& entries)
    {
        services->assignments->setEntries(entries);
        QCoreApplication::processEvents();
    }
    kelvast::Trip trip;
};

// ---- the strip ------------------------------------------------------------------------

TEST_F(StagePagesTest, StripShowsTheVariantThatFitsWithTheCountLeftOut)
{
    // One case: so many items offered so much width should give this many tiles and this chip
    // text.
    struct Row {
        int items;
        int width;
        int tiles;
        const char* chip; ///< empty: no chip
    };
    // The widths sit on both sides of a threshold. Six of seven tiles need 6 * 56 + 6 * 4 + 42 =
    // 402, so 402 shows six and "+1", while 401 drops to three and "+4". With six items no chip is
    // needed and the limit is 356; at 355 three tiles remain and the chip says "+3". Four or five
    // tiles are not expected in between.
    const Row rows[] = {
        {7, PostStrip::idealWidth(6, 7), 6, "+1"},
        {7, PostStrip::idealWidth(6, 7) - 1, 3, "+4"},
        {7, PostStrip::idealWidth(3, 7), 3, "+4"},
        {7, PostStrip::idealWidth(1, 7), 1, "+6"},
        {6, PostStrip::idealWidth(6, 6), 6, ""},
        {6, PostStrip::idealWidth(6, 6) - 1, 3, "+3"},
        {1, 56, 1, ""},
        {0, 400, 0, ""},
    };
    for (const Row& row : rows) {
        StageStripHost host(model.get(), stageItems(row.items));
        host.offer(row.width);
        EXPECT_EQ(host.strip->tiles().size(), row.tiles) << row.items << " items in " << row.width;
        // A missing chip is read as an empty text, so the same comparison also proves that no chip
        // exists where the table has an empty string.
        const QString chip = host.strip->chip() ? host.strip->chip()->text() : QString();
        EXPECT_EQ(chip, QString::fromLatin1(row.chip)) << row.items << " items in " << row.width;
    }
    // The ideal widths: tiles 56 wide, 4 apart, and a chip of 42.
    EXPECT_EQ(PostStrip::idealWidth(6, 7), 6 * 56 + 6 * 4 + 42);
    // With nothing left out both the chip and the gap before it fall away: five gaps between six
    // tiles, 356 in all.
    EXPECT_EQ(PostStrip::idealWidth(6, 6), 6 * 56 + 5 * 4);
    // Without room even for one tile, one tile.
    EXPECT_EQ(PostStrip::variantFor(10, 7), 1);
}

TEST_F(StagePagesTest, StripTilesNameTheirItemAndOpenTheViewerOnAllItems)
{
    // Seven items at the ideal width for six, so one item is left to the chip and the viewer's
    // list can be told apart from the tiles shown.
    const QList<MediaItem> items = stageItems(7);
    StageStripHost host(model.get(), items);
    host.offer(PostStrip::idealWidth(6, 7));
    ASSERT_EQ(host.strip->tiles().size(), 6);
    TileButton* third = host.strip->tiles()[2];
    EXPECT_EQ(third->toolTip(), QStringLiteral("2.jpg"));
    EXPECT_EQ(third->accessibleName(), QStringLiteral("2.jpg"));
    EXPECT_EQ(third->accessibleDescription(), QStringLiteral("Öffnet die Großansicht"));
    // Only the video carries the play mark.
    EXPECT_NE(host.strip->tiles()[1]->findChild<QWidget*>(QStringLiteral("postStripPlay")), nullptr);
    EXPECT_EQ(third->findChild<QWidget*>(QStringLiteral("postStripPlay")), nullptr);

    third->click();
    ASSERT_TRUE(model->windowState().viewer().has_value());
    // The viewer gets all seven items, including the one that has no tile, so paging in it is not
    // limited to what fitted in the strip.
    EXPECT_EQ(model->windowState().viewer()->items, items);
    EXPECT_EQ(model->windowState().viewer()->index, 2);

    // An item that is not among them opens the first.
    host.strip->open(MediaItem(QStringLiteral("fremd"), QStringLiteral("/fremd.jpg")));
    // The index was 2 after the click, so 0 here shows that the unknown item really set it anew
    // and did not leave the old position.
    EXPECT_EQ(model->windowState().viewer()->index, 0);
}

// ---- the list -------------------------------------------------------------------------

TEST_F(StagePagesTest, OrderedEntriesFollowTheAssignmentsAndTakeTheFirstOfAnID)
{
    AssignmentEntry first = stageEntry(QStringLiteral("Erst"), StageStatus::idea);
    // The copy keeps the ID of the first entry; the changed scope and title make it possible to
    // see which of the two was taken.
    AssignmentEntry twin = first;
    twin.scope = AssignmentScope::team(QUuid::createUuid());
    twin.assignment.title = QStringLiteral("Zwilling");
    const AssignmentEntry other = stageEntry(QStringLiteral("Andere"), StageStatus::idea);
    const AssignmentEntry missing = stageEntry(QStringLiteral("Fehlt"), StageStatus::idea);

    // The order comes from the assignments, not from the entries: "Andere" leads although its
    // entry is last. "Fehlt" has no entry and is dropped without a gap, and of the two entries
    // with one ID the earlier wins.
    const QList<AssignmentEntry> ordered =
        orderedEntries({other.assignment, missing.assignment, first.assignment}, {first, twin, other});
    EXPECT_EQ(stageTitles(ordered), (QStringList{QStringLiteral("Andere"), QStringLiteral("Erst")}));
    EXPECT_TRUE(ordered[1].scope.isSolo());
    EXPECT_TRUE(orderedEntries({}, {first}).isEmpty());
}

TEST_F(StagePagesTest, DetailLineCountsEveryMaterialPathAndTellsThePostTime)
{
    const QTimeZone berlin("Europe/Berlin");
    // 16:00 UTC on this Friday is 18:00 in Berlin, where summer time (UTC+2) still holds in early
    // October. The expected line therefore fails if the time is not converted.
    const QDateTime friday(QDate(2025, 10, 3), QTime(16, 0), QTimeZone::utc());
    struct Row {
        const char* name;
        StageFormat format;
        int material;
        std::optional<QDateTime> postAt;
        const char* expected;
    };
    // The cases cover the wording of the count: one file is spelled out as "eine Datei", zero
    // takes the plural, and 1234 gets the German thousands point. Without a post time the line
    // ends after the count.
    const Row rows[] = {
        {"one file", StageFormat::photo, 1, std::nullopt, "Foto · eine Datei"},
        {"no file", StageFormat::carousel, 0, std::nullopt, "Karussell · 0 Dateien"},
        {"dated video", StageFormat::youtube, 2, friday, "YouTube-Video · 2 Dateien · online Fr., 18:00"},
        {"many files", StageFormat::delivery, 1234, std::nullopt, "Kundenabgabe · 1.234 Dateien"},
    };
    for (const Row& row : rows) {
        kelvast::tasks::Assignment assignment;
        assignment.format = row.format;
        assignment.postAt = row.postAt;
        // The method sees just the assignment and two time zones, so it counts paths and has no
        // way to ask whether the adventure holds such files.
        for (int index = 0; index < row.material; ++index)
            assignment.material << stagePagePath(QStringLiteral("2026/Alpen/fehlt-%1.jpg").arg(index));
        // Berlin is passed for both zones, so the expected hour does not depend on the zone of the
        // machine that runs the test.
        EXPECT_EQ(StageAssignmentRow::detailLine(assignment, berlin, berlin), QString::fromUtf8(row.expected))
            << row.name;
    }
}

TEST_F(StagePagesTest, RowsAreFramedByHairlinesAndOnlyTheFirstOffersTheNextStep)
{
    AssignmentEntry review = stageEntry(QStringLiteral("Gipfelreel"), StageStatus::review, StageFormat::youtube,
                                        QDateTime::currentDateTimeUtc().addDays(2));
    // Two of the three paths name files of the adventure and weg.jpg does not. That is why the
    // detail line below says 3 files while the strip holds 2 items.
    review.assignment.material = {stagePagePath(stageAlpen + QStringLiteral("/a.jpg")),
                                  stagePagePath(stageAlpen + QStringLiteral("/c.mp4")),
                                  stagePagePath(stageAlpen + QStringLiteral("/weg.jpg"))};
    const AssignmentEntry idea = stageEntry(QStringLiteral("Hütte"), StageStatus::idea);
    const AssignmentEntry planned = stageEntry(QStringLiteral("See"), StageStatus::planned);
    // The entries are handed straight to the list, without the service, so they appear in the
    // order given here. The last argument receives the reports of the next step, which this test
    // does not look at.
    StageAssignmentList list(model->adventureFaces(), trip, {review, idea, planned}, [](const QString&) {});

    ASSERT_EQ(list.rows().size(), 3);
    // Lines run above, between and below the rows, so there is one more than there are rows: 4 for
    // three rows, and 3 after the list shrinks to two. The empty list has none.
    EXPECT_EQ(list.hairlines().size(), 4);
    EXPECT_EQ(list.newButton(), nullptr);
    // Searches the whole widget tree, so a second control that was built but merely hidden would
    // be found too.
    EXPECT_EQ(list.findChildren<NextStepButton*>().size(), 1);
    ASSERT_NE(list.rows()[0]->nextStep(), nullptr);
    EXPECT_EQ(list.rows()[0]->nextStep()->entry(), review);
    EXPECT_EQ(list.rows()[1]->nextStep(), nullptr);

    const StageAssignmentRow* row = list.rows()[0];
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Gipfelreel, Zur Abnahme"));
    EXPECT_EQ(row->statusPill()->text(), QStringLiteral("Zur Abnahme"));
    EXPECT_EQ(row->statusPill()->style(), StatusPill::Style::status);
    EXPECT_EQ(row->detailLabel()->text(),
              QStringLiteral("YouTube-Video · 3 Dateien · online ")
                  + kelvast::postTimeText(*review.assignment.postAt, WorkflowStore::homeTimeZone()));
    // The strip shows the files of the adventure; the count counts every path.
    EXPECT_EQ(row->strip()->items().size(), 2);
    EXPECT_EQ(list.rows()[1]->detailLabel()->text(), QStringLiteral("Reel · 0 Dateien"));

    // "Öffnen" and the next step's "Material hinzufügen" open the assignment.
    list.rows()[1]->openButton()->click();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(idea.id()));
    // Cleared so that the next check can be met by the call under test alone and not by a
    // selection made before it.
    model->setRequestedSelection(std::nullopt);
    // The first pair of parentheses fetches the stored callback, the second runs it, which tests
    // the wiring without depending on which step the button currently offers.
    list.rows()[0]->nextStep()->addMaterial()();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(review.id()));

    // A new first entry moves the next step to it.
    list.setEntries(trip, {planned, review});
    // The rows are read afresh from here on; pointers taken before setEntries are not used again,
    // because the list may have replaced its rows.
    ASSERT_EQ(list.rows().size(), 2);
    EXPECT_NE(list.rows()[0]->nextStep(), nullptr);
    EXPECT_EQ(list.rows()[1]->nextStep(), nullptr);
    EXPECT_EQ(list.hairlines().size(), 3);
}

TEST_F(StagePagesTest, TheFirstRowShowsTheRealNextStepAndItsPress)
{
    const AssignmentEntry idea = stageEntry(QStringLiteral("Hütte"), StageStatus::idea);
    const AssignmentEntry planned = stageEntry(QStringLiteral("See"), StageStatus::planned);
    StageAssignmentList list(model->adventureFaces(), trip, {idea, planned}, [](const QString&) {});
    // isVisible is true only when a widget and all its parents are shown, so the visibility check
    // further down needs the list on screen.
    list.show();
    NextStepButton* next = list.rows()[0]->nextStep();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->step(), kelvast::tasks::AssignmentDocument::NextAction::plan);
    ASSERT_NE(next->button(), nullptr);
    EXPECT_EQ(next->button()->text(), QStringLiteral("Einplanen"));
    EXPECT_TRUE(next->isVisible());

    // Planned without material: "Material hinzufügen" opens the assignment.
    list.setEntries(trip, {planned, idea});
    // Fetched again because another assignment now leads the list and the control seen before
    // belonged to the old first row.
    next = list.rows()[0]->nextStep();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next->button(), nullptr);
    EXPECT_EQ(next->button()->text(), QStringLiteral("Material hinzufügen"));
    model->setRequestedSelection(std::nullopt);
    // Goes through the real button, where the row test above calls the callback directly, so the
    // path from the press to the requested selection is covered as well.
    next->button()->click();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(planned.id()));
}

TEST_F(StagePagesTest, ALongTitleStaysOnOneLineAndTheActionsStayWhole)
{
    // Forty capital W are wide in practically any font, which keeps the title wider than its label
    // whatever font the test machine uses.
    AssignmentEntry entry =
        stageEntry(QString(40, QLatin1Char('W')) + QStringLiteral(" Ende des langen Titels"), StageStatus::inProgress);
    entry.assignment.material = {stagePagePath(stageAlpen + QStringLiteral("/a.jpg"))};
    // Declared on the stack and given to the list as parent, so it deletes the list when the test
    // ends.
    QWidget window;
    auto* list = new StageAssignmentList(
        model->adventureFaces(), trip, {entry}, [](const QString&) {}, &window);
    // Too narrow for the title, wide enough for the actions with the next
    // step's control (whose editor hand-off carries the editor's name).
    window.resize(720, 200);
    list->setGeometry(0, 0, 720, 200);
    window.show();
    // value(0) yields a null pointer for an empty list where an index would be out of range, so
    // the next check can report the missing row.
    const StageAssignmentRow* row = list->rows().value(0);
    ASSERT_NE(row, nullptr);
    // The row lays out again once its next-step control has filled in.
    ASSERT_TRUE(kelvast::testing::waitFor([row] {
        return row->actions()->width() >= row->actions()->sizeHint().width();
    })) << row->actions()->width()
        << " of " << row->actions()->sizeHint().width();
    QLabel* title = row->titleLabel();
    EXPECT_FALSE(title->wordWrap());
    EXPECT_EQ(title->text(), entry.assignment.title);
    // The label still holds the full text but is narrower than that text, so the title gives up
    // its width for the actions without being rewritten. The next check allows the height of one
    // line plus 4 pixels, which a second line would exceed.
    EXPECT_LT(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
    EXPECT_LE(title->height(), title->fontMetrics().height() + 4);
    EXPECT_GE(row->actions()->width(), row->actions()->sizeHint().width());
    EXPECT_GE(row->openButton()->width(), row->openButton()->sizeHint().width());
    EXPECT_GE(row->height(), StageAssignmentRow::minimumHeight);
    // The row keeps inside the list, actions included.
    EXPECT_LE(row->actions()->geometry().right(), row->width());
}

TEST_F(StagePagesTest, TheEmptyListOffersANewAssignmentForTheAdventureOnly)
{
    StageAssignmentList list(model->adventureFaces(), trip, {}, [](const QString&) {});
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_TRUE(list.hairlines().isEmpty());
    ASSERT_NE(list.newButton(), nullptr);
    EXPECT_EQ(list.newButton()->text(), QStringLiteral("Neuer Auftrag …"));
    // The spy has to exist before the click, since it counts only signals sent after it was
    // connected.
    QSignalSpy drafted(&model->assignments(), &AssignmentService::draftChanged);
    list.newButton()->click();
    EXPECT_EQ(drafted.count(), 1);
    const std::optional<AssignmentDraft>& draft = model->assignments().draft();
    ASSERT_TRUE(draft.has_value());
    EXPECT_FALSE(draft->id.isNull());
    AssignmentDraft expected;
    expected.id = draft->id;
    expected.adventureID = stageAlpen;
    EXPECT_EQ(draft->adventureID, expected.adventureID);
    EXPECT_TRUE(draft->material.isEmpty());
    // Any one of these being set makes the whole expression true, so a single check proves that
    // the draft starts with nothing chosen apart from its adventure.
    EXPECT_FALSE(draft->projectID || draft->templateID || draft->cover || draft->crop || draft->safeZoneProfile
                 || draft->platform || draft->format || draft->caption);
    // Each press makes a new draft.
    const QUuid firstID = draft->id;
    // The first ID was copied out before this press, because the reference to the draft may show
    // the new draft afterwards and the comparison would then be with itself.
    list.newButton()->click();
    EXPECT_NE(model->assignments().draft()->id, firstID);
}

// ---- the hand-off page ----------------------------------------------------------------

TEST_F(StagePagesTest, HandoffCountsWhatStillWaitsForItsFilesFurthestAlongFirst)
{
    struct Row {
        const char* name;
        QList<AssignmentEntry> entries;
        const char* title;
        QStringList order;
    };
    // A reel that is ready has its files and no longer waits, so it is left out of the hand-off,
    // while a delivery in the same status still counts as open.
    const AssignmentEntry ready = stageEntry(QStringLiteral("Fertig"), StageStatus::readyToPost);
    const AssignmentEntry posted = stageEntry(QStringLiteral("Gepostet"), StageStatus::posted);
    const AssignmentEntry readyDelivery =
        stageEntry(QStringLiteral("Abgabe"), StageStatus::readyToPost, StageFormat::delivery);
    const AssignmentEntry idea = stageEntry(QStringLiteral("Idee"), StageStatus::idea);
    const AssignmentEntry working = stageEntry(QStringLiteral("Arbeit"), StageStatus::inProgress);
    const AssignmentEntry review = stageEntry(QStringLiteral("Abnahme"), StageStatus::review);
    // The service hands the entries in the board's order (by date, then by
    // title): Plan B, due first, comes before Plan A.
    AssignmentEntry plannedA = stageEntry(QStringLiteral("Plan A"), StageStatus::planned);
    plannedA.assignment.due = QDateTime::currentDateTimeUtc().addDays(3);
    AssignmentEntry plannedB = stageEntry(QStringLiteral("Plan B"), StageStatus::planned);
    plannedB.assignment.due = QDateTime::currentDateTimeUtc().addDays(2);
    // An idea would count as open, but it belongs to Küste. In the table it stands beside finished
    // work, so a missing filter by adventure would turn that case's empty title into one open
    // assignment.
    const AssignmentEntry elsewhere =
        stageEntry(QStringLiteral("Küste"), StageStatus::idea, StageFormat::reel, std::nullopt, stageKueste);
    // In the last case review leads, then work in progress, the two planned ones and the idea.
    // Plan B stays ahead of Plan A because its entry comes first, so the sort by status has to be
    // stable and must not fall back on the title.
    const Row rows[] = {
        {"none", {}, "Noch kein Auftrag für dieses Abenteuer.", {}},
        {"all ready or posted", {ready, posted, elsewhere}, "Noch kein Auftrag für dieses Abenteuer.", {}},
        {"a ready delivery counts", {ready, readyDelivery}, "Ein Auftrag ist offen.", {QStringLiteral("Abgabe")}},
        {"two open",
         {idea, posted, working},
         "2 Aufträge sind offen.",
         {QStringLiteral("Arbeit"), QStringLiteral("Idee")}},
        {"furthest along first, equal ones in entry order",
         {idea, plannedB, working, review, plannedA},
         "5 Aufträge sind offen.",
         {QStringLiteral("Abnahme"), QStringLiteral("Arbeit"), QStringLiteral("Plan B"), QStringLiteral("Plan A"),
          QStringLiteral("Idee")}},
    };
    // The entries are set before each view is built, so the table tests what a fresh page shows.
    // Following later changes is tested after the loop.
    for (const Row& row : rows) {
        setAssignments(row.entries);
        HandoffStageView view(model->adventureFaces(), trip);
        EXPECT_EQ(view.title()->text(), QString::fromUtf8(row.title)) << row.name;
        EXPECT_EQ(stagePageRowTitles(*view.list()), row.order) << row.name;
        // The button for a new assignment exists exactly when no row is expected.
        EXPECT_EQ(view.list()->newButton() != nullptr, row.order.isEmpty()) << row.name;
    }
    // The list follows the service's entries.
    setAssignments({idea});
    HandoffStageView view(model->adventureFaces(), trip);
    setAssignments({idea, review});
    EXPECT_EQ(view.title()->text(), QStringLiteral("2 Aufträge sind offen."));
    EXPECT_EQ(stagePageRowTitles(*view.list()), (QStringList{QStringLiteral("Abnahme"), QStringLiteral("Idee")}));
    // For clients the work is a project, also while the page shows.
    setAssignments({});
    // The entries were emptied first because the sentence for an empty page is the one that names
    // the project. The check waits, since the page may take up the new mode only after this call
    // has returned.
    model->setUsageMode(kelvast::UsageMode::soloClients);
    KELVAST_WAIT_EQ(view.title()->text(), QStringLiteral("Noch kein Auftrag für dieses Projekt."));
}

TEST_F(StagePagesTest, HandoffWatchMatchesWhileShownAndKeepsTheLastCountThatFoundFiles)
{
    setAssignments({stageEntry(QStringLiteral("Reel"), StageStatus::inProgress)});
    // Collects the continuation of each pause. Running one stands for the time having passed, so
    // the test can step through the watch without waiting.
    QList<std::function<void()>> pauses;
    auto* view = new HandoffStageView(model->adventureFaces(), trip);
    view->setPause([&pauses](std::function<void()> resume) { pauses << std::move(resume); });
    SetAssignmentBoard& service = *services->assignments;
    // Building the page must not start a match; showing it does.
    EXPECT_TRUE(service.matchedAdventures.isEmpty());
    EXPECT_TRUE(view->notice()->isHidden());

    // Set before show because the first match happens within that call, as the checks right after
    // it prove without running any events.
    service.exportsFound = 1;
    view->show();
    ASSERT_EQ(service.matchedAdventures.size(), 1);
    EXPECT_EQ(service.matchedAdventures[0], stageAlpen);
    EXPECT_EQ(view->message(), QStringLiteral("Eine Datei aus dem Export-Ordner erkannt."));
    EXPECT_FALSE(view->notice()->isHidden());
    ASSERT_EQ(pauses.size(), 1);

    service.exportsFound = 0;
    // Takes the continuation out before running it. The run matches once and queues the next
    // pause, so the list holds one continuation again afterwards.
    pauses.takeFirst()();
    EXPECT_EQ(service.matchedAdventures.size(), 2);
    // The second match found nothing, yet the text of the first stays: a notice is replaced by a
    // later find and not erased by an empty match.
    EXPECT_EQ(view->notice()->text(), QStringLiteral("Eine Datei aus dem Export-Ordner erkannt."));

    service.exportsFound = 2;
    pauses.takeFirst()();
    EXPECT_EQ(view->notice()->text(), QStringLiteral("2 Dateien aus dem Export-Ordner erkannt."));
    EXPECT_EQ(HandoffStageView::matchNotice(1234), QStringLiteral("1.234 Dateien aus dem Export-Ordner erkannt."));
    // No text for zero is what lets the page tell an empty match from one worth reporting.
    EXPECT_FALSE(HandoffStageView::matchNotice(0).has_value());

    // Another adventure: a new watch for its folder, without the notice; the
    // old watch's pause no longer matches.
    service.exportsFound = 0;
    ASSERT_EQ(pauses.size(), 1);
    // Moved out of the list so that it can still be run after the change of adventure, like a
    // pause that ends too late.
    std::function<void()> oldPause = pauses.takeFirst();
    view->setTrip(adventure(stageKueste, QStringLiteral("Küste")));
    // The fourth match: one from show, two from the continuations and one that setTrip makes at
    // once for the new folder.
    EXPECT_EQ(service.matchedAdventures.size(), 4);
    EXPECT_EQ(service.matchedAdventures.last(), stageKueste);
    EXPECT_FALSE(view->message().has_value());
    EXPECT_TRUE(view->notice()->isHidden());
    // The late continuation belongs to the ended watch, so it neither matches nor queues another
    // pause. The check that one pause is left, the new watch's own, depends on that.
    oldPause();
    EXPECT_EQ(service.matchedAdventures.size(), 4);

    // Hidden, it stops before its next match.
    ASSERT_EQ(pauses.size(), 1);
    view->hide();
    // The continuation still runs after hiding but finds the page hidden, so it returns without a
    // match and queues nothing; the chain of pauses ends there.
    pauses.takeFirst()();
    EXPECT_EQ(service.matchedAdventures.size(), 4);
    EXPECT_TRUE(pauses.isEmpty());
    // Shown again, it starts at once.
    view->show();
    EXPECT_EQ(service.matchedAdventures.size(), 5);
    // The page has no parent, so it is deleted by hand, while the list that its pause function
    // refers to still exists.
    delete view;
}

TEST_F(StagePagesTest, HandoffWatchWaitsFifteenSecondsAfterEachMatchByDefault)
{
    // No pause function is set here, so the page uses its own timer. The test reads the timer's
    // state instead of waiting for it.
    HandoffStageView view(model->adventureFaces(), trip);
    EXPECT_FALSE(view.pauseTimer()->isActive());
    view.show();
    EXPECT_EQ(services->assignments->matchedAdventures.size(), 1);
    EXPECT_TRUE(view.pauseTimer()->isActive());
    // A single-shot timer is started anew after each match, so the wait counts from that match and
    // runs cannot pile up as with a repeating timer.
    EXPECT_TRUE(view.pauseTimer()->isSingleShot());
    EXPECT_EQ(view.pauseTimer()->interval(), 15'000);
    view.hide();
    EXPECT_FALSE(view.pauseTimer()->isActive());
}

TEST_F(StagePagesTest, HandoffNoticeTakesTheListsReports)
{
    const AssignmentEntry entry = stageEntry(QStringLiteral("Reel"), StageStatus::planned);
    setAssignments({entry});
    HandoffStageView view(model->adventureFaces(), trip);
    ASSERT_EQ(view.list()->rows().size(), 1);
    NextStepButton* next = view.list()->rows()[0]->nextStep();
    ASSERT_NE(next, nullptr);
    // Calls the report callback of the next step directly. The text passes through the list to the
    // page, which shows it in the same notice as the export finds.
    next->report()(QStringLiteral("Eingeplant."));
    EXPECT_EQ(view.notice()->text(), QStringLiteral("Eingeplant."));
    EXPECT_FALSE(view.notice()->isHidden());
    // A change of the entries keeps the notice.
    setAssignments({entry, stageEntry(QStringLiteral("Neu"), StageStatus::idea)});
    // Checked after the service's entries changed: the list is refreshed, but the report about the
    // last action stays readable. Only a different adventure is shown to clear it in these tests.
    EXPECT_EQ(view.message(), QStringLiteral("Eingeplant."));
}

// ---- the post page --------------------------------------------------------------------

TEST_F(StagePagesTest, PublishTitleWeekAndListFollowTheAdventuresAssignments)
{
    // Taken once and used for both the entries and the page's clock, so the two cannot drift
    // apart, even if the test runs across midnight.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const AssignmentEntry delivery =
        stageEntry(QStringLiteral("Abgabe"), StageStatus::readyToPost, StageFormat::delivery, now.addDays(1));
    struct Row {
        const char* name;
        QList<AssignmentEntry> entries;
        const char* title;
        bool listShown;
        QStringList rows;
        qsizetype weekEntries;
    };
    const AssignmentEntry ideaA = stageEntry(QStringLiteral("Idee A"), StageStatus::idea);
    const AssignmentEntry ideaB = stageEntry(QStringLiteral("Idee B"), StageStatus::idea);
    const AssignmentEntry ready = stageEntry(QStringLiteral("Fertig"), StageStatus::readyToPost);
    // The three states of the list: with nothing to post it is shown empty and offers a new
    // assignment, with unfinished undated ideas it is hidden, and with something ready it shows
    // that one alone. The delivery is dated tomorrow but is no post in this mode, so it stays out
    // of the week too.
    const Row rows[] = {
        {"only a delivery", {delivery}, "Noch nichts zum Posten.", true, {}, 0},
        {"two undated ideas", {ideaA, ideaB}, "Noch ist nichts fertig.", false, {}, 0},
        {"one ready", {ideaA, ready}, "Ein Auftrag ist fertig zum Posten.", true, {QStringLiteral("Fertig")}, 0},
    };
    for (const Row& row : rows) {
        setAssignments(row.entries);
        PublishStageView view(model->adventureFaces(), trip);
        view.setClock([now] { return now; });
        EXPECT_EQ(view.title()->text(), QString::fromUtf8(row.title)) << row.name;
        EXPECT_EQ(!view.list()->isHidden(), row.listShown) << row.name;
        EXPECT_EQ(stagePageRowTitles(*view.list()), row.rows) << row.name;
        // A hidden list also has no rows, so the button is demanded only where the list is
        // visible.
        if (row.listShown && row.rows.isEmpty()) {
            ASSERT_NE(view.list()->newButton(), nullptr) << row.name;
        }
        // Sums over all days of the strip, so an entry that lands on any day of the shown week is
        // noticed.
        qsizetype week = 0;
        for (const QDateTime& day : view.weekStrip()->days())
            week += view.weekStrip()->entriesOn(day).size();
        EXPECT_EQ(week, row.weekEntries) << row.name;
    }

    // For clients the last step is delivering: the delivery is its work,
    // and the title says so in the mode's words.
    model->setUsageMode(kelvast::UsageMode::soloClients);
    // The titles are QString here, unlike in the table above, because one of them contains a time
    // that is worked out when the test runs.
    const struct {
        const char* name;
        QList<AssignmentEntry> entries;
        QString title;
        QStringList rows;
    } delivering[]{
        {"nothing", {}, QStringLiteral("Noch nichts zum Abgeben."), {}},
        {"a delivery due tomorrow",
         {delivery},
         QStringLiteral("Nächster Abgabetermin: ")
             + kelvast::postTimeText(now.addDays(1), WorkflowStore::homeTimeZone()) + QLatin1Char('.'),
         {QStringLiteral("Abgabe")}},
        {"one ready besides ideas",
         {ideaA, ready},
         QStringLiteral("Ein Auftrag ist fertig zum Abgeben."),
         {QStringLiteral("Fertig")}},
    };
    // The views are built after the change of mode. The same delivery that counted for nothing in
    // the first table now gives both the title and the row.
    for (const auto& row : delivering) {
        setAssignments(row.entries);
        PublishStageView view(model->adventureFaces(), trip);
        view.setClock([now] { return now; });
        EXPECT_EQ(view.title()->text(), row.title) << row.name;
        EXPECT_EQ(stagePageRowTitles(*view.list()), row.rows) << row.name;
    }
    // A change of mode while the page shows is followed.
    setAssignments({});
    // Built while the mode for clients is still set, so the first title is about delivering and
    // the change below has something to alter.
    PublishStageView view(model->adventureFaces(), trip);
    EXPECT_EQ(view.title()->text(), QStringLiteral("Noch nichts zum Abgeben."));
    model->setUsageMode(kelvast::UsageMode::solo);
    KELVAST_WAIT_EQ(view.title()->text(), QStringLiteral("Noch nichts zum Posten."));
}

TEST_F(StagePagesTest, PublishWeekShowsEveryDatedAssignmentAndTheTitleTheEarliestComingPost)
{
    // The four posts lie at one, four and two days ahead and three days back. The title has to
    // pass over the posted one, although it is nearest, and the past one, which leaves the one in
    // two days.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const AssignmentEntry posted =
        stageEntry(QStringLiteral("Schon draußen"), StageStatus::posted, StageFormat::reel, now.addDays(1));
    const AssignmentEntry later =
        stageEntry(QStringLiteral("Später"), StageStatus::review, StageFormat::reel, now.addDays(4));
    const AssignmentEntry sooner =
        stageEntry(QStringLiteral("Bald"), StageStatus::readyToPost, StageFormat::photo, now.addDays(2));
    const AssignmentEntry past =
        stageEntry(QStringLiteral("Vorbei"), StageStatus::planned, StageFormat::story, now.addDays(-3));
    setAssignments({posted, later, sooner, past});
    PublishStageView view(model->adventureFaces(), trip);
    view.setClock([now] { return now; });

    EXPECT_EQ(view.title()->text(),
              QStringLiteral("Nächster Post: ")
                  + kelvast::postTimeText(*sooner.assignment.postAt, WorkflowStore::homeTimeZone()) + QLatin1Char('.'));
    // The ready one first, then the dated earlier ones in the board's order
    // (by date); the posted one only in the week.
    EXPECT_EQ(stagePageRowTitles(*view.list()),
              (QStringList{QStringLiteral("Bald"), QStringLiteral("Vorbei"), QStringLiteral("Später")}));

    // Called with the entries directly, so the result keeps the order of this list and the indices
    // below refer to it. All four are returned, the past one as well; picking the days is left to
    // the strip.
    const QList<WeekEntry> week = PublishStageView::weekEntries(&model->windowState(), {posted, later, sooner, past});
    ASSERT_EQ(week.size(), 4);
    // QUuid writes its text in lower case, so the expected ID has to be raised to upper case to
    // match.
    EXPECT_EQ(week[0].id, posted.id().toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(week[0].title, QStringLiteral("Schon draußen"));
    EXPECT_EQ(week[0].date, *posted.assignment.postAt);
    // The style follows the status: posted gives done, in review gives draft, and ready to post
    // gives open.
    EXPECT_EQ(week[0].style, WeekEntry::Style::done);
    EXPECT_EQ(week[1].style, WeekEntry::Style::draft);
    EXPECT_EQ(week[2].style, WeekEntry::Style::open);
    EXPECT_EQ(week[0].help, QStringLiteral("Auftrag „Schon draußen“"));
    // Runs the callback stored in the entry, which asks the window to select that assignment just
    // as the list's open button does.
    week[1].open();
    EXPECT_EQ(model->windowState().requestedSelection(), SidebarSelection::assignment(later.id()));

    // The days begin with the clock's today, so index 1 is tomorrow, the day of the posted entry.
    // This checks that the page really feeds its strip with the entries built above.
    const QList<WeekEntry> tomorrow = view.weekStrip()->entriesOn(view.weekStrip()->days().value(1));
    ASSERT_FALSE(tomorrow.isEmpty());
    EXPECT_EQ(tomorrow[0].title, QStringLiteral("Schon draußen"));
    EXPECT_EQ(tomorrow[0].style, WeekEntry::Style::done);
}

// ---- the adventure page ---------------------------------------------------------------

TEST_F(StagePagesTest, AdventurePageShowsThePageOfTheChosenStage)
{
    // One assignment for each of the two pages: the reel in progress still waits for its files,
    // the ready photo is due for posting. Each list must show its own and not the other's.
    setAssignments({stageEntry(QStringLiteral("Reel"), StageStatus::inProgress),
                    stageEntry(QStringLiteral("Post"), StageStatus::readyToPost, StageFormat::photo,
                               QDateTime::currentDateTimeUtc().addDays(1))});
    // The positions are looked up because the list of stages depends on the usage mode. indexOf
    // gives -1 for a stage that the mode lacks, which the two checks below catch before the number
    // is used.
    const QList<kelvast::WorkflowStage> stages =
        kelvast::workflowStages(kelvast::ModeProfile::forMode(model->usageMode()));
    const int handoff = int(stages.indexOf(kelvast::WorkflowStage::handoff));
    const int publish = int(stages.indexOf(kelvast::WorkflowStage::publish));
    ASSERT_GE(handoff, 0);
    ASSERT_GE(publish, 0);

    AdventurePage page(model->adventurePageFaces(), trip);
    // A static call that is not told about the page object: the choice goes through the faces, and
    // the page built before it picks it up. The events are run so that it has changed its content
    // by the time of the checks.
    AdventurePage::showStage(handoff, trip, model->adventurePageFaces());
    QCoreApplication::processEvents();
    ASSERT_NE(page.handoffStage(), nullptr);
    EXPECT_EQ(page.publishStage(), nullptr);
    EXPECT_EQ(stagePageRowTitles(*page.handoffStage()->list()), QStringList{QStringLiteral("Reel")});

    AdventurePage::showStage(publish, trip, model->adventurePageFaces());
    QCoreApplication::processEvents();
    // The page of the stage that was left is given up, not kept hidden, so a pointer to it must
    // not be held across a change of stage.
    EXPECT_EQ(page.handoffStage(), nullptr);
    ASSERT_NE(page.publishStage(), nullptr);
    EXPECT_EQ(stagePageRowTitles(*page.publishStage()->list()), QStringList{QStringLiteral("Post")});

    // Going back to the first stage shows that neither of the two pages lingers once another kind
    // of page takes its place.
    AdventurePage::showStage(0, trip, model->adventurePageFaces());
    QCoreApplication::processEvents();
    EXPECT_EQ(page.publishStage(), nullptr);
    EXPECT_EQ(page.handoffStage(), nullptr);
    EXPECT_NE(page.secureStation(), nullptr);
}

} // namespace quorvel::testing
