#pragma once

// The three steps around a backup to a cloud or folder target: compare the
// target folder with the library (hashing what the provider's hashes need),
// plan the uploads of one side, and fold a finished run back into the
// remembered remote state and the content hash book. No state of its own.

#include "KelvastCloud/CloudDestination.h"
#include "KelvastCloud/CloudSyncRunner.h"
#include "KelvastCloud/ContentHashBook.h"
#include "KelvastCloud/ContentHashKind.h"
#include "KelvastCloud/RemoteInventory.h"
#include "core/Realm.h"
#include "sync/CloudRouting.h"
#include "sync/UnionPlanner.h"

#include <QString>

#include <functional>
#include <stop_token>

namespace kelvast::CloudTargetSync {

/// Lists `folder` at the destination (`progress` gets the running count of
/// listed files), hashes in path order the library files whose provider
/// hash could match a listed file and is still unknown, recording each one
/// whose content still equals its indexed fingerprint, and returns the
/// listing in library terms. `isCancelled` is asked before each file and
/// ends the hashing, not the comparison. Blocks; fails only when the
/// listing fails (its error passed on).
RemoteInventory compare(const CloudDestination& destination, const QString& folder, const Listing& library,
                        const QString& libraryRoot, ContentHashBook& book, const std::function<void(qint64)>& progress,
                        const std::function<bool()>& isCancelled, std::stop_token stop = {});

/// The uploads the routing sends to `realm`'s target; listed files without
/// a hash count as taken paths.
SyncPlan plan(const CloudRouting& routing, const Listing& library, Realm realm, const RemoteInventory& remote,
              const CloudRouting::Context& context);

/// Adds each finished upload's destination with its fingerprint to
/// `remote` (downloads change nothing) and records the reported provider
/// hashes in `book` (nothing for quickXor).
void apply(const CloudSyncReport& report, RemoteInventory& remote, ContentHashBook& book, ContentHashKind kind);

} // namespace kelvast::CloudTargetSync
