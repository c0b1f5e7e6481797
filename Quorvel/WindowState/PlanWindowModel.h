#pragma once

// What the planning views open in the window: the prompt that names or
// makes a project, the media picker that adds recordings to one, and the
// setup window at a step. `WindowState` implements it; these views reach
// the rest of the window's state not at all.

#include "Quorvel/WindowState/WindowSheets.h"
#include "core/ModelPointer.h"
#include "core/SetupJourney.h"

#include <QObject>

#include <functional>
#include <optional>

namespace quorvel {

class PlanWindowModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* planWindowObject() = 0;
    /// The project prompt the window shows, if any.
    virtual const std::optional<ProjectPrompt>& projectPrompt() const = 0;
    /// Shows (or, with none, closes) the project prompt.
    virtual void setProjectPrompt(const std::optional<ProjectPrompt>& prompt) = 0;
    /// Calls `changed` on each change of the project prompt while `context` lives.
    virtual void connectProjectPromptChanges(QObject* context, std::function<void()> changed) = 0;
    /// Opens (or, with none, closes) the media picker of a project.
    virtual void setProjectMediaPicker(const std::optional<ProjectPickerRequest>& request) = 0;
    /// The step the setup window opens on next.
    virtual void setSetupFocus(const std::optional<kelvast::SetupJourney::Step>& step) = 0;
    /// Opens or closes the setup window.
    virtual void setShowsSetup(bool shows) = 0;

protected:
    ~PlanWindowModel() = default;
};

/// The planning views' window surface held so that it reads null once the
/// window state is gone.
using PlanWindowPointer = kelvast::ModelPointer<PlanWindowModel, &PlanWindowModel::planWindowObject>;

} // namespace quorvel
