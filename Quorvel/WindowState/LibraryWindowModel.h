#pragma once

// What the library's pages read and change of the window's unstored state:
// the viewer, the collection sheet, the prompt for a manual collection's
// name, and the recordings the inspector shows. `WindowState` implements it;
// the library's pages reach the rest of the window's state not at all.

#include "Quorvel/WindowState/WindowSheets.h"
#include "core/ModelPointer.h"

#include <QList>
#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

class LibraryWindowModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* libraryWindowObject() = 0;
    /// The open viewer, or none.
    virtual const std::optional<ViewerState>& viewer() const = 0;
    /// Opens (or, with none, closes) the viewer; refuses a state without a
    /// current item.
    virtual void setViewer(const std::optional<ViewerState>& viewer) = 0;
    /// Opens or closes the sheet of a collection.
    virtual void setCollectionSheet(const std::optional<CollectionSheet>& sheet) = 0;
    /// The open prompt for a manual collection's name, or none.
    virtual const std::optional<FolderPrompt>& folderPrompt() const = 0;
    virtual void setFolderPrompt(const std::optional<FolderPrompt>& prompt) = 0;
    /// Calls `changed` on each change of the prompt while `context` lives.
    virtual void connectFolderPromptChanges(QObject* context, std::function<void()> changed) = 0;
    /// The recordings the inspector shows: the viewer's current item while
    /// the viewer is open, else the grid's selected items, else none.
    virtual QList<MediaItem> inspectedItems() const = 0;
    /// Calls `changed` whenever the inspected items may have changed while
    /// `context` lives.
    virtual void connectInspectedItemsChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~LibraryWindowModel() = default;
};

/// A pointer to the library pages' window state that reads null once it is gone.
using LibraryWindowPointer = kelvast::ModelPointer<LibraryWindowModel, &LibraryWindowModel::libraryWindowObject>;

} // namespace quorvel
