#pragma once

// The tray icon as the application shows it: the progress icon and its
// tooltip (`MenuBarIconView`), and the launcher menu as its context menu
// (`DockMenu`), rebuilt whenever the status changes so that the step an
// item runs is always the one its title names. A click on the icon opens
// the panel (KelvastApp).

#include "Quorvel/AppModel/StatusModel.h"
#include "Quorvel/KelvastApp/MenuBarIcon.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

namespace quorvel {

class MenuBarExtra : public QObject {
    Q_OBJECT
public:
    /// `tray` is not owned; its context menu is.
    MenuBarExtra(QSystemTrayIcon* tray, std::function<void()> settings, std::function<void()> quit,
                 QObject* parent = nullptr);
    ~MenuBarExtra() override;

    /// Follows the model (null: the start, before the model exists).
    void setModel(TrayStatusModel* model);

    QMenu* menu() const { return m_menu.get(); }
    MenuBarIconView* iconView() const { return m_icon; }
    /// How often the menu was built.
    int menuBuilds() const { return m_builds; }

private:
    void rebuildMenu();
    void showIcon();

    QPointer<QSystemTrayIcon> m_tray;
    std::function<void()> m_settings;
    std::function<void()> m_quit;
    std::unique_ptr<QMenu> m_menu;
    StatusPointer m_model;
    /// The tray's images, kept for the life of the tray.
    MenuBarIcon m_images;
    MenuBarIconView* m_icon = nullptr;
    /// The context the model's changes are followed in, one per model.
    QObject* m_follow = nullptr;
    int m_builds = 0;
};

} // namespace quorvel
