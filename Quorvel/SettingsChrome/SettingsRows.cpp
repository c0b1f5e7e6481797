/*
 * Builds the rows of the settings panes and paints their switches and buttons. `SettingsRowLayout`
 * places title, status pill and detail lines on the left and an optional control on the right; the
 * toggle and place rows only feed it. The controls keep a shown value, the knob's position or the
 * fill colour, that an animation moves towards the real state, and `paintEvent` draws just that
 * value. Any new way to change the state must therefore also call `follow()` or `followLook()`.
 */
#include "Quorvel/SettingsChrome/SettingsRows.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"
#include "Quorvel/Design/TextLines.h"

#include <QEnterEvent>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

// --- SettingsDetailLine -----------------------------------------------------

SettingsDetailLine::SettingsDetailLine(const QString& text, QWidget* parent)
    : ClampedText(text, Font::text(12), Palette::inkMuted(), maximumLines, parent)
{}

// --- SettingsRowLayout ------------------------------------------------------

SettingsRowLayout::SettingsRowLayout(const QStringList& lines, const std::optional<SettingsStatus>& status,
                                     QWidget* trailing, QWidget* parent)
    : QWidget(parent), m_trailing(trailing)
{
    setObjectName(QStringLiteral("settingsRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);

    m_labels = new QWidget(this);
    auto* column = new QVBoxLayout(m_labels);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_titleLine = new QWidget(m_labels);
    auto* titleLine = new QHBoxLayout(m_titleLine);
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(8);
    // `value(0)` gives an empty title for an empty list, where `at(0)` would be out of range.
    m_title = makeLabel(lines.value(0), Font::text(14, Font::Weight::medium), Palette::ink(), m_titleLine);
    titleLine->addWidget(m_title, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, so title and pill stay together on the left.
    titleLine->addStretch(1);
    column->addWidget(m_titleLine);
    row->addWidget(m_labels, 1, Qt::AlignVCenter);

    if (m_trailing) {
        // The row becomes the control's owner; `SettingsToggleRow` hands over a switch that has no
        // parent yet.
        m_trailing->setParent(this);
        // The control's own look stays; plain controls take the row's grey.
        m_trailing->setFont(Font::text(14));
        QPalette palette = m_trailing->palette();
        palette.setColor(QPalette::WindowText, Palette::inkMuted());
        m_trailing->setPalette(palette);
        m_trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(m_trailing, 0, Qt::AlignVCenter);
    }
    // Both calls need the label widgets and their layouts, so they come after these are built.
    setDetails(lines.mid(1));
    setStatus(status);
}

void SettingsRowLayout::setTitle(const QString& title)
{
    m_title->setText(title);
}

// Reuses the lines already there. Going from three details to one deletes the last two and
// rewrites the first; going from one to three rewrites the first and adds two. Deleting a line
// also takes it out of the layout.
void SettingsRowLayout::setDetails(const QStringList& details)
{
    auto* column = static_cast<QVBoxLayout*>(m_labels->layout());
    while (m_details.size() > details.size())
        delete m_details.takeLast();
    for (qsizetype i = 0; i < details.size(); ++i) {
        if (i < m_details.size()) {
            m_details.at(i)->setText(details.at(i));
            continue;
        }
        auto* line = new SettingsDetailLine(details.at(i), m_labels);
        column->addWidget(line);
        m_details.append(line);
    }
}

void SettingsRowLayout::setStatus(const std::optional<SettingsStatus>& status)
{
    auto* titleLine = static_cast<QHBoxLayout*>(m_titleLine->layout());
    if (!status) {
        delete m_pill;
        m_pill = nullptr;
        return;
    }
    // A pill with the same style only needs new text; another style gets a new pill.
    if (m_pill && m_pill->style() == status->style) {
        m_pill->setText(status->text);
        return;
    }
    delete m_pill;
    m_pill = new StatusPill(status->text, status->style, std::nullopt, false, m_titleLine);
    m_pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Place 1 lies between the title and the stretch. The old pill is deleted before this, so the
    // place is the same each time.
    titleLine->insertWidget(1, m_pill, 0, Qt::AlignVCenter);
}

// --- SettingsSwitch ---------------------------------------------------------

namespace {
constexpr double settingsSwitchWidth = 32;
constexpr double settingsSwitchHeight = 18;
} // namespace

SettingsSwitch::SettingsSwitch(QWidget* parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_knob = value.toDouble();
        update();
    });
}

QSize SettingsSwitch::sizeHint() const
{
    // The 4 extra pixels leave 2 on each side for the focus ring: its path runs 1 pixel outside
    // the track, and half of its 2-pixel pen adds another.
    return {int(settingsSwitchWidth) + 4, int(settingsSwitchHeight) + 4};
}

bool SettingsSwitch::hitButton(const QPoint& position) const
{
    // The whole widget takes the click, as the knob and track are painted here and not where the
    // style expects a check box's indicator.
    return rect().contains(position);
}

// `setChecked` arrives here and a click in `nextCheckState`, so both are needed to move the knob.
// The base call comes first.
void SettingsSwitch::checkStateSet()
{
    QCheckBox::checkStateSet();
    follow();
}

void SettingsSwitch::nextCheckState()
{
    // The base call flips the state that `follow` reads; in the other order the knob would head
    // for the old side.
    QCheckBox::nextCheckState();
    follow();
}

void SettingsSwitch::follow()
{
    const double target = isChecked() ? 1.0 : 0.0;
    // A hidden switch jumps to its end position, so it does not slide when its pane appears. The
    // stop keeps a running animation from overwriting the knob.
    if (!isVisible()) {
        m_animation.stop();
        m_knob = target;
        update();
        return;
    }
    // Starts at the knob's present position, so a reversal halfway does not jump.
    Motion::run(m_animation, Motion::pick(Motion::quick), m_knob, target);
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    // Centred, so the track keeps its size in a widget larger than the hint.
    const QRectF track((width() - settingsSwitchWidth) / 2, (height() - settingsSwitchHeight) / 2, settingsSwitchWidth,
                       settingsSwitchHeight);
    const double radius = settingsSwitchHeight / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::blend(Palette::rule(), Palette::accent(), m_knob));
    painter.drawRoundedRect(track, radius, radius);
    const double knob = settingsSwitchHeight - 4;
    // The knob is 14 wide and keeps 2 pixels of margin, which leaves 32 - 14 - 4 = 14 pixels of
    // travel: at 0.5 it sits 2 + 7 = 9 pixels from the track's left edge.
    const QRectF knobRect(track.left() + 2 + m_knob * (track.width() - knob - 4), track.top() + 2, knob, knob);
    painter.setBrush(Palette::white());
    painter.drawEllipse(knobRect);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Palette::withOpacity(Palette::accent(), 0.5), 2));
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    }
}

