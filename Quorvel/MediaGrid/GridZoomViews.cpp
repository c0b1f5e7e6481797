/*
 * Provides the zoom control of the media grid and its day-by-day overview, plus the picture
 * loading and visibility helpers they rest on. The control turns slider drags, keys, track clicks
 * and its two buttons into a zoom written to the model, and the model's change callback brings the
 * slider back in line. The overview paints one strip per day instead of using child widgets, so
 * hit testing, tooltips and accessibility work from the same strip rectangles. While painting, it
 * asks for thumbnails by path; one not held yet is requested, and its arrival triggers a repaint
 * that finds it. The end of a paint also records which days are on screen in the shared visibility
 * set.
 */
#include "Quorvel/MediaGrid/GridZoomViews.h"

#include "Quorvel/Components/KeyCommands.h"
#include "Quorvel/Components/PlayBadge.h"
#include "Quorvel/Components/Thumbnail.h"
#include "Quorvel/Design/Buttons.h"
#include "Quorvel/Design/Font.h"
#include "Quorvel/Design/Motion.h"
#include "Quorvel/Design/Palette.h"
#include "Quorvel/MediaGrid/MediaGrid.h"
#include "Quorvel/MediaGrid/MediaTile.h"
#include "core/GermanFormat.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace quorvel {

// ---- pictures and visibility ------------------------------------------------------

TilePictures::TilePictures(QObject* parent) : QObject(parent), m_pictures(4000)
{
    m_source = [](const QString& path, int side, QObject* context, ThumbnailCache::Result done) {
        ThumbnailCache::shared().image(path, side, context, std::move(done));
    };
}

// Returns at once with what is held for this path and side, or with nothing after starting a
// request. The caller hears of the result through `arrived` and has to fetch again then.
std::optional<TilePictures::Picture> TilePictures::fetch(const QString& path, int side)
{
    const QString key = ThumbnailCache::memoryKey(path, side);
    if (const Picture* picture = m_pictures.object(key))
        return *picture;
    // One request per key at a time: repaints while a picture is under way must not ask for it
    // again. Without a source nothing is requested.
    if (m_waiting.contains(key) || !m_source)
        return std::nullopt;
    // Marked before the source is called, since a source may answer within the call. Marked
    // afterwards, the key would stay in the waiting set and never be requested again.
    m_waiting.insert(key);
    ++m_requests;
    QPointer<TilePictures> self(this);
    m_source(path, side, this, [self, key, path](std::optional<QImage> image) {
        // The answer can come after this object is gone, so the guarded pointer is tested before
        // members are touched.
        if (!self)
            return;
        self->m_waiting.remove(key);
        // A failed load is kept as well, with `missing` set, so the next fetch gets that answer
        // from memory instead of asking the source again.
        auto* picture = new Picture{image, !image.has_value()};
        self->m_pictures.insert(key, picture);
        emit self->arrived(path);
    });
    return std::nullopt;
}

// The part of the widget on screen, in its own coordinates; empty when it is scrolled out
// entirely. `viewportPart` alone can reach beyond the widget.
QRect visiblePart(const QWidget* widget)
{
    return viewportPart(widget).intersected(widget->rect());
}

// Walks up to the nearest enclosing scroll area and gives its uncovered viewport in the widget's
// coordinates. Without such an area the whole widget counts as visible.
QRect viewportPart(const QWidget* widget)
{
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(up)) {
            const QWidget* viewport = area->viewport();
            QRect port = viewport->geometry();
            // A bar laid over the top of the viewport (a page's title bar)
            // covers what scrolls under it.
            for (const QObject* child : area->children()) {
                const auto* bar = qobject_cast<const QWidget*>(child);
                // Children whose names start with `qt_` are skipped, as Qt names its own inner
                // parts of a scroll area that way.
                if (!bar || bar == viewport || !bar->isVisible() || bar->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                const QRect covers = bar->geometry();
                // Counts only a bar that crosses the top edge and spans the full width.
                // `QRect::bottom` is the last row inside, hence the 1: a bar 52 high at 0 ends at
                // row 51, and the port then starts at 52. Moving the top edge leaves the bottom
                // where it was.
                if (covers.top() <= port.top() && covers.bottom() >= port.top() && covers.width() >= port.width())
                    port.setTop(covers.bottom() + 1);
            }
            // Up to here the port is in the scroll area's coordinates, the same as the bars'.
            // `mapFrom` needs an ancestor, which the walk upwards guarantees.
            port.moveTopLeft(widget->mapFrom(area, port.topLeft()));
            return port;
        }
    return widget->rect();
}

