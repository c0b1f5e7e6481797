#pragma once

// What the new-adventure sheet and a prepared adventure's page change of the
// planned adventures and ask of the team: planning an adventure, taking one
// off the list, whether its team is connected and opening the connection.
// `AdventurePlans` implements it over the planned adventures and the team;
// the model builds one and hands it to the sheet and the page.

#include "core/ModelPointer.h"
#include "library/AdventurePlanner.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>

namespace quorvel {

class AdventurePlansModel {
public:
    /// The object behind the surface, held weakly by the views.
    virtual QObject* adventurePlansObject() = 0;
    /// Makes the plan's missing folders in the library and records the
    /// adventure, created `now`. Throws AdventurePlannerError when the
    /// library folder is not there: nothing is made or recorded then.
    virtual void planAdventure(const kelvast::AdventurePlan& plan, const kelvast::NewAdventure& adventure,
                               const QString& library, const QDateTime& now) = 0;
    /// Takes the planned adventure off the list; its folders stay.
    virtual void forgetPlannedAdventure(const QString& folder) = 0;
    /// Whether a team project is connected to the adventure's folder.
    virtual bool teamConnected(const QString& folder) const = 0;
    /// Opens the team connection prefilled with the adventure's title and
    /// folder, after `delay`; the team holds the wait, so it ends also once
    /// the asking view is gone.
    virtual void connectTeam(const QString& title, const QString& folder,
                             std::chrono::milliseconds delay = std::chrono::milliseconds(0)) = 0;

protected:
    ~AdventurePlansModel() = default;
};

/// A pointer to the adventure plans that reads null once they are gone.
using AdventurePlansPointer = kelvast::ModelPointer<AdventurePlansModel, &AdventurePlansModel::adventurePlansObject>;

} // namespace quorvel
