#include "Quorvel/LibraryViews/LibraryPartSources.h"

#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/FolderStore.h"
#include "Quorvel/WindowState/WindowState.h"

namespace quorvel {

using kelvast::Realm;
using kelvast::Workspace;

RealmSwitch::Source realmSwitchSource(LibraryPagesModel* model)
{
    const LibraryPagesPointer pages(model);
    RealmSwitch::Source source;
    source.realm = [pages] { return pages ? pages->realm() : Realm::personal; };
    source.setRealm = [pages](Realm realm) {
        if (pages)
            pages->setRealm(realm);
    };
    source.connectChanges = [pages](QObject* context, std::function<void()> changed) {
        if (pages)
            pages->connectRealmChanges(context, std::move(changed));
    };
    return source;
}

WorkspaceSwitch::Source workspaceSwitchSource(LibraryPagesModel* model)
{
    const LibraryPagesPointer pages(model);
    WorkspaceSwitch::Source source;
    source.workspaces = [pages] {
        return pages ? kelvast::profile(pages->usageMode()).workspaces : QList<Workspace>{Workspace::secure};
    };
    source.activeWorkspace = [pages] { return pages ? pages->activeWorkspace() : Workspace::secure; };
    source.setWorkspace = [pages](Workspace workspace) {
        if (pages)
            pages->setWorkspace(workspace);
    };
    source.connectWorkspaceChanges = [pages](QObject* context, std::function<void()> changed) {
        if (pages)
            pages->connectWorkspaceChanges(context, std::move(changed));
    };
    source.connectUsageModeChanges = [pages](QObject* context, std::function<void()> changed) {
        if (pages)
            pages->connectUsageModeChanges(context, std::move(changed));
    };
    return source;
}

LibraryReachLine::Source libraryReachSource(LibraryPagesModel* model)
{
    const LibraryPagesPointer pages(model);
    LibraryReachLine::Source source;
    source.needsAccess = [pages] { return pages && pages->library().needsAccess(); };
    source.connectNeedsAccessChanges = [pages](QObject* context, std::function<void()> changed) {
        if (pages)
            QObject::connect(&pages->library(), &LibraryStore::needsAccessChanged, context, std::move(changed));
    };
    source.grantMissingAccess = [pages]() -> std::optional<QString> {
        return pages ? pages->grantMissingAccess() : std::nullopt;
    };
    return source;
}

AddToFolderMenu::Collections manualCollections(LibraryPagesModel* model)
{
    const LibraryPagesPointer pages(model);
    AddToFolderMenu::Collections collections;
    collections.folders = [pages] { return pages ? pages->folders().list().folders : QList<kelvast::LogicalFolder>{}; };
    collections.add = [pages](const QStringList& paths, const QUuid& folder) {
        if (pages)
            pages->addToFolder(paths, folder);
    };
    collections.create = [pages](const QStringList& paths) {
        if (pages)
            pages->windowState().setCollectionSheet(
                CollectionSheet{CollectionSheet::Case::newManual, QString(), paths});
    };
    return collections;
}

FolderPromptModifier::Source folderPromptSource(LibraryPagesModel* model)
{
    const LibraryPagesPointer pages(model);
    FolderPromptModifier::Source source;
    source.promptedName = [pages] {
        if (pages && pages->windowState().folderPrompt())
            if (const std::optional<QUuid> id = pages->windowState().folderPrompt()->folder())
                if (const kelvast::LogicalFolder* folder = pages->folders().list().folder(*id))
                    return folder->name;
        return QString();
    };
    source.rename = [pages](const QString& name) {
        if (pages && pages->windowState().folderPrompt())
            if (const std::optional<QUuid> id = pages->windowState().folderPrompt()->folder())
                pages->folders().rename(*id, name);
    };
    source.close = [pages] {
        if (pages)
            pages->windowState().setFolderPrompt(std::nullopt);
    };
    source.connectChanges = [pages](QObject* context, std::function<void()> changed) {
        if (pages)
            QObject::connect(&pages->windowState(), &WindowState::folderPromptChanged, context, std::move(changed));
    };
    return source;
}

} // namespace quorvel