// ---- zoom operations ----------------------------------------------------------------

std::optional<kelvast::GridZoom> committedZoom(double dragged, const kelvast::GridZoom& current)
{
    const int last = int(kelvast::GridZoom::layouts().size()) - 1;
    // std::round rounds halves away from zero.
    const qint64 rounded = qint64(std::round(dragged));
    const kelvast::GridZoom zoom = kelvast::GridZoom::atStep(last - rounded);
    if (zoom == current)
        return std::nullopt;
    return zoom;
}

// `base` is the magnification at which the last step was taken, so the ratio measures only the
// movement since then. After a step at 1.5, a magnification of 1.8 counts as 1.2. A base of 0 or
// less hands on 0 instead of dividing by it.
void applyPinch(double magnification, double& base, kelvast::GridZoom& zoom)
{
    const int steps = kelvast::GridZoom::pinchSteps(base > 0 ? magnification / base : 0);
    // The base stays put while no step is reached, so small movements add up to one.
    if (steps == 0)
        return;
    zoom = zoom.zoomed(steps);
    base = magnification;
}

// A gesture's magnification starts at 1, so the base has to be back there before the next pinch.
void resetPinch(double& base)
{
    base = 1;
}

// ---- GridZoomControl --------------------------------------------------------------

GridZoomControl::GridZoomControl(GridZoomModel* model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_smaller = new ToolbarIconButton(QStringLiteral("minus.magnifyingglass"), QStringLiteral("Kleiner"), 26, this);
    m_smaller->setTint(Palette::accent());
    m_smaller->setToolTip(KeyCommands::withKeys(QStringLiteral("Kleiner"), KeyCommands::zoomOut()));
    // The two buttons are left out of accessibility; the slider carries the name and, through
    // `follow`, the spoken value.
    hideFromAccessibility(m_smaller);
    m_slider = new QSlider(Qt::Horizontal, this);
    // Each layout takes `ticksPerStep` ticks, so a drag can rest between two layouts, while keys
    // and track clicks move by a whole one.
    m_slider->setRange(0, (int(kelvast::GridZoom::layouts().size()) - 1) * ticksPerStep);
    m_slider->setSingleStep(ticksPerStep);
    m_slider->setPageStep(ticksPerStep);
    m_slider->setFixedWidth(sliderWidth);
    m_slider->setAttribute(Qt::WA_MacMiniSize);
    m_slider->setToolTip(QStringLiteral("Größe der Vorschauen, auch mit zwei Fingern auf dem Trackpad"));
    m_slider->setAccessibleName(QStringLiteral("Größe der Vorschauen"));
    m_larger = new ToolbarIconButton(QStringLiteral("plus.magnifyingglass"), QStringLiteral("Größer"), 26, this);
    m_larger->setTint(Palette::accent());
    m_larger->setToolTip(KeyCommands::withKeys(QStringLiteral("Größer"), KeyCommands::zoomIn()));
    hideFromAccessibility(m_larger);
    row->addWidget(m_smaller);
    row->addWidget(m_slider);
    row->addWidget(m_larger);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_smaller, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            step(m_model->gridZoom().zoomedOut());
    });
    connect(m_larger, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            step(m_model->gridZoom().zoomedIn());
    });
    // A drag only moves the slider; letting go commits. Keys and clicks on
    // the track commit at once.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int value) { m_dragging = double(value) / ticksPerStep; });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { endDrag(); });
    // Qt emits `actionTriggered` before the slider's value has taken the new position. The read is
    // therefore queued; reading here would commit the old value. Drags are left out because
    // `sliderReleased` ends them.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderMove || m_slider->isSliderDown())
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_dragging = double(m_slider->value()) / ticksPerStep;
                endDrag();
            },
            Qt::QueuedConnection);
    });
    if (model)
        model->connectGridZoomChanges(this, [this] { follow(); });
    // Run once by hand, since the change callback has not fired yet. Without a model the standard
    // zoom is shown.
    follow();
}

// `to` is absent at either end of the scale, and the model is then left alone.
void GridZoomControl::step(const std::optional<kelvast::GridZoom>& to)
{
    if (m_model && to && to->step != m_model->gridZoom().step)
        m_model->setGridZoom(*to);
}

// Puts the control in the middle of a drag at `value`, in steps from the left, without committing;
// `endDrag` does that. The exact value is kept in `m_dragging`, while the slider shows it rounded
// to a tick.
void GridZoomControl::dragTo(double value)
{
    m_dragging = value;
    const QSignalBlocker block(m_slider);
    m_slider->setValue(int(std::lround(value * ticksPerStep)));
}