// --- SettingsToggleRow ------------------------------------------------------

SettingsToggleRow::SettingsToggleRow(const QStringList& lines, bool on, QWidget* parent)
    : SettingsRowLayout(lines, std::nullopt, new SettingsSwitch, parent)
{
    // The cast holds because the constructor has just passed a `SettingsSwitch` as the trailing
    // control.
    m_switch = static_cast<SettingsSwitch*>(trailing());
    // Set before the signal is connected, so the starting value is not reported as a change.
    m_switch->setChecked(on);
    // The switch has no text of its own; a screen reader gets the row's title and details instead.
    m_switch->setAccessibleName(lines.value(0));
    if (lines.size() > 1)
        m_switch->setAccessibleDescription(lines.mid(1).join(QLatin1Char('\n')));
    connect(m_switch, &QCheckBox::toggled, this, &SettingsToggleRow::toggled);
}

bool SettingsToggleRow::isOn() const
{
    return m_switch->isChecked();
}

void SettingsToggleRow::setOn(bool on)
{
    // A real change also emits `toggled`, just as a click does; setting the present value again
    // emits nothing.
    m_switch->setChecked(on);
}

// --- SettingsButton ---------------------------------------------------------

namespace {
constexpr int settingsButtonHeight = 26;
constexpr int settingsButtonPadding = 10;
constexpr double settingsButtonRadius = 6;

// Measuring and painting share this font, so the width in `sizeHint` fits the text drawn.
QFont settingsButtonFont()
{
    return Font::text(12, Font::Weight::semibold);
}
} // namespace

