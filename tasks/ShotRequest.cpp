#include "tasks/ShotRequest.h"

#include "tasks/TaskCoding.h"

#include "team/TeamCodec.h"
#include "team/TeamJsonWriter.h"
#include "team/TeamProject.h"

#include "core/OptionalHash.h"

#include <QHashFunctions>

namespace kelvast::tasks {

ShotRequest ShotRequest::read(const Json& json)
{
    using coding::member;
    json::requireObject(json);
    ShotRequest r;
    r.schemaVersion = member<qint64>(json, "schemaVersion", coding::integer).value_or(currentSchema);
    r.id = json::decodeUuid(json::required(json, "id"));
    r.text = member<QString>(json, "text", coding::text).value_or(QString());
    r.requestedBy =
        team::TeamMember::normalized(member<QString>(json, "requestedBy", coding::text).value_or(QString()));
    r.place = member<QString>(json, "place", coding::text);
    if (const auto adventure = member<QString>(json, "adventureID", coding::text))
        if (const auto path = RelativePath::strict(*adventure))
            r.adventureID = path->string();
    r.created = member<QDateTime>(json, "created", coding::date).value_or(coding::distantPast());
    r.fulfilledAt = member<QDateTime>(json, "fulfilledAt", coding::date);
    r.fulfilledBy = member<QString>(json, "fulfilledBy", coding::text);
    r.material = coding::pathList(json, "material");
    return r;
}

QByteArray ShotRequest::encode() const
{
    team::TeamJsonWriter writer;
    writeJson(writer, *this);
    return writer.take();
}

ShotRequest ShotRequest::decode(const QByteArray& bytes)
{
    return read(team::codec::parse(bytes));
}

void writeJson(team::TeamJsonWriter& writer, const ShotRequest& r)
{
    // Keys in sorted order; the optionals only when set.
    writer.beginObject();
    if (r.adventureID) {
        writer.key("adventureID");
        writer.string(*r.adventureID);
    }
    writer.key("created");
    writer.date(r.created);
    if (r.fulfilledAt) {
        writer.key("fulfilledAt");
        writer.date(*r.fulfilledAt);
    }
    if (r.fulfilledBy) {
        writer.key("fulfilledBy");
        writer.string(*r.fulfilledBy);
    }
    writer.key("id");
    writer.uuid(r.id);
    writer.key("material");
    writer.beginArray();
    for (const RelativePath& path : r.material)
        writer.string(path.string());
    writer.endArray();
    if (r.place) {
        writer.key("place");
        writer.string(*r.place);
    }
    writer.key("requestedBy");
    writer.string(r.requestedBy);
    writer.key("schemaVersion");
    writer.integer(r.schemaVersion);
    writer.key("text");
    writer.string(r.text);
    writer.endObject();
}

size_t qHash(const ShotRequest& r, size_t seed) noexcept
{
    seed = qHashMulti(seed, r.schemaVersion, r.id, r.text, r.requestedBy);
    seed = hashOptional(r.place, seed);
    seed = hashOptional(r.adventureID, seed);
    seed = qHashMulti(seed, r.created);
    seed = hashOptional(r.fulfilledAt, seed);
    seed = hashOptional(r.fulfilledBy, seed);
    return qHashMulti(seed, r.material);
}

} // namespace kelvast::tasks
