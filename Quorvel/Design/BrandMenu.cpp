/*
 * Marks destructive actions with a dynamic property on the QAction itself, which initStyleOption()
 * reads back to give the enabled ones the alert colour.
 */
#include "Quorvel/Design/BrandMenu.h"

#include "Quorvel/Design/Palette.h"

#include <QAction>

namespace quorvel {

namespace {
const char* const destructiveProperty = "destructive";
}

BrandMenu::BrandMenu(QWidget* parent) : QMenu(parent)
{}

BrandMenu::BrandMenu(const QString& title, QWidget* parent) : QMenu(title, parent)
{}

void BrandMenu::setDestructive(QAction* action, bool destructive)
{
    action->setProperty(destructiveProperty, destructive);
}

bool BrandMenu::isDestructive(const QAction* action)
{
    return action && action->property(destructiveProperty).toBool();
}

QStyleOptionMenuItem BrandMenu::optionFor(const QAction* action) const
{
    QStyleOptionMenuItem option;
    initStyleOption(&option, action);
    return option;
}

void BrandMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const
{
    QMenu::initStyleOption(option, action);
    // Tested after the base call, so ordinary and disabled actions keep the option as QMenu filled
    // it. A null action counts as not destructive and returns here before isEnabled() is reached.
    if (!isDestructive(action) || !action->isEnabled())
        return;
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
        option->palette.setColor(role, Palette::alert());
}

} // namespace quorvel
