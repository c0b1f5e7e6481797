#pragma once

// Matching a provider's listing to the library through the content hash
// book: which local files still need their provider hash, hashing them into
// the book, and the remote inventory keyed by library fingerprints, so the
// upload planning works alike for every provider.

#include "KelvastCloud/CloudRecords.h"
#include "KelvastCloud/ContentHashBook.h"
#include "KelvastCloud/ContentHashKind.h"
#include "KelvastCloud/RemoteInventory.h"
#include "sync/UnionPlanner.h"

#include <QString>

#include <functional>

namespace kelvast::CloudContentMatcher {

/// The library files to hash for `kind`: those whose size some hashed
/// remote file has and whose hash the book lacks, each content once
/// (through its first path in path order). Nothing for quickXor.
Listing needsHashing(const CloudListing& listing, ContentHashKind kind, const Listing& library,
                     const ContentHashBook& book);

/// Hashes the files of `entries` (paths below `root`) in path order and
/// records each hash whose file still has its fingerprint. Unreadable or
/// changed files are passed over. `progress` gets the running number after
/// each file; `isCancelled` is asked before each one. Never throws.
void fill(const Listing& entries, const QString& root, ContentHashKind kind, ContentHashBook& book,
          const std::function<void(int)>& progress, const std::function<bool()>& isCancelled);

/// The listing in library terms: a remote file whose hash the book knows
/// for a library content gets that fingerprint; an unknown one a digest of
/// the kind's name and its hash that equals no library digest; files
/// without a hash go to `withoutHash`.
RemoteInventory remoteInventory(const CloudListing& listing, ContentHashKind kind, const Listing& library,
                                const ContentHashBook& book);

/// Every remote path that is taken: the inventory, plus each file without
/// a hash under a marker fingerprint (size 1).
Listing occupied(const RemoteInventory& inventory);

} // namespace kelvast::CloudContentMatcher
