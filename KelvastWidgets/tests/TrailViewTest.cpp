/*
 * Tests the trail view by rendering it and probing single pixels or small areas where its geometry
 * puts dots, connectors and the summit badge. A trail is built from a list of mark states, drawn
 * in the small or medium form, and the colours found are compared with the palette. In the small
 * form the positions follow from fixed sizes; in the medium form columns depend on title widths,
 * so the tests take them from the drawn text rectangles or measure the title. Any change to dot,
 * badge or connector sizes therefore means reworking the coordinates here.
 */
#include "KelvastWidgets/GlanceTrailView.h"
#include "KelvastWidgets/Palette.h"
#include "KelvastWidgets/tests/WidgetsTestSupport.h"

#include <gtest/gtest.h>

namespace kelvast {

using namespace widgetstest;

namespace detail_trailviewtest {

using State = Trail::MarkState;

// Titles are numbered from 1 in the order given, so "Schritt 2" belongs to the mark at index 1.
GlanceTrail trailOf(std::initializer_list<State> states, const QString& summit = QStringLiteral("Ziel"))
{
    GlanceTrail trail;
    int i = 0;
    for (State state : states)
        trail.marks.append({QStringLiteral("Schritt %1").arg(++i), state});
    trail.summit = summit;
    return trail;
}

// Small form geometry: dots 7, connectors 4, badge 11, all on the row's
// centre line at 5.5.
int smallConnectorX(int index)
{
    // A dot of 7 and a connector of 4 repeat every 11 px. The first connector covers x 7 to 11, so
    // index 0 gives its middle, 9; index 2 gives 31, the middle of 29 to 33.
    return index * 11 + 9;
}

// Both loops include the last column and row, because QRect's right() and bottom() are the last
// pixels inside. Useful where smoothing makes the exact pixel of a thin or curved line uncertain.
bool anyPixelNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 30)
{
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (closeTo(image.pixelColor(x, y), colour, tolerance))
                return true;
    return false;
}

} // namespace detail_trailviewtest

using namespace detail_trailviewtest;

TEST(GlanceTrailViewTest, MeasuresOfBothForms)
{
    const auto small = GlanceTrailView::measures(GlanceTrailView::Size::small);
    const auto medium = GlanceTrailView::measures(GlanceTrailView::Size::medium);
    // Doubles are compared exactly here. The flag comes to 0.45 of the badge in both forms, 4.95
    // of 11 and 8.1 of 18, and the small form has no centre dot.
    EXPECT_EQ(std::tuple(small.dot, small.badge, small.lineWidth, small.connector, small.flag, small.connectorLength,
                         small.centreDot),
              std::tuple(7.0, 11.0, 1.25, 1.0, 4.95, 4.0, 0.0));
    EXPECT_EQ(std::tuple(medium.dot, medium.badge, medium.lineWidth, medium.connector, medium.flag,
                         medium.connectorLength, medium.centreDot),
              std::tuple(14.0, 18.0, 2.0, 2.0, 8.1, 10.0, 4.48));
    // Each mark brings its dot and the connector after it, and the badge closes the row: 21 + 12 +
    // 11 = 44 px.
    EXPECT_EQ(
        GlanceTrailView::idealSize(trailOf({State::done, State::open, State::open}), GlanceTrailView::Size::small),
        QSizeF(3 * 7 + 3 * 4 + 11, 11));
    // Without marks one connector remains before the badge: 4 + 11 = 15 px.
    EXPECT_EQ(GlanceTrailView::idealSize(GlanceTrail{}, GlanceTrailView::Size::small), QSizeF(15, 11));
}

TEST(GlanceTrailViewTest, EmptyTrailIsConnectorAndEmptyRingWithMutedFlag)
{
    berlin();
    const GlanceTrailView view(GlanceTrail{{}, QStringLiteral("frei")}, GlanceTrailView::Size::small);
    const QImage image = view.render();
    savePicture(image, QStringLiteral("trail-empty"));
    // The lone connector covers x 0 to 4, and row 5 holds the centre line.
    EXPECT_TRUE(closeTo(image.pixelColor(2, 5), WidgetPalette::stone())) << "the connector before the summit";
    EXPECT_FALSE(anyPixelNear(image, QRect(4, 0, 11, 11), WidgetPalette::safeGreen(), 40)) << "no arc";
    // Limited to the top three rows of the badge, which tests the rim and not the flag in its
    // middle.
    EXPECT_TRUE(anyPixelNear(image, QRect(4, 0, 11, 3), WidgetPalette::stone(), 10)) << "the ring";
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Weg"));
    EXPECT_EQ(view.accessibleDescription(), GlanceTrail{}.accessibilitySummary());
}

