#pragma once

// The places a setup step proposes until its sheet takes one into use: a
// library folder, a backup folder on a disk. Plain values; the cards the
// library step shows are worked out here, so they can be checked without a
// window.

#include "library/SetupFlow.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quorvel {

struct PendingLibrary {
    /// The proposed library folder.
    QString url;
    /// The card's title.
    QString title;
    /// The card's second line.
    QString detail;

    bool operator==(const PendingLibrary&) const = default;

    /// A folder picked in the file manager: its name, and the drive it lies on.
    static PendingLibrary picked(const QString& folder);
};

struct PendingBackup {
    /// The proposed backup folder.
    QString url;
    /// The card's title and the disk's name in the permission texts.
    QString title;
    QString detail;
    /// The folder does not exist yet and is created when it is taken.
    bool createsFolder = false;

    PendingBackup() = default;
    PendingBackup(QString url, QString title, QString detail, bool createsFolder)
        : url(std::move(url)), title(std::move(title)), detail(std::move(detail)), createsFolder(createsFolder)
    {}
    /// The backup folder proposed on `drive` for the library folder
    /// `library`: "<library name> Backup" (or "Kelvast Backup") at the
    /// drive's top. It counts as existing only when a real folder stands
    /// there; a file, a link or anything else at that name leaves
    /// `createsFolder` set, so taking it into use fails instead of handing a
    /// file or a link on as the backup target.
    PendingBackup(const kelvast::SetupFlow::Drive& drive, const std::optional<QString>& library);

    bool operator==(const PendingBackup&) const = default;
};

namespace SetupChoices {

/// The display name of a drive: the computer's own disk reads "Dieser
/// Rechner", every other name stays.
QString driveDisplayName(const QString& folder);

/// The cards of the library step, in order and each folder once: the library
/// in use (its drive followed by " · jetzt"), then the folders found, then
/// the pending one.
QList<PendingLibrary> libraryCards(const std::optional<QString>& library, const QList<PendingLibrary>& found,
                                   const std::optional<PendingLibrary>& pending);

/// The candidates of one drive as the library step offers them.
QList<PendingLibrary> libraryChoices(const QString& volumeURL, const QString& volumeName,
                                     const QList<kelvast::SetupFlow::LibraryCandidate>& candidates);

/// "Exporte" in the user's pictures folder.
QString suggestedExportFolder();

/// Where the folder panels that look for a disk open.
QString removableMediaFolder();

/// The last component of a folder path (a trailing "/" aside).
QString folderName(const QString& path);

/// The folder with the one it lies in, as the cards name a proposed folder:
/// "Bilder › Exporte" for "/home/anna/Bilder/Exporte/".
QString folderTrail(const QString& path);

/// Two folder paths name the same folder (a trailing "/" aside).
bool sameFolder(const QString& a, const QString& b);

} // namespace SetupChoices

} // namespace quorvel
