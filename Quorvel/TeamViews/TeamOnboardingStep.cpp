/*
 * Builds one card per intent and keeps their look in step with an answer held outside the widget.
 * A click reaches choose(), which hands the intent to the binding's setter and then calls
 * refresh(); that reads the answer back through the getter and marks the matching card. The cards
 * therefore show what the owner kept, not what was clicked.
 */
#include "Quorvel/TeamViews/TeamOnboardingStep.h"

#include "Quorvel/StepperSheet/ChoiceCards.h"

#include <QVBoxLayout>

namespace quorvel {

// The symbol is the second value and the detail the third, as in CardText, while ChoiceCard takes
// the detail before the symbol.
TeamOnboardingStep::CardText TeamOnboardingStep::cardText(TeamIntent intent, bool forClients)
{
    switch (intent) {
    case TeamIntent::create:
        return {QStringLiteral("Team anlegen"), QStringLiteral("person.2.badge.plus"),
                QStringLiteral("Du wirst Inhaber, gibst dem Team einen Namen und lädst Leute per E-Mail ein. ")
                    + QStringLiteral("Material, Aufträge und ") + QStringLiteral("Shot-Wünsche liegen ")
                    + (forClients ? QStringLiteral("je Projekt ") : QString())
                    + QStringLiteral("im SharePoint oder OneDrive eures Teams.")};
    case TeamIntent::join:
        return {QStringLiteral("Team beitreten"), QStringLiteral("envelope.open"),
                QStringLiteral("Jemand hat dich eingeladen. Melde dich mit dieser E-Mail am Quorvel-Konto an, dann "
                               "ist das Team da.")};
    case TeamIntent::later:
        return {QStringLiteral("Später"), QStringLiteral("clock"),
                QStringLiteral("Erst mal allein. Ein Team anlegen oder einem beitreten kannst du jederzeit in den "
                               "Einstellungen.")};
    }
    return {};
}

TeamOnboardingStep::TeamOnboardingStep(Binding intent, bool forClients, QWidget* parent)
    : QWidget(parent), m_intent(std::move(intent)), m_forClients(forClients)
{
    setObjectName(QStringLiteral("TeamOnboardingStep"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    auto* holder = new QWidget(this);
    auto* grid = new ChoiceGrid(220, holder);
    // Without a getter there is no answer, so no card starts out selected.
    const std::optional<TeamIntent> current = m_intent.get ? m_intent.get() : std::nullopt;
    for (const TeamIntent each : teamIntent::allCases) {
        const CardText text = cardText(each, forClients);
        auto* card = new ChoiceCard(text.title, text.detail, text.symbol, current == each, 0, nullptr, holder);
        card->setObjectName(toString(each));
        connect(card, &QAbstractButton::clicked, this, [this, each] { choose(each); });
        grid->addWidget(card);
        m_cards.append(card);
    }
    column->addWidget(holder);
}

void TeamOnboardingStep::choose(TeamIntent intent)
{
    // The card's own change of look runs with the quick spring, or the short
    // ease-in-out under reduce motion.
    if (m_intent.set)
        m_intent.set(intent);
    // Reading back covers an owner that turns the choice down: its old answer stays marked.
    refresh();
}

void TeamOnboardingStep::refresh()
{
    const std::optional<TeamIntent> current = m_intent.get ? m_intent.get() : std::nullopt;
    // The constructor appended the cards while walking allCases, so index i means the same intent
    // in both lists. A card added in another order would be marked for the wrong intent.
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        m_cards[i]->setSelected(current == teamIntent::allCases[size_t(i)]);
}

} // namespace quorvel
