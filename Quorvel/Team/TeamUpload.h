#pragma once

// Uploading a finished file into a team project's folder for edited files
// (the team service's upload of an edited file for a team post uses it).
//
// The file's name is checked against the drive's name rules before anything
// is sent; the file is fingerprinted off the GUI thread, the folder is made
// when missing, and the upload never replaces a file of that name (the
// drive client refuses it) and is verified against the fingerprint.

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace kelvast {
class OneDriveClient;
}

namespace quorvel {

/// Uploads `file` into the drive folder `folder` (a "/"-separated path
/// below the drive's root). The future carries none on success, else the
/// sentence for the user: the name rule's reason, or "„name“ nicht
/// hochgeladen: " and the reason. A failure to make the folder is ignored:
/// the upload says whether the file arrived. Continues on `context`.
QFuture<std::optional<QString>> uploadFinishedFile(QObject* context,
                                                   std::shared_ptr<const kelvast::OneDriveClient> drive, QString file,
                                                   QString folder);

} // namespace quorvel
