#pragma once

// What the brand views and the post plan read and change of a brand's
// Instagram connection: the access that holds the connections, the brand
// being connected and the message of the last attempt, and connecting and
// disconnecting. `PostPublishing` implements it over the publishing service;
// the model builds one and hands it on.

#include "core/ModelPointer.h"
#include "publish/PublishRecords.h"
#include "tasks/Brand.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace quorvel {

class InstagramConnectionModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* instagramConnectionObject() = 0;
    /// The account's publishing access with its connections; none before
    /// the first answer.
    virtual std::optional<kelvast::publish::PublishAccess> access() const = 0;
    /// The brand whose connection is under way; none while none is.
    virtual std::optional<QUuid> instagramBusy() const = 0;
    /// The message of the last connection attempt of the brand; none without one.
    virtual std::optional<QString> instagramMessage(const QUuid& brand) const = 0;
    /// Calls `changed` on each change of the access, the brand under way or
    /// the message while `context` lives.
    virtual void connectInstagramChanges(QObject* context, std::function<void()> changed) = 0;
    /// Starts the sign-in that connects the brand's Instagram account.
    virtual void connectInstagram(const kelvast::tasks::BrandProfile& brand) = 0;
    /// Ends the brand's connection; the sentence of what went wrong, or none.
    virtual QFuture<std::optional<QString>> disconnectInstagram(const QUuid& brand) = 0;

protected:
    ~InstagramConnectionModel() = default;
};

/// A pointer to the Instagram connections that reads null once they are gone.
using InstagramConnectionPointer =
    kelvast::ModelPointer<InstagramConnectionModel, &InstagramConnectionModel::instagramConnectionObject>;

} // namespace quorvel
