#pragma once

// How the user works with the program: alone, for clients or in a team
// (the usage mode and the way of working it comes from), the realm the
// sidebar shows (private or work) and the workspace of the library pages.
// `WorkingMode` implements it; pages and sheets that only read or change
// these values take this face instead of the model.

#include "core/ModelPointer.h"
#include "core/Realm.h"
#include "core/UsageMode.h"
#include "core/WorkSetup.h"

#include <QObject>

#include <functional>

namespace quorvel {

class WorkingModeModel {
public:
    /// The object behind the face, held weakly by the views.
    virtual QObject* workingModeObject() = 0;

    /// The usage mode: what the program shows and in which words.
    virtual kelvast::UsageMode usageMode() const = 0;
    /// Calls `changed` on each change of the usage mode while `context` lives.
    virtual void connectUsageModeChanges(QObject* context, std::function<void()> changed) = 0;

    /// The way of working chosen in the setup; its mode is the usage mode.
    virtual kelvast::WorkSetup workSetup() const = 0;
    /// Stores the way of working and follows the usage mode with it.
    virtual void setWorkSetup(const kelvast::WorkSetup& setup) = 0;
    /// Calls `changed` on each change of the way of working while `context` lives.
    virtual void connectWorkSetupChanges(QObject* context, std::function<void()> changed) = 0;

    /// The realm the user chose (whether a team is there or not).
    virtual kelvast::Realm realm() const = 0;
    virtual void setRealm(kelvast::Realm realm) = 0;
    /// Calls `changed` on each change of the chosen realm while `context` lives.
    virtual void connectRealmChanges(QObject* context, std::function<void()> changed) = 0;

    /// The workspace in effect: the chosen one as the usage mode allows it.
    virtual kelvast::Workspace activeWorkspace() const = 0;
    virtual void setWorkspace(kelvast::Workspace workspace) = 0;
    /// Calls `changed` on each change of the chosen workspace while `context` lives.
    virtual void connectWorkspaceChanges(QObject* context, std::function<void()> changed) = 0;

protected:
    ~WorkingModeModel() = default;
};

/// The working mode held so that it reads null once its owner is gone.
using WorkingModePointer = kelvast::ModelPointer<WorkingModeModel, &WorkingModeModel::workingModeObject>;

} // namespace quorvel
