#include "ingest/ImportResume.h"

#include "core/QuickXorHash.h"
#include "core/Unicode.h"

#include <algorithm>

namespace kelvast {

namespace detail_importresume {

QString seconds(const CardItem& item)
{
    if (!item.captured)
        return QStringLiteral("-");
    const qint64 ms = item.captured->toMSecsSinceEpoch();
    return QString::number(ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000));
}

} // namespace detail_importresume

CardSignature CardSignature::make(const QList<CardItem>& items)
{
    QList<const CardItem*> sorted;
    sorted.reserve(items.size());
    for (const CardItem& item : items)
        sorted.push_back(&item);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CardItem* a, const CardItem* b) { return a->path < b->path; });
    QStringList lines;
    for (qsizetype i = 0; i < sorted.size() && i < 16; ++i) {
        const CardItem& item = *sorted.at(i);
        lines.push_back(unicode::lowercase(item.path.string()) + QLatin1Char(':') + QString::number(item.size)
                        + QLatin1Char(':') + detail_importresume::seconds(item));
    }
    return {QuickXorHash::hash(lines.join(QLatin1Char('\n')).toUtf8()).hex()};
}

Json CardSignature::toJson() const
{
    return Json{{"digest", digest}};
}

CardSignature CardSignature::fromJson(const Json& value)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        return {json::required(value, "digest").get<QString>()};
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

size_t qHash(const CardSignature& s, size_t seed)
{
    return qHash(s.digest, seed);
}

bool ImportResume::applies(const QList<CardItem>& items) const
{
    return CardSignature::make(items).digest == card.digest;
}

QString toString(ImportResume::Reason reason)
{
    switch (reason) {
    case ImportResume::Reason::paused:
        return QStringLiteral("paused");
    case ImportResume::Reason::interrupted:
        return QStringLiteral("interrupted");
    case ImportResume::Reason::driveMissing:
        return QStringLiteral("driveMissing");
    }
    return {};
}

std::optional<ImportResume::Reason> reasonFromString(const QString& text)
{
    for (auto r : {ImportResume::Reason::paused, ImportResume::Reason::interrupted, ImportResume::Reason::driveMissing})
        if (toString(r) == text)
            return r;
    return std::nullopt;
}

Json ImportResume::toJson() const
{
    return Json{{"card", card.toJson()},      {"tripFolder", tripFolder},        {"doneFiles", doneFiles},
                {"totalFiles", totalFiles},   {"doneBytes", doneBytes},          {"totalBytes", totalBytes},
                {"reason", toString(reason)}, {"at", json::secondsSince2001(at)}};
}

ImportResume ImportResume::fromJson(const Json& value)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));
        auto integer = [&](const char* key) {
            const Json& v = json::required(value, key);
            if (!v.is_number_integer())
                throw DecodingError(QStringLiteral("Ganze Zahl erwartet: ") + QLatin1String(key));
            return v.get<qint64>();
        };
        ImportResume r;
        r.card = CardSignature::fromJson(json::required(value, "card"));
        r.tripFolder = json::required(value, "tripFolder").get<QString>();
        r.doneFiles = integer("doneFiles");
        r.totalFiles = integer("totalFiles");
        r.doneBytes = integer("doneBytes");
        r.totalBytes = integer("totalBytes");
        const auto reason = reasonFromString(json::required(value, "reason").get<QString>());
        if (!reason)
            throw DecodingError(QStringLiteral("Unbekannter Grund"));
        r.reason = *reason;
        r.at = json::decodeSeconds2001(json::required(value, "at"));
        return r;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

size_t qHash(const ImportResume& r, size_t seed)
{
    return qHashMulti(seed, r.card, r.tripFolder, r.doneFiles, r.totalFiles, r.doneBytes, r.totalBytes,
                      toString(r.reason), r.at.toMSecsSinceEpoch());
}

} // namespace kelvast
