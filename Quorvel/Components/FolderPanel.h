#pragma once

// The open panels for folders: folders only, no new folders unless a caller
// asks for them, the message above the buttons; one folder for a grant or a
// setup step, several for the export watch.

#include "Quorvel/ExportWatch/ExportWatchStore.h"
#include "Quorvel/FolderAccess/FolderAccess.h"

#include <QStringList>

#include <optional>

namespace quorvel::FolderPanel {

/// A window-modal folder dialog over the active window; the folder picked,
/// or nothing when it was cancelled.
std::optional<QString> show(const FolderAccess::Panel& panel);
/// The same dialog, with the button for a new folder when `canCreateFolders`.
std::optional<QString> choose(const FolderAccess::Panel& panel, bool canCreateFolders);

/// The same dialog, in which several folders can be picked at once; none
/// when it was cancelled.
QStringList showSeveral(const ExportWatchStore::FolderPanel& panel);

} // namespace quorvel::FolderPanel
