/*
 * Declares one object that stands behind three view surfaces and holds nothing but a reference to
 * the service. Each surface asks for its object through its own accessor, and all three answer
 * with this one, so weak pointers held through different surfaces go null together. A view
 * connects with a context of its own, reads the values anew when it is told of a change, and
 * starts work through calls that mostly return futures. With no state kept here, views on
 * different surfaces see the same service state.
 */
#pragma once

// The team's surfaces of the planning views over the team service: the
// projects' and posts' readings, the work on a post and the connecting of a
// project. Built by the central model over the service, which outlives it;
// bound to the GUI thread.

#include "Quorvel/Team/TeamConnectingModel.h"
#include "Quorvel/Team/TeamPostWorkModel.h"
#include "Quorvel/Team/TeamPostsModel.h"

#include <QObject>

namespace quorvel {

// A forward declaration is enough because the class holds only a reference; code that includes
// this header does not pull in the service's own.
class TeamService;

// `QObject` has to come first among the bases, as Qt's meta-object compiler requires. The posts
// and post work surfaces have protected, non-virtual destructors, so this object cannot be deleted
// through a pointer to either of them.
class TeamPlanConnection : public QObject, public TeamPostsModel, public TeamPostWorkModel, public TeamConnectingModel {
    Q_OBJECT
public:
    explicit TeamPlanConnection(TeamService& team);

    // TeamPostsModel
    QObject* teamPostsObject() override { return this; }
    QList<kelvast::team::TeamConnection> teamConnections() const override;
    std::optional<kelvast::team::TeamConnection> teamConnection(const QUuid& id) const override;
    std::optional<kelvast::team::TeamConnection> linkedConnection(const QString& adventureID) const override;
    std::shared_ptr<const kelvast::team::TeamProjectState>
    projectState(const kelvast::team::TeamConnection& connection) const override;
    std::optional<QString> myAddress(const kelvast::team::TeamConnection& connection) const override;
    std::optional<kelvast::team::TeamMember> member(const std::optional<QString>& email,
                                                    const kelvast::team::TeamConnection& connection) const override;
    std::optional<TeamPostFound> postOf(const kelvast::tasks::Assignment& assignment) const override;
    std::optional<TeamPostFound> postSharedFrom(const QUuid& sourceID) const override;
    QDateTime lastSeen(const QUuid& connectionID) const override;
    void markSeen(const QUuid& connectionID) override;
    void connectConnectionChanges(QObject* context, std::function<void()> changed) override;
    void connectStateChanges(QObject* context, std::function<void()> changed) override;
    void connectAllTeamChanges(QObject* context, std::function<void()> changed) override;
    QFuture<void> refreshAll() override;
    // Pass the object that served as `context` in the connect calls; that is what Qt treats as the
    // receiver.
    void disconnectTeamChanges(QObject* receiver) override;

    // TeamPostWorkModel
    QObject* teamPostWorkObject() override { return this; }
    TeamWorkReading workReading() const override;
    void clearTeamMessage() override;
    // One callback serves two signals and gets no argument, so it has to read `workReading` again
    // to learn what changed.
    void connectWorkChanges(QObject* context, std::function<void()> changed) override;
    QFuture<bool> updatePost(const kelvast::team::TeamPost& post, const kelvast::team::TeamConnection& connection,
                             PostChange change) override;
    QFuture<void> fetchRaw(const kelvast::team::TeamPost& post,
                           const kelvast::team::TeamConnection& connection) override;
    std::optional<QString> workFolder(const kelvast::team::TeamPost& post,
                                      const kelvast::team::TeamConnection& connection) const override;
    void revealWorkFolder(const kelvast::team::TeamPost& post,
                          const kelvast::team::TeamConnection& connection) override;
    // The future carries no verdict: it also ends normally after a failed upload, and the team's
    // message says which it was.
    QFuture<void> uploadEdited(const QString& file, const kelvast::team::TeamPost& post,
                               const kelvast::team::TeamConnection& connection) override;
    QFuture<bool> confirmPublished(const kelvast::team::TeamPost& post,
                                   const kelvast::team::TeamConnection& connection) override;
    QFuture<void> publishNow(const kelvast::team::TeamPost& post,
                             const kelvast::team::TeamConnection& connection) override;
    QFuture<bool> sharePost(const kelvast::tasks::Assignment& assignment, const QStringList& files,
                            const kelvast::team::TeamConnection& connection,
                            const std::optional<kelvast::team::TeamMember>& assignee,
                            const std::optional<QDateTime>& due,
                            const QList<kelvast::team::TeamPlatform>& platforms) override;
    QFuture<void> refreshProject(const kelvast::team::TeamConnection& connection) override;
    void showPost(const QUuid& connectionID, const QUuid& postID) override;
    void startAddingMember(const QUuid& connectionID) override;

    // TeamConnectingModel
    QObject* teamConnectingObject() override { return this; }
    void adoptPrimaryAccount() override;
    kelvast::CloudAccountList teamAccounts() const override;
    void connectAccountChanges(QObject* context, std::function<void()> changed) override;
    bool isSigningIn() const override;
    std::optional<QString> signInError() const override;
    void connectSignInChanges(QObject* context, std::function<void()> changed) override;
    void startSignIn(kelvast::CloudAccountKind kind) override;
    // Not const, unlike the plain readings: taking empties the service's slot, so call it once and
    // keep what it returns.
    std::optional<kelvast::team::ConnectPrefill> takeConnectPrefill() override;
    std::optional<kelvast::TeamInvitation> takePendingInvitation() override;
    // The caller must check for null before using the client.
    std::shared_ptr<const kelvast::OneDriveClient> driveClient(const QString& accountID,
                                                               const kelvast::DriveLocation& drive) const override;
    // An empty optional means that the connecting ended with no connection to show. An exception
    // from the service's work is passed on through the future, so code that reads the result must
    // be ready for it to throw.
    QFuture<std::optional<kelvast::team::TeamConnection>>
    connectProject(const QString& accountID, const kelvast::DriveLocation& drive, const QString& driveName,
                   const QString& root, const QString& projectName, const std::optional<QString>& adventureID) override;
    QFuture<void> invite(const QString& email, const QString& name, kelvast::team::TeamRole role,
                         const kelvast::team::TeamConnection& connection) override;

private:
    // Sender of the signals that the connect methods wire up, and also the context of the wait in
    // `connectProject`; the wait hangs on the service and not on this object, so it goes on
    // without it.
    TeamService& m_team;
};

} // namespace quorvel
