/*
 * Pins the fixed tables behind the platform functions and the way an assignment derives its result
 * aspect from them. Each test walks a local table of expected values and compares the library's
 * answer row by row. The first table follows the order of allPlatforms, so it checks that order
 * too. The later tables sample platform and format pairs, first through formatRule and then
 * through Assignment::resultAspect, which combines the same rules with an optional platform.
 */
#include "tasks/Platform.h"
#include "tasks/Assignment.h"

#include "TasksTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast::tasks {

TEST(Platform, LabelsMarksFamiliesAndLogos)
{
    using P = Platform;
    using Fam = PlatformFamily;
    // The rows are matched to allPlatforms by index, so a new platform needs its row at the same
    // position here, not just anywhere in the table.
    const struct {
        P platform;
        const char* label;
        const char* mark;
        Fam family;
        const char* logo;
    } cases[] = {
        {P::instagram, "Instagram", "IG", Fam::social, "PlatformInstagram"},
        {P::tiktok, "TikTok", "TT", Fam::social, nullptr},
        {P::youtube, "YouTube", "YT", Fam::video, "PlatformYouTube"},
        {P::facebook, "Facebook", "FB", Fam::social, "PlatformFacebook"},
        {P::linkedin, "LinkedIn", "LI", Fam::social, nullptr},
        {P::pinterest, "Pinterest", "PI", Fam::social, nullptr},
        {P::x, "X", "X", Fam::social, "PlatformX"},
        {P::threads, "Threads", "TH", Fam::social, "PlatformThreads"},
        {P::snapchat, "Snapchat", "SC", Fam::social, nullptr},
        {P::vimeo, "Vimeo", "VI", Fam::video, "PlatformVimeo"},
        {P::spotify, "Spotify", "SP", Fam::podcast, "PlatformSpotify"},
        {P::applePodcasts, "Apple Podcasts", "AP", Fam::podcast, "PlatformApplePodcasts"},
        {P::unsplash, "Unsplash", "UN", Fam::stock, "PlatformUnsplash"},
        {P::adobeStock, "Adobe Stock", "AS", Fam::stock, nullptr},
        {P::shutterstock, "Shutterstock", "SS", Fam::stock, nullptr},
        {P::client, "Kunde", "KD", Fam::other, nullptr},
        {P::custom, "Eigene", "\u2022", Fam::other, nullptr},
    };
    // Must be fatal: the loop indexes allPlatforms with the table's length, and a shorter list
    // would be read past its end.
    ASSERT_EQ(std::size(cases), allPlatforms.size());
    int withoutLogo = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(allPlatforms[i], c.platform);
        EXPECT_EQ(label(c.platform), QString::fromUtf8(c.label));
        // The marks are decoded as UTF-8 because the bullet of the custom platform is three bytes
        // in the source string but a single QChar in the result.
        EXPECT_EQ(mark(c.platform), QString::fromUtf8(c.mark));
        EXPECT_EQ(family(c.platform), c.family);
        // A null logo stands for an empty optional, which is different from an optional holding an
        // empty string.
        EXPECT_EQ(logoAsset(c.platform),
                  c.logo ? std::optional<QString>(QString::fromLatin1(c.logo)) : std::optional<QString>());
        withoutLogo += c.logo == nullptr;
    }
    // Counts the null logos in the table above, so adding or removing a logo there means changing
    // this number as well.
    EXPECT_EQ(withoutLogo, 8);
    EXPECT_EQ(mark(Platform::custom).size(), 1);

    // Both arrays are read by position in allPlatformFamilies, so they need one entry per family
    // in exactly that order.
    const char* familyLabels[] = {"Social Media", "Video", "Podcast", "Stock", "Sonstiges"};
    const char* familyNames[] = {"social", "video", "podcast", "stock", "other"};
    for (size_t i = 0; i < allPlatformFamilies.size(); ++i) {
        EXPECT_EQ(label(allPlatformFamilies[i]), QString::fromLatin1(familyLabels[i]));
        EXPECT_EQ(platformFamilyFromString(QLatin1String(familyNames[i])), allPlatformFamilies[i]);
    }
    // The lookup is case-sensitive: "social" is found, "Social" gives no family.
    EXPECT_FALSE(platformFamilyFromString(QStringLiteral("Social")));
    // Families can be compared with less-than, and social sorts before other.
    EXPECT_LT(PlatformFamily::social, PlatformFamily::other);
}

