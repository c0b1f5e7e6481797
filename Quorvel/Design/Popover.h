#pragma once

// The one popover helper: a `Qt::Popup` frame on a `paper` surface anchored
// under (or over) a widget, with a small arrow on the edge that faces it.
// Where the display has no compositor the window is opaque and cut to that
// shape by a mask, so no black shows around it.
// Clicking outside or Escape closes it and emits `dismissed`; `close()` by
// the content itself emits `closed` only.

#include <QFrame>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QRegion>

#include <functional>

class QVBoxLayout;

namespace quorvel {

class Popover : public QFrame {
    Q_OBJECT
public:
    enum class ArrowEdge { top, bottom };

    explicit Popover(QWidget* anchor);
    QVBoxLayout* contentLayout() const { return m_layout; }
    ArrowEdge arrowEdge() const { return m_edge; }
    /// Places the popover at its anchor and shows it.
    void present();
    /// Closes it as the content's own choice (not a dismissal).
    void finish();
    /// Return (or Enter) that no child of the popover takes runs `action`,
    /// after the key's own handling is over (the action may close the
    /// popover).
    void setDefaultAction(std::function<void()> action);
    /// Whether the window is translucent (a compositor blends it); else it
    /// is opaque with `shapeMask()` as its mask.
    bool isTranslucent() const { return m_translucent; }
    /// The rounded body and the arrow at the current size.
    QRegion shapeMask() const;

signals:
    /// Closed by a click outside or Escape.
    void dismissed();
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRectF bodyRect() const;
    QPainterPath tipPath() const;
    QPointer<QWidget> m_anchor;
    QVBoxLayout* m_layout;
    ArrowEdge m_edge = ArrowEdge::top;
    bool m_finishing = false;
    bool m_translucent;
    std::function<void()> m_defaultAction;
};

} // namespace quorvel
