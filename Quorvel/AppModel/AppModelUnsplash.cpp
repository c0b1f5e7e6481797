// What the Unsplash service reaches through its weak reference to the
// application model: the installation's keychain names and the maker's
// service address, the library folder and its changes, the material of
// posted assignments, the main window, the maker account's token, the
// adventures, post preparation's crops and the assignment service's draft.

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/MakerServices.h"
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/OrganizeStores/CollectionStore.h"
#include "Quorvel/PostPrep/PostPrepService.h"
#include "Quorvel/UnsplashService/UnsplashService.h"

#include "KelvastCloud/MorvaneAccountModel.h"
#include "platform/Defaults.h"
#include "tasks/Assignment.h"
#include "unsplash/UnsplashSuggestions.h"

#include <QCoroFuture>
#include <QSet>

namespace quorvel {

QSet<kelvast::RelativePath> AppModel::postedMaterialPaths() const
{
    QSet<kelvast::RelativePath> paths;
    for (const AssignmentEntry& entry : m_assignments->entries()) {
        if (entry.assignment.status != kelvast::tasks::AssignmentStatus::posted)
            continue;
        for (const kelvast::RelativePath& path : entry.assignment.material)
            paths.insert(path);
    }
    return paths;
}

UnsplashService::UnsplashService()
    : UnsplashService(Environment{MakerServices::keychainScope(), {}, {}, {}, {}, {}, {}, {}})
{}

AppModel* UnsplashService::model() const
{
    return m_model.data();
}

std::optional<QString> UnsplashService::libraryFolder() const
{
    return m_model ? m_model->library().folder() : std::nullopt;
}

const LibraryStore* UnsplashService::libraryStore() const
{
    return m_model ? &m_model->library() : nullptr;
}

const CollectionStore* UnsplashService::collectionStore() const
{
    return m_model ? &m_model->collections() : nullptr;
}

void UnsplashService::refreshLibrary()
{
    if (m_model)
        m_model->library().refresh();
}

std::optional<QString> UnsplashService::adventureOf(const QList<kelvast::RelativePath>& paths) const
{
    return m_model ? m_model->adventureID(paths) : std::nullopt;
}

std::optional<kelvast::CropProposal> UnsplashService::cropProposalOf(const kelvast::RelativePath& path) const
{
    return m_model ? m_model->postPrep().cropProposal(path.string()) : std::nullopt;
}

void UnsplashService::openDraft(const AssignmentDraft& draft)
{
    AppModel* model = m_model.data();
    if (!model)
        return;
    if (!m_showsStudio) {
        model->assignments().setDraft(draft);
        return;
    }
    // The studio sheet closes first; the new-assignment sheet follows once
    // it is gone. The wait is tied to the model, not to the service.
    setShowsStudio(false);
    const QPointer<AppModel> weak(model);
    m_environment.later(400, model, [weak, draft] {
        if (weak)
            weak->assignments().setDraft(draft);
    });
}

QString UnsplashService::makerServiceBase()
{
    return MakerServices::serviceBase(kelvast::platform::Defaults::standard());
}

void UnsplashService::attach(AppModel* model)
{
    m_model = model;
    if (model)
        connect(&model->library(), &LibraryStore::folderChanged, this, &UnsplashService::followLibrary);
    m_loadedLibrary = libraryFolder();
    loadSnapshot();
    loadPortfolio();
    if (isSignedIn())
        refreshProfile();
    scheduleStart();
}

QList<UnsplashMatch> UnsplashService::unpostedMatches(qint64 minimumDownloads) const
{
    if (!m_snapshot || !m_model)
        return {};
    return kelvast::unsplash::UnsplashSuggestions::unposted(m_snapshot->matches, m_model->postedMaterialPaths(),
                                                            minimumDownloads);
}

void UnsplashService::openStudio(std::optional<UnsplashStudioTab> tab)
{
    if (tab && *tab != m_studioTab)
        setStudioTab(*tab);
    // Bringing the main window forward also activates the application.
    if (m_model && m_model->openMainWindow)
        m_model->openMainWindow();
    setShowsStudio(true);
}

QCoro::Task<std::optional<QString>> UnsplashService::accountToken(QPointer<AppModel> model)
{
    // Any failure of the maker account counts as having no token.
    std::optional<QString> token;
    if (!model)
        co_return token;
    QFuture<QString> asked = model->account().token();
    try {
        token = co_await asked;
    } catch (...) {
        token.reset();
    }
    co_return token;
}

} // namespace quorvel
