#pragma once

// The switch "Beim Anmelden öffnen" of the general pane: Quorvel starts when
// the user logs in to the desktop, through its XDG autostart entry. When a
// change fails, a note says so and a button opens the autostart folder so
// the user can add the entry by hand.

#include "glance/MacNotice.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;

namespace quorvel {

class SettingsButton;
class SettingsToggleRow;

class LoginItemToggle : public QWidget {
    Q_OBJECT
public:
    using State = kelvast::MacLoginItem::State;

    /// Where the entry lies, what it starts and how a folder is opened.
    struct Environment {
        QString entryPath;
        QString executable;
        /// Opens a folder in the file manager; true when it was handed over
        /// (the standard one: to `DesktopHandoff::openOrTell`, which tells
        /// the user with the folder's path when nothing shows it).
        std::function<bool(const QUrl&)> openFolder;
        /// The desktop's autostart entry of the running program.
        static Environment standard();
    };

    explicit LoginItemToggle(QWidget* parent = nullptr);
    explicit LoginItemToggle(Environment environment, QWidget* parent = nullptr);

    /// The entry as last read: `on` or `off`.
    State state() const { return m_state; }
    /// The last change failed.
    bool failed() const { return m_failed; }
    /// Reads the entry at `path`.
    static State read(const QString& path);

    /// The switch's setter: writes or removes the entry off the GUI thread,
    /// then reads it again; `changed()` follows.
    void setOn(bool on);
    /// Whether a change is being written.
    bool isChanging() const { return m_changing; }

    SettingsToggleRow* row() const { return m_row; }
    /// "Autostart öffnen …", shown after a failure.
    SettingsButton* settingsButton() const { return m_button; }
    /// The note under the title; empty without one.
    QString note() const;
    /// Opens the autostart folder (made first when missing).
    void openSettings();

signals:
    void changed();

private:
    void present(State state, bool failed);

    Environment m_environment;
    State m_state = State::off;
    bool m_failed = false;
    bool m_changing = false;
    SettingsToggleRow* m_row = nullptr;
    SettingsButton* m_button = nullptr;
    QString m_note;
};

} // namespace quorvel
