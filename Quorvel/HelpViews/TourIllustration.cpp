/*
 * Paints the drawing of a tour page and plays it through a short series of steps. sceneAt
 * describes a step as a Scene, an array of numbers such as opacities and positions; shownScene
 * mixes the last and the next Scene by m_progress, and paintEvent passes the mix to the painter
 * for the page's kind. The first show starts m_timer, whose timeout runs advance: it sets the next
 * target, starts the animation and rearms the timer until lastStep. Reduced motion and hiding skip
 * to the end through jumpTo.
 */
#include "Quorvel/HelpViews/TourIllustration.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/StatusMark.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace detail_tourillustration {

// Three entries, matched by index to the stations of paintSecure. Its drawing loop runs to a fixed
// 3, so a fourth label would take up width without being drawn.
const QStringList& stationLabels()
{
    static const QStringList labels{QStringLiteral("SD-Karte"), QStringLiteral("Bibliothek"), QStringLiteral("Backup")};
    return labels;
}

// Same order as the counts from cardsPerColumn.
const QStringList& columnLabels()
{
    static const QStringList labels{QStringLiteral("Geplant"), QStringLiteral("In Arbeit"), QStringLiteral("Abnahme")};
    return labels;
}

// The order matters: paintOrganize gives entry 1 its own symbol and the others the folder.
const QStringList& collectionLabels()
{
    static const QStringList labels{QStringLiteral("Grindelwald zur blauen Stunde"),
                                    QStringLiteral("Beste aus den Alpen"), QStringLiteral("Für Lena")};
    return labels;
}

const QStringList& programLabels()
{
    static const QStringList labels{QStringLiteral("Lightroom Classic"), QStringLiteral("DaVinci"),
                                    QStringLiteral("Edits")};
    return labels;
}

double flag(bool on)
{
    return on ? 1.0 : 0.0;
}

// Mixed values pass through here before they serve as an opacity or a colour blend, so an easing
// curve that leaves 0 to 1 does no harm there.
double unit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// The board's measures.
constexpr double columnWidth = 120;
constexpr double columnSpacing = 8;
constexpr double columnPadding = 8;
constexpr double columnMinimumHeight = 130;
constexpr double cardHeight = 30;
constexpr double cardSpacing = 6;

// Used for measuring in columnHeight and for drawing in paintAssignments; both must use one font
// or the cards would not fit the column's height.
QFont columnFont()
{
    return Font::text(10, Font::Weight::semibold);
}

/// Height of a board column holding `cards` cards.
double columnHeight(int cards)
{
    // Two cards need 16 + 2 × 36 = 88 plus the title's line height, so the minimum of 130 decides
    // unless that line is higher than 42.
    double content = columnPadding * 2 + QFontMetricsF(columnFont()).height();
    if (cards > 0)
        content += cards * (cardSpacing + cardHeight);
    return std::max(columnMinimumHeight, content);
}

/// Cards per column at a step: one card leaves "Geplant" for "In Arbeit" at
/// step 1, one arrives in "Abnahme" at step 3.
std::array<int, 3> cardsPerColumn(int step)
{
    // Steps 0 to 3 give 2/1/0, 1/2/0, 1/2/0 and 1/2/1. Step 2 moves no card, it only outlines one.
    return {step >= 1 ? 1 : 2, step >= 1 ? 2 : 1, step >= 3 ? 1 : 0};
}

// `centreTop` is the middle of the text's upper edge. drawText wants the baseline, hence the added
// ascent; the colour is the painter's current pen.
void drawCentredText(QPainter& painter, const QPointF& centreTop, const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.drawText(QPointF(centreTop.x() - metrics.horizontalAdvance(text) / 2, centreTop.y() + metrics.ascent()),
                     text);
}

} // namespace detail_tourillustration

TourIllustration::TourIllustration(TourPage::Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    hideFromAccessibility(this);
    // With both ends equal, a paint before the first show gives the still picture of step 0
    // whatever m_progress is.
    m_from = m_to = sceneAt(kind, 0);
    // Fires once per start; advance sets it again while steps remain, so no timeout is left over
    // after the last one.
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TourIllustration::advance);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toDouble();
        update();
    });
}

