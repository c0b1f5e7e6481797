#include "workflow/RejectRules.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace kelvast {

namespace detail_rejectrulestest {

using R = RejectReason;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

/// A well exposed, sharp photo with plenty of contrast.
ImageStats clean()
{
    ImageStats stats;
    stats.meanLuminance = 0.5;
    stats.contrast = 0.2;
    stats.shadowClip = 0.01;
    stats.highlightClip = 0.0;
    stats.sharpness = 0.01;
    stats.edgeBalance = 0.8;
    return stats;
}

} // namespace detail_rejectrulestest

TEST(RejectRulesTest, ReasonsFollowTheLimits)
{
    using namespace detail_rejectrulestest;
    struct Case {
        const char* what;
        ImageStats stats;
        std::optional<float> score;
        std::optional<bool> utility;
        QList<RejectReason> expected;
    };
    auto with = [](auto change) {
        ImageStats stats = clean();
        change(stats);
        return stats;
    };
    const Case cases[] = {
        {"clean", clean(), std::nullopt, std::nullopt, {}},
        {"black frame, unsharp and with a misfire score",
         with([](ImageStats& s) { s.meanLuminance = 0.02, s.contrast = 0.01, s.sharpness = 0, s.shadowClip = 1; }),
         -0.9f,
         true,
         {R::lensCap}},
        {"lens cap at both limits",
         with([](ImageStats& s) { s.meanLuminance = 0.05, s.contrast = 0.04; }),
         std::nullopt,
         std::nullopt,
         {R::lensCap}},
        {"mean just above the lens-cap limit",
         with([](ImageStats& s) { s.meanLuminance = 0.050001, s.contrast = 0.04; }),
         std::nullopt,
         std::nullopt,
         {}},
        {"highlight clip at the limit",
         with([](ImageStats& s) { s.highlightClip = 0.45; }),
         std::nullopt,
         std::nullopt,
         {R::overexposed}},
        {"highlight clip below the limit",
         with([](ImageStats& s) { s.highlightClip = 0.449; }),
         std::nullopt,
         std::nullopt,
         {}},
        {"bright without clipped highlights",
         with([](ImageStats& s) { s.meanLuminance = 0.92; }),
         std::nullopt,
         std::nullopt,
         {R::overexposed}},
        {"dark with crushed shadows",
         with([](ImageStats& s) { s.shadowClip = 0.7, s.meanLuminance = 0.1, s.highlightClip = 0.01; }),
         std::nullopt,
         std::nullopt,
         {R::underexposed}},
        {"dark but with highlights",
         with([](ImageStats& s) { s.shadowClip = 0.8, s.meanLuminance = 0.08, s.highlightClip = 0.02; }),
         std::nullopt,
         std::nullopt,
         {}},
        {"overexposed and flat: no emptiness, no sharpness test",
         with([](ImageStats& s) { s.highlightClip = 0.6, s.contrast = 0.02, s.sharpness = 0; }),
         std::nullopt,
         std::nullopt,
         {R::overexposed}},
        {"otherwise clean and flat",
         with([](ImageStats& s) { s.contrast = 0.03; }),
         std::nullopt,
         std::nullopt,
         {R::nearlyEmpty}},
        {"overexposed and shaken",
         with([](ImageStats& s) { s.highlightClip = 0.6, s.sharpness = 0.0001, s.edgeBalance = 0.3; }),
         std::nullopt,
         std::nullopt,
         {R::overexposed, R::shaken}},
        {"overexposed and blurry",
         with([](ImageStats& s) { s.highlightClip = 0.6, s.sharpness = 0.0001, s.edgeBalance = 0.6; }),
         std::nullopt,
         std::nullopt,
         {R::overexposed, R::blurry}},
        {"underexposed and shaken",
         with([](ImageStats& s) {
             s.shadowClip = 0.9, s.meanLuminance = 0.06, s.highlightClip = 0, s.sharpness = 0, s.edgeBalance = 0.45;
         }),
         std::nullopt,
         std::nullopt,
         {R::underexposed, R::shaken}},
        {"sharpness at the base limit is sharp",
         with([](ImageStats& s) { s.sharpness = 0.0006; }),
         std::nullopt,
         std::nullopt,
         {}},
        {"sharpness 0.001 without score",
         with([](ImageStats& s) { s.sharpness = 0.001; }),
         std::nullopt,
         std::nullopt,
         {}},
        {"sharpness 0.001 of a utility image",
         with([](ImageStats& s) { s.sharpness = 0.001; }),
         std::nullopt,
         true,
         {R::blurry}},
        {"a good score suppresses sharpness", with([](ImageStats& s) { s.sharpness = 0; }), 0.3f, std::nullopt, {}},
        {"a good score at the limit suppresses emptiness",
         with([](ImageStats& s) { s.contrast = 0.01; }),
         0.25f,
         std::nullopt,
         {}},
        {"a good score leaves exposure",
         with([](ImageStats& s) { s.highlightClip = 0.5, s.sharpness = 0; }),
         0.9f,
         std::nullopt,
         {R::overexposed}},
        {"a weak score doubles the limit",
         with([](ImageStats& s) { s.sharpness = 0.001; }),
         -0.6f,
         std::nullopt,
         {R::blurry}},
        {"a middling score keeps the base limit",
         with([](ImageStats& s) { s.sharpness = 0.001; }),
         0.0f,
         std::nullopt,
         {}},
        {"a middling score on a utility image",
         with([](ImageStats& s) { s.sharpness = 0.001; }),
         0.0f,
         true,
         {R::blurry}},
        {"misfire at the limit", clean(), -0.7f, std::nullopt, {R::misfire}},
        {"score just above the misfire limit", clean(), -0.69f, std::nullopt, {}},
        {"blurry beats misfire", with([](ImageStats& s) { s.sharpness = 0.0001; }), -0.9f, std::nullopt, {R::blurry}},
        {"exposure beats misfire",
         with([](ImageStats& s) { s.meanLuminance = 0.95; }),
         -0.9f,
         std::nullopt,
         {R::overexposed}},
        {"NaN statistics find nothing", ImageStats{nan, nan, nan, nan, nan, nan}, std::nullopt, std::nullopt, {}},
        {"NaN contrast with a dark mean is no lens cap",
         with([](ImageStats& s) { s.meanLuminance = 0.01, s.contrast = nan; }),
         std::nullopt,
         std::nullopt,
         {}},
        {"NaN sharpness is not unsharp",
         with([](ImageStats& s) { s.sharpness = nan; }),
         std::nullopt,
         std::nullopt,
         {}},
        {"a NaN score runs the tests",
         with([](ImageStats& s) { s.sharpness = 0.0001; }),
         std::numeric_limits<float>::quiet_NaN(),
         std::nullopt,
         {R::blurry}},
        {"a NaN score keeps the base limit and is no misfire",
         with([](ImageStats& s) { s.sharpness = 0.001; }),
         std::numeric_limits<float>::quiet_NaN(),
         std::nullopt,
         {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RejectRules::reasons(RejectInput{c.stats, c.score, c.utility}), c.expected) << c.what;
}

TEST(RejectRulesTest, OtherThresholdsAreHonoured)
{
    RejectThresholds strict;
    strict.blurMaxSharpness = 0.02;
    EXPECT_EQ(RejectRules::reasons(RejectInput{detail_rejectrulestest::clean(), {}, {}}, strict),
              QList<RejectReason>{RejectReason::blurry});
    EXPECT_EQ(RejectThresholds(), RejectThresholds());
    EXPECT_NE(strict, RejectThresholds());
}

TEST(RejectRulesTest, ReasonsHaveTheirNamesAndLabels)
{
    const struct {
        RejectReason reason;
        const char* name;
        const char* label;
    } cases[] = {
        {RejectReason::lensCap, "lensCap", "Objektivdeckel"},
        {RejectReason::overexposed, "overexposed", "überbelichtet"},
        {RejectReason::underexposed, "underexposed", "unterbelichtet"},
        {RejectReason::nearlyEmpty, "nearlyEmpty", "fast leer"},
        {RejectReason::shaken, "shaken", "verwackelt"},
        {RejectReason::blurry, "blurry", "unscharf"},
        {RejectReason::misfire, "misfire", "Fehlauslöser"},
    };
    ASSERT_EQ(std::size(cases), allRejectReasons.size());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(allRejectReasons[i], cases[i].reason);
        EXPECT_EQ(toString(cases[i].reason), QString::fromUtf8(cases[i].name));
        EXPECT_EQ(label(cases[i].reason), QString::fromUtf8(cases[i].label));
        EXPECT_EQ(rejectReasonFromString(QString::fromUtf8(cases[i].name)), cases[i].reason);
    }
    EXPECT_EQ(rejectReasonFromString(QStringLiteral("LensCap")), std::nullopt);
    EXPECT_EQ(rejectReasonFromString(QStringLiteral("Objektivdeckel")), std::nullopt);
}

TEST(RejectRulesTest, SuggestionLabelAndJsonRoundTrip)
{
    const RejectSuggestion suggestion{QStringLiteral("2026/A/b.jpg"),
                                      {RejectReason::underexposed, RejectReason::shaken}};
    EXPECT_EQ(suggestion.label(), QStringLiteral("unterbelichtet, verwackelt"));
    EXPECT_EQ(suggestion.id(), suggestion.path);

    const Json encoded = suggestion;
    EXPECT_EQ(json::compact(encoded), QByteArray(R"({"path":"2026/A/b.jpg","reasons":["underexposed","shaken"]})"));
    EXPECT_EQ(encoded.get<RejectSuggestion>(), suggestion);
    EXPECT_EQ(qHash(suggestion), qHash(encoded.get<RejectSuggestion>()));

    for (const char* bad : {R"({"path":"a.jpg","reasons":["lensCap","dusty"]})", R"({"path":"a.jpg"})",
                            R"({"reasons":[]})", R"({"path":"a.jpg","reasons":"lensCap"})"})
        EXPECT_THROW(json::parse(bad).get<RejectSuggestion>(), DecodingError) << bad;
}

TEST(RejectRulesTest, SuggestionsLeaveOutRatedKeptAndClean)
{
    const QHash<QString, QList<RejectReason>> found{
        {QStringLiteral("rated0.jpg"), {RejectReason::blurry}},
        {QStringLiteral("rejected.jpg"), {RejectReason::blurry}},
        {QStringLiteral("kept.jpg"), {RejectReason::lensCap}},
        {QStringLiteral("clean.jpg"), {}},
        {QStringLiteral("shown.jpg"), {RejectReason::shaken}},
    };
    const QHash<QString, qint64> ratings{{QStringLiteral("rated0.jpg"), 0}, {QStringLiteral("rejected.jpg"), -1}};
    const auto result = RejectRules::suggestions(found, ratings, {QStringLiteral("kept.jpg")});
    EXPECT_EQ(result, (QList<RejectSuggestion>{{QStringLiteral("shown.jpg"), {RejectReason::shaken}}}));
}

TEST(RejectRulesTest, SuggestionsAreOrderedByFirstReasonThenPath)
{
    // A fixed example first, then the order as a property of random findings.
    const QHash<QString, QList<RejectReason>> example{
        {QStringLiteral("2026/A/a.jpg"), {RejectReason::blurry}},
        {QStringLiteral("2026/A/z.jpg"), {RejectReason::overexposed, RejectReason::blurry}},
        {QStringLiteral("2026/A/c.jpg"), {RejectReason::misfire}},
        {QStringLiteral("2026/A/b.jpg"), {RejectReason::misfire}},
        // "é" decomposed sorts as the composed letter after "z".
        {QStringLiteral("2026/A/e\u0301.jpg"), {RejectReason::overexposed}},
    };
    QStringList paths;
    for (const RejectSuggestion& s : RejectRules::suggestions(example, {}, {}))
        paths.append(s.path);
    EXPECT_EQ(
        paths,
        (QStringList{QStringLiteral("2026/A/z.jpg"), QStringLiteral("2026/A/e\u0301.jpg"),
                     QStringLiteral("2026/A/a.jpg"), QStringLiteral("2026/A/b.jpg"), QStringLiteral("2026/A/c.jpg")}));

    std::mt19937 random(62);
    for (int round = 0; round < 20; ++round) {
        QHash<QString, QList<RejectReason>> found;
        for (int i = 0; i < 40; ++i) {
            QList<RejectReason> reasons;
            for (RejectReason reason : allRejectReasons)
                if (random() % 4 == 0)
                    reasons.append(reason);
            found.insert(QStringLiteral("p%1.jpg").arg(random() % 1000), reasons);
        }
        const auto result = RejectRules::suggestions(found, {}, {});
        qsizetype expected = 0;
        for (const auto& reasons : found)
            expected += reasons.isEmpty() ? 0 : 1;
        ASSERT_EQ(result.size(), expected);
        for (qsizetype i = 1; i < result.size(); ++i) {
            const RejectSuggestion& a = result[i - 1];
            const RejectSuggestion& b = result[i];
            EXPECT_EQ(a.reasons, found.value(a.path));
            EXPECT_TRUE(int(a.reasons.first()) < int(b.reasons.first())
                        || (a.reasons.first() == b.reasons.first() && a.path < b.path))
                << a.path.toStdString() << " before " << b.path.toStdString();
        }
    }
}

} // namespace kelvast
