#pragma once

// Uploading a finished file into a team project's folder for edited files,
// and the team service's upload of an edited file for a team post.
//
// The file's name is checked against the drive's name rules before anything
// is sent; the file is fingerprinted off the GUI thread, the folder is made
// when missing, and the upload never replaces a file of that name (the
// drive client refuses it) and is verified against the fingerprint.

#include "KelvastCloud/TeamService.h"
#include "team/TeamPost.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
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
QFuture<std::optional<QString>> uploadFinishedFile(QObject* context, std::shared_ptr<const kelvast::OneDriveClient> drive,
                                                   QString file, QString folder);

/// What the upload of an edited file needs of the team service.
struct TeamUploadAccess {
    /// The drive client of an account's drive; null when the account is not
    /// signed in.
    std::function<std::shared_ptr<const kelvast::OneDriveClient>(const QString& accountID, const QString& drive)>
        driveClient;
    /// Sets the team service's status line.
    std::function<void(const std::optional<QString>&)> setMessage;
    /// Reads one connection's project again.
    std::function<QFuture<void>(const kelvast::TeamConnection&)> refresh;
};

/// The upload of an edited file for a team post into the post's folder for
/// edited files; every outcome goes to the team service's message, and a
/// successful upload is followed by a refresh of the connection. Never
/// fails; continues on `context` (the team service).
QFuture<void> uploadEdited(QObject* context, TeamUploadAccess service, QString file, kelvast::team::TeamPost post,
                           kelvast::TeamConnection connection);

} // namespace quorvel
