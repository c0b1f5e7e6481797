#pragma once

// What the setup steps, the OneDrive sheet, the settings' OneDrive row, the
// cloud sheets, the night row and sheet and the departure check read and
// change of the personal OneDrive: its connection, account, last error,
// folders and upload speed as one reading, the sign-in, the sign-out, the
// choice of the folder and the speed test. `OneDriveConnection` implements it
// over the OneDrive service; the views reach it only through this surface.

#include "core/ModelPointer.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quorvel {

/// The OneDrive as it is now.
struct OneDriveReading {
    bool connected = false;
    bool signingIn = false;
    /// The sign-in ran out; signing in anew renews it.
    bool expired = false;
    /// The account's address, when it has one.
    std::optional<QString> email;
    std::optional<QString> lastError;
    /// The folder in the drive's root the recordings go to unless another
    /// was chosen.
    QString defaultFolder;
    std::optional<QString> chosenFolder;
    /// The folders in the drive's root, as last listed.
    QStringList rootFolders;
    /// The upload speed in bytes per second, once measured.
    std::optional<double> uploadSpeed;
    /// A speed test runs.
    bool testingSpeed = false;
    /// The folder in use: the chosen one, else the default.
    QString folder() const { return chosenFolder.value_or(defaultFolder); }
    bool operator==(const OneDriveReading&) const = default;
};

class OneDriveModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* oneDriveObject() = 0;
    /// The OneDrive now; `connectOneDriveChanges` tells its changes.
    virtual OneDriveReading oneDriveReading() const = 0;
    /// Calls `changed` on each change of the connection, the account, the
    /// last error, the expiry or the folders while `context` lives.
    virtual void connectOneDriveChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of the connection's state only while
    /// `context` lives.
    virtual void connectConnectionChanges(QObject* context, std::function<void()> changed) = 0;
    /// Calls `changed` on each change of what an upload reckons with while
    /// `context` lives: the connection's state, the quota, the upload speed
    /// and whether a speed test runs.
    virtual void connectTransferChanges(QObject* context, std::function<void()> changed) = 0;
    /// Starts the sign-in in the browser.
    virtual void signIn() = 0;
    virtual void signOut() = 0;
    /// Makes `folder` (in the drive's root) the folder in use.
    virtual void chooseFolder(const QString& folder) = 0;
    /// Measures the upload speed with a short test upload.
    virtual void testUploadSpeed() = 0;

protected:
    ~OneDriveModel() = default;
};

/// The OneDrive surface held so that it reads null once its object is gone.
using OneDrivePointer = kelvast::ModelPointer<OneDriveModel, &OneDriveModel::oneDriveObject>;

} // namespace quorvel
