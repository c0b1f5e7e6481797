/*
 * Draws a capsule with one segment per workspace and a pill behind the active one. The widget does
 * not store the list or the active workspace but asks its source each time. A press therefore only
 * tells the source to switch; the pill moves when the source reports the change and follow() runs.
 * Painting, hit testing, tooltips and accessibility share the same segment rectangles, so what is
 * drawn is also what reacts.
 */
#include "Quorvel/Components/WorkspaceSwitch.h"

#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Symbols.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace quorvel {

using kelvast::Workspace;

namespace detail_workspaceswitch {
constexpr double padding = 3;
constexpr double spacing = 2;
constexpr double segmentHeight = 28;
// Applies to icon and label before the side padding, so a segment is at least 116 + 2 · 6 = 128
// wide.
constexpr double minimumWidth = 116;
constexpr double sidePadding = 6;
constexpr double iconSide = 15;
constexpr double iconGap = 6;
} // namespace detail_workspaceswitch

WorkspaceSwitch::WorkspaceSwitch(Source source, QWidget* parent) : QWidget(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("WorkspaceSwitch"));
    // Must be set before the first follow(), because segment widths are measured with this font.
    setFont(Font::text(13, Font::Weight::semibold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_lastCurve = Motion::pick(Motion::quick);
    // Only left edge and width are mixed; top and height come from the target at once. Halfway
    // from a left edge of 3 to one of 133 the pill stands at 68.
    connect(&m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        m_pill = QRectF(m_pillFrom.left() + (m_pillTo.left() - m_pillFrom.left()) * t, m_pillTo.top(),
                        m_pillFrom.width() + (m_pillTo.width() - m_pillFrom.width()) * t, m_pillTo.height());
        update();
    });
    if (m_source.connectWorkspaceChanges)
        m_source.connectWorkspaceChanges(this, [this] { follow(); });
    if (m_source.connectUsageModeChanges)
        m_source.connectUsageModeChanges(this, [this] {
            // The size hint depends on the list of workspaces, so the layout has to ask for it
            // again when that list may have changed.
            updateGeometry();
            follow();
        });
    follow();
}

QString WorkspaceSwitch::title(Workspace workspace)
{
    return workspace == Workspace::marketing ? QStringLiteral("Social") : QStringLiteral("Medien");
}

QString WorkspaceSwitch::symbol(Workspace workspace)
{
    return workspace == Workspace::marketing ? QStringLiteral("megaphone")
                                             : QStringLiteral("photo.on.rectangle.angled");
}

QString WorkspaceSwitch::help(Workspace workspace)
{
    return workspace == Workspace::marketing ? QStringLiteral("Postplan, Aufträge, Marken und der Weg bis zum Post.")
                                             : QStringLiteral("Karte sichern, Backup, Ordnen und deine Abenteuer.");
}

// Without a callback there is a single segment, the same workspace that active() falls back to, so
// the pill still finds its place.
QList<Workspace> WorkspaceSwitch::workspaces() const
{
    return m_source.workspaces ? m_source.workspaces() : QList<Workspace>{Workspace::secure};
}

Workspace WorkspaceSwitch::active() const
{
    return m_source.activeWorkspace ? m_source.activeWorkspace() : Workspace::secure;
}

// An index outside the list has width 0. Rounding the label up keeps the following segments on
// whole pixels: 61.3 becomes 62, which the minimum then raises to 116.
double WorkspaceSwitch::segmentWidth(qsizetype index) const
{
    const auto all = workspaces();
    if (index < 0 || index >= all.size())
        return 0;
    const double label = QFontMetricsF(font()).horizontalAdvance(title(all[index])) + detail_workspaceswitch::iconSide
        + detail_workspaceswitch::iconGap;
    return std::max(detail_workspaceswitch::minimumWidth, std::ceil(label)) + 2 * detail_workspaceswitch::sidePadding;
}

// Adds up the segments before `index`, since a long title can make one wider than another.
QRectF WorkspaceSwitch::segmentRect(qsizetype index) const
{
    double x = detail_workspaceswitch::padding;
    for (qsizetype i = 0; i < index; ++i)
        x += segmentWidth(i) + detail_workspaceswitch::spacing;
    return {x, detail_workspaceswitch::padding, segmentWidth(index), detail_workspaceswitch::segmentHeight};
}

// Two segments of minimum width give 3 + 128 + 2 + 128 + 3 = 264 by 34.
QSize WorkspaceSwitch::sizeHint() const
{
    const auto count = workspaces().size();
    const QRectF last = segmentRect(count - 1);
    return {int(std::ceil(last.right() + detail_workspaceswitch::padding)),
            int(detail_workspaceswitch::segmentHeight + 2 * detail_workspaceswitch::padding)};
}

// Tests the capsule shape, so the gaps between segments and the corners outside the round ends
// yield -1.
qsizetype WorkspaceSwitch::segmentAt(const QPointF& point) const
{
    const auto count = workspaces().size();
    for (qsizetype i = 0; i < count; ++i)
        if (capsuleShape(segmentRect(i)).contains(point))
            return i;
    return -1;
}

