/*
 * Bundles the model's stores and services into the plain structs that the library pages and the
 * media grid work with. The grid's bundle contains a complete library bundle, so a change to the
 * latter reaches both. Requests that need the model or the access service travel as callbacks,
 * which hold weak pointers and may therefore be called after their target is gone.
 */
#include "Quorvel/AppModel/AppModel.h"

#include <QPointer>

// The surfaces handed to the library's pages and to the grid.

namespace quorvel {

LibraryPagesFaces AppModel::libraryPagesFaces()
{
    const QPointer<GrantRequests> requests(m_grantRequests.get());
    AccessRequestCommands access;
    access.prompt = &m_grantRequests->listPrompt();
    // Once the request service is gone the answer is false, the same as a request that was not
    // granted.
    access.requestFolder = [requests](const AccessPlace& place) { return requests && requests->requestFolder(place); };
    access.requestCard = [requests](const QString& url, const std::optional<QString>& uuid, const QString& name) {
        return requests && requests->requestCard(url, uuid, name);
    };
    access.libraryPrompt = &m_grantRequests->libraryPrompt();
    access.requestLibrary = [requests] {
        return requests && requests->requestLibrary().kind == FolderAccess::Answer::Kind::granted;
    };
    const QPointer<AppModel> self(this);
    access.lockedVolumes = [self] { return self ? self->lockedVolumes() : QList<MountedVolume>{}; };
    access.connectMonitorChanges = [self](QObject* context, std::function<void()> changed) {
        if (self)
            self->connectMonitorChanges(context, std::move(changed));
    };
    access.grantMissingAccess = [self]() -> std::optional<QString> {
        return self ? self->grantMissingAccess() : std::nullopt;
    };
    access.connectLibraryUpdates = [self](QObject* context, std::function<void()> changed) {
        if (self)
            connect(self, &AppModel::libraryUpdated, context, std::move(changed));
    };
    // The values are matched to the fields by position, so their order must follow the struct. The
    // window state appears twice because it fills two separate fields.
    return {m_workingMode.get(), m_library.get(),          m_windowState.get(), m_posting.get(),
            std::move(access),   m_libraryItems.get(),     m_windowState.get(), m_ratingChanges.get(),
            m_folders.get(),     m_collectionChanges.get()};
}

MediaGridFaces AppModel::mediaGridFaces()
{
    MediaGridFaces faces{m_workingMode.get(), m_windowState.get(), m_recordingUses.get(), m_unsplash.get(),
                         m_planSurface.get(), libraryPagesFaces(), m_ratings.get(),       m_ratingChanges.get(),
                         m_gridZoom.get(),    m_windowState.get()};
    faces.planFaces = keptPlanFaces();
    return faces;
}

} // namespace quorvel
