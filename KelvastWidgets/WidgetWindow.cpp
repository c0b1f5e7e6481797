/*
 * Shows one widget in a window of its own and turns mouse input into signals, leaving links, size
 * changes and removal to whoever listens. m_frame holds the content, kind and family, and the
 * window keeps its size and shape matching it. A left press starts a state held in m_pressed and
 * m_dragging, which later events turn into a drag, reported by moved(), or a click, reported by
 * linkActivated().
 */
#include "KelvastWidgets/WidgetWindow.h"

#include "platform/Compositor.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

namespace kelvast {

WidgetWindow::WidgetWindow(GlanceWidgetKind kind, WidgetFamily family, Calendar calendar, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnBottomHint),
      m_frame(new GlanceWidgetFrame(kind, family, std::move(calendar), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing only hides the window, so the plain pointers kept in WidgetHost's list stay valid.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(GlanceWidgets::info(kind).displayName);
    setFixedSize(familySize(family));
    m_frame->move(0, 0);
}

void WidgetWindow::setEntry(const GlanceEntry& entry)
{
    m_frame->setEntry(entry);
}

void WidgetWindow::setFamily(WidgetFamily family)
{
    if (!GlanceWidgets::offers(kind(), family) || family == this->family())
        return;
    // The order matters: applyShape() reads rect(), so the window needs its new size first.
    m_frame->setFamily(family);
    setFixedSize(familySize(family));
    applyShape();
}

void WidgetWindow::applyShape()
{
    if (platform::displayComposites()) {
        // A mask set earlier would go on cutting the window after a compositor has started.
        clearMask();
        return;
    }
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), GlanceWidgetFrame::cornerRadius, GlanceWidgetFrame::cornerRadius);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
}

void WidgetWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyShape();
}

void WidgetWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_dragging = false;
    m_pressGlobal = event->globalPosition().toPoint();
    m_pressWindow = pos();
    event->accept();
}

void WidgetWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    const QPoint global = event->globalPosition().toPoint();
    // manhattanLength() adds both axes: with a start distance of 10, a shift of (6, 3) is still a
    // click and (6, 4) begins a drag. Once begun, a drag stays one even if the pointer returns.
    if (!m_dragging && (global - m_pressGlobal).manhattanLength() < QApplication::startDragDistance())
        return;
    if (!m_dragging) {
        m_dragging = true;
        // The window system moves the window (X11 and Wayland alike); the
        // press ends there, so no release comes back.
        if (windowHandle() && windowHandle()->startSystemMove()) {
            m_pressed = false;
            return;
        }
    }
    // Reckoned from the press, not from the last event, so skipped events do no harm: a window at
    // (100, 50), pressed at (110, 60) with the pointer now at (140, 65), goes to (130, 55).
    move(m_pressWindow + (global - m_pressGlobal));
}

void WidgetWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pressed) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_pressed = false;
    // Reached only after a move done by mouseMoveEvent() itself, since a system move has already
    // cleared m_pressed.
    if (m_dragging) {
        m_dragging = false;
        emit moved();
        return;
    }
    emit linkActivated(m_frame->url());
}

void WidgetWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // Placing the window before it is shown is not reported. For a system move this is the only
    // report, as no release follows it.
    if (isVisible())
        emit moved();
}

QMenu* WidgetWindow::buildMenu()
{
    auto* menu = new QMenu(this);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* sizes = menu->addMenu(QStringLiteral("Größe"));
    auto* group = new QActionGroup(sizes);
    for (WidgetFamily family : GlanceWidgets::info(kind()).families) {
        QAction* action = sizes->addAction(GlanceWidgets::familyTitle(family));
        action->setCheckable(true);
        action->setChecked(family == this->family());
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, family] { emit familyChosen(family); });
    }
    connect(menu->addAction(QStringLiteral("Entfernen")), &QAction::triggered, this, &WidgetWindow::removeRequested);
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Widgets …")), &QAction::triggered, this, &WidgetWindow::galleryRequested);
    connect(menu->addAction(QStringLiteral("Beenden")), &QAction::triggered, this, &WidgetWindow::quitRequested);
    return menu;
}

void WidgetWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu takes over the mouse; forgetting the press keeps a later release from opening the
    // link.
    m_pressed = false;
    m_dragging = false;
    buildMenu()->popup(event->globalPos());
}

} // namespace kelvast
