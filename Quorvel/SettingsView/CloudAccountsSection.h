#pragma once

// The section "Konten" of the general pane: the cloud accounts backups go
// to. It holds the personal OneDrive ("Privat"), what goes to the personal
// and what to the work side ("Was wohin") and the further backup targets.
// The section does no work of its own: its rows call the services and open
// setup sheets through the pane's binding. The work account row joins it
// when work accounts are offered in the settings.

#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/Services/InterfaceTypes.h"

#include <QPointer>

#include <functional>

class QAbstractButton;

namespace quorvel {

class AppModel;
class CloudTargetRows;
class OneDriveSettings;
class PlaceRow;

class CloudAccountsSection : public SettingsSection {
    Q_OBJECT
public:
    /// Opens a setup sheet over the pane (the pane's binding).
    using SetupBinding = std::function<void(const SetupSheet&)>;

    CloudAccountsSection(AppModel* model, SetupBinding setup, QWidget* parent = nullptr);

    OneDriveSettings* oneDriveRow() const { return m_oneDrive; }
    /// "Was wohin" with the routing's sentence.
    PlaceRow* routingRow() const { return m_routing; }
    QAbstractButton* changeRoutingButton() const { return m_changeRouting; }
    CloudTargetRows* targetRows() const { return m_targets; }

private:
    QPointer<AppModel> m_model;
    SetupBinding m_setup;
    OneDriveSettings* m_oneDrive = nullptr;
    PlaceRow* m_routing = nullptr;
    QAbstractButton* m_changeRouting = nullptr;
    CloudTargetRows* m_targets = nullptr;
};

} // namespace quorvel
