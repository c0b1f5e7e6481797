#include "files/FirstStartPlan.h"

namespace kelvast::FirstStartPlan {

const std::vector<Step>& allSteps()
{
    static const std::vector<Step> all{Step::data, Step::settings, Step::library, Step::backup, Step::exports};
    return all;
}

QString toString(Step step)
{
    switch (step) {
    case Step::data:
        return QStringLiteral("data");
    case Step::settings:
        return QStringLiteral("settings");
    case Step::library:
        return QStringLiteral("library");
    case Step::backup:
        return QStringLiteral("backup");
    case Step::exports:
        return QStringLiteral("exports");
    }
    return {};
}

std::optional<Step> stepFromString(const QString& text)
{
    for (const Step step : allSteps()) {
        if (toString(step) == text)
            return step;
    }
    return std::nullopt;
}

OldData oldData(bool found, bool takenOver, bool declined)
{
    if (takenOver)
        return OldData::takenOver;
    if (!found)
        return OldData::none;
    if (declined)
        return OldData::declined;
    return OldData::waiting;
}

std::vector<Step> steps(OldData oldData, bool settingsWaiting, const std::set<Step>& locked)
{
    std::vector<Step> result;
    for (const Step step : allSteps()) {
        bool keep = false;
        switch (step) {
        case Step::data:
            keep = oldData == OldData::waiting;
            break;
        case Step::settings:
            keep = settingsWaiting && (oldData == OldData::none || oldData == OldData::takenOver);
            break;
        case Step::library:
        case Step::backup:
        case Step::exports:
            keep = locked.count(step) > 0;
            break;
        }
        if (keep)
            result.push_back(step);
    }
    return result;
}

} // namespace kelvast::FirstStartPlan
