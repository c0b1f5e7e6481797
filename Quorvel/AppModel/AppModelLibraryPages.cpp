#include "Quorvel/AppModel/AppModel.h"

// The changes the library's pages follow through their surface.

namespace quorvel {

void AppModel::connectWorkspaceChanges(QObject* context, std::function<void()> changed)
{
    connect(this, &AppModel::workspaceChanged, context, std::move(changed));
}

void AppModel::connectLibraryUpdates(QObject* context, std::function<void()> changed)
{
    connect(this, &AppModel::libraryUpdated, context, std::move(changed));
}

} // namespace quorvel
