/*
 * Joins two services into the one surface the brand step uses and holds no state beyond the
 * references to them. Brands, their notices and the handle go to the brand service; access and
 * Instagram connections go to the publishing. Each half reports its changes through its own
 * connect method, so a view showing both needs both connections.
 */
#include "Quorvel/PublishService/BrandSetup.h"

#include "Quorvel/BrandService/BrandService.h"
#include "Quorvel/PublishService/PostPublishing.h"

namespace quorvel {

BrandSetup::BrandSetup(BrandService& brands, PostPublishing& publishing) : m_brands(brands), m_publishing(publishing)
{}

QList<kelvast::tasks::BrandProfile> BrandSetup::activeBrands() const
{
    return m_brands.activeBrands();
}

void BrandSetup::connectBrandChanges(QObject* context, std::function<void()> changed)
{
    m_brands.connectBrandChanges(context, std::move(changed));
}

QFuture<std::optional<kelvast::tasks::BrandProfile>> BrandSetup::createBrand(QString name)
{
    return m_brands.createBrand(std::move(name));
}

// The lambda holds its own copy of the handle and so does not depend on the caller's string. It
// edits only the Instagram handle of the profile it is given.
QFuture<bool> BrandSetup::setInstagramHandle(const QUuid& brand, const QString& handle)
{
    return m_brands.updateBrand(brand, [handle](kelvast::tasks::BrandProfile& profile) {
        profile.setHandle(handle, kelvast::tasks::Platform::instagram);
    });
}

std::optional<QString> BrandSetup::brandMessage() const
{
    return m_brands.message();
}

std::optional<kelvast::publish::PublishAccess> BrandSetup::access() const
{
    return m_publishing.access();
}

// The future carries no value; the result is read through access().
QFuture<void> BrandSetup::refreshAccess()
{
    return m_publishing.refreshAccess();
}

std::optional<QUuid> BrandSetup::instagramBusy() const
{
    return m_publishing.instagramBusy();
}

std::optional<QString> BrandSetup::instagramMessage(const QUuid& brand) const
{
    return m_publishing.instagramMessage(brand);
}

void BrandSetup::connectInstagramChanges(QObject* context, std::function<void()> changed)
{
    m_publishing.connectInstagramChanges(context, std::move(changed));
}

// Returns nothing: progress and outcome are read from instagramBusy and instagramMessage.
void BrandSetup::connectInstagram(const kelvast::tasks::BrandProfile& brand)
{
    m_publishing.connectInstagram(brand);
}

} // namespace quorvel
