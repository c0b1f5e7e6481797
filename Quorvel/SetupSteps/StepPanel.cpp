/*
 * Provides the standard folder functions of the setup steps, and a card grid that is refilled by
 * calling clear() and then add() once per answer.
 */
#include "Quorvel/SetupSteps/StepPanel.h"

#include "Quorvel/AppModel/SetupChoices.h"
#include "Quorvel/Components/FolderPanel.h"
#include "Quorvel/StepperSheet/ChoiceCards.h"

namespace quorvel {

StepEnvironment StepEnvironment::standard()
{
    StepEnvironment environment;
    environment.chooseFolder = [](const StepPanel& panel) {
        return FolderPanel::choose(FolderPanel::Request{panel.startFolder, panel.message, panel.prompt},
                                   panel.canCreateFolders);
    };
    environment.exportSuggestion = [] { return SetupChoices::suggestedExportFolder(); };
    environment.disksFolder = [] { return SetupChoices::removableMediaFolder(); };
    return environment;
}

StepCards::StepCards(double minimumColumn, QWidget* parent)
    : QWidget(parent), m_grid(new ChoiceGrid(minimumColumn, this))
{}

void StepCards::clear()
{
    for (ChoiceCard* card : m_cards) {
        m_grid->removeWidget(card);
        // A tapped card can itself cause the refill, so deletion waits for the event loop; the
        // card stays a child until then and must not be seen.
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    updateGeometry();
}

ChoiceCard* StepCards::add(const QString& title, const QString& detail, const QString& symbol, bool selected,
                           std::function<void()> tapped)
{
    auto* card = new ChoiceCard(title, detail, symbol, selected, 96, nullptr, this);
    m_grid->addWidget(card);
    card->show();
    // A card without an action is still shown and listed; its click is just not connected here.
    if (tapped)
        connect(card, &QAbstractButton::clicked, this, std::move(tapped));
    m_cards.append(card);
    updateGeometry();
    return card;
}

} // namespace quorvel
