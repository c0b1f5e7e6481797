#include "workflow/SafeZoneProfile.h"
#include "workflow/PlatformFormat.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace kelvast {

namespace safe_zone_test {

using Edge = BlockedZone::Edge;

QList<Edge> edges(const QList<SafeZoneConflict>& conflicts)
{
    QList<Edge> result;
    for (const SafeZoneConflict& c : conflicts)
        result.append(c.edge);
    return result;
}

} // namespace safe_zone_test

using namespace safe_zone_test;

TEST(SafeZoneProfileTest, BuiltInProfiles)
{
    const QList<SafeZoneProfile>& all = SafeZoneProfile::all();
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], SafeZoneProfile::instagramReels());
    EXPECT_EQ(all[1], SafeZoneProfile::instagramStory());
    EXPECT_EQ(all[2], SafeZoneProfile::tiktok());

    const SafeZoneProfile& reels = SafeZoneProfile::instagramReels();
    EXPECT_EQ(reels.id, QStringLiteral("instagram-reels"));
    EXPECT_EQ(reels.name, QStringLiteral("Instagram Reels"));
    EXPECT_EQ(reels.format, QStringLiteral("9:16"));
    EXPECT_EQ(reels.source, PlatformFormat::instagramReels().source);
    EXPECT_TRUE(reels.isOfficial());
    EXPECT_EQ(reels.zones,
              QList<BlockedZone>({{Edge::top, {0, 0, 1, 0.14}},
                                  {Edge::right, {0.94, 0.14, 0.06, 0.51}},
                                  {Edge::bottom, {0, 0.65, 1, 0.35}},
                                  {Edge::left, {0, 0.14, 0.06, 0.51}}}));
    const SafeZoneProfile& story = SafeZoneProfile::instagramStory();
    EXPECT_EQ(story.name, QStringLiteral("Instagram Story"));
    EXPECT_EQ(story.source, PlatformFormat::instagramStory().source);
    EXPECT_EQ(story.zones, reels.zones);

    const SafeZoneProfile& tiktok = SafeZoneProfile::tiktok();
    EXPECT_EQ(tiktok.name, QStringLiteral("TikTok"));
    EXPECT_FALSE(tiktok.source);
    EXPECT_FALSE(tiktok.isOfficial());
    EXPECT_EQ(tiktok.zones,
              QList<BlockedZone>({{Edge::top, {0, 0, 1, 0.08}},
                                  {Edge::right, {0.86, 0.32, 0.14, 0.44}},
                                  {Edge::bottom, {0, 0.76, 1, 0.24}}}));
    EXPECT_DOUBLE_EQ(SafeZoneProfile::warnCoverage, 0.15);

    // No two zones of a profile overlap.
    for (const SafeZoneProfile& profile : all)
        for (qsizetype i = 0; i < profile.zones.size(); ++i)
            for (qsizetype k = i + 1; k < profile.zones.size(); ++k)
                EXPECT_FALSE(profile.zones[i].rect.intersection(profile.zones[k].rect)) << profile.id.toStdString();
}

TEST(SafeZoneProfileTest, LabelsAndMessages)
{
    const struct {
        Edge edge;
        const char* raw;
        const char* label;
        const char* message;
    } cases[] = {
        {Edge::top, "top", "Profil und Kopfzeile", "Motiv liegt unter der Kopfzeile"},
        {Edge::right, "right", "Like, Kommentar, Teilen", "Motiv liegt unter den Knöpfen"},
        {Edge::bottom, "bottom", "Caption und Ton", "Motiv liegt unter der Caption"},
        {Edge::left, "left", "Rand", "Motiv liegt am Rand"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toString(c.edge), QString::fromUtf8(c.raw));
        EXPECT_EQ(blockedZoneEdgeFromString(QString::fromUtf8(c.raw)), c.edge);
        EXPECT_EQ((BlockedZone{c.edge, {}}).label(), QString::fromUtf8(c.label));
        EXPECT_EQ((SafeZoneConflict{c.edge, 0.5}).message(), QString::fromUtf8(c.message));
    }
    EXPECT_FALSE(blockedZoneEdgeFromString(QStringLiteral("Top")));
}

TEST(SafeZoneProfileTest, ProfileByExactId)
{
    EXPECT_EQ(SafeZoneProfile::profile(QStringLiteral("instagram-story")), SafeZoneProfile::instagramStory());
    EXPECT_EQ(SafeZoneProfile::profile(QStringLiteral("tiktok")), SafeZoneProfile::tiktok());
    for (const char* other : {"instagram-story ", "INSTAGRAM-STORY", "", "youtube-shorts"})
        EXPECT_FALSE(SafeZoneProfile::profile(QString::fromUtf8(other))) << other;
}

