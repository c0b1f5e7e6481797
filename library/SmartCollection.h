#pragma once

// Smart collections: named, rule-based views of the library. A collection
// holds groups of rules; a recording belongs to it when every group with a
// rule has a rule that matches. All collections form one document,
// "sammlungen.json".

#include "core/Json.h"
#include "library/CollectionRule.h"
#include "library/OrganizeRelocation.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

namespace kelvast {

struct RuleGroup {
    QList<CollectionRule> anyOf;
    int skippedRules = 0; ///< unreadable rules of the stored group; never stored

    RuleGroup() = default;
    explicit RuleGroup(QList<CollectionRule> rules) : anyOf(std::move(rules)) {}
    bool operator==(const RuleGroup& other) const { return anyOf == other.anyOf; }

    Json toJson() const;
    /// Reads the rules leniently, counting the unreadable ones.
    static RuleGroup fromJson(const Json& value);
};

struct SmartCollection {
    QUuid id;
    QString name;
    QList<RuleGroup> groups;

    bool operator==(const SmartCollection&) const = default;

    bool contains(const CollectionHit& hit, const CollectionContext& context) const;
    /// The members, newest capture first, undated last, ties by path.
    QList<CollectionHit> hits(const CollectionContext& context) const;
    int count(const CollectionContext& context) const;
    QString summary(const QTimeZone& timeZone) const;
    QString summary() const;
    bool needsDimensions() const;
    bool needsDurations() const;
    int skippedRules() const;

    Json toJson() const;
    static SmartCollection fromJson(const Json& value);
};

struct SmartCollectionList {
    static constexpr int currentSchema = 1;
    static QString fileName() { return QStringLiteral("sammlungen.json"); }

    qint64 schemaVersion = currentSchema;
    QList<SmartCollection> collections;

    bool operator==(const SmartCollectionList&) const = default;

    void upsert(const SmartCollection& collection);
    void remove(const QUuid& id);
    const SmartCollection* collection(const QUuid& id) const;
    /// Carries the adventure folders the rules name to their trips after an
    /// organize run; other rules and unchanged collections stay untouched.
    void relocate(const OrganizeRelocation& relocation);

    Json toJson() const;
    static SmartCollectionList fromJson(const Json& value);
    /// Reads "sammlungen.json"; a missing file gives the empty list, a damaged
    /// one is set aside under a dated name first.
    static SmartCollectionList load(const QString& supportFolder, const QDateTime& now);
    void save(const QString& supportFolder) const;
};

struct CollectionSuggestion {
    QString id;
    QString name;
    QString detail;
    QList<RuleGroup> groups;

    bool operator==(const CollectionSuggestion&) const = default;

    static const QList<CollectionSuggestion>& all();
    SmartCollection makeCollection() const;
};

} // namespace kelvast
