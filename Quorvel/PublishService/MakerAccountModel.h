#pragma once

// What the onboarding's account page, the sign-in and deletion sheets, the
// settings' account row and the Unsplash row read and change of the
// Quorvel-Konto: its state as one reading, the two-step sign-in, the
// sign-out and the deletion. `MakerAccountConnection` implements it over the
// account model; the views reach the account only through this surface and
// never see its session or its token.

#include "KelvastCloud/AccountDeletionClient.h"
#include "core/ModelPointer.h"

#include <QFuture>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

/// The account as it is now.
struct MakerAccountReading {
    /// The account's address while signed in.
    std::optional<QString> email;
    /// A code, sign-in, sign-out or deletion request is running.
    bool busy = false;
    /// The last German error text of the sign-in.
    std::optional<QString> problem;
    /// The normalised address a code was sent to, while that code is awaited.
    std::optional<QString> pendingEmail;
    bool signedIn() const { return email.has_value(); }
    bool operator==(const MakerAccountReading&) const = default;
};

class MakerAccountModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* accountObject() = 0;
    /// The account now; `connectAccountChanges` tells its changes.
    virtual MakerAccountReading accountReading() const = 0;
    /// Calls `changed` on each change of the reading while `context` lives.
    virtual void connectAccountChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each sign-in and sign-out only while `context` lives.
    virtual void connectSignInChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` when a request starts or ends while `context` lives.
    virtual void connectBusyChanges(QObject* context, std::function<void()> changed) = 0;
    /// True when the service accepted to mail a code to the typed address.
    virtual QFuture<bool> requestCode(const QString& typed) = 0;
    /// True when signed in with the code sent to the pending address.
    virtual QFuture<bool> confirm(const QString& typed) = 0;
    /// Back to entering an address: no pending address, no problem.
    virtual void startOver() = 0;
    /// Signed out at once; the service is told afterwards.
    virtual QFuture<void> signOut() = 0;
    /// Deletes the account at the maker's web service; never fails.
    virtual QFuture<kelvast::AccountDeletionOutcome> deleteAccount() = 0;

protected:
    ~MakerAccountModel() = default;
};

/// The account surface held so that it reads null once its object is gone.
using MakerAccountPointer = kelvast::ModelPointer<MakerAccountModel, &MakerAccountModel::accountObject>;

} // namespace quorvel
