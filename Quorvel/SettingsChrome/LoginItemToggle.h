#pragma once

// The toggle "Beim Anmelden öffnen" of the general pane: Quorvel starts when
// the user logs in to the desktop (an XDG autostart entry). Until the
// autostart entry is written by the program, the toggle is not offered: the
// row stays hidden in its initial state, off and without a failure.

#include <QString>
#include <QWidget>

#include <optional>

namespace quorvel {

class LoginItemToggle : public QWidget {
    Q_OBJECT
public:
    explicit LoginItemToggle(QWidget* parent = nullptr);

    /// Whether Quorvel opens at login; off in the initial state.
    bool state() const { return m_state; }
    /// The German sentence of a failed change; none in the initial state.
    const std::optional<QString>& failed() const { return m_failed; }

private:
    bool m_state = false;
    std::optional<QString> m_failed;
};

} // namespace quorvel
