#pragma once

// What the crop editor works on: a proposed crop of a picture, the covered
// zones of a platform's safe-zone profile, and scaling a crop rectangle.

#include "core/UnitRect.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

struct CropSuggestion {
    QString format; ///< the format's name, e.g. "4:5"
    kelvast::UnitRect rect;
    bool subjectInside = false;
    bool operator==(const CropSuggestion&) const = default;
};

struct BlockedZone {
    enum class Edge { top, right, bottom, left };
    Edge edge = Edge::top;
    kelvast::UnitRect rect;
    bool operator==(const BlockedZone&) const = default;
};

struct SafeZoneProfile {
    QString id;
    QString name;
    QString format;
    QList<BlockedZone> zones;
    std::optional<QString> source;
    bool operator==(const SafeZoneProfile&) const = default;
};

namespace CropPlanner {
/// The rectangle scaled about its centre by `factor`: unchanged for a zero
/// side or a factor that is not a positive finite number; the factor kept
/// so the larger side stays at least 0.1 and no side passes 1; the corner
/// clamped into the picture.
kelvast::UnitRect scaled(const kelvast::UnitRect& rect, double factor);
/// Moved by (dx, dy): sides capped at 1, corner clamped into the picture.
kelvast::UnitRect moved(const kelvast::UnitRect& rect, double dx, double dy);
} // namespace CropPlanner

} // namespace quorvel
