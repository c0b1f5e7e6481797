/*
 * Draws and operates a segmented switch, a row of underlined tabs and a breadcrumb. The two
 * switches share one base, which finds the clicked option through the subclass's `optionRect`,
 * reports the request and then selects it; the same rectangles serve painting, so hit areas and
 * drawing agree. The breadcrumb decides on its first show whether to hand its crumbs to a
 * surrounding page's bar or to lay out its own row.
 */
#include "Quorvel/Components/Navigation.h"

#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/Design/Surface.h"
#include "Quorvel/Design/Text.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quorvel {

namespace detail_navigation {
QFont optionFont(bool chosen)
{
    return Font::text(13, chosen ? Font::Weight::semibold : Font::Weight::medium);
}
double labelWidth(const QString& label)
{
    // Width of the heavier face, so a segment does not jump when chosen.
    return QFontMetricsF(optionFont(true)).horizontalAdvance(label);
}
} // namespace detail_navigation

SelectionControl::SelectionControl(QStringList labels, int selection, QWidget* parent)
    : QWidget(parent), m_labels(std::move(labels)), m_selection(selection)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SelectionControl::setSelection(int index)
{
    // An index outside the labels changes nothing and emits nothing, so an empty list keeps its
    // initial selection.
    if (index < 0 || index >= m_labels.size())
        return;
    const int from = m_selection;
    m_selection = index;
    // Choosing the current option again skips the hook, so no animation restarts, yet
    // `selectionChanged` is still emitted below. The hook runs with `m_selection` already at the
    // new index.
    if (from != index)
        selectionWillChange(from, index);
    update();
    emit selectionChanged(index);
}

void SelectionControl::setLabels(const QStringList& labels)
{
    if (labels == m_labels)
        return;
    m_labels = labels;
    // The size hints are computed from the label widths, so the layout has to ask again.
    updateGeometry();
    update();
}

void SelectionControl::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < m_labels.size(); ++i) {
        if (optionRect(i).contains(event->position())) {
            // The owner hears of the click before the control changes, so `selection()` still
            // gives the old index in its slot unless the slot sets a new one.
            emit selectionRequested(i);
            setSelection(i);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

ViewSegment::ViewSegment(QStringList labels, int selection, QWidget* parent)
    : SelectionControl(std::move(labels), selection, parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The parameter was moved into the base class and is empty by now; only `m_labels` holds the
    // texts.
    setAccessibleName(m_labels.value(m_selection));
    m_thumb = optionRect(m_selection);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_thumb = v.toRectF();
        update();
    });
}

double ViewSegment::segmentWidth(int index) const
{
    return 14 + detail_navigation::labelWidth(m_labels.value(index)) + 14;
}

QRectF ViewSegment::optionRect(int index) const
{
    // Segments start 3 in from the edge with 2 between them. Labels 40 and 60 wide give segments
    // of 68 and 88, the second starting at 3 + 68 + 2 = 73.
    double x = 3;
    for (int i = 0; i < index; ++i)
        x += segmentWidth(i) + 2;
    return {x, 3, segmentWidth(index), 28};
}

QSize ViewSegment::sizeHint() const
{
    double w = 3;
    for (int i = 0; i < m_labels.size(); ++i)
        w += segmentWidth(i) + (i > 0 ? 2 : 0);
    // Rounded up so that the last segment keeps its margin: labels of 40 and 60 give 3 + 68 + 90 +
    // 3 = 164.
    return {int(std::ceil(w + 3)), 34};
}

void ViewSegment::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A running slide is left alone; otherwise its thumb would jump to the target and back at the
    // next animation step.
    if (!isThumbMoving())
        m_thumb = optionRect(m_selection);
}

void ViewSegment::selectionWillChange(int, int to)
{
    // One thumb that slides and resizes to the new segment. Reduce motion is
    // asked at the moment of the change.
    const Curve curve = Motion::pick(Motion::quick);
    m_animation.stop();
    // Starting from the thumb as drawn lets a second click during a slide continue from there
    // without a jump.
    m_animation.setStartValue(m_thumb);
    m_animation.setEndValue(optionRect(to));
    m_animation.setDuration(curve.durationMs);
    m_animation.setEasingCurve(curve.curve);
    m_animation.start();
    setAccessibleName(m_labels.value(to));
}

