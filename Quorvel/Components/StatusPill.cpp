#include "Quorvel/Components/StatusPill.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace quorvel {

QString toString(StatusPill::Style style)
{
    switch (style) {
    case StatusPill::Style::status:
        return QStringLiteral("status");
    case StatusPill::Style::blocked:
        return QStringLiteral("blocked");
    case StatusPill::Style::review:
        return QStringLiteral("review");
    case StatusPill::Style::approved:
        return QStringLiteral("approved");
    case StatusPill::Style::neutral:
        return QStringLiteral("neutral");
    case StatusPill::Style::ok:
        return QStringLiteral("ok");
    case StatusPill::Style::warn:
        return QStringLiteral("warn");
    case StatusPill::Style::alert:
        return QStringLiteral("alert");
    case StatusPill::Style::running:
        return QStringLiteral("running");
    case StatusPill::Style::hint:
        return QStringLiteral("hint");
    case StatusPill::Style::visible:
        return QStringLiteral("visible");
    }
    return {};
}

RunningDot::RunningDot(QWidget* parent) : QWidget(parent)
{
    setFixedSize(6, 6);
    setAttribute(Qt::WA_TranslucentBackground);
    m_pulse.setStartValue(1.0);
    m_pulse.setKeyValueAt(0.5, 0.35);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(1800); // 0.9 s each way, reversing
    m_pulse.setEasingCurve(QEasingCurve::InOutSine);
    m_pulse.setLoopCount(-1);
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_opacity = v.toDouble();
        update();
    });
}

void RunningDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (ReduceMotion::isOn()) {
        m_opacity = 1;
        return;
    }
    m_pulse.start();
}

void RunningDot::hideEvent(QHideEvent* event)
{
    m_pulse.stop();
    QWidget::hideEvent(event);
}

void RunningDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::withOpacity(Palette::accent(), m_opacity));
    painter.drawEllipse(QRectF(0, 0, 6, 6));
}

QColor StatusPill::foreground(Style style)
{
    switch (style) {
    case Style::status:
        return Palette::inkStrong();
    case Style::blocked:
        return Palette::alert();
    case Style::review:
        return Palette::ink();
    case Style::approved:
        return Palette::inkStrong();
    case Style::neutral:
        return Palette::inkMuted();
    case Style::ok:
        return Palette::ok();
    case Style::warn:
        return Palette::ink();
    case Style::alert:
        return Palette::alert();
    case Style::running:
        return Palette::accent();
    case Style::hint:
        return Palette::accent();
    case Style::visible:
        return Palette::magenta();
    }
    return Palette::ink();
}

QColor StatusPill::background(Style style)
{
    switch (style) {
    case Style::status:
        return Palette::withOpacity(Palette::ok(), 0.12);
    case Style::blocked:
        return Palette::withOpacity(Palette::signal(), 0.14);
    case Style::review:
        return Palette::accentTint();
    case Style::approved:
        return Palette::withOpacity(Palette::ok(), 0.12);
    case Style::neutral:
        return Palette::withOpacity(Palette::rule(), 0.7);
    case Style::ok:
        return Palette::withOpacity(Palette::ok(), 0.12);
    case Style::warn:
        return Palette::withOpacity(Palette::signal(), 0.14);
    case Style::alert:
        return Palette::withOpacity(Palette::alert(), 0.1);
    case Style::running:
        return Palette::accentTint();
    case Style::hint:
        return Palette::accentTint();
    case Style::visible:
        return Palette::magentaTint();
    }
    return Palette::well();
}

StatusPill::StatusPill(const QString& text, Style style, std::optional<QString> symbol, bool shrinks, QWidget* parent)
    : QWidget(parent), m_text(text), m_style(style), m_symbol(std::move(symbol)), m_shrinks(shrinks)
{
    setFont(Font::text(11, Font::Weight::semibold));
    setFixedHeight(20);
    setSizePolicy(shrinks ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
    if (!m_symbol && style == Style::running) {
        m_dot = new RunningDot(this);
        m_dot->move(8, 7);
    }
    m_shownWidth = naturalWidth();
    if (!m_shrinks)
        setMinimumWidth(int(std::ceil(m_shownWidth)));
    connect(&m_widthAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shownWidth = v.toDouble();
        if (!m_shrinks)
            setMinimumWidth(int(std::ceil(m_shownWidth)));
        updateGeometry();
        update();
    });
}

double StatusPill::leadingWidth() const
{
    if (m_symbol)
        return 9 + 4;
    if (m_dot)
        return 6 + 4;
    return 0;
}

double StatusPill::naturalWidth() const
{
    return 8 + leadingWidth() + QFontMetricsF(font()).horizontalAdvance(m_text) + 8;
}

void StatusPill::setText(const QString& text)
{
    if (text == m_text)
        return;
    const double from = m_shownWidth;
    m_text = text;
    setAccessibleName(text);
    const Curve curve = Motion::pick(Motion::gentle);
    m_widthAnimation.stop();
    m_widthAnimation.setStartValue(from);
    m_widthAnimation.setEndValue(naturalWidth());
    m_widthAnimation.setDuration(curve.durationMs);
    m_widthAnimation.setEasingCurve(curve.curve);
    if (isVisible()) {
        m_widthAnimation.start();
    } else {
        m_shownWidth = naturalWidth();
        if (!m_shrinks)
            setMinimumWidth(int(std::ceil(m_shownWidth)));
        updateGeometry();
    }
    update();
}

double StatusPill::plainWidth(const QString& text)
{
    return 8 + QFontMetricsF(Font::text(11, Font::Weight::semibold)).horizontalAdvance(text) + 8;
}

void StatusPill::paintPlain(QPainter& painter, const QRectF& area, const QString& text, Style style)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background(style));
    painter.drawPath(capsuleShape(area));
    const QFont font = Font::text(11, Font::Weight::semibold);
    painter.setFont(font);
    painter.setPen(foreground(style));
    const QRectF textRect = area.adjusted(8, 0, -8, 0);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(font).elidedText(text, Qt::ElideRight, textRect.width() + 0.5));
    painter.restore();
}

QSize StatusPill::sizeHint() const
{
    return {int(std::ceil(m_shrinks ? naturalWidth() : m_shownWidth)), 20};
}

QSize StatusPill::minimumSizeHint() const
{
    if (!m_shrinks)
        return sizeHint();
    return {int(std::ceil(8 + leadingWidth() + 8 + QFontMetricsF(font()).horizontalAdvance(QStringLiteral("…")))), 20};
}

double StatusPill::textScale() const
{
    const double textRoom = width() - 16 - leadingWidth();
    const double natural = QFontMetricsF(font()).horizontalAdvance(m_text);
    if (!m_shrinks || natural <= 0 || textRoom >= natural)
        return 1.0;
    return std::max(0.75, textRoom / natural);
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background(m_style));
    painter.drawPath(capsuleShape(QRectF(rect())));
    const QColor fg = foreground(m_style);
    double x = 8;
    if (m_symbol) {
        Symbols::paint(painter, QRectF(x, 5.5, 9, 9), *m_symbol, fg);
        x += 13;
    } else if (m_dot) {
        x += 10;
    }
    QFont f = font();
    const double scale = textScale();
    if (scale < 1.0)
        f.setPixelSize(std::max(1, int(std::floor(f.pixelSize() * scale))));
    painter.setFont(f);
    painter.setPen(fg);
    const QRectF textRect(x, 0, width() - x - 8, height());
    const QString shown = QFontMetricsF(f).elidedText(m_text, Qt::ElideRight, textRect.width() + 0.5);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

} // namespace quorvel
