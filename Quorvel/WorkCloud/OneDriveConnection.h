#pragma once

// The OneDrive surface of the setup, the settings and the today page over
// the OneDrive service. Built by the central model over the service, which outlives it;
// bound to the GUI thread.

#include "Quorvel/WorkCloud/OneDriveModel.h"

#include <QObject>

namespace kelvast {
class OneDriveService;
} // namespace kelvast

namespace quorvel {

class OneDriveConnection : public QObject, public OneDriveModel {
    Q_OBJECT
public:
    explicit OneDriveConnection(kelvast::OneDriveService& oneDrive);

    QObject* oneDriveObject() override { return this; }
    OneDriveReading oneDriveReading() const override;
    void connectOneDriveChanges(QObject* context, std::function<void()> changed) override;
    void connectConnectionChanges(QObject* context, std::function<void()> changed) override;
    void connectTransferChanges(QObject* context, std::function<void()> changed) override;
    void signIn() override;
    void signOut() override;
    void chooseFolder(const QString& folder) override;
    void testUploadSpeed() override;

private:
    kelvast::OneDriveService& m_oneDrive;
};

} // namespace quorvel