// Depends on kind and step alone, so jumpTo can reach a step without playing those before it.
// Entries a kind does not use stay 0.
TourIllustration::Scene TourIllustration::sceneAt(TourPage::Kind kind, int step)
{
    using detail_tourillustration::flag;
    Scene scene{};
    switch (kind) {
    case TourPage::Kind::secure:
        // 0–2 the stations lit, 3–4 the lines filled, 5 the second copy.
        for (int i = 0; i < 3; ++i)
            scene[size_t(i)] = flag(i < step);
        for (int i = 0; i < 2; ++i)
            scene[size_t(3 + i)] = flag(step > i + 1);
        scene[5] = flag(step >= 3);
        break;
    case TourPage::Kind::select:
        // 0–4 the tiles' opacity, 5–9 their star badges'.
        for (int i = 0; i < 5; ++i) {
            // Tile 3 is the rejected one: it dims to 0.35 from step 2 and never gets a badge.
            // Tiles 0 to 2 show theirs from step 1, tile 4 at step 3.
            scene[size_t(i)] = i == 3 && step >= 2 ? 0.35 : 1.0;
            scene[size_t(5 + i)] = flag(i != 3 && step > 0 && (i < 3 || step > 2));
        }
        break;
    case TourPage::Kind::assignments:
        // 0 the card on its way to "In Arbeit", 1 the outline of the card
        // picked up, 2 the card arriving in "Abnahme".
        scene[0] = flag(step >= 1);
        scene[1] = flag(step >= 2);
        scene[2] = flag(step >= 3);
        break;
    case TourPage::Kind::organize:
        // Labels that are not reached yet stay faintly visible: step 2 gives 1, 1, 0.25.
        for (int i = 0; i < 3; ++i)
            scene[size_t(i)] = i < step ? 1.0 : 0.25;
        break;
    case TourPage::Kind::handoff:
        for (int i = 0; i < 3; ++i)
            scene[size_t(i)] = flag(i < step);
        break;
    }
    return scene;
}

TourIllustration::Scene TourIllustration::shownScene() const
{
    Scene scene{};
    // Progress 0 gives m_from and 1 gives m_to. Halfway, a tile that dims from 1 to 0.35 has
    // 0.675.
    for (size_t i = 0; i < scene.size(); ++i)
        scene[i] = m_from[i] + (m_to[i] - m_from[i]) * m_progress;
    return scene;
}

// False also between two steps, while the timer is waiting, so it does not tell whether the
// sequence has ended.
bool TourIllustration::isMoving() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

int TourIllustration::cardCount() const
{
    // Follows the step, not the animation: the count goes from 3 to 4 as soon as step 3 begins,
    // while the new card is still fading in.
    const auto cards = detail_tourillustration::cardsPerColumn(m_step);
    return cards[0] + cards[1] + cards[2];
}

QList<double> TourIllustration::columnHeights() const
{
    QList<double> heights;
    for (const int cards : detail_tourillustration::cardsPerColumn(m_step))
        heights << detail_tourillustration::columnHeight(cards);
    return heights;
}

void TourIllustration::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The sequence plays once per object. A later show keeps the picture that hideEvent left, the
    // last step.
    if (m_started)
        return;
    m_started = true;
    if (ReduceMotion::isOn()) {
        jumpTo(lastStep);
        return;
    }
    jumpTo(0);
    m_timer.start(m_interval);
}

// Being at lastStep is not enough to leave things alone, as the final animation may still be
// running; hence the question to isMoving. Before the first show there is nothing to end.
void TourIllustration::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Off screen the sequence ends: the remaining steps at once.
    if (m_started && (m_step < lastStep || isMoving()))
        jumpTo(lastStep);
}

void TourIllustration::jumpTo(int step)
{
    // Timer and animation stop first; otherwise a pending timeout could advance past the new step,
    // or a late value overwrite m_progress.
    m_timer.stop();
    m_animation.stop();
    // Compared before m_step is overwritten. The signal comes last, so a receiver already finds
    // the new state, and a jump to the current step emits nothing.
    const bool changed = step != m_step;
    m_step = step;
    m_from = m_to = sceneAt(m_kind, step);
    m_progress = 1;
    update();
    if (changed)
        emit stepChanged(step);
}

void TourIllustration::advance()
{
    if (m_step >= lastStep)
        return;
    // Each step starts from what is drawn now, so a step that arrives
    // while the last one still moves carries on smoothly.
    m_from = shownScene();
    // m_from had to be taken before these lines, because shownScene reads m_to and m_progress.
    ++m_step;
    m_to = sceneAt(m_kind, m_step);
    m_progress = 0;
    const Curve curve = Motion::pick(Motion::gentle);
    // Kept from the curve that was actually picked, so it tells how long this step moves.
    m_lastDurationMs = curve.durationMs;
    Motion::run(m_animation, curve, 0.0, 1.0);
    // The interval counts from the start of this step's movement, not from its end, so the next
    // step may interrupt it.
    if (m_step < lastStep)
        m_timer.start(m_interval);
    emit stepChanged(m_step);
}

