#pragma once

// The general pane as far as it goes today: the Quorvel-Konto and how the
// user works, the further backup targets and what goes where, the phone
// pairing where the usage mode shows assignments, and what this computer
// does by itself (the card sheet, the update check when a feed is
// configured). The pane owns its open setup sheet and shows it over the
// settings window.

#include "Quorvel/Services/InterfaceTypes.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;

namespace quorvel {

class AccountRow;
class AppModel;
class AppUpdates;
class CloudTargetRows;
class PlaceRow;
class SettingsSection;
class SettingsSections;
class SettingsToggleRow;
class UsageModeRow;

class GeneralSettings : public QWidget {
    Q_OBJECT
public:
    GeneralSettings(AppModel* model, AppUpdates* updates, QWidget* parent = nullptr);

    SettingsSections* sections() const { return m_sections; }
    /// "Konto" with the Quorvel-Konto and how the user works; null without
    /// a model.
    SettingsSection* accountSection() const { return m_account; }
    AccountRow* accountRow() const { return m_accountRow; }
    UsageModeRow* usageModeRow() const { return m_usageMode; }
    /// "Was wohin" in "Konten", with the routing's sentence.
    PlaceRow* routingRow() const { return m_routing; }
    QAbstractButton* changeRoutingButton() const { return m_changeRouting; }
    /// "Konten" with the further backup targets; null without a model.
    SettingsSection* accountsSection() const { return m_accounts; }
    CloudTargetRows* targetRows() const { return m_targets; }
    /// The setup sheet the pane shows; setting one opens it over the window.
    const std::optional<SetupSheet>& setup() const { return m_setup; }
    void setSetup(const std::optional<SetupSheet>& sheet);
    QDialog* setupDialog() const { return m_setupDialog; }
    /// "Unterwegs" with the iPhone row; null without a model, hidden while
    /// the usage mode shows no assignments.
    SettingsSection* roadSection() const { return m_road; }
    PlaceRow* phoneRow() const { return m_phone; }
    QAbstractButton* pairButton() const { return m_pair; }
    SettingsToggleRow* cardRow() const { return m_card; }
    /// Null without an update feed.
    SettingsToggleRow* updateRow() const { return m_update; }
    QAbstractButton* checkButton() const { return m_check; }

private:
    void refreshPhone();

    QPointer<AppModel> m_model;
    SettingsSections* m_sections = nullptr;
    SettingsSection* m_account = nullptr;
    AccountRow* m_accountRow = nullptr;
    UsageModeRow* m_usageMode = nullptr;
    PlaceRow* m_routing = nullptr;
    QAbstractButton* m_changeRouting = nullptr;
    SettingsSection* m_accounts = nullptr;
    CloudTargetRows* m_targets = nullptr;
    std::optional<SetupSheet> m_setup;
    QPointer<SetupSheetDialog> m_setupDialog;
    SettingsSection* m_road = nullptr;
    PlaceRow* m_phone = nullptr;
    QAbstractButton* m_pair = nullptr;
    SettingsToggleRow* m_card = nullptr;
    SettingsToggleRow* m_update = nullptr;
    QAbstractButton* m_check = nullptr;
};

} // namespace quorvel