TEST(SafeZoneProfileTest, ConflictsOfWorkedSubjects)
{
    const SafeZoneProfile& reels = SafeZoneProfile::instagramReels();

    const UnitRect underHeader{0.3, 0.05, 0.4, 0.2};
    const auto header = reels.conflicts(underHeader, SafeZoneProfile::warnCoverage);
    ASSERT_EQ(header.size(), 1);
    EXPECT_EQ(header[0].edge, Edge::top);
    EXPECT_NEAR(header[0].coverage, 0.45, 1e-12);
    EXPECT_FALSE(reels.isFree(underHeader));

    const UnitRect middle{0.2, 0.2, 0.6, 0.4};
    EXPECT_TRUE(reels.conflicts(middle, 0).isEmpty());
    EXPECT_TRUE(reels.isFree(middle));

    const UnitRect fifthInBottom{0.3, 0.57, 0.4, 0.1};
    const auto bottom = reels.conflicts(fifthInBottom, 0.15);
    ASSERT_EQ(bottom.size(), 1);
    EXPECT_EQ(bottom[0].edge, Edge::bottom);
    EXPECT_NEAR(bottom[0].coverage, 0.2, 1e-12);
    EXPECT_TRUE(reels.conflicts(fifthInBottom, 0.25).isEmpty());

    // Exactly the threshold counts.
    const auto atThreshold = reels.conflicts(fifthInBottom, bottom[0].coverage);
    EXPECT_EQ(atThreshold.size(), 1);
}

TEST(SafeZoneProfileTest, NoAreaOrNoOverlapGivesNoConflict)
{
    const SafeZoneProfile& reels = SafeZoneProfile::instagramReels();
    // Touching the top zone along its lower edge only.
    EXPECT_TRUE(reels.conflicts(UnitRect{0.3, 0.14, 0.4, 0.2}, 0).isEmpty());
    // Touching the right zone along its left edge only.
    EXPECT_TRUE(reels.conflicts(UnitRect{0.5, 0.3, 0.44, 0.2}, 0).isEmpty());
    for (const UnitRect& flat : {UnitRect{0.3, 0.0, 0.0, 0.5}, UnitRect{0.3, 0.0, 0.5, 0.0},
                                 UnitRect{0.3, 0.1, -0.2, 0.5}, UnitRect{0.3, 0.1, qQNaN(), 0.5}}) {
        EXPECT_TRUE(reels.conflicts(flat, 0).isEmpty());
        EXPECT_TRUE(reels.isFree(flat));
    }
}

TEST(SafeZoneProfileTest, LargestCoverageFirstTiesInZoneOrder)
{
    const SafeZoneProfile& reels = SafeZoneProfile::instagramReels();
    // The whole picture: top 0.14, right and left about 0.0306, bottom 0.35.
    const auto whole = reels.conflicts(UnitRect::full, 0);
    EXPECT_EQ(edges(whole), QList<Edge>({Edge::bottom, Edge::top, Edge::right, Edge::left}));

    // A strip between the top and bottom zones reaches into both side zones.
    const auto sides = reels.conflicts(UnitRect{0.0, 0.3, 1.0, 0.1}, 0.05);
    EXPECT_EQ(edges(sides), QList<Edge>({Edge::right, Edge::left}));

    // An exact tie keeps the profile's zone order, not the order of the edges.
    const SafeZoneProfile mirrored{QStringLiteral("x"),
                                   QStringLiteral("X"),
                                   QStringLiteral("9:16"),
                                   {{Edge::left, {0, 0, 0.5, 1}}, {Edge::top, {0.5, 0, 0.5, 1}}},
                                   std::nullopt};
    EXPECT_EQ(edges(mirrored.conflicts(UnitRect::full, 0)), QList<Edge>({Edge::left, Edge::top}));
}

TEST(SafeZoneProfileTest, CoveragesLieInUnitRangeAndAreSorted)
{
    QRandomGenerator random(23);
    for (int run = 0; run < 2000; ++run) {
        const UnitRect subject{random.generateDouble() * 1.2 - 0.1, random.generateDouble() * 1.2 - 0.1,
                               random.generateDouble() * 0.8, random.generateDouble() * 0.8};
        for (const SafeZoneProfile& profile : SafeZoneProfile::all()) {
            const auto conflicts = profile.conflicts(subject, 0);
            for (qsizetype i = 0; i < conflicts.size(); ++i) {
                EXPECT_GT(conflicts[i].coverage, 0);
                EXPECT_LE(conflicts[i].coverage, 1 + 1e-12);
                if (i > 0) {
                    EXPECT_GE(conflicts[i - 1].coverage, conflicts[i].coverage);
                }
            }
        }
    }
}

TEST(SafeZoneProfileTest, JsonForms)
{
    const Json zone = BlockedZone{Edge::right, {0.94, 0.14, 0.06, 0.51}};
    EXPECT_EQ(zone, Json::parse(R"({"edge":"right","rect":{"x":0.94,"y":0.14,"width":0.06,"height":0.51}})"));
    EXPECT_THROW(Json::parse(R"({"edge":"middle","rect":{"x":0,"y":0,"width":1,"height":1}})").get<BlockedZone>(),
                 DecodingError);
    EXPECT_ANY_THROW(Json::parse(R"({"edge":"top"})").get<BlockedZone>());

    for (const SafeZoneProfile& profile : SafeZoneProfile::all())
        EXPECT_EQ(Json(profile).get<SafeZoneProfile>(), profile);
    EXPECT_FALSE(Json(SafeZoneProfile::tiktok()).contains("source"));
    Json nullSource = SafeZoneProfile::tiktok();
    nullSource["source"] = nullptr;
    EXPECT_EQ(nullSource.get<SafeZoneProfile>(), SafeZoneProfile::tiktok());
    Json noZones = SafeZoneProfile::tiktok();
    noZones.erase("zones");
    EXPECT_ANY_THROW(noZones.get<SafeZoneProfile>());
    EXPECT_EQ(qHash(SafeZoneProfile::tiktok()), qHash(*SafeZoneProfile::profile(QStringLiteral("tiktok"))));
}

} // namespace kelvast
