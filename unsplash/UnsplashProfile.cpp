/*
 * Builds profiles and collections from API answers, and converts them and a photo's texts to
 * stored JSON and back. `fromAPI` fills gaps in an answer with defaults, while `fromJson` insists
 * on the members that `toJson` writes unconditionally and reads the others as optional.
 * `combinedDescription` and `cleanTags` derive new text and leave the values they start from
 * unchanged.
 */
#include "unsplash/UnsplashProfile.h"

#include "core/Unicode.h"
#include "unsplash/UnsplashStoredJson.h"

#include <QSet>

namespace kelvast::unsplash {

using namespace detail_UnsplashStoredJson;

UnsplashProfile UnsplashProfile::fromAPI(const APIUser& api)
{
    std::optional<QUrl> image;
    if (api.profileImage)
        image = api.profileImage->medium;
    // The values are matched by position, so their order must follow the fields; swapping
    // neighbours of the same type, such as first and last name, would still compile. The user name
    // replaces a missing name, but not an empty one. Missing totals become 0, while `downloads` is
    // passed on without a default.
    return {api.id,
            api.username,
            api.name.value_or(api.username),
            api.firstName,
            api.lastName,
            api.email,
            api.bio,
            api.location,
            api.portfolioUrl,
            api.instagramUsername,
            api.totalPhotos.value_or(0),
            api.totalLikes.value_or(0),
            api.totalCollections.value_or(0),
            api.downloads,
            image};
}

Json UnsplashProfile::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["username"] = username;
    json["name"] = name;
    putOptional(json, "firstName", firstName);
    putOptional(json, "lastName", lastName);
    putOptional(json, "email", email);
    putOptional(json, "bio", bio);
    putOptional(json, "location", location);
    putOptional(json, "portfolioURL", portfolioURL);
    putOptional(json, "instagramUsername", instagramUsername);
    json["totalPhotos"] = totalPhotos;
    json["totalLikes"] = totalLikes;
    json["totalCollections"] = totalCollections;
    putOptional(json, "downloads", downloads);
    putOptional(json, "profileImageURL", profileImageURL);
    return json;
}

// The three totals are required here although the API may omit them, because `fromAPI` has already
// replaced missing ones with 0.
UnsplashProfile UnsplashProfile::fromJson(const Json& json)
{
    json::requireObject(json);
    return {json::required(json, "id").get<QString>(),
            json::required(json, "username").get<QString>(),
            json::required(json, "name").get<QString>(),
            optionalText(json, "firstName"),
            optionalText(json, "lastName"),
            optionalText(json, "email"),
            optionalText(json, "bio"),
            optionalText(json, "location"),
            optionalText(json, "portfolioURL"),
            optionalText(json, "instagramUsername"),
            json::decodeInt64(json::required(json, "totalPhotos")),
            json::decodeInt64(json::required(json, "totalLikes")),
            json::decodeInt64(json::required(json, "totalCollections")),
            optionalInteger(json, "downloads"),
            optionalURL(json, "profileImageURL")};
}

// Coordinates do not count: metadata with only latitude and longitude is empty, and
// `hasPendingMetadata` is then false.
bool UnsplashPhotoMetadata::isEmpty() const
{
    return title.isEmpty() && description.isEmpty() && !locationName && !city && !country && tags.isEmpty();
}

// Parts that are blank after trimming are dropped, so no separator is left over. "Hafen" and
// "Abend" are joined with an empty line between them; "Hafen" and a blank description give just
// "Hafen".
QString UnsplashPhotoMetadata::combinedDescription() const
{
    QStringList parts;
    for (const QString& part : {unicode::trimmed(title), unicode::trimmed(description)}) {
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(QStringLiteral("\n\n"));
}

// Keeps the order of first appearance. From " #Berlin", "berlin#" and "##" the first becomes
// "berlin", the second becomes the same and is dropped, and the third ends up empty and is dropped
// too. A "#" inside a tag stays.
QStringList UnsplashPhotoMetadata::cleanTags(const QStringList& tags)
{
    QStringList cleaned;
    QSet<QString> taken;
    for (const QString& raw : tags) {
        // Trimming comes first, since a space before the "#" would stop the loop below from
        // reaching it.
        QString tag = unicode::lowercase(unicode::trimmed(raw));
        qsizetype start = 0;
        qsizetype end = tag.size();
        while (start < end && tag.at(start) == QLatin1Char('#'))
            ++start;
        // For "##" the first loop has moved `start` to 2, equal to `end`, so this one does not run
        // and the length below is 0.
        while (end > start && tag.at(end - 1) == QLatin1Char('#'))
            --end;
        tag = tag.mid(start, end - start);
        if (tag.isEmpty() || taken.contains(tag))
            continue;
        // The set only answers whether a tag was seen; it has no order, so the result is collected
        // in the list.
        taken.insert(tag);
        cleaned << tag;
    }
    return cleaned;
}

Json UnsplashPhotoMetadata::toJson() const
{
    Json json = Json::object();
    json["title"] = title;
    json["description"] = description;
    putOptional(json, "locationName", locationName);
    putOptional(json, "city", city);
    putOptional(json, "country", country);
    putOptional(json, "latitude", latitude);
    putOptional(json, "longitude", longitude);
    json["tags"] = tags;
    return json;
}

// A portfolio entry may lack its metadata altogether, but metadata that is present needs title,
// description and tags, even if they are empty.
UnsplashPhotoMetadata UnsplashPhotoMetadata::fromJson(const Json& json)
{
    json::requireObject(json);
    return {json::required(json, "title").get<QString>(),
            json::required(json, "description").get<QString>(),
            optionalText(json, "locationName"),
            optionalText(json, "city"),
            optionalText(json, "country"),
            optionalDouble(json, "latitude"),
            optionalDouble(json, "longitude"),
            json::required(json, "tags").get<QStringList>()};
}

// Without links in the answer there is no page, a missing privacy flag counts as not private, and
// a missing total becomes 0.
UnsplashCollection UnsplashCollection::fromAPI(const APICollection& api)
{
    std::optional<QUrl> page;
    if (api.links)
        page = api.links->html;
    return {api.id, api.title, api.description, api.isPrivate.value_or(false), api.totalPhotos.value_or(0), page};
}

Json UnsplashCollection::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["title"] = title;
    putOptional(json, "description", description);
    json["isPrivate"] = isPrivate;
    json["totalPhotos"] = totalPhotos;
    putOptional(json, "pageURL", pageURL);
    return json;
}

// The privacy flag must be present here; the default for a missing one applies only to API
// answers.
UnsplashCollection UnsplashCollection::fromJson(const Json& json)
{
    json::requireObject(json);
    return {json::required(json, "id").get<QString>(),
            json::required(json, "title").get<QString>(),
            optionalText(json, "description"),
            requiredBool(json, "isPrivate"),
            json::decodeInt64(json::required(json, "totalPhotos")),
            optionalURL(json, "pageURL")};
}

} // namespace kelvast::unsplash
