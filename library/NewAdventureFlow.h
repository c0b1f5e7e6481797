#pragma once

// The question trails of the sheets that create a new adventure or a new
// collection, the name proposals for a new adventure and the one-line
// summary of a planned adventure.

#include "core/Calendar.h"
#include "core/Trail.h"
#include "library/AdventurePlanner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kelvast {

namespace NewAdventureFlow {

QList<StepTrail::Step> steps(bool team);

/// Names for a new adventure of `year`: earlier adventures' titles (newest
/// year first), then the stage names, without names the year already has,
/// at most `limit`.
QStringList suggestions(const QList<std::pair<QString, std::optional<int>>>& adventures, const QStringList& stages,
                        int year, int limit);

/// "12.–14. Apr. · mit Team", "Zeitraum offen · allein".
QString summary(const NewAdventure& adventure, const Calendar& calendar);

} // namespace NewAdventureFlow

namespace NewCollectionFlow {

QList<StepTrail::Step> steps(bool rule);

} // namespace NewCollectionFlow

} // namespace kelvast
