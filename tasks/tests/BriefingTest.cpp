#include "tasks/Briefing.h"

#include "TasksTestSupport.h"

#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"

#include "core/KelvastError.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvast::tasks {

namespace briefing_test {

RelativePath path(const char* text)
{
    return *RelativePath::strict(QString::fromUtf8(text));
}

} // namespace briefing_test

using testing::parse;

TEST(BriefingCrop, ClampingPerAxis)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double origin, size;
        double expectedOrigin, expectedSize;
    } cases[] = {
        {0.8, 0.5, 0.5, 0.5},
        {0.2, 1.5, 0, 1},
        {1.4, -0.3, 1, 0},
        {0.1, 0.5, 0.1, 0.5},
        {-0.2, 0.4, 0, 0.4},
        {0, 0, 0, 0},
        {1, 1, 0, 1},
        {std::nan(""), 0.5, 0, 0.5},
        {0.3, std::nan(""), 0.3, 0},
        {inf, 0.25, 0.75, 0.25},
        {-inf, inf, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.origin << " " << c.size);
        const BriefingCrop horizontal(briefing_test::path("a.jpg"), QStringLiteral("4:5"), c.origin, 0.1, c.size, 0.2);
        EXPECT_EQ(horizontal.x(), c.expectedOrigin);
        EXPECT_EQ(horizontal.width(), c.expectedSize);
        EXPECT_EQ(horizontal.y(), 0.1);
        EXPECT_EQ(horizontal.height(), 0.2);
        const BriefingCrop vertical(briefing_test::path("a.jpg"), {}, UnitRect{0.1, c.origin, 0.2, c.size});
        EXPECT_EQ(vertical.y(), c.expectedOrigin);
        EXPECT_EQ(vertical.height(), c.expectedSize);
        EXPECT_EQ(vertical.x(), 0.1);
        // The same numbers read from a file are clamped alike.
        Json stored = horizontal;
        stored["x"] = c.origin;
        stored["width"] = c.size;
        if (std::isfinite(c.origin) && std::isfinite(c.size)) {
            EXPECT_EQ(stored.get<BriefingCrop>(), horizontal);
        }
    }
}

TEST(BriefingCrop, AlwaysInsideThePictureForFiniteInput)
{
    QRandomGenerator random(29);
    const auto value = [&random] {
        switch (random.bounded(4)) {
        case 0:
            return random.bounded(2.0);
        case 1:
            return random.bounded(40.0) - 20.0;
        case 2:
            return double(random.bounded(3)) - 1.0;
        default:
            return (random.bounded(2.0) - 1.0) * 1e300;
        }
    };
    for (int i = 0; i < 20000; ++i) {
        const double x = value(), y = value(), width = value(), height = value();
        const BriefingCrop crop(briefing_test::path("a.jpg"), {}, x, y, width, height);
        SCOPED_TRACE(::testing::Message() << x << " " << y << " " << width << " " << height);
        ASSERT_GE(crop.width(), 0);
        ASSERT_LE(crop.width(), 1);
        ASSERT_GE(crop.height(), 0);
        ASSERT_LE(crop.height(), 1);
        ASSERT_GE(crop.x(), 0);
        ASSERT_LE(crop.x(), 1 - crop.width());
        ASSERT_GE(crop.y(), 0);
        ASSERT_LE(crop.y(), 1 - crop.height());
        // A size that fitted is never shrunk to make room for the origin.
        if (width >= 0 && width <= 1) {
            ASSERT_EQ(crop.width(), width);
        }
    }
}

