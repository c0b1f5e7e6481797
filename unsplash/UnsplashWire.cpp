/*
 * Turns parsed JSON into the API records by way of small readers, one for each kind of value. A
 * fromJson checks that it was given an object and then fetches members through need or maybe,
 * which look up the key and pass the value to the reader. Nested records run through the same
 * helpers, so a bad member deep inside fails the whole record. The DecodingError thrown for it
 * travels up to decodeReply, which replaces it with the reply error.
 */
#include "unsplash/UnsplashWire.h"

#include <limits>

namespace kelvast::unsplash {

namespace detail_UnsplashWire {

// Hands back the very reference it was given, so the check can stand inside an expression, as in
// readProfileImage. The result lives no longer than the caller's JSON.
const Json& objectOf(const Json& json)
{
    json::requireObject(json);
    return json;
}

QString readText(const Json& value)
{
    if (!value.is_string())
        throw DecodingError(QStringLiteral("Text erwartet"));
    // get_ref borrows the stored string instead of copying it. Passing the length keeps text after
    // an embedded zero byte, and the QString owns its own data.
    const auto& bytes = value.get_ref<const std::string&>();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

// The unsigned test has to come first, because is_number_integer is also true for unsigned
// numbers. Without the range check 9223372036854775808, one above the signed maximum, would wrap
// to a negative count.
qint64 readInteger(const Json& value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw DecodingError(QStringLiteral("Zahl außerhalb des Bereichs"));
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    throw DecodingError(QStringLiteral("Ganze Zahl erwartet"));
}

bool readBoolean(const Json& value)
{
    if (!value.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet"));
    return value.get<bool>();
}

QUrl readURL(const Json& value)
{
    const QString address = readText(value);
    const QUrl parsed(address, QUrl::StrictMode);
    if (address.isEmpty() || !parsed.isValid())
        throw DecodingError(QStringLiteral("Keine Adresse: ") + address);
    return parsed;
}

/// A required member: present, not null, read by `read`.
template <typename Read> auto need(const Json& object, const char* key, Read read)
{
    const Json* member = json::optionalMember(object, key);
    if (!member)
        throw DecodingError(QStringLiteral("Es fehlt: ") + QLatin1String(key));
    return read(*member);
}

/// An optional member: absent when missing or null.
template <typename Read> auto maybe(const Json& object, const char* key, Read read)
{
    using Value = decltype(read(object));
    // Value only names the reader's return type; decltype does not run read on the whole object.
    // Both returns must spell that same optional type for the deduced return type to work.
    const Json* member = json::optionalMember(object, key);
    if (!member)
        return std::optional<Value>();
    // Only absence is forgiven. A present member of the wrong type still throws from read, so
    // "likes": "4" fails the photo instead of leaving likes empty.
    return std::optional<Value>(read(*member));
}

APITotal::Historical readHistorical(const Json& json)
{
    const Json& object = objectOf(json);
    return {maybe(object, "change", readInteger)};
}

APIPhoto::URLs readPhotoURLs(const Json& json)
{
    const Json& object = objectOf(json);
    // The values fill the struct by position, so their order must follow the declaration in the
    // header. All five share one type, and a swapped pair would compile unnoticed.
    return {maybe(object, "raw", readURL), maybe(object, "full", readURL), maybe(object, "regular", readURL),
            maybe(object, "small", readURL), maybe(object, "thumb", readURL)};
}

APIPhoto::Links readPhotoLinks(const Json& json)
{
    const Json& object = objectOf(json);
    return {maybe(object, "html", readURL), maybe(object, "download", readURL),
            maybe(object, "download_location", readURL)};
}

APIPhoto::Exif readPhotoExif(const Json& json)
{
    const Json& object = objectOf(json);
    // Also filled by position: five texts in declaration order, then the integer iso.
    return {maybe(object, "make", readText),          maybe(object, "model", readText),
            maybe(object, "exposure_time", readText), maybe(object, "aperture", readText),
            maybe(object, "focal_length", readText),  maybe(object, "iso", readInteger)};
}

APIPhoto::Statistics readPhotoStatistics(const Json& json)
{
    const Json& object = objectOf(json);
    return {maybe(object, "downloads", APITotal::fromJson), maybe(object, "views", APITotal::fromJson)};
}

APIUser::ProfileImage readProfileImage(const Json& json)
{
    return {maybe(objectOf(json), "medium", readURL)};
}

APICollection::Links readCollectionLinks(const Json& json)
{
    return {maybe(objectOf(json), "html", readURL)};
}

} // namespace detail_UnsplashWire

using namespace detail_UnsplashWire;

QDateTime decodeUnsplashDate(const Json& value)
{
    const QString written = readText(value);
    // The time zone is "Z" or a signed offset; the seconds may carry a
    // fraction. The reader of core takes both forms in one pass.
    if (const std::optional<QDateTime> date = json::dateFromIso(written))
        return *date;
    throw DecodingError(QStringLiteral("Kein Datum: ") + written);
}

APITotal APITotal::fromJson(const Json& json)
{
    const Json& object = objectOf(json);
    // With {"total": 5, "historical": {}} the result has total 5 and a present Historical whose
    // change is absent; with "historical": null the Historical itself is absent.
    return {need(object, "total", readInteger), maybe(object, "historical", readHistorical)};
}

APIPhoto APIPhoto::fromJson(const Json& json)
{
    const Json& object = objectOf(json);
    APIPhoto photo;
    photo.id = need(object, "id", readText);
    photo.createdAt = maybe(object, "created_at", decodeUnsplashDate);
    photo.width = need(object, "width", readInteger);
    photo.height = need(object, "height", readInteger);
    photo.description = maybe(object, "description", readText);
    photo.likes = maybe(object, "likes", readInteger);
    photo.views = maybe(object, "views", readInteger);
    photo.downloads = maybe(object, "downloads", readInteger);
    // urls and links must be there as objects, but their members may be missing: "urls": {} passes
    // with five absent addresses. A photo without "download_location" therefore gets through this
    // reader.
    photo.urls = need(object, "urls", readPhotoURLs);
    photo.links = need(object, "links", readPhotoLinks);
    photo.exif = maybe(object, "exif", readPhotoExif);
    photo.statistics = maybe(object, "statistics", readPhotoStatistics);
    return photo;
}

APIUserStatistics APIUserStatistics::fromJson(const Json& json)
{
    const Json& object = objectOf(json);
    return {need(object, "username", readText), maybe(object, "downloads", APITotal::fromJson),
            maybe(object, "views", APITotal::fromJson)};
}

APIDownload APIDownload::fromJson(const Json& json)
{
    return {need(objectOf(json), "url", readURL)};
}

APIUser APIUser::fromJson(const Json& json)
{
    const Json& object = objectOf(json);
    APIUser user;
    user.id = need(object, "id", readText);
    user.username = need(object, "username", readText);
    user.name = maybe(object, "name", readText);
    user.firstName = maybe(object, "first_name", readText);
    user.lastName = maybe(object, "last_name", readText);
    user.email = maybe(object, "email", readText);
    user.bio = maybe(object, "bio", readText);
    user.location = maybe(object, "location", readText);
    // Read as plain text, not through readURL, so a profile whose portfolio text does not parse as
    // an address can still be read.
    user.portfolioUrl = maybe(object, "portfolio_url", readText);
    user.instagramUsername = maybe(object, "instagram_username", readText);
    user.totalPhotos = maybe(object, "total_photos", readInteger);
    user.totalLikes = maybe(object, "total_likes", readInteger);
    user.totalCollections = maybe(object, "total_collections", readInteger);
    user.downloads = maybe(object, "downloads", readInteger);
    user.profileImage = maybe(object, "profile_image", readProfileImage);
    return user;
}

APICollection APICollection::fromJson(const Json& json)
{
    const Json& object = objectOf(json);
    APICollection collection;
    collection.id = need(object, "id", readText);
    collection.title = need(object, "title", readText);
    collection.description = maybe(object, "description", readText);
    // A missing "private" stays absent and is not turned into false, so callers can tell unknown
    // from public.
    collection.isPrivate = maybe(object, "private", readBoolean);
    collection.totalPhotos = maybe(object, "total_photos", readInteger);
    collection.links = maybe(object, "links", readCollectionLinks);
    return collection;
}

} // namespace kelvast::unsplash