TEST(Platform, SpecForAFormat)
{
    using P = Platform;
    using F = AssignmentFormat;
    // An empty maxSeconds means no limit. The same format can differ by platform: a reel is 9:16
    // with 180 seconds on Instagram, but 16:9 with 140 seconds on X.
    const struct {
        P platform;
        F format;
        const char* aspect;
        std::optional<qint64> maxSeconds;
    } cases[] = {
        {P::instagram, F::reel, "9:16", 180},
        {P::snapchat, F::reel, "9:16", 60},
        {P::x, F::reel, "16:9", 140},
        {P::pinterest, F::reel, "9:16", 900},
        {P::facebook, F::carousel, "1:1", std::nullopt},
        {P::tiktok, F::carousel, "9:16", std::nullopt},
        {P::youtube, F::podcast, "16:9", std::nullopt},
        // A listed entry wins even without an aspect.
        {P::spotify, F::podcast, nullptr, std::nullopt},
        // Unlisted formats fall back to the format's own aspect, no limit.
        {P::vimeo, F::photo, "4:5", std::nullopt},
        {P::client, F::reel, "9:16", std::nullopt},
        {P::instagram, F::youtube, "16:9", std::nullopt},
        {P::unsplash, F::delivery, nullptr, std::nullopt},
        {P::custom, F::story, "9:16", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.platform).toStdString() + " " + toString(c.format).toStdString());
        const std::optional<QString> aspect =
            c.aspect ? std::optional<QString>(QString::fromLatin1(c.aspect)) : std::nullopt;
        // The parentheses around FormatRule{...} are needed: the preprocessor does not treat
        // braces as grouping, so the commas inside would split the macro's arguments.
        EXPECT_EQ(formatRule(c.platform, c.format), (FormatRule{c.format, aspect, c.maxSeconds}));
    }
    // The first entry of a format decides; custom takes every format once.
    for (AssignmentFormat format : allAssignmentFormats)
        EXPECT_EQ(formatRule(Platform::custom, format), (FormatRule{format, aspect(format), std::nullopt}));
    // Although custom accepts every format, it is kept out of the suggestions, so a suggestion
    // list cannot be built just by asking which platforms take the format.
    EXPECT_TRUE(suggestedPlatforms(AssignmentFormat::photo).size() > 0
                && !suggestedPlatforms(AssignmentFormat::photo).contains(Platform::custom));
    // The two rules differ only in their limit, so this fails if the hash leaves maxSeconds out.
    EXPECT_NE(qHash(FormatRule{F::reel, QStringLiteral("9:16"), 180}),
              qHash(FormatRule{F::reel, QStringLiteral("9:16"), 60}));
}

// The platform's rule decides first and the format's own aspect is the fallback. A carousel is 1:1
// on Facebook but 4:5 without a platform, and a YouTube video on Instagram, which does not list
// that format, still gets 16:9.
TEST(Assignment, ResultAspect)
{
    using P = Platform;
    using F = AssignmentFormat;
    // A null expected value means no aspect at all. A podcast has none without a platform and none
    // on Spotify, whose listed rule is empty, while YouTube gives it 16:9.
    const struct {
        F format;
        std::optional<P> platform;
        const char* expected;
    } cases[] = {
        {F::youtube, P::instagram, "16:9"}, {F::podcast, P::youtube, "16:9"},     {F::podcast, std::nullopt, nullptr},
        {F::carousel, P::facebook, "1:1"},  {F::carousel, std::nullopt, "4:5"},   {F::podcast, P::spotify, nullptr},
        {F::photo, P::pinterest, "2:3"},    {F::delivery, std::nullopt, nullptr}, {F::reel, P::x, "16:9"},
    };
    for (const auto& c : cases) {
        Assignment a(QUuid::createUuid(), QStringLiteral("A"), c.format, testing::utc(2026, 1, 1));
        a.platform = c.platform;
        EXPECT_EQ(a.resultAspect(),
                  c.expected ? std::optional<QString>(QString::fromLatin1(c.expected)) : std::optional<QString>())
            << toString(c.format).toStdString();
    }
}

} // namespace kelvast::tasks
