#pragma once

// What the settings' Unsplash rows read and do of the Unsplash account: the
// user name, the access key as typed, the connection's line and the
// sign-in, connecting a name, keeping a key, signing in and out, forgetting
// the account, reading the numbers and opening the studio, with the changes
// of each. `UnsplashService` implements it; these rows reach Unsplash only
// through this surface.

#include "Quorvel/UnsplashService/UnsplashMarksModel.h"
#include "core/ModelPointer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

/// The account's values as they stand.
struct UnsplashAccountReading {
    /// The connected user name; empty while none is connected.
    QString username;
    /// The access key exactly as typed.
    QString storedAccessKey;
    /// The connection in one German sentence.
    QString statusLine;
    /// A sign-in token is there.
    bool signedIn = false;
};

class UnsplashAccountModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* unsplashAccountObject() = 0;
    virtual UnsplashAccountReading accountReading() const = 0;
    /// Calls `changed` on each change of the user name while `context` lives.
    virtual void connectUsernameChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of the access key, the sign-in (the
    /// token or one under way) or the connection's line while `context`
    /// lives.
    virtual void connectAccountChanges(QObject* context, std::function<void()> changed) = 0;
    /// Whether a sign-in may start now, and the sign-in button's hint, with
    /// the maker account signed in or not.
    virtual bool canSignIn(bool accountSignedIn) const = 0;
    virtual QString signInHint(bool accountSignedIn) const = 0;
    /// Stores the name cleaned (trimmed, every "@" removed).
    virtual void setUsername(const QString& username) = 0;
    /// Keeps the key (an empty one removes it).
    virtual void setStoredAccessKey(const QString& key) = 0;
    /// Starts a sign-in and returns at once.
    virtual void signIn() = 0;
    /// Forgets the sign-in; keeps the user name, the numbers and the portfolio.
    virtual void signOut() = 0;
    /// Forgets the sign-in, the user name and the numbers; keeps the key and
    /// the portfolio.
    virtual void disconnect() = 0;
    /// Starts reading the user's photos and numbers when a name and a key
    /// or a sign-in allow it; nothing otherwise.
    virtual void readNumbers() = 0;
    /// Brings the main window forward and shows the studio, on `tab` when given.
    virtual void openStudio(std::optional<UnsplashStudioTab> tab) = 0;

protected:
    ~UnsplashAccountModel() = default;
};

/// A pointer to the Unsplash account that reads null once the service is gone.
using UnsplashAccountPointer =
    kelvast::ModelPointer<UnsplashAccountModel, &UnsplashAccountModel::unsplashAccountObject>;

} // namespace quorvel
