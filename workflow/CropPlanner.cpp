#include "workflow/CropPlanner.h"

#include "core/KelvastError.h"
#include "core/OptionalHash.h"

#include <algorithm>
#include <cmath>

namespace kelvast {

namespace detail_cropplanner {

AspectFormat builtIn(const char* id, double width, double height, const char* use)
{
    return AspectFormat{QString::fromUtf8(id), width, height, QString::fromUtf8(use)};
}

/// The origin of a frame of `size` on one axis, kept inside 0 ... 1: raised
/// to at least 0 (NaN becomes 0), then lowered to at most 1 − size (a NaN
/// bound leaves it as it is).
double keptInside(double origin, double size)
{
    const double raised = std::max(0.0, origin); // max(0, NaN) is 0
    return std::min(raised, 1.0 - size); // min(v, NaN) is v
}

bool subjectInside(const UnitRect& frame, const std::optional<UnitRect>& subject)
{
    return subject && frame.contains(*subject);
}

} // namespace detail_cropplanner

// ---------------------------------------------------------------------------
// AspectFormat

const AspectFormat& AspectFormat::portrait()
{
    static const AspectFormat value = detail_cropplanner::builtIn("4:5", 4, 5, "Feed und Karussell");
    return value;
}

const AspectFormat& AspectFormat::story()
{
    static const AspectFormat value = detail_cropplanner::builtIn("9:16", 9, 16, "Reel, Story, Shorts, TikTok");
    return value;
}

const AspectFormat& AspectFormat::square()
{
    static const AspectFormat value = detail_cropplanner::builtIn("1:1", 1, 1, "Quadrat");
    return value;
}

const AspectFormat& AspectFormat::landscape()
{
    static const AspectFormat value = detail_cropplanner::builtIn("16:9", 16, 9, "YouTube und Thumbnail");
    return value;
}

const AspectFormat& AspectFormat::wide()
{
    static const AspectFormat value = detail_cropplanner::builtIn("1.91:1", 1.91, 1, "Feed quer, LinkedIn");
    return value;
}

const AspectFormat& AspectFormat::pin()
{
    static const AspectFormat value = detail_cropplanner::builtIn("2:3", 2, 3, "Pinterest");
    return value;
}

const QList<AspectFormat>& AspectFormat::all()
{
    static const QList<AspectFormat> value{portrait(), story(), square(), landscape(), wide(), pin()};
    return value;
}

std::optional<AspectFormat> AspectFormat::format(const QString& id)
{
    for (const AspectFormat& entry : all())
        if (entry.id == id)
            return entry;
    return std::nullopt;
}

size_t qHash(const AspectFormat& format, size_t seed) noexcept
{
    return qHashMulti(seed, format.id, format.width, format.height, format.use);
}

void to_json(Json& j, const AspectFormat& format)
{
    j = Json{{"id", format.id}, {"width", format.width}, {"height", format.height}, {"use", format.use}};
}

void from_json(const Json& j, AspectFormat& format)
{
    AspectFormat read;
    read.id = json::required(j, "id").get<QString>();
    read.width = json::requiredNumber(j, "width");
    read.height = json::requiredNumber(j, "height");
    read.use = json::required(j, "use").get<QString>();
    format = std::move(read);
}

// ---------------------------------------------------------------------------
// CropSuggestion

size_t qHash(const CropSuggestion& crop, size_t seed) noexcept
{
    return qHashMulti(seed, crop.format, crop.rect, crop.subjectInside);
}

void to_json(Json& j, const CropSuggestion& crop)
{
    j = Json{{"format", crop.format}, {"rect", crop.rect}, {"subjectInside", crop.subjectInside}};
}

void from_json(const Json& j, CropSuggestion& crop)
{
    CropSuggestion read;
    read.format = json::required(j, "format").get<QString>();
    read.rect = json::required(j, "rect").get<UnitRect>();
    const Json& inside = json::required(j, "subjectInside");
    if (!inside.is_boolean())
        throw DecodingError(QStringLiteral("Wahrheitswert erwartet: subjectInside"));
    read.subjectInside = inside.get<bool>();
    crop = std::move(read);
}

// ---------------------------------------------------------------------------
// CropProposal

std::optional<CropSuggestion> CropProposal::crop(const QString& formatId) const
{
    for (const CropSuggestion& entry : crops)
        if (entry.format == formatId)
            return entry;
    return std::nullopt;
}

CropProposal CropProposal::replacing(const QString& formatId, const UnitRect& rect) const
{
    CropProposal result = *this;
    for (CropSuggestion& entry : result.crops) {
        if (entry.format != formatId)
            continue;
        entry.rect = rect;
        entry.subjectInside = detail_cropplanner::subjectInside(rect, subject);
    }
    return result;
}

size_t qHash(const CropProposal& proposal, size_t seed) noexcept
{
    seed = qHashMulti(seed, proposal.file);
    seed = hashOptional(proposal.subject, seed);
    for (const CropSuggestion& crop : proposal.crops)
        seed = qHash(crop, seed);
    return qHashMulti(seed, proposal.crops.size());
}

void to_json(Json& j, const CropProposal& proposal)
{
    Json crops = Json::array();
    for (const CropSuggestion& crop : proposal.crops)
        crops.push_back(crop);
    j = Json{{"file", proposal.file}, {"crops", std::move(crops)}};
    if (proposal.subject)
        j["subject"] = *proposal.subject;
}

void from_json(const Json& j, CropProposal& proposal)
{
    CropProposal read;
    read.file = json::required(j, "file").get<QString>();
    if (const Json* subject = json::optionalMember(j, "subject"))
        read.subject = subject->get<UnitRect>();
    const Json& crops = json::required(j, "crops");
    if (!crops.is_array())
        throw DecodingError(QStringLiteral("Liste erwartet: crops"));
    for (const Json& crop : crops)
        read.crops.append(crop.get<CropSuggestion>());
    proposal = std::move(read);
}

// ---------------------------------------------------------------------------
// CropPlanner

namespace CropPlanner {

CropSuggestion crop(double imageWidth, double imageHeight, const AspectFormat& format,
                    const std::optional<UnitRect>& subject)
{
    const double formatRatio = format.ratio();
    if (!(imageWidth > 0) || !(imageHeight > 0) || !(formatRatio > 0))
        return CropSuggestion{format.id, UnitRect::full, subject.has_value()};

    const double imageRatio = imageWidth / imageHeight;
    double width = 1;
    double height = 1;
    if (imageRatio > formatRatio)
        width = formatRatio / imageRatio;
    else
        height = imageRatio / formatRatio;

    const double centreX = subject ? subject->x + subject->width * 0.5 : 0.5;
    const double centreY = subject ? subject->y + subject->height * 0.5 : 0.5;
    const UnitRect frame{detail_cropplanner::keptInside(centreX - width * 0.5, width),
                         detail_cropplanner::keptInside(centreY - height * 0.5, height), width, height};
    return CropSuggestion{format.id, frame, detail_cropplanner::subjectInside(frame, subject)};
}

CropProposal proposal(const QString& file, double imageWidth, double imageHeight,
                      const std::optional<UnitRect>& subject, const QList<AspectFormat>& formats)
{
    CropProposal result{file, subject, {}};
    result.crops.reserve(formats.size());
    for (const AspectFormat& format : formats)
        result.crops.append(crop(imageWidth, imageHeight, format, subject));
    return result;
}

UnitRect moved(const UnitRect& frame, double dx, double dy)
{
    // min(size, 1): a NaN size stays NaN.
    const double width = std::min(frame.width, 1.0);
    const double height = std::min(frame.height, 1.0);
    return UnitRect{detail_cropplanner::keptInside(frame.x + dx, width),
                    detail_cropplanner::keptInside(frame.y + dy, height), width, height};
}

UnitRect scaled(const UnitRect& frame, double factor)
{
    if (!(frame.width > 0) || !(frame.height > 0) || !(factor > 0) || !std::isfinite(factor))
        return frame;
    const double upper = std::min(1.0 / frame.width, 1.0 / frame.height);
    const double lower = minimumSide / std::max(frame.width, frame.height);
    const double effective = std::min(upper, std::max(factor, lower));

    const double grownWidth = frame.width * effective;
    const double grownHeight = frame.height * effective;
    const double width = std::min(1.0, grownWidth);
    const double height = std::min(1.0, grownHeight);
    // The unclamped new size keeps the centre.
    const double x = frame.x + frame.width * 0.5 - grownWidth * 0.5;
    const double y = frame.y + frame.height * 0.5 - grownHeight * 0.5;
    return UnitRect{detail_cropplanner::keptInside(x, width), detail_cropplanner::keptInside(y, height), width, height};
}

} // namespace CropPlanner

} // namespace kelvast
