#pragma once

// The organize road's surface for the organize page: it reads the library,
// the backup and OneDrive for the page's values, hands the page the
// organize stores its parts follow and shows the page's toasts. Made and
// owned by the central model after the stores it reads, and gone before
// them; bound to the GUI thread.

#include "Quorvel/OrganizeRun/OrganizePageModel.h"

#include <QObject>

namespace kelvast {
class OneDriveService;
} // namespace kelvast

namespace quorvel {

class LibraryStore;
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
    OrganizeWatcher& organizeWatcher() override { return m_parts.watcher; }
    OrganizeHistoryStore& organizeHistory() override { return m_parts.history; }
    OrganizeCleanupLog& cleanupLog() override { return m_parts.cleanupLog; }
    OrganizeFollowUp& followUp() override { return m_parts.followUp; }
    OrganizeCloudModel& organizeCloud() override { return m_parts.cloud; }
    VolumeMonitor& monitor() override { return m_parts.monitor; }
    void showToast(const QString& text, const QString& symbol) override;
    FolderAccess::Answer requestReadableFolder(const QString& folder, const QString& message) override;
    FolderAccess::Answer requestWritableFolder(const QString& folder, const QString& message) override;

private:
    Parts m_parts;
};

} // namespace quorvel
