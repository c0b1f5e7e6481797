#pragma once

// What the journey's brand step reads and changes: the active brands, a new
// brand and the Instagram handle of one, the service's last notice, and the
// publishing access with the brands' Instagram connections. `BrandSetup`
// implements it over the brand service and the publishing's surfaces; the
// step reaches them only through this surface.

#include "core/ModelPointer.h"
#include "publish/PublishRecords.h"
#include "tasks/Brand.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class BrandSetupModel {
public:
    /// The object behind the surface, held weakly by the views; the context
    /// of the work they start.
    virtual QObject* brandSetupObject() = 0;
    /// The brands that are not archived, in the service's order.
    virtual QList<kelvast::tasks::BrandProfile> activeBrands() const = 0;
    /// Calls `changed` on each change of the brands while `context` lives.
    virtual void connectBrandChanges(QObject* context, std::function<void()> changed) = 0;
    /// Stores a new brand; none when it was not stored (`brandMessage` says
    /// why).
    virtual QFuture<std::optional<kelvast::tasks::BrandProfile>> createBrand(QString name) = 0;
    /// Stores the brand's Instagram handle; false when that failed.
    virtual QFuture<bool> setInstagramHandle(const QUuid& brand, const QString& handle) = 0;
    /// The last one-line notice of the brands.
    virtual std::optional<QString> brandMessage() const = 0;
    /// The account's publishing access with its connections; none before
    /// the first answer.
    virtual std::optional<kelvast::publish::PublishAccess> access() const = 0;
    /// Asks for the publishing access anew.
    virtual QFuture<void> refreshAccess() = 0;
    /// The brand whose connection is under way; none while none is.
    virtual std::optional<QUuid> instagramBusy() const = 0;
    /// The message of the last connection attempt of the brand; none without one.
    virtual std::optional<QString> instagramMessage(const QUuid& brand) const = 0;
    /// Calls `changed` on each change of the access, the brand under way or
    /// the message while `context` lives.
    virtual void connectInstagramChanges(QObject* context, std::function<void()> changed) = 0;
    /// Starts the sign-in that connects the brand's Instagram account.
    virtual void connectInstagram(const kelvast::tasks::BrandProfile& brand) = 0;

protected:
    ~BrandSetupModel() = default;
};

/// The brand step's surface held so that it reads null once its object is
/// gone.
using BrandSetupPointer = kelvast::ModelPointer<BrandSetupModel, &BrandSetupModel::brandSetupObject>;

} // namespace quorvel
