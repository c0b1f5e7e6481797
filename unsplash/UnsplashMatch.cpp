/*
 * Gives a pairing its German display text and its JSON form. The badge is built on the numbers
 * text, so the wording of the counts lives in one place. Reading checks the required members and
 * the confidence word before a match is returned, and the caller must pass the same date coding
 * for reading as for writing.
 */
#include "unsplash/UnsplashMatch.h"

#include "core/GermanFormat.h"
#include "unsplash/UnsplashStoredJson.h"

#include <QHashFunctions>
#include <QStringList>

namespace kelvast::unsplash {

using namespace detail_UnsplashStoredJson;

QString UnsplashMatch::badge() const
{
    const std::optional<QString> counts = numbers();
    return counts ? QStringLiteral("Auf Unsplash · ") + *counts : QStringLiteral("Auf Unsplash");
}

std::optional<QString> UnsplashMatch::numbers() const
{
    // A known 0 is shown, only an unknown number is left out: 1 view and 0 downloads give "1
    // Aufruf · 0 Downloads".
    QStringList parts;
    if (views)
        parts.append(*views == 1 ? QStringLiteral("1 Aufruf")
                                 : GermanFormat::number(*views) + QStringLiteral(" Aufrufe"));
    if (downloads)
        parts.append(*downloads == 1 ? QStringLiteral("1 Download")
                                     : GermanFormat::number(*downloads) + QStringLiteral(" Downloads"));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

QString UnsplashMatch::rawValue(Confidence confidence)
{
    return confidence == Confidence::sure ? QStringLiteral("sure") : QStringLiteral("likely");
}

std::optional<UnsplashMatch::Confidence> UnsplashMatch::confidenceFromRawValue(const QString& raw)
{
    // The comparison is exact, so "Sure" is not recognised.
    if (raw == u"sure")
        return Confidence::sure;
    if (raw == u"likely")
        return Confidence::likely;
    return std::nullopt;
}

Json UnsplashMatch::toJson(const json::DateCoding& dates) const
{
    Json json = Json::object();
    json["path"] = path;
    json["photoID"] = photoID;
    putOptional(json, "views", views);
    putOptional(json, "downloads", downloads);
    if (uploadedAt)
        json["uploadedAt"] = dates.encode(*uploadedAt);
    json["confidence"] = rawValue(confidence);
    return json;
}

UnsplashMatch UnsplashMatch::fromJson(const Json& json, const json::DateCoding& dates)
{
    json::requireObject(json);
    UnsplashMatch match;
    match.path = json::required(json, "path").get<RelativePath>();
    match.photoID = json::required(json, "photoID").get<QString>();
    match.views = optionalInteger(json, "views");
    match.downloads = optionalInteger(json, "downloads");
    if (const Json* date = json::optionalMember(json, "uploadedAt"))
        match.uploadedAt = dates.decode(*date);
    const QString raw = json::required(json, "confidence").get<QString>();
    const std::optional<Confidence> confidence = confidenceFromRawValue(raw);
    // An unknown word is an error, so the field's default, likely, never stands in for a value
    // that could not be read.
    if (!confidence)
        throw DecodingError(QStringLiteral("Unbekannte Sicherheit: ") + raw);
    match.confidence = *confidence;
    return match;
}

size_t qHash(const UnsplashMatch& match, size_t seed)
{
    // An absent date and the date at the epoch both give 0 here; the has_value flags in the hash
    // keep such cases apart, as they do for absent counts and counts of 0.
    const qint64 uploaded = match.uploadedAt ? match.uploadedAt->toMSecsSinceEpoch() : 0;
    return qHashMulti(seed, match.path, match.photoID, match.views.has_value(), match.views.value_or(0),
                      match.downloads.has_value(), match.downloads.value_or(0), match.uploadedAt.has_value(), uploaded,
                      int(match.confidence));
}

} // namespace kelvast::unsplash
