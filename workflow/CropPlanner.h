#pragma once

// Crop frames for social-media aspect formats: for one photo, the largest
// frame of each format that fits, centred on the photo's main subject as far
// as the image edges allow, together with the user's hand-set frames in the
// same record. Rectangles are fractions of the image, origin top-left,
// y downwards.

#include "core/Json.h"
#include "core/UnitRect.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace kelvast {

/// A post aspect ratio. The id ("4:5") is the key by which crops, safe-zone
/// profiles and the platform catalogue refer to it.
struct AspectFormat {
    QString id;
    /// Ratio numerator and denominator.
    double width = 0;
    double height = 0;
    /// German label of where the format is used.
    QString use;

    bool operator==(const AspectFormat&) const = default;

    /// width / height.
    double ratio() const { return width / height; }

    /// "4:5", "Feed und Karussell".
    static const AspectFormat& portrait();
    /// "9:16", "Reel, Story, Shorts, TikTok".
    static const AspectFormat& story();
    /// "1:1", "Quadrat".
    static const AspectFormat& square();
    /// "16:9", "YouTube und Thumbnail".
    static const AspectFormat& landscape();
    /// "1.91:1", "Feed quer, LinkedIn".
    static const AspectFormat& wide();
    /// "2:3", "Pinterest".
    static const AspectFormat& pin();
    /// The six formats above, in this order; post preparation proposes crops
    /// for exactly this list.
    static const QList<AspectFormat>& all();

    /// The built-in format whose id equals `id` exactly; absent otherwise.
    static std::optional<AspectFormat> format(const QString& id);
};

size_t qHash(const AspectFormat& format, size_t seed = 0) noexcept;

/// {"id", "width", "height", "use"}, all required.
void to_json(Json& j, const AspectFormat& format);
void from_json(const Json& j, AspectFormat& format);

/// The frame proposed or set for one format.
struct CropSuggestion {
    /// The aspect format id this crop is for.
    QString format;
    /// The crop frame in image fractions.
    UnitRect rect;
    /// The subject lies completely inside `rect`; false without a subject.
    bool subjectInside = false;

    bool operator==(const CropSuggestion&) const = default;
};

size_t qHash(const CropSuggestion& crop, size_t seed = 0) noexcept;

/// {"format", "rect", "subjectInside"}, all required.
void to_json(Json& j, const CropSuggestion& crop);
void from_json(const Json& j, CropSuggestion& crop);

/// All crops of one photo.
struct CropProposal {
    /// The key of the photo's file, as the caller gives it.
    QString file;
    /// The subject the crops were planned around; absent when none was found.
    std::optional<UnitRect> subject;
    /// One crop per requested format, in the order of the formats.
    QList<CropSuggestion> crops;

    bool operator==(const CropProposal&) const = default;

    /// The first crop for the format id (exact match); absent when none.
    std::optional<CropSuggestion> crop(const QString& formatId) const;
    /// A copy in which every crop of the format id has `rect` (taken as
    /// given) and `subjectInside` recomputed for it; the rest unchanged. No
    /// crop is added for an id that no crop has.
    CropProposal replacing(const QString& formatId, const UnitRect& rect) const;
};

size_t qHash(const CropProposal& proposal, size_t seed = 0) noexcept;

/// {"file", "subject"?, "crops"}: "subject" is written only when present and
/// read as absent when missing or null; the others are required.
void to_json(Json& j, const CropProposal& proposal);
void from_json(const Json& j, CropProposal& proposal);

namespace CropPlanner {

/// The smallest allowed longer side of a frame, as a fraction of the image.
inline constexpr double minimumSide = 0.1;

/// The largest frame of the format's ratio that fits the image (spanning it
/// in one direction), centred on the subject's centre (or the image centre)
/// and kept inside the image; it is never enlarged to take in a subject
/// bigger than it. Sizes in pixels (any unit; only the ratio counts). A size
/// that is not positive (or NaN), or a format ratio that is not, gives the
/// full image, with `subjectInside` true exactly when a subject is given.
CropSuggestion crop(double imageWidth, double imageHeight, const AspectFormat& format,
                    const std::optional<UnitRect>& subject);

/// A proposal for `file` and `subject` with one crop per format, in the
/// given order.
CropProposal proposal(const QString& file, double imageWidth, double imageHeight,
                      const std::optional<UnitRect>& subject, const QList<AspectFormat>& formats);

/// The frame shifted by dx, dy and kept inside the image (a side longer than
/// the image is cut to it; a NaN origin becomes 0).
UnitRect moved(const UnitRect& frame, double dx, double dy);

/// The frame grown or shrunk by `factor` about its centre, so that it still
/// fits the image and its longer side stays at least `minimumSide` (the fit
/// wins where both cannot hold), then kept inside the image. A frame without
/// positive width and height, or a factor that is not a positive finite
/// number, comes back unchanged.
UnitRect scaled(const UnitRect& frame, double factor);

} // namespace CropPlanner

} // namespace kelvast
