#pragma once

// The journey's brand step's surface over the brand service and the
// publishing's own surfaces (`PostPublishing`). Built by the central model
// over the two, which outlive it; bound to the GUI thread.

#include "Quorvel/PublishService/BrandSetupModel.h"

#include <QObject>

namespace quorvel {

class BrandService;
class PostPublishing;

class BrandSetup : public QObject, public BrandSetupModel {
    Q_OBJECT
public:
    BrandSetup(BrandService& brands, PostPublishing& publishing);

    QObject* brandSetupObject() override { return this; }
    QList<kelvast::tasks::BrandProfile> activeBrands() const override;
    void connectBrandChanges(QObject* context, std::function<void()> changed) override;
    QFuture<std::optional<kelvast::tasks::BrandProfile>> createBrand(QString name) override;
    QFuture<bool> setInstagramHandle(const QUuid& brand, const QString& handle) override;
    std::optional<QString> brandMessage() const override;
    std::optional<kelvast::publish::PublishAccess> access() const override;
    QFuture<void> refreshAccess() override;
    std::optional<QUuid> instagramBusy() const override;
    std::optional<QString> instagramMessage(const QUuid& brand) const override;
    void connectInstagramChanges(QObject* context, std::function<void()> changed) override;
    void connectInstagram(const kelvast::tasks::BrandProfile& brand) override;

private:
    BrandService& m_brands;
    PostPublishing& m_publishing;
};

} // namespace quorvel
