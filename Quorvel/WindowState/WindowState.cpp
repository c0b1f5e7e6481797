/*
 * Picks the items the inspector shows from the viewer or the grid selection and passes each
 * sidebar choice on to a callback.
 */
#include "Quorvel/WindowState/WindowState.h"

namespace quorvel {

WindowState::WindowState(QObject* parent) : QObject(parent)
{
    // Relaying these two signals covers inspectedItems(), which reads just m_viewer and
    // m_selectionInfo.
    connect(this, &WindowState::viewerChanged, this, &WindowState::inspectedItemsChanged);
    connect(this, &WindowState::selectionInfoChanged, this, &WindowState::inspectedItemsChanged);
}

QList<MediaItem> WindowState::inspectedItems() const
{
    if (m_viewer) {
        if (m_viewer->index < 0 || m_viewer->index >= m_viewer->items.size())
            return {};
        return {m_viewer->items.at(m_viewer->index)};
    }
    if (m_selectionInfo)
        return m_selectionInfo->selected;
    return {};
}

void WindowState::connectProjectPromptChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &WindowState::projectPromptChanged, context, std::move(changed));
}

void WindowState::setCurrentSelection(const std::optional<SidebarSelection>& selection)
{
    assign(m_currentSelection, selection, &WindowState::currentSelectionChanged);
    // assign() has already stored the choice, so the callback can read it back.
    if (chosen)
        chosen(selection);
}

} // namespace quorvel
