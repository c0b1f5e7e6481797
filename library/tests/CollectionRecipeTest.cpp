#include "library/CollectionRecipe.h"

#include <gtest/gtest.h>

using namespace kelvast;
using Recipe = kelvast::CollectionRecipe;

TEST(CollectionRecipeTest, SentencesAndNames)
{
    const QHash<QString, QString> titles{{QStringLiteral("2026/Alpen"), QStringLiteral("Alpen")}};
    struct Case {
        Recipe recipe;
        const char* sentence;
        const char* name;
    };
    Recipe rawAlpen({Recipe::What::raw}, Recipe::Stars::atLeast4, {QStringLiteral("2026/Alpen")}, false, std::nullopt,
                    std::nullopt, {});
    Recipe unrated;
    unrated.stars = Recipe::Stars::unrated;
    Recipe stars4;
    stars4.stars = Recipe::Stars::atLeast4;
    Recipe neverPosted;
    neverPosted.posted = false;
    Recipe alpen;
    alpen.adventures = {QStringLiteral("2026/Alpen"), QStringLiteral("2025/Rom")};
    Recipe rawPosted({Recipe::What::raw}, Recipe::Stars::any, {}, true, std::nullopt, std::nullopt, {});
    Recipe both({Recipe::What::photos, Recipe::What::videos}, Recipe::Stars::any, {}, std::nullopt, std::nullopt,
                std::nullopt, {});
    Recipe many({Recipe::What::videos, Recipe::What::jpeg}, Recipe::Stars::any, {}, std::nullopt, true, false,
                {PixelSize::Orientation::square, PixelSize::Orientation::portrait});
    many.devices = {Device::sony, Device::apple, Device::canon};
    many.cameras = {QStringLiteral("X100V")};
    many.length = Recipe::Length::overMinute;
    const Case cases[] = {
        {Recipe{}, "Fotos und Videos von überall", "Alle Aufnahmen"},
        {rawAlpen, "RAW ab 4 Sternen aus Alpen, noch nie gepostet", "RAW ab 4 Sternen aus Alpen"},
        {unrated, "Fotos und Videos, noch unbewertet, von überall", "Fotos und Videos noch unbewertet"},
        {stars4, "Fotos und Videos ab 4 Sternen von überall", "Fotos und Videos ab 4 Sternen"},
        {neverPosted, "Fotos und Videos von überall, noch nie gepostet", "Aufnahmen noch nie gepostet"},
        {alpen, "Fotos und Videos aus 2025/Rom oder Alpen", "Aufnahmen aus 2025/Rom oder Alpen"},
        {rawPosted, "RAW von überall, schon gepostet", "RAW schon gepostet"},
        {both, "Fotos und Videos von überall", "Aufnahmen"},
        {many,
         "Videos oder JPEG von überall, nur einmal gesichert, nur Originale, im Hochformat oder Quadrat, "
         "von Canon oder Sony oder iPhone oder X100V, über 1:00",
         "Videos oder JPEG nur einmal gesichert"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.recipe.sentence(titles), QString::fromUtf8(c.sentence));
        EXPECT_EQ(c.recipe.suggestedName(titles), QString::fromUtf8(c.name));
    }
    const QList<RuleGroup> groups = many.groups();
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_EQ(
        groups[0].anyOf,
        (QList<CollectionRule>{CollectionRule::kind(MediaChoice::video), CollectionRule::fileType(FileType::jpeg)}));
    EXPECT_TRUE(both.groups().isEmpty());
}

TEST(CollectionRecipeTest, GroupsReadBack)
{
    Recipe many({Recipe::What::raw, Recipe::What::photos}, Recipe::Stars::five, {QStringLiteral("2026/Alpen")}, true,
                false, true, {PixelSize::Orientation::landscape});
    many.inTask = false;
    many.inOneDrive = true;
    many.devices = {Device::dji};
    many.cameras = {QStringLiteral("Mini 4 Pro")};
    many.capturedTo = QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC);
    many.length = Recipe::Length::upToStory;
    EXPECT_EQ(Recipe::fromGroups(many.groups()), many);
    Recipe both({Recipe::What::photos, Recipe::What::videos}, Recipe::Stars::any, {}, std::nullopt, std::nullopt,
                std::nullopt, {});
    EXPECT_EQ(Recipe::fromGroups(both.groups()), Recipe{});
    Recipe rejects;
    rejects.rejected = true;
    EXPECT_EQ(Recipe::fromGroups(rejects.groups()), rejects);
    EXPECT_EQ(Recipe::fromGroups({}), Recipe{});

    auto group = [](QList<CollectionRule> rules) { return RuleGroup(std::move(rules)); };
    const QList<QList<RuleGroup>> noRecipe{
        {group({CollectionRule::adventure(QStringLiteral("a"))}),
         group({CollectionRule::adventure(QStringLiteral("b"))})},
        {group({CollectionRule::rating(RatingCondition::atLeast(2))})},
        {group({CollectionRule::rating(RatingCondition::exactly(3))})},
        {group({CollectionRule::duration(std::nullopt, 30)})},
        {group({CollectionRule::kind(MediaChoice::photo), CollectionRule::camera(QStringLiteral("X"))})},
        {group({CollectionRule::stage(QStringLiteral("Auswahl"))})},
        {group({CollectionRule::posted(true), CollectionRule::posted(false)})},
        {group({CollectionRule::adventure(QString())})},
    };
    for (const auto& groups : noRecipe)
        EXPECT_FALSE(Recipe::fromGroups(groups));
    EXPECT_EQ(Recipe::fromGroups({group({CollectionRule::rating(RatingCondition::exactly(5))})})->stars,
              Recipe::Stars::five);
    const auto mixed = Recipe::fromGroups(
        {group({CollectionRule::device(Device::sony), CollectionRule::camera(QStringLiteral("A7"))}), RuleGroup{}});
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->devices, std::set<Device>{Device::sony});
    EXPECT_EQ(mixed->cameras, QSet<QString>{QStringLiteral("A7")});
}

TEST(CollectionRecipeTest, ToggleAndRawValues)
{
    Recipe r;
    r.toggle(&Recipe::posted, true);
    EXPECT_EQ(r.posted, true);
    r.toggle(&Recipe::posted, false);
    EXPECT_EQ(r.posted, false);
    r.toggle(&Recipe::posted, false);
    EXPECT_EQ(r.posted, std::nullopt);
    for (auto s : Recipe::allStars)
        EXPECT_EQ(recipeStarsFromString(toString(s)), s);
    for (auto w : Recipe::allWhats)
        EXPECT_EQ(recipeWhatFromString(toString(w)), w);
    for (auto l : Recipe::allLengths)
        EXPECT_EQ(recipeLengthFromString(toString(l)), l);
    EXPECT_FALSE(recipeStarsFromString(QStringLiteral("five ")));
    EXPECT_EQ(phrase(Recipe::Stars::any), std::nullopt);
    EXPECT_EQ(label(Recipe::Length::overMinute), QStringLiteral("über 1:00"));
}
