#pragma once

// What the setup journey's views read and change: the journey with its
// facts and the skipped steps, the reminder line hidden for good, and the
// command that opens the setup window. The journey's readings implement it
// over the stores its facts come from; the views never include those.

#include "core/ModelPointer.h"
#include "core/SetupJourney.h"

#include <QObject>

#include <functional>
#include <optional>
#include <set>

namespace quorvel {

class SetupJourneyModel {
public:
    /// The object that lives as long as the journey's readings: the context
    /// of work a view starts, held weakly.
    virtual QObject* setupJourneyObject() = 0;
    /// The journey of the usage mode with the facts now and the skipped steps.
    virtual kelvast::SetupJourney setupJourney() const = 0;
    /// Which journey steps are done now; `modeChosen`, when given, stands
    /// for the stored answer how the user works.
    virtual kelvast::SetupJourney::Facts journeyFacts(std::optional<bool> modeChosen) const = 0;
    /// Calls `changed` in `context` after every change of what the journey reads.
    virtual void connectJourneyChanges(QObject* context, const std::function<void()>& changed) = 0;
    /// The journey steps the user skipped.
    virtual const std::set<kelvast::SetupJourney::Step>& setupSkipped() const = 0;
    virtual void setSetupSkipped(const std::set<kelvast::SetupJourney::Step>& steps) = 0;
    /// Whether the reminder line of the journey is hidden for good.
    virtual bool setupLineHidden() const = 0;
    virtual void setSetupLineHidden(bool hidden) = 0;
    /// Opens the setup window (the journey's row on Heute).
    virtual void showSetup() = 0;

protected:
    ~SetupJourneyModel() = default;
};

/// The journey's surface held so that it reads null once its object is gone.
using SetupJourneyPointer = kelvast::ModelPointer<SetupJourneyModel, &SetupJourneyModel::setupJourneyObject>;

} // namespace quorvel
