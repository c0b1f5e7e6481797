// An adventure's stage summary and shown stage on the central model, the
// step the adventure page selects and how choosing a step is remembered,
// and the media items the pages show for an adventure's recordings.

#include "Quorvel/AdventurePage/AdventurePage.h"
#include "Quorvel/tests/SidebarTestSupport.h"

#include <QSet>
#include <QSignalSpy>

#include <set>

namespace quorvel::testing {

namespace detail_adventurestagestest {

using kelvast::WorkflowStage;
using Status = kelvast::tasks::AssignmentStatus;
using Copies = QHash<kelvast::RelativePath, qint64>;

// Serves both as the adventure's ID and as the folder part of its file paths, so the tests build a
// file's path by appending "/" and a name. Assignments, remembered steps and media items all refer
// to the adventure by this text.
const QString alpen = QStringLiteral("2026/Alpen");

// The result of make is dereferenced unchecked, so the text has to be one that make accepts as a
// relative path.
kelvast::RelativePath stagePath(const QString& text)
{
    return *kelvast::RelativePath::make(text);
}

/// An assignment of an adventure, with or without material.
AssignmentEntry assignmentOf(const QString& adventure, Status status, bool material)
{
    // A fresh ID per call keeps two assignments of the same case apart, even though they share a
    // title and an adventure.
    AssignmentEntry entry = titledEntry(QUuid::createUuid(), QStringLiteral("Reel"));
    entry.assignment.adventureID = adventure;
    entry.assignment.status = status;
    // Without material the field keeps what titledEntry left there. With it, the adventure's own
    // a.jpg is used, so another adventure's assignment points into that adventure's folder.
    if (material)
        entry.assignment.material = {stagePath(adventure + QStringLiteral("/a.jpg"))};
    return entry;
}

// One row of inputs followed by the summary expected from them. Photos and videos are bare file
// names inside the adventure, while copies and ratings are keyed by the whole path including the
// adventure's folder.
struct SummaryCase {
    const char* name;
    QStringList photos;
    QStringList videos;
    // No value means the copies are not known, which differs from a known but empty table: an
    // adventure without files counts as secured with the empty table and as not secured without
    // any table.
    std::optional<Copies> copies;
    /// Own ratings by path text.
    Ratings::Map own;
    // Ratings that apply where the path has no own one. An own rating of 0 still counts as
    // present, so it covers a sidecar rating of 4 and leaves the file unrated.
    Ratings::Map sidecar;
    QList<AssignmentEntry> assignments;
    // Need not be an unbroken run from the first stage. With unknown copies and assignments that
    // are ready or posted, select and handoff are done while secure is still open.
    std::set<WorkflowStage> done;
    // The first stage that is not done, in the order secure, select, handoff, publish; once all
    // four are done it stays at publish.
    WorkflowStage current;
    // Counts files whose rating in effect is not 0. A negative one counts too: a 5 for the photo
    // and a -1 for the video give 2.
    qint64 rated;
};

} // namespace detail_adventurestagestest

using namespace detail_adventurestagestest;

// Supplies model, services, setTrips and adventure from its base. GoogleTest builds a new fixture
// for each test, so steps chosen in one test don't reach the next.
class AdventureStagesTest : public SidebarModelTest {};

TEST_F(AdventureStagesTest, StageSummaryFollowsCopiesRatingsAndAssignments)
{
    const QString a = alpen + QStringLiteral("/a.jpg");
    const QString b = alpen + QStringLiteral("/b.mp4");
    // Secure needs two copies of every file: counts of 2 and 3 pass, 2 and 1 fail, and a file with
    // no entry fails as well. The later stages need at least one assignment, and all of the
    // adventure's assignments must qualify: select asks for material, handoff for ready or posted,
    // publish for posted. One assignment without material holds back handoff and publish too, even
    // when both are posted.
    const QList<SummaryCase> cases{
        {"empty, copies known", {}, {}, Copies{}, {}, {}, {}, {WorkflowStage::secure}, WorkflowStage::select, 0},
        {"empty, copies unknown", {}, {}, std::nullopt, {}, {}, {}, {}, WorkflowStage::secure, 0},
        {"photo and video both twice",
         {QStringLiteral("a.jpg")},
         {QStringLiteral("b.mp4")},
         Copies{{stagePath(a), 2}, {stagePath(b), 3}},
         {},
         {},
         {},
         {WorkflowStage::secure},
         WorkflowStage::select,
         0},
        {"the video only once",
         {QStringLiteral("a.jpg")},
         {QStringLiteral("b.mp4")},
         Copies{{stagePath(a), 2}, {stagePath(b), 1}},
         {},
         {},
         {},
         {},
         WorkflowStage::secure,
         0},
        {"a file without copies entry is not secured",
         {QStringLiteral("a.jpg")},
         {QStringLiteral("b.mp4")},
         Copies{{stagePath(a), 2}},
         {},
         {},
         {},
         {},
         WorkflowStage::secure,
         0},
        {"rated, without assignments nothing beyond secure",
         {QStringLiteral("a.jpg")},
         {QStringLiteral("b.mp4")},
         Copies{{stagePath(a), 2}, {stagePath(b), 2}},
         {{a, 5}},
         {{b, -1}},
         {},
         {WorkflowStage::secure},
         WorkflowStage::select,
         2},
        {"an own 0 hides the sidecar's rating",
         {QStringLiteral("a.jpg")},
         {},
         std::nullopt,
         {{a, 0}},
         {{a, 4}},
         {},
         {},
         WorkflowStage::secure,
         0},
        {"one assignment without material",
         {QStringLiteral("a.jpg")},
         {},
         Copies{{stagePath(a), 2}},
         {},
         {},
         {assignmentOf(alpen, Status::posted, false), assignmentOf(alpen, Status::posted, true)},
         {WorkflowStage::secure},
         WorkflowStage::select,
         0},
        {"material, one still an idea",
         {QStringLiteral("a.jpg")},
         {},
         Copies{{stagePath(a), 2}},
         {},
         {},
         {assignmentOf(alpen, Status::idea, true), assignmentOf(alpen, Status::readyToPost, true)},
         {WorkflowStage::secure, WorkflowStage::select},
         WorkflowStage::handoff,
         0},
        {"ready and posted",
         {QStringLiteral("a.jpg")},
         {},
         std::nullopt,
         {},
         {},
         {assignmentOf(alpen, Status::readyToPost, true), assignmentOf(alpen, Status::posted, true)},
         {WorkflowStage::select, WorkflowStage::handoff},
         WorkflowStage::secure,
         0},
        {"all posted",
         {QStringLiteral("a.jpg")},
         {},
         Copies{{stagePath(a), 2}},
         {},
         {},
         {assignmentOf(alpen, Status::posted, true)},
         {WorkflowStage::secure, WorkflowStage::select, WorkflowStage::handoff, WorkflowStage::publish},
         WorkflowStage::publish,
         0},
        {"another adventure's assignment does not count",
         {QStringLiteral("a.jpg")},
         {},
         Copies{{stagePath(a), 2}},
         {},
         {},
         {assignmentOf(QStringLiteral("2026/Wald"), Status::posted, true)},
         {WorkflowStage::secure},
         WorkflowStage::select,
         0},
    };
    // All cases run on the same model, so every input is set anew in each round, empty ones
    // included. A leftover would spoil the next case: the assignment without material, for
    // example, would keep select from being done in the case after it.
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.name);
        const kelvast::Trip trip = adventure(alpen, QStringLiteral("Alpen"), c.photos, c.videos);
        setTrips({trip});
        services->protection->setCopies(c.copies);
        model->ratings().setOwn(c.own);
        model->ratings().setSidecar(c.sidecar);
        services->assignments->setEntries(c.assignments);
        const kelvast::StageSummary summary = model->stageSummary(trip);
        EXPECT_EQ(summary.done, c.done);
        EXPECT_EQ(summary.current, c.current);
        // Photos and videos are counted together, so one of each makes 2, whether or not their
        // copies are known.
        EXPECT_EQ(summary.files, c.photos.size() + c.videos.size());
        EXPECT_EQ(summary.ratedFiles, c.rated);
        // No step is chosen anywhere in this test, so the shown stage has to fall back to the
        // summary's current one.
        EXPECT_EQ(model->stage(trip), c.current);
    }
}

