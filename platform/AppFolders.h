#pragma once

// The program's own folders below the user's XDG folders: its support
// folder (state files, the widget snapshot, connection files) and its caches
// folder. The application and the widget program find them the same way.

#include <QString>

namespace kelvast::platform::AppFolders {

/// "$XDG_DATA_HOME/Brevlin" (Qt's generic data location; the home folder's
/// ".local/share" when Qt gives none), computed once per process.
QString support();
/// "$XDG_CACHE_HOME/Brevlin" (the home folder's ".cache" when Qt gives
/// none), computed once per process.
QString caches();

} // namespace kelvast::platform::AppFolders
