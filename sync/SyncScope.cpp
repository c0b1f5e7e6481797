#include "sync/SyncScope.h"

#include "core/Unicode.h"
#include "sync/StoredSetting.h"

#include <QHashFunctions>
#include <QStringList>

#include <algorithm>

namespace kelvast {

SyncScope::SyncScope(Direction direction_, std::optional<QSet<QString>> folders_)
    : direction(direction_), folders(std::move(folders_))
{}

SyncPlan SyncScope::apply(const SyncPlan& plan) const
{
    QStringList composedFolders;
    if (folders) {
        composedFolders.reserve(folders->size());
        for (const QString& f : *folders)
            composedFolders.append(unicode::nfc(f));
    }
    SyncPlan result;
    for (const Transfer& t : plan.transfers) {
        if (direction == Direction::uploadOnly && t.from != Side::local)
            continue;
        if (direction == Direction::downloadOnly && t.from != Side::remote)
            continue;
        if (folders) {
            const QString& source = t.source.composed();
            const bool inside = std::any_of(composedFolders.cbegin(), composedFolders.cend(), [&](const QString& f) {
                return source.size() >= f.size() && source.startsWith(f)
                    && (source.size() == f.size() || source.at(f.size()) == QLatin1Char('/'));
            });
            if (!inside)
                continue;
        }
        result.transfers.append(t);
    }
    return result;
}

Json SyncScope::toJson() const
{
    Json value{{"direction", toString(direction)}};
    if (folders) {
        QStringList list(folders->cbegin(), folders->cend());
        std::sort(list.begin(), list.end()); // any order is valid; a fixed one keeps the stored text stable
        value["folders"] = list;
    }
    return value;
}

SyncScope SyncScope::fromJson(const Json& value)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Bereich ist kein Objekt"));
        const QString raw = json::required(value, "direction").get<QString>();
        const auto direction = syncScope::directionFromString(raw);
        if (!direction)
            throw DecodingError(QStringLiteral("Unbekannte Richtung: ") + raw);
        SyncScope scope(*direction);
        if (const Json* list = json::optionalMember(value, "folders")) {
            const QStringList texts = list->get<QStringList>();
            scope.folders = QSet<QString>(texts.cbegin(), texts.cend());
        }
        return scope;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

QByteArray SyncScope::encoded() const
{
    return json::compact(toJson());
}

SyncScope SyncScope::decoded(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

std::optional<SyncScope> SyncScope::load(platform::Defaults& defaults, const QString& key, const QDateTime& now)
{
    return storedSetting::readData(defaults, key, now, [](const QByteArray& bytes) { return decoded(bytes); });
}

void SyncScope::store(platform::Defaults& defaults, const QString& key, const SyncScope& scope)
{
    defaults.setData(key, scope.encoded());
}

size_t qHash(const SyncScope& scope, size_t seed)
{
    seed = qHashMulti(seed, toString(scope.direction), scope.folders.has_value());
    if (scope.folders)
        seed = qHashMulti(seed, *scope.folders);
    return seed;
}

QString toString(SyncScope::Direction direction)
{
    switch (direction) {
    case SyncScope::Direction::uploadOnly:
        return QStringLiteral("uploadOnly");
    case SyncScope::Direction::downloadOnly:
        return QStringLiteral("downloadOnly");
    case SyncScope::Direction::both:
        return QStringLiteral("both");
    }
    return {};
}

namespace syncScope {

std::optional<SyncScope::Direction> directionFromString(const QString& text)
{
    for (const SyncScope::Direction d : allDirections())
        if (text == toString(d))
            return d;
    return std::nullopt;
}

QList<SyncScope::Direction> allDirections()
{
    return {SyncScope::Direction::uploadOnly, SyncScope::Direction::downloadOnly, SyncScope::Direction::both};
}

} // namespace syncScope

} // namespace kelvast
