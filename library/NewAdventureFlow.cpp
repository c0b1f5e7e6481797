#include "library/NewAdventureFlow.h"

#include "core/QuickDate.h"
#include "core/Unicode.h"

#include <QSet>

#include <algorithm>

namespace kelvast {

namespace NewAdventureFlow {

QList<StepTrail::Step> steps(bool team)
{
    QList<StepTrail::Step> list{
        {QStringLiteral("where"), QStringLiteral("Ort"), QStringLiteral("Wohin geht’s?"), false},
        {QStringLiteral("when"), QStringLiteral("Zeit"), QStringLiteral("Wann bist du unterwegs?"), true},
    };
    if (team)
        list.push_back({QStringLiteral("team"), QStringLiteral("Team"), QStringLiteral("Mit Team?"), false});
    return list;
}

QStringList suggestions(const QList<std::pair<QString, std::optional<int>>>& adventures, const QStringList& stages,
                        int year, int limit)
{
    QSet<QString> taken;
    QList<std::pair<QString, int>> earlier;
    for (const auto& [title, adventureYear] : adventures) {
        if (!adventureYear)
            continue;
        if (*adventureYear == year)
            taken.insert(unicode::lowercase(title));
        else
            earlier.push_back({title, *adventureYear});
    }
    std::stable_sort(earlier.begin(), earlier.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList candidates;
    for (const auto& e : earlier)
        candidates << e.first;
    candidates << stages;

    QStringList result;
    for (const QString& candidate : candidates) {
        if (result.size() >= limit)
            break;
        const QString trimmed = unicode::trimmedSpaces(candidate);
        if (trimmed.isEmpty())
            continue;
        const QString key = unicode::lowercase(trimmed);
        if (taken.contains(key))
            continue;
        taken.insert(key);
        result << trimmed;
    }
    return result;
}

QString summary(const NewAdventure& adventure, const Calendar& calendar)
{
    const QString period = adventure.start
        ? QuickDate::rangeLabel(*adventure.start, adventure.end.value_or(*adventure.start), calendar)
        : QStringLiteral("Zeitraum offen");
    return period + QStringLiteral(" · ") + (adventure.team ? QStringLiteral("mit Team") : QStringLiteral("allein"));
}

} // namespace NewAdventureFlow

namespace NewCollectionFlow {

QList<StepTrail::Step> steps(bool rule)
{
    QList<StepTrail::Step> list{
        {QStringLiteral("mode"), QStringLiteral("Art"), QStringLiteral("Von Hand oder nach Regel?"), false}};
    if (rule)
        list.push_back({QStringLiteral("rule"), QStringLiteral("Regel"), QStringLiteral("Was soll hinein?"), false});
    list.push_back({QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("Wie soll sie heißen?"), false});
    return list;
}

} // namespace NewCollectionFlow

} // namespace kelvast
