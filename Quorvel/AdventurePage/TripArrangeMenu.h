#pragma once

// The entries that arrange one adventure, at the end of its context menu:
// its kind ("Art"), merging it with another adventure, and showing its
// folder in the file manager.

#include "library/TripCatalog.h"

#include <QString>

#include <optional>

class QMenu;

namespace quorvel {

class LibraryReadingsModel;
class TripArrangingModel;
struct AdventureFaces;

class TripArrangeMenu {
public:
    /// Adds the entries for `trip` to `menu`: the submenu "Art" with a
    /// checkmark at the adventure's effective kind, a divider, "Mit
    /// Abenteuer zusammenführen …" when it can be merged, and "Im
    /// Dateimanager zeigen".
    static void addEntries(QMenu& menu, const AdventureFaces& faces, const kelvast::Trip& trip);
    /// "Abenteuer", "Shooting", "Sonstige".
    static QString kindWord(kelvast::TripKind kind);
    /// The kind the adventure has now: the user's choice, else its own.
    static kelvast::TripKind currentKind(const LibraryReadingsModel& library, const kelvast::Trip& trip);
    /// Chooses a kind: its own kind removes the user's choice.
    static void choose(TripArrangingModel& arranging, const kelvast::Trip& trip, kelvast::TripKind kind);
    /// The adventure's folder on disk; none without a library folder.
    static std::optional<QString> folderOnDisk(const LibraryReadingsModel& library, const kelvast::Trip& trip);
    /// Shows the adventure's folder in the file manager; nothing without a
    /// library folder. The folder is handed over unchecked.
    static void reveal(const LibraryReadingsModel& library, const kelvast::Trip& trip);
};

} // namespace quorvel
