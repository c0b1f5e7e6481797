#include "Quorvel/AppModel/PlanSurface.h"

#include "KelvastCloud/MorvaneAccountModel.h"
#include "Quorvel/AppModel/SidebarNavigation.h"
#include "Quorvel/EditedStore/EditedStore.h"
#include "Quorvel/OrganizeStores/CollectionFacts.h"
#include "Quorvel/Protection/Protection.h"
#include "Quorvel/Ratings/Ratings.h"
#include "Quorvel/SupportFile/AppNotices.h"
#include "Quorvel/WindowState/WorkingMode.h"

namespace quorvel {

PlanSurface::PlanSurface(Links links, QObject* parent) : QObject(parent), m_links(std::move(links))
{}

std::optional<qint64> PlanSurface::ratingValue(const QString& path) const
{
    const std::optional<kelvast::RatingMerge::Effective> effective = m_links.ratings.effective(path);
    return effective ? std::optional<qint64>(effective->value) : std::nullopt;
}

void PlanSurface::connectRatingChanges(QObject* context, std::function<void()> changed)
{
    for (auto signal : {&Ratings::ownChanged, &Ratings::sidecarChanged, &Ratings::cameraChanged})
        connect(&m_links.ratings, signal, context, changed);
}

const kelvast::EditedVersionIndex& PlanSurface::editedIndex() const
{
    return m_links.edited.index();
}

void PlanSurface::connectEditedChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_links.edited, &EditedStore::indexChanged, context, std::move(changed));
}

void PlanSurface::thumbnailImage(const QString& path, double side, QObject* context, ThumbnailDone done)
{
    if (m_links.thumbnail)
        m_links.thumbnail(path, side, context, std::move(done));
    else if (done)
        done(std::nullopt);
}

bool PlanSurface::isSignedIn() const
{
    return m_links.account.isSignedIn();
}

void PlanSurface::connectSignInChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_links.account, &kelvast::MorvaneAccountModel::stateChanged, context, std::move(changed));
}

std::optional<QHash<kelvast::RelativePath, qint64>> PlanSurface::recordingCopies() const
{
    return m_links.protection.copies();
}

bool PlanSurface::hasTeam() const
{
    return m_links.navigation.hasTeam();
}

kelvast::Realm PlanSurface::activeRealm() const
{
    return m_links.navigation.activeRealm();
}

void PlanSurface::connectRealmChanges(QObject* context, std::function<void()> changed)
{
    connect(&m_links.workingMode, &WorkingMode::realmChanged, context, std::move(changed));
}

void PlanSurface::followCollectionFacts(QObject* receiver, const std::function<void()>& changed)
{
    m_links.collectionFacts.followCollectionFacts(receiver, changed);
}

void PlanSurface::requestNoticePermission()
{
    if (Notifier::noticesEnabled())
        Notifier::shared().requestPermission();
}

} // namespace quorvel
