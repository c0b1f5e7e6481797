/*
 * Paints five stars and a reject mark as one widget and turns clicks, keys and accessibility
 * actions into a rating. The ratings store holds the value: current() reads it, the static after
 * functions work out the next one, rate() sends it to the library model, and follow() compares the
 * store with the value last shown to repaint, pulse and announce. A rating of -1 means reject, 1
 * to 5 are stars. Where an optional holds another optional, an absent outer one means no change
 * and an absent inner one means the rating is cleared.
 */
#include "Quorvel/ImageInspector/RatingControl.h"

#include "Quorvel/Design/Appear.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/WindowState/LibraryWindowModel.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <cmath>
#include <utility>

namespace quorvel {

namespace detail_ratingcontrol {

constexpr double starPoints = 16;
// Leaves room for the pulse: at its height a star measures 16 * 1.22 = 19.52 points and still fits
// its cell.
constexpr double starCell = 20;
constexpr double spacing = 4;
constexpr double spacerWidth = 8;
constexpr double verticalPadding = 2;
constexpr double rejectPoints = 12;
constexpr double rejectSymbolCell = 15;
constexpr double rejectGap = 4;
constexpr double focusRadius = 8;
constexpr int pulseMilliseconds = 260;
/// How much the stars grow at the pulse's height.
constexpr double pulseGrowth = 0.22;

const QString rejectTitle = QStringLiteral("Ausschuss");

QFont rejectFont()
{
    return Font::text(rejectPoints, Font::Weight::semibold);
}

QString starTip(int star)
{
    return QStringLiteral("%1 %2 (Taste %1)")
        .arg(star)
        .arg(star == 1 ? QStringLiteral("Stern") : QStringLiteral("Sterne"));
}

// Zero stars are expressed as no rating, so stepping down from 1 clears it.
std::optional<qint64> setTo(qint64 value)
{
    return value == 0 ? std::nullopt : std::optional<qint64>(value);
}

// Reject and no rating both count as zero stars when stepping: -1 gives 0, 3 gives 3.
qint64 base(std::optional<qint64> current)
{
    return current && *current >= 1 ? *current : 0;
}

} // namespace detail_ratingcontrol

// Model and ratings are kept both or not at all, so testing m_model is enough elsewhere. The
// initialiser of m_ratings reads m_model, which therefore has to be declared before it.
RatingControl::RatingControl(const LibraryPagesFaces& model, RatingReadingsModel* ratings, QStringList keys,
                             QWidget* parent)
    : QWidget(parent), m_model(ratings ? model : LibraryPagesFaces{}), m_ratings(m_model ? ratings : nullptr),
      m_keys(std::move(keys))
{
    using namespace detail_ratingcontrol;
    installPaintedAccessibility();
    setObjectName(QStringLiteral("RatingControl"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Bewertung"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
    m_ring = new FocusRing(this, focusRadius);
    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(pulseMilliseconds);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Half a sine wave: the scale runs from 1 up to 1.22 at the middle of the pulse and back
        // to 1.
        m_scale = 1 + detail_ratingcontrol::pulseGrowth * std::sin(M_PI * value.toDouble());
        update();
    });
    connect(&m_pulse, &QVariantAnimation::finished, this, [this] {
        m_scale = 1;
        update();
    });
    // stop() does not emit finished, so the scale is put back by hand; otherwise the stars would
    // stay at the size of the interrupted pulse.
    connect(&ReduceMotion::instance(), &ReduceMotion::changed, this, [this](bool on) {
        if (on)
            m_pulse.stop();
        m_scale = 1;
        update();
    });
    if (m_model)
        m_ratings->connectEffectiveChanges(this, [this] { follow(); });
    // Taken before any change arrives, so a rating that already exists does not pulse as if it
    // were new.
    m_shown = current();
    adoptPaintedAccessibility(this);
}

RatingControl::~RatingControl()
{
    m_pulse.stop();
}

// The lists are compared in order, so the same keys in another order count as new.
void RatingControl::setKeys(const QStringList& keys)
{
    if (keys == m_keys)
        return;
    m_keys = keys;
    // Another recording: its rating shows without the pulse of a change.
    m_shown = current();
    update();
    paintedElementsChanged(this);
}

// Gives the value that all keys share: 4 and 4 give 4, while 4 and 3, or 4 and unrated, give
// nothing. Absent can thus mean unrated, mixed or without keys, and a star clicked on a mixed
// selection sets that star. Each call asks the store again, also while painting.
std::optional<qint64> RatingControl::current() const
{
    if (!m_model || !m_ratings || m_keys.isEmpty())
        return std::nullopt;
    const auto valueOf = [this](const QString& key) -> std::optional<qint64> {
        const std::optional<kelvast::RatingMerge::Effective> effective = m_ratings->effective(key);
        return effective ? std::optional<qint64>(effective->value) : std::nullopt;
    };
    const std::optional<qint64> first = valueOf(m_keys.first());
    for (qsizetype i = 1; i < m_keys.size(); ++i)
        if (valueOf(m_keys[i]) != first)
            return std::nullopt;
    return first;
}

QString RatingControl::spoken(std::optional<qint64> rating)
{
    if (!rating || *rating == 0)
        return QStringLiteral("ohne");
    if (*rating == -1)
        return QStringLiteral("Ausschuss");
    if (*rating == 1)
        return QStringLiteral("1 Stern");
    return QStringLiteral("%1 Sterne").arg(*rating);
}

// Choosing the star already shown clears the rating: 3 on 3 clears, 5 on 3 gives 5. The outer
// optional is present on both paths, which is why callers dereference it untested.
std::optional<std::optional<qint64>> RatingControl::afterStar(std::optional<qint64> current, int star)
{
    // The inner type is spelled out on purpose: a plain std::nullopt would make the outer optional
    // absent and mean no change.
    if (current == star)
        return std::optional<qint64>();
    return std::optional<qint64>(star);
}

// A second reject clears the rating and does not bring back earlier stars: 4 becomes -1, then
// none.
std::optional<qint64> RatingControl::afterReject(std::optional<qint64> current)
{
    if (current == -1)
        return std::nullopt;
    return -1;
}

// Right from a reject or no rating gives 1, left from 1 clears, and right from 5 changes nothing.
// Left on a reject changes nothing either, unlike afterAdjust, which clears it.
std::optional<std::optional<qint64>> RatingControl::afterArrow(std::optional<qint64> current, int step)
{
    const qint64 from = detail_ratingcontrol::base(current);
    const qint64 to = from + step;
    if (to < 0 || to > 5 || to == from)
        return std::nullopt;
    return detail_ratingcontrol::setTo(to);
}

// Digits set and do not toggle: "3" on a rating of 3 keeps 3. An absent outer optional tells
// keyPressEvent that the character is not handled here.
std::optional<std::optional<qint64>> RatingControl::afterCharacter(std::optional<qint64> current, QChar character)
{
    const QChar typed = character.toLower();
    if (typed == QLatin1Char('0'))
        return std::optional<qint64>();
    if (typed == QLatin1Char('x'))
        return afterReject(current);
    if (typed >= QLatin1Char('1') && typed <= QLatin1Char('5'))
        return std::optional<qint64>(typed.unicode() - '0');
    return std::nullopt;
}

// Only the sign of the step counts. Going up stops at 5; going down from 1, from a reject or from
// no rating ends in a cleared rating.
std::optional<std::optional<qint64>> RatingControl::afterAdjust(std::optional<qint64> current, int step)
{
    using Change = std::optional<std::optional<qint64>>;
    const qint64 from = detail_ratingcontrol::base(current);
    if (step > 0)
        return from >= 5 ? Change() : Change(detail_ratingcontrol::setTo(from + 1));
    return from <= 1 ? Change(std::optional<qint64>()) : Change(std::optional<qint64>(from - 1));
}

// Cells repeat every 24 points, so star 3 spans 48 to 68.
QRectF RatingControl::starRect(int star) const
{
    using namespace detail_ratingcontrol;
    const double top = (height() - starCell) / 2;
    return {(star - 1) * (starCell + spacing), top, starCell, starCell};
}

QRectF RatingControl::rejectRect() const
{
    using namespace detail_ratingcontrol;
    // Comes to 100 + 16 + 4 + 8 + 4 = 132, while the last star ends at 116. sizeHint repeats this
    // sum and the width below; change them together or the title no longer fits the fixed size.
    const double left = 5 * starCell + 4 * spacing + spacing + spacerWidth + spacing;
    const double width = rejectSymbolCell + rejectGap + QFontMetricsF(rejectFont()).horizontalAdvance(rejectTitle);
    const double lineHeight = std::max(rejectSymbolCell, QFontMetricsF(rejectFont()).height());
    return {left, (height() - lineHeight) / 2, std::ceil(width), lineHeight};
}

QSize RatingControl::sizeHint() const
{
    using namespace detail_ratingcontrol;
    const double left = 5 * starCell + 4 * spacing + spacing + spacerWidth + spacing;
    const double width = rejectSymbolCell + rejectGap + QFontMetricsF(rejectFont()).horizontalAdvance(rejectTitle);
    return {int(std::ceil(left + width)), int(starCell + 2 * verticalPadding)};
}

// Gives the star's number or -1 for the reject mark. Gaps hit nothing: x = 22 lies between star 1,
// which ends at 20, and star 2, which begins at 24.
std::optional<int> RatingControl::hit(const QPointF& point) const
{
    for (int star = 1; star <= 5; ++star)
        if (starRect(star).contains(point))
            return star;
    if (rejectRect().contains(point))
        return -1;
    return std::nullopt;
}

void RatingControl::paintEvent(QPaintEvent*)
{
    using namespace detail_ratingcontrol;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::optional<qint64> shown = current();
    for (int star = 1; star <= 5; ++star) {
        // A rating of 3 lights stars 1 to 3; a reject lights none, because -1 is below every star.
        const bool lit = shown && *shown >= star;
        const QRectF cell = starRect(star);
        Symbols::paintAt(painter, cell.center(), starPoints * m_scale,
                         lit ? QStringLiteral("star.fill") : QStringLiteral("star"),
                         lit ? Palette::ink() : Palette::inkMuted());
    }
    const bool rejected = shown == -1;
    const QColor colour = rejected ? Palette::alert() : Palette::ink();
    const QRectF reject = rejectRect();
    Symbols::paintAt(painter, QPointF(reject.left() + rejectSymbolCell / 2, reject.center().y()), rejectPoints,
                     rejected ? QStringLiteral("xmark.circle.fill") : QStringLiteral("xmark.circle"), colour);
    painter.setFont(rejectFont());
    painter.setPen(colour);
    painter.drawText(reject.adjusted(rejectSymbolCell + rejectGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     rejectTitle);
}

bool RatingControl::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<int> under = hit(help->pos());
        if (!under) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const QString tip = *under == -1 ? QStringLiteral("Ausschuss (Taste X). Nur markiert, nie gelöscht.")
                                         : detail_ratingcontrol::starTip(*under);
        // The rectangle makes Qt hide the tip once the pointer leaves that star or the reject
        // mark, so the next one can show its own.
        QToolTip::showText(help->globalPos(), tip, this,
                           (*under == -1 ? rejectRect() : starRect(*under)).toAlignedRect());
        return true;
    }
    return QWidget::event(event);
}

void RatingControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = hit(event->position());
    event->accept();
}

void RatingControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // Clears the press in any case, so a later release cannot use it again. A rating changes only
    // when press and release hit the same element; dragging away cancels.
    const std::optional<int> pressed = std::exchange(m_pressed, std::nullopt);
    if (!pressed || hit(event->position()) != pressed)
        return;
    const std::optional<qint64> shown = current();
    if (*pressed == -1)
        rate(afterReject(shown));
    else
        rate(*afterStar(shown, *pressed));
}

void RatingControl::keyPressEvent(QKeyEvent* event)
{
    const std::optional<qint64> shown = current();
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // Handled also at the ends of the range, so the key goes nowhere else.
        event->accept();
        if (const auto next = afterArrow(shown, event->key() == Qt::Key_Right ? 1 : -1))
            rate(*next);
        return;
    }
    // Shift is left out of the mask so that a capital X still works; combinations with the other
    // modifiers go on to the base class.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        && event->text().size() == 1) {
        if (const auto next = afterCharacter(shown, event->text().at(0))) {
            event->accept();
            rate(*next);
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void RatingControl::focusInEvent(QFocusEvent* event)
{
    m_ring->setFocused(true);
    QWidget::focusInEvent(event);
}

void RatingControl::focusOutEvent(QFocusEvent* event)
{
    m_ring->setFocused(false);
    QWidget::focusOutEvent(event);
}

// The order is a contract with pressAccessibleElement: indices 0 to 4 are the stars, 5 is the
// reject mark. Only the star equal to the rating is selected, although painting lights the lower
// ones too.
QList<PaintedElement> RatingControl::accessibleElements() const
{
    const std::optional<qint64> shown = current();
    QList<PaintedElement> elements;
    for (int star = 1; star <= 5; ++star) {
        PaintedElement element;
        element.name = spoken(star);
        element.help = detail_ratingcontrol::starTip(star);
        element.role = QAccessible::Button;
        element.rect = starRect(star);
        element.selected = shown == star;
        element.pressable = true;
        elements.push_back(element);
    }
    PaintedElement reject;
    reject.name = detail_ratingcontrol::rejectTitle;
    reject.help = QStringLiteral("Ausschuss (Taste X). Nur markiert, nie gelöscht.");
    reject.role = QAccessible::Button;
    reject.rect = rejectRect();
    reject.selected = shown == -1;
    reject.pressable = true;
    elements.push_back(reject);
    return elements;
}

void RatingControl::pressAccessibleElement(qsizetype index)
{
    const std::optional<qint64> shown = current();
    if (index >= 0 && index < 5)
        rate(*afterStar(shown, int(index) + 1));
    else if (index == 5)
        rate(afterReject(shown));
}

void RatingControl::adjustAccessibleValue(int step)
{
    if (const auto next = afterAdjust(current(), step))
        rate(*next);
}

// The change goes to the window's inspected items, while m_keys serve only for reading, so both
// have to stand for the same recordings. follow() shows the result at once; a later report of the
// same value finds m_shown equal and does nothing.
void RatingControl::rate(std::optional<qint64> rating)
{
    if (m_model)
        m_model.ratingChanges()->rate(m_model.window()->inspectedItems(), rating);
    follow();
}

void RatingControl::follow()
{
    const std::optional<qint64> shown = current();
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!ReduceMotion::isOn()) {
        // start() does nothing on a running animation, so it is stopped first and a change in
        // mid-pulse begins a fresh one.
        m_pulse.stop();
        m_pulse.start();
    }
    update();
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent changed(this, spoken(shown));
        QAccessible::updateAccessibility(&changed);
    }
}

} // namespace quorvel
