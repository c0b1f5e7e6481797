#pragma once

// Which cloud sides (personal, work) each library file is uploaded to: every
// file goes to the default sides, an adventure folder may be sent elsewhere
// by its own rule, and further rules add the work side for well-rated files
// and for the material of assignments. Rules only ever add sides.

#include "core/Json.h"
#include "core/Realm.h"
#include "core/RelativePath.h"
#include "platform/Defaults.h"
#include "sync/UnionPlanner.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <set>

namespace kelvast {

/// A set of cloud sides, kept in the order personal, work.
using RealmSet = std::set<Realm>;

struct UploadRule {
    /// What a rule applies to. Build it with the factories so that two
    /// equal scopes compare equal.
    struct Scope {
        enum class Kind {
            /// Every file of the adventure folder `folder` (e.g. 2026/Alpen).
            adventure,
            /// Files whose star rating is at least `min`.
            starred,
            /// Files that are material of an assignment.
            assignments,
        };
        Kind kind = Kind::assignments;
        QString folder;
        qint64 min = 0;

        static Scope adventure(QString folder) { return {Kind::adventure, std::move(folder), 0}; }
        static Scope starred(qint64 min) { return {Kind::starred, {}, min}; }
        static Scope assignments() { return {Kind::assignments, {}, 0}; }

        bool operator==(const Scope&) const = default;
    };

    QUuid id;
    Scope scope;
    RealmSet realms;

    bool operator==(const UploadRule&) const = default;
};

struct CloudRouting {
    /// What the application knows about the files beyond their paths.
    struct Context {
        /// Star rating per file.
        QHash<RelativePath, qint64> ratings;
        /// Files that are material of some assignment.
        QSet<RelativePath> assignmentMaterial;

        bool operator==(const Context&) const = default;
    };

    static inline const QString defaultsKey = QStringLiteral("cloudRouting");

    RealmSet defaultRealms;
    /// In the order they were added.
    QList<UploadRule> rules;

    /// Everything to the personal side, no rules.
    static CloudRouting standard();

    /// The adventure folder of a path: its first two pieces (year and
    /// adventure) when it has at least three; otherwise none.
    static std::optional<QString> adventureFolder(const RelativePath& path);

    /// The sides of the first adventure rule for exactly this folder text.
    std::optional<RealmSet> adventureRealms(const QString& folder) const;
    /// Replaces the adventure's rule; an absent or empty set returns the
    /// adventure to the defaults.
    void setAdventure(const QString& folder, const std::optional<RealmSet>& realms);
    /// Where the adventure's files go before rating and assignment rules.
    RealmSet realmsOfAdventure(const QString& folder) const;
    bool goes(const QString& adventure, Realm realm) const;

    /// The least star rating that also goes to the work side.
    std::optional<qint64> starsToWork() const;
    /// Kept within 1 … 5; absent removes every star rule.
    void setStarsToWork(std::optional<qint64> stars);
    /// Material of assignments also goes to the work side.
    bool assignmentsToWork() const;
    void setAssignmentsToWork(bool toWork);

    /// The sides one file goes to.
    RealmSet realms(const RelativePath& path, const Context& context) const;
    /// The files of `library` that go to `realm`.
    Listing part(const Listing& library, Realm realm, const Context& context) const;
    /// The uploads of the files that go to `realm` against that side's
    /// listing (library-relative), in ascending order of the library paths.
    SyncPlan plan(const Listing& library, Realm realm, const Listing& remote, const Context& context) const;

    /// The German summary, e.g. "Alles nach Privat, „Alpen“ nach Privat und
    /// Arbeit, Sterne ab 4 und Material von Aufträgen auch nach Arbeit."
    QString sentence() const;

    bool operator==(const CloudRouting&) const = default;

    /// Stored form. Decoding steps over rules that cannot be read; it throws
    /// DecodingError when "rules" is missing or a default side is unknown.
    Json toJson() const;
    static CloudRouting fromJson(const Json& value);
    QByteArray encoded() const;
    static CloudRouting decoded(const QByteArray& bytes);

    /// The stored routing, or `standard()` when nothing is stored. A stored
    /// value that cannot be read is set aside under
    /// "cloudRouting.defekt-<seconds>" before the standard routing is used.
    static CloudRouting load(platform::Defaults& defaults, const QDateTime& now);
    static void store(platform::Defaults& defaults, const CloudRouting& routing);
};

size_t qHash(const UploadRule::Scope& scope, size_t seed = 0);
size_t qHash(const UploadRule& rule, size_t seed = 0);
size_t qHash(const CloudRouting& routing, size_t seed = 0);
size_t qHash(const CloudRouting::Context& context, size_t seed = 0);

} // namespace kelvast
