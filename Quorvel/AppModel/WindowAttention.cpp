/*
 * Passes the setup views' window requests to the hooks; an empty hook means no action or a null
 * window.
 */
#include "Quorvel/AppModel/WindowAttention.h"

namespace quorvel {

WindowAttention::WindowAttention(Hooks hooks, QObject* parent) : QObject(parent), m_hooks(hooks)
{}

void WindowAttention::activateApplication()
{
    if (m_hooks.open)
        m_hooks.open();
}

QWindow* WindowAttention::mainWindow()
{
    return m_hooks.window ? m_hooks.window() : nullptr;
}

} // namespace quorvel
