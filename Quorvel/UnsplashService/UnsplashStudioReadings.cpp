/*
 * Forwards the studio's reads and change subscriptions to the library, the assignments and the
 * account, and passes work setup and previews to the handed-in functions. It caches nothing, so a
 * view reads the current value again after a change call.
 */
#include "Quorvel/Assignments/AssignmentService.h"
#include "Quorvel/LibraryStore/LibraryStore.h"
#include "Quorvel/UnsplashService/UnsplashStudioModel.h"

#include "KelvastCloud/MorvaneAccountModel.h"

namespace quorvel {

// Moving `links` moves the three functions but only rebinds the references, so those services must
// outlive this object.
UnsplashStudioReadings::UnsplashStudioReadings(Links links, QObject* parent)
    : QObject(parent), m_links(std::move(links))
{}

std::optional<QString> UnsplashStudioReadings::libraryFolder() const
{
    return m_links.library.folder();
}

QList<kelvast::Trip> UnsplashStudioReadings::adventures() const
{
    return m_links.library.trips();
}

void UnsplashStudioReadings::connectLibraryFolderChanges(QObject* context, std::function<void()> changed)
{
    // With `context` as receiver, Qt drops the connection when it is destroyed. Connecting twice
    // makes `changed` run twice per signal.
    connect(&m_links.library, &LibraryStore::folderChanged, context, std::move(changed));
}

void UnsplashStudioReadings::connectAdventureChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_links.library, &LibraryStore::tripsChanged, context, std::move(changed));
}

void UnsplashStudioReadings::disconnectLibraryChanges(QObject* context)
{
    // Cuts every connection from the library to `context`, folder and adventures alike. `context`
    // must not be null: Qt takes a null receiver as a wildcard.
    QObject::disconnect(&m_links.library, nullptr, context, nullptr);
}

void UnsplashStudioReadings::connectAssignmentChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_links.assignments, &AssignmentService::entriesChanged, context, std::move(changed));
}

bool UnsplashStudioReadings::isAccountSignedIn() const
{
    return m_links.account.isSignedIn();
}

void UnsplashStudioReadings::connectSignInChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_links.account, &kelvast::MorvaneAccountModel::stateChanged, context, std::move(changed));
}

kelvast::WorkSetup UnsplashStudioReadings::workSetup() const
{
    return m_links.readWorkSetup ? m_links.readWorkSetup() : kelvast::WorkSetup{};
}

void UnsplashStudioReadings::connectWorkSetupChanges(QObject* context, std::function<void()> changed)
{
    if (m_links.followWorkSetup)
        m_links.followWorkSetup(context, std::move(changed));
}

void UnsplashStudioReadings::thumbnailImage(const QString& path, double side, QObject* context,
                                            std::function<void(const std::optional<QImage>&)> done)
{
    // Without a preview function, `done` runs before this call returns.
    if (m_links.previewImage)
        m_links.previewImage(path, side, context, std::move(done));
    else if (done)
        done(std::nullopt);
}

} // namespace quorvel
