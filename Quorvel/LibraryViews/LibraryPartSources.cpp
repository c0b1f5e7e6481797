/*
 * Builds bundles of callbacks that let view components read and change the library without holding
 * a model. Values are read when a component calls a getter, so nothing is cached here, and the
 * connect callbacks only tell it when to read again. The lambdas copy their pointer by value,
 * because the component keeps the bundle after the builder has returned. Where a callback
 * dereferences a model, it tests the pointer at that moment, so a model that goes away later leads
 * to a fallback value or no action.
 */
#include "Quorvel/LibraryViews/LibraryPartSources.h"

#include "Quorvel/FolderAccess/GrantPrompt.h"
#include "Quorvel/FolderAccess/GrantRequests.h"
#include "Quorvel/LibraryStore/LibraryLocation.h"
#include "Quorvel/LibraryStore/LibraryPagesModel.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionChangesModel.h"
#include "Quorvel/OrganizeStores/ManualCollectionsModel.h"
#include "Quorvel/WindowState/LibraryWindowModel.h"
#include "Quorvel/WindowState/WorkingModeModel.h"

namespace quorvel {

using kelvast::Realm;
using kelvast::Workspace;

RealmSwitch::Source realmSwitchSource(WorkingModeModel* model)
{
    const WorkingModePointer pages(model);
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

WorkspaceSwitch::Source workspaceSwitchSource(WorkingModeModel* model)
{
    const WorkingModePointer pages(model);
    WorkspaceSwitch::Source source;
    // The list comes from the profile of the usage mode. Without a model it holds secure alone,
    // the same workspace activeWorkspace falls back to, so the active one is still in the list.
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

LibraryReachLine::Source libraryReachSource(const LibraryPagesFaces& model)
{
    const LibraryFacesPointer pages(model);
    LibraryReachLine::Source source;
    source.needsAccess = [pages] { return pages && pages.library()->needsAccess(); };
    source.connectNeedsAccessChanges = [pages](QObject* context, std::function<void()> changed) {
        if (pages)
            pages.library()->connectNeedsAccessChanges(context, std::move(changed));
    };
    source.grantMissingAccess = [pages]() -> std::optional<QString> {
        // The commands are fetched on each call, not when the source is built. An unset command
        // gives nullopt instead of calling an empty std::function, which would throw.
        const AccessRequestCommands access = pages.access();
        return access.grantMissingAccess ? access.grantMissingAccess() : std::nullopt;
    };
    return source;
}

AddToFolderMenu::Collections manualCollections(const LibraryPagesFaces& model)
{
    const LibraryFacesPointer pages(model);
    AddToFolderMenu::Collections collections;
    collections.folders = [pages] { return pages ? pages.manual()->list().folders : QList<kelvast::LogicalFolder>{}; };
    collections.add = [pages](const QStringList& paths, const QUuid& folder) {
        if (pages)
            pages.collectionChanges()->addToFolder(paths, folder);
    };
    // Creates no collection itself. It puts a newManual sheet carrying the paths into the window
    // model, and the collection is left to that sheet.
    collections.create = [pages](const QStringList& paths) {
        if (pages)
            pages.window()->setCollectionSheet(CollectionSheet{CollectionSheet::Case::newManual, QString(), paths});
    };
    return collections;
}

FolderPromptModifier::Source folderPromptSource(const LibraryPagesFaces& model, ManualCollectionsModel* collections)
{
    const LibraryFacesPointer pages(model);
    const ManualCollectionsPointer manual(collections);
    FolderPromptModifier::Source source;
    // An empty name stands for no open prompt, a prompt without a folder id and an id that the
    // list does not hold.
    source.promptedName = [pages, manual] {
        if (pages && manual && pages.window()->folderPrompt())
            if (const std::optional<QUuid> id = pages.window()->folderPrompt()->folder())
                if (const kelvast::LogicalFolder* folder = manual->list().folder(*id))
                    return folder->name;
        return QString();
    };
    // The id is read from the prompt at this moment, so the rename has to come before close, which
    // clears the prompt. After that it finds no id and does nothing.
    source.rename = [pages, manual](const QString& name) {
        if (pages && manual && pages.window()->folderPrompt())
            if (const std::optional<QUuid> id = pages.window()->folderPrompt()->folder())
                manual->rename(*id, name);
    };
    source.close = [pages] {
        if (pages)
            pages.window()->setFolderPrompt(std::nullopt);
    };
    source.connectChanges = [pages](QObject* context, std::function<void()> changed) {
        if (pages)
            pages.window()->connectFolderPromptChanges(context, std::move(changed));
    };
    return source;
}

Page::Library pageLibrary(LibraryStore* library)
{
    if (!library)
        return {};
    const QPointer<LibraryStore> held(library);
    Page::Library source;
    // The first matching reason wins. Missing access comes before an unrecognised disk, and the
    // unplugged drive is what remains. With no folder set, even diskUnrecognized falls through to
    // notPlugged with the words "Die Bibliothek".
    source.banner = [held]() -> std::optional<OfflineBanner::Shows> {
        if (!held || held->state() != LibraryStore::State::offline)
            return std::nullopt;
        if (held->needsAccess())
            return OfflineBanner::Shows{OfflineBanner::Reason::notAllowed, QString()};
        const std::optional<QString> folder = held->folder();
        if (held->diskUnrecognized() && folder)
            return OfflineBanner::Shows{OfflineBanner::Reason::notRecognized,
                                        LibraryStore::unrecognizedDiskSentence(*folder)};
        // A folder on this computer's own disk has no drive name to start
        // the sentence with: it names the disk it waits for.
        QString drive = QStringLiteral("Die Bibliothek");
        if (folder) {
            const LibraryLocation location(*folder);
            drive = location.onThisComputer ? QStringLiteral("Die SSD") : location.driveName;
        }
        return OfflineBanner::Shows{OfflineBanner::Reason::notPlugged, drive};
    };
    source.connectChanges = [held](QObject* context, std::function<void()> changed) {
        if (!held)
            return;
        // changed is copied into each connection, because moving it into the first would leave the
        // other three with an emptied function. All four signals feed the answer of banner.
        QObject::connect(held, &LibraryStore::stateChanged, context, changed);
        QObject::connect(held, &LibraryStore::needsAccessChanged, context, changed);
        QObject::connect(held, &LibraryStore::diskUnrecognizedChanged, context, changed);
        QObject::connect(held, &LibraryStore::folderChanged, context, changed);
    };
    return source;
}

LibraryAccessButton::Source libraryAccessSource(const AccessRequestCommands& access)
{
    // Without a prompt the source has no callbacks at all. A source whose prompt is destroyed
    // later keeps its callbacks, and its getters then answer nullopt or false.
    if (!access.libraryPrompt)
        return {};
    const QPointer<GrantPrompt> prompt(access.libraryPrompt);
    LibraryAccessButton::Source source;
    source.problem = [prompt]() -> std::optional<QString> { return prompt ? prompt->problem() : std::nullopt; };
    source.connectProblemChanges = [prompt](QObject* context, std::function<void()> changed) {
        if (prompt)
            QObject::connect(prompt, &GrantPrompt::problemChanged, context, std::move(changed));
    };
    source.startFresh = [prompt] {
        if (prompt)
            prompt->startFresh();
    };
    // requestLibrary is copied into the lambda since access is only a reference to the caller's
    // struct. The result is false when the prompt is gone or no command was set.
    source.request = [prompt, request = access.requestLibrary] { return prompt && request && request(); };
    return source;
}

DeleteFolderDialog::Remove folderStoreRemoval(ManualCollectionsModel* folders)
{
    // The returned function is empty here, so a caller has to test it before calling. A function
    // built over a model stays callable and does nothing once that model is gone.
    if (!folders)
        return {};
    const ManualCollectionsPointer held(folders);
    return [held](const QUuid& folder) {
        if (held)
            held->delete_(folder);
    };
}

} // namespace quorvel
