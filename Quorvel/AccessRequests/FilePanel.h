#pragma once

// The open panel that asks for one file (the earlier version's settings
// file): files only, one at a time, no new folders, the prompt "Erlauben"
// and the request's message; it opens in the file's folder with the file's
// name filled in, and only that file can be chosen. It would sit beside the
// folder panel of the design system; the window side installs it as the
// standard file panel of the folder access.

#include "Quorvel/FolderAccess/FolderAccess.h"

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace quorvel::FilePanel {

/// The panel, set up but not shown (tests look at it).
std::unique_ptr<QFileDialog> make(const FolderAccess::FilePanel& panel, QWidget* parent = nullptr);

/// A window-modal panel over the active window; the file picked, or nothing
/// when it was cancelled.
std::optional<QString> show(const FolderAccess::FilePanel& panel);

} // namespace quorvel::FilePanel