TEST_F(AdventureStagesTest, ShownStageIsTheChosenOneEvenWhenDone)
{
    const kelvast::Trip trip = adventure(alpen, QStringLiteral("Alpen"), {QStringLiteral("a.jpg")});
    setTrips({trip});
    // Two copies of the single file finish secure, which moves the current stage on to select.
    // Choosing secure below therefore picks a stage that is already done.
    services->protection->setCopies(Copies{{stagePath(alpen + QStringLiteral("/a.jpg")), 2}});
    EXPECT_EQ(model->stage(trip), WorkflowStage::select);
    model->workflow().setShownStage(alpen, WorkflowStage::secure);
    EXPECT_EQ(model->stage(trip), WorkflowStage::secure);
    // This adventure was never given to setTrips. Its shown stage comes from the trip passed in
    // and the choice stored under its ID, and alpen's choice of secure must not affect it.
    model->workflow().setShownStage(QStringLiteral("2026/Wald"), WorkflowStage::publish);
    EXPECT_EQ(model->stage(adventure(QStringLiteral("2026/Wald"), QStringLiteral("Wald"))), WorkflowStage::publish);
}

TEST_F(AdventureStagesTest, StepRuleOverStageLists)
{
    using Stages = QList<WorkflowStage>;
    const Stages all{WorkflowStage::secure, WorkflowStage::select, WorkflowStage::handoff, WorkflowStage::publish};
    // The three summaries differ in their current stage: with no second value secure is open, with
    // 3 of 3 secure is done and select is next, and with one assignment whose three flags are all
    // true everything is done.
    const kelvast::StageSummary fresh = kelvast::StageSummary::of(3, std::nullopt, 0, {});
    const kelvast::StageSummary secured = kelvast::StageSummary::of(3, 3, 0, {});
    const kelvast::StageSummary finished = kelvast::StageSummary::of(3, 3, 0, {{true, true, true}});
    // The expected number is a position in the row's own stage list, and the position just past
    // the end stands for the summit. That makes it 4 for the full list and 0 for an empty one.
    struct Case {
        const char* name;
        Stages stages;
        std::optional<WorkflowStage> shown;
        bool summit;
        kelvast::StageSummary summary;
        int expected;
    };
    // The rows fix an order of precedence: a chosen stage that is in the list, then the summit
    // mark, then the summit when all is done, then the current stage, then the first listed stage
    // not done. In the row with secure and publish, the current stage select is not listed and
    // secure is done, so publish at index 1 is taken.
    const QList<Case> cases{
        {"fresh adventure", all, std::nullopt, false, fresh, 0},
        {"secured: the current stage", all, std::nullopt, false, secured, 1},
        {"all done: the summit", all, std::nullopt, false, finished, 4},
        {"a chosen stage wins over all done", all, WorkflowStage::select, false, finished, 1},
        {"a chosen stage wins over the summit mark", all, WorkflowStage::handoff, true, fresh, 2},
        {"the summit mark", all, std::nullopt, true, fresh, 4},
        {"a hidden chosen stage is passed over", {WorkflowStage::secure}, WorkflowStage::select, false, fresh, 0},
        {"current not shown: first stage not done",
         {WorkflowStage::secure, WorkflowStage::publish},
         std::nullopt,
         false,
         secured,
         1},
        {"no stages: the summit", {}, std::nullopt, false, fresh, 0},
        {"no stages, a chosen stage", {}, WorkflowStage::secure, false, fresh, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store per row, so that a stage or mark set for one row can't decide the next.
        WorkflowStore workflow;
        if (c.shown)
            workflow.setShownStage(alpen, *c.shown);
        // Set directly, a chosen stage and the summit mark can exist side by side for one
        // adventure. The row with handoff and the mark relies on this and expects index 2, so the
        // mark must not erase the stage.
        if (c.summit)
            workflow.setSummitShown({alpen});
        EXPECT_EQ(AdventurePage::stageIndex(c.stages, alpen, workflow, c.summary), c.expected);
    }
}

TEST_F(AdventureStagesTest, ShowStageChangesStageAndSummitTogether)
{
    const kelvast::Trip trip = adventure(alpen, QStringLiteral("Alpen"), {QStringLiteral("a.jpg")});
    setTrips({trip});
    services->protection->setCopies(Copies{{stagePath(alpen + QStringLiteral("/a.jpg")), 2}});
    // With two copies and one posted assignment that has material, all four stages are done. The
    // page thus starts at the summit, index 4, without any step stored for alpen.
    services->assignments->setEntries({assignmentOf(alpen, Status::posted, true)});
    WorkflowStore& workflow = model->workflow();
    // A bystander: changing alpen's step must leave the other adventure's entry in the same map
    // untouched, which is checked after the move to the summit.
    workflow.setShownStage(QStringLiteral("2026/Wald"), WorkflowStage::handoff);
    EXPECT_EQ(AdventurePage::stageIndex(trip, model->adventurePageFaces()), 4);

    // The spies start after the setup above, so the signal for the other adventure's step isn't
    // counted. Their counts add up over the rest of the test.
    QSignalSpy stages(&workflow, &WorkflowStore::shownStageChanged);
    QSignalSpy summit(&workflow, &WorkflowStore::summitShownChanged);
    // Index 1 is select. Alpen had no summit mark to remove, so the set of marks stays as it was
    // and its signal must stay silent.
    AdventurePage::showStage(1, trip, model->adventurePageFaces());
    EXPECT_EQ(workflow.shownStage().value(alpen), WorkflowStage::select);
    EXPECT_EQ(AdventurePage::stageIndex(trip, model->adventurePageFaces()), 1);
    EXPECT_EQ(stages.count(), 1);
    EXPECT_EQ(summit.count(), 0);

    // Index 4 lies past the last of the four stages and means the summit. The chosen stage is
    // removed and the mark is set, so both signals fire once; if the stage stayed, it would win
    // over the mark.
    AdventurePage::showStage(4, trip, model->adventurePageFaces());
    EXPECT_FALSE(workflow.shownStage().contains(alpen));
    EXPECT_EQ(workflow.shownStage().value(QStringLiteral("2026/Wald")), WorkflowStage::handoff);
    EXPECT_EQ(workflow.summitShown(), QSet<QString>{alpen});
    EXPECT_EQ(AdventurePage::stageIndex(trip, model->adventurePageFaces()), 4);
    EXPECT_EQ(stages.count(), 2);
    EXPECT_EQ(summit.count(), 1);

    // The way back has to clear the mark as well as store the stage, so again both counts go up by
    // one.
    AdventurePage::showStage(0, trip, model->adventurePageFaces());
    EXPECT_EQ(workflow.shownStage().value(alpen), WorkflowStage::secure);
    EXPECT_TRUE(workflow.summitShown().isEmpty());
    EXPECT_EQ(stages.count(), 3);
    EXPECT_EQ(summit.count(), 2);

    // The same step again changes nothing and tells nothing.
    AdventurePage::showStage(0, trip, model->adventurePageFaces());
    EXPECT_EQ(stages.count(), 3);
    EXPECT_EQ(summit.count(), 2);

    // No stages at all: index 0 is the summit.
    AdventurePage::showStage(0, {}, alpen, workflow);
    EXPECT_FALSE(workflow.shownStage().contains(alpen));
    EXPECT_TRUE(workflow.summitShown().contains(alpen));
}

TEST_F(AdventureStagesTest, ProfileChangesPassOverAStageWithoutForgettingIt)
{
    const kelvast::Trip trip = adventure(alpen, QStringLiteral("Alpen"), {QStringLiteral("a.jpg")});
    setTrips({trip});
    EXPECT_EQ(AdventurePage::stageIndex(trip, model->adventurePageFaces()), 0);
    // Index 2 is handoff under the full profile. What gets stored is the stage and not the index,
    // which is why it can survive a change of profile.
    AdventurePage::showStage(2, trip, model->adventurePageFaces());
    EXPECT_EQ(AdventurePage::stageIndex(trip, model->adventurePageFaces()), 2);

    // Backing up only shows one stage: the remembered hand-off is passed over.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    // Handoff isn't in the one-stage list, so the page falls back to secure at index 0. Reading
    // the index must not write that fallback to the store, or the return to the solo mode below
    // would lose the choice.
    EXPECT_EQ(AdventurePage::stageIndex(trip, model->adventurePageFaces()), 0);
    EXPECT_EQ(model->workflow().shownStage().value(alpen), WorkflowStage::handoff);
    model->setUsageMode(kelvast::UsageMode::solo);
    EXPECT_EQ(AdventurePage::stageIndex(trip, model->adventurePageFaces()), 2);

    // Index 1 of a one-stage profile is its summit.
    model->setUsageMode(kelvast::UsageMode::backupOnly);
    // The same index means different steps in different profiles: 1 is select with four stages but
    // the summit with one. The mark replaces the remembered handoff, unlike the mere change of
    // mode before.
    AdventurePage::showStage(1, trip, model->adventurePageFaces());
    EXPECT_TRUE(model->workflow().summitShown().contains(alpen));
    EXPECT_FALSE(model->workflow().shownStage().contains(alpen));
    EXPECT_EQ(AdventurePage::stageIndex(trip, model->adventurePageFaces()), 1);
}

TEST_F(AdventureStagesTest, MediaItemsFollowTheRequestedPaths)
{
    // The lists are mixed on purpose for the video flag: b.mp4 is among the photos yet is expected
    // as a video, and DSC_0001.ARW is in both lists yet is expected as a photo.
    kelvast::Trip trip = adventure(
        alpen, QStringLiteral("Alpen"),
        {QStringLiteral("DSC_0001.ARW"), QStringLiteral(".hidden"), QStringLiteral("README"), QStringLiteral("b.mp4")},
        {QStringLiteral("clip.MOV"), QStringLiteral("DSC_0001.ARW")});
    const QDateTime captured(QDate(2026, 3, 14), QTime(9, 30), QTimeZone::utc());
    kelvast::MediaFacts dated;
    dated.captured = captured;
    trip.facts.insert(stagePath(alpen + QStringLiteral("/DSC_0001.ARW")), dated);
    // Facts without a capture time must give an undated item, just like a file that has no facts
    // at all, such as README.
    trip.facts.insert(stagePath(alpen + QStringLiteral("/clip.MOV")), kelvast::MediaFacts{});

    // Seven paths give six items: fehlt.jpg is not in the adventure and is dropped without leaving
    // a gap, while DSC_0001.ARW is asked for twice and comes back twice. The order is that of the
    // request.
    const QList<kelvast::RelativePath> wanted{
        stagePath(alpen + QStringLiteral("/DSC_0001.ARW")), stagePath(alpen + QStringLiteral("/fehlt.jpg")),
        stagePath(alpen + QStringLiteral("/clip.MOV")),     stagePath(alpen + QStringLiteral("/DSC_0001.ARW")),
        stagePath(alpen + QStringLiteral("/.hidden")),      stagePath(alpen + QStringLiteral("/README")),
        stagePath(alpen + QStringLiteral("/b.mp4")),
    };
    // Without a library folder there are no items.
    services->library->setTrips({trip});
    EXPECT_TRUE(model->mediaItems(wanted, trip).isEmpty());

    setTrips({trip});
    const QString root = *model->library().folder() + QLatin1Char('/');
    // Builds an expected item field by field. The path text is used twice, as the ID and as the
    // rating key, and the alert flag is off.
    const auto item = [&root](const QString& name, bool isVideo, std::optional<QDateTime> date) {
        const QString text = alpen + QLatin1Char('/') + name;
        return MediaItem(text, root + text, name, isVideo, date, false, text);
    };
    const QList<MediaItem> expected{
        item(QStringLiteral("DSC_0001.ARW"), false, captured), item(QStringLiteral("clip.MOV"), true, std::nullopt),
        item(QStringLiteral("DSC_0001.ARW"), false, captured), item(QStringLiteral(".hidden"), false, std::nullopt),
        item(QStringLiteral("README"), false, std::nullopt),   item(QStringLiteral("b.mp4"), true, std::nullopt),
    };
    EXPECT_EQ(model->mediaItems(wanted, trip), expected);
    EXPECT_TRUE(model->mediaItems({}, trip).isEmpty());

    // In the adventure's order, backwards, and shuffled: the same item per path.
    QList<kelvast::RelativePath> all;
    // Photos come first, so the indices used below are: 0 DSC_0001.ARW, 1 .hidden, 2 README, 3
    // b.mp4, 4 clip.MOV, 5 DSC_0001.ARW again.
    for (const QList<kelvast::LibraryFile>* list : {&trip.photos, &trip.videos})
        for (const kelvast::LibraryFile& file : *list)
            all.append(file.path);
    const QList<MediaItem> forward = model->mediaItems(all, trip);
    ASSERT_EQ(forward.size(), all.size());
    QList<kelvast::RelativePath> backward(all.crbegin(), all.crend());
    const QList<MediaItem> reversed = model->mediaItems(backward, trip);
    ASSERT_EQ(reversed.size(), forward.size());
    for (qsizetype i = 0; i < forward.size(); ++i)
        EXPECT_EQ(reversed[forward.size() - 1 - i], forward[i]);
    const QList<kelvast::RelativePath> shuffled{all[3], all[0], all[5], all[1], all[4], all[2]};
    const QList<MediaItem> mixed = model->mediaItems(shuffled, trip);
    ASSERT_EQ(mixed.size(), 6);
    // Positions 0 and 5 hold the same path, and indexOf finds position 0 for both. The comparison
    // still holds because equal paths have to give equal items.
    for (qsizetype i = 0; i < shuffled.size(); ++i)
        EXPECT_EQ(mixed[i], forward[all.indexOf(shuffled[i])]);

    // Each item's texts are its own: changing a text read from one item
    // leaves every item as it was, and a kept item outlives its list.
    QString url = forward[0].url();
    // Appending and squeezing both change or reallocate the text's buffer. The checks on items 0
    // and 2 would show it if that reached the storage behind an item.
    url.append(QStringLiteral("-neu"));
    url.squeeze();
    QString name = forward[0].name();
    name += QStringLiteral("-neu");
    EXPECT_EQ(name, QStringLiteral("DSC_0001.ARW-neu"));
    EXPECT_EQ(forward[0].url(), root + alpen + QStringLiteral("/DSC_0001.ARW"));
    EXPECT_EQ(forward[0].name(), QStringLiteral("DSC_0001.ARW"));
    EXPECT_EQ(forward[2].url(), root + alpen + QStringLiteral("/README"));
    // Given no length, fromUtf16 reads up to the terminating zero. A text that ran on into the
    // characters of a neighbouring one would come back longer and differ.
    for (const MediaItem& item : forward) // each text ends where its characters end
        for (const QString& text : {item.url(), item.name()})
            EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(text.utf16())), text);
    MediaItem kept;
    {
        // The list is destroyed at the end of this block, before the kept item is read, so its
        // texts can't depend on the list being alive.
        const QList<MediaItem> once = model->mediaItems(all, trip);
        kept = once[2];
    }
    EXPECT_EQ(kept, forward[2]);
    EXPECT_EQ(kept.name(), QStringLiteral("README"));
    EXPECT_EQ(kept.url(), root + alpen + QStringLiteral("/README"));
    // Equal to the items of the same fields given one by one, hash included.
    const QList<MediaItem> again = model->mediaItems(wanted, trip);
    ASSERT_EQ(again.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(qHash(again[i]), qHash(expected[i])) << i;
}

