#include "glance/GlanceTrail.h"

#include "core/KelvastError.h"

#include <QHashFunctions>

namespace kelvast {

namespace glanceTrail {

QString rawValue(Trail::MarkState state)
{
    switch (state) {
    case Trail::MarkState::done:
        return QStringLiteral("done");
    case Trail::MarkState::open:
        return QStringLiteral("open");
    case Trail::MarkState::single:
        return QStringLiteral("single");
    }
    return {};
}

std::optional<Trail::MarkState> markStateFromRawValue(const QString& text)
{
    for (const auto state : {Trail::MarkState::done, Trail::MarkState::open, Trail::MarkState::single})
        if (rawValue(state) == text)
            return state;
    return std::nullopt;
}

Json toJson(const GlanceTrail& trail)
{
    Json marks = Json::array();
    for (const Trail::Mark& mark : trail.marks)
        marks.push_back(Json{{"title", mark.title}, {"state", rawValue(mark.state)}});
    return Json{{"marks", std::move(marks)}, {"summit", trail.summit}};
}

GlanceTrail fromJson(const Json& value)
{
    const Json& marks = json::required(value, "marks");
    if (!marks.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: marks"));
    GlanceTrail trail;
    for (const Json& element : marks) {
        Trail::Mark mark;
        mark.title = json::required(element, "title").get<QString>();
        const QString state = json::required(element, "state").get<QString>();
        // Only "done" and "single" mean something besides open.
        const auto known = markStateFromRawValue(state);
        mark.state = known.value_or(Trail::MarkState::open);
        trail.marks.push_back(mark);
    }
    trail.summit = json::required(value, "summit").get<QString>();
    return trail;
}

} // namespace glanceTrail

namespace glanceStage {

QList<GlanceStage> allCases()
{
    return {GlanceStage::idea,   GlanceStage::planned, GlanceStage::inProgress,
            GlanceStage::review, GlanceStage::ready,   GlanceStage::posted};
}

QString rawValue(GlanceStage stage)
{
    switch (stage) {
    case GlanceStage::idea:
        return QStringLiteral("idea");
    case GlanceStage::planned:
        return QStringLiteral("planned");
    case GlanceStage::inProgress:
        return QStringLiteral("inProgress");
    case GlanceStage::review:
        return QStringLiteral("review");
    case GlanceStage::ready:
        return QStringLiteral("ready");
    case GlanceStage::posted:
        return QStringLiteral("posted");
    }
    return {};
}

std::optional<GlanceStage> fromRawValue(const QString& text)
{
    for (const GlanceStage stage : allCases())
        if (rawValue(stage) == text)
            return stage;
    return std::nullopt;
}

GlanceTrail trail(GlanceStage stage, bool forClients)
{
    const auto mark = [stage](const QString& title, GlanceStage from) {
        return Trail::Mark{title, stage >= from ? Trail::MarkState::done : Trail::MarkState::open};
    };
    GlanceTrail result;
    result.marks = {
        mark(QStringLiteral("Geplant"), GlanceStage::planned),
        mark(QStringLiteral("In Arbeit"), GlanceStage::inProgress),
        mark(QStringLiteral("Fertig"), GlanceStage::ready),
        mark(forClients ? QStringLiteral("Abgeben") : QStringLiteral("Posten"), GlanceStage::posted),
    };
    result.summit = forClients ? QStringLiteral("Abgegeben") : QStringLiteral("Gepostet");
    return result;
}

Json toJson(GlanceStage stage)
{
    return rawValue(stage);
}

GlanceStage fromJson(const Json& value)
{
    const QString text = value.get<QString>();
    if (const auto stage = fromRawValue(text))
        return *stage;
    throw DecodingError(text);
}

} // namespace glanceStage

size_t qHash(GlanceStage stage, size_t seed) noexcept
{
    return ::qHash(int(stage), seed);
}

} // namespace kelvast
