#include "team/TeamActivity.h"

#include "team/TeamCodec.h"
#include "team/TeamJsonWriter.h"

#include <QHashFunctions>

#include <algorithm>
#include <string_view>
#include <utility>

namespace kelvast::team {

size_t qHash(const TeamActivity& activity, size_t seed) noexcept
{
    return qHashMulti(seed, activity.who, activity.at, activity.what);
}

void writeJson(TeamJsonWriter& writer, const TeamActivity& activity)
{
    writer.beginObject();
    writer.key("at");
    writer.date(activity.at);
    writer.key("what");
    writer.string(activity.what);
    writer.key("who");
    writer.string(activity.who);
    writer.endObject();
}

void to_json(Json& json, const TeamActivity& activity)
{
    json = jsonTree(activity);
}

namespace detail_team_activity {

/// The `who` texts met so far in one log, so that repeated actors share one
/// string instead of one copy per line. A log has few actors; the last few
/// are looked at.
class Actors {
public:
    QString text(const Json& value)
    {
        if (!value.is_string())
            throw DecodingError(QStringLiteral("Text erwartet"));
        const std::string& bytes = value.get_ref<const std::string&>();
        for (size_t i = 0; i < m_used; ++i)
            if (m_seen[i].first == bytes)
                return m_seen[i].second;
        QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        m_seen[m_next] = {bytes, text};
        m_next = (m_next + 1) % std::size(m_seen);
        m_used = std::max(m_used, m_next == 0 ? std::size(m_seen) : m_next);
        return text;
    }

private:
    std::pair<std::string_view, QString> m_seen[8];
    size_t m_next = 0;
    size_t m_used = 0;
};

void read(const Json& json, TeamActivity& activity, Actors* actors)
{
    json::requireObject(json);
    const Json& who = json::required(json, "who");
    activity.who = actors ? actors->text(who) : who.get<QString>();
    activity.at = codec::decodeDate(json::required(json, "at"));
    activity.what = json::required(json, "what").get<QString>();
}

} // namespace detail_team_activity

void from_json(const Json& json, TeamActivity& activity)
{
    detail_team_activity::read(json, activity, nullptr);
}

QList<TeamActivity> readActivityLog(const Json& json)
{
    if (!json.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet"));
    detail_team_activity::Actors actors;
    QList<TeamActivity> entries;
    for (const Json& entry : json) {
        TeamActivity activity;
        detail_team_activity::read(entry, activity, &actors);
        entries << std::move(activity);
    }
    return entries;
}

} // namespace kelvast::team
