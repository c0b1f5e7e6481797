#include "workflow/CropPlanner.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>

namespace kelvast {

namespace crop_planner_test {

constexpr double eps = 1e-12;

void expectRect(const UnitRect& actual, const UnitRect& expected, const char* where = "")
{
    EXPECT_NEAR(actual.x, expected.x, eps) << where;
    EXPECT_NEAR(actual.y, expected.y, eps) << where;
    EXPECT_NEAR(actual.width, expected.width, eps) << where;
    EXPECT_NEAR(actual.height, expected.height, eps) << where;
}

bool insideImage(const UnitRect& r)
{
    return r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0 && r.x + r.width <= 1 + 1e-12
        && r.y + r.height <= 1 + 1e-12;
}

} // namespace crop_planner_test

using namespace crop_planner_test;

TEST(CropPlannerTest, BuiltInFormats)
{
    const QList<AspectFormat>& all = AspectFormat::all();
    const struct {
        const char* id;
        double width;
        double height;
        const char* use;
    } expected[] = {
        {"4:5", 4, 5, "Feed und Karussell"},
        {"9:16", 9, 16, "Reel, Story, Shorts, TikTok"},
        {"1:1", 1, 1, "Quadrat"},
        {"16:9", 16, 9, "YouTube und Thumbnail"},
        {"1.91:1", 1.91, 1, "Feed quer, LinkedIn"},
        {"2:3", 2, 3, "Pinterest"},
    };
    ASSERT_EQ(all.size(), 6);
    for (qsizetype i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i].id, QString::fromUtf8(expected[i].id));
        EXPECT_EQ(all[i].width, expected[i].width);
        EXPECT_EQ(all[i].height, expected[i].height);
        EXPECT_EQ(all[i].use, QString::fromUtf8(expected[i].use));
        EXPECT_EQ(AspectFormat::format(all[i].id), all[i]);
        EXPECT_EQ(Json(all[i]).get<AspectFormat>(), all[i]);
    }
    EXPECT_EQ(AspectFormat::portrait(), all[0]);
    EXPECT_EQ(AspectFormat::pin(), all[5]);
    EXPECT_DOUBLE_EQ(AspectFormat::portrait().ratio(), 0.8);
    for (const char* other : {"4:5 ", "3:2", "", "4/5"})
        EXPECT_FALSE(AspectFormat::format(QString::fromUtf8(other))) << other;
}

TEST(CropPlannerTest, WorkedExample)
{
    const CropSuggestion centred = CropPlanner::crop(6000, 4000, AspectFormat::portrait(), std::nullopt);
    EXPECT_EQ(centred.format, QStringLiteral("4:5"));
    expectRect(centred.rect, {0.7 / 3, 0, 0.8 / 1.5, 1});
    EXPECT_FALSE(centred.subjectInside);

    const UnitRect subject{0.7, 0.2, 0.2, 0.3};
    const CropSuggestion right = CropPlanner::crop(6000, 4000, AspectFormat::portrait(), subject);
    expectRect(right.rect, {1 - 0.8 / 1.5, 0, 0.8 / 1.5, 1});
    EXPECT_TRUE(right.subjectInside);

    const CropSuggestion wide = CropPlanner::crop(6000, 4000, AspectFormat::landscape(), std::nullopt);
    expectRect(wide.rect, {0, (1 - 0.84375) / 2, 1, 0.84375});
}

TEST(CropPlannerTest, EqualRatiosGiveTheWholeImage)
{
    for (const UnitRect& subject : {UnitRect{0, 0, 1, 1}, UnitRect{0.9, 0.9, 0.1, 0.1}, UnitRect{0.1, 0.4, 0.2, 0.2}}) {
        const CropSuggestion crop = CropPlanner::crop(4000, 5000, AspectFormat::portrait(), subject);
        EXPECT_EQ(crop.rect, UnitRect::full);
        EXPECT_TRUE(crop.subjectInside);
    }
}

