/*
 * Checks the building blocks of the widgets' drawing by two routes: pixels read from a rendered
 * picture, and the texts recorded with their place, font and colour. painted() runs a single block
 * on a canvas of its own, while whole tiles are read through render() and drawnTexts(). The tests
 * that measure or draw text call berlin() before anything else.
 */
#include "KelvastWidgets/GlanceBlocks.h"
#include "KelvastWidgets/Palette.h"
#include "KelvastWidgets/tests/WidgetsTestSupport.h"
#include "glance/SharedArtwork.h"

#include <QDir>
#include <QFontInfo>
#include <QPainter>

#include "testsupport/TestPaths.h"
#include <gtest/gtest.h>

namespace kelvast {

using namespace widgetstest;

namespace detail_blockstest {

// Paints with a canvas into a transparent picture.
template <typename Paint>
QImage painted(QSize size, const RenderingMode& mode, Paint paint, QList<DrawnText>* texts = nullptr)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The transparent ground lets inkRows() and the alpha checks tell painted pixels from
    // untouched ones.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    GlanceCanvas canvas(painter, mode);
    paint(canvas);
    // The canvas ends with this function, so its list is handed out now; tests that look only at
    // pixels leave the pointer null.
    if (texts)
        *texts = canvas.texts();
    return image;
}

// The rows that hold a visible pixel.
std::pair<int, int> inkRows(const QImage& image)
{
    // Both stay -1 for a picture without ink, so a caller has to check the first value before it
    // uses the distance.
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > 0) {
                if (first < 0)
                    first = y;
                last = y;
                // One visible pixel settles the row. Because y only grows, the latest hit is also
                // the lowest row.
                break;
            }
    return {first, last};
}

} // namespace detail_blockstest

using namespace detail_blockstest;

TEST(WidgetPaletteTest, TenColoursWithTheirValuesAndTheSampleSnapshot)
{
    const struct {
        const QColor& colour;
        const char* hex;
    } cases[] = {
        {WidgetPalette::paper(), "#fcffff"},     {WidgetPalette::mist(), "#e3f3fa"},
        {WidgetPalette::ink(), "#111213"},       {WidgetPalette::inkSoft(), "#5e6163"},
        {WidgetPalette::hairline(), "#e1e8eb"},  {WidgetPalette::stone(), "#d5dee2"},
        {WidgetPalette::safeGreen(), "#2e6b47"}, {WidgetPalette::accentInk(), "#111213"},
        {WidgetPalette::singleRed(), "#e5484d"}, {WidgetPalette::alertRed(), "#b3261e"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.colour.name(), QString::fromLatin1(c.hex));
        // name() leaves the alpha value out, so opacity needs its own check.
        EXPECT_EQ(c.colour.alpha(), 255);
    }
    // Both have the value #111213, so the addresses are compared: they must be two objects that
    // can be told apart although their values agree.
    EXPECT_NE(&WidgetPalette::ink(), &WidgetPalette::accentInk());

    const GlanceSnapshot sample = sampleSnapshot(now());
    // The times in the sample are offsets from the moment passed in: 5400 s before it is an hour
    // and a half, 90000 s after it 25 hours, 259200 s after it three days. The comparisons need
    // now() to give the same moment on each call.
    EXPECT_EQ(sample.writtenAt, now());
    EXPECT_EQ(sample.backup.safety, GlanceSafety::safe);
    EXPECT_EQ(sample.backup.title, QStringLiteral("Alles liegt mindestens zweimal."));
    // ASSERT ends the test here when the release is missing, because the next lines read through
    // it.
    ASSERT_TRUE(sample.release);
    EXPECT_EQ(sample.release->files, 1284);
    EXPECT_EQ(sample.release->releasedAt, now().addSecs(-5400));
    ASSERT_EQ(sample.assignments.size(), 4);
    EXPECT_EQ(sample.assignments[1].title, QStringLiteral("Grindelwald zur blauen Stunde"));
    EXPECT_FALSE(sample.assignments[1].person);
    EXPECT_EQ(sample.assignments[3].due, now().addSecs(259200));
    EXPECT_EQ(sample.assignments[0].stage, GlanceStage::review);
    ASSERT_EQ(sample.posts.size(), 1);
    EXPECT_EQ(sample.posts[0].scheduled, now().addSecs(90000));
    EXPECT_EQ(sample.posts[0].adventure, QStringLiteral("Alpen"));
    EXPECT_FALSE(sample.copy);
    EXPECT_FALSE(sample.cardTrail);
}

