#pragma once

// The steps the first start walks through, from three facts the
// application gathers: what became of the earlier version's data, whether
// its settings still wait, and which folders are still locked.

#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace kelvast {

namespace FirstStartPlan {

enum class Step {
    data,
    settings,
    library,
    backup,
    exports,
};

/// All steps, in their order.
const std::vector<Step>& allCases();
/// "data", "settings", "library", "backup", "exports".
QString toString(Step step);
/// The step with exactly that text; absent for any other text.
std::optional<Step> stepFromString(const QString& text);

/// What became of the earlier version's data.
enum class OldData {
    none, // nothing found
    waiting, // found, neither taken over nor declined
    takenOver,
    declined,
};

/// First rule that applies: taken over; nothing found; declined; waiting.
OldData oldData(bool found, bool takenOver, bool declined);

/// The steps to walk, in the order of `allCases()`.
std::vector<Step> steps(OldData oldData, bool settingsWaiting, const std::set<Step>& locked);

} // namespace FirstStartPlan

} // namespace kelvast
