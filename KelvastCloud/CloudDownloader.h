#pragma once

// A target that can bring a file back: the OneDrive client. The transfer
// run downloads through this interface, so it needs nothing else of the
// client.

#include "core/QuickXorHash.h"

#include <QString>

#include <stop_token>

namespace kelvast {

class CloudDownloader {
public:
    virtual ~CloudDownloader() = default;

    /// Downloads the item `itemID` to the local file `to` and proves it
    /// against `expected` before the file gets its name. Refuses a file that
    /// exists at `to` (VerifiedCopyError::destinationExists) and leaves it
    /// untouched; a mismatch throws CloudTransferError::downloadVerificationFailed
    /// and leaves nothing behind. Blocks; ends with CancelledError when
    /// `stop` is requested.
    virtual void download(const QString& itemID, const QString& to, const Fingerprint& expected,
                          std::stop_token stop) const = 0;
};

} // namespace kelvast
