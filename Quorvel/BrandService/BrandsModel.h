#pragma once

// What the brand, post and assignment views read and change of the brands:
// the brands with their lookups, the brand the brands sheet is to show and
// whether it shows, the post plan's stored view, a new brand and the swap of
// two planned posts' dates. `BrandService` implements it; the model hands its
// brand service to the views as this surface.

#include "core/ModelPointer.h"
#include "tasks/Brand.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class BrandsModel {
public:
    /// The object behind the surface, held weakly by the views; the context
    /// of the work they start.
    virtual QObject* brandsObject() = 0;
    /// All brands, archived ones included, in the service's order.
    virtual const QList<kelvast::tasks::BrandProfile>& brands() const = 0;
    /// The brands that are not archived, in the order of `brands`.
    virtual QList<kelvast::tasks::BrandProfile> activeBrands() const = 0;
    /// The first brand with the id, archived ones included; none for no id.
    virtual std::optional<kelvast::tasks::BrandProfile> brand(const std::optional<QUuid>& id) const = 0;
    /// The brand the brands sheet is to show.
    virtual const std::optional<QUuid>& sheet() const = 0;
    /// Shows or hides the brands sheet.
    virtual void setShowsSheet(bool shows) = 0;
    /// The post plan's stored view text; none when nothing is stored.
    virtual std::optional<QString> storedPostPlanView() const = 0;
    /// Keeps the post plan's view text in the user defaults.
    virtual void storePostPlanView(const QString& view) = 0;
    /// Calls `changed` on each change of the brands while `context` lives.
    virtual void connectBrandChanges(QObject* context, std::function<void()> changed) = 0;
    /// Stores a new brand; none when it was not stored (the notice says why).
    virtual QFuture<std::optional<kelvast::tasks::BrandProfile>> createBrand(QString name) = 0;
    /// The two planned posts exchange their post dates, undoable.
    virtual QFuture<void> swapPostDates(QUuid first, QUuid second) = 0;

protected:
    ~BrandsModel() = default;
};

/// A pointer to the brands that reads null once they are gone.
using BrandsPointer = kelvast::ModelPointer<BrandsModel, &BrandsModel::brandsObject>;

} // namespace quorvel