TEST_F(AdventureStagesTest, MediaItemsOfALongListAreTheItemsOfTheirFields)
{
    // More paths than are looked up together, some missing, some undated,
    // asked forwards and backwards: each item is the one made from its fields.
    QStringList photos, videos;
    for (int i = 0; i < 60; ++i)
        photos.append(QStringLiteral("DSC_%1.ARW").arg(i, 4, 10, QLatin1Char('0')));
    for (int i = 0; i < 15; ++i)
        videos.append(QStringLiteral("C%1.MP4").arg(i, 4, 10, QLatin1Char('0')));
    kelvast::Trip trip = adventure(alpen, QStringLiteral("Alpen"), photos, videos);
    // Dates every third of the 75 files, 25 in all, with indices from 60 on falling to the videos.
    // Day and minute are derived from the index and stay in range: i = 72 is C0012.MP4, taken on
    // 17 March at 9:12.
    for (int i = 0; i < 75; i += 3) {
        const QString name = i < 60 ? photos[i] : videos[i - 60];
        const kelvast::RelativePath path = stagePath(alpen + QLatin1Char('/') + name);
        kelvast::MediaFacts facts = trip.facts.value(path);
        facts.captured = QDateTime(QDate(2026, 3, 1 + i % 28), QTime(9, i % 60), QTimeZone::utc());
        trip.facts.insert(path, facts);
    }
    // C0001.MP4 has index 61, which the steps of three pass over, so this doesn't overwrite a date
    // set above.
    trip.facts.insert(stagePath(alpen + QStringLiteral("/C0001.MP4")), kelvast::MediaFacts{}); // facts without a date
    setTrips({trip});
    const QString root = *model->library().folder() + QLatin1Char('/');
    QList<kelvast::RelativePath> wanted;
    for (const QStringList* names : {&photos, &videos})
        for (qsizetype i = 0; i < names->size(); ++i) {
            wanted.append(stagePath(alpen + QLatin1Char('/') + names->at(i)));
            // Adds a missing path after positions 7, 27 and 47 of the photos and 7 of the videos.
            // That makes 79 requests for 75 items, with fehlt-7.jpg asked for twice.
            if (i % 20 == 7)
                wanted.append(stagePath(alpen + QStringLiteral("/fehlt-%1.jpg").arg(i)));
        }
    for (const bool backwards : {false, true}) {
        const QList<kelvast::RelativePath> asked =
            backwards ? QList<kelvast::RelativePath>(wanted.crbegin(), wanted.crend()) : wanted;
        QList<MediaItem> expected;
        // Works out the expected items from the path text and the facts alone, without the model.
        // The prefix fehlt and the ending .MP4 are enough to tell missing files and videos apart
        // because the names were generated above.
        for (const kelvast::RelativePath& asking : asked) {
            const QString text = asking.string();
            const QString name = text.section(QLatin1Char('/'), -1);
            if (name.startsWith(QStringLiteral("fehlt")))
                continue;
            // Files without facts and the one with undated facts both end up without a date here.
            const auto facts = trip.facts.constFind(asking);
            expected.append(MediaItem(text, root + text, name, name.endsWith(QStringLiteral(".MP4")),
                                      facts != trip.facts.cend() ? facts->captured : std::nullopt, false, text));
        }
        // Guards the test's own list: 60 photos and 15 videos must remain after the missing paths
        // are skipped, in either direction.
        ASSERT_EQ(expected.size(), 75);
        const QList<MediaItem> made = model->mediaItems(asked, trip);
        ASSERT_EQ(made.size(), expected.size()) << backwards;
        for (qsizetype i = 0; i < made.size(); ++i) {
            EXPECT_EQ(made[i], expected[i]) << backwards << " " << i;
            // The getters are checked besides equality, so a failure shows whether the URL or the
            // date is the part that differs.
            EXPECT_EQ(made[i].url(), expected[i].url()) << i;
            EXPECT_EQ(made[i].date(), expected[i].date()) << i;
        }
    }
}

