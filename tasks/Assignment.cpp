#include "tasks/Assignment.h"

#include "tasks/PostLock.h"

#include "tasks/TaskCoding.h"

#include "team/ProjectLayout.h"
#include "team/TeamCodec.h"
#include "team/TeamJsonWriter.h"
#include "team/TeamProject.h"

#include "core/Lossy.h"
#include "core/OptionalHash.h"
#include "core/Unicode.h"
#include "core/UsageMode.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelvast::tasks {

using team::TeamJsonWriter;

namespace detail_assignment {

const char* const statusNames[] = {"idea", "planned", "inProgress", "review", "readyToPost", "posted"};
const char* const statusLabels[] = {"Idee", "Geplant", "In Arbeit", "Zur Abnahme", "Fertig", "Gepostet"};

std::optional<QString> trimmedOrNone(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString value = unicode::trimmedSpaces(*text);
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

template <typename T> T whole(const Json& value)
{
    return value.get<T>();
}

template <typename T> void writeList(TeamJsonWriter& writer, std::string_view key, const QList<T>& values)
{
    writer.key(key);
    writer.beginArray();
    for (const T& value : values)
        writeJson(writer, value);
    writer.endArray();
}

void writePaths(TeamJsonWriter& writer, std::string_view key, const QList<RelativePath>& paths)
{
    writer.key(key);
    writer.beginArray();
    for (const RelativePath& path : paths)
        writer.string(path.string());
    writer.endArray();
}

} // namespace detail_assignment

QString toString(AssignmentStatus status)
{
    return QString::fromLatin1(detail_assignment::statusNames[int(status)]);
}

std::optional<AssignmentStatus> assignmentStatusFromString(const QString& text)
{
    return coding::fromRawValue(text, allAssignmentStatuses);
}

QString label(AssignmentStatus status)
{
    return QString::fromUtf8(detail_assignment::statusLabels[int(status)]);
}

QString label(AssignmentStatus status, AssignmentFormat format, const ModeProfile& profile)
{
    if (status != AssignmentStatus::posted)
        return label(status);
    switch (format) {
    case AssignmentFormat::podcast:
    case AssignmentFormat::stock:
    case AssignmentFormat::delivery:
        return finalStatusLabel(work(format));
    default:
        return profile.words.posted;
    }
}

bool isOpen(AssignmentStatus status)
{
    return status != AssignmentStatus::posted;
}

QList<AssignmentStatus> soloStatuses()
{
    QList<AssignmentStatus> result;
    for (AssignmentStatus status : allAssignmentStatuses)
        if (status != AssignmentStatus::review)
            result << status;
    return result;
}

QList<AssignmentStatus> teamStatuses()
{
    return QList<AssignmentStatus>(allAssignmentStatuses.begin(), allAssignmentStatuses.end());
}

QList<AssignmentStatus> availableStatuses(bool team)
{
    return team ? teamStatuses() : soloStatuses();
}

QList<AssignmentStatus> availableStatuses(const ModeProfile& profile, bool team)
{
    return availableStatuses(team && profile.shows(ModeProfile::Area::team));
}

QString columnLabel(AssignmentStatus status, const QList<AssignmentFormat>& formats, const ModeProfile& profile)
{
    if (status != AssignmentStatus::posted)
        return label(status);
    if (formats.isEmpty())
        return profile.words.posted;
    const WorkKind kind = work(formats.first());
    for (AssignmentFormat format : formats)
        if (work(format) != kind)
            return profile.words.posted;
    return label(status, formats.first(), profile);
}

AssignmentError AssignmentError::invalidTransition(AssignmentStatus from, AssignmentStatus to)
{
    AssignmentError error(Case::invalidTransition);
    error.m_from = from;
    error.m_to = to;
    return error;
}

AssignmentError AssignmentError::versionNotFound(qint64 number)
{
    AssignmentError error(Case::versionNotFound);
    error.m_number = number;
    return error;
}

AssignmentError AssignmentError::newerSchema(qint64 schema)
{
    AssignmentError error(Case::newerSchema);
    error.m_number = schema;
    return error;
}

AssignmentError AssignmentError::notFound(const QUuid& id)
{
    AssignmentError error(Case::notFound);
    error.m_id = id;
    return error;
}

AssignmentError AssignmentError::templateNotFound(const QString& name)
{
    AssignmentError error(Case::templateNotFound);
    error.m_text = name;
    return error;
}

QString AssignmentError::errorDescription() const
{
    switch (m_case) {
    case Case::invalidTransition:
        return QStringLiteral("Von „") + label(m_from) + QStringLiteral("“ geht es nicht direkt zu „") + label(m_to)
            + QStringLiteral("“.");
    case Case::needsVersion:
        return QStringLiteral("Zur Abnahme braucht es eine Version im Bearbeitet-Ordner.");
    case Case::needsApprovedVersion:
        return QStringLiteral("Erst eine Version abnehmen, dann ist der Auftrag fertig.");
    case Case::reviewOnlyInTeam:
        return QStringLiteral("Abnahme gibt es nur im Team.");
    case Case::versionNotFound:
        return QStringLiteral("Version ") + QString::number(m_number) + QStringLiteral(" gibt es nicht.");
    case Case::newerSchema:
        return QStringLiteral("Eine neuere Fassung von Quorvel hat den Auftrag gespeichert (Format ")
            + QString::number(m_number) + QStringLiteral("). Aktualisiere Quorvel, dann lässt er sich öffnen.");
    case Case::notFound:
        return QStringLiteral("Den Auftrag gibt es nicht (mehr).");
    case Case::templateNotFound:
        return QStringLiteral("Keine Vorlage „") + m_text + QStringLiteral("“.");
    case Case::postLocked:
        return PostLock::message();
    }
    return {};
}

bool AssignmentError::operator==(const AssignmentError& other) const
{
    if (m_case != other.m_case)
        return false;
    switch (m_case) {
    case Case::invalidTransition:
        return m_from == other.m_from && m_to == other.m_to;
    case Case::versionNotFound:
    case Case::newerSchema:
        return m_number == other.m_number;
    case Case::notFound:
        return m_id == other.m_id;
    case Case::templateNotFound:
        return m_text == other.m_text;
    default:
        return true;
    }
}

size_t qHash(const AssignmentError& error, size_t seed) noexcept
{
    using Case = AssignmentError::Case;
    seed = qHashMulti(seed, int(error.errorCase()));
    switch (error.errorCase()) {
    case Case::invalidTransition:
        return qHashMulti(seed, int(error.from()), int(error.to()));
    case Case::versionNotFound:
    case Case::newerSchema:
        return qHashMulti(seed, error.number());
    case Case::notFound:
        return qHashMulti(seed, error.id());
    case Case::templateNotFound:
        return qHashMulti(seed, error.text());
    default:
        return seed;
    }
}

Assignment::Assignment() : folder(team::ProjectLayout::folderName(QString())), created(coding::distantPast())
{}

Assignment::Assignment(const QUuid& id, const QString& title, AssignmentFormat format, const QDateTime& created)
    : id(id), title(title), format(format), folder(team::ProjectLayout::folderName(title)), created(created)
{}

void Assignment::setPillar(const std::optional<QString>& pillar)
{
    m_storedPillar = detail_assignment::trimmedOrNone(pillar);
}

void Assignment::setClient(const std::optional<QString>& client)
{
    m_storedClient = detail_assignment::trimmedOrNone(client);
}

bool Assignment::isReleased() const
{
    return release && isActive(release->state);
}

bool Assignment::usesPageDesign() const
{
    for (const PostPage& page : postPages)
        if (page.layout != PostLayoutKind::fill || page.background != PostBackground::white || page.margin() != 0
            || !page.userTags.isEmpty())
            return true;
    return postOptions && (postOptions->aspect != PostAspect::portrait || !postOptions->collaborators().isEmpty());
}

std::optional<QString> Assignment::resultAspect() const
{
    if (!platform)
        return aspect(format);
    return formatRule(*platform, format).aspect;
}

qint64 Assignment::postSlideCount() const
{
    qint64 count = 0;
    for (const PostPage& page : postPages)
        count += page.slideCount();
    return count;
}

void Assignment::fitPostFormat()
{
    if (format == AssignmentFormat::photo || format == AssignmentFormat::carousel)
        format = postSlideCount() == 1 ? AssignmentFormat::photo : AssignmentFormat::carousel;
}

PostAspect Assignment::postAspect() const
{
    return postOptions ? postOptions->aspect : PostAspect::portrait;
}

QString Assignment::postStateWord() const
{
    if (release) {
        switch (release->state) {
        case PostJobState::uploading:
        case PostJobState::ready:
        case PostJobState::prepared:
            return QStringLiteral("Freigegeben");
        case PostJobState::running:
            return QStringLiteral("Entwickelt sich");
        case PostJobState::published:
            return QStringLiteral("Sichtbar");
        case PostJobState::failed:
            return QStringLiteral("Nicht erschienen");
        case PostJobState::withdrawn:
            break;
        }
    }
    return status == AssignmentStatus::posted ? QStringLiteral("Sichtbar") : QStringLiteral("Quorvel");
}

void Assignment::log(const QString& what, const QString& by, const QDateTime& at)
{
    activity.push_back(team::TeamActivity{team::TeamMember::normalized(by), at, what});
}

qint64 Assignment::storedSchema() const
{
    if (usesPageDesign())
        return 5;
    if (!postPages.isEmpty() || postOptions || release)
        return 4;
    if (!pages.isEmpty() || m_acceptedBy || platform || brandID || m_storedPillar || format == AssignmentFormat::youtube
        || format == AssignmentFormat::podcast || format == AssignmentFormat::stock)
        return 3;
    if (!caption.isEmpty() || !exports.isEmpty() || m_storedClient)
        return 2;
    return 1;
}

Assignment Assignment::read(const Json& json)
{
    using namespace detail_assignment;
    using coding::member;
    json::requireObject(json);
    Assignment a;
    a.id = json::decodeUuid(json::required(json, "id"));
    if (const auto schema = member<qint64>(json, "schemaVersion", coding::integer); schema && *schema > currentSchema)
        a.m_foreignSchema = schema;
    a.title = member<QString>(json, "title", coding::text).value_or(QString());
    a.format = member<AssignmentFormat>(json, "format", whole<AssignmentFormat>).value_or(AssignmentFormat::reel);
    a.length = member<AssignmentLength>(json, "length", whole<AssignmentLength>);
    a.due = member<QDateTime>(json, "due", coding::date);
    a.postAt = member<QDateTime>(json, "postAt", coding::date);
    if (const auto assignee = member<QString>(json, "assignee", coding::text)) {
        QString normal = team::TeamMember::normalized(*assignee);
        if (!normal.isEmpty())
            a.assignee = std::move(normal);
    }
    a.status = member<AssignmentStatus>(json, "status", [](const Json& v) {
                   return coding::decodeRawValue(v, allAssignmentStatuses);
               }).value_or(AssignmentStatus::idea);
    a.briefing = member<Briefing>(json, "briefing", whole<Briefing>).value_or(Briefing());
    a.material = coding::pathList(json, "material");
    if (const auto adventure = member<QString>(json, "adventureID", coding::text))
        if (const auto path = RelativePath::strict(*adventure))
            a.adventureID = path->string();
    a.steps = member<QList<AssignmentStep>>(json, "steps", coding::wholeList<AssignmentStep>)
                  .value_or(QList<AssignmentStep>());
    a.m_waitsFor = json::lenientList<AssignmentDependency>(json, "waitsFor", whole<AssignmentDependency>);
    a.versions = json::lenientList<AssignmentVersion>(json, "versions", whole<AssignmentVersion>);
    std::stable_sort(a.versions.begin(), a.versions.end(),
                     [](const AssignmentVersion& x, const AssignmentVersion& y) { return x.number < y.number; });
    a.folder = team::ProjectLayout::folderName(member<QString>(json, "folder", coding::text).value_or(a.title));
    a.teamPostID = member<QUuid>(json, "teamPostID", coding::uuid);
    a.templateID = member<QString>(json, "templateID", coding::text);
    a.created = member<QDateTime>(json, "created", coding::date).value_or(coding::distantPast());
    a.postedAt = member<QDateTime>(json, "postedAt", coding::date);
    a.archived = member<bool>(json, "archived", coding::boolean).value_or(false);
    a.deletedAt = member<QDateTime>(json, "deletedAt", coding::date);
    a.projectID = member<QUuid>(json, "projectID", coding::uuid);
    a.activity = member<QList<team::TeamActivity>>(json, "activity", coding::wholeList<team::TeamActivity>)
                     .value_or(QList<team::TeamActivity>());
    a.caption = member<QString>(json, "caption", coding::text).value_or(QString());
    a.exports = coding::pathList(json, "exports");
    a.setClient(member<QString>(json, "client", coding::text));
    a.pages = json::lenientList<AssignmentPage>(json, "pages", whole<AssignmentPage>);
    if (const auto acceptedBy = member<QString>(json, "acceptedBy", coding::text))
        a.m_acceptedBy = team::TeamMember::normalized(*acceptedBy);
    a.m_acceptedAt = member<QDateTime>(json, "acceptedAt", coding::date);
    a.platform = member<Platform>(json, "platform", whole<Platform>);
    a.brandID = member<QUuid>(json, "brandID", coding::uuid);
    a.setPillar(member<QString>(json, "pillar", coding::text));
    a.postPages = json::lenientList<PostPage>(json, "postPages", whole<PostPage>);
    a.postOptions = member<PostOptions>(json, "postOptions", whole<PostOptions>);
    a.release = member<PostRelease>(json, "release", whole<PostRelease>);
    return a;
}

Json Assignment::toJson() const
{
    return team::jsonTree(*this);
}

QByteArray Assignment::encode() const
{
    TeamJsonWriter writer;
    writeJson(writer, *this);
    return writer.take();
}

Assignment Assignment::decode(const QByteArray& bytes)
{
    return read(team::codec::parse(bytes));
}

size_t qHash(const Assignment& a, size_t seed) noexcept
{
    seed = hashOptional(a.isNewerSchema() ? std::optional<qint64>(a.schemaVersion()) : std::nullopt, seed);
    seed = qHashMulti(seed, a.id, a.title, int(a.format));
    seed = hashOptional(a.length, seed);
    seed = hashOptional(a.due, seed);
    seed = hashOptional(a.postAt, seed);
    seed = hashOptional(a.assignee, seed);
    seed = qHashMulti(seed, int(a.status), a.briefing, a.material);
    seed = hashOptional(a.adventureID, seed);
    seed = qHashMulti(seed, a.steps, a.waitsFor(), a.versions, a.folder);
    seed = hashOptional(a.teamPostID, seed);
    seed = hashOptional(a.templateID, seed);
    seed = qHashMulti(seed, a.created);
    seed = hashOptional(a.postedAt, seed);
    seed = qHashMulti(seed, a.archived);
    seed = hashOptional(a.deletedAt, seed);
    seed = hashOptional(a.projectID, seed);
    seed = qHashMulti(seed, a.activity, a.caption, a.exports, a.pages);
    seed = hashOptional(a.acceptedBy(), seed);
    seed = hashOptional(a.acceptedAt(), seed);
    seed = hashOptional(a.platform, seed);
    seed = hashOptional(a.brandID, seed);
    seed = hashOptional(a.pillar(), seed);
    seed = hashOptional(a.client(), seed);
    seed = qHashMulti(seed, a.postPages);
    seed = hashOptional(a.postOptions, seed);
    return hashOptional(a.release, seed);
}

void writeJson(TeamJsonWriter& writer, const Assignment& a)
{
    using namespace detail_assignment;
    // Keys in sorted order. Always written: schemaVersion, id, title, format,
    // status, briefing, material, steps, waitsFor, versions, folder, created,
    // archived, activity; the optionals only when set; caption, exports,
    // pages and postPages only when not empty.
    const auto text = [&writer](std::string_view key, const std::optional<QString>& value) {
        if (value) {
            writer.key(key);
            writer.string(*value);
        }
    };
    const auto date = [&writer](std::string_view key, const std::optional<QDateTime>& value) {
        if (value) {
            writer.key(key);
            writer.date(*value);
        }
    };
    const auto uuid = [&writer](std::string_view key, const std::optional<QUuid>& value) {
        if (value) {
            writer.key(key);
            writer.uuid(*value);
        }
    };
    writer.beginObject();
    date("acceptedAt", a.acceptedAt());
    text("acceptedBy", a.acceptedBy());
    writeList(writer, "activity", a.activity);
    text("adventureID", a.adventureID);
    writer.key("archived");
    writer.boolean(a.archived);
    text("assignee", a.assignee);
    uuid("brandID", a.brandID);
    writer.key("briefing");
    writeJson(writer, a.briefing);
    if (!a.caption.isEmpty()) {
        writer.key("caption");
        writer.string(a.caption);
    }
    text("client", a.client());
    writer.key("created");
    writer.date(a.created);
    date("deletedAt", a.deletedAt);
    date("due", a.due);
    if (!a.exports.isEmpty())
        writePaths(writer, "exports", a.exports);
    writer.key("folder");
    writer.string(a.folder);
    writer.key("format");
    writer.string(toString(a.format));
    writer.key("id");
    writer.uuid(a.id);
    if (a.length) {
        writer.key("length");
        writeJson(writer, *a.length);
    }
    writePaths(writer, "material", a.material);
    if (!a.pages.isEmpty())
        writeList(writer, "pages", a.pages);
    text("pillar", a.pillar());
    if (a.platform) {
        writer.key("platform");
        writer.string(toString(*a.platform));
    }
    date("postAt", a.postAt);
    if (a.postOptions) {
        writer.key("postOptions");
        writeJson(writer, *a.postOptions);
    }
    if (!a.postPages.isEmpty())
        writeList(writer, "postPages", a.postPages);
    date("postedAt", a.postedAt);
    uuid("projectID", a.projectID);
    if (a.release) {
        writer.key("release");
        writeJson(writer, *a.release);
    }
    writer.key("schemaVersion");
    writer.integer(a.schemaVersion());
    writer.key("status");
    writer.string(toString(a.status));
    writeList(writer, "steps", a.steps);
    uuid("teamPostID", a.teamPostID);
    text("templateID", a.templateID);
    writer.key("title");
    writer.string(a.title);
    writeList(writer, "versions", a.versions);
    writeList(writer, "waitsFor", a.waitsFor());
    writer.endObject();
}

void to_json(Json& j, const Assignment& assignment)
{
    j = assignment.toJson();
}

void from_json(const Json& j, Assignment& assignment)
{
    assignment = Assignment::read(j);
}

} // namespace kelvast::tasks
