/*
 * Answers assistive technologies for a card: pressing goes to `openCard`, other names to
 * `performCardAction`, and a cached interface of another kind is dropped.
 */
#include "Quorvel/Design/CardAccessible.h"

#include <QWidget>

namespace quorvel {

CardAccessible::CardAccessible(QWidget* card) : QAccessibleWidget(card, QAccessible::Button)
{}

QStringList CardAccessible::actionNames() const
{
    return QStringList{pressAction()} + cardActionNames();
}

QString CardAccessible::localizedActionName(const QString& name) const
{
    if (name == pressAction())
        return QStringLiteral("Öffnen");
    return name;
}

void CardAccessible::doAction(const QString& name)
{
    if (name == pressAction())
        openCard();
    else
        performCardAction(name);
}

void adoptCardAccessible(QWidget* card)
{
    // The query itself makes and caches an interface if there is none; one that is already a
    // `CardAccessible` stays.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(card);
    if (made && !dynamic_cast<CardAccessible*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace quorvel
