#pragma once

// The settings window: what happens when a card is inserted, the update
// check when a feed is configured, and the pairing of the phone where the
// usage mode shows assignments.

#include <QRect>
#include <QWidget>

namespace quorvel {

class AppModel;
class AppUpdates;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    /// Without a model (the window before the library is ready) there is
    /// no pairing row.
    explicit SettingsWindow(AppModel* model, AppUpdates* updates, QWidget* parent = nullptr);

    /// Where a window of `size` opens: centred over `over` (the main window;
    /// the middle of the screen without it), moved and, where it must be,
    /// shrunk to lie wholly within `room`, the screen's free area.
    static QRect placement(QSize size, const QRect& over, const QRect& room);
    /// Puts the window on the screen of `mainWindow` (the primary screen
    /// without one), wholly visible there.
    void placeBeside(const QWidget* mainWindow);

    /// "iPhone koppeln …": brings the main window forward and opens the
    /// pairing sheet there; none without a model, hidden while the usage
    /// mode shows no assignments.
    QWidget* pairingButton() const { return m_pairing; }

private:
    QWidget* m_pairing = nullptr;
};

} // namespace quorvel
