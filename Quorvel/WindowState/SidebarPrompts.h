#pragma once

// What the sidebar asks of the window's state: the sheets and prompts its
// rows and menus open, and what it shows now. The window state implements it.

#include "Quorvel/WindowState/SidebarSelection.h"
#include "Quorvel/WindowState/WindowSheets.h"

#include <optional>

namespace quorvel {

class SidebarPrompts {
public:
    /// What the sidebar shows now.
    virtual const std::optional<SidebarSelection>& currentSelection() const = 0;
    /// Opens or closes the sheet of a smart collection.
    virtual void setCollectionSheet(const std::optional<CollectionSheet>& sheet) = 0;
    /// Opens or closes the prompt for a manual collection's name.
    virtual void setFolderPrompt(const std::optional<FolderPrompt>& prompt) = 0;
    /// Opens or closes the prompt for a project.
    virtual void setProjectPrompt(const std::optional<ProjectPrompt>& prompt) = 0;
    /// Opens or closes the sheet for a new adventure.
    virtual void setShowsNewAdventure(bool shows) = 0;

protected:
    ~SidebarPrompts() = default;
};

} // namespace quorvel
