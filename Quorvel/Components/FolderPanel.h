#pragma once

// The open panels for folders: folders only, no new folders unless a caller
// asks for them, the message above the buttons; one folder for a grant or a
// setup step, several for the export watch.

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel::FolderPanel {

/// What the panel shows: the folder it opens in, the message above the
/// buttons and the prompt of the button that picks.
struct Request {
    QString startFolder;
    QString message;
    QString prompt;
    bool operator==(const Request&) const = default;
};

/// A window-modal folder dialog over the active window; the folder picked,
/// or nothing when it was cancelled.
std::optional<QString> show(const Request& panel);
/// The same dialog, with the button for a new folder when `canCreateFolders`.
std::optional<QString> choose(const Request& panel, bool canCreateFolders);

/// The same dialog, in which several folders can be picked at once; none
/// when it was cancelled.
QStringList showSeveral(const Request& panel);

} // namespace quorvel::FolderPanel
