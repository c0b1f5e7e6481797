#include "Quorvel/KelvastApp/MenuBarExtra.h"

#include "Quorvel/KelvastApp/DockMenu.h"
#include "Quorvel/KelvastApp/MenuBarIcon.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace quorvel {

MenuBarExtra::MenuBarExtra(QSystemTrayIcon* tray, std::function<void()> settings, std::function<void()> quit,
                           QObject* parent)
    : QObject(parent), m_tray(tray), m_settings(std::move(settings)), m_quit(std::move(quit)),
      m_menu(std::make_unique<QMenu>())
{
    m_menu->setObjectName(QStringLiteral("launcherMenu"));
    if (m_tray)
        m_tray->setContextMenu(m_menu.get());
    setModel(nullptr);
}

MenuBarExtra::~MenuBarExtra()
{
    // The view draws with the images, which go with this object.
    delete m_icon;
    if (m_tray)
        m_tray->setContextMenu(nullptr);
}

void MenuBarExtra::setModel(TrayStatusModel* model)
{
    m_model = model;
    delete m_icon;
    delete m_follow;
    m_follow = nullptr;
    m_icon = new MenuBarIconView(model, &m_images, this);
    connect(m_icon, &MenuBarIconView::changed, this, &MenuBarExtra::showIcon);
    if (model) {
        m_follow = new QObject(this);
        model->connectStatusChanges(m_follow, [this] { rebuildMenu(); }, {});
    }
    showIcon();
    rebuildMenu();
}

void MenuBarExtra::rebuildMenu()
{
    ++m_builds;
    // The menu's items act on the running model; before it exists only
    // settings and quitting are offered.
    DockMenu::shared().fillTrayMenu(*m_menu, m_model.data(), m_settings, m_quit);
}

void MenuBarExtra::showIcon()
{
    if (!m_tray || !m_icon)
        return;
    m_tray->setIcon(m_icon->icon());
    m_tray->setToolTip(m_icon->toolTip());
}

} // namespace quorvel
