// The platform mark: logo or monogram, its name, and one size for all.

#include "Quorvel/AssignmentViews/PlatformMark.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/tests/WidgetTestSupport.h"

#include <gtest/gtest.h>

namespace quorvel::testing {

using kelvast::tasks::Platform;

TEST(PlatformMark, EveryPlatformShowsItsLogoOrMonogramWithItsNameAtOneSize)
{
    registerTestFonts();
    // The mark column stays empty on rows with a logo, because the loop compares it only where
    // logo is false. The name is compared on every row, as tooltip and as accessible name.
    const struct {
        Platform platform;
        bool logo;
        QString mark;
        QString name;
    } cases[]{
        {Platform::instagram, true, {}, QStringLiteral("Instagram")},
        {Platform::tiktok, false, QStringLiteral("TT"), QStringLiteral("TikTok")},
        {Platform::youtube, true, {}, QStringLiteral("YouTube")},
        {Platform::facebook, true, {}, QStringLiteral("Facebook")},
        {Platform::linkedin, false, QStringLiteral("LI"), QStringLiteral("LinkedIn")},
        {Platform::pinterest, false, QStringLiteral("PI"), QStringLiteral("Pinterest")},
        {Platform::x, true, {}, QStringLiteral("X")},
        {Platform::threads, true, {}, QStringLiteral("Threads")},
        {Platform::snapchat, false, QStringLiteral("SC"), QStringLiteral("Snapchat")},
        {Platform::vimeo, true, {}, QStringLiteral("Vimeo")},
        {Platform::spotify, true, {}, QStringLiteral("Spotify")},
        {Platform::applePodcasts, true, {}, QStringLiteral("Apple Podcasts")},
        {Platform::unsplash, true, {}, QStringLiteral("Unsplash")},
        {Platform::adobeStock, false, QStringLiteral("AS"), QStringLiteral("Adobe Stock")},
        {Platform::shutterstock, false, QStringLiteral("SS"), QStringLiteral("Shutterstock")},
        {Platform::client, false, QStringLiteral("KD"), QStringLiteral("Kunde")},
        {Platform::custom, false, QStringLiteral("•"), QStringLiteral("Eigene")},
    };
    // The table has 17 rows, and a platform added to allPlatforms without a row stops the test
    // here, before the loop. Only the counts are compared, so each platform needs exactly one row.
    ASSERT_EQ(std::size(cases), kelvast::tasks::allPlatforms.size());
    for (const auto& c : cases) {
        // The platform's name goes into every check of the loop, so a failure tells which row it
        // belongs to.
        const std::string what = kelvast::tasks::toString(c.platform).toStdString();
        EXPECT_EQ(PlatformMark::showsLogo(c.platform), c.logo) << what;
        if (!c.logo) {
            EXPECT_EQ(kelvast::tasks::mark(c.platform), c.mark) << what;
        }
        PlatformMark mark(c.platform);
        EXPECT_EQ(mark.toolTip(), c.name) << what;
        EXPECT_EQ(mark.accessibleName(), c.name) << what;
        // The second argument inverts the mark. Both forms run through the same size checks, so
        // inverting must not change the space a mark takes in a layout.
        PlatformMark inverted(c.platform, true);
        for (PlatformMark* shown : {&mark, &inverted}) {
            EXPECT_EQ(shown->size(), QSize(22, 20)) << what;
            EXPECT_EQ(shown->sizeHint(), QSize(22, 20)) << what;
        }
        // A logo tile is white; the corner pixels of its edge are drawn.
        const QImage picture = mark.grab().toImage();
        // The column comes from the picture's own width, so it stays in the middle even when the
        // grab is scaled by the device pixel ratio. Row 0 is the top edge: a hairline around a
        // logo, with a tolerance of 30, and plain ink on a monogram.
        const QColor centreEdge = picture.pixelColor(picture.width() / 2, 0);
        if (c.logo)
            EXPECT_TRUE(nearColour(centreEdge, Palette::hairline(), 30)) << what;
        else
            EXPECT_TRUE(nearColour(centreEdge, Palette::ink())) << what;
    }
}

TEST(PlatformMark, InvertingChangesAMonogramTileButNeverALogoTile)
{
    registerTestFonts();
    PlatformMark instagram(Platform::instagram);
    PlatformMark invertedInstagram(Platform::instagram, true);
    // QImage compares pixel by pixel, so a logo must be drawn exactly alike in both forms.
    EXPECT_EQ(instagram.grab().toImage(), invertedInstagram.grab().toImage());
    EXPECT_EQ(PlatformMark::tileColour(Platform::instagram, true), Palette::white());

    PlatformMark tiktok(Platform::tiktok);
    PlatformMark invertedTiktok(Platform::tiktok, true);
    EXPECT_EQ(PlatformMark::tileColour(Platform::tiktok, false), Palette::ink());
    EXPECT_EQ(PlatformMark::tileColour(Platform::tiktok, true), Palette::paper());
    EXPECT_EQ(PlatformMark::letterColour(true), Palette::ink());
    const QImage light = invertedTiktok.grab().toImage();
    const QImage dark = tiktok.grab().toImage();
    // A light tile whose letters are dark: some pixel near the centre is inked.
    EXPECT_TRUE(nearColour(light.pixelColor(2, 10), Palette::paper()));
    // Column 2 lies on the tile to the left of the letters, so the pixel shows the tile's colour
    // and not the text.
    EXPECT_TRUE(nearColour(dark.pixelColor(2, 10), Palette::ink()));
    int inked = 0;
    // The loop reads columns 4 to 17 and rows 5 to 14, which is 140 pixels inside the 22 by 20
    // tile. Lightness runs from 0 to 255, so a value below 100 counts as dark. A small minimum is
    // enough, since the exact letter shapes depend on the font rendering.
    for (int x = 4; x < 18; ++x)
        for (int y = 5; y < 15; ++y)
            inked += light.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_GT(inked, 5);
    saveGrab(&invertedTiktok, QStringLiteral("platform-mark-tiktok-inverted"));
}

} // namespace quorvel::testing
