#pragma once

// The parts of a vertical (9:16) post that a platform covers with its own
// interface: header, buttons, caption. The viewer draws these zones over a
// photo or a crop frame, and post preparation warns when the subject lies
// under one of them. Rectangles are fractions of the published picture,
// origin top-left, y downwards.

#include "core/Json.h"
#include "core/UnitRect.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kelvast {

/// One area a platform covers.
struct BlockedZone {
    /// The side of the picture the zone belongs to.
    enum class Edge { top, right, bottom, left };

    Edge edge = Edge::top;
    UnitRect rect;

    bool operator==(const BlockedZone&) const = default;

    /// What covers the zone: "Profil und Kopfzeile", "Like, Kommentar,
    /// Teilen", "Caption und Ton", "Rand".
    QString label() const;
};

inline constexpr std::array<BlockedZone::Edge, 4> allBlockedZoneEdges{
    BlockedZone::Edge::top, BlockedZone::Edge::right, BlockedZone::Edge::bottom, BlockedZone::Edge::left};

/// Raw value: "top", "right", "bottom", "left".
QString toString(BlockedZone::Edge edge);
std::optional<BlockedZone::Edge> blockedZoneEdgeFromString(const QString& text);

inline size_t qHash(BlockedZone::Edge edge, size_t seed = 0) noexcept
{
    return ::qHash(int(edge), seed);
}
size_t qHash(const BlockedZone& zone, size_t seed = 0) noexcept;

/// {"edge": raw value, "rect": UnitRect}; both required, any other edge text
/// fails.
void to_json(Json& j, BlockedZone::Edge edge);
void from_json(const Json& j, BlockedZone::Edge& edge);
void to_json(Json& j, const BlockedZone& zone);
void from_json(const Json& j, BlockedZone& zone);

/// A zone that covers the subject.
struct SafeZoneConflict {
    BlockedZone::Edge edge = BlockedZone::Edge::top;
    /// The share of the subject's area that lies in the zone, 0 ... 1.
    double coverage = 0;

    bool operator==(const SafeZoneConflict&) const = default;

    /// "Motiv liegt unter der Kopfzeile", "Motiv liegt unter den Knöpfen",
    /// "Motiv liegt unter der Caption", "Motiv liegt am Rand".
    QString message() const;
};

size_t qHash(const SafeZoneConflict& conflict, size_t seed = 0) noexcept;

struct SafeZoneProfile {
    /// Stable identifier, stored in settings and assignments.
    QString id;
    /// Display name.
    QString name;
    /// The aspect ratio id the profile applies to.
    QString format;
    /// The covered areas, in the order top, right, bottom, left.
    QList<BlockedZone> zones;
    /// Link to the platform's own format page; only where the platform
    /// publishes its numbers.
    std::optional<QString> source;

    bool operator==(const SafeZoneProfile&) const = default;

    /// A subject counts as covered by a zone from 15 % of its area on.
    static constexpr double warnCoverage = 0.15;

    /// The platform publishes the numbers (`source` is present).
    bool isOfficial() const { return source.has_value(); }

    /// "instagram-reels", "Instagram Reels", "9:16", with the source of the
    /// Instagram Reels catalogue entry.
    static const SafeZoneProfile& instagramReels();
    /// "instagram-story", "Instagram Story", "9:16", with the source of the
    /// Instagram Story catalogue entry.
    static const SafeZoneProfile& instagramStory();
    /// "tiktok", "TikTok", "9:16", without a source (TikTok publishes its
    /// zones only as a template).
    static const SafeZoneProfile& tiktok();
    /// The three profiles above, in this order.
    static const QList<SafeZoneProfile>& all();

    /// The first profile whose id equals `id` exactly; absent otherwise.
    static std::optional<SafeZoneProfile> profile(const QString& id);

    /// The zones that cover at least `threshold` of the subject's area
    /// (exactly the threshold counts), largest coverage first, equal
    /// coverages in zone order. A subject without area has no conflicts. The
    /// subject is given in fractions of the picture the profile lies over.
    QList<SafeZoneConflict> conflicts(const UnitRect& subject, double threshold) const;
    /// No zone covers `warnCoverage` or more of the subject.
    bool isFree(const UnitRect& subject) const;
};

size_t qHash(const SafeZoneProfile& profile, size_t seed = 0) noexcept;

/// {"id", "name", "format", "zones", "source"?}: "source" is written only when
/// present and read as absent when missing or null; the others are required.
void to_json(Json& j, const SafeZoneProfile& profile);
void from_json(const Json& j, SafeZoneProfile& profile);

} // namespace kelvast
