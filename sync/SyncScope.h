#pragma once

// Narrows a plan of the union planner to one direction and, optionally, to
// chosen folders of the library. A scope only removes transfers; it never
// adds, reorders or changes one. The backup disk and the cloud each keep one
// scope in the user defaults ("backupScope", "cloudScope").

#include "core/Json.h"
#include "platform/Defaults.h"
#include "sync/UnionPlanner.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kelvast {

struct SyncScope {
    enum class Direction { uploadOnly, downloadOnly, both };

    static inline const QString backupDefaultsKey = QStringLiteral("backupScope");
    static inline const QString cloudDefaultsKey = QStringLiteral("cloudScope");

    Direction direction = Direction::both;
    /// Library-relative folder paths without a trailing "/"; absent means
    /// the whole library.
    std::optional<QSet<QString>> folders;

    SyncScope() = default;
    SyncScope(Direction direction, std::optional<QSet<QString>> folders = std::nullopt);

    /// The transfers the scope admits, in the plan's order. The folder test
    /// uses the transfer's `source` (also for downloads and conflict names):
    /// it passes when the source equals a folder or lies below it; letter
    /// case counts, composition does not.
    SyncPlan apply(const SyncPlan& plan) const;
    /// The same over a plan whose transfers are made when asked for.
    ListingPlan apply(const ListingPlan& plan) const;

    bool operator==(const SyncScope&) const = default;

    /// {"direction": raw text, "folders": [texts]} ("folders" left out when
    /// absent). Decoding throws DecodingError on a missing or unknown direction.
    Json toJson() const;
    static SyncScope fromJson(const Json& value);
    QByteArray encoded() const;
    static SyncScope decoded(const QByteArray& bytes);

    /// The scope stored under `key`; absent when none is stored. One that
    /// cannot be read is set aside under "<key>.defekt-<seconds>" (and
    /// absent is returned) so the caller's default never overwrites it.
    static std::optional<SyncScope> load(platform::Defaults& defaults, const QString& key, const QDateTime& now);
    static void store(platform::Defaults& defaults, const QString& key, const SyncScope& scope);
};

size_t qHash(const SyncScope& scope, size_t seed = 0);

QString toString(SyncScope::Direction direction);
namespace syncScope {
/// "uploadOnly", "downloadOnly", "both"; absent for any other text.
std::optional<SyncScope::Direction> directionFromString(const QString& text);
/// uploadOnly, downloadOnly, both.
QList<SyncScope::Direction> allDirections();
} // namespace syncScope

} // namespace kelvast
