// The undoable actions on brands: a named change of the caller's own and
// the three actions built on it (a platform removed, a brand put away, a
// content pillar removed). A change registers its undo step only once the
// brand service wrote it; the undo writes back the brand's own fields from
// the image taken before the change.

#include "Quorvel/AppModel/BrandChanges.h"

#include "Quorvel/AppModel/AppModel.h"
#include "Quorvel/AppModel/ChangeStep.h"

#include <QFuture>

#include <memory>
#include <utility>

namespace quorvel {

namespace detail_brandactions {

using kelvast::tasks::BrandProfile;
using Change = BrandService::BrandChange;

/// Whether the finished write of the brand service stored the brand.
bool wrote(QFuture<bool>& done)
{
    try {
        return done.result();
    } catch (...) {
        return false;
    }
}

/// A brand change with its inverse; the outcome of its write is not reported.
class BrandStep : public ChangeStep<Change> {
public:
    using ChangeStep::ChangeStep;

protected:
    void write(AppModel& model, const QUuid& id, const Change& change) override
    {
        model.brands().updateBrand(id, change);
    }
};

/// The brand's own fields from the image; its id, its dates and its time
/// zone keep their current values.
void putBack(BrandProfile& current, const BrandProfile& image)
{
    current.name = image.name;
    current.accounts = image.accounts;
    current.colorHex = image.colorHex;
    current.imagePath = image.imagePath;
    current.knowledge = image.knowledge;
    current.goals = image.goals;
    current.pillars = image.pillars;
    current.archived = image.archived;
}

} // namespace detail_brandactions

BrandChanges::BrandChanges(Links links, QObject* parent) : QObject(parent), m_links(links)
{}

QFuture<bool> BrandChanges::changeBrand(const QUuid& id, const QString& actionName, BrandService::BrandChange change)
{
    using namespace detail_brandactions;
    const std::optional<BrandProfile> brand = m_links.brands.brand(id);
    if (!brand || !change)
        return QtFuture::makeReadyFuture(false);
    const BrandProfile image = *brand;
    return m_links.brands.updateBrand(id, change).then(this, [this, id, actionName, change, image](QFuture<bool> done) {
        if (!wrote(done))
            return false;
        const Change back = [image](BrandProfile& b) { putBack(b, image); };
        m_links.model.registerUndo(std::make_unique<BrandStep>(m_links.model, actionName, id, change, back));
        return true;
    });
}

QFuture<void> BrandChanges::removePlatform(kelvast::tasks::Platform platform, const QUuid& brandID)
{
    using namespace detail_brandactions;
    const std::optional<BrandProfile> brand = m_links.brands.brand(brandID);
    if (!brand || !brand->handle(platform))
        return QtFuture::makeReadyFuture();
    const QString text = kelvast::tasks::label(platform) + QStringLiteral(" entfernt · ") + brand->name;
    return changeBrand(brandID, QStringLiteral("Plattform entfernen"),
                       [platform](BrandProfile& b) { b.setHandle(QString(), platform); })
        .then(this, [this, text](bool stored) {
            if (stored)
                m_links.model.showToast(text, QStringLiteral("minus.circle"), true);
        });
}

QFuture<void> BrandChanges::putAwayBrand(const QUuid& id)
{
    using namespace detail_brandactions;
    const std::optional<BrandProfile> brand = m_links.brands.brand(id);
    if (!brand || brand->archived)
        return QtFuture::makeReadyFuture();
    const QString text = QStringLiteral("„") + brand->name + QStringLiteral("“ weggelegt");
    return changeBrand(id, QStringLiteral("Marke weglegen"), [](BrandProfile& b) { b.archived = true; })
        .then(this, [this, text](bool stored) {
            if (stored)
                m_links.model.showToast(text, QStringLiteral("archivebox"), true);
        });
}

QFuture<void> BrandChanges::removePillar(const QString& pillar, const QUuid& brandID)
{
    using namespace detail_brandactions;
    return changeBrand(brandID, QStringLiteral("Säule entfernen"),
                       [pillar](BrandProfile& b) { b.pillars.removeAll(pillar); })
        .then(this, [this, pillar](bool stored) {
            if (stored)
                m_links.model.showToast(QStringLiteral("Säule entfernt · ") + pillar, QStringLiteral("minus.circle"),
                                        true);
        });
}

} // namespace quorvel
