#pragma once

// Where the program keeps its own files: "Brevlin" below the desktop's data
// and cache folders ($XDG_DATA_HOME, $XDG_CACHE_HOME), below the home
// folder's ".local/share" and ".cache" when Qt names none. Every module
// that names a file there starts from these.

#include <QString>

namespace kelvast::platform::AppFolders {

/// "$XDG_DATA_HOME/Brevlin": the support folder.
QString support();
/// "$XDG_CACHE_HOME/Brevlin": the caches folder.
QString caches();

} // namespace kelvast::platform::AppFolders
