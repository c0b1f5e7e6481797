#pragma once

// What the settings' account and target rows, the routing line and the
// target sheets read and change of where the backups go besides the personal
// OneDrive: the work side's target with its choice, and the further targets
// with their status lines, their provider sign-in, saving, opening, removing
// and the check against the library. The work cloud's own connection
// (`CloudTargetsConnection`) implements it over the work cloud and the
// further targets' services; the views reach it only through this surface.

#include "KelvastCloud/CloudConnection.h"
#include "KelvastCloud/CloudProvider.h"
#include "KelvastCloud/CloudTarget.h"
#include "KelvastCloud/CloudTargetsService.h"
#include "core/ModelPointer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

class CloudTargetsModel {
public:
    /// What a provider sign-in ends with: the new target id and the account,
    /// or the error (a `CancelledError` when the user gave up).
    using SignInResult = kelvast::CloudTargetsService::Result<kelvast::CloudTargetsService::SignedIn>;

    /// The object behind the surface, held weakly by the views.
    virtual QObject* cloudTargetsObject() = 0;
    /// Calls `changed` on each change of the work target, of the further
    /// targets' list or statuses, of the library's inventory their status
    /// lines compare with, or of a running provider sign-in while `context`
    /// lives.
    virtual void connectTargetChanges(QObject* context, std::function<void()> changed) = 0;

    // The work side.
    /// Where the work side backs up, none before it was chosen.
    virtual std::optional<kelvast::CloudTarget> workTarget() const = 0;
    /// Makes the folder in the drive of the work account the work target.
    virtual void chooseWorkTarget(const QString& accountID, const kelvast::DriveLocation& drive, const QString& folder,
                                  const QString& driveName) = 0;

    // The further targets.
    /// In stored order.
    virtual QList<kelvast::CloudConnection> furtherTargets() const = 0;
    /// The German line under the target's row, against the library's last
    /// inventory.
    virtual QString statusLine(const kelvast::CloudConnection& connection) const = 0;
    /// Adds the target, or replaces the one with its id in place.
    virtual void saveTarget(const kelvast::CloudConnection& connection) = 0;
    /// Removes the target and its tokens; nothing at the target is touched.
    virtual void removeTarget(const QString& id) = 0;
    /// Opens the target's folder or its provider's page.
    virtual void openTarget(const kelvast::CloudConnection& connection) = 0;
    /// Lets the further targets compare themselves with the library.
    virtual void checkTargets() = 0;
    /// The provider whose browser sign-in runs now.
    virtual std::optional<kelvast::CloudProvider> signingIn() const = 0;
    /// The web sign-in of a provider; `done` follows with its result.
    virtual void signIn(kelvast::CloudProvider provider, std::function<void(SignInResult)> done) = 0;
    /// Drops the credentials of a signed-in id that never became a target.
    virtual void forgetPending(const QString& id) = 0;

protected:
    ~CloudTargetsModel() = default;
};

/// The targets' surface held so that it reads null once its object is gone.
using CloudTargetsPointer = kelvast::ModelPointer<CloudTargetsModel, &CloudTargetsModel::cloudTargetsObject>;

} // namespace quorvel