SettingsButton::SettingsButton(const QString& title, bool destructive, QWidget* parent)
    : QPushButton(title, parent), m_destructive(destructive)
{
    setCursor(Qt::PointingHandCursor);
    // In a dialog, Return would otherwise press this button when it has the focus or comes first.
    setAutoDefault(false);
    setFont(settingsButtonFont());
    setAttribute(Qt::WA_Hover);
    // Gives the first paint its colour, before any animation has run.
    m_shownFill = targetFill();
    connect(&m_fillAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_shownFill = value.value<QColor>();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, &SettingsButton::followLook);
    connect(this, &QAbstractButton::released, this, &SettingsButton::followLook);
}

// The order matters: a press wins over hovering, and a disabled button shows the resting fill even
// under the pointer.
QColor SettingsButton::targetFill() const
{
    if (isDown())
        return Palette::rule();
    if (m_hovering && isEnabled())
        return Palette::well();
    return Palette::paper();
}

QColor SettingsButton::labelColour() const
{
    return m_destructive ? Palette::alert() : Palette::ink();
}

QSize SettingsButton::sizeHint() const
{
    const double text = QFontMetricsF(settingsButtonFont()).horizontalAdvance(this->text());
    // `this->` is needed because the local `text` hides the method. A text 61.3 wide gives 62 + 20
    // = 82 pixels.
    return {int(std::ceil(text)) + 2 * settingsButtonPadding, settingsButtonHeight};
}

bool SettingsButton::hitButton(const QPoint& position) const
{
    // Clicks in the cut-off corners outside the rounded shape do not count.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), settingsButtonRadius, settingsButtonRadius);
    return shape.contains(position);
}

void SettingsButton::enterEvent(QEnterEvent* event)
{
    // The flag must change before `followLook`, which picks the fill from it.
    m_hovering = true;
    followLook();
    QPushButton::enterEvent(event);
}

void SettingsButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    followLook();
    QPushButton::leaveEvent(event);
}

void SettingsButton::changeEvent(QEvent* event)
{
    // The pointer may rest on the button while it is switched on or off, with no enter or leave
    // event to refresh the fill.
    if (event->type() == QEvent::EnabledChange)
        followLook();
    QPushButton::changeEvent(event);
}

void SettingsButton::followLook()
{
    const QColor target = targetFill();
    // A matching colour is not enough to stop here: a running animation may have another goal and
    // would carry the fill away from it.
    if (target == m_shownFill && m_fillAnimation.state() != QAbstractAnimation::Running)
        return;
    // Hover and press follow the quick spring whatever reduce motion says:
    // a control's own feedback is not a movement.
    m_fillAnimation.stop();
    m_fillAnimation.setDuration(Motion::quick.durationMs());
    m_fillAnimation.setEasingCurve(Motion::quick.curve());
    // Starts from the colour on screen, so a press during the hover fade goes on without a jump.
    m_fillAnimation.setStartValue(m_shownFill);
    m_fillAnimation.setEndValue(target);
    // A hidden button takes the colour at once, as nobody sees a fade.
    if (isVisible())
        m_fillAnimation.start();
    else
        m_shownFill = target;
    update();
}

void SettingsButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    // The fill is drawn half a pixel inside, so its soft edge lies under the hairline stroked
    // afterwards.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_shownFill);
    painter.drawRoundedRect(shape, settingsButtonRadius, settingsButtonRadius);
    strokeInside(painter, QRectF(rect()), settingsButtonRadius, Palette::hairline(), 1);
    painter.setFont(settingsButtonFont());
    painter.setPen(labelColour());
    painter.drawText(QRectF(rect()).adjusted(settingsButtonPadding, 0, -settingsButtonPadding, 0), Qt::AlignCenter,
                     text());
}

// --- SettingsMenuButton -----------------------------------------------------

SettingsMenuButton::SettingsMenuButton(const QString& title, QMenu* menu, QWidget* parent)
    : SettingsButton(title, false, parent)
{
    // The menu opens from the button; the button paints itself, so no
    // indicator is drawn.
    setMenu(menu);
}

// --- PlaceRow ---------------------------------------------------------------

PlaceRow::PlaceRow(const QString& title, const QString& detail, const std::optional<SettingsStatus>& status,
                   QWidget* trailing, QWidget* parent)
    : SettingsRowLayout(detail.isEmpty() ? QStringList{title} : QStringList{title, detail}, status, trailing, parent)
{}

void PlaceRow::setDetail(const QString& detail)
{
    // An empty detail removes the line; a list with an empty text would leave a blank line and its
    // spacing.
    setDetails(detail.isEmpty() ? QStringList{} : QStringList{detail});
}

} // namespace quorvel
