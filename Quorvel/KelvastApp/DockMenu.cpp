/*
 * Builds the dock menu and refills the tray menu from the current status, and carries out their
 * clicks. Both menus get their step, "Heute" and departure entries from `addItems`, so these stay
 * alike. The clicked step travels through `m_step`, which the shared instance holds once for both
 * menus: the last fill that offers a step sets it.
 */
#include "Quorvel/KelvastApp/DockMenu.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/Components/KeyCommands.h"

#include <QAction>
#include <QMenu>

namespace quorvel {

DockMenu& DockMenu::shared()
{
    static DockMenu menu;
    return menu;
}

std::unique_ptr<QMenu> DockMenu::menu()
{
    AppModel* model = AppModel::current();
    // Without a model the caller gets null, not an empty menu; otherwise it owns the menu.
    if (!model)
        return nullptr;
    auto made = std::make_unique<QMenu>();
    addItems(*made, model->today(), model->today().menuBarStatus().status);
    return made;
}

void DockMenu::addItems(QMenu& menu, TrayStatusModel& model, const kelvast::MenuBarStatus& status)
{
    // At `showToday` no step item is added and `m_step` keeps its earlier value.
    if (status.step != Step::showToday) {
        m_step = status.step;
        QAction* item = menu.addAction(status.buttonTitle, this, &DockMenu::runStep);
        item->setObjectName(QStringLiteral("dockStep"));
    }
    menu.addAction(QStringLiteral("Heute"), this, &DockMenu::showToday)->setObjectName(QStringLiteral("dockToday"));
    if (model.hasSecondPlace())
        menu.addAction(QStringLiteral("Abreise-Check …"), this, &DockMenu::showDepartureCheck)
            ->setObjectName(QStringLiteral("dockDeparture"));
}

void DockMenu::fillTrayMenu(QMenu& menu, TrayStatusModel* model, const std::function<void()>& settings,
                            const std::function<void()>& quit)
{
    // The same menu can be filled repeatedly; clearing first prevents duplicate entries.
    menu.clear();
    if (model) {
        const kelvast::MenuBarStatus status = model->menuBarStatus().status;
        QAction* sentence = menu.addAction(status.sentence);
        sentence->setEnabled(false);
        sentence->setObjectName(QStringLiteral("traySentence"));
        addItems(menu, *model, status);
        menu.addSeparator();
    }
    // The callback is captured by copy because the click comes after this call has returned.
    menu.addAction(KeyCommands::settings().title, &menu, [settings] {
        if (settings)
            settings();
    });
    menu.addAction(KeyCommands::quit().title, &menu, [quit] {
        if (quit)
            quit();
    });
}

void DockMenu::runStep()
{
    // The model is looked up at click time, so a click without one does nothing.
    if (AppModel* model = AppModel::current())
        model->today().perform(m_step);
}

void DockMenu::showToday()
{
    AppModel* model = AppModel::current();
    if (!model)
        return;
    if (model->openMainWindow)
        model->openMainWindow();
    // Set even when no window opener is installed.
    model->setRequestedSelection(SidebarSelection::today());
}

void DockMenu::showDepartureCheck()
{
    if (AppModel* model = AppModel::current())
        model->today().openDepartureCheck();
}

} // namespace quorvel
