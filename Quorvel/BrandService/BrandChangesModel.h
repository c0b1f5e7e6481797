#pragma once

// The undoable changes of a brand the brand views make: a named change of
// the caller's own, and the three built on it (a platform removed, the
// brand put away, a content pillar removed). Each is one step on the
// window's undo stack once the brand service stored it; the three confirm
// with a toast. The central model's brand changes implement it.

#include "Quorvel/BrandService/BrandService.h"
#include "core/ModelPointer.h"
#include "tasks/Platform.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUuid>

namespace quorvel {

class BrandChangesModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* brandChangesObject() = 0;
    /// A named, undoable change of the brand; true once it is stored.
    virtual QFuture<bool> changeBrand(const QUuid& id, const QString& actionName, BrandService::BrandChange change) = 0;
    /// Drops the brand's accounts on the platform ("Plattform entfernen").
    virtual QFuture<void> removePlatform(kelvast::tasks::Platform platform, const QUuid& brandID) = 0;
    /// Puts the brand away ("Marke weglegen").
    virtual QFuture<void> putAwayBrand(const QUuid& id) = 0;
    /// Removes every entry of the pillar from the brand ("Säule entfernen").
    virtual QFuture<void> removePillar(const QString& pillar, const QUuid& brandID) = 0;

protected:
    ~BrandChangesModel() = default;
};

/// The brand changes held so that they read null once their object is gone.
using BrandChangesPointer = kelvast::ModelPointer<BrandChangesModel, &BrandChangesModel::brandChangesObject>;

} // namespace quorvel
