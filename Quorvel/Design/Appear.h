#pragma once

// Entrance, hover and focus effects shared by rows, cards and controls: the
// staggered appearance (fade in, 0.04 s later per index step, index clamped
// to 0…8; the 0.2 s ease-in-out under reduce motion), the hover tint (`ink`
// at 0.04 behind an enabled widget under the pointer, optionally lifted),
// the hover outline, the keyboard focus ring and the window reader.

#include <QGraphicsEffect>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QAbstractItemView;
class QPainter;
class QVariantAnimation;

namespace quorvel {

/// Draws a widget at an opacity and moved down by an offset (negative:
/// up), without touching its geometry; for entrances and breathing.
class FadeShiftEffect : public QGraphicsEffect {
    Q_OBJECT
public:
    explicit FadeShiftEffect(QObject* parent = nullptr);
    void setOpacity(double opacity);
    void setOffset(double offset);
    double opacity() const { return m_opacity; }
    double offset() const { return m_offset; }

protected:
    void draw(QPainter* painter) override;

private:
    double m_opacity = 1;
    double m_offset = 0;
};

class StaggeredAppear : public QObject {
    Q_OBJECT
public:
    /// How an entrance goes: its wait before the fade, how far it rises, and
    /// whether it still waits while reduce motion is on.
    struct Steps {
        int delayMs = 0;
        double rise = 6;
        bool waitsUnderReduceMotion = false;
    };

