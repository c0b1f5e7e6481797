#pragma once

// The launcher menu: the next step of the app-wide status (the same step
// and title as the tray panel's button), "Heute", and "Abreise-Check …"
// once the recordings can lie in a second place. On this desktop it is the
// tray icon's context menu (some desktops show only that menu on any click
// of the icon), under the status sentence and above settings and quitting;
// the launcher's own menu has the static "Heute" action of the desktop file.

#include "glance/MenuBarStatus.h"

#include <QObject>

#include <functional>
#include <memory>

class QMenu;

namespace quorvel {

class TrayStatusModel;

class DockMenu : public QObject {
    Q_OBJECT
public:
    using Step = kelvast::MenuBarStatus::Step;

    /// The one instance; every menu it builds names it as the target of its items.
    static DockMenu& shared();

    /// The step the first item runs: the one shown when a menu was last
    /// built with a step item.
    Step step() const { return m_step; }

    /// A new menu with the items for the status now; none while the model
    /// does not exist yet.
    std::unique_ptr<QMenu> menu();
    /// Adds the items for the status to `menu` (the step is stored).
    void addItems(QMenu& menu, TrayStatusModel& model, const kelvast::MenuBarStatus& status);

    /// The tray's context menu, built anew: the status sentence (disabled),
    /// the items, a separator, "Einstellungen …" and "Quorvel beenden";
    /// before the model exists (`model` null) only the last two.
    void fillTrayMenu(QMenu& menu, TrayStatusModel* model, const std::function<void()>& settings,
                      const std::function<void()>& quit);

    // The items' actions: each takes the running model and does nothing without one.
    /// Runs the stored step, the one its title named.
    void runStep();
    /// Brings the main window forward on the today page.
    void showToday();
    void showDepartureCheck();

private:
    Step m_step = Step::showToday;
};

} // namespace quorvel
