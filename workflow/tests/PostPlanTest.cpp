#include "workflow/PostPlan.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace kelvast {

namespace post_plan_test {

const char* const firstId = "6F1D1C6A-3A2B-4C5D-8E9F-0A1B2C3D4E5F";
const char* const secondId = "0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A";
const char* const thirdId = "11111111-2222-4333-8444-555555555555";

WorkflowState decode(const char* text)
{
    return Json::parse(text).get<WorkflowState>();
}

PostPlan fullPlan()
{
    PostPlan plan;
    plan.id = QUuid::fromString(QLatin1String(firstId));
    plan.tripID = QStringLiteral("2026/Alpen");
    plan.title = QStringLiteral("Gipfel am Morgen");
    plan.format = PostFormat::reel;
    plan.items = {QStringLiteral("2026/Alpen/DJI_0042.MP4"), QStringLiteral("2026/Alpen/IMG_1.ARW")};
    plan.status = PostStatus::edited;
    plan.tool = HandoffTool::davinci;
    plan.exports = {QStringLiteral("/home/a/Exporte/gipfel.mp4")};
    plan.scheduled = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    plan.caption = QStringLiteral("Über den Wolken");
    plan.place = QStringLiteral("Zugspitze");
    return plan;
}

} // namespace post_plan_test

using namespace post_plan_test;

TEST(PostPlanTest, EnumerationsRawValuesLabelsAndAspects)
{
    const QStringList formats{QStringLiteral("carousel"), QStringLiteral("reel"), QStringLiteral("story"),
                              QStringLiteral("single")};
    const QStringList formatLabels{QStringLiteral("Karussell"), QStringLiteral("Reel"), QStringLiteral("Story"),
                                   QStringLiteral("Einzelbild")};
    const QStringList aspects{QStringLiteral("4:5"), QStringLiteral("9:16"), QStringLiteral("9:16"),
                              QStringLiteral("4:5")};
    for (size_t i = 0; i < allPostFormats.size(); ++i) {
        EXPECT_EQ(toString(allPostFormats[i]), formats[qsizetype(i)]);
        EXPECT_EQ(label(allPostFormats[i]), formatLabels[qsizetype(i)]);
        EXPECT_EQ(aspect(allPostFormats[i]), aspects[qsizetype(i)]);
        EXPECT_EQ(postFormatFromString(formats[qsizetype(i)]), allPostFormats[i]);
    }
    const QStringList statuses{QStringLiteral("planned"), QStringLiteral("editing"), QStringLiteral("edited"),
                               QStringLiteral("published")};
    const QStringList statusLabels{QStringLiteral("geplant"), QStringLiteral("in Bearbeitung"),
                                   QStringLiteral("bearbeitet"), QStringLiteral("veröffentlicht")};
    for (size_t i = 0; i < allPostStatuses.size(); ++i) {
        EXPECT_EQ(toString(allPostStatuses[i]), statuses[qsizetype(i)]);
        EXPECT_EQ(label(allPostStatuses[i]), statusLabels[qsizetype(i)]);
        EXPECT_EQ(postStatusFromString(statuses[qsizetype(i)]), allPostStatuses[i]);
    }
    const QStringList tools{QStringLiteral("lightroomClassic"), QStringLiteral("lightroom"), QStringLiteral("davinci"),
                            QStringLiteral("edits")};
    const QStringList toolLabels{QStringLiteral("Lightroom Classic"), QStringLiteral("Lightroom"),
                                 QStringLiteral("DaVinci Resolve"), QStringLiteral("Edits")};
    for (size_t i = 0; i < allHandoffTools.size(); ++i) {
        EXPECT_EQ(toString(allHandoffTools[i]), tools[qsizetype(i)]);
        EXPECT_EQ(label(allHandoffTools[i]), toolLabels[qsizetype(i)]);
        EXPECT_EQ(handoffToolFromString(tools[qsizetype(i)]), allHandoffTools[i]);
    }
    for (const char* other : {"square", "Carousel", "", "reel "}) {
        EXPECT_FALSE(postFormatFromString(QString::fromUtf8(other))) << other;
        EXPECT_FALSE(postStatusFromString(QString::fromUtf8(other))) << other;
        EXPECT_FALSE(handoffToolFromString(QString::fromUtf8(other))) << other;
    }
}

TEST(PostPlanTest, StatusOrder)
{
    EXPECT_LT(PostStatus::planned, PostStatus::published);
    EXPECT_LT(PostStatus::planned, PostStatus::editing);
    EXPECT_LT(PostStatus::editing, PostStatus::edited);
    EXPECT_LT(PostStatus::edited, PostStatus::published);
    for (const PostStatus status : allPostStatuses)
        EXPECT_FALSE(status < status);
}

TEST(PostPlanTest, StateDecodingIsTolerant)
{
    EXPECT_TRUE(decode("{}").posts.isEmpty());
    EXPECT_TRUE(decode(R"({"posts":null})").posts.isEmpty());
    EXPECT_TRUE(decode(R"({"posts":"viele"})").posts.isEmpty());
    EXPECT_TRUE(decode(R"({"posts":{"id":"x"}})").posts.isEmpty());
    for (const char* notObject : {"[]", "null", "\"posts\"", "3"})
        EXPECT_THROW(decode(notObject), DecodingError) << notObject;
}

