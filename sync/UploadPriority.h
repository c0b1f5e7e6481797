#pragma once

// The order in which uploads travel (what an assignment needs soon first,
// then edited versions, rated files with more stars first, the rest, and the
// rejects last), which of them may run on a metered network, and the pending
// uploads summed per tier for the status display.

#include "core/RelativePath.h"
#include "platform/Defaults.h"
#include "sync/UnionPlanner.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kelvast {

struct UploadSignals {
    /// The date by which an assignment needs the file.
    QHash<RelativePath, QDateTime> deadlines;
    /// Star rating per file; a negative value marks a reject.
    QHash<RelativePath, qint64> ratings;
    /// Files marked as rejects.
    QSet<RelativePath> rejected;
    /// Files known to be edited versions.
    QSet<RelativePath> edited;

    bool operator==(const UploadSignals&) const = default;
};

/// The policy for metered networks (hotspot, mobile tariff).
enum class MeteredUploads { wait, urgentOnly, everything };

QString toString(MeteredUploads policy);

namespace meteredUploads {
/// The user-defaults key of the chosen policy (stored as its raw text).
inline const QString defaultsKey = QStringLiteral("cloudMeteredUploads");
/// "wait", "urgentOnly", "everything"; absent for any other text.
std::optional<MeteredUploads> fromString(const QString& text);
QList<MeteredUploads> allCases();
/// The stored policy when its text is valid; otherwise `everything` when
/// the earlier yes-or-no setting allowed expensive networks, else `wait`.
MeteredUploads migrated(const std::optional<QString>& stored, std::optional<bool> legacyAllowExpensive);
/// The earlier yes-or-no setting: uploads over expensive networks allowed.
inline const QString legacyDefaultsKey = QStringLiteral("cloudOverExpensiveNetwork");
/// Moves the earlier setting over once: when it is stored, the policy text
/// `migrated` gives is written under `defaultsKey` and the earlier key is
/// removed. Without the earlier key nothing changes.
void migrateStoredSetting(platform::Defaults& defaults);
} // namespace meteredUploads

struct UploadPriority {
    /// Compared by their order; raw values 1 … 5.
    enum class Tier { dueSoon = 1, edited = 2, rated = 3, rest = 4, rejected = 5 };

    struct Key {
        Tier tier = Tier::rest;
        /// Only for `rated`.
        std::optional<qint64> stars;
        bool operator==(const Key&) const = default;
    };

    struct Group {
        Tier tier = Tier::rest;
        /// Only for `rated` (limited to 5).
        std::optional<qint64> stars;
        qint64 files = 0;
        qint64 bytes = 0;
        bool operator==(const Group&) const = default;
    };

    /// The look-ahead within which a deadline makes a file due soon: 7 days.
    static constexpr double defaultHorizon = 604800;

    static Tier tier(const RelativePath& path, const UploadSignals& uploadSignals, const QDateTime& now,
                     double horizon = defaultHorizon);

    /// Uploads by tier, then earlier deadline (due soon) or more stars
    /// (rated), then plan order; downloads follow in their plan order.
    static SyncPlan ordered(const SyncPlan& plan, const UploadSignals& uploadSignals, const QDateTime& now,
                            double horizon = defaultHorizon);
    static QList<Transfer> ordered(const QList<Transfer>& transfers, const UploadSignals& uploadSignals,
                                   const QDateTime& now, double horizon = defaultHorizon);

    /// What may run now, in priority order. On a metered network `wait`
    /// holds everything back (downloads too), `urgentOnly` lets only due-soon
    /// and edited uploads through, `everything` all.
    static SyncPlan admitted(const SyncPlan& plan, const UploadSignals& uploadSignals, const QDateTime& now,
                             bool isMetered, MeteredUploads policy, double horizon = defaultHorizon);

    /// Uploads counted and summed per tier (and star count for `rated`),
    /// tiers in order, more stars first.
    static QList<Group> groups(const SyncPlan& plan, const UploadSignals& uploadSignals, const QDateTime& now,
                               double horizon = defaultHorizon);
};

QString toString(UploadPriority::Tier tier);
namespace uploadPriority {
/// 1 … 5; absent for any other number.
std::optional<UploadPriority::Tier> tierFromRawValue(qint64 rawValue);
} // namespace uploadPriority

size_t qHash(const UploadPriority::Key& key, size_t seed = 0);
size_t qHash(const UploadPriority::Group& group, size_t seed = 0);

} // namespace kelvast