void TourIllustration::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::NoPen);
    // Mixed once per paint, so that all parts of the drawing show the same moment.
    const Scene scene = shownScene();
    switch (m_kind) {
    case TourPage::Kind::secure:
        paintSecure(painter, scene);
        break;
    case TourPage::Kind::select:
        paintSelect(painter, scene);
        break;
    case TourPage::Kind::assignments:
        paintAssignments(painter, scene);
        break;
    case TourPage::Kind::organize:
        paintOrganize(painter, scene);
        break;
    case TourPage::Kind::handoff:
        paintHandoff(painter, scene);
        break;
    }
}

void TourIllustration::paintSecure(QPainter& painter, const Scene& scene) const
{
    using namespace detail_tourillustration;
    const QFont font = Font::text(12, Font::Weight::semibold);
    const QFontMetricsF metrics(font);
    constexpr double dot = 18;
    constexpr double mark = 44;
    constexpr double markGap = 24;
    const double centreY = height() / 2.0;
    const double left = 44;
    const double right = width() - 44;

    QList<double> columns;
    double fixed = markGap + mark;
    for (const QString& label : stationLabels()) {
        columns << std::max(dot, metrics.horizontalAdvance(label));
        fixed += columns.last();
    }
    // What the margins, labels and mark leave is shared by the two lines. At a width of 480 with
    // labels of 200 in all, 392 - 268 = 124 remain, 62 for each. The lower bound of 0 keeps a
    // narrow widget from giving negative lengths.
    const double lineSlot = std::max(0.0, (right - left - fixed) / 2);

    // A station column: the dot, 8 below it the label; the row centres it.
    const double stationHeight = dot + 8 + metrics.height();
    const double stationTop = centreY - stationHeight / 2;
    double x = left;
    for (int i = 0; i < 3; ++i) {
        const double w = columns[i];
        const QRectF circle(x + (w - dot) / 2, stationTop, dot, dot);
        // The unlit dot is always painted and the lit one laid over it with growing opacity, which
        // makes the change a crossfade.
        paintStationDot(painter, circle, kelvast::StationState::offline());
        const double lit = unit(scene[size_t(i)]);
        if (lit > 0) {
            painter.setOpacity(lit);
            paintStationDot(painter, circle, kelvast::StationState::complete());
            // Opacity belongs to the painter and would otherwise also fade the label and whatever
            // follows.
            painter.setOpacity(1);
        }
        painter.setPen(Palette::ink());
        drawCentredText(painter, QPointF(x + w / 2, stationTop + dot + 8), stationLabels()[i], font);
        // The text needs a pen, but with one set the line's capsule would get an outline.
        painter.setPen(Qt::NoPen);
        x += w;
        if (i < 2) {
            // The line runs at the dots' height: 2 high with 22 of space
            // under it, inset 10 on both sides.
            const QRectF line(x + 10, centreY - 12, std::max(0.0, lineSlot - 20), 2);
            // The line keeps its length and changes colour. Its 2 and the 22 under it make 24,
            // which, centred, puts its top 12 above the middle.
            painter.setBrush(Palette::blend(Palette::rule(), Palette::ink(), unit(scene[size_t(3 + i)])));
            painter.drawPath(capsuleShape(line));
            x += lineSlot;
        }
    }
    // The status mark with 18 of space under it: one copy, then two.
    x += markGap;
    // 44 + 18 = 62 is centred as a whole, so the mark starts 31 above the middle.
    const QRectF square(x, centreY - (mark + 18) / 2, mark, mark);
    const double second = unit(scene[5]);
    if (second <= 0)
        paintStatusMark(painter, square, MarkState::copies(1));
    else
        paintStatusMark(painter, square, MarkState::copies(2), second, MarkState::copies(1));
}

