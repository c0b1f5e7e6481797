#pragma once

// What the sheet that connects a team project reads and calls: the accounts
// signed in for teams and their sign-in, the answers waiting for the sheet
// (a prefill, an invitation link), the Graph client of an account's drive,
// the connecting itself and the invitations that follow it. The team's own
// connection for the planning views (`TeamPlanConnection`) implements it
// over the team service; the sheet reaches it only through this surface.

#include "KelvastCloud/CloudAccount.h"
#include "KelvastCloud/DriveLocation.h"
#include "KelvastCloud/TeamInvitation.h"
#include "core/ModelPointer.h"
#include "team/TeamConnection.h"
#include "team/TeamProject.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelvast {
class OneDriveClient;
}

namespace quorvel {

class TeamConnectingModel {
public:
    /// The object behind the surface, held weakly by the sheet; the context
    /// of the work it starts.
    virtual QObject* teamConnectingObject() = 0;
    /// Records the personal OneDrive's account as the primary team account
    /// once OneDrive is connected and reports an address.
    virtual void adoptPrimaryAccount() = 0;
    /// The Microsoft accounts signed in for team use.
    virtual kelvast::CloudAccountList teamAccounts() const = 0;
    /// Calls `changed` on each change of the accounts while `context` lives.
    virtual void connectAccountChanges(QObject* context, std::function<void()> changed) = 0;
    /// Whether a sign-in runs in the browser.
    virtual bool isSigningIn() const = 0;
    /// The German sentence of the last failed sign-in.
    virtual std::optional<QString> signInError() const = 0;
    /// Calls `changed` on each change of the running sign-in or of its
    /// error while `context` lives.
    virtual void connectSignInChanges(QObject* context, std::function<void()> changed) = 0;
    /// Opens the Microsoft sign-in of an account of that kind in the browser.
    virtual void startSignIn(kelvast::CloudAccountKind kind) = 0;
    /// The answers waiting for the sheet, taken (and so cleared).
    virtual std::optional<kelvast::team::ConnectPrefill> takeConnectPrefill() = 0;
    /// The invitation link waiting for the sheet, taken (and so cleared).
    virtual std::optional<kelvast::TeamInvitation> takePendingInvitation() = 0;
    /// The Graph client of an account's drive, made anew on every call;
    /// null while the account has no token provider.
    virtual std::shared_ptr<const kelvast::OneDriveClient> driveClient(const QString& accountID,
                                                                       const kelvast::DriveLocation& drive) const = 0;
    /// Links this computer to the project in the drive folder `root` (joins
    /// or creates it); fails with the sentence of what went wrong. The
    /// future's result is the connection made or found.
    virtual QFuture<std::optional<kelvast::team::TeamConnection>>
    connectProject(const QString& accountID, const kelvast::DriveLocation& drive, const QString& driveName,
                   const QString& root, const QString& projectName, const std::optional<QString>& adventureID) = 0;
    /// Invites a person into the project with the role; never fails, tells
    /// in the team's message.
    virtual QFuture<void> invite(const QString& email, const QString& name, kelvast::team::TeamRole role,
                                 const kelvast::team::TeamConnection& connection) = 0;

protected:
    ~TeamConnectingModel() = default;
};

/// The connecting surface held so that it reads null once its object is gone.
using TeamConnectingPointer = kelvast::ModelPointer<TeamConnectingModel, &TeamConnectingModel::teamConnectingObject>;

} // namespace quorvel
