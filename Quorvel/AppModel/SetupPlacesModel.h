#pragma once

// What the setup steps and sheets of the places read and do: the disks that
// may take the backup, the search for existing libraries, the backup folder
// in use and the check of another, taking a backup or an export folder into
// use, keeping the grant of a picked folder, taking a library folder into
// use, comparing the copies, and the changes of the mounted volumes and of
// the backup folder. The setup's places implement it over
// the volumes, the library, the protection and the workflow.

#include "Quorvel/AppModel/SetupChoices.h"
#include "library/SetupFlow.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class SetupPlacesModel {
public:
    /// The mounted drives that may take the second copy of the library at
    /// `library`: no cards, not the library's drive, most free space first.
    virtual QList<kelvast::SetupFlow::Drive> backupDrives(const std::optional<QString>& library) const = 0;
    /// Looks for folders that already hold a photo library on the disks
    /// mounted now, off the GUI thread.
    virtual QFuture<QList<PendingLibrary>> findLibraryFolders() const = 0;
    /// Takes the proposed folder into use as the backup folder; nothing when
    /// that worked, else the German sentence why not.
    virtual std::optional<QString> useAsBackup(const PendingBackup& pending) = 0;
    /// Takes the folder into use as the export folder; nothing when that
    /// worked, else the German sentence why not.
    virtual std::optional<QString> useExportFolder(const QString& folder) = 0;
    /// Keeps the read-write grant of a folder the user picked in the open
    /// panel, under the default key (confined runs).
    virtual void rememberFolderGrant(const QString& folder) = 0;
    /// Calls `changed` whenever the mounted volumes changed while `context` lives.
    virtual void connectMonitorChanges(QObject* context, std::function<void()> changed) = 0;
    /// Whether no library folder is chosen yet.
    virtual bool hasNoLibraryFolder() const = 0;
    /// Takes the folder into use as the library: the library scans it and
    /// keeps it as the library folder.
    virtual void chooseLibrary(const QString& folder) = 0;
    /// The backup folder in use, when one is set.
    virtual std::optional<QString> backupFolder() const = 0;
    /// Calls `changed` on each change of the backup folder while `context` lives.
    virtual void connectBackupChanges(QObject* context, std::function<void()> changed) = 0;
    /// Nothing when the folder may take the backup, else the German
    /// sentence why not.
    virtual std::optional<QString> checkBackupFolder(const QString& folder) const = 0;
    /// Compares the library with its copies again.
    virtual void compareCopies() = 0;

protected:
    ~SetupPlacesModel() = default;
};

} // namespace quorvel