TEST(MediaItemTest, EveryFieldCountsForEqualityAndHash)
{
    const QString path = QStringLiteral("2026/Alpen/a.jpg");
    const QDateTime day(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    const MediaItem plain(path, QStringLiteral("/b/2026/Alpen/a.jpg"), QStringLiteral("a.jpg"), false, std::nullopt,
                          false, path);
    // This item and the next two each change one field of plain: the alert, the rating key or the
    // date. An equality or hash that left one out would be caught below.
    const MediaItem alerted(plain.id(), plain.url(), plain.name(), false, std::nullopt, true, path);
    const MediaItem unrated(plain.id(), plain.url(), plain.name(), false, std::nullopt, false, std::nullopt);
    const MediaItem dated(plain.id(), plain.url(), plain.name(), false, day, false, path);
    EXPECT_EQ(alerted.id(), plain.id());
    EXPECT_TRUE(alerted.alert());
    EXPECT_EQ(unrated.ratingKey(), std::nullopt);
    EXPECT_EQ(dated.date(), day);
    EXPECT_NE(alerted, plain);
    EXPECT_NE(unrated, plain);
    EXPECT_NE(dated, plain);
    EXPECT_EQ(qHash(MediaItem(plain)), qHash(plain));
    // Five items go in and four stay, as the copy of plain falls together with plain. This needs
    // hash and equality to agree.
    EXPECT_EQ((QSet<MediaItem>{plain, alerted, unrated, dated, MediaItem(plain)}).size(), 4);
    // A default item equals one made from two null texts, so the fields left out there must have
    // the same defaults. The hashes are compared with the same seed, since a different seed may
    // give a different hash.
    EXPECT_EQ(MediaItem(), MediaItem(QString(), QString()));
    EXPECT_EQ(qHash(MediaItem(), 3), qHash(MediaItem(QString(), QString()), 3));
}

TEST(MediaItemTest, ALibraryFileItemEqualsTheItemOfItsFieldsAndNoOther)
{
    const MediaItem::Folder folder(QStringLiteral("/b"));
    const QString path = QStringLiteral("2026/Alpen/a.jpg");
    const QDateTime day(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc());
    // Made from a folder and a relative path, the item derives the rest: the URL is the folder, a
    // slash and the path, the name is what follows the last slash, the rating key is the path, and
    // there is no alert.
    const MediaItem made(folder, path, false, day);
    EXPECT_EQ(made.id(), path);
    EXPECT_EQ(made.url(), QStringLiteral("/b/2026/Alpen/a.jpg"));
    EXPECT_EQ(made.name(), QStringLiteral("a.jpg"));
    EXPECT_FALSE(made.isVideo());
    EXPECT_EQ(made.date(), day);
    EXPECT_FALSE(made.alert());
    EXPECT_EQ(made.ratingKey(), path);
    // With no slash in the path, the whole text is the name.
    EXPECT_EQ(MediaItem(folder, QStringLiteral("README"), true, std::nullopt).name(), QStringLiteral("README"));

    const QString url = QStringLiteral("/b/2026/Alpen/a.jpg");
    const QString name = QStringLiteral("a.jpg");
    // Rows compared with the item made above, some built from all fields and some from a folder
    // and a path. Only the first two are equal. The folder "/b/" counts as different from "/b", so
    // a trailing slash is not evened out, and a rating key equal to the file name doesn't pass for
    // the full path.
    const struct {
        const char* what;
        MediaItem other;
        bool equal;
    } cases[]{
        {"its fields given", MediaItem(path, url, name, false, day, false, path), true},
        {"the folder given again", MediaItem(MediaItem::Folder(QStringLiteral("/b")), path, false, day), true},
        {"another url", MediaItem(path, QStringLiteral("/c/2026/Alpen/a.jpg"), name, false, day, false, path), false},
        {"another name", MediaItem(path, url, QStringLiteral("b.jpg"), false, day, false, path), false},
        {"no rating key", MediaItem(path, url, name, false, day, false, std::nullopt), false},
        {"another rating key", MediaItem(path, url, name, false, day, false, QStringLiteral("a.jpg")), false},
        {"a video", MediaItem(path, url, name, true, day, false, path), false},
        {"an alert", MediaItem(path, url, name, false, day, true, path), false},
        {"no date", MediaItem(path, url, name, false, std::nullopt, false, path), false},
        {"another date", MediaItem(path, url, name, false, day.addSecs(1), false, path), false},
        {"another id", MediaItem(QStringLiteral("2026/Alpen/b.jpg"), url, name, false, day, false, path), false},
        {"another folder", MediaItem(MediaItem::Folder(QStringLiteral("/c")), path, false, day), false},
        {"a longer folder", MediaItem(MediaItem::Folder(QStringLiteral("/b/")), path, false, day), false},
        {"another path", MediaItem(folder, QStringLiteral("2026/Alpen/b.jpg"), false, day), false},
        {"a library video", MediaItem(folder, path, true, day), false},
        {"an undated library file", MediaItem(folder, path, false, std::nullopt), false},
        {"an empty item", MediaItem(), false},
    };
    for (const auto& entry : cases) {
        // Compared in both directions, because the two sides may have been built in different ways
        // and equality has to be symmetric between them.
        EXPECT_EQ(made == entry.other, entry.equal) << entry.what;
        EXPECT_EQ(entry.other == made, entry.equal) << entry.what;
        // Equal items must hash alike however they were built, or a set would keep both. Different
        // hashes for unequal items are more than a hash has to promise, so after a change to the
        // hash function a chance collision could fail a row here.
        if (entry.equal)
            EXPECT_EQ(qHash(entry.other, 5), qHash(made, 5)) << entry.what;
        else
            EXPECT_NE(qHash(entry.other, 5), qHash(made, 5)) << entry.what;
    }
}

} // namespace quorvel::testing
