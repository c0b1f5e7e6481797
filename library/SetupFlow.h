#pragma once

// What the setup sheets ask and propose: the question trails, the drives for
// the second copy, the folders on a drive that already look like a photo
// library sorted by years, the export folder and the OneDrive folders.

#include "core/Trail.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kelvast::SetupFlow {

struct Drive {
    QString name;
    QString path;
    std::optional<qint64> available;
    std::optional<qint64> total;
    bool isCard = false;

    bool operator==(const Drive&) const = default;
    const QString& id() const { return path; }
};

struct LibraryCandidate {
    QString path;
    int firstYear = 0; ///< the range of year folders, both ends included
    int lastYear = 0;

    bool operator==(const LibraryCandidate&) const = default;
    const QString& id() const { return path; }
    /// The last component of the path.
    QString title() const;
    /// "2023" or "2019–2024".
    QString detail() const;
};

/// Folder path relative to the drive root ("" for the root) → names of its
/// child folders.
using FolderTree = QHash<QString, QStringList>;

const QList<StepTrail::Step>& library();
const QList<StepTrail::Step>& firstRun();
const QList<StepTrail::Step>& team();
const QList<StepTrail::Step>& invite();
const QList<StepTrail::Step>& newTeam();
const QList<StepTrail::Step>& account();
QList<StepTrail::Step> firstRun(bool withTeam);

/// The drives that may take the second copy: no cards, not the drive of the
/// library, most free space first.
QList<Drive> backupDrives(const QList<Drive>& drives, const std::optional<QString>& libraryPath);
QString backupFolderName(const std::optional<QString>& library);

/// A year folder of a photo library on a drive: four decimal digits, 1990 to
/// 2100.
std::optional<int> candidateYear(const QString& name);
/// The names without hidden ones (leading "."), in the file browser's order.
QStringList visibleNames(const QStringList& names);
/// The folder at `path` when it directly holds year folders.
std::optional<LibraryCandidate> candidate(const FolderTree& tree, const QString& path);
QList<LibraryCandidate> libraryCandidates(const FolderTree& tree);
/// Lists the drive (three levels at most) and looks for candidates in it.
QList<LibraryCandidate> libraryCandidatesOnDrive(const QString& driveRoot);

/// The folder "Exporte" in the pictures folder, with a trailing "/".
QString suggestedExportFolder(const QString& pictures);
/// The user's pictures folder: the desktop's (`desktopPictures`, "~/Bilder"
/// on a German desktop) when it lies inside `home` and is not `home` itself,
/// else "<home>/Pictures".
QString picturesFolder(const QString& home, const QString& desktopPictures);
/// Where the desktop mounts the disks this user plugs in, for an open panel
/// to start at: "/run/media/<user>" or "/media/<user>", whichever is a
/// folder, else "/media", else `home`.
QString removableMediaFolder(const QString& user, const QString& home,
                             const std::function<bool(const QString&)>& isFolder);
/// Whether a real folder stands at `path` (the item itself, a link is no folder).
bool isRealFolder(const QString& path);
QStringList oneDriveFolders(const QString& mirror, const QStringList& existing);

} // namespace kelvast::SetupFlow
