#include "workflow/SafeZoneProfile.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"
#include "workflow/PlatformFormat.h"

#include <algorithm>

namespace kelvast {

namespace detail_safezoneprofile {

using Edge = BlockedZone::Edge;

/// Instagram keeps the top 14 %, the bottom 35 % and 6 % at either side
/// between them; Reels and Story share the numbers.
QList<BlockedZone> instagramZones()
{
    return {BlockedZone{Edge::top, UnitRect{0, 0, 1, 0.14}}, BlockedZone{Edge::right, UnitRect{0.94, 0.14, 0.06, 0.51}},
            BlockedZone{Edge::bottom, UnitRect{0, 0.65, 1, 0.35}},
            BlockedZone{Edge::left, UnitRect{0, 0.14, 0.06, 0.51}}};
}

} // namespace detail_safezoneprofile

// ---------------------------------------------------------------------------
// BlockedZone

QString BlockedZone::label() const
{
    switch (edge) {
    case Edge::top:
        return QStringLiteral("Profil und Kopfzeile");
    case Edge::right:
        return QStringLiteral("Like, Kommentar, Teilen");
    case Edge::bottom:
        return QStringLiteral("Caption und Ton");
    case Edge::left:
        return QStringLiteral("Rand");
    }
    return {};
}

QString toString(BlockedZone::Edge edge)
{
    switch (edge) {
    case BlockedZone::Edge::top:
        return QStringLiteral("top");
    case BlockedZone::Edge::right:
        return QStringLiteral("right");
    case BlockedZone::Edge::bottom:
        return QStringLiteral("bottom");
    case BlockedZone::Edge::left:
        return QStringLiteral("left");
    }
    return {};
}

std::optional<BlockedZone::Edge> blockedZoneEdgeFromString(const QString& text)
{
    for (const BlockedZone::Edge edge : allBlockedZoneEdges)
        if (toString(edge) == text)
            return edge;
    return std::nullopt;
}

size_t qHash(const BlockedZone& zone, size_t seed) noexcept
{
    return qHashMulti(seed, zone.edge, zone.rect);
}

void to_json(Json& j, BlockedZone::Edge edge)
{
    j = toString(edge);
}

void from_json(const Json& j, BlockedZone::Edge& edge)
{
    const auto text = j.get<QString>();
    const auto read = blockedZoneEdgeFromString(text);
    if (!read)
        throw DecodingError(QStringLiteral("Rand unbekannt: ") + text);
    edge = *read;
}

void to_json(Json& j, const BlockedZone& zone)
{
    j = Json{{"edge", zone.edge}, {"rect", zone.rect}};
}

void from_json(const Json& j, BlockedZone& zone)
{
    BlockedZone read;
    read.edge = json::required(j, "edge").get<BlockedZone::Edge>();
    read.rect = json::required(j, "rect").get<UnitRect>();
    zone = read;
}

// ---------------------------------------------------------------------------
// SafeZoneConflict

QString SafeZoneConflict::message() const
{
    switch (edge) {
    case BlockedZone::Edge::top:
        return QStringLiteral("Motiv liegt unter der Kopfzeile");
    case BlockedZone::Edge::right:
        return QStringLiteral("Motiv liegt unter den Knöpfen");
    case BlockedZone::Edge::bottom:
        return QStringLiteral("Motiv liegt unter der Caption");
    case BlockedZone::Edge::left:
        return QStringLiteral("Motiv liegt am Rand");
    }
    return {};
}

size_t qHash(const SafeZoneConflict& conflict, size_t seed) noexcept
{
    return qHashMulti(seed, conflict.edge, conflict.coverage);
}

// ---------------------------------------------------------------------------
// SafeZoneProfile

const SafeZoneProfile& SafeZoneProfile::instagramReels()
{
    static const SafeZoneProfile value{QStringLiteral("instagram-reels"), QStringLiteral("Instagram Reels"),
                                       QStringLiteral("9:16"), detail_safezoneprofile::instagramZones(),
                                       PlatformFormat::instagramReels().source};
    return value;
}

const SafeZoneProfile& SafeZoneProfile::instagramStory()
{
    static const SafeZoneProfile value{QStringLiteral("instagram-story"), QStringLiteral("Instagram Story"),
                                       QStringLiteral("9:16"), detail_safezoneprofile::instagramZones(),
                                       PlatformFormat::instagramStory().source};
    return value;
}

const SafeZoneProfile& SafeZoneProfile::tiktok()
{
    using detail_safezoneprofile::Edge;
    static const SafeZoneProfile value{QStringLiteral("tiktok"),
                                       QStringLiteral("TikTok"),
                                       QStringLiteral("9:16"),
                                       {BlockedZone{Edge::top, UnitRect{0, 0, 1, 0.08}},
                                        BlockedZone{Edge::right, UnitRect{0.86, 0.32, 0.14, 0.44}},
                                        BlockedZone{Edge::bottom, UnitRect{0, 0.76, 1, 0.24}}},
                                       std::nullopt};
    return value;
}

const QList<SafeZoneProfile>& SafeZoneProfile::all()
{
    static const QList<SafeZoneProfile> value{instagramReels(), instagramStory(), tiktok()};
    return value;
}

std::optional<SafeZoneProfile> SafeZoneProfile::profile(const QString& id)
{
    for (const SafeZoneProfile& entry : all())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

QList<SafeZoneConflict> SafeZoneProfile::conflicts(const UnitRect& subject, double threshold) const
{
    const double subjectArea = subject.area();
    if (!(subjectArea > 0))
        return {};
    QList<SafeZoneConflict> result;
    for (const BlockedZone& zone : zones) {
        const std::optional<UnitRect> overlap = zone.rect.intersection(subject);
        if (!overlap)
            continue;
        const double coverage = overlap->area() / subjectArea;
        if (coverage >= threshold)
            result.append(SafeZoneConflict{zone.edge, coverage});
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const SafeZoneConflict& a, const SafeZoneConflict& b) { return a.coverage > b.coverage; });
    return result;
}

bool SafeZoneProfile::isFree(const UnitRect& subject) const
{
    return conflicts(subject, warnCoverage).isEmpty();
}

size_t qHash(const SafeZoneProfile& profile, size_t seed) noexcept
{
    seed = qHashMulti(seed, profile.id, profile.name, profile.format);
    for (const BlockedZone& zone : profile.zones)
        seed = qHash(zone, seed);
    seed = qHashMulti(seed, profile.zones.size());
    return hashOptional(profile.source, seed);
}

void to_json(Json& j, const SafeZoneProfile& profile)
{
    Json zones = Json::array();
    for (const BlockedZone& zone : profile.zones)
        zones.push_back(zone);
    j = Json{{"id", profile.id}, {"name", profile.name}, {"format", profile.format}, {"zones", std::move(zones)}};
    if (profile.source)
        j["source"] = *profile.source;
}

void from_json(const Json& j, SafeZoneProfile& profile)
{
    SafeZoneProfile read;
    read.id = json::required(j, "id").get<QString>();
    read.name = json::required(j, "name").get<QString>();
    read.format = json::required(j, "format").get<QString>();
    const Json& zones = json::required(j, "zones");
    if (!zones.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: zones"));
    for (const Json& zone : zones)
        read.zones.append(zone.get<BlockedZone>());
    if (const Json* source = json::optionalMember(j, "source"))
        read.source = source->get<QString>();
    profile = std::move(read);
}

} // namespace kelvast
