#pragma once

// What the library's pages read and change of the central model: the
// inspector, the viewer, the edited pairs, the collection and folder pages
// and sheets, the access requests, and the parts they share (the realm and
// workspace switches, the collection menu and prompt). The model implements it; these views reach the model only
// through this surface and never include the model's own header. The smart collections and the facts their rules read
// are the collection facts'
// (`CollectionFactsModel`), which the collection and folder pages and
// sheets take beside this one. What they read of the library itself is the
// store's readings (`LibraryReadingsModel`), its recordings as items and its
// adventures' titles the library's items (`LibraryItemsModel`); the window's
// unstored state, the post preparation and the access requests (with the
// locked cards, the volumes' changes and the library folder's grant) are
// their owners' own. All are handed beside this surface in `LibraryPagesFaces`.

#include "Quorvel/LibraryStore/LibraryItemsModel.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "core/ModelPointer.h"
#include "core/Realm.h"
#include "core/UsageMode.h"
#include "library/CollectionRule.h"
#include "library/LogicalFolder.h"
#include "library/TripCatalog.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class GrantPrompt;
class LibraryWindowModel;
class MediaItem;
class PostPrepModel;
struct AccessPlace;
struct MountedVolume;
struct SidebarSelection;

class LibraryPagesModel {
public:
    /// The model object: the context of work a view starts, held weakly.
    virtual QObject* libraryPagesObject() = 0;

    /// The stored realm; `connectRealmChanges` tells its changes.
    virtual kelvast::Realm realm() const = 0;
    virtual void setRealm(kelvast::Realm realm) = 0;
    /// Calls `changed` on each change of the realm while `context` lives.
    virtual void connectRealmChanges(QObject* context, std::function<void()> changed) = 0;
    /// The usage mode; `connectUsageModeChanges` tells its changes.
    virtual kelvast::UsageMode usageMode() const = 0;
    /// Calls `changed` on each change of the usage mode while `context` lives.
    virtual void connectUsageModeChanges(QObject* context, std::function<void()> changed) = 0;
    /// The workspace the window shows: the stored one when the usage mode
    /// offers it, otherwise secure.
    virtual kelvast::Workspace activeWorkspace() const = 0;
    virtual void setWorkspace(kelvast::Workspace workspace) = 0;
    /// Calls `changed` on each change of the stored workspace while `context` lives.
    virtual void connectWorkspaceChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` whenever the model followed a change of the library
    /// store while `context` lives.
    virtual void connectLibraryUpdates(QObject* context, std::function<void()> changed) = 0;

    /// A navigation request the main window takes as its selection.
    virtual void setRequestedSelection(const std::optional<SidebarSelection>& selection) = 0;

    /// Sets `stars` (none removes the rating, -1 marks a reject, 1 … 5) on
    /// the items, undoably, with its toast.
    virtual void rate(const QList<MediaItem>& items, std::optional<qint64> stars) = 0;
    /// The manual collections, for the menus that add to one.
    virtual const kelvast::LogicalFolderList& manualCollectionList() const = 0;
    /// Adds these library paths to the manual collection, undoably; the
    /// number added.
    virtual int addToFolder(const QStringList& paths, const QUuid& folderID) = 0;
    /// Removes these library paths from the manual collection, undoably.
    virtual void removeReferences(const QStringList& paths, const QUuid& collectionID) = 0;

protected:
    ~LibraryPagesModel() = default;
};

/// What the access list and the library buttons ask for: the list's prompt
/// (the refusal shown under it) and the requests for a stored folder and for
/// a locked card, the buttons' prompt and the request for the library
/// folder; each request is followed up after a grant and answers whether it
/// was granted. Beside them the locked cards the list offers and the changes
/// of the mounted volumes, and the library reach line's request. Each
/// answers nothing once the model is gone.
struct AccessRequestCommands {
    GrantPrompt* prompt = nullptr;
    std::function<bool(const AccessPlace& place)> requestFolder;
    std::function<bool(const QString& url, const std::optional<QString>& uuid, const QString& name)> requestCard;
    GrantPrompt* libraryPrompt = nullptr;
    std::function<bool()> requestLibrary;
    /// The volumes whose cards may not be read yet, in the monitor's order.
    std::function<QList<MountedVolume>()> lockedVolumes;
    /// Calls `changed` whenever the mounted volumes changed (after the
    /// library and the protection followed them) while `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> connectMonitorChanges;
    /// Asks for the stored library folder's permission; the refusal
    /// sentence, or nothing (granted, cancelled, or no library folder stored).
    std::function<std::optional<QString>()> grantMissingAccess;
};

/// The surfaces the library's pages and sheets reach: the model's own, the
/// library's readings, the window's unstored state they read and change (the
/// viewer, the collection sheet, the folder prompt, the inspected items), the
/// crops and post preparation of the material, and the access requests.
struct LibraryPagesFaces {
    LibraryPagesModel* pages = nullptr;
    LibraryReadingsModel* library = nullptr;
    LibraryWindowModel* window = nullptr;
    PostPrepModel* postPrep = nullptr;
    AccessRequestCommands access;
    // The edited pairs, the viewer's strip and the collection sheets: the
    // library's recordings as items and its adventures.
    LibraryItemsModel* items = nullptr;

    /// Whether every surface is there.
    bool complete() const { return pages && library && window && postPrep && access.prompt && items; }
};

/// A pointer to the model's surface for the library's pages that reads null
/// once the model object is gone, the way a guarded pointer to the model would.
using LibraryPagesPointer = kelvast::ModelPointer<LibraryPagesModel, &LibraryPagesModel::libraryPagesObject>;

/// The library pages' surfaces held so that they read null once the model
/// object is gone: `->` and the conversion reach the model's own surface, the
/// others are reached only while it is there. Faces that are not complete
/// are held as none, so a page that has the model has them all.
class LibraryFacesPointer
    : public kelvast::FacesPointer<LibraryPagesFaces, LibraryPagesModel, &LibraryPagesFaces::pages,
                                   &LibraryPagesModel::libraryPagesObject> {
public:
    LibraryFacesPointer() = default;
    /// Faces that are not complete are held as none.
    LibraryFacesPointer(const LibraryPagesFaces& faces) : FacesPointer(faces.complete() ? faces : LibraryPagesFaces{})
    {}

    LibraryReadingsModel* library() const { return face(&LibraryPagesFaces::library); }
    LibraryWindowModel* window() const { return face(&LibraryPagesFaces::window); }
    PostPrepModel* postPrep() const { return face(&LibraryPagesFaces::postPrep); }
    LibraryItemsModel* items() const { return face(&LibraryPagesFaces::items); }
    /// The access requests while the model lives, otherwise none.
    AccessRequestCommands access() const { return faces().access; }
};

} // namespace quorvel
