/*
 * Answers what a publishing target is called, which group it belongs to and which formats it
 * takes, from constant tables and one switch. The tables are read with the enum value as index, so
 * their rows must stand in the case order of the enums. formatRules is the one source for formats:
 * formatRule searches its list, formats reduces it to the bare formats, and suggestedPlatforms
 * asks the question the other way round by trying the platforms in turn. No state is kept, so
 * calls can come in any order.
 */
#include "tasks/Platform.h"

#include "tasks/TaskCoding.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"

namespace kelvast::tasks {

namespace detail_platform {

// Indexed by int(Platform), and also the text that to_json writes. An entry inserted or moved here
// alone would give every platform behind it the wrong name, and a changed spelling would no longer
// match what is already stored.
const char* const platformNames[] = {"instagram", "tiktok",     "youtube",      "facebook", "linkedin", "pinterest",
                                     "x",         "threads",    "snapchat",     "vimeo",    "spotify",  "applePodcasts",
                                     "unsplash",  "adobeStock", "shutterstock", "client",   "custom"};

// One row per platform; logo is null where there is no image.
struct PlatformFacts {
    const char* label;
    const char* mark;
    PlatformFamily family;
    const char* logo;
};

// Same order rule as platformNames: a new platform needs its row here at the position of its enum
// case.
const PlatformFacts platformFacts[] = {
    {"Instagram", "IG", PlatformFamily::social, "PlatformInstagram"},
    {"TikTok", "TT", PlatformFamily::social, nullptr},
    {"YouTube", "YT", PlatformFamily::video, "PlatformYouTube"},
    {"Facebook", "FB", PlatformFamily::social, "PlatformFacebook"},
    {"LinkedIn", "LI", PlatformFamily::social, nullptr},
    {"Pinterest", "PI", PlatformFamily::social, nullptr},
    {"X", "X", PlatformFamily::social, "PlatformX"},
    {"Threads", "TH", PlatformFamily::social, "PlatformThreads"},
    {"Snapchat", "SC", PlatformFamily::social, nullptr},
    {"Vimeo", "VI", PlatformFamily::video, "PlatformVimeo"},
    {"Spotify", "SP", PlatformFamily::podcast, "PlatformSpotify"},
    {"Apple Podcasts", "AP", PlatformFamily::podcast, "PlatformApplePodcasts"},
    {"Unsplash", "UN", PlatformFamily::stock, "PlatformUnsplash"},
    {"Adobe Stock", "AS", PlatformFamily::stock, nullptr},
    {"Shutterstock", "SS", PlatformFamily::stock, nullptr},
    {"Kunde", "KD", PlatformFamily::other, nullptr},
    {"Eigene", "\u2022", PlatformFamily::other, nullptr},
};

const char* const familyNames[] = {"social", "video", "podcast", "stock", "other"};
const char* const familyLabels[] = {"Social Media", "Video", "Podcast", "Stock", "Sonstiges"};

// Builds one rule for the switch in formatRules. A null aspect becomes an absent one, not an empty
// string, and leaving out maxSeconds means no limit: formatRule(F::podcast) has neither,
// formatRule(F::reel, "9:16", 180) has both.
FormatRule formatRule(AssignmentFormat format, const char* aspect = nullptr, std::optional<qint64> maxSeconds = {})
{
    return {format, aspect ? std::optional<QString>(QString::fromLatin1(aspect)) : std::nullopt, maxSeconds};
}

} // namespace detail_platform

QString toString(Platform platform)
{
    return QString::fromLatin1(detail_platform::platformNames[int(platform)]);
}

std::optional<Platform> platformFromString(const QString& text)
{
    return coding::fromRawValue(text, allPlatforms);
}

QString toString(PlatformFamily family)
{
    return QString::fromLatin1(detail_platform::familyNames[int(family)]);
}

std::optional<PlatformFamily> platformFamilyFromString(const QString& text)
{
    return coding::fromRawValue(text, allPlatformFamilies);
}

QString label(PlatformFamily family)
{
    return QString::fromLatin1(detail_platform::familyLabels[int(family)]);
}

QString label(Platform platform)
{
    return QString::fromUtf8(detail_platform::platformFacts[int(platform)].label);
}

QString mark(Platform platform)
{
    // Decoded as UTF-8 because the bullet of `custom` lies outside Latin-1 and would come out as
    // several wrong characters.
    return QString::fromUtf8(detail_platform::platformFacts[int(platform)].mark);
}

PlatformFamily family(Platform platform)
{
    return detail_platform::platformFacts[int(platform)].family;
}

std::optional<QString> logoAsset(Platform platform)
{
    const char* logo = detail_platform::platformFacts[int(platform)].logo;
    // Absence has to be decided on the pointer: a null pointer turned into a QString would give an
    // empty name that still counts as present.
    if (!logo)
        return std::nullopt;
    return QString::fromLatin1(logo);
}

// Folds in the same three fields that the defaulted operator== compares, so equal rules hash
// equally.
size_t qHash(const FormatRule& rule, size_t seed) noexcept
{
    seed = ::qHash(int(rule.format), seed);
    seed = hashOptional(rule.aspect, seed);
    return hashOptional(rule.maxSeconds, seed);
}

// The order inside each list matters, since formatRule takes the first match and formats passes
// the order on. The using declaration picks the table helper; within this function it hides the
// public formatRule that takes a platform.
QList<FormatRule> formatRules(Platform platform)
{
    using detail_platform::formatRule;
    using F = AssignmentFormat;
    switch (platform) {
    case Platform::instagram:
        return {formatRule(F::photo, "4:5"), formatRule(F::carousel, "4:5"), formatRule(F::reel, "9:16", 180),
                formatRule(F::story, "9:16", 60)};
    case Platform::tiktok:
        return {formatRule(F::reel, "9:16", 600), formatRule(F::carousel, "9:16")};
    case Platform::youtube:
        return {formatRule(F::youtube, "16:9"), formatRule(F::reel, "9:16", 180), formatRule(F::podcast, "16:9")};
    case Platform::facebook:
        return {formatRule(F::photo, "4:5"), formatRule(F::carousel, "1:1"), formatRule(F::reel, "9:16", 90),
                formatRule(F::story, "9:16", 60)};
    case Platform::linkedin:
        return {formatRule(F::photo, "4:5"), formatRule(F::carousel, "4:5"), formatRule(F::reel, "9:16", 600)};
    case Platform::pinterest:
        return {formatRule(F::photo, "2:3"), formatRule(F::reel, "9:16", 900)};
    case Platform::x:
        return {formatRule(F::photo, "16:9"), formatRule(F::carousel, "16:9"), formatRule(F::reel, "16:9", 140)};
    case Platform::threads:
        return {formatRule(F::photo, "4:5"), formatRule(F::carousel, "4:5"), formatRule(F::reel, "9:16", 300)};
    case Platform::snapchat:
        return {formatRule(F::story, "9:16", 60), formatRule(F::reel, "9:16", 60)};
    case Platform::vimeo:
        return {formatRule(F::youtube, "16:9")};
    case Platform::spotify:
    case Platform::applePodcasts:
        return {formatRule(F::podcast)};
    case Platform::unsplash:
    case Platform::adobeStock:
    case Platform::shutterstock:
        return {formatRule(F::stock)};
    case Platform::client:
        return {formatRule(F::delivery)};
    // Leaves the switch for the general list below: `custom` takes every assignment format, each
    // with its own aspect and no time limit.
    case Platform::custom:
        break;
    }
    QList<FormatRule> all;
    for (AssignmentFormat format : allAssignmentFormats)
        all.push_back({format, aspect(format), std::nullopt});
    return all;
}

// A match wins even when its aspect is absent, so a podcast on Spotify stays without one. The
// fallback does not mean the platform takes the format: a stock rule for Instagram is answered
// too, so ask formats for membership.
FormatRule formatRule(Platform platform, AssignmentFormat format)
{
    for (const FormatRule& entry : formatRules(platform))
        if (entry.format == format)
            return entry;
    return {format, aspect(format), std::nullopt};
}

QList<AssignmentFormat> formats(Platform platform)
{
    QList<AssignmentFormat> result;
    for (const FormatRule& rule : formatRules(platform))
        result.push_back(rule.format);
    return result;
}

QList<Platform> suggestedPlatforms(AssignmentFormat format)
{
    QList<Platform> result;
    // `custom` is skipped because it takes every format and would be suggested each time. For a
    // podcast the result is youtube, spotify, applePodcasts, which makes youtube the default.
    for (Platform platform : allPlatforms)
        if (platform != Platform::custom && formats(platform).contains(format))
            result.push_back(platform);
    return result;
}

void to_json(Json& j, Platform platform)
{
    j = toString(platform);
}

void from_json(const Json& j, Platform& platform)
{
    platform = coding::decodeRawValue(j, allPlatforms);
}

} // namespace kelvast::tasks
