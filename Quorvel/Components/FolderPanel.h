#pragma once

// The open panel for a folder grant: folders only, one at a time, no new
// folders, the grant's message above the buttons.

#include "Quorvel/FolderAccess/FolderAccess.h"

#include <optional>

namespace quorvel::FolderPanel {

/// A window-modal folder dialog over the active window; the folder picked,
/// or nothing when it was cancelled.
std::optional<QString> show(const FolderAccess::Panel& panel);

} // namespace quorvel::FolderPanel
