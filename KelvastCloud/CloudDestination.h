#pragma once

// Every place that recordings are backed up to outside the library (OneDrive,
// Google Drive, Dropbox, Box, a local or mounted folder) is reached through
// this interface.
//
// What callers rely on from every implementation:
// - Paths are "/"-separated texts relative to the target's root. They are
//   split with CloudPath::segments, so a "." or ".." segment fails with
//   CloudServiceError::unsafePath before anything is touched.
// - `nameProblem` first applies CloudPath::basicProblem with `placeName()`,
//   then the provider's own naming rules.
// - `listing` lists every file below the folder, in all levels, by its path
//   relative to that folder, and reports the running number of files found.
//   A subfolder the provider refuses with 403 or 404 is recorded in
//   `skippedFolders` and the listing goes on; any other failure ends it. A
//   file without a provider hash is listed without one.
// - `ensureFolder` creates the folder and every missing parent; existing
//   folders count as success.
// - `uploadFile` never replaces anything: an item already at the remote path
//   fails with CloudTransferError::remoteExists and stays untouched (a
//   folder target first accepts an identical file as already stored). The
//   local file is checked against `expected` (size before the first byte,
//   content when the last byte has been read: localFileChanged otherwise).
//   Before each chunk `isCancelled` and the stop token are asked; either
//   ends the upload with CancelledError. The receipt carries the provider's
//   item identifier and its content hash of the stored file.
// - Unsuccessful answers become CloudServiceError::requestFailed, and a 401
//   that survives one token refresh becomes `unauthorized`.
//
// All operations except the two properties and `nameProblem` block; they are
// called off the GUI thread. The listing's progress callback may be called
// from any thread.

#include "KelvastCloud/CloudProvider.h"
#include "KelvastCloud/CloudRecords.h"
#include "core/QuickXorHash.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <stop_token>

namespace kelvast {

class CloudDestination {
public:
    virtual ~CloudDestination() = default;

    virtual CloudProvider provider() const = 0;
    /// The name of the place inside messages ("in " and the name): the
    /// provider's title, or the name stored with a folder target.
    virtual QString placeName() const = 0;

    /// Who is signed in.
    virtual CloudAccountInfo accountInfo(std::stop_token stop) const = 0;
    /// Every file below `folder`; `progress` gets the number found so far.
    virtual CloudListing listing(const QString& folder, const std::function<void(qint64)>& progress,
                                 std::stop_token stop) const = 0;
    /// Creates `folder` and every missing folder above it.
    virtual void ensureFolder(const QString& folder, std::stop_token stop) const = 0;
    /// Uploads the local file `localFile` to `remotePath` (its last segment
    /// is the file name). `progress` gets the bytes sent so far.
    virtual CloudUploadReceipt uploadFile(const QString& localFile, const QString& remotePath,
                                          const Fingerprint& expected, const std::function<void(qint64)>& progress,
                                          const std::function<bool()>& isCancelled, std::stop_token stop) const = 0;
    /// The web address at which the user can open the item or folder at
    /// `path` in the provider's web interface; absent when there is none.
    virtual std::optional<QUrl> link(const QString& path, std::stop_token stop) const = 0;
    /// A German message naming the first of the segments this target does
    /// not accept; absent when all are acceptable. Never fails.
    virtual std::optional<QString> nameProblem(const QStringList& segments) const = 0;
};

} // namespace kelvast
