#include "core/CameraMarks.h"
#include "core/ImageStats.h"
#include "core/KeyHint.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <limits>

using namespace kelvast;

TEST(ImageStatsTest, FieldsInOrderEqualityAndJson)
{
    const ImageStats stats{0.45, 0.2, 0.01, 0.03, 12.5, 0.8};
    EXPECT_EQ(stats.meanLuminance, 0.45);
    EXPECT_EQ(stats.contrast, 0.2);
    EXPECT_EQ(stats.shadowClip, 0.01);
    EXPECT_EQ(stats.highlightClip, 0.03);
    EXPECT_EQ(stats.sharpness, 12.5);
    EXPECT_EQ(stats.edgeBalance, 0.8);

    ImageStats other = stats;
    EXPECT_EQ(other, stats);
    other.edgeBalance = 0.81;
    EXPECT_NE(other, stats);
    EXPECT_EQ((QSet<ImageStats>{stats, stats, other}.size()), 2);

    const Json j = stats;
    EXPECT_EQ(json::compact(j),
              QByteArray(R"({"contrast":0.2,"edgeBalance":0.8,"highlightClip":0.03,)"
                         R"("meanLuminance":0.45,"shadowClip":0.01,"sharpness":12.5})"));
    EXPECT_EQ(json::parse(json::compact(j)).get<ImageStats>(), stats);
    EXPECT_EQ(json::parse(R"({"meanLuminance":1,"contrast":0,"shadowClip":0,"highlightClip":0,)"
                          R"("sharpness":3,"edgeBalance":1})")
                  .get<ImageStats>(),
              (ImageStats{1, 0, 0, 0, 3, 1}));
}

TEST(ImageStatsTest, EveryFieldIsRequired)
{
    const Json complete = ImageStats{0.5, 0.1, 0, 0, 1, 1};
    for (const char* key : {"meanLuminance", "contrast", "shadowClip", "highlightClip", "sharpness", "edgeBalance"}) {
        Json missing = complete;
        missing.erase(key);
        EXPECT_THROW(missing.get<ImageStats>(), DecodingError) << key;
        Json wrong = complete;
        wrong[key] = "0.5";
        EXPECT_THROW(wrong.get<ImageStats>(), DecodingError) << key;
    }
}

TEST(ImageStatsTest, NotANumberSurvivesStorage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ImageStats flat{0.5, 0, 0, 0, 0, nan};
    const QByteArray text = json::compact(Json(flat));
    EXPECT_EQ(text,
              QByteArray(R"({"contrast":0.0,"edgeBalance":null,"highlightClip":0.0,"meanLuminance":0.5,)"
                         R"("shadowClip":0.0,"sharpness":0.0})"));
    const ImageStats back = json::parse(text).get<ImageStats>();
    EXPECT_EQ(back.meanLuminance, 0.5);
    EXPECT_TRUE(std::isnan(back.edgeBalance));
    // NaN is unequal to itself, like any floating-point comparison.
    EXPECT_NE(back, flat);
}

TEST(CameraMarksTest, NoneAndEquality)
{
    EXPECT_EQ(CameraMarks::none.rating, std::nullopt);
    EXPECT_FALSE(CameraMarks::none.isProtected);
    EXPECT_EQ(CameraMarks{}, CameraMarks::none);
    EXPECT_NE((CameraMarks{3, false}), CameraMarks::none);
    EXPECT_NE((CameraMarks{std::nullopt, true}), CameraMarks::none);
    EXPECT_NE((CameraMarks{3, false}), (CameraMarks{4, false}));
    EXPECT_EQ((CameraMarks{5, true}), (CameraMarks{5, true}));
    // A rating of 0 is not the same as no rating.
    EXPECT_NE((CameraMarks{0, false}), CameraMarks::none);
    EXPECT_EQ((QSet<CameraMarks>{CameraMarks::none, CameraMarks{0, false}, CameraMarks{0, false}}.size()), 2);
}

TEST(CameraMarksTest, JsonLeavesOutAnAbsentRating)
{
    struct Case {
        CameraMarks marks;
        const char* text;
    };
    const Case cases[]{
        {CameraMarks::none, R"({"isProtected":false})"},
        {{std::nullopt, true}, R"({"isProtected":true})"},
        {{4, false}, R"({"isProtected":false,"rating":4})"},
        {{5, true}, R"({"isProtected":true,"rating":5})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(json::compact(Json(c.marks)), QByteArray(c.text));
        EXPECT_EQ(json::parse(QByteArray(c.text)).get<CameraMarks>(), c.marks) << c.text;
    }
    EXPECT_EQ(json::parse(R"({"isProtected":false,"rating":null})").get<CameraMarks>(), CameraMarks::none);
    for (const char* bad : {R"({})", R"({"rating":3})", R"({"isProtected":1})", R"({"isProtected":"false"})",
                            R"({"isProtected":false,"rating":"3"})", R"({"isProtected":false,"rating":2.5})",
                            R"({"isProtected":false,"rating":9223372036854775808})"}) {
        EXPECT_THROW(json::parse(QByteArray(bad)).get<CameraMarks>(), DecodingError) << bad;
    }
}

TEST(KeyHintTest, VisibleForTheFirstThreeSessions)
{
    EXPECT_EQ(KeyHint::visibleSessions, 3);
    const std::pair<qint64, bool> cases[]{{-1, true},
                                          {0, true},
                                          {1, true},
                                          {2, true},
                                          {3, false},
                                          {4, false},
                                          {std::numeric_limits<qint64>::max(), false}};
    for (const auto& [sessions, visible] : cases)
        EXPECT_EQ(KeyHint::isVisible(sessions), visible) << sessions;
}
