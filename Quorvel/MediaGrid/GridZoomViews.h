#pragma once

// The zoom of the media grid: the control with its two buttons and slider,
// the two operations a pinch calls, the record of what is on screen, the
// pictures a painted grid has fetched, and the days overview that the last
// zoom step shows, one strip of thumbnails per day.

#include "Quorvel/Design/PaintedAccessibility.h"
#include "Quorvel/LibraryStore/MediaGridModel.h"
#include "Quorvel/LibraryStore/MediaItem.h"
#include "Quorvel/Thumbnails/ThumbnailCache.h"
#include "Quorvel/WindowState/GridZoomModel.h"
#include "core/GridZoom.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QSlider;

namespace quorvel {

class ToolbarIconButton;

/// What of the grid is at least half on screen: the tiles' ids in the grid
/// layouts, the day anchors in the days overview. Nothing observes it; the
/// grid reads it when it needs to know where the user is.
class GridVisibility {
public:
    QSet<QString> ids;
};

/// The pictures a painted grid or strip list has been given, by path and
/// side. Asks the thumbnail source once per picture and only when asked to;
/// keeps the last few thousand answers.
class TilePictures : public QObject {
    Q_OBJECT
public:
    using Source = std::function<void(const QString& path, int side, QObject* context, ThumbnailCache::Result done)>;
    struct Picture {
        std::optional<QImage> image;
        bool missing = false;
    };

    explicit TilePictures(QObject* parent = nullptr);
    /// The shared thumbnail cache unless a test sets another.
    void setSource(Source source) { m_source = std::move(source); }
    /// The picture when it has arrived; asks for it once when not.
    std::optional<Picture> fetch(const QString& path, int side);
    /// How many pictures were asked of the source.
    int requests() const { return m_requests; }

signals:
    void arrived(const QString& path);

private:
    Source m_source;
    QCache<QString, Picture> m_pictures;
    QSet<QString> m_waiting;
    int m_requests = 0;
};

/// The visible part of `widget` in its own coordinates: the rectangle of
/// its nearest scroll area's viewport, or the whole widget without one.
QRect visiblePart(const QWidget* widget);
/// The rectangle of the nearest scroll area's viewport (less a bar laid
/// over its top) in `widget`'s coordinates, reaching beyond the widget
/// where the viewport does; the whole widget without a scroll area.
QRect viewportPart(const QWidget* widget);

/// The step the slider's dragged value commits (the value rounded, halves
/// away from zero, counted from the last step), or none when it is the
/// current one.
std::optional<kelvast::GridZoom> committedZoom(double dragged, const kelvast::GridZoom& current);

/// A pinch's change: whole factors of 1.3 between `magnification` and
/// `base` move the zoom that many steps (spreading lowers the step) and
/// make `magnification` the new base; less changes nothing.
void applyPinch(double magnification, double& base, kelvast::GridZoom& zoom);
/// The end of a pinch: the base is 1 again.
void resetPinch(double& base);

/// Smaller, a slider of the seven steps and larger, side by side. The slider
/// runs the other way round from the step (right is larger) and commits
/// when it is let go.
class GridZoomControl : public QWidget {
    Q_OBJECT
public:
    explicit GridZoomControl(GridZoomModel* model, QWidget* parent = nullptr);

    ToolbarIconButton* smallerButton() const { return m_smaller; }
    ToolbarIconButton* largerButton() const { return m_larger; }
    QSlider* slider() const { return m_slider; }
    /// The slider's value while it is dragged, in steps.
    const std::optional<double>& dragging() const { return m_dragging; }
    /// Moves the slider as a drag would (in steps, 0 … 6) …
    void dragTo(double value);
    /// … and lets it go.
    void endDrag();
    /// "Tage" or "<n> pro Zeile", after the stored step.
    QString accessibleValue() const;
    static constexpr int sliderWidth = 84;
    /// Slider positions per step, so a drag can stop between two steps.
    static constexpr int ticksPerStep = 10;

private:
    void follow();
    void step(const std::optional<kelvast::GridZoom>& to);

    GridZoomPointer m_model;
    ToolbarIconButton* m_smaller;
    QSlider* m_slider;
    ToolbarIconButton* m_larger;
    std::optional<double> m_dragging;
};

/// One day of the days overview, as the grid builds it.
struct GridDaysOverviewDay {
    QDateTime id;
    QString title;
    QString counts;
    QList<MediaItem> items;

    bool operator==(const GridDaysOverviewDay&) const = default;
};

/// One day as a strip: title and counts, then a few of its thumbnails
/// spread over the day and a "+n" cell for the rest.
struct DayStrip {
    GridDaysOverviewDay day;
    int thumbnails = 1;

    static constexpr double titleWidth = 148;
    static constexpr double spacing = 16;
    static constexpr double cellWidth = 96;
    static constexpr double cellHeight = 64;
    static constexpr double cellSpacing = 4;
    static constexpr double padX = 6;
    static constexpr double padY = 8;
    static constexpr int thumbnailSide = 110;

    /// The indices of the items shown (`GridZoom::spread`).
    QList<qint64> shownIndices() const;
    /// The items not shown.
    qint64 remainder() const;
    /// "+" and the remainder; empty when none remains.
    QString remainderText() const;
    /// The spoken label: title, ", " and counts.
    QString accessibleLabel() const;
    static QString accessibleHint();
    static QString toolTip();
    static double height();
    /// The thumbnail cells (and the "+" cell last) in a strip at `rect`.
    QList<QRectF> cells(const QRectF& rect) const;
};

/// Every day as a strip, one under the other with a hairline between them;
/// a click opens the day in the grid.
class GridDaysOverview : public QWidget, public PaintedElements {
    Q_OBJECT
public:
    using Day = GridDaysOverviewDay;
    GridDaysOverview(QList<Day> days, GridVisibility* visibility, std::function<void(const QDateTime&)> open,
                     TilePictures* pictures, QWidget* parent = nullptr);

    void setDays(QList<Day> days);
    const QList<Day>& days() const { return m_days; }
    /// (width − 148 − 16 − 100 + 4) / 100, at least 1 (below 2 gives 1),
    /// at most 24.
    static int thumbnailsPerStrip(double width);
    static double rowHeight() { return DayStrip::height() + 1; }
    QRectF stripRect(qsizetype index) const;
    qsizetype stripAt(const QPointF& point) const;
    /// Records the strips at least half on screen in the visibility.
    void recordVisibility();
    qsizetype hovered() const { return m_hovered; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    QList<PaintedElement> accessibleElements() const override;
    void pressAccessibleElement(qsizetype index) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHovered(qsizetype index);

    QList<Day> m_days;
    GridVisibility* m_visibility;
    std::function<void(const QDateTime&)> m_open;
    QPointer<TilePictures> m_pictures;
    qsizetype m_hovered = -1;
    double m_hoverFade = 1;
    QVariantAnimation m_hoverAnimation;
};

} // namespace quorvel
