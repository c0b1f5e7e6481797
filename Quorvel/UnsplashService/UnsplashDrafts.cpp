// Assignment drafts from Unsplash photos: matched library photos become
// the material at once, own photos without one are downloaded first into a
// folder the user chooses, preferably inside the library. The draft is an
// Instagram post (a photo, or a carousel for more than one path) with the
// 4:5 crop of a single photo and the caption that mentions Unsplash; the
// assignment service's new-assignment sheet then shows it.
//
// Downloads run one after the other on the pool, each through a fresh
// client, while the coroutine waits on the GUI thread. A downloaded file
// becomes material only when it lies inside the library; nothing is
// downloaded over an existing file, and a failed download leaves the files
// already loaded where they are.

#include "Quorvel/UnsplashService/UnsplashService.h"

#include "Quorvel/OrganizeStores/CollectionStore.h"

#include "platform/Defaults.h"
#include "tasks/AssignmentFormat.h"
#include "tasks/Briefing.h"
#include "tasks/Platform.h"
#include "unsplash/UnsplashClient.h"
#include "unsplash/UnsplashConfig.h"
#include "unsplash/UnsplashDownloader.h"
#include "unsplash/UnsplashError.h"
#include "unsplash/UnsplashOwnPhotos.h"
#include "workflow/CropPlanner.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

