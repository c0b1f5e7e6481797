#include "Quorvel/Components/TrailView.h"

#include "Quorvel/Brand/Font.h"
#include "Quorvel/Brand/Palette.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace quorvel {

TrailView::TrailView(kelvast::Trail trail, Size size, std::optional<qsizetype> selected,
                     std::function<void(qsizetype)> onSelect, QWidget* parent)
    : QWidget(parent), m_trail(std::move(trail)), m_size(size), m_selected(selected), m_onSelect(std::move(onSelect))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(size == Size::small ? 18 : (size == Size::medium ? 40 : 52));
    setAccessibleName(m_trail.accessibilitySummary());
}

void TrailView::setTrail(const kelvast::Trail& trail, std::optional<qsizetype> selected)
{
    m_trail = trail;
    m_selected = selected;
    setAccessibleName(m_trail.accessibilitySummary());
    update();
}

double TrailView::dot() const
{
    return m_size == Size::small ? 8 : (m_size == Size::medium ? 12 : 16);
}

QPointF TrailView::markCentre(qsizetype index) const
{
    const qsizetype count = m_trail.marks.size() + 1; // the summit last
    // Room for the titles under the first and last mark.
    const double margin = m_size == Size::small ? dot() : 40;
    const double step = count > 1 ? (width() - 2 * margin) / double(count - 1) : 0;
    return {margin + step * double(index), dot() / 2 + 2};
}

QSize TrailView::sizeHint() const
{
    return {int((m_trail.marks.size() + 1) * 90), height()};
}

void TrailView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_onSelect)
        return;
    for (qsizetype i = 0; i <= m_trail.marks.size(); ++i) {
        const QPointF c = markCentre(i);
        if (std::abs(event->position().x() - c.x()) <= std::max(dot(), 14.0)) {
            m_onSelect(i);
            return;
        }
    }
}

void TrailView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qsizetype marks = m_trail.marks.size();
    const double d = dot();
    painter.setPen(QPen(Palette::rule(), 2));
    painter.drawLine(markCentre(0), markCentre(marks));
    const QFont font = Font::text(m_size == Size::small ? 9 : 11, Font::Weight::medium);
    painter.setFont(font);
    for (qsizetype i = 0; i <= marks; ++i) {
        const QPointF c = markCentre(i);
        const QRectF circle(c.x() - d / 2, c.y() - d / 2, d, d);
        const bool summit = i == marks;
        QColor fill = Palette::paper();
        QColor ring = Palette::rule();
        if (summit) {
            fill = m_trail.isSummitReached() ? Palette::ok() : Palette::paper();
            ring = m_trail.isSummitReached() ? Palette::ok() : Palette::rule();
        } else if (m_trail.marks[i].state == kelvast::Trail::MarkState::done) {
            fill = Palette::ink();
            ring = Palette::ink();
        } else if (m_trail.marks[i].state == kelvast::Trail::MarkState::single) {
            ring = Palette::signal();
        }
        if (m_selected && *m_selected == i)
            ring = Palette::accent();
        painter.setPen(QPen(ring, 2));
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        if (m_size != Size::small) {
            const QString title = summit ? m_trail.summit : m_trail.marks[i].title;
            painter.setPen(m_selected && *m_selected == i ? Palette::ink() : Palette::inkMuted());
            const QRectF textRect(c.x() - 60, circle.bottom() + 4, 120, QFontMetricsF(font).height());
            painter.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop,
                             QFontMetricsF(font).elidedText(title, Qt::ElideRight, 120));
        }
    }
}

} // namespace quorvel
