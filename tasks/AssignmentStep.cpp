#include "tasks/AssignmentStep.h"

#include "team/TeamJsonWriter.h"
#include "team/TeamProject.h"

#include "tasks/TaskCoding.h"

#include "team/TeamCodec.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"
#include "core/RelativePath.h"

#include <QHashFunctions>

#include <cmath>

namespace kelvast::tasks {

size_t qHash(const AssignmentDependency& dependency, size_t seed) noexcept
{
    return qHashMulti(seed, int(dependency.kind), dependency.id);
}

void writeJson(team::TeamJsonWriter& writer, const AssignmentDependency& dependency)
{
    writer.beginObject();
    writer.key(dependency.kind == AssignmentDependency::Kind::assignment ? "assignment" : "shotRequest");
    writer.uuid(dependency.id);
    writer.endObject();
}

void to_json(Json& j, const AssignmentDependency& dependency)
{
    j = team::jsonTree(dependency);
}

void from_json(const Json& j, AssignmentDependency& dependency)
{
    json::requireObject(j);
    if (const Json* assignment = json::optionalMember(j, "assignment")) {
        dependency = AssignmentDependency::assignment(json::decodeUuid(*assignment));
        return;
    }
    dependency = AssignmentDependency::shotRequest(json::decodeUuid(json::required(j, "shotRequest")));
}

AssignmentStep::AssignmentStep(const QUuid& id, const QString& title, bool isDone)
    : id(id), title(title), isDone(isDone)
{}

size_t qHash(const AssignmentStep& step, size_t seed) noexcept
{
    seed = qHashMulti(seed, step.id, step.title, step.isDone);
    return hashOptional(step.waitsFor, seed);
}

void writeJson(team::TeamJsonWriter& writer, const AssignmentStep& step)
{
    writer.beginObject();
    writer.key("id");
    writer.uuid(step.id);
    writer.key("isDone");
    writer.boolean(step.isDone);
    writer.key("title");
    writer.string(step.title);
    if (step.waitsFor) {
        writer.key("waitsFor");
        writeJson(writer, *step.waitsFor);
    }
    writer.endObject();
}

void to_json(Json& j, const AssignmentStep& step)
{
    j = team::jsonTree(step);
}

void from_json(const Json& j, AssignmentStep& step)
{
    json::requireObject(j);
    AssignmentStep read;
    read.id = coding::member<QUuid>(j, "id", coding::uuid).value_or(QUuid::createUuid());
    read.title = coding::member<QString>(j, "title", coding::text).value_or(QString());
    read.isDone = coding::member<bool>(j, "isDone", coding::boolean).value_or(false);
    read.waitsFor = coding::member<AssignmentDependency>(j, "waitsFor",
                                                         [](const Json& v) { return v.get<AssignmentDependency>(); });
    step = std::move(read);
}

VersionNote::VersionNote(const QUuid& id, std::optional<double> seconds, const QString& text, const QString& by,
                         const QDateTime& at)
    : id(id), seconds(seconds), text(text), by(team::TeamMember::normalized(by)), at(at)
{}

std::optional<QString> VersionNote::timecode() const
{
    // 2^63 is the first whole number of seconds that no 64-bit count holds;
    // NaN fails both comparisons.
    if (!seconds || !(*seconds >= 0) || !(*seconds < 9223372036854775808.0))
        return std::nullopt;
    const qint64 whole = qint64(std::trunc(*seconds));
    const QLatin1Char zero('0');
    if (whole < 3600)
        return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(whole / 3600).arg(whole / 60 % 60, 2, 10, zero).arg(whole % 60, 2, 10, zero);
}

size_t qHash(const VersionNote& note, size_t seed) noexcept
{
    seed = qHashMulti(seed, note.id);
    seed = hashOptional(note.seconds, seed);
    return qHashMulti(seed, note.text, note.by, note.at);
}

void writeJson(team::TeamJsonWriter& writer, const VersionNote& note)
{
    writer.beginObject();
    writer.key("at");
    writer.date(note.at);
    writer.key("by");
    writer.string(note.by);
    writer.key("id");
    writer.uuid(note.id);
    if (note.seconds) {
        writer.key("seconds");
        writer.number(*note.seconds);
    }
    writer.key("text");
    writer.string(note.text);
    writer.endObject();
}

void to_json(Json& j, const VersionNote& note)
{
    j = team::jsonTree(note);
}

void from_json(const Json& j, VersionNote& note)
{
    json::requireObject(j);
    VersionNote read;
    read.id = json::decodeUuid(json::required(j, "id"));
    if (const Json* seconds = json::optionalMember(j, "seconds"))
        read.seconds = coding::number(*seconds);
    read.text = json::required(j, "text").get<QString>();
    read.by = json::required(j, "by").get<QString>();
    read.at = team::codec::decodeDate(json::required(j, "at"));
    note = std::move(read);
}

AssignmentVersion::AssignmentVersion(qint64 number, const QString& file, const QDateTime& detected)
    : number(number), file(file), detected(detected)
{}

QString AssignmentVersion::label() const
{
    return QLatin1Char('v') + QString::number(number);
}

size_t qHash(const AssignmentVersion& version, size_t seed) noexcept
{
    seed = qHashMulti(seed, version.number, version.file, version.detected, version.notes, version.approved);
    seed = hashOptional(version.approvedBy, seed);
    return hashOptional(version.approvedAt, seed);
}

void writeJson(team::TeamJsonWriter& writer, const AssignmentVersion& version)
{
    writer.beginObject();
    writer.key("approved");
    writer.boolean(version.approved);
    if (version.approvedAt) {
        writer.key("approvedAt");
        writer.date(*version.approvedAt);
    }
    if (version.approvedBy) {
        writer.key("approvedBy");
        writer.string(*version.approvedBy);
    }
    writer.key("detected");
    writer.date(version.detected);
    writer.key("file");
    writer.string(version.file);
    writer.key("notes");
    writer.beginArray();
    for (const VersionNote& note : version.notes)
        writeJson(writer, note);
    writer.endArray();
    writer.key("number");
    writer.integer(version.number);
    writer.endObject();
}

void to_json(Json& j, const AssignmentVersion& version)
{
    j = team::jsonTree(version);
}

void from_json(const Json& j, AssignmentVersion& version)
{
    json::requireObject(j);
    AssignmentVersion read;
    read.number = json::decodeInt64(json::required(j, "number"));
    read.file = json::required(j, "file").get<QString>();
    if (!RelativePath::isFileName(read.file))
        throw DecodingError(QStringLiteral("Kein Dateiname"));
    read.detected = coding::member<QDateTime>(j, "detected", coding::date).value_or(coding::distantPast());
    read.notes =
        coding::member<QList<VersionNote>>(j, "notes", coding::wholeList<VersionNote>).value_or(QList<VersionNote>());
    read.approved = coding::member<bool>(j, "approved", coding::boolean).value_or(false);
    read.approvedBy = coding::member<QString>(j, "approvedBy", coding::text);
    read.approvedAt = coding::member<QDateTime>(j, "approvedAt", coding::date);
    version = std::move(read);
}

} // namespace kelvast::tasks
