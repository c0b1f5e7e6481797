#pragma once

// Whether the library's mirror folder in OneDrive has the library's order,
// and what stands between the two: uploads still to make (by folder),
// library files whose content lies at another place in the mirror, folders
// of an older order, groups of files that exist only in OneDrive, the
// OneDrive moves that would bring the mirror into order, moves still
// running, and whether the uploads fit into the drive. A pure computation
// over listings fetched before: no clock, no I/O, nothing thrown; safe on
// any thread.
//
// Paths are relative: library paths to the library root, mirror paths to
// the mirror folder, so a library path names the same place in the mirror.
// Two paths are the same when their identities (case-folded, composed) are
// equal. Paths with a component beginning with "." in the mirror count
// nowhere.

#include "KelvastCloud/CloudRelocation.h"
#include "KelvastCloud/OneDriveClient.h"
#include "KelvastCloud/RemoteInventory.h"
#include "library/OrganizeCloudOnly.h"
#include "sync/UnionPlanner.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kelvast::OrganizeCloudCheck {

/// One upload folder: the first two folders of the destinations (three
/// below "projekte"); "" for files directly in the mirror folder.
struct Folder {
    QString path;
    qint64 files = 0;
    qint64 bytes = 0;
    bool operator==(const Folder&) const = default;
};

/// A mirror folder of an older order (one the library does not have).
struct OldFolder {
    /// Its mirror path.
    QString path;
    /// All files below it, hashed or not.
    qint64 files = 0;
    /// The sizes of its hashed files.
    qint64 bytes = 0;
    /// How many of its hashed files have content the library holds too.
    qint64 inLibrary = 0;
    bool operator==(const OldFolder&) const = default;
};

/// A group of files that exist only in OneDrive.
struct CloudOnly {
    struct State {
        enum class Kind {
            /// The group lies at its place already.
            placed,
            /// The group can move to its place inside OneDrive.
            moves,
            /// Moving is blocked: `taken` target paths are in use.
            occupied,
            /// No place, or one that contains or lies inside the group.
            unplaced,
        };
        Kind kind = Kind::unplaced;
        /// For `occupied`: how many target paths are taken.
        qint64 taken = 0;

        static State placed() { return {Kind::placed, 0}; }
        static State moves() { return {Kind::moves, 0}; }
        static State occupied(qint64 taken) { return {Kind::occupied, taken}; }
        static State unplaced() { return {Kind::unplaced, 0}; }
        bool operator==(const State&) const = default;
    };

    /// The group's folder in the mirror.
    QString path;
    /// The library folder where the group belongs; absent without one.
    std::optional<QString> place;
    qint64 files = 0;
    /// Files without a content hash count 0.
    qint64 bytes = 0;
    State state;
    /// The library has `place` as a folder holding files other than the note.
    bool inLibrary = false;
    /// The library's `place` holds the note file.
    bool hasNote = false;

    /// The German status sentence (without the group's path).
    QString status() const;
    /// Placed or movable, and the library folder has neither files nor a note.
    bool needsNote() const;

    bool operator==(const CloudOnly&) const = default;
};

/// What to do first, in the order the verdict is reached.
struct Readiness {
    enum class Kind {
        /// Relocation moves still open: `value` of them.
        waitsForMoves,
        /// The listing predates a finished relocation.
        outdated,
        /// `value` bytes are missing in OneDrive for the uploads.
        noSpace,
        /// `value` proposed moves to run before uploading.
        movesFirst,
        /// Old folders or misplaced files remain.
        leftovers,
        /// Same order; uploads go to the right place.
        ready,
    };
    Kind kind = Kind::ready;
    qint64 value = 0;
    bool operator==(const Readiness&) const = default;
};

struct Summary {
    /// The mirror folder's path in the drive, as passed to the check.
    QString mirror;
    /// Planned uploads by upload folder, largest first.
    QList<Folder> uploads;
    qint64 uploadFiles = 0;
    qint64 uploadBytes = 0;
    /// Planned uploads whose destination a pending relocation holds back.
    qint64 heldBack = 0;
    /// Ascending by path.
    QList<OldFolder> oldFolders;
    /// Library files whose content lies elsewhere in the mirror: the planned
    /// file moves plus `blocked`.
    qint64 misplaced = 0;
    /// Of those, files whose place in the mirror is taken and whose content
    /// gets no file move.
    qint64 blocked = 0;
    /// Library files whose content is in the drive only outside the mirror.
    qint64 elsewhere = 0;
    qint64 elsewhereBytes = 0;
    /// Mirror files without a content hash.
    qint64 unchecked = 0;
    /// The drive listing's unreadable folders, as listed.
    QStringList skippedFolders;
    QList<CloudOnly> cloudOnly;
    /// Proposed moves, relative to the mirror folder.
    QList<CloudRelocation::Move> moves;
    /// Moves of relocation jobs without a report.
    qint64 pendingMoves = 0;
    /// The problem of the first unfinished relocation job that has one.
    std::optional<QString> relocationProblem;
    /// A relocation finished at or after the listing was taken.
    bool isOutdated = false;
    /// Free bytes of the drive; absent without a quota.
    std::optional<qint64> free;
    /// Bytes in the drive's recycle bin; 0 without a quota.
    qint64 trash = 0;

    /// Whether the uploads fit; absent without a quota.
    std::optional<bool> fits() const;
    /// The uploads do not fit, but would after emptying the recycle bin.
    bool trashHelps() const;
    bool isSameStructure() const;
    qint64 openSteps() const;
    Readiness readiness() const;
    /// The one-line German verdict.
    QString preflight() const;
    /// The notes to write for the cloud-only groups that need one, places of
    /// one identity merged; none when the summary is outdated.
    QList<OrganizeCloudOnly::Note> notes() const;

    bool operator==(const Summary&) const = default;
};

/// The check. `plan` is an upload plan made elsewhere; without one the
/// check plans the union of the library and the mirror, leaving out content
/// that lies anywhere in the drive. `listedAt` is when the drive was listed.
Summary check(const Listing& library, const RemoteInventory& drive, const QString& mirror,
              const std::optional<SyncPlan>& plan, const CloudRelocationQueue& relocations,
              const std::optional<DriveQuota>& quota, const std::optional<QDateTime>& listedAt);

/// The groups of mirror files whose content the library lacks (and whose
/// path it has no file at), ascending by path, and the OneDrive moves that
/// bring the movable ones to their places. `mirror` and `unhashed` have no
/// hidden paths.
std::pair<QList<CloudOnly>, QList<CloudRelocation::Move>> cloudOnlyGroups(const Listing& library, const Listing& mirror,
                                                                          const QList<RelativePath>& unhashed);

/// The upload folder of a destination: its first two folders, three when
/// the first is "projekte"; "" for a file directly in the mirror folder.
QString uploadFolder(const QString& destination);

/// Whether a component of the path begins with ".".
bool isHidden(const QString& path);

} // namespace kelvast::OrganizeCloudCheck
