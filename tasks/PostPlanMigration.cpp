#include "tasks/PostPlanMigration.h"

#include "core/KelvastError.h"

#include <QStringList>

namespace kelvast::tasks::PostPlanMigration {

Json Marker::toJson() const
{
    // Sorted, so an unchanged marker is written with the same bytes.
    QStringList texts;
    for (const QUuid& id : migrated)
        texts.append(json::uuidText(id));
    texts.sort();
    Json ids = Json::array();
    for (const QString& text : texts)
        ids.push_back(text.toStdString());
    return Json{{"migrated", ids}};
}

Marker Marker::read(const Json& value)
{
    json::requireObject(value);
    Marker marker;
    const auto found = value.find("migrated");
    if (found == value.end() || !found->is_array())
        return marker;
    try {
        for (const Json& element : *found)
            marker.migrated.insert(json::decodeUuid(element));
    } catch (const DecodingError&) {
        // One damaged entry makes the whole list unusable; the existing
        // assignments still keep a plan from being migrated twice.
        return Marker{};
    }
    return marker;
}

AssignmentStatus assignmentStatus(PostStatus status)
{
    switch (status) {
    case PostStatus::planned:
        return AssignmentStatus::planned;
    case PostStatus::editing:
        return AssignmentStatus::inProgress;
    case PostStatus::edited:
        return AssignmentStatus::readyToPost;
    case PostStatus::published:
        break;
    }
    return AssignmentStatus::posted;
}

QList<PostPlan> pending(const QList<PostPlan>& plans, const QSet<QUuid>& migrated, const QSet<QUuid>& existing)
{
    QList<PostPlan> result;
    for (const PostPlan& plan : plans)
        if (!migrated.contains(plan.id) && !existing.contains(plan.id))
            result.append(plan);
    return result;
}

Assignment assignment(const PostPlan& plan, const std::optional<QString>& exportFolder, const QDateTime& at)
{
    Assignment a(plan.id, plan.title, assignmentFormat(plan.format), at);
    a.status = assignmentStatus(plan.status);
    a.postAt = plan.scheduled;
    if (plan.status == PostStatus::published)
        a.postedAt = plan.scheduled.value_or(at);
    a.caption = plan.caption;
    if (const auto adventure = RelativePath::strict(plan.tripID))
        a.adventureID = adventure->string();
    for (const QString& item : plan.items)
        if (const auto path = RelativePath::strict(item))
            a.material.append(*path);
    if (exportFolder) {
        QString prefix = *exportFolder;
        if (!prefix.endsWith(QLatin1Char('/')))
            prefix += QLatin1Char('/');
        for (const QString& exported : plan.exports)
            if (exported.startsWith(prefix))
                if (const auto path = RelativePath::strict(exported.mid(prefix.size())))
                    a.exports.append(*path);
    }
    return a;
}

} // namespace kelvast::tasks::PostPlanMigration
