#pragma once
// Neutral placeholder until the protection controller is built: idle, no backup folder.
// Views observe it through its signals; the model answers its hooks.

#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/WorkCloudService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/NetworkMonitor/NetworkMonitor.h"

#include "core/QuickXorHash.h"
#include "sync/NightCheck.h"
#include "sync/NightLog.h"
#include "sync/UnionPlanner.h"
#include "sync/UploadPriority.h"

#include <QList>

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class CardSession;

/// How the OneDrive folder stands against the library's order.
struct OrganizeCloudSummary {
    qint64 moves = 0;
    bool operator==(const OrganizeCloudSummary&) const = default;
};

/// What the model computes for the upload order.
using UploadSignals = kelvast::UploadSignals;
using kelvast::SecuringValues;

/// Moves the older metered-network upload setting of `defaults` to its
/// current form (once; without the older key nothing happens).
inline void migrateMeteredUploads(kelvast::platform::Defaults& defaults)
{
    kelvast::meteredUploads::migrateStoredSetting(defaults);
}

class Protection : public QObject {
    Q_OBJECT
public:
    enum class Phase { idle, hashing, listing, copying };

    Protection(LibraryStore& library, kelvast::OneDriveService& oneDrive) : m_library(&library), m_oneDrive(&oneDrive) {}

    Phase phase() const { return m_phase; }
    std::optional<QString> backupFolder() const { return m_backupFolder; }
    bool isBackupAvailable() const { return m_backupAvailable; }
    /// Relative path to fingerprint of the hashed library files; none before hashing.
    const std::optional<kelvast::Listing>& libraryInventory() const { return m_libraryInventory; }
    /// The fingerprints found on the backup drive; none before a comparison.
    const std::optional<QSet<kelvast::Fingerprint>>& backupContents() const { return m_backupContents; }
    /// The fingerprints found in the personal OneDrive; none before a comparison.
    const std::optional<QSet<kelvast::Fingerprint>>& oneDriveContents() const { return m_oneDriveContents; }
    /// Copy count per library file over every place; none before the first comparison.
    const std::optional<QHash<kelvast::RelativePath, qint64>>& copies() const { return m_copies; }
    NetworkMonitor& network() { return m_network; }

    /// Recordings were secured (files, bytes); the model tells the notifier.
    std::function<void(int, int)> onSecured;
    std::function<UploadSignals()> uploadSignals;
    /// Whether a transfer of the personal OneDrive plan may run.
    std::function<bool(const kelvast::Transfer&)> cloudUploadFilter;
    /// Further inventories that count as copies.
    std::function<QList<kelvast::Listing>()> extraInventories;
    /// Secures to the work side and the further targets after the controller's
    /// own securing; `done` follows when both have finished.
    std::function<void(const SecuringValues&, std::function<void(double)> progress, std::function<void()> done)>
        secureWork;

    virtual void startCompare() {}
    virtual void restartIfLibraryChanged() {}
    void forgetOneDrive() { recountCopies(); }
    virtual void recountCopies() {}
    virtual void updateStatus() {}

signals:
    void phaseChanged();
    /// The backup folder or whether its drive is connected changed.
    void backupChanged();
    /// The fingerprints of the library files changed.
    void inventoryChanged();
    /// What the places hold or the copy counts changed.
    void copiesChanged();
    /// A comparison of the library with its places finished.
    void compared();

protected:
    // Each notifies only when the value really changes.
    void setPhase(Phase phase) { assign(m_phase, phase, &Protection::phaseChanged); }
    void setBackup(const std::optional<QString>& folder, bool available)
    {
        if (m_backupFolder == folder && m_backupAvailable == available)
            return;
        m_backupFolder = folder;
        m_backupAvailable = available;
        emit backupChanged();
    }
    void setLibraryInventory(const std::optional<kelvast::Listing>& inventory)
    {
        assign(m_libraryInventory, inventory, &Protection::inventoryChanged);
    }
    void setBackupContents(const std::optional<QSet<kelvast::Fingerprint>>& contents)
    {
        assign(m_backupContents, contents, &Protection::copiesChanged);
    }
    void setOneDriveContents(const std::optional<QSet<kelvast::Fingerprint>>& contents)
    {
        assign(m_oneDriveContents, contents, &Protection::copiesChanged);
    }
    void setCopies(const std::optional<QHash<kelvast::RelativePath, qint64>>& copies)
    {
        assign(m_copies, copies, &Protection::copiesChanged);
    }

    LibraryStore* m_library;
    kelvast::OneDriveService* m_oneDrive;
    Phase m_phase = Phase::idle;
    std::optional<QString> m_backupFolder;
    bool m_backupAvailable = false;
    std::optional<kelvast::Listing> m_libraryInventory;
    std::optional<QSet<kelvast::Fingerprint>> m_backupContents;
    std::optional<QSet<kelvast::Fingerprint>> m_oneDriveContents;
    std::optional<QHash<kelvast::RelativePath, qint64>> m_copies;
    NetworkMonitor m_network;

private:
    template <typename T>
    void assign(T& member, const T& value, void (Protection::*changed)())
    {
        if (member == value)
            return;
        member = value;
        emit(this->*changed)();
    }
};

/// The policy for uploads over a metered network, from "cloudMeteredUploads";
/// absent or unknown text waits.
kelvast::MeteredUploads meteredUploadSetting();

/// The night run over the protection controller.
class NightUploadService {
public:
    explicit NightUploadService(Protection& protection) : m_protection(&protection) {}

    std::function<QList<CardSession*>()> cards;
    std::function<std::optional<kelvast::NightCheck::Organize>()> organizeState;
    std::function<std::optional<OrganizeCloudSummary>()> cloudSummary;
    std::function<void()> moveInOneDrive;
    /// Recomputes the OneDrive order summary and hands it to `done`.
    std::function<void(std::function<void(std::optional<OrganizeCloudSummary>)> done)> refreshCloudSummary;
    std::function<bool(const QString&)> startOrganize;
    std::function<bool()> organizeRunning;
    std::function<std::optional<QString>()> organizeCurrent;
    std::function<void(const kelvast::NightLog&)> onFinished;

private:
    Protection* m_protection;
};

} // namespace quorvel
