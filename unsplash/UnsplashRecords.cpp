/*
 * Builds the records from decoded replies and moves them to and from their stored JSON form.
 * Replies enter through the fromAPI functions, which refuse a photo without its required parts and
 * fill gaps in numbers with a fallback or 0. The stored form passes through toJson and fromJson,
 * whose keys must stay the same on both sides. Reading it back checks structure and addresses, but
 * not the id rule that replies must pass. The rate limit at the end has no stored form and is
 * judged from its own fields and a given time.
 */
#include "unsplash/UnsplashRecords.h"

#include "core/GermanFormat.h"
#include "unsplash/UnsplashStoredJson.h"

namespace kelvast::unsplash {

namespace detail_UnsplashRecords {

/// 1 to 64 characters, each an ASCII letter or digit, "_" or "-" (so as many
/// UTF-8 bytes as characters).
bool isValidPhotoID(const QString& id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    // The ranges are spelled out because QChar's own letter test would also accept letters such as
    // "ä". A character stored as two UTF-16 units fails on its first unit.
    for (const QChar c : id) {
        const char16_t u = c.unicode();
        const bool allowed =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace detail_UnsplashRecords

using namespace detail_UnsplashStoredJson;

bool UnsplashPhoto::isValidID(const QString& id)
{
    return detail_UnsplashRecords::isValidPhotoID(id);
}

Json UnsplashExif::toJson() const
{
    Json json = Json::object();
    // An absent text leaves no key at all, while an empty one is written as "". The two therefore
    // stay distinct after reading back.
    putOptional(json, "make", make);
    putOptional(json, "model", model);
    putOptional(json, "exposureTime", exposureTime);
    putOptional(json, "fNumber", fNumber);
    putOptional(json, "focalLength", focalLength);
    putOptional(json, "iso", iso);
    return json;
}

UnsplashExif UnsplashExif::fromJson(const Json& json)
{
    json::requireObject(json);
    // The values are matched to the fields by position. Five of the six have the same type, so a
    // swapped pair would compile and silently mix up the texts.
    return {optionalText(json, "make"),    optionalText(json, "model"),       optionalText(json, "exposureTime"),
            optionalText(json, "fNumber"), optionalText(json, "focalLength"), optionalInteger(json, "iso")};
}

UnsplashPhoto UnsplashPhoto::fromAPI(const APIPhoto& api)
{
    if (!detail_UnsplashRecords::isValidPhotoID(api.id))
        throw UnsplashError::invalidResponse();
    // Each image address falls back by itself: a reply with only "small" and "raw" still gives a
    // photo, with "small" as the thumbnail and "raw" as the large image.
    const std::optional<QUrl> thumb = api.urls.thumb ? api.urls.thumb : api.urls.small;
    const std::optional<QUrl> full = api.urls.full ? api.urls.full : api.urls.raw;
    // The four dereferences in the return below depend on this check.
    if (!thumb || !full || !api.links.html || !api.links.downloadLocation)
        throw UnsplashError::invalidResponse();

    std::optional<UnsplashExif> exif;
    // Aperture, focal length or ISO alone do not count: a reply with nothing but an ISO value
    // yields a photo without camera data.
    if (api.exif && (api.exif->make || api.exif->model || api.exif->exposureTime))
        exif = UnsplashExif{api.exif->make,     api.exif->model,       api.exif->exposureTime,
                            api.exif->aperture, api.exif->focalLength, api.exif->iso};

    std::optional<qint64> views = api.views;
    std::optional<qint64> downloads = api.downloads;
    // Each number is decided separately, so the views can come from the statistics while the
    // downloads stay those of the photo.
    if (api.statistics && api.statistics->views)
        views = api.statistics->views->total;
    if (api.statistics && api.statistics->downloads)
        downloads = api.statistics->downloads->total;

    return {api.id,
            api.createdAt,
            PixelSize{api.width, api.height},
            api.description,
            api.likes.value_or(0),
            views,
            downloads,
            *api.links.html,
            *thumb,
            *full,
            *api.links.downloadLocation,
            exif};
}

Json UnsplashPhoto::toJson(const json::DateCoding& dates) const
{
    Json json = Json::object();
    json["id"] = id;
    // The caller chooses the date form, and the same one has to be given to fromJson, or the date
    // may not read.
    if (uploadedAt)
        json["uploadedAt"] = dates.encode(*uploadedAt);
    json["pixels"] = pixels;
    putOptional(json, "description", description);
    json["likes"] = likes;
    putOptional(json, "views", views);
    putOptional(json, "downloads", downloads);
    json["pageURL"] = urlText(pageURL);
    json["thumbURL"] = urlText(thumbURL);
    json["fullURL"] = urlText(fullURL);
    json["downloadLocation"] = urlText(downloadLocation);
    if (exif)
        json["exif"] = exif->toJson();
    return json;
}

UnsplashPhoto UnsplashPhoto::fromJson(const Json& json, const json::DateCoding& dates)
{
    json::requireObject(json);
    UnsplashPhoto photo;
    photo.id = json::required(json, "id").get<QString>();
    if (const Json* date = json::optionalMember(json, "uploadedAt"))
        photo.uploadedAt = dates.decode(*date);
    photo.pixels = json::required(json, "pixels").get<PixelSize>();
    photo.description = optionalText(json, "description");
    // Likes are required here because toJson writes them even when 0. Views and downloads may be
    // missing, which means unknown rather than 0.
    photo.likes = json::decodeInt64(json::required(json, "likes"));
    photo.views = optionalInteger(json, "views");
    photo.downloads = optionalInteger(json, "downloads");
    photo.pageURL = requiredURL(json, "pageURL");
    photo.thumbURL = requiredURL(json, "thumbURL");
    photo.fullURL = requiredURL(json, "fullURL");
    photo.downloadLocation = requiredURL(json, "downloadLocation");
    if (const Json* exif = json::optionalMember(json, "exif"))
        photo.exif = UnsplashExif::fromJson(*exif);
    return photo;
}

UnsplashProfileStatistics UnsplashProfileStatistics::fromAPI(const APIUserStatistics& api, const QString& askedUsername)
{
    // Without a total or its "historical" part the change stays absent, so an unknown change is
    // not mistaken for a change of 0.
    const auto change = [](const std::optional<APITotal>& total) -> std::optional<qint64> {
        if (!total || !total->historical)
            return std::nullopt;
        return total->historical->change;
    };
    // Unlike the changes, a missing total becomes 0, because the record has no way to mark it as
    // unknown.
    return {api.username.isEmpty() ? askedUsername : api.username, api.views ? api.views->total : 0,
            api.downloads ? api.downloads->total : 0, change(api.views), change(api.downloads)};
}

Json UnsplashProfileStatistics::toJson() const
{
    Json json = Json::object();
    json["username"] = username;
    json["views"] = views;
    json["downloads"] = downloads;
    putOptional(json, "viewsLast30Days", viewsLast30Days);
    putOptional(json, "downloadsLast30Days", downloadsLast30Days);
    return json;
}

UnsplashProfileStatistics UnsplashProfileStatistics::fromJson(const Json& json)
{
    json::requireObject(json);
    return {json::required(json, "username").get<QString>(), json::decodeInt64(json::required(json, "views")),
            json::decodeInt64(json::required(json, "downloads")), optionalInteger(json, "viewsLast30Days"),
            optionalInteger(json, "downloadsLast30Days")};
}

bool UnsplashRateLimit::isExhausted(const QDateTime& at) const
{
    // An absent remaining compares unequal to 0, so an unknown budget counts as not exhausted.
    if (remaining != 0 || !observedAt)
        return false;
    // Seen at 10:00:00, the budget is exhausted at 10:59:59.999 (3,599,999 ms) but no longer at
    // 11:00:00 (3,600,000 ms). An earlier time gives a negative distance and also passes.
    return observedAt->msecsTo(at) < qint64(3600) * 1000;
}

bool UnsplashRateLimit::isExhausted() const
{
    return isExhausted(QDateTime::currentDateTimeUtc());
}

std::optional<QString> UnsplashRateLimit::sentence() const
{
    // This tests for presence, not for value: a remaining of 0 still produces a sentence.
    if (!limit || !remaining)
        return std::nullopt;
    return GermanFormat::number(*remaining) + QStringLiteral(" von ") + GermanFormat::number(*limit)
        + QStringLiteral(" Anfragen diese Stunde frei");
}

} // namespace kelvast::unsplash
