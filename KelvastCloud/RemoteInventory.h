#pragma once

// A remote folder's contents in the terms the library is compared in: the
// fingerprint and item identifier of every file with a usable content hash,
// the files listed without one, and the folders that could not be read.

#include "core/QuickXorHash.h"
#include "core/RelativePath.h"
#include "sync/UnionPlanner.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kelvast {

struct RemoteInventory {
    /// Every file with a size and a valid QuickXorHash.
    Listing inventory;
    /// The provider's item identifier of each file in `inventory`.
    QHash<RelativePath, QString> itemIDs;
    /// Files listed without a size or without a valid hash; sorted ascending.
    QList<RelativePath> withoutHash;
    /// Folders whose content was unreadable, by their path; sorted ascending.
    QStringList skippedFolders;
    /// Files listed under a path that is no relative path at all (a ".."
    /// part, a leading "/"), as listed; kept apart so no caller joins them
    /// to a local folder, and so they can be named. Sorted ascending.
    QStringList unusablePaths;

    /// The part below `folder` (matched by whole components in any letter
    /// case), with paths relative to it; no skipped folders and no unusable
    /// paths.
    RemoteInventory within(const QString& folder) const;

    /// A large inventory is released on two threads.
    ~RemoteInventory();

    bool operator==(const RemoteInventory&) const = default;
};

} // namespace kelvast
