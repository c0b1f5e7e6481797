#include "core/ImageStats.h"

#include <limits>

namespace kelvast {

namespace detail_imagestats {

// JSON has no NaN or infinity: such a measure (a flat picture can give 0/0)
// is written as null. It reads back as NaN instead of making the whole
// document that holds the record unreadable.
double decodeDouble(const Json& object, const char* key)
{
    const Json& value = json::required(object, key);
    if (value.is_null())
        return std::numeric_limits<double>::quiet_NaN();
    if (!value.is_number())
        throw DecodingError(QStringLiteral("Zahl erwartet: ") + QString::fromUtf8(key));
    return value.get<double>();
}

} // namespace detail_imagestats

void to_json(Json& j, const ImageStats& stats)
{
    j = Json{{"meanLuminance", stats.meanLuminance}, {"contrast", stats.contrast},
             {"shadowClip", stats.shadowClip},       {"highlightClip", stats.highlightClip},
             {"sharpness", stats.sharpness},         {"edgeBalance", stats.edgeBalance}};
}

void from_json(const Json& j, ImageStats& stats)
{
    stats.meanLuminance = detail_imagestats::decodeDouble(j, "meanLuminance");
    stats.contrast = detail_imagestats::decodeDouble(j, "contrast");
    stats.shadowClip = detail_imagestats::decodeDouble(j, "shadowClip");
    stats.highlightClip = detail_imagestats::decodeDouble(j, "highlightClip");
    stats.sharpness = detail_imagestats::decodeDouble(j, "sharpness");
    stats.edgeBalance = detail_imagestats::decodeDouble(j, "edgeBalance");
}

} // namespace kelvast