TEST(PostPlanTest, DamagedPlansDropOutAlone)
{
    const std::string good1 = std::string(R"({"id":")") + firstId + R"(","tripID":"a","title":"Eins"})";
    const std::string good3 = std::string(R"({"id":")") + thirdId + R"(","tripID":"a","title":"Drei"})";
    // Each of these plans fails alone; the two good ones around it stay.
    const char* const damaged[] = {
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":"a","title":"Zwei","format":"square"})",
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":"a"})",
        R"({"tripID":"a","title":"Zwei"})",
        R"({"id":"keine-uuid","tripID":"a","title":"Zwei"})",
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":7,"title":"Zwei"})",
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":"a","title":"Zwei","status":"done"})",
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":"a","title":"Zwei","tool":"photoshop"})",
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":"a","title":"Zwei","items":["a",3]})",
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":"a","title":"Zwei","exports":"a"})",
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":"a","title":"Zwei","scheduled":"morgen"})",
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":"a","title":"Zwei","caption":false})",
        R"({"id":"0D9C8B7A-6F5E-4D3C-2B1A-0F9E8D7C6B5A","tripID":"a","title":"Zwei","place":1})",
        R"("kein Objekt")",
    };
    for (const char* bad : damaged) {
        const std::string text = R"({"posts":[)" + good1 + "," + bad + "," + good3 + "]}";
        const WorkflowState state = decode(text.c_str());
        ASSERT_EQ(state.posts.size(), 2) << bad;
        EXPECT_EQ(state.posts[0].title, QStringLiteral("Eins"));
        EXPECT_EQ(state.posts[1].title, QStringLiteral("Drei"));
    }
}

TEST(PostPlanTest, MinimalPlanTakesTheDefaults)
{
    const std::string text = std::string(R"({"posts":[{"id":")") + secondId
        + R"(","tripID":"2026/Alpen","title":"Gipfel","tool":null,"caption":null}]})";
    const WorkflowState state = decode(text.c_str());
    ASSERT_EQ(state.posts.size(), 1);
    const PostPlan& plan = state.posts.front();
    EXPECT_EQ(plan.id, QUuid::fromString(QLatin1String(secondId)));
    EXPECT_EQ(plan.tripID, QStringLiteral("2026/Alpen"));
    EXPECT_EQ(plan.title, QStringLiteral("Gipfel"));
    EXPECT_EQ(plan.format, PostFormat::carousel);
    EXPECT_TRUE(plan.items.isEmpty());
    EXPECT_EQ(plan.status, PostStatus::planned);
    EXPECT_FALSE(plan.tool);
    EXPECT_TRUE(plan.exports.isEmpty());
    EXPECT_FALSE(plan.scheduled);
    EXPECT_EQ(plan.caption, QString());
    EXPECT_FALSE(plan.place);
}

TEST(PostPlanTest, EncodingLeavesOutUnsetKeysAndRoundTrips)
{
    PostPlan plain = fullPlan();
    plain.tool.reset();
    plain.scheduled.reset();
    plain.place.reset();
    const Json written = plain;
    for (const char* key : {"tool", "scheduled", "place"})
        EXPECT_FALSE(written.contains(key)) << key;
    for (const char* key : {"id", "tripID", "title", "format", "items", "status", "exports", "caption"})
        EXPECT_TRUE(written.contains(key)) << key;
    EXPECT_EQ(written.get<PostPlan>(), plain);

    const PostPlan full = fullPlan();
    const Json all = full;
    EXPECT_EQ(all["id"], firstId);
    EXPECT_EQ(all["format"], "reel");
    EXPECT_EQ(all["status"], "edited");
    EXPECT_EQ(all["tool"], "davinci");
    // 2026-03-01 09:30 UTC in seconds since 2001-01-01.
    EXPECT_DOUBLE_EQ(all["scheduled"].get<double>(), 794050200.0);
    EXPECT_EQ(all["place"], "Zugspitze");
    EXPECT_EQ(all.get<PostPlan>(), full);

    const WorkflowState empty;
    EXPECT_EQ(Json(empty), Json::parse(R"({"posts":[]})"));
    const WorkflowState state{{full, plain}};
    EXPECT_EQ(Json(state).get<WorkflowState>(), state);
}

TEST(PostPlanTest, EqualPlansHashAlike)
{
    const PostPlan a = fullPlan();
    PostPlan b = fullPlan();
    EXPECT_EQ(qHash(a), qHash(b));
    b.place.reset();
    EXPECT_NE(a, b);
    QSet<PostPlan> set{a, b, fullPlan()};
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(qHash(WorkflowState{{a}}), qHash(WorkflowState{{fullPlan()}}));
}

TEST(PostPlanTest, LenientElementHoldsTheValueOrNothing)
{
    const auto read = [](const Json& e) { return e.get<PostPlan>(); };
    EXPECT_FALSE(Lenient<PostPlan>::read(Json::parse(R"({"title":"x"})"), read).value);
    const Json good = fullPlan();
    EXPECT_EQ(Lenient<PostPlan>::read(good, read).value, fullPlan());
}

} // namespace kelvast