TEST(GlanceTrailViewTest, ConnectorsGreenAfterDoneMarksAndTheReachedSummit)
{
    berlin();
    // A connector between two marks is green when the mark before it is done. The last one,
    // leading to the summit, needs more: {done, single, done} ends in grey although its last mark
    // is done, because the summit is not reached.
    const struct {
        std::initializer_list<State> states;
        std::initializer_list<bool> greenConnectors; // before mark 1, 2, …, then before the summit
        bool summitDisc;
    } cases[] = {
        {{State::done, State::done, State::done}, {true, true, true}, true},
        {{State::done, State::open, State::open}, {true, false, false}, false},
        {{State::single, State::done}, {false, false}, false},
        {{State::done, State::single, State::done}, {true, false, false}, false},
        {{State::done, State::single}, {true, false}, false},
    };
    for (const auto& c : cases) {
        const GlanceTrail trail = trailOf(c.states);
        const GlanceTrailView view(trail, GlanceTrailView::Size::small);
        const QImage image = view.render();
        int index = 0;
        for (bool green : c.greenConnectors) {
            const QColor seen = image.pixelColor(smallConnectorX(index), 5);
            EXPECT_TRUE(closeTo(seen, green ? WidgetPalette::safeGreen() : WidgetPalette::stone(), 8))
                << "connector " << index << " seen " << seen.name().toStdString();
            ++index;
        }
        // The badge follows the last connector. With three marks it covers x 33 to 44, its centre
        // pixel is 38, and the sample at (35, 8) lies inside the disc to the lower left, outside
        // the flag.
        const int badgeCentre = int(trail.marks.size()) * 11 + 5;
        EXPECT_EQ(closeTo(image.pixelColor(badgeCentre - 3, 8), WidgetPalette::safeGreen(), 8), c.summitDisc);
    }
    // The all-done badge carries the filled flag in paper on the green disc.
    GlanceTrailView done(trailOf({State::done}), GlanceTrailView::Size::medium);
    // The row is stretched to 200 px, so the search areas for flag and disc are counted back from
    // the right edge.
    done.resize(200, done.height());
    const QImage image = done.render();
    EXPECT_TRUE(anyPixelNear(image, QRect(200 - 14, 4, 10, 10), WidgetPalette::paper(), 20));
    EXPECT_TRUE(anyPixelNear(image, QRect(200 - 16, 1, 2, 16), WidgetPalette::safeGreen(), 8));
}

TEST(GlanceTrailViewTest, MediumFormMarksTheCurrentMarkWithCentreDotAndSemiboldTitle)
{
    berlin();
    const GlanceTrail trail = trailOf({State::done, State::open, State::open});
    GlanceTrailView view(trail, GlanceTrailView::Size::medium);
    view.resize(300, view.height());
    const QImage image = view.render();
    savePicture(image, QStringLiteral("trail-medium-done-open-open"));
    const QList<DrawnText> texts = view.drawnTexts();
    // Has to stop the test on a mismatch, since the texts are read by index from here on.
    ASSERT_EQ(strings(texts), QStringList({"Schritt 1", "Schritt 2", "Schritt 3", "Ziel"}));
    EXPECT_EQ(texts[0].font.weight(), QFont::Normal);
    // The current mark is the first open one after the done mark; the open mark behind it keeps
    // the normal weight.
    EXPECT_EQ(texts[1].font.weight(), QFont::DemiBold);
    EXPECT_EQ(texts[2].font.weight(), QFont::Normal);
    EXPECT_EQ(texts[3].font.weight(), QFont::DemiBold) << "the summit title";
    EXPECT_EQ(texts[3].colour, WidgetPalette::inkSoft());
    for (const DrawnText& text : texts)
        EXPECT_DOUBLE_EQ(text.rect.top(), 22);

    // A dot and its title share a column and are centred on each other, so the title's centre
    // gives the x of the dot.
    const int second = int(texts[1].rect.center().x());
    const int third = int(texts[2].rect.center().x());
    EXPECT_TRUE(closeTo(image.pixelColor(second, 9), WidgetPalette::ink(), 8)) << "centre dot of the current mark";
    // The dot is 14 px wide, which puts the left edge of its ring 7 px from the centre.
    EXPECT_TRUE(anyPixelNear(image, QRect(second - 7, 8, 2, 2), WidgetPalette::ink(), 8)) << "its ink ring";
    // Pixels that nothing was drawn on stay fully transparent, so an alpha of 0 proves an empty
    // spot.
    EXPECT_EQ(image.pixelColor(third, 9).alpha(), 0) << "no centre dot on the next one";
    const QColor ring = image.pixelColor(third - 6, 9);
    EXPECT_LT(ring.alpha(), 140) << "a muted ring";
    // Connectors run 8 px below the top, 2 px thick, and share the free width.
    const int firstGap = int(texts[0].rect.right()) + 3;
    EXPECT_TRUE(closeTo(image.pixelColor(firstGap, 8), WidgetPalette::safeGreen(), 8));
    EXPECT_TRUE(closeTo(image.pixelColor(int(texts[1].rect.right()) + 3, 9), WidgetPalette::stone(), 8));
    // The connector fills rows 8 and 9; row 12 must be empty, or the line would be too thick.
    EXPECT_EQ(image.pixelColor(firstGap, 12).alpha(), 0);
}

