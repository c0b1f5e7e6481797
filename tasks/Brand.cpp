#include "tasks/Brand.h"

#include "tasks/Rhythm.h"
#include "tasks/TaskCoding.h"

#include "team/TeamCodec.h"
#include "team/TeamJsonWriter.h"

#include "core/Lossy.h"
#include "core/OptionalHash.h"
#include "core/Unicode.h"

#include <QHashFunctions>

#include <algorithm>

namespace kelvast::tasks {

namespace detail_brand {

BrandAccount readAccount(const Json& value)
{
    json::requireObject(value);
    const QString raw = coding::text(json::required(value, "platform"));
    const auto platform = platformFromString(raw);
    if (!platform)
        throw DecodingError(QStringLiteral("Unbekannte Plattform: ") + raw);
    BrandAccount account;
    account.platform = *platform;
    // Stored handles are taken as they are, a leading "@" included.
    account.handle = coding::text(json::required(value, "handle"));
    return account;
}

RhythmGoal readGoal(const Json& value)
{
    json::requireObject(value);
    RhythmGoal goal;
    if (const Json* format = json::optionalMember(value, "format"))
        goal.format = coding::decodeRawValue(*format, allAssignmentFormats);
    // A stored negative count is kept; only the initialiser clamps.
    goal.perWeek = coding::integer(json::required(value, "perWeek"));
    return goal;
}

QStringList readPillars(const Json& object)
{
    const Json* member = json::optionalMember(object, "pillars");
    if (!member || !member->is_array())
        return {};
    QStringList pillars;
    for (const Json& element : *member) {
        if (!element.is_string())
            return {};
        const QString pillar = unicode::trimmedSpaces(coding::text(element));
        if (!pillar.isEmpty())
            pillars.append(pillar);
    }
    return pillars;
}

} // namespace detail_brand

// ---------------------------------------------------------------------------
// BrandAccount

BrandAccount::BrandAccount(Platform platform, const QString& handle) : platform(platform), handle(normalized(handle))
{}

QString BrandAccount::normalized(const QString& handle)
{
    // Every leading "@" goes, also one behind a blank ("@ @name"): a text of
    // only "@" and blanks is no handle at all. White space anywhere else is
    // dropped as well; letter case stays.
    QString result;
    result.reserve(handle.size());
    bool leading = true;
    for (const char32_t scalar : QStringView(handle).toUcs4()) {
        if (unicode::isWhitespace(scalar))
            continue;
        if (leading && scalar == U'@')
            continue;
        leading = false;
        result.append(QString::fromUcs4(&scalar, 1));
    }
    return result;
}

QString BrandAccount::label() const
{
    return QStringLiteral("@") + handle;
}

size_t qHash(const BrandAccount& account, size_t seed) noexcept
{
    return qHashMulti(seed, account.platform, account.handle);
}

// ---------------------------------------------------------------------------
// RhythmGoal

RhythmGoal::RhythmGoal(const std::optional<AssignmentFormat>& format, qint64 perWeek)
    : format(format), perWeek(std::max<qint64>(perWeek, 0))
{}

QString RhythmGoal::id() const
{
    return format ? toString(*format) : QStringLiteral("all");
}

QString RhythmGoal::label() const
{
    return QString::number(perWeek) + u' ' + Rhythm::noun(format, perWeek) + QStringLiteral(" pro Woche");
}

size_t qHash(const RhythmGoal& goal, size_t seed) noexcept
{
    return qHashMulti(hashOptional(goal.format, seed), goal.perWeek);
}

// ---------------------------------------------------------------------------
// BrandProfile

BrandProfile::BrandProfile(const QUuid& id, const QString& name, const QDateTime& created)
    : id(id), name(name), created(created), updated(created)
{}

QTimeZone BrandProfile::defaultTimeZone()
{
    // Created once; a function-local static is safe when several threads
    // ask at the same moment.
    static const QTimeZone zone = [] {
        QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));
        return berlin.isValid() ? berlin : QTimeZone::utc();
    }();
    return zone;
}

const QString& BrandProfile::knowledgeSkeleton()
{
    static const QString skeleton = QStringLiteral("## Ton\n"
                                                   "Wie klingt die Marke? Drei Wörter, ein Beispielsatz.\n"
                                                   "\n"
                                                   "## Zielgruppe\n"
                                                   "Für wen? Was sucht die Person?\n"
                                                   "\n"
                                                   "## Themen\n"
                                                   "-\n"
                                                   "\n"
                                                   "## Do\n"
                                                   "-\n"
                                                   "\n"
                                                   "## Don\u2019t\n"
                                                   "-\n"
                                                   "\n"
                                                   "## Formate\n"
                                                   "Was kommt immer wieder (Reel-Serie, Karussell-Reihe \u2026)?");
    return skeleton;
}

QTimeZone BrandProfile::timeZone() const
{
    if (timeZoneID && !timeZoneID->isEmpty()) {
        const QByteArray zoneId = timeZoneID->toUtf8();
        if (QTimeZone::isTimeZoneIdAvailable(zoneId)) {
            QTimeZone zone(zoneId);
            if (zone.isValid())
                return zone;
        }
    }
    return defaultTimeZone();
}

std::optional<QString> BrandProfile::handle(Platform platform) const
{
    for (const BrandAccount& account : accounts)
        if (account.platform == platform)
            return account.handle;
    return std::nullopt;
}

