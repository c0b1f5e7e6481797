#pragma once

// How the adventures are shown in the sidebar: two built-in groups and the
// user's own, the group of each trip, sort orders, collapsed groups, kinds
// and covers chosen by hand, and when each trip was last selected. Stored as
// "arrangement.json" (plain compact JSON, dates as seconds since 2001).

#include "core/Json.h"
#include "core/LibraryFile.h"
#include "library/OrganizeRelocation.h"
#include "library/TripCatalog.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {

struct TripGroup {
    QString id;
    QString name;
    bool operator==(const TripGroup&) const = default;

    static TripGroup adventures() { return {QStringLiteral("abenteuer"), QStringLiteral("Abenteuer")}; }
    static TripGroup people() { return {QStringLiteral("menschen"), QStringLiteral("Menschen")}; }
    static QList<TripGroup> builtIn() { return {adventures(), people()}; }
    static bool isBuiltIn(const QString& id);
};

enum class TripSort { date, name, recent };
inline constexpr std::array<TripSort, 3> allTripSorts{TripSort::date, TripSort::name, TripSort::recent};
QString toString(TripSort sort);
std::optional<TripSort> tripSortFromString(const QString& text);
/// "Datum", "Name", "Zuletzt benutzt".
QString label(TripSort sort);

struct ArrangedLibrary {
    struct GroupSection {
        TripGroup group;
        QList<Trip> trips;
        bool operator==(const GroupSection&) const = default;
    };

    QHash<QString, TripKind> kinds;
    QList<Trip> all;
    QHash<QString, QString> covers;
    QList<GroupSection> sections;

    bool operator==(const ArrangedLibrary&) const = default;

    /// Every section but an empty "Menschen".
    QList<GroupSection> sidebarSections() const;
    std::optional<LibraryFile> cover(const Trip& trip) const;
    TripKind kind(const Trip& trip) const;
};

struct TripArrangement {
    static QString fileName() { return QStringLiteral("arrangement.json"); }

    QHash<QString, TripKind> kinds;
    QHash<QString, QString> parents;
    QHash<QString, QString> covers;
    QList<TripGroup> customGroups;
    QHash<QString, QString> membership;
    QSet<QString> collapsed;
    QHash<QString, TripSort> sorts;
    QHash<QString, QDateTime> lastUsed;

    bool operator==(const TripArrangement&) const = default;

    QList<TripGroup> groups() const;
    std::optional<TripGroup> group(const QString& id) const;
    QString groupOf(const QString& tripFolder) const;
    /// A new own group with the name trimmed; none for an empty name. Its id
    /// is a new random UUID text, or `id` when one is given that no group
    /// holds (a group taken back by an undo returns under its old id).
    std::optional<TripGroup> addGroup(const QString& name, const std::optional<QString>& id = std::nullopt);
    void renameGroup(const QString& id, const QString& name);
    void removeGroup(const QString& id);
    void move(const QString& tripFolder, const QString& groupID);
    TripSort sort(const QString& groupID) const;
    void setSort(TripSort sort, const QString& groupID);
    bool isCollapsed(const QString& groupID) const;
    void setCollapsed(bool collapsed, const QString& groupID);
    void markUsed(const QString& tripFolder, const QDateTime& at);
    ArrangedLibrary apply(const QList<Trip>& trips) const;
    /// Follows a cleanup: kinds, group membership, last-used dates and
    /// parents go to the trip folder their trip moved to (an entry already
    /// there wins); parents that moved name their new trip; a cover that
    /// moved becomes the cover of the trip it now lies in, an unmoved cover
    /// keeping its trip against any moved onto it. Groups, sort orders and
    /// collapsed groups stay.
    void relocate(const OrganizeRelocation& relocation);

    /// Compact JSON, dates as seconds since 2001.
    Json toJson() const;
    /// Strict: any value of the wrong type makes the document unreadable
    /// (DecodingError).
    static TripArrangement fromJson(const Json& value);
    QByteArray encode() const;
    static TripArrangement decode(const QByteArray& bytes);

    /// Reads "arrangement.json" of the support folder; missing → empty; a
    /// damaged file is set aside under a dated name first, then empty.
    static TripArrangement load(const QString& supportFolder, const QDateTime& now);
    void save(const QString& supportFolder) const;
};

} // namespace kelvast
