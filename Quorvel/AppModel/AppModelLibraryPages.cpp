#include "Quorvel/AppModel/AppModel.h"

#include <QPointer>

// The changes the library's pages follow through their surface, and the
// surfaces handed to them beside it.

namespace quorvel {

void AppModel::connectWorkspaceChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AppModel::workspaceChanged, context, std::move(changed));
}

void AppModel::connectLibraryUpdates(QObject* context, std::function<void()> changed)
{
    connect(this, &AppModel::libraryUpdated, context, std::move(changed));
}

LibraryPagesFaces AppModel::libraryPagesFaces()
{
    const QPointer<GrantRequests> requests(m_grantRequests.get());
    AccessRequestCommands access;
    access.prompt = &m_grantRequests->listPrompt();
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
    return {this, m_library.get(), m_windowState.get(), m_posting.get(), std::move(access), m_libraryItems.get()};
}

MediaGridFaces AppModel::mediaGridFaces()
{
    MediaGridFaces faces{this, m_windowState.get(), m_recordingUses.get(), m_unsplash.get(), this, libraryPagesFaces()};
    faces.planFaces = keptPlanFaces();
    return faces;
}

} // namespace quorvel
