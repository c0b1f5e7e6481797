#pragma once

// The section "Konten" of the general pane: the cloud accounts backups go
// to. It holds, in this order, the personal OneDrive ("Privat"), the work
// account ("Arbeit": a team's OneDrive or SharePoint, with its sign-in, its
// sign-out and where work backs up), what goes to which side ("Was wohin",
// only while a work side exists) and the further backup targets.
// The section does no work of its own: its rows call the work account's, the
// routing's and the targets' surfaces and open setup sheets through the
// pane's binding. Right after the first work
// sign-in, while no work target is stored, it opens the work target sheet.

#include "Quorvel/AppModel/SetupModel.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/Team/WorkAccountModel.h"
#include "Quorvel/WindowState/WindowSheets.h"
#include "Quorvel/WorkCloud/CloudTargetsModel.h"
#include "Quorvel/WorkCloud/RoutingModel.h"

#include <QPointer>

#include <functional>

class QAbstractButton;
class QMenu;
class QMessageBox;

namespace quorvel {

class CloudTargetRows;
class OneDriveSettings;

/// The work account row "Arbeit": signed in, the account and its target with
/// "Ändern …" (the target sheet, the sign-out); signed out, the sign-in.
class WorkAccountRow : public PlaceRow {
    Q_OBJECT
public:
    /// `open` opens a setup sheet over the pane.
    WorkAccountRow(WorkAccountModel* account, CloudTargetsModel* targets, std::function<void(const SetupSheet&)> open,
                   QWidget* parent = nullptr);

    /// "Ändern …" of the signed-in form; its menu.
    SettingsMenuButton* changeButton() const { return m_change; }
    QMenu* changeMenu() const { return m_menu; }
    /// "Anmelden …" / "Anmeldung läuft …" of the signed-out form.
    SettingsButton* signInButton() const { return m_signIn; }
    /// Fills `menu` with the entries of "Ändern …" (the context menu too).
    void fillMenu(QMenu* menu);
    /// The sign-out question is shown.
    bool confirmsSignOut() const { return m_confirmsSignOut; }
    /// While shown.
    QMessageBox* signOutQuestion() const { return m_signOutBox; }
    void askSignOut();
    void refresh();

private:
    WorkAccountPointer m_account;
    CloudTargetsPointer m_targets;
    std::function<void(const SetupSheet&)> m_open;
    SettingsMenuButton* m_change = nullptr;
    QMenu* m_menu = nullptr;
    SettingsButton* m_signIn = nullptr;
    bool m_confirmsSignOut = false;
    QPointer<QMessageBox> m_signOutBox;
};

class CloudAccountsSection : public SettingsSection {
    Q_OBJECT
public:
    /// Opens a setup sheet over the pane (the pane's binding).
    using SetupBinding = std::function<void(const SetupSheet&)>;

    CloudAccountsSection(const SetupFaces& faces, SetupBinding setup, QWidget* parent = nullptr);

    OneDriveSettings* oneDriveRow() const { return m_oneDrive; }
    WorkAccountRow* workRow() const { return m_work; }
    /// "Was wohin" with the routing's sentence; hidden without a work side.
    PlaceRow* routingRow() const { return m_routing; }
    QAbstractButton* changeRoutingButton() const { return m_changeRouting; }
    CloudTargetRows* targetRows() const { return m_targets; }

private:
    /// Whether a work account or a work-side further target exists.
    bool hasWorkSide() const;
    void refreshRouting();
    /// The work accounts changed: opens the target sheet after a first sign-in.
    void accountsChanged();
    /// Opens the target sheet after the first work sign-in once it has ended.
    void openTargetAfterSignIn();

    WorkAccountPointer m_account;
    RoutingModelPointer m_routingModel;
    CloudTargetsPointer m_targetsModel;
    SetupBinding m_setup;
    OneDriveSettings* m_oneDrive = nullptr;
    WorkAccountRow* m_work = nullptr;
    PlaceRow* m_routing = nullptr;
    QAbstractButton* m_changeRouting = nullptr;
    CloudTargetRows* m_targets = nullptr;
    bool m_hadWork = false;
    /// A first work account arrived; the target sheet is still to open.
    bool m_opensTarget = false;
};

} // namespace quorvel