    StaggeredAppear(QWidget* target, int index);
    /// An entrance of its own steps (sections of a page: `Arrive`).
    StaggeredAppear(QWidget* target, const Steps& steps);
    /// The delay of the row at `index`: 0.04 s per step, index clamped to 0…8.
    static int delayForIndex(int index);
    /// Delay before the fade starts, in milliseconds.
    int delayMs() const { return m_steps.delayMs; }
    /// How far the target rises into place (0 under reduce motion).
    double rise() const;
    bool hasAppeared() const { return m_shown; }
    /// The fade (set up on first show).
    const QVariantAnimation& animation() const { return m_animation; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QPointer<QWidget> m_target;
    Steps m_steps;
    bool m_shown = false;
    QVariantAnimation m_animation;
};

/// The entrance of a page section at position `order` (from 0): it waits
/// `order` × 0.04 s (also under reduce motion), then fades in from
/// transparent while rising 8 px into place (no rise under reduce motion),
/// with the gentle spring or the 0.2 s ease-in-out. Once per widget
/// lifetime; the effect is gone once it has come in.
class Arrive : public StaggeredAppear {
    Q_OBJECT
public:
    Arrive(QWidget* section, int order);
    static constexpr int stepMs = 40;
    static constexpr double risePx = 8;
};

/// The staggered appearance and the hover tint of the rows of an item view
/// whose delegate paints them (rows there are no widgets, so they cannot
/// carry an effect or a filter of their own). The rows come in together on
/// the view's first show, each as `StaggeredAppear` would bring in a widget
/// row at its index: the same delay, fade, rise and reduce-motion rule. The
/// hovered row gets the hover tint (`ink` at 0.04, corner radius as given,
/// faded with `Motion::quick`); disabled rows are never tinted. The
/// delegate reads `opacity`, `offset` and `paintHover` while painting.
class ListRowEffects : public QObject {
    Q_OBJECT
public:
    ListRowEffects(QAbstractItemView* view, double cornerRadius);
    /// The appearance of the row at `row` now: opacity 0…1 and the downward
    /// offset it still has to rise.
    double opacity(int row) const;
    double offset(int row) const;
    /// The first show has happened.
    bool hasStarted() const { return m_started; }
    /// Every row has come in.
    bool hasAppeared() const { return m_appeared; }
    /// The row under the pointer (invalid when none or disabled).
    QModelIndex hovered() const { return m_hovered; }
    /// The tint's opacity of `index` now (0 … 0.04).
    double tintOpacity(const QModelIndex& index) const;
    /// Paints the hover tint of `index` into `rect`, behind its content.
    void paintHover(QPainter& painter, const QRectF& rect, const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void start();
    void setHovered(const QModelIndex& index);
    /// How far the fade of `row` has come (0 … 1, the curve applied).
    double progress(int row) const;
    /// The view owns this object; its viewport goes first when the view is
    /// destroyed, so nothing reaches the view once the viewport is gone.
    QAbstractItemView* m_view;
    QPointer<QWidget> m_viewport;
    double m_radius;
    bool m_started = false;
    bool m_appeared = false;
    bool m_reduced = false;
    int m_durationMs = 0;
    QEasingCurve m_curve;
    QVariantAnimation* m_appear;
    QPersistentModelIndex m_hovered;
    QPersistentModelIndex m_leaving;
    double m_in = 0;
    double m_out = 0;
    QVariantAnimation* m_hoverIn;
    QVariantAnimation* m_hoverOut;
};

/// Fades a shown widget from opacity `from` to `to` with the standard spring
/// (the 0.2 s ease-in-out under reduce motion); `done` runs at the end. A
/// newer fade of the same widget replaces a running one (whose `done` is
/// dropped).
void fadeWidget(QWidget* widget, double from, double to, std::function<void()> done = {});

/// Paints the hover tint with `cornerRadius` behind a widget's content.
void paintHoverTint(QPainter& painter, const QRectF& rect, double cornerRadius);

/// The hover tint of a widget: while the pointer is inside and the widget is
/// enabled, `ink` at 0.04 behind its content, faded with `Motion::quick`.
/// With `lifts` (and reduce motion off) the tinted surface also grows by 1 %:
/// a widget cannot scale its children, so the surface rests 1 % inside the
/// widget and grows to its edges. Painted surfaces that scale themselves
/// read `scale()`. Disabled widgets never tint or lift.
class HoverTint : public QObject {
    Q_OBJECT
public:
    HoverTint(QWidget* widget, double cornerRadius, bool lifts);
    bool isHovering() const { return m_hovering; }
    /// The tint's opacity now (0 … 0.04).
    double tintOpacity() const;
    /// The lift now (1 … 1.01).
    double scale() const;
    /// Where the tint is painted, in the widget's coordinates.
    QRectF tintRect() const;
    static constexpr double lift = 1.01;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void setHovering(bool hovering);
    QPointer<QWidget> m_widget;
    double m_radius;
    bool m_lifts;
    bool m_hovering = false;
    /// Whether this hover lifts (decided when the pointer comes in).
    bool m_lifting = false;
    double m_progress = 0;
    QVariantAnimation* m_animation;
};

/// A 1 px outline inside the edge of a widget, `ink` at 0.22 while the
/// pointer is inside; it takes no pointer events. Entry and exit are written
/// to the caller's `hovering` and the outline follows with `Motion::quick`.
class HoverOutline : public QWidget {
    Q_OBJECT
public:
    HoverOutline(QWidget* widget, double cornerRadius, std::function<void(bool)> hovering = {});
    bool isHovering() const { return m_hovering; }
    /// The outline's opacity now (0 … 0.22).
    double outlineOpacity() const { return 0.22 * m_progress; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<QWidget> m_widget;
    double m_radius;
    std::function<void(bool)> m_hoveringChanged;
    bool m_hovering = false;
    double m_progress = 0;
    QVariantAnimation* m_animation;
};

/// The keyboard focus ring: while focused, a 2 px `accent` ring with corner
/// radius + 3, 3 px outside the widget on every side. It lies outside the
/// widget, so an overlay draws it: in the widget's parent, or, where the
/// parent ends at the widget's edge (a card in a grid of its own), in the
/// nearest ancestor with room for the whole ring; a window or a scroll
/// area's viewport ends the search, since what they cut is meant to be cut.
/// Not animated.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    FocusRing(QWidget* widget, double cornerRadius, bool focused = false);
    void setFocused(bool focused);
    bool isFocused() const { return m_focused; }
    /// The ring's corner radius.
    double ringRadius() const { return m_radius + outside; }
    static constexpr int outside = 3;
    static constexpr int lineWidth = 2;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    /// While focused, watches the widget and every ancestor up to its
    /// window, since a move of any of them moves the ring within its host.
    void watchAncestors();
    /// Where the ring is drawn, and the widget's rectangle in it.
    QWidget* host(QRect* area) const;
    QPointer<QWidget> m_widget;
    QList<QPointer<QWidget>> m_watched;
    double m_radius;
    bool m_focused;
};

/// Tells `found` which window a widget lives in, one event-loop turn after
/// it is made, shown or moved to another parent; never while painting, and
/// not once the widget is gone.
class WindowReader : public QObject {
    Q_OBJECT
public:
    WindowReader(QWidget* widget, std::function<void(QWidget*)> found);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void schedule();
    QPointer<QWidget> m_widget;
    std::function<void(QWidget*)> m_found;
    bool m_pending = false;
};

} // namespace quorvel
