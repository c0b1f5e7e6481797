#pragma once
// Neutral placeholder until the cloud clients are built: never connected, no drive.

#include "core/RelativePath.h"

#include <QString>

#include <functional>
#include <optional>

namespace kelvast {

class OneDriveService {
public:
    enum class State { signedOut, signingIn, connected };

    OneDriveService() = default;
    virtual ~OneDriveService() = default;

    /// The folder name used on OneDrive for the library ("Kelvast" without one).
    QString defaultFolder = QStringLiteral("Kelvast");
    std::function<void()> onConnected;
    std::function<void()> onSignedOut;

    State state() const { return m_state; }
    bool isConnected() const { return m_state == State::connected; }
    /// The OneDrive folder chosen to mirror the library; none chosen yet.
    std::optional<QString> chosenFolder() const { return m_chosenFolder; }
    /// The measured upload speed in bytes per second; unknown before uploads ran.
    virtual std::optional<double> uploadSpeed() const { return std::nullopt; }
    /// Whether the queue of moves inside OneDrive holds back an upload to
    /// `destination` (it would land where a move is still pending).
    virtual bool relocationHoldsBack(const RelativePath& destination) const
    {
        (void)destination;
        return false;
    }

protected:
    State m_state = State::signedOut;
    std::optional<QString> m_chosenFolder;
};

} // namespace kelvast
