#pragma once

// The row "Privat" of the accounts section: the user's personal OneDrive.
// Signed out it offers to connect ("Verbinden …", or "Neu anmelden …" after
// an expired sign-in) and shows the last error; connected it names the
// account and the OneDrive folder that receives the library, and its menu
// "Ändern …" (also the row's context menu) picks another folder after a
// question, or signs out after a warning. The row follows the service.

#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/WorkCloud/OneDriveModel.h"

#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <optional>

class QMenu;

namespace quorvel {

class OneDriveSettings : public PlaceRow {
    Q_OBJECT
public:
    /// `connect` starts connecting (the accounts section opens the OneDrive
    /// setup sheet); without one the button signs in directly.
    OneDriveSettings(OneDriveModel* oneDrive, std::function<void()> connect, QWidget* parent = nullptr);

    /// "Ändern …" while connected, else hidden.
    SettingsMenuButton* changeButton() const { return m_change; }
    /// The entries of "Ändern …", rebuilt before each opening.
    QMenu* changeMenu() const { return m_menu; }
    /// "Verbinden …" or "Neu anmelden …" while not connected, else hidden.
    SettingsButton* connectButton() const { return m_connect; }
    /// Fills `menu` with the entries of "Ändern …" (the context menu too).
    void fillMenu(QMenu* menu);

    bool confirmsSignOut() const { return m_confirmsSignOut; }
    /// The folder picked and not yet confirmed.
    const std::optional<QString>& newFolder() const { return m_newFolder; }
    /// The open questions, null while none is shown.
    QMessageBox* signOutQuestion() const { return m_signOutBox; }
    QMessageBox* folderQuestion() const { return m_folderBox; }

    /// Picks a folder: asks the folder question (also for the folder in use).
    void pickFolder(const QString& folder);
    /// Asks the sign-out question.
    void askSignOut();

private:
    void refresh();

    OneDrivePointer m_oneDrive;
    std::function<void()> m_connectAction;
    SettingsMenuButton* m_change = nullptr;
    QMenu* m_menu = nullptr;
    SettingsButton* m_connect = nullptr;
    bool m_confirmsSignOut = false;
    std::optional<QString> m_newFolder;
    QPointer<QMessageBox> m_signOutBox;
    QPointer<QMessageBox> m_folderBox;
};

} // namespace quorvel
