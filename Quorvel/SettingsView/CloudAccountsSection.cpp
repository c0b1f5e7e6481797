#include "Quorvel/SettingsView/CloudAccountsSection.h"

#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/CloudTargetViews/CloudTargetRows.h"
#include "Quorvel/SettingsChrome/SettingsRows.h"
#include "Quorvel/SettingsView/OneDriveSettings.h"
#include "Quorvel/WorkCloud/WorkCloudService.h"

namespace quorvel {

CloudAccountsSection::CloudAccountsSection(AppModel* model, SetupBinding setup, QWidget* parent)
    : SettingsSection(QStringLiteral("Konten"), std::nullopt, parent), m_model(model), m_setup(std::move(setup))
{
    setObjectName(QStringLiteral("CloudAccountsSection"));
    const auto open = [this](const SetupSheet& sheet) {
        if (m_setup)
            m_setup(sheet);
    };

    // The personal OneDrive; connecting goes through its setup sheet.
    m_oneDrive = add(new OneDriveSettings(&model->oneDrive(), [open] { open(SetupSheet::oneDrive()); }));

    // What goes to the personal and what to the work side.
    auto* routing = new SettingsButton(QStringLiteral("Ändern …"));
    m_changeRouting = routing;
    m_routing = add(new PlaceRow(QStringLiteral("Was wohin"), model->workCloud().routing().sentence(), std::nullopt,
                                 routing));
    connect(routing, &QAbstractButton::clicked, this, [open] { open(SetupSheet::routing()); });
    connect(&model->workCloud(), &WorkCloudService::routingChanged, this, [this] {
        if (m_model)
            m_routing->setDetail(m_model->workCloud().routing().sentence());
    });

    // The further backup targets below; their add menu opens the new-target sheet.
    m_targets = new CloudTargetRows(model, open, true);
    addBlock(m_targets);
}

} // namespace quorvel