void TourIllustration::paintSelect(QPainter& painter, const Scene& scene) const
{
    using namespace detail_tourillustration;
    constexpr double spacing = 8;
    // At most 420 wide, with 30 free on either side in a narrower widget. A width of 480 gives
    // tiles of (420 - 32) / 5 = 77.6 by about 51.7.
    const double rowWidth = std::max(0.0, std::min(420.0, width() - 60.0));
    double tileWidth = (rowWidth - spacing * 4) / 5;
    double tileHeight = tileWidth / 1.5;
    // In a low widget the height decides instead. The tiles get narrower to keep 3 : 2, so the row
    // is measured again below before it is centred.
    if (tileHeight > height()) {
        tileHeight = height();
        tileWidth = tileHeight * 1.5;
    }
    const double used = tileWidth * 5 + spacing * 4;
    double x = (width() - used) / 2;
    const double top = (height() - tileHeight) / 2;
    // Placed at the origin, as only its width and height are used.
    const QRectF star = Symbols::frameAt({0, 0}, 6);
    for (int i = 0; i < 5; ++i) {
        const QRectF tile(x, top, tileWidth, tileHeight);
        painter.setOpacity(unit(scene[size_t(i)]));
        // From 0.18 for the first tile to 0.50 for the fifth, so neighbours can be told apart.
        painter.setBrush(Palette::withOpacity(Palette::ok(), 0.18 + 0.08 * i));
        painter.drawPath(roundedShape(tile, 4));
        // setOpacity replaces the old value instead of multiplying it, so the tile's own opacity
        // has to be worked in here.
        const double badge = unit(scene[size_t(5 + i)]) * unit(scene[size_t(i)]);
        if (badge > 0) {
            // Tiles 0, 1, 2 and 4 show 5, 4, 3 and 1 stars; the 2 of tile 3 never appear, as its
            // badge stays at 0.
            const int stars = 5 - i;
            // 4 of padding at both ends and 1 between stars: five stars take 12 plus five star
            // widths. The centres below use the same numbers.
            const QRectF capsule(tile.left() + 4, tile.top() + 4, 4 + stars * star.width() + (stars - 1) * 1 + 4,
                                 2 + star.height() + 2);
            painter.setOpacity(badge);
            painter.setBrush(Palette::withOpacity(Palette::black(), 0.35));
            painter.drawPath(capsuleShape(capsule));
            for (int s = 0; s < stars; ++s) {
                const QPointF centre(capsule.left() + 4 + s * (star.width() + 1) + star.width() / 2,
                                     capsule.center().y());
                Symbols::paintAt(painter, centre, 6, QStringLiteral("star.fill"), Palette::white());
            }
        }
        painter.setOpacity(1);
        x += tileWidth + spacing;
    }
}

void TourIllustration::paintAssignments(QPainter& painter, const Scene& scene) const
{
    using namespace detail_tourillustration;
    const QFont font = columnFont();
    const QFontMetricsF metrics(font);
    const QList<double> heights = columnHeights();
    const double rowWidth = columnWidth * 3 + columnSpacing * 2;
    const double left = (width() - rowWidth) / 2;
    // The columns share one upper edge; the highest of them is what gets centred.
    const double top = (height() - *std::max_element(heights.cbegin(), heights.cend())) / 2;
    const auto columnLeft = [&](int c) { return left + c * (columnWidth + columnSpacing); };
    // `column` may be a fraction, which is how a card travels: 0.5 places it 64 to the right of
    // column 0, half of 120 + 8. The row `k` counts from 0 below the title, 36 per card.
    const auto slot = [&](double column, int k) {
        const double x = left + column * (columnWidth + columnSpacing) + columnPadding;
        const double y = top + columnPadding + metrics.height() + cardSpacing + k * (cardHeight + cardSpacing);
        return QRectF(x, y, columnWidth - columnPadding * 2, cardHeight);
    };
    for (int c = 0; c < 3; ++c) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::withOpacity(Palette::rule(), 0.6));
        painter.drawPath(roundedShape(QRectF(columnLeft(c), top, columnWidth, heights[c]), 12));
        painter.setPen(Palette::inkMuted());
        painter.setFont(font);
        painter.drawText(QPointF(columnLeft(c) + columnPadding, top + columnPadding + metrics.ascent()),
                         columnLabels()[c]);
    }
    painter.setPen(Qt::NoPen);
    const auto card = [&](const QRectF& rect, int k, double opacity) {
        painter.setOpacity(unit(opacity));
        painter.setBrush(Palette::paper());
        painter.drawPath(roundedShape(rect, 8));
        painter.setBrush(Palette::rule());
        // The bar stands for the card's text: 46 long in row 0 and 60 in row 1, within a card 104
        // wide.
        painter.drawPath(capsuleShape(QRectF(rect.left() + 8, rect.center().y() - 2.5, 46 + 14 * k, 5)));
        painter.setOpacity(1);
    };
    card(slot(0, 0), 0, 1);
    const QRectF picked = slot(1, 0);
    card(picked, 0, 1);
    if (const double outline = unit(scene[1]); outline > 0)
        strokeInside(painter, picked, 8, Palette::withOpacity(Palette::accent(), outline), 2);
    // Always drawn, but at opacity 0 until step 3 fades it in.
    card(slot(2, 0), 0, scene[2]);
    // The card on its way from "Geplant" to "In Arbeit", drawn last so it
    // slides over the columns.
    card(slot(scene[0], 1), 1, 1);
}

