#include "workflow/WorkflowStage.h"

namespace kelvast {

std::optional<WorkflowStage> workflowStageFromRawValue(qint64 value)
{
    if (value < 1 || value > 4)
        return std::nullopt;
    return WorkflowStage(int(value));
}

std::optional<WorkflowStage> workflowStageFromTrailIndex(qint64 index)
{
    if (index < 0 || index >= qint64(allWorkflowStages.size()))
        return std::nullopt;
    return allWorkflowStages[size_t(index)];
}

QString label(WorkflowStage stage)
{
    switch (stage) {
    case WorkflowStage::secure:
        return QStringLiteral("Sichern");
    case WorkflowStage::select:
        return QStringLiteral("Auswählen");
    case WorkflowStage::handoff:
        return QStringLiteral("Übergeben");
    case WorkflowStage::publish:
        return QStringLiteral("Posten");
    }
    return {};
}

QString label(WorkflowStage stage, const ModeProfile& profile)
{
    for (const ModeProfile::Station& station : profile.stations) {
        if (station.stage == rawValue(stage))
            return station.title;
    }
    return label(stage);
}

QList<WorkflowStage> workflowStages(const ModeProfile& profile)
{
    QList<WorkflowStage> stages;
    for (const ModeProfile::Station& station : profile.stations) {
        if (const auto stage = workflowStageFromRawValue(station.stage))
            stages.append(*stage);
    }
    return stages;
}

void to_json(Json& j, WorkflowStage stage)
{
    j = rawValue(stage);
}

void from_json(const Json& j, WorkflowStage& stage)
{
    const auto number = json::wholeNumber(j);
    if (!number)
        throw DecodingError(QStringLiteral("Stufennummer erwartet"));
    const auto parsed = workflowStageFromRawValue(*number);
    if (!parsed)
        throw DecodingError(QStringLiteral("Unbekannte Stufe: ") + QString::number(*number));
    stage = *parsed;
}

} // namespace kelvast
