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

/// The group a platform belongs to; listable and comparable in this order,
/// never stored.
enum class PlatformFamily { social, video, podcast, stock, other };

inline constexpr std::array<PlatformFamily, 5> allPlatformFamilies{PlatformFamily::social, PlatformFamily::video,
                                                                   PlatformFamily::podcast, PlatformFamily::stock,
                                                                   PlatformFamily::other};

/// The raw value, the case name.
QString toString(PlatformFamily family);
std::optional<PlatformFamily> platformFamilyFromString(const QString& text);
/// "Social Media", "Video", "Podcast", "Stock", "Sonstiges".
QString label(PlatformFamily family);

/// The name shown to the user ("Apple Podcasts", "Kunde", "Eigene").
QString label(Platform platform);
/// The short sign shown where there is no logo: one or two capitals, for
/// `custom` the bullet "•".
QString mark(Platform platform);
PlatformFamily family(Platform platform);
/// The name of the logo image; absent for the eight platforms without one.
std::optional<QString> logoAsset(Platform platform);

/// One format a platform takes.
struct FormatRule {
    AssignmentFormat format = AssignmentFormat::photo;
    /// "9:16"; absent where the format has no picture.
    std::optional<QString> aspect;
    /// The longest running time taken; absent without a limit.
    std::optional<qint64> maxSeconds;

    bool operator==(const FormatRule&) const = default;
};

/// The formats a platform takes, in the platform's own order.
QList<FormatRule> formatRules(Platform platform);
/// The first of the platform's format rules for the format, else the format with
/// its own aspect and no limit: every platform answers for every format.
FormatRule formatRule(Platform platform, AssignmentFormat format);
/// The format of each rule, same order, repeats kept.
QList<AssignmentFormat> formats(Platform platform);
/// The platforms (in case order, never `custom`) that take the format; the
/// first is the default platform of a new assignment of that format.
QList<Platform> suggestedPlatforms(AssignmentFormat format);

size_t qHash(const FormatRule& rule, size_t seed = 0) noexcept;

inline size_t qHash(PlatformFamily family, size_t seed = 0) noexcept
{
    return ::qHash(int(family), seed);
}

inline size_t qHash(Platform platform, size_t seed = 0) noexcept
{
    return ::qHash(int(platform), seed);
}

/// Stored as the raw value; any other text fails to decode.
void to_json(Json& j, Platform platform);
void from_json(const Json& j, Platform& platform);

} // namespace kelvast::tasks
