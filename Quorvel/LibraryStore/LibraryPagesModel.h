#pragma once

// The faces the library's pages reach (the inspector, the viewer, the
// edited pairs, the collection and folder pages and sheets, the access
// requests, and the parts they share: the realm and workspace switches, the
// collection menu and prompt), each its owner's own, handed together in
// `LibraryPagesFaces`; these views never include the model's own header.
// The way of working, the realm and the workspace are the working mode's
// (`WorkingModeModel`); what they read of the library the store's readings
// (`LibraryReadingsModel`), its recordings as items and its adventures'
// titles the library's items (`LibraryItemsModel`); the window's unstored
// state, the post preparation, the requests for a sidebar place, the rating
// command, the manual collections and their undoable references, and the
// access requests (with the locked cards, the volumes' and the library's
// changes and the library folder's grant) are their owners' own. The smart
// collections and the facts their rules read are the collection facts'
// (`CollectionFactsModel`), which the collection and folder pages and
// sheets take beside these.

#include "Quorvel/LibraryStore/LibraryItemsModel.h"
#include "Quorvel/LibraryStore/LibraryReadingsModel.h"
#include "Quorvel/Ratings/RatingChangesModel.h"
#include "core/ModelPointer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class CollectionChangesModel;
class GrantPrompt;
class LibraryWindowModel;
class ManualCollectionsModel;
class PostPrepModel;
class SelectionRequestModel;
class WorkingModeModel;
struct AccessPlace;
struct MountedVolume;

/// What the access list and the library buttons ask for: the list's prompt
/// (the refusal shown under it) and the requests for a stored folder and for
/// a locked card, the buttons' prompt and the request for the library
/// folder; each request is followed up after a grant and answers whether it
/// was granted. Beside them the locked cards the list offers, the changes
/// of the mounted volumes and of the library, and the library reach line's
/// request. Each answers nothing once the model is gone.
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
    /// Calls `changed` whenever the model followed a change of the library
    /// store while `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> connectLibraryUpdates;
};

/// The surfaces the library's pages and sheets reach: the way of working
/// (the realm, the usage mode, the workspace), the library's readings, the
/// window's unstored state they read and change (the viewer, the collection
/// sheet, the folder prompt, the inspected items), the crops and post
/// preparation of the material, and the access requests.
struct LibraryPagesFaces {
    WorkingModeModel* mode = nullptr;
    LibraryReadingsModel* library = nullptr;
    LibraryWindowModel* window = nullptr;
    PostPrepModel* postPrep = nullptr;
    AccessRequestCommands access;
    // The edited pairs, the viewer's strip and the collection sheets: the
    // library's recordings as items and its adventures.
    LibraryItemsModel* items = nullptr;
    // The pages, sheets and menus: the requests for a sidebar place, rating
    // the items undoably, the manual collections and their undoable
    // references.
    SelectionRequestModel* selection = nullptr;
    RatingChangesModel* ratingChanges = nullptr;
    ManualCollectionsModel* manual = nullptr;
    CollectionChangesModel* collectionChanges = nullptr;

    /// Whether every surface is there.
    bool complete() const
    {
        return mode && library && window && postPrep && access.prompt && items && selection && ratingChanges && manual
            && collectionChanges;
    }
};

/// The library pages' surfaces held so that they read null once the model's
/// objects are gone: `->` and the conversion reach the library's readings,
/// the others are reached only while they are there. Faces that are not
/// complete are held as none, so a page that has the model has them all.
class LibraryFacesPointer
    : public kelvast::FacesPointer<LibraryPagesFaces, LibraryReadingsModel, &LibraryPagesFaces::library,
                                   &LibraryReadingsModel::libraryReadingsObject> {
public:
    LibraryFacesPointer() = default;
    /// Faces that are not complete are held as none.
    LibraryFacesPointer(const LibraryPagesFaces& faces) : FacesPointer(faces.complete() ? faces : LibraryPagesFaces{})
    {}

    LibraryReadingsModel* library() const { return face(&LibraryPagesFaces::library); }
    LibraryWindowModel* window() const { return face(&LibraryPagesFaces::window); }
    PostPrepModel* postPrep() const { return face(&LibraryPagesFaces::postPrep); }
    WorkingModeModel* mode() const { return face(&LibraryPagesFaces::mode); }
    LibraryItemsModel* items() const { return face(&LibraryPagesFaces::items); }
    SelectionRequestModel* selection() const { return face(&LibraryPagesFaces::selection); }
    RatingChangesModel* ratingChanges() const { return face(&LibraryPagesFaces::ratingChanges); }
    ManualCollectionsModel* manual() const { return face(&LibraryPagesFaces::manual); }
    CollectionChangesModel* collectionChanges() const { return face(&LibraryPagesFaces::collectionChanges); }
    /// The access requests while the model lives, otherwise none.
    AccessRequestCommands access() const { return faces().access; }
};

} // namespace quorvel
