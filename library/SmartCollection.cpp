#include "library/SmartCollection.h"

#include "core/Unicode.h"
#include "library/LibraryDocument.h"

#include <QDir>
#include <QTimeZone>

#include <algorithm>
#include <limits>

namespace kelvast {

Json RuleGroup::toJson() const
{
    Json rules = Json::array();
    for (const CollectionRule& rule : anyOf)
        rules.push_back(rule.toJson());
    return Json{{"anyOf", rules}};
}

RuleGroup RuleGroup::fromJson(const Json& value)
{
    const Json& o = LibraryDocument::object(value);
    auto rules = LibraryDocument::lossyList<CollectionRule>(o, "anyOf", &CollectionRule::fromJson);
    RuleGroup group(std::move(rules.values));
    group.skippedRules = rules.skipped;
    return group;
}

bool SmartCollection::contains(const CollectionHit& hit, const CollectionContext& context) const
{
    for (const RuleGroup& group : groups) {
        if (group.anyOf.isEmpty())
            continue;
        const bool fulfilled = std::any_of(group.anyOf.begin(), group.anyOf.end(),
                                           [&](const CollectionRule& rule) { return rule.matches(hit, context); });
        if (!fulfilled)
            return false;
    }
    return true;
}

QList<CollectionHit> SmartCollection::hits(const CollectionContext& context) const
{
    QList<CollectionHit> members;
    for (const CollectionHit& hit : context.candidates)
        if (contains(hit, context))
            members.push_back(hit);
    std::sort(members.begin(), members.end(), [](const CollectionHit& a, const CollectionHit& b) {
        const qint64 x = a.facts.captured ? a.facts.captured->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        const qint64 y = b.facts.captured ? b.facts.captured->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        if (x != y)
            return x > y;
        return unicode::compareScalars(a.file.path.composed(), b.file.path.composed()) < 0;
    });
    return members;
}

int SmartCollection::count(const CollectionContext& context) const
{
    int n = 0;
    for (const CollectionHit& hit : context.candidates)
        n += contains(hit, context) ? 1 : 0;
    return n;
}

QString SmartCollection::summary() const
{
    return summary(QTimeZone::systemTimeZone());
}

QString SmartCollection::summary(const QTimeZone& timeZone) const
{
    QStringList parts;
    for (const RuleGroup& group : groups) {
        if (group.anyOf.isEmpty())
            continue;
        QStringList titles;
        for (const CollectionRule& rule : group.anyOf)
            titles << rule.label(timeZone);
        parts << titles.join(QStringLiteral(" oder "));
    }
    return parts.isEmpty() ? QStringLiteral("alle Aufnahmen") : parts.join(QStringLiteral(" · "));
}

bool SmartCollection::needsDimensions() const
{
    for (const RuleGroup& g : groups)
        for (const CollectionRule& r : g.anyOf)
            if (r.needsDimensions())
                return true;
    return false;
}

bool SmartCollection::needsDurations() const
{
    for (const RuleGroup& g : groups)
        for (const CollectionRule& r : g.anyOf)
            if (r.needsDurations())
                return true;
    return false;
}

int SmartCollection::skippedRules() const
{
    int n = 0;
    for (const RuleGroup& g : groups)
        n += g.skippedRules;
    return n;
}

Json SmartCollection::toJson() const
{
    Json list = Json::array();
    for (const RuleGroup& g : groups)
        list.push_back(g.toJson());
    return Json{{"id", LibraryDocument::uuidText(id)}, {"name", name}, {"groups", list}};
}

SmartCollection SmartCollection::fromJson(const Json& value)
{
    const Json& o = LibraryDocument::object(value);
    SmartCollection c;
    c.id = LibraryDocument::decodeUuid(json::required(o, "id"));
    c.name = LibraryDocument::optionalText(o, "name").value_or(QString());
    const Json* groups = json::optionalMember(o, "groups");
    if (groups) {
        if (!groups->is_array())
            throw DecodingError(QStringLiteral("Liste erwartet: groups"));
        for (const Json& g : *groups)
            c.groups.push_back(RuleGroup::fromJson(g));
    }
    return c;
}

void SmartCollectionList::upsert(const SmartCollection& collection)
{
    for (SmartCollection& c : collections)
        if (c.id == collection.id) {
            c = collection;
            return;
        }
    collections.push_back(collection);
}

void SmartCollectionList::remove(const QUuid& id)
{
    collections.removeIf([&id](const SmartCollection& c) { return c.id == id; });
}

void SmartCollectionList::relocate(const OrganizeRelocation& relocation)
{
    const QList<SmartCollection> before = collections;
    for (const SmartCollection& collection : before) {
        SmartCollection rebuilt = collection;
        for (RuleGroup& group : rebuilt.groups)
            for (CollectionRule& rule : group.anyOf) {
                if (rule.field != CollectionRule::Field::adventure)
                    continue;
                const QString* folder = std::get_if<QString>(&rule.value);
                if (!folder)
                    continue;
                const QString carried = relocation.path(*folder);
                if (carried != *folder)
                    rule = CollectionRule::adventure(OrganizeRelocation::trip(carried));
            }
        if (!(rebuilt == collection))
            upsert(rebuilt);
    }
}

const SmartCollection* SmartCollectionList::collection(const QUuid& id) const
{
    for (const SmartCollection& c : collections)
        if (c.id == id)
            return &c;
    return nullptr;
}

Json SmartCollectionList::toJson() const
{
    Json list = Json::array();
    for (const SmartCollection& c : collections)
        list.push_back(c.toJson());
    return Json{{"schemaVersion", schemaVersion}, {"collections", list}};
}

SmartCollectionList SmartCollectionList::fromJson(const Json& value)
{
    const Json& o = LibraryDocument::object(value);
    SmartCollectionList list;
    list.schemaVersion = LibraryDocument::optionalInteger(o, "schemaVersion").value_or(1);
    list.collections = LibraryDocument::lossyList<SmartCollection>(o, "collections", &SmartCollection::fromJson).values;
    return list;
}

SmartCollectionList SmartCollectionList::load(const QString& supportFolder, const QDateTime& now)
{
    return LibraryDocument::load<SmartCollectionList>(QDir(supportFolder).filePath(fileName()), now, &fromJson)
        .value_or(SmartCollectionList{});
}

void SmartCollectionList::save(const QString& supportFolder) const
{
    LibraryDocument::save(toJson(), QDir(supportFolder).filePath(fileName()));
}

const QList<CollectionSuggestion>& CollectionSuggestion::all()
{
    static const QList<CollectionSuggestion> suggestions{
        {QStringLiteral("five-stars-unposted"),
         QStringLiteral("5 Sterne, noch nie gepostet"),
         QStringLiteral("Deine besten Bilder, die noch keiner gesehen hat."),
         {RuleGroup({CollectionRule::rating(RatingCondition::exactly(5))}),
          RuleGroup({CollectionRule::posted(false)})}},
        {QStringLiteral("videos-four-stars"),
         QStringLiteral("Videos mit 4+ Sternen"),
         QStringLiteral("Material für das nächste Reel."),
         {RuleGroup({CollectionRule::kind(MediaChoice::video)}),
          RuleGroup({CollectionRule::rating(RatingCondition::atLeast(4))})}},
        {QStringLiteral("single-copy"),
         QStringLiteral("Nur einmal gesichert"),
         QStringLiteral("Was noch keine zweite geprüfte Kopie hat."),
         {RuleGroup({CollectionRule::singleCopy(true)})}},
        {QStringLiteral("portrait-four-stars"),
         QStringLiteral("Hochformat ab 4 Sternen"),
         QStringLiteral("Passt ohne Zuschnitt in Story und Reel."),
         {RuleGroup({CollectionRule::orientation(PixelSize::Orientation::portrait)}),
          RuleGroup({CollectionRule::rating(RatingCondition::atLeast(4))})}},
        {QStringLiteral("unrated-originals"),
         QStringLiteral("Noch nicht bewertet"),
         QStringLiteral("Originale, die du noch nicht durchgesehen hast."),
         {RuleGroup({CollectionRule::rating(RatingCondition::unrated())}), RuleGroup({CollectionRule::edited(false)})}},
    };
    return suggestions;
}

SmartCollection CollectionSuggestion::makeCollection() const
{
    return SmartCollection{QUuid::createUuid(), name, groups};
}

} // namespace kelvast