void ViewSegment::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track follows the size hint, not the widget's real width, so it always ends 3 after the
    // last segment.
    const QRectF track(0, 0, sizeHint().width(), 34);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::well());
    painter.drawPath(capsuleShape(track));
    strokeInside(painter, track, 17, Palette::hairline(), 1);
    // Thumb with its small shadow.
    paintSurfaceShadow(painter, m_thumb, m_thumb.height() / 2, 0.08, 1.5, {0, 1});
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::paper());
    painter.drawPath(capsuleShape(m_thumb));
    strokeInside(painter, m_thumb, m_thumb.height() / 2, Palette::hairline(), 1);
    for (int i = 0; i < m_labels.size(); ++i) {
        const bool chosen = i == m_selection;
        painter.setFont(detail_navigation::optionFont(chosen));
        painter.setPen(chosen ? Palette::ink() : Palette::inkMuted());
        painter.drawText(optionRect(i), Qt::AlignCenter, m_labels[i]);
    }
}

UnderlineTabs::UnderlineTabs(QStringList labels, int selection, QWidget* parent)
    : SelectionControl(std::move(labels), selection, parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(32);
}

QRectF UnderlineTabs::optionRect(int index) const
{
    double x = 0;
    for (int i = 0; i < index; ++i)
        x += detail_navigation::labelWidth(m_labels[i]) + 20;
    return {x, 0, detail_navigation::labelWidth(m_labels.value(index)), 32};
}

QSize UnderlineTabs::sizeHint() const
{
    // With no labels the index is -1, for which `optionRect` gives an empty label at 0, hence
    // width 0. Labels of 40 and 60 give 40 + 20 + 60 = 120.
    const QRectF last = optionRect(int(m_labels.size()) - 1);
    return {int(std::ceil(last.right())), 32};
}

void UnderlineTabs::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_labels.size(); ++i) {
        const bool chosen = i == m_selection;
        const QRectF r = optionRect(i);
        painter.setFont(detail_navigation::optionFont(chosen));
        painter.setPen(chosen ? Palette::ink() : Palette::inkMuted());
        painter.drawText(r, Qt::AlignCenter, m_labels[i]);
        if (chosen)
            painter.fillRect(QRectF(r.left(), r.bottom() - 2, r.width(), 2), Palette::ink());
    }
    // The hairline over the full width, covering the underline's lower point.
    painter.fillRect(QRectF(0, height() - 1, width(), 1), Palette::hairline());
}

Breadcrumb::Breadcrumb(QList<Link> links, std::optional<QString> current, QWidget* parent)
    : QWidget(parent), m_links(std::move(links)), m_current(std::move(current))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QList<PageCrumb> Breadcrumb::crumbs() const
{
    QList<PageCrumb> result;
    // The title serves as identifier and as text of the crumb; the link's `id` is not passed on.
    for (const Link& link : m_links)
        result.append({link.title, link.title, link.action});
    if (m_current)
        result.append({*m_current, *m_current, {}});
    return result;
}

void Breadcrumb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hiding and showing again must not build a second row or a second contribution.
    if (!m_built)
        build();
}

void Breadcrumb::build()
{
    m_built = true;
    if (PageBarEnvironment::of(this)) {
        // Inside a page: nothing here, the crumbs go to the page bar.
        setFixedSize(0, 0);
        new PageBarContribution(this, {crumbs(), {}});
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont font = Font::text(13, Font::Weight::semibold);
    auto separator = [&] {
        auto* label = makeLabel(QStringLiteral("›"), font, Palette::inkFaint(), this);
        label->setAccessibleName(QString());
        row->addWidget(label);
    };
    for (int i = 0; i < m_links.size(); ++i) {
        if (i > 0)
            separator();
        auto* link = new LinkButton(m_links[i].title, false, this);
        link->setFont(font);
        // The handler keeps its own copy of the action and tests it, because calling an empty
        // `std::function` throws.
        const auto action = m_links[i].action;
        connect(link, &QAbstractButton::clicked, this, [action] {
            if (action)
                action();
        });
        row->addWidget(link);
    }
    if (m_current) {
        if (!m_links.isEmpty())
            separator();
        row->addWidget(makeLabel(*m_current, font, Palette::inkFaint(), this));
    }
    row->addStretch();
}

} // namespace quorvel
