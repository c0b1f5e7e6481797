#pragma once
// Neutral placeholder until the cloud clients are built: never connected, no drive.

#include <QString>

#include <functional>

namespace kelvast {

class OneDriveService {
public:
    OneDriveService() = default;

    /// The folder name used on OneDrive for the library ("Kelvast" without one).
    QString defaultFolder = QStringLiteral("Kelvast");
    std::function<void()> onConnected;
    std::function<void()> onSignedOut;

    bool isConnected() const { return false; }
};

} // namespace kelvast
