/*
 * Builds an `AppModel` on replacement services, so that tests can set library, team, organising,
 * assignment and protection state by hand. The fixture passes a `SidebarServices` to the model,
 * and its factories keep a raw pointer to the replacements before giving their ownership away.
 * Tests change state through those pointers and read the outcome from the model or from the
 * arrangement file on disk. A pointer is null until its factory has run and must not be used after
 * the object's owner is gone.
 */
#pragma once

// A central model over a real library store whose arrangement lives in the
// test's temporary support folder, with adventures, a team and a protection
// the tests set.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/SupportFile/SupportFile.h"
#include "Quorvel/tests/AppTestSupport.h"

#include <QFile>

namespace quorvel::testing {

// The using-declarations make the base's setters callable from a test, whatever access the base
// gives them.
class GroupLibrary : public LibraryStore {
public:
    using LibraryStore::LibraryStore;
    using LibraryStore::setFolder;
    using LibraryStore::setGeneration;
    using LibraryStore::setState;
    using LibraryStore::setTrips;
};

class SetTeam : public quorvel::TeamService {
public:
    using TeamService::TeamService;
    int pollingLoops = 0;

protected:
    // The base implementation is not called, so starting the team service in a test leaves a count
    // and no polling.
    void runPolling() override { ++pollingLoops; }
};

/// A watcher whose count a test sets; without one (below 0) the real
/// watcher's count, as its recorded checks leave it.
class SetOrganizeWatcher : public OrganizeWatcher {
public:
    // Zero is a count of its own: 0 reports no open steps, while -1 falls through to the base
    // class.
    int steps = -1;
    int openSteps() const override { return steps >= 0 ? steps : OrganizeWatcher::openSteps(); }
};

class SetAssignmentBoard : public AssignmentService {
public:
    /// Personal entries, or team entries of one project, with the summaries' values.
    void setAssignments(const QList<AssignmentSummary>& assignments)
    {
        // One id per call: team entries made together share a project, and the next call makes
        // another one.
        const QUuid project = QUuid::createUuid();
        QList<AssignmentEntry> made;
        for (const AssignmentSummary& summary : assignments) {
            AssignmentEntry entry{summary.team ? AssignmentScope::team(project) : AssignmentScope::solo(), {}};
            // Ids are new on each call, so a test that looks an entry up by id has to read it from
            // `entries()` afterwards.
            entry.assignment.id = QUuid::createUuid();
            entry.assignment.status = summary.status;
            entry.assignment.material = summary.material;
            entry.assignment.due = summary.due;
            entry.assignment.archived = summary.archived;
            entry.assignment.title = summary.title;
            entry.assignment.postAt = summary.postAt;
            made.append(entry);
        }
        setEntries(made);
    }
    // The reference is trimmed, the stored title is not; " island " finds "Island". Ids are
    // compared in lower case because `QUuid::toString` writes them so. With duplicate titles the
    // first entry wins.
    std::optional<AssignmentEntry> entryMatching(const QString& reference) const override
    {
        for (const AssignmentEntry& entry : entries())
            if (entry.assignment.title.compare(reference.trimmed(), Qt::CaseInsensitive) == 0
                || entry.assignment.id.toString(QUuid::WithoutBraces) == reference.trimmed().toLower())
                return entry;
        return std::nullopt;
    }
    void matchExports(const std::optional<QString>& adventure, std::function<void(int)> done) override
    {
        // Recorded before `done` runs, so the callback already sees its own request. The answer
        // comes synchronously, before this method returns.
        matchedAdventures << adventure;
        done(exportsFound);
    }
    int exportsFound = 0;
    QList<std::optional<QString>> matchedAdventures;
};

class SetProtection : public Protection {
public:
    using Protection::Protection;
    using Protection::setBackupFolder;
    using Protection::setCopies;
    using Protection::setPhase;
    QList<kelvast::Transfer> pending;
    int securingRuns = 0;
    // Drops both scopes and only counts, so a test can ask whether securing was started without
    // any transfer beginning.
    void startSecuring(const std::optional<kelvast::SyncScope>&, const std::optional<kelvast::SyncScope>&) override
    {
        ++securingRuns;
    }
};

class SidebarServices : public AppServices {
public:
    explicit SidebarServices(QString arrangementFile) : m_arrangementFile(std::move(arrangementFile)) {}
    GroupLibrary* library = nullptr;
    SetTeam* team = nullptr;
    SetOrganizeWatcher* organize = nullptr;
    SetAssignmentBoard* assignments = nullptr;
    SetProtection* protection = nullptr;