TEST(GlanceTrailViewTest, SingleIsRedInFullColourAndMutedWhenAccented)
{
    berlin();
    const GlanceTrail trail = trailOf({State::single});
    const QImage full = GlanceTrailView(trail, GlanceTrailView::Size::medium).render();
    const QColor primary(255, 255, 255);
    const QColor accent(20, 80, 230);
    const QImage accented =
        GlanceTrailView(trail, GlanceTrailView::Size::medium, RenderingMode::accented(primary, accent)).render();
    const QImage doneAccented =
        GlanceTrailView(trailOf({State::done}), GlanceTrailView::Size::medium, RenderingMode::accented(primary, accent))
            .render();
    // The ring's left edge, where the 14 px dot of the first column sits; the
    // column is as wide as the title of the next step, set in semibold.
    TextStyle next;
    // The rest of the style keeps its defaults; the width measured below matches the column only
    // while the view sets its titles in that same style.
    next.weight = QFont::DemiBold;
    const int column = std::max(14, int(GlanceText::fit(QStringLiteral("Schritt 1"), next, 0, 1).size.width()));
    // The dot's left edge is 7 px from the column's centre, so 6 px lands just inside the rim. A
    // column of 60 px puts the dot at 23 to 37 and the sample at 24.
    const int ringX = column / 2 - 6;
    EXPECT_TRUE(closeTo(full.pixelColor(ringX, 9), WidgetPalette::singleRed(), 10));
    const QColor muted = accented.pixelColor(ringX, 9);
    EXPECT_TRUE(closeTo(muted, primary, 3));
    // Muted means the primary colour at about 0.45 opacity, so hue and strength are tested
    // separately.
    EXPECT_NEAR(muted.alphaF(), 0.45, 0.1);
    EXPECT_TRUE(closeTo(doneAccented.pixelColor(column / 2, 9), accent, 3)) << "a done dot is accent content";
}

TEST(GlanceTrailViewTest, SummitArcCoversTheRightHalfForTwoOfFour)
{
    berlin();
    // With an empty summit title the last column is no wider than the badge, which fixes the badge
    // at x 282 to 300 in a 300 px view.
    GlanceTrailView view(trailOf({State::done, State::done, State::open, State::open}, QString()),
                         GlanceTrailView::Size::medium);
    view.resize(300, view.height());
    const QImage image = view.render();
    savePicture(image, QStringLiteral("trail-arc-two-of-four"));
    // The badge is the last 18 px column: centre (291, 9), ring radius 8.
    EXPECT_TRUE(closeTo(image.pixelColor(298, 9), WidgetPalette::safeGreen(), 12)) << "right rim";
    // Two of four marks make half a turn, clockwise from the top. This pixel and the next are the
    // arc's two ends, where green meets grey, hence the wider tolerance.
    EXPECT_TRUE(closeTo(image.pixelColor(291, 1), WidgetPalette::safeGreen(), 30)) << "from the top";
    EXPECT_TRUE(closeTo(image.pixelColor(291, 16), WidgetPalette::safeGreen(), 30)) << "to the bottom";
    EXPECT_TRUE(closeTo(image.pixelColor(283, 9), WidgetPalette::stone(), 12)) << "left rim stays grey";
    // About 5.5 px left of and above the centre, which is a distance of 7.8 and so still on the
    // ring of radius 8.
    EXPECT_TRUE(closeTo(image.pixelColor(285, 3), WidgetPalette::stone(), 30)) << "upper left stays grey";
}

TEST(GlanceTrailViewTest, LongTitlesAreDrawnWholeAndConnectorsKeepTheirLeast)
{
    berlin();
    const QString longTitle = QStringLiteral("Ein sehr langer Titel mit vierzig Zeich");
    // Guards the text's length: with the letter added below, the title has 40 characters.
    ASSERT_EQ(longTitle.size(), 39);
    GlanceTrail trail{{{longTitle + QLatin1Char('n'), State::done}, {QStringLiteral("Kurz"), State::open}},
                      QStringLiteral("Ziel")};
    GlanceTrailView view(trail, GlanceTrailView::Size::medium);
    // Far too narrow for the long title. The view must not shorten or wrap it, so the text is
    // expected as a single complete line.
    view.resize(120, view.height());
    const QList<DrawnText> texts = view.drawnTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0].lines, QStringList{longTitle + QLatin1Char('n')});
    // 10 px is the medium form's connector length, kept as a minimum even when no width is left to
    // share; the 0.01 absorbs rounding.
    EXPECT_GE(texts[1].rect.left() - texts[0].rect.right(), 10 - 0.01) << "a connector of at least 10 px";
    EXPECT_EQ(view.accessibleDescription(), trail.accessibilitySummary());
}

} // namespace kelvast
