// The central model brings the window to the user when a question waits
// there; the status itself is the today surface's (TodaySurface.cpp).

#include "Quorvel/AppModel/AppModel.h"

#include <QGuiApplication>
#include <QWindow>

namespace quorvel {

void AppModel::activateApplication()
{
    m_windowAttention->activateApplication();
}

void AppModel::askForAttention()
{
    const bool active =
        attention.isActive ? attention.isActive() : QGuiApplication::applicationState() == Qt::ApplicationActive;
    if (active)
        return;
    QWindow* window = attention.mainWindow ? attention.mainWindow() : nullptr;
    if (window && window->isVisible() && !(window->windowStates() & Qt::WindowMinimized)) {
        if (attention.alert)
            attention.alert(window);
        else
            window->alert(0); // until the user turns to it
        return;
    }
    activateApplication();
}

void AppModel::showTodayInFront()
{
    activateApplication();
    setRequestedSelection(SidebarSelection::today());
}

QString AppModel::cardAnswer(const QDateTime& now)
{
    return m_cardRoad->cardAnswer(now);
}

} // namespace quorvel