TEST(GlanceTextTest, DisplayWeightsStepDownAndTextsShrinkBeforeTheyTruncate)
{
    berlin();
    // Only display texts change weight, and the steps do not keep the order: Bold goes down to
    // Medium while DemiBold stays, so a requested Bold ends lighter than a requested DemiBold.
    const struct {
        QFont::Weight requested;
        bool display;
        QFont::Weight drawn;
    } weights[] = {
        {QFont::Black, true, QFont::DemiBold}, {QFont::ExtraBold, true, QFont::DemiBold},
        {QFont::Bold, true, QFont::Medium},    {QFont::DemiBold, true, QFont::DemiBold},
        {QFont::Bold, false, QFont::Bold},     {QFont::Black, false, QFont::Black},
    };
    for (const auto& w : weights) {
        TextStyle style;
        style.weight = w.requested;
        style.display = w.display;
        EXPECT_EQ(GlanceText::drawnWeight(style), w.drawn) << int(w.requested) << w.display;
        EXPECT_EQ(GlanceText::font(style).weight(), w.drawn);
    }

    // The static files beside the program: each weight is its own file.
    if (QDir(kelvast::testing::buildPath(KELVAST_WIDGETS_FONTS))
            .entryList({QStringLiteral("HankenGrotesk*.ttf")})
            .size()
        == 9) {
        // Checked only where all nine files are found. QFontInfo tells which font was really
        // matched, whereas QFont only repeats the request, so a substitute would show up here. The
        // requested Black has to arrive as SemiBold.
        const QFont semibold = GlanceText::font(textStyle(15, QFont::Black, true));
        EXPECT_EQ(QFontInfo(semibold).family(), GlanceText::family());
        EXPECT_EQ(QFontInfo(semibold).styleName(), QStringLiteral("SemiBold"));
        EXPECT_EQ(QFontInfo(GlanceText::font(textStyle(11, QFont::Normal, false, 0, true))).family(),
                  GlanceText::figuresFamily());
    }

    TextStyle style;
    style.size = 20;
    EXPECT_EQ(GlanceText::font(style).pixelSize(), 20);
    const QString text = QStringLiteral("Grindelwald zur blauen Stunde");
    // The limits below are shares of this measured width, so the test holds whatever font is in
    // use.
    const double fullWidth = GlanceText::fit(text, style, 0, 1).size.width();
    // A little too wide for one line: drawn smaller, not cut.
    const GlanceText::Fitted shrunk = GlanceText::fit(text, style, fullWidth * 0.93, 1, 0.85);
    EXPECT_FALSE(shrunk.elided);
    EXPECT_LT(shrunk.font.pixelSize(), 20);
    // 17 is 20 × 0.85, the smallest size the last argument of fit() permits.
    EXPECT_GE(shrunk.font.pixelSize(), 17);
    EXPECT_EQ(shrunk.lines, QStringList{text});
    // Far too wide even at 85 %: the smallest size, the last line elided.
    const GlanceText::Fitted cut = GlanceText::fit(text, style, fullWidth * 0.5, 1, 0.85);
    EXPECT_TRUE(cut.elided);
    EXPECT_EQ(cut.font.pixelSize(), 17);
    // 0x2026 is the ellipsis character. value(0) gives an empty text for an empty list, so a
    // missing line fails the check instead of crashing.
    EXPECT_TRUE(cut.lines.value(0).endsWith(QChar(0x2026)));
    // Two lines allowed: it wraps at full size.
    const GlanceText::Fitted wrapped = GlanceText::fit(text, style, fullWidth * 0.7, 2, 0.85);
    // At 0.7 of the width one line would be too narrow even at 85 %, so the second line is needed,
    // and with it the text must neither shrink nor be cut.
    EXPECT_FALSE(wrapped.elided);
    EXPECT_EQ(wrapped.lines.size(), 2);
    EXPECT_EQ(wrapped.font.pixelSize(), 20);
}

