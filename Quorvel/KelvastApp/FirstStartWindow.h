#pragma once

// What the windows show while the central model does not exist yet: the
// main window holds the first-start screen, the settings window a short
// note with a way back to the main window.

#include <QWidget>

#include <functional>

namespace quorvel {

class AppBoot;
class FirstStartView;

/// The main window during a confined first start.
class FirstStartWindow : public QWidget {
    Q_OBJECT
public:
    explicit FirstStartWindow(AppBoot* boot, QWidget* parent = nullptr);

    FirstStartView* view() const { return m_view; }

    /// Decides what closing does: true only hides the window, false asks to quit.
    std::function<bool()> closeHides;
    std::function<void()> onQuitRequested;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    FirstStartView* m_view;
};

/// "Quorvel richtet sich gerade ein." with the button "Fenster zeigen".
class StartingNote : public QWidget {
    Q_OBJECT
public:
    static constexpr int noteWidth = 280;
    static constexpr int padding = 18;

    explicit StartingNote(QWidget* parent = nullptr);

signals:
    void showMainWindow();
};

} // namespace quorvel
