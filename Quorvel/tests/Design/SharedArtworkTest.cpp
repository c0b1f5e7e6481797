/*
 * Renders old copies of the SVG drawings and compares them pixel for pixel with what Artwork and
 * Symbols paint now. Each table entry is wrapped in an svg element, has its colour placeholders
 * filled in and goes through rendered(), while the current painter fills a second image of the
 * same size and format. The marks carry {T} as placeholder, the symbols 'C' and 'P', so the two
 * tests prepare their markup differently. The last checks pin the names the shared source offers.
 */
#include "glance/SharedArtwork.h"
#include "Quorvel/Design/Artwork.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace quorvel {

namespace detail_sharedartworktest {

// The drawings as the application carried them before they moved into the
// shared source: the shared ones must render exactly these pixels.
struct Before {
    const char* name;
    // View box size for the mark test; the symbol test writes a fixed 24 by 24 instead.
    double width;
    double height;
    // Markup without its svg element. The string pieces are cut inside numbers and attributes (3
    // and .5 make 3.5), so a space added at a seam changes the drawing.
    const char* body;
};

// The even-odd rule turns the second subpath of each mark into a hole in the first.
const Before marksBefore[] = {
    {"MorvaneMark", 64, 64,
     "<path fill-rule='evenodd' fill='{T}' d='M32 3 L56 12 V31 C56 46 46 56 32 61 C18 56 8 46 8 31 V12"
     " Z M17 42 L28 26 L34 34 L39 28 L47 42 Z'/>"},
    {"MorvaneMarkSmall", 32, 32,
     "<path fill-rule='evenodd' fill='{T}' d='M16 1.5 L28.5 6 V15.5 C28.5 23 23.5 28 16 30.5 C8.5 28 3"
     ".5 23 3.5 15.5 V6 Z M8 22 L14 13 L17.5 17.5 L20 14.5 L24.5 22 Z'/>"},
};

const Before symbolsBefore[] = {
    {"flag", 24, 24,
     "<path d='M6 21.5V3' stroke='C' stroke-width='2.2' stroke-linecap='round'/><path d='M6 4h12.5l-3."
     "2 4.6 3.2 4.6H6' fill='none' stroke='C' stroke-width='2.2' stroke-linejoin='round'/>"},
    {"flag.fill", 24, 24,
     "<path d='M6 21.5V3' stroke='C' stroke-width='2.2' stroke-linecap='round'/><path d='M6 4h12.5l-3."
     "2 4.6 3.2 4.6H6z' fill='C' stroke='C' stroke-width='2.2' stroke-linejoin='round'/>"},
    {"checkmark.seal.fill", 24, 24,
     "<path d='M12 2.5l2.3 1.7 2.8-.3 1.1 2.6 2.6 1.1-.3 2.8 1.7 2.3-1.7 2.3.3 2.8-2.6 1.1-1.1 2.6-2.8"
     "-.3L12 21.5l-2.3-1.7-2.8.3-1.1-2.6-2.6-1.1.3-2.8L1.8 12l1.7-2.3-.3-2.8 2.6-1.1 1.1-2.6 2.8.3z' f"
     "ill='C'/><path d='M8 12.3l2.8 2.8 5.2-5.6' fill='none' stroke='P' stroke-width='2' stroke-lineca"
     "p='round' stroke-linejoin='round'/>"},
    {"sdcard", 24, 24,
     "<path d='M7 3h8l4 4v14H7z' fill='none' stroke='C' stroke-width='1.8' stroke-linejoin='round'/><p"
     "ath d='M10 6v3M13 6v3' stroke='C' stroke-width='1.6' stroke-linecap='round'/>"},
    {"rectangle.3.group", 24, 24,
     "<rect x='3' y='4' width='8' height='7' rx='1.5' fill='none' stroke='C' stroke-width='1.8'/><rect"
     " x='13' y='4' width='8' height='7' rx='1.5' fill='none' stroke='C' stroke-width='1.8'/><rect x='"
     "8' y='13' width='8' height='7' rx='1.5' fill='none' stroke='C' stroke-width='1.8'/>"},
};

QImage rendered(const QByteArray& svg, const QRectF& target, const QSize& canvas)
{
    QImage image(canvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels; without the fill, equal drawings could compare as
    // different.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer(svg).render(&painter, target);
    return image;
}

} // namespace detail_sharedartworktest

using namespace detail_sharedartworktest;

TEST(SharedArtworkTest, LogoMarksRenderThePixelsOfBefore)
{
    const QColor tint(46, 107, 71);
    for (const Before& before : marksBefore) {
        SCOPED_TRACE(before.name);
        const QString name = QString::fromLatin1(before.name);
        QString body = QString::fromUtf8(before.body);
        // The tint 46, 107, 71 goes in as #2e6b47.
        body.replace(QStringLiteral("{T}"), tint.name(QColor::HexRgb));
        // The body goes in last, so no later arg() can take a part of it for a placeholder.
        const QByteArray old = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 %1 %2' "
                                              "width='%1' height='%2'>%3</svg>")
                                   .arg(before.width)
                                   .arg(before.height)
                                   .arg(body)
                                   .toUtf8();
        // 18 shrinks both marks, 40 shrinks the 64 one and enlarges the 32 one, and 96 enlarges
        // both.
        for (const int side : {18, 40, 96}) {
            QImage now(side, side, QImage::Format_ARGB32_Premultiplied);
            now.fill(Qt::transparent);
            {
                // The inner block ends the painter before the image is compared.
                QPainter painter(&now);
                painter.setRenderHint(QPainter::Antialiasing);
                ASSERT_TRUE(Artwork::paint(painter, QRectF(0, 0, side, side), name, tint));
            }
            // Fits the view box into the square and centres it. Both marks are square, so the
            // target is the whole canvas; a 64 by 32 one would get 18 by 9 at y = 4.5 for side 18.
            QSizeF size(before.width, before.height);
            size.scale(side, side, Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(QRectF(0, 0, side, side).center());
            const QImage then = rendered(old, target, {side, side});
            EXPECT_EQ(now, then) << side;
            // Two blank images would also be equal, so one pixel inside the mark must have colour.
            EXPECT_GT(now.pixelColor(side / 2, side / 4).alpha(), 0) << "the mark is drawn at all";
        }
    }
}

TEST(SharedArtworkTest, SharedSymbolsRenderThePixelsOfBeforeAndTheNewOnesExist)
{
    const QColor colour(17, 18, 19);
    for (const Before& before : symbolsBefore) {
        SCOPED_TRACE(before.name);
        QString old =
            QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' opacity='%1'>%2</svg>")
                .arg(colour.alphaF(), 0, 'f', 3)
                .arg(QString::fromUtf8(before.body));
        // The quotes belong to the search text: a whole attribute value is replaced, while a
        // letter C or P inside path data stays.
        old.replace(QStringLiteral("'P'"),
                    QStringLiteral("'") + Palette::paper().name(QColor::HexRgb) + QStringLiteral("'"));
        old.replace(QStringLiteral("'C'"), QStringLiteral("'") + colour.name(QColor::HexRgb) + QStringLiteral("'"));
        for (const int side : {12, 24, 48}) {
            QImage now(side, side, QImage::Format_ARGB32_Premultiplied);
            now.fill(Qt::transparent);
            {
                QPainter painter(&now);
                painter.setRenderHint(QPainter::Antialiasing);
                Symbols::paint(painter, QRectF(0, 0, side, side), QString::fromLatin1(before.name), colour);
            }
            EXPECT_EQ(now, rendered(old.toUtf8(), QRectF(0, 0, side, side), {side, side})) << side;
        }
    }
    // paperplane has no entry in the old table, so it is checked for existence, not for pixels.
    for (const char* name : {"paperplane", "checkmark.seal.fill"}) {
        EXPECT_TRUE(Symbols::has(QString::fromLatin1(name))) << name;
        EXPECT_TRUE(kelvast::SharedArtwork::drawing(QString::fromLatin1(name)).has_value()) << name;
    }
    // The comparison includes the order, so a drawing added to the shared source must be added
    // here at the same place.
    EXPECT_EQ(kelvast::SharedArtwork::names(),
              QStringList({"MorvaneMark", "MorvaneMarkSmall", "flag", "flag.fill", "checkmark.seal.fill", "sdcard",
                           "rectangle.3.group", "paperplane"}));
}

} // namespace quorvel