TEST(GlanceMarkTest, DrawingBySizeHeightAndTintBySafety)
{
    berlin();
    // 31.9 and 32 sit on the two sides of the switch: the small drawing is used below 32, the
    // other from 32 on.
    const struct {
        double size;
        const char* asset;
    } assets[] = {{30, "MorvaneMarkSmall"}, {31.9, "MorvaneMarkSmall"}, {32, "MorvaneMark"}, {40, "MorvaneMark"}};
    // The outer parentheses keep the macro from taking the commas inside the braces as separators
    // of its arguments.
    for (const auto& a : assets)
        EXPECT_EQ((GlanceMark{GlanceSafety::safe, a.size}.assetName()), QString::fromLatin1(a.asset)) << a.size;
    for (const QString& name : {QStringLiteral("MorvaneMark"), QStringLiteral("MorvaneMarkSmall")})
        EXPECT_TRUE(SharedArtwork::drawing(name)) << name.toStdString();

    const GlanceMark mark{GlanceSafety::safe, 40};
    EXPECT_DOUBLE_EQ(mark.frameSize().width(), 40);
    // The height is 0.89 of the width: 40 × 0.89 = 35.6.
    EXPECT_DOUBLE_EQ(mark.frameSize().height(), 35.6);
    // The picture is 60 px high, well beyond the frame, so ink running out at the bottom would be
    // seen rather than cut off.
    const QImage image = painted({40, 60}, RenderingMode::fullColor(), [&](GlanceCanvas& c) { mark.paint(c, {0, 0}); });
    const auto [first, last] = inkRows(image);
    EXPECT_GE(first, 0);
    // Row 35 covers the heights from 35 to 36 and is the last one a 35.6 px frame touches.
    EXPECT_LE(last, 35) << "the drawing stays inside its 35.6 px frame";
    EXPECT_GE(last - first, 28) << "and fills most of it";
    EXPECT_TRUE(closeTo(image.pixelColor(20, 8), WidgetPalette::safeGreen()));

    const struct {
        GlanceSafety safety;
        const QColor& tint;
    } tints[] = {{GlanceSafety::single, WidgetPalette::singleRed()},
                 {GlanceSafety::unknown, WidgetPalette::accentInk()},
                 {GlanceSafety::nothing, WidgetPalette::stone()},
                 {GlanceSafety::safe, WidgetPalette::safeGreen()}};
    for (const auto& t : tints)
        EXPECT_EQ((GlanceMark{t.safety, 36}.tint()), t.tint);

    // The single state is red in full colour, as the table above shows, so finding this blue
    // proves that the mode replaces the tint.
    const QColor accent(10, 90, 220);
    const QImage accented = painted({40, 40}, RenderingMode::accented(Qt::white, accent), [&](GlanceCanvas& c) {
        GlanceMark{GlanceSafety::single, 40}.paint(c, {0, 0});
    });
    EXPECT_TRUE(closeTo(accented.pixelColor(20, 8), accent)) << "accent content takes the accent colour";
}