// Commits the drag, if there is one; a press and release without movement leaves nothing to
// commit.
void GridZoomControl::endDrag()
{
    if (!m_dragging)
        return;
    const double dragged = *m_dragging;
    // Cleared before the model is written: `follow` does not move the slider during a drag, so a
    // change reported from within `setGridZoom` would otherwise leave it between steps.
    m_dragging.reset();
    if (m_model)
        if (const std::optional<kelvast::GridZoom> zoom = committedZoom(dragged, m_model->gridZoom()))
            m_model->setGridZoom(*zoom);
    // Needed even when no new zoom was committed: a drag that rounds back to the current step has
    // to snap the slider onto it.
    follow();
}

// The number of columns in a row, or the word for days when the layout has no columns.
QString GridZoomControl::accessibleValue() const
{
    const kelvast::GridZoom zoom = m_model ? m_model->gridZoom() : kelvast::GridZoom::standard();
    if (const std::optional<int> columns = zoom.layout().columns())
        return QString::number(*columns) + QStringLiteral(" pro Zeile");
    return QStringLiteral("Tage");
}

void GridZoomControl::follow()
{
    const kelvast::GridZoom zoom = m_model ? m_model->gridZoom() : kelvast::GridZoom::standard();
    m_smaller->setEnabled(zoom.zoomedOut().has_value());
    m_larger->setEnabled(zoom.zoomedIn().has_value());
    const int last = int(kelvast::GridZoom::layouts().size()) - 1;
    // A zoom change from elsewhere must not pull the slider away from under a drag. The value is
    // the reverse of `committedZoom`: step 3 of 0 to 5 sits at 2 steps from the left. Signals are
    // blocked as this is no user input.
    if (!m_dragging) {
        const QSignalBlocker block(m_slider);
        m_slider->setValue((last - zoom.step) * ticksPerStep);
    }
    m_slider->setAccessibleDescription(accessibleValue());
}

// ---- DayStrip --------------------------------------------------------------------

QList<qint64> DayStrip::shownIndices() const
{
    return kelvast::GridZoom::spread(day.items.size(), thumbnails);
}

// How many items of the day get no thumbnail: 30 items with 6 shown leave 24, written as "+24".
qint64 DayStrip::remainder() const
{
    return day.items.size() - shownIndices().size();
}

QString DayStrip::remainderText() const
{
    const qint64 rest = remainder();
    return rest >= 1 ? QStringLiteral("+") + kelvast::GermanFormat::number(rest) : QString();
}

QString DayStrip::accessibleLabel() const
{
    return day.title + QStringLiteral(", ") + day.counts;
}

QString DayStrip::accessibleHint()
{
    return QStringLiteral("Zeigt die Bilder dieses Tages im Raster");
}

QString DayStrip::toolTip()
{
    return QStringLiteral("In diesen Tag hineinzoomen");
}

// The higher of the thumbnail cell and the two text lines with 2 between them, plus the padding
// above and below. It depends on no day, so strips share one height and rows can be found by
// division.
double DayStrip::height()
{
    const double text =
        QFontMetricsF(Font::text(13, Font::Weight::semibold)).height() + 2 + QFontMetricsF(Font::text(12)).height();
    return 2 * padY + std::max(cellHeight, text);
}

// One rectangle per shown thumbnail, in the order of `shownIndices`, followed by one more for the
// "+" cell when items are left over. The painting relies on that order and takes the last cell for
// the count.
QList<QRectF> DayStrip::cells(const QRectF& rect) const
{
    QList<QRectF> result;
    double x = rect.left() + padX + titleWidth + spacing;
    const double y = rect.center().y() - cellHeight / 2;
    const qsizetype count = shownIndices().size() + (remainder() >= 1 ? 1 : 0);
    for (qsizetype i = 0; i < count; ++i) {
        result.append(QRectF(x, y, cellWidth, cellHeight));
        x += cellWidth + cellSpacing;
    }
    return result;
}

// ---- GridDaysOverview -----------------------------------------------------------

GridDaysOverview::GridDaysOverview(QList<Day> days, GridVisibility* visibility,
                                   std::function<void(const QDateTime&)> open, TilePictures* pictures, QWidget* parent)
    : QWidget(parent), m_days(std::move(days)), m_visibility(visibility), m_open(std::move(open)), m_pictures(pictures)
{
    // Without tracking, move events would arrive only while a button is held and hovering would go
    // unnoticed.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Any arrival repaints the overview; the next `fetch` then finds the picture in memory.
    if (pictures)
        connect(pictures, &TilePictures::arrived, this, [this] { update(); });
    connect(&m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_hoverFade = value.toDouble();
        update();
    });
    adoptPaintedAccessibility(this);
}