TEST(CropPlannerTest, UnusableSizesGiveTheFullFrame)
{
    const UnitRect subject{0.1, 0.1, 0.2, 0.2};
    const double nan = std::nan("");
    const struct {
        double width;
        double height;
    } sizes[] = {{0, 4000}, {6000, 0}, {-6000, 4000}, {6000, -1}, {nan, 4000}, {6000, nan}};
    for (const auto& size : sizes) {
        const CropSuggestion with = CropPlanner::crop(size.width, size.height, AspectFormat::story(), subject);
        EXPECT_EQ(with.rect, UnitRect::full);
        EXPECT_EQ(with.format, QStringLiteral("9:16"));
        EXPECT_TRUE(with.subjectInside);
        const CropSuggestion without = CropPlanner::crop(size.width, size.height, AspectFormat::story(), std::nullopt);
        EXPECT_EQ(without.rect, UnitRect::full);
        EXPECT_FALSE(without.subjectInside);
    }
    const AspectFormat flat{QStringLiteral("0:1"), 0, 1, QString()};
    const AspectFormat undefined{QStringLiteral("0:0"), 0, 0, QString()};
    for (const AspectFormat& format : {flat, undefined}) {
        const CropSuggestion crop = CropPlanner::crop(6000, 4000, format, std::nullopt);
        EXPECT_EQ(crop.rect, UnitRect::full);
        EXPECT_EQ(crop.format, format.id);
    }
}

TEST(CropPlannerTest, SubjectsBiggerThanTheFrameOrAtItsEdge)
{
    // Wider than the 4:5 frame: centred on the subject, not enlarged.
    const UnitRect broad{0.1, 0.3, 0.7, 0.2};
    const CropSuggestion crop = CropPlanner::crop(6000, 4000, AspectFormat::portrait(), broad);
    const double w = 0.8 / 1.5;
    expectRect(crop.rect, {0.45 - w / 2, 0, w, 1});
    EXPECT_FALSE(crop.subjectInside);

    // A subject sticking out by less than 1e-9 still counts as inside.
    const double frameRight = 1.0;
    const UnitRect edge{frameRight - 0.2, 0.2, 0.2 + 5e-10, 0.3};
    EXPECT_TRUE(CropPlanner::crop(6000, 4000, AspectFormat::portrait(), edge).subjectInside);
    const UnitRect over{frameRight - 0.2, 0.2, 0.2 + 5e-9, 0.3};
    EXPECT_FALSE(CropPlanner::crop(6000, 4000, AspectFormat::portrait(), over).subjectInside);

    // A subject without a usable centre leaves the frame at the origin.
    const UnitRect lost{std::nan(""), 0.2, 0.1, 0.1};
    const CropSuggestion nanCrop = CropPlanner::crop(6000, 4000, AspectFormat::portrait(), lost);
    expectRect(nanCrop.rect, {0, 0, w, 1});
    EXPECT_FALSE(nanCrop.subjectInside);
}

TEST(CropPlannerTest, CropsKeepTheFormatRatioInPixels)
{
    QRandomGenerator random(1923);
    for (int run = 0; run < 3000; ++run) {
        const double imageWidth = 1 + random.generateDouble() * 9000;
        const double imageHeight = 1 + random.generateDouble() * 9000;
        std::optional<UnitRect> subject;
        if (run % 2)
            subject = UnitRect{random.generateDouble() * 1.4 - 0.2, random.generateDouble() * 1.4 - 0.2,
                               random.generateDouble(), random.generateDouble()};
        for (const AspectFormat& format : AspectFormat::all()) {
            const CropSuggestion crop = CropPlanner::crop(imageWidth, imageHeight, format, subject);
            const double pixelRatio = crop.rect.width * imageWidth / (crop.rect.height * imageHeight);
            EXPECT_NEAR(pixelRatio / format.ratio(), 1.0, 1e-9);
            EXPECT_TRUE(insideImage(crop.rect));
            EXPECT_TRUE(crop.rect.width == 1 || crop.rect.height == 1);
            EXPECT_EQ(crop.subjectInside, subject && crop.rect.contains(*subject));
        }
    }
}

