#include "workflow/RatingMerge.h"

#include <gtest/gtest.h>

namespace kelvast {

namespace rating_merge_test {

using Opt = std::optional<qint64>;
using Effective = RatingMerge::Effective;

} // namespace rating_merge_test

TEST(RatingMergeTest, EffectiveRatingTakesTheFirstUsableSource)
{
    using namespace rating_merge_test;
    const Opt none;
    const struct {
        Opt own, sidecar, camera;
        std::optional<Effective> expected;
    } cases[] = {
        {3, 5, 4, Effective{3, RatingSource::kelvast}},
        {none, 5, 4, Effective{5, RatingSource::sidecar}},
        {none, none, 4, Effective{4, RatingSource::camera}},
        {-1, 5, 4, Effective{-1, RatingSource::kelvast}},
        {0, 5, 4, std::nullopt}, // a cleared own rating hides the others
        {9, none, 2, Effective{2, RatingSource::camera}}, // unusable own rating
        {9, -1, 2, Effective{-1, RatingSource::sidecar}},
        {none, 0, 3, Effective{3, RatingSource::camera}}, // sidecar 0 is passed over
        {none, 6, none, std::nullopt},
        {none, none, -1, std::nullopt}, // the camera cannot reject
        {none, none, 0, std::nullopt},
        {none, none, 6, std::nullopt},
        {none, none, none, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RatingMerge::effective(c.own, c.sidecar, c.camera), c.expected)
            << c.own.value_or(99) << " " << c.sidecar.value_or(99) << " " << c.camera.value_or(99);
}

TEST(RatingMergeTest, SelectionRankAndCameraReadNeed)
{
    using namespace rating_merge_test;
    const struct {
        Opt rating;
        bool isProtected;
        qint64 rank;
    } ranks[] = {
        {-1, true, -1},           {std::nullopt, true, 4}, {2, true, 4},    {5, true, 5},
        {std::nullopt, false, 0}, {3, false, 3},           {-1, false, -1}, {0, true, 4},
    };
    for (const auto& c : ranks)
        EXPECT_EQ(RatingMerge::selectionRank(c.rating, c.isProtected), c.rank)
            << c.rating.value_or(99) << " " << c.isProtected;

    EXPECT_TRUE(RatingMerge::needsCameraRead(std::nullopt, std::nullopt));
    EXPECT_FALSE(RatingMerge::needsCameraRead(std::nullopt, 0)); // even though the merge would pass it over
    EXPECT_FALSE(RatingMerge::needsCameraRead(0, std::nullopt));
    EXPECT_FALSE(RatingMerge::needsCameraRead(9, std::nullopt));
}

TEST(RatingMergeTest, SourceIsStoredAsItsRawValueAndEffectiveRatingsHashByTheirFields)
{
    for (const RatingSource source : {RatingSource::kelvast, RatingSource::sidecar, RatingSource::camera}) {
        const Json stored = source;
        EXPECT_EQ(stored, Json(toString(source).toStdString()));
        EXPECT_EQ(stored.get<RatingSource>(), source);
        EXPECT_EQ(ratingSourceFromString(toString(source)), source);
    }
    EXPECT_EQ(Json(RatingSource::camera), Json("camera"));
    EXPECT_FALSE(ratingSourceFromString(QStringLiteral("Kelvast")));
    for (const char* broken : {R"("lightroom")", R"("")", "1", "null"})
        EXPECT_THROW(json::parse(QByteArray(broken)).get<RatingSource>(), DecodingError) << broken;

    const RatingMerge::Effective a{4, RatingSource::sidecar};
    EXPECT_EQ(RatingMerge::qHash(a, 7), RatingMerge::qHash(RatingMerge::Effective{4, RatingSource::sidecar}, 7));
    EXPECT_NE(a, (RatingMerge::Effective{4, RatingSource::camera}));
}

} // namespace kelvast
