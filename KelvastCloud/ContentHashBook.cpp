#include "KelvastCloud/ContentHashBook.h"

#include "core/Json.h"
#include "files/StoredJSON.h"

#include <QDateTime>

namespace kelvast {

QString ContentHashBook::key(const Fingerprint& fingerprint)
{
    return QString::number(fingerprint.size) + QLatin1Char(':') + fingerprint.digest;
}

std::optional<QString> ContentHashBook::hash(const Fingerprint& fingerprint, ContentHashKind kind) const
{
    if (kind == ContentHashKind::quickXor)
        return fingerprint.digest;
    const auto forKind = entries.constFind(toString(kind));
    if (forKind == entries.constEnd())
        return std::nullopt;
    const auto found = forKind->constFind(key(fingerprint));
    if (found == forKind->constEnd())
        return std::nullopt;
    return found.value();
}

void ContentHashBook::record(const QString& hash, const Fingerprint& fingerprint, ContentHashKind kind)
{
    if (kind == ContentHashKind::quickXor)
        return;
    entries[toString(kind)].insert(key(fingerprint), hash.toLower());
}

qsizetype ContentHashBook::count() const
{
    qsizetype total = 0;
    for (const auto& forKind : entries)
        total += forKind.size();
    return total;
}

QByteArray ContentHashBook::encode() const
{
    Json kinds = Json::object();
    for (auto kind = entries.constBegin(); kind != entries.constEnd(); ++kind) {
        Json hashes = Json::object();
        for (auto entry = kind->constBegin(); entry != kind->constEnd(); ++entry)
            hashes[entry.key().toStdString()] = entry.value();
        kinds[kind.key().toStdString()] = std::move(hashes);
    }
    return json::compact(Json{{"entries", std::move(kinds)}});
}

ContentHashBook ContentHashBook::decode(const QByteArray& bytes)
{
    const Json value = json::parse(bytes);
    json::requireObject(value);
    const Json& kinds = json::required(value, "entries");
    json::requireObject(kinds);
    ContentHashBook book;
    for (auto kind = kinds.begin(); kind != kinds.end(); ++kind) {
        json::requireObject(kind.value());
        QHash<QString, QString>& hashes = book.entries[QString::fromStdString(kind.key())];
        for (auto entry = kind.value().begin(); entry != kind.value().end(); ++entry)
            hashes.insert(QString::fromStdString(entry.key()), entry.value().get<QString>());
    }
    return book;
}

ContentHashBook ContentHashBook::load(const QString& file)
{
    const auto outcome = StoredJSON::read<ContentHashBook>(file, QDateTime::currentDateTimeUtc(),
                                                           [](const QByteArray& bytes) { return decode(bytes); });
    return outcome.value().value_or(ContentHashBook{});
}

void ContentHashBook::save(const QString& file) const
{
    StoredJSON::write(encode(), file);
}

} // namespace kelvast
