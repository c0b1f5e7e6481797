#pragma once

// The settings window: what happens when a card is inserted, and the update
// check when a feed is configured.

#include <QRect>
#include <QWidget>

namespace quorvel {

class AppUpdates;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(AppUpdates* updates, QWidget* parent = nullptr);

    /// Where a window of `size` opens: centred over `over` (the main window;
    /// the middle of the screen without it), moved and, where it must be,
    /// shrunk to lie wholly within `room`, the screen's free area.
    static QRect placement(QSize size, const QRect& over, const QRect& room);
    /// Puts the window on the screen of `mainWindow` (the primary screen
    /// without one), wholly visible there.
    void placeBeside(const QWidget* mainWindow);
};

} // namespace quorvel
