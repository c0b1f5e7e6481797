#include "tasks/Briefing.h"

#include "team/TeamJsonWriter.h"

#include "tasks/TaskCoding.h"

#include "workflow/CoverPicker.h"
#include "workflow/CropPlanner.h"
#include "workflow/SafeZoneProfile.h"

#include "core/KelvastError.h"
#include "core/Lossy.h"
#include "core/OptionalHash.h"

#include <QHashFunctions>

namespace kelvast::tasks {

namespace detail_briefing {

/// One axis of a crop: the size into 0…1, then the origin into 0…1 − size.
/// Not-a-number fails every comparison and so lands on 0.
void clampAxis(double& origin, double& size)
{
    if (!(size > 0))
        size = 0;
    else if (size > 1)
        size = 1;
    if (!(origin > 0))
        origin = 0;
    else if (origin > 1 - size)
        origin = 1 - size;
}

RelativePath strictPath(const Json& object)
{
    const QString text = json::required(object, "path").get<QString>();
    const auto path = RelativePath::strict(text);
    if (!path)
        throw DecodingError(QStringLiteral("Unsicherer Pfad"));
    return *path;
}

} // namespace detail_briefing

namespace SafeZoneProfileID {

const QString& instagramReels()
{
    static const QString id = SafeZoneProfile::instagramReels().id;
    return id;
}

const QString& instagramStories()
{
    static const QString id = SafeZoneProfile::instagramStory().id;
    return id;
}

const QString& tiktok()
{
    static const QString id = SafeZoneProfile::tiktok().id;
    return id;
}

} // namespace SafeZoneProfileID

std::optional<BriefingCover> BriefingCover::fromSuggestion(const CoverSuggestion& suggestion)
{
    const auto path = RelativePath::strict(suggestion.clip);
    if (!path)
        return std::nullopt;
    return BriefingCover{*path, suggestion.coverSecond};
}

size_t qHash(const BriefingCover& cover, size_t seed) noexcept
{
    return hashOptional(cover.seconds, qHash(cover.path, seed));
}

void writeJson(team::TeamJsonWriter& writer, const BriefingCover& cover)
{
    writer.beginObject();
    writer.key("path");
    writer.string(cover.path.string());
    if (cover.seconds) {
        writer.key("seconds");
        writer.number(*cover.seconds);
    }
    writer.endObject();
}

void to_json(Json& j, const BriefingCover& cover)
{
    j = team::jsonTree(cover);
}

void from_json(const Json& j, BriefingCover& cover)
{
    json::requireObject(j);
    BriefingCover read;
    read.path = detail_briefing::strictPath(j);
    read.seconds = coding::member<double>(j, "seconds", coding::number);
    cover = std::move(read);
}

BriefingCrop::BriefingCrop(const RelativePath& path, const QString& aspect, double x, double y, double width,
                           double height)
    : m_path(path), m_aspect(aspect), m_x(x), m_y(y), m_width(width), m_height(height)
{
    detail_briefing::clampAxis(m_x, m_width);
    detail_briefing::clampAxis(m_y, m_height);
}

BriefingCrop::BriefingCrop(const RelativePath& path, const QString& aspect, const UnitRect& rect)
    : BriefingCrop(path, aspect, rect.x, rect.y, rect.width, rect.height)
{}

std::optional<BriefingCrop> BriefingCrop::fromSuggestion(const QString& file, const CropSuggestion& suggestion)
{
    const auto path = RelativePath::strict(file);
    if (!path)
        return std::nullopt;
    return BriefingCrop(*path, suggestion.format, suggestion.rect);
}

size_t qHash(const BriefingCrop& crop, size_t seed) noexcept
{
    return qHashMulti(seed, crop.path(), crop.aspect(), crop.x(), crop.y(), crop.width(), crop.height());
}

void writeJson(team::TeamJsonWriter& writer, const BriefingCrop& crop)
{
    writer.beginObject();
    writer.key("aspect");
    writer.string(crop.aspect());
    writer.key("height");
    writer.number(crop.height());
    writer.key("path");
    writer.string(crop.path().string());
    writer.key("width");
    writer.number(crop.width());
    writer.key("x");
    writer.number(crop.x());
    writer.key("y");
    writer.number(crop.y());
    writer.endObject();
}

void to_json(Json& j, const BriefingCrop& crop)
{
    j = team::jsonTree(crop);
}

void from_json(const Json& j, BriefingCrop& crop)
{
    json::requireObject(j);
    const RelativePath path = detail_briefing::strictPath(j);
    const auto number = [&j](const char* key, double fallback) {
        return coding::member<double>(j, key, coding::number).value_or(fallback);
    };
    crop = BriefingCrop(path, coding::member<QString>(j, "aspect", coding::text).value_or(QString()), number("x", 0),
                        number("y", 0), number("width", 1), number("height", 1));
}

bool Briefing::isEmpty() const
{
    return mood.isEmpty() && notes.isEmpty() && !cover && !safeZoneProfile && crops.isEmpty();
}

size_t qHash(const Briefing& briefing, size_t seed) noexcept
{
    seed = qHashMulti(seed, briefing.mood, briefing.notes);
    seed = hashOptional(briefing.cover, seed);
    seed = hashOptional(briefing.safeZoneProfile, seed);
    return qHashMulti(seed, briefing.crops);
}

void writeJson(team::TeamJsonWriter& writer, const Briefing& briefing)
{
    writer.beginObject();
    if (briefing.cover) {
        writer.key("cover");
        writeJson(writer, *briefing.cover);
    }
    writer.key("crops");
    writer.beginArray();
    for (const BriefingCrop& crop : briefing.crops)
        writeJson(writer, crop);
    writer.endArray();
    writer.key("mood");
    writer.string(briefing.mood);
    writer.key("notes");
    writer.string(briefing.notes);
    if (briefing.safeZoneProfile) {
        writer.key("safeZoneProfile");
        writer.string(*briefing.safeZoneProfile);
    }
    writer.endObject();
}

void to_json(Json& j, const Briefing& briefing)
{
    j = team::jsonTree(briefing);
}

void from_json(const Json& j, Briefing& briefing)
{
    json::requireObject(j);
    Briefing read;
    read.mood = coding::member<QString>(j, "mood", coding::text).value_or(QString());
    read.notes = coding::member<QString>(j, "notes", coding::text).value_or(QString());
    read.cover = coding::member<BriefingCover>(j, "cover", [](const Json& v) { return v.get<BriefingCover>(); });
    read.safeZoneProfile = coding::member<QString>(j, "safeZoneProfile", coding::text);
    read.crops = json::lenientList<BriefingCrop>(j, "crops", [](const Json& v) { return v.get<BriefingCrop>(); });
    briefing = std::move(read);
}

} // namespace kelvast::tasks
