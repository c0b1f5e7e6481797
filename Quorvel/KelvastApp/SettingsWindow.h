#pragma once

// The settings window: a window of its own around the settings view (the
// panes in a sidebar and the chosen pane on a paper panel).

#include <QRect>
#include <QWidget>

#include <optional>

namespace quorvel {

class AppUpdates;
class SettingsView;
class PhonePairingModel;
struct SetupFaces;

class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    /// Without a model (the window before the library is ready) the panes
    /// show what needs no model.
    SettingsWindow(const SetupFaces& faces, PhonePairingModel* pairing, AppUpdates* updates, QWidget* parent = nullptr,
                   std::optional<int> availableHeight = primaryAvailableHeight());

    /// The available height of the primary screen; none without a screen.
    static std::optional<int> primaryAvailableHeight();
    /// Where a window of `size` opens: centred over `over` (the main window;
    /// the middle of the screen without it), moved and, where it must be,
    /// shrunk to lie wholly within `room`, the screen's free area.
    static QRect placement(QSize size, const QRect& over, const QRect& room);
    /// Puts the window on the screen of `mainWindow` (the primary screen
    /// without one), wholly visible there.
    void placeBeside(const QWidget* mainWindow);

    SettingsView* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    SettingsView* m_view = nullptr;
};

} // namespace quorvel
