#include "sync/CloudRouting.h"

#include "sync/StoredSetting.h"

#include <QHashFunctions>
#include <QStringList>

#include <algorithm>

namespace kelvast {

namespace detail_CloudRouting {

size_t hashRealms(const RealmSet& realms, size_t seed)
{
    seed = qHashMulti(seed, realms.size());
    for (const Realm r : realms)
        seed = qHashMulti(seed, int(r));
    return seed;
}

QString realmNames(const RealmSet& realms)
{
    QStringList names;
    for (const Realm r : realm::allCases())
        if (realms.count(r))
            names.append(title(r));
    return names.join(QStringLiteral(" und "));
}

RealmSet orPersonal(RealmSet realms)
{
    if (realms.empty())
        realms.insert(Realm::personal);
    return realms;
}

Json encodeRealms(const RealmSet& realms)
{
    Json list = Json::array();
    for (const Realm r : realms)
        list.push_back(toString(r));
    return list;
}

RealmSet decodeRealms(const Json& value)
{
    if (!value.is_array())
        throw DecodingError(QStringLiteral("Liste der Seiten erwartet"));
    RealmSet realms;
    for (const Json& element : value)
        realms.insert(element.get<Realm>());
    return realms;
}

Json encodeScope(const UploadRule::Scope& scope)
{
    switch (scope.kind) {
    case UploadRule::Scope::Kind::adventure:
        return Json{{"adventure", Json{{"_0", scope.folder}}}};
    case UploadRule::Scope::Kind::starred:
        return Json{{"starred", Json{{"min", scope.min}}}};
    case UploadRule::Scope::Kind::assignments:
        return Json{{"assignments", Json::object()}};
    }
    return Json::object();
}

UploadRule::Scope decodeScope(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Regelbereich ist kein Objekt"));
    const int cases =
        int(value.contains("adventure")) + int(value.contains("starred")) + int(value.contains("assignments"));
    if (cases != 1)
        throw DecodingError(QStringLiteral("Regelbereich braucht genau einen Fall"));
    if (value.contains("adventure")) {
        const Json& inner = value["adventure"];
        if (!inner.is_object())
            throw DecodingError(QStringLiteral("adventure ist kein Objekt"));
        return UploadRule::Scope::adventure(json::required(inner, "_0").get<QString>());
    }
    if (value.contains("starred")) {
        const Json& inner = value["starred"];
        if (!inner.is_object())
            throw DecodingError(QStringLiteral("starred ist kein Objekt"));
        return UploadRule::Scope::starred(json::decodeInt64(json::required(inner, "min")));
    }
    if (!value["assignments"].is_object())
        throw DecodingError(QStringLiteral("assignments ist kein Objekt"));
    return UploadRule::Scope::assignments();
}

UploadRule decodeRule(const Json& value)
{
    if (!value.is_object())
        throw DecodingError(QStringLiteral("Regel ist kein Objekt"));
    const QString idText = json::required(value, "id").get<QString>();
    const QUuid id = QUuid::fromString(idText);
    if (id.isNull() || idText.size() != 36)
        throw DecodingError(QStringLiteral("Keine gültige Kennung: ") + idText);
    return UploadRule{id, decodeScope(json::required(value, "scope")), decodeRealms(json::required(value, "realms"))};
}

} // namespace detail_CloudRouting

using namespace detail_CloudRouting;

CloudRouting CloudRouting::standard()
{
    return CloudRouting{{Realm::personal}, {}};
}

std::optional<QString> CloudRouting::adventureFolder(const RelativePath& path)
{
    const QStringList pieces = path.string().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() < 3)
        return std::nullopt;
    return pieces[0] + QLatin1Char('/') + pieces[1];
}

std::optional<RealmSet> CloudRouting::adventureRealms(const QString& folder) const
{
    for (const UploadRule& rule : rules)
        if (rule.scope.kind == UploadRule::Scope::Kind::adventure && rule.scope.folder == folder)
            return rule.realms;
    return std::nullopt;
}

void CloudRouting::setAdventure(const QString& folder, const std::optional<RealmSet>& realms)
{
    rules.removeIf([&folder](const UploadRule& rule) {
        return rule.scope.kind == UploadRule::Scope::Kind::adventure && rule.scope.folder == folder;
    });
    if (realms && !realms->empty())
        rules.append(UploadRule{QUuid::createUuid(), UploadRule::Scope::adventure(folder), *realms});
}

RealmSet CloudRouting::realmsOfAdventure(const QString& folder) const
{
    return orPersonal(adventureRealms(folder).value_or(defaultRealms));
}

bool CloudRouting::goes(const QString& adventure, Realm realm) const
{
    return realmsOfAdventure(adventure).count(realm) > 0;
}

std::optional<qint64> CloudRouting::starsToWork() const
{
    for (const UploadRule& rule : rules)
        if (rule.scope.kind == UploadRule::Scope::Kind::starred && rule.realms.count(Realm::work))
            return rule.scope.min;
    return std::nullopt;
}

void CloudRouting::setStarsToWork(std::optional<qint64> stars)
{
    rules.removeIf([](const UploadRule& rule) { return rule.scope.kind == UploadRule::Scope::Kind::starred; });
    if (stars)
        rules.append(UploadRule{
            QUuid::createUuid(), UploadRule::Scope::starred(std::clamp<qint64>(*stars, 1, 5)), {Realm::work}});
}