TEST(GlanceTrackTest, FillNeverNarrowerThanHighAndAccentedColours)
{
    // The height is the least fill: at 6 px high, the fractions 0 and -1 both give 6. At the other
    // end 1.7 is held at the full 100.
    const struct {
        double fraction;
        double fill;
    } cases[] = {{0, 6}, {-1, 6}, {0.5, 50}, {1, 100}, {1.7, 100}};
    for (const auto& c : cases) {
        const GlanceTrack track{c.fraction, 6};
        EXPECT_DOUBLE_EQ(track.fillWidth(100), c.fill) << c.fraction;
        const QImage image = painted({100, 6}, RenderingMode::fullColor(),
                                     [&](GlanceCanvas& canvas) { track.paint(canvas, QRectF(0, 0, 100, 6)); });
        EXPECT_TRUE(closeTo(image.pixelColor(3, 3), WidgetPalette::safeGreen())) << c.fraction;
        // Four pixels past the fill the bare track must show: x = 10 for a fill of 6, x = 54 for
        // 50. A full track has no such spot, so its right end is tested for green instead.
        if (c.fill < 90)
            EXPECT_TRUE(closeTo(image.pixelColor(int(c.fill) + 4, 3), WidgetPalette::stone())) << c.fraction;
        else
            EXPECT_TRUE(closeTo(image.pixelColor(96, 3), WidgetPalette::safeGreen())) << c.fraction;
    }

    const QColor primary(255, 255, 255);
    const QColor accent(200, 60, 20);
    const QImage image = painted({100, 6}, RenderingMode::accented(primary, accent), [](GlanceCanvas& canvas) {
        // 0.3 of 100 px fills 30, so x = 10 below lies in the fill and x = 70 on the bare track.
        GlanceTrack{0.3, 6}.paint(canvas, QRectF(0, 0, 100, 6));
    });
    const QColor background = image.pixelColor(70, 3);
    // The ground is transparent, so the alpha read here is the track's own: the primary colour at
    // about 22 %, while the fill stays opaque.
    EXPECT_NEAR(background.alphaF(), 0.22, 0.02);
    EXPECT_TRUE(closeTo(background, primary, 3));
    EXPECT_TRUE(closeTo(image.pixelColor(10, 3), accent, 3));
    EXPECT_EQ(image.pixelColor(10, 3).alpha(), 255);
}

TEST(GlanceEyebrowTest, UpperCaseWithSymbolAndNoGapWithout)
{
    berlin();
    QList<DrawnText> plain;
    painted(
        {200, 20}, RenderingMode::fullColor(),
        [](GlanceCanvas& c) {
            GlanceEyebrow{QStringLiteral("Diese Woche"), std::nullopt}.paint(c, {10, 2}, 180);
        },
        &plain);
    ASSERT_EQ(plain.size(), 1);
    EXPECT_EQ(plain[0].text, QStringLiteral("DIESE WOCHE"));
    // 10 is the x handed to paint(), so the text starts exactly there.
    EXPECT_DOUBLE_EQ(plain[0].rect.left(), 10) << "no leading gap without a symbol";
    EXPECT_EQ(plain[0].colour, WidgetPalette::inkSoft());
    EXPECT_EQ(plain[0].font.weight(), QFont::DemiBold);
    EXPECT_NEAR(plain[0].font.letterSpacing(), 0.4, 0.02);

    QList<DrawnText> withSymbol;
    const QImage image = painted(
        {200, 20}, RenderingMode::fullColor(),
        [](GlanceCanvas& c) {
            GlanceEyebrow{QStringLiteral("Geht online"), QStringLiteral("paperplane")}.paint(c, {10, 2}, 180);
        },
        &withSymbol);
    ASSERT_EQ(withSymbol.size(), 1);
    // The text moves right by the symbol's side for size 11 and a gap of 5.
    EXPECT_DOUBLE_EQ(withSymbol[0].rect.left(), 10 + symbolSide(11) + 5);
    bool green = false;
    // Only the columns before the text are searched. One near-green pixel is enough, since a
    // symbol need not cover its whole box, and the tolerance of 30 admits softened edges.
    for (int x = 10; x < 10 + int(symbolSide(11)); ++x)
        for (int y = 0; y < 20; ++y)
            green = green || closeTo(image.pixelColor(x, y), WidgetPalette::safeGreen(), 30);
    EXPECT_TRUE(green) << "the symbol is drawn in green before the text";
}

