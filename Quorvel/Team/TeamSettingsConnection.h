#pragma once

// The work account's and the team projects' surfaces of the settings and the
// setup sheets over the team service. Built by the central model over the
// service, which outlives it; bound to the GUI thread.

#include "Quorvel/Team/TeamProjectsModel.h"
#include "Quorvel/Team/WorkAccountModel.h"

#include <QObject>

namespace quorvel {

class TeamService;

class TeamSettingsConnection : public QObject, public WorkAccountModel, public TeamProjectsModel {
    Q_OBJECT
public:
    explicit TeamSettingsConnection(TeamService& team);

    // WorkAccountModel
    QObject* workAccountObject() override { return this; }
    WorkAccountReading workAccount() const override;
    void connectWorkAccountChanges(QObject* context, std::function<void()> changed) override;
    void signInWork() override;
    void signOutWork() override;
    std::shared_ptr<const kelvast::OneDriveClient> workDriveClient(const kelvast::DriveLocation& drive) const override;

    // TeamProjectsModel
    QObject* teamProjectsObject() override { return this; }
    QList<TeamProjectReading> teamProjects() const override;
    std::optional<QString> accountTitle(const QString& accountID) const override;
    bool publishesHere() const override;
    void setPublishesHere(bool publishesHere) override;
    void connectTeamChanges(QObject* context, std::function<void()> changed) override;
    void disconnectProject(const QUuid& connectionID) override;
    void startConnecting() override;
    void startAddingMember(const QUuid& connectionID) override;
    void tellTeam(const QString& message) override;
    QFuture<void> addMember(const QString& email, const QString& name, kelvast::team::TeamRole role,
                            const kelvast::team::TeamConnection& connection) override;

private:
    TeamService& m_team;
};

} // namespace quorvel
