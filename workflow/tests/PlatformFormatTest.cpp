#include "workflow/PlatformFormat.h"

#include <gtest/gtest.h>

namespace kelvast {

namespace platform_format_test {

QStringList ids(const QList<PlatformFormat>& formats)
{
    QStringList result;
    for (const PlatformFormat& format : formats)
        result.append(format.id);
    return result;
}

} // namespace platform_format_test

using platform_format_test::ids;

TEST(PlatformFormatTest, CatalogueInOrder)
{
    EXPECT_EQ(ids(PlatformFormat::all()),
              QStringList({"instagram-feed", "instagram-story", "instagram-reels", "facebook-feed", "youtube-video",
                           "youtube-shorts", "youtube-thumbnail", "tiktok", "pinterest", "linkedin-feed"}));
    const PlatformFormat& feed = PlatformFormat::instagramFeed();
    EXPECT_EQ(feed.platform, QStringLiteral("Instagram"));
    EXPECT_EQ(feed.name, QStringLiteral("Feed"));
    EXPECT_EQ(feed.format, QStringLiteral("4:5"));
    EXPECT_EQ(feed.alternatives, QStringList({"1:1", "1.91:1"}));
    EXPECT_EQ(feed.width, 1440);
    EXPECT_EQ(feed.height, 1800);
    EXPECT_EQ(feed.note, QStringLiteral("Alles zwischen 4:5 und 1,91:1 geht, 4:5 ist empfohlen."));
    EXPECT_EQ(
        PlatformFormat::linkedInFeed().note,
        QStringLiteral("1:1 mit 1.200 × 1.200 für Desktop und Mobil, 4:5 (720 × 900) und 2:3 (600 × 900) nur mobil."));
    for (const PlatformFormat& format : PlatformFormat::all()) {
        EXPECT_TRUE(format.note && !format.note->isEmpty()) << format.id.toStdString();
        EXPECT_TRUE(format.source.startsWith(QLatin1String("https://"))) << format.id.toStdString();
    }
}

TEST(PlatformFormatTest, ShortsNoteNamesTheThumbnailPageWithoutScheme)
{
    const QString link = PlatformFormat::youtubeThumbnail().source;
    ASSERT_TRUE(link.startsWith(QLatin1String("https://")));
    EXPECT_EQ(PlatformFormat::youtubeShorts().note,
              QStringLiteral("Hochkant, bis 1080p und 3 Minuten; Thumbnail 9:16 (") + link.mid(8)
                  + QStringLiteral(")."));
    EXPECT_EQ(
        PlatformFormat::youtubeShorts().note,
        QStringLiteral("Hochkant, bis 1080p und 3 Minuten; Thumbnail 9:16 (support.google.com/youtube/answer/72431)."));
}

TEST(PlatformFormatTest, PlatformsForEveryRatio)
{
    const struct {
        const char* ratio;
        QStringList expected;
    } cases[] = {
        {"1:1", {"instagram-feed", "tiktok", "linkedin-feed"}},
        {"9:16", {"instagram-story", "instagram-reels", "youtube-shorts", "tiktok"}},
        {"4:5", {"instagram-feed", "facebook-feed", "linkedin-feed"}},
        {"16:9", {"youtube-video", "youtube-thumbnail", "tiktok"}},
        {"2:3", {"pinterest", "linkedin-feed"}},
        {"1.91:1", {"instagram-feed", "linkedin-feed"}},
        {"3:2", {}},
        {"", {}},
        {"9:16 ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(PlatformFormat::platforms(QString::fromUtf8(c.ratio))), c.expected) << c.ratio;
}

TEST(PlatformFormatTest, TitleAndPixels)
{
    EXPECT_EQ(PlatformFormat::instagramFeed().title(), QStringLiteral("Instagram Feed"));
    EXPECT_EQ(PlatformFormat::linkedInFeed().title(), QStringLiteral("LinkedIn Bild"));
    EXPECT_EQ(PlatformFormat::instagramFeed().pixels(), QStringLiteral("1.440 \u00D7 1.800"));
    EXPECT_EQ(PlatformFormat::linkedInFeed().pixels(), QStringLiteral("1.200 × 628"));
    EXPECT_EQ(PlatformFormat::youtubeThumbnail().pixels(), QStringLiteral("3.840 × 2.160"));
    EXPECT_FALSE(PlatformFormat::youtubeShorts().pixels());
    EXPECT_FALSE(PlatformFormat::tiktok().pixels());
    PlatformFormat halfKnown = PlatformFormat::pinterest();
    halfKnown.height.reset();
    EXPECT_FALSE(halfKnown.pixels());
}

TEST(PlatformFormatTest, LookUpByExactId)
{
    EXPECT_EQ(PlatformFormat::formatWithId(QStringLiteral("youtube-thumbnail")), PlatformFormat::youtubeThumbnail());
    EXPECT_FALSE(PlatformFormat::formatWithId(QStringLiteral("YouTube-Thumbnail")));
    EXPECT_FALSE(PlatformFormat::formatWithId(QStringLiteral("youtube-thumbnail ")));
    EXPECT_FALSE(PlatformFormat::formatWithId(QString()));
}

TEST(PlatformFormatTest, JsonFormWritesOptionalKeysOnlyWhenPresent)
{
    const Json shorts = PlatformFormat::tiktok();
    EXPECT_FALSE(shorts.contains("width"));
    EXPECT_FALSE(shorts.contains("height"));
    EXPECT_EQ(shorts["alternatives"], Json::parse(R"(["1:1","16:9"])"));
    for (const PlatformFormat& format : PlatformFormat::all())
        EXPECT_EQ(Json(format).get<PlatformFormat>(), format) << format.id.toStdString();

    const Json bare = Json::parse(R"({"id":"x","platform":"P","name":"N","format":"1:1","alternatives":[],
        "width":null,"source":"https://example.org"})");
    const PlatformFormat read = bare.get<PlatformFormat>();
    EXPECT_FALSE(read.width);
    EXPECT_FALSE(read.height);
    EXPECT_FALSE(read.note);
    EXPECT_FALSE(Json(read).contains("note"));

    for (const char* bad : {
             R"({"platform":"P","name":"N","format":"1:1","alternatives":[],"source":"s"})",
             R"({"id":"x","platform":"P","name":"N","format":"1:1","source":"s"})",
             R"({"id":"x","platform":"P","name":"N","format":"1:1","alternatives":[],"source":"s","width":"breit"})",
             R"({"id":"x","platform":"P","name":"N","format":"1:1","alternatives":[],"source":"s","width":1.5})",
         })
        EXPECT_ANY_THROW(Json::parse(bad).get<PlatformFormat>()) << bad;
    EXPECT_EQ(qHash(PlatformFormat::pinterest()), qHash(*PlatformFormat::formatWithId(QStringLiteral("pinterest"))));
}

} // namespace kelvast
