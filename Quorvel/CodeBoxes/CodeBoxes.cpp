/*
 * Draws a code as six boxes while a nearly transparent line edit on top takes the input. Typing
 * and setCode both end in codeEdited, which cleans the text, updates m_code and reports it. Focus
 * arrives through setFocused or the event filter, and m_focused makes sure that a change is
 * announced once. Code length and focus together decide which box carries the animated outline.
 */
#include "Quorvel/CodeBoxes/CodeBoxes.h"

#include "KelvastCloud/MorvaneAccountInput.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>

namespace quorvel {

CodeBoxes::CodeBoxes(const QString& code, QWidget* parent) : QWidget(parent), m_code(code), m_field(new QLineEdit(this))
{
    setFixedSize(372, 66);
    m_field->setFrame(false);
    m_field->setFont(Font::text(30, 650.0));
    m_field->setGeometry(0, 0, 372, 66);
    // Set before textChanged is connected, so the initial code emits no signals.
    m_field->setText(code);
    QPalette pal = m_field->palette();
    pal.setColor(QPalette::Text, Palette::clear());
    pal.setColor(QPalette::Base, Palette::clear());
    pal.setColor(QPalette::Highlight, Palette::clear());
    pal.setColor(QPalette::HighlightedText, Palette::clear());
    m_field->setPalette(pal);
    auto* effect = new QGraphicsOpacityEffect(m_field);
    effect->setOpacity(0.02);
    m_field->setGraphicsEffect(effect);
    m_field->setAccessibleName(QStringLiteral("Code aus der Mail, sechs Ziffern"));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &CodeBoxes::codeEdited);
    m_focusTimer.setSingleShot(true);
    m_focusTimer.setInterval(250);
    // Focus is requested 250 ms after showing, and only once per start of the timer.
    connect(&m_focusTimer, &QTimer::timeout, this, [this] { setFocused(true); });
    connect(&m_outline, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_outlineAlpha = v.toDouble();
        update();
    });
}

void CodeBoxes::setCode(const QString& code)
{
    if (code == m_code && m_field->text() == code)
        return;
    // Taken before m_code changes, as the active box depends on its length. The nested codeEdited
    // then sees the new length already, so the outline is started here.
    const int before = activeBox();
    m_code = code;
    if (m_field->text() != code)
        m_field->setText(code); // runs codeEdited
    if (activeBox() != before)
        animateOutline();
    update();
}

void CodeBoxes::codeEdited(const QString& text)
{
    // If this turns "12a" into "12", the text is written back and the nested call does the
    // reporting.
    const QString clean = kelvast::MorvaneAccountInput::digits(text, kelvast::MorvaneAccountInput::codeLength);
    if (clean != text) {
        // The write is itself a change and runs this again.
        m_field->setText(clean);
        return;
    }
    const int before = activeBox();
    if (m_code != clean) {
        // Stored before the signal, so an owner that answers with setCode of the same text meets
        // the early return there.
        m_code = clean;
        emit codeChanged(clean);
    }
    if (activeBox() != before)
        animateOutline();
    update();
    // Also reached when setCode puts a new six-digit text into the field, not just after typing.
    if (clean.size() == 6)
        emit completed(clean);
}

void CodeBoxes::setFocused(bool focused)
{
    if (focused && !m_field->hasFocus())
        m_field->setFocus(Qt::OtherFocusReason);
    else if (!focused && m_field->hasFocus())
        m_field->clearFocus();
    // Changing the field's focus may already have run eventFilter, which then set m_focused and
    // emitted the signal; returning here avoids a second one.
    if (m_focused == focused)
        return;
    m_focused = focused;
    animateOutline();
    emit focusedChanged(focused);
    update();
}

int CodeBoxes::activeBox() const
{
    if (!m_focused)
        return -1;
    // Three digits give box 3, the fourth from the left; six digits would give 6 and are held at
    // 5.
    return std::min(int(m_code.size()), 5);
}

void CodeBoxes::animateOutline()
{
    const Curve curve = Motion::pick(Motion::quick);
    // Restarts from zero, so the outline fades in anew on the box that has just become active.
    m_outline.stop();
    m_outline.setStartValue(0.0);
    m_outline.setEndValue(1.0);
    m_outline.setDuration(curve.durationMs);
    m_outline.setEasingCurve(curve.curve);
    m_outline.start();
}

bool CodeBoxes::eventFilter(QObject* object, QEvent* event)
{
    if (object == m_field) {
        if (event->type() == QEvent::FocusIn && !m_focused) {
            m_focused = true;
            animateOutline();
            emit focusedChanged(true);
            update();
        } else if (event->type() == QEvent::FocusOut && m_focused) {
            m_focused = false;
            emit focusedChanged(false);
            update();
        }
    }
    return QWidget::eventFilter(object, event);
}

void CodeBoxes::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_focusTimer.start();
}

void CodeBoxes::hideEvent(QHideEvent* event)
{
    // Still active means hidden within 250 ms of being shown. The timer is stopped so that it
    // can't fire later, and the request is made now.
    if (m_focusTimer.isActive()) {
        m_focusTimer.stop();
        setFocused(true);
    }
    QWidget::hideEvent(event);
}

void CodeBoxes::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(Font::text(30, 650.0));
    const int active = activeBox();
    for (int i = 0; i < 6; ++i) {
        // Boxes are 52 wide with gaps of 10, so box 5 starts at 310 and ends at 362.
        const QRectF box(i * (52 + 10), 0, 52, 66);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::well());
        painter.drawPath(roundedShape(box, 12));
        if (i == active)
            strokeInside(painter, box, 12, Palette::withOpacity(Palette::accent(), m_outlineAlpha), 2);
        if (i < m_code.size()) {
            painter.setPen(Palette::ink());
            painter.drawText(box, Qt::AlignCenter, m_code.mid(i, 1));
        }
    }
}

} // namespace quorvel
