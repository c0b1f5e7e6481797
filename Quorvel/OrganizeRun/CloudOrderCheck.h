#pragma once

// The order check's surface for the night sheet and the sheet of where the
// recordings lie, over the OneDrive order check. Built by the central model
// over the check, which outlives it; bound to the GUI thread.

#include "Quorvel/OrganizeRun/CloudOrderModel.h"

#include <QObject>

namespace quorvel {

class CloudOrderCheck : public QObject, public CloudOrderModel {
    Q_OBJECT
public:
    explicit CloudOrderCheck(OrganizeCloudModel& cloud);

    QObject* cloudOrderObject() override { return this; }
    std::optional<Key> cloudOrderKey() const override;
    QFuture<std::optional<Summary>> refreshCloudOrder() override;
    void connectCloudOrderChanges(QObject* context, std::function<void()> changed) override;

private:
    OrganizeCloudModel& m_cloud;
};

} // namespace quorvel
