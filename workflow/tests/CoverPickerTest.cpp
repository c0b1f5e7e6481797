#include "workflow/CoverPicker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvast {

namespace cover_picker_test {

FrameScore frame(double second, double sharpness, double brightness = 0.5, std::optional<float> aesthetics = {},
                 std::optional<double> motion = {})
{
    return FrameScore{second, aesthetics, sharpness, brightness, motion};
}

} // namespace cover_picker_test

using cover_picker_test::frame;

TEST(CoverPickerTest, TimecodeLabels)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double seconds;
        const char* label;
    } cases[] = {
        {-3, "0:00"},
        {0, "0:00"},
        {0.7, "0:00"},
        {5, "0:05"},
        {59.99, "0:59"},
        {60, "1:00"},
        {83.9, "1:23"},
        {7.9, "0:07"},
        {4500, "75:00"},
        {std::nan(""), "0:00"},
        {inf, "0:00"},
        {-inf, "0:00"},
        {1e20, "1666666666666666752:40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Timecode::label(c.seconds), QString::fromUtf8(c.label)) << c.seconds;
}

TEST(CoverPickerTest, SampleTimes)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double none : {0.0, -1.0, std::nan(""), inf, -inf})
        EXPECT_TRUE(CoverPicker::sampleTimes(none).isEmpty()) << none;

    EXPECT_EQ(CoverPicker::sampleTimes(0.5), QList<double>({0.25}));
    EXPECT_EQ(CoverPicker::sampleTimes(1.9), QList<double>({0.95}));

    const QList<double> ten = CoverPicker::sampleTimes(10.5);
    ASSERT_EQ(ten.size(), 10);
    EXPECT_DOUBLE_EQ(ten[0], 0.525);
    EXPECT_DOUBLE_EQ(ten[1], 1.575);
    EXPECT_DOUBLE_EQ(ten[9], 9.975);

    EXPECT_EQ(CoverPicker::sampleTimes(24.5).size(), 24);
    const QList<double> hundred = CoverPicker::sampleTimes(100);
    ASSERT_EQ(hundred.size(), CoverPicker::maxSamples);
    EXPECT_NEAR(hundred[0], 100.0 / 48, 1e-12);
    for (qsizetype i = 1; i < hundred.size(); ++i)
        EXPECT_NEAR(hundred[i] - hundred[i - 1], 100.0 / 24, 1e-9);
    EXPECT_EQ(CoverPicker::sampleTimes(1e300).size(), 24);
}

TEST(CoverPickerTest, NoFramesNoSuggestion)
{
    EXPECT_FALSE(CoverPicker::pick(QStringLiteral("a.mp4"), 10, {}));
}

TEST(CoverPickerTest, DarkClipsStillGetACover)
{
    const auto pick =
        CoverPicker::pick(QStringLiteral("nacht.mp4"), 9, {frame(1, 2, 0.01), frame(4, 8, 0.02), frame(7, 3, 0.05)});
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->clip, QStringLiteral("nacht.mp4"));
    EXPECT_EQ(pick->coverSecond, 4);
    EXPECT_EQ(pick->openingSecond, 1);
    EXPECT_EQ(pick->duration, 9);
}

TEST(CoverPickerTest, AestheticsWeighAgainstSharpness)
{
    // 0.3 × 0.5 + 0.7 = 0.85 loses against the sharpest frame without aesthetics (1.0).
    auto pick = CoverPicker::pick(QStringLiteral("c"), 30, {frame(2, 5, 0.5, 1.0f), frame(20, 10)});
    EXPECT_EQ(pick->coverSecond, 20);
    // Full sharpness and aesthetics 1.0 also score 1.0: the earlier second wins.
    pick = CoverPicker::pick(QStringLiteral("c"), 30, {frame(20, 10), frame(12, 10, 0.5, 1.0f)});
    EXPECT_EQ(pick->coverSecond, 12);
    // Dark frames are no candidates while a bright one exists.
    pick = CoverPicker::pick(QStringLiteral("c"), 30, {frame(2, 10, 0.01), frame(25, 1)});
    EXPECT_EQ(pick->coverSecond, 25);
}