void TourIllustration::paintOrganize(QPainter& painter, const Scene& scene) const
{
    using namespace detail_tourillustration;
    const QFont font = Font::text(12, Font::Weight::medium);
    const QFontMetricsF metrics(font);
    constexpr double icon = 12;
    constexpr double iconGap = 6;
    constexpr double labelSpacing = 8;
    // The widest label decides, so tile and labels are centred as one block: with 198 for the
    // labels it is 96 + 28 + 198 = 322 wide and starts at 79 in a width of 480.
    double labelsWidth = 0;
    for (const QString& label : collectionLabels())
        labelsWidth = std::max(labelsWidth, icon + iconGap + metrics.horizontalAdvance(label));
    const QSizeF tileSize(96, 64);
    const double left = (width() - (tileSize.width() + 28 + labelsWidth)) / 2;

    const QRectF tile(QPointF(left, (height() - tileSize.height()) / 2), tileSize);
    painter.setBrush(Palette::withOpacity(Palette::ok(), 0.55));
    painter.drawPath(roundedShape(tile, 8));
    const QFont tileFont = Font::text(9, Font::Weight::semibold);
    painter.setFont(tileFont);
    painter.setPen(Palette::white());
    // drawText takes the baseline; raising it by the descent as well keeps the text's lowest
    // strokes 5 above the tile's edge.
    painter.drawText(QPointF(tile.left() + 5, tile.bottom() - 5 - QFontMetricsF(tileFont).descent()),
                     QStringLiteral("C0042.MP4"));

    const double lineHeight = metrics.height();
    double y = (height() - (lineHeight * 3 + labelSpacing * 2)) / 2;
    const double x = tile.right() + 28;
    for (int i = 0; i < 3; ++i) {
        // Covers symbol and text together, so a line brightens as a whole; it is set back to 1
        // before the next one.
        painter.setOpacity(unit(scene[size_t(i)]));
        Symbols::paintAt(painter, QPointF(x + icon / 2, y + lineHeight / 2), icon,
                         i == 1 ? QStringLiteral("sparkles.rectangle.stack") : QStringLiteral("folder"),
                         Palette::ink());
        painter.setFont(font);
        painter.setPen(Palette::ink());
        painter.drawText(QPointF(x + icon + iconGap, y + metrics.ascent()), collectionLabels()[i]);
        painter.setOpacity(1);
        y += lineHeight + labelSpacing;
    }
}

void TourIllustration::paintHandoff(QPainter& painter, const Scene& scene) const
{
    using namespace detail_tourillustration;
    const QFont font = Font::text(12, Font::Weight::semibold);
    const QFontMetricsF metrics(font);
    constexpr double chipHeight = 30;
    constexpr double spacing = 18;
    QList<double> widths;
    double total = spacing * 2;
    for (const QString& label : programLabels()) {
        // 12 of padding on both sides of the text; the text is drawn at x + 12 to match.
        widths << metrics.horizontalAdvance(label) + 24;
        total += widths.last();
    }
    double x = (width() - total) / 2;
    const double top = (height() - chipHeight) / 2;
    painter.setFont(font);
    for (int i = 0; i < 3; ++i) {
        const double dark = unit(scene[size_t(i)]);
        const QRectF chip(x, top, widths[i], chipHeight);
        painter.setPen(Qt::NoPen);
        // Chip and text blend in opposite directions: at 0 ink on paper, at 1 paper on ink.
        painter.setBrush(Palette::blend(Palette::paper(), Palette::ink(), dark));
        painter.drawPath(capsuleShape(chip));
        painter.setPen(Palette::blend(Palette::ink(), Palette::paper(), dark));
        // Centres the text by its own height: an ascent of 11 and a descent of 3 put the baseline
        // 4 below the chip's middle.
        painter.drawText(QPointF(x + 12, chip.center().y() + (metrics.ascent() - metrics.descent()) / 2),
                         programLabels()[i]);
        x += widths[i] + spacing;
    }
}

} // namespace quorvel
