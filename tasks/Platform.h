#pragma once

// The places an assignment is published or delivered to, and which formats
// each of them takes.

#include "tasks/AssignmentFormat.h"

#include "core/Json.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace kelvast::tasks {

enum class Platform {
    instagram,
    tiktok,
    youtube,
    facebook,
    linkedin,
    pinterest,
    x,
    threads,
    snapchat,
    vimeo,
    spotify,
    applePodcasts,
    unsplash,
    adobeStock,
    shutterstock,
    client,
    custom,
};

inline constexpr std::array<Platform, 17> allPlatforms{
    Platform::instagram, Platform::tiktok,     Platform::youtube,
    Platform::facebook,  Platform::linkedin,   Platform::pinterest,
    Platform::x,         Platform::threads,    Platform::snapchat,
    Platform::vimeo,     Platform::spotify,    Platform::applePodcasts,
    Platform::unsplash,  Platform::adobeStock, Platform::shutterstock,
    Platform::client,    Platform::custom};

/// The raw value and id: the case name ("applePodcasts", "adobeStock").
QString toString(Platform platform);
/// Exactly one of the 17 raw values (case-sensitive), else absent.
std::optional<Platform> platformFromString(const QString& text);

/// One format a platform takes.
struct PlatformSpec {
    AssignmentFormat format = AssignmentFormat::photo;
    /// "9:16"; absent where the format has no picture.
    std::optional<QString> aspect;
    /// The longest running time taken; absent without a limit.
    std::optional<qint64> maxSeconds;

    bool operator==(const PlatformSpec&) const = default;
};

/// The formats a platform takes, in the platform's own order.
QList<PlatformSpec> specs(Platform platform);
/// The format of each spec, same order, repeats kept.
QList<AssignmentFormat> formats(Platform platform);
/// The platforms (in case order, never `custom`) that take the format; the
/// first is the default platform of a new assignment of that format.
QList<Platform> suggestedPlatforms(AssignmentFormat format);

inline size_t qHash(Platform platform, size_t seed = 0) noexcept
{
    return ::qHash(int(platform), seed);
}

/// Stored as the raw value; any other text fails to decode.
void to_json(Json& j, Platform platform);
void from_json(const Json& j, Platform& platform);

} // namespace kelvast::tasks
