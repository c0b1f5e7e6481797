#include "Quorvel/SettingsView/GeneralSettings.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppUpdates/AppUpdates.h"
#include "Quorvel/CloudTargetViews/CloudTargetRows.h"
#include "Quorvel/PhonePairing/PhonePairingSheet.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsView/AccountRow.h"
#include "Quorvel/SettingsChrome/SettingsSections.h"
#include "Quorvel/SetupSteps/SetupSheetDialog.h"
#include "Quorvel/SetupSteps/WorkSetupChoice.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"
#include "core/PlatformWords.h"
#include "platform/Defaults.h"

#include <QDialog>
#include <QVBoxLayout>

namespace quorvel {

GeneralSettings::GeneralSettings(AppModel* model, AppUpdates* updates, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("GeneralSettings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sections = new SettingsSections(this);
    layout->addWidget(m_sections);

    if (model) {
        // The Quorvel-Konto first; its buttons open the sign-in and the
        // deletion sheet over the settings window.
        m_account = m_sections->addSection(QStringLiteral("Konto"));
        m_accountRow = new AccountRow(
            &model->account(), [this] { setSetup(SetupSheet::account()); },
            [this] { setSetup(SetupSheet::deleteAccount()); });
        m_account->addBlock(m_accountRow);
        m_usageMode = m_account->add(new UsageModeRow(model));

        // The further backup targets; their add menu opens the new-target sheet.
        m_accounts = m_sections->addSection(QStringLiteral("Konten"));
        m_targets = new CloudTargetRows(model, [this](const SetupSheet& sheet) { setSetup(sheet); });
        m_accounts->addBlock(m_targets);
        // What goes to the personal and what to the work side.
        auto* routing = new SettingsButton(QStringLiteral("Ändern …"));
        m_changeRouting = routing;
        m_routing = m_accounts->add(
            new PlaceRow(QStringLiteral("Was wohin"), model->workCloud().routing().sentence(), std::nullopt, routing));
        connect(routing, &QAbstractButton::clicked, this, [this] { setSetup(SetupSheet::routing()); });
        connect(&model->workCloud(), &WorkCloudService::routingChanged, this, [this] {
            if (m_model)
                m_routing->setDetail(m_model->workCloud().routing().sentence());
        });

        m_road = m_sections->addSection(QStringLiteral("Unterwegs"));
        auto* pair = new SettingsButton(QStringLiteral("Koppeln …"));
        m_pair = pair;
        m_phone = m_road->add(new PlaceRow(QStringLiteral("iPhone"), QString(), std::nullopt, pair));
        connect(pair, &QAbstractButton::clicked, model, [model] {
            // The sheet opens over the main window, so that comes forward first.
            if (model->openMainWindow)
                model->openMainWindow();
            model->setShowsPhonePairing(true);
        });
        connect(model, &AppModel::usageModeChanged, this, &GeneralSettings::refreshPhone);
        connect(model, &AppModel::workbenchLastPhoneChanged, this, &GeneralSettings::refreshPhone);
        refreshPhone();
    }

    using kelvast::platform::Defaults;
    SettingsSection* computer =
        m_sections->addSection(QStringLiteral("Auf ") + kelvast::PlatformWords::word(QStringLiteral("diesem Mac")));
    m_card = computer->add(new SettingsToggleRow({QStringLiteral("„SD-Karte“ öffnen, wenn eine Karte steckt")},
                                                 Defaults::standard().boolean(QStringLiteral("wizardOnCard")).value_or(true)));
    connect(m_card, &SettingsToggleRow::toggled, this,
            [](bool on) { Defaults::standard().setBool(QStringLiteral("wizardOnCard"), on); });

    if (updates && updates->hasFeed()) {
        m_update = computer->add(new SettingsToggleRow(
            {QStringLiteral("Automatisch nach Updates suchen"), QStringLiteral("Einmal am Tag, installiert wird erst nach Rückfrage")},
            updates->automaticallyChecks()));
        connect(m_update, &SettingsToggleRow::toggled, updates, &AppUpdates::setAutomaticallyChecks);
        auto* check = new SettingsButton(QStringLiteral("Nach Updates suchen …"));
        m_check = check;
        check->setEnabled(updates->canCheck());
        connect(updates, &AppUpdates::canCheckChanged, check, [check, updates] { check->setEnabled(updates->canCheck()); });
        connect(check, &QAbstractButton::clicked, updates, &AppUpdates::checkForUpdates);
        computer->add(new SettingsLabeledRow({QStringLiteral("Updates")}, check));
    }
}

void GeneralSettings::setSetup(const std::optional<SetupSheet>& sheet)
{
    if (sheet == m_setup)
        return;
    m_setup = sheet;
    // Over the settings window; closed in any way, no setup sheet is open.
    presentSetupSheet(m_setupDialog, m_setup, m_model, this,
                      [this](const std::optional<SetupSheet>& next) { setSetup(next); });
}

void GeneralSettings::refreshPhone()
{
    if (!m_model || !m_road)
        return;
    m_road->setVisible(
        kelvast::ModeProfile::forMode(m_model->usageMode()).shows(kelvast::ModeProfile::Area::assignments));
    m_phone->setDetail(
        PhonePairingSheet::lastContactLine(m_model->workbenchLastPhone(), QDateTime::currentDateTimeUtc()));
}

} // namespace quorvel
