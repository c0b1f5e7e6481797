#pragma once

// The organize road's surface for the organize page: it reads the library,
// the backup and OneDrive, the mounted volumes, the organize history and
// the automatic check for the page's values, hands the page the organize
// stores its parts follow and shows the page's toasts. Made and
// owned by the central model after the stores it reads, and gone before
// them; bound to the GUI thread.

#include "Quorvel/OrganizeRun/OrganizePageModel.h"

#include <QObject>

namespace kelvast {
class OneDriveService;
} // namespace kelvast

namespace quorvel {

class LibraryStore;
class OrganizeFollowUp;
class OrganizeHistoryStore;
class OrganizeWatcher;
class Protection;
class ToastState;

class OrganizeRoad : public QObject, public OrganizePageModel {
    Q_OBJECT
public:
    /// What the road reads and hands on; each outlives the road.
    struct Parts {
        OrganizeWatcher& watcher;
        OrganizeHistoryStore& history;
        OrganizeCleanupLog& cleanupLog;
        OrganizeFollowUp& followUp;
        OrganizeCloudModel& cloud;
        VolumeMonitor& monitor;
        LibraryStore& library;
        Protection& protection;
        kelvast::OneDriveService& oneDrive;
        ToastState& toast;
    };

    explicit OrganizeRoad(Parts parts, QObject* parent = nullptr);

    QObject* organizePageObject() override { return this; }
    OrganizeReadings organizeReadings() const override;
    void connectLibraryFolderChanges(QObject* context, std::function<void()> changed) override;
    std::shared_ptr<OrganizeRunModel> newCleanupRun() override;
    void followRelocation(const kelvast::OrganizeRelocation& relocation) override;
    OrganizeCloudCommands organizeCloud() override;
    void recordCleanup(const kelvast::OrganizeCleanup::Outcome& run, int score) override;

    QObject* organizeFactsObject() override { return this; }
    QList<MountedVolume> mountedVolumes() const override;
    kelvast::OrganizeHistory organizeHistory() const override;
    QList<kelvast::OrganizeHistory::News> organizeNews() const override;
    bool isChecking() const override;
    void recordCheck(const kelvast::OrganizeScanner::Survey& survey, kelvast::OrganizeTemplate::ID templateId) override;
    std::optional<kelvast::OrganizeCleanup::Outcome> lastCleanup() const override;
    QFuture<std::optional<QString>> undoCleanup(const kelvast::OrganizeCleanup::Outcome& outcome,
                                                const OrganizeCleanupLog::Access& access,
                                                const std::optional<QString>& library) override;
    void connectOrganizeChanges(QObject* context, std::function<void(OrganizeChange)> changed) override;
    void showToast(const QString& text, const QString& symbol) override;
    FolderAccess::Answer requestReadableFolder(const QString& folder, const QString& message) override;
    FolderAccess::Answer requestWritableFolder(const QString& folder, const QString& message) override;

private:
    Parts m_parts;
};

} // namespace quorvel
