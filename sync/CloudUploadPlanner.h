#pragma once

// A cloud drive is listed from its root while the library is mirrored into
// one folder of it. This narrows a drive listing to the mirror folder and
// plans the uploads that bring every library file into the mirror, sending
// only content that lies nowhere on the whole drive.

#include "sync/SyncScope.h"
#include "sync/UnionPlanner.h"

#include <QSet>
#include <QString>

#include <optional>

namespace kelvast {

/// The entries of `listing` that lie below `folder`, with paths relative to
/// it. The folder's pieces match in any letter case; the rest keeps its own.
/// An empty folder text (or "/") gives the listing unchanged. When two
/// entries narrow to one path (they differ only in the case of the folder
/// part), the one whose full path sorts first in plain text order is kept.
Listing within(const Listing& listing, const QString& folder);
/// A folder text as `below` takes it: its pieces, each in its default lower case.
QStringList loweredPieces(const QString& folder);
/// `path` relative to the folder given by its lowered pieces, when it lies
/// strictly below it; each of the folder's pieces matches in any letter case.
std::optional<RelativePath> below(const RelativePath& path, const QStringList& folder);

struct CloudUploadPlanner {
    /// Uploads from the library into the mirror folder of the drive, in
    /// ascending order of their library paths: missing files under their own
    /// path, taken paths under a conflict name. Content that lies anywhere on
    /// the drive is not uploaded; with `folders`, only uploads from below
    /// those library folders remain. Never a transfer from `remote`.
    static SyncPlan plan(const Listing& library, const Listing& drive, const QString& mirror,
                         const std::optional<QSet<QString>>& folders = std::nullopt);
};

} // namespace kelvast
