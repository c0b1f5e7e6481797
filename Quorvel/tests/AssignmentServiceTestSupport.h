#pragma once

// The assignment service over temporary stores: team projects with their own
// store each, a service whose team service and export folder the test sets,
// and a fixture with a library folder.

#include "Quorvel/Assignments/AssignmentService.h"

#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/Team/TeamUpload.h"
#include "Quorvel/tests/AppTestSupport.h"

#include "KelvastCloud/OneDriveNames.h"
#include "KelvastCloud/OneDriveService.h"
#include "KelvastCloud/TeamUIError.h"
#include "KelvastCloud/tests/support/GraphClientFixture.h"
#include "Quorvel/Team/TeamService.h"
#include "library/TripCatalog.h"
#include "tasks/LocalMetadataStore.h"
#include "team/TeamProjectState.h"
#include "team/TeamRepository.h"

#include "core/PosixError.h"
#include "core/QuickXorHash.h"

#include <QDir>
#include <QFile>
#include <QPromise>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <list>

namespace quorvel::testing {

namespace detail_assignmentservicetest {

using kelvast::testing::waitFor;

using kelvast::tasks::Assignment;
using kelvast::tasks::AssignmentRepository;
using kelvast::tasks::LocalMetadataStore;
using kelvast::tasks::ShotRequest;
using kelvast::team::TeamConnection;
using kelvast::team::TeamMember;

inline const QDateTime serviceTestStart = QDateTime::fromSecsSinceEpoch(1'780'000'000, Qt::UTC);

inline Assignment serviceTestAssignment(const QString& title, int minute, const QString& folder = {})
{
    Assignment made;
    made.id = QUuid::createUuid();
    made.title = title;
    made.folder = folder;
    made.created = serviceTestStart.addSecs(60 * minute);
    return made;
}

inline ShotRequest serviceTestShot(const QString& text, int minute)
{
    ShotRequest made;
    made.id = QUuid::createUuid();
    made.text = text;
    made.requestedBy = QStringLiteral("ich");
    made.created = serviceTestStart.addSecs(60 * minute);
    return made;
}

/// A local store that can be made unreadable as a whole, counts its calls
/// and lets a test act between a change's read and its write.
class BreakableStore : public kelvast::team::TeamMetadataStore {
public:
    explicit BreakableStore(const QString& root) : m_local(root) {}
    std::optional<kelvast::team::VersionedData> read(const QString& path, std::stop_token stop) const override
    {
        ++reads;
        return m_local.read(path, stop);
    }
    QString write(const QByteArray& data, const QString& path, const std::optional<QString>& ifMatch,
                  std::stop_token stop) const override
    {
        ++writes;
        if (beforeWrite)
            beforeWrite(m_local, path);
        return m_local.write(data, path, ifMatch, stop);
    }
    /// Runs on the pool thread before each write, with the store beneath;
    /// may throw to fail the write. Set it before the operation starts.
    std::function<void(const LocalMetadataStore& local, const QString& path)> beforeWrite;
    mutable std::atomic<int> reads = 0;
    mutable std::atomic<int> writes = 0;
    QStringList fileNames(const QString& folder, std::stop_token stop) const override
    {
        if (broken)
            throw kelvast::PosixError(EIO);
        QStringList names = m_local.fileNames(folder, stop);
        if (beforeListing)
            beforeListing();
        return names;
    }
    std::atomic<bool> broken = false;
    /// Runs on the pool thread after each listing was read (it may wait).
    std::function<void()> beforeListing;

private:
    LocalMetadataStore m_local;
};

/// One connected project with its own store in a temporary folder.
struct ServiceTestProject {
    TeamConnection connection;
    std::shared_ptr<BreakableStore> store;
    std::shared_ptr<kelvast::team::TeamProjectState> state = std::make_shared<kelvast::team::TeamProjectState>();
    std::optional<QString> myEmail;
};

/// Team connections, repositories and drive clients as the test sets them.
class ServiceTestTeam : public TeamService {
public:
    explicit ServiceTestTeam(kelvast::OneDriveService& oneDrive) : TeamService(oneDrive) {}

    ServiceTestProject& add(const QString& name, const QString& storeRoot)
    {
        ServiceTestProject project;
        project.connection.id = QUuid::createUuid();
        project.connection.accountID = QStringLiteral("konto-1");
        project.connection.drive = kelvast::DriveLocation::drive(QStringLiteral("drive-1"));
        project.connection.root = QStringLiteral("Team/") + name;
        project.connection.projectName = name;
        project.store = std::make_shared<BreakableStore>(storeRoot);
        projects.push_back(project);
        QList<TeamConnection> listed = connections();
        listed.append(project.connection);
        setConnections(listed);
        return projects.back();
    }
    void drop(const TeamConnection& connection)
    {
        QList<TeamConnection> listed = connections();
        listed.removeAll(connection);
        setConnections(listed);
    }
    /// Connects a dropped project again.
    void bringBack(const TeamConnection& connection)
    {
        QList<TeamConnection> listed = connections();
        listed.append(connection);
        setConnections(listed);
    }
    std::shared_ptr<const kelvast::team::TeamRepository> repository(const TeamConnection& connection) const override
    {
        if (const ServiceTestProject* project = find(connection))
            return std::make_shared<kelvast::team::TeamRepository>(project->store,
                                                                   kelvast::team::ProjectLayout(connection.root));
        return nullptr;
    }
    std::shared_ptr<const kelvast::team::TeamProjectState> state(const TeamConnection& connection) const override
    {
        const ServiceTestProject* project = find(connection);
        return project ? project->state : nullptr;
    }
    std::optional<QString> myEmail(const TeamConnection& connection) const override
    {
        const ServiceTestProject* project = find(connection);
        return project ? project->myEmail : std::nullopt;
    }
    std::shared_ptr<const kelvast::OneDriveClient> oneDriveClient(const QString& accountID,
                                                                  const kelvast::DriveLocation& drive) const override
    {
        askedFor.append({accountID, drive});
        return client;
    }
    /// Records the connection; the project state is the test's own.
    QFuture<void> refresh(const TeamConnection& connection) override
    {
        refreshed.append(connection);
        QPromise<void> done;
        done.start();
        done.finish();
        return done.future();
    }

    /// A list, so references to earlier projects stay valid.
    std::list<ServiceTestProject> projects;
    std::shared_ptr<const kelvast::OneDriveClient> client;
    mutable QList<std::pair<QString, kelvast::DriveLocation>> askedFor;
    QList<TeamConnection> refreshed;

private:
    const ServiceTestProject* find(const TeamConnection& connection) const
    {
        for (const ServiceTestProject& project : projects)
            if (project.connection == connection && connections().contains(connection))
                return &project;
        return nullptr;
    }
};

/// The service over the test's team service; counts the reloads it starts.
class ServiceUnderTest : public AssignmentService {
public:
    quorvel::TeamService* teamService() const override { return team; }
    QFuture<void> reload(AssignmentScope scope) override
    {
        reloads.append(scope);
        return AssignmentService::reload(scope);
    }
    std::optional<QString> exportFolder() const override { return exports; }
    std::optional<AssignmentRepository> repository(const AssignmentScope& scope) const override
    {
        if (scope.isSolo() && soloStore)
            return AssignmentRepository::solo(soloStore);
        return AssignmentService::repository(scope);
    }
    std::optional<kelvast::Trip> libraryTrip(const QString& folder) const override
    {
        for (const kelvast::Trip& trip : trips)
            if (trip.folder == folder)
                return trip;
        return std::nullopt;
    }
    std::optional<kelvast::RatingMerge::Effective> effectiveRating(const QString& path) const override
    {
        const auto found = ratings.constFind(path);
        return found == ratings.cend() ? std::nullopt : std::optional(*found);
    }
    std::optional<QList<kelvast::PostPlan>> legacyPostPlans() const override { return legacy; }
    using AssignmentService::notifyChanges;
    quorvel::TeamService* team = nullptr;
    QList<AssignmentScope> reloads;
    std::optional<QString> exports;
    /// The adventures the library store knows.
    QList<kelvast::Trip> trips;
    /// Path text → rating in force.
    QHash<QString, kelvast::RatingMerge::Effective> ratings;
    /// The post plans of the workflow file; none stands for a model that is gone.
    std::optional<QList<kelvast::PostPlan>> legacy;
    /// Takes the place of the personal store when set.
    std::shared_ptr<BreakableStore> soloStore;
};

inline QStringList serviceTestTitles(const QList<AssignmentEntry>& entries)
{
    QStringList titles;
    for (const AssignmentEntry& entry : entries)
        titles.append(entry.assignment.title);
    return titles;
}

} // namespace detail_assignmentservicetest

using namespace detail_assignmentservicetest;
using kelvast::testing::waitFor;

class AssignmentServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.team = &team;
        library = dir.path() + QStringLiteral("/Bibliothek");
        QDir().mkpath(library);
    }

    /// A repository over the personal store of the test's library.
    AssignmentRepository soloRepository() const
    {
        return AssignmentRepository::solo(
            std::make_shared<LocalMetadataStore>(AssignmentService::soloRootFor(library)));
    }
    /// A repository over a team project's store.
    AssignmentRepository teamRepository(const ServiceTestProject& project) const
    {
        return AssignmentRepository::team(project.store, kelvast::team::ProjectLayout(project.connection.root));
    }
    static AssignmentScope scopeOf(const ServiceTestProject& project)
    {
        return AssignmentScope::team(project.connection.id);
    }
    /// Points the service at the library and waits for its first load.
    void openLibrary()
    {
        service.setLibrary(library);
        ASSERT_TRUE(
            kelvast::testing::waitFor([this] { return service.readScopes().contains(AssignmentScope::solo()); }));
    }

    QTemporaryDir dir;
    QString library;
    kelvast::OneDriveService oneDrive;
    ServiceTestTeam team{oneDrive};
    ServiceUnderTest service;
};

} // namespace quorvel::testing