TEST(BriefingCrop, ReadingRules)
{
    const auto onlyPath = parse(R"({"path":"2026/Alpen/a.jpg"})").get<BriefingCrop>();
    EXPECT_EQ(onlyPath.rect(), UnitRect::full);
    EXPECT_EQ(onlyPath.aspect(), QString());
    const auto fallbacks =
        parse(R"({"path":"a.jpg","aspect":45,"x":"0.5","y":null,"width":false,"height":0.5})").get<BriefingCrop>();
    EXPECT_EQ(fallbacks.rect(), (UnitRect{0, 0, 1, 0.5}));
    EXPECT_EQ(fallbacks.aspect(), QString());
    EXPECT_EQ(parse(R"({"path":"trip//./day1/a.jpg","aspect":"4:5"})").get<BriefingCrop>().path().string(),
              QStringLiteral("trip/day1/a.jpg"));

    for (const char* bad :
         {R"({"path":"../a.jpg"})", R"({"path":"/a.jpg"})", R"({"path":"."})", R"({"path":""})",
          R"({"path":"a\u0000.jpg"})", R"({"path":"a\n.jpg"})", R"({"aspect":"4:5"})", R"({"path":3})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parse(bad).get<BriefingCrop>(), DecodingError);
        EXPECT_THROW(parse(bad).get<BriefingCover>(), DecodingError);
    }
    try {
        parse(R"({"path":"../a.jpg"})").get<BriefingCrop>();
        ADD_FAILURE();
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.detail(), QStringLiteral("Unsicherer Pfad"));
    }
}

TEST(BriefingCrop, FromSuggestions)
{
    const CropSuggestion suggestion{QStringLiteral("9:16"), UnitRect{0.9, 0.1, 0.3, 0.8}, true};
    const auto crop = BriefingCrop::fromSuggestion(QStringLiteral("2026//Alpen/./b.jpg"), suggestion);
    ASSERT_TRUE(crop);
    EXPECT_EQ(crop->path().string(), QStringLiteral("2026/Alpen/b.jpg"));
    EXPECT_EQ(crop->aspect(), QStringLiteral("9:16"));
    EXPECT_DOUBLE_EQ(crop->x(), 0.7);
    EXPECT_FALSE(BriefingCrop::fromSuggestion(QStringLiteral("../b.jpg"), suggestion));

    CoverSuggestion cover;
    cover.clip = QStringLiteral("2026/Alpen/C0042.MP4");
    cover.coverSecond = 12.5;
    const auto briefingCover = BriefingCover::fromSuggestion(cover);
    ASSERT_TRUE(briefingCover);
    EXPECT_EQ(*briefingCover, (BriefingCover{briefing_test::path("2026/Alpen/C0042.MP4"), 12.5}));
    cover.clip = QStringLiteral("/etc/C0042.MP4");
    EXPECT_FALSE(BriefingCover::fromSuggestion(cover));
}

TEST(Briefing, ReadingAndWriting)
{
    const auto empty = parse("{}").get<Briefing>();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(Json(empty), parse(R"({"crops":[],"mood":"","notes":""})"));

    const auto read =
        parse(R"({"mood":"warm","notes":7,"safeZoneProfile":"tiktok",)"
              R"("cover":{"path":"../x.mp4","seconds":3},)"
              R"("crops":[{"path":"a.jpg","aspect":"4:5"},{"path":"/b.jpg"},5,{"path":"c.jpg","x":0.8,"width":0.5}]})")
            .get<Briefing>();
    EXPECT_EQ(read.mood, QStringLiteral("warm"));
    EXPECT_EQ(read.notes, QString());
    EXPECT_FALSE(read.cover);
    EXPECT_EQ(read.safeZoneProfile, QStringLiteral("tiktok"));
    ASSERT_EQ(read.crops.size(), 2);
    EXPECT_EQ(read.crops[0].path().string(), QStringLiteral("a.jpg"));
    EXPECT_EQ(read.crops[1].path().string(), QStringLiteral("c.jpg"));
    EXPECT_EQ(read.crops[1].x(), 0.5);

    const auto cover = parse(R"({"cover":{"path":"2026/C1.MP4","seconds":"drei"},"crops":"keine"})").get<Briefing>();
    EXPECT_EQ(cover.cover, (BriefingCover{briefing_test::path("2026/C1.MP4"), std::nullopt}));
    EXPECT_TRUE(cover.crops.isEmpty());
    EXPECT_FALSE(cover.isEmpty());

    Briefing blank;
    blank.mood = QStringLiteral(" ");
    EXPECT_FALSE(blank.isEmpty());
    Briefing profileOnly;
    profileOnly.safeZoneProfile = SafeZoneProfileID::tiktok();
    EXPECT_FALSE(profileOnly.isEmpty());

    EXPECT_THROW(parse("[]").get<Briefing>(), DecodingError);

    Briefing full;
    full.mood = QStringLiteral("Stimmung „weich“");
    full.notes = QStringLiteral("Zeile 1\nZeile 2");
    full.cover = BriefingCover{briefing_test::path("2026/C1.MP4"), 1.25};
    full.safeZoneProfile = SafeZoneProfileID::instagramReels();
    full.crops = {BriefingCrop(briefing_test::path("a.jpg"), QStringLiteral("4:5"), 0.1, 0.2, 0.3, 0.4)};
    const Json written = full;
    EXPECT_EQ(written["cover"], parse(R"({"path":"2026/C1.MP4","seconds":1.25})"));
    EXPECT_EQ(written.get<Briefing>(), full);
    EXPECT_EQ(qHash(written.get<Briefing>()), qHash(full));
}

TEST(SafeZoneProfileID, ValuesOfTheProfiles)
{
    EXPECT_EQ(SafeZoneProfileID::instagramReels(), QStringLiteral("instagram-reels"));
    EXPECT_EQ(SafeZoneProfileID::instagramStories(), QStringLiteral("instagram-story"));
    EXPECT_EQ(SafeZoneProfileID::tiktok(), QStringLiteral("tiktok"));
    EXPECT_EQ(&SafeZoneProfileID::tiktok(), &SafeZoneProfileID::tiktok());
}

} // namespace kelvast::tasks
