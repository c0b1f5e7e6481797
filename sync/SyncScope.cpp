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

namespace {

// The scope's test of one transfer, its folders composed once.
class Admission {
public:
    explicit Admission(const SyncScope& scope) : m_direction(scope.direction), m_anyFolder(!scope.folders)
    {
        if (scope.folders) {
            m_folders.reserve(scope.folders->size());
            for (const QString& f : *scope.folders)
                m_folders.append(unicode::nfc(f));
        }
    }

    bool admits(Side from, const RelativePath& path) const
    {
        if (m_direction == SyncScope::Direction::uploadOnly && from != Side::local)
            return false;
        if (m_direction == SyncScope::Direction::downloadOnly && from != Side::remote)
            return false;
        if (m_anyFolder)
            return true;
        const QString& source = path.composed();
        return std::any_of(m_folders.cbegin(), m_folders.cend(), [&](const QString& f) {
            return source.size() >= f.size() && source.startsWith(f)
                && (source.size() == f.size() || source.at(f.size()) == QLatin1Char('/'));
        });
    }

private:
    SyncScope::Direction m_direction;
    bool m_anyFolder;
    QStringList m_folders;
};

} // namespace

SyncPlan SyncScope::apply(const SyncPlan& plan) const
{
    const Admission admission(*this);
    SyncPlan result;
    for (const Transfer& t : plan.transfers)
        if (admission.admits(t.from, t.source))
            result.transfers.append(t);
    return result;
}

ListingPlan SyncScope::apply(const ListingPlan& plan) const
{
    if (direction == Direction::both && !folders)
        return plan;
    const Admission admission(*this);
    return plan.filtered([&](qsizetype i) { return admission.admits(plan.from(i), plan.source(i)); });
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
