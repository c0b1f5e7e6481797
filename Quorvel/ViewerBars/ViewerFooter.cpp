/*
 * Draws the viewer's bottom bar and turns clicks into calls of step and rate. setValues() is the
 * one place where values reach the widgets: the constructor runs it for the start state, and
 * clicks on the rating buttons run it with the unchanged values before calling rate. The shown
 * rating therefore moves only when the viewer sends a new one. The hint is a label outside the
 * layout, faded by showHint() and placed by placeHint() after each change of values or size.
 */
#include "Quorvel/ViewerBars/ViewerFooter.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Symbols.h"
#include "Quorvel/Design/Text.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace quorvel {

// ---- StarButton ----------------------------------------------------------------------

StarButton::StarButton(int stars, QWidget* parent) : QAbstractButton(parent), m_stars(stars)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(ViewerFooter::starName(stars));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Up by a fifth and back, in the quick spring's time.
    m_pulse.setDuration(Motion::quick.durationMs());
    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void StarButton::setFilled(bool filled)
{
    if (m_filled == filled)
        return;
    m_filled = filled;
    update();
}

void StarButton::pulse()
{
    if (ReduceMotion::isOn())
        return;
    // start() does nothing on a running animation, so stopping first lets a second pulse begin
    // anew.
    m_pulse.stop();
    m_pulse.start();
}

QString StarButton::symbol() const
{
    return m_filled ? QStringLiteral("star.fill") : QStringLiteral("star");
}

QSize StarButton::sizeHint() const
{
    // Leaves 2 pixels on each side of the symbol for the pulse to grow into.
    return {int(symbolSize) + 4, int(symbolSize) + 4};
}

void StarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    double scale = 1.0;
    // The sine runs 0, 1, 0 as the value goes from 0 to 0.5 to 1, so the symbol grows from 22 to
    // 26.4 and comes back without a jump.
    if (m_pulse.state() == QAbstractAnimation::Running)
        scale += 0.2 * std::sin(M_PI * m_pulse.currentValue().toDouble());
    const double side = symbolSize * scale;
    QRectF box(0, 0, side, side);
    box.moveCenter(QRectF(rect()).center());
    Symbols::paint(painter, box, symbol(), m_filled ? Palette::ink() : Palette::inkMuted());
}

// ---- ViewerFooter --------------------------------------------------------------------

ViewerFooter::ViewerFooter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ViewerFooter"));
    auto* row = new QHBoxLayout(this);
    row->setSpacing(12);
    row->setContentsMargins(24, 12, 24, 14);

    m_back = new ToolbarIconButton(QStringLiteral("chevron.left"), QStringLiteral("Zurück"), buttonSize, this);
    m_back->setToolTip(QStringLiteral("Zurück (←)"));
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        if (step)
            step(-1);
    });
    row->addWidget(m_back);
    row->addStretch(1);

    m_rating = new QWidget(this);
    auto* rating = new QHBoxLayout(m_rating);
    rating->setContentsMargins(0, 0, 0, 0);
    rating->setSpacing(12);
    m_reject = new ToolbarIconButton(QStringLiteral("xmark.circle"), QStringLiteral("Ausschuss"), buttonSize, m_rating);
    m_reject->setTint(Palette::alert());
    m_reject->setCheckable(true);
    m_reject->setToolTip(QStringLiteral("Ausschuss (X)"));
    // The click has already toggled the checked state, and setValues() puts it back. Since the
    // rating stays equal, no star pulses.
    connect(m_reject, &QAbstractButton::clicked, this, [this] {
        setValues(m_values); // the value shown stays the viewer's
        if (rate)
            rate(-1);
    });
    rating->addWidget(m_reject);
    auto* starRow = new QHBoxLayout;
    starRow->setSpacing(4);
    for (int n = 1; n <= 5; ++n) {
        auto* star = new StarButton(n, m_rating);
        connect(star, &QAbstractButton::clicked, this, [this, n] {
            setValues(m_values);
            if (rate)
                rate(n);
        });
        starRow->addWidget(star);
        m_stars.append(star);
    }
    rating->addLayout(starRow);
    row->addWidget(m_rating);
    m_note =
        makeLabel(QStringLiteral("Erst gesichert lässt sich bewerten."), Font::text(12), Palette::inkMuted(), this);
    row->addWidget(m_note);
    row->addStretch(1);

    m_forward = new ToolbarIconButton(QStringLiteral("chevron.right"), QStringLiteral("Weiter"), buttonSize, this);
    m_forward->setToolTip(QStringLiteral("Weiter (→)"));
    connect(m_forward, &QAbstractButton::clicked, this, [this] {
        if (step)
            step(+1);
    });
    row->addWidget(m_forward);

    // The hint lies over the row, not in it.
    m_hint = makeLabel(QString(), Font::text(11), Palette::inkMuted(), this);
    m_hint->setObjectName(QStringLiteral("ViewerFooterHint"));
    // Clicks pass through to the buttons the label may cover.
    m_hint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_hintOpacity = new QGraphicsOpacityEffect(m_hint);
    m_hintOpacity->setOpacity(0.0);
    m_hint->setGraphicsEffect(m_hintOpacity);
    m_hint->hide();
    connect(&m_hintFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { m_hintOpacity->setOpacity(value.toDouble()); });
    // The label is hidden only after fading out. If it was shown again meanwhile, m_hintShown is
    // true and it stays.
    connect(&m_hintFade, &QVariantAnimation::finished, this, [this] {
        if (!m_hintShown)
            m_hint->hide();
    });
    setValues(m_values);
}