TEST(CropPlannerTest, ProposalAndLookUp)
{
    const UnitRect subject{0.4, 0.4, 0.1, 0.1};
    const CropProposal proposal =
        CropPlanner::proposal(QStringLiteral("2026/Alpen/IMG_1.JPG"), 6000, 4000, subject, AspectFormat::all());
    EXPECT_EQ(proposal.file, QStringLiteral("2026/Alpen/IMG_1.JPG"));
    EXPECT_EQ(proposal.subject, subject);
    ASSERT_EQ(proposal.crops.size(), 6);
    for (qsizetype i = 0; i < 6; ++i)
        EXPECT_EQ(proposal.crops[i], CropPlanner::crop(6000, 4000, AspectFormat::all()[i], subject));
    EXPECT_EQ(proposal.crop(QStringLiteral("2:3")), proposal.crops[5]);
    EXPECT_FALSE(proposal.crop(QStringLiteral("2:3 ")));

    const CropProposal empty = CropPlanner::proposal(QStringLiteral("a"), 6000, 4000, std::nullopt, {});
    EXPECT_TRUE(empty.crops.isEmpty());
    EXPECT_FALSE(empty.crop(QStringLiteral("4:5")));
}

TEST(CropPlannerTest, ReplacingOneFormat)
{
    const UnitRect subject{0.4, 0.4, 0.1, 0.1};
    const CropProposal proposal = CropPlanner::proposal(QStringLiteral("f"), 6000, 4000, subject, AspectFormat::all());
    EXPECT_EQ(proposal.replacing(QStringLiteral("3:2"), UnitRect{0, 0, 0.2, 0.2}), proposal);

    const UnitRect away{0, 0, 0.3, 0.3};
    const CropProposal moved = proposal.replacing(QStringLiteral("1:1"), away);
    for (qsizetype i = 0; i < proposal.crops.size(); ++i) {
        if (proposal.crops[i].format == QLatin1String("1:1")) {
            EXPECT_EQ(moved.crops[i].rect, away);
            EXPECT_FALSE(moved.crops[i].subjectInside);
            EXPECT_TRUE(proposal.crops[i].subjectInside);
        } else {
            EXPECT_EQ(moved.crops[i], proposal.crops[i]);
        }
    }
    // Taken as given, not clamped; subjectInside follows the new frame.
    const UnitRect outsized{-0.5, 0.3, 1.5, 0.3};
    const CropProposal back = moved.replacing(QStringLiteral("1:1"), outsized);
    EXPECT_EQ(back.crop(QStringLiteral("1:1"))->rect, outsized);
    EXPECT_TRUE(back.crop(QStringLiteral("1:1"))->subjectInside);
    EXPECT_EQ(back.file, proposal.file);
    EXPECT_EQ(back.subject, proposal.subject);

    // Without a subject nothing is ever inside.
    CropProposal bare = proposal;
    bare.subject.reset();
    EXPECT_FALSE(bare.replacing(QStringLiteral("4:5"), UnitRect::full).crop(QStringLiteral("4:5"))->subjectInside);
}

TEST(CropPlannerTest, MovedStaysInsideTheImage)
{
    expectRect(CropPlanner::moved({0.2, 0.2, 0.5, 0.5}, 0.1, -0.1), {0.3, 0.1, 0.5, 0.5});
    expectRect(CropPlanner::moved({0.2, 0.2, 0.5, 0.5}, 0.9, -0.9), {0.5, 0, 0.5, 0.5});
    expectRect(CropPlanner::moved({0.2, 0.2, 1.5, 0.5}, 0.1, 0), {0, 0.2, 1, 0.5});
    expectRect(CropPlanner::moved({std::nan(""), 0.2, 0.5, 0.5}, 0.1, 0), {0, 0.2, 0.5, 0.5});
    const UnitRect nanSize = CropPlanner::moved({0.2, 0.2, std::nan(""), 0.5}, 0.1, 0);
    EXPECT_TRUE(std::isnan(nanSize.width));
    EXPECT_NEAR(nanSize.x, 0.3, eps);

    QRandomGenerator random(7);
    for (int run = 0; run < 3000; ++run) {
        const UnitRect frame{random.generateDouble() * 4 - 2, random.generateDouble() * 4 - 2,
                             random.generateDouble() * 2, random.generateDouble() * 2};
        const UnitRect result =
            CropPlanner::moved(frame, random.generateDouble() * 6 - 3, random.generateDouble() * 6 - 3);
        EXPECT_TRUE(insideImage(result));
    }
}

