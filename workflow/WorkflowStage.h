#pragma once

// The four stages every adventure passes through: secure (back up), select
// (rate and choose), hand off (to an editing program) and publish. A usage
// profile decides which stages the window shows and what they are called.

#include "core/Json.h"
#include "core/UsageMode.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {

/// The stages in their order; the raw value is the stage number 1 ... 4.
enum class WorkflowStage { secure = 1, select = 2, handoff = 3, publish = 4 };

/// All four stages, in order.
inline constexpr std::array<WorkflowStage, 4> allWorkflowStages{WorkflowStage::secure, WorkflowStage::select,
                                                                WorkflowStage::handoff, WorkflowStage::publish};

/// The stage number: 1 ... 4.
inline int rawValue(WorkflowStage stage)
{
    return int(stage);
}
/// The stage with this number; absent for anything but 1 ... 4.
std::optional<WorkflowStage> workflowStageFromRawValue(qint64 value);
/// The stage at this position of the full trail (0 secure ... 3 publish);
/// absent for every other position.
std::optional<WorkflowStage> workflowStageFromTrailIndex(qint64 index);

/// The default title: "Sichern", "Auswählen", "Übergeben", "Posten".
QString label(WorkflowStage stage);
/// The title of the profile's first station with this stage's number; the
/// default title when no station has it.
QString label(WorkflowStage stage, const ModeProfile& profile);
/// The stages the profile shows, in the order of its stations (a station
/// whose number names no stage is skipped; one listed twice comes twice).
QList<WorkflowStage> workflowStages(const ModeProfile& profile);

inline size_t qHash(WorkflowStage stage, size_t seed = 0) noexcept
{
    return ::qHash(int(stage), seed);
}

/// Stored as its number; any other number, or anything not a whole number,
/// fails to decode.
void to_json(Json& j, WorkflowStage stage);
void from_json(const Json& j, WorkflowStage& stage);

} // namespace kelvast
