#pragma once

// What the onboarding and the settings panes open and close in the window:
// the setup window itself, a setup sheet over the main window and the
// phone's pairing sheet, and the journey step the setup window opens on.
// `WindowState` implements it; these views reach the rest of the window's
// state not at all.

#include "Quorvel/WindowState/WindowSheets.h"
#include "core/ModelPointer.h"
#include "core/SetupJourney.h"

#include <QObject>

#include <optional>

namespace quorvel {

class SetupWindowModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* setupWindowObject() = 0;
    /// Opens (or, with none, closes) a setup sheet over the main window.
    virtual void setSetupSheet(const std::optional<SetupSheet>& sheet) = 0;
    /// Opens or closes the setup window.
    virtual void setShowsSetup(bool shows) = 0;
    /// Opens or closes the phone's pairing sheet.
    virtual void setShowsPhonePairing(bool shows) = 0;
    /// The step the setup window was asked to open on, once: the request is
    /// gone after this call.
    virtual std::optional<kelvast::SetupJourney::Step> takeSetupFocus() = 0;

protected:
    ~SetupWindowModel() = default;
};

/// The setup's window surface held so that it reads null once the window
/// state is gone.
using SetupWindowPointer = kelvast::ModelPointer<SetupWindowModel, &SetupWindowModel::setupWindowObject>;

} // namespace quorvel
