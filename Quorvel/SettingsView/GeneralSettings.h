#pragma once

// The pane "Allgemein", the first one a user sees, in six blocks: the
// Quorvel-Konto and how the user works; the two places every recording
// lives in (library and backup); the cloud accounts; the Unsplash account;
// what matters on the road (the iPhone, the home time zone, uploads over a
// phone hotspot); and what this computer does by itself (card sheet,
// notifications, start at login, updates), closed by the promise that
// nothing is ever deleted or overwritten. Most rows only show state and open
// a setup sheet for the change; the pane owns that sheet and shows it over
// the settings window. The three switches of the pane are user defaults,
// read and written at once.

#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/WindowState/WindowSheets.h"
#include "Quorvel/WorkbenchBridge/PhonePairingModel.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace quorvel {

class AccountRow;
class AppUpdates;
class CloudAccountsSection;
class CloudTargetRows;
class HomeTimeRow;
class LoginItemToggle;
class OneDriveSettings;
class PlaceRow;
class SettingsSection;
class SettingsSections;
class SettingsToggleRow;
class UnsplashSection;
class UsageModeRow;

class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    /// The hotspot switch: on for "urgentOnly" and "everything", off for
    /// "wait", nothing stored and any other text.
    static bool hotspotShowsOn(const std::optional<QString>& metered);

    GeneralSettings(const SetupFaces& faces, PhonePairingModel* pairing, AppUpdates* updates,
                    QWidget* parent = nullptr);

    SettingsSections* sections() const { return m_sections; }
    /// "Konto" with the Quorvel-Konto and how the user works; null without
    /// a model (as every block but the last).
    SettingsSection* accountSection() const { return m_account; }
    AccountRow* accountRow() const { return m_accountRow; }
    UsageModeRow* usageModeRow() const { return m_usageMode; }
    /// "Orte": the library and the backup.
    SettingsSection* placesSection() const { return m_places; }
    PlaceRow* libraryRow() const { return m_libraryRow; }
    QAbstractButton* libraryButton() const { return m_libraryButton; }
    PlaceRow* backupRow() const { return m_backupRow; }
    QAbstractButton* backupButton() const { return m_backupButton; }
    /// "Konten": the personal OneDrive, what goes where, the further targets.
    CloudAccountsSection* cloudAccounts() const { return m_cloud; }
    SettingsSection* accountsSection() const;
    OneDriveSettings* oneDriveRow() const;
    PlaceRow* routingRow() const;
    QAbstractButton* changeRoutingButton() const;
    CloudTargetRows* targetRows() const;
    UnsplashSection* unsplashSection() const { return m_unsplash; }
    /// The setup sheet the pane shows; setting one opens it over the window.
    const std::optional<SetupSheet>& setup() const { return m_setup; }
    void setSetup(const std::optional<SetupSheet>& sheet);
    QDialog* setupDialog() const { return m_setupDialog; }
    /// "Unterwegs": the iPhone row (hidden while the usage mode shows no
    /// assignments), the home time and the hotspot switch.
    SettingsSection* roadSection() const { return m_road; }
    PlaceRow* phoneRow() const { return m_phone; }
    QAbstractButton* pairButton() const { return m_pair; }
    HomeTimeRow* homeTimeRow() const { return m_homeTime; }
    SettingsToggleRow* hotspotRow() const { return m_hotspot; }
    /// "Auf diesem Rechner" with the footer.
    SettingsSection* computerSection() const { return m_computer; }
    SettingsToggleRow* cardRow() const { return m_card; }
    SettingsToggleRow* notifyRow() const { return m_notify; }
    LoginItemToggle* loginItem() const { return m_loginItem; }
    /// Null without an update feed.
    SettingsToggleRow* updateRow() const { return m_update; }
    QAbstractButton* checkButton() const { return m_check; }

private:
    void refreshPhone();
    void refreshPlaces();

    SetupPointer m_model;
    PhonePairingPointer m_pairing;
    SettingsSections* m_sections = nullptr;
    SettingsSection* m_account = nullptr;
    AccountRow* m_accountRow = nullptr;
    UsageModeRow* m_usageMode = nullptr;
    SettingsSection* m_places = nullptr;
    PlaceRow* m_libraryRow = nullptr;
    QAbstractButton* m_libraryButton = nullptr;
    PlaceRow* m_backupRow = nullptr;
    QAbstractButton* m_backupButton = nullptr;
    CloudAccountsSection* m_cloud = nullptr;
    UnsplashSection* m_unsplash = nullptr;
    std::optional<SetupSheet> m_setup;
    QPointer<SetupSheetDialog> m_setupDialog;
    SettingsSection* m_road = nullptr;
    PlaceRow* m_phone = nullptr;
    QAbstractButton* m_pair = nullptr;
    HomeTimeRow* m_homeTime = nullptr;
    SettingsToggleRow* m_hotspot = nullptr;
    SettingsSection* m_computer = nullptr;
    SettingsToggleRow* m_card = nullptr;
    SettingsToggleRow* m_notify = nullptr;
    LoginItemToggle* m_loginItem = nullptr;
    SettingsToggleRow* m_update = nullptr;
    QAbstractButton* m_check = nullptr;
};

} // namespace quorvel
