/*
 * Answers questions about the last fetched account state and carries that state through one JSON
 * file between runs. Saving runs through toJson to compact text and the cache file; loading takes
 * the reverse path through fromJson and turns decoding failures into an absent snapshot. Both
 * directions use the same whole-second date form, which is also handed down to the photos and
 * matches. Lookups scan the lists in their stored order and return copies, so changing a result
 * does not change the snapshot.
 */
#include "unsplash/UnsplashSnapshot.h"

#include "core/DateCoding.h"
#include "files/CacheFile.h"
#include "unsplash/UnsplashStoredJson.h"

namespace kelvast::unsplash {

using namespace detail_UnsplashStoredJson;

bool UnsplashSnapshot::isStale(const QDateTime& at) const
{
    if (!fetchedAt)
        return true;
    // The limit is 21,600,000 ms: a fetch exactly that old is still fresh, one millisecond more
    // makes it stale. A fetch time after the given moment gives a negative age and counts as
    // fresh.
    return fetchedAt->msecsTo(at) > maxAge * 1000;
}

std::optional<UnsplashMatch> UnsplashSnapshot::match(const RelativePath& path) const
{
    for (const UnsplashMatch& match : matches)
        if (match.path == path)
            return match;
    return std::nullopt;
}

QSet<RelativePath> UnsplashSnapshot::matchedPaths() const
{
    QSet<RelativePath> paths;
    paths.reserve(matches.size());
    // Several matches of one path leave a single entry, so the set can be smaller than the list.
    for (const UnsplashMatch& match : matches)
        paths.insert(match.path);
    return paths;
}

std::optional<UnsplashPhoto> UnsplashSnapshot::photo(const QString& id) const
{
    for (const UnsplashPhoto& photo : photos)
        if (photo.id == id)
            return photo;
    return std::nullopt;
}

std::optional<UnsplashHash> UnsplashSnapshot::hash(const QString& photoID) const
{
    const auto found = hashes.constFind(photoID);
    if (found == hashes.constEnd())
        return std::nullopt;
    // The map holds plain text that fromJson does not check as a hash, so the check happens here,
    // on each request.
    return UnsplashHash::parse(*found);
}

std::optional<UnsplashSnapshot> UnsplashSnapshot::load(const QString& path)
{
    const std::optional<QByteArray> bytes = cachefile::read(path);
    if (!bytes)
        return std::nullopt;
    try {
        return fromJson(json::parse(*bytes));
    } catch (const DecodingError&) {
        // Damage anywhere in the file discards the whole snapshot; nothing is kept of the part
        // already read.
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        // The JSON library reports a value of the wrong type with its own exceptions, which need
        // this second handler.
        return std::nullopt;
    }
}

void UnsplashSnapshot::save(const QString& path) const
{
    // The complete text is built before the file is touched, so a failure while encoding leaves
    // the previous file alone.
    cachefile::write(path, json::compact(toJson()));
}

Json UnsplashSnapshot::toJson() const
{
    const json::DateCoding dates = wholeSecondDates();
    Json json = Json::object();
    json["username"] = username;
    if (fetchedAt)
        json["fetchedAt"] = dates.encode(*fetchedAt);
    Json photoList = Json::array();
    for (const UnsplashPhoto& photo : photos)
        photoList.push_back(photo.toJson(dates));
    // Written even when empty, because fromJson requires the key. The same holds for "hashes" and
    // "matches".
    json["photos"] = std::move(photoList);
    if (profile)
        json["profile"] = profile->toJson();
    Json hashObject = Json::object();
    for (auto it = hashes.constBegin(); it != hashes.constEnd(); ++it)
        hashObject[it.key().toStdString()] = it.value();
    json["hashes"] = std::move(hashObject);
    Json matchList = Json::array();
    for (const UnsplashMatch& match : matches)
        matchList.push_back(match.toJson(dates));
    json["matches"] = std::move(matchList);
    putOptional(json, "lastError", lastError);
    return json;
}

UnsplashSnapshot UnsplashSnapshot::fromJson(const Json& json)
{
    const json::DateCoding dates = wholeSecondDates();
    json::requireObject(json);
    UnsplashSnapshot snapshot(json::required(json, "username").get<QString>());
    if (const Json* fetched = json::optionalMember(json, "fetchedAt"))
        snapshot.fetchedAt = dates.decode(*fetched);

    const Json& photoList = json::required(json, "photos");
    // Without this check the loop below would take null as an empty list and walk through the
    // values of an object as if they were entries.
    if (!photoList.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: photos"));
    for (const Json& photo : photoList)
        snapshot.photos.append(UnsplashPhoto::fromJson(photo, dates));

    if (const Json* profile = json::optionalMember(json, "profile"))
        snapshot.profile = UnsplashProfileStatistics::fromJson(*profile);

    const Json& hashObject = json::required(json, "hashes");
    if (!hashObject.is_object())
        throw DecodingError(QStringLiteral("Objekt erwartet: hashes"));
    // Only the text type matters here: a text that is no hash is kept and first shows as absent
    // when hash() is asked for it.
    for (auto it = hashObject.begin(); it != hashObject.end(); ++it)
        snapshot.hashes.insert(QString::fromStdString(it.key()), it.value().get<QString>());

    const Json& matchList = json::required(json, "matches");
    if (!matchList.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: matches"));
    for (const Json& match : matchList)
        snapshot.matches.append(UnsplashMatch::fromJson(match, dates));

    snapshot.lastError = optionalText(json, "lastError");
    return snapshot;
}

} // namespace kelvast::unsplash
