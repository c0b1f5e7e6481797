#pragma once

// The targets' surface of the settings and the setup sheets over the work
// cloud, the further targets' service, the protection's library inventory
// and the library's folder. Built by the central model over them, which
// outlive it; bound to the GUI thread.

#include "Quorvel/WorkCloud/CloudTargetsModel.h"

#include <QObject>

namespace quorvel {

class LibraryStore;
class Protection;
class WorkCloudService;

class CloudTargetsConnection : public QObject, public CloudTargetsModel {
    Q_OBJECT
public:
    CloudTargetsConnection(WorkCloudService& workCloud, kelvast::CloudTargetsService& targets, Protection& protection,
                           LibraryStore& library);

    QObject* cloudTargetsObject() override { return this; }
    void connectTargetChanges(QObject* context, std::function<void()> changed) override;
    std::optional<kelvast::CloudTarget> workTarget() const override;
    void chooseWorkTarget(const QString& accountID, const kelvast::DriveLocation& drive, const QString& folder,
                          const QString& driveName) override;
    QList<kelvast::CloudConnection> furtherTargets() const override;
    QString statusLine(const kelvast::CloudConnection& connection) const override;
    void saveTarget(const kelvast::CloudConnection& connection) override;
    void removeTarget(const QString& id) override;
    void openTarget(const kelvast::CloudConnection& connection) override;
    /// Queued, so that a save just made is in the list the check reads;
    /// nothing without targets, an inventory or a library folder.
    void checkTargets() override;
    std::optional<kelvast::CloudProvider> signingIn() const override;
    void signIn(kelvast::CloudProvider provider, std::function<void(SignInResult)> done) override;
    void forgetPending(const QString& id) override;

private:
    WorkCloudService& m_workCloud;
    kelvast::CloudTargetsService& m_targets;
    Protection& m_protection;
    LibraryStore& m_library;
};

} // namespace quorvel
