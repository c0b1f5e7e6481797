#pragma once

// The places of the setup over the mounted volumes, the library, the
// protection and the workflow: the disks offered for the backup, the search
// for existing libraries and taking the backup and the export folder into
// use. The central model builds it and tells it when the volumes changed.

#include "Quorvel/AppModel/SetupPlacesModel.h"

#include <QObject>

#include <functional>

namespace quorvel {

class LibraryStore;
class Protection;
class VolumeMonitor;
class WorkflowStore;

class SetupPlaces : public QObject, public SetupPlacesModel {
    Q_OBJECT
public:
    /// What the places read and change; each outlives them.
    struct Links {
        VolumeMonitor& monitor;
        LibraryStore& library;
        Protection& protection;
        WorkflowStore& workflow;
        /// Calls `changed` in `context` after each new list of volumes the
        /// model has taken in.
        std::function<void(QObject* context, std::function<void()> changed)> followVolumes;
    };

    explicit SetupPlaces(Links links, QObject* parent = nullptr);

    QList<kelvast::SetupFlow::Drive> backupDrives(const std::optional<QString>& library) const override;
    /// The folders in the monitor's order of the disks, camera cards left out.
    QFuture<QList<PendingLibrary>> findLibraryFolders() const override;
    /// Checked, permitted, created when it is new, then handed to the protection.
    std::optional<QString> useAsBackup(const PendingBackup& pending) override;
    /// Permitted, created when nothing is there yet (the folders above it
    /// only inside the home folder), then stored.
    std::optional<QString> useExportFolder(const QString& folder) override;
    void rememberFolderGrant(const QString& folder) override;
    void connectMonitorChanges(QObject* context, std::function<void()> changed) override;
    bool hasNoLibraryFolder() const override;
    void chooseLibrary(const QString& folder) override;
    std::optional<QString> backupFolder() const override;
    void connectBackupChanges(QObject* context, std::function<void()> changed) override;
    std::optional<QString> checkBackupFolder(const QString& folder) const override;
    void compareCopies() override;

private:
    Links m_links;
};

} // namespace quorvel
