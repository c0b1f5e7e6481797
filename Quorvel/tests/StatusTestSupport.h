#pragma once

// Test doubles of the app-wide status tests: card sessions the test steers,
// a library, a spy protection and a OneDrive whose state the test sets,
// built into a central model by `StatusServices`.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/tests/AccessTestSupport.h"
#include "files/VolumeCheck.h"
#include "platform/Defaults.h"

namespace quorvel::testing::statustest {

class StatusCardSession : public CardSession {
public:
    using CardSession::CardSession;
    using CardSession::setImporting;
    void compared(qint64 generation)
    {
        stopComparison();
        setCheckedGeneration(generation);
    }
    void setProgress(const std::optional<kelvast::BatchProgress>& progress)
    {
        m_importProgress = progress;
        emit importProgressChanged();
    }
    /// `count` recordings missing in the library and none planned to be
    /// copied: whatever the session's own check of the card planned (it
    /// may have arrived while the card was mounted) is dropped.
    void setMissing(int count)
    {
        QList<kelvast::ImportCheckResult> results;
        for (int i = 0; i < count; ++i) {
            kelvast::CardItem item;
            item.path = *kelvast::RelativePath::make(QStringLiteral("DCIM/100/IMG_%1.JPG").arg(i));
            item.kind = kelvast::MediaKind::photo;
            item.size = 1000;
            results.append(kelvast::ImportCheckResult::missing(item));
        }
        setResults(results);
        if (!m_plan.steps.isEmpty()) {
            m_plan = {};
            emit planChanged();
        }
    }
};

/// A library whose folder, state and adventures the test sets; it never
/// scans (a scan of the empty test folder would drop the adventures).
class StatusLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFiles;
    using LibraryStore::setFolder;
    using LibraryStore::setNeedsAccess;
    using LibraryStore::setState;
    using LibraryStore::setTrips;
    void refresh() override { ++refreshes; }
    int refreshes = 0;
};

class StatusProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setPhase;
    int compares = 0;
    QList<std::pair<std::optional<kelvast::SyncScope>, std::optional<kelvast::SyncScope>>> securing;
    void startCompare() override { ++compares; }
    void startSecuring(const std::optional<kelvast::SyncScope>& backup,
                       const std::optional<kelvast::SyncScope>& cloud) override
    {
        securing.append({backup, cloud});
    }
    using Protection::setBackupContents;
    using Protection::setBackupFolder;
    using Protection::setCloudPlan;
    using Protection::setCompare;
    using Protection::setCopies;
    using Protection::setDrive;
    using Protection::setLastChecked;
    using Protection::setLibraryInventory;
    using Protection::setOneDriveContents;
    using Protection::setPlannedLibrary;
    using Protection::setRemaining;
    void waitForWiFi(bool waits) { setCloudWaitsForWiFi(waits); }
};

class StatusOneDrive : public kelvast::OneDriveService {
public:
    void setState(State state) { m_state = state; }
};

class StatusServices : public AppServices {
public:
    explicit StatusServices(QString arrangementFile) : m_arrangementFile(std::move(arrangementFile)) {}
    SetVolumesMonitor* monitor = nullptr;
    StatusOneDrive* oneDrive = nullptr;
    StatusLibrary* library = nullptr;
    StatusProtection* protection = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override
    {
        auto made = std::make_unique<SetVolumesMonitor>();
        monitor = made.get();
        return made;
    }
    std::unique_ptr<kelvast::OneDriveService> makeOneDrive() override
    {
        auto made = std::make_unique<StatusOneDrive>();
        oneDrive = made.get();
        return made;
    }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        environment.arrangementFile = m_arrangementFile;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<StatusLibrary>(environment);
        library = made.get();
        return made;
    }
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<StatusProtection>(store, oneDrive);
        protection = made.get();
        return made;
    }
    std::unique_ptr<CardSession> makeCardSession(const MountedVolume& volume, const kelvast::CameraCard& card,
                                                 LibraryStore& store) override
    {
        return std::make_unique<StatusCardSession>(volume, card, store);
    }

private:
    QString m_arrangementFile;
};

inline MountedVolume statusCard(const QString& name, const QString& url, std::optional<QString> uuid = std::nullopt)
{
    kelvast::CameraCard scanned;
    for (int i = 0; i < 3; ++i) {
        kelvast::CardItem item;
        item.path = *kelvast::RelativePath::make(QStringLiteral("DCIM/100/IMG_%1.JPG").arg(i));
        item.kind = kelvast::MediaKind::photo;
        item.size = 1000;
        scanned.items.append(item);
    }
    return MountedVolume{url, name, std::move(uuid), false, scanned, std::nullopt, std::nullopt};
}

inline MountedVolume lockedVolume(const QString& name, const QString& url, std::optional<QString> uuid = std::nullopt)
{
    return MountedVolume{url, name, std::move(uuid), true, std::nullopt, std::nullopt, std::nullopt};
}

/// A central model over `StatusServices`, with a scripted grant panel and
/// a count of the times it brought its window up.
class StatusModelTest : public AccessCoreTest {
protected:
    void SetUp() override
    {
        AccessCoreTest::SetUp();
        services = std::make_unique<StatusServices>(tempPath(QStringLiteral("support/arrangement.json")));
        model = std::make_unique<AppModel>(services.get());
        // The test's library and backup folders stand for two disks.
        services->protection->sameDisk = foldersAsDisks(tempPath(QString()));
        m_access.setPicker(m_panel.picker());
        model->grantRequests().setFolderAccess(&m_access);
        model->openMainWindow = [this] { ++windowOpened; };
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        model.reset();
        services.reset();
        AccessCoreTest::TearDown();
    }
    void mount(const QList<MountedVolume>& volumes)
    {
        services->monitor->setVolumes(volumes);
        emit services->monitor->scanApplied(volumes);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    StatusCardSession& session(int index)
    {
        return static_cast<StatusCardSession&>(*model->cardRoad().cardSessions().at(index));
    }
    void readyLibrary()
    {
        // Chosen on the disk it lies on, as a library in use is.
        const QString library = folder(QStringLiteral("Bibliothek"));
        recordLibraryDisk(library);
        services->library->setFolder(library);
        services->library->setState(LibraryStore::State::ready);
    }

    std::unique_ptr<StatusServices> services;
    std::unique_ptr<AppModel> model;
    FolderAccess m_access;
    ScriptedPanel m_panel;
    int windowOpened = 0;
};

/// The protection with a plan of its own and a backup disk that is there
/// when `available` says so.
class StatusProtectionWithPlan : public StatusProtection {
public:
    using Protection::setPlan;
    using StatusProtection::StatusProtection;
    bool isBackupAvailable() override
    {
        ++availabilityAsked;
        return available;
    }
    bool available = false;
    int availabilityAsked = 0;
};

class PlanServices : public StatusServices {
public:
    using StatusServices::StatusServices;
    StatusProtectionWithPlan* planned = nullptr;
    std::unique_ptr<Protection> makeProtection(LibraryStore& store, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<StatusProtectionWithPlan>(store, oneDrive);
        planned = made.get();
        protection = made.get();
        return made;
    }
};

} // namespace quorvel::testing::statustest
