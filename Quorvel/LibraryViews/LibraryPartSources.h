#pragma once

// What the library's shared parts of the design system are given: the realm
// and workspace switches, the library's reach line, the collection menu, the
// collection's rename prompt, a page's offline banner, the access button,
// the collection's removal and the thumbnails take values and commands, not
// the model. These build them over the working mode, the library pages'
// surfaces or the store they show, held weakly: once the object behind them
// is gone each reads its empty value and does nothing.

#include "Quorvel/Components/AddToFolderMenu.h"
#include "Quorvel/Components/DeleteFolderDialog.h"
#include "Quorvel/Components/FolderPrompt.h"
#include "Quorvel/Components/LibraryAccessButton.h"
#include "Quorvel/Components/LibraryReachLine.h"
#include "Quorvel/Components/PageBar.h"
#include "Quorvel/Components/RealmSwitch.h"
#include "Quorvel/Components/WorkspaceSwitch.h"

namespace quorvel {

struct AccessRequestCommands;
struct LibraryPagesFaces;
class LibraryStore;
class ManualCollectionsModel;
class WorkingModeModel;

/// The stored realm, setting it and its changes.
RealmSwitch::Source realmSwitchSource(WorkingModeModel* model);
/// The usage mode's workspaces, the active one, setting it and the changes
/// of both.
WorkspaceSwitch::Source workspaceSwitchSource(WorkingModeModel* model);
/// Whether the library folder may not be read, its changes, and the
/// request for it.
LibraryReachLine::Source libraryReachSource(const LibraryPagesFaces& model);
/// The manual collections, adding to one, and the sheet of a new one.
AddToFolderMenu::Collections manualCollections(const LibraryPagesFaces& model);
/// The collection the window state's prompt names, renaming it among the
/// manual collections, closing the prompt and its changes.
FolderPromptModifier::Source folderPromptSource(const LibraryPagesFaces& model, ManualCollectionsModel* collections);
/// The offline banner of a page over the library: why it is offline, the
/// drive it names, and the changes of both.
Page::Library pageLibrary(LibraryStore* library);
/// The refusal of the last request for the library folder, its changes,
/// forgetting it, and the request, over the library buttons' prompt and
/// request the library's pages are handed.
LibraryAccessButton::Source libraryAccessSource(const AccessRequestCommands& access);
/// Removing a manual collection.
DeleteFolderDialog::Remove folderStoreRemoval(ManualCollectionsModel* folders);

} // namespace quorvel
