#include "tasks/PostRelease.h"

#include "team/TeamJsonWriter.h"

#include "tasks/TaskCoding.h"

#include "team/TeamCodec.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"

#include <QHashFunctions>

namespace kelvast::tasks {

namespace detail_post_release {

const char* const stateNames[] = {"uploading", "ready", "prepared", "running", "published", "failed", "withdrawn"};

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const Json* value = json::optionalMember(object, key);
    if (!value)
        return std::nullopt;
    return value->get<QString>();
}

} // namespace detail_post_release

QString toString(PostJobState state)
{
    return QString::fromLatin1(detail_post_release::stateNames[int(state)]);
}

std::optional<PostJobState> postJobStateFromString(const QString& text)
{
    return coding::fromRawValue(text, allPostJobStates);
}

bool isActive(PostJobState state)
{
    return state == PostJobState::uploading || state == PostJobState::ready || state == PostJobState::prepared
        || state == PostJobState::running;
}

size_t qHash(const PostRelease& release, size_t seed) noexcept
{
    seed = qHashMulti(seed, release.jobID, release.by, release.at, int(release.state));
    seed = hashOptional(release.mediaID, seed);
    seed = hashOptional(release.permalink, seed);
    return hashOptional(release.error, seed);
}

void writeJson(team::TeamJsonWriter& writer, const PostRelease& release)
{
    writer.beginObject();
    writer.key("at");
    writer.date(release.at);
    writer.key("by");
    writer.string(release.by);
    if (release.error) {
        writer.key("error");
        writer.string(*release.error);
    }
    writer.key("jobID");
    writer.uuid(release.jobID);
    if (release.mediaID) {
        writer.key("mediaID");
        writer.string(*release.mediaID);
    }
    if (release.permalink) {
        writer.key("permalink");
        writer.string(release.permalink->toString(QUrl::FullyEncoded));
    }
    writer.key("state");
    writer.string(toString(release.state));
    writer.endObject();
}

void to_json(Json& j, const PostRelease& release)
{
    j = team::jsonTree(release);
}

void from_json(const Json& j, PostRelease& release)
{
    using detail_post_release::optionalText;
    json::requireObject(j);
    PostRelease read;
    read.jobID = json::decodeUuid(json::required(j, "jobID"));
    read.by = json::required(j, "by").get<QString>();
    read.at = team::codec::decodeDate(json::required(j, "at"));
    read.state = coding::decodeRawValue(json::required(j, "state"), allPostJobStates);
    read.mediaID = optionalText(j, "mediaID");
    if (const auto permalink = optionalText(j, "permalink")) {
        const QUrl url(*permalink, QUrl::StrictMode);
        if (permalink->isEmpty() || !url.isValid())
            throw DecodingError(QStringLiteral("Keine gültige Adresse: ") + *permalink);
        read.permalink = url;
    }
    read.error = optionalText(j, "error");
    release = std::move(read);
}

} // namespace kelvast::tasks