    std::unique_ptr<VolumeMonitor> makeVolumeMonitor() override { return std::make_unique<SetVolumesMonitor>(); }
    std::unique_ptr<LibraryStore> makeLibraryStore() override
    {
        LibraryStore::Environment environment = LibraryStore::Environment::standard();
        // Both changes come before the store is built, since it gets its environment in the
        // constructor. The listing returns an empty scan, so no folder on disk is read through it.
        environment.arrangementFile = m_arrangementFile;
        environment.list = [](const QString&, const std::optional<QString>&) {
            return kelvast::LibraryScanner::Scan{};
        };
        auto made = std::make_unique<GroupLibrary>(environment);
        // Taken while `made` still owns the store; after the return it is empty.
        library = made.get();
        return made;
    }
    std::unique_ptr<quorvel::TeamService> makeTeam(kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<SetTeam>(oneDrive);
        team = made.get();
        return made;
    }
    std::unique_ptr<OrganizeWatcher> makeOrganizeWatcher() override
    {
        auto made = std::make_unique<SetOrganizeWatcher>();
        organize = made.get();
        return made;
    }
    // The parameter `library` hides the member of the same name in this body.
    std::unique_ptr<Protection> makeProtection(LibraryStore& library, kelvast::OneDriveService& oneDrive) override
    {
        auto made = std::make_unique<SetProtection>(library, oneDrive);
        protection = made.get();
        return made;
    }
    std::unique_ptr<AssignmentService> makeAssignments() override
    {
        auto made = std::make_unique<SetAssignmentBoard>();
        assignments = made.get();
        return made;
    }

private:
    QString m_arrangementFile;
};

// `path` must be one that `RelativePath::make` accepts, because the result is dereferenced without
// a check.
inline kelvast::LibraryFile sidebarFile(const QString& path)
{
    return kelvast::LibraryFile{*kelvast::RelativePath::make(path), 10, std::nullopt};
}

/// An adventure with photos and videos named below its folder.
inline kelvast::Trip adventure(const QString& folder, const QString& title, const QStringList& photos = {},
                               const QStringList& videos = {})
{
    // Names are joined with one slash: folder "Island" and photo "a.jpg" give "Island/a.jpg", so
    // `folder` comes without a trailing slash.
    kelvast::Trip trip;
    trip.folder = folder;
    trip.title = title;
    for (const QString& photo : photos)
        trip.photos.append(sidebarFile(folder + QLatin1Char('/') + photo));
    for (const QString& video : videos)
        trip.videos.append(sidebarFile(folder + QLatin1Char('/') + video));
    return trip;
}

/// The model's toast as "symbol | text | undo" (the last part only when it
/// offers undo); empty without a toast.
inline QString toastLine(const AppModel& model)
{
    const std::optional<Toast>& shown = model.windowState().toast();
    if (!shown)
        return {};
    return shown->symbol + QStringLiteral(" | ") + shown->text
        + (shown->canUndo ? QStringLiteral(" | undo") : QString());
}

class SidebarModelTest : public AppCoreTest {
protected:
    void SetUp() override
    {
        AppCoreTest::SetUp();
        // The services come first because the model takes a plain pointer to them. Events queued
        // during construction are delivered before the test body starts.
        services = std::make_unique<SidebarServices>(arrangementFile());
        model = std::make_unique<AppModel>(services.get());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // Reverse order of `SetUp`: the model goes while the services it points to still exist.
        model.reset();
        services.reset();
        AppCoreTest::TearDown();
    }
    QString arrangementFile() const { return tempPath(QStringLiteral("support/arrangement.json")); }
    /// The arrangement as the file on disk holds it.
    /// The arrangement file once what the store handed to the writer is written.
    kelvast::TripArrangement stored() const
    {
        // Without this wait the read could meet the file as it was before the latest change.
        SupportFile::waitForWrites();
        QFile file(arrangementFile());
        // A file that cannot be opened, such as one not written yet, gives a default arrangement
        // and no test failure.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return kelvast::TripArrangement::decode(file.readAll());
    }
    void setTrips(const QList<kelvast::Trip>& trips)
    {
        services->library->setFolder(tempPath(QStringLiteral("Bibliothek")));
        services->library->setTrips(trips);
        QCoreApplication::processEvents();
    }

    // Declared before `model`, so that plain member destruction also removes the model first.
    std::unique_ptr<SidebarServices> services;
    std::unique_ptr<AppModel> model;
};

} // namespace quorvel::testing