namespace quorvel {

namespace detail_unsplashdrafts {

using kelvast::RelativePath;

UnsplashService::DownloadFolderChooser& unsplashStandardDownloadChooser()
{
    static UnsplashService::DownloadFolderChooser chooser;
    return chooser;
}

/// One download on the pool: the new file's path.
QString unsplashDownloadOne(std::shared_ptr<kelvast::unsplash::UnsplashClient> client,
                            kelvast::unsplash::UnsplashPhoto photo, QString folder)
{
    return kelvast::unsplash::UnsplashDownloader::download(photo, *client, folder);
}

/// The paths that pass the strict check, in order (a path with a control
/// character never becomes material).
QList<RelativePath> unsplashStrictOnly(const QList<RelativePath>& paths)
{
    QList<RelativePath> kept;
    for (const RelativePath& path : paths) {
        if (std::optional<RelativePath> strict = RelativePath::strict(path.string()))
            kept.append(std::move(*strict));
    }
    return kept;
}

} // namespace detail_unsplashdrafts

using namespace detail_unsplashdrafts;
using kelvast::RelativePath;
using kelvast::unsplash::UnsplashOwnPhoto;
using kelvast::unsplash::UnsplashPhoto;

void UnsplashService::setStandardDownloadFolderChooser(DownloadFolderChooser chooser)
{
    unsplashStandardDownloadChooser() = std::move(chooser);
}

// ---- starting ---------------------------------------------------------------------

void UnsplashService::startAssignment(const QList<UnsplashMatch>& matches)
{
    if (matches.isEmpty())
        return;
    std::optional<QString> description;
    if (matches.size() == 1 && m_snapshot) {
        if (const std::optional<UnsplashPhoto> photo = m_snapshot->photo(matches.first().photoID))
            description = photo->description;
    }
    QList<RelativePath> paths;
    for (const UnsplashMatch& match : matches)
        paths.append(match.path);
    if (unsplashStrictOnly(paths).isEmpty())
        return;
    openDraft(assignmentDraft(paths, description));
}

QCoro::Task<> UnsplashService::startAssignment(QList<UnsplashOwnPhoto> photos)
{
    return startFromPhotosFlow(QPointer<UnsplashService>(this), std::move(photos));
}

QCoro::Task<> UnsplashService::startFromPhotosFlow(QPointer<UnsplashService> self, QList<UnsplashOwnPhoto> photos)
{
    if (!self || photos.isEmpty())
        co_return;
    QList<RelativePath> paths;
    QList<UnsplashPhoto> toDownload;
    for (const UnsplashOwnPhoto& photo : photos) {
        if (photo.original)
            paths.append(*photo.original);
        else
            toDownload.append(photo.photo);
    }
    if (!toDownload.isEmpty()) {
        const std::optional<QList<RelativePath>> downloaded = co_await self->downloadForAssignment(toDownload);
        // Cancelled or failed: no draft at all, also not of the library photos.
        if (!self || !downloaded)
            co_return;
        paths.append(*downloaded);
    }
    if (unsplashStrictOnly(paths).isEmpty())
        co_return;
    const std::optional<QString> description =
        photos.size() == 1 ? photos.first().photo.description : std::optional<QString>();
    self->openDraft(self->assignmentDraft(paths, description));
}

// ---- downloading ------------------------------------------------------------------

QCoro::Task<std::optional<QList<RelativePath>>> UnsplashService::downloadForAssignment(QList<UnsplashPhoto> photos)
{
    return downloadFlow(QPointer<UnsplashService>(this), std::move(photos));
}

QCoro::Task<std::optional<QList<RelativePath>>> UnsplashService::downloadFlow(QPointer<UnsplashService> self,
                                                                              QList<UnsplashPhoto> photos)
{
    using Result = std::optional<QList<RelativePath>>;
    if (!self)
        co_return Result();
    const DownloadFolderChooser chooser = self->m_environment.chooseDownloadFolder
        ? self->m_environment.chooseDownloadFolder
        : unsplashStandardDownloadChooser();
    if (!chooser)
        co_return Result();
    const std::optional<QString> picked = chooser(
        self->libraryFolder().value_or(QString()),
        QStringLiteral("Wohin sollen deine Fotos von Unsplash? Für den Auftrag ein Ordner in deiner Bibliothek, "
                       "z. B. im Abenteuer."),
        QStringLiteral("Hierhin laden"));
    // The chooser is modal: the service may have gone meanwhile. A cancel
    // says nothing.
    if (!self || !picked || picked->isEmpty())
        co_return Result();
    const QString folder = *picked;

    QList<RelativePath> paths;
    QStringList outside;
    for (const UnsplashPhoto& photo : photos) {
        const std::shared_ptr<kelvast::unsplash::UnsplashClient> client = self->makeClient();
        std::optional<QString> file;
        std::optional<QString> failure;
        try {
            file = co_await QtConcurrent::run(&unsplashDownloadOne, client, photo, folder);
        } catch (const kelvast::unsplash::UnsplashError& error) {
            failure = error.message();
        } catch (...) {
            failure = QStringLiteral("Das Laden hat nicht geklappt.");
        }
        if (!self)
            co_return Result();
        if (failure) {
            // What was loaded stays where it lies; the library is not asked
            // to look again, and no draft is made.
            self->setPortfolioMessage(failure);
            co_return Result();
        }
        self->setRateLimit(client->rateLimit());
        // Judged against the library as it is now; without one every file
        // lies outside.
        const std::optional<QString> library = self->model() ? self->libraryFolder() : std::nullopt;
        const std::optional<RelativePath> inside =
            library ? kelvast::unsplash::UnsplashFiles::relativePath(*file, *library) : std::nullopt;
        if (inside)
            paths.append(*inside);
        else
            outside.append(QFileInfo(*file).fileName());
    }
    // The new files appear in the library.
    if (!paths.isEmpty())
        self->refreshLibrary();
    if (!outside.isEmpty())
        self->setPortfolioMessage(QStringLiteral("Liegt in ") + placeOf(folder)
                                  + QStringLiteral(", außerhalb der Bibliothek. Für einen Auftrag leg die Datei in "
                                                   "ein Abenteuer."));
    co_return Result(paths);
}

// ---- the draft ----------------------------------------------------------------------

AssignmentDraft UnsplashService::assignmentDraft(const QList<RelativePath>& material,
                                                 const std::optional<QString>& description) const
{
    const QList<RelativePath> paths = unsplashStrictOnly(material);
    AssignmentDraft draft;
    draft.id = QUuid::createUuid();
    draft.material = paths;
    draft.adventureID = adventureOf(paths);
    if (paths.size() == 1)
        draft.crop = cropSuggestion(paths.first());
    draft.platform = kelvast::tasks::Platform::instagram;
    draft.format = kelvast::unsplash::UnsplashInstagram::isCarousel(int(paths.size()))
        ? kelvast::tasks::AssignmentFormat::carousel
        : kelvast::tasks::AssignmentFormat::photo;
    draft.caption = kelvast::unsplash::UnsplashInstagram::caption(
        int(paths.size()), description, m_username, true,
        kelvast::unsplash::UnsplashConfig::webBase(kelvast::platform::Defaults::standard()));
    return draft;
}

std::optional<kelvast::tasks::BriefingCrop> UnsplashService::cropSuggestion(const RelativePath& path) const
{
    if (!model())
        return std::nullopt;
    const kelvast::AspectFormat& format = kelvast::AspectFormat::portrait();
    // The proposal of post preparation, with the user's own crops over it.
    if (const std::optional<kelvast::CropProposal> proposal = cropProposalOf(path)) {
        if (const std::optional<kelvast::CropSuggestion> crop = proposal->crop(format.id))
            return kelvast::tasks::BriefingCrop::fromSuggestion(path.string(), *crop);
    }
    // Else the frame for the photo's known pixel size, around its centre.
    const CollectionStore* collections = collectionStore();
    if (!collections)
        return std::nullopt;
    const auto& sizes = collections->pixelSizes();
    if (const auto found = sizes.constFind(path); found != sizes.cend()) {
        const kelvast::CropSuggestion crop =
            kelvast::CropPlanner::crop(double(found->width), double(found->height), format, std::nullopt);
        return kelvast::tasks::BriefingCrop::fromSuggestion(path.string(), crop);
    }
    return std::nullopt;
}

} // namespace quorvel