void WorkspaceSwitch::press(qsizetype index)
{
    const auto all = workspaces();
    if (!m_source.setWorkspace || index < 0 || index >= all.size())
        return;
    // Reduce motion is read at the press.
    m_pressCurve = Motion::pick(Motion::quick);
    // The stored curve lives only during this call. A source that reports the change before
    // returning reaches follow() with it; a later report finds it empty and picks a curve then.
    m_source.setWorkspace(all[index]);
    m_pressCurve.reset();
}

// Brings the pill to the active segment, sliding or at once. An active workspace missing from the
// list gives a null target, for which no pill is painted.
void WorkspaceSwitch::follow()
{
    const qsizetype index = workspaces().indexOf(active());
    const QRectF target = index >= 0 ? segmentRect(index) : QRectF();
    setAccessibleName(QStringLiteral("Bereich: ") + title(active()));
    // Comes before the early return because the list can change while the active segment stays
    // where it is.
    paintedElementsChanged(this);
    // A repeated report for the same target leaves a running slide alone.
    if (target == m_pillTo && !m_pill.isNull())
        return;
    // Starting from the pill as drawn lets a change in mid-slide continue without a jump. With no
    // pill yet, or while hidden, start and target coincide and it is placed directly.
    m_pillFrom = m_pill.isNull() || !isVisible() ? target : m_pill;
    m_pillTo = target;
    if (m_pillFrom == m_pillTo) {
        // A slide still running would overwrite the pill with its next value.
        m_slide.stop();
        m_pill = target;
        update();
        return;
    }
    m_lastCurve = m_pressCurve ? *m_pressCurve : Motion::pick(Motion::quick);
    Motion::run(m_slide, m_lastCurve);
}

bool WorkspaceSwitch::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // This local hides the method of the same name, hence the qualified call below. The
        // segment rectangle passed along makes the tip vanish once the cursor leaves that segment.
        auto* help = static_cast<QHelpEvent*>(event);
        const qsizetype index = segmentAt(help->pos());
        if (index >= 0)
            QToolTip::showText(help->globalPos(), WorkspaceSwitch::help(workspaces()[index]), this,
                               segmentRect(index).toRect());
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void WorkspaceSwitch::mousePressEvent(QMouseEvent* event)
{
    const qsizetype index = segmentAt(event->position());
    if (index < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    press(index);
}

void WorkspaceSwitch::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_slide.stop();
    // A null pill makes the following follow() place it at its new position without sliding; the
    // slide is stopped first so that it cannot write an old position back.
    m_pill = QRectF();
    m_pillTo = QRectF();
    follow();
}

void WorkspaceSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillPath(capsuleShape(track), Palette::well());
    painter.setPen(QPen(Palette::hairline(), 1));
    painter.drawPath(capsuleShape(track.adjusted(0.5, 0.5, -0.5, -0.5)));

    if (!m_pill.isNull()) {
        // The pill: paper, a faint shadow below, a hairline inside its edge.
        const double radius = m_pill.height() / 2;
        paintSurfaceShadow(painter, m_pill, radius, 0.08, 1.5, QPointF(0, 1));
        painter.fillPath(capsuleShape(m_pill), Palette::paper());
        strokeInside(painter, m_pill, radius, Palette::hairline(), 1);
    }

    const auto all = workspaces();
    const Workspace current = active();
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QRectF frame = segmentRect(i);
        // Follows the active workspace immediately, while the pill may still be on its way.
        const QColor colour = all[i] == current ? Palette::ink() : Palette::inkFaint();
        const double labelWidth = metrics.horizontalAdvance(title(all[i]));
        // Centres icon, gap and label as one group: a label 40 wide makes a group of 61, which
        // starts at 36.5 in a segment centred on 67.
        const double left =
            frame.center().x() - (detail_workspaceswitch::iconSide + detail_workspaceswitch::iconGap + labelWidth) / 2;
        Symbols::paint(painter,
                       QRectF(left, frame.center().y() - detail_workspaceswitch::iconSide / 2,
                              detail_workspaceswitch::iconSide, detail_workspaceswitch::iconSide),
                       symbol(all[i]), colour);
        painter.setPen(colour);
        painter.drawText(QRectF(left + detail_workspaceswitch::iconSide + detail_workspaceswitch::iconGap, frame.top(),
                                labelWidth + 2, frame.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, title(all[i]));
    }
}

// The elements keep the order of workspaces(), so an element's position equals the index press()
// takes.
QList<PaintedElement> WorkspaceSwitch::accessibleElements() const
{
    QList<PaintedElement> elements;
    const auto all = workspaces();
    for (qsizetype i = 0; i < all.size(); ++i) {
        PaintedElement element;
        element.name = title(all[i]);
        element.help = help(all[i]);
        element.role = QAccessible::Button;
        element.rect = segmentRect(i);
        element.selected = all[i] == active();
        element.pressable = true;
        elements.append(element);
    }
    return elements;
}

} // namespace quorvel
