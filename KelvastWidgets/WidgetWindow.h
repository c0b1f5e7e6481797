#pragma once

// The window of one placed widget: small, frameless, kept below the other
// windows, its paper with rounded corners (cut by a window mask where the
// display has no compositor to blend them). Pressing and dragging moves it
// through the window system; a click without movement opens its link; the
// context menu changes its size, removes it, opens the gallery or ends the
// program.

#include "KelvastWidgets/GlanceWidgets.h"

#include <QPoint>
#include <QUrl>
#include <QWidget>

class QMenu;

namespace kelvast {

class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    WidgetWindow(GlanceWidgetKind kind, WidgetFamily family, Calendar calendar, QWidget* parent = nullptr);

    GlanceWidgetKind kind() const { return m_frame->kind(); }
    WidgetFamily family() const { return m_frame->family(); }
    GlanceWidgetFrame* frame() const { return m_frame; }

    void setEntry(const GlanceEntry& entry);
    void setFamily(WidgetFamily family);

    /// The context menu as it is offered now (tests read its entries).
    QMenu* buildMenu();

signals:
    void linkActivated(const QUrl& url);
    void familyChosen(kelvast::WidgetFamily family);
    void removeRequested();
    void galleryRequested();
    void quitRequested();
    /// The window came to rest at a new place.
    void moved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyShape();

    GlanceWidgetFrame* m_frame;
    bool m_pressed = false;
    bool m_dragging = false;
    QPoint m_pressGlobal;
    QPoint m_pressWindow;
};

} // namespace kelvast
