#include "workflow/WorkflowStage.h"
#include "workflow/StageSummary.h"

#include <gtest/gtest.h>

namespace kelvast {

namespace workflow_stage_test {

using Stage = WorkflowStage;
using State = Trail::MarkState;
using Post = StageSummary::Post;

ModeProfile stationsProfile(QList<ModeProfile::Station> stations)
{
    ModeProfile p = profile(UsageMode::solo);
    p.stations = std::move(stations);
    return p;
}

QList<State> states(const Trail& trail)
{
    QList<State> result;
    for (const Trail::Mark& mark : trail.marks)
        result.append(mark.state);
    return result;
}

QStringList titles(const Trail& trail)
{
    QStringList result;
    for (const Trail::Mark& mark : trail.marks)
        result.append(mark.title);
    return result;
}

TEST(WorkflowStageTest, NumbersPositionsAndDefaultTitles)
{
    EXPECT_EQ(workflowStageFromRawValue(1), Stage::secure);
    EXPECT_EQ(workflowStageFromRawValue(4), Stage::publish);
    EXPECT_EQ(workflowStageFromTrailIndex(0), Stage::secure);
    EXPECT_EQ(workflowStageFromTrailIndex(1), Stage::select);
    EXPECT_EQ(workflowStageFromTrailIndex(2), Stage::handoff);
    EXPECT_EQ(workflowStageFromTrailIndex(3), Stage::publish);
    for (const qint64 wrong : {qint64(0), qint64(5), qint64(-1), std::numeric_limits<qint64>::max()})
        EXPECT_EQ(workflowStageFromRawValue(wrong), std::nullopt) << wrong;
    for (const qint64 wrong : {qint64(-1), qint64(4), std::numeric_limits<qint64>::min()})
        EXPECT_EQ(workflowStageFromTrailIndex(wrong), std::nullopt) << wrong;

    QStringList defaults;
    for (const Stage stage : allWorkflowStages)
        defaults.append(label(stage));
    EXPECT_EQ(defaults,
              (QStringList{QStringLiteral("Sichern"), QStringLiteral("Auswählen"), QStringLiteral("Übergeben"),
                           QStringLiteral("Posten")}));
}

TEST(WorkflowStageTest, StoredAsItsNumber)
{
    for (const Stage stage : allWorkflowStages) {
        const Json stored = stage;
        EXPECT_EQ(stored, Json(rawValue(stage)));
        EXPECT_EQ(stored.get<Stage>(), stage);
    }
    EXPECT_EQ(Json::parse("3.0").get<Stage>(), Stage::handoff);
    for (const char* wrong : {"0", "5", "-1", "2.5", "\"2\"", "true", "null", "{}"})
        EXPECT_THROW(Json::parse(wrong).get<Stage>(), DecodingError) << wrong;
}

TEST(WorkflowStageTest, StagesAndTitlesOfAProfile)
{
    EXPECT_EQ(workflowStages(profile(UsageMode::solo)),
              (QList<Stage>{Stage::secure, Stage::select, Stage::handoff, Stage::publish}));
    EXPECT_EQ(workflowStages(profile(UsageMode::backupOnly)), QList<Stage>{Stage::secure});
    EXPECT_EQ(label(Stage::publish, profile(UsageMode::soloClients)), QStringLiteral("Abgeben"));
    EXPECT_EQ(label(Stage::publish, profile(UsageMode::team)), QStringLiteral("Posten"));
    // No station for the stage: the default title.
    EXPECT_EQ(label(Stage::handoff, profile(UsageMode::backupOnly)), QStringLiteral("Übergeben"));

    // Numbers that name no stage are skipped; a stage listed twice comes
    // twice and takes the title of its first station.
    const ModeProfile odd = stationsProfile({{0, QStringLiteral("Null")},
                                             {2, QStringLiteral("Erst")},
                                             {7, QStringLiteral("Sieben")},
                                             {2, QStringLiteral("Dann")},
                                             {1, QStringLiteral("Sichern")}});
    EXPECT_EQ(workflowStages(odd), (QList<Stage>{Stage::select, Stage::select, Stage::secure}));
    EXPECT_EQ(label(Stage::select, odd), QStringLiteral("Erst"));
}

TEST(StageSummaryTest, DoneAndCurrent)
{
    const Post ready{true, false, false};
    const Post handed{true, true, false};
    const Post posted{true, false, true};
    const Post all{true, true, true};
    const Post empty{false, true, true};
    struct Row {
        const char* name;
        qint64 files;
        std::optional<qint64> secured;
        QList<Post> posts;
        std::set<Stage> done;
        Stage current;
    };
    const Row rows[] = {
        {"secured, no posts", 10, 10, {}, {Stage::secure}, Stage::select},
        {"one short of secured", 10, 9, {all}, {Stage::select, Stage::handoff, Stage::publish}, Stage::secure},
        {"more secured than files", 10, 12, {}, {Stage::secure}, Stage::select},
        {"empty and known", 0, 0, {}, {Stage::secure}, Stage::select},
        {"empty, copies unknown", 0, std::nullopt, {}, {}, Stage::secure},
        {"posted, one not handed over",
         10,
         10,
         {all, posted},
         {Stage::secure, Stage::select, Stage::publish},
         Stage::handoff},
        {"handed over, not posted",
         10,
         10,
         {handed, all},
         {Stage::secure, Stage::select, Stage::handoff},
         Stage::publish},
        {"items only", 10, 10, {ready}, {Stage::secure, Stage::select}, Stage::handoff},
        {"one post without items", 10, 10, {all, empty}, {Stage::secure}, Stage::select},
        {"all done", 3, 3, {all, all}, {Stage::secure, Stage::select, Stage::handoff, Stage::publish}, Stage::publish},
    };
    for (const Row& row : rows) {
        const StageSummary summary = StageSummary::of(row.files, row.secured, 4, row.posts);
        EXPECT_EQ(summary.done, row.done) << row.name;
        EXPECT_EQ(summary.current, row.current) << row.name;
        EXPECT_EQ(summary.files, row.files) << row.name;
        // The rated count is carried, never decides.
        EXPECT_EQ(summary.ratedFiles, 4) << row.name;
    }
    EXPECT_EQ(StageSummary::of(10, 10, 0, {}), StageSummary::of(10, 11, 0, {}));
    EXPECT_NE(StageSummary::of(10, 10, 0, {}), StageSummary::of(10, 10, 1, {}));
    EXPECT_EQ(qHash(StageSummary::of(10, 10, 0, {})), qHash(StageSummary::of(10, 11, 0, {})));
}

TEST(StageSummaryTest, TrailMarksSingleCopiesOnlyWhileSecureIsOpen)
{
    const StageSummary open = StageSummary::of(10, 7, 0, {});
    const StageSummary secured = StageSummary::of(10, 10, 0, {});
    struct Row {
        const StageSummary* summary;
        std::optional<qint64> singles;
        State first;
    };
    const Row rows[] = {
        {&open, 3, State::single},          {&open, 1, State::single},  {&open, 0, State::open},
        {&open, std::nullopt, State::open}, {&secured, 3, State::done}, {&secured, std::nullopt, State::done},
    };
    for (const Row& row : rows) {
        const Trail trail = row.summary->trail(row.singles);
        ASSERT_EQ(trail.marks.size(), 4);
        EXPECT_EQ(trail.marks.first().state, row.first) << row.singles.value_or(-1);
        EXPECT_EQ(trail.summit, QStringLiteral("Fertig"));
    }

    const StageSummary posted = StageSummary::of(2, 2, 0, {{true, false, true}});
    EXPECT_EQ(states(posted.trail(5)), (QList<State>{State::done, State::done, State::open, State::done}));
    EXPECT_EQ(titles(posted.trail(5)),
              (QStringList{QStringLiteral("Sichern"), QStringLiteral("Auswählen"), QStringLiteral("Übergeben"),
                           QStringLiteral("Posten")}));
    EXPECT_EQ(titles(posted.trail(5, profile(UsageMode::teamClients))).last(), QStringLiteral("Abgeben"));

    // A profile with one station: one mark.
    const Trail backup = open.trail(2, profile(UsageMode::backupOnly));
    EXPECT_EQ(backup.marks, (QList<Trail::Mark>{{QStringLiteral("Sichern"), State::single}}));

    // A profile without the publish station leaves it out.
    const ModeProfile noPublish = stationsProfile(
        {{1, QStringLiteral("Sichern")}, {2, QStringLiteral("Auswählen")}, {3, QStringLiteral("Übergeben")}});
    EXPECT_EQ(titles(posted.trail(0, noPublish)),
              (QStringList{QStringLiteral("Sichern"), QStringLiteral("Auswählen"), QStringLiteral("Übergeben")}));
}

} // namespace workflow_stage_test
} // namespace kelvast