bool CloudRouting::assignmentsToWork() const
{
    return std::any_of(rules.cbegin(), rules.cend(), [](const UploadRule& rule) {
        return rule.scope.kind == UploadRule::Scope::Kind::assignments && rule.realms.count(Realm::work);
    });
}

void CloudRouting::setAssignmentsToWork(bool toWork)
{
    rules.removeIf([](const UploadRule& rule) { return rule.scope.kind == UploadRule::Scope::Kind::assignments; });
    if (toWork)
        rules.append(UploadRule{QUuid::createUuid(), UploadRule::Scope::assignments(), {Realm::work}});
}

RealmSet CloudRouting::realms(const RelativePath& path, const Context& context) const
{
    RealmSet result = defaultRealms;
    if (const auto folder = adventureFolder(path))
        result = adventureRealms(*folder).value_or(defaultRealms);
    result = orPersonal(std::move(result));

    const qint64 stars = context.ratings.value(path, 0);
    for (const UploadRule& rule : rules) {
        const bool adds = (rule.scope.kind == UploadRule::Scope::Kind::starred && stars >= rule.scope.min)
            || (rule.scope.kind == UploadRule::Scope::Kind::assignments && context.assignmentMaterial.contains(path));
        if (adds)
            result.insert(rule.realms.cbegin(), rule.realms.cend());
    }
    return result;
}

Listing CloudRouting::part(const Listing& library, Realm realm, const Context& context) const
{
    Listing result;
    for (auto it = library.cbegin(); it != library.cend(); ++it)
        if (realms(it.key(), context).count(realm))
            result.insert(it.key(), it.value());
    return result;
}

SyncPlan CloudRouting::plan(const Listing& library, Realm realm, const Listing& remote, const Context& context) const
{
    SyncPlan uploads;
    uploads.transfers = UnionPlanner::oneWay(Side::local, part(library, realm, context), remote);
    return uploads;
}

QString CloudRouting::sentence() const
{
    QStringList parts;
    parts.append(QStringLiteral("Alles nach ") + realmNames(orPersonal(defaultRealms)));
    for (const UploadRule& rule : rules) {
        if (rule.scope.kind != UploadRule::Scope::Kind::adventure || rule.realms.empty())
            continue;
        const QStringList pieces = rule.scope.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QString shown = pieces.isEmpty() ? rule.scope.folder : pieces.last();
        parts.append(QStringLiteral("„") + shown + QStringLiteral("“ nach ") + realmNames(rule.realms));
    }
    QStringList extras;
    if (const auto stars = starsToWork())
        extras.append(QStringLiteral("Sterne ab ") + QString::number(*stars));
    if (assignmentsToWork())
        extras.append(QStringLiteral("Material von Aufträgen"));
    if (!extras.isEmpty())
        parts.append(extras.join(QStringLiteral(" und ")) + QStringLiteral(" auch nach Arbeit"));
    return parts.join(QStringLiteral(", ")) + QLatin1Char('.');
}

Json CloudRouting::toJson() const
{
    Json list = Json::array();
    for (const UploadRule& rule : rules)
        list.push_back(Json{{"id", rule.id.toString(QUuid::WithoutBraces).toUpper()},
                            {"scope", encodeScope(rule.scope)},
                            {"realms", encodeRealms(rule.realms)}});
    return Json{{"defaultRealms", encodeRealms(defaultRealms)}, {"rules", list}};
}

CloudRouting CloudRouting::fromJson(const Json& value)
{
    try {
        if (!value.is_object())
            throw DecodingError(QStringLiteral("Verteilung ist kein Objekt"));
        CloudRouting routing;
        if (const Json* realms = json::optionalMember(value, "defaultRealms"))
            routing.defaultRealms = decodeRealms(*realms);
        else
            routing.defaultRealms = {Realm::personal};
        const Json& list = json::required(value, "rules");
        if (!list.is_array())
            throw DecodingError(QStringLiteral("rules ist keine Liste"));
        for (const Json& element : list) {
            try {
                routing.rules.append(decodeRule(element));
            } catch (const DecodingError&) {
                // An unreadable rule is stepped over; the others still count.
            } catch (const nlohmann::json::exception&) {
            }
        }
        return routing;
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

QByteArray CloudRouting::encoded() const
{
    return json::compact(toJson());
}

CloudRouting CloudRouting::decoded(const QByteArray& bytes)
{
    return fromJson(json::parse(bytes));
}

CloudRouting CloudRouting::load(platform::Defaults& defaults, const QDateTime& now)
{
    return storedSetting::readData(defaults, defaultsKey, now, [](const QByteArray& bytes) { return decoded(bytes); })
        .value_or(standard());
}

void CloudRouting::store(platform::Defaults& defaults, const CloudRouting& routing)
{
    defaults.setData(defaultsKey, routing.encoded());
}

size_t qHash(const UploadRule::Scope& scope, size_t seed)
{
    return qHashMulti(seed, int(scope.kind), scope.folder, scope.min);
}

size_t qHash(const UploadRule& rule, size_t seed)
{
    return hashRealms(rule.realms, qHashMulti(seed, rule.id, rule.scope));
}

size_t qHash(const CloudRouting& routing, size_t seed)
{
    seed = hashRealms(routing.defaultRealms, seed);
    for (const UploadRule& rule : routing.rules)
        seed = qHashMulti(seed, rule);
    return seed;
}

size_t qHash(const CloudRouting::Context& context, size_t seed)
{
    return qHashMulti(seed, context.ratings.size(), context.assignmentMaterial);
}

} // namespace kelvast