void BrandProfile::setHandle(const QString& handle, Platform platform)
{
    const QString cleaned = BrandAccount::normalized(handle);
    accounts.removeIf([platform](const BrandAccount& account) { return account.platform == platform; });
    if (!cleaned.isEmpty())
        accounts.append(BrandAccount(platform, cleaned));
}

QList<Platform> BrandProfile::platforms() const
{
    QList<Platform> result;
    for (const Platform platform : allPlatforms)
        if (std::any_of(accounts.cbegin(), accounts.cend(),
                        [platform](const BrandAccount& account) { return account.platform == platform; }))
            result.append(platform);
    return result;
}

std::optional<Platform> BrandProfile::platform(AssignmentFormat format) const
{
    for (const Platform platform : platforms())
        if (formats(platform).contains(format))
            return platform;
    const QList<Platform> suggested = suggestedPlatforms(format);
    if (suggested.isEmpty())
        return std::nullopt;
    return suggested.first();
}

QString BrandProfile::knowledgeOrSkeleton() const
{
    return knowledge.isEmpty() ? knowledgeSkeleton() : knowledge;
}

std::optional<QString> BrandProfile::rhythmLine() const
{
    if (goals.isEmpty())
        return std::nullopt;
    const auto total = std::find_if(goals.cbegin(), goals.cend(), [](const RhythmGoal& goal) { return !goal.format; });
    QStringList parts;
    for (const RhythmGoal& goal : goals)
        if (goal.format)
            parts.append(QString::number(goal.perWeek) + u' ' + Rhythm::noun(goal.format, goal.perWeek));
    if (total != goals.cend()) {
        QString line = QString::number(total->perWeek) + u' ' + Rhythm::noun(std::nullopt, total->perWeek)
            + QStringLiteral(" pro Woche");
        if (!parts.isEmpty())
            line += QStringLiteral(", davon ") + parts.join(QStringLiteral(" und "));
        return line;
    }
    for (QString& part : parts)
        part += QStringLiteral(" pro Woche");
    return parts.join(QStringLiteral(", "));
}

BrandProfile BrandProfile::read(const Json& json)
{
    using coding::member;
    using namespace detail_brand;
    json::requireObject(json);
    BrandProfile b;
    b.id = json::decodeUuid(json::required(json, "id"));
    b.name = member<QString>(json, "name", coding::text).value_or(QString());
    b.accounts = json::lenientList<BrandAccount>(json, "accounts", readAccount);
    b.accounts.removeIf([](const BrandAccount& account) { return account.handle.isEmpty(); });
    b.colorHex = member<QString>(json, "colorHex", coding::text);
    if (const auto image = member<QString>(json, "imagePath", coding::text))
        b.imagePath = RelativePath::strict(*image);
    b.knowledge = member<QString>(json, "knowledge", coding::text).value_or(QString());
    b.goals = json::lenientList<RhythmGoal>(json, "goals", readGoal);
    b.pillars = readPillars(json);
    b.archived = member<bool>(json, "archived", coding::boolean).value_or(false);
    b.created = member<QDateTime>(json, "created", coding::date).value_or(coding::distantPast());
    b.updated = member<QDateTime>(json, "updated", coding::date).value_or(b.created);
    b.timeZoneID = member<QString>(json, "timeZoneID", coding::text);
    return b;
}

QByteArray BrandProfile::encode() const
{
    team::TeamJsonWriter writer;
    writeJson(writer, *this);
    return writer.take();
}

BrandProfile BrandProfile::decode(const QByteArray& bytes)
{
    return read(team::codec::parse(bytes));
}

void writeJson(team::TeamJsonWriter& writer, const BrandProfile& b)
{
    // Keys in sorted order, as the codec writes every record.
    writer.beginObject();
    writer.key("accounts");
    writer.beginArray();
    for (const BrandAccount& account : b.accounts) {
        writer.beginObject();
        writer.key("handle");
        writer.string(account.handle);
        writer.key("platform");
        writer.string(toString(account.platform));
        writer.endObject();
    }
    writer.endArray();
    writer.key("archived");
    writer.boolean(b.archived);
    if (b.colorHex) {
        writer.key("colorHex");
        writer.string(*b.colorHex);
    }
    writer.key("created");
    writer.date(b.created);
    writer.key("goals");
    writer.beginArray();
    for (const RhythmGoal& goal : b.goals) {
        writer.beginObject();
        if (goal.format) {
            writer.key("format");
            writer.string(toString(*goal.format));
        }
        writer.key("perWeek");
        writer.integer(goal.perWeek);
        writer.endObject();
    }
    writer.endArray();
    writer.key("id");
    writer.uuid(b.id);
    if (b.imagePath) {
        writer.key("imagePath");
        writer.string(b.imagePath->string());
    }
    writer.key("knowledge");
    writer.string(b.knowledge);
    writer.key("name");
    writer.string(b.name);
    writer.key("pillars");
    writer.strings(b.pillars);
    writer.key("schemaVersion");
    writer.integer(BrandProfile::currentSchema);
    if (b.timeZoneID) {
        writer.key("timeZoneID");
        writer.string(*b.timeZoneID);
    }
    writer.key("updated");
    writer.date(b.updated);
    writer.endObject();
}

size_t qHash(const BrandProfile& b, size_t seed) noexcept
{
    seed = qHashMulti(seed, b.id, b.name, b.accounts);
    seed = hashOptional(b.colorHex, seed);
    seed = hashOptional(b.imagePath, seed);
    seed = qHashMulti(seed, b.knowledge, b.goals, b.pillars, b.archived, b.created, b.updated);
    return hashOptional(b.timeZoneID, seed);
}

} // namespace kelvast::tasks