// The new days are stored first, because the height set below is computed from them. The hover is
// dropped since its index could now mean another day or none.
void GridDaysOverview::setDays(QList<Day> days)
{
    if (days == m_days)
        return;
    m_days = std::move(days);
    m_hovered = -1;
    updateGeometry();
    setMinimumHeight(heightForWidth(width()));
    update();
    paintedElementsChanged(this);
}

// How many thumbnails a strip of this width gets, from 1 to 24. A width of 860 leaves 600 and
// gives 6; below 460 the result is 1, negative remainders included, and from 2660 on it stays at
// 24.
int GridDaysOverview::thumbnailsPerStrip(double width)
{
    const int count = int(std::trunc((width - 148 - 16 - 100 + 4) / 100));
    if (count < 2)
        return 1;
    return std::min(count, 24);
}

// The width plays no part, as strips do not wrap. Without days the height is 0.
int GridDaysOverview::heightForWidth(int) const
{
    return int(std::ceil(rowHeight() * double(m_days.size())));
}

QSize GridDaysOverview::sizeHint() const
{
    return {600, heightForWidth(600)};
}

QRectF GridDaysOverview::stripRect(qsizetype index) const
{
    return {0, rowHeight() * double(index), double(width()), DayStrip::height()};
}

// The strip under a point, or -1 outside them. Negative heights are refused first, because the
// conversion to an integer cuts towards zero and would put -0.5 in strip 0. A point in a row but
// below its strip also misses.
qsizetype GridDaysOverview::stripAt(const QPointF& point) const
{
    if (point.y() < 0 || point.x() < 0 || point.x() > width())
        return -1;
    const auto index = qsizetype(point.y() / rowHeight());
    if (index >= m_days.size() || point.y() > stripRect(index).bottom())
        return -1;
    return index;
}

// Brings the shared set up to date for each day: in when at least half its strip is on screen, out
// otherwise. It runs at the end of a paint, over all days and not just the repainted ones, so
// strips scrolled away are taken out too.
void GridDaysOverview::recordVisibility()
{
    if (!m_visibility)
        return;
    const QRect shown = visiblePart(this);
    const double half = DayStrip::height() / 2;
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        const QRectF strip = stripRect(i);
        // The overlap is negative for a strip outside the visible part. The 1 turns the inclusive
        // last row of a `QRect` into its lower edge.
        const double visible =
            std::min(strip.bottom(), double(shown.bottom() + 1)) - std::max(strip.top(), double(shown.top()));
        const QString id = MediaGrid::dayAnchorID(m_days[i].id);
        if (!shown.isEmpty() && visible >= half)
            m_visibility->ids.insert(id);
        else
            m_visibility->ids.remove(id);
    }
}

void GridDaysOverview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    update();
}

