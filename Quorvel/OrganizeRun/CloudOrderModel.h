#pragma once

// What the night sheet and the sheet of where the recordings lie read and
// ask of the OneDrive order check: the inputs it would check now, a renewal
// of its summary and the changes of the summary and of a check computing.
// `CloudOrderCheck` implements it over the order check; the sheets reach the
// check only through this surface.

#include "Quorvel/OrganizeStores/OrganizeCloudModel.h"
#include "core/ModelPointer.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

class CloudOrderModel {
public:
    using Summary = OrganizeCloudModel::Summary;
    using Key = OrganizeCloudModel::Key;

    /// The object behind the surface, held weakly by the views.
    virtual QObject* cloudOrderObject() = 0;
    /// The inputs the check would read now; none while it cannot run
    /// (OneDrive not connected, no compare of the current library yet).
    virtual std::optional<Key> cloudOrderKey() const = 0;
    /// Renews the summary when its inputs changed since the stored one;
    /// resolves on the GUI thread with the summary then.
    virtual QFuture<std::optional<Summary>> refreshCloudOrder() = 0;
    /// Calls `changed` on each change of the summary and whenever a check
    /// starts or ends computing while `context` lives.
    virtual void connectCloudOrderChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~CloudOrderModel() = default;
};

/// The order check's surface held so that it reads null once its object is
/// gone.
using CloudOrderPointer = kelvast::ModelPointer<CloudOrderModel, &CloudOrderModel::cloudOrderObject>;

} // namespace quorvel
