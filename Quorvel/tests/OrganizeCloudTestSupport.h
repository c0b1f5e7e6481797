#pragma once

// Test doubles of the OneDrive order tests: a library that is open at a
// folder, a protection controller whose compare results the test sets, a
// OneDrive whose state, folder, quota and move queue the test sets, and a
// check that counts its calls and can be held back.

#include "AppTestSupport.h"
#include "KelvastCloud/OneDriveService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"
#include "Quorvel/Protection/Protection.h"

#include <QMutex>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace quorvel::testing::organizecloud {

class CloudOrderLibrary : public LibraryStore {
public:
    void open(const QString& folder) { setFolder(folder); }
    void refresh() override {}
    void recheckAccess() override {}
};

class CloudOrderProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setCompare;
    using Protection::setDrive;
    using Protection::setLastChecked;
    using Protection::setLibraryInventory;
    using Protection::setPlannedLibrary;
    void startCompare() override { ++compares; }
    int compares = 0;
};

class CloudOrderDrive : public kelvast::OneDriveService {
public:
    using OneDriveService::setQuota;
    using OneDriveService::setRelocations;
    using OneDriveService::setState;
    void choose(const std::optional<QString>& folder)
    {
        m_chosenFolder = folder;
        emit chosenFolderChanged();
    }
    void runRelocations(std::function<void()> done = {}) override
    {
        ++retries;
        if (done)
            done();
    }
    int retries = 0;
};

/// A check the test counts and, while `held`, holds back until released.
struct HeldCheck {
    std::atomic<int> calls{0};
    QSemaphore gate;
    std::atomic<bool> held{false};
    /// The mirror folder the last check was given.
    QString lastMirror;
    QMutex lastMutex;
    /// What the check answers; `mirror` is taken from its inputs.
    OrganizeCloudModel::Summary answer;

    OrganizeCloudModel::Check function()
    {
        return [this](const OrganizeCloudModel::CheckInputs& inputs) {
            ++calls;
            if (held)
                gate.acquire();
            {
                const QMutexLocker lock(&lastMutex);
                lastMirror = inputs.mirror;
            }
            OrganizeCloudModel::Summary summary = answer;
            summary.mirror = inputs.mirror;
            return summary;
        };
    }
};

inline kelvast::RelativePath cloudOrderPath(const char* text)
{
    return *kelvast::RelativePath::make(QString::fromUtf8(text));
}

/// A library, a controller and a OneDrive with everything the key needs:
/// connected, plans of the open library, a compare date and a listing.
class CloudOrderTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        library.open(QStringLiteral("/home/anna/Bilder/Bibliothek"));
        protection = std::make_unique<CloudOrderProtection>(library, drive);
        model = std::make_unique<OrganizeCloudModel>(*protection, drive);
        model->check = check.function();
        model->now = [this] {
            ++clockReads;
            return now;
        };
    }
    void TearDown() override
    {
        check.held = false;
        check.gate.release(100);
        // A check still on its way ends before the fixture it counts in goes.
        kelvast::testing::waitForPools();
        model.reset();
        protection.reset();
        QCoreApplication::processEvents();
        AppCoreTest::TearDown();
    }
    void ready()
    {
        drive.setState(kelvast::OneDriveService::State::connected);
        protection->setPlannedLibrary(library.folder());
        kelvast::Listing listing;
        listing.insert(cloudOrderPath("2024/Alpen/a.jpg"), kelvast::Fingerprint(10, QStringLiteral("aa")));
        protection->setLibraryInventory(listing);
        kelvast::RemoteInventory remote;
        remote.inventory = listing;
        protection->setDrive(remote);
        protection->setLastChecked(checkedAt);
    }
    template <typename T> T await(QFuture<T> future)
    {
        EXPECT_TRUE(waitFor([&future] { return future.isFinished(); }));
        EXPECT_FALSE(future.isCanceled());
        return future.resultCount() > 0 ? future.result() : T{};
    }

    CloudOrderLibrary library;
    CloudOrderDrive drive;
    std::unique_ptr<CloudOrderProtection> protection;
    std::unique_ptr<OrganizeCloudModel> model;
    HeldCheck check;
    const QDateTime checkedAt = QDateTime(QDate(2026, 3, 14), QTime(20, 15), QTimeZone::utc());
    const QDateTime now = QDateTime(QDate(2026, 3, 15), QTime(7, 30), QTimeZone::utc());
    int clockReads = 0;
};

} // namespace quorvel::testing::organizecloud