void GridDaysOverview::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int perStrip = thumbnailsPerStrip(width());
    const QRectF exposed = event->rect();
    // Only rows touching the exposed area are painted, so pictures are requested only for those.
    // Without days `last` is -1 and the loop does not run.
    const qsizetype first = std::max<qsizetype>(0, qsizetype(exposed.top() / rowHeight()));
    const qsizetype last = std::min<qsizetype>(m_days.size() - 1, qsizetype(exposed.bottom() / rowHeight()));
    const QFont titleFont = Font::text(13, Font::Weight::semibold);
    const QFont countsFont = Font::figures(12);
    const QFont plusFont = Font::text(12, Font::Weight::semibold);
    for (qsizetype i = first; i <= last; ++i) {
        const QRectF strip = stripRect(i);
        const DayStrip day{m_days[i], perStrip};
        if (i == m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::withOpacity(Palette::well(), m_hoverFade));
            painter.drawRoundedRect(strip, 8, 8);
        }
        const QFontMetricsF titleMetrics(titleFont);
        const QFontMetricsF countsMetrics(countsFont);
        const double textHeight = titleMetrics.height() + 2 + countsMetrics.height();
        const double textTop = strip.center().y() - textHeight / 2;
        painter.setPen(Palette::ink());
        painter.setFont(titleFont);
        painter.drawText(QRectF(strip.left() + DayStrip::padX, textTop, DayStrip::titleWidth, titleMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(day.day.title, Qt::ElideRight, DayStrip::titleWidth));
        painter.setPen(Palette::inkMuted());
        painter.setFont(countsFont);
        painter.drawText(QRectF(strip.left() + DayStrip::padX, textTop + titleMetrics.height() + 2,
                                DayStrip::titleWidth, countsMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         countsMetrics.elidedText(day.day.counts, Qt::ElideRight, DayStrip::titleWidth));
        const QList<qint64> shown = day.shownIndices();
        const QList<QRectF> cells = day.cells(strip);
        // `cells` has at least as many entries as `shown`, so one index serves both lists.
        for (qsizetype c = 0; c < shown.size(); ++c) {
            const MediaItem& item = day.day.items[shown[c]];
            const QRectF cell = cells[c];
            std::optional<TilePictures::Picture> picture;
            if (m_pictures)
                picture = m_pictures->fetch(item.url(), DayStrip::thumbnailSide);
            // Saved and restored around each picture, or the rounded clip would stay in force and
            // cut off what is painted next.
            painter.save();
            QPainterPath clip;
            clip.addRoundedRect(cell, 4, 4);
            painter.setClipPath(clip);
            Thumbnail::paint(painter, cell, picture ? picture->image : std::nullopt, picture && picture->missing,
                             item.url(), DayStrip::thumbnailSide);
            painter.restore();
            if (item.isVideo()) {
                const double box = PlayBadge::boxSide(PlayBadge::Size::small);
                const double symbol = PlayBadge::symbolSize(PlayBadge::Size::small);
                // The badge's box is larger than its symbol, so it is shifted outwards by half the
                // difference to leave the symbol itself 3 from the left and bottom edges. With a
                // box of 20 and a symbol of 12 the shift is 4, and the box starts 1 left of the
                // cell.
                PlayBadge::paint(painter,
                                 QRectF(cell.left() + 3 - (box - symbol) / 2,
                                        cell.bottom() - 3 - symbol - (box - symbol) / 2, box, box),
                                 PlayBadge::Size::small);
            }
        }
        if (day.remainder() >= 1) {
            const QRectF cell = cells.last();
            painter.setPen(Qt::NoPen);
            painter.setBrush(Palette::well());
            painter.drawRoundedRect(cell, 4, 4);
            painter.setPen(Palette::inkMuted());
            painter.setFont(plusFont);
            painter.drawText(cell, Qt::AlignCenter, day.remainderText());
        }
        painter.fillRect(QRectF(0, strip.bottom(), width(), 1), Palette::hairline());
    }
    recordVisibility();
}

// Moves the highlight to a strip, or takes it away with -1. The early return keeps mouse moves
// within one strip from restarting the fade. Only coming in is animated; a strip that is left
// loses its highlight at once.
void GridDaysOverview::setHovered(qsizetype index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    if (index >= 0)
        MediaTileAnimator::animate(m_hoverAnimation, 0, 1);
    update();
}

void GridDaysOverview::mouseMoveEvent(QMouseEvent* event)
{
    setHovered(stripAt(event->position()));
    QWidget::mouseMoveEvent(event);
}

void GridDaysOverview::leaveEvent(QEvent* event)
{
    setHovered(-1);
    QWidget::leaveEvent(event);
}

void GridDaysOverview::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const qsizetype index = stripAt(event->position());
        // A click between strips, or without a handler, goes on to the base class.
        if (index >= 0 && m_open) {
            m_open(m_days[index].id);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

bool GridDaysOverview::event(QEvent* event)
{
    // The strips are no widgets with tooltips of their own, so the request is answered here by
    // position. A tip still showing is hidden when the pointer rests between strips.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (stripAt(help->pos()) >= 0)
            QToolTip::showText(help->globalPos(), DayStrip::toolTip(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// One button per day, in the order of `m_days`, off-screen days included. `pressAccessibleElement`
// takes its index from this order, so the two must stay in step.
QList<PaintedElement> GridDaysOverview::accessibleElements() const
{
    QList<PaintedElement> elements;
    const int perStrip = thumbnailsPerStrip(width());
    for (qsizetype i = 0; i < m_days.size(); ++i) {
        PaintedElement element;
        element.name = DayStrip{m_days[i], perStrip}.accessibleLabel();
        element.help = DayStrip::accessibleHint();
        element.role = QAccessible::Button;
        element.rect = stripRect(i);
        element.pressable = true;
        elements.append(element);
    }
    return elements;
}

void GridDaysOverview::pressAccessibleElement(qsizetype index)
{
    // An index outside the present days does nothing.
    if (index >= 0 && index < m_days.size() && m_open)
        m_open(m_days[index].id);
}

} // namespace quorvel
