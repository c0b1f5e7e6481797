#pragma once

// What the settings' account rows, the team pane and the work target sheet
// read and change of the team's work account: the account signed in now,
// whether a sign-in runs and its last error as one reading, the sign-in, the
// sign-out and the Graph client of the account's drives. The team's own
// connection (`TeamSettingsConnection`) implements it over the team service;
// the views reach it only through this surface.

#include "KelvastCloud/CloudAccount.h"
#include "core/ModelPointer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kelvast {
class DriveLocation;
class OneDriveClient;
} // namespace kelvast

namespace quorvel {

/// The work account as it is now.
struct WorkAccountReading {
    /// The first work account signed in, none without one.
    std::optional<kelvast::CloudAccount> account;
    /// A sign-in runs in the browser.
    bool signingIn = false;
    /// The German sentence of the last failed sign-in.
    std::optional<QString> signInError;
    bool operator==(const WorkAccountReading&) const = default;
};

class WorkAccountModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* workAccountObject() = 0;
    /// The work account now; `connectWorkAccountChanges` tells its changes.
    virtual WorkAccountReading workAccount() const = 0;
    /// Calls `changed` on each change of the accounts, of the running
    /// sign-in or of its error while `context` lives.
    virtual void connectWorkAccountChanges(QObject* context, std::function<void()> changed) = 0;
    /// Starts the sign-in of a work account in the browser.
    virtual void signInWork() = 0;
    /// Signs the work account signed in now out; the personal one stays.
    virtual void signOutWork() = 0;
    /// The Graph client of the work account's `drive`, made anew on every
    /// call; null without a work account or while it has no token.
    virtual std::shared_ptr<const kelvast::OneDriveClient>
    workDriveClient(const kelvast::DriveLocation& drive) const = 0;

protected:
    ~WorkAccountModel() = default;
};

/// The work account surface held so that it reads null once its object is
/// gone.
using WorkAccountPointer = kelvast::ModelPointer<WorkAccountModel, &WorkAccountModel::workAccountObject>;

} // namespace quorvel
