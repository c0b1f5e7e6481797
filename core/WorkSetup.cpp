#include "core/WorkSetup.h"

#include "core/Json.h"

namespace kelvast {

QString WorkSetup::defaultsKey()
{
    return QStringLiteral("workSetup");
}

const WorkSetup& WorkSetup::standard()
{
    static const WorkSetup setup{Who::alone, {Kind::socialMedia}, false};
    return setup;
}

WorkSetup WorkSetup::forMode(UsageMode mode)
{
    switch (mode) {
    case UsageMode::solo:
        return {Who::alone, {Kind::socialMedia}, false};
    case UsageMode::team:
        return {Who::team, {Kind::socialMedia}, false};
    case UsageMode::soloClients:
        return {Who::alone, {Kind::clients}, false};
    case UsageMode::teamClients:
        return {Who::team, {Kind::clients}, false};
    case UsageMode::backupOnly:
        return {Who::alone, {}, true};
    }
    return standard();
}

WorkSetup WorkSetup::decode(const QByteArray& data)
{
    try {
        const Json root = json::parse(data);
        if (!root.is_object())
            throw DecodingError(QStringLiteral("Objekt erwartet"));

        const Json& whoValue = json::required(root, "who");
        if (!whoValue.is_string())
            throw DecodingError(QStringLiteral("\"who\" ist kein Text"));
        const auto who = workSetupWhoFromString(whoValue.get<QString>());
        if (!who)
            throw DecodingError(QStringLiteral("Unbekanntes \"who\": ") + whoValue.get<QString>());

        const Json& kindsValue = json::required(root, "kinds");
        if (!kindsValue.is_array())
            throw DecodingError(QStringLiteral("\"kinds\" ist keine Liste"));
        std::set<Kind> kinds;
        for (const Json& element : kindsValue) {
            if (!element.is_string())
                throw DecodingError(QStringLiteral("\"kinds\" enthält keinen Text"));
            const auto kind = workSetupKindFromString(element.get<QString>());
            if (!kind)
                throw DecodingError(QStringLiteral("Unbekannte Art: ") + element.get<QString>());
            kinds.insert(*kind);
        }

        const Json& backupValue = json::required(root, "backupOnly");
        if (!backupValue.is_boolean())
            throw DecodingError(QStringLiteral("\"backupOnly\" ist kein Wahrheitswert"));

        return WorkSetup{*who, std::move(kinds), backupValue.get<bool>()};
    } catch (const nlohmann::json::exception& e) {
        throw DecodingError(QString::fromUtf8(e.what()));
    }
}

WorkSetup WorkSetup::fromStored(const std::optional<QByteArray>& data, std::optional<UsageMode> fallbackMode)
{
    if (data) {
        try {
            return decode(*data);
        } catch (const DecodingError&) {
            // Unreadable stored data falls back silently.
        }
    }
    if (fallbackMode)
        return forMode(*fallbackMode);
    return standard();
}

std::optional<QByteArray> WorkSetup::encoded() const
{
    Json kindsValue = Json::array();
    for (Kind kind : kinds)
        kindsValue.push_back(toString(kind));
    Json root = Json::object();
    root["who"] = toString(who);
    root["kinds"] = std::move(kindsValue);
    root["backupOnly"] = backupOnly;
    return json::compact(root);
}

UsageMode WorkSetup::mode() const
{
    if (backupOnly)
        return UsageMode::backupOnly;
    const bool clients = kinds.count(Kind::clients) != 0;
    if (who == Who::alone)
        return clients ? UsageMode::soloClients : UsageMode::solo;
    return clients ? UsageMode::teamClients : UsageMode::team;
}

bool WorkSetup::involvesTeam() const
{
    return kelvast::involvesTeam(who) && !backupOnly;
}

QString WorkSetup::summary() const
{
    if (backupOnly)
        return QStringLiteral("Nur sichern");
    QString head;
    switch (who) {
    case Who::alone:
        head = QStringLiteral("Allein");
        break;
    case Who::team:
        head = QStringLiteral("Im Team");
        break;
    case Who::both:
        head = QStringLiteral("Allein und im Team");
        break;
    }
    QStringList titles;
    for (Kind kind : allWorkSetupKinds) {
        if (kinds.count(kind) != 0)
            titles.append(title(kind));
    }
    if (titles.isEmpty())
        return head;
    return head + QStringLiteral(" \u00B7 ") + titles.join(QStringLiteral(", "));
}

void WorkSetup::toggle(Kind kind)
{
    if (kinds.count(kind) != 0)
        kinds.erase(kind);
    else
        kinds.insert(kind);
    backupOnly = false;
}

void WorkSetup::choose(Who newWho)
{
    who = newWho;
    backupOnly = false;
}

// ---------------------------------------------------------------------------

QString toString(WorkSetup::Who who)
{
    switch (who) {
    case WorkSetup::Who::alone:
        return QStringLiteral("alone");
    case WorkSetup::Who::team:
        return QStringLiteral("team");
    case WorkSetup::Who::both:
        return QStringLiteral("both");
    }
    return {};
}

std::optional<WorkSetup::Who> workSetupWhoFromString(const QString& text)
{
    for (WorkSetup::Who who : allWorkSetupWhos) {
        if (toString(who) == text)
            return who;
    }
    return std::nullopt;
}

QString title(WorkSetup::Who who)
{
    switch (who) {
    case WorkSetup::Who::alone:
        return QStringLiteral("Ich allein");
    case WorkSetup::Who::team:
        return QStringLiteral("Mit Team");
    case WorkSetup::Who::both:
        return QStringLiteral("Beides");
    }
    return {};
}

QString detail(WorkSetup::Who who)
{
    switch (who) {
    case WorkSetup::Who::alone:
        return QStringLiteral("Du sicherst, wählst aus und postest selbst.");
    case WorkSetup::Who::team:
        return QStringLiteral("Ihr teilt Material, verteilt Aufträge und nehmt ab.");
    case WorkSetup::Who::both:
        return QStringLiteral("Privat allein, für die Arbeit im Team. Jedes mit eigener Sicht.");
    }
    return {};
}

QString symbol(WorkSetup::Who who)
{
    switch (who) {
    case WorkSetup::Who::alone:
        return QStringLiteral("person");
    case WorkSetup::Who::team:
        return QStringLiteral("person.2");
    case WorkSetup::Who::both:
        return QStringLiteral("person.and.person");
    }
    return {};
}

QStringList symbols(WorkSetup::Who who)
{
    switch (who) {
    case WorkSetup::Who::alone:
        return {QStringLiteral("person")};
    case WorkSetup::Who::team:
        return {QStringLiteral("person.2")};
    case WorkSetup::Who::both:
        return {QStringLiteral("person.crop.circle"), QStringLiteral("building.2")};
    }
    return {};
}

bool involvesTeam(WorkSetup::Who who)
{
    return who == WorkSetup::Who::team || who == WorkSetup::Who::both;
}

QString toString(WorkSetup::Kind kind)
{
    switch (kind) {
    case WorkSetup::Kind::socialMedia:
        return QStringLiteral("socialMedia");
    case WorkSetup::Kind::clients:
        return QStringLiteral("clients");
    case WorkSetup::Kind::stock:
        return QStringLiteral("stock");
    case WorkSetup::Kind::podcast:
        return QStringLiteral("podcast");
    }
    return {};
}

std::optional<WorkSetup::Kind> workSetupKindFromString(const QString& text)
{
    for (WorkSetup::Kind kind : allWorkSetupKinds) {
        if (toString(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QString title(WorkSetup::Kind kind)
{
    switch (kind) {
    case WorkSetup::Kind::socialMedia:
        return QStringLiteral("Social Media");
    case WorkSetup::Kind::clients:
        return QStringLiteral("Kundenaufträge");
    case WorkSetup::Kind::stock:
        return QStringLiteral("Stock");
    case WorkSetup::Kind::podcast:
        return QStringLiteral("Podcast");
    }
    return {};
}

QString detail(WorkSetup::Kind kind)
{
    switch (kind) {
    case WorkSetup::Kind::socialMedia:
        return QStringLiteral("Posts, Reels und Stories planen und posten");
    case WorkSetup::Kind::clients:
        return QStringLiteral("Shootings für Kunden, Abgabe zum Termin");
    case WorkSetup::Kind::stock:
        return QStringLiteral("Bilder für Plattformen wie Unsplash");
    case WorkSetup::Kind::podcast:
        return QStringLiteral("Folgen, Cover und Clips");
    }
    return {};
}

QString symbol(WorkSetup::Kind kind)
{
    switch (kind) {
    case WorkSetup::Kind::socialMedia:
        return QStringLiteral("paperplane");
    case WorkSetup::Kind::clients:
        return QStringLiteral("briefcase");
    case WorkSetup::Kind::stock:
        return QStringLiteral("photo.stack");
    case WorkSetup::Kind::podcast:
        return QStringLiteral("mic");
    }
    return {};
}

size_t qHash(WorkSetup::Who who, size_t seed) noexcept
{
    return ::qHash(toString(who), seed);
}
size_t qHash(WorkSetup::Kind kind, size_t seed) noexcept
{
    return ::qHash(toString(kind), seed);
}

size_t qHash(const WorkSetup& setup, size_t seed) noexcept
{
    seed = qHash(setup.who, seed);
    // A set hashes independently of the order its elements are held in.
    seed = qHashRangeCommutative(setup.kinds.begin(), setup.kinds.end(), seed);
    return qHashMulti(seed, setup.backupOnly);
}

} // namespace kelvast
