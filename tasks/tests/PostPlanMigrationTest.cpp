/*
 * Checks how old post plans become assignments and how the marker remembers which ones are done.
 * pending picks the plans still to convert, assignment turns one plan into an Assignment, and
 * Marker stores the migrated ids as JSON. The tests start from the same sample plan and change one
 * or two fields of it, so each result can be traced to that change.
 */
#include "tasks/PostPlanMigration.h"

#include "AssignmentFixtures.h"
#include "TasksTestSupport.h"

#include "core/KelvastError.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

namespace post_plan_migration_test {

using namespace PostPlanMigration;
using testing::utc;
using testing::uuid;

const QUuid planA = uuid("0F8FAD5B-D9CB-469F-A165-70867728950E");
const QUuid planB = uuid("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
const QUuid planC = uuid("16FD2706-8BAF-433B-82EB-8C7FADA847DA");

PostPlan plan(const QUuid& id = planA)
{
    PostPlan p;
    p.id = id;
    p.tripID = QStringLiteral("2026/Alpen");
    p.title = QStringLiteral("Gipfel: Morgen");
    p.format = PostFormat::carousel;
    // Two paths are usable; the parent path, the empty text and the absolute path are not.
    // assignment drops those three without failing and keeps the order of the rest, which gives
    // the material expected in AssignmentFieldByField.
    p.items = {"2026/Alpen/a.jpg", "../x.jpg", "", "2026/Alpen/b.jpg", "/abs.jpg"};
    p.status = PostStatus::planned;
    p.tool = HandoffTool::lightroom;
    p.caption = QStringLiteral("Oben.");
    p.place = QStringLiteral("Zugspitze");
    return p;
}

QStringList texts(const QList<RelativePath>& paths)
{
    QStringList result;
    for (const RelativePath& p : paths)
        result.append(p.string());
    return result;
}

TEST(PostPlanMigration, FormatAndStatusMappings)
{
    const std::pair<PostFormat, AssignmentFormat> formats[] = {{PostFormat::carousel, AssignmentFormat::carousel},
                                                               {PostFormat::reel, AssignmentFormat::reel},
                                                               {PostFormat::story, AssignmentFormat::story},
                                                               {PostFormat::single, AssignmentFormat::photo}};
    for (const auto& [old, expected] : formats) {
        EXPECT_EQ(assignmentFormat(old), expected);
        PostPlan p = plan();
        p.format = old;
        EXPECT_EQ(assignment(p, std::nullopt, utc(2026, 5, 1)).format, expected);
    }
    const std::pair<PostStatus, AssignmentStatus> statuses[] = {{PostStatus::planned, AssignmentStatus::planned},
                                                                {PostStatus::editing, AssignmentStatus::inProgress},
                                                                {PostStatus::edited, AssignmentStatus::readyToPost},
                                                                {PostStatus::published, AssignmentStatus::posted}};
    for (const auto& [old, expected] : statuses) {
        PostPlan p = plan();
        p.status = old;
        EXPECT_EQ(assignment(p, std::nullopt, utc(2026, 5, 1)).status, expected);
    }
}

TEST(PostPlanMigration, AssignmentFieldByField)
{
    const QDateTime at = utc(2026, 5, 1, 10);
    const Assignment a = assignment(plan(), std::nullopt, at);
    // The assignment takes over the id of the plan, which lets pending recognise a plan that
    // already has its assignment.
    Assignment expected(planA, QStringLiteral("Gipfel: Morgen"), AssignmentFormat::carousel, at);
    expected.status = AssignmentStatus::planned;
    expected.caption = QStringLiteral("Oben.");
    expected.adventureID = QStringLiteral("2026/Alpen");
    expected.material = {testing::path("2026/Alpen/a.jpg"), testing::path("2026/Alpen/b.jpg")};
    EXPECT_EQ(a, expected);
    // Equality would also hold if both sides were empty or both were set, so these lines check the
    // values themselves.
    EXPECT_FALSE(a.folder.isEmpty());
    EXPECT_TRUE(a.activity.isEmpty());
    EXPECT_FALSE(a.postAt);
    EXPECT_FALSE(a.postedAt);

    // An unsafe trip path does not stop the migration; the assignment is made without an
    // adventure.
    PostPlan unsafe = plan();
    unsafe.tripID = QStringLiteral("../Alpen");
    EXPECT_FALSE(assignment(unsafe, std::nullopt, at).adventureID);
}

// postAt is the scheduled time in each case. postedAt is set for published plans alone: to the
// scheduled time if there is one, otherwise to the time of the migration.
TEST(PostPlanMigration, PostedTimes)
{
    const QDateTime at = utc(2026, 5, 1, 10);
    const QDateTime scheduled = utc(2026, 4, 2, 18);
    struct Case {
        PostStatus status;
        std::optional<QDateTime> scheduled;
        std::optional<QDateTime> postAt;
        std::optional<QDateTime> postedAt;
    };
    const Case cases[] = {
        {PostStatus::published, std::nullopt, std::nullopt, at},
        {PostStatus::published, scheduled, scheduled, scheduled},
        {PostStatus::edited, scheduled, scheduled, std::nullopt},
        {PostStatus::planned, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        PostPlan p = plan();
        p.status = c.status;
        p.scheduled = c.scheduled;
        const Assignment a = assignment(p, std::nullopt, at);
        EXPECT_EQ(a.postAt, c.postAt) << toString(c.status).toStdString();
        EXPECT_EQ(a.postedAt, c.postedAt) << toString(c.status).toStdString();
        EXPECT_EQ(a.created, at);
    }
}

TEST(PostPlanMigration, ExportsBelowTheFolder)
{
    // Paths below the export folder are cut to the part after it, so the first becomes
    // 2026/Alpen/x.jpg. Exporte2 shares the leading text but is another folder, Exporte/../w.jpg
    // leaves an unsafe rest and Exporte/ an empty one, so all three are dropped. A slash at the
    // end of the folder makes no difference, and without a folder there are no exports.
    PostPlan p = plan();
    p.exports = {
        "/Volumes/Archiv/Exporte/2026/Alpen/x.jpg", "/Volumes/Archiv/Andere/y.jpg", "/Volumes/Archiv/Exporte2/z.jpg",
        "/Volumes/Archiv/Exporte/../w.jpg",         "/Volumes/Archiv/Exporte/",     "/Volumes/Archiv/Exporte/v.jpg"};
    const QDateTime at = utc(2026, 5, 1);
    const QStringList expected{"2026/Alpen/x.jpg", "v.jpg"};
    EXPECT_EQ(texts(assignment(p, QStringLiteral("/Volumes/Archiv/Exporte"), at).exports), expected);
    EXPECT_EQ(texts(assignment(p, QStringLiteral("/Volumes/Archiv/Exporte/"), at).exports), expected);
    EXPECT_TRUE(assignment(p, std::nullopt, at).exports.isEmpty());
}

// Being in one of the two id lists is enough to leave a plan out; the others keep their order.
TEST(PostPlanMigration, PendingLeavesOutMigratedAndExisting)
{
    const QList<PostPlan> plans{plan(planA), plan(planB), plan(planC)};
    const auto ids = [](const QList<PostPlan>& list) {
        QList<QUuid> result;
        for (const PostPlan& p : list)
            result.append(p.id);
        return result;
    };
    EXPECT_EQ(ids(pending(plans, {}, {})), (QList<QUuid>{planA, planB, planC}));
    EXPECT_EQ(ids(pending(plans, {planB}, {})), (QList<QUuid>{planA, planC}));
    EXPECT_EQ(ids(pending(plans, {}, {planA})), (QList<QUuid>{planB, planC}));
    EXPECT_EQ(ids(pending(plans, {planC}, {planA})), (QList<QUuid>{planB}));
}

TEST(PostPlanMigration, MarkerJson)
{
    const Marker marker{{planA, planB}};
    const Json written = marker.toJson();
    EXPECT_EQ(written, testing::parse(R"({"migrated": ["0F8FAD5B-D9CB-469F-A165-70867728950E",
                                                       "7C9E6679-7425-40DE-944B-E07FC1F90AE7"]})"));
    EXPECT_EQ(Marker::read(written), marker);
    EXPECT_EQ(Marker{}.toJson(), testing::parse(R"({"migrated": []})"));
    EXPECT_EQ(Marker::read(testing::parse(R"({"migrated": ["0f8fad5b-d9cb-469f-a165-70867728950e"]})")),
              (Marker{{planA}}));

    // One bad entry empties the whole list: the last text holds a valid id, yet the 7 after it
    // makes the marker read as if nothing had been migrated. pending then relies on the ids of
    // existing assignments.
    const char* empty[] = {R"({})", R"({"migrated": 5})", R"({"migrated": null})", R"({"migrated": ["kaputt"]})",
                           R"({"migrated": ["0F8FAD5B-D9CB-469F-A165-70867728950E", 7]})"};
    for (const char* text : empty)
        EXPECT_EQ(Marker::read(testing::parse(text)), Marker{}) << text;
    // Damage inside an object is forgiven, but a document that is not an object at all throws.
    for (const char* text : {"[]", "5", "\"migrated\"", "null"})
        EXPECT_THROW(Marker::read(testing::parse(text)), DecodingError) << text;
}

// The first flag follows the material and not the status: a published plan without items has it
// false while the other two are true. The second is true for readyToPost and posted but false for
// review, the third for posted alone.
TEST(PostPlanMigration, StageProgressOfAMigratedPlan)
{
    PostPlan p = plan();
    p.status = PostStatus::edited;
    Assignment a = assignment(p, std::nullopt, utc(2026, 5, 1));
    EXPECT_EQ(a.stageProgress(), (StageSummary::Post{true, true, false}));
    // Set on the assignment directly, because none of the four mapped plan statuses leads to
    // review.
    a.status = AssignmentStatus::review;
    EXPECT_EQ(a.stageProgress(), (StageSummary::Post{true, false, false}));
    p.items.clear();
    p.status = PostStatus::published;
    EXPECT_EQ(assignment(p, std::nullopt, utc(2026, 5, 1)).stageProgress(), (StageSummary::Post{false, true, true}));
}

} // namespace post_plan_migration_test

} // namespace kelvast::tasks
