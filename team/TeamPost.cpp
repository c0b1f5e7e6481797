#include "team/TeamPost.h"

#include "team/ProjectLayout.h"

#include "core/KelvastError.h"
#include "core/Unicode.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelvast::team {

namespace detail_team_post {

const char* const statusNames[] = {"shared", "assigned", "inEdit", "edited", "scheduled", "published"};
const char* const statusLabels[] = {"freigegeben", "zugewiesen", "in Bearbeitung",
                                    "bearbeitet",  "geplant",    "veröffentlicht"};

/// Reads an optional member with `read`; a value that cannot be read counts
/// as absent and marks the read as lossy.
template <typename T, typename Read>
std::optional<T> tolerant(const Json& object, const char* key, bool& lossy, Read&& read)
{
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::nullopt;
    try {
        return read(*member);
    } catch (const std::exception&) {
        lossy = true;
        return std::nullopt;
    }
}

QStringList textList(const Json& value)
{
    if (!value.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    QStringList result;
    for (const Json& entry : value)
        result << entry.get<QString>();
    return result;
}

PublishLease readLease(const Json& value, bool& lossy)
{
    json::requireObject(value);
    PublishLease lease;
    lease.holder = json::required(value, "holder").get<QString>();
    lease.expires = codec::decodeDate(json::required(value, "expires"));
    lease.token = tolerant<QUuid>(value, "token", lossy, [](const Json& v) { return json::decodeUuid(v); });
    return lease;
}

TeamHandover readHandover(const Json& value)
{
    json::requireObject(value);
    return {json::required(value, "channel").get<QString>(), json::required(value, "by").get<QString>(),
            codec::decodeDate(json::required(value, "at"))};
}

QDateTime planningDate(const TeamPost& post)
{
    if (post.scheduled)
        return *post.scheduled;
    if (post.due)
        return *post.due;
    if (const auto shared = post.sharedAt())
        return *shared;
    return {};
}

} // namespace detail_team_post

QString toString(TeamPostStatus status)
{
    return QString::fromLatin1(detail_team_post::statusNames[int(status)]);
}

std::optional<TeamPostStatus> teamPostStatusFromString(const QString& text)
{
    for (TeamPostStatus status : allTeamPostStatuses)
        if (toString(status) == text)
            return status;
    return std::nullopt;
}

QString label(TeamPostStatus status)
{
    return QString::fromUtf8(detail_team_post::statusLabels[int(status)]);
}

TeamPost::TeamPost(const QUuid& id, const std::optional<QUuid>& projectID, const QString& title, const QString& folder,
                   PostFormat format, const QList<TeamPlatform>& platforms, const QStringList& rawAssets,
                   const QString& caption, const std::optional<QUuid>& sourcePostID)
    : id(id), projectID(projectID), title(title), folder(folder), format(format), platforms(platforms),
      rawAssets(rawAssets), caption(caption), sourcePostID(sourcePostID)
{}

TeamPost TeamPost::share(const std::optional<QUuid>& projectID, const QString& title, PostFormat format,
                         const QList<TeamPlatform>& platforms, const QStringList& rawAssets, const QString& folder,
                         const QString& by, const QDateTime& at, const QString& caption,
                         const std::optional<QUuid>& sourcePostID)
{
    TeamPost post(QUuid::createUuid(), projectID, title, folder, format, platforms, rawAssets, caption, sourcePostID);
    const qsizetype count = rawAssets.size();
    post.activity << TeamActivity{TeamMember::normalized(by), at,
                                  QStringLiteral("Freigegeben mit ") + QString::number(count)
                                      + (count == 1 ? QStringLiteral(" Datei") : QStringLiteral(" Dateien"))};
    return post;
}

std::optional<QDateTime> TeamPost::sharedAt() const
{
    if (activity.isEmpty())
        return std::nullopt;
    return activity.constFirst().at;
}

TolerantRead<TeamPost> TeamPost::read(const Json& json)
{
    using namespace detail_team_post;
    json::requireObject(json);
    TolerantRead<TeamPost> result;
    TeamPost& post = result.value;
    bool& lossy = result.lossy;
    if (const Json* version = json::optionalMember(json, "schemaVersion"))
        post.schemaVersion = json::decodeInt64(*version);
    post.id = json::decodeUuid(json::required(json, "id"));
    post.projectID = tolerant<QUuid>(json, "projectID", lossy, [](const Json& v) { return json::decodeUuid(v); });
    if (const Json* title = json::optionalMember(json, "title"))
        post.title = title->get<QString>();
    const Json* folder = json::optionalMember(json, "folder");
    post.folder = ProjectLayout::folderName(folder ? folder->get<QString>() : post.title);
    post.format = tolerant<PostFormat>(json, "format", lossy, [](const Json& v) {
                      const auto format = postFormatFromString(v.get<QString>());
                      if (!format)
                          throw DecodingError(QStringLiteral("Unbekanntes Format"));
                      return *format;
                  }).value_or(PostFormat::carousel);
    if (const Json* platforms = json::optionalMember(json, "platforms")) {
        try {
            for (const QString& text : textList(*platforms)) {
                if (const auto platform = teamPlatformFromString(text))
                    post.platforms << *platform;
                else
                    lossy = true;
            }
        } catch (const std::exception&) {
            post.platforms.clear();
            lossy = true;
        }
    }
    post.rawAssets = tolerant<QStringList>(json, "rawAssets", lossy, textList).value_or(QStringList());
    post.editedAssets = tolerant<QStringList>(json, "editedAssets", lossy, textList).value_or(QStringList());
    post.status = tolerant<TeamPostStatus>(json, "status", lossy, [](const Json& v) {
                      const auto status = teamPostStatusFromString(v.get<QString>());
                      if (!status)
                          throw DecodingError(QStringLiteral("Unbekannter Stand"));
                      return *status;
                  }).value_or(TeamPostStatus::shared);
    post.assignee = tolerant<QString>(json, "assignee", lossy,
                                      [](const Json& v) { return TeamMember::normalized(v.get<QString>()); });
    post.assignedAt = tolerant<QDateTime>(json, "assignedAt", lossy, codec::decodeDate);
    post.due = tolerant<QDateTime>(json, "due", lossy, codec::decodeDate);
    post.scheduled = tolerant<QDateTime>(json, "scheduled", lossy, codec::decodeDate);
    post.publishedAt = tolerant<QDateTime>(json, "publishedAt", lossy, codec::decodeDate);
    post.caption =
        tolerant<QString>(json, "caption", lossy, [](const Json& v) { return v.get<QString>(); }).value_or(QString());
    post.activity = tolerant<QList<TeamActivity>>(json, "activity", lossy, [](const Json& v) {
                        if (!v.is_array())
                            throw DecodingError(QStringLiteral("Liste erwartet"));
                        QList<TeamActivity> entries;
                        for (const Json& entry : v) {
                            TeamActivity activity;
                            from_json(entry, activity);
                            entries << activity;
                        }
                        return entries;
                    }).value_or(QList<TeamActivity>());
    post.lease = tolerant<PublishLease>(json, "lease", lossy, [&lossy](const Json& v) { return readLease(v, lossy); });
    post.handover = tolerant<TeamHandover>(json, "handover", lossy, readHandover);
    post.sourcePostID = tolerant<QUuid>(json, "sourcePostID", lossy, [](const Json& v) { return json::decodeUuid(v); });
    return result;
}

size_t qHash(const TeamPost& post, size_t seed) noexcept
{
    seed = qHashMulti(seed, post.schemaVersion, post.id, post.title, post.folder, int(post.format), post.caption,
                      int(post.status), post.rawAssets, post.editedAssets);
    for (TeamPlatform platform : post.platforms)
        seed = qHashMulti(seed, int(platform));
    for (const TeamActivity& activity : post.activity)
        seed = qHash(activity, seed);
    return qHashMulti(seed, post.projectID.value_or(QUuid()), post.assignee.value_or(QString()),
                      post.assignedAt.value_or(QDateTime()), post.due.value_or(QDateTime()),
                      post.scheduled.value_or(QDateTime()), post.publishedAt.value_or(QDateTime()),
                      post.lease ? post.lease->holder : QString(), post.handover ? post.handover->channel : QString(),
                      post.sourcePostID.value_or(QUuid()));
}

bool plannedBefore(const TeamPost& a, const TeamPost& b)
{
    const QDateTime first = detail_team_post::planningDate(a);
    const QDateTime second = detail_team_post::planningDate(b);
    if (first.isValid() != second.isValid())
        return first.isValid();
    if (first.isValid() && first != second)
        return first < second;
    return unicode::compareCodePoints(a.title, b.title) < 0;
}

void sortByPlanning(QList<TeamPost>& posts)
{
    std::stable_sort(posts.begin(), posts.end(), plannedBefore);
}

void to_json(Json& json, const TeamHandover& handover)
{
    json = Json::object();
    json["channel"] = handover.channel;
    json["by"] = handover.by;
    json["at"] = codec::encodeDate(handover.at);
}

void to_json(Json& json, const PublishLease& lease)
{
    json = Json::object();
    json["holder"] = lease.holder;
    json["expires"] = codec::encodeDate(lease.expires);
    if (lease.token)
        json["token"] = json::uuidText(*lease.token);
}

void to_json(Json& json, const TeamPost& post)
{
    json = Json::object();
    json["schemaVersion"] = post.schemaVersion;
    json["id"] = json::uuidText(post.id);
    if (post.projectID)
        json["projectID"] = json::uuidText(*post.projectID);
    json["title"] = post.title;
    json["folder"] = post.folder;
    json["format"] = toString(post.format);
    Json platforms = Json::array();
    for (TeamPlatform platform : post.platforms)
        platforms.push_back(toString(platform));
    json["platforms"] = std::move(platforms);
    json["rawAssets"] = post.rawAssets;
    json["editedAssets"] = post.editedAssets;
    json["status"] = toString(post.status);
    if (post.assignee)
        json["assignee"] = *post.assignee;
    const auto date = [&json](const char* key, const std::optional<QDateTime>& value) {
        if (value)
            json[key] = codec::encodeDate(*value);
    };
    date("assignedAt", post.assignedAt);
    date("due", post.due);
    date("scheduled", post.scheduled);
    date("publishedAt", post.publishedAt);
    json["caption"] = post.caption;
    Json activity = Json::array();
    for (const TeamActivity& entry : post.activity)
        activity.push_back(entry);
    json["activity"] = std::move(activity);
    if (post.lease)
        json["lease"] = *post.lease;
    if (post.handover)
        json["handover"] = *post.handover;
    if (post.sourcePostID)
        json["sourcePostID"] = json::uuidText(*post.sourcePostID);
}

void from_json(const Json& json, TeamPost& post)
{
    post = TeamPost::read(json).value;
}

TeamError TeamError::invalidTransition(TeamPostStatus from, TeamPostStatus to)
{
    TeamError error(Kind::invalidTransition);
    error.m_from = from;
    error.m_to = to;
    return error;
}

TeamError TeamError::leaseHeld(const QString& by)
{
    TeamError error(Kind::leaseHeld);
    error.m_text = by;
    return error;
}

TeamError TeamError::notAMember(const QString& email)
{
    TeamError error(Kind::notAMember);
    error.m_text = email;
    return error;
}

TeamError TeamError::newerSchema(qint64 version)
{
    TeamError error(Kind::newerSchema);
    error.m_number = version;
    return error;
}

TeamError TeamError::postNotFound(const QUuid& post)
{
    TeamError error(Kind::postNotFound);
    error.m_post = post;
    return error;
}

TeamError TeamError::publishFailed(const QString& text)
{
    TeamError error(Kind::publishFailed);
    error.m_text = text;
    return error;
}

TeamError TeamError::handedOver(const QString& channel)
{
    TeamError error(Kind::handedOver);
    error.m_text = channel;
    return error;
}

TeamError TeamError::statusNotSaved(const QString& channel)
{
    TeamError error(Kind::statusNotSaved);
    error.m_text = channel;
    return error;
}

QString TeamError::errorDescription() const
{
    switch (m_kind) {
    case Kind::invalidTransition:
        return QStringLiteral("Von „") + label(m_from) + QStringLiteral("“ geht es nicht direkt zu „") + label(m_to)
            + QStringLiteral("“.");
    case Kind::noPlatform:
        return QStringLiteral("Wähl mindestens eine Plattform.");
    case Kind::noAssignee:
        return QStringLiteral("Der Post ist noch niemandem zugewiesen.");
    case Kind::alreadyPublished:
        return QStringLiteral("Der Post ist schon veröffentlicht.");
    case Kind::notDue:
        return QStringLiteral("Der Post ist noch nicht dran.");
    case Kind::leaseHeld:
        return QStringLiteral("Der Post wird gerade gepostet (") + m_text + QStringLiteral(").");
    case Kind::notAMember:
        return m_text + QStringLiteral(" gehört nicht zum Projekt.");
    case Kind::newerSchema:
        return QStringLiteral("Eine neuere Fassung von Quorvel hat den Post gespeichert (Format ")
            + QString::number(m_number) + QStringLiteral("). Aktualisiere Quorvel, dann lässt er sich öffnen.");
    case Kind::postNotFound:
        return QStringLiteral("Den Post gibt es im Projekt nicht (mehr).");
    case Kind::publishFailed:
        return m_text;
    case Kind::handedOver:
        return QStringLiteral("Schon an ") + m_text + QStringLiteral(" übergeben. Nach dem Posten dort bestätigen.");
    case Kind::statusNotSaved:
        return QStringLiteral("Über ") + m_text
            + QStringLiteral(" gepostet, aber der Stand ließ sich nicht speichern. Quorvel postet ihn nicht noch "
                             "einmal: Sieh dort nach und bestätige ihn als veröffentlicht.");
    case Kind::leaseLost:
        return QStringLiteral("Ein anderer Lauf hat das Posten übernommen.");
    }
    return {};
}

} // namespace kelvast::team