TEST(CropPlannerTest, ScaledExamplesAndBounds)
{
    const UnitRect frame{0.4, 0.4, 0.2, 0.3};
    expectRect(CropPlanner::scaled(frame, 0.1), {0.4 + 0.2 / 3, 0.5, 0.2 / 3, 0.1});
    expectRect(CropPlanner::scaled(frame, 10), {0.5 - 1.0 / 3, 0, 2.0 / 3, 1});
    expectRect(CropPlanner::scaled(frame, 1.1), {0.39, 0.385, 0.22, 0.33});

    // Wider than the image: the factor drops to 1/1.2, the centre stays, then clamped.
    expectRect(CropPlanner::scaled({-0.1, 0.2, 1.2, 0.5}, 1), {0, 0.45 - 0.25 / 1.2, 1, 0.5 / 1.2});

    // Unusable frames or factors leave the frame unchanged.
    for (double factor : {0.0, -1.0, std::nan(""), HUGE_VAL, -HUGE_VAL})
        EXPECT_EQ(CropPlanner::scaled(frame, factor), frame) << factor;
    for (const UnitRect& flat : {UnitRect{0.1, 0.1, 0, 0.3}, UnitRect{0.1, 0.1, 0.3, -0.1}})
        EXPECT_EQ(CropPlanner::scaled(flat, 1.1), flat);
    const UnitRect nanWidth = CropPlanner::scaled(UnitRect{0.1, 0.2, std::nan(""), 0.3}, 1.1);
    EXPECT_TRUE(std::isnan(nanWidth.width));
    EXPECT_EQ(nanWidth.x, 0.1);
    EXPECT_EQ(nanWidth.y, 0.2);
    EXPECT_EQ(nanWidth.height, 0.3);

    QRandomGenerator random(11);
    for (int run = 0; run < 3000; ++run) {
        const UnitRect r{random.generateDouble() * 4 - 2, random.generateDouble() * 4 - 2,
                         1e-6 + random.generateDouble() * 2, 1e-6 + random.generateDouble() * 2};
        const double factor = 1e-3 + random.generateDouble() * 20;
        const UnitRect result = CropPlanner::scaled(r, factor);
        EXPECT_TRUE(insideImage(result));
    }
}

TEST(CropPlannerTest, JsonForms)
{
    const CropSuggestion crop{QStringLiteral("4:5"), {0.25, 0, 0.5, 1}, true};
    EXPECT_EQ(Json(crop), Json::parse(R"({"format":"4:5","rect":{"x":0.25,"y":0,"width":0.5,"height":1},
        "subjectInside":true})"));
    EXPECT_ANY_THROW(
        Json::parse(R"({"format":"4:5","rect":{"x":0,"y":0,"width":1,"height":1}})").get<CropSuggestion>());
    EXPECT_ANY_THROW(Json::parse(R"({"format":"4:5","rect":{"x":0,"y":0,"width":1,"height":1},
        "subjectInside":1})")
                         .get<CropSuggestion>());

    const CropProposal withSubject =
        CropPlanner::proposal(QStringLiteral("a.jpg"), 6000, 4000, UnitRect{0.1, 0.1, 0.2, 0.2}, AspectFormat::all());
    EXPECT_EQ(Json(withSubject).get<CropProposal>(), withSubject);
    const CropProposal without = CropPlanner::proposal(QStringLiteral("a.jpg"), 6000, 4000, std::nullopt, {});
    const Json written = without;
    EXPECT_FALSE(written.contains("subject"));
    EXPECT_EQ(written["crops"], Json::array());
    EXPECT_EQ(written.get<CropProposal>(), without);
    EXPECT_EQ(Json::parse(R"({"file":"a.jpg","subject":null,"crops":[]})").get<CropProposal>(), without);
    EXPECT_ANY_THROW(Json::parse(R"({"file":"a.jpg"})").get<CropProposal>());
    EXPECT_ANY_THROW(Json::parse(R"({"crops":[]})").get<CropProposal>());
    EXPECT_EQ(qHash(withSubject), qHash(Json(withSubject).get<CropProposal>()));
}

} // namespace kelvast