TEST(CoverPickerTest, AllSharpnessZeroRanksByAesthetics)
{
    const auto pick =
        CoverPicker::pick(QStringLiteral("c"), 30,
                          {frame(1, 0), frame(5, 0, 0.5, -0.5f), frame(9, 0, 0.5, 0.2f), frame(14, 0, 0.5, 0.2f)});
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->coverSecond, 9);
    // A frame without aesthetics scores 0 and loses even against −0.5 (0.175).
    EXPECT_EQ(CoverPicker::pick(QStringLiteral("c"), 30, {frame(1, 0), frame(5, 0, 0.5, -0.5f)})->coverSecond, 5);
}

TEST(CoverPickerTest, OpeningWithAndWithoutMotion)
{
    // No motion values: the best cover frame within the first third.
    auto pick = CoverPicker::pick(QStringLiteral("c"), 30, {frame(2, 3), frame(6, 7), frame(9, 5), frame(20, 10)});
    EXPECT_EQ(pick->coverSecond, 20);
    EXPECT_EQ(pick->openingSecond, 6);

    // Motion lifts a softer frame: 0.5 × 1 + 0.5 × 0.3 = 0.65 against 0.5 × 0.1 + 0.5 × 0.7 = 0.4.
    pick = CoverPicker::pick(QStringLiteral("c"), 30,
                             {frame(2, 3, 0.5, {}, 10.0), frame(6, 7, 0.5, {}, 1.0), frame(20, 10, 0.5, {}, 0.0)});
    EXPECT_EQ(pick->openingSecond, 2);

    // The window ends at exactly a third of the duration.
    pick = CoverPicker::pick(QStringLiteral("c"), 30, {frame(10, 1), frame(10.5, 10)});
    EXPECT_EQ(pick->openingSecond, 10);
}

TEST(CoverPickerTest, NoBrightFrameInTheFirstThird)
{
    // A 9 s clip whose only bright frames lie after 3 s.
    const auto pick = CoverPicker::pick(
        QStringLiteral("c"), 9, {frame(0.5, 10, 0.01), frame(2, 10, 0.02), frame(5, 1), frame(4, 2), frame(8, 3)});
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->openingSecond, 4);
    EXPECT_EQ(pick->coverSecond, 8);
}

TEST(CoverPickerTest, NoteAndJson)
{
    const CoverSuggestion suggestion{QStringLiteral("2026/Alpen/DJI_0042.MP4"), 83.4, 12.9, 120};
    EXPECT_EQ(suggestion.note(), QStringLiteral("DJI_0042.MP4: Cover bei 1:23, erste Sekunde ab 0:12"));
    EXPECT_EQ((CoverSuggestion{QStringLiteral("clip.mov"), 0, 0, 1}).note(),
              QStringLiteral("clip.mov: Cover bei 0:00, erste Sekunde ab 0:00"));
    EXPECT_EQ((CoverSuggestion{QStringLiteral("a/b/"), 61, 1, 90}).note(),
              QStringLiteral("b: Cover bei 1:01, erste Sekunde ab 0:01"));

    const Json written = suggestion;
    EXPECT_EQ(written, Json::parse(R"({"clip":"2026/Alpen/DJI_0042.MP4","coverSecond":83.4,"openingSecond":12.9,
        "duration":120})"));
    EXPECT_EQ(written.get<CoverSuggestion>(), suggestion);
    for (const char* key : {"clip", "coverSecond", "openingSecond", "duration"}) {
        Json missing = written;
        missing.erase(key);
        EXPECT_ANY_THROW(missing.get<CoverSuggestion>()) << key;
    }
    Json wrongType = written;
    wrongType["duration"] = "zwei Minuten";
    EXPECT_ANY_THROW(wrongType.get<CoverSuggestion>());
    EXPECT_EQ(qHash(suggestion), qHash(written.get<CoverSuggestion>()));
    EXPECT_EQ(qHash(frame(1, 2, 0.5, 0.5f, 1.0)), qHash(frame(1, 2, 0.5, 0.5f, 1.0)));
}

} // namespace kelvast