QString ViewerFooter::starName(int stars)
{
    return stars == 1 ? QStringLiteral("1 Stern") : QString::number(stars) + QStringLiteral(" Sterne");
}

QString ViewerFooter::starTooltip(int stars, const QString& hint)
{
    return starName(stars) + QStringLiteral(" (Taste ") + QString::number(stars) + QStringLiteral(") · ") + hint;
}

// Unlike showsHintLine() this ignores an empty hint, so the bar keeps its height while the hint
// text comes and goes.
int ViewerFooter::bottomMargin(const Values& values)
{
    return values.canRate && values.showsHint ? 26 : 14;
}

bool ViewerFooter::showsHintLine(const Values& values)
{
    return values.canRate && values.showsHint && !values.hint.isEmpty();
}

void ViewerFooter::setValues(const Values& values)
{
    const bool first = std::exchange(m_first, false);
    // Copied before m_values is overwritten; the values passed in may be m_values itself, as in
    // the click handlers.
    const std::optional<qint64> before = m_values.rating;
    m_values = values;
    const std::optional<qint64>& rating = values.rating;

    m_back->setEnabled(values.canStepBack);
    m_forward->setEnabled(values.canStepForward);
    m_rating->setVisible(values.canRate);
    m_note->setVisible(!values.canRate);

    const bool rejected = rating == -1;
    m_reject->setSymbol(rejected ? QStringLiteral("xmark.circle.fill") : QStringLiteral("xmark.circle"));
    m_reject->setSelected(rejected);
    m_reject->setChecked(rejected);
    // Without a rating and with -1 no star is filled. With 3, stars 1 to 3 are filled but only
    // star 3 is checked.
    const auto filled = [](const std::optional<qint64>& value, int n) { return value && *value >= n; };
    for (StarButton* star : std::as_const(m_stars)) {
        const int n = star->stars();
        star->setToolTip(starTooltip(n, values.hint));
        star->setChecked(rating == n);
        const bool was = star->isFilled();
        star->setFilled(filled(rating, n));
        // Only stars whose fill flips pulse: from 2 to 4 these are stars 3 and 4.
        if (!first && rating != before && was != star->isFilled())
            star->pulse();
    }

    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setContentsMargins(24, 12, 24, bottomMargin(values));
    m_hint->setText(values.hint);
    showHint(showsHintLine(values));
    // Must come after m_values and the label's text are set, because it measures the label and
    // reads the margin from the values.
    placeHint();
}

void ViewerFooter::showHint(bool shown)
{
    // The flag alone is not enough: isVisible() is false while the bar itself is hidden, and still
    // true during a fade-out.
    if (shown == m_hintShown && (shown == m_hint->isVisible()))
        return;
    m_hintShown = shown;
    if (shown)
        m_hint->show();
    // Starting from the current opacity lets a fade turn round midway without a jump.
    const double from = m_hintOpacity->opacity();
    const double to = shown ? 1.0 : 0.0;
    m_hintFade.stop();
    Motion::run(m_hintFade, Motion::pick(Motion::quick), from, to);
}

void ViewerFooter::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeHint();
}

void ViewerFooter::placeHint()
{
    // Over the bottom centre of the row, 16 below it.
    m_hint->adjustSize();
    // With a height of 70 and a margin of 26 the row ends at 44, so a hint 14 high lies from 46 to
    // 60.
    const int rowBottom = height() - bottomMargin(m_values);
    const QSize size = m_hint->sizeHint();
    m_hint->setGeometry((width() - size.width()) / 2, rowBottom + 16 - size.height(), size.width(), size.height());
    m_hint->raise();
}

} // namespace quorvel
