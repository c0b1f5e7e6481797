#include "team/TeamActivity.h"

#include "team/TeamCodec.h"

#include <QHashFunctions>

namespace kelvast::team {

size_t qHash(const TeamActivity& activity, size_t seed) noexcept
{
    return qHashMulti(seed, activity.who, activity.at, activity.what);
}

void to_json(Json& json, const TeamActivity& activity)
{
    json = Json::object();
    json["who"] = activity.who;
    json["at"] = codec::encodeDate(activity.at);
    json["what"] = activity.what;
}

void from_json(const Json& json, TeamActivity& activity)
{
    json::requireObject(json);
    activity.who = json::required(json, "who").get<QString>();
    activity.at = codec::decodeDate(json::required(json, "at"));
    activity.what = json::required(json, "what").get<QString>();
}

} // namespace kelvast::team
