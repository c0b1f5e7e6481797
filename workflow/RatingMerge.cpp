#include "workflow/RatingMerge.h"

#include "core/KelvastError.h"

namespace kelvast {

namespace detail_ratingmerge {

bool isStarOrReject(qint64 value)
{
    return value == -1 || (value >= 1 && value <= 5);
}

} // namespace detail_ratingmerge

QString toString(RatingSource source)
{
    switch (source) {
    case RatingSource::kelvast:
        return QStringLiteral("kelvast");
    case RatingSource::sidecar:
        return QStringLiteral("sidecar");
    case RatingSource::camera:
        return QStringLiteral("camera");
    }
    return QString();
}

std::optional<RatingSource> ratingSourceFromString(const QString& text)
{
    for (const RatingSource source : {RatingSource::kelvast, RatingSource::sidecar, RatingSource::camera})
        if (text == toString(source))
            return source;
    return std::nullopt;
}

size_t qHash(RatingSource source, size_t seed)
{
    return ::qHash(toString(source), seed);
}

void to_json(Json& j, RatingSource source)
{
    j = toString(source).toStdString();
}

void from_json(const Json& j, RatingSource& source)
{
    if (!j.is_string())
        throw DecodingError(QStringLiteral("Bewertungsquelle ist kein Text"));
    const QString text = QString::fromStdString(j.get<std::string>());
    const std::optional<RatingSource> found = ratingSourceFromString(text);
    if (!found)
        throw DecodingError(QStringLiteral("Unbekannte Bewertungsquelle: ") + text);
    source = *found;
}

namespace RatingMerge {

size_t qHash(const Effective& effective, size_t seed)
{
    return qHashMulti(seed, effective.value, toString(effective.source));
}

std::optional<Effective> effective(std::optional<qint64> own, std::optional<qint64> sidecar,
                                   std::optional<qint64> camera)
{
    using detail_ratingmerge::isStarOrReject;
    if (own) {
        if (isStarOrReject(*own))
            return Effective{*own, RatingSource::kelvast};
        if (*own == 0)
            return std::nullopt;
    }
    if (sidecar && isStarOrReject(*sidecar))
        return Effective{*sidecar, RatingSource::sidecar};
    if (camera && *camera >= 1 && *camera <= 5)
        return Effective{*camera, RatingSource::camera};
    return std::nullopt;
}

qint64 selectionRank(std::optional<qint64> rating, bool isProtected)
{
    if (rating == -1)
        return -1;
    const qint64 r = rating.value_or(0);
    if (isProtected)
        return r >= 5 ? r : 4;
    return r;
}

bool needsCameraRead(std::optional<qint64> own, std::optional<qint64> sidecar)
{
    return !own && !sidecar;
}

} // namespace RatingMerge

} // namespace kelvast
