/*
 * Wraps a SettingsView in a top-level window and decides how large it is and where it lies. The
 * constructor sets a first size; placeBeside later shrinks and moves the window with the rectangle
 * that placement computes. placement reads no screen or widget, so its result depends on its three
 * arguments alone.
 */
#include "Quorvel/KelvastApp/SettingsWindow.h"

#include "Quorvel/SettingsView/SettingsView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace quorvel {

SettingsWindow::SettingsWindow(const SetupFaces& faces, PhonePairingModel* pairing, AppUpdates* updates,
                               QWidget* parent, std::optional<int> availableHeight)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Einstellungen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new SettingsView(faces, pairing, updates, this);
    layout->addWidget(m_view);
    // Escape and Ctrl+W close the window, as the desktop's own settings do.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* close = new QShortcut(keys, this);
        close->setContext(Qt::WindowShortcut);
        connect(close, &QShortcut::activated, this, &QWidget::close);
    }
    resize(SettingsView::windowWidth, SettingsView::windowHeight(availableHeight));
}

std::optional<int> SettingsWindow::primaryAvailableHeight()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry().height();
    return std::nullopt;
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. They are no new opening, so the view is not told.
void SettingsWindow::showEvent(QShowEvent* event)
{
    // Each opening keeps the stored pane one the usage mode shows.
    if (!event->spontaneous())
        m_view->opened();
    QWidget::showEvent(event);
}

QRect SettingsWindow::placement(QSize size, const QRect& over, const QRect& room)
{
    if (!room.isValid())
        return QRect(over.isValid() ? over.center() - QPoint(size.width() / 2, size.height() / 2) : QPoint(), size);
    // Room for the window frame the desktop adds around it.
    constexpr int frame = 40;
    // At most 40 less than the room and at least 1: a window of 1000 x 700 in a room of 800 x 600
    // at 0,0 becomes 760 x 560.
    const QSize fits(std::min(size.width(), std::max(room.width() - frame, 1)),
                     std::min(size.height(), std::max(room.height() - frame, 1)));
    const QPoint centre = over.isValid() ? over.center() : room.center();
    QRect placed(QPoint(centre.x() - fits.width() / 2, centre.y() - fits.height() / 2), fits);
    const QRect inner = room.adjusted(frame / 2, frame / 2, -frame / 2, -frame / 2);
    // QRect::right() is left + width - 1, hence the + 1. In the 800 wide room inner starts at 20,
    // so the centred left edge 19 moves to 20. The std::max keeps the upper bound from falling
    // below the lower one in a tiny room, where std::clamp would be undefined.
    placed.moveLeft(std::clamp(placed.left(), inner.left(), std::max(inner.left(), inner.right() + 1 - fits.width())));
    placed.moveTop(std::clamp(placed.top(), inner.top(), std::max(inner.top(), inner.bottom() + 1 - fits.height())));
    return placed;
}

void SettingsWindow::placeBeside(const QWidget* mainWindow)
{
    QScreen* screen = mainWindow && mainWindow->screen() ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // A hidden main window counts as none: the empty rectangle makes placement use the middle of
    // the screen.
    const QRect over = mainWindow && mainWindow->isVisible() ? mainWindow->frameGeometry() : QRect();
    const QRect placed = placement(size(), over, screen->availableGeometry());
    // The handle is null until the native window exists.
    if (windowHandle())
        windowHandle()->setScreen(screen);
    resize(placed.size());
    move(placed.topLeft());
}

} // namespace quorvel
