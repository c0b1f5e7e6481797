#pragma once

// The onboarding's team question: three answer cards (create a team, join
// one, later). The answer belongs to the onboarding: the step reads it
// through the binding it is given and writes every choice back through it;
// it holds no answer of its own.

#include "Quorvel/Team/TeamIntent.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

class ChoiceCard;

class TeamOnboardingStep : public QWidget {
    Q_OBJECT
public:
    /// The answer as its owner holds it, and the way to change it.
    struct Binding {
        std::function<std::optional<TeamIntent>()> get;
        std::function<void(TeamIntent)> set;
    };

    struct CardText {
        QString title;
        QString symbol;
        QString detail;
    };
    /// The title, symbol and detail of a card; the detail of "create" names
    /// the project as the place of the material when working for clients.
    static CardText cardText(TeamIntent intent, bool forClients);

    TeamOnboardingStep(Binding intent, bool forClients, QWidget* parent = nullptr);

    bool forClients() const { return m_forClients; }
    /// The cards in the order of the intents.
    const QList<ChoiceCard*>& cards() const { return m_cards; }
    /// Sets the answer to the card's intent; choosing the selected card again
    /// keeps it.
    void choose(TeamIntent intent);
    /// Shows the answer the binding holds now (after its owner changed it).
    void refresh();

private:
    Binding m_intent;
    bool m_forClients;
    QList<ChoiceCard*> m_cards;
};

} // namespace quorvel
