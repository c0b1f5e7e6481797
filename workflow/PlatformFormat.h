#pragma once

// The built-in reference table of the picture and video formats the social
// platforms ask for: the recommended aspect ratio, further accepted ratios,
// the recommended pixel size, a link to the platform's own format page
// and a short German hint. Aspect ratios are written as the ids of the crop
// formats ("4:5", "9:16", ...), the key that links formats, crops and safe
// zones.

#include "core/Json.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kelvast {

struct PlatformFormat {
    /// Stable identifier of the entry, e.g. "instagram-feed".
    QString id;
    /// The platform's name, e.g. "Instagram".
    QString platform;
    /// The format's name on that platform, e.g. "Feed".
    QString name;
    /// The recommended aspect ratio (a crop format id).
    QString format;
    /// Further accepted aspect ratios, possibly none.
    QStringList alternatives;
    /// Recommended size in pixels; absent where the platform names none.
    std::optional<qint64> width;
    std::optional<qint64> height;
    /// Link to the platform's own format page.
    QString source;
    /// A German hint on the format.
    std::optional<QString> note;

    bool operator==(const PlatformFormat&) const = default;

    /// Platform and name with one blank between: "Instagram Feed".
    QString title() const;
    /// "1.440 × 1.800" (German digit groups, a multiplication sign between
    /// blanks); absent when width or height is absent.
    std::optional<QString> pixels() const;

    static const PlatformFormat& instagramFeed();
    static const PlatformFormat& instagramStory();
    static const PlatformFormat& instagramReels();
    static const PlatformFormat& facebookFeed();
    static const PlatformFormat& youtubeVideo();
    static const PlatformFormat& youtubeShorts();
    static const PlatformFormat& youtubeThumbnail();
    static const PlatformFormat& tiktok();
    static const PlatformFormat& pinterest();
    static const PlatformFormat& linkedInFeed();

    /// The ten entries above, in this order.
    static const QList<PlatformFormat>& all();

    /// The first entry whose id equals `id` exactly; absent otherwise. (Named
    /// so because `format` is the aspect ratio field.)
    static std::optional<PlatformFormat> formatWithId(const QString& id);
    /// Every entry, in catalogue order, whose format or alternatives name the
    /// aspect ratio id exactly; empty for an id no entry mentions.
    static QList<PlatformFormat> platforms(const QString& aspectId);
};

size_t qHash(const PlatformFormat& format, size_t seed = 0) noexcept;

/// {"id", "platform", "name", "format", "alternatives", "width"?, "height"?,
/// "source", "note"?}: "width", "height" and "note" are written only when
/// present and read as absent when missing or null; the others are required.
void to_json(Json& j, const PlatformFormat& format);
void from_json(const Json& j, PlatformFormat& format);

} // namespace kelvast
