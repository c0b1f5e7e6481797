#pragma once

// The one colour palette of the application. Every view names its colours
// by these tokens (opacity variants are made at the place of use with
// `withOpacity`); no view writes a colour value of its own.

#include <QColor>
#include <QString>

class QWidget;

namespace quorvel::Palette {

const QColor& paper();
const QColor& well();
const QColor& ink();
const QColor& inkMuted();
const QColor& hairline();
const QColor& rule();
const QColor& accentTint();
const QColor& ok();
const QColor& inkStrong();
const QColor& accent();
const QColor& magenta();
const QColor& magentaTint();
const QColor& signal();
const QColor& alert();
const QColor& inkFaint();
const QColor& canvas();

/// Fully transparent, for outlines and fills that are switched off.
const QColor& clear();
/// Plain white, outside the palette: drawings on a prominent (accent)
/// background, such as the trail on a selected sidebar row.
const QColor& white();
/// Plain black, outside the palette: the dark wash behind small badges
/// (used at an opacity).
const QColor& black();

/// Fills the widget's background with `paper` (sheets and whole pages).
void fillWithPaper(QWidget* widget);

/// The token at the given opacity (0 ... 1).
QColor withOpacity(const QColor& token, double opacity);

/// The colour a share `t` (clamped to 0 ... 1) of the way from `from` to
/// `to`, mixed with premultiplied alpha, so a fade from `clear` keeps its hue.
QColor blend(const QColor& from, const QColor& to, double t);

/// "rgba(r,g,b,a)" for the few places that hand a colour to a Qt style sheet.
QString css(const QColor& colour);

} // namespace quorvel::Palette
