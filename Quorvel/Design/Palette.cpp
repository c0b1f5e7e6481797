/*
 * Hands out the shared colours by const reference and derives variants from them. The helpers for
 * opacity and blending return new values, so a token itself stays unchanged, while css() and
 * fillWithPaper() pass colours on to style sheets and widget palettes.
 */
#include "Quorvel/Design/Palette.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace quorvel::Palette {

namespace detail_palette {
// Scales byte channels to 0 ... 1, so 0xF0 (240) becomes about 0.941; the result is opaque.
QColor rgb255(int r, int g, int b)
{
    return QColor::fromRgbF(float(r / 255.0), float(g / 255.0), float(b / 255.0), 1.0f);
}
} // namespace detail_palette

using detail_palette::rgb255;

// Function-local statics: created once on first use, thread-safe initialisation.
const QColor& paper()
{
    static const QColor c = rgb255(0xFC, 0xFF, 0xFF);
    return c;
}
const QColor& well()
{
    static const QColor c = rgb255(0xF0, 0xF5, 0xF7);
    return c;
}
const QColor& ink()
{
    static const QColor c = rgb255(0x11, 0x12, 0x13);
    return c;
}
const QColor& inkMuted()
{
    static const QColor c = rgb255(0x5E, 0x61, 0x63);
    return c;
}
const QColor& hairline()
{
    static const QColor c = rgb255(0xE1, 0xE8, 0xEB);
    return c;
}
const QColor& rule()
{
    static const QColor c = rgb255(0xD5, 0xDE, 0xE2);
    return c;
}
const QColor& accentTint()
{
    static const QColor c = rgb255(0xE3, 0xF3, 0xFA);
    return c;
}
const QColor& ok()
{
    static const QColor c = rgb255(0x2E, 0x6B, 0x47);
    return c;
}
const QColor& inkStrong()
{
    static const QColor c = rgb255(0x11, 0x12, 0x13);
    return c;
}
const QColor& accent()
{
    static const QColor c = rgb255(0x03, 0x77, 0xA1);
    return c;
}
const QColor& magenta()
{
    static const QColor c = rgb255(0xC4, 0x2A, 0x85);
    return c;
}
const QColor& magentaTint()
{
    static const QColor c = rgb255(0xFB, 0xE8, 0xF2);
    return c;
}
const QColor& signal()
{
    static const QColor c = rgb255(0xE5, 0x48, 0x4D);
    return c;
}
const QColor& alert()
{
    static const QColor c = rgb255(0xB3, 0x26, 0x1E);
    return c;
}
const QColor& inkFaint()
{
    static const QColor c = rgb255(0x8A, 0x8D, 0x8F);
    return c;
}
// Takes its value from paper(), so the two stay equal when paper changes.
const QColor& canvas()
{
    static const QColor c = paper();
    return c;
}
const QColor& clear()
{
    static const QColor c = QColor::fromRgbF(0, 0, 0, 0);
    return c;
}
const QColor& white()
{
    static const QColor c = rgb255(0xFF, 0xFF, 0xFF);
    return c;
}
const QColor& black()
{
    static const QColor c = rgb255(0x00, 0x00, 0x00);
    return c;
}

QColor withOpacity(const QColor& token, double opacity)
{
    // The token's own alpha is scaled, not replaced: half opacity on a token of alpha 0.5 gives
    // 0.25, and clear() stays transparent.
    QColor c = token;
    c.setAlphaF(float(std::clamp(opacity, 0.0, 1.0) * token.alphaF()));
    return c;
}

QColor blend(const QColor& from, const QColor& to, double t)
{
    const double k = std::clamp(t, 0.0, 1.0);
    // The ends return the inputs themselves, so a finished fade equals its target without
    // rounding.
    if (k <= 0.0)
        return from;
    if (k >= 1.0)
        return to;
    const double a0 = from.alphaF();
    const double a1 = to.alphaF();
    const double alpha = a0 + (a1 - a0) * k;
    // Both colours are transparent here; returning early avoids dividing by zero below.
    if (alpha <= 0.0)
        return clear();
    // Weighting by alpha keeps the hue: from clear to an opaque channel of 0.8 at k = 0.25, the
    // sum is 0.2 and alpha 0.25, which gives 0.8 again.
    const auto channel = [&](double c0, double c1) {
        return std::clamp((c0 * a0 + (c1 * a1 - c0 * a0) * k) / alpha, 0.0, 1.0);
    };
    return QColor::fromRgbF(float(channel(from.redF(), to.redF())), float(channel(from.greenF(), to.greenF())),
                            float(channel(from.blueF(), to.blueF())), float(alpha));
}

// Red, green and blue are written as 0 to 255, alpha with three decimals, so half opacity reads
// 0.500.
QString css(const QColor& colour)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(colour.red())
        .arg(colour.green())
        .arg(colour.blue())
        .arg(colour.alphaF(), 0, 'f', 3);
}

void fillWithPaper(QWidget* widget)
{
    // A child widget does not paint its own background by default, so the palette colour alone
    // would not show.
    widget->setAutoFillBackground(true);
    QPalette colours = widget->palette();
    colours.setColor(QPalette::Window, paper());
    widget->setPalette(colours);
}

} // namespace quorvel::Palette