TEST(GlanceUnavailableTest, TextsByReadOutcome)
{
    berlin();
    using Kind = GlanceSnapshot::Read::Kind;
    // A missing and an unreadable snapshot give the same advice; only a newer one asks for an
    // update.
    const struct {
        Kind kind;
        const char* title;
        const char* detail;
    } cases[] = {
        {Kind::newer, "Quorvel aktualisieren.", "Eine neuere Fassung hat geschrieben."},
        {Kind::missing, "Öffne Quorvel einmal.", "Dann steht hier, wie sicher deine Bilder sind."},
        {Kind::unreadable, "Öffne Quorvel einmal.", "Dann steht hier, wie sicher deine Bilder sind."},
    };
    for (const auto& c : cases) {
        const GlanceUnavailable view(c.kind, WidgetFamily::small);
        const QList<DrawnText> texts = view.drawnTexts();
        // Comparing the whole list also fixes the order and rules out further texts.
        EXPECT_EQ(strings(texts), QStringList({QString::fromUtf8(c.title), QString::fromUtf8(c.detail)}));
        EXPECT_EQ(find(texts, QString::fromUtf8(c.title)).colour, WidgetPalette::ink());
        EXPECT_EQ(find(texts, QString::fromUtf8(c.detail)).colour, WidgetPalette::inkSoft());
        EXPECT_TRUE(view.accessibleName().contains(QString::fromUtf8(c.title)));
        const QImage image = view.render();
        // Stone is the tint GlanceMark gives to the state nothing; the point lies 15 px right of
        // and 8 px below the inner corner of the margin.
        EXPECT_TRUE(closeTo(image.pixelColor(int(tileMargin) + 15, int(tileMargin) + 8), WidgetPalette::stone()))
            << "the mark for nothing at the top";
        // The detail is the lower text, so its bottom edge shows whether everything fits above the
        // margin; 1 px is allowed for rounding.
        EXPECT_LT(find(texts, QString::fromUtf8(c.detail)).rect.bottom(), view.height() - tileMargin + 1);
    }
}

TEST(GlanceTileTest, PictureKeptAtItsSizeAndPaintedAnewWhenResized)
{
    berlin();
    GlanceUnavailable view(GlanceSnapshot::Read::Kind::missing, WidgetFamily::small);
    const QImage first = view.render();
    EXPECT_EQ(first.size(), familySize(WidgetFamily::small));
    // Copies of a QImage share their key while they share their data, so an equal key means that
    // nothing was painted a second time.
    EXPECT_EQ(view.render().cacheKey(), first.cacheKey()) << "the same picture handed out again";
    const QList<DrawnText> small = view.drawnTexts();

    view.resize(familySize(WidgetFamily::medium));
    // Has to be a new picture: handing out the kept one would give the small size again.
    const QImage wider = view.render();
    EXPECT_EQ(wider.size(), familySize(WidgetFamily::medium));
    EXPECT_NE(wider.cacheKey(), first.cacheKey());
    const QList<DrawnText> medium = view.drawnTexts();
    // Both sizes must hold the same number of texts, or comparing the last of each would set
    // different ones side by side.
    ASSERT_EQ(medium.size(), small.size());
    EXPECT_GT(medium.last().rect.width() + 0.5, small.last().rect.width()) << "the texts are laid out at the new width";
    // Two pixels from the right edge at half height is clear of the corners and lies in the part
    // gained by the resize.
    EXPECT_TRUE(closeTo(wider.pixelColor(wider.width() - 2, wider.height() / 2), WidgetPalette::paper()))
        << "the paper reaches the new right edge";
}

} // namespace kelvast
