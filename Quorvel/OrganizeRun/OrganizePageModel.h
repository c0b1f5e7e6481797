#pragma once

// What the organize page and its flow read and call of the organize road:
// the library, backup and OneDrive facts they show and the organize facts
// (`OrganizeFactsModel`) as values, the toast, the folder requests,
// recording a cleanup run and making the wizard's run as commands, and the
// OneDrive order check the cloud card shows as values and commands
// (`OrganizeCloudCommands`). The road implements it; the page reaches the
// rest of the program only through this surface.

#include "Quorvel/FolderAccess/FolderAccess.h"
#include "Quorvel/OrganizeRun/OrganizeFactsModel.h"
#include "Quorvel/OrganizeStores/OrganizeCloudCommands.h"
#include "core/ModelPointer.h"
#include "library/OrganizeCleanup.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

class OrganizeRunModel;

/// What the organize page shows of the library, the backup and OneDrive.
struct OrganizeReadings {
    /// The library folder, when one is set.
    std::optional<QString> libraryFolder;
    /// The backup folder, when one is set, and whether it can be reached now.
    std::optional<QString> backupFolder;
    bool backupAvailable = false;
    /// OneDrive is connected.
    bool cloudConnected = false;
    /// The moves in OneDrive still open, and the problem of the first one
    /// waiting, when one is.
    int cloudOpenMoves = 0;
    std::optional<QString> cloudProblem;
};

class OrganizePageModel : public OrganizeFactsModel {
public:
    /// The road object: the context of work a view starts, held weakly.
    virtual QObject* organizePageObject() = 0;
    /// The library, backup and OneDrive facts now.
    virtual OrganizeReadings organizeReadings() const = 0;
    /// Calls `changed` on each change of the library folder while `context` lives.
    virtual void connectLibraryFolderChanges(QObject* context, std::function<void()> changed) = 0;

    /// A new run of the cleanup wizard; it keeps its protocol among the
    /// road's cleanup protocols.
    virtual std::shared_ptr<OrganizeRunModel> newCleanupRun() = 0;
    /// Carries the stored library paths of every store along a relocation.
    virtual void followRelocation(const kelvast::OrganizeRelocation& relocation) = 0;
    /// OneDrive's order check of the library folders.
    virtual OrganizeCloudCommands organizeCloud() = 0;
    /// Records a finished cleanup run with its start score in the history.
    virtual void recordCleanup(const kelvast::OrganizeCleanup::Outcome& run, int score) = 0;

    /// Replaces any toast with a new one, without undo.
    virtual void showToast(const QString& text, const QString& symbol) = 0;
    /// Asks for reading the folder with the open panel and keeps the grant.
    virtual FolderAccess::Answer requestReadableFolder(const QString& folder, const QString& message) = 0;
    /// Asks for reading and writing the folder (see
    /// `FolderAccess::requestWritableGrant`).
    virtual FolderAccess::Answer requestWritableFolder(const QString& folder, const QString& message) = 0;

protected:
    ~OrganizePageModel() = default;
};

/// The organize surface held so that it reads null once the road is gone.
using OrganizePagePointer = kelvast::ModelPointer<OrganizePageModel, &OrganizePageModel::organizePageObject>;

} // namespace quorvel
