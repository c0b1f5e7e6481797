#pragma once

// The undoable changes of the brands over the brand service: each change
// registers its undo step with the model only once the service wrote it,
// and the undo writes back the brand's own fields from the image taken
// before the change. The central model builds it.

#include "Quorvel/BrandService/BrandChangesModel.h"

#include <QObject>

namespace quorvel {

class AppModel;
class BrandService;

class BrandChanges : public QObject, public BrandChangesModel {
    Q_OBJECT
public:
    /// What the changes write and where their undo steps and toasts go;
    /// each outlives them.
    struct Links {
        AppModel& model;
        BrandService& brands;
    };

    explicit BrandChanges(Links links, QObject* parent = nullptr);

    QObject* brandChangesObject() override { return this; }
    QFuture<bool> changeBrand(const QUuid& id, const QString& actionName, BrandService::BrandChange change) override;
    QFuture<void> removePlatform(kelvast::tasks::Platform platform, const QUuid& brandID) override;
    QFuture<void> putAwayBrand(const QUuid& id) override;
    QFuture<void> removePillar(const QString& pillar, const QUuid& brandID) override;

private:
    Links m_links;
};

} // namespace quorvel
